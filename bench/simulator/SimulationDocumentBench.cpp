// Cost of the simulator's two document readers in its main window: a one-hour dive sampled every 10 s
// taken from an XML dive-log message (each plan point it adds re-runs the whole plan), and a simulation
// file of 300 points loaded (each point re-runs the plan, and the load runs it once more). Beside each the
// same number of runs of the finished plan alone; prints both ratios (what reading adds to the runs).
#include "RatioReporter.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/LanguageResources.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"
#include "simulator/SimulationFile.h"
#include "simulator/app/TfrmSimulator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

// Measures what reading a document adds to the plan runs it triggers, once for an XML dive and
// once for a simulation file. One shared setting holds the window, both inputs and the run counts.
// Each reading benchmark stores how many runs its last iteration made, and the benchmark
// registered after it repeats that many runs on a copy of the finished plan. The order of
// registration therefore matters: a count stays 0 until its reader has run.
struct Setting {
    Setting()
    {
        SetProgramEnglishCatalogue(&SimulatorEnglishCatalogue());
        LoadNewResourceDll(platform::EnglishUnitedStates);
        window = std::make_unique<sondrel::TfrmSimulator>();
        // A one-hour dive every 10 s: down to 25 m, a slowly wandering reef depth, a stepped way up.
        QByteArray message = "<VARVIK><HEADER/><MSG><MAXDEPTH>27</MAXDEPTH><SACRATE>20</SACRATE>";
        // Both ends are included, which gives 361 samples. The descent reaches 23.3 m at 140 s,
        // and the way up starts from 20 m at 3000 s and loses 1 m every 30 s, reaching 0 at 3600
        // s.
        for (int t = 0; t <= 3600; t += 10) {
            double depth = t < 150    ? t / 6.0
                           : t < 3000 ? 20 + 5 * std::sin(t / 200.0)
                                      : 20 - (t - 3000) / 30.0;
            // Rounded to a tenth of a metre, so 10 s into the dive 1.667 becomes 1.7; the lower
            // limit keeps a depth from going negative.
            depth = std::max(0.0, std::round(depth * 10) / 10);
            message += "<SAMPLE><SAMPLETIME>" + QByteArray::number(t) + "</SAMPLETIME><DEPTH>" +
                       QByteArray::number(depth) + "</DEPTH></SAMPLE>";
        }
        dive = message + "</MSG></VARVIK>";
        // A simulation file of 300 points.
        sondrel::TSimulation plan;
        // Points lie 12 s apart, the last at 3588 s. Depths swing between 5 and 25 m until i =
        // 290, from where they are 0, so the plan ends at the surface.
        for (int i = 1; i < 300; ++i)
            plan.AddPlanPoint(i * 12, i < 290 ? 15 + 10 * std::sin(i / 20.0) : 0, i % 3 == 0, QString());
        file = QDir(folder.path()).filePath(QStringLiteral("long.VQB"));
        // The file is closed when the constructor ends, so its text is fully written before a
        // benchmark loads it.
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(sondrel::SimulationFileText(plan));
    }
    QTemporaryDir folder;
    // Members are initialised before the constructor's body runs, so the temporary folders and
    // scripted dialogs are in force by the time the window is created there.
    platform::ScopedFolders folders{
        platform::ProgramFolders::InFolder(folder.path(), QStringLiteral("Sondrel"))};
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scopedDialogs{dialogs};
    std::unique_ptr<sondrel::TfrmSimulator> window;
    QByteArray dive;
    QString file;
    long long importRuns = 0;
    long long loadRuns = 0;
};

// First called after main has made the QApplication, which the window needs. The static itself is
// destroyed only after main has returned.
Setting &TheSetting()
{
    static Setting setting;
    return setting;
}

void BM_ImportOneHourDive(benchmark::State &state)
{
    Setting &s = TheSetting();
    // A reference to the window's own plan, so its run counter can be read before and after each
    // import.
    sondrel::TSimulation &plan = s.window->Plan();
    for (auto _ : state) {
        const long long before = plan.RunCount();
        if (s.window->Import_DiveLogAsXML(s.dive) != 0)
            state.SkipWithError("the dive was not imported");
        // The counter keeps growing, so the difference gives the runs of this import alone; the
        // last iteration's figure is the one kept.
        s.importRuns = plan.RunCount() - before;
    }
    state.counters["runs"] = static_cast<double>(s.importRuns);
    state.counters["points"] = static_cast<double>(plan.plan.size());
}
BENCHMARK(BM_ImportOneHourDive)->Unit(benchmark::kMillisecond);

void BM_RunsOfTheImportedDive(benchmark::State &state)
{
    Setting &s = TheSetting();
    // Imported again outside the timing, so the plan is the right one whatever the window held
    // before.
    s.window->Import_DiveLogAsXML(s.dive);
    // A copy, so the runs below work on the plan alone and leave the window's plan as it is.
    sondrel::TSimulation plan = s.window->Plan();
    for (auto _ : state)
        for (long long n = 0; n < s.importRuns; ++n)
            plan.Simulate(sondrel::TSimulation::Step);
    state.counters["runs"] = static_cast<double>(s.importRuns);
}
BENCHMARK(BM_RunsOfTheImportedDive)->Unit(benchmark::kMillisecond);

void BM_LoadSimulationFile(benchmark::State &state)
{
    Setting &s = TheSetting();
    sondrel::TSimulation &plan = s.window->Plan();
    for (auto _ : state) {
        const long long before = plan.RunCount();
        // Success is true here, whereas the XML import reports it as 0.
        if (!s.window->LoadSimulation(s.file))
            state.SkipWithError("the file was not read");
        s.loadRuns = plan.RunCount() - before;
    }
    state.counters["runs"] = static_cast<double>(s.loadRuns);
    state.counters["points"] = static_cast<double>(plan.plan.size());
}
BENCHMARK(BM_LoadSimulationFile)->Unit(benchmark::kMillisecond);

void BM_RunsOfTheLoadedPlan(benchmark::State &state)
{
    Setting &s = TheSetting();
    // Loaded afresh for the same reason as in BM_RunsOfTheImportedDive; only the number of runs is
    // taken from the benchmark before.
    s.window->LoadSimulation(s.file);
    sondrel::TSimulation plan = s.window->Plan();
    for (auto _ : state)
        for (long long n = 0; n < s.loadRuns; ++n)
            plan.Simulate(sondrel::TSimulation::Step);
    state.counters["runs"] = static_cast<double>(s.loadRuns);
}
BENCHMARK(BM_RunsOfTheLoadedPlan)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // QApplication has already taken out the arguments Qt knows and this call takes out the
    // library's own, so what remains is unknown and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratio is optional: when there is none to give, for instance because a filter left one of
    // the pair out, the line is not printed.
    if (const auto ratio = reporter.Ratio("BM_ImportOneHourDive", "BM_RunsOfTheImportedDive"))
        std::printf("importing a one-hour dive / its runs alone: %.2f\n", *ratio);
    if (const auto ratio = reporter.Ratio("BM_LoadSimulationFile", "BM_RunsOfTheLoadedPlan"))
        std::printf("loading a 300-point file / its runs alone: %.2f\n", *ratio);
    // The window has to go while the QApplication still exists; left to the static setting, it
    // would be destroyed after it.
    TheSetting().window.reset();
    benchmark::Shutdown();
    return 0;
}
