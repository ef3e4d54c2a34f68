// The chart-series layer: value lists in x order or load order, points without a line to them, the
// drawing order of the series list, bars side by side without stacking, and drawing into a painter.
#include "platform/SeriesChart.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace
{

using namespace platform;

// Drives the chart and its series from outside: a series joins the chart's list through its
// constructor, takes points from AddXY, and is then judged by its values, by rendered pixels, by
// PointAt or by its mouse callbacks. Pixel positions come from the series' Plottable through
// coordsToPixels, so a test that looks at pixels first sets the widget size and the axis ranges,
// and renders at that same size; otherwise the looked-up pixel would not match the image. Series
// are declared after their chart, so C++ destroys them while the chart still exists.
TEST(SeriesChartTest, ValuesStayInAscendingXOrderUnlessTheSeriesKeepsLoadOrder)
{
    SeriesChart chart;
    LineSeries ordered(&chart);
    PicturePointSeries loadOrder(&chart);
    loadOrder.SetOrdered(false);
    // The x values arrive unsorted and hold 20 twice, so sorting has to keep both points. The 10
    // added first ends at index 1 in the ordered series and stays at index 0 in the other.
    for (double x : {10.0, 30.0, 20.0, 0.0, 20.0}) {
        ordered.AddXY(x, x * 2, QString::number(x));
        loadOrder.AddXY(x, x * 2);
    }
    const std::vector<double> sorted = {0, 10, 20, 20, 30};
    const std::vector<double> asLoaded = {10, 30, 20, 0, 20};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(ordered.XValue(i), sorted[i]);
        EXPECT_DOUBLE_EQ(ordered.YValue(i), sorted[i] * 2);
        EXPECT_DOUBLE_EQ(loadOrder.XValue(i), asLoaded[i]);
    }
    // The label was given with the first point added and has followed it to index 1, behind the
    // later 0.
    EXPECT_EQ(ordered.Label(1), QStringLiteral("10"));
    // Index 2 is the first of the two points at 20. Deleting the 10 at index 1 leaves 0, 20, 20,
    // 30, so the marked point is then found at index 1.
    ordered.SetNoLine(2, true);
    ordered.Delete(1);
    EXPECT_EQ(ordered.Count(), 4);
    EXPECT_TRUE(ordered.NoLine(1)); // the mark moves with its point
    ordered.SetYValue(1, 7);
    EXPECT_DOUBLE_EQ(ordered.YValue(1), 7);
    ordered.Clear();
    EXPECT_EQ(ordered.Count(), 0);
}

// Two opaque areas over the same place: what the list puts last is what is seen.
TEST(SeriesChartTest, ExchangingSeriesChangesWhatIsDrawnOnTop)
{
    SeriesChart chart;
    chart.resize(200, 150);
    chart.xAxis->setRange(0, 10);
    chart.yAxis->setRange(0, 10);
    // The order of construction is the order in the list: red has index 0 and blue index 1, so
    // blue is drawn later and covers red.
    AreaSeries red(&chart), blue(&chart);
    red.SetColor(Qt::red);
    blue.SetColor(Qt::blue);
    for (AreaSeries *s : {&red, &blue}) {
        s->AddXY(0, 8);
        s->AddXY(10, 8);
    }
    // Renders afresh on each call, so a changed order or a hidden series shows at once. The point
    // (5, 4) lies inside both areas, which reach up to 8.
    auto centre = [&] {
        const QImage image = chart.RenderImage(200, 150);
        return image.pixelColor(red.Plottable()->coordsToPixels(5, 4).toPoint());
    };
    EXPECT_EQ(centre(), QColor(Qt::blue));
    chart.ExchangeSeries(0, 1);
    EXPECT_EQ(chart.Series(1), &red);
    EXPECT_EQ(centre(), QColor(Qt::red));
    blue.SetActive(false);
    // Puts blue last again. If it were still drawn it would cover red, so seeing red proves that
    // the inactive series is left out, not merely covered.
    chart.ExchangeSeries(0, 1);
    EXPECT_EQ(centre(), QColor(Qt::red)); // a hidden series draws nothing
}

TEST(SeriesChartTest, ALinePointMarkedNoLineBreaksOnlyTheSegmentLeadingToIt)
{
    SeriesChart chart;
    chart.resize(300, 150);
    chart.xAxis->setRange(0, 30);
    chart.yAxis->setRange(0, 10);
    LineSeries line(&chart);
    line.SetColor(Qt::black);
    for (double x : {0.0, 10.0, 20.0, 30.0})
        line.AddXY(x, 5);
    // Index 2 is the point at x 20, so the segment from 10 to 20 goes and the one from 20 to 30
    // stays.
    line.SetNoLine(2, true);
    const QImage image = chart.RenderImage(300, 150);
    // Looks at three pixels one above the other, because rounding the position to whole pixels can
    // miss a thin line by one.
    auto inked = [&](double x) {
        const QPoint at = line.Plottable()->coordsToPixels(x, 5).toPoint();
        for (int dy = -1; dy <= 1; ++dy)
            if (image.pixelColor(at + QPoint(0, dy)).lightness() < 128)
                return true;
        return false;
    };
    EXPECT_TRUE(inked(5));
    EXPECT_FALSE(inked(15)); // to the marked point
    EXPECT_TRUE(inked(25));  // from it onwards
    // The mark affects the drawing alone; the point keeps its value.
    EXPECT_DOUBLE_EQ(line.YValue(2), 5);
}

TEST(SeriesChartTest, BarsStandSideBySideAndALaterSeriesCoversAnEarlierOne)
{
    SeriesChart chart;
    chart.resize(200, 200);
    chart.xAxis->setRange(-0.5, 1.5);
    chart.yAxis->setRange(0, 10);
    BarSeries low(&chart), high(&chart);
    low.SetColor(Qt::red);
    high.SetColor(Qt::green);
    for (BarSeries *b : {&low, &high}) {
        b->SetBarWidthPercent(80);
        b->SetOffsetPercent(5);
    }
    low.AddXY(0, 8);
    high.AddXY(0, 4);
    // A width of 80 percent gives a bar 0.8 wide, which centred on 0 would run from -0.4 to 0.4.
    // The offset of 5 percent moves it 0.05 to the left, to -0.45 and 0.35.
    const auto [left, right] = low.BarSpan(0);
    EXPECT_DOUBLE_EQ(left, -0.45);
    EXPECT_DOUBLE_EQ(right, 0.35);
    const QImage image = chart.RenderImage(200, 200);
    // Reads the colour in the column x = 0. Height 2 lies within both bars, 6 only within the red
    // one, and 9 above both.
    auto at = [&](double y) { return image.pixelColor(low.Plottable()->coordsToPixels(0, y).toPoint()); };
    EXPECT_EQ(at(2), QColor(Qt::green)); // not stacked: the later bar starts at 0 too
    EXPECT_EQ(at(6), QColor(Qt::red));
    EXPECT_NE(at(9), QColor(Qt::red));
    // PointAt takes a position in pixels and answers the index of the bar there, or -1 where there
    // is none, as above the bar's top at 8.
    EXPECT_EQ(low.PointAt(low.Plottable()->coordsToPixels(0, 6)), 0);
    EXPECT_EQ(low.PointAt(low.Plottable()->coordsToPixels(0, 9)), -1);
}

TEST(SeriesChartTest, DrawingIntoAPainterGivesWhatTheImageShows)
{
    SeriesChart chart;
    chart.resize(200, 150);
    chart.xAxis->setRange(0, 10);
    chart.yAxis->setRange(0, 10);
    AreaSeries area(&chart);
    area.SetColor(Qt::darkCyan);
    area.AddXY(0, 6);
    area.AddXY(10, 6);
    PicturePointSeries marks(&chart);
    // Load order keeps the point at x 5 at index 0, the index that gets the picture. Sorted by x,
    // the point at 3 would take index 0 and the picture with it.
    marks.SetOrdered(false);
    QPixmap picture(9, 9);
    picture.fill(Qt::magenta);
    // The lambda refers to the local picture, so picture has to live as long as the chart may
    // draw. An index without a picture answers a null pixmap.
    marks.OnGetImage = [&](int index) { return index == 0 ? picture : QPixmap(); };
    marks.AddXY(5, 7);
    marks.AddXY(3, 7); // no picture: nothing drawn
    const QImage direct = chart.RenderImage(200, 150);
    QImage painted(200, 150, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the comparison at (3, 7) looks at bare background,
    // so the image has to start out white.
    painted.fill(Qt::white);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&painted);
        chart.Render(painter, 200, 150);
    }
    for (const QPointF &p : {area.Plottable()->coordsToPixels(5, 3), marks.Plottable()->coordsToPixels(5, 7),
                             marks.Plottable()->coordsToPixels(3, 7)})
        EXPECT_EQ(painted.pixelColor(p.toPoint()), direct.pixelColor(p.toPoint())) << p.x() << "," << p.y();
    EXPECT_EQ(direct.pixelColor(marks.Plottable()->coordsToPixels(5, 7).toPoint()), QColor(Qt::magenta));
    EXPECT_EQ(direct.pixelColor(marks.Plottable()->coordsToPixels(3, 7).toPoint()), QColor(Qt::white));
    // The 9 by 9 picture reaches 4 pixels from its centre, so a position 3 right and 3 up still
    // hits it. A point without a picture cannot be hit, even at its own position.
    EXPECT_EQ(marks.PointAt(marks.Plottable()->coordsToPixels(5, 7) + QPointF(3, -3)), 0);
    EXPECT_EQ(marks.PointAt(marks.Plottable()->coordsToPixels(3, 7)), -1);
}

TEST(SeriesChartTest, PointEventsReportTheIndexTheButtonAndEnterAndLeave)
{
    SeriesChart chart;
    chart.resize(200, 150);
    chart.xAxis->setRange(0, 10);
    chart.yAxis->setRange(0, 10);
    LineSeries line(&chart);
    line.AddXY(2, 5);
    line.AddXY(8, 5);
    // No image is rendered in this test, so the replot lays out the plot area that coordsToPixels
    // relies on below.
    chart.replot();
    // The indices start at -1, which no point has, so a callback that never ran cannot pass for
    // one that reported a point.
    int clicked = -1, doubled = -1, entered = -1, left = 0;
    Qt::MouseButton button = Qt::NoButton;
    line.OnClickPointer = [&](int i, Qt::MouseButton b, QPoint) {
        clicked = i;
        button = b;
    };
    line.OnDblClick = [&](int i, Qt::MouseButton, QPoint) { doubled = i; };
    line.OnMouseEnter = [&](int i) { entered = i; };
    line.OnMouseLeave = [&] { ++left; };
    const QPointF at = line.Plottable()->coordsToPixels(8, 5);
    // sendEvent delivers the event before it returns, so results can be checked right after it.
    // The held buttons are the state after the event: a press includes its own button, a release
    // no longer does.
    auto send = [&](QEvent::Type type, QPointF pos, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent event(type, pos, chart.mapToGlobal(pos), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &event);
    };
    send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(entered, 1);
    send(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(button, Qt::RightButton);
    send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(doubled, 1);
    // The line is level at y 5, so 40 pixels left and 30 down is away from the point and from the
    // line itself.
    send(QEvent::MouseMove, QPointF(at.x() - 40, at.y() + 30), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(left, 1);
}

} // namespace
