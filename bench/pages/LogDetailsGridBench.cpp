// The log details page's profile grid loading a dive of 3,600 samples and 100 bookmarks (the row set
// re-queried with the unit handlers attached and the grid's model rebuilt), beside the same union query
// read into plain vectors with SQLite statements; prints the ratio of the two.
#include "LongDive.h"
#include "RatioReporter.h"

#include "TfraLogDetails.h"

#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int Samples = 3600;
constexpr int BookmarkCount = 100;

// The declaration order carries the lifetimes: dialogs exists before answering, which refers to
// it, and page is destroyed before the data whose bare pointer it was given.
struct Fixture {
    QTemporaryDir dir;
    platform::ScopedFolders folders{platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))};
    platform::ScopedRegional regional{platform::RegionalSettings{}};
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs answering{dialogs};
    std::unique_ptr<TNembo9Data> data;
    std::unique_ptr<TfraLogDetails> page;
    int log = -1;

    Fixture()
    {
        data = std::make_unique<TNembo9Data>();
        const int user = data->CreateNewUser(QStringLiteral("Anna"), QString());
        data->CreateItems(user);
        Nembo9Log header;
        header.startTime = 45000.5;
        header.diveTime = Samples;
        std::vector<Nembo9Sample> samples;
        for (int i = 0; i < Samples; ++i)
            samples.push_back(LongDiveSample(i));
        std::vector<Nembo9Bookmark> bookmarks;
        // The marks lie 35 apart from 30 to 30 + 99 * 35 = 3495, so all 100 fall within the 3,600
        // of the dive. More marks or a wider step would soon run past its end.
        for (int i = 0; i < BookmarkCount; ++i) {
            Nembo9Bookmark mark;
            mark.sampleTime = 30 + i * 35;
            mark.type = 150;
            mark.depth = 20;
            mark.name = QStringLiteral("Mark %1").arg(i);
            bookmarks.push_back(mark);
        }
        // Left empty on purpose of the call alone: the log is saved with samples and bookmarks but
        // no cylinder.
        std::vector<QZCylinderInfo> cylinders;
        // log is handed to the save while still -1, and the page and both benchmarks use it
        // afterwards, so the save has to come before SetValues.
        data->SaveLog(header, samples, bookmarks, cylinders, log);
        data->RefreshDataSet1(data->TreeSlot);
        page = std::make_unique<TfraLogDetails>();
        page->SetDB(data.get());
        page->SetValues(log, -1);
    }
};

// Made on first use and freed before the application object, which the page's widgets need.
std::unique_ptr<Fixture> g_fixture;

Fixture &Data()
{
    // Whichever benchmark runs first pays for the setup, before its timed loop, so either can also
    // run alone.
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void PageLoadsTheGrid(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state)
        f.page->LoadSamples(f.log);
    // Taken from the grid's model once the last load is done, for comparison with the row count of
    // PlainStatements.
    state.counters["rows"] = f.page->dxdbGrid->model()->rowCount();
}

// The fields stand in the order in which push_back fills them by position below, so the two have
// to change together. Result column 2 is not read; time comes from column 3.
struct PlainRow {
    int type, key, time;
    double depth, temperature, sac, pressure;
    std::string bookmarkType, name;
};

void PlainStatements(benchmark::State &state)
{
    Fixture &f = Data();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(f.data->DatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The text comes from the page itself, so a change to its query reaches this side too. The
    // byte array is kept because every pass uses its pointer.
    const QByteArray sql = TfraLogDetails::ProfileRowSetQuery().toUtf8();
    size_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr);
        // The statement is new in each pass, so its four parameters are bound again each time. The
        // log fills the first two, followed by the hidden bookmark type and the current user.
        sqlite3_bind_int(select, 1, f.log);
        sqlite3_bind_int(select, 2, f.log);
        sqlite3_bind_int(select, 3, TfraLogDetails::HiddenBookmarkType);
        sqlite3_bind_int(select, 4, f.data->CurrentUserId);
        std::vector<PlainRow> read;
        while (sqlite3_step(select) == SQLITE_ROW) {
            // A NULL column gives a null pointer, from which std::string may not be built, so it
            // becomes an empty string. NULL numbers need no such test, as SQLite returns them as
            // 0.
            auto text = [select](int column) {
                const unsigned char *value = sqlite3_column_text(select, column);
                return value != nullptr ? std::string(reinterpret_cast<const char *>(value)) : std::string();
            };
            read.push_back({sqlite3_column_int(select, 0), sqlite3_column_int(select, 1),
                            sqlite3_column_int(select, 3), sqlite3_column_double(select, 4),
                            sqlite3_column_double(select, 5), sqlite3_column_double(select, 6),
                            sqlite3_column_double(select, 7), text(8), text(9)});
        }
        // Statements have to be finalized before sqlite3_close, which otherwise refuses to close
        // the connection.
        sqlite3_finalize(select);
        rows = read.size();
        // Makes the rows count as used, so the compiler can't remove the copying.
        benchmark::DoNotOptimize(read.data());
    }
    sqlite3_close(db);
    state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK(PageLoadsTheGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainStatements)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // Applies only when the variable is unset or empty, and has to precede the QApplication, which
    // reads it as it starts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int result = RunBenchmarksAndPrintRatio(argc, argv, "PageLoadsTheGrid", "PlainStatements",
                                                  "page's grid load time / plain statements time");
    // The result is held back so that the page goes while app still exists. If no benchmark ran,
    // the pointer is null and this does nothing.
    g_fixture.reset();
    return result;
}
