// The logbook tree panel, the upper panel of the main window's left column: a title bar "  Logbook" that
// folds the panel, a tool row with the sort button, and the logged-in user's logbook tree over the data
// module's tree data set, named "LocalData". It reports selections to the main window (notification 7),
// re-sorts on the logbook-action event and moves its focus to a file's parent on the event
// SelectParentNodeFromTree, which it defines. Drops come from the tree itself (moves, shortcuts, gear
// links), from the device tree (shortcuts to the stored logs) and from the community tree ("Download",
// notification 0 with the drop target for the main window to pass to the community panel).
#pragma once

#include "FraDBTree.h"
#include "ImageList.h"
#include "Notifier.h"
#include "QZActionData.h"

#include <QFrame>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class TNembo9Data;

// The event the main window publishes when it opens an attached picture, video or sound: the logbook
// tree moves its focus to the file's parent item. It carries nothing.
struct SelectParentNodeFromTree {
};
using TSelectParentEvent =
    Varvik::SwToolkit::TValueEvent<SelectParentNodeFromTree &, Varvik::SwToolkit::NullType>;
// The publisher's empty lock object, taken before the publisher by every user, and the process-wide
// publisher, built with an empty observer list by the first call.
Varvik::SwToolkit::NullType *GetSelectParentPublisherLock();
Varvik::SwToolkit::TPublisher<const TSelectParentEvent &> *GetSelectParentPublisher();

class TfraLogs : public QFrame, public MTreeNotifier
{
    Q_OBJECT
public:
    // The type order of the logbook tree's siblings.
    static const std::vector<int> TypeOrder;

    explicit TfraLogs(QWidget *owner);
    ~TfraLogs() override;

    // Keeps both (not owned) and binds the tree to the data module's tree data set.
    void SetDB(TNembo9Data *data, MNotifier *notifier);
    void RefreshLogsList(); // repaints the tree; the caller re-queries the data set first
    // Moves the tree data set to the current user's row and selects the focused node.
    void SelectUserNode();
    void SelectFocusedNode(); // clears the selection and selects the focused node, if any
    bool IsFocusedSelected();
    void ExpandRoot(); // opens the first selected node by one level
    // The selected nodes (or the focused one alone) as four index-aligned lists.
    void GetSelectedItems(QStringList &ids, QStringList &types, QStringList &linkIds, QStringList &titles);
    // Writes the focused node's item id to [Settings] ActiveNode; nothing without a focused node.
    void SaveActiveNode();

    void OnActionData(const TQZActionEvent &event);
    void OnSelectParentNode(const TSelectParentEvent &event);

    // MTreeNotifier
    void SelectionChanged(QObject *sender, TTreeDataList &records, unsigned char kind) override;
    void CanSelectNode(QObject *, int, bool &) override {}
    void NodeEdited(QObject *, TTreeData *) override {}
    void CanDrag(TTreeDataList &records, bool &allow) override;
    void DragOver(QObject *source, TTreeDataList &records, TTreeData *target, bool &accept) override;
    void DragDrop(QObject *source, QObject *targetFrame, TTreeDataList &records, TTreeData *target) override;
    void DeleteNodes(QObject *sender, TTreeDataList &records, bool &confirmed) override;
    void NodesDeleted(QObject *, TTreeDataList &) override {}

    // Published handlers.
    void lblTitleClick();
    void FrameResize();
    void btnSortUpClick();
    void btnSortDownClick();
    // "Compare logs": the main window draws the selected logs together.
    void DrawItem();

    // ----- the tree's popup menu (FraLogsEdit.cpp): which items it offers, adding, deleting, renaming
    void mnuDBTreePopup();
    // Shows the items offered on a node of that type (parentId is not read); nothing while RefreshHold.
    void SetEditorsByActiveNode(int itemId, int type, int parentId);
    bool HasSeveralSelected(); // at least two nodes selected
    void AddFolder();
    void AddDiveLog();
    void AddDiveSimulation();
    void mnuAddSiteClick();
    void mnuAddLocationClick();
    void mnuAddboatClick();
    void mnuAddDiveKitClick();
    void mnuAddItemClick();
    // A picture, video or sound file chosen by the user, under the focused item (a shortcut's log).
    void AddMMedia();
    void DeleteItem();
    bool ConfirmDelete(int type, bool several);
    void DeleteSelected(int type);
    // The tree's handler of a finished title edit: the node and the editor's text.
    void OnTitleEdited(const QModelIndex &node, const QString &text);
    // Drops every key but the digits and backspace (the key becomes 0).
    void edtAcceptOnlyNumbersKeyPress(QObject *sender, QChar &key);

    // ----- the log commands of the popup (FraLogsCommands.cpp)
    void HideItem();
    void mnuImportClick();
    void mnuPrintClick();
    void mnuCopyToClipboardClick();
    void mnuCombineClick();
    void mnuViewVideoClick();
    void mnuExportToSimulatorClick();
    void mnuLinkToPlanClick();

    // ----- drag and drop (FraLogsDrop.cpp)
    // Whether an item of the dragged type may be dropped on a node of the target type: within the
    // logbook tree, or from the device or the community tree (fromOtherTree).
    static bool CanDropOn(int draggedType, int targetType, bool fromOtherTree);
    // Sorts the three lists together by the ids read as numbers (either decimal separator), keeping the
    // order of equal ids; lists of unequal counts stay as they are.
    static void SortDraggedById(QStringList &types, QStringList &ids, QStringList &titles);
    // The drop menu's commands; they read the dragged lists and the drop target of the last drop.
    void mnuCreateShortCutClick();
    void mnuCopyHereClick();
    void mnuDownloadClick();
    void mnuCopyAsNewSimuClick();
    // Opens the drop menu at a screen position and runs the chosen command before it returns; a test puts
    // its own runner here to choose an item, or none, without a screen.
    using DropMenuRunner = std::function<void(QMenu *menu, const QPoint &globalPos)>;
    DropMenuRunner RunDropMenu;

    // ----- controls
    QFrame *panMain;
    QLabel *lblTitle;
    QLabel *imgRedRight;
    QLabel *imgRedRightMinimized;
    QFrame *panTools;
    QFrame *bvlMiddle;
    QLabel *imgRedRightBottom;
    QLabel *imgActions;
    QToolButton *btnSortUp;
    QToolButton *btnSortDown;
    QMenu *mnuDBTree;
    QAction *mnuAddFolder, *mnuAddDive, *mnuAddSite, *mnuAddLocation, *mnuAddSimulation, *mnuAddMultimedia,
        *mnuAddboat, *mnuAddDiveKit, *mnuAddItem, *mnuCopyToClipboard, *mnuImport, *mnuDraw, *mnuCombine,
        *mnuRemoveFromChart, *mnuExportToSimulator, *mnuPrint, *mnuViewVideo, *mnuDelete, *mnuLinkToPlan;
    QMenu *popDropOptions;
    QAction *mnuCreateShortCut, *mnuDownload, *mnuCopyAsNewSimu, *mnuCopyHere, *mnuMoveHere;
    TImageList imgItemTypes;

    // ----- members
    bool RefreshHold = false; // written by the main window while it reloads or holds the tree
    bool SeveralSelected = false;
    TfraDBTree *LogbookTree = nullptr;
    TDBTreeSettings TreeSettings;
    MNotifier *Notifier = nullptr;
    int DropTargetId = -1;
    int DropTargetType = -1;
    QStringList DraggedIds, DraggedTypes, DraggedTitles;
    int Minimised = 0; // folded; the main window stores it as [Settings] FormLogs
    std::function<void(QObject *sender)> ResizeCallback;

    // The title, the sort buttons' tips and both popup menus in the language in force.
    void retranslateUi();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Notify(unsigned int code, int a = -1, int b = -1);
    void BuildPopupMenu();
    // The add commands' common end: the new row is current; the panel selects it.
    void AddNamedItem(int kind, int icon, int textId, const QString &notes);
    // Deletion by the menu or by the Delete key (which leaves an open title editor alone).
    void DeleteFromTree(bool byKey);
    // The focused record's item, or the log a focused shortcut points to; -1 without a focused record.
    int FocusedTarget();
    // The focused node's record, made from its row when the tree has not made it yet; null without one.
    TTreeData *FocusedRecord();
    void BuildDropMenu();
    // True when the target is one of the items or lies below one of them, by the PARENT column.
    bool IsAtOrBelow(const TTreeData *target, const QList<int> &itemIds);
    // Re-queries the tree data set, makes the item current and selects its node.
    void RequeryAndSelect(int itemId);
    // Notes the target and runs the drop menu when it offers a command.
    void OpenDropMenu(int targetId, int targetType);

    Varvik::SwToolkit::TValueEventObserverProxy<TfraLogs, TQZActionEvent> ActionObserver;
    Varvik::SwToolkit::TValueEventObserverProxy<TfraLogs, TSelectParentEvent> ParentNodeObserver;
    TNembo9Data *m_data = nullptr;
};
