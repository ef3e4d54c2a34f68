// "Re-calculate" of the log details page on a dive of 3,600 samples (the requests for bookmarks, samples
// and cylinders, the simulated tank pressures and the SAC, both written back into the samples), beside
// the SAC calculator's two steps on the same vectors alone; prints the ratio of the two.
#include "LongDive.h"
#include "RatioReporter.h"

#include "TfraLogDetails.h"

#include "DiveCalculators.h"
#include "datastore/LogRequestEvents.h"
#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ScriptedDialogs.h"

#include "Common/SDK/DiveComputer/SwToolkit.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace
{
constexpr int Samples = 3600;

// Answers every question of "Re-calculate" with Yes, so that the tank pressures are simulated too.
class AlwaysYes : public platform::ScriptedDialogs
{
public:
    // The text, buttons and icon are ignored, so a question added to the page later would get Yes
    // as well.
    platform::DialogAnswer AskQuestion(const QString &, platform::DialogButtons, platform::MessageIcon,
                                       const QString &) override
    {
        return platform::DialogAnswer::Yes;
    }
};

// dialogs has to be declared before answering, which puts it in force, and data before page, which
// keeps a bare pointer to it. Destruction runs the other way round.
struct Fixture {
    QTemporaryDir dir;
    platform::ScopedFolders folders{platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))};
    platform::ScopedRegional regional{platform::RegionalSettings{}};
    AlwaysYes dialogs;
    platform::ScopedDialogs answering{dialogs};
    std::unique_ptr<TNembo9Data> data;
    std::unique_ptr<TfraLogDetails> page;
    int log = -1;

    Fixture()
    {
        data = std::make_unique<TNembo9Data>();
        const int user = data->CreateNewUser(QStringLiteral("Anna"), QString());
        data->CreateItems(user);
        Nembo9Log header;
        header.startTime = 45000.5;
        header.diveTime = Samples;
        std::vector<Nembo9Sample> samples;
        for (int i = 0; i < Samples; ++i)
            samples.push_back(LongDiveSample(i));
        std::vector<Nembo9Bookmark> bookmarks;
        // Mix, start and end pressure and size are repeated as 21, 200000, 50000 and 12 in the gas
        // change of CalculatorAlone. Change both together, or the two sides calculate different
        // dives.
        QZCylinderInfo cylinder;
        cylinder.oxygenMix = 21;
        cylinder.startPressure = 200000;
        cylinder.endPressure = 50000;
        cylinder.workPressure = 200000;
        cylinder.cylinderSize = 12;
        cylinder.avgDepth = 15;
        cylinder.diveTime = Samples;
        std::vector<QZCylinderInfo> cylinders{cylinder};
        // Saved before SetValues, which shows the log by the number held in log.
        data->SaveLog(header, samples, bookmarks, cylinders, log);
        data->RefreshDataSet1(data->TreeSlot);
        page = std::make_unique<TfraLogDetails>();
        page->SetDB(data.get());
        page->SetValues(log, -1);
    }
};

// Made on first use and freed before the application object, which the page's widgets need.
std::unique_ptr<Fixture> g_fixture;

Fixture &Data()
{
    // The setup runs inside the first call, ahead of any timed loop, and its result serves both
    // benchmarks.
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

// Calls the button's handler directly, with the button as sender, so no event loop is needed. As
// results are written back, each pass after the first starts from samples that the one before has
// stored.
void PageRecalculates(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state)
        f.page->btnCalculateClick(f.page->btnCalculate);
}

void CalculatorAlone(benchmark::State &state)
{
    Fixture &f = Data();
    SACCalcData data;
    std::vector<std::int32_t> times;
    // The request carries pointers to these vectors, and the update call below has them filled by
    // the time it returns, since times is read straight after. The samples are fetched once,
    // outside the loop, so database time stays out of this side.
    LogRequests::GetSamples samples{&data.depth, &data.temperature, &data.sac, &data.pressure, &times, f.log};
    GetSamplesPublisher()->update(GetSamplesEvent(samples));
    data.time.assign(times.begin(), times.end());
    data.gasChanges.push_back({21, 200000, 50000, 12, 0});
    TSimulator simulator;
    CylinderData cylinder{};
    f.page->SetSimulatorCylinderData(&simulator, cylinder);
    // The cylinder starts zeroed, so if the page's call leaves no positive interval in it, 60 is
    // used: 0 gives 60, while 10 stays 10.
    const int interval = cylinder.SampleInterval > 0 ? cylinder.SampleInterval : 60;
    SACCalculator calculator;
    for (auto _ : state) {
        // The data is handed over again in each pass, and the result vectors are new, so nothing
        // carries over in them. The order is fixed: CalculateSAC takes the pressures that
        // CalculatePressures has just produced.
        calculator.SetData(data);
        std::vector<double> pressures, sac;
        calculator.CalculatePressures(pressures);
        calculator.CalculateSAC(pressures, &simulator, interval, sac);
        benchmark::DoNotOptimize(sac.data());
    }
    state.counters["samples"] = static_cast<double>(data.depth.size());
}

BENCHMARK(PageRecalculates)->Unit(benchmark::kMillisecond);
BENCHMARK(CalculatorAlone)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // Set before the QApplication is made, as the plugin can't be changed afterwards; an existing
    // value is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both names have to match the functions registered above.
    const int result = RunBenchmarksAndPrintRatio(argc, argv, "PageRecalculates", "CalculatorAlone",
                                                  "page's Re-calculate time / calculator steps time");
    // Frees the page and its widgets while app is still alive, which returning first would not do.
    g_fixture.reset();
    return result;
}
