// TfrmMain's notifications and page selection on a logbook built in code: the page, title and File items
// for each kind of selected item, the frames' operations it asks for (recorded by doubles), the refresh
// hold, the re-login after a user deletion, the chart's time selection and the functors of worker threads.
#include "ShellFixture.h"

#include "Common/OS/FunctorMgr.h"
#include "Common/SDK/DiveComputer/Functor.h"
#include "DataAwareModel.h"
#include "FraDBTree.h"
#include "FraLogs.h"
#include "LogbookFixture.h"
#include "TreeFrameBase.h"
#include "datastore/TNembo9Data.h"
#include "platform/FileOpener.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <iostream>
#include <ostream>
#include <thread>

// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in QString's own
// namespace, the global one. Moved into the anonymous namespace below, it would no longer be
// found, and failed comparisons would lose the readable quoted text.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{

// Adapts a closure to the functor interface, so a test can post a lambda from a worker thread. The
// closure is held by value, but whatever it captures by reference must live until run() has been
// called.
class LambdaFunctor : public Varvik::SwToolkit::FunctorAbs
{
public:
    explicit LambdaFunctor(std::function<void()> work) : m_work(std::move(work)) {}
    void run() override { m_work(); }

private:
    std::function<void()> m_work;
};

// Puts a comma and no space between entries; an empty list gives an empty text. That is why an
// expected call can read "ReLoad(12||1)" when no types were passed.
QString Join(const QStringList &list)
{
    return list.join(QLatin1Char(','));
}

// GoogleTest makes a new fixture object for each test, so each starts with its own logbook,
// logged-in window and empty call list. Tests steer the window through the plain fields at the end
// of the class, which the frame doubles read, and then compare what was written to calls.
class MainPagesTest : public ShellFixture
{
public:
    // The order matters: the doubles need the window's Frames, so the forms come first, and they
    // must be in place before the window is shown. The checks are EXPECT and not ASSERT because
    // GoogleTest's ASSERT macros cannot be used in a constructor.
    MainPagesTest()
    {
        CreateForms();
        RecordFrames();
        user = AddUser(QStringLiteral("Anna"), QString());
        TNembo9Data &db = *window->DataModule;
        allDives = db.NewUserAllDivesFolderId;
        // Inserts one item and returns its id, which later items use as parent or target, so
        // parents have to be added first. ICONID is inserted after the caller's columns are copied
        // and replaces one given in more.
        const auto add = [&](int type, const QString &name, int parent, const QVariantMap &more = {}) {
            QVariantMap columns = more;
            columns.insert(QStringLiteral("ICONID"), 3);
            return logbook::AddItem(db, type, name, parent, user, columns);
        };
        folder = add(ikFolder, QStringLiteral("Red Sea"), allDives);
        dive1 = add(ikDiveLog, QStringLiteral("Blue Hole"), folder, {{"STARTTIME", 45000}});
        dive2 = add(ikDiveLog, QStringLiteral("Canyon"), folder, {{"STARTTIME", 45001}});
        dive3 = add(ikDiveLog, QStringLiteral("Wreck"), allDives, {{"STARTTIME", 45002}});
        // Differs from the three dives above by B_CUSTOM2; the "All dives" test relies on this one
        // being left out of the list.
        ignored =
            add(ikDiveLog, QStringLiteral("Ignored"), allDives, {{"STARTTIME", 45003}, {"B_CUSTOM2", true}});
        // I_CUSTOM24 holds the id of the dive pointed to and I_CUSTOM25 its type. The shortcut
        // bears the same name as its dive, so a title of "Blue Hole" does not tell which of the
        // two names was used; the ids in the recorded calls do.
        shortcut = add(ikShortcut, QStringLiteral("Blue Hole"), folder,
                       {{"I_CUSTOM24", dive1}, {"I_CUSTOM25", ikDiveLog}});
        // Target id 0 matches no dive added here. The tests expect that 0 to be passed on to the
        // list and the chart under the shortcut's own name.
        brokenShortcut = add(ikShortcut, QStringLiteral("Gone"), folder, {{"I_CUSTOM24", 0}});
        simulation = add(ikSimulation, QStringLiteral("Plan 40 m"), allDives);
        gear = add(ikGear, QStringLiteral("Regulator"), allDives);
        site = add(ikSite, QStringLiteral("North wall"), allDives);
        location = add(ikLocation, QStringLiteral("Dahab"), allDives);
        kit = add(ikDiveKit, QStringLiteral("Warm water kit"), allDives);
        noPage = add(ikNoPage, QStringLiteral("No page"), allDives);
        boat = add(ikBoat, QStringLiteral("Boat"), allDives);
        picture = add(ikPicture, QStringLiteral("reef.jpg"), dive1);
        // The picture needs a real file on disk, because one test opens it and then deletes it to
        // get the error message. It lies in the temporary folder, which goes away with the
        // fixture.
        QFile file(folder_.filePath(QStringLiteral("reef.jpg")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
        file.close();
        // The path of a picture is kept in NOTES. The next picture gets no path, which makes it
        // the case where a selection must change nothing.
        db.ExecQuery(QStringLiteral("UPDATE ITEMS SET NOTES = ? WHERE ITEMID = ?"),
                     {file.fileName(), picture});
        emptyPicture = add(ikPicture, QStringLiteral("empty.jpg"), dive1);
        // A second user with a dive of the same start time as dive1. It would turn up in the "All
        // dives" list if the query did not filter by user.
        const logbook::UserTree other = logbook::AddUserWithTree(db, QStringLiteral("Bert"));
        logbook::AddDiveLog(db, other, QStringLiteral("Bert's dive"), 1, 45000);

        // The answer must be armed before show(), since the login is asked for during the window's
        // first activation and the dialog would otherwise wait for input.
        WhenLoginShown([this](TfrmLogin &dialog) { LogIn(dialog, user, QString()); });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Activation goes on after the window has become active, so wait for its flag to drop and
        // then for the tree's selection timer. Clearing the calls earlier would let startup calls
        // leak into a test's expectations.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->FirstActivation; }));
        Settle();
        Tree().expandAll();
        calls.clear();
    }

    // Doubles for every frame operation: each call is written down as text.
    void RecordFrames()
    {
        // A reference, so the assignments below replace the operations in the window itself.
        TMainFrames &f = window->Frames;
        // The doubles capture by value and so carry their own copy of note. Capturing it by
        // reference would leave them with a dead local once this method returns.
        auto note = [this](const QString &call) { calls << call; };
        f.chart.SetDB = [=](TNembo9Data *) { note("chart.SetDB"); };
        f.chart.DrawLogs = [=](const QStringList &ids, const QStringList &titles) {
            // Ids and titles are two parallel lists split by a bar: dives 12 and 13 give
            // "DrawLogs(12,13|Blue Hole,Canyon)".
            note(QStringLiteral("DrawLogs(%1|%2)").arg(Join(ids), Join(titles)));
        };
        f.chart.CalcSimu = [=] { note("CalcSimu"); };
        f.chart.RefreshDrawnLogs = [=] { note("RefreshDrawnLogs"); };
        f.chart.SelectLog = [=](int id) { note(QStringLiteral("SelectLog(%1)").arg(id)); };
        f.chart.RefreshSeries_SAC = [=] { note("RefreshSeries_SAC"); };
        f.chart.LoadSelectedLogInfo = [=] { note("LoadSelectedLogInfo"); };
        f.chart.SetGaugeMode = [=](bool on) { note(QStringLiteral("Gauge(%1)").arg(on)); };
        f.chart.SetNitrox = [=](bool on) { note(QStringLiteral("Nitrox(%1)").arg(on)); };
        // The getter and setter share one field and write no call, so a count set by the window is
        // read back by it later, and a test can preset it to choose between single and compare
        // view.
        f.chart.DrawnCount = [this] { return drawnCount; };
        f.chart.SetDrawnCount = [this](int count) { drawnCount = count; };
        f.chart.SetVisible = [=](bool on) { note(QStringLiteral("ChartVisible(%1)").arg(on)); };
        f.chart.GetSelectedTime = [this] { return selectedTime; };
        f.chart.ChartDiveLogDblClick = [=] { note("ChartDiveLogDblClick"); };
        f.chart.SampleInterval = [this] { return sampleInterval; };
        // A fixed id that differs from the dive list's 88, so the number in SelectLog tells which
        // of the two frames was asked.
        f.chart.FocusedLogId = [] { return 77; };
        f.diveList.SetDB = [=](TNembo9Data *, MNotifier *) { note("diveList.SetDB"); };
        f.diveList.ReLoad = [=](const TDiveListRequest &r) {
            // The fields are ids, types and the folder flag, with a bool printed as 0 or 1. A
            // folder with id 12 gives "ReLoad(12||1)", and two dives give "ReLoad(12,13|33,33|0)".
            note(QStringLiteral("ReLoad(%1|%2|%3)").arg(Join(r.ItemIds), Join(r.ItemTypes)).arg(r.IsFolder));
        };
        // Reports two rows whatever was loaded, so an empty list is not covered by these tests.
        f.diveList.RowCount = [] { return 2; };
        f.diveList.SelectFirstRow = [=] { note("SelectFirstRow"); };
        f.diveList.FirstItemIsDive = [this] { return firstIsDive; };
        f.diveList.SelectedDiveId = [] { return 88; };
        f.diveList.SelectedRows = [this] { return listRows; };
        f.logDetails.SetDB = [=](TNembo9Data *) { note("logDetails.SetDB"); };
        f.logDetails.SetValues = [=](int id, int link) {
            note(QStringLiteral("SetValues(%1,%2)").arg(id).arg(link));
        };
        // The dive rows of the page test expect Nitrox(1) and Gauge(0) along with this text. The
        // simulation frame below answers with an index instead, and there Gauge(1) is expected.
        f.logDetails.GasModelText = [] { return QStringLiteral("Nitrox"); };
        f.logDetails.FirstProfileRow = [=] { note("FirstProfileRow"); };
        f.logDetails.ShowProfileTab = [=] { note("ShowProfileTab"); };
        f.logDetails.ProfileRowCount = [this] { return static_cast<int>(profileTimes.size()); };
        // at() throws when the row is out of range, so a search that runs past the last profile
        // row fails the test instead of reading stray memory.
        f.logDetails.ProfileRowTime = [this](int row) { return profileTimes.at(row); };
        f.logDetails.FocusProfileRow = [=](int row) { note(QStringLiteral("FocusProfileRow(%1)").arg(row)); };
        f.simuDetails.SetDB = [=](TNembo9Data *) { note("simuDetails.SetDB"); };
        f.simuDetails.ReLoad = [=] { note("simuDetails.ReLoad"); };
        f.simuDetails.GasModelIndex = [] { return 2; };
        f.simuDetails.SelectionChanged = [=](int v) { note(QStringLiteral("SelectionChanged(%1)").arg(v)); };
        f.simuDetails.FirstSampleRow = [=] { note("FirstSampleRow"); };
        f.user.SetDB = [=](TNembo9Data *) { note("user.SetDB"); };
        f.user.BindUserName = [=](bool on) { note(QStringLiteral("BindUserName(%1)").arg(on)); };
        f.boat.SetDB = [=](TNembo9Data *) { note("boat.SetDB"); };
        f.boat.BoatMode = [=] { note("BoatMode"); };
        f.gear.SetDB = [=](TNembo9Data *) { note("gear.SetDB"); };
        f.site.SetDB = [=](TNembo9Data *, MNotifier *) { note("site.SetDB"); };
        f.site.ReLoad = [=] { note("site.ReLoad"); };
        f.location.SetDB = [=](TNembo9Data *, MNotifier *) { note("location.SetDB"); };
        f.location.ReLoad = [=] { note("location.ReLoad"); };
        f.diveKit.SetDB = [=](TNembo9Data *) { note("diveKit.SetDB"); };
        f.diveKit.LoadLists = [=](int id) { note(QStringLiteral("LoadLists(%1)").arg(id)); };
        f.device.SetDB = [=](TNembo9Data *, MNotifier *) { note("device.SetDB"); };
        // Kept in a field and not added to calls, so the exact call lists in the tests need not
        // mention the download target.
        f.device.SetTargetFolder = [this](int id) { targetFolder = id; };
        f.device.ClearList = [=] { note("ClearList"); };
        f.device.RefreshPorts = [=] { note("RefreshPorts"); };
        f.community.SetDB = [=](TNembo9Data *, MNotifier *) { note("community.SetDB"); };
        f.community.ReadyToDownload = [=](int a, int b) {
            note(QStringLiteral("ReadyToDownload(%1,%2)").arg(a).arg(b));
        };
        f.community.ResetAllValuesFromTree = [=] { note("ResetAllValuesFromTree"); };
        f.community.SetAccountDB = [=](TNembo9Data *) { note("account.SetDB"); };
        f.community.SetTravelReportDB = [=](TNembo9Data *) { note("travelReport.SetDB"); };
        window->ImportCommand = [=] { note("Import"); };
        window->PrintCommand = [=] { note("Print"); };
    }

    // Answers the login dialog once it shows; the main window is hidden while it runs, so the dialog is
    // not waited for as the active window. Gives up (rejecting it) after a while.
    void AnswerLogin(std::function<void(TfrmLogin &)> answer)
    {
        // The timers are tied to this object: once it is destroyed, Qt no longer fires those still
        // pending, and no poll runs after the fixture is gone.
        QObject *context = answers.get();
        auto poll = std::make_shared<std::function<void()>>();
        // The function refers to itself weakly, because a shared pointer stored inside its own
        // closure would form a cycle and never be freed. Each pending timer holds a strong
        // reference, so lock() succeeds while polling goes on, and the function is released when
        // no further timer is set.
        std::weak_ptr<std::function<void()>> self = poll;
        *poll = [answer, self, context] {
            if (frmLogin != nullptr && frmLogin->isVisible()) {
                answer(*frmLogin);
                // An answer that did not close the dialog fails the test instead of hanging it.
                QTimer::singleShot(2000, context, [] {
                    // The dialog may have closed or been destroyed in the meantime, so both
                    // conditions are tested again.
                    if (frmLogin != nullptr && frmLogin->isVisible())
                        frmLogin->reject();
                });
            } else if (auto next = self.lock()) {
                QTimer::singleShot(10, context, [next] { (*next)(); });
            }
        };
        // The first look happens from the event loop, so this method returns at once. It must
        // therefore be called before the step that opens the dialog, whose own loop then runs the
        // poll.
        QTimer::singleShot(0, context, [poll] { (*poll)(); });
    }
    TTreeList &Tree() { return *window->fraLogs1->LogbookTree->GetTreeList(); }
    // Looks the index up afresh on each call; a QModelIndex should not be kept while the tree can
    // change.
    QModelIndex Node(int itemId) { return window->fraLogs1->LogbookTree->Model()->IndexOfKey(itemId); }
    // The tree reports a selection through a timer, so the page is up to date only after that
    // timer has run out. If it is not active the wait ends at once; the final processEvents
    // handles what is still queued.
    void Settle()
    {
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return !window->fraLogs1->LogbookTree->SelectionTimer().isActive(); }));
        QCoreApplication::processEvents();
    }
    // Selects the nodes as the user does (the first one focused) and waits for the tree's report.
    void Select(const std::vector<int> &ids)
    {
        // Expects at least one id, as front() on an empty vector is undefined. ClearAndSelect
        // drops the previous selection together with setting the current node.
        QItemSelectionModel *selection = Tree().selectionModel();
        selection->setCurrentIndex(Node(ids.front()),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The further nodes are added without moving the current index, so the first id stays the
        // focused one.
        for (size_t i = 1; i < ids.size(); ++i)
            selection->select(Node(ids[i]), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Settle();
    }
    QString Title() const { return window->lblBottomTitle->text(); }
    QString Page() const { return window->ActivePage()->objectName(); }
    // Gives three digits for import/export, send to DAN and print, in that order: "111" means all
    // enabled, "001" only print.
    QString FileItems() const
    {
        return QStringLiteral("%1%2%3")
            .arg(window->mnuImportExport->isEnabled())
            .arg(window->mnuSendToDAN->isEnabled())
            .arg(window->mnuPrint->isEnabled());
    }

    QTemporaryDir folder_;
    // Recorded calls in the order they were made. Tests clear it just before the step they check,
    // since most of them compare the whole list.
    QStringList calls;
    int drawnCount = 1;
    double selectedTime = 0;
    int sampleInterval = 0;
    bool firstIsDive = false;
    std::vector<int> profileTimes;
    QList<TDiveListRow> listRows;
    // Starts at -2, which is neither an item id nor the -1 the window passes to clear the target,
    // so an operation that was never called can be told apart.
    int targetFolder = -2;
    int user = -1, allDives = -1, folder = -1, dive1 = -1, dive2 = -1, dive3 = -1, ignored = -1;
    int shortcut = -1, brokenShortcut = -1, simulation = -1, gear = -1, site = -1, location = -1, kit = -1;
    int noPage = -1, boat = -1, picture = -1, emptyPicture = -1;
};

TEST_F(MainPagesTest, EachKindOfItemShowsItsPageTitleFileItemsAndFrameCalls)
{
    // The item and the expected calls are functions of the fixture because the ids are known only
    // once the database has handed them out.
    struct Row {
        const char *name;
        std::function<int(MainPagesTest &)> item;
        const char *title;
        const char *page;
        const char *fileItems;
        std::function<QStringList(MainPagesTest &)> calls;
    };
    const Row rows[] = {
        {"boat", [](auto &t) { return t.boat; }, "Boat", "tabBoat1", "000",
         [](auto &) { return QStringList{"BoatMode"}; }},
        {"user", [](auto &t) { return t.user; }, "User", "tabUser1", "000",
         [](auto &t) { return QStringList{QStringLiteral("ReLoad(%1||1)").arg(t.user)}; }},
        {"folder", [](auto &t) { return t.folder; }, "Selected items", "tabLogList", "001",
         [](auto &t) { return QStringList{QStringLiteral("ReLoad(%1||1)").arg(t.folder)}; }},
        {"dive", [](auto &t) { return t.dive1; }, "Dive log: Blue Hole", "tabLogDetails1", "111",
         [](auto &t) {
             // The -1 is the link argument and means the dive was selected directly. The list is
             // compared as a whole, so the order counts too: the details are loaded before the
             // chart is drawn and simulated.
             return QStringList{QStringLiteral("SetValues(%1,-1)").arg(t.dive1),
                                "ChartVisible(1)",
                                "Nitrox(1)",
                                "Gauge(0)",
                                QStringLiteral("DrawLogs(%1|Blue Hole)").arg(t.dive1),
                                "CalcSimu",
                                "FirstProfileRow"};
         }},
        {"shortcut", [](auto &t) { return t.shortcut; }, "Dive log: Blue Hole", "tabLogDetails1", "111",
         [](auto &t) {
             // Same steps as for the dive itself, with the dive's id first and the shortcut's id
             // as the link.
             return QStringList{QStringLiteral("SetValues(%1,%2)").arg(t.dive1).arg(t.shortcut),
                                "ChartVisible(1)",
                                "Nitrox(1)",
                                "Gauge(0)",
                                QStringLiteral("DrawLogs(%1|Blue Hole)").arg(t.dive1),
                                "CalcSimu",
                                "FirstProfileRow"};
         }},
        {"shortcut without target", [](auto &t) { return t.brokenShortcut; }, "Dive log: Gone",
         "tabLogDetails1", "111",
         [](auto &) {
             // With no target there is no SetValues call, yet the chart steps still run, with id 0
             // and the shortcut's own name.
             return QStringList{"ChartVisible(1)",  "Nitrox(1)", "Gauge(0)",
                                "DrawLogs(0|Gone)", "CalcSimu",  "FirstProfileRow"};
         }},
        {"simulation", [](auto &t) { return t.simulation; }, "Simulation", "tabSimuDetails1", "001",
         [](auto &t) {
             // Here the gauge mode is set before the chart is shown, the other way round from a
             // dive, and SetNitrox is not called.
             return QStringList{
                 "simuDetails.ReLoad", "Gauge(1)",
                 "ChartVisible(1)",    QStringLiteral("DrawLogs(%1|Plan 40 m)").arg(t.simulation),
                 "CalcSimu",           "FirstSampleRow"};
         }},
        {"gear", [](auto &t) { return t.gear; }, "Item: Regulator", "tabGear1", "001",
         [](auto &) { return QStringList{}; }},
        {"site", [](auto &t) { return t.site; }, "Site: North wall", "tabSite", "001",
         [](auto &t) {
             // The list is loaded with the item's type in the second field and 0 for "not a
             // folder", whereas user and folder leave the type empty and pass 1.
             return QStringList{QStringLiteral("ReLoad(%1|36|0)").arg(t.site), "site.ReLoad"};
         }},
        {"location", [](auto &t) { return t.location; }, "Location: Dahab", "tabLocation", "001",
         [](auto &t) {
             return QStringList{QStringLiteral("ReLoad(%1|37|0)").arg(t.location), "location.ReLoad"};
         }},
        {"dive kit", [](auto &t) { return t.kit; }, "Warm water kit", "tabDiveKit", "001",
         [](auto &t) { return QStringList{QStringLiteral("LoadLists(%1)").arg(t.kit)}; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // From the user page each time, so that every row shows its own title and page.
        window->SetActivePage(window->tabUser1);
        // Cleared after the page switch, so that only the selection's own calls are compared.
        calls.clear();
        Select({row.item(*this)});
        EXPECT_EQ(Title(), QLatin1String(row.title));
        EXPECT_EQ(Page(), QLatin1String(row.page));
        EXPECT_EQ(FileItems(), QLatin1String(row.fileItems));
        EXPECT_EQ(calls, row.calls(*this)) << calls.join(" ; ").toStdString();
    }
    // Checked once for all rows: none of them, the shortcut without a target included, may bring
    // up a message.
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
}

TEST_F(MainPagesTest, AFolderOfTheFirstKindBecomesTheDownloadTargetAndAnyOtherSelectionClearsIt)
{
    Select({folder});
    EXPECT_EQ(targetFolder, folder);
    EXPECT_EQ(drawnCount, 0);
    Select({dive1});
    // The dive lies inside that very folder, and still the target is cleared and not kept from the
    // parent.
    EXPECT_EQ(targetFolder, -1);
}

TEST_F(MainPagesTest, SeveralSelectedItemsAreListedThemselves)
{
    // Three dive logs: the list of those three, with the first type deciding the File items.
    Select({dive1, dive2, dive3});
    EXPECT_EQ(Title(), QStringLiteral("Selected items"));
    EXPECT_EQ(Page(), QStringLiteral("tabLogList"));
    EXPECT_EQ(FileItems(), QStringLiteral("111"));
    // (The tree itself asks for several dive logs to be drawn together.)
    EXPECT_EQ(calls.value(0), QStringLiteral("ReLoad(%1,%2,%3|33,33,33|0)").arg(dive1).arg(dive2).arg(dive3));

    // Two shortcuts: the dives they point to.
    calls.clear();
    // The ids are replaced by those of the targets but the types stay those of the shortcuts, so
    // with dive1 as 12 the text is "ReLoad(12,0|55,55|0)". value(0) yields an empty text when
    // nothing was recorded, which fails the comparison without an index error.
    Select({shortcut, brokenShortcut});
    EXPECT_EQ(calls.value(0), QStringLiteral("ReLoad(%1,0|55,55|0)").arg(dive1));
}

TEST_F(MainPagesTest, AllDivesAloneListsEveryDiveOfTheUserThatIsNotIgnored)
{
    Select({allDives});
    EXPECT_EQ(Title(), QStringLiteral("All dives"));
    EXPECT_EQ(Page(), QStringLiteral("tabLogList"));
    QStringList expected{QString::number(dive1), QString::number(dive2), QString::number(dive3)};
    // Works on a copy, and both lists are sorted as text, since the order of the dives is not part
    // of this check. Text order may put 10 before 9, which does no harm as both sides are sorted
    // alike.
    QStringList ids = window->SelectedIds;
    ids.sort();
    expected.sort();
    EXPECT_EQ(ids, expected);
    // Must stop the test here, because the next lines index into the list.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("ReLoad("))) << calls[0].toStdString();
    // Empty types and a 0 for the folder flag: the dives are passed as a ready list of ids, unlike
    // a plain folder, whose call ends in "||1)".
    EXPECT_TRUE(calls[0].endsWith(QStringLiteral("||0)"))) << calls[0].toStdString();
    EXPECT_EQ(calls[1], QStringLiteral("SelectFirstRow"));
}

TEST_F(MainPagesTest, FilesAreOpenedOnlyWhenThereAndAFileWithoutPathChangesNothing)
{
    // Declared before the scoped object that refers to it, so it is destroyed after it.
    platform::RecordingFileOpener opener;
    platform::ScopedFileOpener scoped(opener);
    // Gives a known page and title that the picture without a path must leave untouched.
    Select({gear});
    calls.clear();
    Select({emptyPicture});
    EXPECT_EQ(Title(), QStringLiteral("Item: Regulator"));
    EXPECT_EQ(Page(), QStringLiteral("tabGear1"));
    EXPECT_TRUE(opener.opened.isEmpty());

    Select({picture});
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened[0].endsWith(QStringLiteral("reef.jpg")));
    EXPECT_TRUE(dialogs.Messages().isEmpty());

    QFile::remove(opener.opened[0]);
    // Selecting the picture again while it is still selected would change nothing in the selection
    // model, so another node has to come in between.
    Select({gear});
    Select({picture});
    // The count stays at one: the missing file is noticed before the opener is asked.
    EXPECT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(dialogs.Messages(), QStringList{QStringLiteral("Could not open file!")});
}

TEST_F(MainPagesTest, NotificationCodes)
{
    struct Code {
        unsigned int code;
        int a;
        int b;
        QStringList calls;
    };
    // Codes 2, 15 and 99 expect no frame call. For all entries the title must stay as it was, so
    // none of them may switch the page's heading.
    const Code codes[] = {
        {0, 5, 3, {"ReadyToDownload(5,3)"}},
        {2, 0, 0, {}},
        {5, -1, -1, {"RefreshDrawnLogs"}},
        {10, -1, -1, {"Import"}},
        {14, -1, -1, {"Print"}},
        {15, 1, 1, {}},
        {99, 1, 1, {}},
    };
    for (const Code &c : codes) {
        SCOPED_TRACE(c.code);
        calls.clear();
        const QString title = Title();
        window->Notify(window.get(), c.code, c.a, c.b);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(Title(), title);
    }

    window->Notify(nullptr, NotifyCode::CheckSearchMenu, -1, -1);
    EXPECT_TRUE(window->mnuSearch->isChecked());
    window->Notify(nullptr, NotifyCode::UncheckSearchMenu, -1, -1);
    EXPECT_FALSE(window->mnuSearch->isChecked());

    window->Notify(nullptr, NotifyCode::ShowCommunityAccount, -1, -1);
    EXPECT_EQ(Page(), QStringLiteral("tabRadorarirezi1"));
    // The two leading spaces belong to the title and are compared as well.
    EXPECT_EQ(Title(), QStringLiteral("  Radorarirezi settings"));

    calls.clear();
    window->Notify(nullptr, NotifyCode::ShowDeviceSettings, 301, -1);
    EXPECT_EQ(Page(), QStringLiteral("tabDevice"));
    EXPECT_EQ(Title(), QStringLiteral("Dive Computer Settings"));
    EXPECT_EQ(calls, QStringList{"RefreshPorts"});
    calls.clear();
    // The page is already shown, so a second request must not refresh the ports again.
    window->Notify(nullptr, NotifyCode::ShowDeviceSettings, 301, -1);
    EXPECT_TRUE(calls.isEmpty());

    // Both codes must lead to the same selection. Going back to the user node in each pass makes
    // the second code cause a real change, not merely find the dive still selected.
    for (unsigned int code : {NotifyCode::SelectDeviceItem, NotifyCode::SelectItem}) {
        window->Notify(nullptr, code, dive2, -1);
        Settle();
        EXPECT_EQ(Title(), QStringLiteral("Dive log: Canyon"));
        window->Notify(nullptr, NotifyCode::SelectUserNode, -1, -1);
        Settle();
        EXPECT_EQ(Title(), QStringLiteral("User"));
    }
}

TEST_F(MainPagesTest, CompareViewDrawsTheSelectedLogsAndAnEmptySelectionDrawsNothing)
{
    Tree().selectionModel()->clear();
    Tree().selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    // Held while the selection is empty and released before the next Select, which needs the
    // tree's reports again.
    window->fraLogs1->RefreshHold = true;
    calls.clear();
    window->Notify(nullptr, NotifyCode::DrawSelectedLogs, -1, -1);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(" ; ").toStdString();
    window->fraLogs1->RefreshHold = false;

    Select({dive1, dive2});
    calls.clear();
    window->Notify(nullptr, NotifyCode::DrawSelectedLogs, -1, -1);
    // Compare view draws and then shows the chart; unlike a single dive it does not call CalcSimu.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("DrawLogs(%1,%2|Blue Hole,Canyon)").arg(dive1).arg(dive2),
                                  "ChartVisible(1)"}));
    // Shortcuts draw the dives they point to.
    Select({shortcut, brokenShortcut});
    calls.clear();
    window->Notify(nullptr, NotifyCode::DrawSelectedLogs, -1, -1);
    EXPECT_EQ(calls.value(0), QStringLiteral("DrawLogs(%1,0|Blue Hole,Gone)").arg(dive1));
}

TEST_F(MainPagesTest, RefreshHoldKeepsThePageUntilItIsReleased)
{
    Select({dive1});
    window->OnRefreshView(false);
    EXPECT_TRUE(window->RefreshHeld());
    Select({gear});
    EXPECT_EQ(Title(), QStringLiteral("Dive log: Blue Hole"));
    // No Settle is needed here: releasing the hold shows the waiting selection before the call
    // returns.
    window->OnRefreshView(true);
    EXPECT_FALSE(window->RefreshHeld());
    EXPECT_EQ(Title(), QStringLiteral("Item: Regulator"));

    // The same rule through the window's own pair of methods; here too the selection made in
    // between is caught up on release.
    window->HoldRefresh();
    Select({site});
    EXPECT_EQ(Title(), QStringLiteral("Item: Regulator"));
    window->ReleaseRefresh();
    EXPECT_EQ(Title(), QStringLiteral("Site: North wall"));
}

TEST_F(MainPagesTest, SetDBsHandsTheDataModuleToEveryFrameInOrder)
{
    window->SetDBs();
    // The order is compared exactly, so a new frame needs a double in RecordFrames and its place
    // in this list.
    EXPECT_EQ(calls, (QStringList{"travelReport.SetDB", "diveList.SetDB", "chart.SetDB", "community.SetDB",
                                  "account.SetDB", "user.SetDB", "logDetails.SetDB", "simuDetails.SetDB",
                                  "location.SetDB", "site.SetDB", "gear.SetDB", "boat.SetDB", "device.SetDB",
                                  "diveKit.SetDB"}));
}

TEST_F(MainPagesTest, FrameCallbacks)
{
    window->OnDeviceStatus(QStringLiteral("Connected to COM3"));
    EXPECT_EQ(window->StatusPanels[1]->text(), QStringLiteral("Connected to COM3"));

    firstIsDive = true;
    window->OnDiveListChanged();
    firstIsDive = false;
    window->OnDiveListChanged();
    // Rows of type 34 are skipped when drawing, which leaves ids 5 and 7 with titles A and B. The
    // next list holds no dive at all and must cause no call.
    listRows = {{33, "5", "A"}, {34, "6", "Plan"}, {33, "7", "B"}};
    window->DrawSelectedListLogs();
    listRows = {{34, "6", "Plan"}};
    window->DrawSelectedListLogs();
    // Covers all steps since the start of the test: the two list changes give the chart's
    // visibility, and the two drawing requests give a single DrawLogs.
    EXPECT_EQ(calls, (QStringList{"ChartVisible(1)", "ChartVisible(0)", "DrawLogs(5,7|A,B)"}));

    // One dive drawn: the list's selection is drawn and simulated; in compare view the sender's entry.
    calls.clear();
    listRows = {{33, "5", "A"}};
    window->OnLogSelected(nullptr);
    // Plain objects are enough, as they serve here only as senders to be recognised by address.
    QObject chart, list;
    window->Frames.chart.frame = &chart;
    window->Frames.diveList.frame = &list;
    // A count above one means compare view. From then on the sender decides: the chart gives 77,
    // the list 88, and a null sender gives no call.
    drawnCount = 3;
    window->OnLogSelected(&chart);
    window->OnLogSelected(&list);
    window->OnLogSelected(nullptr);
    EXPECT_EQ(calls, (QStringList{"DrawLogs(5|A)", "CalcSimu", "SelectLog(77)", "SelectLog(88)"}));

    calls.clear();
    window->RefreshSAC();
    window->LogHeaderInfosChanged();
    window->GasModelSelectionChanged(2);
    EXPECT_EQ(calls, (QStringList{"RefreshSeries_SAC", "LoadSelectedLogInfo", "SelectionChanged(2)",
                                  "Gauge(1)", "CalcSimu"}));
}

TEST_F(MainPagesTest, ChartTimeSelectionFocusesTheProfileRowOfThatTime)
{
    struct Case {
        int interval;
        double time;
        std::vector<int> times;
        const char *focused;
    };
    // In the second case the times run 0, 10, 20 and so on, so 600 divided by the interval 10
    // gives row 60. With interval -5 the time 40.7 still finds the row at 40, which is row 2. In
    // the last case 50 lies between 40 and 60, so no row is focused.
    const Case cases[] = {
        {10, 600, {}, nullptr},
        {10, 600,
         [] {
             std::vector<int> t;
             for (int i = 0; i < 100; ++i)
                 t.push_back(i * 10);
             return t;
         }(),
         "FocusProfileRow(60)"},
        // Without an interval the walk starts at the first row.
        {0, 40, {0, 20, 40, 60}, "FocusProfileRow(2)"},
        {-5, 40.7, {0, 20, 40, 60}, "FocusProfileRow(2)"},
        {20, 50, {0, 20, 40, 60}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interval);
        calls.clear();
        sampleInterval = c.interval;
        selectedTime = c.time;
        profileTimes = c.times;
        window->OnChartTimeSelected();
        // These two calls are expected in each case, even with an empty profile; just the focusing
        // of a row depends on a match.
        QStringList expected{"ChartDiveLogDblClick", "ShowProfileTab"};
        if (c.focused != nullptr)
            expected << QLatin1String(c.focused);
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(Page(), QStringLiteral("tabLogDetails1"));
    }
}

TEST_F(MainPagesTest, UserDeletionLogsTheChosenUserInOrEndsTheProgram)
{
    const int bert = AddUser(QStringLiteral("Carl"), QString());
    // Making a user makes it the current one; Anna is the one logged in.
    window->DataModule->CurrentUserId = user;
    // Stored so that the test can see both entries vanish before the login is shown; a remembered
    // user would be the one just deleted.
    Ini().WriteBool("Settings", "Remember", true);
    Ini().WriteInteger("Settings", "UserToRemember", user);
    // Starts as true so that the check below also fails when the login dialog never appears and
    // the lambda does not run.
    bool rememberedWhileAsked = true;
    AnswerLogin([&, bert](TfrmLogin &dialog) {
        rememberedWhileAsked =
            Ini().ValueExists("Settings", "Remember") || Ini().ValueExists("Settings", "UserToRemember");
        LogIn(dialog, bert, QString());
    });
    window->Notify(window->fraLogs1, NotifyCode::UserDeleted, -1, -1);
    Settle();
    EXPECT_EQ(window->DataModule->CurrentUserId, bert);
    EXPECT_FALSE(window->ReLoginActive);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Title(), QStringLiteral("User"));
    // The deleted user's items must be gone from the database, not just from the tree.
    EXPECT_EQ(logbook::CountRows(*window->DataModule, "ITEMS", "USERID = ?", {user}), 0);
    EXPECT_FALSE(rememberedWhileAsked);
    EXPECT_TRUE(calls.contains("BindUserName(0)"));
    EXPECT_TRUE(calls.contains("BindUserName(1)"));
    EXPECT_TRUE(calls.contains("ResetAllValuesFromTree"));
    EXPECT_TRUE(calls.contains("ClearList"));

    // Second deletion, this time with the login cancelled: the message is shown and the window
    // stays hidden. Reading the first message also proves that the first round showed none.
    AnswerLogin([](TfrmLogin &dialog) { dialog.btnCancelLogin->click(); });
    window->Notify(window->fraLogs1, NotifyCode::UserDeleted, -1, -1);
    EXPECT_EQ(dialogs.Messages().value(0), QStringLiteral("Program will shut down."));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainPagesTest, AFunctorPostedWhileAModalDialogRunsIsRunBeforeTheDialogCloses)
{
    QDialog dialog(window.get());
    std::atomic<bool> ran{false};
    std::thread worker;
    // A zero timer fires only once the dialog's own event loop runs, so the functor is certain to
    // be posted while the dialog is modal.
    QTimer::singleShot(0, &dialog, [&] {
        worker = std::thread([&] {
            Varvik::FunctorMgr::instance()->post(new LambdaFunctor([&] {
                // Set before accept(), so the flag is already true when exec() returns.
                ran = true;
                dialog.accept();
            }));
        });
    });
    // Ends the dialog if the functor is never run; exec() then returns Rejected and the test fails
    // instead of hanging.
    QTimer::singleShot(20000, &dialog, [&] { dialog.reject(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // A std::thread that is still joinable when destroyed ends the program, and the thread uses
    // locals by reference, so it has to be finished before they go out of scope.
    worker.join();
    EXPECT_TRUE(ran);
}

} // namespace
