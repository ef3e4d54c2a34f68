// Drawing one dive of an hour (3,600 samples, 50 bookmarks) into a TQZDive (CreateDataSet and Refresh),
// beside a loop that re-runs the same queries and reads the same fields into plain vectors; prints the
// ratio of the two times after the runs.
#include "LogbookFixture.h"
#include "RatioReporter.h"
#include "TQZDive.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

// Compares drawing a dive through TQZDive with reading the same fields by hand. Shared() builds
// one logbook with one dive on its first call, and both benchmarks go through its data module.
// DrawDive makes a new TQZDive on each pass, while PlainWalk creates two data sets once and
// re-runs their queries inside the loop. main hands both function names to a helper as strings, so
// these have to follow any renaming.
constexpr int kSamples = 3600;
constexpr int kBookmarks = 50;

// dir comes before folders and dialogs before installDialogs because the later member is built
// from the earlier one. log stays -1 until the constructor has added the dive.
struct Logbook {
    QTemporaryDir dir;
    platform::ScopedFolders folders{platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))};
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs installDialogs{dialogs};
    std::unique_ptr<TNembo9Data> db;
    int log = -1;

    Logbook()
    {
        db = std::make_unique<TNembo9Data>();
        const logbook::UserTree user = logbook::AddUserWithTree(*db, QStringLiteral("Anna"));
        log = logbook::AddDiveLog(*db, user, QStringLiteral("Hour"), 1, 45000.0, {},
                                  {{QStringLiteral("T_CUSTOM1"), QStringLiteral("Nembo9")}});
        // One transaction covers the 3,600 samples and 50 bookmarks, so they are not committed row
        // by row. The dive is added before it, since its id goes into the rows.
        db->BeginTransaction();
        // The depth is a triangle that reaches 30 at i = 1,800: i = 900 and i = 2,700 both give
        // 15, and the last sample is back at about 0.02.
        for (int i = 0; i < kSamples; ++i)
            logbook::InsertRow(*db, QStringLiteral("TRACKPOINTS"),
                               {{QStringLiteral("LOGID"), log},
                                {QStringLiteral("SAMPLETIME"), i},
                                {QStringLiteral("ALTITUDE"), 30.0 * (i < 1800 ? i : kSamples - i) / 1800.0},
                                {QStringLiteral("TEMPERATURE"), 18},
                                {QStringLiteral("D_CUSTOM2"), 14.5},
                                {QStringLiteral("D_CUSTOM3"), 200000.0 - i * 30},
                                {QStringLiteral("NOTE"), QString()}},
                               QStringLiteral("TRACKPOINTID"));
        for (int b = 0; b < kBookmarks; ++b)
            logbook::AddBookmark(*db, log, user.user, 120 + b % 10, QStringLiteral("mark"), b * 70);
        db->CommitTransaction();
        logbook::OpenUserTree(*db, user.user);
    }
};

Logbook &Shared()
{
    static Logbook book;
    return book;
}

void DrawDive(benchmark::State &state)
{
    Logbook &book = Shared();
    platform::SeriesChart chart;
    int bookmarkSlot = -1;
    for (auto _ : state) {
        // The dive is created and destroyed within the pass, so both count towards the time. The
        // chart is declared outside the loop and outlives the dives drawn on it.
        auto dive = std::make_unique<TQZDive>(&chart);
        dive->SetDB(book.db.get());
        dive->CreateDataSet(book.log, bookmarkSlot);
        benchmark::DoNotOptimize(dive->Refresh());
    }
}

void PlainWalk(benchmark::State &state)
{
    Logbook &book = Shared();
    TNembo9Data &db = *book.db;
    const QString samples = QStringLiteral(
        "SELECT SAMPLETIME, POINTTIME, LOGID, TRACKPOINTID, ALTITUDE, D_CUSTOM3, D_CUSTOM1, TEMPERATURE, "
        "D_CUSTOM2, NOTE FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME ASC");
    // A bookmark whose TYPE is null drops out along with type 15, since a comparison with null is
    // not true in SQL.
    const QString bookmarks =
        QStringLiteral("SELECT * FROM Bookmarks WHERE LogId = ? AND TYPE <> 15 ORDER BY Sampletime ASC");
    const int sampleSlot =
        db.CreateDataSet(samples, nullptr, {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, {book.log});
    const int markSlot =
        db.CreateDataSet(bookmarks, nullptr, {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, {book.log});
    db.OpenDataSet(sampleSlot);
    db.OpenDataSet(markSlot);
    std::vector<double> time, depth, air, temperature, sac, markTime, markDepth, markType;
    std::vector<int> ids, markIds;
    std::vector<QString> notes, names;
    for (auto _ : state) {
        db.RefreshDataSet2(sampleSlot, samples, {book.log});
        db.RefreshDataSet2(markSlot, bookmarks, {book.log});
        // clear() keeps a vector's capacity, so after the first pass the timing is free of
        // regrowth.
        for (auto *v : {&time, &depth, &air, &temperature, &sac, &markTime, &markDepth, &markType})
            v->clear();
        ids.clear();
        markIds.clear();
        notes.clear();
        names.clear();
        TADODataSet *ds = db.GetDataSet(sampleSlot);
        // The sample fields are looked up once per pass, after the refresh, and then read for
        // 3,600 rows. The bookmark loop below looks its fields up by name on each row, but has
        // just 50 rows.
        TField *t = ds->FieldByName(QStringLiteral("SAMPLETIME"));
        TField *d = ds->FieldByName(QStringLiteral("ALTITUDE"));
        TField *a = ds->FieldByName(QStringLiteral("D_CUSTOM3"));
        TField *w = ds->FieldByName(QStringLiteral("TEMPERATURE"));
        TField *s = ds->FieldByName(QStringLiteral("D_CUSTOM2"));
        TField *id = ds->FieldByName(QStringLiteral("TRACKPOINTID"));
        TField *n = ds->FieldByName(QStringLiteral("NOTE"));
        for (ds->First(); !ds->Eof(); ds->Next()) {
            time.push_back(t->AsFloat());
            depth.push_back(d->AsFloat());
            air.push_back(a->AsFloat());
            temperature.push_back(w->AsFloat());
            sac.push_back(s->AsFloat());
            ids.push_back(id->AsInteger());
            notes.push_back(n->DisplayText());
        }
        TADODataSet *marks = db.GetDataSet(markSlot);
        for (marks->First(); !marks->Eof(); marks->Next()) {
            markIds.push_back(marks->FieldByName(QStringLiteral("ITEMID"))->AsInteger());
            markTime.push_back(marks->FieldByName(QStringLiteral("Sampletime"))->AsFloat());
            markDepth.push_back(marks->FieldByName(QStringLiteral("ALTITUDE"))->AsFloat());
            markType.push_back(marks->FieldByName(QStringLiteral("TYPE"))->AsFloat());
            names.push_back(marks->FieldByName(QStringLiteral("NAME"))->DisplayText());
        }
        benchmark::DoNotOptimize(time.data());
    }
    // The data module is shared and outlives this function, which the library may call several
    // times, so the slots are given back here instead of piling up.
    db.KillDataSet(sampleSlot);
    db.KillDataSet(markSlot);
}

BENCHMARK(DrawDive)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to precede QApplication, which chooses the platform plugin as it is built; a value from
    // the environment wins.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return RunBenchmarksAndPrintRatio(argc, argv, "DrawDive", "PlainWalk",
                                      "TQZDive CreateDataSet + Refresh over the plain walk");
}
