// The profile chart's bands, time axis, tools and events over QCustomPlot: each vertical axis is an axis
// rect of its own inside the main axis rect's inset layout, placed by percent of the plot height at every
// drawing, its hidden time axis following the main time axis.
#include "platform/ProfileChart.h"

#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform
{

namespace
{
// Space above the top band for the half of its top label that stands above the band.
constexpr int TopMarginPixels = 10;
// Largest Manhattan distance between press and release that still counts as a click: 3 right and 1
// down (4) clicks, 3 right and 2 down (5) does not.
constexpr int ClickSlopPixels = 4;

// Tick labels through the axis's own text rule; a fixed increment and minor tick count when set.
class LabelTicker : public QCPAxisTicker
{
public:
    explicit LabelTicker(const ChartAxisBase *owner) : m_owner(owner) {}
    // 0 leaves the step to the library.
    double Increment = 0;
    // -1 leaves the count to the library, while 0 is a real setting that means no minor ticks.
    int MinorTicks = -1;

protected:
    double getTickStep(const QCPRange &range) override
    {
        // A fixed step that would make thousands of ticks (a wide range) gives way to the library's.
        if (Increment > 0 && range.size() / Increment < 2000)
            return Increment;
        return QCPAxisTicker::getTickStep(range);
    }
    int getSubTickCount(double tickStep) override
    {
        return MinorTicks >= 0 ? MinorTicks : QCPAxisTicker::getSubTickCount(tickStep);
    }
    // The locale, format character and precision passed by the library are ignored, so number
    // formats set on the library axis have no effect on the labels.
    QString getTickLabel(double tick, const QLocale &, QChar, int) override
    {
        return m_owner->LabelText(tick);
    }

private:
    const ChartAxisBase *m_owner;
};

// The setters below use the result without a null test, so an axis must keep the LabelTicker that
// the ChartAxisBase constructor installs.
LabelTicker *TickerOf(QCPAxis *axis)
{
    return dynamic_cast<LabelTicker *>(axis->ticker().data());
}
} // namespace

// ------------------------------------------------------------------ axes

ChartAxisBase::ChartAxisBase(ProfileChart *chart, QCPAxis *axis) : m_chart(chart), m_axis(axis)
{
    // The ticker points back to this object without owning it, so the wrapper must exist whenever
    // its library axis creates labels.
    m_axis->setTicker(QSharedPointer<QCPAxisTicker>(new LabelTicker(this)));
}

void ChartAxisBase::SetTitle(const QString &title)
{
    m_title = title;
    ApplyTitle();
}

void ChartAxisBase::SetTitleColor(const QColor &colour)
{
    m_titleColor = colour;
    ApplyTitle();
}

// The title and its colour are kept here and written to whichever library axis is current, so they
// can be carried over when a value axis changes sides.
void ChartAxisBase::ApplyTitle()
{
    m_axis->setLabel(m_title);
    m_axis->setLabelColor(m_titleColor);
}

void ChartAxisBase::SetIncrement(double increment)
{
    TickerOf(m_axis)->Increment = increment;
}

double ChartAxisBase::Increment() const
{
    return TickerOf(m_axis)->Increment;
}

void ChartAxisBase::SetMinorTickCount(int count)
{
    TickerOf(m_axis)->MinorTicks = count;
}

// Three rules apply: "0" rounds to a whole number with halves away from zero (2.5 gives 3), "0.#"
// keeps at most one decimal, and any other format prints up to ten significant digits.
QString ChartAxisBase::LabelText(double value) const
{
    QString text;
    if (m_format == QLatin1String("0")) {
        text = QString::number(std::llround(value));
    } else if (m_format == QLatin1String("0.#")) {
        // 12.36 becomes "12.4", while 12.04 becomes "12.0" and then "12" once the empty decimal is
        // cut.
        text = QString::number(std::round(value * 10) / 10, 'f', 1);
        if (text.endsWith(QLatin1String(".0")))
            text.chop(2);
        // A small negative value such as -0.04 rounds to negative zero, whose sign must not reach
        // the label.
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
    } else {
        text = QString::number(value, 'g', 10);
    }
    // The handler runs last, so it receives the finished text and what it leaves there is what the
    // axis shows.
    if (OnGetLabel)
        OnGetLabel(value, text);
    return text;
}

// Fixed limits end the automatic range. The library axis itself is not touched: LayOut reads the
// limits at the next drawing.
void ChartAxisBase::SetMinMax(double minimum, double maximum)
{
    m_automatic = false;
    m_minimum = minimum;
    m_maximum = maximum;
}

// An automatic limit is computed by a new scan over the series at each call and is not cached, so
// it follows data changes without any notification.
double ChartAxisBase::Minimum() const
{
    return m_automatic ? AutomaticMinimum() : m_minimum;
}

double ChartAxisBase::Maximum() const
{
    return m_automatic ? AutomaticMaximum() : m_maximum;
}

// The conversion uses the library axis's present range and rectangle, which LayOut sets; limits
// changed since the last drawing do not show in it yet.
double ChartAxisBase::CalcPosValue(double value) const
{
    return m_axis->coordToPixel(value);
}

double ChartAxisBase::CalcPosPoint(int pixel) const
{
    return m_axis->pixelToCoord(pixel);
}

// The start is the smaller pixel in both orientations: the top of a vertical axis, the left of a
// horizontal one. A rect at left 50 with width 200 runs from 50 to 250.
int ChartAxisBase::IStartPos() const
{
    const QRect r = m_axis->axisRect()->rect();
    return m_axis->orientation() == Qt::Vertical ? r.top() : r.left();
}

int ChartAxisBase::IEndPos() const
{
    // The pixel at which the chart library draws the range's end: one past the rect's last pixel.
    const QRect r = m_axis->axisRect()->rect();
    return m_axis->orientation() == Qt::Vertical ? r.top() + r.height() : r.left() + r.width();
}

ChartValueAxis::ChartValueAxis(ProfileChart *chart, QCPAxisRect *band, int index)
    : ChartAxisBase(chart, band->axis(QCPAxis::atLeft)), m_band(band), m_index(index)
{
    // The right-hand axis takes the same rule for its labels.
    band->axis(QCPAxis::atRight)->setTicker(m_axis->ticker());
}

// Both sides share one ticker, so the increment and minor tick count survive the change. The range
// and the series' value axes are not moved here; LayOut does that at the next drawing.
void ChartValueAxis::SetOtherSide(bool right)
{
    if (right == m_otherSide)
        return;
    QCPAxis *from = m_axis;
    m_otherSide = right;
    // The switch must come before ApplyTitle, which writes to m_axis; the old side's label is
    // cleared afterwards through the saved pointer.
    m_axis = m_band->axis(right ? QCPAxis::atRight : QCPAxis::atLeft);
    from->setVisible(false);
    m_axis->setVisible(true);
    m_axis->setRangeReversed(m_inverted);
    ApplyTitle();
    from->setLabel({});
}

void ChartValueAxis::SetInverted(bool inverted)
{
    m_inverted = inverted;
    m_axis->setRangeReversed(inverted);
}

// Without a finite value in an active series of this axis both automatic limits are 0, which
// LayOut widens to -1 to 1.
double ChartValueAxis::AutomaticMinimum() const
{
    double lo = 0, hi = 0;
    return m_chart->SeriesRange(m_index, true, lo, hi) ? lo : 0;
}

double ChartValueAxis::AutomaticMaximum() const
{
    double lo = 0, hi = 0;
    return m_chart->SeriesRange(m_index, true, lo, hi) ? hi : 0;
}

// -2 takes in the active series of all axes, and false selects their x values, so one time range
// covers every band.
double ChartTimeAxis::AutomaticMinimum() const
{
    double lo = 0, hi = 0;
    return m_chart->SeriesRange(-2, false, lo, hi) ? lo : 0;
}

double ChartTimeAxis::AutomaticMaximum() const
{
    double lo = 0, hi = 0;
    return m_chart->SeriesRange(-2, false, lo, hi) ? hi : 0;
}

// ------------------------------------------------------------------ tools

CursorTool::CursorTool(ProfileChart *chart) : m_chart(chart), m_line(new QCPItemStraightLine(chart))
{
    // Clipping to the main axis rect, which holds the bands, lets one line run through all of
    // them.
    m_line->setClipAxisRect(chart->axisRect());
    m_line->setSelectable(false);
    Apply();
}

void CursorTool::SetActive(bool active)
{
    m_active = active;
    Apply();
}

void CursorTool::SetPen(const QPen &pen)
{
    m_pen = pen;
    Apply();
}

// The line is moved before OnChange runs, so the handler finds the new position in place. Setting
// the same x again raises no event.
void CursorTool::SetXValue(double x)
{
    const bool changed = x != m_x;
    m_x = x;
    Apply();
    if (changed && OnChange)
        OnChange(x);
}

// Moves the cursor to the point with the nearest x and returns its index, or returns -1 and leaves
// the cursor alone when there is no point. The scan needs no sorted data.
int CursorTool::SnapToPoint(double x)
{
    if (!m_series || m_series->Count() == 0)
        return -1;
    int best = 0;
    // The strict comparison keeps the earlier point on a tie: with points at 0 and 10, x = 5 gives
    // index 0.
    for (int i = 1; i < m_series->Count(); ++i)
        if (std::abs(m_series->XValue(i) - x) < std::abs(m_series->XValue(best) - x))
            best = i;
    SetXValue(m_series->XValue(best));
    return best;
}

// Snapping affects x only; y stays the mouse's value. OnChange therefore also fires when only y
// changed, even though it passes x alone.
void CursorTool::Follow(double x, double y)
{
    double target = x;
    if (m_snap && m_series && m_series->Count() > 0) {
        int best = 0;
        for (int i = 1; i < m_series->Count(); ++i)
            if (std::abs(m_series->XValue(i) - x) < std::abs(m_series->XValue(best) - x))
                best = i;
        target = m_series->XValue(best);
    }
    const bool changed = target != m_x || y != m_y;
    m_x = target;
    m_y = y;
    Apply();
    if (changed && OnChange)
        OnChange(m_x);
}

void CursorTool::Apply()
{
    // Two points with the same x and different y define an endless vertical line; the heights 0
    // and 1 need only differ.
    m_line->point1->setCoords(m_x, 0);
    m_line->point2->setCoords(m_x, 1);
    m_line->setPen(m_pen);
    m_line->setVisible(m_active);
}

NearestTool::NearestTool(ProfileChart *chart) : m_chart(chart), m_tracer(new QCPItemTracer(chart))
{
    m_tracer->setStyle(QCPItemTracer::tsCircle);
    m_tracer->setBrush(Qt::NoBrush);
    m_tracer->setSelectable(false);
    m_tracer->setVisible(false);
    SetFrame(m_colour, m_frameWidth, m_size);
}

// The chosen point is kept while the tool is off, so switching it on again shows the marker at
// once.
void NearestTool::SetActive(bool active)
{
    m_active = active;
    m_tracer->setVisible(active && m_point >= 0);
}

// An index belongs to its series, so it is dropped with the old one; OnChange(-1) fires if a point
// was chosen.
void NearestTool::SetSeries(ChartSeries *series)
{
    m_series = series;
    SetPoint(-1);
}

void NearestTool::SetFrame(const QColor &colour, int width, int size)
{
    m_colour = colour;
    m_frameWidth = width;
    m_size = size;
    m_tracer->setPen(QPen(colour, width));
    m_tracer->setSize(size);
}

// Any index outside the series becomes -1, meaning no point. Calling it with the present index
// refreshes the marker without raising OnChange, which LayOut relies on.
void NearestTool::SetPoint(int index)
{
    if (!m_series || index < 0 || index >= m_series->Count())
        index = -1;
    const bool changed = index != m_point;
    m_point = index;
    if (index >= 0) {
        // The axes are taken from the plottable each time, because the series may have moved to
        // another band or side since the last call.
        QCPAbstractPlottable *p = m_series->Plottable();
        m_tracer->position->setAxes(p->keyAxis(), p->valueAxis());
        m_tracer->setClipAxisRect(p->valueAxis()->axisRect());
        m_tracer->position->setCoords(m_series->XValue(index), m_series->YValue(index));
    }
    m_tracer->setVisible(m_active && index >= 0);
    if (changed && OnChange)
        OnChange(index);
}

// Chooses the point nearest to the mouse however far away it is. When the tool or its series is
// off, or the series is empty, the present point stays.
void NearestTool::Follow(QPointF pos)
{
    if (!m_active || !m_series || !m_series->Active() || m_series->Count() == 0)
        return;
    QCPAbstractPlottable *p = m_series->Plottable();
    if (!p->keyAxis() || !p->valueAxis())
        return;
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < m_series->Count(); ++i) {
        // Distances are measured in pixels because time and value units cannot be compared: 3
        // pixels across and 4 down count as 5.
        const QPointF at = p->coordsToPixels(m_series->XValue(i), m_series->YValue(i));
        const double d = std::hypot(at.x() - pos.x(), at.y() - pos.y());
        // A distance that is not a number fails this test, so such points are passed over; if none
        // remains, best stays -1 and the marker is hidden.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    SetPoint(best);
}

// The value is the default text, and the handler may replace it. Leaving it empty suppresses the
// tip, since ShowTips then goes on to the next tool.
QString MarksTipTool::TextFor(int index) const
{
    if (!m_series || index < 0 || index >= m_series->Count())
        return {};
    QString text = QString::number(m_series->YValue(index), 'g', 10);
    if (OnGetText)
        OnGetText(m_series, index, text);
    return text;
}

AnnotationTool::AnnotationTool(ProfileChart *chart) : m_text(new QCPItemText(chart))
{
    // The position is a fraction of the axis rect, so the text keeps its place when the chart is
    // resized: in a rect of 400 by 200 pixels it stands 200 across and 10 down.
    m_text->position->setType(QCPItemPosition::ptAxisRectRatio);
    m_text->position->setCoords(0.5, 0.05);
    m_text->setPen(QPen(Qt::black));
    m_text->setBrush(QBrush(QColor(255, 255, 225)));
    m_text->setPadding(QMargins(4, 2, 4, 2));
    m_text->setSelectable(false);
    m_text->setVisible(false);
}

bool AnnotationTool::Active() const
{
    return m_text->visible();
}

void AnnotationTool::SetActive(bool active)
{
    m_text->setVisible(active);
}

void AnnotationTool::SetText(const QString &text)
{
    m_text->setText(text);
}

ColorLineTool::ColorLineTool(ProfileChart *chart) : m_line(new QCPItemStraightLine(chart))
{
    m_line->setClipAxisRect(chart->axisRect());
    m_line->setPen(QPen(Qt::red));
    m_line->setSelectable(false);
    m_line->setVisible(false);
    SetValue(0);
}

bool ColorLineTool::Active() const
{
    return m_line->visible();
}

void ColorLineTool::SetActive(bool active)
{
    m_line->setVisible(active);
}

// The line is vertical by the same two-point construction as the cursor's. No redraw is requested
// here, so the new place shows at the next one.
void ColorLineTool::SetValue(double x)
{
    m_value = x;
    m_line->point1->setCoords(x, 0);
    m_line->point2->setCoords(x, 1);
}

// ------------------------------------------------------------------ the chart

ProfileChart::ProfileChart(QWidget *parent) : SeriesChart(parent)
{
    legend->setVisible(false);
    // The library's own dragging, zooming and selecting are off; mouse and keyboard reach the
    // program through the On... handlers instead.
    setInteractions({});
    setFocusPolicy(Qt::StrongFocus);
    yAxis->setVisible(false);
    yAxis2->setVisible(false);
    xAxis2->setVisible(false);
    // The bands are placed in the main axis rect's inset layout, which must span the plot exactly.
    axisRect()->insetLayout()->setAutoMargins(QCP::msNone);
    axisRect()->insetLayout()->setMargins(QMargins(0, 0, 0, 0));
    m_bottom.reset(new ChartTimeAxis(this, xAxis));
    m_cursor.reset(new CursorTool(this));
    m_nearest.reset(new NearestTool(this));
    m_annotation.reset(new AnnotationTool(this));
    m_colorLine.reset(new ColorLineTool(this));
    // The signal comes when a replot is complete, so OnAfterDraw sees the final axis ranges and
    // pixel positions.
    connect(this, &QCustomPlot::afterReplot, this, [this] {
        if (OnAfterDraw)
            OnAfterDraw();
    });
}

ProfileChart::~ProfileChart() = default;

int ProfileChart::AddAxis()
{
    auto *band = new QCPAxisRect(this, true);
    band->setLayer(QStringLiteral("background"));
    // Without margins the band's plot area equals its inset rectangle, so its percent limits are
    // exact; the axis labels fall outside it, into the chart's side margins.
    band->setAutoMargins(QCP::msNone);
    band->setMargins(QMargins(0, 0, 0, 0));
    band->setMinimumSize(0, 0);
    band->axis(QCPAxis::atBottom)->setVisible(false);
    band->axis(QCPAxis::atTop)->setVisible(false);
    band->axis(QCPAxis::atRight)->setVisible(false);
    axisRect()->insetLayout()->addElement(band, QRectF(0, 0, 1, 1));
    axisRect()->insetLayout()->setInsetPlacement(axisRect()->insetLayout()->elementCount() - 1,
                                                 QCPLayoutInset::ipFree);
    // Taken before the axis is appended, so the index equals its position in m_axes. Axes are
    // removed only all together, which keeps the indexes valid.
    const int index = AxisCount();
    m_axes.emplace_back(new ChartValueAxis(this, band, index));
    return index;
}

// Deleting a band deletes its axes, so the series are first moved to the main axes and the
// nearest-point marker is released.
void ProfileChart::ClearAxes()
{
    for (auto &[series, axis] : m_seriesAxes) {
        (void)axis;
        QCPAbstractPlottable *p = series->Plottable();
        p->setKeyAxis(xAxis);
        p->setValueAxis(yAxis);
    }
    m_seriesAxes.clear();
    m_nearest->SetSeries(nullptr);
    for (auto &axis : m_axes) {
        QCPAxisRect *band = axis->Band();
        // take hands the band back from the layout to this code, which then deletes it.
        axisRect()->insetLayout()->take(band);
        delete band;
    }
    // Until this point the wrappers still hold pointers to deleted bands, so nothing may use an
    // axis between the loop and here.
    m_axes.clear();
}

// An index outside the axes detaches the series and returns it to the main axes. A series has at
// most one entry, so a second call replaces the first assignment.
void ProfileChart::SetSeriesAxis(ChartSeries *series, int axisIndex)
{
    const auto it = std::find_if(m_seriesAxes.begin(), m_seriesAxes.end(),
                                 [series](const auto &entry) { return entry.first == series; });
    if (axisIndex < 0 || axisIndex >= AxisCount()) {
        if (it != m_seriesAxes.end())
            m_seriesAxes.erase(it);
        series->Plottable()->setKeyAxis(xAxis);
        series->Plottable()->setValueAxis(yAxis);
        return;
    }
    if (it != m_seriesAxes.end())
        it->second = axisIndex;
    else
        m_seriesAxes.emplace_back(series, axisIndex);
    ChartValueAxis &axis = Axis(axisIndex);
    // The band's hidden bottom axis serves as key axis, because a plottable is drawn in the rect
    // of its axes; LayOut gives it the main time range.
    series->Plottable()->setKeyAxis(axis.Band()->axis(QCPAxis::atBottom));
    series->Plottable()->setValueAxis(axis.LibraryAxis());
}

int ProfileChart::SeriesAxis(const ChartSeries *series) const
{
    for (const auto &[s, axis] : m_seriesAxes)
        if (s == series)
            return axis;
    return -1;
}

// The chart's axis list and the tools hold plain pointers to the series, so each must let go of it
// when it is removed.
void ProfileChart::SeriesRemoved(ChartSeries *series)
{
    m_seriesAxes.erase(std::remove_if(m_seriesAxes.begin(), m_seriesAxes.end(),
                                      [series](const auto &entry) { return entry.first == series; }),
                       m_seriesAxes.end());
    if (m_cursor->Series() == series)
        m_cursor->SetSeries(nullptr);
    if (m_nearest->Series() == series)
        m_nearest->SetSeries(nullptr);
    for (auto &tip : m_tips)
        if (tip->Series() == series)
            tip->SetSeries(nullptr);
}

void ProfileChart::SetMargins(int left, int right)
{
    m_marginLeft = left;
    m_marginRight = right;
}

MarksTipTool &ProfileChart::AddMarksTip()
{
    // Each tool is allocated on its own, so the returned reference stays valid when more are
    // added.
    m_tips.emplace_back(new MarksTipTool());
    return *m_tips.back();
}

void ProfileChart::SetShowHint(bool show)
{
    m_showHint = show;
    setToolTip(show ? m_hint : QString());
}

void ProfileChart::SetHint(const QString &hint)
{
    m_hint = hint;
    if (m_showHint)
        setToolTip(hint);
}

// Finds the smallest and largest finite value of the active series on one axis, or of all of them
// for -2: 3, NaN, -1 and 7 give -1 to 7. When it returns false, lo and hi are unchanged.
bool ProfileChart::SeriesRange(int axisIndex, bool y, double &lo, double &hi) const
{
    bool found = false;
    for (int s = 0; s < SeriesCount(); ++s) {
        const ChartSeries *series = Series(s);
        if (!series->Active() || (axisIndex != -2 && SeriesAxis(series) != axisIndex))
            continue;
        for (int i = 0; i < series->Count(); ++i) {
            const double v = y ? series->YValue(i) : series->XValue(i);
            if (!std::isfinite(v))
                continue;
            if (!found) {
                lo = hi = v;
                found = true;
            } else {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    return found;
}

void ProfileChart::LayOut(QSize size)
{
    // The plot's width inside the pixel margins; the time axis stands from its start to its end percent.
    const double plotWidth = std::max(1, size.width() - m_marginLeft - m_marginRight);
    const ChartTimeAxis &bottom = *m_bottom;
    // Percent become pixels: with width 700, margins of 50 and a time axis from 10 to 90 percent,
    // the plot is 600 wide and both sides get 50 + 60 = 110.
    const int left = m_marginLeft + static_cast<int>(std::lround(plotWidth * bottom.m_start / 100));
    const int right = m_marginRight + static_cast<int>(std::lround(plotWidth * (100 - bottom.m_end) / 100));
    QCPAxisRect *main = axisRect();
    // Only the bottom margin is left to the library, which fits it to the time labels; its present
    // value is passed back unchanged below.
    main->setAutoMargins(QCP::msBottom);
    main->setMargins(QMargins(left, TopMarginPixels, right, main->margins().bottom()));

    // The visible time range: the data range's ends stand offset pixels inside the axis ends.
    const double length = std::max(1.0, plotWidth * (bottom.m_end - bottom.m_start) / 100);
    const double lo = bottom.Minimum();
    const double hi = bottom.Maximum();
    const double usable = std::max(1.0, length - bottom.m_minimumOffset - bottom.m_maximumOffset);
    QCPRange range;
    if (hi > lo) {
        // With an axis 480 pixels long, offsets of 20 and data from 0 to 44, usable is 440 and a
        // pixel is worth 0.1, so the range becomes -2 to 46.
        const double perPixel = (hi - lo) / usable;
        range = QCPRange(lo - bottom.m_minimumOffset * perPixel, hi + bottom.m_maximumOffset * perPixel);
    } else {
        range = QCPRange(lo - 0.5, lo + 0.5);
    }
    xAxis->setRange(range);

    QCPLayoutInset *inset = main->insetLayout();
    for (auto &axis : m_axes) {
        QCPAxisRect *band = axis->Band();
        // Each band has its own time axis, which must get the same range or its curves would shift
        // against the main axis.
        band->axis(QCPAxis::atBottom)->setRange(range);
        int place = -1;
        // The inset layout addresses rectangles by position, so the band's present position has to
        // be looked up.
        for (int i = 0; i < inset->elementCount(); ++i)
            if (inset->elementAt(i) == band)
                place = i;
        if (place < 0)
            continue;
        // A band whose series are all switched off shows no axis either (one without series shows its
        // axis, as the empty chart does).
        bool anySeries = false, anyActive = false;
        for (const auto &[series, index] : m_seriesAxes)
            if (index == axis->m_index) {
                anySeries = true;
                anyActive = anyActive || series->Active();
            }
        const bool visible = axis->BandVisible() && (!anySeries || anyActive);
        band->setVisible(visible);
        const double top = std::clamp(axis->m_start, 0.0, 100.0) / 100;
        // Start 25 and end 50 give top 0.25 and height 0.25. An end above the start gives a
        // negative height, which is cut to 0 below.
        const double height = visible ? (std::clamp(axis->m_end, 0.0, 100.0) / 100 - top) : 0;
        inset->setInsetRect(place, QRectF(0, top, 1, std::max(0.0, height)));
        double vlo = axis->Minimum();
        double vhi = axis->Maximum();
        // An axis needs a range with some width: a constant value of 5 is shown from 4 to 6.
        if (!(vhi > vlo)) {
            vlo -= 1;
            vhi += 1;
        }
        axis->LibraryAxis()->setRange(vlo, vhi);
        axis->LibraryAxis()->setRangeReversed(axis->Inverted());
    }
    // The plottables follow a side change of their axis.
    for (auto &[series, index] : m_seriesAxes)
        if (index >= 0 && index < AxisCount() &&
            series->Plottable()->valueAxis() != Axis(index).LibraryAxis())
            series->Plottable()->setValueAxis(Axis(index).LibraryAxis());
    m_cursor->Apply();
    // Setting the same point again moves the marker to the series' present data and axis; if the
    // series has become shorter than the index, the point is dropped.
    if (m_nearest->Point() >= 0)
        m_nearest->SetPoint(m_nearest->Point());
}

// The handler comes first so that data, limits or axes it changes still enter this layout, and the
// base class then prepares with the ranges just set.
void ProfileChart::PrepareDraw(QSize size)
{
    if (OnBeforeDrawSeries)
        OnBeforeDrawSeries();
    LayOut(size);
    SeriesChart::PrepareDraw(size);
}

ChartSeries *ProfileChart::SeriesAt(QPointF pos, int &index) const
{
    // The search runs backwards, so where points overlap the series added later is hit.
    for (int s = SeriesCount() - 1; s >= 0; --s) {
        ChartSeries *series = Series(s);
        if (!series->Active())
            continue;
        const int i = series->PointAt(pos);
        if (i >= 0) {
            index = i;
            return series;
        }
    }
    index = -1;
    return nullptr;
}

// The first active tool with a point under the mouse and a non-empty text wins. Each tool's m_text
// remembers what is showing.
void ProfileChart::ShowTips(QPointF pos)
{
    for (auto &tip : m_tips) {
        ChartSeries *series = tip->Series();
        if (!tip->Active() || !series || !series->Active())
            continue;
        const int index = series->PointAt(pos);
        if (index < 0)
            continue;
        const QString text = tip->TextFor(index);
        if (text.isEmpty())
            continue;
        // The tip is shown only when its text changes, not again at every mouse move over the same
        // point.
        if (text != tip->m_text)
            QToolTip::showText(mapToGlobal(pos.toPoint()), text, this);
        // The other tools forget their text, so each shows its tip again when it next wins.
        for (auto &other : m_tips)
            if (other != tip)
                other->m_text.clear();
        tip->m_text = text;
        return;
    }
    bool wasShowing = false;
    for (auto &tip : m_tips) {
        wasShowing = wasShowing || !tip->m_text.isEmpty();
        tip->m_text.clear();
    }
    // Hiding only after a tip of these tools leaves the chart's general hint undisturbed while the
    // mouse moves over empty plot.
    if (wasShowing)
        QToolTip::hideText();
}

void ProfileChart::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    m_pressButton = event->button();
    m_pressed = true;
    if (OnMouseDown)
        OnMouseDown(event->button(), m_pressPos);
    SeriesChart::mousePressEvent(event);
}

void ProfileChart::mouseReleaseEvent(QMouseEvent *event)
{
    SeriesChart::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    // A click needs the same button and almost the same place. The click handlers run before
    // OnMouseUp.
    if (m_pressed && event->button() == m_pressButton &&
        (pos - m_pressPos).manhattanLength() <= ClickSlopPixels) {
        int index = -1;
        // A hit on a series never counts as a background click, even when OnClickSeries is not
        // set; OnClick follows in both cases.
        if (ChartSeries *series = SeriesAt(pos, index)) {
            if (OnClickSeries)
                OnClickSeries(series, index, event->button(), pos);
        } else if (OnClickBackground) {
            OnClickBackground(event->button(), pos);
        }
        if (OnClick)
            OnClick();
    }
    m_pressed = false;
    if (OnMouseUp)
        OnMouseUp(event->button(), pos);
}

void ProfileChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    SeriesChart::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick();
}

void ProfileChart::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    bool moved = false;
    if (m_cursor->Active() && m_cursor->FollowMouse()) {
        // Without a series the cursor keeps its y, because there is no value axis to convert the
        // mouse height with.
        double y = m_cursor->YValue();
        if (const ChartSeries *series = m_cursor->Series())
            if (QCPAxis *valueAxis = series->Plottable()->valueAxis())
                y = valueAxis->pixelToCoord(pos.y());
        m_cursor->Follow(xAxis->pixelToCoord(pos.x()), y);
        moved = true;
    }
    // The point is compared before and after, so the nearest-point tool causes a redraw only when
    // its choice changes.
    const int before = m_nearest->Point();
    m_nearest->Follow(pos);
    moved = moved || before != m_nearest->Point();
    ShowTips(pos);
    if (OnMouseMove)
        OnMouseMove(pos.toPoint());
    SeriesChart::mouseMoveEvent(event);
    if (moved)
        replot(QCustomPlot::rpQueuedReplot);
}

void ProfileChart::wheelEvent(QWheelEvent *event)
{
    // The handler sets this to keep the wheel for itself; otherwise the event goes on to the base
    // class.
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(event->angleDelta().y(), handled);
    if (handled) {
        event->accept();
        return;
    }
    SeriesChart::wheelEvent(event);
}

void ProfileChart::keyPressEvent(QKeyEvent *event)
{
    if (OnKeyDown)
        OnKeyDown(event->key(), event->modifiers());
    SeriesChart::keyPressEvent(event);
}

// Forgetting the texts lets the same point show its tip again when the mouse returns. The cursor
// and the nearest point stay where they were.
void ProfileChart::leaveEvent(QEvent *event)
{
    SeriesChart::leaveEvent(event);
    bool wasShowing = false;
    for (auto &tip : m_tips) {
        wasShowing = wasShowing || !tip->m_text.isEmpty();
        tip->m_text.clear();
    }
    if (wasShowing)
        QToolTip::hideText();
}

} // namespace platform
