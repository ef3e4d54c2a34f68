// Sorting of a data-bound list by a clicked column: the first click on a column sorts it ascending, the
// next one descending, and so on; the header shows the order. Rows compare by their field values (numbers
// as numbers, texts without regard to case, empty values first); columns named as display-text columns
// compare by what they show (a name whose program mark is hidden). Rows that compare equal keep the data
// set's order.
#pragma once

#include <QObject>
#include <QSet>

#include <functional>

class QHeaderView;
class TDataAwareModel;

class TColumnSorter : public QObject
{
    Q_OBJECT
public:
    TColumnSorter(TDataAwareModel *model, QHeaderView *header, QObject *parent);

    void SetDisplayTextColumns(const QSet<int> &columns) { m_displayText = columns; }
    // Whether a column may be sorted by (a column bound to no field may not); all may by default.
    std::function<bool(int column)> CanSort;

    void SortBy(int column, bool descending);
    void Click(int column);
    int Column() const { return m_column; }
    bool Descending() const { return m_descending; }
    // Negative when row a comes first.
    int Compare(int recNoA, int recNoB) const;

private:
    TDataAwareModel *m_model;
    QHeaderView *m_header;
    QSet<int> m_displayText;
    int m_column = -1;
    bool m_descending = false;
};
