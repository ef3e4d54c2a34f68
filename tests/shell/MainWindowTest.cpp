// TfrmMain: the form as built, the sizing of the left column and the bottom panel, the first show that
// logs a user in (or skips the login for a remembered user), the first activation that restores the
// layout, and the close that writes it and the logbook tree's active node back for the next start.
#include "ShellFixture.h"

#include "DataAwareModel.h"
#include "FraLogs.h"
#include "LogbookFixture.h"
#include "VarvikSplitter.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>

namespace
{

// The tests follow one pattern: build the forms, add a user, write INI values, show the window,
// then close it and read the INI file or start again. The database and the INI file carry over
// from one start to the next, while the window and the pointers into it do not.
class MainWindowTest : public ShellFixture
{
protected:
    // Shows the window and logs the user in with the password; waits for the first activation.
    void ShowAndLogIn(int userId, const QString &password)
    {
        // The handler is set before the window is shown, because the login dialog comes up during
        // the first show and has to be answered from there.
        WhenLoginShown([userId, password](TfrmLogin &dialog) { LogIn(dialog, userId, password); });
        ShowAndActivate();
    }
    // Called directly when a remembered user should make the login unnecessary. The second wait is
    // the one that matters for layout checks: the stored sizes are applied in the first
    // activation, after which FirstActivation is false.
    void ShowAndActivate()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->FirstActivation; }));
    }
    // The close writes the window's width only when it is narrower than this, so the expected
    // Width values depend on the screen the tests run on.
    static int ScreenWidth() { return QGuiApplication::primaryScreen()->geometry().width(); }
    // Presses the bar at the point, moves the mouse by the distance and lets go.
    static void Drag(QWidget *bar, QPoint from, QPoint by)
    {
        // The points are in the bar's own coordinates and may lie far outside it, as the events
        // are sent straight to the bar. That lets a case drag by 5000 pixels to run into a limit.
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(bar, from + by);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, from + by);
    }
    // Comparing text makes a failure readable, for example "39,27 820x610".
    static std::string Place(const QRect &r)
    {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(r.left())
            .arg(r.top())
            .arg(r.width())
            .arg(r.height())
            .toStdString();
    }

    // Dive logs in the "All dives" folder of the user made last, a day apart; their ITEMIDs.
    std::vector<int> AddDiveLogs(int user, const QStringList &titles)
    {
        // The ids keep the order of the titles, so logs[1] belongs to the second title. The logs
        // go into the folder of the user made last, so the user passed in has to be that one.
        std::vector<int> ids;
        for (int i = 0; i < titles.size(); ++i)
            ids.push_back(logbook::AddItem(
                *window->DataModule, ikDiveLog, titles[i], window->DataModule->NewUserAllDivesFolderId, user,
                {{QStringLiteral("ICONID"), 3}, {QStringLiteral("STARTTIME"), 45000 + i}}));
        return ids;
    }
    // The tree and its nodes are looked up through the current window on each call, so the helpers
    // stay valid after a test has freed the forms and created them again.
    TTreeList &Tree() { return *window->fraLogs1->LogbookTree->GetTreeList(); }
    QModelIndex Node(int itemId) { return window->fraLogs1->LogbookTree->Model()->IndexOfKey(itemId); }
    // Waits until the logbook tree has reported its selection.
    bool SelectionSettled()
    {
        // The tree reports a selection through a timer, not at once. qWaitFor keeps the event loop
        // running so that the timer can fire, and returns false if it is still active at the
        // timeout.
        return QTest::qWaitFor(
            [this] { return !window->fraLogs1->LogbookTree->SelectionTimer().isActive(); });
    }
};

TEST_F(MainWindowTest, IsBuiltWithItsPanelsPagesAndStatusBar)
{
    CreateForms();
    EXPECT_EQ(window->size(), QSize(1024, 734));
    EXPECT_EQ(window->minimumSize(), QSize(800, 600));
    EXPECT_EQ(window->PagesBottom->count(), 15);
    EXPECT_EQ(window->ActivePage(), window->tabUser1);
    EXPECT_EQ(window->lblBottomTitle->text(), QStringLiteral("User"));
    // The window has not been shown here, so isVisible() would be false for its buttons in any
    // case; isHidden() tells whether this one was hidden explicitly.
    EXPECT_TRUE(window->btnBack->isHidden());
    EXPECT_EQ(window->Panel1->text(), QStringLiteral("No log selected"));
    EXPECT_EQ(window->StatusPanels[1]->text(), QStringLiteral("Not connected"));
    EXPECT_EQ(window->PanelLeftWidth(), 200);
    EXPECT_EQ(window->PanelBottomHeight(), 320);
    EXPECT_NE(window->DataModule, nullptr);
    EXPECT_TRUE(window->DataModule->DatabaseReady());
}

TEST(MainWindowLayout, LeftColumnGivesFoldedPanelsTwentyPixelsAndSharesTheRest)
{
    // The heights come from a static function, so this test needs neither the fixture nor a
    // window. A 1 in minimised marks a folded panel.
    struct Case {
        std::array<int, 3> minimised;
        std::array<int, 3> expected;
    };
    // A folded panel takes 20 pixels and the open ones share the rest equally: with one folded,
    // (600 - 20) / 2 = 290 each. With all three folded nothing is stretched, and the rest of the
    // column stays empty.
    const Case cases[] = {
        {{0, 0, 0}, {200, 200, 200}},
        {{1, 0, 0}, {20, 290, 290}},
        {{0, 1, 1}, {560, 20, 20}}, // two folded: the third takes the column less 40 pixels
        {{1, 1, 1}, {20, 20, 20}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TfrmMain::LeftFrameHeights(600, c.minimised), c.expected)
            << c.minimised[0] << c.minimised[1] << c.minimised[2];
    // Integer division leaves the remainder unused.
    EXPECT_EQ(TfrmMain::LeftFrameHeights(601, {0, 0, 0}), (std::array<int, 3>{200, 200, 200}));
}

TEST_F(MainWindowTest, BottomTitleFoldsThePanelAndBackShowsTheDiveList)
{
    CreateForms();
    struct Case {
        int before;
        int after;
    };
    // A click folds the panel from 300 to 20 and opens it from 20 to 300. The third case shows
    // that a height in between, 150, opens to 300 as well instead of folding.
    for (const Case &c : {Case{300, 20}, Case{20, 300}, Case{150, 300}}) {
        window->SetPanelBottomHeight(c.before);
        QTest::mouseClick(window->lblBottomTitle, Qt::LeftButton);
        EXPECT_EQ(window->PanelBottomHeight(), c.after) << c.before;
    }
    // A height below the folded 20 is raised to 20, so the title bar stays within reach.
    window->SetPanelBottomHeight(5);
    EXPECT_EQ(window->PanelBottomHeight(), 20);

    window->btnBack->click();
    EXPECT_EQ(window->ActivePage(), window->tabLogList);
}

TEST_F(MainWindowTest, WithoutSettingsTheFirstStartIsMaximisedWithTheDefaultLayout)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    ShowAndLogIn(user, QStringLiteral("reef"));
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    // The stored 750 x 550 within the window's minimum size.
    EXPECT_EQ(window->normalGeometry().size(), QSize(800, 600));
    // The default 150 is raised to the logbook tree panel's minimum width.
    EXPECT_EQ(window->PanelLeftWidth(), 200);
    // PanelLeftWidth() is the size the window works with and width() the one the layout gave the
    // panel; both are checked so that they cannot drift apart.
    EXPECT_EQ(window->PanelLeft->width(), 200);
    // The bottom page takes its share of the screen's free height (FirstStartTest shows the rule at
    // other screen sizes).
    const int firstBottom = TfrmMain::FirstBottomHeight(window->normalGeometry().height());
    // This makes sure that the computed share differs from the plain default of 150, as the next
    // check could not tell the two apart otherwise.
    EXPECT_GT(firstBottom, 150);
    EXPECT_EQ(window->PanelBottomHeight(), firstBottom);
    EXPECT_EQ(window->panBottom->height(), firstBottom);
    EXPECT_EQ(window->DataModule->CurrentUserId, user);

    // A maximised window keeps the stored restored geometry and writes its state and panels.
    window->SetPanelLeftWidth(210);
    // Neither 210 nor 260 is the size the window started with, so finding them in the INI file
    // shows that the close wrote the current sizes.
    window->SetPanelBottomHeight(260);
    CloseAndFree();
    const TIniFile ini = Ini();
    // A default of -1 is no value the window would store here, so a missing key shows up as a
    // failure. State is 2 for a maximised window and 0 for a normal one.
    EXPECT_EQ(ini.ReadInteger("FormSize", "State", -1), 2);
    EXPECT_EQ(ini.ReadInteger("FormSize", "PanelLeftWidth", -1), 210);
    EXPECT_EQ(ini.ReadInteger("FormSize", "PanelBottomHeight", -1), 260);
    for (const char *key : {"Width", "Height", "Top", "Left"})
        EXPECT_FALSE(ini.ValueExists("FormSize", key)) << key;
}

TEST_F(MainWindowTest, LayoutWrittenOnCloseIsRestoredOnTheNextStart)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QString());
    {
        TIniFile ini = Ini();
        ini.WriteInteger("FormSize", "State", 0);
        ini.WriteInteger("FormSize", "Height", 610);
        ini.WriteInteger("FormSize", "Width", 820);
    }
    ShowAndLogIn(user, QString());
    EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);
    window->SetPanelLeftWidth(230);
    window->SetPanelBottomHeight(240);
    // Places are the client area's, as the window stores them.
    window->setGeometry(QRect(QPoint(30, 20), window->size()));
    // The size is copied before the close, since the window no longer exists when the INI values
    // are compared with it.
    const QSize size = window->size();
    CloseAndFree();

    const TIniFile ini = Ini();
    EXPECT_EQ(ini.ReadInteger("FormSize", "State", -1), 0);
    EXPECT_EQ(ini.ReadInteger("FormSize", "Height", -1), size.height());
    // The window was placed at QPoint(30, 20), which is x before y: Left is 30 and Top is 20.
    EXPECT_EQ(ini.ReadInteger("FormSize", "Top", -1), 20);
    EXPECT_EQ(ini.ReadInteger("FormSize", "Left", -1), 30);
    // Only a width narrower than the screen is written.
    EXPECT_EQ(ini.ReadInteger("FormSize", "Width", -1), size.width() < ScreenWidth() ? size.width() : 820);

    // The next start logs in again (nothing remembered) and comes back as it was left.
    CreateForms();
    ShowAndLogIn(user, QString());
    EXPECT_EQ(window->geometry().topLeft(), QPoint(30, 20));
    EXPECT_EQ(window->height(), size.height());
    EXPECT_EQ(window->PanelLeftWidth(), 230);
    EXPECT_EQ(window->PanelLeft->width(), 230);
    EXPECT_EQ(window->PanelBottomHeight(), 240);
    EXPECT_EQ(window->panBottom->height(), 240);
}

TEST_F(MainWindowTest, LeftColumnIsNeverNarrowerThanItsWidestPanelNeeds)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QString());
    // The frame's minimum width is the source of the two values below: the column's minimum and
    // the splitter's MinSize have to agree, so that restoring and dragging stop at the same width.
    // The cases further down rely on this 200.
    ASSERT_EQ(window->fraLogs1->minimumWidth(), 200);
    EXPECT_EQ(window->LeftColumnMinimum(), 200);
    EXPECT_EQ(window->VarvikSplitter1->MinSize, 200);
    // The window was not shown, so the forms are freed without a close. The user stays in the
    // database and logs in again in every case.
    FreeForms();
    struct Case {
        int stored; // -1: none stored
        int expected;
    };
    // The cases stand around the limit: 199 is raised to 200, 200 stays, and 260 is kept as
    // stored.
    for (const Case &c : {Case{-1, 200}, Case{120, 200}, Case{199, 200}, Case{200, 200}, Case{260, 260}}) {
        SCOPED_TRACE(c.stored);
        {
            TIniFile ini = Ini();
            ini.WriteInteger("FormSize", "State", 0);
            // Each pass ends with a close that writes PanelLeftWidth, so the case without a stored
            // width has to delete the key, wherever it stands in the list.
            if (c.stored == -1)
                ini.DeleteKey("FormSize", "PanelLeftWidth");
            else
                ini.WriteInteger("FormSize", "PanelLeftWidth", c.stored);
        }
        CreateForms();
        ShowAndLogIn(user, QString());
        EXPECT_EQ(window->PanelLeftWidth(), c.expected);
        EXPECT_EQ(window->PanelLeft->width(), c.expected);
        EXPECT_EQ(window->fraLogs1->width(), c.expected);
        CloseAndFree();
    }
}

TEST_F(MainWindowTest, DraggingTheSplittersSizesTheColumnAndTheBottomPanelAndCloseWritesThem)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QString());
    {
        TIniFile ini = Ini();
        ini.WriteInteger("FormSize", "State", 0);
        ini.WriteInteger("FormSize", "Width", 900);
        ini.WriteInteger("FormSize", "Height", 650);
    }
    ShowAndLogIn(user, QString());
    EXPECT_EQ(window->VarvikSplitter1->width(), 6);
    EXPECT_EQ(window->VarvikSplitter1->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(window->Splitter1->height(), 7);
    EXPECT_EQ(window->Splitter1->cursor().shape(), Qt::SplitVCursor);
    // The upper limits in the cases depend on the real client area, so both sizes are read after
    // the window has been shown and laid out.
    const int clientWidth = window->centralWidget()->width();
    const int rightHeight = window->panRight->height();

    // A drag by the distance moves the bar with the mouse; the column and the panel keep their minimums
    // and leave as much to the rest of the window.
    struct Case {
        const char *name;
        // A pointer to member names the bar without needing its object; it is resolved against the
        // window in the loop.
        TVarvikSplitter *TfrmMain::*bar;
        QPoint by;
        int leftWidth;
        int bottomHeight;
    };
    // The cases build on each other and must keep their order. The column goes 200 + 50 = 250,
    // then 250 - 30 = 220, then stops at 200. The panel starts at 150 and grows when its bar moves
    // up: 150 + 100 = 250, then 250 - 40 = 210. At the far ends the bar's own 6 or 7 pixels and
    // the minimum of 200 or 20 are left over. The last drag lowers the panel from its maximum to
    // exactly 260.
    const Case cases[] = {
        {"column wider", &TfrmMain::VarvikSplitter1, QPoint(50, 0), 250, 150},
        {"column narrower", &TfrmMain::VarvikSplitter1, QPoint(-30, 0), 220, 150},
        {"column below its minimum", &TfrmMain::VarvikSplitter1, QPoint(-500, 0), 200, 150},
        {"column across the window", &TfrmMain::VarvikSplitter1, QPoint(5000, 0), clientWidth - 6 - 200, 150},
        {"back", &TfrmMain::VarvikSplitter1, QPoint(-5000, 0), 200, 150},
        {"panel higher", &TfrmMain::Splitter1, QPoint(0, -100), 200, 250},
        {"panel lower", &TfrmMain::Splitter1, QPoint(0, 40), 200, 210},
        {"panel down to its folded height", &TfrmMain::Splitter1, QPoint(0, 5000), 200, 20},
        {"panel up to the top", &TfrmMain::Splitter1, QPoint(0, -5000), 200, rightHeight - 7 - 20},
        {"panel back down", &TfrmMain::Splitter1, QPoint(0, rightHeight - 7 - 20 - 260), 200, 260},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *bar = window.get()->*c.bar;
        Drag(bar, QPoint(bar->width() / 2, bar->height() / 2), c.by);
        EXPECT_EQ(window->PanelLeftWidth(), c.leftWidth);
        EXPECT_EQ(window->PanelLeft->width(), c.leftWidth);
        // The bar starts where the column ends, so its x equals the column's width.
        EXPECT_EQ(window->VarvikSplitter1->x(), c.leftWidth);
        EXPECT_EQ(window->PanelBottomHeight(), c.bottomHeight);
        EXPECT_EQ(window->panBottom->height(), c.bottomHeight);
        // QRect::bottom() is the last row inside the rectangle, so one is added to get the first
        // row below the bar, where the panel has to begin.
        EXPECT_EQ(window->Splitter1->geometry().bottom() + 1, window->panBottom->y());
    }

    // The dragged sizes are the ones the close writes and the next start restores.
    Drag(window->VarvikSplitter1, QPoint(3, 100), QPoint(37, 0));
    // The last column case left 200, and the drag by 37 makes 237. The test stops here if that
    // fails, because the INI values and the next start are compared with it.
    ASSERT_EQ(window->PanelLeftWidth(), 237);
    CloseAndFree();
    EXPECT_EQ(Ini().ReadInteger("FormSize", "PanelLeftWidth", -1), 237);
    EXPECT_EQ(Ini().ReadInteger("FormSize", "PanelBottomHeight", -1), 260);
    CreateForms();
    ShowAndLogIn(user, QString());
    EXPECT_EQ(window->PanelLeftWidth(), 237);
    EXPECT_EQ(window->PanelBottomHeight(), 260);
}

TEST_F(MainWindowTest, TenStartsLeaveTheWindowWhereItWas)
{
    // The place written on close and the place restored are one measure: a window that comes back a
    // frame's width off walks across the screen, one start at a time.
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QString());
    // The size lies above the window's minimum of 800 x 600, so it is restored without being
    // raised.
    const QRect stored(39, 27, 820, 610);
    {
        TIniFile ini = Ini();
        ini.WriteInteger("FormSize", "State", 0);
        ini.WriteInteger("FormSize", "Left", stored.left());
        ini.WriteInteger("FormSize", "Top", stored.top());
        ini.WriteInteger("FormSize", "Width", stored.width());
        ini.WriteInteger("FormSize", "Height", stored.height());
    }
    // How far the frame reaches beyond the client area is up to the desktop, so the first start's
    // frame position is measured and the later starts are compared with it.
    QPoint firstFrame;
    for (int start = 1; start <= 10; ++start) {
        SCOPED_TRACE(start);
        // The first start uses the forms that were already created to add the user.
        if (start > 1)
            CreateForms();
        ShowAndLogIn(user, QString());
        EXPECT_EQ(Place(window->geometry()), Place(stored));
        if (start == 1)
            firstFrame = window->frameGeometry().topLeft();
        EXPECT_EQ(window->frameGeometry().topLeft(), firstFrame);
        CloseAndFree();
        const TIniFile ini = Ini();
        // On a screen no wider than 820 the close leaves Width alone, and the 820 stored at the
        // beginning still stands, so the comparison holds on both kinds of screen.
        EXPECT_EQ(
            Place(QRect(ini.ReadInteger("FormSize", "Left", -1), ini.ReadInteger("FormSize", "Top", -1),
                        ini.ReadInteger("FormSize", "Width", -1), ini.ReadInteger("FormSize", "Height", -1))),
            Place(stored));
    }
}

TEST_F(MainWindowTest, TheNodeSelectedAtCloseIsSelectedAgainAfterTheNextLogIn)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    const std::vector<int> logs =
        AddDiveLogs(user, {QStringLiteral("Blue Hole"), QStringLiteral("Canyon"), QStringLiteral("Wreck")});
    ShowAndLogIn(user, QStringLiteral("reef"));
    // A row inside a collapsed folder has no rectangle to click on, and one outside the view
    // cannot be hit, so the tree is expanded and scrolled first.
    Tree().expandAll();
    Tree().scrollTo(Node(logs[1]));
    const QRect row = Tree().visualRect(Node(logs[1]));
    // visualRect() is given in the viewport's coordinates, so the click goes to the viewport and
    // not to the tree widget.
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, QPoint(row.left() + 24, row.center().y()));
    // The close comes after the selection has been reported, so ActiveNode is compared with a
    // settled selection.
    ASSERT_TRUE(SelectionSettled());
    CloseAndFree();
    EXPECT_EQ(Ini().ReadInteger("Settings", "ActiveNode", -1), logs[1]);

    CreateForms();
    ShowAndLogIn(user, QStringLiteral("reef"));
    // The current index may stand in another column of the row, so it is brought to column 0
    // before it is compared with the node.
    EXPECT_EQ(Tree().currentIndex().siblingAtColumn(0), Node(logs[1]));
    EXPECT_TRUE(window->fraLogs1->IsFocusedSelected());
    ASSERT_TRUE(SelectionSettled());
    // The four lists are filled in parallel, one entry for each selected row; a single entry also
    // shows that no other row was selected along with it.
    QStringList ids, types, links, titles;
    window->fraLogs1->GetSelectedItems(ids, types, links, titles);
    EXPECT_EQ(ids, QStringList{QString::number(logs[1])});
    EXPECT_EQ(titles, QStringList{QStringLiteral("Canyon")});
    // The data module's tree slot has to stand on the same item as the tree, not just the
    // highlighted row.
    EXPECT_EQ(window->DataModule->ReadField(window->DataModule->TreeSlot, QStringLiteral("ITEMID")).toInt(),
              logs[1]);
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
}

TEST_F(MainWindowTest, StoredPositionIsKeptWhenTheWindowStandsAtTheScreenEdge)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QString());
    {
        TIniFile ini = Ini();
        ini.WriteInteger("FormSize", "State", 0);
        ini.WriteInteger("FormSize", "Top", 44);
        ini.WriteInteger("FormSize", "Left", 55);
        // The value 5 is below the folded height and comes back as 20, which shows that the
        // minimum also applies to a stored height.
        ini.WriteInteger("FormSize", "PanelBottomHeight", 5);
    }
    ShowAndLogIn(user, QString());
    EXPECT_EQ(window->PanelBottomHeight(), 20);
    // Left is 0 and Top is -10, and neither is above zero, so the close leaves the stored 55 and
    // 44 as they are.
    window->setGeometry(QRect(QPoint(0, -10), window->size()));
    CloseAndFree();
    EXPECT_EQ(Ini().ReadInteger("FormSize", "Top", -1), 44);
    EXPECT_EQ(Ini().ReadInteger("FormSize", "Left", -1), 55);
}

TEST_F(MainWindowTest, CancelledLoginClosesTheWindowAndWritesItsDesignLayout)
{
    CreateForms();
    AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    // A Top stored beforehand shows later whether the close replaced it or left it alone.
    Ini().WriteInteger("FormSize", "Top", 33);
    WhenLoginShown([](TfrmLogin &dialog) { dialog.btnCancelLogin->click(); });
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }));
    // The cancelled login closes the window before its first activation, so no stored layout was
    // applied and the values written are those of the form as built: 734 high, with panels of 200
    // and 320.
    EXPECT_TRUE(window->FirstActivation);
    const TIniFile ini = Ini();
    EXPECT_EQ(ini.ReadInteger("FormSize", "State", -1), 0);
    EXPECT_EQ(ini.ReadInteger("FormSize", "Height", -1), 734);
    EXPECT_EQ(ini.ReadInteger("FormSize", "PanelLeftWidth", -1), 200);
    EXPECT_EQ(ini.ReadInteger("FormSize", "PanelBottomHeight", -1), 320);
    // The design place is the frame's at the screen's corner; the client area below the frame is the
    // place stored, unless the desktop draws no frame there.
    const int top = window->geometry().top();
    EXPECT_EQ(ini.ReadInteger("FormSize", "Top", -1), top > 0 ? top : 33);
    // Nothing was stored for Width, so it reads as -1 when the screen is not wider than the
    // window's 1024.
    EXPECT_EQ(ini.ReadInteger("FormSize", "Width", -1), 1024 < ScreenWidth() ? 1024 : -1);
}

TEST_F(MainWindowTest, RememberedUserStartsWithoutTheLoginDialog)
{
    CreateForms();
    // Anna is created first and Bert is the one remembered, so a start that simply took the first
    // user would fail the check on CurrentUserId.
    const int anna = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    const int bert = AddUser(QStringLiteral("Bert"), QStringLiteral("wreck"));
    // The first start logs Bert in and remembers him.
    WhenLoginShown([bert](TfrmLogin &dialog) {
        dialog.chkRememberUser->setChecked(true);
        LogIn(dialog, bert, QStringLiteral("wreck"));
    });
    ShowAndActivate();
    CloseAndFree();

    CreateForms();
    bool loginShown = false;
    // This handler should not run. If the dialog does appear, cancelling it closes the window and
    // lets the test fail instead of waiting in a modal dialog.
    WhenLoginShown([&](TfrmLogin &dialog) {
        loginShown = true;
        dialog.btnCancelLogin->click();
    });
    ShowAndActivate();
    EXPECT_FALSE(loginShown);
    EXPECT_EQ(window->DataModule->CurrentUserId, bert);
    EXPECT_NE(window->DataModule->CurrentUserId, anna);
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
}

TEST_F(MainWindowTest, RememberedUserThatIsGoneIsReplacedByTheFirstUser)
{
    CreateForms();
    const int anna = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    {
        TIniFile ini = Ini();
        ini.WriteBool("Settings", "Remember", true);
        // The id -1 belongs to no user, so it stands for a remembered user who has been removed.
        // No login handler is set, because the first user is taken without asking.
        ini.WriteInteger("Settings", "UserToRemember", -1);
    }
    ShowAndActivate();
    EXPECT_EQ(window->DataModule->CurrentUserId, anna);
    // The replacement is also written back, so the next start finds an existing user under
    // UserToRemember.
    EXPECT_EQ(Ini().ReadInteger("Settings", "UserToRemember", 0), anna);
}

TEST_F(MainWindowTest, ScreenshotAfterLoginShowsTheRenderedWindowWithTheUsersTree)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    const std::vector<int> logs =
        AddDiveLogs(user, {QStringLiteral("Blue Hole"), QStringLiteral("Canyon"), QStringLiteral("Wreck")});
    logbook::AddItem(*window->DataModule, ikFolder, QStringLiteral("Red Sea 2023"), user, user,
                     {{QStringLiteral("ICONID"), 2}});
    Ini().WriteInteger("FormSize", "State", 0);
    // The middle log is made the active node, so that the row above it can serve as the plain row
    // in the comparison at the end.
    Ini().WriteInteger("Settings", "ActiveNode", logs[1]);
    ShowAndLogIn(user, QStringLiteral("reef"));
    ASSERT_TRUE(SelectionSettled());
    // The selection's repaint and the layout are processed before the grab, as the pixel checks
    // below need the finished picture.
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    const QString file = QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath(QStringLiteral("main_window.png"));
    ASSERT_TRUE(shot.save(file)) << file.toStdString();

    // Rendered: the bottom title bar's colour, and the user's tree inside the window with the stored
    // node's row highlighted.
    const double ratio = shot.devicePixelRatio();
    const QPoint title = window->lblBottomTitle->mapTo(window.get(), QPoint(5, 5));
    EXPECT_EQ(shot.pixelColor(title * ratio), QColor(148, 143, 139));
    // The left column may be narrower than the panel: look near the visible right edge of the rows.
    const QRect visible = Tree().viewport()->visibleRegion().boundingRect();
    // The row's height position comes from the tree and its horizontal one from the visible part
    // of the viewport, 4 pixels in from the right edge. The expectation inside makes sure that the
    // probe is on screen before its colour is read.
    auto rowPixel = [&](int itemId) {
        const QRect row = Tree().visualRect(Node(itemId));
        EXPECT_TRUE(visible.contains(QPoint(visible.right() - 4, row.center().y()))) << itemId;
        const QPoint inRow =
            Tree().viewport()->mapTo(window.get(), QPoint(visible.right() - 4, row.center().y()));
        return shot.pixelColor(inRow * ratio);
    };
    EXPECT_EQ(rowPixel(logs[1]), Tree().palette().color(QPalette::Highlight));
    EXPECT_EQ(rowPixel(logs[0]), Tree().palette().color(QPalette::Base)); // the row above it
}

TEST_F(MainWindowTest, ScreenshotShowsBothSplittersWithTheirGripsAndArrows)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    const std::vector<int> logs =
        AddDiveLogs(user, {QStringLiteral("Blue Hole"), QStringLiteral("Canyon"), QStringLiteral("Wreck"),
                           QStringLiteral("Night dive at the jetty")});
    // The dive goes down to 300 / 15 = 20 at t = 300 and returns to 0 at t = 600, so the selected
    // log has a profile to show.
    for (int t = 0; t <= 600; t += 20)
        logbook::AddSample(*window->DataModule, logs[0], t, t < 300 ? t / 15.0 : (600 - t) / 15.0);
    {
        TIniFile ini = Ini();
        ini.WriteInteger("FormSize", "State", 0);
        ini.WriteInteger("FormSize", "Width", 1000);
        ini.WriteInteger("FormSize", "Height", 700);
        ini.WriteInteger("FormSize", "PanelLeftWidth", 240);
        ini.WriteInteger("FormSize", "PanelBottomHeight", 260);
        // The first log is the one given samples, and storing it as the active node selects it at
        // the start.
        ini.WriteInteger("Settings", "ActiveNode", logs[0]);
    }
    ShowAndLogIn(user, QStringLiteral("reef"));
    ASSERT_TRUE(SelectionSettled());
    Tree().expandAll();
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    const QString file =
        QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath(QStringLiteral("main_window_splitters.png"));
    ASSERT_TRUE(shot.save(file)) << file.toStdString();

    // Each bar shows its hatching and, at its middle, the red arrow.
    const double ratio = shot.devicePixelRatio();
    // Counts the points of an area, given in the bar's coordinates, whose colour matches exactly;
    // blended edge pixels are left out. Both loops include bottom() and right(), as these are the
    // last row and column inside a QRect. One pixel is read for each point, so the counts do not
    // grow with the device pixel ratio.
    auto count = [&](QWidget *bar, const QRect &area, const QColor &colour) {
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shot.pixelColor(bar->mapTo(window.get(), QPoint(x, y)) * ratio) == colour)
                    ++found;
        return found;
    };
    TVarvikSplitter *left = window->VarvikSplitter1;
    // The arrow's area is 30 pixels long and centred on the bar, so it starts at half of the
    // remaining length: a bar of 630 pixels has it from 300 to 329.
    const int middle = (left->height() - 30) >> 1;
    EXPECT_GT(count(left, QRect(0, middle, 6, 30), TVarvikSplitter::ArrowColour), 10);
    // Above that area no arrow colour may appear, while the hatching has to fill the same stretch
    // with more than one light pixel for every two rows.
    EXPECT_EQ(count(left, QRect(0, 0, 6, middle), TVarvikSplitter::ArrowColour), 0);
    EXPECT_GT(count(left, QRect(0, 0, 6, middle), TVarvikSplitter::LightColour), middle / 2);
    TVarvikSplitter *bottom = window->Splitter1;
    // The horizontal bar is measured the same way along its width, with its 7 pixels of height as
    // the other side of the area.
    const int centre = (bottom->width() - 30) >> 1;
    EXPECT_GT(count(bottom, QRect(centre, 0, 30, 7), TVarvikSplitter::ArrowColour), 10);
    EXPECT_GT(count(bottom, QRect(0, 0, centre, 7), TVarvikSplitter::DarkColour), centre / 2);
    // The column is as wide as stored, and the tree's rows are not clipped by it.
    EXPECT_EQ(window->PanelLeft->width(), 240);
    EXPECT_EQ(window->fraLogs1->width(), 240);
}

} // namespace
