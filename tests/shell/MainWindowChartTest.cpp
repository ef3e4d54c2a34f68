// The profile chart in the main window: it fills the chart's panel, its depth button goes through the
// window, the [Chart] switches come from the INI file at the first show and go back at close, and a dive
// drawn through DrawLogs shows in the window's screenshot.
#include "ShellFixture.h"

#include "LogbookFixture.h"
#include "TfraDiveChart.h"
#include "datastore/TNembo9Data.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace
{

class MainWindowChartTest : public ShellFixture
{
protected:
    void ShowAndLogIn(int userId, const QString &password)
    {
        WhenLoginShown([userId, password](TfrmLogin &dialog) { LogIn(dialog, userId, password); });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->FirstActivation; }));
    }
};

TEST_F(MainWindowChartTest, TheChartSwitchesAreReadAtTheFirstShowAndWrittenAtClose)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    {
        TIniFile ini = Ini();
        ini.WriteBool("Chart", "ShowAir", false);
        ini.WriteBool("Chart", "ShowDC", false);
        ini.WriteBool("FormSize", "State", 0);
    }
    ShowAndLogIn(user, QStringLiteral("reef"));
    TfraDiveChart *chart = window->fraDiveChart1;
    EXPECT_FALSE(chart->btnShowAir->isChecked());
    EXPECT_FALSE(chart->btnShowDC->isChecked());
    EXPECT_TRUE(chart->btnShowTemp->isChecked());
    EXPECT_TRUE(chart->panDCDisplay->isHidden());
    EXPECT_EQ(chart->DataModule, window->DataModule.get());
    // Through the window's handler: the depth area goes with the button.
    chart->btnShowDepth->click();
    EXPECT_FALSE(chart->btnShowDepth->isChecked());
    chart->btnShowAir->setChecked(true);
    CloseAndFree();
    EXPECT_FALSE(Ini().ReadBool("Chart", "ShowDepth", true));
    EXPECT_TRUE(Ini().ReadBool("Chart", "ShowAir", false));
    EXPECT_FALSE(Ini().ReadBool("Chart", "ShowDC", true));
    EXPECT_TRUE(Ini().ReadBool("Chart", "ShowBookmarks", false));
}

TEST_F(MainWindowChartTest, ADiveDrawnThroughDrawLogsShowsInTheWindow)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    TNembo9Data &db = *window->DataModule;
    const int log =
        logbook::AddItem(db, ikDiveLog, QStringLiteral("Blue Hole"), db.NewUserAllDivesFolderId, user,
                         {{QStringLiteral("ICONID"), 3},
                          {QStringLiteral("STARTTIME"), 45000},
                          {QStringLiteral("I_CUSTOM4"), 20},
                          {QStringLiteral("I_CUSTOM13"), 27},
                          {QStringLiteral("I_CUSTOM14"), 22},
                          {QStringLiteral("I_CUSTOM15"), 24},
                          {QStringLiteral("B_CUSTOM1"), 1},
                          {QStringLiteral("T_CUSTOM1"), QStringLiteral("Nembo9")}});
    for (int t = 0; t <= 2400; t += 20) {
        const double depth = t < 300    ? t / 10.0
                             : t < 1500 ? 30 - (t - 300) / 80.0
                                        : std::max(0.0, 15 - (t - 1500) / 60.0);
        logbook::InsertRow(db, QStringLiteral("TRACKPOINTS"),
                           {{QStringLiteral("LOGID"), log},
                            {QStringLiteral("SAMPLETIME"), t},
                            {QStringLiteral("ALTITUDE"), depth},
                            {QStringLiteral("TEMPERATURE"), 26 - depth / 6},
                            {QStringLiteral("D_CUSTOM2"), 14 + (t % 120) / 40.0},
                            {QStringLiteral("D_CUSTOM3"), 210000 - t * 50.0}},
                           QStringLiteral("TRACKPOINTID"));
    }
    logbook::AddBookmark(db, log, user, 150, QStringLiteral("Turtle"), 900);
    {
        TIniFile ini = Ini();
        ini.WriteInteger("FormSize", "State", 0);
        ini.WriteInteger("FormSize", "Width", 1200);
        ini.WriteInteger("FormSize", "Height", 800);
        ini.WriteInteger("FormSize", "PanelBottomHeight", 220);
    }
    ShowAndLogIn(user, QStringLiteral("reef"));
    TfraDiveChart *chart = window->fraDiveChart1;
    chart->ItemType = ikDiveLog;
    chart->DrawLogs({QString::number(log)}, {QStringLiteral("Blue Hole")});
    chart->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->geometry(), window->Panel1->rect());
    ASSERT_EQ(chart->DrawnDives().size(), 1u);
    EXPECT_EQ(chart->DrawnDives().front().Dive->Count(), 121 + 2);
    const QImage shot = window->grab().toImage();
    const QString file =
        QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath(QStringLiteral("main_window_chart.png"));
    ASSERT_TRUE(shot.save(file)) << file.toStdString();
    // The depth area's fill shows inside the chart's panel.
    const double ratio = shot.devicePixelRatio();
    const QRect band = chart->ChartDiveLog->Axis(TfraDiveChart::DepthAxis).Band()->rect();
    const QPoint inArea =
        chart->ChartDiveLog->mapTo(window.get(), QPoint(band.center().x(), band.top() + band.height() / 8));
    const QColor fill = shot.pixelColor(inArea * ratio);
    EXPECT_GT(fill.blue(), 240);
    EXPECT_LT(fill.red(), 170);
}

} // namespace
