// A data-aware grid of the shell, in place of the component set's data-bound grid: the rows of a data
// source in a table over the data-aware model (DataAwareModel.h), with named columns, in-place editing
// that posts each edited cell, appending, inserting and deleting rows (deleting after the user confirmed),
// a footer with a summary under chosen columns, and hooks for the owner.
//
// What the owner relies on:
// - Rows are the data set's rows in its order; the grid's focused row and the data set's current row
//   follow each other. The key field keeps a row's identity across re-queries.
// - Editing a cell moves the data set to the row, puts the text through the column field's SetText (its
//   entry handler) and posts; then OnEdited runs with the edited row's index.
// - Ctrl+Insert (or Insert) inserts a row before the focused one and Down on the last row appends one;
//   OnNewRecord fills the new row (the keys that tie it to its owner) before it is posted. Ctrl+Delete asks
//   "Delete record?" through the platform's dialogs and deletes the focused row on Yes.
// - A column's footer shows its summary (sum, maximum, minimum, average or count of the field's values
//   over all rows), formatted by the column's footer formatter; it is computed again whenever the rows
//   change.
// - OnCustomDrawCell runs while a cell is painted, with whether the cell is selected and whether the grid
//   has the input focus. It must not change the data set (that would paint again); an owner that needs to
//   act on it queues the work.
//
//   TDBGrid grid;
//   grid.SetColumns({{"colTime", "SAMPLETIME", "Dive time"}, {"colDepth", "ALTITUDE", "Depth"}});
//   grid.SetKeyField("TRACKPOINTID");
//   grid.SetFooter("colDepth", TDBGridSummary::Max, [&](double v) { return converter.DepthToStr(v); });
//   grid.SetDataSource(db.GetDataSetSource(slot));
#pragma once

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <functional>

class QTableView;
class TADODataSet;
class TDataAwareModel;
class TDataSource;
class TField;

enum class TDBGridSummary { None, Sum, Max, Min, Average, Count };

struct TDBGridColumn {
    QString name;    // the column's own name, as the owner addresses it ("colDepth")
    QString field;   // the data set's field
    QString caption; // header text
    bool visible = true;
};

class TDBGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    void SetColumns(const QList<TDBGridColumn> &columns);
    void SetKeyField(const QString &field);
    void SetDataSource(TDataSource *source); // null unbinds
    TDataSource *DataSource() const { return m_source; }
    TADODataSet *DataSet() const;
    void SetColumnVisible(const QString &name, bool visible);
    // The header text of a column, for a language change; the rows stay.
    void SetColumnCaption(const QString &name, const QString &caption);
    void SetColumnField(const QString &name, const QString &field);
    int ColumnIndex(const QString &name) const; // -1 for no such column
    QString ColumnFieldName(const QString &name) const;
    // Shows the summary under the column; the formatter makes the text (a plain number when empty).
    void SetFooter(const QString &name, TDBGridSummary summary, std::function<QString(double)> format = {});
    QString FooterText(const QString &name) const;
    void SetFooterVisible(bool visible);

    // ----- rows
    int RowCount() const;
    int FocusedRow() const;      // -1 without rows
    void SetFocusedRow(int row); // moves the data set as well
    void GoFirst() { SetFocusedRow(0); }
    int TopRow() const;
    void SetTopRow(int row);
    QString CellText(int row, const QString &columnName) const; // the field's display text
    // The field of the focused cell's column; null when the focused cell has none.
    TField *FocusedField() const;
    void SetFocusedColumn(const QString &name);
    QTableView *View() const { return m_view; }
    TDataAwareModel *Model() const { return m_model; }

    // Row operations as the keys run them.
    void InsertRow();
    void AppendRow();
    bool DeleteFocusedRow(); // asks first; true when deleted

    std::function<void(QObject *sender, int row)> OnEdited;
    std::function<void(QObject *sender, TADODataSet &dataSet)> OnNewRecord;
    std::function<void(QObject *sender, const QModelIndex &cell, bool selected, bool gridFocused)>
        OnCustomDrawCell;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Delegate;
    class Footer;
    friend class Delegate;
    friend class Footer;

    void NewRow(bool append);
    void UpdateFooter();
    double Summary(const QString &field, TDBGridSummary summary, int &rows) const;

    struct FooterSpec {
        QString column;
        TDBGridSummary summary = TDBGridSummary::None;
        std::function<QString(double)> format;
    };

    QTableView *m_view;
    TDataAwareModel *m_model;
    Footer *m_footer;
    TDataSource *m_source = nullptr;
    QList<TDBGridColumn> m_columns;
    QList<FooterSpec> m_footers;
};
