// Cost of the simulator's model over a 200-minute plan in 30-second steps with decompression required in
// every step (so every step simulates the whole ascent), beside the exponential updates of the nine
// compartments alone for the same steps; prints their ratio. Every edit of a plan runs the model over the
// whole plan, often several times.
#include "RatioReporter.h"
#include "simulator/Simulator.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int Steps = 400; // 200 minutes
constexpr int Interval = 30;
constexpr double DepthFt = 200;

// Set up as the simulation run does it, the compartments already saturated at the plan's depth: the
// slow compartments cannot clear within 200 minutes, so each ascent runs to its limit.
void StartPlan(sondrel::TSimulator &sim, sondrel::SimulatorSample &sample)
{
    sim.SimInit(5);
    sim.CNS = 0;
    sim.OTU = 0;
    sim.O2Percent = 21;
    sample.ModelType = 5;
    sim.InitTissues(sample);
    sim.PrevMaxDepth = 0;
    sim.RGBMFactor = 1.0;
    sim.Load.fill(DepthFt);
    sample.Depth = DepthFt;
    sample.Interval = Interval;
}

void BM_ProcessSampleWithDecompression(benchmark::State &state)
{
    int decoSteps = 0;
    for (auto _ : state) {
        sondrel::TSimulator sim;
        sondrel::SimulatorSample sample;
        StartPlan(sim, sample);
        decoSteps = 0;
        for (int n = 0; n < Steps; ++n) {
            sample.Depth = DepthFt;
            sample.Interval = Interval;
            sim.ProcessSample(sample);
            decoSteps += sample.DecoRequired ? 1 : 0;
        }
        benchmark::DoNotOptimize(sim.Load);
        benchmark::DoNotOptimize(sample);
    }
    if (decoSteps != Steps)
        state.SkipWithError("a step of the plan needed no decompression");
    state.SetItemsProcessed(state.iterations() * Steps);
}
BENCHMARK(BM_ProcessSampleWithDecompression)->Unit(benchmark::kMicrosecond);

void BM_CompartmentUpdatesOnly(benchmark::State &state)
{
    for (auto _ : state) {
        sondrel::TSimulator sim;
        sondrel::SimulatorSample sample;
        StartPlan(sim, sample);
        for (int n = 0; n < Steps; ++n)
            sim.UpdateCompartments(sample, DepthFt);
        benchmark::DoNotOptimize(sim.Load);
    }
    state.SetItemsProcessed(state.iterations() * Steps);
}
BENCHMARK(BM_CompartmentUpdatesOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksAndPrintRatio(argc, argv, "BM_ProcessSampleWithDecompression",
                                      "BM_CompartmentUpdatesOnly",
                                      "ProcessSample with decompression / compartment updates");
}
