// The download wizard's conversion and store of 100 dives of 3,600 samples (profiles built in code as the
// device library hands them out), beside the data store's save operations storing the same records: the
// ratio is what the conversion (the decompression model, the simulated pressures, the SAC) and the
// wizard's bookkeeping add to the storing itself.
#include "LongDeviceProfile.h"
#include "RatioReporter.h"
#include "TfrmDownloadWizard.h"
#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

constexpr int DiveCount = 100;
constexpr int SampleCount = 3600;

// The declaration order is also the construction order: dir must exist before folders, dialogs
// before answering, and the folders must be redirected before data is created. Destruction runs
// the other way, so data goes before the temporary folder.
struct Bench {
    Bench()
        : folders(platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))), answering(dialogs),
          data(std::make_unique<TNembo9Data>())
    {
        const int user = data->CreateNewUser(QStringLiteral("Bench"), QString());
        data->CreateItems(user);
        for (int n = 0; n < DiveCount; ++n)
            profiles.push_back(LongDeviceProfile(n, SampleCount));
    }
    QTemporaryDir dir;
    platform::ScopedFolders folders;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs answering;
    std::unique_ptr<TNembo9Data> data;
    std::vector<std::unique_ptr<Varvik::DiveProfile>> profiles;
};

// The first benchmark to call this pays for building the profiles, before its timed loop begins.
// Both benchmarks then store into the same data store.
Bench &Shared()
{
    static Bench bench;
    return bench;
}

// One fixed device for all dives, so the conversions differ only in profile, start and index.
Varvik::DeviceInfo Device()
{
    Varvik::DeviceInfo info;
    info.version = {14, 1, 2, 3};
    info.serial = {1, 2, 3, 4};
    return info;
}

Varvik::DiveTime StartOf(int n)
{
    // Division and remainder run from left to right, so the month is 1 + ((n / 28) % 12). Dive 30
    // starts on 3 February at 9:30, and dive 99 on 16 April at 9:39. No two of the 100 dives share
    // a day, but every pass uses the same starts.
    return Varvik::DiveTime{2024, 1 + n / 28 % 12, 1 + n % 28, 9, n % 60, 0};
}

void BM_WizardConvertAndStore(benchmark::State &state)
{
    Bench &bench = Shared();
    for (auto _ : state) {
        // A new wizard for each pass keeps the converted dives and the count of one pass out of
        // the next. Its construction is timed too.
        TfrmDownloadWizard wizard;
        wizard.SetDB(bench.data.get());
        for (int n = 0; n < DiveCount; ++n)
            wizard.ConvertProfile(*bench.profiles[n], StartOf(n), Device(), 0, false, n);
        // ConvertProfile only gathers the dives in the wizard; this call stores them, so the count
        // is checked after it.
        wizard.SaveSelectedLogs();
        if (wizard.DownloadedCount() != DiveCount)
            state.SkipWithError("not every dive was stored");
    }
}
BENCHMARK(BM_WizardConvertAndStore)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DataStoreSaves(benchmark::State &state)
{
    Bench &bench = Shared();
    std::vector<TDownloadedDiveLogs> records;
    {
        // The conversion is done once, ahead of the timed loop, so that only the saving is
        // measured. The wizard lives just for this block, which is why the records are copied out
        // of it by value.
        TfrmDownloadWizard wizard;
        wizard.SetDB(bench.data.get());
        for (int n = 0; n < DiveCount; ++n)
            wizard.ConvertProfile(*bench.profiles[n], StartOf(n), Device(), 0, false, n);
        for (auto &record : wizard.FDownloadedLogs)
            records.push_back(*record);
    }
    for (auto _ : state) {
        for (TDownloadedDiveLogs &record : records) {
            TNembo9Data &data = *bench.data;
            data.BeginTransaction();
            // Starts at -1 again for each record, so no id from the previous dive is carried over.
            // The header has to be saved first, as the samples and bookmarks are saved under this
            // id.
            int id = -1;
            data.SaveLogHeader(record.Log, id);
            data.SaveLogSamples(record.Samples, id);
            data.SaveLogBookmarks(record.Bookmarks, id);
            data.CommitTransaction();
        }
    }
}
BENCHMARK(BM_DataStoreSaves)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before the QApplication is constructed, as Qt chooses its platform there. A
    // value already set in the environment is respected.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The names select the two results by function name; renaming a benchmark means changing its
    // string here.
    return RunBenchmarksAndPrintRatio(argc, argv, "BM_WizardConvertAndStore", "BM_DataStoreSaves",
                                      "wizard convert and store / data store saves");
}
