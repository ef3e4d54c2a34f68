// The data-aware grid (see the header).
#include "DataAwareGrid.h"

#include "DataAwareModel.h"
#include "GuardedCall.h"

#include "datastore/TADODataSet.h"
#include "platform/UserDialogs.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

// Paints the cells as the view does and tells the owner; hands an edited cell on to OnEdited.
class TDBGrid::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(TDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cell is already drawn when the owner's hook runs, and the hook gets no painter, only
        // the cell, its selected state and whether the view has the focus.
        QStyledItemDelegate::paint(painter, option, index);
        if (m_grid->OnCustomDrawCell)
            GuardedCall("TDBGrid::CustomDrawCell -> ", [&] {
                m_grid->OnCustomDrawCell(m_grid, index, option.state.testFlag(QStyle::State_Selected),
                                         m_grid->m_view->hasFocus());
            });
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The row is read before the write, because the write posts the record and can rebuild the
        // model's rows; after that the index no longer has to stand for the same record. OnEdited
        // therefore gets the row the cell had when it was edited.
        const int row = index.row();
        QStyledItemDelegate::setModelData(editor, model, index);
        if (m_grid->OnEdited)
            GuardedCall("TDBGrid::Edited -> ", [&] { m_grid->OnEdited(m_grid, row); });
    }

private:
    TDBGrid *m_grid;
};

// The footer strip: each summary text under its column, following the columns' widths and the scrolling.
class TDBGrid::Footer : public QWidget
{
public:
    explicit Footer(TDBGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setFixedHeight(fontMetrics().height() + 6);
    }
    // Filled by UpdateFooter in the order of m_footers, so that entry i of both lists belongs
    // together.
    QStringList texts; // by footer entry

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, 0, width(), 0);
        painter.setPen(palette().color(QPalette::WindowText));
        QTableView *view = m_grid->m_view;
        // Column positions count from the view's viewport, while the strip begins at the grid's
        // edge; the frame and a visible row header make up the difference.
        const int left =
            view->frameWidth() + (view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0);
        for (int i = 0; i < m_grid->m_footers.size() && i < texts.size(); ++i) {
            // The entry holds a column name, so the column is looked up at each paint. An entry
            // whose column does not exist or is hidden keeps its text but is not drawn.
            const int column = m_grid->ColumnIndex(m_grid->m_footers[i].column);
            if (column < 0 || view->isColumnHidden(column))
                continue;
            // The viewport position already takes the horizontal scrolling into account. With a
            // left offset of 21, a column at 100 and 80 wide gets a cell from 121, and its text
            // has 72 pixels from 125 on; scrolled by 150, the same column starts at -29.
            QRect cell(left + view->horizontalHeader()->sectionViewportPosition(column), 1,
                       view->horizontalHeader()->sectionSize(column), height() - 1);
            painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, texts[i]);
        }
    }

private:
    TDBGrid *m_grid;
};

TDBGrid::TDBGrid(QWidget *parent)
    : QWidget(parent), m_view(new QTableView(this)), m_model(new TDataAwareModel(this)),
      m_footer(new Footer(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new Delegate(this));
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Scrolling by whole rows makes the scroll bar's value a row number, which TopRow and
    // SetTopRow rely on.
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    // The filter sees the view's keys before the view does, so the row keys take effect ahead of
    // the view's own handling and its edit triggers.
    m_view->installEventFilter(this);
    // Must follow setModel, which gives the view a new selection model; a link made earlier would
    // listen to the wrong one.
    new TCurrentRowLink(m_model, m_view->selectionModel(), this);

    // A rebuild of the model ends in layoutChanged and an edit of the current record in
    // dataChanged, so both lead to a new calculation over all rows.
    auto footerChanged = [this] { UpdateFooter(); };
    connect(m_model, &QAbstractItemModel::modelReset, this, footerChanged);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, footerChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this, footerChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, footerChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, footerChanged);
    // Widths and scrolling move the texts but do not change them, so a repaint is enough here.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, m_footer,
            [this] { m_footer->update(); });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
            [this] { m_footer->update(); });
}

TDBGrid::~TDBGrid()
{
    // Unbinds while the grid's members still exist. The model is a child and is deleted only after
    // them, and a data event in between would reach UpdateFooter with its lists gone. The rebuild
    // to no rows that this call causes still runs UpdateFooter on a whole object.
    m_model->SetDataSource(nullptr);
}

void TDBGrid::SetColumns(const QList<TDBGridColumn> &columns)
{
    // Stored before the model gets its columns, because the model's signals run UpdateFooter at
    // once and that resolves names through m_columns. The position in this list is also the column
    // number in the model and the view.
    m_columns = columns;
    QList<TDataAwareColumn> modelColumns;
    for (const TDBGridColumn &c : columns)
        modelColumns.append({c.field, c.caption});
    m_model->SetColumns(modelColumns);
    // Only after the model has its columns does the header have the sections to hide.
    for (int i = 0; i < columns.size(); ++i)
        m_view->setColumnHidden(i, !columns[i].visible);
    UpdateFooter();
}

void TDBGrid::SetKeyField(const QString &field)
{
    m_model->SetKeyField(field);
}

void TDBGrid::SetDataSource(TDataSource *source)
{
    m_source = source;
    m_model->SetDataSource(source);
    UpdateFooter();
}

TADODataSet *TDBGrid::DataSet() const
{
    return m_model->DataSet();
}

void TDBGrid::SetColumnCaption(const QString &name, const QString &caption)
{
    const int column = ColumnIndex(name);
    if (column < 0)
        return;
    m_columns[column].caption = caption;
    // Goes to the model as a header change alone, so rows, focus and footers are untouched.
    m_model->SetColumnCaption(column, caption);
}

void TDBGrid::SetColumnVisible(const QString &name, bool visible)
{
    const int column = ColumnIndex(name);
    if (column < 0)
        return;
    m_columns[column].visible = visible;
    // A hidden column keeps its number, so the numbers of the columns after it do not shift.
    m_view->setColumnHidden(column, !visible);
    m_footer->update();
}

void TDBGrid::SetColumnField(const QString &name, const QString &field)
{
    const int column = ColumnIndex(name);
    if (column < 0)
        return;
    m_columns[column].field = field;
    // Runs the whole column setup again, which resets the model; persistent indexes into it do not
    // survive this.
    SetColumns(m_columns);
}

int TDBGrid::ColumnIndex(const QString &name) const
{
    // Names match without regard to case, and the first of two equal names wins. Hidden columns
    // count too.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TDBGrid::ColumnFieldName(const QString &name) const
{
    const int column = ColumnIndex(name);
    return column < 0 ? QString() : m_columns[column].field;
}

void TDBGrid::SetFooter(const QString &name, TDBGridSummary summary, std::function<QString(double)> format)
{
    // There is one entry per column name: a second call for the same column replaces summary and
    // formatter. The column need not exist yet, as the name is resolved at each update. Summary
    // None keeps the entry but leaves its text empty.
    auto entry = std::find_if(m_footers.begin(), m_footers.end(), [&](const FooterSpec &f) {
        return f.column.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (entry == m_footers.end())
        m_footers.append({name, summary, std::move(format)});
    else
        *entry = {name, summary, std::move(format)};
    UpdateFooter();
}

QString TDBGrid::FooterText(const QString &name) const
{
    // Gives the text of the last UpdateFooter and calculates nothing itself.
    for (int i = 0; i < m_footers.size() && i < m_footer->texts.size(); ++i)
        if (m_footers[i].column.compare(name, Qt::CaseInsensitive) == 0)
            return m_footer->texts[i];
    return QString();
}

void TDBGrid::SetFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

// Reads the field row by row and sets rows to the number of values that are not null. Depths of
// 10, null and 20 give rows 2, sum 30, average 15, maximum 20 and minimum 10.
double TDBGrid::Summary(const QString &fieldName, TDBGridSummary summary, int &rows) const
{
    rows = 0;
    TADODataSet *ds = DataSet();
    if (ds == nullptr || !ds->Active())
        return 0;
    TField *field = ds->FindField(fieldName);
    if (field == nullptr)
        return 0;
    double sum = 0;
    // Starting from the infinities lets the first value win both comparisons, negative values
    // included.
    double max = -std::numeric_limits<double>::infinity();
    double min = std::numeric_limits<double>::infinity();
    const int count = ds->RecordCount();
    for (int recNo = 1; recNo <= count; ++recNo) {
        // The one field object serves all rows; it answers for row recNo while the peek is in
        // scope, so the value must be read inside this loop body.
        TADODataSet::TRowPeek peek(*ds, recNo);
        if (field->IsNull())
            continue;
        // A count takes any value, texts too; only the other summaries read the value as a number.
        if (summary == TDBGridSummary::Count) {
            ++rows;
            continue;
        }
        const double v = field->AsFloat();
        ++rows;
        sum += v;
        max = std::max(max, v);
        min = std::min(min, v);
    }
    // Keeps the infinities from being returned and the average from dividing by zero; the caller
    // tells this 0 from a real one by rows.
    if (rows == 0)
        return 0;
    switch (summary) {
    case TDBGridSummary::Sum:
        return sum;
    case TDBGridSummary::Max:
        return max;
    case TDBGridSummary::Min:
        return min;
    case TDBGridSummary::Average:
        return sum / rows;
    case TDBGridSummary::Count:
        return rows;
    case TDBGridSummary::None:
        break;
    }
    return 0;
}

void TDBGrid::UpdateFooter()
{
    QStringList texts;
    for (const FooterSpec &entry : m_footers) {
        QString text;
        if (entry.summary != TDBGridSummary::None) {
            // Guarded entry by entry, so that one column that cannot be read does not cost the
            // others their texts.
            try {
                int rows = 0;
                const double value = Summary(ColumnFieldName(entry.column), entry.summary, rows);
                // Without values a maximum or a sum shows nothing, but a count shows its 0.
                // Without a formatter the number has six significant digits: 1234567 becomes
                // 1.23457e+06.
                if (rows > 0 || entry.summary == TDBGridSummary::Count)
                    text = entry.format ? entry.format(value) : QString::number(value);
            } catch (...) {
                text.clear(); // a value that cannot be read leaves the footer empty, as a cell would
            }
        }
        texts << text;
    }
    m_footer->texts = texts;
    m_footer->update();
}

int TDBGrid::RowCount() const
{
    return m_model->rowCount();
}

int TDBGrid::FocusedRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TDBGrid::SetFocusedRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // Keeps the focused column; without a current cell the column is -1 and becomes 0. The new
    // current index reaches the data set through the current row link.
    const int column = std::max(0, m_view->currentIndex().column());
    m_view->setCurrentIndex(m_model->index(row, column));
}

int TDBGrid::TopRow() const
{
    return RowCount() == 0 ? -1 : m_view->verticalScrollBar()->value();
}

void TDBGrid::SetTopRow(int row)
{
    // The scroll bar limits the value to its range: a row below 0 goes to the top, and one too far
    // down stops at the last full page.
    m_view->verticalScrollBar()->setValue(row);
}

QString TDBGrid::CellText(int row, const QString &columnName) const
{
    const int column = ColumnIndex(columnName);
    if (column < 0)
        return QString();
    return m_model->index(row, column).data(Qt::DisplayRole).toString();
}

TField *TDBGrid::FocusedField() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? m_model->ColumnField(current.column()) : nullptr;
}

void TDBGrid::SetFocusedColumn(const QString &name)
{
    const int column = ColumnIndex(name);
    if (column < 0)
        return;
    // Without a focused row the first row is taken; in an empty grid row 0 fails the test below
    // and nothing happens.
    const int row = std::max(0, FocusedRow());
    if (row < RowCount())
        m_view->setCurrentIndex(m_model->index(row, column));
}

void TDBGrid::InsertRow()
{
    NewRow(false);
}

void TDBGrid::AppendRow()
{
    NewRow(true);
}

void TDBGrid::NewRow(bool append)
{
    TADODataSet *ds = DataSet();
    if (ds == nullptr || !ds->Active())
        return;
    GuardedCall("TDBGrid::NewRow -> ", [&] {
        try {
            // An empty set has no row to insert before, so an insert becomes an append there.
            if (append || ds->IsEmpty())
                ds->Append();
            else
                ds->Insert();
            // Runs between the new row and its Post, so that what the hook fills in is stored with
            // the row.
            if (OnNewRecord)
                OnNewRecord(this, *ds);
            ds->Post();
        } catch (...) {
            // The row that could not be stored is not kept half-made.
            if (ds->State() == dsInsert)
                ds->Cancel();
            // Thrown on after the clean-up, so that GuardedCall still gets the error.
            throw;
        }
    });
}

bool TDBGrid::DeleteFocusedRow()
{
    TADODataSet *ds = DataSet();
    // Tested before the question, so the user is not asked when there is nothing to delete.
    if (ds == nullptr || !ds->Active() || ds->IsEmpty() || FocusedRow() < 0)
        return false;
    if (platform::Dialogs().AskQuestion(tr("Delete record?"), platform::DialogButtons::OkCancel,
                                        platform::MessageIcon::Question,
                                        tr("Confirm")) != platform::DialogAnswer::Ok)
        return false;
    return GuardedCall("TDBGrid::DeleteFocusedRow -> ", false, [&] {
        // Deletes the data set's current record, which is the focused row only because the current
        // row link keeps the two together.
        ds->Delete();
        return true;
    });
}

bool TDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    // While a cell is edited its keys go to the cell's editor, not here.
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            // The key counts as handled whatever the user answers, so the view does not get it as
            // well.
            DeleteFocusedRow();
            return true;
        }
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            InsertRow();
            return true;
        }
        // The test for rows is needed: in an empty grid FocusedRow is -1 and RowCount() - 1 is -1
        // too, so Down would append. With five rows only row 4 appends; from the others the key
        // goes on to the view.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && RowCount() > 0 &&
            FocusedRow() == RowCount() - 1) {
            AppendRow();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
