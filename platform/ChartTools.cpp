// The mouse tools of the series charts: each listens to its chart's mouse signals and draws with the
// chart library's items.
#include "platform/ChartTools.h"

#include <cmath>

namespace platform
{

// ------------------------------------------------------------------ ChartTool

ChartTool::ChartTool(SeriesChart *chart, ChartSeries *series)
    : QObject(chart), m_chart(chart), m_series(series)
{
    // The handlers test m_active at each event instead of disconnecting, so SetActive takes effect
    // from the next mouse event on. Passing this as the context ends the connections when the tool
    // is destroyed.
    connect(chart, &QCustomPlot::mousePress, this, [this](QMouseEvent *event) {
        if (m_active)
            Pressed(event);
    });
    connect(chart, &QCustomPlot::mouseMove, this, [this](QMouseEvent *event) {
        if (m_active)
            Moved(event);
    });
    connect(chart, &QCustomPlot::mouseRelease, this, [this](QMouseEvent *event) {
        if (m_active)
            Released(event);
    });
}

// Looked up afresh on each call, so XAt converts with the axis the series is on at that moment.
// The cursor line and the marker hand the result to their items only once, in their constructors,
// so a series should be on its final axes before its tool is made.
QCPAxis *ChartTool::KeyAxis() const
{
    if (m_series && m_series->Plottable() && m_series->Plottable()->keyAxis())
        return m_series->Plottable()->keyAxis();
    return m_chart->xAxis;
}

QCPAxis *ChartTool::ValueAxis() const
{
    if (m_series && m_series->Plottable() && m_series->Plottable()->valueAxis())
        return m_series->Plottable()->valueAxis();
    return m_chart->yAxis;
}

// ------------------------------------------------------------------ ChartCursorLine

ChartCursorLine::ChartCursorLine(SeriesChart *chart, ChartSeries *series)
    : ChartTool(chart, series), m_line(new QCPItemStraightLine(chart))
{
    m_line->setClipAxisRect(KeyAxis()->axisRect());
    m_line->setSelectable(false);
    m_line->point1->setAxes(KeyAxis(), ValueAxis());
    m_line->point2->setAxes(KeyAxis(), ValueAxis());
    // Only y becomes a fraction of the axis rectangle; x stays a key axis coordinate. With y at 0
    // (top) and 1 (bottom) the line spans the plot whatever the value axis shows, and zooming
    // needs no update here.
    m_line->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
    m_line->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
    m_line->point1->setAxisRect(KeyAxis()->axisRect());
    m_line->point2->setAxisRect(KeyAxis()->axisRect());
    SetPen(m_pen);
    // OnChange is still empty during construction, so this places the line without reporting it.
    SetXY(0, 0);
}

void ChartCursorLine::SetActive(bool active)
{
    ChartTool::SetActive(active);
    m_line->setVisible(active);
}

void ChartCursorLine::SetPen(const QPen &pen)
{
    m_pen = pen;
    m_line->setPen(pen);
}

// Both points get the same x, which keeps the line vertical; y is only stored and reported.
// OnChange runs even when the values are unchanged, so a handler that calls SetXY unconditionally
// would recurse without end.
void ChartCursorLine::SetXY(double x, double y)
{
    m_x = x;
    m_y = y;
    m_line->point1->setCoords(x, 0);
    m_line->point2->setCoords(x, 1);
    Chart()->replot(QCustomPlot::rpQueuedReplot);
    if (OnChange)
        OnChange(x, y);
}

void ChartCursorLine::Moved(QMouseEvent *event)
{
    if (m_followMouse)
        SetXY(XAt(event->position()), YAt(event->position()));
}

// ------------------------------------------------------------------ ChartNearestMarker

class ChartNearestMarker::Diamond : public QCPAbstractItem
{
public:
    explicit Diamond(QCustomPlot *plot) : QCPAbstractItem(plot), at(createPosition(QStringLiteral("at")))
    {
        setSelectable(false);
    }
    // A negative distance tells the library that the item was not hit, so the diamond never takes
    // a click meant for what lies under it.
    double selectTest(const QPointF &, bool, QVariant *) const override { return -1; }

    QCPItemPosition *const at;
    int size = 5;
    QPen pen;

protected:
    void draw(QCPPainter *painter) override
    {
        // The centre is converted to pixels at every draw while the size is already in pixels, so
        // zooming moves the diamond but doesn't scale it. With size 5 each corner lies 5 pixels
        // from the centre.
        const QPointF c = at->pixelPosition();
        const double h = size;
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPolygon(
            QPolygonF{{c.x(), c.y() - h}, {c.x() + h, c.y()}, {c.x(), c.y() + h}, {c.x() - h, c.y()}});
    }
};

ChartNearestMarker::ChartNearestMarker(SeriesChart *chart, ChartSeries *series)
    : ChartTool(chart, series), m_diamond(new Diamond(chart))
{
    m_diamond->setClipAxisRect(KeyAxis()->axisRect());
    m_diamond->at->setAxes(KeyAxis(), ValueAxis());
    m_diamond->setVisible(false);
    SetLook(m_size, m_pen);
}

// Switching off hides the diamond but keeps m_point; switching on leaves it hidden until the next
// SetPoint, from code or a mouse movement.
void ChartNearestMarker::SetActive(bool active)
{
    ChartTool::SetActive(active);
    if (!active)
        m_diamond->setVisible(false);
}

void ChartNearestMarker::SetLook(int size, const QPen &pen)
{
    m_size = size;
    m_pen = pen;
    m_diamond->size = size;
    m_diamond->pen = pen;
}

// Needs a series, unlike the cursor line. An index outside the series counts as -1 and hides the
// diamond. An inactive marker still records and reports the index, but stays hidden.
void ChartNearestMarker::SetPoint(int index)
{
    ChartSeries *series = Series();
    if (index < 0 || index >= series->Count())
        index = -1;
    m_diamond->setVisible(index >= 0 && Active());
    // Done even for an unchanged index, because the point's own values may have changed since the
    // last call.
    if (index >= 0)
        m_diamond->at->setCoords(series->XValue(index), series->YValue(index));
    Chart()->replot(QCustomPlot::rpQueuedReplot);
    if (index == m_point)
        return;
    // Stored before the callback, so a handler that sets the same index again stops at the
    // comparison above.
    m_point = index;
    if (OnChange)
        OnChange(index);
}

void ChartNearestMarker::Moved(QMouseEvent *event)
{
    const ChartSeries *series = Series();
    int nearest = -1;
    double best = 0;
    for (int i = 0; i < series->Count(); ++i) {
        const QPointF p(KeyAxis()->coordToPixel(series->XValue(i)),
                        ValueAxis()->coordToPixel(series->YValue(i)));
        // Measured in pixels, since the two axes may have unrelated units: a point 3 pixels across
        // and 4 down is 5 away. The strict comparison below keeps the lower index on a tie, and an
        // empty series leaves -1.
        const double d = std::hypot(p.x() - event->position().x(), p.y() - event->position().y());
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    SetPoint(nearest);
}

// ------------------------------------------------------------------ ChartDragPoint

ChartDragPoint::ChartDragPoint(SeriesChart *chart, ChartSeries *series) : ChartTool(chart, series) {}

void ChartDragPoint::SetActive(bool active)
{
    ChartTool::SetActive(active);
    if (!active)
        m_dragging = -1;
}

void ChartDragPoint::Pressed(QMouseEvent *event)
{
    // Every press sets this anew, so pressing another button during a drag ends it.
    m_dragging =
        event->button() == Qt::LeftButton && Series()->Active() ? Series()->PointAt(event->position()) : -1;
}

void ChartDragPoint::Moved(QMouseEvent *event)
{
    // The count is checked again because the series may have lost points since the press. A move
    // event names no single button, hence the test of the buttons held down.
    if (m_dragging < 0 || m_dragging >= Series()->Count() || !(event->buttons() & Qt::LeftButton))
        return;
    Series()->SetXValue(m_dragging, XAt(event->position()));
    Series()->SetYValue(m_dragging, YAt(event->position()));
    Chart()->replot(QCustomPlot::rpQueuedReplot);
    if (OnDragPoint)
        OnDragPoint(m_dragging);
}

void ChartDragPoint::Released(QMouseEvent *)
{
    m_dragging = -1;
}

} // namespace platform
