// The import's two roads over many long dives: an archive of 200 logs of 3,600 samples beside the data
// module's XML import of the same messages from disk, and the previous version's CSV set of 200 dives of
// 720 profile lines beside the decompression model's ProcessSample and the data module's SaveLogSamples
// alone over the same samples, so the import's own share of the time shows.
#include "LongDive.h"
#include "RatioReporter.h"

#include "LogbookFixture.h"
#include "chart/model/Simulator.h"
#include "datastore/TNembo9Data.h"
#include "exchange/ImportArchive.h"
#include "exchange/TImport.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ZipArchive.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace
{

constexpr int kLogs = 200;
constexpr int kSamples = 3600;
constexpr int kProfileLines = 720;
// With 720 lines five seconds apart, a CSV dive lasts 3,600 seconds, as long as a dive of the
// archive.
constexpr int kSampleRate = 5;

// Later members lean on earlier ones: folders on the path of dir, and installed on dialogs, which
// it must not outlive.
struct Logbook {
    QTemporaryDir dir;
    std::unique_ptr<platform::ScopedFolders> folders;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<platform::ScopedDialogs> installed;
    std::unique_ptr<TNembo9Data> data;
    QStringList messages;                            // the XML messages of the stored logs, on disk
    QString archive;                                 // the same messages as an export archive
    QString csvFolder;                               // the previous version's CSV set, ending in '/'
    std::vector<std::vector<Nembo9Sample>> profiles; // the samples the CSV set's dives give
    // The id of the last log stored, under which ModelAndSamplesAlone saves its samples; -1 until
    // a log is stored.
    int someLog = -1;
};

// Quotes inside the text are not doubled, so callers must pass text without any.
QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Writes one line per dive and 720 profile lines for each, and keeps the same samples in
// b.profiles. The baseline thus works on the depths the import reads, apart from the rounding to
// two decimals in the file.
void WriteCsvSet(Logbook &b)
{
    // The slash at the end matters, because file names are simply appended to this folder.
    b.csvFolder = b.dir.filePath(QStringLiteral("csv")) + QLatin1Char('/');
    QDir().mkpath(b.csvFolder);
    QFile dives(b.csvFolder + QStringLiteral("export.CSV"));
    QFile profile(b.csvFolder + QStringLiteral("export$PRO.CSV"));
    dives.open(QIODevice::WriteOnly);
    profile.open(QIODevice::WriteOnly);
    for (int d = 0; d < kLogs; ++d) {
        QStringList f;
        // A line starts as 75 zeros and only some are replaced. Fields are known by position
        // alone, so the number and order of the values must not change.
        for (int i = 0; i < 75; ++i)
            f << QStringLiteral("0");
        // The dive number, counted from 1; the profile lines repeat it in their first field, which
        // ties them to this dive.
        f[0] = QString::number(d + 1);
        f[1] = QString::number(d + 1);
        // The day comes first and stays within 28, so the date exists in every month. For d = 30
        // this gives 03/02/2001; the last dive, d = 199, falls in month 8, so one year is enough.
        f[2] = Quoted(QStringLiteral("%1/%2/2001")
                          .arg(1 + d % 28, 2, 10, QLatin1Char('0'))
                          .arg(1 + d / 28, 2, 10, QLatin1Char('0')));
        f[3] = Quoted(QStringLiteral("09:05"));
        f[4] = QString::number(d);
        // 720 lines times 5 seconds, which is 3600.
        f[6] = QString::number(kProfileLines * kSampleRate);
        f[8] = QStringLiteral("98.5");
        f[9] = QStringLiteral("45");
        f[10] = QStringLiteral("5");
        f[13] = QString::number(kSampleRate);
        f[29] = QStringLiteral("80");
        f[30] = QStringLiteral("2");
        f[31] = QStringLiteral("3000");
        f[32] = QStringLiteral("3000");
        f[33] = QStringLiteral("500");
        f[42] = QStringLiteral("21");
        f[70] = QStringLiteral("1.4");
        f[72] = QStringLiteral("100");
        dives.write(f.join(QLatin1Char(',')).toUtf8() + "\r\n");
        std::vector<Nembo9Sample> samples;
        for (int k = 0; k < kProfileLines; ++k) {
            // The sample is taken at the line's time in seconds, so the lines cover 0 to 3595.
            const Nembo9Sample s = LongDiveSample(k * kSampleRate);
            QStringList p;
            for (int i = 0; i < 46; ++i)
                p << QStringLiteral("0");
            p[0] = QString::number(d + 1);
            p[1] = QString::number(k + 1);
            // Depths are in metres in the samples and in feet in the file: 30 m is written as
            // 98.43.
            p[2] = QString::number(s.depth / 0.3048, 'f', 2);
            if (k % 100 == 50)
                p[8] = QStringLiteral("1");
            profile.write(p.join(QLatin1Char(',')).toUtf8() + "\r\n");
            samples.push_back(s);
        }
        // The vector is moved, not copied; it is declared anew for the next dive.
        b.profiles.push_back(std::move(samples));
    }
}

// The first caller pays for storing the logs and writing all input files, before its timed loop
// starts. The object is never deleted, so its members are not torn down at exit.
Logbook &Book()
{
    static Logbook *book = [] {
        auto *b = new Logbook;
        b->folders = std::make_unique<platform::ScopedFolders>(
            platform::ProgramFolders::InFolder(b->dir.path(), QStringLiteral("QZ")));
        b->installed = std::make_unique<platform::ScopedDialogs>(b->dialogs);
        b->data = std::make_unique<TNembo9Data>();
        const logbook::UserTree user = logbook::AddUserWithTree(*b->data, QStringLiteral("Bench"));
        logbook::OpenUserTree(*b->data, user.user);
        b->data->AllDivesFolderId = user.allDives;
        std::vector<platform::ZipSource> sources;
        for (int n = 0; n < kLogs; ++n) {
            Nembo9Log log;
            log.title = QStringLiteral("Dive %1").arg(n + 1);
            log.startTime = TDateTime::EncodeDate(2006, 7, 5) + n + 0.4;
            log.endTime = log.startTime + kSamples / 86400.0;
            log.sampleInterval = 1;
            log.diveTime = kSamples;
            log.maxDepth = 30.456;
            log.cylinderSize = 12;
            log.cylinderStartPressure = 200000;
            std::vector<Nembo9Sample> samples;
            for (int i = 0; i < kSamples; ++i)
                samples.push_back(LongDiveSample(i));
            std::vector<Nembo9Bookmark> marks{{600, 122, 20, 0, QStringLiteral("ASC flag")}};
            std::vector<QZCylinderInfo> cylinders;
            int id = -1;
            // A log that could not be stored is passed over and gives no message for either XML
            // benchmark.
            if (b->data->SaveLog(log, samples, marks, cylinders, id) != 0)
                continue;
            b->someLog = id;
            const QString name = QString::number(n) + QStringLiteral(".xml");
            const QString file = b->dir.filePath(name);
            // The file just written goes into both lists, so the archive import and the import
            // from disk read the same messages.
            if (b->data->Export_DiveLogAsXML(id, file) == 0) {
                b->messages << file;
                sources.push_back({name, file});
            }
        }
        b->archive = b->dir.filePath(QStringLiteral("all.VKB"));
        // Done after the loop, when every source file is on disk.
        platform::WriteZipArchive(b->archive, sources);
        WriteCsvSet(*b);
        return b;
    }();
    return *book;
}

void ArchiveRoad(benchmark::State &state)
{
    Logbook &book = Book();
    // The result goes through DoNotOptimize so that the compiler has to keep it.
    for (auto _ : state)
        benchmark::DoNotOptimize(exchange::ImportArchive(*book.data, book.archive, false).imported);
    state.SetItemsProcessed(state.iterations() * kLogs);
}
// One iteration only, because an import works on the shared logbook and a second one could find it
// in a different state.
BENCHMARK(ArchiveRoad)->Unit(benchmark::kMillisecond)->Iterations(1);

void XmlImportFromDisk(benchmark::State &state)
{
    Logbook &book = Book();
    // Goes through the files one by one with the data module's own import, without an archive to
    // unpack.
    for (auto _ : state)
        for (const QString &file : book.messages)
            benchmark::DoNotOptimize(book.data->Import_DiveLogAsXML(file, false));
    state.SetItemsProcessed(state.iterations() * kLogs);
}
BENCHMARK(XmlImportFromDisk)->Unit(benchmark::kMillisecond)->Iterations(1);

void PreviousVersionRoad(benchmark::State &state)
{
    Logbook &book = Book();
    for (auto _ : state) {
        // ImportDuplicated is switched on for a logbook that already holds dives by the time this
        // benchmark runs.
        TImport import(book.data.get());
        import.ProgramFolder = book.csvFolder;
        import.ImportDuplicated = true;
        benchmark::DoNotOptimize(import.AddDiveLogs(book.csvFolder + QStringLiteral("export.CSV")));
    }
    state.SetItemsProcessed(state.iterations() * kLogs);
}
BENCHMARK(PreviousVersionRoad)->Unit(benchmark::kMillisecond)->Iterations(1);

// The baseline for PreviousVersionRoad: the model runs over every kept sample and each dive's
// samples are stored, with no CSV to read and no dive header to write.
void ModelAndSamplesAlone(benchmark::State &state)
{
    Logbook &book = Book();
    for (auto _ : state) {
        TSimulator model;
        SimulatorSample sample;
        model.SimInit(4);
        for (const std::vector<Nembo9Sample> &samples : book.profiles) {
            // The tissues start afresh for each dive, so the load from one does not carry over to
            // the next. The interval is set after this call, which is handed the same sample
            // object.
            model.InitTissues(sample);
            sample.Interval = kSampleRate;
            for (const Nembo9Sample &s : samples) {
                // The model is given feet, as in the CSV set, while the kept samples are in
                // metres.
                sample.Depth = s.depth / 0.3048;
                model.ProcessSample(sample);
            }
            // All the sets are saved under the same log id, as this baseline creates no logs of
            // its own.
            benchmark::DoNotOptimize(book.data->SaveLogSamples(samples, book.someLog));
        }
    }
    state.SetItemsProcessed(state.iterations() * kLogs);
}
BENCHMARK(ModelAndSamplesAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Set before the QApplication is made, since Qt reads it then; a platform chosen by the caller
    // is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Arguments that Initialize did not recognise end the program here, before any benchmark
    // builds the logbook.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed only if both benchmarks gave a time to compare, so a filtered run leaves the line
    // out.
    if (const auto ratio = reporter.Ratio("ArchiveRoad", "XmlImportFromDisk"))
        std::printf("Archive import / XML import of the same files from disk: %.2f\n", *ratio);
    if (const auto ratio = reporter.Ratio("PreviousVersionRoad", "ModelAndSamplesAlone"))
        std::printf("Previous-version import / ProcessSample and SaveLogSamples alone: %.2f\n", *ratio);
    benchmark::Shutdown();
    return 0;
}
