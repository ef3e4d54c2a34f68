// The plain tree frame: a tree whose owner adds the nodes one by one (item id, type, parent id, title,
// date, state image, owner pointer). It hangs every node under the node whose item id equals its parent
// id, sorts siblings by a rule of node types and dates or titles, keeps one TTreeData record per node and
// reports selections, edits, drags and deletions through MTreeNotifier. The device tree, the download
// wizard's trees and the community tree stand on it.
#pragma once

#include "TreeFrameBase.h"

#include <QStandardItem>

class QMenu;
class QStandardItemModel;
class TImageList;

class TfraTree : public TTreeFrameBase
{
    Q_OBJECT
public:
    static constexpr int TimerInterval = 150;

    // The selection timer runs from creation on.
    TfraTree(QWidget *owner, MTreeNotifier *notifier, const TImageList *stateImages = nullptr,
             QMenu *popupMenu = nullptr);
    ~TfraTree() override;

    void Clear();                                  // deletes all nodes with their records
    void RefreshTree();                            // repaints and sorts again
    void SetStateImages(const TImageList *images); // null changes nothing
    // 0 collapses the whole tree; another level collapses, with their descendants, the nodes of that level
    // (0 for root nodes).
    void CollapseLevel(int level);
    // Between the two the nodes are not arranged nor sorted; EndUpdate arranges and sorts once. A flag,
    // not a count: the first EndUpdate ends the bulk mode.
    void BeginUpdate();
    void EndUpdate();
    // A new node with a new record; outside a bulk update the nodes are arranged at once. imageIndex -1
    // gives no state image.
    QStandardItem *AddNode(int itemId, int type, int parentId, const QString &title, TDateTime date,
                           int imageIndex, void *data);
    // The records of the selected nodes in selection order, or the focused node's; the frame's report list.
    TTreeDataList &GetSelectedData();
    void Resort();
    void SetEditing(bool on);
    void SetMultiSelect(bool on);

    QStandardItemModel *Model() const { return m_model; }
    static TTreeData *RecordOfItem(const QStandardItem *item);

protected:
    void OnSelectionTimer() override;
    TTreeData *RecordOf(const QModelIndex &index) override;
    int TypeOf(const QModelIndex &index) override;
    void OnDeleteKey() override;
    void OnEditDone(const QModelIndex &index, const QString &text) override;
    void OnDrop(QDropEvent *event, const QModelIndex &target, TTreeFrameBase *source) override;

private:
    class Item;
    void Arrange();
    void Sort();
    int Compare(const Item &a, const Item &b) const;

    QStandardItemModel *m_model;
    const TImageList *m_images = nullptr;
    bool m_bulk = false;
};
