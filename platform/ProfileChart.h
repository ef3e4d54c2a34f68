// The profile chart's layer over the chart-series layer: vertical axes stacked in bands of the plot's
// height over one time axis, the chart's tools (cursor, nearest-point marker, marks tips, annotation,
// colour line, hint) and its mouse, key and drawing events.
//
// What callers rely on:
// - Vertical axes are addressed by index (AddAxis gives the next). Each stands in a band from Start to
//   End percent of the plot height, measured from the top; End 0 hides the band with its axis and its
//   series. Bands may overlap (two axes of one band on the two sides).
// - A series is put on an axis with SetSeriesAxis; every band shares the time axis's range.
// - The time axis stands from Start to End percent of the plot width (the width inside the pixel margins).
//   Its MinimumOffset and MaximumOffset are pixels by which the data range's first and last time stand
//   inside the axis ends (positive) or beyond them (negative, which zooms in); the visible range follows
//   from them at every drawing.
// - An axis is automatic until SetMinMax; the automatic range is the smallest and largest value of the
//   active series on it, and AutomaticMaximum() reads its top whether the axis is automatic or not.
// - Pixel conversions answer for the last drawing (replot or render), as the chart library laid it out.
// - Events come through std::function members; none is required. A mouse press and release on one spot
//   is a click: on a series point (OnClickSeries, the topmost active series first) or on the background.
//
//   platform::ProfileChart chart;
//   const int depth = chart.AddAxis();
//   chart.Axis(depth).SetPositions(0, 56);
//   chart.Axis(depth).SetInverted(true);
//   chart.SetSeriesAxis(series, depth);
//   chart.replot();
#pragma once

#include "platform/SeriesChart.h"

#include <QPen>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform
{

class ProfileChart;

// What both kinds of axis share: the range (automatic or set), the title, the label form and callback.
class ChartAxisBase
{
public:
    virtual ~ChartAxisBase() = default;

    QString Title() const { return m_title; }
    void SetTitle(const QString &title);
    QColor TitleColor() const { return m_titleColor; }
    void SetTitleColor(const QColor &colour);
    // "0": whole numbers; "0.#": at most one decimal; anything else: the chart library's default text.
    QString LabelFormat() const { return m_format; }
    void SetLabelFormat(const QString &format) { m_format = format; }
    // Gets the value and the formatted text of each label; may replace or empty the text.
    std::function<void(double value, QString &text)> OnGetLabel;
    // The text of a label at the value, as drawn.
    QString LabelText(double value) const;
    // A fixed distance between labels (0: the chart library chooses) and the minor ticks between two
    // labels (-1: the library's).
    void SetIncrement(double increment);
    double Increment() const;
    void SetMinorTickCount(int count);

    bool Automatic() const { return m_automatic; }
    void SetAutomatic(bool automatic) { m_automatic = automatic; }
    // Makes the axis manual with this range.
    void SetMinMax(double minimum, double maximum);
    // The range in force: the set one, or the automatic one when automatic.
    double Minimum() const;
    double Maximum() const;
    virtual double AutomaticMinimum() const = 0;
    virtual double AutomaticMaximum() const = 0;

    // Value and pixel (y for vertical axes, x for the time axis) of the last drawing.
    double CalcPosValue(double value) const;
    double CalcPosPoint(int pixel) const;
    // Pixels of the axis's start (top or left) and end (bottom or right).
    int IStartPos() const;
    int IEndPos() const;

    QCPAxis *LibraryAxis() const { return m_axis; }

protected:
    ChartAxisBase(ProfileChart *chart, QCPAxis *axis);
    void ApplyTitle();
    ProfileChart *m_chart;
    QCPAxis *m_axis;
    bool m_automatic = true;
    double m_minimum = 0;
    double m_maximum = 0;

private:
    QString m_title;
    QColor m_titleColor = Qt::black;
    QString m_format;
};

class ChartValueAxis : public ChartAxisBase
{
public:
    double StartPosition() const { return m_start; }
    double EndPosition() const { return m_end; }
    void SetStartPosition(double percent) { m_start = percent; }
    void SetEndPosition(double percent) { m_end = percent; }
    void SetPositions(double start, double end)
    {
        m_start = start;
        m_end = end;
    }
    // A band with End 0 (or no height) is hidden.
    bool BandVisible() const { return m_end > 0 && m_end > m_start; }
    bool OtherSide() const { return m_otherSide; }
    void SetOtherSide(bool right);
    bool Inverted() const { return m_inverted; }
    void SetInverted(bool inverted);

    double AutomaticMinimum() const override;
    double AutomaticMaximum() const override;

    QCPAxisRect *Band() const { return m_band; }

private:
    friend class ProfileChart;
    ChartValueAxis(ProfileChart *chart, QCPAxisRect *band, int index);
    void Place(double fromTop, double height);
    QCPAxisRect *m_band;
    int m_index;
    double m_start = 0;
    double m_end = 100;
    bool m_otherSide = false;
    bool m_inverted = false;
};

class ChartTimeAxis : public ChartAxisBase
{
public:
    double StartPosition() const { return m_start; }
    double EndPosition() const { return m_end; }
    void SetPositions(double start, double end)
    {
        m_start = start;
        m_end = end;
    }
    int MinimumOffset() const { return m_minimumOffset; }
    int MaximumOffset() const { return m_maximumOffset; }
    void SetMinimumOffset(int pixels) { m_minimumOffset = pixels; }
    void SetMaximumOffset(int pixels) { m_maximumOffset = pixels; }

    double AutomaticMinimum() const override;
    double AutomaticMaximum() const override;

private:
    friend class ProfileChart;
    using ChartAxisBase::ChartAxisBase;
    double m_start = 0;
    double m_end = 100;
    int m_minimumOffset = 0;
    int m_maximumOffset = 0;
};

// A vertical line over the whole plot at a time: it follows the mouse when asked (snapping to the nearest
// point of its series only when Snap is on) and moves by code. While it follows the mouse it also keeps
// the mouse's value on its series' axis (YValue), and OnChange follows a change of either value.
class CursorTool
{
public:
    bool Active() const { return m_active; }
    void SetActive(bool active);
    bool FollowMouse() const { return m_followMouse; }
    void SetFollowMouse(bool follow) { m_followMouse = follow; }
    QPen Pen() const { return m_pen; }
    void SetPen(const QPen &pen);
    ChartSeries *Series() const { return m_series; }
    void SetSeries(ChartSeries *series) { m_series = series; }
    bool Snap() const { return m_snap; }
    void SetSnap(bool snap) { m_snap = snap; }
    double XValue() const { return m_x; }
    // Moves the line; OnChange follows when the place changed.
    void SetXValue(double x);
    // The value under the mouse on the axis of the cursor's series, as last followed.
    double YValue() const { return m_y; }
    // Follows the mouse to time x and value y (snapping x when Snap is on); OnChange follows when either
    // changed.
    void Follow(double x, double y);
    // Moves the line to the point of its series nearest the time (both sides), returning the point's
    // index, -1 without series or points.
    int SnapToPoint(double x);
    std::function<void(double x)> OnChange;

private:
    friend class ProfileChart;
    explicit CursorTool(ProfileChart *chart);
    void Apply();
    ProfileChart *m_chart;
    QCPItemStraightLine *m_line;
    bool m_active = true;
    bool m_followMouse = false;
    QPen m_pen{QColor(Qt::black), 1, Qt::SolidLine};
    ChartSeries *m_series = nullptr;
    double m_x = 0;
    double m_y = 0;
    bool m_snap = false;
};

// A frame around the point of its series nearest the mouse.
class NearestTool
{
public:
    bool Active() const { return m_active; }
    void SetActive(bool active);
    ChartSeries *Series() const { return m_series; }
    void SetSeries(ChartSeries *series);
    QColor FrameColor() const { return m_colour; }
    int FrameWidth() const { return m_frameWidth; }
    int Size() const { return m_size; }
    void SetFrame(const QColor &colour, int width, int size);
    // The point marked, -1 for none.
    int Point() const { return m_point; }
    void SetPoint(int index);
    std::function<void(int index)> OnChange;

private:
    friend class ProfileChart;
    explicit NearestTool(ProfileChart *chart);
    void Follow(QPointF pos);
    ProfileChart *m_chart;
    QCPItemTracer *m_tracer;
    bool m_active = true;
    ChartSeries *m_series = nullptr;
    QColor m_colour = Qt::cyan;
    int m_frameWidth = 1;
    int m_size = 8;
    int m_point = -1;
};

// A tool tip over the points of its series; the text comes from OnGetText (an empty text shows none).
class MarksTipTool
{
public:
    bool Active() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    ChartSeries *Series() const { return m_series; }
    void SetSeries(ChartSeries *series) { m_series = series; }
    int Tag = 0;
    std::function<void(ChartSeries *series, int index, QString &text)> OnGetText;
    // The text of the tip shown last, empty while none shows.
    QString TipText() const { return m_text; }
    // The text the tool shows for a point: the point's value, then OnGetText.
    QString TextFor(int index) const;

private:
    friend class ProfileChart;
    MarksTipTool() = default;
    bool m_active = true;
    ChartSeries *m_series = nullptr;
    QString m_text;
};

// A text box over the plot and a vertical colour line; both drawn only while active.
class AnnotationTool
{
public:
    bool Active() const;
    void SetActive(bool active);
    void SetText(const QString &text);

private:
    friend class ProfileChart;
    explicit AnnotationTool(ProfileChart *chart);
    QCPItemText *m_text;
};

class ColorLineTool
{
public:
    bool Active() const;
    void SetActive(bool active);
    double Value() const { return m_value; }
    void SetValue(double x);

private:
    friend class ProfileChart;
    explicit ColorLineTool(ProfileChart *chart);
    QCPItemStraightLine *m_line;
    double m_value = 0;
};

class ProfileChart : public SeriesChart
{
    Q_OBJECT
public:
    explicit ProfileChart(QWidget *parent = nullptr);
    ~ProfileChart() override;

    ChartTimeAxis &BottomAxis() { return *m_bottom; }
    const ChartTimeAxis &BottomAxis() const { return *m_bottom; }
    int AddAxis();
    int AxisCount() const { return static_cast<int>(m_axes.size()); }
    ChartValueAxis &Axis(int index) { return *m_axes.at(index); }
    const ChartValueAxis &Axis(int index) const { return *m_axes.at(index); }
    // Frees every vertical axis (their series go back to the chart's plain axes).
    void ClearAxes();
    void SetSeriesAxis(ChartSeries *series, int axisIndex);
    // The axis index of a series, -1 for the chart's plain axes.
    int SeriesAxis(const ChartSeries *series) const;

    int MarginLeft() const { return m_marginLeft; }
    int MarginRight() const { return m_marginRight; }
    void SetMargins(int left, int right);

    CursorTool &Cursor() { return *m_cursor; }
    NearestTool &Nearest() { return *m_nearest; }
    // The chart's marks tips, made on demand and kept with the chart.
    MarksTipTool &AddMarksTip();
    AnnotationTool &Annotation() { return *m_annotation; }
    ColorLineTool &ColorLine() { return *m_colorLine; }

    // The chart's hint: shown as the tool tip while ShowHint is on.
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool show);
    QString Hint() const { return m_hint; }
    void SetHint(const QString &hint);

    // Events.
    std::function<void(ChartSeries *series, int index, Qt::MouseButton button, QPoint pos)> OnClickSeries;
    std::function<void(Qt::MouseButton button, QPoint pos)> OnClickBackground;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(QPoint pos)> OnMouseMove;
    std::function<void(Qt::MouseButton button, QPoint pos)> OnMouseDown;
    std::function<void(Qt::MouseButton button, QPoint pos)> OnMouseUp;
    // handled = true consumes the wheel.
    std::function<void(int delta, bool &handled)> OnMouseWheel;
    std::function<void(int key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    std::function<void()> OnAfterDraw;
    std::function<void()> OnBeforeDrawSeries;

    // Recomputes the visible ranges from the axes' settings at the widget's size, so that the pixel
    // conversions answer for a change made since the last drawing.
    void UpdateRanges() { LayOut(size()); }

    // The topmost active series with a point under the pixel, and that point.
    ChartSeries *SeriesAt(QPointF pos, int &index) const;

protected:
    void PrepareDraw(QSize size) override;
    void SeriesRemoved(ChartSeries *series) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class ChartAxisBase;
    friend class ChartValueAxis;
    friend class ChartTimeAxis;
    void LayOut(QSize size);
    void ShowTips(QPointF pos);
    // Min and max of the active series' values on an axis (values when y, else times), false for none.
    bool SeriesRange(int axisIndex, bool y, double &lo, double &hi) const;

    std::unique_ptr<ChartTimeAxis> m_bottom;
    std::vector<std::unique_ptr<ChartValueAxis>> m_axes;
    std::vector<std::pair<const ChartSeries *, int>> m_seriesAxes;
    std::unique_ptr<CursorTool> m_cursor;
    std::unique_ptr<NearestTool> m_nearest;
    std::vector<std::unique_ptr<MarksTipTool>> m_tips;
    std::unique_ptr<AnnotationTool> m_annotation;
    std::unique_ptr<ColorLineTool> m_colorLine;
    int m_marginLeft = 0;
    int m_marginRight = 0;
    bool m_showHint = false;
    QString m_hint;
    QPoint m_pressPos;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    bool m_pressed = false;
};

} // namespace platform
