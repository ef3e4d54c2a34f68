// The dive-computer panel's store of 50 dives of 3,600 samples (profiles built in code as the device
// library hands them out), beside the data store writing the same header and sample rows through its
// insert buffer alone: the ratio is what the panel's pass (the decompression model, the simulated
// pressures, the SAC, the bookmarks and the final update) adds to the writing itself.
#include "LongDeviceProfile.h"
#include "RatioReporter.h"
#include "TfraNembo9.h"
#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"

#include "Common/SDK/DiveComputer/DiveProfile.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

constexpr int DiveCount = 50;
constexpr int SampleCount = 3600;

// Members are built in the order of their declaration, and that order is needed: folders takes the
// path of dir, answering takes dialogs, and data is created once both are in place. Moving a
// declaration changes this even if the initializer list stays as it is.
struct Bench {
    Bench()
        : folders(platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))), answering(dialogs),
          data(std::make_unique<TNembo9Data>())
    {
        user = data->CreateNewUser(QStringLiteral("Bench"), QString());
        data->CreateItems(user);
        data->CurrentUserId = user;
        // The profiles are built once here, so their construction is not part of any measured
        // pass.
        for (int n = 0; n < DiveCount; ++n)
            profiles.push_back(LongDeviceProfile(n, SampleCount));
    }
    QTemporaryDir dir;
    platform::ScopedFolders folders;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs answering;
    std::unique_ptr<TNembo9Data> data;
    int user = -1;
    std::vector<std::unique_ptr<Varvik::DiveProfile>> profiles;
};

// Built on the first call, which comes from a running benchmark and so after main has created the
// QApplication. Both benchmarks write to this one data store, and its rows accumulate from pass to
// pass.
Bench &Shared()
{
    static Bench bench;
    return bench;
}

TDateTime StartOf(int run, int n)
{
    // The run picks the month and the dive picks the day, kept to 1 to 28 so that it exists in
    // every month. Dives from 28 on reuse the days 0.01 day, or 14.4 minutes, later: dive 30 of
    // run 0 starts on 3 January at 00:14:24. Run 12 would repeat the dates of run 0.
    return TDateTime(TDateTime::EncodeDate(2024, 1 + run % 12, 1 + n % 28).Val() + n / 28 * 0.01);
}

// Counted on by both benchmarks, so the second continues with months the first has not used.
int g_run = 0;

void BM_PanelStoreDownloadedDive(benchmark::State &state)
{
    Bench &bench = Shared();
    for (auto _ : state) {
        // Nothing pauses the timer in this loop, so creating the panel and connecting it to the
        // data store count towards the time.
        TfraNembo9 panel;
        panel.SetDB(bench.data.get(), nullptr);
        // StoreDownloadedDive is called directly, with no download before it, so the model, serial
        // and target folder are set by hand.
        panel.FModelCode = 14;
        panel.FSerialText = QStringLiteral("01020304");
        panel.FAllDivesFolder = bench.data->AllDivesFolderId;
        int stored = 0;
        for (int n = 0; n < DiveCount; ++n)
            stored += panel.StoreDownloadedDive(*bench.profiles[n], n, StartOf(g_run, n),
                                                QStringLiteral("dive"), n + 1, false)
                          ? 1
                          : 0;
        // Advances after the whole batch, since all 50 dives of a pass must share one run number
        // to get distinct starts.
        ++g_run;
        if (stored != DiveCount)
            state.SkipWithError("not every dive was stored");
    }
}
BENCHMARK(BM_PanelStoreDownloadedDive)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertBufferRows(benchmark::State &state)
{
    Bench &bench = Shared();
    std::vector<Nembo9Sample> samples(SampleCount);
    // One set of samples is prepared ahead of the timed loop and written for every dive.
    for (int i = 0; i < SampleCount; ++i)
        samples[i] = LongDiveSample(i);
    for (auto _ : state) {
        TNembo9Data &data = *bench.data;
        for (int n = 0; n < DiveCount; ++n) {
            Nembo9Log log;
            log.title = QStringLiteral("dive");
            log.startTime = StartOf(g_run, n);
            log.parentId = data.AllDivesFolderId;
            log.modelCode = 14;
            // One transaction for each dive. The header is saved before the samples because the id
            // passed to it is the one the samples are then saved under.
            data.BeginTransaction();
            int id = -1;
            data.SaveLogHeader(log, id);
            data.SaveLogSamples(samples, id);
            data.CommitTransaction();
        }
        ++g_run;
    }
}
BENCHMARK(BM_InsertBufferRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Lets the benchmark run without a display, while a platform chosen by the caller is kept. It
    // must precede the QApplication, which reads the variable when it is constructed.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The two names have to match the registered functions, with the one to be divided first.
    return RunBenchmarksAndPrintRatio(argc, argv, "BM_PanelStoreDownloadedDive", "BM_InsertBufferRows",
                                      "panel store / insert buffer rows");
}
