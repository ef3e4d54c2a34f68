// The main window as the program builds it, with its real pages: selecting a dive or a simulation in the
// logbook tree shows its page and draws it in the profile chart.
#include "ShellFixture.h"

#include "DataAwareModel.h"
#include "FraDBTree.h"
#include "FraLogs.h"
#include "LogbookFixture.h"
#include "PageFrames.h"
#include "TfraDiveChart.h"
#include "TreeFrameBase.h"
#include "datastore/TNembo9Data.h"

#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

namespace
{

class ProgramWindowTest : public ShellFixture
{
protected:
    ProgramWindowTest() { TfrmMain::FrameInstaller = InstallPageFrames; }
    ~ProgramWindowTest() override
    {
        FreeForms();
        TfrmMain::FrameInstaller = nullptr;
    }
    TTreeList &Tree() { return *window->fraLogs1->LogbookTree->GetTreeList(); }
    void Select(int itemId)
    {
        window->fraLogs1->LogbookTree->GetTreeList()->selectionModel()->setCurrentIndex(
            window->fraLogs1->LogbookTree->Model()->IndexOfKey(itemId),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !window->fraLogs1->LogbookTree->SelectionTimer().isActive(); }));
        QCoreApplication::processEvents();
    }
};

TEST_F(ProgramWindowTest, SelectingADiveOrASimulationShowsItsPageAndDrawsItInTheChart)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    TNembo9Data &db = *window->DataModule;
    const int dive =
        logbook::AddItem(db, ikDiveLog, QStringLiteral("Blue Hole"), db.NewUserAllDivesFolderId, user,
                         {{"ICONID", 3},
                          {"STARTTIME", 45000.4},
                          {"DISTANCE", 2400},
                          {"D_CUSTOM9", 31.2},
                          {"D_CUSTOM10", 18.0},
                          {"I_CUSTOM4", 20}});
    const int plan = logbook::AddItem(db, ikSimulation, QStringLiteral("Plan 30 m"),
                                      db.NewUserAllDivesFolderId, user, {{"ICONID", 4}, {"I_CUSTOM4", 20}});
    for (int t = 0; t <= 2400; t += 20) {
        const double depth = t < 120 ? t / 4.0 : t > 2200 ? (2400 - t) / 6.0 : 30.0 + (t % 200) / 100.0;
        logbook::AddSample(db, dive, t, depth, 200000 - t * 50);
        logbook::AddSample(db, plan, t, depth * 0.9, 200000 - t * 40);
    }
    for (const char *key : {"State", "Width", "Height"})
        Ini().WriteInteger("FormSize", key,
                           QLatin1String(key) == "State"   ? 0
                           : QLatin1String(key) == "Width" ? 1200
                                                           : 820);
    WhenLoginShown([user](TfrmLogin &dialog) { LogIn(dialog, user, QStringLiteral("reef")); });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->FirstActivation; }));
    Tree().expandAll();

    Select(dive);
    EXPECT_EQ(window->lblBottomTitle->text(), QStringLiteral("Dive log: Blue Hole"));
    EXPECT_EQ(window->ActivePage(), window->tabLogDetails1);
    ASSERT_EQ(window->fraDiveChart1->DrawnDives().size(), 1u);
    EXPECT_EQ(window->fraDiveChart1->DrawnDives().front().LogId, dive);
    EXPECT_TRUE(window->fraDiveChart1->isVisible());
    EXPECT_TRUE(
        window->grab().save(QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath("program_window_dive.png")));

    Select(plan);
    EXPECT_EQ(window->lblBottomTitle->text(), QStringLiteral("Simulation"));
    EXPECT_EQ(window->ActivePage(), window->tabSimuDetails1);
    ASSERT_EQ(window->fraDiveChart1->DrawnDives().size(), 1u);
    EXPECT_EQ(window->fraDiveChart1->DrawnDives().front().LogId, plan);
    EXPECT_TRUE(
        window->grab().save(QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath("program_window_plan.png")));

    Select(db.NewUserAllDivesFolderId);
    EXPECT_EQ(window->lblBottomTitle->text(), QStringLiteral("All dives"));
    EXPECT_EQ(window->ActivePage(), window->tabLogList);
    EXPECT_TRUE(
        window->grab().save(QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath("program_window_list.png")));
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
}

} // namespace
