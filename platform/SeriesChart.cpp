// The chart-series layer over QCustomPlot: value lists per series, their copy into the chart library
// before drawing, the drawing order of the series list and the point events.
#include "platform/SeriesChart.h"

#include <QCursor>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform
{

namespace
{
// Keeps the points of each series in parallel lists and mirrors them into QCustomPlot plottables.
// Edits change the lists; Sync copies them over shortly before a drawing, whether on screen,
// through Render or into an image. Changes of look go to the plottable directly through
// UpdateAppearance. Mouse events run the other way: the chart finds the series, asks its PointAt
// for the index in the series' own lists, and calls the handler with it. The order of the chart's
// series list decides both what is drawn on top and which series is asked first for hovering.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

// ------------------------------------------------------------------ ChartSeries

ChartSeries::ChartSeries(SeriesChart *chart) : m_chart(chart)
{
    // Runs while the derived series is not built yet, so the chart may store the pointer but not
    // use the series further.
    m_chart->Register(this);
}

ChartSeries::~ChartSeries()
{
    // The derived part is already destroyed at this point, so Unregister can rely only on what the
    // base class holds.
    if (m_chart)
        m_chart->Unregister(this);
}

// Like the other setters of the look, this writes to the plottable at once instead of waiting for
// Sync.
void ChartSeries::SetTitle(const QString &title)
{
    m_title = title;
    UpdateAppearance();
}

void ChartSeries::SetColor(const QColor &color)
{
    m_color = color;
    UpdateAppearance();
}

void ChartSeries::SetActive(bool active)
{
    m_active = active;
    UpdateAppearance();
}

void ChartSeries::SetShowInLegend(bool show)
{
    m_showInLegend = show;
    UpdateAppearance();
}

// Throws for a bad index. The point keeps its place in the list: setting the first x of 1, 2, 3 to
// 5 leaves 5, 2, 3.
void ChartSeries::SetXValue(int index, double x)
{
    m_x.at(index) = x;
    Changed();
}

void ChartSeries::SetYValue(int index, double y)
{
    m_y.at(index) = y;
    Changed();
}

int ChartSeries::AddXY(double x, double y, const QString &label)
{
    // Loads come in x order, so the append is the common case; an earlier x goes after its equals.
    int index = Count();
    // With x values 1, 2, 2, 5 a new 2 goes to index 3, behind its equals, and a new 5 is appended
    // at index 4. An insertion in the middle raises the index of every later point by one.
    if (m_ordered && !m_x.empty() && x < m_x.back())
        index = static_cast<int>(std::upper_bound(m_x.begin(), m_x.end(), x) - m_x.begin());
    m_x.insert(m_x.begin() + index, x);
    m_y.insert(m_y.begin() + index, y);
    m_labels.insert(m_labels.begin() + index, label);
    // Lets a derived series extend its own per-point list at the same index, before anything can
    // draw with lists of different lengths.
    PointInserted(index);
    Changed();
    return index;
}

void ChartSeries::Delete(int index)
{
    // A bad index is ignored here, whereas SetXValue and SetYValue throw.
    if (index < 0 || index >= Count())
        return;
    m_x.erase(m_x.begin() + index);
    m_y.erase(m_y.begin() + index);
    m_labels.erase(m_labels.begin() + index);
    PointDeleted(index);
    Changed();
}

void ChartSeries::Clear()
{
    m_x.clear();
    m_y.clear();
    m_labels.clear();
    PointsCleared();
    Changed();
}

void ChartSeries::Sync()
{
    if (!m_dirty)
        return;
    UpdatePlottable();
    // Cleared after the copy, so a copy that throws is tried again at the next drawing.
    m_dirty = false;
}

int ChartSeries::PointAt(QPointF pos) const
{
    QCPAbstractPlottable *p = Plottable();
    if (!p || !p->keyAxis() || !p->valueAxis())
        return -1;
    // The nearest point within a few pixels.
    int best = -1;
    // Serves as the limit and as the best distance so far: points at 4 and then 3 pixels are both
    // taken and the second wins, while one at 6 is never taken. At equal distances the later point
    // wins.
    double bestDistance = 5.0;
    for (int i = 0; i < Count(); ++i) {
        const QPointF at = p->coordsToPixels(m_x[i], m_y[i]);
        const double d = std::hypot(at.x() - pos.x(), at.y() - pos.y());
        if (d <= bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// The stored label is the starting value; the handler may replace it for display without changing
// the list.
QString ChartSeries::MarkText(int index) const
{
    QString text = Label(index);
    if (OnGetMarkText)
        OnGetMarkText(index, text);
    return text;
}

// Replaces the enter and leave handlers the series had. Both new ones keep a reference to tipText,
// so that string must live as long as they are installed.
void ChartSeries::ShowTips(std::function<QString(int index)> text, QString &tipText)
{
    OnMouseEnter = [this, text, &tipText](int index) {
        tipText = text(index);
        // With an empty text no tip is shown, but tipText is still updated.
        if (!tipText.isEmpty())
            QToolTip::showText(QCursor::pos(), tipText, ParentChart());
    };
    OnMouseLeave = [&tipText] {
        tipText.clear();
        QToolTip::hideText();
    };
}

void ChartSeries::UpdateAppearance()
{
    QCPAbstractPlottable *p = Plottable();
    // A series has no plottable until its constructor has called Attach; values set before then
    // are stored and applied by the UpdateAppearance that follows.
    if (!p)
        return;
    p->setName(m_title);
    p->setVisible(m_active);
    if (m_showInLegend && m_chart)
        p->addToLegend();
    else
        p->removeFromLegend();
}

// ------------------------------------------------------------------ AreaSeries

AreaSeries::AreaSeries(SeriesChart *chart) : ChartSeries(chart), m_graph(chart->addGraph())
{
    // Attach comes first, because the base part of UpdateAppearance returns early without a
    // plottable and the title and visibility would not be applied.
    Attach(m_graph);
    UpdateAppearance();
}

void AreaSeries::SetSolidBrush(bool solid)
{
    m_solidBrush = solid;
    UpdateAppearance();
}

void AreaSeries::SetPenWidth(int width)
{
    m_penWidth = width;
    UpdateAppearance();
}

void AreaSeries::SetPenColor(const QColor &color)
{
    m_penColor = color;
    UpdateAppearance();
}

void AreaSeries::SetTransparency(int percent)
{
    m_transparency = std::clamp(percent, 0, 100);
    UpdateAppearance();
}

void AreaSeries::UpdateAppearance()
{
    ChartSeries::UpdateAppearance();
    if (!m_graph)
        return;
    QPen pen(m_penColor);
    pen.setWidth(m_penWidth);
    m_graph->setPen(pen);
    if (m_solidBrush) {
        QColor fill = Color();
        // Transparency runs against alpha: 0 percent gives 255, 40 percent gives 255 * 60 / 100 =
        // 153, and 100 percent gives 0, which hides the fill.
        fill.setAlpha(255 * (100 - m_transparency) / 100);
        m_graph->setBrush(QBrush(fill));
    } else {
        m_graph->setBrush(Qt::NoBrush);
    }
}

void AreaSeries::UpdatePlottable()
{
    // The fill reaches down to value 0, the chart library's default base of a graph without a partner.
    QVector<double> keys(m_x.begin(), m_x.end());
    QVector<double> values(m_y.begin(), m_y.end());
    m_graph->setData(keys, values, !Ordered());
    m_graph->setLineStyle(QCPGraph::lsLine);
}

// Tries three targets in turn: a point within reach, then the fill, then the line, the last two
// only when they are made clickable. A hit on fill or line still answers with the index of a
// point.
int AreaSeries::PointAt(QPointF pos) const
{
    const int onPoint = ChartSeries::PointAt(pos);
    if (onPoint >= 0 || (!m_clickableLine && !m_clickableFill) || Count() == 0 || !m_graph->keyAxis())
        return onPoint;
    // Between two points: the nearer of the two in x.
    const double key = m_graph->keyAxis()->pixelToCoord(pos.x());
    // The binary search needs x values in ascending order. For x values 0, 10, 20 and a key of 13
    // it finds index 2; 10 is nearer than 20, so i becomes 1. At 15 both are equally near and the
    // right one, index 2, stays. A key beyond the last point finds the end, and i is pulled back
    // to the last point.
    const auto after = std::lower_bound(m_x.begin(), m_x.end(), key);
    int i = static_cast<int>(after - m_x.begin());
    if (i >= Count())
        i = Count() - 1;
    if (i > 0 && std::abs(m_x[i - 1] - key) < std::abs(m_x[i] - key))
        --i;
    if (m_clickableFill && key >= m_x.front() && key <= m_x.back()) {
        // Inside the fill: between zero and the curve's value at this x.
        const int right = std::clamp(static_cast<int>(after - m_x.begin()), 1, Count() - 1);
        const int left = right - 1;
        // Linear interpolation between the neighbours: from (10, 4) to (20, 8) a key of 13 gives 4
        // + 4 * 3 / 10 = 5.2. Two points with the same x keep the left value, which avoids a
        // division by zero.
        double curve = m_y[left];
        if (Count() > 1 && m_x[right] > m_x[left])
            curve += (m_y[right] - m_y[left]) * (key - m_x[left]) / (m_x[right] - m_x[left]);
        const double value = m_graph->valueAxis()->pixelToCoord(pos.y());
        // Taking the minimum and maximum with zero covers curves below the axis too: a curve value
        // of -3 accepts values from -3 to 0.
        if (value >= std::min(0.0, curve) && value <= std::max(0.0, curve))
            return i;
    }
    if (!m_clickableLine)
        return -1;
    // On the line: when the curve passes within a few pixels.
    const double lineDistance = m_graph->selectTest(pos, false);
    return lineDistance >= 0 && lineDistance <= 5.0 ? i : -1;
}

// ------------------------------------------------------------------ LineSeries

LineSeries::LineSeries(SeriesChart *chart) : ChartSeries(chart), m_graph(chart->addGraph())
{
    Attach(m_graph);
    UpdateAppearance();
}

// The flag belongs to the point at the end of the segment: setting it for index 2 removes the line
// from point 1 to point 2. Throws for a bad index.
void LineSeries::SetNoLine(int index, bool noLine)
{
    m_noLine.at(index) = noLine;
    Changed();
}

void LineSeries::SetPointerVisible(bool visible, int size)
{
    m_pointerVisible = visible;
    m_pointerSize = size;
    UpdateAppearance();
}

void LineSeries::SetPenStyle(Qt::PenStyle style)
{
    m_penStyle = style;
    UpdateAppearance();
}

void LineSeries::PointInserted(int index)
{
    // A new point is joined to the one before it. The flags must stay as long as the point lists,
    // because UpdatePlottable reads both with one index.
    m_noLine.insert(m_noLine.begin() + index, false);
}

void LineSeries::PointDeleted(int index)
{
    m_noLine.erase(m_noLine.begin() + index);
}

void LineSeries::UpdateAppearance()
{
    ChartSeries::UpdateAppearance();
    if (!m_graph)
        return;
    m_graph->setPen(QPen(QBrush(Color()), 1, m_penStyle));
    // A valid outline colour, set through SetPointerLook, selects the custom shape; without one
    // the pointer is a plain circle.
    if (m_pointerVisible && m_pointerOutline.isValid())
        m_graph->setScatterStyle(
            QCPScatterStyle(m_pointerShape, m_pointerOutline, m_pointerFill, m_pointerSize));
    else if (m_pointerVisible)
        m_graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, m_pointerSize));
    else
        m_graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
}

void LineSeries::SetPointerLook(QCPScatterStyle::ScatterShape shape, const QColor &outline,
                                const QColor &fill)
{
    m_pointerShape = shape;
    m_pointerOutline = outline;
    m_pointerFill = fill;
    UpdateAppearance();
}

void LineSeries::UpdatePlottable()
{
    // A gap before a point is a not-a-number entry at the same key: the chart library breaks the line
    // there and still draws the point itself and the segment after it.
    QVector<double> keys;
    QVector<double> values;
    keys.reserve(Count() * 2);
    values.reserve(Count() * 2);
    for (int i = 0; i < Count(); ++i) {
        // Points (1, 5), (2, 7), (3, 6) with the flag on the second become keys 1, 2, 2, 3 with
        // values 5, not-a-number, 7, 6. Hence room for twice the count, and hence the graph's data
        // indexes can differ from the series' own.
        if (m_noLine[i]) {
            keys.push_back(m_x[i]);
            values.push_back(NaN);
        }
        keys.push_back(m_x[i]);
        values.push_back(m_y[i]);
    }
    // A point dragged past its neighbour leaves the list out of order until its owner settles it.
    m_graph->setData(keys, values, std::is_sorted(m_x.begin(), m_x.end()));
}

// ------------------------------------------------------------------ PicturePointSeries

class PicturePointSeries::Plot : public QCPAbstractPlottable
{
public:
    // Holds no points of its own: drawing, ranges and hit tests read the owner's lists directly,
    // so there is nothing for a sync to copy.
    Plot(PicturePointSeries *owner, QCPAxis *keyAxis, QCPAxis *valueAxis)
        : QCPAbstractPlottable(keyAxis, valueAxis), m_owner(owner)
    {
    }

    // A hit counts as distance 0, the best there is, anywhere within the picture. The details
    // carry the point as a range of one, as the library expects from a plottable with data.
    double selectTest(const QPointF &pos, bool, QVariant *details) const override
    {
        const int i = m_owner->PointAt(pos);
        if (i < 0)
            return -1;
        if (details)
            details->setValue(QCPDataSelection(QCPDataRange(i, i + 1)));
        return 0;
    }
    QCPRange getKeyRange(bool &foundRange, QCP::SignDomain) const override
    {
        return Range(m_owner->m_x, foundRange);
    }
    // The key range asked for is ignored: the result covers the values of all points, including
    // those outside the visible part.
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain, const QCPRange &) const override
    {
        return Range(m_owner->m_y, foundRange);
    }

protected:
    void draw(QCPPainter *painter) override
    {
        // All pictures are drawn in a first pass and the labels in a second, so no picture of this
        // series covers a label.
        for (int i = 0; i < m_owner->Count(); ++i) {
            const QPixmap picture = m_owner->ImageOf(i);
            if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
                continue;
            const QPointF at = coordsToPixels(m_owner->m_x[i], m_owner->m_y[i]);
            painter->drawPixmap(QPointF(at.x() - picture.width() / 2.0, at.y() - picture.height() / 2.0),
                                picture);
        }
        const MarkLabelStyle &style = m_owner->m_labelStyle;
        if (!style.visible)
            return;
        painter->setFont(style.font);
        for (int i = 0; i < m_owner->Count(); ++i) {
            const QRectF box = m_owner->LabelRect(i);
            if (box.isEmpty())
                continue;
            const QPointF at = coordsToPixels(m_owner->m_x[i], m_owner->m_y[i]);
            // The callout ends at the top edge of the picture: for a picture 20 pixels high at y =
            // 100 that is 90, with the base of the arrow head at 85. Without a picture the height
            // is 0 and it ends at the point itself.
            const double tip = at.y() - m_owner->ImageOf(i).height() / 2.0;
            painter->setPen(QPen(style.callout, 1));
            painter->drawLine(QPointF(at.x(), box.bottom()), QPointF(at.x(), tip));
            painter->setBrush(style.callout);
            painter->drawPolygon(QPolygonF{{at.x(), tip}, {at.x() - 3, tip - 5}, {at.x() + 3, tip - 5}});
            QColor fill = style.box;
            fill.setAlpha(255 * (100 - std::clamp(style.transparency, 0, 100)) / 100);
            // Brush and pen are set again for every label because the callout above has just
            // changed both.
            painter->setBrush(fill);
            painter->setPen(QPen(style.frame, 1));
            if (style.rounded)
                painter->drawRoundedRect(box, 4, 4);
            else
                painter->drawRect(box);
            painter->setPen(style.text);
            painter->drawText(box, Qt::AlignCenter, m_owner->MarkText(i));
        }
    }
    void drawLegendIcon(QCPPainter *, const QRectF &) const override {}

private:
    static QCPRange Range(const std::vector<double> &values, bool &found)
    {
        // An empty list reports that no range was found, so the library does not take a made-up
        // range into account when it rescales the axes.
        found = !values.empty();
        if (!found)
            return {};
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        return QCPRange(*lo, *hi);
    }
    PicturePointSeries *m_owner;
};

PicturePointSeries::PicturePointSeries(SeriesChart *chart)
    : ChartSeries(chart), m_plot(new Plot(this, chart->xAxis, chart->yAxis))
{
    Attach(m_plot);
    UpdateAppearance();
}

// The handler runs anew for each use, several times per point in one drawing and again on mouse
// movements, so it has to be quick.
QPixmap PicturePointSeries::ImageOf(int index) const
{
    return OnGetImage ? OnGetImage(index) : QPixmap();
}

int PicturePointSeries::PointAt(QPointF pos) const
{
    if (!m_plot->keyAxis() || !m_plot->valueAxis())
        return -1;
    // Walks backwards because later points are drawn over earlier ones, so the topmost picture
    // wins. The whole rectangle counts, its transparent pixels included, and a point without a
    // picture cannot be hit.
    for (int i = Count() - 1; i >= 0; --i) {
        const QPixmap picture = ImageOf(i);
        if (picture.isNull())
            continue;
        const QPointF at = m_plot->coordsToPixels(m_x[i], m_y[i]);
        if (std::abs(at.x() - pos.x()) <= picture.width() / 2.0 &&
            std::abs(at.y() - pos.y()) <= picture.height() / 2.0)
            return i;
    }
    return -1;
}

// Works in pixels and gives an empty rectangle when there is nothing to show, which the drawing
// code takes as a sign to skip the label.
QRectF PicturePointSeries::LabelRect(int index) const
{
    if (!m_labelStyle.visible || !m_plot->keyAxis() || !m_plot->valueAxis())
        return {};
    const QString text = MarkText(index);
    if (text.isEmpty())
        return {};
    const QFontMetricsF metrics(m_labelStyle.font);
    const QSizeF size(metrics.horizontalAdvance(text) + 8, metrics.height() + 4);
    const QPointF at = m_plot->coordsToPixels(m_x.at(index), m_y.at(index));
    // With the point at y = 100, a picture 20 high and a callout length of 10, the box ends at 100
    // - 10 - 10 = 80 and extends upwards from there. The margins added to the text size are 4
    // pixels left and right and 2 above and below.
    const double bottom = at.y() - ImageOf(index).height() / 2.0 - m_labelStyle.calloutLength;
    return QRectF(at.x() - size.width() / 2, bottom - size.height(), size.width(), size.height());
}

void PicturePointSeries::UpdatePlottable()
{
    // The plot reads the owner's lists when it draws.
}

// ------------------------------------------------------------------ BarSeries

BarSeries::BarSeries(SeriesChart *chart) : ChartSeries(chart), m_bars(new QCPBars(chart->xAxis, chart->yAxis))
{
    Attach(m_bars);
    // The width is measured in axis units, so that the drawn bar matches BarSpan at every zoom.
    m_bars->setWidthType(QCPBars::wtPlotCoords);
    UpdateAppearance();
}

// Width and offset shape the data that UpdatePlottable writes, so these setters call Changed and
// not UpdateAppearance.
void BarSeries::SetBarWidthPercent(int percent)
{
    m_barWidth = percent;
    Changed();
}

void BarSeries::SetOffsetPercent(int percent)
{
    m_offset = percent;
    Changed();
}

void BarSeries::SetBarBrushColor(const QColor &color)
{
    m_brushColor = color;
    UpdateAppearance();
}

// The slot of a bar is one axis unit centred on x, and offset and width are percentages of it. For
// x = 3, offset 10 and width 40 the bar runs from 3 - 0.5 + 0.1 = 2.6 to 3.0; offset 0 and width
// 100 fill 2.5 to 3.5.
std::pair<double, double> BarSeries::BarSpan(int index) const
{
    const double left = XValue(index) - 0.5 + m_offset / 100.0;
    return {left, left + m_barWidth / 100.0};
}

int BarSeries::PointAt(QPointF pos) const
{
    if (!m_bars->keyAxis() || !m_bars->valueAxis())
        return -1;
    const double key = m_bars->keyAxis()->pixelToCoord(pos.x());
    const double value = m_bars->valueAxis()->pixelToCoord(pos.y());
    // Where bars overlap, the one with the highest index wins. A hit must lie between zero and the
    // value, so negative bars work as well.
    for (int i = Count() - 1; i >= 0; --i) {
        const auto [left, right] = BarSpan(i);
        if (key >= left && key <= right && value >= std::min(0.0, m_y[i]) && value <= std::max(0.0, m_y[i]))
            return i;
    }
    return -1;
}

void BarSeries::ShowValueTips(QString &tipText)
{
    ShowTips([this](int index) { return QString::number(YValue(index)); }, tipText);
}

void BarSeries::UpdateAppearance()
{
    ChartSeries::UpdateAppearance();
    if (!m_bars)
        return;
    m_bars->setPen(Qt::NoPen);
    m_bars->setBrush(QBrush(BarBrushColor()));
}

void BarSeries::UpdatePlottable()
{
    // Each bar is its own plottable's bar; no stacking group joins them (never moveAbove/moveBelow).
    QVector<double> keys;
    QVector<double> values;
    for (int i = 0; i < Count(); ++i) {
        const auto [left, right] = BarSpan(i);
        // The library centres a bar on its key, so the middle of the span is passed and not x
        // itself: 2.8 for a bar from 2.6 to 3.0.
        keys.push_back((left + right) / 2);
        values.push_back(m_y[i]);
    }
    m_bars->setWidth(m_barWidth / 100.0);
    m_bars->setData(keys, values, !Ordered());
}

// ------------------------------------------------------------------ SeriesChart

SeriesChart::SeriesChart(QWidget *parent) : QCustomPlot(parent)
{
    // Each replot of the widget passes here first, so the edits made since the last one are copied
    // together.
    connect(this, &QCustomPlot::beforeReplot, this, [this] { PrepareDraw(size()); });
    connect(this, &QCustomPlot::plottableClick, this,
            [this](QCPAbstractPlottable *plottable, int, QMouseEvent *event) {
                ChartSeries *series = SeriesOf(plottable);
                if (!series || !series->OnClickPointer)
                    return;
                // The data index that the signal brings is left unused: it counts the library's
                // entries, among them the gap entries of a LineSeries, while the handler expects
                // an index into the series' lists.
                const int index = series->PointAt(event->position());
                if (index >= 0)
                    series->OnClickPointer(index, event->button(), event->position().toPoint());
            });
    connect(this, &QCustomPlot::plottableDoubleClick, this,
            [this](QCPAbstractPlottable *plottable, int, QMouseEvent *event) {
                ChartSeries *series = SeriesOf(plottable);
                if (!series || !series->OnDblClick)
                    return;
                const int index = series->PointAt(event->position());
                if (index >= 0)
                    series->OnDblClick(index, event->button(), event->position().toPoint());
            });
    // Without tracking, Qt sends move events only while a button is held down, and hovering would
    // go unnoticed.
    setMouseTracking(true);
}

SeriesChart::~SeriesChart()
{
    // The chart owns its series: the ones still listed are freed here, last first, while the plottables
    // still exist. Owners of series see Destroying() and leave theirs to this loop.
    m_destroying = true;
    while (!m_series.empty()) {
        ChartSeries *series = m_series.back();
        delete series;
        // The destructor normally takes the series off the list through Unregister. If it did not,
        // the pointer is removed here, since the loop would otherwise delete it again. Only the
        // address is compared.
        if (!m_series.empty() && m_series.back() == series)
            m_series.pop_back();
    }
}

int SeriesChart::IndexOf(const ChartSeries *series) const
{
    const auto it = std::find(m_series.begin(), m_series.end(), series);
    return it == m_series.end() ? -1 : static_cast<int>(it - m_series.begin());
}

void SeriesChart::ExchangeSeries(int a, int b)
{
    // Bad indexes and an exchange of a series with itself are ignored.
    if (a < 0 || b < 0 || a >= SeriesCount() || b >= SeriesCount() || a == b)
        return;
    std::swap(m_series[a], m_series[b]);
    RestackPlottables();
}

// For a list A, B, C the result is that C is drawn last, on top. TrackHover walks the list from
// its end to match.
void SeriesChart::RestackPlottables()
{
    // Within a layer the chart library draws in the order of its children; putting each plottable back
    // on its layer appends it, so walking the list rebuilds the drawing order.
    for (ChartSeries *series : m_series) {
        QCPAbstractPlottable *p = series->Plottable();
        QCPLayer *layer = p->layer();
        if (!layer)
            continue;
        p->setLayer(QStringLiteral("background"));
        p->setLayer(layer);
    }
}

void SeriesChart::Register(ChartSeries *series)
{
    m_series.push_back(series);
}

void SeriesChart::Unregister(ChartSeries *series)
{
    const int index = IndexOf(series);
    if (index >= 0)
        m_series.erase(m_series.begin() + index);
    // Forgets the hover without calling OnMouseLeave, as the series is being destroyed; a pointer
    // left here would be used by the next LeaveHover.
    if (m_hoverSeries == series) {
        m_hoverSeries = nullptr;
        m_hoverIndex = -1;
    }
    SeriesRemoved(series);
    // removePlottable also deletes the plottable. While the chart itself is being destroyed this
    // is left to the base class, which frees all its plottables.
    if (!m_destroying && series->Plottable())
        removePlottable(series->Plottable());
}

ChartSeries *SeriesChart::SeriesOf(QCPAbstractPlottable *plottable) const
{
    for (ChartSeries *series : m_series)
        if (series->Plottable() == plottable)
            return series;
    // A plottable added to the chart directly belongs to no series, and the click handlers ignore
    // it.
    return nullptr;
}

void SeriesChart::SyncSeries()
{
    for (ChartSeries *series : m_series)
        series->Sync();
}

void SeriesChart::Render(QPainter &painter, int width, int height)
{
    // toPainter draws without the beforeReplot signal, so the sync has to be started by hand, here
    // as in RenderImage.
    PrepareDraw(QSize(width, height));
    QCPPainter qcpPainter;
    // toPainter needs a QCPPainter; draw into a picture and replay it on the caller's painter.
    QPicture picture;
    qcpPainter.begin(&picture);
    toPainter(&qcpPainter, width, height);
    // The recording must be ended before the picture can be replayed.
    qcpPainter.end();
    painter.drawPicture(0, 0, picture);
}

void SeriesChart::PrepareDraw(QSize)
{
    SyncSeries();
}

QImage SeriesChart::RenderImage(int width, int height)
{
    PrepareDraw(QSize(width, height));
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn on it.
    image.fill(Qt::white);
    QCPPainter painter(&image);
    toPainter(&painter, width, height);
    // Ended before the return, so that no painter is still active on the image when it is handed
    // over.
    painter.end();
    return image;
}

void SeriesChart::mouseMoveEvent(QMouseEvent *event)
{
    // Enter and leave come after the chart's mouseMove signal: the tools and handlers on the signal act
    // first, and what the series' handlers show stands until the next movement.
    QCustomPlot::mouseMoveEvent(event);
    TrackHover(event->position());
}

// Turns a mouse position into enter and leave calls. Moving from point 3 to point 4 of one series
// gives a leave and then an enter with 4; moving within one point gives neither.
void SeriesChart::TrackHover(QPointF pos)
{
    ChartSeries *found = nullptr;
    int index = -1;
    for (auto it = m_series.rbegin(); it != m_series.rend() && !found; ++it) {
        // Inactive series and those with neither a hover handler nor a cursor of their own are
        // passed over, so they do not block a series drawn beneath them.
        if (!(*it)->Active() ||
            (!(*it)->OnMouseEnter && !(*it)->OnMouseLeave && (*it)->Cursor() == Qt::ArrowCursor))
            continue;
        index = (*it)->PointAt(pos);
        if (index >= 0)
            found = *it;
    }
    if (found == m_hoverSeries && index == m_hoverIndex)
        return;
    // The old hover ends before the new one begins; in the other order, unsetCursor and the hiding
    // of the old tip would undo what the new point has just set.
    LeaveHover();
    m_hoverSeries = found;
    m_hoverIndex = index;
    if (found && found->Cursor() != Qt::ArrowCursor)
        setCursor(found->Cursor());
    if (found && found->OnMouseEnter)
        found->OnMouseEnter(index);
}

void SeriesChart::LeaveHover()
{
    ChartSeries *left = m_hoverSeries;
    // The state is cleared before the handler runs, so a handler that leads back here finds no
    // hover and is not called twice.
    m_hoverSeries = nullptr;
    m_hoverIndex = -1;
    if (!left)
        return;
    if (left->Cursor() != Qt::ArrowCursor)
        unsetCursor();
    if (left->OnMouseLeave)
        left->OnMouseLeave();
}

void SeriesChart::leaveEvent(QEvent *event)
{
    QCustomPlot::leaveEvent(event);
    // Once the pointer is outside, no further move events come, so a tip or cursor would otherwise
    // stay.
    LeaveHover();
}

} // namespace platform
