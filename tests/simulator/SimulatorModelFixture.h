// The simulator's model set up as its simulation run does it, for the model's tests.
#pragma once

#include "simulator/Simulator.h"

namespace sondrel::testing
{

constexpr double Tolerance = 1e-9;

// Row 0 of the M-values and the on-gassing half-times, as the tests derive their figures from them.
constexpr TSimulator::Values Row0MValues{118, 91, 70, 50, 35, 26, 20.5, 19, 19};
constexpr TSimulator::Values OnGassingHalfTimes{2.5, 5, 10, 20, 40, 80, 120, 240, 480};

struct ModelRun {
    explicit ModelRun(int o2Percent = 21, int personalMode = 0, int altitudeMode = 0, double rgbm = 1.0)
    {
        sim.SimInit(5);
        sim.CNS = 0;
        sim.OTU = 0;
        sim.PersonalMode = personalMode;
        sim.AltitudeMode = altitudeMode;
        sim.O2Percent = o2Percent;
        sample.ModelType = 5;
        sim.InitTissues(sample);
        sim.PrevMaxDepth = 0;
        sim.RGBMFactor = rgbm;
    }
    void Step(double depthFt, int interval)
    {
        sample.Depth = depthFt;
        sample.Interval = interval;
        sim.ProcessSample(sample);
    }
    TSimulator sim;
    SimulatorSample sample;
};

} // namespace sondrel::testing
