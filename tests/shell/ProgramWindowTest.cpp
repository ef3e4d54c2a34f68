// The main window as the program builds it, with its real pages: selecting a dive or a simulation in the
// logbook tree shows its page and draws it in the profile chart.
#include "ShellFixture.h"

#include "DataAwareEditors.h"
#include "DataAwareModel.h"
#include "FraDBTree.h"
#include "FraLogs.h"
#include "LogbookFixture.h"
#include "PageFrames.h"
#include "TfraDiveChart.h"
#include "TreeFrameBase.h"
#include "datastore/TNembo9Data.h"

#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>

namespace
{

// Drives the real main window from login to File > Exit. The tests build the forms, store a user
// and logbook items through the window's own data module, then call ShowLoggedIn, which logs in
// and opens the tree, and Select, which waits until the tree has dealt with the new selection.
// After that they read the title, the active page, the chart or an editor. The tests about stored
// values close the forms and build them again, so that the value comes from the database and not
// from an editor that still holds it.
class ProgramWindowTest : public ShellFixture
{
protected:
    // The installer is a static of TfrmMain, so it has to be set before CreateForms builds a
    // window that should get the real pages.
    ProgramWindowTest() { TfrmMain::FrameInstaller = InstallPageFrames; }
    ~ProgramWindowTest() override
    {
        // The forms go while the installer is still set; clearing the static afterwards keeps it
        // out of later tests in the same process. Tests that end with FreeForms come here with the
        // forms already gone.
        FreeForms();
        TfrmMain::FrameInstaller = nullptr;
    }
    TTreeList &Tree() { return *window->fraLogs1->LogbookTree->GetTreeList(); }
    // Logs the user (password "reef") in through the dialog, waits for the first activation and opens
    // the whole tree.
    void ShowLoggedIn(int user)
    {
        // Registered before show(), because the login comes up while the window is being activated
        // and the script must be ready to answer it.
        WhenLoginShown([user](TfrmLogin &dialog) { LogIn(dialog, user, QStringLiteral("reef")); });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // An active window is not enough: the tree may be opened once the first activation, login
        // included, has cleared this flag.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->FirstActivation; }));
        Tree().expandAll();
    }
    void Select(int itemId)
    {
        // The item is found by its database id, so the test doesn't depend on its place in the
        // tree.
        window->fraLogs1->LogbookTree->GetTreeList()->selectionModel()->setCurrentIndex(
            window->fraLogs1->LogbookTree->Model()->IndexOfKey(itemId),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The tree reacts to a selection after a delay; checking the page while the timer still
        // runs would see the previous item.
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
    // STARTTIME counts days, so .4 is 0.4 × 24 h = 09:36. DISTANCE holds the dive time in seconds:
    // 2400 is 40 minutes, the time of the last sample below.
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
        // Descent, bottom and ascent: t = 100 gives 25 m, t = 120 gives 31.2 m, t = 2220 gives 30
        // m and t = 2400 gives 0. The plan gets 0.9 of that depth, so the two curves differ.
        const double depth = t < 120 ? t / 4.0 : t > 2200 ? (2400 - t) / 6.0 : 30.0 + (t % 200) / 100.0;
        logbook::AddSample(db, dive, t, depth, 200000 - t * 50);
        logbook::AddSample(db, plan, t, depth * 0.9, 200000 - t * 40);
    }
    for (const char *key : {"State", "Width", "Height"})
        Ini().WriteInteger("FormSize", key,
                           QLatin1String(key) == "State"   ? 0
                           : QLatin1String(key) == "Width" ? 1200
                                                           : 820);
    ShowLoggedIn(user);
    // A failed ASSERT inside ShowLoggedIn leaves that helper but not the test, so the test has to
    // stop itself.
    if (HasFatalFailure())
        return;

    Select(dive);
    EXPECT_EQ(window->lblBottomTitle->text(), QStringLiteral("Dive log: Blue Hole"));
    EXPECT_EQ(window->ActivePage(), window->tabLogDetails1);
    // ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(window->fraDiveChart1->DrawnDives().size(), 1u);
    EXPECT_EQ(window->fraDiveChart1->DrawnDives().front().LogId, dive);
    EXPECT_TRUE(window->fraDiveChart1->isVisible());
    EXPECT_TRUE(
        window->grab().save(QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath("program_window_dive.png")));

    Select(plan);
    EXPECT_EQ(window->lblBottomTitle->text(), QStringLiteral("Simulation"));
    EXPECT_EQ(window->ActivePage(), window->tabSimuDetails1);
    // Still one: the plan has replaced the dive in the chart and was not added to it.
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

TEST_F(ProgramWindowTest, AWaterTemperatureBeyondBoilingIsRefusedBesideTheFieldAndNotStored)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    TNembo9Data &db = *window->DataModule;
    const int dive = logbook::AddItem(db, ikDiveLog, QStringLiteral("Blue Hole"), db.NewUserAllDivesFolderId,
                                      user, {{"ICONID", 3}, {"STARTTIME", 45000.4}, {"I_CUSTOM14", 24}});
    // A second dive is needed to see what happens to the note when the selection moves on.
    const int next = logbook::AddItem(db, ikDiveLog, QStringLiteral("Canyon"), db.NewUserAllDivesFolderId,
                                      user, {{"ICONID", 3}, {"STARTTIME", 45001.4}, {"I_CUSTOM14", 21}});
    ShowLoggedIn(user);
    if (HasFatalFailure())
        return;
    Select(dive);
    auto *water = window->findChild<TDBEdit *>(QStringLiteral("dxWaterTempMax"));
    ASSERT_NE(water, nullptr);
    ASSERT_TRUE(water->isVisible());
    water->setFocus(Qt::MouseFocusReason);
    // With the old value selected, the typed digits replace it and are not added to it.
    water->selectAll();
    QTest::keyClicks(water, QStringLiteral("99999"));
    // Tab leaves the field, and leaving it is what brings up the note.
    QTest::keyClick(water, Qt::Key_Tab);
    EXPECT_EQ(water->Note(), QStringLiteral("A temperature must be between -5 and 50 \u00B0C."));
    EXPECT_TRUE(
        window->grab().save(QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath("program_window_refused.png")));
    Select(next);
    // The page keeps its editors from one dive to the next, so the pointer found for the first
    // dive still serves here.
    EXPECT_EQ(water->Note(), QString()) << "the note goes with the dive it was about";
    window->FileExitItem->trigger();
    FreeForms();
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
    CreateForms();
    // Read through the new window: the forms behind db and water were freed above. 24 is the value
    // stored before the refused entry.
    EXPECT_EQ(logbook::ItemValue(*window->DataModule, dive, QStringLiteral("I_CUSTOM14")).toInt(), 24);
    FreeForms();
}

// A page's edit still being typed when the diver picks File > Exit: the menu took the focus without the
// editor being left.
struct PendingEdit {
    const char *name;
    int type;
    // Object names: the page is looked up in the window, then the editor inside that page.
    const char *page;
    const char *editor;
    const char *column;
    const char *typed;
};

// GoogleTest finds this by its argument type and prints the name instead of the bytes of the
// struct.
void PrintTo(const PendingEdit &edit, std::ostream *out)
{
    *out << edit.name;
}

class PendingEditOnExitTest : public ProgramWindowTest, public testing::WithParamInterface<PendingEdit>
{
};

TEST_P(PendingEditOnExitTest, IsKeptWithoutAnErrorBox)
{
    const PendingEdit &edit = GetParam();
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    TNembo9Data &db = *window->DataModule;
    // Name and memo start with the same text, so one expected value, "Before" plus the typed text,
    // fits both columns.
    const int item = logbook::AddItem(db, edit.type, QStringLiteral("Before"), db.NewUserAllDivesFolderId,
                                      user, {{"MEMO", QStringLiteral("Before")}});
    ShowLoggedIn(user);
    if (HasFatalFailure())
        return;
    Select(item);
    auto *page = window->findChild<QWidget *>(QString::fromLatin1(edit.page));
    ASSERT_NE(page, nullptr);
    auto *editor = page->findChild<QWidget *>(QString::fromLatin1(edit.editor));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    editor->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(editor->hasFocus());
    // In a multi-line editor the End key stops at the end of the line, so the cursor is moved to
    // the end of the text directly.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        memo->moveCursor(QTextCursor::End);
    else
        QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QString::fromLatin1(edit.typed));
    // Sent straight to the editor, the event tells it that a popup took the focus while it remains
    // the focus widget, as when a menu opens over unfinished typing.
    QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(editor, &toMenu);
    window->FileExitItem->trigger();
    FreeForms();
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();

    CreateForms();
    EXPECT_EQ(logbook::ItemValue(*window->DataModule, item, QString::fromLatin1(edit.column)).toString(),
              QStringLiteral("Before") + QString::fromLatin1(edit.typed));
    FreeForms();
}

// The leading space is typed too: the first row expects "Before serviced" in MEMO.
const PendingEdit kPendingEdits[] = {
    {"GearNotes", ikGear, "fraGear1", "dxNotes", "MEMO", " serviced"},
    {"GearName", ikGear, "fraGear1", "dxName", "NAME", " fins"},
    {"LocationNotes", ikLocation, "fraLocation1", "dxLocationNotes", "MEMO", " calm"},
    {"LocationName", ikLocation, "fraLocation1", "dxLocationName", "NAME", " bay"},
};

INSTANTIATE_TEST_SUITE_P(Pages, PendingEditOnExitTest, testing::ValuesIn(kPendingEdits),
                         [](const testing::TestParamInfo<PendingEdit> &info) { return info.param.name; });

} // namespace
