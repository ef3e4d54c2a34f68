// The strip of cells that follows a list's header sections.
#include "SectionStrip.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

#include <algorithm>
#include <climits>

// Paints text cells and multi-column captions in line with a header view's sections. The setters
// only store what to draw and ask for a repaint. Positions are never stored: SpanRect reads them
// from the header whenever the strip is painted or CellRect is asked, shifted by HeaderOffset.
// That is why the header signals connected here need only trigger update(). The header is held
// weakly, so once it is destroyed the strip paints just its background.
TSectionStrip::TSectionStrip(QHeaderView *header, QWidget *parent) : QWidget(parent), m_header(header)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    // The header scrolls with the list's horizontal scroll bar.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(header->parentWidget()))
        connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void TSectionStrip::SetCellText(int column, const QString &text, Qt::Alignment alignment)
{
    m_cells[column] = {text, alignment};
    update();
}

void TSectionStrip::ClearCells()
{
    m_cells.clear();
    update();
}

void TSectionStrip::SetBands(const QList<Band> &bands)
{
    m_bands = bands;
    update();
}

QSize TSectionStrip::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

int TSectionStrip::HeaderOffset() const
{
    // The two widgets need not be siblings, so both left edges are measured in their common
    // window; in different windows there is no shared origin and the offset is 0.
    if (!m_header || window() != m_header->window())
        return 0;
    return m_header->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
}

QRect TSectionStrip::SpanRect(const QList<int> &columns) const
{
    if (!m_header)
        return {};
    // The extremes start reversed, so a list with no visible column leaves left above right and
    // gives an empty rectangle. Columns at 0 to 80 and 120 to 200 give one span from 0 to 200,
    // including whatever was moved between them.
    int left = INT_MAX, right = INT_MIN;
    for (int column : columns) {
        if (column < 0 || column >= m_header->count() || m_header->isSectionHidden(column))
            continue;
        const int x = m_header->sectionViewportPosition(column);
        left = std::min(left, x);
        right = std::max(right, x + m_header->sectionSize(column));
    }
    if (left >= right)
        return {};
    const int offset = HeaderOffset();
    return QRect(offset + left, 0, right - left, height());
}

QRect TSectionStrip::CellRect(int column) const
{
    for (const Band &band : m_bands)
        if (!band.columns.isEmpty() && band.columns.first() == column)
            return SpanRect(band.columns);
    return SpanRect({column});
}

void TSectionStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_header)
        return;
    // Only the part over the header's own width: the list's frame and scroll bar stay clear.
    const int offset = HeaderOffset();
    painter.setClipRect(QRect(offset, 0, m_header->viewport()->width(), height()));
    const QColor line = palette().color(QPalette::Mid);
    for (const Band &band : m_bands) {
        const QRect r = SpanRect(band.columns);
        if (r.isEmpty())
            continue;
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = r;
        option.text = band.caption;
        option.textAlignment = Qt::AlignCenter;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        const QRect r = SpanRect({it.key()});
        if (r.isEmpty() || it->text.isEmpty())
            continue;
        painter.setPen(line);
        // drawRect strokes one pixel beyond the rectangle's width, hence -2 on the far sides: a
        // cell over pixels 0 to 99 gets its outline at 1 and 98.
        painter.drawRect(r.adjusted(1, 1, -2, -2));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(r.adjusted(4, 0, -4, 0), static_cast<int>(it->alignment | Qt::AlignVCenter),
                         it->text);
    }
}
