// Cost of the decompression model's per-sample step over a one-hour dive sampled every second, beside
// the bare exponential updates of its nine compartments for the same samples; prints their ratio.
#include "RatioReporter.h"
#include "Simulator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

constexpr int DiveSeconds = 3600;

// A multi-level dive in feet: down to 100 ft in 2 min, 20 min there, 66 ft for 15 min, a slow climb with a
// safety stop at 15 ft, and the last minutes at the surface.
std::vector<double> DiveProfile()
{
    std::vector<double> depths;
    depths.reserve(DiveSeconds);
    for (int t = 0; t < DiveSeconds; ++t) {
        double d = 0;
        if (t < 120)
            d = 100.0 * t / 120;
        else if (t < 1320)
            d = 100;
        else if (t < 2220)
            d = 66;
        else if (t < 2820)
            d = 66 - 51.0 * (t - 2220) / 600;
        else if (t < 3000)
            d = 15;
        else if (t < 3060)
            d = 15.0 * (3060 - t) / 60;
        depths.push_back(d);
    }
    return depths;
}

void BM_ProcessSample(benchmark::State &state)
{
    const std::vector<double> depths = DiveProfile();
    for (auto _ : state) {
        TSimulator sim;
        sim.SimInit(5);
        sim.O2Percent = 32;
        CylinderData cylinder;
        cylinder.SampleInterval = 1;
        cylinder.StartPsi = 3000;
        cylinder.EndPsi = 700;
        cylinder.Size = 12;
        cylinder.StartBar = 207;
        cylinder.EndBar = 48;
        cylinder.AvgDepthFt = 60;
        cylinder.DiveTimeSec = DiveSeconds;
        cylinder.WaterTempF = 60;
        sim.SetCylinderData(cylinder);
        sim.StartPressure = 3000;
        sim.EndPressure = 700;
        sim.MeanDepth = 60;
        sim.DiveDuration = DiveSeconds;
        sim.SACRate = sim.CalcStandardVolume();
        SimulatorSample sample;
        sample.ModelType = 5;
        sim.InitTissues(sample);
        for (const double d : depths) {
            sample.Depth = d;
            sample.Interval = 1;
            sim.ProcessSample(sample);
        }
        benchmark::DoNotOptimize(sim.Load);
        benchmark::DoNotOptimize(sample);
    }
    state.SetItemsProcessed(state.iterations() * DiveSeconds);
}
BENCHMARK(BM_ProcessSample)->Unit(benchmark::kMicrosecond);

void BM_CompartmentExponentialsOnly(benchmark::State &state)
{
    const std::vector<double> depths = DiveProfile();
    const TSimulator::Values halfTimes{2.5, 5, 10, 20, 40, 80, 120, 240, 480};
    for (auto _ : state) {
        TSimulator::Values load{};
        for (const double d : depths)
            for (int i = 0; i < TSimulator::Compartments; ++i)
                load[i] += (d - load[i]) * (1 - std::exp(-(1 / 60.0 * 0.69315) / halfTimes[i]));
        benchmark::DoNotOptimize(load);
    }
    state.SetItemsProcessed(state.iterations() * DiveSeconds);
}
BENCHMARK(BM_CompartmentExponentialsOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksAndPrintRatio(argc, argv, "BM_ProcessSample", "BM_CompartmentExponentialsOnly",
                                      "ProcessSample / compartment exponentials");
}
