// Cost of refilling the simulator's plan chart and profile grid after an edit: a 200-minute plan with its
// alarms and gas changes, refilled and replotted, beside the chart layer given the same points and
// replotted alone; and an edit of that plan (the plan rebuilt point by point, its runs and the refill)
// beside the same number of runs alone. Prints both ratios.
#include "RatioReporter.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/LanguageResources.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SeriesChart.h"
#include "simulator/app/ProfileGridModel.h"
#include "simulator/app/TfrmSimulator.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

struct Setting {
    Setting()
    {
        SetProgramEnglishCatalogue(&SimulatorEnglishCatalogue());
        LoadNewResourceDll(platform::EnglishUnitedStates);
        window = std::make_unique<sondrel::TfrmSimulator>();
        window->resize(1000, 700);
        sondrel::TSimulation &plan = window->Plan();
        plan.AddCylinder({50, 1.6, QStringLiteral("EAN50"), 7, 0, 200, 200});
        // 200 minutes: a wandering profile, one point a minute, with two gas changes.
        for (int minute = 1; minute <= 200; ++minute)
            plan.AddPlanPoint(minute * 60, minute < 190 ? 25 + 10 * std::sin(minute / 7.0) : 0, true,
                              QString());
        plan.AddGasChange(3000, 50, 1.6);
        plan.AddGasChange(9000, 21, 1.4);
        plan.Simulate(sondrel::TSimulation::Step);
        plan.CheckAscentRate();
        window->Chart1->xAxis->setRange(0, 205);
        window->Chart1->yAxis->setRange(0, 40);
        points = plan.plan;
    }
    QTemporaryDir folder;
    platform::ScopedFolders folders{
        platform::ProgramFolders::InFolder(folder.path(), QStringLiteral("Sondrel"))};
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scopedDialogs{dialogs};
    std::unique_ptr<sondrel::TfrmSimulator> window;
    std::vector<sondrel::samplepoint> points;
    long long editRuns = 0;
};

Setting &TheSetting()
{
    static Setting setting;
    return setting;
}

void BM_FillProfileGridAndReplot(benchmark::State &state)
{
    Setting &s = TheSetting();
    for (auto _ : state) {
        s.window->FillProfileGrid();
        s.window->Chart1->RenderImage(800, 450);
    }
    state.counters["rows"] = s.window->ProfileModel().rowCount();
}
BENCHMARK(BM_FillProfileGridAndReplot)->Unit(benchmark::kMillisecond);

void BM_ChartLayerAlone(benchmark::State &state)
{
    Setting &s = TheSetting();
    platform::SeriesChart chart;
    chart.xAxis->setRange(0, 205);
    chart.yAxis->setRange(0, 40);
    auto *area = new platform::AreaSeries(&chart);
    auto *line = new platform::LineSeries(&chart);
    line->SetPointerVisible(true, 9);
    for (auto _ : state) {
        area->Clear();
        line->Clear();
        for (const auto &p : s.points) {
            area->AddXY(p.time / 60.0, p.depth);
            line->AddXY(p.time / 60.0, p.depth);
        }
        chart.RenderImage(800, 450);
    }
}
BENCHMARK(BM_ChartLayerAlone)->Unit(benchmark::kMillisecond);

// An edit as a completed drag makes it: the plan rebuilt point by point from the chart's profile line,
// then the refill (which puts the same points on the line again).
void BM_EditAndRefill(benchmark::State &state)
{
    Setting &s = TheSetting();
    sondrel::TSimulation &plan = s.window->Plan();
    s.window->FillProfileGrid();
    for (auto _ : state) {
        const long long before = plan.RunCount();
        s.window->RebuildPlanFromChart();
        s.window->FillProfileGrid();
        s.editRuns = plan.RunCount() - before;
    }
    state.counters["runs"] = static_cast<double>(s.editRuns);
}
BENCHMARK(BM_EditAndRefill)->Unit(benchmark::kMillisecond);

void BM_RunsAlone(benchmark::State &state)
{
    Setting &s = TheSetting();
    sondrel::TSimulation plan = s.window->Plan();
    for (auto _ : state)
        for (long long n = 0; n < s.editRuns; ++n)
            plan.Simulate(sondrel::TSimulation::Step);
    state.counters["runs"] = static_cast<double>(s.editRuns);
}
BENCHMARK(BM_RunsAlone)->Unit(benchmark::kMillisecond);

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
    if (const auto ratio = reporter.Ratio("BM_FillProfileGridAndReplot", "BM_ChartLayerAlone"))
        std::printf("refill and replot of a 200-minute plan / the chart layer alone: %.2f\n", *ratio);
    if (const auto ratio = reporter.Ratio("BM_EditAndRefill", "BM_RunsAlone"))
        std::printf("an edit with its runs and the refill / the runs alone: %.2f\n", *ratio);
    TheSetting().window.reset();
    benchmark::Shutdown();
    return 0;
}
