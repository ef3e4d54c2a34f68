// The dive search with every criterion checked over a logbook of 5,000 dives, beside the same
// parameterised query run with plain SQLite statements (prepare, bind, step over every column). The
// ratio of the two is printed after the runs.
#include "RatioReporter.h"
#include "Search.h"

#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"
#include "platform/TDateTime.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <sqlite3.h>

namespace
{

// Times the dive search form against hand-written SQLite for one set of criteria. Both benchmarks
// share the logbook that Book() builds on first use, outside the timed loops: the form works
// through its data module, the plain query through a second, read-only connection to the same
// file. Their criteria are written out separately, in BM_SearchDialog and in the binds of
// BM_PlainSqlite, so a change to one must be made in the other or the ratio compares different
// searches. The "rows" counters show whether the two still agree.
constexpr int Dives = 5000;

// Members are initialised in this order and each depends on those above it: the folder override
// needs the temporary directory, and the data module must be constructed with the folders and
// scripted dialogs already in place.
struct Logbook {
    QTemporaryDir dir;
    platform::ScopedFolders folders{platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))};
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs answering{dialogs};
    std::unique_ptr<TNembo9Data> db = std::make_unique<TNembo9Data>();
    int user = -1;
    QString path;
};

class NoNotifier : public MNotifier
{
public:
    void Notify(QObject *, const unsigned int, const int, const int) override {}
};

// The user and the dives: one in three Nitrox, depths from 5 to 45 m, dive times from 20 to 80 minutes,
// two device models, one a day from 1 January 2020, and a decompression bookmark on every fourth dive from the second.
Logbook &Book()
{
    // The lambda runs once, at the first call, so whichever benchmark comes first builds the
    // logbook and the other reuses it.
    static Logbook *book = [] {
        auto *b = new Logbook;
        TNembo9Data &db = *b->db;
        db.ExecQuery(QStringLiteral("INSERT INTO ITEMS (TYPE, NAME, PARENT) VALUES (0, 'Anna', 0)"));
        b->user = db.FindLargestValue(QStringLiteral("ITEMS"), QStringLiteral("ITEMID"));
        db.CurrentUserId = b->user;
        // One transaction around all the inserts spares SQLite a commit to disk for each row.
        db.BeginTransaction();
        const double first = TDateTime::EncodeDate(2020, 1, 1).Val();
        for (int i = 0; i < Dives; ++i) {
            // The user is bound twice, as PARENT and as USERID. STARTTIME counts days, so adding
            // 0.4 puts each dive at 09:36, and DISTANCE holds the dive time in seconds, from 1200
            // to 4800.
            db.ExecQuery(QStringLiteral("INSERT INTO ITEMS (TYPE, ICONID, NAME, PARENT, USERID, STARTTIME, "
                                        "D_CUSTOM9, DISTANCE, I_CUSTOM1, T_CUSTOM1, I_CUSTOM3) "
                                        "VALUES (33, 3, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {QStringLiteral("Dive %1").arg(i), b->user, b->user, first + i + 0.4, 5.0 + i % 41,
                          1200 + 60 * (i % 61), i % 3 == 0 ? 1 : 0,
                          i % 2 ? QStringLiteral("Nembo 9") : QStringLiteral("Tarn"), i % 5});
            // These dives all have odd numbers, so each is a "Nembo 9". Together with Nitrox on
            // every third dive, only i % 12 == 9 passes: 416 dives, of which the depth range of 10
            // to 40 m leaves 315.
            if (i % 4 == 1)
                db.ExecQuery(
                    QStringLiteral("INSERT INTO Bookmarks (logid, UserId, Type, SampleTime) "
                                   "VALUES (?, ?, 126, 600)"),
                    {db.FindLargestValue(QStringLiteral("ITEMS"), QStringLiteral("ITEMID")), b->user});
        }
        // The rows must be committed before the plain connection can see them.
        db.CommitTransaction();
        b->path = db.DatabasePath();
        return b;
    }();
    return *book;
}

// The eleven placeholders are bound by position in BM_PlainSqlite, so their order here and the
// order of the binds must stay the same.
const char *const CriteriaSql =
    "SELECT * FROM ITEMS WHERE USERID = ? AND TYPE = ? AND STARTTIME >= ? AND STARTTIME < ? AND D_CUSTOM9 "
    "BETWEEN ? AND ? AND DISTANCE BETWEEN ? AND ? AND I_CUSTOM1 = ? AND T_CUSTOM1 = ? AND ITEMID IN "
    "(SELECT DISTINCT logid FROM Bookmarks WHERE Type = ?) ORDER BY ICONID, I_CUSTOM3, STARTTIME";

void BM_SearchDialog(benchmark::State &state)
{
    Logbook &book = Book();
    // Declared before the form, so that it is destroyed after it; the form is handed its address.
    NoNotifier notifier;
    TfrmSearch form;
    form.SetDB(book.db.get(), &notifier);
    form.show();
    form.cbByDate->setChecked(true);
    form.dteDateFrom->setDate(QDate(2020, 1, 1));
    form.dteDateTo->setDate(QDate(2035, 1, 1));
    form.cbByDepth->setChecked(true);
    form.edtDepthMin->setText(QStringLiteral("10"));
    form.edtDepthMax->setText(QStringLiteral("40"));
    form.cbByDiveTime->setChecked(true);
    // The form takes minutes where the plain query binds seconds: 20 and 80 here are 1200 and 4800
    // there.
    form.edtDiveTime->setText(QStringLiteral("20"));
    form.edtDiveTimeMax->setText(QStringLiteral("80"));
    form.cbByGasModel->setChecked(true);
    form.dxGasModel->setCurrentIndex(1);
    form.cbDeviceModel->setChecked(true);
    // Chosen by its text, so the position in the list does not matter. findText gives -1 for a
    // name that is not listed, which would leave no model selected.
    form.dxDeviceModel->setCurrentIndex(form.dxDeviceModel->findText(QStringLiteral("Nembo 9")));
    form.chkDeco->setChecked(true);
    for (auto _ : state) {
        form.btnSearchClick();
        benchmark::DoNotOptimize(form.colNameDrawSummaryFooter());
    }
    state.counters["rows"] = static_cast<double>(form.ShownRows().size());
}

void BM_PlainSqlite(benchmark::State &state)
{
    Logbook &book = Book();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(book.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *statement = nullptr;
        // Prepared anew in every iteration, so that compiling the SQL is part of the measured
        // time.
        sqlite3_prepare_v2(db, CriteriaSql, -1, &statement, nullptr);
        // SQLite numbers its parameters from 1.
        int n = 1;
        sqlite3_bind_int(statement, n++, book.user);
        sqlite3_bind_int(statement, n++, 33);
        sqlite3_bind_double(statement, n++, TDateTime::EncodeDate(2020, 1, 1).Val());
        // The upper bound is exclusive, so it is the day after the form's end date; a dive at any
        // hour of 1 January 2035 would still match.
        sqlite3_bind_double(statement, n++, TDateTime::EncodeDate(2035, 1, 2).Val());
        sqlite3_bind_double(statement, n++, 10 * 1.0);
        sqlite3_bind_double(statement, n++, 40 * 1.0);
        sqlite3_bind_double(statement, n++, 1200);
        sqlite3_bind_double(statement, n++, 4800);
        sqlite3_bind_int(statement, n++, 1);
        // SQLITE_STATIC lets SQLite use the literal without copying it, which holds because a
        // literal outlives the statement.
        sqlite3_bind_text(statement, n++, "Nembo 9", -1, SQLITE_STATIC);
        sqlite3_bind_int(statement, n++, 126);
        rows = 0;
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Fetching every column as text makes SQLite decode the whole row and convert its
            // numbers, work that stepping alone would leave out.
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
            ++rows;
        }
        // Each statement is finalised within its iteration; sqlite3_close refuses to close a
        // connection that still has open statements.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    state.counters["rows"] = rows;
}

BENCHMARK(BM_SearchDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqlite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the default has to be set
    // before that. A value already in the environment is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The two names must match the registered functions, the search first as the numerator of the
    // ratio.
    return RunBenchmarksAndPrintRatio(argc, argv, "BM_SearchDialog", "BM_PlainSqlite",
                                      "search dialog / plain SQLite time ratio");
}
