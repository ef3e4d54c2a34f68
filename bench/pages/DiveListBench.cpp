// The dive list page's ReLoad of the "All dives" folder of a logbook with 5,000 dives (the layout probe,
// the rows, the display handlers, the statistics and the footers), beside the same query read into plain
// vectors with SQLite statements; prints the ratio of the two.
#include "RatioReporter.h"

#include "DiveList.h"

#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"

#include <QApplication>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace
{
constexpr int Dives = 5000;
// The COALESCE makes a NULL B_CUSTOM2 count as 0, so only rows with a non-zero flag drop out. The
// fixture sets the flag on every 50th dive, 100 of the 5,000, which leaves 4,900 of its dives in
// the result.
const char *const ListQuery =
    "SELECT * FROM ITEMS WHERE TYPE = ? AND USERID = ? AND COALESCE(B_CUSTOM2, 0) = 0 ORDER BY STARTTIME";

// Members are made in this order and destroyed in reverse. The folders need the path of dir, data
// is made while the folder and regional overrides are in force, and page holds a bare pointer to
// data, so it has to go first.
struct Fixture {
    QTemporaryDir dir;
    platform::ScopedFolders folders{platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))};
    platform::ScopedRegional regional{platform::RegionalSettings{}};
    std::unique_ptr<TNembo9Data> data;
    int user = -1;
    std::unique_ptr<TfraDiveList> page;

    Fixture()
    {
        data = std::make_unique<TNembo9Data>();
        user = data->CreateNewUser(QStringLiteral("Diver"), QString());
        data->CreateItems(user);
        const int allDives = data->AllDivesFolderId;
        // One transaction around the inserts spares SQLite a commit for each of the 5,000 rows.
        data->BeginTransaction();
        // The modulo terms spread the values while STARTTIME rises by 0.5, so start order is
        // insertion order. For d = 50 the row is "Dive 51" with STARTTIME 38025, DISTANCE 1850,
        // D_CUSTOM9 25.3, "Location 13", "Site 50" and B_CUSTOM2 1.
        for (int d = 0; d < Dives; ++d)
            data->ExecQuery(
                QStringLiteral("INSERT INTO ITEMS (USERID, PARENT, TYPE, ICONID, NAME, STARTTIME, "
                               "DISTANCE, I_CUSTOM1, I_CUSTOM4, I_CUSTOM11, D_CUSTOM9, D_CUSTOM10, "
                               "T_CUSTOM1, T_CUSTOM3, T_CUSTOM4, B_CUSTOM2) VALUES "
                               "(?, ?, 33, 3, ?, ?, ?, ?, 20, ?, ?, ?, 'Nembo9', ?, ?, ?)"),
                {user, allDives, QStringLiteral("Dive %1").arg(d + 1), 38000 + d * 0.5, 1800 + d % 1200,
                 d % 5, d + 1, 10 + d % 35 + 0.3, 5 + d % 12, QStringLiteral("Location %1").arg(d % 37),
                 QStringLiteral("Site %1").arg(d % 91), d % 50 == 0 ? 1 : 0});
        data->CommitTransaction();
        // The rows went in by plain SQL, so the tree's data set is refreshed before the folder's
        // record is looked up in it.
        data->RefreshDataSet1(data->TreeSlot);
        data->LocateDataSetRecord(data->TreeSlot, QStringLiteral("ITEMID"), allDives, false, false);
        page = std::make_unique<TfraDiveList>();
        page->SetDB(data.get(), nullptr);
        page->resize(1100, 500);
    }

    TDiveListSource AllDives() const
    {
        return {{QString::number(data->AllDivesFolderId)}, {QStringLiteral("43")}, true};
    }
};

Fixture &Data()
{
    // Built on the first call, which comes from a benchmark body and so after main has made the
    // QApplication that the page's widgets need. Both benchmarks call it ahead of their timed
    // loop, which keeps the inserts out of the figures.
    static Fixture fixture;
    return fixture;
}

void ReLoadAllDives(benchmark::State &state)
{
    Fixture &f = Data();
    const TDiveListSource source = f.AllDives();
    for (auto _ : state)
        f.page->ReLoad(source);
    // Read after the loop, so it tells the count left by the last ReLoad.
    state.counters["dives"] = f.page->Statistics().countedRows;
}

using Value = std::variant<std::monostate, sqlite3_int64, double, std::string>;

void PlainStatements(benchmark::State &state)
{
    Fixture &f = Data();
    sqlite3 *db = nullptr;
    // A second, read-only connection to the page's own database file, opened outside the timed
    // loop. The temporary UTF-8 path lives until the call returns.
    sqlite3_open_v2(f.data->DatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::size_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *statement = nullptr;
        // Prepared and finalized in every pass, so compiling the SQL is part of the measured time.
        sqlite3_prepare_v2(db, ListQuery, -1, &statement, nullptr);
        sqlite3_bind_int(statement, 1, 33);
        sqlite3_bind_int(statement, 2, f.user);
        std::vector<std::vector<Value>> table;
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Each cell starts as std::monostate, and the default case below leaves NULLs and
            // blobs that way.
            std::vector<Value> row(columns);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    row[c] = sqlite3_column_int64(statement, c);
                    break;
                case SQLITE_FLOAT:
                    row[c] = sqlite3_column_double(statement, c);
                    break;
                case SQLITE_TEXT:
                    // SQLite's text pointer holds only until the next step or finalize, so the
                    // bytes are copied out here.
                    row[c] = std::string(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)),
                                         sqlite3_column_bytes(statement, c));
                    break;
                default:
                    break;
                }
            }
            table.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        rows = table.size();
        // Keeps the compiler from dropping a table that nothing else reads apart from its size.
        benchmark::DoNotOptimize(table);
    }
    sqlite3_close(db);
    state.counters["dives"] = static_cast<double>(rows);
}

BENCHMARK(ReLoadAllDives)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainStatements)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication, whose constructor picks the platform plugin. A value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The two names are those of the functions registered with BENCHMARK above, so a rename has to
    // be made in both places.
    return RunBenchmarksAndPrintRatio(argc, argv, "ReLoadAllDives", "PlainStatements",
                                      "ReLoad time / plain statements time");
}
