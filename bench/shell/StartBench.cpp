// The program's start on a logbook of 10,000 dives of 360 samples each beside the same start on a logbook
// with one dive: the main window opens the logbook (compaction check, schema upgrade), logs the
// remembered user in and shows the logbook tree. Both logbooks are built once, in a temporary folder,
// with the data module's own schema and plain SQLite for the rows; the start itself is what is timed.
// The ratio of the two is printed after the runs.
#include "FraLogs.h"
#include "Main.h"
#include "datastore/TNembo9Data.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace
{

constexpr int LargeLogbook = 10000;
constexpr int SamplesPerDive = 360;

struct BuiltLogbook {
    QTemporaryDir dir;
    int user = -1;
    platform::ProgramFolders Folders() const
    {
        return platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"));
    }
};

void Exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error);
        sqlite3_free(error);
    }
}

// A logbook with one user (remembered, so the start logs in without the dialog) and its dives in the
// "All dives" folder, each with its samples.
std::unique_ptr<BuiltLogbook> Build(int dives)
{
    auto book = std::make_unique<BuiltLogbook>();
    platform::ScopedFolders folders(book->Folders());
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs answering(dialogs);
    int allDives = -1;
    QString path;
    {
        TNembo9Data data; // the first start makes the logbook with the module's schema
        book->user = data.CreateNewUser(QStringLiteral("Diver"), QString());
        allDives = data.NewUserAllDivesFolderId;
        path = data.DatabasePath();
    }
    TIniFile ini(platform::IniFilePath());
    ini.WriteBool(QStringLiteral("Settings"), QStringLiteral("Remember"), true);
    ini.WriteInteger(QStringLiteral("Settings"), QStringLiteral("UserToRemember"), book->user);

    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    Exec(db, "BEGIN");
    sqlite3_stmt *dive = nullptr, *sample = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO ITEMS (USERID, PARENT, TYPE, ICONID, NAME, ALLOWMOVE, ALLOWDELETE, "
        "STARTTIME, ENDTIME, DISTANCE, I_CUSTOM4, I_CUSTOM11, D_CUSTOM9, D_CUSTOM10, "
        "T_CUSTOM1, T_CUSTOM5, B_CUSTOM2) VALUES (?,?,33,3,?,1,1,?,?,?,10,?,?,?,'Nembo9','12345',0)",
        -1, &dive, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO TRACKPOINTS (LOGID, SAMPLETIME, POINTTIME, ALTITUDE, TEMPERATURE, "
                       "D_CUSTOM1, D_CUSTOM2, D_CUSTOM3, NOTE) VALUES (?,?,?,?,?,0,18,?,'')",
                       -1, &sample, nullptr);
    for (int d = 0; d < dives; ++d) {
        const double start = 38000 + d * 0.5;
        const QByteArray name = QStringLiteral("Dive %1").arg(d + 1).toUtf8();
        sqlite3_bind_int(dive, 1, book->user);
        sqlite3_bind_int(dive, 2, allDives);
        sqlite3_bind_text(dive, 3, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(dive, 4, start);
        sqlite3_bind_double(dive, 5, start + SamplesPerDive * 10 / 86400.0);
        sqlite3_bind_int(dive, 6, SamplesPerDive * 10);
        sqlite3_bind_int(dive, 7, d + 1);
        sqlite3_bind_double(dive, 8, 30);
        sqlite3_bind_double(dive, 9, 18);
        sqlite3_step(dive);
        sqlite3_reset(dive);
        const sqlite3_int64 logId = sqlite3_last_insert_rowid(db);
        for (int i = 0; i < SamplesPerDive; ++i) {
            sqlite3_bind_int64(sample, 1, logId);
            sqlite3_bind_int(sample, 2, (i + 1) * 10);
            sqlite3_bind_double(sample, 3, (i + 1) * 10 / 86400.0);
            sqlite3_bind_double(sample, 4, 15 + 15 * std::sin(i / 60.0));
            sqlite3_bind_double(sample, 5, 14);
            sqlite3_bind_double(sample, 6, 200000 - i * 400);
            sqlite3_step(sample);
            sqlite3_reset(sample);
        }
    }
    sqlite3_finalize(dive);
    sqlite3_finalize(sample);
    Exec(db, "COMMIT");
    sqlite3_close(db);
    return book;
}

BuiltLogbook &LogbookOf(int dives)
{
    static std::map<int, std::unique_ptr<BuiltLogbook>> books;
    std::unique_ptr<BuiltLogbook> &book = books[dives];
    if (!book)
        book = Build(dives);
    return *book;
}

// The main window shown, the remembered user logged in and the tree shown; false when the start failed.
bool StartProgram(int user)
{
    TfrmMain window;
    frmMain = &window;
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (window.FirstActivation && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const bool started = window.DataModule != nullptr && window.DataModule->CurrentUserId == user &&
                         window.fraLogs1->isVisible();
    frmMain = nullptr;
    return started;
}

void Start(benchmark::State &state)
{
    const int dives = static_cast<int>(state.range(0));
    BuiltLogbook &book = LogbookOf(dives);
    platform::ScopedFolders folders(book.Folders());
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs answering(dialogs);
    StartProgram(book.user); // a first start beforehand: the file as every later start finds it
    for (auto _ : state) {
        if (!StartProgram(book.user)) {
            state.SkipWithError("the program did not start on the logbook");
            break;
        }
    }
    state.counters["dives"] = dives;
}
BENCHMARK(Start)
    ->Arg(1)
    ->Arg(LargeLogbook)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true)
    ->UseRealTime();

// The ratio needs the two sizes told apart, which the reporter does not do by argument: a reporter that
// keeps them by their full names.
class StartRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[run.run_name.args] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> m_medians;
};

} // namespace

int main(int argc, char **argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The repetitions of both sizes run interleaved in random order, so that a change in the machine's load
    // during the run weighs on both sides of the ratio alike; a flag on the command line overrides it.
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    StartRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto small = reporter.m_medians.find("1");
    const auto large = reporter.m_medians.find(std::to_string(LargeLogbook));
    if (small != reporter.m_medians.end() && large != reporter.m_medians.end() && small->second > 0)
        std::printf("start on %d dives / start on one dive time ratio: %.2f (at most 2.0)\n", LargeLogbook,
                    large->second / small->second);
    benchmark::Shutdown();
    return 0;
}
