// What the tree frames hand their owners: the record of one node, the ordered list of records in which
// selections, drags and deletions are reported, and the owner interface MTreeNotifier with its eight
// operations. Owners tell trees apart by their names (the frame's and its tree list's objectName).
#pragma once

#include "platform/TDateTime.h"

#include <QObject>
#include <QString>

#include <list>

// The record attached to one tree node. A frame creates and frees the records of its own nodes; an owner
// never frees one and copies what it needs during the call, because a database tree makes its records
// again when its data set is re-queried.
struct TTreeData {
    int ItemId = 0;       // key column, or the plain tree owner's id (negative: no stored object)
    int Type = 0;         // type column, or the plain tree owner's code
    int ParentId = 0;     // item id of the parent node
    int ImageIndex = 0;   // state image given to a plain tree, -1 for none; 0 in a database tree
    int LinkId = 0;       // shortcut column (the item a shortcut points to); 0 without that column
    TDateTime Date;       // the date given to a plain tree (its date sort); 0 in a database tree
    QString Title;        // the title as shown
    QString Text;         // the database tree's second text column; empty otherwise
    void *Data = nullptr; // the plain tree owner's pointer; never read through nor freed by the frames
};

// Records in report order: the selected nodes in selection order, or the focused node alone. The list
// does not own them; a frame's list is refilled by its next report, selected-data call or Delete key.
using TTreeDataList = std::list<TTreeData *>;

// Selection kinds of MTreeNotifier::SelectionChanged: the tree's memory of its last mouse action (0 none
// yet, 1 click or, in a database tree, gaining the focus, 2 double click), or 3 for several selected.
namespace SelectionKind
{
constexpr unsigned char None = 0;
constexpr unsigned char Click = 1;
constexpr unsigned char DoubleClick = 2;
constexpr unsigned char Several = 3;
} // namespace SelectionKind

// The names of the program's trees, by which receivers tell the sender and the source of a drag apart.
namespace TreeName
{
inline const QString LocalData = QStringLiteral("LocalData");   // the logbook tree
inline const QString DeviceTree = QStringLiteral("DeviceTree"); // the dive-computer panel's device tree
inline const QString VSTree = QStringLiteral("VSTree");         // the community tree
inline const QString TreeLogs = QStringLiteral("treeLogs");     // the download wizard's trees
inline const QString TreeShortcuts = QStringLiteral("treeShortcuts");
inline const QString TreeLocations = QStringLiteral("treeLocations");
} // namespace TreeName

// How a tree frame reports to its owner. Sender is the frame that calls; source is the frame a drag
// started from. Both are QObjects whose objectName is the tree name. An exception thrown here ends the
// tree event being handled; owners handle their own failures.
class MTreeNotifier
{
public:
    // The selection settled (the frame's one-shot timer ticked, or a database tree gained the focus).
    virtual void SelectionChanged(QObject *sender, TTreeDataList &records, unsigned char kind) = 0;
    // A node of that type is about to join a multiple selection; allow arrives as the frame's answer.
    virtual void CanSelectNode(QObject *sender, int type, bool &allow) = 0;
    // A title was edited to a text that is not blank.
    virtual void NodeEdited(QObject *sender, TTreeData *record) = 0;
    // Right after every selection report: may the selection be dragged (allow arrives true).
    virtual void CanDrag(TTreeDataList &records, bool &allow) = 0;
    // A drag moves over a node of the tree; accept decides whether a drop is possible there.
    virtual void DragOver(QObject *source, TTreeDataList &records, TTreeData *target, bool &accept) = 0;
    // A drop on a node, after any moving that a plain tree does itself.
    virtual void DragDrop(QObject *source, QObject *targetFrame, TTreeDataList &records,
                          TTreeData *target) = 0;
    // The Delete key; when the owner sets confirmed, the frame deletes the selected nodes.
    virtual void DeleteNodes(QObject *sender, TTreeDataList &records, bool &confirmed) = 0;
    // Right after that deletion, with the same records, which stay valid until this returns.
    virtual void NodesDeleted(QObject *sender, TTreeDataList &records) = 0;

protected:
    ~MTreeNotifier() = default;
};
