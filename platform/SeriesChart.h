// A small chart-series layer over QCustomPlot for the profile, tissue and simulator charts: a chart with an
// ordered series list (the list order is the drawing order), and area, line, picture-point and bar series
// whose values stay readable and writable by index.
//
// What callers rely on:
// - Every series keeps its own x and y lists (and a label per point); the chart library only draws them.
//   A series is in ascending x order unless SetOrdered(false) keeps the load order (picture series).
// - A line point marked "no line" (SetNoLine) keeps its value readable; only the segment leading to it is
//   left out of the drawing.
// - The series list belongs to the chart: a series created with a chart is listed at the last place and
//   taken off the list when it is destroyed. ExchangeSeries swaps two places, which changes what is drawn
//   over what.
// - Point events (click with the point index and the mouse button, double click, mouse enter and leave)
//   come through the series' std::function members; enter and leave follow the chart's mouseMove
//   signal, and a series' own mouse cursor shows while the mouse is over one of its points.
// - A picture series can show its points' labels in boxes with callout lines (SetMarkLabels); the
//   mouse tools of ChartTools.h work on any series.
// - Render draws the whole chart into a QPainter (printed reports) and RenderImage into an image (tests).
//
//   platform::SeriesChart chart;
//   auto *area = new platform::AreaSeries(&chart);
//   area->AddXY(0, 0); area->AddXY(60, 12.5);
//   chart.ExchangeSeries(0, chart.IndexOf(area)); // drawn beneath the others
//   QImage img = chart.RenderImage(400, 300);
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <functional>
#include <qcustomplot.h>
#include <vector>

namespace platform
{

class SeriesChart;

class ChartSeries
{
public:
    explicit ChartSeries(SeriesChart *chart);
    virtual ~ChartSeries();
    ChartSeries(const ChartSeries &) = delete;
    ChartSeries &operator=(const ChartSeries &) = delete;

    SeriesChart *ParentChart() const { return m_chart; }
    // The run-time class name, which each series class of ours declares for itself; the forms tell
    // series apart by it (ObjectClassNameIs).
    virtual const char *ClassName() const { return "TChartSeries"; }

    QString Title() const { return m_title; }
    void SetTitle(const QString &title);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    bool Active() const { return m_active; }
    void SetActive(bool active);
    bool ShowInLegend() const { return m_showInLegend; }
    void SetShowInLegend(bool show);
    bool Ordered() const { return m_ordered; }
    void SetOrdered(bool ordered) { m_ordered = ordered; }

    int Count() const { return static_cast<int>(m_x.size()); }
    double XValue(int index) const { return m_x.at(index); }
    double YValue(int index) const { return m_y.at(index); }
    QString Label(int index) const { return m_labels.at(index); }
    void SetXValue(int index, double x);
    void SetYValue(int index, double y);
    // The new point's index (its place in x order for an ordered series).
    int AddXY(double x, double y, const QString &label = {});
    void Delete(int index);
    void Clear();

    // Point events; index is the point's index in this series.
    std::function<void(int index, Qt::MouseButton button, QPoint pos)> OnClickPointer;
    std::function<void(int index, Qt::MouseButton button, QPoint pos)> OnDblClick;
    std::function<void(int index)> OnMouseEnter;
    std::function<void()> OnMouseLeave;
    // The mouse cursor over the series' points (Qt::ArrowCursor: the chart's own); a series with one
    // takes part in the enter and leave tracking even without handlers.
    Qt::CursorShape Cursor() const { return m_cursor; }
    void SetCursor(Qt::CursorShape shape) { m_cursor = shape; }
    // Gets the label of each point before it is shown (drawn marks, tips); may replace or empty it.
    std::function<void(int index, QString &text)> OnGetMarkText;
    // The label of a point as shown: the label, then OnGetMarkText.
    QString MarkText(int index) const;
    // The marks tip: while the mouse rests on a point, text(index) shows as a tool tip over the chart
    // and stands in tipText; empty again when the mouse leaves. Takes the enter and leave handlers.
    void ShowTips(std::function<QString(int index)> text, QString &tipText);

    // The chart library's object that draws this series.
    QCPAbstractPlottable *Plottable() const { return m_plottable; }
    // Copies the values into the plottable when they changed since the last draw.
    void Sync();
    // The point index under a pixel position, -1 for none.
    virtual int PointAt(QPointF pos) const;

protected:
    void Changed() { m_dirty = true; }
    virtual void UpdatePlottable() = 0;
    virtual void PointInserted(int index) { (void)index; }
    virtual void PointDeleted(int index) { (void)index; }
    virtual void PointsCleared() {}
    // Applies colour, visibility and legend to the plottable.
    virtual void UpdateAppearance();
    // Called by each kind's constructor with the object that draws it.
    void Attach(QCPAbstractPlottable *plottable) { m_plottable = plottable; }

    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<QString> m_labels;

private:
    friend class SeriesChart;
    SeriesChart *m_chart;
    QCPAbstractPlottable *m_plottable = nullptr;
    QString m_title;
    QColor m_color = Qt::red;
    bool m_active = true;
    bool m_showInLegend = true;
    bool m_ordered = true;
    bool m_dirty = true;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
};

// Filled between its curve and zero.
class AreaSeries : public ChartSeries
{
public:
    explicit AreaSeries(SeriesChart *chart);
    const char *ClassName() const override { return "TAreaSeries"; }

    bool SolidBrush() const { return m_solidBrush; }
    void SetSolidBrush(bool solid);
    int PenWidth() const { return m_penWidth; }
    void SetPenWidth(int width);
    QColor PenColor() const { return m_penColor; }
    void SetPenColor(const QColor &color);
    // 0 opaque .. 100 invisible; applies to the fill.
    int Transparency() const { return m_transparency; }
    void SetTransparency(int percent);
    // Clicks on the curve between points report the nearest point.
    bool ClickableLine() const { return m_clickableLine; }
    void SetClickableLine(bool clickable) { m_clickableLine = clickable; }
    // The filled area counts as the series: a position inside it reports the point nearest in x.
    bool ClickableFill() const { return m_clickableFill; }
    void SetClickableFill(bool clickable) { m_clickableFill = clickable; }
    int PointAt(QPointF pos) const override;

protected:
    void UpdatePlottable() override;
    void UpdateAppearance() override;

private:
    QCPGraph *m_graph;
    bool m_solidBrush = true;
    int m_penWidth = 1;
    QColor m_penColor = Qt::black;
    int m_transparency = 0;
    bool m_clickableLine = false;
    bool m_clickableFill = false;
};

class LineSeries : public ChartSeries
{
public:
    explicit LineSeries(SeriesChart *chart);
    const char *ClassName() const override { return "TLineSeries"; }

    // The segment leading to the point is not drawn; the value stays.
    bool NoLine(int index) const { return m_noLine.at(index); }
    void SetNoLine(int index, bool noLine);
    // Circle markers of size x size pixels at every point.
    bool PointerVisible() const { return m_pointerVisible; }
    void SetPointerVisible(bool visible, int size = 2);
    int PointerSize() const { return m_pointerSize; }
    // The markers' shape and colours in place of the line-coloured circles; they show whatever the
    // line's pen style.
    void SetPointerLook(QCPScatterStyle::ScatterShape shape, const QColor &outline, const QColor &fill);
    Qt::PenStyle PenStyle() const { return m_penStyle; }
    void SetPenStyle(Qt::PenStyle style);

protected:
    void UpdatePlottable() override;
    void UpdateAppearance() override;
    void PointInserted(int index) override;
    void PointDeleted(int index) override;
    void PointsCleared() override { m_noLine.clear(); }

private:
    QCPGraph *m_graph;
    std::vector<bool> m_noLine;
    bool m_pointerVisible = false;
    int m_pointerSize = 2;
    QCPScatterStyle::ScatterShape m_pointerShape = QCPScatterStyle::ssCircle;
    QColor m_pointerOutline; // invalid: the line's pen
    QColor m_pointerFill;
    Qt::PenStyle m_penStyle = Qt::SolidLine;
};

// How a picture series shows its points' labels: off, or each non-empty label in a box above its picture
// with a callout line and arrow pointing down to the picture.
struct MarkLabelStyle {
    bool visible = false;
    QFont font;
    QColor text = Qt::black;
    QColor box = Qt::white;
    // 0 opaque .. 100 invisible, for the box's fill.
    int transparency = 0;
    bool rounded = false;
    QColor frame = Qt::gray;
    // Pixels between the picture's top and the box.
    int calloutLength = 12;
    QColor callout = Qt::black;
};

// Each point drawn as the picture that the callback gives for it; a null picture draws nothing.
class PicturePointSeries : public ChartSeries
{
public:
    explicit PicturePointSeries(SeriesChart *chart);
    const char *ClassName() const override { return "TPointSeries"; }

    std::function<QPixmap(int index)> OnGetImage;
    // The marker size follows the picture given last.
    QSize PointerSize() const { return m_pointerSize; }
    void SetPointerSize(QSize size) { m_pointerSize = size; }
    int PointAt(QPointF pos) const override;
    // The picture of a point as the callback gives it (null without callback).
    QPixmap ImageOf(int index) const;
    MarkLabelStyle MarkLabels() const { return m_labelStyle; }
    void SetMarkLabels(const MarkLabelStyle &style) { m_labelStyle = style; }
    // Where the label box of a point stands in the chart's pixels; empty when it shows none.
    QRectF LabelRect(int index) const;

protected:
    void UpdatePlottable() override;

private:
    class Plot;
    Plot *m_plot;
    QSize m_pointerSize{8, 8};
    MarkLabelStyle m_labelStyle;
};

// Bars of width percent of a slot (one x unit), moved by offset percent of the slot; several bar series
// stand side by side without stacking, a later one over an earlier one.
class BarSeries : public ChartSeries
{
public:
    explicit BarSeries(SeriesChart *chart);
    const char *ClassName() const override { return "TBarSeries"; }

    int BarWidthPercent() const { return m_barWidth; }
    void SetBarWidthPercent(int percent);
    int OffsetPercent() const { return m_offset; }
    void SetOffsetPercent(int percent);
    QColor BarBrushColor() const { return m_brushColor.isValid() ? m_brushColor : Color(); }
    void SetBarBrushColor(const QColor &color);
    // Where the bar of a point stands, in x units: [left, right].
    std::pair<double, double> BarSpan(int index) const;
    // The point whose bar (from 0 to its value) holds the position.
    int PointAt(QPointF pos) const override;
    // The marks tip: while the mouse rests on a bar, its value shows as a tool tip over the chart and
    // stands in tipText; empty again when the mouse leaves.
    void ShowValueTips(QString &tipText);

protected:
    void UpdatePlottable() override;
    void UpdateAppearance() override;

private:
    QCPBars *m_bars;
    int m_barWidth = 70;
    int m_offset = 0;
    QColor m_brushColor;
};

class SeriesChart : public QCustomPlot
{
    Q_OBJECT
public:
    explicit SeriesChart(QWidget *parent = nullptr);
    ~SeriesChart() override;

    int SeriesCount() const { return static_cast<int>(m_series.size()); }
    ChartSeries *Series(int index) const { return m_series.at(index); }
    int IndexOf(const ChartSeries *series) const;
    // Swaps two places of the list; the drawing order follows.
    void ExchangeSeries(int a, int b);

    // Copies changed series values into the chart library (done before every replot and render).
    void SyncSeries();
    void Render(QPainter &painter, int width, int height);
    // True while the chart frees the series still listed (their owners then leave them alone).
    bool Destroying() const { return m_destroying; }
    QImage RenderImage(int width, int height);

protected:
    // Runs before every replot (with the widget's size) and every render (with the render's size);
    // copies the series values into the chart library. Charts that place their axes by the drawing's
    // size do it here too.
    virtual void PrepareDraw(QSize size);
    // Called while a series leaves the list (its own destructor).
    virtual void SeriesRemoved(ChartSeries *series) { (void)series; }
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class ChartSeries;
    void Register(ChartSeries *series);
    void Unregister(ChartSeries *series);
    void RestackPlottables();
    void TrackHover(QPointF pos);
    void LeaveHover();
    ChartSeries *SeriesOf(QCPAbstractPlottable *plottable) const;

    std::vector<ChartSeries *> m_series;
    ChartSeries *m_hoverSeries = nullptr;
    int m_hoverIndex = -1;
    bool m_destroying = false;
};

} // namespace platform
