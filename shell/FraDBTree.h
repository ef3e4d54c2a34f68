// The database tree frame: the rows of a data set shown as a tree (hung by a key and a parent field,
// icons from a state-index field) through the data-aware model, with hidden columns for the id, type,
// parent, shortcut link, date and a second text. Records are made from a node's row when it is
// reported, dragged or edited; selections, edits, drags and deletions go to the owner through
// MTreeNotifier. The logbook tree panel stands on it.
#pragma once

#include "TreeFrameBase.h"

#include <functional>
#include <optional>

class QMenu;
class TDataAwareModel;
class TDataSource;
class TImageList;

struct TDBTreeSettings {
    TDataSource *DataSource = nullptr; // may be null: bound later with SetDataSource
    QString ParentField;
    QString KeyField;
    QString StateIndexField;
    QString TypeField;
    QString ShortcutField; // empty: no shortcut column
    QString TitleField;
    QString DateField;
    QString TextField; // empty: no second text
    const TImageList *StateImages = nullptr;
    QMenu *PopupMenu = nullptr;
};

class TfraDBTree : public TTreeFrameBase
{
    Q_OBJECT
public:
    static constexpr int TimerInterval = 200;
    // Column numbers of the model; the shortcut and text columns are -1 when not named.
    struct Columns {
        int title = 0, id = 1, type = 2, parent = 3, shortcut = -1, date = 4, text = -1;
    };
    // The handler of a finished title edit: the node and the editor's text, before anything is written.
    using EditDoneHandler = std::function<void(const QModelIndex &node, const QString &text)>;

    TfraDBTree(QWidget *owner, const TDBTreeSettings &settings, MTreeNotifier *notifier);
    ~TfraDBTree() override;

    void RefreshTree(); // repaints (no sorting)
    // Clears the selection; with on, then selects the focused node when there is one.
    void SelectFocused(bool on);
    // Deletes the selected nodes' rows and the rows below them from the data set; failures are ignored.
    void DeleteSelection();
    void SetDataSource(TDataSource *source); // null changes nothing
    // The selected nodes' records in selection order, or the focused node's; made and filled from the rows.
    TTreeDataList &GetSelectedData();
    // The focused node's record as it is; null without a focused node or when it has no record yet.
    TTreeData *GetFocusedData();
    void Resort();                 // the title column sorted ascending from now on, and sorted again at once
    void SetAutoDragDrop(bool on); // a drop within this tree also moves the dropped rows under the target
    // Replaces the frame's own handling of a finished title edit.
    void SetEditDoneHandler(EditDoneHandler handler) { m_editDone = std::move(handler); }

    TDataAwareModel *Model() const { return m_model; }
    const Columns &ColumnNumbers() const { return m_columns; }
    // The record of a node, made when missing and filled from its row (strict integers: an empty or
    // non-numeric id, type or parent cell and a non-numeric shortcut cell throw EConvertError; an empty
    // shortcut cell is no link).
    TTreeData *FilledRecord(const QModelIndex &index);

protected:
    void OnSelectionTimer() override;
    TTreeData *RecordOf(const QModelIndex &index) override { return FilledRecord(index); }
    int TypeOf(const QModelIndex &index) override;
    bool RowsInStep() const;
    void OnFocusIn() override;
    void OnFocusOut() override;
    void OnDeleteKey() override;
    void OnEditDone(const QModelIndex &index, const QString &text) override;
    void OnDragOverNode(bool over) override { m_dragMark = over; }
    void OnDrop(QDropEvent *event, const QModelIndex &target, TTreeFrameBase *source) override;
    void AfterSelect(bool focusedRefused) override;

private:
    void FillRecord(TTreeData &record, const QModelIndex &index) const;
    void Report(); // steps 1 to 6 of the selection report
    void DeleteSelectedRows();
    int Compare(int recNoA, int recNoB) const;

    TDBTreeSettings m_settings;
    Columns m_columns;
    TDataAwareModel *m_model;
    int m_lastReportedId = 0;
    int m_lastReportedCount = 0;
    bool m_autoDragDrop = true;
    EditDoneHandler m_editDone;
    std::vector<std::unique_ptr<TTreeData>> m_deleteCopies; // the Delete key's records, until the next one
    // The types and dates of the rows read during the model's current sort pass, by record number: a sort
    // of thousands of rows compares each row many times.
    mutable std::vector<std::optional<SortKey>> m_sortKeys;
    mutable int m_sortKeysPass = -1;
};
