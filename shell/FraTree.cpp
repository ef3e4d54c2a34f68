// The plain tree frame: nodes added by the owner, arranged by parent id and sorted by the frame's rule.
#include "FraTree.h"

#include "ImageList.h"

#include <QDropEvent>
#include <QStandardItemModel>

#include <algorithm>

// A node: its title cell, its state image and the record it owns.
class TfraTree::Item : public QStandardItem
{
public:
    // The record moves into the node, so the constructor's body must read the title through
    // this->record; the parameter of the same name is empty by then. The cell text and
    // record->Title start equal and part when the user edits the cell.
    Item(TfraTree *frame, std::unique_ptr<TTreeData> record) : m_frame(frame), record(std::move(record))
    {
        setText(this->record->Title);
        setEditable(true);
        setDropEnabled(true);
    }

    // The frame's order; nodes that compare equal keep their places (the sort number is the row before the
    // sort), so the order does not depend on the sorting algorithm.
    bool operator<(const QStandardItem &other) const override
    {
        // The cast is unchecked, so this model may hold only Item nodes in the rows that are
        // sorted; a plain QStandardItem there would be read as an Item.
        const auto &b = static_cast<const Item &>(other);
        int c = m_frame->Compare(*this, b);
        // Two nodes that compare equal at rows 2 and 5 give 2 < 5, so the first stays before the
        // second. The numbers are those of the last Sort, which sets them just before sorting.
        return c != 0 ? c < 0 : sortNumber < b.sortNumber;
    }

    TfraTree *m_frame;
    std::unique_ptr<TTreeData> record;
    int sortNumber = 0;
};

// The model is a child of the frame, which frees it. The image list is only pointed to and must
// live as long as nodes are added; without one the nodes get no icon.
TfraTree::TfraTree(QWidget *owner, MTreeNotifier *notifier, const TImageList *stateImages, QMenu *popupMenu)
    : TTreeFrameBase(owner, notifier, TimerInterval), m_model(new QStandardItemModel(this))
{
    m_model->setColumnCount(1);
    m_model->setHorizontalHeaderLabels({QStringLiteral("TITLE")});
    InstallModel(m_model);
    SetStateImages(stateImages);
    InstallPopupMenu(popupMenu);
    m_timer.start();
}

TfraTree::~TfraTree()
{
    m_timer.stop();
}

// Null comes back for a null item and for an item that is not an Item, such as the model's
// invisible root, so callers can pass what the model gives them and test the result.
TTreeData *TfraTree::RecordOfItem(const QStandardItem *item)
{
    auto *node = dynamic_cast<const Item *>(item);
    return node != nullptr ? node->record.get() : nullptr;
}

TTreeData *TfraTree::RecordOf(const QModelIndex &index)
{
    // The record hangs on the title cell, so an index of another column is first led back to
    // column 0 of its row.
    return index.isValid() ? RecordOfItem(m_model->itemFromIndex(index.siblingAtColumn(0))) : nullptr;
}

int TfraTree::TypeOf(const QModelIndex &index)
{
    TTreeData *record = RecordOf(index);
    return record != nullptr ? record->Type : 0;
}

// Each removed node frees its record, so record pointers handed out earlier are dead after this
// call.
void TfraTree::Clear()
{
    m_model->removeRows(0, m_model->rowCount());
}

void TfraTree::RefreshTree()
{
    m_tree->viewport()->update();
    Sort();
}

void TfraTree::SetStateImages(const TImageList *images)
{
    if (images == nullptr)
        return;
    m_images = images;
    // Walks all nodes depth first, also those under collapsed parents. A record with image index
    // -1 is passed over, and its node keeps the icon it has.
    std::function<void(QStandardItem *)> refresh = [&](QStandardItem *parent) {
        for (int r = 0; r < parent->rowCount(); ++r) {
            QStandardItem *item = parent->child(r);
            if (TTreeData *record = RecordOfItem(item); record != nullptr && record->ImageIndex != -1)
                item->setIcon(m_images->Icon(record->ImageIndex));
            refresh(item);
        }
    };
    refresh(m_model->invisibleRootItem());
}

void TfraTree::CollapseLevel(int level)
{
    if (level == 0) {
        m_tree->collapseAll();
        return;
    }
    // Closes the descendants before the node itself, so opening the node again later shows its
    // children collapsed.
    std::function<void(const QModelIndex &)> collapseBelow = [&](const QModelIndex &index) {
        for (int r = 0; r < m_model->rowCount(index); ++r)
            collapseBelow(m_model->index(r, 0, index));
        m_tree->collapse(index);
    };
    // Counts depth from 0 at the root nodes and stops going down at the asked level. With level 1
    // the root nodes stay as they are, and each of their children is collapsed with all below it.
    std::function<void(const QModelIndex &, int)> visit = [&](const QModelIndex &parent, int depth) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            QModelIndex index = m_model->index(r, 0, parent);
            if (depth == level)
                collapseBelow(index);
            else
                visit(index, depth + 1);
        }
    };
    visit(QModelIndex(), 0);
}

void TfraTree::BeginUpdate()
{
    // While the flag is set, AddNode leaves new nodes at the end of the root, whatever their
    // parent id, so a parent may be added after its children.
    m_bulk = true;
    m_tree->setUpdatesEnabled(false);
}

void TfraTree::EndUpdate()
{
    m_bulk = false;
    // Arranging comes before sorting, because a node that moves is put at the end of its new
    // siblings and only the sort gives it its place.
    Arrange();
    m_tree->setUpdatesEnabled(true);
    Sort();
}

// The returned node belongs to the model. It stays the same object when Arrange moves it, so the
// pointer holds until the node is deleted.
QStandardItem *TfraTree::AddNode(int itemId, int type, int parentId, const QString &title, TDateTime date,
                                 int imageIndex, void *data)
{
    auto record = std::make_unique<TTreeData>();
    record->ItemId = itemId;
    record->Type = type;
    record->ParentId = parentId;
    record->ImageIndex = imageIndex;
    record->Date = date;
    record->Title = title;
    record->Data = data;
    auto *item = new Item(this, std::move(record));
    if (imageIndex != -1 && m_images != nullptr)
        item->setIcon(m_images->Icon(imageIndex));
    // The new node starts as a root node. Arrange then hangs it under its parent if that is found,
    // and otherwise it stays at the root.
    m_model->invisibleRootItem()->appendRow(item);
    if (!m_bulk) {
        Arrange();
        Sort();
    }
    return item;
}

// The parent-id index: every visited node (display order; children of collapsed nodes are not visited)
// goes to the end of the children of the node whose item id is its parent id, found by binary search
// over the visited nodes sorted by item id. Nodes whose parent is not found, or is themselves, stay.
void TfraTree::Arrange()
{
    struct Entry {
        int itemId;
        int parentId;
        QStandardItem *item;
    };
    // The nodes are gathered before the first move, because moving rows during the walk would
    // shift the row numbers it counts by.
    std::vector<Entry> entries;
    std::function<void(QStandardItem *)> walk = [&](QStandardItem *parent) {
        for (int r = 0; r < parent->rowCount(); ++r) {
            QStandardItem *item = parent->child(r);
            if (TTreeData *record = RecordOfItem(item))
                entries.push_back({record->ItemId, record->ParentId, item});
            if (m_tree->isExpanded(item->index()))
                walk(item);
        }
    };
    walk(m_model->invisibleRootItem());
    // Two orders are needed: entries keeps the display order, in which the nodes are moved, and
    // sorted serves the search.
    std::vector<Entry> sorted = entries;
    // A stable sort keeps nodes with the same item id in display order, so the search below finds
    // the one displayed first.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry &a, const Entry &b) { return a.itemId < b.itemId; });
    for (const Entry &entry : entries) {
        // With item ids 2, 5, 5, 9, parent id 5 finds the first 5. Parent id 6 lands on 9, and the
        // comparison of ids that follows rejects it; parent id 12 gives the end.
        auto it = std::lower_bound(sorted.begin(), sorted.end(), entry.parentId,
                                   [](const Entry &e, int id) { return e.itemId < id; });
        if (it == sorted.end() || it->itemId != entry.parentId || it->item == entry.item)
            continue;
        // A node never goes under its own descendant: that would cut the branch off the tree.
        bool underItself = false;
        // Climbs from the new parent to its root node. If node 1 names 2 as parent and node 2
        // names 1, node 1 goes under node 2 first; then the climb from node 1 meets node 2, which
        // stays.
        for (QStandardItem *up = it->item; up != nullptr; up = up->parent())
            underItself = underItself || up == entry.item;
        if (underItself)
            continue;
        // A root node has no parent() in Qt, so its row is taken from the invisible root.
        QStandardItem *from =
            entry.item->parent() != nullptr ? entry.item->parent() : m_model->invisibleRootItem();
        // takeRow hands the cells over without deleting them and appendRow gives them back to the
        // model; between the two nobody else owns them. A node already under its parent also goes
        // to the end, and siblings moved in one pass keep their display order.
        QList<QStandardItem *> row = from->takeRow(entry.item->row());
        it->item->appendRow(row);
    }
}

// The title compared is the cell's text, not record->Title, so an edited node sorts by what the
// user sees.
int TfraTree::Compare(const Item &a, const Item &b) const
{
    // Modes above 3 give no order after the type position.
    return CompareNodes(m_sortMode, 3, m_typeOrder, {a.record->Type, a.record->Date, a.text()},
                        {b.record->Type, b.record->Date, b.text()});
}

void TfraTree::Sort()
{
    // Numbers start at 0 again under each parent, which is enough because only siblings are
    // compared with each other.
    std::function<void(QStandardItem *)> number = [&](QStandardItem *parent) {
        for (int r = 0; r < parent->rowCount(); ++r) {
            if (auto *item = dynamic_cast<Item *>(parent->child(r)))
                item->sortNumber = r;
            number(parent->child(r));
        }
    };
    number(m_model->invisibleRootItem());
    // Qt sorts the children at every depth through Item's operator<, so all numbers must be set
    // before this call.
    m_model->sort(0, Qt::AscendingOrder);
}

void TfraTree::Resort()
{
    Sort();
}

TTreeDataList &TfraTree::GetSelectedData()
{
    // The list is a member that other methods refill, so a caller that needs the records longer
    // must copy it.
    m_reportList.clear();
    const QModelIndexList selected = Selection()->SelectedInOrder();
    for (const QModelIndex &index : selected)
        if (TTreeData *record = RecordOf(index))
            m_reportList.push_back(record);
    // The focused node stands in only when nothing is selected at all.
    if (selected.isEmpty())
        if (TTreeData *record = RecordOf(Focused()))
            m_reportList.push_back(record);
    return m_reportList;
}

void TfraTree::SetEditing(bool on)
{
    m_tree->setEditTriggers(on ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                               : QAbstractItemView::NoEditTriggers);
}

void TfraTree::SetMultiSelect(bool on)
{
    m_tree->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TfraTree::OnSelectionTimer()
{
    // Each start of the timer gives at most one report, and a tick during a drag gives none.
    m_timer.stop();
    if (m_tree->IsDragging())
        return;
    if (!Selection()->hasSelection() && !Focused().isValid())
        return;
    unsigned char kind = FillSelectionReport();
    m_notifier->SelectionChanged(this, m_reportList, kind);
    AskCanDrag();
}

void TfraTree::OnEditDone(const QModelIndex &index, const QString &text)
{
    QStandardItem *item = m_model->itemFromIndex(index.siblingAtColumn(0));
    TTreeData *record = RecordOfItem(item);
    if (record == nullptr)
        return;
    // Trimming serves only this test: a title of blanks is refused without telling the owner,
    // while blanks around other text are stored as typed.
    if (text.trimmed().isEmpty()) {
        item->setText(record->Title);
        return;
    }
    // The record keeps the previous title; the new one is the node's title cell.
    item->setText(text);
    m_notifier->NodeEdited(this, record);
}

void TfraTree::OnDeleteKey()
{
    const QModelIndexList selected = Selection()->SelectedInOrder();
    m_reportList.clear();
    if (selected.size() < 2) {
        TTreeData *record = RecordOf(Focused());
        if (record == nullptr)
            return;
        m_reportList.push_back(record);
    } else {
        for (const QModelIndex &index : selected)
            m_reportList.push_back(RecordOf(index));
    }
    // The answer starts as no, so the nodes go only if the owner sets it to true.
    bool confirmed = false;
    m_notifier->DeleteNodes(this, m_reportList, confirmed);
    if (!confirmed)
        return;
    // The deleted nodes are held until the owner has seen the records, then freed with their records.
    std::vector<std::unique_ptr<QStandardItem>> deleted;
    // Taking a row shifts the rows after it: once row 1 is gone, the old row 3 is row 2.
    // Persistent indexes follow such shifts, where plain ones would point to the wrong node.
    std::vector<QPersistentModelIndex> nodes(selected.begin(), selected.end());
    for (const QPersistentModelIndex &node : nodes) {
        if (!node.isValid())
            continue; // went with a selected ancestor
        QStandardItem *item = m_model->itemFromIndex(node);
        QStandardItem *from = item->parent() != nullptr ? item->parent() : m_model->invisibleRootItem();
        for (QStandardItem *taken : from->takeRow(item->row()))
            deleted.emplace_back(taken);
    }
    m_notifier->NodesDeleted(this, m_reportList);
    // The nodes in deleted free their records when the method ends, so the list must not keep the
    // pointers.
    m_reportList.clear();
}

void TfraTree::OnDrop(QDropEvent *event, const QModelIndex &target, TTreeFrameBase *source)
{
    TTreeData *targetRecord = RecordOf(target);
    if (targetRecord == nullptr)
        return;
    // Where on the row the drop landed: the expand button, the icon or the title text makes the nodes
    // children of the target, the indent puts them before it, the rest of the row at the end of the root.
    enum { AddChild, AddAtRootEnd, InsertBefore } place = AddChild;
    // With the cell at 40, an indentation of 20, a 16 wide icon and a 50 wide title, textEnd is 40
    // + 16 + 8 + 50 = 114. A drop at 15 inserts before, at 20 to 114 adds a child, and at 120 goes
    // to the end of the root.
    const QRect cell = m_tree->visualRect(target);
    const int x = event->position().toPoint().x();
    const int textEnd = cell.left() + m_tree->iconSize().width() + 8 +
                        m_tree->fontMetrics().horizontalAdvance(target.data().toString());
    if (x < cell.left() - m_tree->indentation())
        place = InsertBefore;
    else if (x > textEnd)
        place = AddAtRootEnd;
    TTreeDataList records = source->DraggedRecords();
    // Only a drag within this tree moves nodes here; for a drag from another frame the notifier is
    // told and the tree stays as it is.
    if (source == this) {
        QStandardItem *targetItem = m_model->itemFromIndex(target);
        // The selection is read anew on each pass, since every move changes rows. Each pass
        // deselects the node it handles, also one that is then skipped, and so the loop ends.
        for (;;) {
            const QModelIndexList selected = Selection()->SelectedInOrder();
            if (selected.isEmpty())
                break;
            QPersistentModelIndex node = selected.first();
            Selection()->select(node, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            QStandardItem *item = m_model->itemFromIndex(node);
            bool intoItself = false;
            // The climb starts at the target itself, so a node dropped on itself or on its own
            // descendant stays in place.
            for (QStandardItem *up = targetItem; up != nullptr; up = up->parent())
                intoItself = intoItself || up == item;
            if (intoItself)
                continue;
            QStandardItem *from = item->parent() != nullptr ? item->parent() : m_model->invisibleRootItem();
            QList<QStandardItem *> row = from->takeRow(item->row());
            if (place == AddChild) {
                targetItem->appendRow(row);
            } else if (place == AddAtRootEnd) {
                m_model->invisibleRootItem()->appendRow(row);
            } else {
                QStandardItem *parent =
                    targetItem->parent() != nullptr ? targetItem->parent() : m_model->invisibleRootItem();
                // The target's row is read after the node was taken out. A node from row 1 dropped
                // before row 4 of the same parent finds the target at row 3 and goes in there; the
                // next node lands between it and the target, which keeps the selection order.
                parent->insertRow(targetItem->row(), row);
            }
        }
        // The frame's rule outranks the drop position, which decides only among siblings that
        // compare equal.
        Sort();
    }
    m_notifier->DragDrop(source, this, records, targetRecord);
}
