// One dive of 3,600 samples stored through the insert buffer and read back through a data set, beside the
// same rows written and read with plain prepared SQLite statements in one transaction; prints the ratio
// of the two times after the runs.
#include "RatioReporter.h"
#include "datastore/TADOData.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace
{

// Depth has half of this count, 1800, written into it, so the two have to change together.
constexpr int kSamples = 3600;
// The order of the columns matters: SELECT * returns TRACKPOINTID as column 0, which puts
// SAMPLETIME at 2 and ALTITUDE at 4, the indexes that PlainSqlite reads by. TRACKPOINTID is left
// out of both inserts and filled in by SQLite.
const char *kSchema =
    "CREATE TABLE TRACKPOINTS (TRACKPOINTID INTEGER PRIMARY KEY AUTOINCREMENT, LOGID INTEGER, "
    "SAMPLETIME INTEGER, POINTTIME DATETIME, ALTITUDE DOUBLE, TEMPERATURE INTEGER, "
    "D_CUSTOM1 DOUBLE, D_CUSTOM2 DOUBLE, D_CUSTOM3 DOUBLE)";

// Each run number gives a file of its own, so the table starts empty. Rows left from an earlier
// run would also carry LOGID 1 and spoil the row count check.
QString FreshDatabase(const QTemporaryDir &dir, int run)
{
    QString path = dir.path() + QStringLiteral("/dive%1.mdb").arg(run);
    TADOData::CreateDatabaseFile(path);
    TADOData db;
    db.OpenDataBase(path, QString(), false);
    db.ExecQuery(QString::fromLatin1(kSchema));
    return path;
}

double Depth(int i)
{
    // A straight descent and ascent: 0 at sample 0, 15 at 900, 30 at 1800, and 30 * 1 / 1800,
    // about 0.017, at the last sample, 3599.
    return 30.0 * (i < 1800 ? i / 1800.0 : (kSamples - i) / 1800.0);
}

void ThroughTheLayer(benchmark::State &state)
{
    QTemporaryDir dir;
    int run = 0;
    for (auto _ : state) {
        // Creating the file and table and opening the connection stay outside the measured time.
        // PlainSqlite pauses over the same steps.
        state.PauseTiming();
        QString path = FreshDatabase(dir, run++);
        TADOData db;
        db.SetErrorReporter([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
        db.OpenDataBase(path, QString(), false);
        state.ResumeTiming();

        db.ClearRecords();
        for (int i = 0; i < kSamples; ++i) {
            db.AddRecord();
            db.AddField(QStringLiteral("LOGID"), 1);
            db.AddField(QStringLiteral("SAMPLETIME"), i * 2);
            // Seconds turned into a fraction of a day: sample 1800 lies 3600 s into the dive and
            // is stored as 3600 / 86400, about 0.0417.
            db.AddField(QStringLiteral("POINTTIME"), i * 2 / 86400.0);
            db.AddField(QStringLiteral("ALTITUDE"), Depth(i));
            db.AddField(QStringLiteral("TEMPERATURE"), 18);
            db.AddField(QStringLiteral("D_CUSTOM1"), 1.2);
            db.AddField(QStringLiteral("D_CUSTOM2"), 14.5);
            db.AddField(QStringLiteral("D_CUSTOM3"), 200000.0 - i * 30);
        }
        db.InsertRecords(QStringLiteral("TRACKPOINTS"), QString(), true);

        // The trailing {1} supplies the value for the question mark, the LOGID given to every row
        // above.
        int slot =
            db.CreateDataSet(QStringLiteral("SELECT * FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME"),
                             nullptr, {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, {1});
        db.OpenDataSet(slot);
        double sum = 0;
        TADODataSet *ds = db.GetDataSet(slot);
        // The fields are looked up by name once, before the loop, and then read for whichever row
        // the data set stands on, so the lookup is not part of the cost per row.
        TField *depth = ds->FieldByName(QStringLiteral("ALTITUDE"));
        TField *time = ds->FieldByName(QStringLiteral("SAMPLETIME"));
        for (ds->First(); !ds->Eof(); ds->Next())
            sum += depth->AsFloat() + time->AsInteger();
        // Keeps the compiler from dropping the reads because nothing else uses their sum.
        benchmark::DoNotOptimize(sum);
        if (ds->RecordCount() != kSamples)
            state.SkipWithError("samples missing");
        // Comes after the count check, which still uses ds. The timer is running here and while db
        // is destroyed at the end of the pass, just as it is for sqlite3_close in PlainSqlite.
        db.KillDataSet(slot);
    }
}

void PlainSqlite(benchmark::State &state)
{
    QTemporaryDir dir;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString path = FreshDatabase(dir, run++);
        sqlite3 *db = nullptr;
        // Without SQLITE_OPEN_CREATE this opens only a file that exists, so FreshDatabase has to
        // run first.
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        state.ResumeTiming();

        // Outside an explicit transaction SQLite would commit each of the 3,600 inserts
        // separately, and the commits would dominate the time.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        // The statement is compiled once and run for every sample. The -1 makes SQLite read the
        // text up to its terminating zero.
        sqlite3_prepare_v2(
            db,
            "INSERT INTO TRACKPOINTS (LOGID, SAMPLETIME, POINTTIME, ALTITUDE, TEMPERATURE, D_CUSTOM1, "
            "D_CUSTOM2, D_CUSTOM3) VALUES (?,?,?,?,?,?,?,?)",
            -1, &insert, nullptr);
        for (int i = 0; i < kSamples; ++i) {
            // Parameters are numbered from 1, in the order of the column list in the INSERT.
            sqlite3_bind_int(insert, 1, 1);
            sqlite3_bind_int(insert, 2, i * 2);
            sqlite3_bind_double(insert, 3, i * 2 / 86400.0);
            sqlite3_bind_double(insert, 4, Depth(i));
            sqlite3_bind_int(insert, 5, 18);
            sqlite3_bind_double(insert, 6, 1.2);
            sqlite3_bind_double(insert, 7, 14.5);
            sqlite3_bind_double(insert, 8, 200000.0 - i * 30);
            sqlite3_step(insert);
            // A statement that has been stepped must be reset before it takes new values;
            // otherwise the next bind calls fail with SQLITE_MISUSE.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME", -1, &select,
                           nullptr);
        sqlite3_bind_int(select, 1, 1);
        double sum = 0;
        int rows = 0;
        // The loop ends on an error as well as at the end of the rows; the count below shows up a
        // read that stopped early.
        while (sqlite3_step(select) == SQLITE_ROW) {
            // Result columns are numbered from 0, unlike parameters: 4 is ALTITUDE and 2 is
            // SAMPLETIME.
            sum += sqlite3_column_double(select, 4) + sqlite3_column_int(select, 2);
            ++rows;
        }
        // Both statements are finalized before sqlite3_close, which refuses with SQLITE_BUSY while
        // a statement is still open.
        sqlite3_finalize(select);
        benchmark::DoNotOptimize(sum);
        if (rows != kSamples)
            state.SkipWithError("samples missing");
        sqlite3_close(db);
    }
}

BENCHMARK(ThroughTheLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSqlite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions. The result is tested before use, so no line
    // is printed when there is no ratio.
    if (const auto ratio = reporter.Ratio("ThroughTheLayer", "PlainSqlite"))
        std::printf("layer / plain SQLite time ratio for a %d-sample dive: %.2f\n", kSamples, *ratio);
    benchmark::Shutdown();
    return 0;
}
