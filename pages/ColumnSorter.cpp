// Sorting of a data-bound list by a clicked column.
#include "ColumnSorter.h"

#include "DataAwareModel.h"
#include "GuardedCall.h"

#include <QHeaderView>

// Turns header clicks into a sorted list. The constructor gives the model a comparison that reads
// this object's column and direction, so SortBy stores both before it has the model sort. The
// comparison captures this object, which must therefore live as long as the model may sort.
TColumnSorter::TColumnSorter(TDataAwareModel *model, QHeaderView *header, QObject *parent)
    : QObject(parent), m_model(model), m_header(header)
{
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { Click(column); });
    model->SetCompare([this](int a, int b) { return Compare(a, b); });
}

void TColumnSorter::SortBy(int column, bool descending)
{
    m_column = column;
    m_descending = descending;
    m_header->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    GuardedCall("TColumnSorter::SortBy -> ", [&] {
        if (m_model->Sorted())
            m_model->Resort();
        else
            m_model->SetSorted(true);
    });
}

void TColumnSorter::Click(int column)
{
    if (CanSort && !CanSort(column)) {
        // The indicator stays on the column the rows are sorted by.
        m_header->setSortIndicator(m_column, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        return;
    }
    SortBy(column, column == m_column && !m_descending);
}

int TColumnSorter::Compare(int recNoA, int recNoB) const
{
    // No column has been chosen yet, so all rows tie.
    if (m_column < 0)
        return 0;
    int result = 0;
    if (m_displayText.contains(m_column)) {
        result = m_model->CellText(recNoA, m_column)
                     .compare(m_model->CellText(recNoB, m_column), Qt::CaseInsensitive);
    } else {
        const QVariant a = m_model->CellValue(recNoA, m_column);
        const QVariant b = m_model->CellValue(recNoB, m_column);
        if (!a.isValid() || !b.isValid()) {
            // A valid value counts 1 and a missing one 0: a missing a against a valid b gives 0 -
            // 1 = -1, and two missing values tie.
            result = (a.isValid() ? 1 : 0) - (b.isValid() ? 1 : 0);
        } else if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
            result = a.toString().compare(b.toString(), Qt::CaseInsensitive);
        } else {
            const double x = a.toDouble(), y = b.toDouble();
            result = x < y ? -1 : x > y ? 1 : 0;
        }
    }
    // Turns the whole result round, so missing values come last when descending.
    return m_descending ? -result : result;
}
