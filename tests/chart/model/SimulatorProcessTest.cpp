// Processing dives sample by sample: loads, no-decompression time, the simulated ascent, ceilings and
// violations, ascent rate and safety stop, surface intervals, repetitive factors, oxygen and no-fly time.
#include "Simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using Values = TSimulator::Values;

constexpr double Tolerance = 1e-7;

// A model of the given type set up as every caller does it, at altitude and personal mode 0.
struct ModelRun {
    explicit ModelRun(int type)
    {
        sim.SimInit(type);
        sample.ModelType = type;
        sim.InitTissues(sample);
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

// Square dive at 99 ft, type 3 (Ln2 0.69315, M-values 118 91 70 50 35 26 20.5 19 19), one sample a minute.
// From empty compartments after n minutes: L = 99 (1 - exp(-n x 0.69315 / h)), so the limit of compartment i
// is h ln(99 / (99 - M)) / 0.69315 - n; the smallest is compartment 3 (h 10, M 70): 17.7136841975 - n.
struct SquareDiveCase {
    int minutes;
    Values loadsOfFirstFour; // only the first four are checked
    double noDecoTime;
    Values loadPercent;
};

void PrintTo(const SquareDiveCase &c, std::ostream *os)
{
    *os << c.minutes << " min";
}

class SquareDive : public testing::TestWithParam<SquareDiveCase>
{
};

TEST_P(SquareDive, LoadsAndNoDecompressionTimeFollowTheExponentialUptake)
{
    const SquareDiveCase &c = GetParam();
    ModelRun run(3);
    for (int n = 0; n < c.minutes; ++n)
        run.Step(99, 60);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(run.sim.Load[i], c.loadsOfFirstFour[i], Tolerance) << "compartment " << i;
    EXPECT_FALSE(run.sample.DecoRequired);
    EXPECT_NEAR(run.sample.NoDecoTime, c.noDecoTime, Tolerance);
    EXPECT_EQ(run.sim.LoadPercent, c.loadPercent);
    EXPECT_EQ(run.sim.DiveTime, 60 * c.minutes);
    EXPECT_EQ(run.sim.MaxDepth, 99);
}

INSTANTIATE_TEST_SUITE_P(
    AtChosenMinutes, SquareDive,
    testing::Values(SquareDiveCase{1,
                                   {23.9721145724, 12.8155428321, 6.6297598811, 3.3723169173},
                                   16.7136841975,
                                   {20, 14, 9, 7, 5, 3, 3, 2, 1}},
                    SquareDiveCase{10,
                                   {92.8125697807, 74.2501395619, 49.5001395621, 28.9965273479},
                                   7.7136841975,
                                   {79, 82, 71, 58, 45, 32, 27, 15, 7}},
                    SquareDiveCase{17,
                                   {98.1115706494, 89.6215936475, 68.5293218175, 44.0764427584},
                                   0.7136841975,
                                   {83, 98, 98, 88, 72, 52, 45, 25, 13}}));

TEST(SquareDive, PassingTheLimitRequiresDecompressionWithAShortAscent)
{
    ModelRun run(3);
    for (int n = 0; n < 18; ++n)
        run.Step(99, 60);
    // Compartment 3 has 70.5698599969 > 70 ft. The ascent from 99 ft in steps of 26.23 ft: 72.77 and 46.54
    // (ceiling 8 ft from 0.5698 x 0.76, below the stop, so no wait), 20.31 and 0 once compartment 3 has
    // off-gassed to 69.70 at 46.54 ft: four steps of 0.8 min, the stop at MinStopDepth.
    EXPECT_TRUE(run.sample.DecoRequired);
    EXPECT_NEAR(run.sample.NoDecoTime, 3.2, Tolerance);
    EXPECT_DOUBLE_EQ(run.sample.StopDepth, 8);
    EXPECT_DOUBLE_EQ(run.sim.CeilingDepth(run.sample), 10);
    EXPECT_EQ(run.sim.LoadPercent[2], 101);
    EXPECT_NEAR(run.sim.Load[2], 70.5698599969, Tolerance); // the ascent works on copies
}

// Ten minutes at 99 ft, then 66 ft. Loads above 66 ft off-gas with the off-gassing half-time times the
// factor (compartments 1 to 5: 2.5 x 1.3333 and so on); those below take up gas. Compartments whose M-value
// lies at or above 66 ft never limit; compartment 4 (h 20, M 50) does: 20 ln((66 - L) / 16) / 0.69315.
TEST(MultiLevelDive, LoadsAndLimitAtTheShallowerLevel)
{
    ModelRun run(3);
    for (int n = 0; n < 10; ++n)
        run.Step(99, 60);
    run.Step(66, 60);
    // Compartment 1: 92.8125697807 + (66 - 92.8125697807)(1 - exp(-0.69315 / 3.33325)).
    const Values afterOne{87.7784424148, 73.4354196247, 50.6050901962, 30.2570065077, 16.6145594063};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(run.sim.Load[i], afterOne[i], Tolerance) << "compartment " << i;
    EXPECT_NEAR(run.sample.NoDecoTime, 23.1916768798, Tolerance);
    EXPECT_NEAR(run.sim.PrevLoad[0], 92.8125697807, Tolerance);

    for (int n = 0; n < 4; ++n)
        run.Step(66, 60);
    const Values afterFive{75.4793884572, 70.9054882037, 54.3328532431, 34.8839344274, 19.9217676160};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(run.sim.Load[i], afterFive[i], Tolerance) << "compartment " << i;
    EXPECT_NEAR(run.sample.NoDecoTime, 19.1916768798, Tolerance);
    EXPECT_EQ(run.sim.LoadPercent, (Values{64, 78, 78, 70, 57, 41, 35, 20, 10}));
    EXPECT_EQ(run.sim.MaxDepth, 99);
}

TEST(NoDecoTime, NoLimitingCompartmentReportsTheCapPlusOne)
{
    ModelRun run(0); // cap 99
    run.Step(10, 60);
    EXPECT_DOUBLE_EQ(run.sample.NoDecoTime, 100);
    ModelRun type3(3); // cap 199
    type3.Step(10, 60);
    EXPECT_DOUBLE_EQ(type3.sample.NoDecoTime, 200);
}

TEST(DiveAndSurface, ASampleAtTheDiveStartDepthIsDiving)
{
    ModelRun run(3); // dives from 4 ft
    run.Step(3.99, 20);
    EXPECT_EQ(run.sim.DiveTime, 0);
    EXPECT_EQ(run.sim.SurfaceTime, 20);
    EXPECT_EQ(run.sim.Load[0], 0); // a surface sample before the dive ends changes nothing
    EXPECT_DOUBLE_EQ(run.sample.NoDecoTime, 200);
    run.Step(4, 20);
    EXPECT_EQ(run.sim.DiveTime, 20);
    EXPECT_EQ(run.sim.SurfaceTime, 0);
    EXPECT_GT(run.sim.Load[0], 0);
}

// Type 0 (steps of 24 ft and 0.8 min, ceiling factor 0.8, shallowest stop 8 ft, Ln2 0.693), M-values of row
// 0. Only the slowest compartment is loaded; the others rise towards the stop depth and stay far below 19 ft.
struct AscentCase {
    const char *name;
    double slowLoad;
    double depth;
    double stopDepth;
    double ascentTime;
};

void PrintTo(const AscentCase &c, std::ostream *os)
{
    *os << c.name;
}

class SimulatedAscent : public testing::TestWithParam<AscentCase>
{
};

TEST_P(SimulatedAscent, WaitsAtTheCeilingUntilTheLoadsAllowTheSurface)
{
    const AscentCase &c = GetParam();
    ModelRun run(0);
    run.sim.Load[8] = c.slowLoad;
    run.sample.Depth = c.depth;
    run.sim.CalcAscent(run.sample);
    EXPECT_DOUBLE_EQ(run.sample.StopDepth, c.stopDepth);
    EXPECT_NEAR(run.sample.NoDecoTime, c.ascentTime, 1e-9);
    EXPECT_EQ(run.sim.Load[8], c.slowLoad);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatedAscent,
    testing::Values(
        // 19.5 ft: ceiling max(0.5 x 0.8, 8) = 8 ft. At 8 ft the load falls as 8 + 11.5 exp(-j x 0.8 x 0.693
        // / 480): 19.0062 after 38 steps, 18.9935 after 39, so step 40 finds no ceiling and surfaces: 32 min.
        AscentCase{"short", 19.5, 20, 8, 32},
        // 39 ft: ceiling 20 x 0.8 = 16 ft, deeper than the first step (30 - 24 = 6 ft); the slow compartment
        // needs far more than 200 min to fall to 19 ft, so the ascent time stops at 200.
        AscentCase{"capped", 39, 30, 16, 200}),
    [](const testing::TestParamInfo<AscentCase> &info) { return std::string(info.param.name); });

TEST(Ceiling, MoreThan180SecondsAboveTheCeilingLatchesTheViolation)
{
    ModelRun run(3);
    // A slow compartment far above its M-value keeps decompression required (ceiling near 31 ft).
    run.sim.Load[8] = 60;
    run.Step(40, 60);
    ASSERT_TRUE(run.sample.DecoRequired);
    ASSERT_GT(run.sample.StopDepth, 30);

    // Above the ceiling once, then back below: the count returns to 0 before a latch.
    run.Step(5, 60);
    EXPECT_EQ(run.sim.CeilingSeconds, 60);
    run.Step(40, 60);
    EXPECT_EQ(run.sim.CeilingSeconds, 0);

    const std::vector<std::pair<int, int>> expected{{60, 0}, {120, 0}, {180, 0}, {240, 420}, {300, 480}};
    for (const auto &[seconds, violation] : expected) {
        run.Step(5, 60);
        EXPECT_EQ(run.sim.CeilingSeconds, seconds);
        EXPECT_EQ(run.sim.ViolationTime, violation);
    }
    // Below the ceiling again: neither the latch nor the count is cleared.
    run.Step(40, 60);
    EXPECT_EQ(run.sim.CeilingSeconds, 300);
    EXPECT_EQ(run.sim.ViolationTime, 480);
}

// Type 3: maximum ascent rate 39.3701 ft/min, safety-stop band 8 to 19.685 ft. Depths stay at or above 39.37
// ft so that the three-minute stop of a deep dive stays out of the figures.
struct AscentRateCase {
    const char *name;
    double previousDepth;
    double depth;
    int interval;
    int rate;
    double safetyStopAdded;
    double bandTime;
};

void PrintTo(const AscentRateCase &c, std::ostream *os)
{
    *os << c.name;
}

class AscentRate : public testing::TestWithParam<AscentRateCase>
{
};

TEST_P(AscentRate, FollowsTheClimbAndChargesTooFastAscents)
{
    const AscentRateCase &c = GetParam();
    TSimulator sim;
    sim.SimInit(3);
    sim.PrevDepth = c.previousDepth;
    sim.AscentRate = 7;
    SimulatorSample sample;
    sample.Depth = c.depth;
    sample.Interval = c.interval;
    sim.UpdateAscentRate(sample);
    EXPECT_EQ(sim.AscentRate, c.rate);
    EXPECT_EQ(sim.PrevDepth, c.interval != 0 ? c.depth : c.previousDepth);
    EXPECT_NEAR(sim.SafetyStopTime, c.safetyStopAdded, 1e-9);
    EXPECT_EQ(sim.SafetyStopBandTime, c.bandTime);
}

INSTANTIATE_TEST_SUITE_P(Cases, AscentRate,
                         testing::Values(
                             // 20 ft in 40 s: 30 ft/min (the difference x 1.5), within the limit.
                             AscentRateCase{"slow", 39, 19, 40, 30, 0, 40},
                             // 20 ft in 20 s: 60 ft/min; allowed 39.3701 / 60 x 20 = 13.1234 ft, so (20
                             // - 13.1234) x 90 / 39.3701 s.
                             AscentRateCase{"fast", 39, 19, 20, 60, 15.71997531121333, 20},
                             // Truncated towards zero: 10 ft in 7 s gives 85.71 -> 85; outside the band.
                             AscentRateCase{"truncated", 35, 25, 7, 85,
                                            (10 - 39.3701 / 60 * 7) * 90 / 39.3701, 0},
                             AscentRateCase{"descending", 19, 39, 20, -60, 0, 0},
                             // No time: rate and previous depth stay.
                             AscentRateCase{"no interval", 39, 19, 0, 7, 0, 0}),
                         [](const testing::TestParamInfo<AscentRateCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

TEST(SafetyStop, DeepDiveOwesThreeMinutesServedInsideTheBand)
{
    ModelRun run(3);
    run.Step(40, 60); // below 39.37 ft
    EXPECT_EQ(run.sim.SafetyStopTime, 180);
    // Climbing 26 ft in 60 s is within the limit; 14 ft is inside the band.
    run.Step(14, 60);
    EXPECT_EQ(run.sim.SafetyStopTime, 120);
    run.Step(14, 60);
    EXPECT_EQ(run.sim.SafetyStopTime, 60);
    run.Step(14, 90);
    EXPECT_EQ(run.sim.SafetyStopTime, 0); // never negative
    EXPECT_EQ(run.sim.SafetyStopBandTime, 210);
}

TEST(SafetyStopZone, BandIncludesItsLimits)
{
    TSimulator sim;
    sim.SimInit(3);
    EXPECT_EQ(sim.InSafetyStopZone(7.99), 1);
    EXPECT_EQ(sim.InSafetyStopZone(8.0), 0);
    EXPECT_EQ(sim.InSafetyStopZone(19.685), 0);
    EXPECT_EQ(sim.InSafetyStopZone(19.69), -1);
}

// Type 3 after one minute at 99 ft, then the surface every 20 s. Surface end time 300 s, repetitive delay 300
// s.
TEST(SurfaceInterval, EndsTheDiveAndOffGassesInSteps)
{
    ModelRun run(3);
    run.Step(99, 60);
    const Values loads = run.sim.Load;
    const Values mValues = run.sim.MValue;

    for (int n = 1; n < 15; ++n) {
        run.Step(0, 20);
        ASSERT_EQ(run.sim.SurfaceTime, 20 * n);
        ASSERT_EQ(run.sim.Load, loads);
        ASSERT_EQ(run.sim.NoFlyTime, 0);
    }
    // 300 s: the first step applies the surface time beyond the end time, 0 s.
    run.Step(0, 20);
    EXPECT_EQ(run.sim.SurfaceApplied, 0);
    EXPECT_EQ(run.sim.SurfaceStarted, 1);
    EXPECT_EQ(run.sim.Load, loads);
    EXPECT_EQ(run.sim.MValue, mValues); // 300 s is not beyond the repetitive delay
    EXPECT_EQ(run.sim.NoFlyTime, 720);
    EXPECT_EQ(run.sample.Interval, 20);

    // 320 s: one step of 320 s at 0 ft with the off-gassing factor: L exp(-(320 / 60 x 0.69315) / (h x f)).
    run.Step(0, 20);
    EXPECT_EQ(run.sim.SurfaceApplied, 320);
    const Values after320{7.907593776556, 7.360477841050, 5.024377947998, 2.935760561609, 1.586869086514,
                          0.815499314864, 0.552902199737, 0.281147742307, 0.141762987529};
    for (int i = 0; i < TSimulator::Compartments; ++i)
        EXPECT_NEAR(run.sim.Load[i], after320[i], 1e-9) << "compartment " << i;
    EXPECT_LT(run.sim.MValue[0], mValues[0]); // the repetitive reduction has begun
    EXPECT_EQ(run.sim.MValue[8], mValues[8]);
    EXPECT_EQ(run.sample.Interval, 20);

    // Later samples apply their own 20 s.
    run.Step(0, 20);
    EXPECT_EQ(run.sim.SurfaceApplied, 340);
    const Values after340{7.378031011466, 7.109745782333, 4.938059654791, 2.910433278999, 1.580009170546,
                          0.813147448781, 0.551838656837, 0.280877209275, 0.141694765745};
    for (int i = 0; i < TSimulator::Compartments; ++i)
        EXPECT_NEAR(run.sim.Load[i], after340[i], 1e-9) << "compartment " << i;

    // A new descent resets the surface counters.
    run.Step(20, 20);
    EXPECT_EQ(run.sim.SurfaceTime, 0);
    EXPECT_EQ(run.sim.SurfaceApplied, 0);
    EXPECT_EQ(run.sim.SurfaceStarted, 0);
}

// The repetitive factors from the surface time s beyond the delay (m minutes, h hours), the missed safety
// stop x, the depth factor of this and the previous dive, and the start factor g:
//   f1 = 1 - 0.52 (1 - 0.43 exp(-0.69315 x)) exp(-((m - 30) / 60)^2)
//   f2 = 1 - 0.4 (1 - exp(-d / (prev + 33))) exp(-((m - 60) / 120)^2), d = max - 0.75 prev
//   RepFactor = 1 + (2g - (g - 2) exp(-h / 72) - 3) exp(-h / 36), at least 0.75
//   R = 0.48 f1 + 0.31 f2 + 0.21 RepFactor; factor = R + (1 - R)(h_i - 1) / 119 below 119 min, else 1.
struct RepetitiveCase {
    const char *name;
    int type;
    int surfaceTime;
    double safetyStopTime;
    double bandTime;
    double maxDepth;
    double prevMaxDepth;
    double startFactor;
    double rgbm;
    double repFactor;
    Values mValues;
};

void PrintTo(const RepetitiveCase &c, std::ostream *os)
{
    *os << c.name;
}

class RepetitiveFactors : public testing::TestWithParam<RepetitiveCase>
{
};

TEST_P(RepetitiveFactors, ReduceTheMValuesOfTheFastCompartments)
{
    const RepetitiveCase &c = GetParam();
    TSimulator sim;
    sim.SimInit(c.type);
    SimulatorSample sample;
    sample.ModelType = c.type;
    sim.InitTissues(sample);
    sim.SurfaceTime = c.surfaceTime;
    sim.SafetyStopTime = c.safetyStopTime;
    sim.SafetyStopBandTime = c.bandTime;
    sim.MaxDepth = c.maxDepth;
    sim.PrevMaxDepth = c.prevMaxDepth;
    sim.RepFactorStart = c.startFactor;
    sim.RGBMFactor = c.rgbm;
    sim.RepFactor = 0;
    sim.RepetitiveFactors();
    EXPECT_NEAR(sim.RepFactor, c.repFactor, 1e-12);
    for (int i = 0; i < TSimulator::Compartments; ++i)
        EXPECT_NEAR(sim.MValue[i], c.mValues[i], 1e-9) << "compartment " << i;
}

const Values Row0{118, 91, 70, 50, 35, 26, 20.5, 19, 19};

INSTANTIATE_TEST_SUITE_P(
    Cases, RepetitiveFactors,
    testing::Values(
        // One hour beyond the delay, no missed stop: x 0, f1 0.769163, f2 0.998541, RepFactor 0.986585, R
        // 0.885929.
        RepetitiveCase{"one_hour",
                       3,
                       3900,
                       0,
                       0,
                       99,
                       131.2,
                       0,
                       0,
                       0.9865849799927897,
                       {104.709293153498, 80.968463963315, 62.618936695416, 45.207101750270, 32.315976980151,
                        25.003077164056, 20.5, 19, 19}},
        // 30 min beyond the delay, 240 s of stop missed (x 4), a deeper dive after a shallow one, start
        // factor 0.9 and RGBM 0.5: R = 1 - (1 - 0.663601) x 0.5 = 0.8318.
        RepetitiveCase{"missed_stop_rgbm",
                       4,
                       2100,
                       480,
                       60,
                       99,
                       40,
                       0.9,
                       0.5,
                       0.8938718593716649,
                       {98.402620335089, 76.208324688547, 59.116493081874, 42.932787715503, 31.042361120681,
                        24.530019844825, 20.5, 19, 19}},
        // Just past the delay a start factor of 0.5 gives 0.5, raised to 0.75.
        RepetitiveCase{"lowest_factor",
                       5,
                       301,
                       0,
                       0,
                       10,
                       131.2,
                       0.5,
                       0,
                       0.75,
                       {98.969726032823, 76.636363716804, 59.431438186277, 43.137297523557, 31.156886613192,
                        24.572557884900, 20.5, 19, 19}},
        // 100 hours: RepFactor 1 and f1 = f2 = 1, so nothing is reduced.
        RepetitiveCase{"hundred_hours", 3, 360000, 0, 0, 10, 131.2, 0.5, 0, 1, Row0},
        // Not beyond the delay, or a type without repetitive factors: nothing changes.
        RepetitiveCase{"within_delay", 3, 300, 0, 0, 99, 40, 0, 0, 0, Row0},
        RepetitiveCase{"type_without", 1, 3900, 0, 0, 99, 40, 0, 0, 0, Row0}),
    [](const testing::TestParamInfo<RepetitiveCase> &info) { return std::string(info.param.name); });

TEST(RepetitiveDive, SurfaceIntervalStepOfTheCallerReducesTheMValuesAndNewDiveRestoresThem)
{
    ModelRun run(3);
    for (int n = 0; n < 20; ++n)
        run.Step(99, 60);
    run.sim.NewDive();
    run.sim.PrevMaxDepth = 99;
    run.sample.Depth = 0;
    run.sample.Interval = 3600;
    run.sim.ProcessSample(run.sample);
    run.sim.SurfaceTime = 0;
    EXPECT_EQ(run.sim.SurfaceApplied, 3300);
    EXPECT_LT(run.sim.MValue[0], 118);
    EXPECT_LT(run.sim.Load[0], 1);
    run.sim.NewDive();
    EXPECT_EQ(run.sim.MValue, Row0);
}

// Type 3: 20 minutes at 99 ft, a slow ascent to 5 ft, then the next dive of the series after 40 minutes at
// the surface, passed as the callers' one step or as samples of 20, 60 and 120 s. The factors stand for the
// whole interval (35 min beyond the delay, no stop owed, no deeper dive: R 0.857045), so every rate ends on
// the table's M-values reduced once, and the next dive's limit comes from those M-values. The loads off-gas
// for the time the step applies: the whole interval in samples, the time beyond the surface end time in
// one step.
struct IntervalCase {
    const char *name;
    int rate;
    int applied;
};

void PrintTo(const IntervalCase &c, std::ostream *os)
{
    *os << c.name;
}

class SurfaceIntervalRate : public testing::TestWithParam<IntervalCase>
{
};

TEST_P(SurfaceIntervalRate, ReducesTheMValuesOnceForTheWholeInterval)
{
    const IntervalCase &c = GetParam();
    constexpr int interval = 2400;
    ModelRun run(3);
    for (int n = 0; n < 20; ++n)
        run.Step(99, 60);
    for (const double depth : {66.0, 33.0, 15.0, 15.0, 15.0, 15.0, 5.0})
        run.Step(depth, 60);
    const Values atTheEnd = run.sim.Load;
    run.sim.NewDive();
    for (int t = 0; t < interval; t += c.rate)
        run.Step(0, c.rate);
    EXPECT_EQ(run.sim.SurfaceApplied, c.applied);

    const Values reduced{101.343975298627,
                         78.428395348008,
                         60.749989888166,
                         43.993499927381,
                         31.636359959333,
                         24.750647984895,
                         20.5,
                         19,
                         19};
    const Values offGas{1.3333, 1.3333, 1.3333, 1.3333, 1.3333, 1, 1, 1, 1};
    Values expectedLoads{};
    for (int i = 0; i < TSimulator::Compartments; ++i) {
        EXPECT_NEAR(run.sim.MValue[i], reduced[i], 1e-9) << "compartment " << i;
        const double h = run.sim.HalfTimeOff[i] * offGas[i];
        expectedLoads[i] = atTheEnd[i] * std::exp(-(c.applied / 60.0 * 0.69315) / h);
        EXPECT_NEAR(run.sim.Load[i], expectedLoads[i], 1e-9) << "compartment " << i;
    }

    // One minute at 99 ft, then the limit of the compartments whose reduced M-value lies below 99 ft.
    run.Step(99, 60);
    double limit = 200;
    for (int i = 0; i < TSimulator::Compartments; ++i) {
        const double h = run.sim.HalfTimeOn[i];
        const double load = expectedLoads[i] + (99 - expectedLoads[i]) * (1 - std::exp(-0.69315 / h));
        if (reduced[i] < 99)
            limit = std::min(limit, h * std::log((99 - load) / (99 - reduced[i])) / 0.69315);
    }
    EXPECT_FALSE(run.sample.DecoRequired);
    EXPECT_NEAR(run.sample.NoDecoTime, limit, 1e-6);
    EXPECT_GT(run.sample.NoDecoTime, 5);
}

INSTANTIATE_TEST_SUITE_P(
    OneStepAndSamples, SurfaceIntervalRate,
    testing::Values(IntervalCase{"one_step", 2400, 2100}, IntervalCase{"every_20_s", 20, 2400},
                    IntervalCase{"every_60_s", 60, 2400}, IntervalCase{"every_120_s", 120, 2400}),
    [](const testing::TestParamInfo<IntervalCase> &info) { return std::string(info.param.name); });

TEST(RepetitiveDive, TheNextIntervalReducesTheMValuesTheDiveBeganWith)
{
    // Without NewDive between them, the second interval reduces the M-values that the first left.
    ModelRun run(3);
    run.Step(99, 600);
    run.Step(0, 2400);
    const Values afterFirst = run.sim.MValue;
    ASSERT_LT(afterFirst[0], 118);
    run.Step(20, 600);
    EXPECT_EQ(run.sim.MValue, afterFirst);
    run.Step(0, 2400);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(run.sim.MValue[i], afterFirst[i] * run.sim.MValueFactor[i], 1e-12) << "compartment " << i;
}

// A sample whose depth is not a finite number leaves the model and the record as they were: every later
// sample gives what the same dive without it gives, and the step counts it.
class NonFiniteDepth : public testing::TestWithParam<double>
{
};

TEST_P(NonFiniteDepth, IsSkippedAndCounted)
{
    const std::vector<double> dive{20, 60, 99, 99, 99, 99, 60, 40, 20, 15, 15, 0, 0, 0, 0, 0, 0, 0};
    constexpr size_t badAt = 4;
    ModelRun with(3);
    ModelRun without(3);
    for (ModelRun *run : {&with, &without})
        run->sim.O2Percent = 32;
    for (size_t n = 0; n < dive.size(); ++n) {
        if (n == badAt) {
            const SimulatorSample before = with.sample;
            const Values loads = with.sim.Load;
            with.Step(GetParam(), 60);
            EXPECT_EQ(with.sim.Load, loads);
            EXPECT_EQ(with.sample.StopDepth, before.StopDepth);
            EXPECT_EQ(with.sample.NoDecoTime, before.NoDecoTime);
            EXPECT_EQ(with.sim.SkippedSamples, 1);
        }
        with.Step(dive[n], 60);
        without.Step(dive[n], 60);
        ASSERT_EQ(with.sim.Load, without.sim.Load) << "sample " << n;
        ASSERT_EQ(with.sim.LoadPercent, without.sim.LoadPercent) << "sample " << n;
        ASSERT_EQ(with.sample.NoDecoTime, without.sample.NoDecoTime) << "sample " << n;
        ASSERT_EQ(with.sample.DecoRequired, without.sample.DecoRequired) << "sample " << n;
        ASSERT_EQ(with.sim.AscentRate, without.sim.AscentRate) << "sample " << n;
        ASSERT_EQ(with.sim.PO2, without.sim.PO2) << "sample " << n;
        ASSERT_EQ(with.sim.CNS, without.sim.CNS) << "sample " << n;
        ASSERT_EQ(with.sim.DiveTime, without.sim.DiveTime) << "sample " << n;
    }
    EXPECT_EQ(with.sim.MValue, without.sim.MValue);
    EXPECT_EQ(with.sim.NoFlyTime, without.sim.NoFlyTime);
    EXPECT_EQ(with.sim.SkippedSamples, 1);
    EXPECT_EQ(without.sim.SkippedSamples, 0);
    with.sim.InitTissues(with.sample);
    EXPECT_EQ(with.sim.SkippedSamples, 0);
}

std::string NonFiniteName(const testing::TestParamInfo<double> &info)
{
    if (std::isnan(info.param))
        return "nan";
    return info.param > 0 ? "plus_infinity" : "minus_infinity";
}

INSTANTIATE_TEST_SUITE_P(Values, NonFiniteDepth, testing::Values(std::nan(""), HUGE_VAL, -HUGE_VAL),
                         NonFiniteName);

// Samples that no instrument logs: a depth beyond 655.35 m, an interval that is negative or beyond a year.
// Each is skipped and counted like a NaN depth, with the reason, and the rest of the dive gives what the
// same dive without it gives; every figure stays finite and every whole-number figure defined.
struct AbsurdSampleCase {
    const char *what;
    double depthFt;
    int interval;
    const char *told;
};

void PrintTo(const AbsurdSampleCase &c, std::ostream *os)
{
    *os << c.what;
}

class AbsurdSample : public testing::TestWithParam<AbsurdSampleCase>
{
};

TEST_P(AbsurdSample, IsSkippedCountedAndTold)
{
    const AbsurdSampleCase &c = GetParam();
    const std::vector<double> dive{20, 60, 99, 99, 99, 99, 60, 40, 20, 15, 15, 0, 0, 0, 0, 0, 0, 0};
    constexpr size_t badAt = 4;
    for (int type : {3, 5}) {
        ModelRun with(type);
        ModelRun without(type);
        for (ModelRun *run : {&with, &without})
            run->sim.O2Percent = 32;
        for (size_t n = 0; n < dive.size(); ++n) {
            if (n == badAt) {
                const Values loads = with.sim.Load;
                with.Step(c.depthFt, c.interval);
                EXPECT_EQ(with.sim.Load, loads) << "type " << type;
                EXPECT_EQ(with.sim.SkippedSamples, 1) << "type " << type;
            }
            with.Step(dive[n], 60);
            without.Step(dive[n], 60);
            ASSERT_EQ(with.sim.Load, without.sim.Load) << "type " << type << ", sample " << n;
            ASSERT_EQ(with.sample.NoDecoTime, without.sample.NoDecoTime)
                << "type " << type << ", sample " << n;
            ASSERT_EQ(with.sample.DecoRequired, without.sample.DecoRequired)
                << "type " << type << ", sample " << n;
            ASSERT_EQ(with.sim.AscentRate, without.sim.AscentRate) << "type " << type << ", sample " << n;
            ASSERT_EQ(with.sim.PO2, without.sim.PO2) << "type " << type << ", sample " << n;
            ASSERT_EQ(with.sim.SurfaceTime, without.sim.SurfaceTime) << "type " << type << ", sample " << n;
            ASSERT_EQ(with.sim.DiveTime, without.sim.DiveTime) << "type " << type << ", sample " << n;
        }
        EXPECT_EQ(with.sim.MValue, without.sim.MValue) << "type " << type;
        EXPECT_EQ(SkippedSamplesText(with.sim), c.told) << "type " << type;
        EXPECT_EQ(SkippedSamplesText(without.sim), "") << "type " << type;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AbsurdSample,
    testing::Values(AbsurdSampleCase{"depth of 1e300 ft", 1e300, 60,
                                     "1 sample without a valid depth was left out of the calculation"},
                    AbsurdSampleCase{"depth just beyond 655.35 m", TSimulator::MaxSampleDepthFt + 0.01, 60,
                                     "1 sample without a valid depth was left out of the calculation"},
                    AbsurdSampleCase{"not a number", std::nan(""), 60,
                                     "1 sample without a valid depth was left out of the calculation"},
                    AbsurdSampleCase{"interval of INT_MIN", 99, INT_MIN,
                                     "1 sample without a valid interval was left out of the calculation"},
                    AbsurdSampleCase{"interval of -60 s", 99, -60,
                                     "1 sample without a valid interval was left out of the calculation"},
                    AbsurdSampleCase{"interval of INT_MAX", 99, INT_MAX,
                                     "1 sample without a valid interval was left out of the calculation"},
                    AbsurdSampleCase{"interval just beyond a year", 0, TSimulator::MaxSampleInterval + 1,
                                     "1 sample without a valid interval was left out of the calculation"}),
    [](const testing::TestParamInfo<AbsurdSampleCase> &info) { return "case" + std::to_string(info.index); });

// The deepest an instrument logs and an interval of a year are taken, and every counter and whole-number
// figure of the model stays within range however many of them come.
TEST(AbsurdSample, TheLimitsThemselvesAreTakenAndTheCountersSaturate)
{
    ModelRun run(3);
    run.sim.O2Percent = 99;
    run.Step(TSimulator::MaxSampleDepthFt, 60);
    EXPECT_EQ(run.sim.SkippedSamples, 0);
    for (int n = 0; n < 100; ++n)
        run.Step(TSimulator::MaxSampleDepthFt, TSimulator::MaxSampleInterval);
    EXPECT_EQ(run.sim.DiveTime, INT_MAX);
    for (int n = 0; n < 100; ++n)
        run.Step(0, TSimulator::MaxSampleInterval);
    EXPECT_EQ(run.sim.SkippedSamples, 0);
    EXPECT_EQ(run.sim.SurfaceTime, INT_MAX);
    for (int i = 0; i < TSimulator::Compartments; ++i) {
        EXPECT_TRUE(std::isfinite(run.sim.Load[i])) << "compartment " << i;
        EXPECT_TRUE(std::isfinite(run.sim.MValue[i])) << "compartment " << i;
        EXPECT_GT(run.sim.MValue[i], 0) << "compartment " << i;
    }
    EXPECT_TRUE(std::isfinite(run.sim.CNS));
    EXPECT_TRUE(std::isfinite(run.sim.OTU));
    ModelRun separate(3);
    separate.Step(0, INT_MAX);
    EXPECT_EQ(separate.sim.SkippedSamples, 1);
    EXPECT_EQ(SkippedSamplesText(separate.sim),
              "1 sample without a valid interval was left out of the calculation");
    separate.Step(std::nan(""), 60);
    separate.Step(1e300, 60);
    EXPECT_EQ(SkippedSamplesText(separate.sim),
              "2 samples without a valid depth were left out of the calculation; "
              "1 sample without a valid interval was left out of the calculation");
}

// A stored dive replayed with its one interval: how many of its samples the model leaves out, and why.
TEST(AbsurdSample, AStoredDiveIsToldWhatItsReplayLeavesOut)
{
    struct Case {
        std::vector<double> depthsFt;
        int interval;
        const char *told;
    };
    const Case cases[] = {
        {{0, 30, 99, 99, 30, 0}, 20, ""},
        {{0, 30, 1e300, 99, std::nan(""), 0},
         20,
         "2 samples without a valid depth were left out of the calculation"},
        {{0, 30, 99, 0}, -20, "4 samples without a valid interval were left out of the calculation"},
        {{0, HUGE_VAL, 0},
         INT_MIN,
         "1 sample without a valid depth was left out of the calculation; "
         "2 samples without a valid interval were left out of the calculation"},
        {{}, 20, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SkippedSamplesText(c.depthsFt, c.interval), c.told) << c.interval;
}

// Loads and figures that callers set directly (a stored tissue pressure of 1e300, a cylinder of absurd
// pressures) give whole numbers held at the int range's ends, never an undefined conversion.
TEST(AbsurdSample, WholeNumberFiguresSaturate)
{
    ModelRun run(3);
    EXPECT_EQ(run.sim.TissuePercent(0, 1e300), INT_MAX);
    EXPECT_EQ(run.sim.TissuePercent(0, std::nan("")), 0);
    run.sim.Load[8] = HUGE_VAL;
    EXPECT_EQ(run.sim.CalcNoFlyTime(), INT_MAX);
    run.sim.O2Percent = 32;
    run.sim.UpdateOxygenExposure(60, 1e300);
    EXPECT_TRUE(std::isfinite(run.sim.PO2));
    EXPECT_EQ(SimulatorMath::TruncToInt(-1e300), INT_MIN);
    EXPECT_EQ(SimulatorMath::TruncToInt(2147483647.9), INT_MAX);
    EXPECT_EQ(SimulatorMath::TruncToInt(-2.9), -2);
    EXPECT_EQ(SimulatorMath::SaturatedAdd(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(SimulatorMath::SaturatedAdd(INT_MIN, -1), INT_MIN);

    CylinderData cylinder;
    cylinder.StartPsi = 1e300;
    cylinder.EndPsi = -1e300;
    cylinder.StartBar = 1e300;
    cylinder.Size = 1e300;
    cylinder.DiveTimeSec = 60;
    run.sim.SetCylinderData(cylinder);
    EXPECT_EQ(run.sim.PsiDrop, INT_MAX);
    EXPECT_EQ(run.sim.BarDrop, INT_MAX);
    run.sim.SACRate = 1e300;
    run.sim.StartPressure = 3000;
    run.sim.CylinderVolume = 80;
    run.sim.AirPressure = 3000;
    SimulatorSample sample;
    sample.Depth = 99;
    sample.Interval = 60;
    EXPECT_EQ(run.sim.CalcAirTime(sample), 0);
    EXPECT_EQ(run.sim.AirPressure, 0);
}

// A depth above the surface (1 m above, as an instrument's pressure offset can report, or less) behaves as
// the surface in every figure, with oxygen on; the caller's depth comes back as it was given.
class AboveTheSurface : public testing::TestWithParam<double>
{
};

TEST_P(AboveTheSurface, BehavesAsTheSurface)
{
    const double above = GetParam();
    ModelRun negative(3);
    ModelRun surface(3);
    for (ModelRun *run : {&negative, &surface}) {
        run->sim.O2Percent = 32;
        run->sim.CNS = 10;
        run->sim.OTU = 5;
    }
    std::vector<double> dive{-1, -1, 30, 60, 60, 60, 30, 15, 15, 15, 10};
    dive.insert(dive.end(), 40, -1);
    for (size_t n = 0; n < dive.size(); ++n) {
        negative.Step(dive[n] < 0 ? above : dive[n], 30);
        surface.Step(dive[n] < 0 ? 0 : dive[n], 30);
        if (dive[n] < 0) {
            ASSERT_EQ(negative.sample.Depth, above);
        }
        ASSERT_EQ(negative.sim.Load, surface.sim.Load) << "sample " << n;
        ASSERT_EQ(negative.sim.MValue, surface.sim.MValue) << "sample " << n;
        ASSERT_EQ(negative.sample.NoDecoTime, surface.sample.NoDecoTime) << "sample " << n;
        ASSERT_EQ(negative.sim.AscentRate, surface.sim.AscentRate) << "sample " << n;
        ASSERT_EQ(negative.sim.PrevDepth, surface.sim.PrevDepth) << "sample " << n;
        ASSERT_EQ(negative.sim.SafetyStopTime, surface.sim.SafetyStopTime) << "sample " << n;
        ASSERT_EQ(negative.sim.PO2, surface.sim.PO2) << "sample " << n;
        ASSERT_EQ(negative.sim.CNS, surface.sim.CNS) << "sample " << n;
        ASSERT_EQ(negative.sim.OTU, surface.sim.OTU) << "sample " << n;
    }
    EXPECT_EQ(negative.sim.NoFlyTime, surface.sim.NoFlyTime);
    EXPECT_GE(negative.sim.Load[0], 0);
    EXPECT_EQ(negative.sim.MaxDepth, 60);
}

std::string AboveTheSurfaceName(const testing::TestParamInfo<double> &info)
{
    const char *names[] = {"one_metre", "quarter_foot", "far_above"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Depths, AboveTheSurface, testing::Values(-1 / 0.3048, -0.25, -1e6),
                         AboveTheSurfaceName);

TEST(NoFlyTime, SlowestLoadGivesTheTimeToFallToOneFoot)
{
    struct Case {
        Values loads;
        int minutes;
    };
    const std::vector<Case> cases{
        {{0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9}, 720},
        {{50, 40, 30, 20, 10, 5, 2, 1.5, 1.2}, 720},
        // 480 ln 10 / ln 2 = 1594.5; 240 ln 10 / ln 2 = 797.3.
        {{0, 0, 0, 0, 0, 0, 0, 0, 10}, 1594},
        {{0, 0, 0, 0, 0, 0, 0, 10, -5}, 797},
        // Rounded to 5 decimals the load is 1: ln 1 = 0.
        {{0, 0, 0, 0, 0, 0, 0, 0, 1.000004}, 720},
    };
    ModelRun run(3);
    for (const Case &c : cases) {
        run.sim.Load = c.loads;
        EXPECT_EQ(run.sim.CalcNoFlyTime(), c.minutes);
    }
}

TEST(EquivalentAirDepth, CountsOnePercentLessOxygenFrom23Percent)
{
    TSimulator sim;
    const std::vector<std::pair<int, double>> cases{
        {0, 99},
        {21, 99},
        {22, 99},
        // (1 - 0.22) x 132 / 0.79 - 33 and (1 - 0.31) x 132 / 0.79 - 33.
        {23, 0.78 * 132 / 0.79 - 33},
        {32, 82.29113924050633}};
    for (const auto &[o2, ead] : cases) {
        sim.O2Percent = o2;
        EXPECT_NEAR(sim.EquivalentAirDepth(99), ead, 1e-9) << o2 << " %";
    }
}

TEST(Nitrox, TissuesLoadToTheEquivalentAirDepth)
{
    ModelRun run(3);
    run.sim.O2Percent = 32;
    run.Step(99, 60);
    // 82.29113924 x (1 - exp(-0.69315 / 2.5)).
    EXPECT_NEAR(run.sim.Load[0], 19.926188062317863, 1e-9);
}

struct OxygenCase {
    const char *name;
    int type;
    int o2;
    double depth;
    int seconds;
    double po2;
    double cns;
    double otu;
};

void PrintTo(const OxygenCase &c, std::ostream *os)
{
    *os << c.name;
}

class OxygenExposure : public testing::TestWithParam<OxygenCase>
{
};

// Every case starts from CNS 10 and OTU 1.
TEST_P(OxygenExposure, AccumulatesByPO2BandAndDecaysAtTheSurface)
{
    const OxygenCase &c = GetParam();
    TSimulator sim;
    sim.SimInit(c.type);
    sim.O2Percent = c.o2;
    sim.CNS = 10;
    sim.OTU = 1;
    sim.UpdateOxygenExposure(c.seconds, c.depth);
    EXPECT_NEAR(sim.PO2, c.po2, 1e-12);
    EXPECT_NEAR(sim.CNS, c.cns, 1e-9);
    EXPECT_NEAR(sim.OTU, c.otu, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OxygenExposure,
    testing::Values(
        // (99 + 33 - 0.2) x 33 / 33 = 131.8 -> 131 cb, index 8: 0.67 and 0.54 a minute.
        OxygenCase{"nitrox32", 3, 32, 99, 60, 1.31, 10.67, 1.54},
        // Type 5: ((99 x 0.3048 + 10) x 33 + 4) x 0.1 = 132.98 -> 132 cb, index 8 of its own tables.
        OxygenCase{"nitrox32_type5", 5, 32, 99, 60, 1.32, 10.68, 1.56},
        // Half a minute at 127.5 ft: 160.3 -> 160 cb, index 11; 126.5 ft: 159 cb, index 10.
        OxygenCase{"at160", 3, 32, 127.5, 30, 1.60, 20, 1.335},
        OxygenCase{"at159", 3, 32, 126.5, 30, 1.59, 11.11, 1.32},
        // Air at 43 ft: 75.8 x 22 / 33 = 50.53 -> 50 cb, index 0: 0.14 and 0.09 over two minutes.
        OxygenCase{"at50", 3, 21, 43, 120, 0.50, 10.28, 1.18},
        // Air at 33 ft: 43 cb, below the table.
        OxygenCase{"below50", 3, 21, 33, 60, 0.43, 10, 1},
        // At the dive start depth the surface decay applies: OTU - 0.8 x 0.05555, CNS x 0.99631 twice (48 s).
        OxygenCase{"at_start_depth", 3, 32, 4, 48, 0.36, 10 * 0.99631 * 0.99631, 1 - 0.8 * 0.05555},
        // OTU never falls below 0; 23 s is no full 24 s.
        OxygenCase{"short_surface", 3, 21, 0, 23, 0.21, 10, 1 - 23 / 60.0 * 0.05555},
        OxygenCase{"otu_floor", 3, 21, 0, 3600, 0.21, 10 * std::pow(0.99631, 150), 0}),
    [](const testing::TestParamInfo<OxygenCase> &info) { return std::string(info.param.name); });

TEST(OxygenExposure, WithoutOxygenTrackingProcessSampleLeavesTheValues)
{
    ModelRun run(3);
    run.sim.CNS = 5;
    run.sim.OTU = 6;
    run.sim.PO2 = 0.7;
    run.Step(99, 60);
    EXPECT_EQ(run.sim.CNS, 5);
    EXPECT_EQ(run.sim.OTU, 6);
    EXPECT_EQ(run.sim.PO2, 0.7);
    run.sim.O2Percent = 32;
    run.Step(99, 60);
    EXPECT_NEAR(run.sim.CNS, 5.67, 1e-9);
}

TEST(TissuePercent, RoundsTheLoadAgainstTheMValue)
{
    ModelRun run(3);
    EXPECT_EQ(run.sim.TissuePercent(0, 59), 50);    // 59 / 118
    EXPECT_EQ(run.sim.TissuePercent(3, 25.25), 51); // 50.5 rounds away from zero
    EXPECT_EQ(run.sim.TissuePercent(3, 25.2), 50);
    EXPECT_EQ(run.sim.TissuePercent(3, 0), 0);
    EXPECT_EQ(run.sim.TissuePercent(3, -4), 0);
    EXPECT_EQ(run.sim.TissuePercent(9, 50), 0); // no such compartment
    EXPECT_EQ(run.sim.TissuePercent(-1, 50), 0);
    run.sim.MValue[3] = 0;
    EXPECT_EQ(run.sim.TissuePercent(3, 30), 0);
}

TEST(UpdateTissues, ZeroHalfTimeLeavesTheLoad)
{
    ModelRun run(3);
    run.sim.HalfTimeOn[0] = -2; // a negative half-time is taken as 0
    run.sim.Load[0] = 10;
    run.Step(99, 60);
    EXPECT_EQ(run.sim.HalfTimeOn[0], 0);
    EXPECT_EQ(run.sim.Load[0], 10);
}

} // namespace
