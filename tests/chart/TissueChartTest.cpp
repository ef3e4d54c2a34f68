// The tissue chart: its empty start and set-up, bars over one another without stacking, loads above the
// limit in red and above the axis cut off, and a saved render of a filled chart.
#include "TfraTissue.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace
{

// Fills the tissue chart with nine loads and checks it both by its series values and by the pixels
// of a grabbed image. Each test gets a newly built frame, shown by the constructor. Render has to
// run before chart positions are turned into pixels, because the layout and the axis ranges are
// settled only then.
class TissueChartTest : public ::testing::Test
{
protected:
    TissueChartTest() { m_frame.show(); }
    // Pending show and resize events are handled first, so that the replot uses the final size and
    // the grab shows the current state.
    QImage Render()
    {
        QApplication::processEvents();
        m_frame.chart_tissue->replot();
        return m_frame.grab().toImage();
    }
    // The pixel of a chart position in the frame's image.
    QPoint PixelOf(double x, double y)
    {
        // The plottable gives pixels within the chart widget, while the image is of the whole
        // frame, hence the second mapping.
        const QPointF at = m_frame.BarSeries1->Plottable()->coordsToPixels(x, y);
        return m_frame.chart_tissue->mapTo(&m_frame, at.toPoint());
    }
    TfraTissue m_frame;
};

TEST_F(TissueChartTest, StartsEmptyWithTheFourSeriesInOrder)
{
    EXPECT_EQ(m_frame.size(), QSize(220, 174));
    platform::SeriesChart &chart = *m_frame.chart_tissue;
    // Fatal on failure, since the loop below indexes four series.
    ASSERT_EQ(chart.SeriesCount(), 4);
    const platform::BarSeries *expected[] = {m_frame.BarSeries1, m_frame.BarSeries2, m_frame.Series1,
                                             m_frame.Series2};
    const char *titles[] = {"N100", "N", "H100", "H"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chart.Series(i), expected[i]);
        EXPECT_EQ(chart.Series(i)->Title(), QLatin1String(titles[i]));
        EXPECT_EQ(chart.Series(i)->Count(), 0);
    }
    EXPECT_EQ(m_frame.BarSeries1->Color(), QColor(Qt::red));
    EXPECT_EQ(m_frame.BarSeries2->Color(), QColor(129, 184, 88));
    EXPECT_EQ(m_frame.Series2->BarBrushColor(), QColor(Qt::white));
    EXPECT_EQ(m_frame.BarSeries1->BarWidthPercent(), 80);
    EXPECT_EQ(m_frame.Series1->OffsetPercent(), 77);
    EXPECT_FALSE(chart.legend->visible());
    Render();
    // The upper end depends on the plot's height, so only bounds are checked. With 4 pixels kept
    // free above 200, a plot 100 pixels high would end at 200 x 100 / 96 = 208.3.
    EXPECT_DOUBLE_EQ(chart.yAxis->range().lower, 0);
    EXPECT_GT(chart.yAxis->range().upper, 200);
    EXPECT_LT(chart.yAxis->range().upper, 210);
    // 200 stands 4 pixels below the top of the plot.
    EXPECT_NEAR(chart.yAxis->coordToPixel(200) - chart.axisRect()->top(), 4, 0.5);
}

TEST_F(TissueChartTest, ALoadAboveTheLimitShowsGreenUpTo100AndRedAbove)
{
    // BarSeries1 takes the full load in red and BarSeries2 the load capped at 100 in green. A load
    // of 150 gives 150 and 100, leaving red visible between them; 40 stays wholly green.
    m_frame.ShowTissues({150, 40, 250, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(m_frame.BarSeries1->Count(), 9);
    EXPECT_DOUBLE_EQ(m_frame.BarSeries1->YValue(0), 150);
    EXPECT_DOUBLE_EQ(m_frame.BarSeries2->YValue(0), 100);
    EXPECT_DOUBLE_EQ(m_frame.BarSeries2->YValue(1), 40);
    EXPECT_DOUBLE_EQ(m_frame.BarSeries1->YValue(2), 250); // the value stays, the drawing is cut
    EXPECT_EQ(m_frame.chart_tissue->xAxis->label(),
              QStringLiteral("Fast") + QString(28, QLatin1Char(' ')) + QStringLiteral("Slow"));
    const QImage image = Render();
    image.save(QStringLiteral("tissue_chart.png"));
    const QColor green(129, 184, 88);
    // Both bars cover height 50, so green here shows that BarSeries2 is drawn in front. If it were
    // stacked on the red bar, it would only begin at 150.
    EXPECT_EQ(image.pixelColor(PixelOf(0, 50)), green);
    EXPECT_EQ(image.pixelColor(PixelOf(0, 125)), QColor(Qt::red));
    // 250 %: red up to the top of the plot and no further.
    const QRect plot = m_frame.chart_tissue->axisRect()->rect();
    // Just under the 200 mark, so still inside the plot, whose axis ends below 210.
    const QPoint top = PixelOf(2, 199);
    EXPECT_EQ(image.pixelColor(top), QColor(Qt::red));
    const QPoint above = m_frame.chart_tissue->mapTo(&m_frame, QPoint(top.x(), plot.top() - 3));
    EXPECT_NE(image.pixelColor(above), QColor(Qt::red));
}

TEST_F(TissueChartTest, AGaugeDiveShowsNoBarsAndTheModesName)
{
    // Filled first, so that the zero counts below prove the bars were removed.
    m_frame.ShowTissues({150, 40, 250, 0, 0, 0, 0, 0, 0});
    m_frame.ShowNoTissues(QStringLiteral("Gauge"));
    EXPECT_EQ(m_frame.BarSeries1->Count(), 0);
    EXPECT_EQ(m_frame.BarSeries2->Count(), 0);
    EXPECT_EQ(m_frame.chart_tissue->xAxis->label(), QStringLiteral("Gauge"));
}

TEST_F(TissueChartTest, TheMarksTipShowsTheValueOfTheBarUnderTheMouse)
{
    m_frame.ShowTissues({150, 40, 80, 0, 0, 0, 0, 0, 0});
    Render();
    // Position 2 is the third bar, with load 80. The mouse is at height 60, inside the bar, so a
    // tip of 80 must come from the bar's value and not from the mouse position.
    const QPointF at = m_frame.BarSeries1->Plottable()->coordsToPixels(2, 60);
    QMouseEvent move(QEvent::MouseMove, at, m_frame.chart_tissue->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers the move before it returns, so the tip's text can be read straight away.
    QCoreApplication::sendEvent(m_frame.chart_tissue, &move);
    EXPECT_EQ(m_frame.ChartTool1Text(), QStringLiteral("80"));
}

} // namespace
