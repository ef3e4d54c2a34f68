// Construction of the data module: where it finds the database, the first-start logbook, what it reports
// when there is none, and the query data sets.
#include "ModuleTestSupport.h"

#include "datastore/SqliteConnection.h"
#include "datastore/helpers/FixString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace logbook;

namespace
{

// The program in one folder, the common application-data folder in another.
class DatabaseSearchTest : public DatastoreTest
{
protected:
    // The folders exist but hold no logbook when a test body starts, so each test decides by the
    // files and settings it adds which step of the search succeeds.
    DatabaseSearchTest()
        : m_program(Path(QStringLiteral("program"))), m_common(Path(QStringLiteral("common"))),
          m_scoped(Folders(m_program, m_common))
    {
        QDir().mkpath(m_program);
        QDir().mkpath(m_common);
    }

    // Uses no member of the fixture, so the constructor can call it in its initialiser list while
    // m_scoped is still being built.
    static platform::ProgramFolders Folders(const QString &program, const QString &common)
    {
        platform::ProgramFolders f = platform::ProgramFolders::InFolder(program, QStringLiteral("QZ"));
        // Common and user data share one folder here, so a logbook found outside the program's
        // folder and without a setting can only come from there.
        f.commonDataFolder = common;
        f.userDataFolder = common;
        return f;
    }

    // A logbook with one user, so a test can tell which file was opened.
    static void MakeLogbook(const QString &path, const QString &userName)
    {
        // An ASSERT in a helper returns from the helper alone, and the calling test goes on. A
        // logbook that could not be made therefore shows up again as a wrong or missing user name.
        ASSERT_TRUE(TNembo9Data::CreateLogbook(path, QStringLiteral("tesmo")));
        TADOData db;
        ASSERT_TRUE(db.OpenDataBase(path, QStringLiteral("tesmo"), false));
        AddItem(db, ikUser, userName, -1, -1);
    }

    // Row 1 is the user because a new logbook has an empty ITEMS table and MakeLogbook adds the
    // user as its first row.
    static QString UserOf(TNembo9Data &db) { return ItemValue(db, 1, QStringLiteral("NAME")).toString(); }

    // Built anew on each call, so a test that asks after a start does not look at an object it
    // made before that start.
    TIniFile Ini() const { return TIniFile(platform::IniFilePath()); }
    // The default text marks a missing entry, which keeps "never written" apart from an entry that
    // is present but empty.
    QString DatabaseSetting() const
    {
        return Ini().ReadString(QStringLiteral("Settings"), QStringLiteral("Database"),
                                QStringLiteral("<none>"));
    }

    QString m_program;
    QString m_common;
    // Members are built in the order of their declaration, and this one is built from the two
    // paths above. Moved before them, it would read strings that do not exist yet.
    platform::ScopedFolders m_scoped;
};

TEST_F(DatabaseSearchTest, FirstStartCreatesAnEmptyLogbookBesideTheProgramWithoutAsking)
{
    // Neither a setting nor a file exists at this point, which is what makes this a first start.
    // Compare the tests that write a setting for a missing file: there no new logbook is made.
    TNembo9Data db;

    EXPECT_TRUE(db.DatabaseReady());
    EXPECT_TRUE(QFile::exists(m_program + QStringLiteral("/nembo9.mdb")));
    EXPECT_TRUE(m_dialogs.Calls().empty());
    // The setting stays unwritten: a logbook in the default place is found again by the search and
    // needs no entry.
    EXPECT_EQ(DatabaseSetting(), QStringLiteral("<none>"));
    EXPECT_EQ(CountRows(db, QStringLiteral("ITEMS")), 0);
    EXPECT_GE(db.QuerySlot, 0);
    // -1 stands for a slot not yet created. Construction sets up QuerySlot, while these wait for
    // their first use.
    for (int slot : {db.BookmarkQuerySlot, db.SampleQuerySlot, db.LogQuerySlot, db.LogHeaderSlot,
                     db.DuplicateTestSlot, db.ChartSamplesSlot, db.TreeSlot, db.GearFolderId})
        EXPECT_EQ(slot, -1);
}

TEST_F(DatabaseSearchTest, TheNewLogbookIsProtectedByTheDatabasePasswordSetting)
{
    {
        // The inner scope ends the module before the file is opened a second time below, so the
        // two do not hold it together.
        TNembo9Data db(TNembo9DataSettings{QStringLiteral("reef")});
    }
    TADOData plain;
    // A wrong password makes OpenDataBase ask for another one. The empty answer stands for Cancel
    // and has to be queued before the call, because the question comes up inside it.
    m_dialogs.AnswerInput(std::nullopt);

    EXPECT_FALSE(
        plain.OpenDataBase(m_program + QStringLiteral("/nembo9.mdb"), QStringLiteral("tesmo"), false));
    // One question and no more: after Cancel the open gives up and returns false instead of asking
    // again.
    ASSERT_EQ(m_dialogs.Calls().size(), 1u);
    EXPECT_EQ(m_dialogs.Calls()[0].kind, platform::ScriptedDialogs::Kind::Input);
    // The same object opens the file with the right password, so a refused open leaves it usable.
    EXPECT_TRUE(plain.OpenDataBase(m_program + QStringLiteral("/nembo9.mdb"), QStringLiteral("reef"), false));
}

TEST_F(DatabaseSearchTest, TheFileNamedInTheSettingsIsOpenedFirst)
{
    const QString elsewhere = Path(QStringLiteral("elsewhere.mdb"));
    // Both candidates are valid logbooks with different users, so the name read later tells which
    // of them won. With a single file the test would pass whatever the order of the search.
    MakeLogbook(elsewhere, QStringLiteral("Named"));
    MakeLogbook(m_program + QStringLiteral("/nembo9.mdb"), QStringLiteral("Beside"));
    Ini().WriteString(QStringLiteral("Settings"), QStringLiteral("Database"), elsewhere);

    TNembo9Data db;

    EXPECT_TRUE(db.DatabaseReady());
    EXPECT_EQ(UserOf(db), QStringLiteral("Named"));
    EXPECT_TRUE(m_dialogs.Calls().empty());
}

TEST_F(DatabaseSearchTest, WithoutAFileBesideTheProgramTheCommonFolderIsTriedAndTheSettingStays)
{
    // The setting names a missing file and nothing lies beside the program, so the search has to
    // pass two places before it reaches this one.
    MakeLogbook(m_common + QStringLiteral("/nembo9.mdb"), QStringLiteral("Common"));
    Ini().WriteString(QStringLiteral("Settings"), QStringLiteral("Database"),
                      m_program + QStringLiteral("/gone.mdb"));

    TNembo9Data db;

    EXPECT_TRUE(db.DatabaseReady());
    EXPECT_EQ(UserOf(db), QStringLiteral("Common"));
    EXPECT_EQ(m_dialogs.Messages().size(), 1); // the failed first attempt
    // A logbook found by the search does not replace the setting. Compare the next test, where a
    // file picked by the user does.
    EXPECT_EQ(DatabaseSetting(), m_program + QStringLiteral("/gone.mdb"));
    // The search comes before the creation of a logbook: one found in the common folder must not
    // lead to an empty one beside the program.
    EXPECT_FALSE(QFile::exists(m_program + QStringLiteral("/nembo9.mdb")));
}

TEST_F(DatabaseSearchTest, AFilePickedInTheDialogIsRememberedForTheNextStart)
{
    const QString picked = Path(QStringLiteral("picked.mdb"));
    MakeLogbook(picked, QStringLiteral("Picked"));
    // The entry for a missing file is what leads to the dialog. Without an entry the start would
    // create an empty logbook and ask nothing.
    Ini().WriteString(QStringLiteral("Settings"), QStringLiteral("Database"),
                      m_program + QStringLiteral("/gone.mdb"));
    // Queued before the module is built, since the dialog opens within the constructor.
    m_dialogs.AnswerOpenFile(picked);

    {
        // The scope closes this first start, so the one further down is a real second start on the
        // remembered file.
        TNembo9Data db;
        EXPECT_TRUE(db.DatabaseReady());
        EXPECT_EQ(UserOf(db), QStringLiteral("Picked"));
    }
    const auto &calls = m_dialogs.Calls();
    // The failed attempts before the dialog are recorded in the same list, so the dialog is looked
    // up by its kind and not by its position.
    auto dialog = std::find_if(calls.begin(), calls.end(), [](const auto &c) {
        return c.kind == platform::ScriptedDialogs::Kind::OpenFile;
    });
    // Has to stop the test here, because the lines below read through the iterator.
    ASSERT_NE(dialog, calls.end());
    EXPECT_EQ(dialog->file.filter, QStringLiteral("Varvik database (*.mdb)|*.mdb"));
    EXPECT_EQ(dialog->file.defaultExtension, QStringLiteral(".mdb"));
    EXPECT_EQ(dialog->file.initialFolder, m_program);
    EXPECT_EQ(DatabaseSetting(), picked);

    // Drops the messages of the first start, so that the empty list checked below speaks of the
    // second start alone.
    m_dialogs.Clear();
    TNembo9Data again;
    EXPECT_TRUE(again.DatabaseReady());
    EXPECT_TRUE(m_dialogs.Calls().empty());
}

TEST_F(DatabaseSearchTest, WithNoDatabaseAnywhereTheModuleSaysSoAndKeepsNoSlots)
{
    Ini().WriteString(QStringLiteral("Settings"), QStringLiteral("Database"),
                      m_program + QStringLiteral("/gone.mdb"));
    // No file picked, as when the user presses Cancel.
    m_dialogs.AnswerOpenFile(std::nullopt);

    TNembo9Data db;

    EXPECT_FALSE(db.DatabaseReady());
    EXPECT_EQ(db.QuerySlot, -1);
    const QStringList messages = m_dialogs.Messages();
    ASSERT_EQ(messages.size(), 4); // both attempts, the attempt after Cancel, the final word
    // The final message names the common folder with a closing slash, so the expected text is put
    // together from m_common and not written out.
    EXPECT_EQ(messages.last(), FixString(13015) + QStringLiteral("Check that ") + m_common +
                                   QStringLiteral("/ is present and writeable"));
    // Cancel must not overwrite the entry: the named file may be back at the next start, for
    // example on a drive that was not connected.
    EXPECT_EQ(DatabaseSetting(), m_program + QStringLiteral("/gone.mdb"));
}

TEST_F(DatabaseSearchTest, AFileWithoutTheLogbookTablesIsNotTakenForALogbook)
{
    const QString other = Path(QStringLiteral("other.db"));
    // A sound SQLite file that opens without trouble, so the refusal further down must come from
    // the missing logbook tables and not from a failed open.
    ASSERT_TRUE(TADOData::CreateDatabaseFile(other));
    {
        TADOData plain;
        ASSERT_TRUE(plain.OpenDataBase(other, QString(), false));
        plain.ExecQuery(QStringLiteral("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Text TEXT)"));
    }
    Ini().WriteString(QStringLiteral("Settings"), QStringLiteral("Database"), other);

    TNembo9Data db;

    EXPECT_FALSE(db.DatabaseReady());
    ASSERT_FALSE(m_dialogs.Messages().isEmpty());
    EXPECT_TRUE(m_dialogs.Messages().last().startsWith(QStringLiteral("TNembo9Data::Constructor:")));
    TADOData plain;
    ASSERT_TRUE(plain.OpenDataBase(other, QString(), false));
    QStringList tables;
    // The whole list is compared and not just searched for Notes, so a logbook table created
    // before the refusal would fail the test.
    plain.GetTableNames(tables);
    EXPECT_EQ(tables, QStringList{QStringLiteral("Notes")}); // nothing was added to the other program's file
}

// What a whole new logbook holds, read without the layer: every table, the password's hash, the schema
// version, and pages that pass SQLite's check.
void ExpectWholeLogbook(const QString &path)
{
    // Asked of sqlite_master over a raw connection, so a fault in the layer that built the file
    // cannot hide itself in the check.
    const QStringList tables =
        RawQuery(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    // Further tables are allowed; the check fails when one of these is absent, as in a build that
    // stopped halfway.
    for (const char *table : {"ITEMS", "TRACKPOINTS", "Bookmarks", "GasChanges", "Cylinders", "Lists",
                              "DivePlans", kProtectionTable})
        EXPECT_TRUE(tables.contains(QLatin1String(table))) << table;
    // Exactly one row: none would mean that the build ended before the password was stored, two
    // that it was stored twice.
    EXPECT_EQ(RawQuery(path, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(kProtectionTable))),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(RawQuery(path, QStringLiteral("PRAGMA user_version")),
              QStringList{QString::number(TNembo9Data::SchemaVersion)});
    // SQLite answers with the single row "ok" when it finds nothing wrong, and otherwise with one
    // row for each problem, so comparing the whole list covers both.
    EXPECT_EQ(RawQuery(path, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
}

// Exit statuses run from 0 to 255, so a negative value cannot be mistaken for one.
constexpr int kKilled = -1;

// The program's start (the data module's construction) in a child process, killed after the delay unless
// it ended before; kKilled, or the child's exit status (0 when the module was ready).
int StartInAChild(std::optional<std::chrono::microseconds> killAfter)
{
    // The child works on its own copy of the fixture. It leaves by _exit, which skips destructors
    // and exit handlers, so the test's own clean-up runs once, in the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        bool ready = false;
        {
            // Ended by its own scope, because _exit would not run the destructor and the module's
            // shutdown would be left out of the start being tested.
            TNembo9Data db;
            ready = db.DatabaseReady();
        }
        ::_exit(ready ? 0 : 1);
    }
    // Differs from 0, 1 and kKilled, so a fork that failed is not taken for an outcome of the
    // start.
    if (child < 0)
        return 2;
    if (killAfter) {
        // A child that has already ended stays a zombie until waitpid collects it. Its process id
        // is not given to another process meanwhile, so a late kill hits nothing else.
        std::this_thread::sleep_for(*killAfter);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit status, which is how a kill in time is told from one
    // that came too late.
    return WIFEXITED(status) ? WEXITSTATUS(status) : kKilled;
}

TEST_F(DatabaseSearchTest, AFirstStartKilledAtAnyMomentLeavesNoLogbookOrAWholeOne)
{
    const QString logbook = m_program + QStringLiteral("/nembo9.mdb");
    auto startAfresh = [&] {
        // Removes the folder with all it holds, so lock files and half-built files go along with
        // the logbook and each round is a first start again.
        QDir(m_program).removeRecursively();
        QDir().mkpath(m_program);
    };
    // How long a whole first start takes on this machine, to spread the kills over it.
    const auto begin = std::chrono::steady_clock::now();
    // This run must succeed, both for the timing and because a start that fails unhindered would
    // make the kills below meaningless.
    ASSERT_EQ(StartInAChild(std::nullopt), 0);
    const auto whole = std::chrono::steady_clock::now() - begin;
    startAfresh();

    // Denser at the start, where the schema is built; the last one lets the start end.
    constexpr int kills = 14;
    // Fifteen rounds with the delay growing as the square of i: round 1 kills after 1/196 of the
    // whole time, round 7 after 49/196, a quarter, and round 14 after all of it.
    for (int i = 0; i <= kills; ++i) {
        // The multiplication comes first on purpose. These are whole numbers, and i * i / 196
        // worked out alone would be 0 in every round but the last.
        const auto delay =
            std::chrono::duration_cast<std::chrono::microseconds>(whole * i * i / (kills * kills));
        SCOPED_TRACE(testing::Message() << "killed after " << delay.count() << " us");
        const int outcome = StartInAChild(delay);
        // Both outcomes are fine in each round, since a start can be faster than the measured one.
        // A status of 1 or 2 means that the start or the fork failed by itself.
        EXPECT_TRUE(outcome == kKilled || outcome == 0) << outcome;
        // No file under the final name is allowed, a partial one is not: the name may appear only
        // once the content is complete.
        if (QFileInfo::exists(logbook))
            ExpectWholeLogbook(logbook);

        m_dialogs.Clear();
        {
            // Runs in the test's own process, and has to cope without a message with whatever the
            // killed start left behind.
            TNembo9Data next;
            EXPECT_TRUE(next.DatabaseReady());
            EXPECT_TRUE(m_dialogs.Messages().isEmpty())
                << m_dialogs.Messages().join(QLatin1Char('\n')).toStdString();
        }
        ExpectWholeLogbook(logbook);
        // A killed start may leave its temporary file, so this holds only if the following start
        // clears it away.
        EXPECT_EQ(QDir(m_program).entryList({QStringLiteral("*_new*")}, QDir::Files), QStringList())
            << "no temporary file stays beside the logbook";
        startAfresh();
    }
}

// A body run in a child process, as the user "nobody" when unprivileged is set and the tests run as root
// (for whom no file or folder is read-only); the child's exit status, kKilled when it did not end.
int InAChild(const std::function<int()> &body, bool unprivileged = false)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is given up first, because after setuid the process would no longer have the
        // right to change it. Status 99 lies apart from the numbers the bodies return.
        if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(body());
    }
    if (child < 0)
        return 2;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : kKilled;
}

// The messages the child's module showed, for the test's output.
void TellMessages(const platform::ScriptedDialogs &dialogs)
{
    // Written to the error stream because the child's copy of the dialogs is lost when it ends;
    // the parent sees no more than the exit status.
    for (const QString &text : dialogs.Messages())
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
}

TEST_F(DatabaseSearchTest, TwoFirstStartsAtOnceBothOpenTheOneNewLogbookWithoutAWord)
{
    const QString logbook = m_program + QStringLiteral("/nembo9.mdb");
    // Several rounds: which start builds the file and which one waits for it varies.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        QDir(m_program).removeRecursively();
        QDir().mkpath(m_program);
        int go[2];
        // The pipe serves as a starting gate and carries no data.
        ASSERT_EQ(::pipe(go), 0);
        auto start = [&] {
            ::close(go[1]);
            // The read returns at end of file, which comes only when all copies of the write end
            // are closed. That is why the child closes its own copy first; otherwise it would hold
            // the gate shut against itself.
            char c;
            (void)!::read(go[0], &c, 1); // both start when the test closes the pipe
            m_dialogs.Clear();
            TNembo9Data db;
            TellMessages(m_dialogs);
            // The one that waits for the other's build may show that wait, and nothing else.
            const auto &calls = m_dialogs.Calls();
            // True for an empty list as well, so a start that showed nothing at all passes too.
            const bool quiet = std::all_of(calls.begin(), calls.end(), [](const auto &call) {
                return call.kind == platform::ScriptedDialogs::Kind::Wait;
            });
            return db.DatabaseReady() && quiet ? 0 : 1;
        };
        std::vector<pid_t> children;
        for (int i = 0; i < 2; ++i) {
            const pid_t child = ::fork();
            if (child == 0)
                ::_exit(start());
            children.push_back(child);
        }
        ::close(go[0]);
        ::close(go[1]);
        // Both children have to end before the file is examined; one could otherwise still be
        // building it.
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "a start showed a message or failed";
        }
        ExpectWholeLogbook(logbook);
    }
}

TEST_F(DatabaseSearchTest, AReadOnlyLogbookOpensForReadingSaysSoOnceAndIsNotWritten)
{
    struct Case {
        const char *name;
        bool readOnlyFolder; // else the file alone may not be written
    };
    // The flag also decides whether a lock file can be made, which is checked at the end of each
    // round.
    const Case cases[] = {{"a read-only file", false}, {"a read-only folder without a lock file", true}};
    const QString logbook = m_program + QStringLiteral("/nembo9.mdb");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_program).removeRecursively();
        QDir().mkpath(m_program);
        MakeLogbook(logbook, QStringLiteral("Reader"));
        {
            // Gives a writable start something to mend. If the module wrongly ran its rescan on
            // the read-only file, the bytes compared at the end would differ.
            TADOData old;
            ASSERT_TRUE(old.OpenDataBase(logbook, QStringLiteral("tesmo"), false));
            // An old-scale pressure, which the rescan of a writable start would mend.
            ASSERT_EQ(old.ExecQuery(QStringLiteral("INSERT INTO TRACKPOINTS (LOGID, SAMPLETIME, D_CUSTOM3) "
                                                   "SELECT MIN(ITEMID), 10, 2000000000 FROM ITEMS")),
                      1);
        }
        // Opening the logbook above may have left a lock file. Without it, the second case really
        // has none, and in the first a lock file found later was made by the child.
        QFile::remove(SqliteConnection::LockFilePath(logbook));
        QFile file(logbook);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The full content is kept, because a size or a time stamp would miss a change made in
        // place.
        const QByteArray before = file.readAll();
        file.close();
        // The test's folder is the fixture's, readable by the unprivileged child.
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        ::chmod(QFile::encodeName(m_common).constData(), 0777);
        ::chmod(QFile::encodeName(logbook).constData(), 0444);
        ::chmod(QFile::encodeName(m_program).constData(), c.readOnlyFolder ? 0555 : 0777);

        const int outcome = InAChild(
            [&] {
                m_dialogs.Clear();
                TNembo9Data db;
                TellMessages(m_dialogs);
                const QString told = QStringLiteral("The logbook %1 is read-only").arg(logbook);
                if (!db.DatabaseReady() || !db.ReadOnly())
                    return 3;
                // The count and the beginning are both checked: a second message would be as wrong
                // as a different one.
                if (m_dialogs.Messages().size() != 1 || !m_dialogs.Messages()[0].startsWith(told))
                    return 4;
                if (UserOf(db) != QStringLiteral("Reader"))
                    return 5;
                return 0;
            },
            true);
        EXPECT_EQ(outcome, 0) << "3: not opened read-only, 4: not said once, 5: not readable";
        ::chmod(QFile::encodeName(m_program).constData(), 0755);
        // Read after the child has ended, so a write at the module's shutdown would be caught as
        // well.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << "the file was not written";
        file.close();
        // With a writable folder the child creates the lock file although the logbook is
        // read-only. In the read-only folder it cannot, and must open the logbook without one.
        EXPECT_EQ(QFileInfo::exists(SqliteConnection::LockFilePath(logbook)), !c.readOnlyFolder);
        ::chmod(QFile::encodeName(logbook).constData(), 0644);
    }
}

TEST_F(DatabaseSearchTest, ADamagedLogbookIsNamedInOneMessageAndLeftAsItIs)
{
    struct Case {
        const char *name;
        // A function and not a number, because one case depends on the size: a file of 40960 bytes
        // is cut to 20480, 8192 or 100.
        std::function<qint64(qint64 size)> keep; // bytes kept of the whole file
    };
    const Case cases[] = {
        {"cut to half", [](qint64 size) { return size / 2; }},
        {"cut to 8 KB", [](qint64) { return 8192; }},
        {"cut to 100 bytes", [](qint64) { return 100; }},
    };
    const QString logbook = m_program + QStringLiteral("/nembo9.mdb");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_program).removeRecursively();
        QDir().mkpath(m_program);
        MakeLogbook(logbook, QStringLiteral("Damaged"));
        QFile file(logbook);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // More than 24576 bytes, so half of the file is still over 12288 and the first cut stays
        // longer than the 8 KB one.
        ASSERT_GT(file.size(), 3 * 8192);
        ASSERT_TRUE(file.resize(c.keep(file.size())));
        // readAll reads from the current position, and the comparison needs the content from the
        // first byte.
        file.seek(0);
        const QByteArray damaged = file.readAll();
        file.close();
        m_dialogs.Clear();
        m_dialogs.AnswerOpenFile(std::nullopt);

        {
            // The module is gone before the file is compared, so its shutdown is covered too.
            TNembo9Data db;
            EXPECT_FALSE(db.DatabaseReady());
        }

        const QStringList messages = m_dialogs.Messages();
        // One message, against four when the named file is missing: damage is reported once and
        // not again for each further attempt.
        ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("The logbook %1 is damaged").arg(logbook)))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("left as it is"))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("open a backup of it or another logbook file")));
        const auto &calls = m_dialogs.Calls();
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const auto &call) {
            return call.kind == platform::ScriptedDialogs::Kind::OpenFile;
        })) << "another file is offered at once";
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), damaged) << "the damaged file is left as it was";
        file.close();
    }
}

// ------------------------------------------------------------------------------------ query data sets

class QueryDataSetTest : public ModuleTest
{
};

TEST_F(QueryDataSetTest, EachKindKeepsOneSlotThatLaterQueriesRepoint)
{
    // The module picks the slot from the kind in the first argument. Kind 3 belongs to
    // LogQuerySlot, which is -1 until this call.
    m_db->SetDataSetSQL(3, QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = ?"), {int(ikUser)});
    const int slot = m_db->LogQuerySlot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(m_db->GetDataSetRecordCount(slot), 1);

    m_db->SetDataSetSQL(3, QStringLiteral("SELECT ITEMID FROM ITEMS WHERE PARENT = ?"), {m_user.user});

    // The slot number must stay the same while its query changes, so code that kept the number
    // reads the new rows: one user before, the user's five children now.
    EXPECT_EQ(m_db->LogQuerySlot, slot);
    EXPECT_EQ(m_db->GetDataSetRecordCount(slot), 5);
    // A query of one kind must not create the slots of the others.
    EXPECT_EQ(m_db->BookmarkQuerySlot, -1);
    EXPECT_EQ(m_db->SampleQuerySlot, -1);

    m_db->SetDataSetSQL(1, QStringLiteral("SELECT * FROM Bookmarks"));
    m_db->SetDataSetSQL(2, QStringLiteral("SELECT * FROM TRACKPOINTS"));
    m_db->SetDataSetSQL(4, QStringLiteral("SELECT * FROM ITEMS"));
    EXPECT_GE(m_db->BookmarkQuerySlot, 0);
    EXPECT_GE(m_db->SampleQuerySlot, 0);
    // Separate slots, so a query for bookmarks does not replace an open one for samples.
    EXPECT_NE(m_db->BookmarkQuerySlot, m_db->SampleQuerySlot);
}

// ------------------------------------------------------------------------------ compaction at start

// The start compacts the logbook only when deleted rows left a tenth of the file or more as free pages;
// otherwise the file is not touched (same inode, same size).
class CompactionAtStartTest : public ModuleTest
{
protected:
    // Dives of the current user with their samples; their ids.
    std::vector<int> SaveDives(int count, int samples)
    {
        std::vector<int> ids;
        for (int d = 0; d < count; ++d) {
            Nembo9Log log;
            log.parentId = m_user.allDives;
            // One day apart, so no two dives share a start time.
            log.startTime = TDateTime::EncodeDate(2010, 1, 1) + d;
            log.sampleInterval = 10;
            std::vector<Nembo9Sample> rows(samples);
            for (int i = 0; i < samples; ++i) {
                // Times begin at one interval and not at 0: 600 samples run from 10 to 6000.
                rows[i].sampleTime = (i + 1) * 10;
                rows[i].depth = 10 + i % 30;
                rows[i].tankPressure = 200000 - i * 10;
                // A text in each sample makes the rows larger, so that a deleted dive frees whole
                // pages.
                rows[i].note = QStringLiteral("sample note %1").arg(i);
            }
            std::vector<Nembo9Bookmark> bookmarks;
            std::vector<QZCylinderInfo> cylinders;
            int id = -1;
            // SaveLog returns 0 on success and hands the new id back through its last argument.
            // EXPECT is used because ASSERT cannot stand in a function that returns a value.
            EXPECT_EQ(m_db->SaveLog(log, rows, bookmarks, cylinders, id), 0);
            ids.push_back(id);
        }
        return ids;
    }

    // Names the ITEMS row alone. The file can shrink as far as the test below demands only if the
    // samples of the dive go with it.
    void DeleteDives(const std::vector<int> &ids)
    {
        for (int id : ids)
            EXPECT_EQ(m_db->ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE ITEMID = ?"), {id}), 1);
    }

    // A file replaced by a fresh copy gets another inode, while one written in place keeps its
    // own. -1 is returned when the file cannot be examined.
    static qint64 InodeOf(const QString &path)
    {
        struct stat st {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<qint64>(st.st_ino) : -1;
    }

    int FreePages()
    {
        const int slot = m_db->CreateDataSet(QStringLiteral("PRAGMA freelist_count"));
        m_db->OpenDataSet(slot);
        const int pages = m_db->GetDataSet(slot)->Fields(0)->AsInteger();
        // The slot is given back at once, so no open data set of the helper is left when the
        // module is closed in Restart.
        m_db->KillDataSet(slot);
        return pages;
    }

    // The next start of the program on the same logbook.
    void Restart()
    {
        // The old module has to go first. Assigning the new one directly would build it while the
        // old one still had the logbook open.
        m_db.reset();
        m_db = OpenModule();
        ASSERT_TRUE(m_db->DatabaseReady());
        logbook::OpenUserTree(*m_db, m_user.user);
    }
};

TEST_F(CompactionAtStartTest, ALogbookWithManyDeletedDivesIsCompactedOnceAtTheNextStart)
{
    // Enough dives that the one kept and the tables' and indexes' own pages stay well under a quarter.
    std::vector<int> dives = SaveDives(16, 600);
    // The last dive stays, so the deleted rows lie before the kept ones in the order they were
    // saved.
    const int kept = dives.back();
    dives.pop_back();
    DeleteDives(dives);
    // Without free pages there would be nothing to compact, and the checks below would fail for
    // the wrong reason.
    ASSERT_GT(FreePages(), 0);
    const QString file = DatabaseFile();
    const qint64 inode = InodeOf(file);
    const qint64 size = QFileInfo(file).size();

    Restart();

    EXPECT_NE(InodeOf(file), inode);
    // One dive of sixteen is about 6 percent of the samples, which leaves room for the fixed pages
    // below the limit of 25.
    EXPECT_LT(QFileInfo(file).size(), size / 4);
    EXPECT_EQ(FreePages(), 0);
    // A smaller file alone would also result from lost data, so the kept dive is counted sample by
    // sample.
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ?"), {kept}), 600);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 1);

    // Without free pages the start after it leaves the file alone.
    const qint64 compacted = InodeOf(file);
    const qint64 compactedSize = QFileInfo(file).size();
    Restart();
    EXPECT_EQ(InodeOf(file), compacted);
    EXPECT_EQ(QFileInfo(file).size(), compactedSize);
}

TEST_F(CompactionAtStartTest, FreePagesUnderATenthOfTheFileAreNotWorthACopy)
{
    // One of twenty dives is about a twentieth of the file, half of the tenth at which compaction
    // begins.
    std::vector<int> dives = SaveDives(20, 600);
    DeleteDives({dives.front()});
    ASSERT_GT(FreePages(), 0);
    const QString file = DatabaseFile();
    const qint64 inode = InodeOf(file);
    const qint64 size = QFileInfo(file).size();

    Restart();

    EXPECT_EQ(InodeOf(file), inode);
    EXPECT_EQ(QFileInfo(file).size(), size);
    // The free pages are still there, so the unchanged inode means that the copy was skipped and
    // not that there was nothing to gain.
    EXPECT_GT(FreePages(), 0);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 19);
}

} // namespace
