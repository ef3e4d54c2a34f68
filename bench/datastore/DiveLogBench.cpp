// Saving, loading, exporting and importing a dive of 3600 samples with its bookmarks and cylinders through
// the data module, each beside the plain SQLite and pugixml work it rests on: the same rows written with
// prepared statements in one transaction and read back into the same records, on a logbook file of the
// module's own schema (foreign keys on, as every connection of the module has them), and the same
// document built, saved and parsed with pugixml alone. After the runs it prints each ratio beside the
// figure it should stay within.
#include "LongDive.h"
#include "PlainSqlite.h"
#include "RatioReporter.h"
#include "datastore/DiveLogXml.h"
#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"
#include "platform/UserDialogs.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <pugixml.hpp>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace
{

// Measures what the data module costs over bare SQLite and pugixml when it saves, loads, exports
// and imports one dive. The module side works on a Logbook; the plain side uses PlainLogbook,
// which lets a data module create the file and its schema, closes that module and reopens the file
// with sqlite3. The plain export is a Load followed by SavePlainDocument, and the plain import is
// ParsePlainDocument followed by a Save, so the XML pairs include database work on both sides.
// main runs the benchmarks interleaved, then pairs them by name to print the ratios.
constexpr int SampleCount = 3600;

struct Dive {
    Nembo9Log log;
    std::vector<Nembo9Sample> samples;
    std::vector<Nembo9Bookmark> bookmarks;
    std::vector<QZCylinderInfo> cylinders;
};

Dive HourDive()
{
    Dive d;
    d.log.title = QStringLiteral("Long dive");
    // 0.4 of a day is 9.6 hours, so the dive starts at 09:36 on 1 June 2005. SavePlainDocument
    // writes that date and time as fixed texts, so a change here has to be made there too.
    d.log.startTime = TDateTime::EncodeDate(2005, 6, 1) + 0.4;
    d.log.sampleInterval = 1;
    d.log.diveTime = SampleCount;
    d.log.o2Percent = 32;
    for (int i = 0; i < SampleCount; ++i)
        d.samples.push_back(LongDiveSample(i, 18));
    // The values are positional and follow the order in which the struct declares its fields:
    // time, type, depth, mix and name. The bookmarks stay apart from the samples here, whereas a
    // load returns both merged in one list.
    d.bookmarks = {{600, 135, 20, 50, QStringLiteral("Gas change 50%")},
                   {1800, 124, 25, 0, QStringLiteral("Look")}};
    // The two cylinders are in use for 3,000 and 600 seconds, together the 3,600 of the dive.
    d.cylinders = {{0, 32, 18.5, 3000, 200000, 60000, 200000, 12, false, QStringLiteral("back gas")},
                   {0, 50, 6, 600, 200000, 120000, 200000, 7, false, QStringLiteral("stage")}};
    return d;
}

// A data module on a fresh logbook in a temporary folder, its dialogs answered by a double.
struct Logbook {
    // Members are initialised in the order of their declaration below, whatever the order written
    // here. The data module therefore comes last, when the folder and the scripted dialogs are
    // already in place.
    Logbook()
        : folders(platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))),
          installDialogs(dialogs), data(std::make_unique<TNembo9Data>())
    {
        // The plain side binds 1 as its user id as well, so both sides write rows for the same
        // user.
        data->CurrentUserId = 1;
    }
    QString Path(const char *name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    // Destruction runs from data up to dir, so the module is gone before its dialogs and its
    // folder. Moving a member would change both orders.
    QTemporaryDir dir;
    platform::ScopedFolders folders;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs installDialogs;
    std::unique_ptr<TNembo9Data> data;
};

// The dive is taken by value, so SaveLog works on a copy and the caller's dive is the same for the
// next pass. In the save benchmark that copy is made inside the timed loop. The id that SaveLog
// leaves behind is returned, or -1 if it sets none.
int SaveHourDive(TNembo9Data &data, Dive dive)
{
    int id = -1;
    data.SaveLog(dive.log, dive.samples, dive.bookmarks, dive.cylinders, id);
    return id;
}

// ------------------------------------------------------------------------------------------ plain work

QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

// The logbook file of a data module opened with plain SQLite, with the statements of a save and a load.
class PlainLogbook
{
public:
    PlainLogbook()
    {
        // The path has to be fetched while the module still exists, as the next line destroys it.
        const QString path = m_book.data->DatabasePath();
        // Ends the module before the file is opened again, so that the plain connection does not
        // share it with another. The file stays, because the temporary folder belongs to m_book,
        // which lives as long as this object.
        m_book.data.reset();
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        // SQLite keeps this setting per connection and normally has it off, so it must be turned
        // on here for the plain inserts to pay for the same checks as the module's.
        sqlite3_exec(m_db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
        // The header row: every column of ITEMS but its key.
        std::string columns, marks;
        sqlite3_stmt *info =
            PlainPrepare(m_db, "SELECT name FROM pragma_table_info('ITEMS') WHERE name <> 'ITEMID'");
        // Each row adds one name and one question mark, so three columns A, B and C would give
        // "A,B,C" and "?,?,?". The count is kept because Save binds the header by position.
        while (sqlite3_step(info) == SQLITE_ROW) {
            columns += (columns.empty() ? "" : ",") +
                       std::string(reinterpret_cast<const char *>(sqlite3_column_text(info, 0)));
            marks += marks.empty() ? "?" : ",?";
            ++m_headerColumns;
        }
        sqlite3_finalize(info);
        m_header = PlainPrepare(m_db, ("INSERT INTO ITEMS (" + columns + ") VALUES (" + marks + ")").c_str());
        // The statements are compiled once and reused for all rows and passes. Save and Load
        // address their columns by number, so a column list here and the indexes there have to
        // change together.
        m_sample = PlainPrepare(m_db, "INSERT INTO TRACKPOINTS (ALTITUDE, LOGID, SAMPLETIME, POINTTIME, NOTE, "
                                 "D_CUSTOM2, D_CUSTOM1, D_CUSTOM3, TEMPERATURE) VALUES (?,?,?,?,?,?,?,?,?)");
        m_bookmark = PlainPrepare(m_db, "INSERT INTO Bookmarks (LogID, UserId, Sampletime, Type, Altitude, Name, "
                                   "Oxygenmix) VALUES (?,?,?,?,?,?,?)");
        m_cylinder = PlainPrepare(m_db, "INSERT INTO GasChanges (UserId, LogID, Oxygenmix, AvgDepth, Divetime, "
                                   "StartPressure, EndPressure, WorkPressure, CylinderSize, CylinderUnits, "
                                   "Notes) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
        m_item = PlainPrepare(m_db, "SELECT * FROM ITEMS WHERE ITEMID = ?");
        m_gasChanges = PlainPrepare(m_db, "SELECT altitude, sampletime, oxygenmix FROM Bookmarks WHERE LogID = ? "
                                     "AND Type = 135 ORDER BY sampletime");
        // Merges samples and bookmarks into one list sorted by time. Both halves must yield the
        // same ten columns: a sample fills type, text and mix with -1, an empty text and -1, while
        // a bookmark puts 0 into the columns it lacks. ?1 is a single parameter used twice, so
        // Load binds the log id once.
        m_rows = PlainPrepare(
            m_db,
            "SELECT SAMPLETIME, ALTITUDE, TEMPERATURE, D_CUSTOM2, D_CUSTOM3, D_CUSTOM1, POINTTIME, -1, '', "
            "-1 FROM TRACKPOINTS WHERE LOGID = ?1 UNION SELECT Sampletime, Altitude, 0, 0, 0, 0, 0, Type, "
            "Name, Oxygenmix FROM Bookmarks WHERE LogID = ?1 ORDER BY 1");
    }
    ~PlainLogbook()
    {
        // The statements go first, since sqlite3_close refuses to close a connection that still
        // has unfinalised ones.
        for (sqlite3_stmt *st : {m_header, m_sample, m_bookmark, m_cylinder, m_item, m_gasChanges, m_rows})
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    // A copy would hold the same handles, and the second destructor would finalise and close them
    // again.
    PlainLogbook(const PlainLogbook &) = delete;
    PlainLogbook &operator=(const PlainLogbook &) = delete;

    QString Path(const char *name) const { return m_book.Path(name); }

    // Writes the dive in one transaction and returns the row id of its header, which the sample,
    // bookmark and cylinder rows carry as their log id.
    int Save(const Dive &dive)
    {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        // SQLite numbers parameters from 1 and keeps bindings across a reset, so the row is first
        // cleared to null. Of the first seven columns, 2, 4, 6 and 7 remain null.
        for (int i = 1; i <= m_headerColumns; ++i)
            sqlite3_bind_null(m_header, i);
        // 1, 3 and 5 are positions in ITEMS with its key left out. They depend on the schema's
        // column order, so inserting a column further up would shift the values into the wrong
        // fields.
        sqlite3_bind_int(m_header, 1, 1);         // USERID
        sqlite3_bind_int(m_header, 3, ikDiveLog); // TYPE
        PlainBindText(m_header, 5, dive.log.title);
        // From the eighth column on, each gets its own position as a number (8.0, 9.0 and so on),
        // so the row is nearly as full as it can be.
        for (int i = 8; i <= m_headerColumns; ++i)
            sqlite3_bind_double(m_header, i, i);
        PlainRun(m_header);
        // Has to be read straight after the header insert, because the sample inserts that follow
        // change the last row id of the connection.
        const int logId = static_cast<int>(sqlite3_last_insert_rowid(m_db));
        for (const Nembo9Sample &s : dive.samples) {
            sqlite3_bind_double(m_sample, 1, s.depth);
            sqlite3_bind_int(m_sample, 2, logId);
            sqlite3_bind_int(m_sample, 3, s.sampleTime);
            // Seconds become a fraction of a day: sample time 1,800 gives 1,800 / 86,400, about
            // 0.0208.
            sqlite3_bind_double(m_sample, 4, s.sampleTime / 86400.0);
            PlainBindText(m_sample, 5, s.note);
            sqlite3_bind_double(m_sample, 6, s.sacRate);
            sqlite3_bind_double(m_sample, 7, s.cylinderPressure);
            sqlite3_bind_double(m_sample, 8, s.tankPressure);
            sqlite3_bind_double(m_sample, 9, s.temperature);
            PlainRun(m_sample);
        }
        for (const Nembo9Bookmark &b : dive.bookmarks) {
            sqlite3_bind_int(m_bookmark, 1, logId);
            sqlite3_bind_int(m_bookmark, 2, 1);
            sqlite3_bind_int(m_bookmark, 3, b.sampleTime);
            sqlite3_bind_int(m_bookmark, 4, b.type);
            sqlite3_bind_double(m_bookmark, 5, b.depth);
            PlainBindText(m_bookmark, 6, b.name);
            sqlite3_bind_int(m_bookmark, 7, b.oxygenMix);
            PlainRun(m_bookmark);
        }
        for (const QZCylinderInfo &c : dive.cylinders) {
            sqlite3_bind_int(m_cylinder, 1, 1);
            sqlite3_bind_int(m_cylinder, 2, logId);
            sqlite3_bind_int(m_cylinder, 3, c.oxygenMix);
            sqlite3_bind_double(m_cylinder, 4, c.avgDepth);
            sqlite3_bind_int(m_cylinder, 5, c.diveTime);
            sqlite3_bind_int(m_cylinder, 6, c.startPressure);
            sqlite3_bind_int(m_cylinder, 7, c.endPressure);
            sqlite3_bind_int(m_cylinder, 8, c.workPressure);
            sqlite3_bind_double(m_cylinder, 9, c.cylinderSize);
            sqlite3_bind_int(m_cylinder, 10, c.cylinderUnits ? 1 : 0);
            PlainBindText(m_cylinder, 11, c.notes);
            PlainRun(m_cylinder);
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        return logId;
    }

    // The header row, its gas changes and the merged sample and bookmark rows, into the load's records.
    void Load(int logId, Nembo9Log &log, std::vector<Nembo9Sample> &rows)
    {
        sqlite3_bind_int(m_item, 1, logId);
        if (sqlite3_step(m_item) == SQLITE_ROW) {
            // Every column is read, but texts all go into title and the rest into meanDepth, each
            // overwriting the one before. What counts is the cost of reading, so after a load
            // these two fields hold whatever came last in the row. A null column takes the second
            // branch and reads as 0.
            for (int i = 0; i < sqlite3_column_count(m_item); ++i) {
                if (sqlite3_column_type(m_item, i) == SQLITE_TEXT)
                    log.title =
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_item, i)));
                else
                    log.meanDepth = sqlite3_column_double(m_item, i);
            }
        }
        // A statement that has been stepped must be reset before it can be bound again, and until
        // then it may keep its read open on the file.
        sqlite3_reset(m_item);
        // The loop below appends, so a log that already held gas changes would otherwise keep
        // them.
        log.ClearGasChanges();
        sqlite3_bind_int(m_gasChanges, 1, logId);
        // The query yields depth, time and mix, while AddGasChange takes time, mix and depth;
        // hence the indexes 1, 2, 0. The first bookmark of HourDive arrives as (600, 50, 20).
        while (sqlite3_step(m_gasChanges) == SQLITE_ROW)
            log.AddGasChange(sqlite3_column_int(m_gasChanges, 1), sqlite3_column_int(m_gasChanges, 2),
                             sqlite3_column_double(m_gasChanges, 0));
        sqlite3_reset(m_gasChanges);
        sqlite3_bind_int(m_rows, 1, logId);
        // Rows are appended to what the caller passes in, so the vector has to be empty for a
        // clean load.
        while (sqlite3_step(m_rows) == SQLITE_ROW) {
            Nembo9Sample s;
            s.sampleTime = sqlite3_column_int(m_rows, 0);
            s.depth = sqlite3_column_double(m_rows, 1);
            s.temperature = sqlite3_column_double(m_rows, 2);
            s.sacRate = sqlite3_column_double(m_rows, 3);
            s.tankPressure = sqlite3_column_double(m_rows, 4);
            s.cylinderPressure = sqlite3_column_double(m_rows, 5);
            s.pointTime = TDateTime(sqlite3_column_double(m_rows, 6));
            s.bookmarkType = sqlite3_column_int(m_rows, 7);
            s.text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_rows, 8)));
            s.oxygenPercent = sqlite3_column_int(m_rows, 9);
            rows.push_back(std::move(s));
        }
        sqlite3_reset(m_rows);
    }

private:
    // The destructor's body closes the connection before the members are destroyed, so the
    // temporary folder is removed after its file has been closed.
    Logbook m_book;
    sqlite3 *m_db = nullptr;
    int m_headerColumns = 0;
    sqlite3_stmt *m_header = nullptr, *m_sample = nullptr, *m_bookmark = nullptr, *m_cylinder = nullptr;
    sqlite3_stmt *m_item = nullptr, *m_gasChanges = nullptr, *m_rows = nullptr;
};

// The message's header elements, as many as the module writes, with the log's values.
const char *const HeaderTags[] = {"MAXDEPTH",
                                  "MEANDEPTH",
                                  "SAMPLEINTERVAL",
                                  "LOGTITLE",
                                  "LOGNOTES",
                                  "FOLDER",
                                  "LOCATION",
                                  "SITE",
                                  "WEATHER",
                                  "WATERVISIBILITY",
                                  "AIRTEMP",
                                  "WATERTEMPMAXDEPTH",
                                  "WATERTEMPATEND",
                                  "PARTNER",
                                  "DIVEMASTER",
                                  "BOATNAME",
                                  "CYLINDERDESCRIPTION",
                                  "CYLINDERSIZE",
                                  "CYLINDERUNITS",
                                  "CYLINDERWORKPRESSURE",
                                  "CYLINDERSTARTPRESSURE",
                                  "CYLINDERENDPRESSURE",
                                  "DIVENUMBER",
                                  "DCDIVENUMBER",
                                  "DIVESERIES",
                                  "DEVICEMODEL",
                                  "DIVETIMESEC",
                                  "PERSONALINFO",
                                  "GASMODE",
                                  "ALTMODE",
                                  "PMODE",
                                  "WATERVISIBILITYDESC",
                                  "SACRATE",
                                  "OLFPCT",
                                  "WEIGTH",
                                  "O2PCT",
                                  "O2PCT_2",
                                  "O2PCT_3",
                                  "OTUPCT",
                                  "CNSPCT",
                                  "PO2MAX",
                                  "RGBMPCT",
                                  "HPTRANSMITTER",
                                  "SURFACETIME",
                                  "NOPROFILE",
                                  "PREVTPRESSURE_1",
                                  "PREVTPRESSURE_2",
                                  "PREVTPRESSURE_3",
                                  "PREVTPRESSURE_4",
                                  "PREVTPRESSURE_5",
                                  "PREVTPRESSURE_6",
                                  "PREVTPRESSURE_7",
                                  "PREVTPRESSURE_8",
                                  "PREVTPRESSURE_9",
                                  "CUSTOM1",
                                  "CUSTOM2",
                                  "CUSTOM3",
                                  "CUSTOM4",
                                  "CUSTOM5"};

// The same document as the message, built and saved with pugixml alone.
void SavePlainDocument(const Nembo9Log &log, const std::vector<Nembo9Sample> &rows, const char *file)
{
    pugi::xml_document doc;
    // Added as the document's first child, this node is written as the XML declaration in place of
    // the one pugixml would supply by itself.
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "ISO-8859-15";
    pugi::xml_node root = doc.append_child("VARVIK");
    pugi::xml_node header = root.append_child("HEADER");
    header.append_child("MSGNAME").text().set("VJB001A");
    header.append_child("MSGPACKING").text().set(1);
    pugi::xml_node msg = root.append_child("MSG");
    msg.append_child("ARMVELID").text().set(log.serialNumber);
    // Counts the merged rows, so bookmarks are included and the figure can exceed the number of
    // samples.
    msg.append_child("SAMPLECNT").text().set(static_cast<int>(rows.size()));
    msg.append_child("DATE").text().set("01.06.2005");
    msg.append_child("TIME").text().set("09:36:00");
    const QByteArray title = Utf8(log.title);
    // All header elements get the same title text. The tags set how many elements are written and
    // parsed, not what they say.
    for (const char *tag : HeaderTags)
        msg.append_child(tag).text().set(title.constData());
    // Times, mixes and depths are parallel arrays, so one index picks out one gas change.
    for (int i = 0; i < log.GasChangeCount(); ++i) {
        pugi::xml_node change = msg.append_child("GASCHANGE");
        change.append_child("MIXTIME").text().set(log.gasChangeTimes[i]);
        change.append_child("MIXVALUE").text().set(log.gasChangeMixes[i]);
        change.append_child("MIXDEPTH").text().set(log.gasChangeDepths[i]);
    }
    for (const Nembo9Sample &s : rows) {
        pugi::xml_node sample = msg.append_child("SAMPLE");
        sample.append_child("SAMPLETIME").text().set(s.sampleTime);
        sample.append_child("DEPTH").text().set(s.depth);
        sample.append_child("PRESSURE").text().set(s.tankPressure);
        sample.append_child("TEMPERATURE").text().set(s.temperature);
        sample.append_child("BOOKMARK").text().set(Utf8(s.text).constData());
        // -1 means a row without a bookmark, and its element is left out. ParsePlainDocument
        // relies on that gap to tell samples from bookmarks.
        if (s.bookmarkType != -1)
            sample.append_child("BOOKMARKTYPE").text().set(s.bookmarkType);
        sample.append_child("SACRATE").text().set(s.sacRate);
        sample.append_child("CYLPRESS").text().set(s.cylinderPressure);
        if (s.oxygenPercent != -1)
            sample.append_child("OXYGENPCT").text().set(s.oxygenPercent);
    }
    doc.save_file(file, "\t");
}

// The same file parsed with pugixml alone into the records of an import.
Dive ParsePlainDocument(const char *file)
{
    // cylinders stays empty, as the document holds no separate cylinder rows, so saving the parsed
    // dive writes none.
    Dive dive;
    pugi::xml_document doc;
    // Keeps a text of nothing but blanks when it is all an element contains, while the tabs and
    // line breaks between elements are still dropped.
    doc.load_file(file, pugi::parse_default | pugi::parse_ws_pcdata_single);
    pugi::xml_node msg = doc.document_element().child("MSG");
    dive.log.serialNumber = msg.child("ARMVELID").text().as_int();
    // Each element overwrites title, so the last tag wins; since the file repeats one text in all
    // of them, the result is that text.
    for (const char *tag : HeaderTags)
        dive.log.title = QString::fromUtf8(msg.child(tag).text().get());
    // Steps from one SAMPLE to the next by name, passing over other elements. GASCHANGE is not
    // read; a gas change comes back through its bookmark.
    for (pugi::xml_node row = msg.child("SAMPLE"); row; row = row.next_sibling("SAMPLE")) {
        // A missing element reads as -1 and makes the row a sample. The row at 600 with type 135
        // goes to the bookmarks instead, with its mix of 50.
        const int type = row.child("BOOKMARKTYPE").text().as_int(-1);
        if (type == -1) {
            Nembo9Sample s;
            s.sampleTime = row.child("SAMPLETIME").text().as_int();
            s.depth = row.child("DEPTH").text().as_double();
            s.tankPressure = row.child("PRESSURE").text().as_double();
            s.temperature = row.child("TEMPERATURE").text().as_double();
            s.sacRate = row.child("SACRATE").text().as_double();
            s.cylinderPressure = row.child("CYLPRESS").text().as_double();
            s.oxygenPercent = row.child("OXYGENPCT").text().as_int();
            dive.samples.push_back(std::move(s));
        } else {
            Nembo9Bookmark b;
            b.sampleTime = row.child("SAMPLETIME").text().as_int();
            b.type = type;
            b.depth = row.child("DEPTH").text().as_double();
            b.name = QString::fromUtf8(row.child("BOOKMARK").text().get());
            b.oxygenMix = row.child("OXYGENPCT").text().as_int();
            dive.bookmarks.push_back(std::move(b));
        }
    }
    return dive;
}

// ------------------------------------------------------------------------------------------ benchmarks

void SaveThroughDataModule(benchmark::State &state)
{
    // The library calls this function several times, to settle the iteration count and for the
    // repetitions, and each call starts with a fresh logbook.
    Logbook book;
    const Dive dive = HourDive();
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveHourDive(*book.data, dive));
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
// The five repetitions reach the display reporter as aggregates such as mean and median. main
// passes RatioReporter as that reporter, so the ratios rest on these and not on single runs.
BENCHMARK(SaveThroughDataModule)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

void SavePlainSqlite(benchmark::State &state)
{
    PlainLogbook book;
    const Dive dive = HourDive();
    // Each pass adds one more dive, so the file grows with the number of iterations.
    for (auto _ : state)
        benchmark::DoNotOptimize(book.Save(dive));
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(SavePlainSqlite)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

void LoadThroughDataModule(benchmark::State &state)
{
    Logbook book;
    // Saved once ahead of the loop, so the save is not timed and each pass loads the same dive.
    const int id = SaveHourDive(*book.data, HourDive());
    for (auto _ : state) {
        Nembo9Log log;
        std::vector<Nembo9Sample> rows;
        benchmark::DoNotOptimize(book.data->LoadLog(id, log, true, rows));
    }
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(LoadThroughDataModule)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

void LoadPlainSqlite(benchmark::State &state)
{
    PlainLogbook book;
    const int id = book.Save(HourDive());
    for (auto _ : state) {
        Nembo9Log log;
        // Declared inside the loop because Load appends; a vector kept between passes would hold
        // the dive twice after the second.
        std::vector<Nembo9Sample> rows;
        book.Load(id, log, rows);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(LoadPlainSqlite)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

void ExportXmlThroughDataModule(benchmark::State &state)
{
    Logbook book;
    const int id = SaveHourDive(*book.data, HourDive());
    const QString file = book.Path("dive.xml");
    for (auto _ : state)
        benchmark::DoNotOptimize(book.data->Export_DiveLogAsXML(id, file));
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(ExportXmlThroughDataModule)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

void ExportXmlPlain(benchmark::State &state)
{
    PlainLogbook book;
    const int id = book.Save(HourDive());
    const QByteArray file = book.Path("plain.xml").toUtf8();
    // The module's export starts from a log id and has to read the dive itself, so the plain side
    // also loads it on each pass before writing.
    for (auto _ : state) {
        Nembo9Log log;
        std::vector<Nembo9Sample> rows;
        book.Load(id, log, rows);
        SavePlainDocument(log, rows, file.constData());
    }
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(ExportXmlPlain)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

void ImportXmlThroughDataModule(benchmark::State &state)
{
    Logbook book;
    const int id = SaveHourDive(*book.data, HourDive());
    const QString file = book.Path("dive.xml");
    // Writes the file the loop will read, so the import works on a document the module itself
    // produced. The export is not timed.
    book.data->Export_DiveLogAsXML(id, file);
    for (auto _ : state)
        benchmark::DoNotOptimize(book.data->Import_DiveLogAsXML(file, false));
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(ImportXmlThroughDataModule)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

void ImportXmlPlain(benchmark::State &state)
{
    PlainLogbook book;
    const int id = book.Save(HourDive());
    const QByteArray file = book.Path("plain.xml").toUtf8();
    {
        Nembo9Log log;
        std::vector<Nembo9Sample> rows;
        book.Load(id, log, rows);
        SavePlainDocument(log, rows, file.constData());
    }
    // One pass parses the file and stores the result as a new dive, so the time covers the way
    // from document to committed rows.
    for (auto _ : state)
        benchmark::DoNotOptimize(book.Save(ParsePlainDocument(file.constData())));
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(ImportXmlPlain)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // The repetitions of the benchmarks run interleaved in random order, so that a change in the machine's
    // load during the run weighs on both sides of a ratio alike; a flag on the command line overrides it.
    std::vector<char *> args(argv, argv + argc);
    // An array and not a pointer to a literal, because the argument list holds non-const char
    // pointers.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Goes in right behind the program name and so ahead of the user's flags; the library reads
    // flags in order, and a later one replaces an earlier one.
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // module and plain are benchmark names and must match the registered functions. limit is
    // printed beside the ratio and not compared with it, so a higher figure does not change the
    // exit status.
    struct Ratio {
        const char *what;
        const char *module;
        const char *plain;
        double limit;
    };
    const Ratio ratios[] = {
        {"save / plain SQLite", "SaveThroughDataModule", "SavePlainSqlite", 1.5},
        {"load / plain SQLite", "LoadThroughDataModule", "LoadPlainSqlite", 1.5},
        {"XML export / plain SQLite and pugixml", "ExportXmlThroughDataModule", "ExportXmlPlain", 2.0},
        {"XML import / pugixml and plain SQLite", "ImportXmlThroughDataModule", "ImportXmlPlain", 2.0},
    };
    // A pair without a ratio is skipped, so its result is not dereferenced when empty.
    for (const Ratio &r : ratios)
        if (const auto ratio = reporter.Ratio(r.module, r.plain))
            std::printf("%s time ratio for a %d-sample dive: %.2f (at most %.1f)\n", r.what, SampleCount,
                        *ratio, r.limit);
    benchmark::Shutdown();
    return 0;
}
