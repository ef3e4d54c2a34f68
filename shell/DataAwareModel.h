// The data-aware layer of the shell: a Qt item model over a data set of the ADO layer, in place of the
// component set's data-bound tree lists and grids. Every tree and grid that shows logbook rows stands on
// it.
//
// What it gives:
// - One model row per data-set row, one model column per named field. With a parent field the rows hang
//   as a tree under the row whose key field equals their parent value; a row whose parent value is null,
//   not found or its own key sits at the root, and so does one row of every parent cycle. Without a
//   parent field the model is a flat list (a grid).
// - Cells read the data set without moving its cursor (TADODataSet::TRowPeek): the display role is the
//   field's DisplayText, the edit role its Text, so per-field OnGetText / OnSetText handlers show and
//   take the user's units. The first column's icon is the state image whose index the state-index field
//   holds (ICONID in the logbook). A cell that cannot be read shows empty (the views ask while they
//   paint); the failure goes to Qt's message log.
// - The model follows the data set: a re-query, filter, post or delete rebuilds the rows as a layout
//   change, and rows keep their identity by key, so views keep expansion, selection and current node
//   across it. Edits of the current row repaint it. Between DisableControls and EnableControls the model
//   hears nothing and shows the rows as they were.
// - Sorting through a compare function of the owner over two rows (data-set record numbers); with
//   sorting on, siblings stay sorted through every change. The sort is stable: rows that compare equal
//   keep the data set's order.
// - Writing a cell (in-place editing) moves the cursor to the row, edits the field through its SetText
//   and posts.
// - TCurrentRowLink keeps a view's current index and the data set's current row together.
//
// Using it:
//   TDataAwareModel model;
//   model.SetColumns({{"NAME", "TITLE"}, {"ITEMID", "ID"}});
//   model.SetKeyField("ITEMID"); model.SetParentField("PARENT");
//   model.SetStateImages(&icons, "ICONID");
//   model.SetDataSource(db.GetDataSetSource(slot));
//   view.setModel(&model);
//   new TCurrentRowLink(&model, view.selectionModel(), &view);
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

enum class TValueKind;

class QItemSelectionModel;
class TADODataSet;
class TDataSource;
class TField;
class TImageList;
enum class TDataEvent;

struct TDataAwareColumn {
    QString field;   // the data set's field shown in the column
    QString caption; // header text
};

class TDataAwareModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // Negative when row a comes first, positive when b does, 0 for equal.
    using Compare = std::function<int(int recNoA, int recNoB)>;

    explicit TDataAwareModel(QObject *parent = nullptr);
    ~TDataAwareModel() override;

    // ----- binding; each of these rebuilds the rows
    void SetDataSource(TDataSource *source); // null unbinds
    TADODataSet *DataSet() const { return m_dataSet; }
    void SetColumns(const QList<TDataAwareColumn> &columns);
    // A new header text for a column, without rebuilding the rows (a change of language).
    void SetColumnCaption(int section, const QString &caption);
    int ColumnOf(const QString &field) const; // case-insensitive; -1 when not a column
    void SetKeyField(const QString &field);
    void SetParentField(const QString &field); // empty: a flat list
    void SetStateImages(const TImageList *images, const QString &indexField);
    void SetEditable(bool editable)
    {
        m_editable = editable;
    } // editable cells (fields that are not read-only)

    // ----- sorting
    void SetCompare(Compare compare) { m_compare = std::move(compare); }
    void SetSorted(bool sorted); // sorts at once when switched on
    bool Sorted() const { return m_sorted; }
    void Resort(); // sorts again, also when sorting is off
    // Counts the sorts of the whole tree. The rows do not change while one runs, so a compare may keep
    // what it read of a row for as long as the count stays.
    int SortPass() const { return m_sortPass; }

    // ----- rows and cells
    int RecNoOf(const QModelIndex &index) const; // the row's record number in the data set; 0 for none
    QModelIndex IndexOfRecNo(int recNo, int column = 0) const;
    QModelIndex IndexOfKey(const QVariant &key, int column = 0) const; // first row with that key
    TField *ColumnField(int column) const;                             // null when missing
    QVariant CellValue(int recNo, int column) const;                   // the field's value; null for none
    QString CellText(int recNo, int column) const;                     // the field's display text
    QVariant CellValue(const QModelIndex &index, int column) const
    {
        return CellValue(RecNoOf(index), column);
    }
    QString CellText(const QModelIndex &index, int column) const { return CellText(RecNoOf(index), column); }
    // A cell of that field typed by the user is checked as the kind of value (ValueChecks.h); a refused
    // value is not stored (the row's change is cancelled) and its sentence goes to OnRefused, or to a
    // plain message when none is set.
    void SetValueKind(const QString &field, TValueKind kind);
    std::function<void(const QString &sentence)> OnRefused;
    // Moves the data set to the row, puts the text into the column's field (its SetText) and posts. Throws
    // what the data set throws; a failed post leaves the data set in its edit state.
    void WriteCell(const QModelIndex &index, const QString &text);

    // An object the owner keeps with one row (a tree node's record), freed when the row goes.
    void SetAttachment(const QModelIndex &index, std::shared_ptr<void> attachment);
    void *Attachment(const QModelIndex &index) const;

    // ----- the data set's current row
    QModelIndex CurrentIndex() const;
    void SetCurrentIndex(const QModelIndex &index); // moves the cursor (posting a pending edit); throws

    // ----- QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column,
              Qt::SortOrder order = Qt::AscendingOrder) override; // Resort; the order is the compare's

signals:
    // The data set's cursor moved, or the rows were rebuilt; invalid when there is no current row.
    void CurrentRowChanged(const QModelIndex &current);

private:
    struct Node;

    void OnDataEvent(TDataEvent event);
    QVariant CellData(const QModelIndex &index, int role) const; // data() without its guard
    void Rebuild();
    void SortChildren(Node &node);
    void NumberChildren(Node &node);
    // Runs change between layoutAboutToBeChanged and layoutChanged, numbers the rows again and moves the
    // persistent indexes to their nodes' new places (an index of a node that is gone becomes invalid);
    // also when change throws, which it then passes on.
    void ChangeLayout(const std::function<void()> &change);
    Node *NodeOf(const QModelIndex &index) const;
    QModelIndex IndexOf(const Node *node, int column) const;
    QString IdentityOf(int recNo) const;
    QString KeyText(const QVariant &value) const;

    TADODataSet *m_dataSet = nullptr;
    int m_listener = -1;
    std::shared_ptr<TDataAwareModel *> m_self; // the data set's listener checks it: the model may go first
    QList<TDataAwareColumn> m_columns;
    QHash<QString, TValueKind> m_kinds; // by upper-case field name
    QString m_keyField;
    QString m_parentField;
    const TImageList *m_images = nullptr;
    QString m_imageField;
    bool m_editable = true;
    Compare m_compare;
    bool m_sorted = false;
    int m_sortPass = 0;

    std::unique_ptr<Node> m_root;
    std::vector<std::unique_ptr<Node>> m_nodes; // in record-number order
    QHash<QString, Node *> m_byKey;             // first row of each key
};

// Keeps a view's current index and the data set's current row together: moving the data set moves the
// view's focus (without selecting), and a new current index in the view moves the data set. A move that
// the data set refuses (a pending edit that cannot be posted) is reported and the view returns to the
// data set's row.
class TCurrentRowLink : public QObject
{
    Q_OBJECT
public:
    TCurrentRowLink(TDataAwareModel *model, QItemSelectionModel *selection, QObject *parent);

private:
    void FollowDataSet(const QModelIndex &current);
    void FollowView(const QModelIndex &current);

    TDataAwareModel *m_model;
    QItemSelectionModel *m_selection;
    bool m_busy = false;
};
