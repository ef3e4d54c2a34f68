// The check column's painting and toggling, the owner-drawn column and the focused-row report.
#include "platform/CheckTreeList.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace platform
{

// Paints each cell in one of three ways: by the callback, as a check box, or as the base class
// does. The drawn column is tested first, so it wins if both columns are the same.
class CheckTreeList::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(CheckTreeList *list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == m_list->m_drawnColumn && m_list->OnCustomDrawCell) {
            // Keeps the callback's pen, brush and clipping from leaking into the cells painted
            // next. The callback has the cell to itself: no background or selection is painted for
            // it.
            painter->save();
            m_list->OnCustomDrawCell(*painter, option.rect, index.row(), index.column());
            painter->restore();
            return;
        }
        if (index.column() == m_list->m_checkColumn) {
            QStyleOptionViewItem background = option;
            // Fills in the cell's text and colours; clearing the text afterwards leaves the
            // background and selection without the stored check value showing behind the box.
            initStyleOption(&background, index);
            background.text.clear();
            QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter);
            QStyleOptionButton box;
            // At most 13 pixels, less in low rows: a height of 20 gives 13, a height of 12 gives
            // 10.
            const int side = std::min(option.rect.height() - 2, 13);
            box.rect =
                QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
            // The cell's text is the check state; text other than CheckText(true), including none,
            // shows an empty box.
            box.state = QStyle::State_Enabled |
                        (index.data().toString() == CheckText(true) ? QStyle::State_On : QStyle::State_Off);
            QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    CheckTreeList *m_list;
};

CheckTreeList::CheckTreeList(QWidget *parent, int columnCount, int checkColumn, int drawnColumn)
    : QTreeWidget(parent), m_checkColumn(checkColumn), m_drawnColumn(drawnColumn)
{
    setColumnCount(columnCount);
    setRootIsDecorated(false);
    setItemDelegate(new Delegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Clearing the list can leave no current item, which isn't reported.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current && OnFocusedRowChanged)
            OnFocusedRowChanged(indexOfTopLevelItem(current));
    });
}

int CheckTreeList::AddRow(const QStringList &values)
{
    auto *item = new QTreeWidgetItem(values);
    addTopLevelItem(item);
    return indexOfTopLevelItem(item);
}

void CheckTreeList::ClearRows()
{
    clear();
}

// A row out of range gives an empty string, as topLevelItem returns null for it; SetValue and
// SetFocusedRow ignore such a row.
QString CheckTreeList::Value(int row, int column) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void CheckTreeList::SetValue(int row, int column, const QString &text)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        item->setText(column, text);
}

int CheckTreeList::FocusedRow() const
{
    return currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
}

void CheckTreeList::SetFocusedRow(int row)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        setCurrentItem(item);
}

// Focus moves first, so OnFocusedRowChanged runs before the state is read and before OnToggle.
// With OnToggle set the text isn't changed here: the handler has to store the new state with
// SetValue for the box to change.
void CheckTreeList::ToggleRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    SetFocusedRow(row);
    const bool checked = !Checked(row);
    if (OnToggle)
        OnToggle(row, checked);
    else
        SetValue(row, m_checkColumn, CheckText(checked));
    viewport()->update();
}

void CheckTreeList::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A left press on the check column skips the base class, so ToggleRow alone moves the focus.
    // The index's row serves as the list's row because AddRow adds top-level items only.
    if (index.isValid() && index.column() == m_checkColumn && event->button() == Qt::LeftButton) {
        ToggleRow(index.row());
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

} // namespace platform
