// The item model over a data set and the link between a view's current index and the data set's cursor.
#include "DataAwareModel.h"

#include "GuardedCall.h"
#include "ImageList.h"
#include "ValueChecks.h"

#include "datastore/TADODataSet.h"
#include "platform/UserDialogs.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <cmath>

// One row of the tree. m_nodes owns the nodes in record order, so record n is m_nodes[n - 1];
// parent and children only point to them. Model indexes carry the node's address, so a node must
// stay at its place in memory for as long as its row exists. The root stands above the top rows,
// is not in m_nodes and has no index.
struct TDataAwareModel::Node {
    QString identity; // key text and, for a repeated key, its occurrence; survives a rebuild
    // In the form KeyText makes; empty for a null key or when there is no key field.
    QString key;
    QString parentKey;
    // Counts from 1 and is set anew by each rebuild; the root keeps 0.
    int recNo = 0;
    int row = 0; // place among the siblings
    Node *parent = nullptr;
    std::vector<Node *> children;
    // Belongs to the row, so it moves along when a rebuild keeps the node and is released with it
    // when the row is gone.
    std::shared_ptr<void> attachment;
    bool alive = false; // part of the current rows (set by the rebuild that made or kept it)
};

// The root exists from the start, so index and rowCount work before a data set is bound. m_self
// holds this object's address for the data set's listener to test.
TDataAwareModel::TDataAwareModel(QObject *parent)
    : QAbstractItemModel(parent), m_self(std::make_shared<TDataAwareModel *>(this)),
      m_root(std::make_unique<Node>())
{
}

TDataAwareModel::~TDataAwareModel()
{
    *m_self = nullptr;
    // The address in m_self is already cleared here, so an event raised during the removal no
    // longer reaches this object.
    if (m_dataSet != nullptr)
        m_dataSet->RemoveListener(m_listener);
}

// ------------------------------------------------------------------------------------------- binding

void TDataAwareModel::SetDataSource(TDataSource *source)
{
    TADODataSet *dataSet = source != nullptr ? source->DataSet() : nullptr;
    // The same data set again, even through another source, changes nothing and costs no rebuild.
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet != nullptr)
        m_dataSet->RemoveListener(m_listener);
    m_dataSet = dataSet;
    m_listener = -1;
    if (m_dataSet != nullptr) {
        std::weak_ptr<TDataAwareModel *> self = m_self;
        // The listener holds only a weak reference to m_self. It does nothing once the model is
        // gone, even if the data set still calls it.
        m_listener = m_dataSet->AddListener([self](TDataEvent event) {
            if (auto alive = self.lock(); alive && *alive != nullptr)
                (*alive)->OnDataEvent(event);
        });
    }
    Rebuild();
}

void TDataAwareModel::SetColumns(const QList<TDataAwareColumn> &columns)
{
    // A change of columns invalidates the indexes, hence a reset and not a layout change. The
    // rebuild after it announces the current row again, from which a linked view finds its place.
    beginResetModel();
    m_columns = columns;
    endResetModel();
    Rebuild();
}

void TDataAwareModel::SetColumnCaption(int section, const QString &caption)
{
    if (section < 0 || section >= m_columns.size() || m_columns[section].caption == caption)
        return;
    m_columns[section].caption = caption;
    emit headerDataChanged(Qt::Horizontal, section, section);
}

int TDataAwareModel::ColumnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TDataAwareModel::SetKeyField(const QString &field)
{
    m_keyField = field;
    // Rows are matched by identity, so going from no key to a key keeps none of them: the first
    // row was "#1" and becomes, for instance, "n1". Its attachment is lost with the old node.
    Rebuild();
}

void TDataAwareModel::SetParentField(const QString &field)
{
    // Takes effect only together with a key field, because parents are looked up by key; without
    // one all rows stay at the top.
    m_parentField = field;
    Rebuild();
}

void TDataAwareModel::SetStateImages(const TImageList *images, const QString &indexField)
{
    m_images = images;
    m_imageField = indexField;
    if (!m_nodes.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void TDataAwareModel::OnDataEvent(TDataEvent event)
{
    switch (event) {
    case TDataEvent::DataSetChanged:
        // The set of records or their order may be different, so the tree is built again; rows
        // with a known identity keep their nodes.
        Rebuild();
        break;
    case TDataEvent::RecordChanged:
        // The whole row is announced, not one cell, since one changed field can alter what the
        // other columns show.
        if (QModelIndex current = CurrentIndex(); current.isValid())
            emit dataChanged(current.siblingAtColumn(0), current.siblingAtColumn(columnCount() - 1));
        break;
    case TDataEvent::Scrolled:
        emit CurrentRowChanged(CurrentIndex());
        break;
    case TDataEvent::StateChanged:
        break;
    case TDataEvent::Destroying:
        // The data set is going away, so its pointer and listener number are dropped without a
        // call to it, and the rebuild leaves no rows.
        m_dataSet = nullptr;
        m_listener = -1;
        Rebuild();
        break;
    }
}

// ------------------------------------------------------------------------------------------ the rows

QString TDataAwareModel::KeyText(const QVariant &value) const
{
    // A null key has no text. Rebuild leaves it out of the key lookup, so nothing can be found by
    // it or hang under it.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Double: {
        double d = value.toDouble();
        // Whole numbers get the same text whatever their type: 7 and 7.0 both give "n7", so a
        // parent field of another number type still finds its row. Below 9e15 a double holds each
        // whole number exactly; 2.5 gives "d2.5". The letter keeps the text "7", which gives "s7",
        // apart from the number.
        if (std::nearbyint(d) == d && std::abs(d) < 9e15)
            return QStringLiteral("n%1").arg(static_cast<qint64>(d));
        return QStringLiteral("d%1").arg(d, 0, 'g', 17);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return QStringLiteral("n%1").arg(value.toLongLong());
    default:
        return QStringLiteral("s") + value.toString();
    }
}

// Runs a change of the tree as one layout change: announce it, note which node each persistent
// index stands for, change, number the rows, then point the indexes at the nodes' new places.
// Selection, current cell and open branches of the views follow their rows this way.
void TDataAwareModel::ChangeLayout(const std::function<void()> &change)
{
    // Comes before the list is read, because the views make their persistent indexes in answer to
    // this signal.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<std::pair<Node *, int>> places;
    places.reserve(before.size());
    // Node and column are kept because the change renumbers the rows; the node's address is what
    // stays the same.
    for (const QModelIndex &index : before)
        places.emplace_back(NodeOf(index), index.column());
    // A change that throws (a compare that cannot read a row) still ends the layout change over rows as
    // it left them, so that the views never hold indexes of a half-done change.
    auto finish = [&] {
        // IndexOf reads the row stored in the node, so the numbers must be right before the new
        // indexes are made.
        NumberChildren(*m_root);
        QModelIndexList after;
        after.reserve(before.size());
        // A node that the change did not take over is not alive, and its indexes become invalid.
        for (const auto &[node, column] : places)
            after << (node != nullptr && node->alive ? IndexOf(node, column) : QModelIndex());
        changePersistentIndexList(before, after);
        emit layoutChanged();
    };
    try {
        change();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Builds the tree from the data set's records and reuses the nodes of rows it knows, so that their
// attachments and the views' indexes last. It runs in four steps: nodes in record order, parents
// by key, cycles broken, children listed and, where wanted, sorted.
void TDataAwareModel::Rebuild()
{
    // Declared outside the change on purpose: when the change ends, ChangeLayout still reads alive
    // in the old nodes, so they must not be freed before it returns.
    std::vector<std::unique_ptr<Node>> previous;
    ChangeLayout([&] {
        previous = std::move(m_nodes);
        m_nodes.clear();
        m_byKey.clear();
        m_root->children.clear();
        QHash<QString, size_t> reusable;
        // Old links are cut at once, since they may point to rows that will be gone.
        for (size_t i = 0; i < previous.size(); ++i) {
            previous[i]->alive = false;
            previous[i]->children.clear();
            previous[i]->parent = nullptr;
            reusable.insert(previous[i]->identity, i);
        }
        // A closed data set counts as one without rows.
        const int count = m_dataSet != nullptr && m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
        TField *keyField =
            m_dataSet != nullptr && !m_keyField.isEmpty() ? m_dataSet->FindField(m_keyField) : nullptr;
        TField *parentField =
            m_dataSet != nullptr && !m_parentField.isEmpty() ? m_dataSet->FindField(m_parentField) : nullptr;
        QHash<QString, int> occurrences;
        for (int recNo = 1; recNo <= count; ++recNo) {
            QString key, parentKey;
            {
                // The peek has a scope of its own, so it ends before the tree is worked on; both
                // keys are read within it.
                TADODataSet::TRowPeek peek(*m_dataSet, recNo);
                key = keyField != nullptr ? KeyText(keyField->Value()) : QString();
                parentKey = parentField != nullptr ? KeyText(parentField->Value()) : QString();
            }
            // Without a key the record number is the identity, so a node belongs to a place and
            // not to a record: after the second of three rows is deleted, the former third takes
            // over the second node.
            QString identity = keyField != nullptr ? key : QStringLiteral("#%1").arg(recNo);
            // Identities must be unique for the reuse below. Three rows with key 5 become "n5",
            // "n5|1" and "n5|2", and match again in that order at the next rebuild.
            if (int n = occurrences[identity]++; n > 0)
                identity += QStringLiteral("|%1").arg(n);
            std::unique_ptr<Node> node;
            if (auto it = reusable.find(identity); it != reusable.end()) {
                node = std::move(previous[it.value()]);
                // Taken out once used, because its place in previous is now empty.
                reusable.erase(it);
            } else {
                node = std::make_unique<Node>();
                node->identity = identity;
            }
            node->key = key;
            node->parentKey = parentKey;
            node->recNo = recNo;
            node->alive = true;
            // Of rows with the same key the first one is found by key and gets the children.
            if (!key.isEmpty() && !m_byKey.contains(key))
                m_byKey.insert(key, node.get());
            m_nodes.push_back(std::move(node));
        }
        // Parents by key; a row of a parent cycle goes to the root, which breaks the cycle.
        for (auto &node : m_nodes) {
            // Resolved only after all nodes exist, as a child may come before its parent in record
            // order. A row whose parent is not among the rows, or that names itself, goes to the
            // top.
            Node *parent = node->parentKey.isEmpty() ? nullptr : m_byKey.value(node->parentKey);
            node->parent = parent == node.get() ? nullptr : parent;
        }
        const size_t limit = m_nodes.size();
        for (auto &node : m_nodes) {
            size_t steps = 0;
            // Without a cycle a row has fewer ancestors than there are rows, so more steps than
            // rows prove one. With A under B and B under A the limit is 2: from A the walk takes 3
            // steps and A goes to the top; from B it then takes 1, and B stays under A. A row that
            // only hangs below a cycle not yet broken goes to the top too.
            for (Node *up = node->parent; up != nullptr && steps <= limit; up = up->parent)
                ++steps;
            if (steps > limit)
                node->parent = nullptr;
        }
        // Done in record order, so siblings stand in the data set's order unless they are sorted
        // next.
        for (auto &node : m_nodes)
            (node->parent != nullptr ? node->parent : m_root.get())->children.push_back(node.get());
        if (m_sorted) {
            ++m_sortPass;
            SortChildren(*m_root);
        }
    });
    // previous now holds only the rows that are gone; they and their attachments go with it.
    emit CurrentRowChanged(CurrentIndex());
}

void TDataAwareModel::SortChildren(Node &node)
{
    // m_compare gets record numbers, not nodes, and gives a negative value when the first belongs
    // before the second.
    auto less = [this](const Node *a, const Node *b) { return m_compare(a->recNo, b->recNo) < 0; };
    // The rows mostly come from their query in the tree's order already (dives by date): one pass over
    // the siblings tells, and spares the sort's many comparisons of thousands of them.
    if (m_compare && node.children.size() > 1 &&
        !std::is_sorted(node.children.begin(), node.children.end(), less)) {
        // Sorted in a copy: a compare that throws part way leaves every sibling once, in the old order.
        std::vector<Node *> sorted = node.children;
        // Stable, so siblings that compare equal keep the order they had.
        std::stable_sort(sorted.begin(), sorted.end(), less);
        node.children = std::move(sorted);
    }
    for (Node *child : node.children)
        SortChildren(*child);
}

void TDataAwareModel::NumberChildren(Node &node)
{
    for (size_t i = 0; i < node.children.size(); ++i) {
        node.children[i]->row = static_cast<int>(i);
        NumberChildren(*node.children[i]);
    }
}

void TDataAwareModel::SetSorted(bool sorted)
{
    // Switching off leaves the rows as they stand; the next rebuild brings back the record order.
    m_sorted = sorted;
    if (sorted)
        Resort();
}

void TDataAwareModel::Resort()
{
    ChangeLayout([this] {
        ++m_sortPass;
        SortChildren(*m_root);
    });
}

void TDataAwareModel::sort(int, Qt::SortOrder)
{
    // Column and direction are ignored: the order comes from m_compare alone.
    Resort();
}

// ------------------------------------------------------------------------------------- rows and cells

TDataAwareModel::Node *TDataAwareModel::NodeOf(const QModelIndex &index) const
{
    // An index of another model, such as a proxy, carries a pointer that is no node. An index must
    // also not be kept across a rebuild unless it is persistent, because its node may be freed.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<Node *>(index.internalPointer());
}

QModelIndex TDataAwareModel::IndexOf(const Node *node, int column) const
{
    // The root is given as the invalid index, which is how Qt's models name the parent of the top
    // rows.
    if (node == nullptr || node == m_root.get())
        return QModelIndex();
    return createIndex(node->row, column, const_cast<Node *>(node));
}

int TDataAwareModel::RecNoOf(const QModelIndex &index) const
{
    Node *node = NodeOf(index);
    return node != nullptr ? node->recNo : 0;
}

QModelIndex TDataAwareModel::IndexOfRecNo(int recNo, int column) const
{
    // Record numbers start at 1, and 0 means no record. The upper limit also covers a data set
    // that already has more records than the last rebuild saw.
    if (recNo < 1 || recNo > static_cast<int>(m_nodes.size()))
        return QModelIndex();
    return IndexOf(m_nodes[recNo - 1].get(), column);
}

QModelIndex TDataAwareModel::IndexOfKey(const QVariant &key, int column) const
{
    // The key goes through KeyText as the rows' own keys did, so 7 finds a row with 7.0. A null or
    // unknown key gives an invalid index.
    return IndexOf(m_byKey.value(KeyText(key)), column);
}

TField *TDataAwareModel::ColumnField(int column) const
{
    if (m_dataSet == nullptr || column < 0 || column >= m_columns.size())
        return nullptr;
    return m_dataSet->FindField(m_columns[column].field);
}

QVariant TDataAwareModel::CellValue(int recNo, int column) const
{
    TField *field = ColumnField(column);
    if (field == nullptr || recNo < 1)
        return QVariant();
    // A field that was found implies a data set, so the pointer needs no test of its own. The peek
    // must last until the value is read.
    TADODataSet::TRowPeek peek(*m_dataSet, recNo);
    return field->Value();
}

QString TDataAwareModel::CellText(int recNo, int column) const
{
    TField *field = ColumnField(column);
    if (field == nullptr || recNo < 1)
        return QString();
    TADODataSet::TRowPeek peek(*m_dataSet, recNo);
    return field->DisplayText();
}

// Writes a cell as an edit of the data set's current record. A field with a value kind has its
// text checked first, then the value the field made of it; a refusal at either point leaves the
// record unposted and is reported through OnRefused or a message.
void TDataAwareModel::WriteCell(const QModelIndex &index, const QString &text)
{
    TField *field = ColumnField(index.column());
    if (field == nullptr || RecNoOf(index) == 0)
        return;
    // Edit works on the current record, so the data set must stand on the cell's row first.
    SetCurrentIndex(index);
    const auto kind = m_kinds.constFind(field->FieldName().toUpper());
    if (kind != m_kinds.constEnd()) {
        std::optional<QString> refused = RefusedText(*kind, text);
        // Names and empty texts have no number to check, so they skip this part and, unless
        // refused, are written below.
        if (!refused && *kind != TValueKind::Name && !text.trimmed().isEmpty()) {
            m_dataSet->Edit();
            field->SetText(text); // through the field's entry handler: the range is about the stored value
            // The text can leave the field null, and then there is no value to compare with the
            // range.
            if (!field->IsNull())
                refused = RefusedValue(*kind, field->AsFloat());
            if (!refused) {
                m_dataSet->Post(); // the checked text is in the field already
                return;
            }
            // Ends the edit before the refusal is reported, so the record is not left in edit
            // state behind the message.
            m_dataSet->Cancel();
        }
        if (refused) {
            if (OnRefused)
                OnRefused(*refused);
            else
                platform::ShowMessage(*refused);
            return;
        }
    }
    // Reached by fields without a kind and by accepted names and empty texts.
    m_dataSet->Edit();
    field->SetText(text);
    m_dataSet->Post();
}

void TDataAwareModel::SetValueKind(const QString &field, TValueKind kind)
{
    // Stored in upper case because WriteCell looks the field up that way; a second call for a
    // field replaces its kind.
    m_kinds.insert(field.toUpper(), kind);
}

void TDataAwareModel::SetAttachment(const QModelIndex &index, std::shared_ptr<void> attachment)
{
    if (Node *node = NodeOf(index))
        node->attachment = std::move(attachment);
}

void *TDataAwareModel::Attachment(const QModelIndex &index) const
{
    Node *node = NodeOf(index);
    // The node keeps ownership: the pointer holds only until the row goes or its attachment is
    // replaced.
    return node != nullptr ? node->attachment.get() : nullptr;
}

QModelIndex TDataAwareModel::CurrentIndex() const
{
    return m_dataSet != nullptr ? IndexOfRecNo(m_dataSet->RecNo()) : QModelIndex();
}

void TDataAwareModel::SetCurrentIndex(const QModelIndex &index)
{
    int recNo = RecNoOf(index);
    // A data set that is already on the row is left alone, so a view that merely changes the
    // column causes no move.
    if (m_dataSet != nullptr && recNo > 0 && recNo != m_dataSet->RecNo())
        m_dataSet->SetRecNo(recNo);
}

// ---------------------------------------------------------------------------------- QAbstractItemModel

QModelIndex TDataAwareModel::index(int row, int column, const QModelIndex &parent) const
{
    // An invalid parent means the top level; a parent of another model yields no node and so no
    // index.
    const Node *node = parent.isValid() ? NodeOf(parent) : m_root.get();
    if (node == nullptr || row < 0 || row >= static_cast<int>(node->children.size()) || column < 0 ||
        column >= columnCount())
        return QModelIndex();
    return createIndex(row, column, node->children[row]);
}

QModelIndex TDataAwareModel::parent(const QModelIndex &child) const
{
    Node *node = NodeOf(child);
    return node != nullptr ? IndexOf(node->parent, 0) : QModelIndex();
}

int TDataAwareModel::rowCount(const QModelIndex &parent) const
{
    // Only the first column has children, as Qt's tree views expect; parent gives its indexes in
    // column 0 to match.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Node *node = parent.isValid() ? NodeOf(parent) : m_root.get();
    return node != nullptr ? static_cast<int>(node->children.size()) : 0;
}

int TDataAwareModel::columnCount(const QModelIndex &) const
{
    return static_cast<int>(m_columns.size());
}

QVariant TDataAwareModel::data(const QModelIndex &index, int role) const
{
    // The views ask while they paint: a cell that cannot be read (a display handler that throws, an icon
    // index that is no number) shows empty and goes to the program's log, never to a message box.
    try {
        return CellData(index, role);
    } catch (...) {
        // Making the message can itself fail, and an exception must not leave a function that the
        // views call while painting.
        try {
            qWarning("TDataAwareModel::data -> %s", qPrintable(CurrentExceptionMessage()));
        } catch (...) {
        }
        return QVariant();
    }
}

QVariant TDataAwareModel::CellData(const QModelIndex &index, int role) const
{
    const int recNo = RecNoOf(index);
    if (recNo == 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return CellText(recNo, index.column());
    case Qt::EditRole: {
        TField *field = ColumnField(index.column());
        if (field == nullptr)
            return QVariant();
        TADODataSet::TRowPeek peek(*m_dataSet, recNo);
        // The editor starts from the field's editable text, while the cell shows DisplayText.
        return field->Text();
    }
    case Qt::DecorationRole: {
        // The state image belongs to the row and is shown in its first column only.
        if (index.column() != 0 || m_images == nullptr || m_dataSet == nullptr || m_imageField.isEmpty())
            return QVariant();
        TField *field = m_dataSet->FindField(m_imageField);
        if (field == nullptr)
            return QVariant();
        TADODataSet::TRowPeek peek(*m_dataSet, recNo);
        // A null index field asks for image -1. Where the icon is empty an empty variant goes
        // back, which tells the view that there is no decoration.
        QIcon icon = m_images->Icon(field->IsNull() ? -1 : field->AsInteger());
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    default:
        return QVariant();
    }
}

bool TDataAwareModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || RecNoOf(index) == 0)
        return false;
    return GuardedCall("TDataAwareModel::setData -> ", false, [&] {
        // No dataChanged is sent from here; the views learn of the new value from the data set's
        // events in OnDataEvent.
        WriteCell(index, value.toString());
        return true;
    });
}

Qt::ItemFlags TDataAwareModel::flags(const QModelIndex &index) const
{
    // Outside the rows a drop is still accepted, so that something can be dropped on the empty
    // area.
    if (RecNoOf(index) == 0)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // A cell can be edited only if the model allows it and its column has a field that is not
    // read-only.
    TField *field = ColumnField(index.column());
    if (m_editable && field != nullptr && !field->ReadOnly())
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TDataAwareModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_columns.size())
        return QVariant();
    return m_columns[section].caption;
}

// ------------------------------------------------------------------------------------ current row link

TCurrentRowLink::TCurrentRowLink(TDataAwareModel *model, QItemSelectionModel *selection, QObject *parent)
    : QObject(parent), m_model(model), m_selection(selection)
{
    connect(model, &TDataAwareModel::CurrentRowChanged, this, &TCurrentRowLink::FollowDataSet);
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { FollowView(current); });
    // Both sides may already have a row when the link is made; the data set's row wins.
    FollowDataSet(model->CurrentIndex());
}

void TCurrentRowLink::FollowDataSet(const QModelIndex &current)
{
    // Compares rows only: a view on row 3, column 2 is left there when the data set is on row 3,
    // so the focused column is not lost. m_busy stops the echo of a move that FollowView has just
    // started.
    if (m_busy || m_selection->currentIndex().siblingAtColumn(0) == current)
        return;
    m_busy = true;
    // NoUpdate moves the current cell and leaves the selection as it is.
    m_selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    m_busy = false;
}

void TCurrentRowLink::FollowView(const QModelIndex &current)
{
    // A view that loses its current cell, as in a model reset, does not move the data set.
    if (m_busy || !current.isValid())
        return;
    m_busy = true;
    GuardedCall("TCurrentRowLink::FollowView -> ", [&] { m_model->SetCurrentIndex(current); });
    // Cleared before the last call, which would otherwise return at once and leave the view on a
    // row the data set did not take.
    m_busy = false;
    // Where the data set refused the move, the view goes back to its row.
    FollowDataSet(m_model->CurrentIndex());
}
