// The dive-computer panel's import of an older instrument's dump of 200 dives with 1,000 profile rows
// each, beside reading and splitting the same file alone and beside the data store writing the same
// header and sample rows through its insert buffer alone. The ratio is the import's time over the two
// together: what the pass over the records (the decompression model, the simulated pressures, the SAC,
// the duplicate test, the tree nodes) adds to reading the file and writing the rows.
#include "DeviceDump.h"
#include "LegacyFiles.h"
#include "RatioReporter.h"
#include "TfraNembo9.h"
#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{

constexpr int DiveCount = 200;
constexpr int RowCount = 1000;

// Feet of row i of a dive: down to 90 ft, a long stay and a slow way up.
int DepthFeet(int i)
{
    if (i < 60)
        return 5 + i * 85 / 60;
    if (i < 700)
        return 90 - (i - 60) / 16;
    return std::max(0, 50 - (i - 700) / 6);
}

// A dump as the translation writes it; each run gets a serial of its own, so that no dive of it is
// already in the logbook.
QByteArray Dump(int run)
{
    QByteArray text = "10,11,1," + QByteArray::number(1000000 + run) + ",Bench Diver\r\n";
    for (int n = 0; n < DiveCount; ++n) {
        const int day = 1 + n % 28, month = 1 + n / 28 % 12, hour = 8 + n % 10;
        text += QStringLiteral(
                    "20,30,1,%1,4,0,0,0,3000,0,0,77,2001%2%3,%4%5,100,0,55.00,90,59,68,700,20,0,0,%6\r\n")
                    .arg(n % 3 + 1)
                    .arg(month, 2, 10, QLatin1Char('0'))
                    .arg(day, 2, 10, QLatin1Char('0'))
                    .arg(hour)
                    .arg(n % 60, 2, 10, QLatin1Char('0'))
                    .arg(RowCount * 4)
                    .toLatin1();
        for (int i = 0; i < RowCount; ++i) {
            text += "30," + QByteArray::number(i + 1) + "," + QByteArray::number(DepthFeet(i)) + "\r\n";
            if (i % 200 == 100)
                text += "40,124,0\r\n";
        }
    }
    return text;
}

struct Bench {
    Bench()
        : folders(platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))), answering(dialogs),
          data(std::make_unique<TNembo9Data>())
    {
        user = data->CreateNewUser(QStringLiteral("Bench"), QString());
        data->CreateItems(user);
        data->CurrentUserId = user;
    }
    void WriteDump(int run) const
    {
        QFile file(download::DeviceDumpPath());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(Dump(run));
    }
    QTemporaryDir dir;
    platform::ScopedFolders folders;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs answering;
    std::unique_ptr<TNembo9Data> data;
    int user = -1;
};

Bench &Shared()
{
    static Bench bench;
    return bench;
}

int g_run = 0;

void BM_DumpImport(benchmark::State &state)
{
    Bench &bench = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        bench.WriteDump(++g_run);
        TfraNembo9 panel;
        panel.SetDB(bench.data.get(), nullptr);
        const std::size_t shown = panel.FLogNodes.size();
        state.ResumeTiming();
        if (panel.DownloadLogList() != 0 || panel.FLogNodes.size() != shown + DiveCount) {
            state.SkipWithError("the dump was not imported whole");
            break;
        }
    }
}
BENCHMARK(BM_DumpImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DumpSplit(benchmark::State &state)
{
    Bench &bench = Shared();
    bench.WriteDump(++g_run);
    for (auto _ : state) {
        qsizetype fields = 0;
        for (const QString &line : download::ReadDumpLines(download::DeviceDumpPath()))
            fields += download::SplitCommaText(line).size();
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_DumpSplit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertBufferRows(benchmark::State &state)
{
    Bench &bench = Shared();
    std::vector<Nembo9Sample> samples(RowCount);
    for (int i = 0; i < RowCount; ++i) {
        samples[i].sampleTime = (i + 1) * 4;
        samples[i].depth = DepthFeet(i) * 0.3048;
        samples[i].cylinderPressure = samples[i].tankPressure = 200000 - i * 100;
        samples[i].sacRate = 15;
    }
    std::vector<Nembo9Bookmark> marks(5);
    for (int k = 0; k < 5; ++k) {
        marks[k].sampleTime = (k * 200 + 101) * 4;
        marks[k].type = 124;
        marks[k].name = QStringLiteral("Bookmark");
    }
    for (auto _ : state) {
        TNembo9Data &data = *bench.data;
        ++g_run;
        for (int n = 0; n < DiveCount; ++n) {
            Nembo9Log log;
            log.title = QStringLiteral("dive");
            log.startTime =
                TDateTime(TDateTime::EncodeDate(2001, 1 + n / 28 % 12, 1 + n % 28).Val() + g_run * 1e-4);
            log.parentId = data.AllDivesFolderId;
            log.modelCode = 11;
            std::vector<Nembo9Bookmark> stored = marks;
            data.BeginTransaction();
            int id = -1;
            data.SaveLogHeader(log, id);
            data.SaveLogSamples(samples, id);
            data.SaveLogBookmarks(stored, id);
            data.CommitTransaction();
        }
    }
}
BENCHMARK(BM_InsertBufferRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto rows = reporter.Ratio("BM_DumpImport", "BM_InsertBufferRows");
    const auto split = reporter.Ratio("BM_DumpSplit", "BM_InsertBufferRows");
    if (rows && split)
        std::printf("dump import / (split + insert buffer rows): %.2f\n", *rows / (*split + 1));
    benchmark::Shutdown();
    return 0;
}
