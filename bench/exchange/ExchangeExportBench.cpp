// Export of 200 logs of 3,600 samples: the DL7 writer's ZXL file beside the data module loading the same
// logs, and the export dialog's archive beside the data module writing the same XML messages and QuaZip
// adding those files, so the exchange code's own share of an export's time shows.
#include "LongDive.h"
#include "RatioReporter.h"

#include "LogbookFixture.h"
#include "datastore/TNembo9Data.h"
#include "exchange/TExport.h"
#include "exchange/TfrmExport.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace
{

constexpr int kLogs = 200;
constexpr int kSamples = 3600;

// The folder must exist before the folders scope is made from its path, and the scope before the
// data module; Book() fills the members in that order.
struct Logbook {
    QTemporaryDir dir;
    std::unique_ptr<platform::ScopedFolders> folders;
    std::unique_ptr<TNembo9Data> data;
    std::vector<std::int32_t> ids;
};

// The logbook is built on the first call and shared by all four benchmarks. It is held by a
// pointer that is never deleted, so its members are not destroyed at exit, when the QApplication
// is already gone.
Logbook &Book()
{
    static Logbook *book = [] {
        auto *b = new Logbook;
        b->folders = std::make_unique<platform::ScopedFolders>(
            platform::ProgramFolders::InFolder(b->dir.path(), QStringLiteral("QZ")));
        b->data = std::make_unique<TNembo9Data>();
        const logbook::UserTree user = logbook::AddUserWithTree(*b->data, QStringLiteral("Bench"));
        logbook::OpenUserTree(*b->data, user.user);
        b->data->AllDivesFolderId = user.allDives;
        for (int n = 0; n < kLogs; ++n) {
            Nembo9Log log;
            log.title = QStringLiteral("Dive %1").arg(n + 1);
            // Dates count in days, so each log starts a day after the one before. The added 0.4 of
            // a day is 09:36.
            log.startTime = TDateTime::EncodeDate(2006, 7, 5) + n + 0.4;
            // 3,600 seconds are 1/24 of a day, so a log starting at 09:36 ends at 10:36.
            log.endTime = log.startTime + kSamples / 86400.0;
            log.sampleInterval = 1;
            log.diveTime = kSamples;
            log.maxDepth = 30.456;
            log.gasMode = 1;
            log.o2Percent = 32;
            log.cylinderSize = 12;
            log.cylinderStartPressure = 200000;
            log.cylinderWorkPressure = 232000;
            std::vector<Nembo9Sample> samples;
            for (int i = 0; i < kSamples; ++i)
                samples.push_back(LongDiveSample(i));
            std::vector<Nembo9Bookmark> marks{{600, 122, 20, 0, QStringLiteral("ASC flag")}};
            std::vector<QZCylinderInfo> cylinders;
            int id = -1;
            // SaveLog reports success with 0 and passes the new id back through its last argument;
            // a log that was not stored adds no id.
            if (b->data->SaveLog(log, samples, marks, cylinders, id) == 0)
                b->ids.push_back(id);
        }
        return b;
    }();
    return *book;
}

void ExportZxl(benchmark::State &state)
{
    Logbook &book = Book();
    const QString path = book.dir.filePath(QStringLiteral("all.ZXL"));
    // One path per log id, all the same, so that every log is directed to the single file all.ZXL.
    const QStringList paths(static_cast<qsizetype>(book.ids.size()), path);
    for (auto _ : state) {
        // Each iteration starts with a new exporter, so nothing kept in the object carries over.
        TExport exporter;
        benchmark::DoNotOptimize(exporter.ExportLogs(book.ids, TExport::FormatZXL, book.data.get(), paths,
                                                     QStringLiteral("2.0.0")));
    }
    // Counts logs, not iterations, so the reported rate is in logs per second.
    state.SetItemsProcessed(state.iterations() * kLogs);
}
// The count is fixed at three, since the library would otherwise choose the number of iterations
// itself.
BENCHMARK(ExportZxl)->Unit(benchmark::kMillisecond)->Iterations(3);

void LoadLogs(benchmark::State &state)
{
    Logbook &book = Book();
    for (auto _ : state) {
        // The log and its sample vector are new for every id, so each load also pays for growing
        // its own vector.
        for (const std::int32_t id : book.ids) {
            Nembo9Log log;
            std::vector<Nembo9Sample> samples;
            benchmark::DoNotOptimize(book.data->LoadLog(id, log, false, samples));
        }
    }
    state.SetItemsProcessed(state.iterations() * kLogs);
}
BENCHMARK(LoadLogs)->Unit(benchmark::kMillisecond)->Iterations(3);

void ExportArchive(benchmark::State &state)
{
    Logbook &book = Book();
    // The scripted dialogs stand in for a user and have to be installed before the form asks for a
    // file name.
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs installed(dialogs);
    TfrmExport form;
    form.SetDB(book.data.get());
    for (const std::int32_t id : book.ids)
        form.AddLog(id, QStringLiteral("Dive"));
    // The answer is queued before the Browse click that uses it. Choosing the file and filling the
    // form's list stay outside the timed loop, which repeats only the Export click.
    dialogs.AnswerSaveFile(platform::FileSaveAnswer{book.dir.filePath(QStringLiteral("all.VKB")), 1});
    form.btnBrowseClick();
    for (auto _ : state)
        form.btnExportClick();
    state.SetItemsProcessed(state.iterations() * kLogs);
}
BENCHMARK(ExportArchive)->Unit(benchmark::kMillisecond)->Iterations(3);

void XmlMessagesAndQuaZip(benchmark::State &state)
{
    Logbook &book = Book();
    for (auto _ : state) {
        // Every iteration works in a new folder, so no XML file or archive from the last one is
        // there to be overwritten.
        QTemporaryDir work;
        QuaZip zip(work.filePath(QStringLiteral("plain.VKB")));
        zip.setUtf8Enabled(true);
        zip.open(QuaZip::mdCreate);
        for (std::size_t n = 0; n < book.ids.size(); ++n) {
            const QString name = QString::number(n) + QStringLiteral(".xml");
            const QString file = work.filePath(name);
            // A log whose XML cannot be written gets no entry in the archive.
            if (book.data->Export_DiveLogAsXML(book.ids[n], file) != 0)
                continue;
            QFile input(file);
            input.open(QIODevice::ReadOnly);
            QuaZipFile entry(&zip);
            // The entry takes its date from the XML file on disk and is deflated at zlib's default
            // level.
            entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name, file), nullptr, 0, Z_DEFLATED,
                       Z_DEFAULT_COMPRESSION);
            entry.write(input.readAll());
            // QuaZip writes one entry at a time, so this one is closed before the next log opens
            // its own.
            entry.close();
        }
        // Closing writes the archive's central directory, without which it could not be read; it
        // is part of the measured time.
        zip.close();
    }
    state.SetItemsProcessed(state.iterations() * kLogs);
}
BENCHMARK(XmlMessagesAndQuaZip)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Initialize takes the library's own flags out of argv; whatever is left over is reported and
    // ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Ratio gives no value when it has nothing to compare, for instance when a filter left one
    // benchmark out, and then the line is not printed.
    if (const auto ratio = reporter.Ratio("ExportZxl", "LoadLogs"))
        std::printf("ZXL export / LoadLog of the same logs: %.2f\n", *ratio);
    if (const auto ratio = reporter.Ratio("ExportArchive", "XmlMessagesAndQuaZip"))
        std::printf("Archive export / XML messages plus QuaZip: %.2f\n", *ratio);
    benchmark::Shutdown();
    return 0;
}
