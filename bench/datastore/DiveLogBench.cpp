// Saving, loading, exporting and importing a dive of 3600 samples through the data module, each beside the
// plain SQLite or pugixml work it rests on, so the module's own share of the time shows.
#include "datastore/DiveLogXml.h"
#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"
#include "platform/UserDialogs.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <pugixml.hpp>
#include <sqlite3.h>
#include <sstream>

namespace
{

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
    d.log.startTime = TDateTime::EncodeDate(2005, 6, 1) + 0.4;
    d.log.sampleInterval = 1;
    d.log.diveTime = SampleCount;
    d.log.o2Percent = 32;
    for (int i = 0; i < SampleCount; ++i) {
        Nembo9Sample s;
        s.sampleTime = i + 1;
        s.depth = 20 + 10 * std::sin(i / 300.0);
        s.temperature = 14.5;
        s.tankPressure = 200000 - i * 40;
        s.sacRate = 18;
        d.samples.push_back(s);
    }
    d.bookmarks = {{600, 135, 20, 50, QStringLiteral("Gas change 50%")},
                   {1800, 124, 25, 0, QStringLiteral("Look")}};
    return d;
}

// A data module on a fresh logbook in a temporary folder, its dialogs answered by a double.
struct Logbook {
    Logbook()
        : folders(platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))),
          installDialogs(dialogs), data(std::make_unique<TNembo9Data>())
    {
        data->CurrentUserId = 1;
    }
    QString Path(const char *name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    QTemporaryDir dir;
    platform::ScopedFolders folders;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs installDialogs;
    std::unique_ptr<TNembo9Data> data;
};

int SaveHourDive(TNembo9Data &data)
{
    Dive dive = HourDive();
    int id = -1;
    data.SaveLog(dive.log, dive.samples, dive.bookmarks, dive.cylinders, id);
    return id;
}

void SaveThroughDataModule(benchmark::State &state)
{
    Logbook book;
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveHourDive(*book.data));
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(SaveThroughDataModule)->Unit(benchmark::kMillisecond);

// The same rows through one prepared statement in one transaction of plain SQLite.
void InsertPlainSqlite(benchmark::State &state)
{
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    sqlite3_open((dir.path() + QStringLiteral("/plain.db")).toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE TRACKPOINTS (TRACKPOINTID INTEGER PRIMARY KEY AUTOINCREMENT, LOGID INTEGER, "
                 "SAMPLETIME INTEGER, POINTTIME REAL, ALTITUDE REAL, TEMPERATURE REAL, D_CUSTOM1 REAL, "
                 "D_CUSTOM2 REAL, D_CUSTOM3 REAL, NOTE TEXT)",
                 nullptr, nullptr, nullptr);
    const Dive dive = HourDive();
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO TRACKPOINTS (LOGID, SAMPLETIME, POINTTIME, ALTITUDE, TEMPERATURE, D_CUSTOM1, "
        "D_CUSTOM2, D_CUSTOM3, NOTE) VALUES (?,?,?,?,?,?,?,?,?)",
        -1, &insert, nullptr);
    int logId = 0;
    for (auto _ : state) {
        ++logId;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const Nembo9Sample &s : dive.samples) {
            sqlite3_bind_int(insert, 1, logId);
            sqlite3_bind_int(insert, 2, s.sampleTime);
            sqlite3_bind_double(insert, 3, s.sampleTime / 86400.0);
            sqlite3_bind_double(insert, 4, s.depth);
            sqlite3_bind_double(insert, 5, s.temperature);
            sqlite3_bind_double(insert, 6, s.cylinderPressure);
            sqlite3_bind_double(insert, 7, s.sacRate);
            sqlite3_bind_double(insert, 8, s.tankPressure);
            sqlite3_bind_text(insert, 9, "", 0, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(InsertPlainSqlite)->Unit(benchmark::kMillisecond);

void LoadThroughDataModule(benchmark::State &state)
{
    Logbook book;
    const int id = SaveHourDive(*book.data);
    for (auto _ : state) {
        Nembo9Log log;
        std::vector<Nembo9Sample> rows;
        benchmark::DoNotOptimize(book.data->LoadLog(id, log, true, rows));
    }
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(LoadThroughDataModule)->Unit(benchmark::kMillisecond);

// The merged query of a load read with plain SQLite into the same records.
void SelectPlainSqlite(benchmark::State &state)
{
    Logbook book;
    const int id = SaveHourDive(*book.data);
    const QString path = book.data->DatabasePath();
    book.data.reset();
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT SAMPLETIME, ALTITUDE, TEMPERATURE, D_CUSTOM2, D_CUSTOM3, D_CUSTOM1, -1, '', -1 "
        "FROM TRACKPOINTS WHERE LOGID = ?1 UNION SELECT Sampletime, Altitude, 0, 0, 0, 0, Type, "
        "Name, Oxygenmix FROM Bookmarks WHERE LogID = ?1 ORDER BY 1",
        -1, &select, nullptr);
    for (auto _ : state) {
        std::vector<Nembo9Sample> rows;
        sqlite3_bind_int(select, 1, id);
        while (sqlite3_step(select) == SQLITE_ROW) {
            Nembo9Sample s;
            s.sampleTime = sqlite3_column_int(select, 0);
            s.depth = sqlite3_column_double(select, 1);
            s.temperature = sqlite3_column_double(select, 2);
            s.sacRate = sqlite3_column_double(select, 3);
            s.tankPressure = sqlite3_column_double(select, 4);
            s.cylinderPressure = sqlite3_column_double(select, 5);
            s.bookmarkType = sqlite3_column_int(select, 6);
            s.text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 7)));
            s.oxygenPercent = sqlite3_column_int(select, 8);
            rows.push_back(std::move(s));
        }
        sqlite3_reset(select);
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(SelectPlainSqlite)->Unit(benchmark::kMillisecond);

void ExportXmlThroughDataModule(benchmark::State &state)
{
    Logbook book;
    const int id = SaveHourDive(*book.data);
    const QString file = book.Path("dive.xml");
    for (auto _ : state)
        benchmark::DoNotOptimize(book.data->Export_DiveLogAsXML(id, file));
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(ExportXmlThroughDataModule)->Unit(benchmark::kMillisecond);

void ImportXmlThroughDataModule(benchmark::State &state)
{
    Logbook book;
    const int id = SaveHourDive(*book.data);
    const QString file = book.Path("dive.xml");
    book.data->Export_DiveLogAsXML(id, file);
    for (auto _ : state)
        benchmark::DoNotOptimize(book.data->Import_DiveLogAsXML(file, false));
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(ImportXmlThroughDataModule)->Unit(benchmark::kMillisecond);

// The document of the same dive built and serialised with pugixml alone, and parsed back.
std::string PlainDocument(const Dive &dive)
{
    pugi::xml_document doc;
    pugi::xml_node msg = doc.append_child("VARVIK").append_child("MSG");
    msg.append_child("SAMPLECNT").text().set(SampleCount);
    for (const Nembo9Sample &s : dive.samples) {
        pugi::xml_node sample = msg.append_child("SAMPLE");
        sample.append_child("SAMPLETIME").text().set(s.sampleTime);
        sample.append_child("DEPTH").text().set(s.depth);
        sample.append_child("PRESSURE").text().set(s.tankPressure);
        sample.append_child("TEMPERATURE").text().set(s.temperature);
        sample.append_child("BOOKMARK");
        sample.append_child("SACRATE").text().set(s.sacRate);
        sample.append_child("CYLPRESS").text().set(s.cylinderPressure);
    }
    std::ostringstream out;
    doc.save(out);
    return out.str();
}

void BuildPlainPugixml(benchmark::State &state)
{
    const Dive dive = HourDive();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainDocument(dive).size());
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(BuildPlainPugixml)->Unit(benchmark::kMillisecond);

void ParsePlainPugixml(benchmark::State &state)
{
    const std::string text = PlainDocument(HourDive());
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size());
        double sum = 0;
        for (pugi::xml_node s = doc.child("VARVIK").child("MSG").child("SAMPLE"); s;
             s = s.next_sibling("SAMPLE"))
            sum += s.child("DEPTH").text().as_double();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * SampleCount);
}
BENCHMARK(ParsePlainPugixml)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
