// Cost of building a decompression ascent in the simulator's document: from 45 m after 30 minutes on air
// with a 50 % decompression gas and deep stops, every point of the ascent re-runs the whole plan. Beside
// it the same number of model steps called alone, over the finished plan's depths; prints their ratio
// (what the document adds to the model's own work) and the number of runs one ascent makes.
#include "RatioReporter.h"
#include "simulator/TSimulation.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{

constexpr int StartTime = 1800;   // s
constexpr double StartDepth = 45; // m

sondrel::TSimulation PlanBeforeTheAscent()
{
    sondrel::TSimulation sim;
    sim.SetDeepStop(1);
    sondrel::cylinder air;
    air.o2 = 21;
    air.po2 = 1.4;
    air.size = 15;
    air.pressure = 232;
    air.wpressure = 232;
    sondrel::cylinder deco = air;
    deco.o2 = 50;
    deco.po2 = 1.6;
    deco.size = 7;
    deco.pressure = 200;
    deco.wpressure = 200;
    sim.AddCylinder(air);
    sim.AddCylinder(deco);
    sim.AddDescent(20, StartDepth, 0, StartTime / 60);
    return sim;
}

struct AscentFigures {
    long long runs = 0;
    long long steps = 0;
    std::vector<double> depthsFt; // of the finished plan, one per 30 s
};

// One ascent measured outside the timing: its runs, its model steps and the plan it leaves.
const AscentFigures &Figures()
{
    static const AscentFigures figures = [] {
        sondrel::TSimulation sim = PlanBeforeTheAscent();
        const long long runs = sim.RunCount();
        const long long steps = sim.StepCount();
        AscentFigures f;
        if (sim.AddAscent(StartTime, StartDepth) != 0)
            return f;
        f.runs = sim.RunCount() - runs;
        f.steps = sim.StepCount() - steps;
        for (const sondrel::samplepoint &s : sim.samples)
            f.depthsFt.push_back(s.depth == 0 ? 1.1 : s.depth * sondrel::TSimulation::FeetPerMetre);
        return f;
    }();
    return figures;
}

void BM_DecompressionAscent(benchmark::State &state)
{
    const sondrel::TSimulation start = PlanBeforeTheAscent();
    int result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sondrel::TSimulation sim = start;
        state.ResumeTiming();
        result = sim.AddAscent(StartTime, StartDepth);
        benchmark::DoNotOptimize(sim.samples.data());
    }
    if (result != 0 || Figures().runs == 0)
        state.SkipWithError("the ascent did not reach the surface");
    state.counters["runs"] = static_cast<double>(Figures().runs);
    state.counters["steps"] = static_cast<double>(Figures().steps);
}
BENCHMARK(BM_DecompressionAscent)->Unit(benchmark::kMillisecond);

// The same number of steps through the model alone: the finished plan's depths again and again, the
// model set up afresh for each pass as a run does.
void BM_ModelStepsAlone(benchmark::State &state)
{
    const AscentFigures &f = Figures();
    if (f.depthsFt.empty()) {
        state.SkipWithError("no ascent to compare with");
        return;
    }
    for (auto _ : state) {
        sondrel::TSimulator model;
        sondrel::SimulatorSample sample;
        std::size_t next = f.depthsFt.size();
        for (long long n = 0; n < f.steps; ++n) {
            if (next == f.depthsFt.size()) {
                model.SimInit(5);
                model.CNS = 0;
                model.OTU = 0;
                model.O2Percent = 21;
                sample.ModelType = 5;
                model.InitTissues(sample);
                model.PrevMaxDepth = 0;
                model.RGBMFactor = 1.0;
                sample.Interval = 30;
                next = 0;
            }
            sample.Depth = f.depthsFt[next++];
            model.ProcessSample(sample);
        }
        benchmark::DoNotOptimize(model.Load);
        benchmark::DoNotOptimize(sample);
    }
    state.counters["steps"] = static_cast<double>(f.steps);
}
BENCHMARK(BM_ModelStepsAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const int result = RunBenchmarksAndPrintRatio(argc, argv, "BM_DecompressionAscent", "BM_ModelStepsAlone",
                                                  "decompression ascent / its model steps alone");
    std::printf("runs of one ascent: %lld, model steps: %lld\n", Figures().runs, Figures().steps);
    return result;
}
