// A small list of rows in columns, as the class library's tree list gave the forms: one column holds the
// text "True" or "False" and shows it as a check box that a click toggles, one column is painted by the
// owner, the others show their text. Rows are addressed by their absolute index (the order added).
#pragma once

#include <QStringList>
#include <QTreeWidget>
#include <functional>

namespace platform
{

class CheckTreeList : public QTreeWidget
{
    Q_OBJECT
public:
    CheckTreeList(QWidget *parent, int columnCount, int checkColumn, int drawnColumn);

    static QString CheckText(bool checked)
    {
        return checked ? QStringLiteral("True") : QStringLiteral("False");
    }

    // Appends a row with the texts of its columns; its absolute index.
    int AddRow(const QStringList &values);
    int RowCount() const { return topLevelItemCount(); }
    void ClearRows();
    QString Value(int row, int column) const;
    void SetValue(int row, int column, const QString &text);
    bool Checked(int row) const { return Value(row, m_checkColumn) == CheckText(true); }
    int FocusedRow() const;
    void SetFocusedRow(int row);
    int CheckColumn() const { return m_checkColumn; }

    // Paints a cell of the owner's column.
    std::function<void(QPainter &painter, const QRect &cell, int row, int column)> OnCustomDrawCell;
    std::function<void(int row)> OnFocusedRowChanged;
    // A click on a check cell: the row is focused first, then the handler gets the new state and sets
    // the value itself. Without a handler the list sets it.
    std::function<void(int row, bool checked)> OnToggle;

    // What a click on the check cell of a row does.
    void ToggleRow(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    class Delegate;
    int m_checkColumn;
    int m_drawnColumn;
};

} // namespace platform
