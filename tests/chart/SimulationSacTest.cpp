// Recalculated tank pressures and smoothed SAC over a simulation's samples.
#include "SimulationSac.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// 12 l from 200 to 50 bar, mean depth 10 m, water 20 °C. Start 2900.65265 psi, end 725.16316 psi,
// drop 2175 psi (truncated) over (n + 1) x r s; a sample at 10 m (32.8084 ft, the mean depth) uses the mean
// drop, one at the surface 33 / 65.8084 of it. Each pressure is whole psi x 68.95 mbar.
SimulationSacInput Dive(int interval, int samples, const std::vector<double> &firstDepths,
                        double endMbar = 50000)
{
    SimulationSacInput in;
    in.startPressure = 200000;
    in.workPressure = 232000;
    in.endPressure = endMbar;
    in.cylinderSize = 12;
    in.cylinderUnits = 0;
    in.sampleInterval = interval;
    in.waterTemperature = 20;
    in.averageDepth = 10;
    for (int i = 0; i < samples; ++i) {
        const double depth = i < static_cast<int>(firstDepths.size()) ? firstDepths[i] : firstDepths.back();
        in.samples.push_back({depth, 20});
    }
    return in;
}

struct Expected {
    double sac;
    int psi;
};

void ExpectStart(const std::vector<SimulationSacValue> &values, const std::vector<Expected> &expected)
{
    ASSERT_GE(values.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(values[i].sac, expected[i].sac) << "sample " << i;
        EXPECT_NEAR(values[i].pressureMbar, expected[i].psi * 68.95, 1e-6) << "sample " << i;
    }
}

// r = 10 s, 359 samples (dive time 3600 s): 36.25 psi a minute, 6.0417 psi a 10-s sample at 10 m.
//   0: 0 m, 2897.62 -> 2897 psi (199.74815 bar); no depth, SAC 0; history all 0; A = 0.
//   1: 10 m, 2891 psi; s = CalcSAC(12, 10, 199.74815, 199.33445, 5, 20) = 17.998183; seeds H[1..8] = s;
//      A = (s + 0 + s + s + s) x 0.2 = 14.3986 -> 14.40.
//   2: 2885 psi; s = CalcSAC(12, 10, 199.33445, 198.92075, 10, 20) = 13.498637; H[2..8] = s;
//      A = (s + 14.40 + 0 + s + s) x 0.2 = 10.98.
//   3: 2879 psi; same s; H = 10.98, 14.40, 0, s: A = (s + 10.98 + 14.40 + 0 + s) x 0.2 = 10.48.
//   4: 2873 psi; A = (s + 10.48 + 10.98 + 14.40 + 0) x 0.2 = 9.87.
TEST(SimulationSac, MeanOfTheCurrentValueAndFourSmoothedOnesAtTenSeconds)
{
    const auto values = RecalculateSimulationSac(Dive(10, 359, {0, 10}));
    ASSERT_EQ(values.size(), 359u);
    ExpectStart(values, {{0, 2897}, {14.40, 2891}, {10.98, 2885}, {10.48, 2879}, {9.87, 2873}});
}

// r = 2 s, 1799 samples (3600 s): 1.2083 psi a sample at 10 m.
//   0: 0 m, 2900.05 -> 2900 psi; SAC 0.
//   1: 2898 psi; s = CalcSAC(12, 2, 199.955, 199.8171, 5, 20) = 29.996972; H[1..8] = s;
//      A = (s + 0 + 8 s) x 0.1 = 26.9973 -> 27.00.
//   2: 2897 psi; s = CalcSAC(12, 2, 199.8171, 199.74815, 10, 20) = 11.248865; H[2..8] = s;
//      A = (s + 27.00 + 0 + 7 s) x 0.1 = 11.70.
TEST(SimulationSac, MeanOfTenAtFastSampling)
{
    const auto values = RecalculateSimulationSac(Dive(2, 1799, {0, 10}));
    ExpectStart(values, {{0, 2900}, {27.00, 2898}, {11.70, 2897}});
}

// A dive starting at 3 m: the first SAC (over 200 -> 199.6792 bar at 1.5 m) is dropped for 0.
//   1: 2890 psi, s = CalcSAC(12, 10, 199.6792, 199.2655, 6.5, 20) = 16.361985; A = 0.8 s = 13.09.
TEST(SimulationSac, FirstSampleUnderWaterGetsZero)
{
    const auto values = RecalculateSimulationSac(Dive(10, 359, {3, 10}));
    ExpectStart(values, {{0, 2896}, {13.09, 2890}});
}

// From 200 to 190 bar over an hour: 0.4028 psi a sample, so the whole psi holds for two or three samples.
//   0: 2900 psi, surface: SAC 0.  1: still 2900: last SAC (0) repeated, the elapsed time grows to 20 s.
//   2: 2899 psi over those 20 s: s = CalcSAC(12, 20, 199.955, 199.88605, 10, 20) = 1.124886;
//      A = (s + 0 + 0 + s + s) x 0.2 = 0.67.
//   3: 2899: s repeated, A = (s + 0.67 + 0 + 0 + s) x 0.2 = 0.58.
//   4: 2898 psi over 20 s: the same s; A = (s + 0.58 + 0.67 + 0 + 0) x 0.2 = 0.47.
//   5, 6: 2898 held; 7: 2897 over 30 s: s = 0.749924.
TEST(SimulationSac, HeldPressureRepeatsTheLastSacAndTheNextSpansTheWholeTime)
{
    const auto values = RecalculateSimulationSac(Dive(10, 359, {0, 10}, 190000));
    ExpectStart(values, {{0, 2900},
                         {0, 2900},
                         {0.67, 2899},
                         {0.58, 2899},
                         {0.47, 2898},
                         {0.57, 2898},
                         {0.68, 2898},
                         {0.61, 2897}});
}

TEST(SimulationSac, ImplausibleSacIsDroppedButThePressureStillFalls)
{
    // Three samples over 40 s: 543.75 psi a sample at 10 m, a SAC of well over 500 l/min.
    const auto values = RecalculateSimulationSac(Dive(10, 3, {0, 10}));
    ExpectStart(values, {{0, 2627}, {0, 2084}, {0, 1540}});
}

TEST(SimulationSac, StoredPressuresMoveInStepsOfWholePsi)
{
    const auto values = RecalculateSimulationSac(Dive(10, 359, {0, 10, 18, 25, 30, 12, 25}));
    double previous = 200000;
    for (const SimulationSacValue &v : values) {
        const double psi = v.pressureMbar / 68.95;
        EXPECT_NEAR(psi, std::round(psi), 1e-6);
        EXPECT_LE(v.pressureMbar, previous);
        EXPECT_GE(v.sac, 0);
        EXPECT_LE(v.sac, 500);
        previous = v.pressureMbar;
    }
    // The simulated pressure stops at the end pressure, 725.16 psi.
    EXPECT_NEAR(values.back().pressureMbar, 725 * 68.95, 1e-6);
}

TEST(SimulationSac, UnusableCylinderOrIntervalGivesNoSacAndNoRisingPressure)
{
    struct Case {
        const char *name;
        int units;
        double workMbar;
        int size;
        int interval;
    };
    const std::vector<Case> cases{
        {"cubic feet without working pressure", 1, 0, 80, 10},
        {"cubic feet with negative working pressure", 1, -1000, 80, 10},
        {"negative size", 0, 232000, -12, 10},
        {"no interval", 0, 232000, 12, 0},
        {"negative interval", 0, 232000, 12, -10},
    };
    for (const Case &c : cases) {
        SimulationSacInput in = Dive(c.interval, 50, {0, 10});
        in.cylinderUnits = c.units;
        in.workPressure = c.workMbar;
        in.cylinderSize = c.size;
        const auto values = RecalculateSimulationSac(in);
        ASSERT_EQ(values.size(), 50u) << c.name;
        double previous = 200000;
        for (const SimulationSacValue &v : values) {
            EXPECT_TRUE(std::isfinite(v.sac)) << c.name;
            EXPECT_GE(v.sac, 0) << c.name;
            EXPECT_LE(v.pressureMbar, previous) << c.name;
            previous = v.pressureMbar;
        }
        if (c.size < 0 || c.units != 0) {
            EXPECT_EQ(values[10].sac, 0) << c.name;
        }
    }
}

TEST(SimulationSac, NoSamplesGiveNoValues)
{
    EXPECT_TRUE(RecalculateSimulationSac(Dive(10, 0, {0})).empty());
}

} // namespace
