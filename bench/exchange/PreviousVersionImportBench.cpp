// The previous-version import's dive reader over CSV sets of the shape the old program wrote (about 35
// profile lines, three bookmarks, two gear links and 600 characters of notes per dive, sites under their
// locations): 300 and 3,000 dives into a new logbook, so that the time per dive shows whether the import
// stays linear, 300 dives into a logbook that holds 3,000 already, and the 3,000 dives' rows inserted with
// plain SQLite.
#include "PlainSqlite.h"
#include "RatioReporter.h"

#include "LogbookFixture.h"
#include "datastore/TNembo9Data.h"
#include "exchange/TImport.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace
{

constexpr int SmallSet = 300;
// Ten times the small set; main divides by this factor to get the time per dive.
constexpr int LargeSet = 3000;
constexpr int ProfileLines = 35;
// Seconds between profile lines; with 35 lines a dive lasts 700 seconds.
constexpr int SampleRate = 20;
constexpr int GearNames = 12;
constexpr int Places = 20;
constexpr int NotesLength = 600;

// Adds the quotes but does not double any inside the text, so callers must pass text without them.
QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Replaces an existing file and ends each line with CR and LF, the last one too. An empty list
// gives an empty file.
void WriteFile(const QString &path, const QStringList &lines)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString &line : lines)
        file.write(line.toUtf8() + "\r\n");
}

// The profile depth in feet of line k of a dive.
double DepthFeet(int dive, int k)
{
    // The bottom lies between 40 and 99 feet and repeats after 60 dives.
    const double bottom = 40 + dive % 60;
    return k < 5 ? bottom * (k + 1) / 5 : k > ProfileLines - 6 ? bottom * (ProfileLines - k) / 6 : bottom;
}

// The CSV set of dives first..first+count-1 in the folder, as the export library writes it.
void WriteCsvSet(const QString &folder, int first, int count)
{
    QStringList dives, profile, notes, gear, locations, sites;
    for (int p = 0; p < Places; ++p) {
        locations << QStringLiteral("%1,%2").arg(p + 1).arg(Quoted(QStringLiteral("Coast %1").arg(p)));
        // Site p and location p share the number p + 1, so every location has exactly one site and
        // the link between them holds.
        sites << QStringLiteral("%1,%2,%3,\"Wall\",\"Sand\",\"\",\"\",\"\",\"\",\"\"")
                     .arg(p + 1)
                     .arg(p + 1)
                     .arg(Quoted(QStringLiteral("Reef %1").arg(p)));
    }
    // The range decides the dive numbers and dates. Sets with ranges that do not overlap therefore
    // share no dive, which the import into the full logbook depends on.
    for (int d = first; d < first + count; ++d) {
        QStringList f;
        // Each line starts as 75 zeros, and the assignments below rely on the position of each
        // field.
        for (int i = 0; i < 75; ++i)
            f << QStringLiteral("0");
        f[0] = QString::number(d + 1);
        f[1] = QString::number(d + 1);
        // Day, month and year are worked out from d so that each dive has a date of its own: 28
        // days by 12 months make 336 dives a year. For d = 3000 the result is 05/12/1998.
        f[2] = Quoted(QStringLiteral("%1/%2/%3")
                          .arg(1 + d % 28, 2, 10, QLatin1Char('0'))
                          .arg(1 + d / 28 % 12, 2, 10, QLatin1Char('0'))
                          .arg(1990 + d / 336));
        // The hour goes round 08, 09 and 10.
        f[3] = Quoted(QStringLiteral("%1:15").arg(8 + d % 3, 2, 10, QLatin1Char('0')));
        f[4] = QString::number(d / 3);
        f[5] = QString::number(d + 1);
        f[6] = QString::number(ProfileLines * SampleRate);
        f[8] = QString::number(DepthFeet(d, 10), 'f', 1);
        f[9] = QString::number(DepthFeet(d, 10) * 0.7, 'f', 1);
        f[10] = QStringLiteral("5");
        f[11] = QStringLiteral("4242");
        f[13] = QString::number(SampleRate);
        // The names are made as in the location and site lists above, so every dive names a place
        // that exists: dives 7 and 27 both get Coast 7 and Reef 7.
        f[18] = Quoted(QStringLiteral("Coast %1").arg(d % Places));
        f[19] = Quoted(QStringLiteral("Reef %1").arg(d % Places));
        f[25] = Quoted(QStringLiteral("Ann"));
        f[29] = QStringLiteral("80");
        f[30] = QStringLiteral("2");
        f[31] = QStringLiteral("3000");
        f[32] = QStringLiteral("3000");
        f[33] = QStringLiteral("700");
        f[42] = QStringLiteral("21");
        f[70] = QStringLiteral("1.4");
        f[72] = QStringLiteral("100");
        dives << f.join(QLatin1Char(','));
        for (int k = 0; k < ProfileLines; ++k) {
            QStringList p;
            for (int i = 0; i < 46; ++i)
                p << QStringLiteral("0");
            // The same number as in the dive's own line, so that its profile can be found; the
            // lines count from 1.
            p[0] = QString::number(d + 1);
            p[1] = QString::number(k + 1);
            p[2] = QString::number(DepthFeet(d, k), 'f', 1);
            if (k == 12)
                p[8] = QStringLiteral("1"); // a bookmark
            if (k == 30)
                p[9] = QStringLiteral("1"); // a safety stop
            if (k == ProfileLines - 1)
                p[6] = QStringLiteral("1"); // the surface
            profile << p.join(QLatin1Char(','));
        }
        // The sentence has 46 characters with its final space. 600 / 46 + 1 gives 14 repeats, or
        // 644 characters, which are then cut to 600.
        const QString text = QStringLiteral("Drift along the wall, a turtle at the corner. ")
                                 .repeated(NotesLength / 46 + 1)
                                 .left(NotesLength);
        // The notes are split into lines of at most 255 characters under the same dive number:
        // 255, 255 and 90 for one dive.
        for (int at = 0; at < NotesLength; at += 255)
            notes << QStringLiteral("%1,%2").arg(d + 1).arg(Quoted(text.mid(at, 255)));
        // Two neighbouring names out of twelve, so a dive never has the same gear twice: dive 11
        // gets Gear 11 and Gear 0.
        for (int g = 0; g < 2; ++g)
            gear << QStringLiteral("%1,%2,1").arg(d + 1).arg(
                Quoted(QStringLiteral("Gear %1").arg((d + g) % GearNames)));
    }
    WriteFile(folder + QStringLiteral("export.CSV"), dives);
    WriteFile(folder + QStringLiteral("export$PRO.CSV"), profile);
    WriteFile(folder + QStringLiteral("export$NOT.CSV"), notes);
    WriteFile(folder + QStringLiteral("export$DGE.CSV"), gear);
    WriteFile(folder + QStringLiteral("export$LOC.CSV"), locations);
    WriteFile(folder + QStringLiteral("export$SITE.CSV"), sites);
}

// A data module on a logbook file of its own in a temporary folder: a new one with a user and its folders,
// or a copy of a logbook file of that user.
struct Logbook {
    // The initialisers run in the order the members are declared below: dir before folders, which
    // needs its path, and dialogs before installed. Reordering the members would break this. A
    // copy needs the tree of the user in the copied file, since the ids are taken from it without
    // a search.
    explicit Logbook(const QString &copyOf = QString(), const logbook::UserTree &tree = {})
        : folders(platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))), installed(dialogs)
    {
        data = std::make_unique<TNembo9Data>();
        if (copyOf.isEmpty()) {
            user = logbook::AddUserWithTree(*data, QStringLiteral("Bench"));
        } else {
            // The module is opened here just to learn where its logbook file lies, then closed so
            // that the file can be replaced.
            const QString path = data->DatabasePath();
            data.reset();
            // QFile::copy does not overwrite, so the file must be gone first.
            QFile::remove(path);
            QFile::copy(copyOf, path);
            data = std::make_unique<TNembo9Data>();
            user = tree;
        }
        // Both branches come together here, so a copied logbook has the same user tree open and
        // the same folder ids set as a new one.
        logbook::OpenUserTree(*data, user.user);
        data->AllDivesFolderId = user.allDives;
        data->SitesFolderId = data->GetSitesFolderID();
        data->LocationFolderId = data->GetLocationFolderID();
        data->GearFolderId = data->GetDiveGearFolderID();
    }

    QTemporaryDir dir;
    platform::ScopedFolders folders;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs installed;
    std::unique_ptr<TNembo9Data> data;
    logbook::UserTree user;
};

// The item readers that give the dives' sites their locations, then the dive reader (timed when a state is
// given); the dives stored.
int RunImport(TNembo9Data &data, const QString &folder, benchmark::State *state = nullptr)
{
    // Locations are read before sites, since the sites refer to them.
    TImport import(&data);
    import.ProgramFolder = folder;
    import.AddLocations(folder + QStringLiteral("export$LOC.CSV"));
    import.AddSites(folder + QStringLiteral("export$SITE.CSV"));
    // A caller that passes a state must have paused its timer. It runs during AddDiveLogs alone
    // and is paused again on return, so reading locations and sites is not measured.
    if (state != nullptr)
        state->ResumeTiming();
    const int stored = import.AddDiveLogs(folder + QStringLiteral("export.CSV"));
    if (state != nullptr)
        state->PauseTiming();
    return stored;
}

// The folder is owned here because the logbooks the files come from delete their own folders when
// they go.
struct Sets {
    QTemporaryDir dir;
    QString small, large, further; // CSV sets, each folder ending in '/'
    QString emptyBook, fullBook;   // logbook files: a user and its folders; the same with LargeSet dives
    logbook::UserTree user;
};

// Built on the first call and never deleted. The benchmarks call it before their timed loops, so
// making the sets and importing 3,000 dives is not measured.
Sets &Fixture()
{
    static Sets *sets = [] {
        auto *s = new Sets;
        const auto folder = [s](const char *name) {
            QDir().mkpath(s->dir.filePath(QLatin1String(name)));
            return s->dir.filePath(QLatin1String(name)) + QLatin1Char('/');
        };
        s->small = folder("small");
        s->large = folder("large");
        s->further = folder("further");
        // The small and large sets both start at dive 0, as each goes into an empty logbook. The
        // further set holds dives 3000 to 3299, following on from those already in the full one.
        WriteCsvSet(s->small, 0, SmallSet);
        WriteCsvSet(s->large, 0, LargeSet);
        WriteCsvSet(s->further, LargeSet, SmallSet);
        {
            // The block limits the life of the logbook, whose temporary folder disappears with it.
            // The path is read while the module exists, the module is then closed, and only the
            // closed file is copied out.
            Logbook book;
            s->user = book.user;
            s->emptyBook = s->dir.filePath(QStringLiteral("empty.db"));
            const QString path = book.data->DatabasePath();
            book.data.reset();
            QFile::copy(path, s->emptyBook);
        }
        {
            // The full logbook starts as a copy of the empty one, so the ids in s->user are valid
            // for both files.
            Logbook book(s->emptyBook, s->user);
            // No state is passed, so this import touches no timer.
            RunImport(*book.data, s->large);
            s->fullBook = s->dir.filePath(QStringLiteral("full.db"));
            const QString path = book.data->DatabasePath();
            book.data.reset();
            QFile::copy(path, s->fullBook);
        }
        return s;
    }();
    return *sets;
}

// Imports a CSV set into a fresh copy of the logbook file in every iteration, so no run sees dives
// left by another. Of the loop body, RunImport times only the dive reader.
void Import(benchmark::State &state, const QString &book, const QString &set, int dives)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto logbook = std::make_unique<Logbook>(book, Fixture().user);
        const int stored = RunImport(*logbook->data, set, &state);
        // A run that stored a different number of dives would not be comparable, so it is marked
        // as an error.
        if (stored != dives)
            state.SkipWithError("not every dive was stored");
        // Closing the logbook and deleting its folder happens while the timer is paused; the timer
        // is then started again for the end of the iteration.
        logbook.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * dives);
}

void Import300(benchmark::State &state)
{
    Import(state, Fixture().emptyBook, Fixture().small, SmallSet);
}
BENCHMARK(Import300)->Unit(benchmark::kMillisecond)->Iterations(1);

void Import3000(benchmark::State &state)
{
    Import(state, Fixture().emptyBook, Fixture().large, LargeSet);
}
BENCHMARK(Import3000)->Unit(benchmark::kMillisecond)->Iterations(1);

void Import300Into3000(benchmark::State &state)
{
    // Stores as many dives as Import300, so what differs in time comes from the 3,000 dives
    // already there.
    Import(state, Fixture().fullBook, Fixture().further, SmallSet);
}
BENCHMARK(Import300Into3000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ------------------------------------------------------------------------------------------ plain SQLite

// The rows the import stores for the large set, written with plain SQLite in transactions of the same
// size: per dive the header (every column of ITEMS), its samples, bookmarks, two gear links.
void PlainSqlite3000(benchmark::State &state)
{
    Sets &sets = Fixture();
    for (auto _ : state) {
        state.PauseTiming();
        // The data module prepares a copy of the empty logbook, so the rows go into the tables the
        // import uses.
        Logbook book(sets.emptyBook, sets.user);
        const QString path = book.data->DatabasePath();
        const int user = book.user.user;
        // The module lets go of the file before the plain connection opens it, so the two do not
        // compete for it. The path and user are read beforehand.
        book.data.reset();
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // SQLite keeps this setting per connection, so it has to be turned on for this one.
        sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
        std::string columns, marks;
        int headerColumns = 0;
        // The column list is read from the table itself, so the insert covers every column except
        // ITEMID, whatever their number. Three columns A, B and C would give "A,B,C" and "?,?,?".
        sqlite3_stmt *info =
            PlainPrepare(db, "SELECT name FROM pragma_table_info('ITEMS') WHERE name <> 'ITEMID'");
        while (sqlite3_step(info) == SQLITE_ROW) {
            columns += (columns.empty() ? "" : ",") +
                       std::string(reinterpret_cast<const char *>(sqlite3_column_text(info, 0)));
            marks += marks.empty() ? "?" : ",?";
            ++headerColumns;
        }
        sqlite3_finalize(info);
        // Preparing the statements is part of the measured time; looking up the columns is not.
        state.ResumeTiming();

        sqlite3_stmt *header =
            PlainPrepare(db, ("INSERT INTO ITEMS (" + columns + ") VALUES (" + marks + ")").c_str());
        sqlite3_stmt *link = PlainPrepare(db, "INSERT INTO ITEMS (USERID, PARENT, TYPE, NAME) VALUES (?,?,21,?)");
        sqlite3_stmt *sample =
            PlainPrepare(db, "INSERT INTO TRACKPOINTS (ALTITUDE, LOGID, SAMPLETIME, POINTTIME, "
                        "D_CUSTOM2, D_CUSTOM1, D_CUSTOM3, TEMPERATURE) VALUES (?,?,?,?,?,?,?,0)");
        sqlite3_stmt *bookmark =
            PlainPrepare(db, "INSERT INTO Bookmarks (LogID, UserId, Sampletime, Type, Altitude, "
                        "Name, Oxygenmix) VALUES (?,?,?,?,?,?,0)");
        const QString notes = QString(NotesLength, QLatin1Char('n'));
        for (int d = 0; d < LargeSet; ++d) {
            // Transactions start and end as the batch size of TImport says. With a batch of 50,
            // they would begin at d = 0, 50, 100 and commit at 49, 99 and so on.
            if (d % TImport::DivesPerBatch == 0)
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            // Every column first gets a number, so none is left empty; the binds below then
            // replace some of them. Their fixed positions 1, 3, 5 and 6 depend on the column order
            // of ITEMS.
            for (int i = 1; i <= headerColumns; ++i)
                sqlite3_bind_double(header, i, i);
            sqlite3_bind_int(header, 1, user);
            sqlite3_bind_int(header, 3, ikDiveLog);
            PlainBindText(header, 5, QStringLiteral("%1. 01/01/2001").arg(d + 1));
            PlainBindText(header, 6, notes);
            PlainRun(header);
            // Read before anything else is inserted, because the next insert changes the last row
            // id.
            const int logId = static_cast<int>(sqlite3_last_insert_rowid(db));
            for (int k = 0; k < ProfileLines; ++k) {
                // The depths of the CSV set, turned from feet into metres.
                sqlite3_bind_double(sample, 1, DepthFeet(d, k) * 0.3048);
                sqlite3_bind_int(sample, 2, logId);
                // Times run from 20 to 700 seconds, and the next bind gives the same time as a
                // fraction of a day.
                sqlite3_bind_int(sample, 3, (k + 1) * SampleRate);
                sqlite3_bind_double(sample, 4, (k + 1) * SampleRate / 86400.0);
                sqlite3_bind_double(sample, 5, 18.5);
                sqlite3_bind_double(sample, 6, k * 40.0);
                // Falls by 4,000 a line and ends at 70,850, so it stays positive.
                sqlite3_bind_double(sample, 7, 206850 - k * 4000.0);
                PlainRun(sample);
            }
            for (int b = 0; b < 3; ++b) {
                sqlite3_bind_int(bookmark, 1, logId);
                sqlite3_bind_int(bookmark, 2, user);
                // Three bookmarks at 200, 400 and 600 seconds, all within the 700 seconds of the
                // dive.
                sqlite3_bind_int(bookmark, 3, (b + 1) * 200);
                sqlite3_bind_int(bookmark, 4, 124);
                sqlite3_bind_double(bookmark, 5, 12);
                PlainBindText(bookmark, 6, QStringLiteral("Bookmark"));
                PlainRun(bookmark);
            }
            for (int g = 0; g < 2; ++g) {
                sqlite3_bind_int(link, 1, user);
                sqlite3_bind_int(link, 2, logId);
                // The same names as in the gear file, so each dive has the same two links as in
                // the import.
                PlainBindText(link, 3, QStringLiteral("Gear %1").arg((d + g) % GearNames));
                PlainRun(link);
            }
            // The second condition commits the last dives when the set is not a whole number of
            // batches; otherwise their transaction would stay open.
            if (d % TImport::DivesPerBatch == TImport::DivesPerBatch - 1 || d == LargeSet - 1)
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        // The statements have to be finalized before the connection is closed, since sqlite3_close
        // refuses while any is left.
        for (sqlite3_stmt *st : {header, link, sample, bookmark})
            sqlite3_finalize(st);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * LargeSet);
}
BENCHMARK(PlainSqlite3000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Has to precede the QApplication, which reads it; a value the caller has set stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The quotient is 10, by which the ratio of the total times is divided to compare single
    // dives. If 3,000 dives took 12 times as long as 300, the line would show 1.20; linear growth
    // shows 1.00.
    constexpr double Tenfold = double(LargeSet) / SmallSet;
    if (const auto ratio = reporter.Ratio("Import3000", "Import300"))
        std::printf("import time per dive, 3,000 vs 300 dives: %.2f (at most 1.3)\n", *ratio / Tenfold);
    // Both sides store 300 dives, so the ratio of the totals is already the ratio per dive.
    if (const auto ratio = reporter.Ratio("Import300Into3000", "Import300"))
        std::printf("import time per dive, into a logbook of 3,000 dives vs a new one: %.2f\n", *ratio);
    // Missing values are skipped here as above, so a filtered run prints only the ratios it has
    // both times for.
    if (const auto ratio = reporter.Ratio("Import3000", "PlainSqlite3000"))
        std::printf("import of 3,000 dives / plain SQLite inserting their rows: %.2f\n", *ratio);
    benchmark::Shutdown();
    return 0;
}
