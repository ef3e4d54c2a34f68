// The series charts' mouse tools and the point-level additions they rely on: the cursor line, the
// nearest-point marker, the point drag, labelled picture marks, series cursors and the area's fill as a
// hover target, driven by mouse events at pixels computed from axis values.
#include "platform/ChartTools.h"
#include "platform/SeriesChart.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace platform;

class ChartToolsTest : public testing::Test
{
protected:
    ChartToolsTest()
    {
        // Size and ranges come before the replot at the end, which lays out the axes. Until then
        // the conversion to pixels in At would use an old layout.
        chart.resize(300, 200);
        chart.xAxis->setRange(0, 10);
        chart.yAxis->setRange(0, 10);
        // Three points at the same height with 3 units between them, so a test can tell which one
        // is meant from x alone.
        line = new LineSeries(&chart);
        line->AddXY(2, 5);
        line->AddXY(5, 5);
        line->AddXY(8, 5);
        chart.replot();
    }
    // Goes through the axes, so the tests name places in axis values and do not depend on the
    // width of the chart's margins. Changing a range or its direction changes the pixels, so call
    // it after that.
    QPointF At(double x, double y) const
    {
        return {chart.xAxis->coordToPixel(x), chart.yAxis->coordToPixel(y)};
    }
    void Send(QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::NoButton,
              Qt::MouseButtons held = Qt::NoButton)
    {
        // sendEvent returns after the chart has handled the event, so a test can check the result
        // on the next line.
        QMouseEvent event(type, pos, chart.mapToGlobal(pos), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &event);
    }
    void Move(QPointF pos, Qt::MouseButtons held = Qt::NoButton)
    {
        // A move has no button of its own; a drag is told by the buttons held.
        Send(QEvent::MouseMove, pos, Qt::NoButton, held);
    }
    void Press(QPointF pos) { Send(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton); }
    // By Qt's convention the button being released is no longer among those held, while the one
    // being pressed already is.
    void Release(QPointF pos) { Send(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton); }

    SeriesChart chart;
    LineSeries *line;
};

TEST_F(ChartToolsTest, TheCursorLineFollowsTheMouseWhileActiveAndReportsMovesByCode)
{
    auto *cursor = new ChartCursorLine(&chart, line);
    std::vector<std::pair<double, double>> seen;
    cursor->OnChange = [&](double x, double y) { seen.emplace_back(x, y); };
    Move(At(4, 6));
    ASSERT_EQ(seen.size(), 1u);
    // The value comes back from a pixel. With at most 30 pixels to a unit across and 20 down, half
    // a pixel is about 0.02 to 0.03, which the tolerance of 0.05 allows for.
    EXPECT_NEAR(seen[0].first, 4, 0.05);
    EXPECT_NEAR(seen[0].second, 6, 0.05);
    EXPECT_NEAR(cursor->XValue(), 4, 0.05);

    cursor->SetActive(false);
    Move(At(7, 2));
    EXPECT_EQ(seen.size(), 1u) << "an inactive cursor stands still";
    cursor->SetActive(true);
    // Active again but not following: either setting alone is enough to hold the line still.
    cursor->SetFollowMouse(false);
    Move(At(7, 2));
    EXPECT_EQ(seen.size(), 1u);

    // A call from code works without following the mouse and reports like a move does. The x of -1
    // lies outside the axis range and is kept as it is.
    cursor->SetXY(-1, 3);
    ASSERT_EQ(seen.size(), 2u);
    // Compared exactly, because no pixel conversion is involved.
    EXPECT_EQ(seen[1], std::make_pair(-1.0, 3.0));
    EXPECT_EQ(cursor->XValue(), -1);
    EXPECT_EQ(cursor->YValue(), 3);
}

TEST_F(ChartToolsTest, TheNearestMarkerTakesTheClosestPointAtAnyDistance)
{
    auto *nearest = new ChartNearestMarker(&chart, line);
    std::vector<int> changes;
    nearest->OnChange = [&](int index) { changes.push_back(index); };
    // No point is marked until the mouse has moved.
    EXPECT_EQ(nearest->Point(), -1);
    // All points have y = 5, so the border between the first two is x = 3.5: 3.4 takes point 0 and
    // 3.6 point 1, even 4 units above the line.
    const struct {
        double x, y;
        int point;
    } cases[] = {{0, 0, 0}, {3.4, 9, 0}, {3.6, 9, 1}, {9.9, 0.1, 2}, {5.1, 5, 1}};
    for (const auto &c : cases) {
        Move(At(c.x, c.y));
        EXPECT_EQ(nearest->Point(), c.point) << c.x << "," << c.y;
    }
    // The moves give 0, 0, 1, 2, 1; the second 0 changes nothing and is not reported.
    EXPECT_EQ(changes, (std::vector<int>{0, 1, 2, 1})) << "a change is reported once";
    // The series has three points, so index 7 is out of range and clears the marker.
    nearest->SetPoint(7);
    EXPECT_EQ(nearest->Point(), -1);
    // With no points left, the move must give -1 and not an old index.
    line->Clear();
    Move(At(5, 5));
    EXPECT_EQ(nearest->Point(), -1);
}

TEST_F(ChartToolsTest, TheDragToolMovesThePressedPointBothWaysUntilTheRelease)
{
    auto *drag = new ChartDragPoint(&chart, line);
    std::vector<int> reports;
    drag->OnDragPoint = [&](int index) { reports.push_back(index); };
    // Pressed within a few pixels of the middle point, dragged right and down, then back left and up.
    Press(At(5, 5) + QPointF(2, 1));
    // The press alone takes hold of the point; it does not move it or report anything, as the
    // count of two below shows.
    EXPECT_EQ(drag->Dragging(), 1);
    Move(At(9, 8), Qt::LeftButton);
    // The point goes to the mouse itself. The 2 pixels by which the press missed it are at least
    // 0.066 units, so keeping that offset would fail here.
    EXPECT_NEAR(line->XValue(1), 9, 0.05);
    EXPECT_NEAR(line->YValue(1), 8, 0.05);
    // Goes left past point 0 at x = 2. Sorting the points by x during the drag would change the
    // index that the tool holds.
    Move(At(1, 1), Qt::LeftButton);
    EXPECT_NEAR(line->XValue(1), 1, 0.05);
    EXPECT_NEAR(line->YValue(1), 1, 0.05);
    // One report for each move.
    EXPECT_EQ(reports, (std::vector<int>{1, 1}));
    EXPECT_EQ(line->Count(), 3) << "the point keeps its index while dragged";
    chart.replot(); // out of x order while dragged: still drawn
    Release(At(1, 1));
    EXPECT_EQ(drag->Dragging(), -1);
    // After the release a move leaves the point alone.
    Move(At(6, 6), Qt::NoButton);
    EXPECT_EQ(reports.size(), 2u);

    // A press on an empty place, with the right button or on an inactive tool drags nothing.
    Press(At(5, 9));
    // The nearest points are units away, too far for the press to take hold, so this move has
    // nothing to drag.
    Move(At(6, 9), Qt::LeftButton);
    Release(At(6, 9));
    // Right on point 0, so that only the button can be the reason why nothing moves.
    Send(QEvent::MouseButtonPress, At(2, 5), Qt::RightButton, Qt::RightButton);
    Move(At(3, 3), Qt::RightButton);
    Send(QEvent::MouseButtonRelease, At(3, 3), Qt::RightButton, Qt::NoButton);
    // The left press that follows is right on point 2, so only the inactive tool explains the
    // result.
    drag->SetActive(false);
    Press(At(8, 5));
    Move(At(9, 9), Qt::LeftButton);
    Release(At(9, 9));
    EXPECT_EQ(reports.size(), 2u);
    // Exact values: points that were never dragged have not been through a pixel conversion.
    EXPECT_EQ(line->XValue(0), 2);
    EXPECT_EQ(line->XValue(2), 8);
}

TEST_F(ChartToolsTest, ToolsMadeFirstActBeforeLaterHandlersAndTheSeriesEnterEvents)
{
    std::vector<std::string> order;
    line->OnMouseEnter = [&](int) { order.push_back("enter"); };
    auto *cursor = new ChartCursorLine(&chart, line);
    cursor->OnChange = [&](double, double) { order.push_back("cursor"); };
    // Connected after the tool was made. Qt calls slots in the order of their connection, so the
    // tool has already acted when this handler runs and the handler can read its new state.
    QObject::connect(&chart, &QCustomPlot::mouseMove, [&](QMouseEvent *) { order.push_back("handler"); });
    Move(At(5, 5));
    // The enter handler was set first of all and still comes last, so its place does not depend on
    // when it was set.
    EXPECT_EQ(order, (std::vector<std::string>{"cursor", "handler", "enter"}));
}

TEST_F(ChartToolsTest, ASeriesCursorShowsOverItsPointsAndTheChartsComesBack)
{
    line->SetCursor(Qt::PointingHandCursor);
    Move(At(5, 5));
    EXPECT_EQ(chart.cursor().shape(), Qt::PointingHandCursor);
    // Four units above the point, which is out of reach, so the series gives the cursor back.
    Move(At(5, 9));
    EXPECT_EQ(chart.cursor().shape(), Qt::ArrowCursor);
    // An inactive series no longer answers, not even right on its point.
    line->SetActive(false);
    Move(At(5, 5));
    EXPECT_EQ(chart.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ChartToolsTest, AnAreaWithAClickableFillAnswersInsideItsFillOnly)
{
    auto *area = new AreaSeries(&chart);
    area->AddXY(0, 0);
    area->AddXY(4, 8);
    area->AddXY(10, 8);
    chart.replot();
    // The fill answers with the point nearest in x. At x = 1.5 the curve is at 3, so y = 2 is
    // inside and 0 is nearer than 4: point 0. At x = 2 the curve is at 4, so y = 5 is outside. x =
    // 7 is midway between the last two points and the later one is expected. x = 11 is past the
    // end of the area.
    const struct {
        double x, y;
        int fill, plain;
    } cases[] = {
        {1.5, 2, 0, -1},               // under the rising edge (curve at 3), nearer the first point
        {3, 3, 1, -1},                 // nearer the second
        {2, 5, -1, -1},                // above the curve
        {7, 7.5, 2, -1}, {4, 8, 1, 1}, // on a point: the point either way
        {11, 1, -1, -1},
    };
    for (const auto &c : cases) {
        // Switched for each case on the same series, so the setting has to take effect without a
        // replot.
        area->SetClickableFill(false);
        EXPECT_EQ(area->PointAt(At(c.x, c.y)), c.plain) << c.x << "," << c.y;
        area->SetClickableFill(true);
        EXPECT_EQ(area->PointAt(At(c.x, c.y)), c.fill) << c.x << "," << c.y;
    }
}

TEST_F(ChartToolsTest, PictureMarksShowTheirLabelsInBoxesAboveThePicture)
{
    auto *marks = new PicturePointSeries(&chart);
    marks->SetOrdered(false);
    // Centred on its point, a picture of 16 pixels reaches 8 above it, the 8 in the box position
    // below.
    QPixmap picture(16, 16);
    picture.fill(Qt::darkGreen);
    marks->OnGetImage = [picture](int) { return picture; };
    marks->AddXY(3, 3, QStringLiteral("50%"));
    marks->AddXY(7, 3, QString());
    EXPECT_TRUE(marks->LabelRect(0).isEmpty()) << "labels hidden by default";

    MarkLabelStyle style;
    style.visible = true;
    style.font.setBold(true);
    style.box = Qt::white;
    style.transparency = 50;
    style.rounded = true;
    style.calloutLength = 12;
    marks->SetMarkLabels(style);
    chart.yAxis->setRangeReversed(true); // depth-like: the box still stands above the mark on screen
    chart.replot();
    // Taken after the axis was reversed and replotted; an earlier pixel position would be wrong.
    const QPointF at = At(3, 3);
    const QRectF box = marks->LabelRect(0);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.center().x(), at.x(), 0.5);
    // Screen y grows downwards: the box ends half a picture and the callout's 12 pixels above the
    // point.
    EXPECT_NEAR(box.bottom(), at.y() - 8 - 12, 0.5);
    EXPECT_TRUE(marks->LabelRect(1).isEmpty()) << "an empty label shows no box";

    // Drawn: the half-transparent white box over the chart's white background stays white; the
    // callout between box and picture is dark.
    const QImage image = chart.RenderImage(chart.viewport().width(), chart.viewport().height());
    // Rendered at the viewport's size, so the box's chart pixels can be used on the image. Three
    // pixels in is past the edge of the box.
    const QColor corner = image.pixelColor(box.left() + 3, box.top() + 3);
    EXPECT_GT(corner.lightness(), 230);
    int darkest = 255;
    // Takes the darkest of three columns, as the thin line may fall on either side of the middle.
    // Four pixels below the box is well within the callout's 12.
    for (int x = static_cast<int>(at.x()) - 1; x <= static_cast<int>(at.x()) + 1; ++x)
        darkest = std::min(darkest, image.pixelColor(x, static_cast<int>(box.bottom() + 4)).lightness());
    EXPECT_LT(darkest, 100);

    // The label handler decides what shows: an emptied text hides the box.
    marks->OnGetMarkText = [](int, QString &text) { text.clear(); };
    EXPECT_TRUE(marks->LabelRect(0).isEmpty());
    EXPECT_EQ(marks->MarkText(0), QString());
    // The handler changes only the text that is shown; the label stored with the point stays.
    EXPECT_EQ(marks->Label(0), QStringLiteral("50%"));
}

TEST_F(ChartToolsTest, AMarksTipShowsTheTextOfThePointUnderTheMouse)
{
    QString tip;
    // The series goes on writing to the caller's string, so it has to live as long as mouse events
    // arrive.
    line->ShowTips([this](int index) { return QStringLiteral("point %1").arg(index); }, tip);
    Move(At(8, 5));
    EXPECT_EQ(tip, QStringLiteral("point 2"));
    // Leaving the point empties the text, so an old tip does not linger.
    Move(At(8, 9));
    EXPECT_TRUE(tip.isEmpty());
}

} // namespace
