// The panels' drag bar (see the header).
#include "SplitterHandle.h"

#include "GuardedCall.h"

#include <QMouseEvent>

TSplitterHandle::TSplitterHandle(QWidget *parent, Qt::Orientation orientation)
    : QWidget(parent), m_orientation(orientation)
{
    // A vertical bar is dragged sideways, so it takes the horizontal cursor, and a horizontal bar
    // the vertical one.
    setCursor(orientation == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void TSplitterHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    const QPointF global = event->globalPosition();
    // Global coordinates stay put while the bar itself moves with the panel being sized.
    m_pressedAt = m_orientation == Qt::Vertical ? int(global.x()) : int(global.y());
    if (OnDragStart)
        GuardedCall("TSplitterHandle::MouseDown -> ", [this] { OnDragStart(); });
}

void TSplitterHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !OnDragged)
        return;
    const QPointF global = event->globalPosition();
    // Measured from the press, not from the last move: pressed at 400, positions 430 and then 425
    // report 30 and 25, so distances must not be summed.
    const int distance = (m_orientation == Qt::Vertical ? int(global.x()) : int(global.y())) - m_pressedAt;
    GuardedCall("TSplitterHandle::MouseMove -> ", [&] { OnDragged(distance); });
}

void TSplitterHandle::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}
