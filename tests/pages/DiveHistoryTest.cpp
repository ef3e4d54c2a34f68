// The dive history window on real logbooks: the day rows with their longest, deepest and cumulative
// values, the units, and the daily chart with its points, surface marks, axes and scroll bars.
#include "DiveHistory.h"

#include "DiveListFixture.h"
#include "SectionStrip.h"

#include "platform/ChartPoints.h"
#include "platform/SeriesChart.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>

namespace
{

// Drives a real TfrmDiveHistory on the fixture's logbook and reads back what it shows. A test
// writes dives with AddFreeDive, plus depth samples where the curve matters, then has LoadHistory
// fill the day rows for a gas mode or ShowDailyProfile draw one day, and compares cell texts,
// series points and axis ranges. The dives go in before the load. Tests that check for visible
// parts show the window first, because Qt reports the children of a hidden window as not visible.
class DiveHistoryTest : public LogbookPageTest
{
protected:
    // The base constructor has already built the logbook here. The window is a member of this
    // class, so it is destroyed before the base's m_data and its pointer stays valid throughout.
    DiveHistoryTest() { m_window.SetDB(m_data.get()); }

    // Returns the ITEMID, which AddSample needs. The interval is 1 instead of DiveRow's 20, so
    // that sample number and seconds on the chart's time axis agree.
    int AddFreeDive(const QDateTime &start, int seconds, double depth, double mean, int gas = 3,
                    bool ignored = false)
    {
        DiveRow dive;
        dive.name = QStringLiteral("Free %1").arg(++m_count);
        dive.start = start;
        dive.seconds = seconds;
        dive.maxDepth = depth;
        dive.meanDepth = mean;
        dive.gasMode = gas;
        dive.ignored = ignored;
        dive.interval = 1;
        return AddDive(dive);
    }
    // Reads the hidden columns too. topLevelItem gives null for a row that does not exist, so
    // callers assert the row count first.
    QStringList Row(int row) const
    {
        QStringList texts;
        QTreeWidgetItem *item = m_window.DayList()->topLevelItem(row);
        for (int c = 0; c < TfrmDiveHistory::ColumnCount; ++c)
            texts << item->text(c);
        return texts;
    }
    // Sends a genuine mouse click, so the list's own signals run. The window must be shown and
    // loaded before, or the row has no laid out rectangle to hit.
    void ClickRow(int row)
    {
        QTreeWidget *list = m_window.DayList();
        QTreeWidgetItem *item = list->topLevelItem(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }

    TfrmDiveHistory m_window;
    int m_count = 0;
};

TEST_F(DiveHistoryTest, ADiverWithoutFreeDivesGetsAnEmptyListAndNoChart)
{
    // Gas mode 0, while the list is loaded for mode 3: the logbook is not empty, but nothing in it
    // matches.
    AddFreeDive(At(2007, 5, 3), 600, 20, 10, 0);
    m_window.show();
    m_window.LoadHistory(3);
    EXPECT_EQ(m_window.DayList()->topLevelItemCount(), 0);
    EXPECT_FALSE(m_window.ChartPanel()->isVisible());
    // Asking for the profile without a day row must leave the panel closed.
    m_window.dxProfileClick();
    EXPECT_FALSE(m_window.ChartPanel()->isVisible());
    EXPECT_FALSE(m_window.PageControl()->isTabVisible(0));
    EXPECT_TRUE(m_window.PageControl()->isTabVisible(1));
    EXPECT_FALSE(m_window.PageControl()->isTabVisible(2));
    EXPECT_EQ(m_window.PageControl()->currentWidget()->property("tag").toInt(), 3);
}

TEST_F(DiveHistoryTest, ADayRowHoldsTheLongestAndTheDeepestDiveTheDaysTotalAndTheTimeSoFar)
{
    AddFreeDive(At(2007, 5, 2, 9), 100, 8.0, 4.0);
    // Three dives on 3 May: the longest is not the deepest; equal depths keep the earlier dive.
    AddFreeDive(At(2007, 5, 3, 9), 95, 12.5, 6.0);
    AddFreeDive(At(2007, 5, 3, 10), 130, 9.0, 5.0, 3, true); // ignored dives count
    AddFreeDive(At(2007, 5, 3, 11), 70, 12.5, 7.0);
    AddFreeDive(At(2007, 5, 3, 12), 50, 30.0, 15.0, 0); // another gas mode
    m_window.LoadHistory(3);
    ASSERT_EQ(m_window.DayList()->topLevelItemCount(), 2);
    // mid(0, 9) leaves out the year, month and day columns at the end, which the second row
    // checks.
    EXPECT_EQ(Row(0).mid(0, 9),
              (QStringList{QStringLiteral("02.05.2007"), QStringLiteral("8.0 m"), QStringLiteral("00:01:40"),
                           QStringLiteral("8.0 m"), QStringLiteral("00:01:40"), QStringLiteral("00:01:40"),
                           QStringLiteral("1"), QStringLiteral("4.0 m"), QStringLiteral("00:01:40")}));
    // The longest dive is 130 s at 9.0 m; 12.5 m occurs twice and the earlier dive's 95 s is
    // shown. The day's total is 95 + 130 + 70 = 295 s, or 00:04:55, and with the 100 s of the day
    // before 395 s, or 00:06:35. The 50 s dive in gas mode 0 enters none of these. The average of
    // the means 6, 5 and 7 is 6.0; weighted by duration it would be 5.8.
    EXPECT_EQ(Row(1),
              (QStringList{QStringLiteral("03.05.2007"), QStringLiteral("9.0 m"), QStringLiteral("00:02:10"),
                           QStringLiteral("12.5 m"), QStringLiteral("00:01:35"), QStringLiteral("00:04:55"),
                           QStringLiteral("3"), QStringLiteral("6.0 m"), QStringLiteral("00:06:35"),
                           QStringLiteral("2007"), QStringLiteral("5"), QStringLiteral("3")}));
    for (int c = TfrmDiveHistory::colYear; c < TfrmDiveHistory::ColumnCount; ++c)
        EXPECT_TRUE(m_window.DayList()->isColumnHidden(c));
}

TEST_F(DiveHistoryTest, CumulativeTimePassesADayWithoutStartingAgain)
{
    for (int day = 1; day <= 3; ++day)
        AddFreeDive(At(2007, 6, day), 10 * 3600, 5, 2);
    m_window.LoadHistory(3);
    ASSERT_EQ(m_window.DayList()->topLevelItemCount(), 3);
    // Three dives of ten hours make 30 hours. A time of day format would wrap at 24 and show
    // 06:00:00.
    EXPECT_EQ(Row(2)[TfrmDiveHistory::colCumulative], QStringLiteral("30:00:00"));
}

TEST_F(DiveHistoryTest, UnderFeetTheDepthsAreConvertedAndTheDailyAxisSaysSo)
{
    // Set before the load, since the cell texts are checked right after it: 10 m times 3.2808
    // gives 32.8 ft, and 5 m gives 16.4 ft.
    m_data->DepthUnit = 1;
    AddFreeDive(At(2007, 5, 3), 60, 10.0, 5.0);
    m_window.LoadHistory(3);
    ASSERT_EQ(m_window.DayList()->topLevelItemCount(), 1);
    EXPECT_EQ(Row(0)[TfrmDiveHistory::colDeepestDepth], QStringLiteral("32.8 ft"));
    EXPECT_EQ(Row(0)[TfrmDiveHistory::colAvgDepth], QStringLiteral("16.4 ft"));
    m_window.ShowDailyProfile(2007, 5, 3, 3);
    EXPECT_EQ(m_window.Chart()->yAxis->label(), QStringLiteral("DEPTH (ft)"));
}

TEST_F(DiveHistoryTest, ALanguageChangeKeepsTheShownDayInTheChartsTitleAndTheDepthUnitOnItsAxis)
{
    m_data->DepthUnit = 1;
    AddFreeDive(At(2007, 5, 3), 60, 10.0, 5.0);
    m_window.show();
    m_window.LoadHistory(3);
    m_window.ShowDailyProfile(2007, 5, 3, 3);
    const QString title = m_window.ChartTitle()->text();
    // Asserted first, so that the comparison after the event is known to be about a title that
    // carries the date.
    ASSERT_TRUE(title.endsWith(QStringLiteral(": 03.05.2007"))) << title.toStdString();
    // No translator is installed, so the texts themselves do not change; a retranslation that put
    // back the bare captions would lose the date and the unit. sendEvent delivers at once, with no
    // event loop needed.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&m_window, &change);
    EXPECT_EQ(m_window.ChartTitle()->text(), title);
    EXPECT_EQ(m_window.Chart()->yAxis->label(), QStringLiteral("DEPTH (ft)"));
    EXPECT_EQ(m_window.DayList()->topLevelItemCount(), 1) << "the rows stay";
}

TEST_F(DiveHistoryTest, TheDailyChartDrawsTheDaysDivesOneAfterTheOtherWithSurfaceMarks)
{
    const int first = AddFreeDive(At(2007, 5, 3, 9), 4, 6, 3);
    logbook::AddSample(*m_data, first, 1, 2.0);
    logbook::AddSample(*m_data, first, 2, 6.4);
    logbook::AddSample(*m_data, first, 3, 0.4);
    // A dive without samples: one point at depth 0 one interval on, with a surface mark.
    m_data->ExecQuery(QStringLiteral("UPDATE ITEMS SET I_CUSTOM4 = 20 WHERE ITEMID = ?"),
                      {AddFreeDive(At(2007, 5, 3, 10), 60, 0, 0)});
    const int third = AddFreeDive(At(2007, 5, 3, 11), 4, 11, 5);
    // Written in reverse, time 2 before time 1, yet the expected points run in order of time.
    logbook::AddSample(*m_data, third, 2, 11.2);
    logbook::AddSample(*m_data, third, 1, 3.0);
    // Were this 30 m dive let in, it would add points and push the depth axis past 16.
    AddFreeDive(At(2007, 5, 4, 9), 4, 30, 15); // another day

    m_window.ShowDailyProfile(2007, 5, 3, 3);
    platform::AreaSeries *profile = m_window.ProfileSeries();
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < profile->Count(); ++i)
        points.emplace_back(profile->XValue(i), profile->YValue(i));
    // Each dive's times continue from the last point before it. The first ends at 3, the dive
    // without samples lands at 3 + 20 = 23, and the third dive's samples at 1 and 2 become 24 and
    // 25.
    const std::vector<std::pair<double, double>> expected = {{0, 0},  {1, 2.0},  {2, 6.4},  {3, 0.4},
                                                             {23, 0}, {24, 3.0}, {25, 11.2}};
    EXPECT_EQ(points, expected);
    platform::PicturePointSeries *marks = m_window.SurfaceMarks();
    // The marks stand at 3, where the first dive ends at 0.4 m, and at 23. The third dive ends at
    // 11.2 m and gets none.
    ASSERT_EQ(marks->Count(), 2);
    EXPECT_EQ(marks->XValue(0), 3);
    EXPECT_EQ(marks->XValue(1), 23);
    // The mark is drawn at 0.5, although the profile's own point there is at depth 0.
    EXPECT_EQ(marks->YValue(1), 0.5);
    EXPECT_FALSE(marks->ImageOf(0).isNull());
    // The axes end at the last time and 5 below the deepest whole depth; the bars stand there too.
    EXPECT_EQ(m_window.Chart()->xAxis->range().upper, 25);
    // The deepest sample is 11.2 m, whole depth 11, and 11 + 5 = 16.
    EXPECT_EQ(m_window.Chart()->yAxis->range().upper, 16);
    // Reversed, so that depth grows downwards from the surface.
    EXPECT_TRUE(m_window.Chart()->yAxis->rangeReversed());
    EXPECT_EQ(m_window.HorizontalBar()->value(), 25);
    EXPECT_EQ(m_window.VerticalBar()->value(), 16);
    EXPECT_EQ(m_window.ChartTitle()->text(), QStringLiteral("Date: 03.05.2007"));
    EXPECT_EQ(m_window.Chart()->yAxis->label(), QStringLiteral("DEPTH (m)"));
}

TEST_F(DiveHistoryTest, TheScrollBarsSetTheAxesEndsAndTheBottomAxisCountsWholeMinutes)
{
    AddFreeDive(At(2007, 5, 3), 120, 10, 5);
    m_window.ShowDailyProfile(2007, 5, 3, 3);
    // Well past the dive's 120 s. A scroll bar clamps setValue to its maximum, so this also shows
    // that the bar's range reaches beyond the day's data.
    m_window.HorizontalBar()->setValue(900);
    m_window.VerticalBar()->setValue(40);
    EXPECT_EQ(m_window.Chart()->xAxis->range().upper, 900);
    EXPECT_EQ(m_window.Chart()->yAxis->range().upper, 40);
    struct Case {
        double seconds;
        const char *label;
    };
    // Minutes are cut, not rounded: 59.9 s is still 0, and 150 s, two and a half minutes, is 2.
    for (const Case &c : {Case{0, "0"}, Case{59.9, "0"}, Case{60, "1"}, Case{150, "2"}, Case{3600, "60"}})
        EXPECT_EQ(m_window.Chart1GetAxisLabel(m_window.Chart()->xAxis, c.seconds),
                  QString::fromLatin1(c.label));
    // Ticks stand at whole minutes.
    m_window.Chart()->xAxis->setRange(0, 900);
    // The replot follows setRange so that the ticks read next belong to the range 0 to 900.
    m_window.Chart()->replot();
    for (double tick : m_window.Chart()->xAxis->tickVector())
        EXPECT_EQ(std::fmod(tick, 60.0), 0.0) << tick;
}

TEST_F(DiveHistoryTest, ClickingADayShowsThatDaysFreeDivesWhateverModeTheListWasLoadedFor)
{
    const int free = AddFreeDive(At(2007, 5, 3, 9), 3, 7, 3);
    logbook::AddSample(*m_data, free, 1, 7.0);
    const int air = AddFreeDive(At(2007, 5, 3, 14), 3, 25, 12, 0);
    logbook::AddSample(*m_data, air, 1, 25.0);
    m_window.resize(900, 650);
    m_window.show();
    // Loaded for mode 0, so the row shows the air dive's 25.0 m, while the click below must still
    // draw the mode 3 dive.
    m_window.LoadHistory(0);
    ASSERT_EQ(m_window.DayList()->topLevelItemCount(), 1);
    EXPECT_EQ(Row(0)[TfrmDiveHistory::colDeepestDepth], QStringLiteral("25.0 m"));
    ClickRow(0);
    EXPECT_TRUE(m_window.ChartPanel()->isVisible());
    EXPECT_TRUE(m_window.Splitter()->isVisible());
    // The starting point at depth 0 and the single sample at 7 m.
    ASSERT_EQ(m_window.ProfileSeries()->Count(), 2);
    EXPECT_EQ(m_window.ProfileSeries()->YValue(1), 7.0) << "the free dive, not the air dive";
    m_window.HideDailyView()->click();
    EXPECT_FALSE(m_window.ChartPanel()->isVisible());
    EXPECT_FALSE(m_window.Splitter()->isVisible());
}

TEST_F(DiveHistoryTest, ScreenshotsOfTheWindowAndTheDailyChart)
{
    for (int day = 1; day <= 4; ++day)
        for (int n = 0; n < 3; ++n) {
            // Durations are 90, 110 and 130 s, and depths grow by 2 m a day and 1 m a dive. Row 1,
            // clicked below, is day 2 with dives to 12, 13 and 14 m.
            const int id = AddFreeDive(At(2007, 5, day, 9 + n), 90 + n * 20, 8 + day * 2 + n, 4 + day);
            for (int t = 1; t <= 90 + n * 20; ++t) {
                // Half a sine wave: down to the full depth at mid-dive and back to about 0 at the
                // last second.
                const double depth = (8 + day * 2 + n) * std::sin(3.14159 * t / (90 + n * 20));
                logbook::AddSample(*m_data, id, t, std::max(0.0, depth));
            }
        }
    m_window.resize(900, 650);
    m_window.show();
    m_window.LoadHistory(3);
    ClickRow(1);
    // Lets the layout and painting set off by the click finish before the window is grabbed.
    QApplication::processEvents();
    const QImage window = m_window.grab().toImage();
    ASSERT_TRUE(window.save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/dive_history_window.png")));
    const QImage chart = m_window.Chart()->RenderImage(700, 300);
    ASSERT_TRUE(chart.save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/dive_history_daily_chart.png")));
    int area = 0;
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x) {
            const QColor c = chart.pixelColor(x, y);
            // Counts pixels within 3 steps per channel of the fill colour, which tolerates slight
            // blending. The 2000 required are about 1% of a 700 by 300 image.
            area += std::abs(c.red() - 97) <= 3 && std::abs(c.green() - 160) <= 3 &&
                    std::abs(c.blue() - 223) <= 3;
        }
    EXPECT_GT(area, 2000) << "the profile's area is filled";
    // The bands stand over their two columns each.
    const QRect longest = m_window.Bands()->CellRect(TfrmDiveHistory::colLongestDepth);
    EXPECT_EQ(longest.width(), m_window.DayList()->columnWidth(TfrmDiveHistory::colLongestDepth) +
                                   m_window.DayList()->columnWidth(TfrmDiveHistory::colLongestTime));
}

TEST_F(DiveHistoryTest, TheFreeDiveHistoryCommandLoadsFreeDivesIntoTheResidentWindow)
{
    AddFreeDive(At(2007, 5, 3), 60, 10, 5);
    // The command works on this global window, so the test puts its own there, and clears it
    // afterwards because m_window dies with the fixture.
    frmDiveHistory = &m_window;
    // Queued beforehand because the command blocks while the window is open; the timer fires
    // inside that event loop, and accept() lets the call return.
    QTimer::singleShot(0, &m_window, [this] {
        EXPECT_EQ(m_window.DayList()->topLevelItemCount(), 1);
        m_window.accept();
    });
    ShowFreeDiveHistory(m_data.get(), nullptr);
    frmDiveHistory = nullptr;
    EXPECT_EQ(m_window.DB(), m_data.get());
}

} // namespace
