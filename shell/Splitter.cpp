// The class library's splitter bar (see the header).
#include "Splitter.h"

#include "GuardedCall.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

// Draws a bar and turns dragging it into a new size for its neighbour, which it knows only through
// the ControlSize and SetControlSize callbacks. The press notes position, size and limit, and each
// move works from those until the release. paintEvent lends its painter to the drawing methods
// through m_canvas while Paint runs. The alignment decides which axis counts for cursor,
// thickness, bevel and dragging.
void TRect::Inflate(int dx, int dy)
{
    Left -= dx;
    Right += dx;
    Top -= dy;
    Bottom += dy;
}

void TRect::Offset(int dx, int dy)
{
    Left += dx;
    Right += dx;
    Top += dy;
    Bottom += dy;
}

TSplitter::TSplitter(QWidget *owner, TAlign align) : QWidget(owner)
{
    SetAlign(align);
}

void TSplitter::SetAlign(TAlign align)
{
    m_align = align;
    setCursor(align == alTop || align == alBottom ? Qt::SplitVCursor : Qt::SplitHCursor);
    // The thickness runs across the new direction.
    SetThickness(m_thickness);
}

void TSplitter::SetBeveled(bool beveled)
{
    if (beveled == m_beveled)
        return;
    m_beveled = beveled;
    update();
}

// A negative thickness becomes 0. Only the side across the bar is resized; with alNone or alClient
// the value is just kept for a later SetAlign.
void TSplitter::SetThickness(int thickness)
{
    m_thickness = std::max(0, thickness);
    if (m_align == alTop || m_align == alBottom)
        resize(width(), m_thickness);
    else if (m_align == alLeft || m_align == alRight)
        resize(m_thickness, height());
}

QColor TSplitter::Color() const
{
    return palette().color(QPalette::Window);
}

void TSplitter::FillRect(const TRect &rect, const QColor &colour)
{
    if (m_canvas == nullptr || rect.IsEmpty())
        return;
    m_canvas->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), colour);
}

void TSplitter::FrameRect(const TRect &rect, const QColor &colour)
{
    // The strips below are one pixel thick whatever the rectangle's size, so an empty one would
    // still leave marks.
    if (rect.IsEmpty())
        return;
    FillRect({rect.Left, rect.Top, rect.Right, rect.Top + 1}, colour);
    FillRect({rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, colour);
    FillRect({rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, colour);
    FillRect({rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, colour);
}

void TSplitter::Line(QPoint from, QPoint to, const QColor &colour)
{
    if (m_canvas != nullptr)
        Line(*m_canvas, from, to, colour);
}

void TSplitter::Line(QPainter &painter, QPoint from, QPoint to, const QColor &colour)
{
    // The class library's lines stop one pixel short of their end, so that lines drawn end to end do not
    // paint their joints twice; the bars' hatching is laid out on that rule.
    painter.setPen(colour);
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int stepX = from.x() < to.x() ? 1 : -1;
    const int stepY = from.y() < to.y() ? 1 : -1;
    // Integer error stepping, without fractions. From (0,0) to (4,2) the error starts at 4 - 2 = 2
    // and the points are (0,0), (1,1), (2,1) and (3,2); equal ends draw nothing.
    int error = dx + dy;
    QPoint at = from;
    while (at != to) {
        painter.drawPoint(at);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            at.rx() += stepX;
        }
        if (twice <= dx) {
            error += dx;
            at.ry() += stepY;
        }
    }
}

void TSplitter::Paint()
{
    FillRect(ClientRect(), Color());
    if (m_beveled)
        DrawBevelFrames();
    // Runs last, so the handler paints over the background and bevel, while m_canvas is still set.
    if (OnPaint)
        OnPaint(this);
}

void TSplitter::DrawBevelFrames()
{
    // The frames are stretched past the bar's ends so that only their long sides show. A
    // left-aligned bar with client area 0 to 5 gets highlight columns 2 and 4, then black columns
    // 0 and 2; black covers the shared column, so the order matters.
    TRect frame = ClientRect();
    if (m_align == alLeft || m_align == alRight)
        frame.Inflate(-1, 2);
    else
        frame.Inflate(2, -1);
    frame.Offset(1, 1);
    FrameRect(frame, palette().color(QPalette::Highlight));
    frame.Offset(-2, -2);
    FrameRect(frame, Qt::black);
}

void TSplitter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_canvas = &painter;
    GuardedCall("TSplitter::Paint -> ", [this] { Paint(); });
    // The painter dies with this call; a null canvas makes later FillRect and Line calls do
    // nothing.
    m_canvas = nullptr;
}

int TSplitter::AlongMovement(const QMouseEvent *event) const
{
    // Measured in the parent, because the bar itself moves during the drag and its own coordinates
    // would shift with it.
    const QPoint inParent = mapToParent(event->position().toPoint());
    return m_align == alTop || m_align == alBottom ? inParent.y() : inParent.x();
}

int TSplitter::MaxControlSize() const
{
    const QWidget *parent = parentWidget();
    if (parent == nullptr)
        return 0;
    const int extent = m_align == alTop || m_align == alBottom ? parent->height() : parent->width();
    return extent - m_thickness - MinSize;
}

void TSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !ControlSize || !SetControlSize || m_align == alNone ||
        m_align == alClient)
        return;
    GuardedCall("TSplitter::MouseDown -> ", [&] {
        m_pressedAt = AlongMovement(event);
        m_sizeAtPress = ControlSize();
        m_maxSize = MaxControlSize();
        // Set last, so a callback that throws above does not start a drag.
        m_dragging = true;
    });
}

void TSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    GuardedCall("TSplitter::MouseMove -> ", [&] {
        // Counted from the press, not from the last move, so clamped moves add no drift. Aligned
        // right, pressed at 300 with size 200, a pointer at 270 gives 200 + 30 = 230 before the
        // limits.
        const int distance = AlongMovement(event) - m_pressedAt;
        // A bar aligned right or bottom stands before its neighbour: moving it forward makes that smaller.
        int size =
            m_align == alLeft || m_align == alTop ? m_sizeAtPress + distance : m_sizeAtPress - distance;
        // The minimum holds even where the parent is too small to leave it to the rest as well.
        size = std::max(MinSize, std::min(size, m_maxSize));
        if (size == ControlSize())
            return;
        SetControlSize(size);
        if (OnMoved)
            OnMoved(this);
    });
}

void TSplitter::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button leaves the drag running.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}
