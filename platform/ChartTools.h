// Mouse tools for any series chart: a vertical cursor line that follows the mouse, a marker on the
// point of a series nearest to the mouse, and a drag tool that moves a series' points with the mouse.
//
// What callers rely on:
// - A tool belongs to its chart (a child object) and listens to the chart's mouse signals, which the
//   chart sends before its series' enter and leave events; tools made before the caller connects its
//   own handlers to those signals act before them.
// - An inactive tool ignores the mouse; the cursor line is also hidden then.
// - Values are in the units of the series' axes (the chart's x and y axes without a series).
// - Moving the cursor line or the marker by code reports the change as a mouse movement does.
// - The drag tool starts on a left press within a few pixels of a point, moves that point to the mouse
//   in both directions on every movement (reporting its index after the move) and stops on the release.
//
//   auto *cursor = new platform::ChartCursorLine(&chart, area);
//   cursor->SetPen(QPen(Qt::red, 1, Qt::DotLine));
//   cursor->OnChange = [](double x, double y) { ... };
//   auto *drag = new platform::ChartDragPoint(&chart, line);
//   drag->OnDragPoint = [](int index) { ... };
#pragma once

#include "platform/SeriesChart.h"

#include <QObject>
#include <QPen>
#include <functional>

namespace platform
{

class ChartTool : public QObject
{
public:
    ChartTool(SeriesChart *chart, ChartSeries *series);

    SeriesChart *Chart() const { return m_chart; }
    ChartSeries *Series() const { return m_series; }
    bool Active() const { return m_active; }
    virtual void SetActive(bool active) { m_active = active; }

protected:
    QCPAxis *KeyAxis() const;
    QCPAxis *ValueAxis() const;
    double XAt(QPointF pos) const { return KeyAxis()->pixelToCoord(pos.x()); }
    double YAt(QPointF pos) const { return ValueAxis()->pixelToCoord(pos.y()); }
    virtual void Pressed(QMouseEvent *event) { (void)event; }
    virtual void Moved(QMouseEvent *event) { (void)event; }
    virtual void Released(QMouseEvent *event) { (void)event; }

private:
    SeriesChart *m_chart;
    ChartSeries *m_series;
    bool m_active = true;
};

// A vertical line across the plot at x; y is the value under the mouse (or as set by code).
class ChartCursorLine : public ChartTool
{
public:
    explicit ChartCursorLine(SeriesChart *chart, ChartSeries *series = nullptr);

    void SetActive(bool active) override;
    QPen Pen() const { return m_pen; }
    void SetPen(const QPen &pen);
    bool FollowMouse() const { return m_followMouse; }
    void SetFollowMouse(bool follow) { m_followMouse = follow; }
    double XValue() const { return m_x; }
    double YValue() const { return m_y; }
    void SetXY(double x, double y);
    std::function<void(double x, double y)> OnChange;

protected:
    void Moved(QMouseEvent *event) override;

private:
    QCPItemStraightLine *m_line;
    QPen m_pen{QColor(Qt::black), 1, Qt::SolidLine};
    bool m_followMouse = true;
    double m_x = 0;
    double m_y = 0;
};

// A diamond around the point of its series nearest to the mouse, at any distance.
class ChartNearestMarker : public ChartTool
{
public:
    ChartNearestMarker(SeriesChart *chart, ChartSeries *series);

    void SetActive(bool active) override;
    // Half the diamond's width and height in pixels.
    int Size() const { return m_size; }
    QPen Pen() const { return m_pen; }
    void SetLook(int size, const QPen &pen);
    // The point marked, -1 for none.
    int Point() const { return m_point; }
    void SetPoint(int index);
    std::function<void(int index)> OnChange;

protected:
    void Moved(QMouseEvent *event) override;

private:
    class Diamond;
    Diamond *m_diamond;
    int m_size = 5;
    QPen m_pen{QColor(Qt::white), 1, Qt::DotLine};
    int m_point = -1;
};

class ChartDragPoint : public ChartTool
{
public:
    ChartDragPoint(SeriesChart *chart, ChartSeries *series);

    void SetActive(bool active) override;
    // The point being dragged, -1 while none is.
    int Dragging() const { return m_dragging; }
    // After each movement of the dragged point, with its index.
    std::function<void(int index)> OnDragPoint;

protected:
    void Pressed(QMouseEvent *event) override;
    void Moved(QMouseEvent *event) override;
    void Released(QMouseEvent *event) override;

private:
    int m_dragging = -1;
};

} // namespace platform
