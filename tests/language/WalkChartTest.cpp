// The chart frames in the logbook's pseudo-language: the dive chart with a drawn dive (its captions, axis
// titles, display, tissue bars and popup menu), the simulation details page on a simulation and the
// add-gas-change dialog show no text outside the pseudo-language and none cut, switched while they are
// open and made after the switch.
#include "PseudoLanguage.h"

#include "TfraDiveChart.h"
#include "TfraSimuDetails.h"
#include "TfrmAddGasChange.h"
#include "tests/chart/ChartSeriesFixture.h"
#include "tests/chart/SimulationItems.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace
{

QString Lines(const QStringList &problems)
{
    return problems.join(QLatin1Char('\n'));
}

// The chart's three windows on a logbook with a dive and a simulation, all shown.
struct ChartWindows {
    TfraDiveChart chart;
    QWidget pageWindow;
    TfraSimuDetails *page = new TfraSimuDetails(&pageWindow);
    TfrmAddGasChange gasChange{&chart, {1, 600, 18.5}};

    ChartWindows(TNembo9Data &db, int dive, int simulation)
    {
        chart.SetDB(&db);
        chart.resize(1000, 560);
        chart.show();
        chart.DrawLogs({QString::number(dive)}, {QStringLiteral("Reef")});
        chart.ChartDiveLog->replot();
        (new QVBoxLayout(&pageWindow))->addWidget(page);
        pageWindow.resize(640, 480);
        page->SetDB(&db);
        EXPECT_TRUE(db.LocateDataSetRecord(db.TreeSlot, QStringLiteral("ITEMID"), simulation, false, false));
        page->ReLoad();
        pageWindow.show();
        gasChange.show();
        QApplication::processEvents();
    }
    QStringList Problems()
    {
        QStringList problems;
        for (QWidget *window : std::initializer_list<QWidget *>{&chart, &pageWindow, &gasChange})
            problems << pseudolang::Problems(window);
        // The popup's entries as a right click on a gas change mark shows them.
        chart.mnuAddgaschange->setVisible(true);
        chart.DeleteBookmark->setVisible(true);
        problems << pseudolang::MenuProblems(chart.PopupMenuChart);
        return problems;
    }
};

class WalkChartTest : public ChartLogbookTest
{
protected:
    WalkChartTest()
    {
        std::vector<SampleRow> samples;
        for (int t = 0; t <= 1800; t += 20) {
            const double depth = t == 0 || t == 1800 ? 0.0 : t < 120 ? t / 6.0 : t > 1680 ? (1800 - t) / 6.0 : 20.0;
            samples.push_back({t, depth, 24.0 - depth / 4, 14.0, 200000 - t * 50.0});
        }
        m_dive = AddDive(QStringLiteral("Nembo9"), samples);
        m_simulation = simulations::AddSimulation(*m_db, m_user, QStringLiteral("Reef plan"), {});
        for (double depth : {3.0, 10.0, 20.0, 6.0})
            simulations::AddSample(*m_db, m_simulation, depth);
        EXPECT_NE(m_db->CreateItems(m_user.user), -1);
        logbook::OpenUserTree(*m_db, m_user.user);
    }
    ~WalkChartTest() override { pseudolang::SwitchBack(); }

    int m_dive = 0;
    int m_simulation = 0;
};

TEST_F(WalkChartTest, TheFramesFollowASwitchWhileOpen)
{
    ChartWindows windows(*m_db, m_dive, m_simulation);
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    const QStringList problems = windows.Problems();
    EXPECT_TRUE(problems.isEmpty()) << Lines(problems).toStdString();
    ASSERT_TRUE(windows.chart.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_chart_frame.png")));
    ASSERT_TRUE(windows.pageWindow.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_chart_simulation.png")));
}

TEST_F(WalkChartTest, TheFramesMadeAfterTheSwitch)
{
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    ChartWindows windows(*m_db, m_dive, m_simulation);
    const QStringList problems = windows.Problems();
    EXPECT_TRUE(problems.isEmpty()) << Lines(problems).toStdString();
}

} // namespace
