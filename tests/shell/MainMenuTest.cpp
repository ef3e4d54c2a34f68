// TfrmMain's menu and its commands on a logbook built in code: the menu against its table, the print
// routing by the selected kind of item, export, import and download follow-ups, the change of user, the
// simulator start, and the backup and restore of the open database. The dialogs of the other parts of the
// program are doubles that write down how they were called.
#include "ShellFixture.h"

#include "Ask.h"
#include "DataAwareModel.h"
#include "FraDBTree.h"
#include "FraLogs.h"
#include "LogbookFixture.h"
#include "QZActionData.h"
#include "TfraDiveChart.h"
#include "TreeFrameBase.h"
#include "datastore/TNembo9Data.h"
#include "platform/LocaleStore.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <ostream>

// Drives the main window from its menu on a small logbook and compares what it asked for with a
// written record. The fixture installs doubles for the commands and frames, builds the items, logs
// Anna in and waits for the first activation; from then on calls holds the recorded commands in
// order. Tests set choice, download or listRows to steer the answers, run a menu item and compare
// calls, dialogs and the database. Modal dialogs are answered by timers armed beforehand. This
// PrintTo overload lets a failed comparison show a QString as quoted text.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{

QString Join(const QStringList &list)
{
    return list.join(QLatin1Char(','));
}

// Counts the logbook-action events while it lives.
class ActionRecorder
{
public:
    void On(const TQZActionEvent &) { ++count; }
    int count = 0;
    // Declared after count, so the observer is in place only once the counter is set, and it goes
    // first at the end.
    Varvik::SwToolkit::TValueEventObserverProxy<ActionRecorder, TQZActionEvent> proxy{this,
                                                                                      &ActionRecorder::On};
};

// A file's integrity check answer, opened read-only: "ok" for a sound database.
QString IntegrityCheck(const QString &path)
{
    // Starts null, which sqlite3_close accepts. The close stands outside the success branch
    // because an open that fails can still leave a handle that has to be closed.
    sqlite3 *db = nullptr;
    QString answer;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *check = nullptr;
        // The row's text belongs to the statement and is copied into answer before the statement
        // is finalized. When a step fails the answer stays empty, which differs from ok.
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            answer = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)));
        // Finalize comes before close, since sqlite3_close refuses a connection that still has
        // open statements; a null statement is accepted.
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return answer;
}

// Counts the rows of ITEMS with exactly this name in a database file. A file that cannot be opened
// or queried gives -1, so that it is not mistaken for one with no such row.
int NamedItems(const QString &path, const QString &name)
{
    sqlite3 *db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM ITEMS WHERE NAME = ?", -1, &query, nullptr) ==
            SQLITE_OK) {
            const QByteArray text = name.toUtf8();
            // The name is bound as a parameter, so quotes in it need no escaping; the length is in
            // UTF-8 bytes, not characters. SQLITE_TRANSIENT makes SQLite take its own copy.
            sqlite3_bind_text(query, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(query) == SQLITE_ROW)
                count = sqlite3_column_int(query, 0);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return count;
}

// Owns what the doubles use: they capture this fixture and write into its members, so it must
// outlive the window's use of them. Anna's tree is small: All dives holds the folder Red Sea with
// two dives, and beside it a third dive, an ignored one, a shortcut and single items of the other
// kinds the tests select. Carl is there to change to and has no dives.
class MainMenuTest : public ShellFixture
{
public:
    // wizardOnStartup: the [DownloadWizard] switch the first activation reads; off, the first activation
    // opens no wizard and the menu tests start from a quiet window.
    explicit MainMenuTest(bool wizardOnStartup = false)
    {
        // The doubles go in as the program's own dialogs do, while the window is built.
        TfrmMain::CommandInstaller = [this](TfrmMain &w) { RecordCommands(w); };
        // Written before the forms exist, because the first activation below already reads it.
        Ini().WriteBool("DownloadWizard", "ShowWizardOnStartup", wizardOnStartup);
        CreateForms();
        // Pointing the global at the fixture's own dialog lets AnswerAsk watch it and press its
        // buttons.
        frmAsk = &ask;
        user = AddUser(QStringLiteral("Anna"), QString());
        TNembo9Data &db = *window->DataModule;
        allDives = db.NewUserAllDivesFolderId;
        // Adds one item for Anna. The caller's columns are copied so that the icon can be added to
        // them; an ICONID given by the caller would be overwritten.
        const auto add = [&](int type, const QString &name, int parent, const QVariantMap &more = {}) {
            QVariantMap columns = more;
            columns.insert(QStringLiteral("ICONID"), 3);
            return logbook::AddItem(db, type, name, parent, user, columns);
        };
        folder = add(ikFolder, QStringLiteral("Red Sea"), allDives);
        // Dive numbers run against the start times: by time the order is dive1, dive2, dive3, by
        // number it is dive3 (1), dive2 (3), dive1 (7). Renumbering and printing by number
        // therefore give results that differ visibly from the stored state.
        dive1 =
            add(ikDiveLog, QStringLiteral("Blue Hole"), folder, {{"STARTTIME", 45000}, {"I_CUSTOM11", 7}});
        dive2 = add(ikDiveLog, QStringLiteral("Canyon"), folder, {{"STARTTIME", 45001}, {"I_CUSTOM11", 3}});
        dive3 = add(ikDiveLog, QStringLiteral("Wreck"), allDives, {{"STARTTIME", 45002}, {"I_CUSTOM11", 1}});
        // B_CUSTOM2 marks the dive as ignored. Its number 2 lies between those of dive3 and dive2,
        // so it would show up inside the printed order if it were not left out.
        add(ikDiveLog, QStringLiteral("Ignored"), allDives,
            {{"STARTTIME", 45003}, {"B_CUSTOM2", true}, {"I_CUSTOM11", 2}});
        // I_CUSTOM24 holds the id the shortcut points to and I_CUSTOM25 the kind of that item.
        shortcut = add(ikShortcut, QStringLiteral("Blue Hole link"), allDives,
                       {{"I_CUSTOM24", dive1}, {"I_CUSTOM25", ikDiveLog}});
        simulation = add(ikSimulation, QStringLiteral("Plan 40 m"), allDives);
        gear = add(ikGear, QStringLiteral("Regulator"), allDives);
        site = add(ikSite, QStringLiteral("North wall"), allDives);
        location = add(ikLocation, QStringLiteral("Dahab"), allDives);
        kit = add(ikDiveKit, QStringLiteral("Warm water kit"), allDives);
        boat = add(ikBoat, QStringLiteral("Boat"), allDives);
        carl = AddUser(QStringLiteral("Carl"), QString());
        // A user is a row of ITEMS as well; T_CUSTOM14 of Anna's row is what SendToDAN is later
        // handed as DAN-42.
        db.ExecQuery(QStringLiteral("UPDATE ITEMS SET T_CUSTOM14 = ? WHERE ITEMID = ?"),
                     {QStringLiteral("DAN-42"), user});

        // Prepared before show(), so that the answer is already waiting when the login dialog
        // comes up.
        WhenLoginShown([this](TfrmLogin &dialog) { LogIn(dialog, user, QString()); });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // FirstActivation turns false when the first activation is over. Waiting for it keeps the
        // commands of the start out of the record of the test.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->FirstActivation; }));
        Settle();
        Tree().expandAll();
        // What ran during the start is set aside, so the test body begins with an empty record.
        startCalls = calls;
        calls.clear();
    }
    // Both are globals that refer to this fixture: frmAsk to its member, the installer through its
    // captured this. Left set, a window built by a later test would call into a destroyed object.
    ~MainMenuTest() override
    {
        frmAsk = nullptr;
        TfrmMain::CommandInstaller = nullptr;
    }

    // Fills the window's command and frame slots with lambdas that append a text such as
    // Import(12,14,33) to calls. It runs while the window is being built. The lambdas outlive this
    // function, so they hold note by value and not by reference.
    void RecordCommands(TfrmMain &w)
    {
        TMainCommands &c = w.Commands;
        auto note = [this](const QString &call) { calls << call; };
        c.Import = [=](int parent, int item, int type) {
            note(QStringLiteral("Import(%1,%2,%3)").arg(parent).arg(item).arg(type));
        };
        c.Export = [=](const QStringList &ids, const QStringList &types, const QStringList &titles,
                       const QStringList &links) {
            note(
                QStringLiteral("Export(%1|%2|%3|%4)").arg(Join(ids), Join(types), Join(titles), Join(links)));
        };
        c.SendToDAN = [=](const QStringList &ids, const QStringList &, const QStringList &,
                          const QString &dan) {
            note(QStringLiteral("SendToDAN(%1|%2)").arg(Join(ids), dan));
        };
        // Read when the window asks, so a test can set choice after the window is built; no value
        // means the dialog was cancelled.
        c.PrintChoice = [this]() -> std::optional<TPrintChoice> {
            calls << QStringLiteral("Choice");
            return choice;
        };
        c.PrintGear = [=](bool preview) {
            note(QStringLiteral("Gear(%1)").arg(preview));
            return 0;
        };
        c.PrintLocations = [=](bool preview) {
            note(QStringLiteral("Locations(%1)").arg(preview));
            return 0;
        };
        c.PrintDiveKit = [=](bool preview) {
            note(QStringLiteral("Kit(%1)").arg(preview));
            return 0;
        };
        // The one print command whose result a test can set; the others return 0.
        c.PrintDiveIndex = [=, this](bool preview, const QStringList &ids) {
            note(QStringLiteral("Index(%1|%2)").arg(preview).arg(Join(ids)));
            return reportResult;
        };
        c.PrintDives = [=](const QStringList &ids, bool preview) {
            note(QStringLiteral("Dives(%1|%2)").arg(Join(ids)).arg(preview));
            return 0;
        };
        c.ReportFailedText = [] { return QStringLiteral("The report failed."); };
        c.EditLists = [=] { note("EditLists"); };
        c.FreeDiveHistory = [=] { note("FreeDiveHistory"); };
        c.DownloadWizard = [this] {
            calls << QStringLiteral("DownloadWizard");
            return download;
        };
        TMainFrames &f = w.Frames;
        f.diveList.SelectedRows = [this] { return listRows; };
        f.device.LoadDeviceTree = [=](int serial) { note(QStringLiteral("LoadDeviceTree(%1)").arg(serial)); };
        f.device.SetDeviceModel = [=](const QString &m) {
            note(QStringLiteral("SetDeviceModel(%1)").arg(m));
        };
        f.device.ClearList = [=] { note("ClearList"); };
        f.community.ResetAllValuesFromTree = [=] { note("ResetAllValuesFromTree"); };
    }

    TTreeList &Tree() { return *window->fraLogs1->LogbookTree->GetTreeList(); }
    // Looked up anew at each call, since an index taken before the tree is rebuilt is no longer
    // valid.
    QModelIndex Node(int itemId) { return window->fraLogs1->LogbookTree->Model()->IndexOfKey(itemId); }
    // The tree reports a selection through a timer. This waits for the timer to run out and then
    // handles what is still queued, so later checks see the state the window ends in.
    void Settle()
    {
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return !window->fraLogs1->LogbookTree->SelectionTimer().isActive(); }));
        QCoreApplication::processEvents();
    }
    // Makes the first id current and drops the old selection, then adds the others in the given
    // order. The list must not be empty, as front() is read unchecked. It ends with Settle, so the
    // window has taken note of the selection before the command under test runs.
    void Select(const std::vector<int> &ids)
    {
        QItemSelectionModel *selection = Tree().selectionModel();
        selection->setCurrentIndex(Node(ids.front()),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        for (size_t i = 1; i < ids.size(); ++i)
            selection->select(Node(ids[i]), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Settle();
    }
    // Reads the numbers from the database in order of start time: 7, 3, 1 after setup and 1, 2, 3
    // after a renumbering.
    QList<int> DiveNumbers()
    {
        QList<int> numbers;
        for (int id : {dive1, dive2, dive3})
            numbers << logbook::ItemValue(*window->DataModule, id, QStringLiteral("I_CUSTOM11")).toInt();
        return numbers;
    }
    QString Page() const { return window->ActivePage()->objectName(); }
    // Presses Yes or No of the question dialog once it shows.
    void AnswerAsk(bool yes)
    {
        auto poll = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = poll;
        *poll = [this, yes, self] {
            // Visibility is the signal, because this dialog belongs to the fixture and exists
            // before the question is asked. While it is hidden another attempt follows in 5 ms.
            if (ask.isVisible())
                (yes ? ask.btnYes : ask.btnNo)->click();
            else if (auto next = self.lock())
                QTimer::singleShot(5, answers.get(), [next] { (*next)(); });
        };
        QTimer::singleShot(0, answers.get(), [poll] { (*poll)(); });
    }

    // A scratch folder for backups and scripts; folder without the underscore is the id of Red
    // Sea.
    QTemporaryDir folder_;
    TfrmAsk ask;
    QStringList calls;
    QStringList startCalls; // the commands the window ran by itself up to its first activation
    std::optional<TPrintChoice> choice;
    int reportResult = 0;
    TDownloadOutcome download;
    QList<TDiveListRow> listRows;
    int user = -1, carl = -1, allDives = -1, folder = -1, dive1 = -1, dive2 = -1, dive3 = -1, shortcut = -1;
    int simulation = -1, gear = -1, site = -1, location = -1, kit = -1, boat = -1;
};

TEST_F(MainMenuTest, MenuHoldsItsItemsCaptionsShortcutsAndHiddenItems)
{
    QMenuBar *bar = window->menuBar();
    ASSERT_EQ(bar, window->MainMenu2);
    QStringList menus;
    for (QAction *menu : bar->actions())
        menus << menu->objectName() + "=" + menu->text();
    EXPECT_EQ(Join(menus), "MenuItem1=&File,MenuItem3=&View,Actions1=&Actions,Tools1=&Tools,MenuItem4=&Help");
    EXPECT_EQ(window->MenuItem1->menuAction()->statusTip(), "File related commands");
    EXPECT_EQ(window->MenuItem4->menuAction()->statusTip(), "Help topics");

    // Each menu's items in order: name, caption, shortcut, and "hidden" for an item not shown.
    const auto items = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions()) {
            QString text = a->isSeparator() ? QStringLiteral("-") : a->text();
            if (!a->shortcut().isEmpty())
                text += "[" + a->shortcut().toString() + "]";
            if (!a->isVisible())
                text += "(hidden)";
            out << a->objectName() + ":" + text;
        }
        return out.join(QLatin1Char('\n'));
    };
    EXPECT_EQ(items(window->MenuItem1).toStdString(),
              "mnuLogIn:&Change user...\nN2:-\nmnuPrinterSetup:Printer setup...(hidden)\n"
              "mnuPrint:&Print...[Ctrl+P]\nN1:-\nImport1:Import...\nmnuImportExport:Export...\n"
              "mnuSendToDAN:Send to DAN...\nN6:-\nFileExitItem:Exit");
    EXPECT_EQ(items(window->MenuItem3).toStdString(),
              "mnuSearch_new:Search[Ctrl+F]\nmnuSearch:&Search(hidden)\nmnuLists:Lists...\n"
              "FreeDiveHistory1:Free Dive History...");
    EXPECT_EQ(items(window->Actions1).toStdString(),
              "DownloadWizard1:Download &Wizard...[F10]\nN7:-\nmnuSondrel:Dive &Simulator...[F11]\nN4:-\n"
              "mnuBackupDB:&Backup database...\nmnuRestoreDB:&Restore database...");
    EXPECT_EQ(items(window->Tools1).toStdString(), "mnuSettings:&Settings...");
    EXPECT_EQ(items(window->MenuItem4).toStdString(),
              "AbyssorHelp1:Abyssor Help[F1]\nN5:-\nmnuFAQ:&Varvik FAQ && Helpdesk...\n"
              "VarvikDivingWorld1:Varvik Diving World...\nDiversAlertNetwork1:Divers Alert Network...\nN3:-\n"
              "HelpAboutItem:&About Abyssor...");
    // The two web pages without an address in the INI file are not shown when the menu opens.
    emit window->MenuItem4->aboutToShow();
    EXPECT_FALSE(window->mnuFAQ->isVisible());
    EXPECT_FALSE(window->VarvikDivingWorld1->isVisible());
    EXPECT_TRUE(window->DiversAlertNetwork1->isVisible());
    Ini().WriteString(QStringLiteral("Settings"), QStringLiteral("FAQAddress"),
                      QStringLiteral("http://127.0.0.1/faq"));
    // The menu reads the addresses when it is about to open, so the new address takes effect with
    // this second signal. The other page still has none and stays hidden.
    emit window->MenuItem4->aboutToShow();
    EXPECT_TRUE(window->mnuFAQ->isVisible());
    EXPECT_FALSE(window->VarvikDivingWorld1->isVisible());
    EXPECT_FALSE(window->mnuSendToDAN->icon().isNull());
    EXPECT_TRUE(window->mnuSearch->isCheckable());
    // The search item's check mark follows notifications 8 and 9.
    window->Notify(nullptr, NotifyCode::CheckSearchMenu, 0, 0);
    EXPECT_TRUE(window->mnuSearch->isChecked());
    window->Notify(nullptr, NotifyCode::UncheckSearchMenu, 0, 0);
    EXPECT_FALSE(window->mnuSearch->isChecked());
}

TEST_F(MainMenuTest, CommandsWithoutTheirDialogStayDisabled)
{
    // A window built with no command dialogs at all.
    FreeForms();
    // Cleared before CreateForms, since the installer runs while the window is built; clearing it
    // later would leave the doubles in place.
    TfrmMain::CommandInstaller = nullptr;
    CreateForms();
    for (QAction *item :
         {window->Import1, window->mnuLists, window->FreeDiveHistory1, window->DownloadWizard1})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    EXPECT_TRUE(window->mnuLogIn->isEnabled());
    EXPECT_TRUE(window->mnuBackupDB->isEnabled());
}

TEST_F(MainMenuTest, PrintFollowsTheFirstSelectedKind)
{
    // One selection and what printing it should record. Selection and expected are functions of
    // the fixture, so the ids are filled in when the case runs; message is empty where no message
    // may appear.
    struct Case {
        const char *name;
        std::function<std::vector<int>(MainMenuTest &)> selection;
        std::optional<TPrintChoice> choice;
        QList<TDiveListRow> listRows;
        std::function<QString(MainMenuTest &)> expected;
        QString message;
    };
    const auto ids = [](std::initializer_list<int> list) {
        QStringList out;
        for (int id : list)
            out << QString::number(id);
        return Join(out);
    };
    // The values of TPrintChoice show in the expected texts: the first picks reports (0) or the
    // index (1), the second the selection (0) or all dives (1), the third is handed on as preview.
    // So {1, 0, false} on the simulation gives Index(0|id). Gear, places and the kit go straight
    // to their own report, in preview and without the choice dialog. For a folder the list rows
    // decide: with rows there are reports, without them the folder goes to the index, whatever the
    // first value says.
    const Case cases[] = {
        {"gear",
         [](auto &t) { return std::vector{t.gear}; },
         {},
         {},
         [](auto &) { return QString("Gear(1)"); },
         {}},
        {"site",
         [](auto &t) { return std::vector{t.site}; },
         {},
         {},
         [](auto &) { return QString("Locations(1)"); },
         {}},
        {"location",
         [](auto &t) { return std::vector{t.location}; },
         {},
         {},
         [](auto &) { return QString("Locations(1)"); },
         {}},
        {"kit",
         [](auto &t) { return std::vector{t.kit}; },
         {},
         {},
         [](auto &) { return QString("Kit(1)"); },
         {}},
        {"choice cancelled",
         [](auto &t) { return std::vector{t.dive1}; },
         std::nullopt,
         {},
         [](auto &) { return QString("Choice"); },
         {}},
        {"dives as reports",
         [](auto &t) {
             return std::vector{t.dive1, t.dive2};
         },
         TPrintChoice{0, 0, true},
         {},
         [ids](auto &t) {
             return "Choice;Dives(" + ids({t.dive1, t.dive2}) + "|1)";
         },
         {}},
        {"simulation as index",
         [](auto &t) { return std::vector{t.simulation}; },
         TPrintChoice{1, 0, false},
         {},
         [ids](auto &t) { return "Choice;Index(0|" + ids({t.simulation}) + ")"; },
         {}},
        {"folder, nothing in the list, as a list even for Logbooks",
         [](auto &t) { return std::vector{t.folder}; },
         TPrintChoice{0, 0, true},
         {},
         [ids](auto &t) { return "Choice;Index(1|" + ids({t.folder}) + ")"; },
         {}},
        {"All dives folder, list rows as reports even for Dive Index",
         [](auto &t) { return std::vector{t.allDives}; },
         TPrintChoice{1, 0, false},
         {{ikDiveLog, "501", "a"}, {ikDiveLog, "502", "b"}},
         [](auto &) { return QString("Choice;Dives(501,502|0)"); },
         {}},
        {"shortcut prints its target",
         [](auto &t) { return std::vector{t.shortcut}; },
         TPrintChoice{0, 0, false},
         {},
         [ids](auto &t) { return "Choice;Dives(" + ids({t.dive1}) + "|0)"; },
         {}},
        {"boat is unknown",
         [](auto &t) { return std::vector{t.boat}; },
         TPrintChoice{0, 0, false},
         {},
         [](auto &) { return QString("Choice"); },
         "Unknown item type to print!"},
        {"All dives in dive-number order without the ignored",
         [](auto &t) { return std::vector{t.boat}; },
         TPrintChoice{1, 1, true},
         {},
         [ids](auto &t) {
             return "Choice;Index(1|" + ids({t.dive3, t.dive2, t.dive1}) + ")";
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Selecting comes first and the record is cleared after it, so commands set off by the
        // selection do not count.
        Select(c.selection(*this));
        calls.clear();
        dialogs.Clear();
        choice = c.choice;
        listRows = c.listRows;
        // A disabled action ignores trigger(), so the item is enabled by hand and the case tests
        // the routing alone.
        window->mnuPrint->setEnabled(true);
        window->mnuPrint->trigger();
        EXPECT_EQ(calls.join(';'), c.expected(*this));
        EXPECT_EQ(dialogs.Messages().join(';'), c.message);
    }
    // Notification 14 runs the same command.
    Select({gear});
    calls.clear();
    window->Notify(nullptr, NotifyCode::RunPrint, 0, 0);
    EXPECT_EQ(calls.join(';'), "Gear(1)");
}

TEST_F(MainMenuTest, AReportThatShowedNothingIsReported)
{
    Select({dive1});
    choice = TPrintChoice{1, 0, true};
    // With -1 the window goes on to display the installed failure text; the 0 returned in the
    // print cases brought no message.
    reportResult = -1;
    window->mnuPrintClick(nullptr);
    EXPECT_EQ(calls.join(';'), QStringLiteral("Choice;Index(1|%1)").arg(dive1));
    EXPECT_EQ(dialogs.Messages().join(';'), "The report failed.");
}

TEST_F(MainMenuTest, ExportAndSendToDanTakeTheSelectionLists)
{
    Select({dive2, dive3});
    window->mnuImportExportClick(nullptr);
    window->mnuSendToDANClick(nullptr);
    ASSERT_EQ(calls.size(), 2);
    const QString ids = QStringLiteral("%1,%2").arg(dive2).arg(dive3);
    // The first three of the four fields are compared, leaving the link ids aside. 33 is the kind
    // number of a dive; the shortcut below has 55.
    EXPECT_EQ(calls[0].section('|', 0, 2), QStringLiteral("Export(%1|33,33|Canyon,Wreck").arg(ids));
    EXPECT_EQ(calls[1], QStringLiteral("SendToDAN(%1|DAN-42)").arg(ids));
    // A shortcut's link id is the dive it points to.
    calls.clear();
    Select({shortcut});
    window->mnuImportExportClick(nullptr);
    EXPECT_EQ(calls.value(0), QStringLiteral("Export(%1|55|Blue Hole link|%2)").arg(shortcut).arg(dive1));
}

TEST_F(MainMenuTest, ImportRenumbersNamesAndReSortsWhateverTheWizardDid)
{
    Select({dive2});
    // Created after the selection, so events from selecting are not counted.
    ActionRecorder actions;
    window->Import1->trigger();
    // The wizard is told the parent of the selected item, the item and its kind. The double
    // imports nothing, yet the numbers are rewritten from 7, 3, 1 to the row checked below.
    EXPECT_EQ(calls.join(';'), QStringLiteral("Import(%1,%2,%3)").arg(folder).arg(dive2).arg(ikDiveLog));
    // Numbered by start time from the first dive number on.
    EXPECT_EQ(DiveNumbers(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(actions.count, 1);
    // Notification 10 runs the same command.
    calls.clear();
    window->Notify(nullptr, NotifyCode::RunImport, 0, 0);
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(actions.count, 2);
}

TEST_F(MainMenuTest, DownloadWizardCancelledChangesOnlyTheStartUpSwitch)
{
    ActionRecorder actions;
    const QList<int> before = DiveNumbers();
    const QString page = Page();
    download.cancelled = true;
    download.showOnStartup = false;
    window->DownloadWizard1->trigger();
    EXPECT_EQ(calls.join(';'), "DownloadWizard");
    EXPECT_FALSE(Ini().ReadBool("DownloadWizard", "ShowWizardOnStartup", true));
    EXPECT_EQ(DiveNumbers(), before);
    EXPECT_EQ(actions.count, 0);
    EXPECT_EQ(Page(), page);
}

TEST_F(MainMenuTest, TheFirstActivationOpensNoWizardWhileTheStartUpSwitchIsOff)
{
    EXPECT_EQ(startCalls.join(';'), "");
    EXPECT_FALSE(Ini().ReadBool("DownloadWizard", "ShowWizardOnStartup", true));
}

// A fixture of its own, because the switch is read during construction, before a test body could
// set it.
class MainMenuWizardOnStartupTest : public MainMenuTest
{
protected:
    MainMenuWizardOnStartupTest() : MainMenuTest(true) {}
};

TEST_F(MainMenuWizardOnStartupTest, TheFirstActivationOpensTheWizardOnceAsTheMenuDoes)
{
    // The recorded wizard is cancelled with its box left on, as a diver who closes it at once.
    EXPECT_EQ(startCalls.join(';'), "DownloadWizard");
    EXPECT_TRUE(Ini().ReadBool("DownloadWizard", "ShowWizardOnStartup", false));
    // Later activations (another window came to the front and went) open none.
    window->FormActivate();
    // Activation is tried by the direct call and by the window event Qt delivers; neither may
    // start the wizard again.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window.get(), &activate);
    Settle();
    EXPECT_EQ(calls.join(';'), "");
}

TEST_F(MainMenuTest, DownloadShowsTheDevicePageOrTheTargetFolder)
{
    struct Case {
        const char *name;
        std::function<int(MainMenuTest &)> target;
        QString page;
        bool folderSelected;
    };
    const Case cases[] = {
        {"no folder", [](auto &) { return -1; }, "tabDevice", false},
        {"All dives", [](auto &t) { return t.allDives; }, "tabDevice", false},
        {"a folder", [](auto &t) { return t.folder; }, "tabLogList", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the gear item, so a folder found current at the end was selected
        // by the download.
        Select({gear});
        calls.clear();
        ActionRecorder actions;
        download = {};
        download.cancelled = false;
        download.modelName = "Vyper";
        download.serialText = "4711";
        download.targetFolderId = c.target(*this);
        download.showOnStartup = true;
        window->DownloadWizard1->trigger();
        Settle();
        // The serial text 4711 reaches the device tree as a number, and the tree is loaded before
        // the model name is set.
        EXPECT_EQ(calls.join(';'), "DownloadWizard;LoadDeviceTree(4711);SetDeviceModel(Vyper)");
        EXPECT_TRUE(Ini().ReadBool("DownloadWizard", "ShowWizardOnStartup", false));
        EXPECT_EQ(DiveNumbers(), (QList<int>{1, 2, 3}));
        EXPECT_EQ(actions.count, 1);
        // A target of -1 and the user's All dives folder lead to the device page; a folder below
        // it leads to the log list with that folder current.
        EXPECT_EQ(Page(), c.page);
        if (c.folderSelected) {
            EXPECT_EQ(Tree().currentIndex().siblingAtColumn(0), Node(folder));
        }
    }
}

TEST_F(MainMenuTest, ChangeUserShowsTheNewUsersTree)
{
    Select({dive1});
    // Queued before the trigger, which does not return until the login dialog is closed.
    QTimer::singleShot(0, [this] { LogIn(*frmLogin, carl, QString()); });
    window->mnuLogIn->trigger();
    Settle();
    EXPECT_EQ(window->DataModule->CurrentUserId, carl);
    EXPECT_EQ(window->Frames.chart.DrawnCount(), 0);
    EXPECT_EQ(calls.join(';'), "ResetAllValuesFromTree;ClearList;LoadDeviceTree(0)");
    const QModelIndex current = Tree().currentIndex();
    EXPECT_EQ(current.siblingAtColumn(0), Node(carl));
    EXPECT_TRUE(Tree().selectionModel()->isSelected(current));
    EXPECT_TRUE(Tree().isExpanded(current));
    EXPECT_FALSE(Node(dive1).isValid());
    EXPECT_FALSE(window->fraLogs1->RefreshHold);

    // Carl has no dives: "All dives" prints nothing and says nothing.
    calls.clear();
    dialogs.Clear();
    choice = TPrintChoice{1, 1, true};
    window->mnuPrintClick(nullptr);
    EXPECT_EQ(calls.join(';'), "Choice");
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST_F(MainMenuTest, ChangeUserWhileASelectionIsStillToBeReportedSaysNothing)
{
    // A second dive clicked just before the menu: its report is still pending when the tree is built anew
    // for the other user, and must not read the rows that went with the old tree.
    Select({dive1});
    dialogs.Clear();
    // Set on the selection model directly, without Select, whose Settle would wait until the
    // report had been made.
    Tree().selectionModel()->setCurrentIndex(Node(dive2),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Fatal, since without a running timer the test would not meet the situation it is about.
    ASSERT_TRUE(window->fraLogs1->LogbookTree->SelectionTimer().isActive());
    QTimer::singleShot(0, [this] { LogIn(*frmLogin, carl, QString()); });
    window->mnuLogIn->trigger();
    Settle();
    QTest::qWait(300);
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
    EXPECT_EQ(window->DataModule->CurrentUserId, carl);
    EXPECT_EQ(Tree().currentIndex().siblingAtColumn(0), Node(carl));
}

TEST_F(MainMenuTest, ChangeUserCancelledChangesNothing)
{
    // Rejecting on the login page closes the dialog with mrCancel, so none of the steps of a
    // change may run: the user stays Anna and no frame is emptied.
    QTimer::singleShot(0, [] { frmLogin->reject(); });
    window->mnuLogInClick(nullptr);
    EXPECT_EQ(window->DataModule->CurrentUserId, user);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(MainMenuTest, ListsAndHistoryRunTheirDialogs)
{
    window->mnuLists->trigger();
    window->FreeDiveHistory1->trigger();
    EXPECT_EQ(calls.join(';'), "EditLists;FreeDiveHistory");
}

TEST_F(MainMenuTest, SimulatorStartsWithTheUsersIdAlone)
{
    const QString record = folder_.filePath("arguments.txt");
    QFile program(platform::SimulatorProgramPath());
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // A shell script takes the simulator's place. It writes the number of its arguments and then
    // each argument on its own line: for a user id of 12 the record is 1, then 12. A further
    // argument would change the count and add a line.
    program.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\n").arg(record).toUtf8());
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    window->mnuSondrel->trigger();
    // The simulator is a separate process, so its answer is awaited. The size is tested, not
    // existence, because the shell creates the file before printf fills it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(record).size() > 0; }, 5000));
    QFile answer(record);
    ASSERT_TRUE(answer.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(answer.readAll()), QStringLiteral("1\n%1\n").arg(user));
}

TEST_F(MainMenuTest, BackupName)
{
    EXPECT_EQ(TfrmMain::BackupFileName(QDate(2008, 10, 23)), "vjb_backup20081023.bak");
    // Cancelled, as the request alone matters here; the single call below also shows that a cancel
    // brings no message.
    dialogs.AnswerSaveFile(std::nullopt);
    window->mnuBackupDB->trigger();
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    const platform::FileSaveRequest &request = dialogs.Calls()[0].save;
    EXPECT_EQ(request.fileName, TfrmMain::BackupFileName(QDate::currentDate()));
    EXPECT_EQ(request.filter, "(*.bak)  VJB backup file|*.bak");
    EXPECT_EQ(request.defaultExtension, ".bak");
    EXPECT_EQ(request.title, "Backup database (logbooks)");
}

TEST_F(MainMenuTest, BackupHoldsTheLastCommittedChange)
{
    const QString target = folder_.filePath("copy.bak");
    // An older file at the target must be replaced, not kept or appended to.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older backup");
    old.close();
    window->DataModule->ExecQuery(QStringLiteral("UPDATE ITEMS SET NAME = ? WHERE ITEMID = ?"),
                                  {QStringLiteral("Renamed just now"), dive3});
    dialogs.AnswerSaveFile(platform::FileSaveAnswer{target, 1});
    window->mnuBackupDBClick(nullptr);
    EXPECT_EQ(dialogs.Messages().join(';'), "Backup completed successfully. Made backup to:\n" + target);
    EXPECT_EQ(IntegrityCheck(target), "ok");
    EXPECT_EQ(NamedItems(target, "Renamed just now"), 1);
    // A temporary or journal file left beside the copy would show up in this listing.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).join(','), "copy.bak");
}

TEST_F(MainMenuTest, FailedBackupIsReportedAndLeavesNoFile)
{
    // A plain file stands where the path needs a folder, so the target cannot be created, whatever
    // rights the test runs with.
    QFile blocker(folder_.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = folder_.filePath("not-a-folder/copy.bak");
    dialogs.AnswerSaveFile(platform::FileSaveAnswer{target, 1});
    window->mnuBackupDBClick(nullptr);
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_TRUE(dialogs.Messages()[0].startsWith("The backup to " + target + " failed"))
        << dialogs.Messages()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).join(','), "not-a-folder");
}

TEST_F(MainMenuTest, RestoreAnsweredNoOrCancelledChangesNothing)
{
    // First round: the answer is No, and no file answer is prepared, because a file dialog should
    // not follow. In the second round the question gets Yes and the file dialog is cancelled.
    AnswerAsk(false);
    window->mnuRestoreDBClick(nullptr);
    AnswerAsk(true);
    dialogs.AnswerOpenFile(std::nullopt);
    window->mnuRestoreDBClick(nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(logbook::ItemValue(*window->DataModule, dive1, QStringLiteral("NAME")).toString(), "Blue Hole");
    EXPECT_EQ(dialogs.Unanswered(), 0);
}

TEST_F(MainMenuTest, RestoreRefusesWhatIsNoLogbook)
{
    const QString text = folder_.filePath("notes.bak");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these are my notes, not a logbook\n");
    file.close();
    const QString backup = folder_.filePath("good.bak");
    ASSERT_TRUE(window->DataModule->BackupDatabase(backup, nullptr));
    const QString truncated = folder_.filePath("truncated.bak");
    QFile whole(backup);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(truncated);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Half the bytes keep the header intact, so the file still begins like a database and the
    // damage lies further in.
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    // A sound SQLite file without the logbook's tables.
    const QString other = folder_.filePath("other.bak");
    sqlite3 *db = nullptr;
    // Valid for SQLite but without ITEMS, so a check of the file's integrity alone would let it
    // pass.
    sqlite3_open(QFile::encodeName(other).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE NOTES(X)", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    for (const QString &path : {text, truncated, other}) {
        SCOPED_TRACE(path.toStdString());
        dialogs.Clear();
        AnswerAsk(true);
        dialogs.AnswerOpenFile(path);
        window->mnuRestoreDBClick(nullptr);
        ASSERT_EQ(dialogs.Messages().size(), 1);
        EXPECT_TRUE(dialogs.Messages()[0].startsWith("The database was not restored"));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(logbook::ItemValue(*window->DataModule, dive1, QStringLiteral("NAME")).toString(),
                  "Blue Hole");
    }
}

TEST_F(MainMenuTest, RestoredBackupReplacesTheLogbookAndClosesTheWindow)
{
    const QString backup = folder_.filePath("before.bak");
    ASSERT_TRUE(window->DataModule->BackupDatabase(backup, nullptr));
    window->DataModule->ExecQuery(QStringLiteral("UPDATE ITEMS SET NAME = ? WHERE ITEMID = ?"),
                                  {QStringLiteral("Changed after the backup"), dive1});
    AnswerAsk(true);
    dialogs.AnswerOpenFile(backup);
    window->mnuRestoreDBClick(nullptr);
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join(QLatin1Char(';')).toStdString();
    // Waits, since the close may need another turn of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }));
    // The old forms go before new ones are built, so the name below is read from the file as a new
    // start finds it.
    FreeForms();

    // The next start shows the restored logs.
    CreateForms();
    EXPECT_EQ(logbook::ItemValue(*window->DataModule, dive1, QStringLiteral("NAME")).toString(), "Blue Hole");
    EXPECT_EQ(IntegrityCheck(window->DataModule->DatabasePath()), "ok");
}

TEST_F(MainMenuTest, MenuScreenshot)
{
    window->resize(1024, 734);
    // popup() returns at once, unlike exec(), so the pictures can be taken while the menu is open.
    window->MenuItem1->popup(window->mapToGlobal(QPoint(0, window->menuBar()->height())));
    QTest::qWait(50);
    window->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/main_menu_window.png"));
    window->MenuItem1->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/main_menu_file.png"));
    window->Actions1->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/main_menu_actions.png"));
    window->MenuItem1->hide();
}

} // namespace
