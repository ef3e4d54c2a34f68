// The database tree frame over the data-aware model.
#include "FraDBTree.h"

#include "DataAwareModel.h"

#include "datastore/TADODataSet.h"
#include "platform/ClassLibraryErrors.h"

#include <QDropEvent>
#include <QHeaderView>
#include <algorithm>
#include <climits>

namespace
{
// Gaining the focus reports once per entry into any database tree of the process.
bool s_focusEntered = false;

// The class library's strict integer conversion of a cell: an empty or non-numeric cell is an error.
int StrictInteger(const QVariant &value)
{
    // QVariant::toInt turns a null into 0 without complaint, so nulls are caught before any
    // conversion.
    if (!value.isValid() || value.isNull())
        throw EConvertError(QStringLiteral("'' is not a valid integer value"));
    if (value.metaType().id() == QMetaType::QString) {
        // Text is trimmed and must be a whole number: " 12 " gives 12, while "12a" or an empty
        // string throws.
        bool ok = false;
        int n = value.toString().trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
        return n;
    }
    return value.toInt();
}
} // namespace

TfraDBTree::TfraDBTree(QWidget *owner, const TDBTreeSettings &settings, MTreeNotifier *notifier)
    : TTreeFrameBase(owner, notifier, TimerInterval), m_settings(settings), m_model(new TDataAwareModel(this))
{
    QList<TDataAwareColumn> columns{{settings.TitleField, QStringLiteral("TITLE")},
                                    {settings.KeyField, QStringLiteral("ID")},
                                    {settings.TypeField, QStringLiteral("TYPE")},
                                    {settings.ParentField, QStringLiteral("PARENT")}};
    // The optional columns shift the ones after them. Without a shortcut field the date is column
    // 4 and the text column 5; with one they are 5 and 6. An absent column's index is left
    // untouched, and readers test it for >= 0.
    if (!settings.ShortcutField.isEmpty()) {
        m_columns.shortcut = static_cast<int>(columns.size());
        columns.append({settings.ShortcutField, QStringLiteral("SHORTCUT")});
    }
    m_columns.date = static_cast<int>(columns.size());
    columns.append({settings.DateField, QStringLiteral("DATE")});
    if (!settings.TextField.isEmpty()) {
        m_columns.text = static_cast<int>(columns.size());
        columns.append({settings.TextField, QStringLiteral("Ibi")});
    }
    m_model->SetColumns(columns);
    m_model->SetKeyField(settings.KeyField);
    m_model->SetParentField(settings.ParentField);
    m_model->SetStateImages(settings.StateImages, settings.StateIndexField);
    m_model->SetCompare([this](int a, int b) { return Compare(a, b); });
    InstallModel(m_model);
    // Hidden columns stay in the model, so ids, types and dates can still be read as cells by
    // their column index.
    for (int c = 1; c < columns.size(); ++c)
        m_tree->setColumnHidden(c, true);
    new TCurrentRowLink(m_model, Selection(), this);
    InstallPopupMenu(settings.PopupMenu);
    m_enterShowsEditor = true;
    // Bound last, because setting the source builds the rows, and that build needs the columns,
    // key, parent field and compare function in place.
    SetDataSource(settings.DataSource);
}

TfraDBTree::~TfraDBTree()
{
    // A pending report must not fire while the frame is being taken down.
    m_timer.stop();
}

void TfraDBTree::SetDataSource(TDataSource *source)
{
    // A null source is ignored and the present binding stays, whereas the model's own
    // SetDataSource unbinds on null.
    if (source != nullptr)
        m_model->SetDataSource(source);
}

// ------------------------------------------------------------------------------------------- records

void TfraDBTree::FillRecord(TTreeData &record, const QModelIndex &index) const
{
    const int recNo = m_model->RecNoOf(index);
    // Id, type and parent must hold integers. A null or non-numeric cell throws EConvertError to
    // the caller, with the fields after it not yet refilled.
    record.ItemId = StrictInteger(m_model->CellValue(recNo, m_columns.id));
    record.Type = StrictInteger(m_model->CellValue(recNo, m_columns.type));
    record.ParentId = StrictInteger(m_model->CellValue(recNo, m_columns.parent));
    record.Title = m_model->CellText(recNo, m_columns.title);
    if (m_columns.shortcut >= 0) {
        // The logbook leaves the link column empty in every row but a shortcut's: empty reads as no link.
        const QVariant link = m_model->CellValue(recNo, m_columns.shortcut);
        record.LinkId = link.isNull() ? 0 : StrictInteger(link);
    }
    if (m_columns.text >= 0)
        record.Text = m_model->CellText(recNo, m_columns.text);
}

TTreeData *TfraDBTree::FilledRecord(const QModelIndex &index)
{
    // The record belongs to the row and is refilled at each call, so repeated calls give the same
    // pointer with current values. It lives only as long as the row does.
    const QModelIndex node = index.siblingAtColumn(0);
    if (m_model->RecNoOf(node) == 0)
        return nullptr;
    auto *record = static_cast<TTreeData *>(m_model->Attachment(node));
    if (record == nullptr) {
        auto made = std::make_shared<TTreeData>();
        // The raw pointer is taken before the move empties made; from then on the model's share of
        // the ownership keeps it valid.
        record = made.get();
        m_model->SetAttachment(node, std::move(made));
    }
    FillRecord(*record, node);
    return record;
}

bool TfraDBTree::RowsInStep() const
{
    // While the data set's controls are disabled the model keeps the rows it had, and the data set may
    // already hold others (the tree made anew for another user): no row is read or selected through it.
    TADODataSet *ds = m_model->DataSet();
    return ds != nullptr && !ds->ControlsDisabled();
}

int TfraDBTree::TypeOf(const QModelIndex &index)
{
    if (!RowsInStep())
        return INT_MIN; // not selectable until the rows follow the data set again
    return StrictInteger(m_model->CellValue(index.siblingAtColumn(0), m_columns.type));
}

TTreeDataList &TfraDBTree::GetSelectedData()
{
    // The result is a reference to this one shared list, which the next call and OnDeleteKey clear
    // and refill. A caller that needs it longer must copy it.
    m_reportList.clear();
    const QModelIndexList selected = Selection()->SelectedInOrder();
    for (const QModelIndex &index : selected)
        m_reportList.push_back(FilledRecord(index));
    // With nothing selected the focused row stands in for the selection, so the list is empty only
    // when there is no focused row either.
    if (selected.isEmpty())
        if (TTreeData *record = FilledRecord(Focused()))
            m_reportList.push_back(record);
    return m_reportList;
}

TTreeData *TfraDBTree::GetFocusedData()
{
    // Reads no cells: it returns what FilledRecord last attached to the focused row, with the
    // values of that time, and null if nothing was attached yet.
    return static_cast<TTreeData *>(m_model->Attachment(Focused()));
}

// ----------------------------------------------------------------------------------------- selection

void TfraDBTree::OnSelectionTimer()
{
    // Stopped first, so that one start of the timer gives one report.
    m_timer.stop();
    Report();
}

void TfraDBTree::Report()
{
    const QModelIndex focused = Focused();
    if (!focused.isValid() || !RowsInStep())
        return; // a report held back now follows the selection made once the rows are rebuilt
    const int selectedCount = static_cast<int>(Selection()->selectedRows(0).size());
    const int focusedId = StrictInteger(m_model->CellValue(focused, m_columns.id));
    if (focusedId == m_lastReportedId && selectedCount == m_lastReportedCount)
        return; // nothing changed since the last report
    // An empty selection is stored as 1, since the focused row stands in for it. If that same row
    // is then selected, its count of 1 matches and no second report goes out.
    m_lastReportedCount = selectedCount > 0 ? selectedCount : 1;
    if (m_dragMark || m_tree->IsDragging())
        return;
    unsigned char kind = FillSelectionReport();
    // Only a report of a single row updates the remembered id; after a report of several rows the
    // earlier id stays.
    if (kind != SelectionKind::Several && !m_reportList.empty())
        m_lastReportedId = m_reportList.front()->ItemId;
    m_notifier->SelectionChanged(this, m_reportList, kind);
    AskCanDrag();
}

void TfraDBTree::OnFocusIn()
{
    if (s_focusEntered)
        return;
    m_lastMouseAction = SelectionKind::Click;
    // No selection with rows in it has a count of 0, so Report's test for changes lets it through
    // even if the focused row was the last one reported.
    m_lastReportedCount = 0;
    m_timer.stop();
    s_focusEntered = true;
    Report();
}

void TfraDBTree::OnFocusOut()
{
    // Qt sends the focus-out to the old widget before the focus-in to the new one, so moving from
    // one database tree to another reports again.
    s_focusEntered = false;
}

void TfraDBTree::SelectFocused(bool on)
{
    // The old selection goes in both cases, so at most the focused row is selected afterwards.
    Selection()->clearSelection();
    if (on && Focused().isValid() && RowsInStep())
        Selection()->select(Focused(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TfraDBTree::AfterSelect(bool focusedRefused)
{
    const QModelIndex focused = Focused();
    if (!focusedRefused || !focused.isValid() || Selection()->isSelected(focused))
        return;
    // The focus goes to the first selected node in tree order.
    std::function<QModelIndex(const QModelIndex &)> first = [&](const QModelIndex &parent) -> QModelIndex {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            QModelIndex index = m_model->index(r, 0, parent);
            // A node is tested before its children, and its children before its next sibling,
            // which gives the order of the rows on screen.
            if (Selection()->isSelected(index))
                return index;
            if (QModelIndex below = first(index); below.isValid())
                return below;
        }
        return QModelIndex();
    };
    // NoUpdate moves only the current index and leaves the selection alone; TCurrentRowLink then
    // brings the data set to that row.
    if (QModelIndex target = first(QModelIndex()); target.isValid())
        Selection()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
}

// ------------------------------------------------------------------------------------------- sorting

int TfraDBTree::Compare(int recNoA, int recNoB) const
{
    // Record numbers may mean other rows after a change, so the cached keys are good for one sort
    // pass only.
    if (m_sortKeysPass != m_model->SortPass()) {
        m_sortKeysPass = m_model->SortPass();
        m_sortKeys.clear();
    }
    // Record numbers index the vector directly: comparing rows 3 and 8 needs 9 slots.
    const size_t needed = static_cast<size_t>(std::max({recNoA, recNoB, 0})) + 1;
    if (m_sortKeys.size() < needed)
        m_sortKeys.resize(needed);
    // The type and date of a row are read once per sort; its title, which the tree's display handlers
    // make, at every comparison as the handlers expect.
    auto key = [&](int recNo) {
        std::optional<SortKey> &known = m_sortKeys[recNo];
        // These conversions are lenient, unlike StrictInteger: an empty type or date sorts as 0
        // instead of throwing in the middle of a sort.
        if (!known)
            known = SortKey{m_model->CellValue(recNo, m_columns.type).toInt(),
                            m_model->CellValue(recNo, m_columns.date).toDouble(), QString()};
        // The title goes into a copy, so the cached key never holds one.
        SortKey k = *known;
        k.title = m_model->CellText(recNo, m_columns.title);
        return k;
    };
    return CompareNodes(m_sortMode, 7, m_typeOrder, key(recNoA), key(recNoB));
}

void TfraDBTree::Resort()
{
    // This switches on the model's lasting sort, so siblings also stay in order through later
    // edits and rebuilds.
    m_model->SetSorted(true);
}

void TfraDBTree::RefreshTree()
{
    // Cells are read from the data set as they are painted, so a repaint shows changed display
    // texts without rebuilding rows.
    m_tree->viewport()->update();
}

void TfraDBTree::SetAutoDragDrop(bool on)
{
    m_autoDragDrop = on;
}

// ----------------------------------------------------------------------------------- edit and delete

void TfraDBTree::OnEditDone(const QModelIndex &index, const QString &text)
{
    const QModelIndex node = index.siblingAtColumn(0);
    // An installed handler takes over completely: nothing is written here and NodeEdited is not
    // sent.
    if (m_editDone) {
        m_editDone(node, text);
        return;
    }
    TADODataSet *ds = m_model->DataSet();
    if (ds == nullptr)
        return;
    if (text.trimmed().isEmpty()) {
        ds->Cancel(); // the old title stays
        return;
    }
    // Throws if the data set refuses the text or the post, and NodeEdited is then not sent.
    m_model->WriteCell(node.siblingAtColumn(m_columns.title), text);
    m_notifier->NodeEdited(this, FilledRecord(node));
}

void TfraDBTree::OnDeleteKey()
{
    const QModelIndexList selected = Selection()->SelectedInOrder();
    // Copies, not attached to any node: they stay valid after the rows are gone.
    m_deleteCopies.clear();
    m_reportList.clear();
    auto copy = [&](const QModelIndex &index) {
        auto record = std::make_unique<TTreeData>();
        FillRecord(*record, index);
        m_reportList.push_back(record.get());
        m_deleteCopies.push_back(std::move(record));
    };
    if (selected.size() < 2) {
        if (!Focused().isValid())
            return;
        copy(Focused());
    } else {
        for (const QModelIndex &index : selected)
            copy(index);
    }
    // Deletion needs the notifier to set this to true; one that leaves it alone keeps the rows.
    bool confirmed = false;
    m_notifier->DeleteNodes(this, m_reportList, confirmed);
    if (!confirmed)
        return;
    DeleteSelectedRows();
    // Reached only if no deletion threw; the list still points at the copies made above.
    m_notifier->NodesDeleted(this, m_reportList);
}

void TfraDBTree::DeleteSelection()
{
    // Asks and notifies nobody. A failure ends the deletion quietly, and the rows deleted before
    // it stay deleted.
    try {
        DeleteSelectedRows();
    } catch (...) {
    }
}

void TfraDBTree::DeleteSelectedRows()
{
    TADODataSet *ds = m_model->DataSet();
    if (ds == nullptr)
        return;
    // Every selected node's row and the rows below it, children before their parents.
    QVariantList keys;
    std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &node) {
        // Children are collected first: node 1 with children 2 and 3 gives 2, 3, 1, so no row
        // loses its parent before it is deleted itself.
        for (int r = 0; r < m_model->rowCount(node); ++r)
            collect(m_model->index(r, 0, node));
        QVariant key = m_model->CellValue(node, m_columns.id);
        // A child selected along with its parent is reached twice but listed once.
        if (!keys.contains(key))
            keys << key;
    };
    for (const QModelIndex &node : Selection()->SelectedInOrder())
        collect(node);
    // The model now keeps its old rows until EnableControls, which spares a rebuild per deletion.
    // The loop goes by key because record numbers shift as rows go.
    ds->DisableControls();
    try {
        for (const QVariant &key : keys)
            if (ds->Locate(m_settings.KeyField, key, 0))
                ds->Delete();
    } catch (...) {
        // Must run on failure too, or the model would stay deaf to the data set and RowsInStep
        // would remain false.
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

// ------------------------------------------------------------------------------------------ dropping

void TfraDBTree::OnDrop(QDropEvent *, const QModelIndex &target, TTreeFrameBase *source)
{
    TTreeData *targetRecord = FilledRecord(target);
    TTreeDataList records = source->DraggedRecords();
    m_notifier->DragDrop(source, this, records, targetRecord);
    TADODataSet *ds = m_model->DataSet();
    // The notifier has been told of every drop by now; the built-in move is only for drops within
    // this same tree with automatic handling on.
    if (!m_autoDragDrop || source != this || ds == nullptr)
        return;
    // The tree list's own handling: the dropped rows move under the target.
    std::vector<int> ids;
    // Plain ids are taken before the first Post rebuilds the rows, so the loop does not lean on
    // records tied to them. The target itself is left out, as it would become its own parent:
    // dropping 5 and 7 on 7 moves only 5.
    for (TTreeData *record : records)
        if (record->ItemId != targetRecord->ItemId)
            ids.push_back(record->ItemId);
    const int parent = targetRecord->ItemId;
    for (int id : ids)
        if (ds->Locate(m_settings.KeyField, id, 0)) {
            ds->Edit();
            ds->FieldByName(m_settings.ParentField)->SetAsInteger(parent);
            ds->Post();
        }
}
