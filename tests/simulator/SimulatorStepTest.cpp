// The simulator's model step by step: surface and depth, the surface interval applied in arrears, the
// equivalent air depth, compartment updates, the no-decompression time, the simulated ascent, the safety
// stop, oxygen exposure and the repetitive reduction of the M-values. Expected figures are worked out
// from the model's formulas with its own constants (ln 2 = 0.69315).
#include "SimulatorModelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using sondrel::SimulatorSample;
using sondrel::TSimulator;
using sondrel::testing::ModelRun;
using sondrel::testing::Tolerance;
using Values = TSimulator::Values;

// Compares all nine compartments without stopping at the first difference, so one failed run shows
// which of them are off.
void ExpectValuesNear(const Values &actual, const Values &expected, double tolerance = Tolerance)
{
    for (int i = 0; i < TSimulator::Compartments; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "compartment " << i;
}

// ----- surface and depth

struct DepthStateCase {
    double depth;
    int surfaceTime; // after three steps of 30 s
};

void PrintTo(const DepthStateCase &c, std::ostream *os)
{
    *os << c.depth << " ft";
}

class SondrelModelDepthState : public ::testing::TestWithParam<DepthStateCase>
{
};

// The limit is exclusive: 0.9 ft still counts as surface and collects 3 x 30 = 90 s, while 1.0 ft
// is already a dive and leaves the counter at 0. Nothing is applied, because 90 s is below the
// surface end time of 300 s.
TEST_P(SondrelModelDepthState, OnlyDepthsShallowerThanOneFootCountAsSurface)
{
    const DepthStateCase &c = GetParam();
    ModelRun run;
    for (int n = 0; n < 3; ++n)
        run.Step(c.depth, 30);
    EXPECT_EQ(run.sim.SurfaceTime, c.surfaceTime);
    EXPECT_EQ(run.sim.SurfaceApplied, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, SondrelModelDepthState,
                         ::testing::Values(DepthStateCase{0.0, 90}, DepthStateCase{0.9, 90},
                                           DepthStateCase{1.0, 0}, DepthStateCase{1.1, 0}));

TEST(SondrelModelStep, AStepAtDepthClearsTheSurfaceCounters)
{
    ModelRun run;
    // Twelve steps make 360 s, past the end time of 300 s, so there is an ended dive for the next
    // step to clear.
    for (int n = 0; n < 12; ++n)
        run.Step(0, 30);
    ASSERT_EQ(run.sim.SurfaceTime, 360);
    ASSERT_EQ(run.sim.DiveEnded, 1);
    run.Step(1.0, 30);
    EXPECT_EQ(run.sim.SurfaceTime, 0);
    EXPECT_EQ(run.sim.SurfaceApplied, 0);
    EXPECT_EQ(run.sim.DiveEnded, 0);
}

TEST(SondrelModelStep, TheSurfaceBeforeItsEndTimeKeepsTheLastDecompressionStateAndChangesNothing)
{
    ModelRun run;
    run.sim.Load[0] = 200; // far over its M-value of 118
    // At 5 ft the load of 200 requires decompression, and the stop is the minimum of 8 ft. This is
    // the state that the surface steps have to keep.
    run.Step(5, 30);
    ASSERT_TRUE(run.sample.DecoRequired);
    ASSERT_EQ(run.sample.StopDepth, 8.0);
    const Values loads = run.sim.Load;
    // Set after the diving step, which would itself change them. Values other than 0 make both a
    // decay and a reset visible.
    run.sim.OTU = 10;
    run.sim.CNS = 50;
    for (int n = 0; n < 9; ++n) { // 270 s, below the surface end time
        run.Step(0, 30);
        EXPECT_TRUE(run.sample.DecoRequired);
        EXPECT_EQ(run.sample.StopDepth, 8.0);
        // The flag and the stop depth stay as the dive left them, but the no-decompression time
        // reads 200 at the surface.
        EXPECT_EQ(run.sample.NoDecoTime, 200.0);
    }
    EXPECT_EQ(run.sim.Load, loads);
    EXPECT_EQ(run.sim.OTU, 10);
    EXPECT_EQ(run.sim.CNS, 50);
}

// One sampling rate and how the surface time is handed to the compartments. The two applied
// figures are seconds added by their own step, not running totals.
struct SurfaceIntervalCase {
    int interval;
    int firstAppliedStep; // the step whose surface time first reaches 300 s
    int firstApplied;     // the surface time beyond the end time
    int secondApplied;    // the end time caught up, with the step's own interval
};

void PrintTo(const SurfaceIntervalCase &c, std::ostream *os)
{
    *os << c.interval << " s steps";
}

class SondrelModelSurfaceInterval : public ::testing::TestWithParam<SurfaceIntervalCase>
{
};

// Steps before 300 s apply nothing. The step that reaches 300 s applies only what lies beyond it,
// the next one catches up the 300 s together with its own interval, and later ones apply just
// their interval. With 45 s steps the seventh reaches 315 s and applies 15, the eighth applies 300
// + 45 = 345, and the total of 360 equals 8 x 45.
TEST_P(SondrelModelSurfaceInterval, IsAppliedInArrearsInThreeKindsOfStep)
{
    const SurfaceIntervalCase &c = GetParam();
    ModelRun run;
    for (int n = 1; n < c.firstAppliedStep; ++n) {
        run.Step(0, c.interval);
        EXPECT_EQ(run.sim.SurfaceApplied, 0) << "step " << n;
        EXPECT_EQ(run.sim.DiveEnded, 0) << "step " << n;
    }
    run.Step(0, c.interval);
    EXPECT_EQ(run.sim.DiveEnded, 1);
    EXPECT_EQ(run.sim.SurfaceApplied, c.firstApplied);
    EXPECT_EQ(run.sample.Interval, c.interval); // restored after the step
    run.Step(0, c.interval);
    EXPECT_EQ(run.sim.SurfaceApplied, c.firstApplied + c.secondApplied);
    run.Step(0, c.interval);
    EXPECT_EQ(run.sim.SurfaceApplied, c.firstApplied + c.secondApplied + c.interval);
    // Once the end time has been caught up, the applied time and the surface time run together.
    EXPECT_EQ(run.sim.SurfaceApplied, run.sim.SurfaceTime);
}

INSTANTIATE_TEST_SUITE_P(Intervals, SondrelModelSurfaceInterval,
                         ::testing::Values(SurfaceIntervalCase{30, 10, 0, 330},
                                           SurfaceIntervalCase{45, 7, 15, 345},
                                           SurfaceIntervalCase{300, 1, 0, 600}));

TEST(SondrelModelStep, TheAppliedSurfaceIntervalOffGassesAndLowersTheOxygenFigures)
{
    ModelRun run;
    run.sim.Load.fill(100);
    run.sim.OTU = 10;
    run.sim.CNS = 50;
    // The tenth step reaches exactly 300 s and so applies 0 s, which leaves loads and oxygen
    // figures unchanged.
    for (int n = 0; n < 10; ++n)
        run.Step(0, 30);
    ExpectValuesNear(run.sim.Load, Values{100, 100, 100, 100, 100, 100, 100, 100, 100});
    EXPECT_EQ(run.sim.OTU, 10);
    EXPECT_EQ(run.sim.CNS, 50);

    // 330 s at once: off-gassing half-times, times 1.3333 for the five fastest.
    run.Step(0, 30);
    // For compartment 0 the 5.5 min give 100 x e^(-0.69315 x 5.5 / (3.3 x 1.3333)) = 42.04.
    ExpectValuesNear(run.sim.Load, Values{42.04376184445236, 65.26178992549538, 80.6552644942254,
                                          89.84443976869798, 94.77678514312112, 95.34635688356215,
                                          96.87299696680807, 98.42408087800875, 99.20891133260598});
    // Oxygen recovers in whole units: 330 s hold five whole minutes for the OTU and thirteen whole
    // 24 s periods for the CNS. The remainders do not count.
    EXPECT_NEAR(run.sim.OTU, 10 - 5 * 0.05555, Tolerance);
    EXPECT_NEAR(run.sim.CNS, 50 * std::pow(0.99631, 13), Tolerance);
    EXPECT_NEAR(run.sim.PO2, 0.224, Tolerance); // (10 x 22 + 4) / 1000 at the surface on air

    // The end time is caught up by now, so this step applies its own 30 s only: compartment 0
    // falls from 42.04 to 38.86.
    run.Step(0, 30);
    ExpectValuesNear(run.sim.Load, Values{38.85908936076093, 62.77833560547941, 79.09422684935012,
                                          88.97400350649926, 94.3156953101266, 94.93419202045503,
                                          96.59361927548763, 98.28205292701594, 99.13730525237003});
}

// ----- equivalent air depth and compartments

struct EadCase {
    int o2Percent;
    double depth;
    double ead;
};

void PrintTo(const EadCase &c, std::ostream *os)
{
    *os << c.o2Percent << " % at " << c.depth << " ft";
}

class SondrelModelEquivalentAirDepth : public ::testing::TestWithParam<EadCase>
{
};

// From 23 % on, the nitrogen share is 1 - (O2 - 1) / 100, so 32 % counts as 0.69. Up to 22 % the
// depth is returned unchanged. The result is not held at zero: 32 % at the surface gives 0.69 x 33
// / 0.79 - 33, about -4.18 ft.
TEST_P(SondrelModelEquivalentAirDepth, CountsTheOxygenOneLessFromTwentyThreePercentOn)
{
    const EadCase &c = GetParam();
    ModelRun run(c.o2Percent);
    EXPECT_NEAR(run.sim.EquivalentAirDepth(c.depth), c.ead, Tolerance);
}

INSTANTIATE_TEST_SUITE_P(Gases, SondrelModelEquivalentAirDepth,
                         ::testing::Values(EadCase{0, 100, 100}, EadCase{21, 100, 100}, EadCase{22, 100, 100},
                                           // 0.78 x 133 / 0.79 - 33
                                           EadCase{23, 100, 98.31645569620252},
                                           // 0.69 x 133 / 0.79 - 33
                                           EadCase{32, 100, 83.1645569620253},
                                           EadCase{32, 0, 0.69 * 33 / 0.79 - 33}));

TEST(SondrelModelStep, ADivingStepLoadsTheCompartmentsAtTheEquivalentAirDepth)
{
    ModelRun nitrox(32);
    nitrox.Step(100, 60);
    Values expected{};
    // One minute from empty loads each compartment with 1 - e^(-0.69315 / h) of the equivalent
    // depth, 83.16 ft, and not of the real 100 ft.
    for (int i = 0; i < TSimulator::Compartments; ++i)
        expected[i] = 83.1645569620253 * (1 - std::exp(-0.69315 / sondrel::testing::OnGassingHalfTimes[i]));
    ExpectValuesNear(nitrox.sim.Load, expected);
    // ExchangeCoefficient keeps the fraction of the gradient exchanged in the last update, here
    // about 0.242 for the fastest compartment.
    EXPECT_NEAR(nitrox.sim.ExchangeCoefficient[0], 1 - std::exp(-0.69315 / 2.5), Tolerance);
}

// Depth and ambient value are separate inputs, because the depth selects the half-time in the
// third case while the load moves towards the ambient value.
struct CompartmentCase {
    const char *what;
    double startLoad;
    double depth;
    double ambient;
    Values loads; // after 60 s
};

void PrintTo(const CompartmentCase &c, std::ostream *os)
{
    *os << c.what;
}

class SondrelModelCompartments : public ::testing::TestWithParam<CompartmentCase>
{
};

// Calls UpdateCompartments directly so that depth and ambient value can differ. For compartment 0,
// going from 150 towards 100 uses 3.3 x 1.3333 and leaves 100 + 50 x 0.8542 = 142.71. At depth 100
// with load 50 and ambient 40 it uses 2.5 x 1.3333 and leaves 40 + 10 x 0.8122 = 48.12.
TEST_P(SondrelModelCompartments, ChooseTheHalfTimeByDepthAndAmbientValue)
{
    const CompartmentCase &c = GetParam();
    ModelRun run;
    run.sim.Load.fill(c.startLoad);
    run.sample.Depth = c.depth;
    run.sample.Interval = 60;
    run.sim.UpdateCompartments(run.sample, c.ambient);
    ExpectValuesNear(run.sim.Load, c.loads);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SondrelModelCompartments,
    ::testing::Values(
        // On-gassing half-times: 100 (1 - e^(-0.69315 / h)).
        CompartmentCase{"on-gassing from empty",
                        0,
                        100,
                        100,
                        {24.214257143871887, 12.9449927596763, 6.69672715262144, 3.40638072451237,
                         1.7179470729840496, 0.8626947476299662, 0.5759599542462968, 0.28839583791979706,
                         0.14430203434547817}},
        // Not deeper than the load: off-gassing half-times times the off-gassing factor.
        CompartmentCase{"off-gassing at depth",
                        150,
                        100,
                        100,
                        {142.71221633129392, 146.26703163248862, 148.0832855136853, 149.0358671519768,
                         149.51468259933046, 149.568652626185, 149.71202002287686, 149.8558020810401,
                         149.92784898282727}},
        // Deeper than the load but the ambient value below it: on-gassing half-times times the factor.
        CompartmentCase{"depth above the load, ambient below",
                        50,
                        100,
                        40,
                        {48.122474866408105, 49.01247738771538, 49.49340686356346, 49.74341155015196,
                         49.87087207401249, 49.913730525237, 49.94240400457537, 49.97116041620802,
                         49.98556979656545}}));

// ----- no-decompression time and the simulated ascent

TEST(SondrelModelStep, ASquareDiveOnAirGivesTheNoDecompressionTimeOfItsLeadingCompartment)
{
    ModelRun run;
    for (int n = 0; n < 4; ++n)
        run.Step(100, 30);
    // After 2 min at 100 ft: h ln(100 / (100 - M)) / 0.69315 - 2, smallest for compartments 2 and 3.
    EXPECT_FALSE(run.sample.DecoRequired);
    EXPECT_EQ(run.sample.StopDepth, 0);
    // Counting from 0, compartments 1 and 2 lead together: 5 x ln(100 / 9) and 10 x ln(100 / 30)
    // are equal, and both give 17.3696 min from empty, less the 2 min already dived. Compartment 0
    // sets no limit, because its M-value of 118 lies above 100. The tolerance is wider here
    // because the loads come from four separate steps.
    EXPECT_NEAR(run.sample.NoDecoTime, 15.369585289272681, 1e-7);
    EXPECT_EQ(run.sim.MaxDepth, 100);
    // PO2 0.89456 bar: 0.28 % CNS and 0.28 OTU per minute, for 2 minutes.
    EXPECT_NEAR(run.sim.PO2, 0.89456, Tolerance);
    EXPECT_NEAR(run.sim.CNS, 0.56, Tolerance);
    EXPECT_NEAR(run.sim.OTU, 0.56, Tolerance);
}

struct NoDecoCase {
    const char *what;
    Values loads;
    double ambient;
    double time;
    bool deco;
};

void PrintTo(const NoDecoCase &c, std::ostream *os)
{
    *os << c.what;
}

class SondrelModelNoDecoTime : public ::testing::TestWithParam<NoDecoCase>
{
};

TEST_P(SondrelModelNoDecoTime, FollowsTheCompartmentNearestItsLimit)
{
    const NoDecoCase &c = GetParam();
    ModelRun run;
    run.sim.Load = c.loads;
    // The sample starts with a stop depth and with the opposite of the expected flag, so the test
    // proves that both are written in either direction and not merely left alone.
    run.sample.StopDepth = 30;
    run.sample.DecoRequired = !c.deco;
    run.sim.CalcNoDecoTime(run.sample, c.ambient);
    EXPECT_NEAR(run.sample.NoDecoTime, c.time, Tolerance);
    EXPECT_EQ(run.sample.DecoRequired, c.deco);
    EXPECT_EQ(run.sample.StopDepth, 0);
}

// A load equal to its M-value already needs decompression when the ambient value is higher, as 50
// in compartment 3 shows. An ambient value no higher than the smallest M-value, 19, can never
// bring a compartment over its limit, so the time is 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, SondrelModelNoDecoTime,
    ::testing::Values(NoDecoCase{"one load over its M-value", {0, 0, 0, 0, 0, 0, 0, 0, 19.5}, 100, 0, true},
                      NoDecoCase{"a load at its M-value, deeper", {0, 0, 0, 50, 0, 0, 0, 0, 0}, 100, 0, true},
                      NoDecoCase{"ambient at the smallest M-value", {}, 19, 200, false},
                      NoDecoCase{"ambient below every M-value", {}, 10, 200, false},
                      // h ln(100 / (100 - M)) / 0.69315 from empty compartments.
                      NoDecoCase{"from empty at 100 ft", {}, 100, 17.369585289272681, false}));

// One simulated ascent. While decompression is required, the sample's NoDecoTime carries the
// ascent time in minutes, and that is what the time field is compared with.
struct AscentCase {
    const char *what;
    double depth;
    Values loads;
    double time;
    double stop;
};

void PrintTo(const AscentCase &c, std::ostream *os)
{
    *os << c.what;
}

class SondrelModelAscent : public ::testing::TestWithParam<AscentCase>
{
};

// The ceiling is the largest excess over an M-value times 0.76, and not less than 8 ft. Each
// simulated step lasts 0.8 min and rises by at most 26.23 ft, so a held stop of 113 steps takes
// 113 x 0.8 = 90.4 min. An ascent that does not finish is reported as 200.
TEST_P(SondrelModelAscent, GivesTheAscentTimeAndDeepestStopOnCopiesOfTheLoads)
{
    const AscentCase &c = GetParam();
    ModelRun run;
    run.sim.Load = c.loads;
    run.sample.Depth = c.depth;
    run.sim.SimulateAscent(run.sample);
    EXPECT_NEAR(run.sample.NoDecoTime, c.time, 1e-9);
    EXPECT_NEAR(run.sample.StopDepth, c.stop, 1e-9);
    // The simulated ascent off-gasses far into the future, so the real loads must come out exactly
    // as they went in.
    EXPECT_EQ(run.sim.Load, c.loads);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SondrelModelAscent,
    ::testing::Values(
        AscentCase{"shallower than 8 ft", 7.9, {200, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 8.0},
        // 30 -> 3.77 held at the floor 8.0 (excess 2 x 0.76 is below it) -> 0: two steps.
        AscentCase{"a ceiling below the minimum stop", 30, {120, 0, 0, 0, 0, 0, 0, 0, 0}, 1.6, 8.0},
        // The first ceiling (80 - 35) x 0.76 = 34.2 ft holds the diver for 113 steps of 0.8 min.
        AscentCase{"a held stop", 30, {0, 0, 0, 0, 80, 0, 0, 0, 0}, 90.4, 34.2},
        // (300 - 19) x 0.76 = 213.56 ft; the slow compartments cannot clear within 200 min.
        AscentCase{"an ascent that cannot finish",
                   100,
                   {300, 300, 300, 300, 300, 300, 300, 300, 300},
                   200,
                   213.56}));

TEST(SondrelModelStep, AStepWithDecompressionRequiredLeavesTheModelsLoadsToTheCompartmentUpdate)
{
    // Both models start with the same loads. One takes a full step including the simulated ascent,
    // the other only the compartment update, so any difference in the loads would come from the
    // ascent.
    ModelRun stepped;
    ModelRun updatedOnly;
    stepped.sim.Load.fill(150);
    updatedOnly.sim.Load.fill(150);
    stepped.Step(100, 30);
    ASSERT_TRUE(stepped.sample.DecoRequired);
    EXPECT_GT(stepped.sample.NoDecoTime, 0);
    EXPECT_GT(stepped.sample.StopDepth, 8.0);

    updatedOnly.sample.Depth = 100;
    updatedOnly.sample.Interval = 30;
    // On air the equivalent depth equals the depth, so 100 is the ambient value that the full step
    // uses as well.
    updatedOnly.sim.UpdateCompartments(updatedOnly.sample, 100);
    // Compared exactly, since both models run the same arithmetic on the same numbers.
    EXPECT_EQ(stepped.sim.Load, updatedOnly.sim.Load);
}

TEST(SondrelModelStep, DecompressionShallowerThanEightFeetGivesNoAscentTimeAndTheMinimumStop)
{
    ModelRun run;
    // Only compartment 0 is overloaded, 200 against 118. That is enough, because one compartment
    // over its limit requires decompression.
    run.sim.Load[0] = 200;
    run.Step(5, 30);
    EXPECT_TRUE(run.sample.DecoRequired);
    EXPECT_EQ(run.sample.NoDecoTime, 0);
    EXPECT_EQ(run.sample.StopDepth, 8.0);
}

// ----- ascent rate and safety stop

struct AscentRateCase {
    int interval;
    double previousDepth;
    double depth;
    int ascentRate;
};

void PrintTo(const AscentRateCase &c, std::ostream *os)
{
    *os << c.previousDepth << " -> " << c.depth << " ft in " << c.interval << " s";
}

class SondrelModelAscentRate : public ::testing::TestWithParam<AscentRateCase>
{
};

// The rate in ft/min is the climb times the whole number of steps in a minute, cut towards zero;
// positive means ascent. With 20 s steps a climb of 0.9 ft gives 0.9 x 3 = 2.7 and so 2. With
// steps above 60 s the count is 0 and so is the rate.
TEST_P(SondrelModelAscentRate, MultipliesByWholeStepsPerMinuteAndTruncates)
{
    const AscentRateCase &c = GetParam();
    ModelRun run;
    run.sim.PrevDepth = c.previousDepth;
    // The 7 marks an untouched rate: a step without an interval has to keep both this value and
    // the previous depth.
    run.sim.AscentRate = 7;
    run.Step(c.depth, c.interval);
    EXPECT_EQ(run.sim.AscentRate, c.ascentRate);
    EXPECT_EQ(run.sim.PrevDepth, c.interval == 0 ? c.previousDepth : c.depth);
}

INSTANTIATE_TEST_SUITE_P(Steps, SondrelModelAscentRate,
                         ::testing::Values(AscentRateCase{30, 100, 60, 80},  // 40 x 2
                                           AscentRateCase{45, 100, 60, 40},  // 40 x (60 div 45 = 1)
                                           AscentRateCase{90, 100, 60, 0},   // 60 div 90 = 0
                                           AscentRateCase{20, 10, 9.1, 2},   // 0.9 x 3 = 2.7
                                           AscentRateCase{30, 10, 10.4, 0},  // -0.8 towards zero
                                           AscentRateCase{30, 60, 100, -80}, // descent
                                           AscentRateCase{0, 60, 100, 7}));  // no interval: kept

// The first step to 100 ft owes 180 s. A climb above the allowed rate then adds time for the
// excess only. All depths after it lie deeper than the 19.685 ft band, so no countdown mixes into
// the figures.
TEST(SondrelModelStep, ADeepDiveOwesASafetyStopThatAFastAscentLengthens)
{
    // Each climb is charged in its own step, at its own rate: a level step after a fast climb, or a slow
    // climb after a fast one, adds nothing.
    struct Case {
        const char *what;
        std::vector<double> depths; // ft, one per 30 s step after 100 ft
        double remaining;
    };
    // At 39.3701 ft/min a 30 s step may climb 19.685 ft. A climb of 40 ft exceeds that by 20.315
    // ft and costs about 46.4 s; a climb of 20 ft exceeds it by 0.315 ft and costs about 0.7 s.
    const double charge40 = (40 - 30 * 39.3701 / 60) * 60 * 1.5 / 39.3701; // 80 ft/min
    const double charge20 = (20 - 30 * 39.3701 / 60) * 60 * 1.5 / 39.3701; // 40 ft/min
    const Case cases[] = {
        {"two fast climbs", {60, 40}, 180 + charge40 + charge20},
        {"a fast climb, then level", {60, 60}, 180 + charge40},
        {"a fast climb, then a slow one", {60, 50}, 180 + charge40},
        {"a slow climb, then a fast one", {90, 50}, 180 + charge40},
        {"descents only", {110, 120}, 180},
    };
    for (const Case &c : cases) {
        ModelRun run;
        run.Step(100, 30);
        EXPECT_EQ(run.sim.SafetyStopRemaining, 180);
        for (double depth : c.depths)
            run.Step(depth, 30);
        EXPECT_NEAR(run.sim.SafetyStopRemaining, c.remaining, Tolerance) << c.what;
    }
}

// A reused model gives what a fresh one gives: the second run's steps equal a fresh object's, whatever the
// first run left behind (its last depth, its ascent rate, its safety stop).
TEST(SondrelModelStep, ARunOnAReusedModelEqualsARunOnAFreshOne)
{
    struct Case {
        const char *what;
        std::vector<double> first; // ft, 30 s steps
        std::vector<double> second;
    };
    // Ends at 1.1 ft, just deeper than the surface limit. None of the first runs reaches the
    // surface either, so no surface interval is involved in the comparison.
    const std::vector<double> square{30, 60, 100, 100, 100, 100, 80, 60, 40, 20, 15, 15, 15, 10, 1.1};
    const Case cases[] = {
        {"a dive ending deep, then a square dive", {30, 60, 100, 130, 130}, square},
        {"a fast ascent, then the same dive", {100, 100, 20, 1.1}, {100, 100, 20, 1.1}},
        {"a deco dive, then a shallow one",
         {60, 130, 130, 130, 130, 130, 130, 130, 130, 130, 100},
         {20, 20, 15}},
    };
    for (const Case &c : cases) {
        ModelRun reused;
        for (double depth : c.first)
            reused.Step(depth, 30);
        // The run's set-up again, on the same object.
        reused.sim.SimInit(5);
        // These assignments follow ModelRun's constructor. PrevMaxDepth has to come after
        // InitTissues, which sets it to 131.2.
        reused.sim.CNS = 0;
        reused.sim.OTU = 0;
        reused.sim.InitTissues(reused.sample);
        reused.sim.PrevMaxDepth = 0;
        reused.sim.RGBMFactor = 1.0;
        ModelRun fresh;
        for (size_t n = 0; n < c.second.size(); ++n) {
            reused.Step(c.second[n], 30);
            fresh.Step(c.second[n], 30);
            const std::string where = std::string(c.what) + ", step " + std::to_string(n);
            // Exact and fatal: the two models must agree bit for bit after each step, and the
            // message names the first step where they part.
            ASSERT_EQ(reused.sim.AscentRate, fresh.sim.AscentRate) << where;
            ASSERT_EQ(reused.sim.PrevDepth, fresh.sim.PrevDepth) << where;
            ASSERT_EQ(reused.sim.SafetyStopRemaining, fresh.sim.SafetyStopRemaining) << where;
            ASSERT_EQ(reused.sim.Load, fresh.sim.Load) << where;
            ASSERT_EQ(reused.sim.MValue, fresh.sim.MValue) << where;
            ASSERT_EQ(reused.sim.PO2, fresh.sim.PO2) << where;
            ASSERT_EQ(reused.sample.DecoRequired, fresh.sample.DecoRequired) << where;
            ASSERT_EQ(reused.sample.NoDecoTime, fresh.sample.NoDecoTime) << where;
            ASSERT_EQ(reused.sample.StopDepth, fresh.sample.StopDepth) << where;
        }
    }
}

// A depth that is not a number would poison every later step: the step is skipped, and the dive goes on
// as the same dive without it.
TEST(SondrelModelStep, ADepthThatIsNotFiniteIsSkipped)
{
    const std::vector<double> dive{30, 60, 100, 100, 100, 100, 100, 100, 100, 100, 80, 40, 20, 15, 1.1};
    // Not a number fails every comparison, while the infinities pass a plain greater or less test,
    // so the three values take different ways through a range check.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        // With 32 % oxygen the depth also passes through the equivalent air depth conversion
        // instead of being used as it is.
        ModelRun with(32);
        ModelRun without(32);
        for (size_t n = 0; n < dive.size(); ++n) {
            // By now the dive has been at 100 ft for three steps, so the loads are not empty and
            // the maximum depth must still read 100 after an infinite sample.
            if (n == 5) {
                const SimulatorSample before = with.sample;
                const Values loads = with.sim.Load;
                with.Step(bad, 30);
                EXPECT_EQ(with.sim.Load, loads) << bad;
                EXPECT_EQ(with.sample.NoDecoTime, before.NoDecoTime) << bad;
                EXPECT_EQ(with.sim.MaxDepth, 100) << bad;
            }
            // Both models take the regular step. The bad sample is extra in one of them, so
            // skipping it has to leave the two dives identical from here on.
            with.Step(dive[n], 30);
            without.Step(dive[n], 30);
            ASSERT_EQ(with.sim.Load, without.sim.Load) << bad << ", step " << n;
            ASSERT_EQ(with.sample.NoDecoTime, without.sample.NoDecoTime) << bad << ", step " << n;
            ASSERT_EQ(with.sim.AscentRate, without.sim.AscentRate) << bad << ", step " << n;
            ASSERT_EQ(with.sim.CNS, without.sim.CNS) << bad << ", step " << n;
            if (dive[n] == 100) { // a finite limit, not the 200 of a poisoned model
                ASSERT_LT(with.sample.NoDecoTime, 200) << bad << ", step " << n;
            }
        }
    }
}

// One 30 s step at a constant depth with a stop still owed. Times are in seconds.
struct CountdownCase {
    const char *what;
    double remaining;
    double depth;
    bool deco;
    double remainingAfter;
    double bandTime;
};

void PrintTo(const CountdownCase &c, std::ostream *os)
{
    *os << c.what;
}

class SondrelModelSafetyStop : public ::testing::TestWithParam<CountdownCase>
{
};

// In the band, 30 s are taken off what is owed, and 10 s end at 0 instead of -20. Under
// decompression the time in the band is still counted, but nothing is taken off. Outside the band
// neither value changes.
TEST_P(SondrelModelSafetyStop, CountsDownInTheBandWithoutDecompression)
{
    const CountdownCase &c = GetParam();
    ModelRun run;
    if (c.deco)
        run.sim.Load[0] = 200;
    // Starting from the same depth means no climb, so the step cannot charge extra stop time.
    run.sim.PrevDepth = c.depth;
    run.sim.SafetyStopRemaining = c.remaining;
    run.Step(c.depth, 30);
    ASSERT_EQ(run.sample.DecoRequired, c.deco);
    EXPECT_EQ(run.sim.SafetyStopRemaining, c.remainingAfter);
    EXPECT_EQ(run.sim.SafetyStopBandTime, c.bandTime);
}

INSTANTIATE_TEST_SUITE_P(Cases, SondrelModelSafetyStop,
                         ::testing::Values(CountdownCase{"in the band", 180, 15, false, 150, 30},
                                           CountdownCase{"never below 0", 10, 15, false, 0, 30},
                                           CountdownCase{"at the band's top", 100, 19.685, false, 70, 30},
                                           CountdownCase{"under decompression", 180, 15, true, 180, 30},
                                           CountdownCase{"below the band", 100, 25, false, 100, 0},
                                           CountdownCase{"above the band", 100, 7.5, false, 100, 0}));

// ----- oxygen

struct OxygenBandCase {
    double po2;
    double cnsRate;
    double otuRate;
};

void PrintTo(const OxygenBandCase &c, std::ostream *os)
{
    *os << c.po2 << " bar";
}

class SondrelModelOxygenBands : public ::testing::TestWithParam<OxygenBandCase>
{
};

TEST_P(SondrelModelOxygenBands, IncludeTheirLowerBoundAndExcludeTheirUpperBound)
{
    const OxygenBandCase &c = GetParam();
    // No rate is negative, so -1 proves that both outputs are written even where the rate is 0.
    double cns = -1;
    double otu = -1;
    TSimulator::OxygenRates(c.po2, cns, otu);
    EXPECT_EQ(cns, c.cnsRate);
    EXPECT_EQ(otu, c.otuRate);
}

// The pairs around 0.6 and 1.6 bar show that a bound belongs to the band above it. The last band
// has no upper end: 2.4 bar gets the rates of 1.6.
INSTANTIATE_TEST_SUITE_P(Bands, SondrelModelOxygenBands,
                         ::testing::Values(OxygenBandCase{0.2, 0, 0}, OxygenBandCase{0.4999, 0, 0},
                                           OxygenBandCase{0.5, 0.14, 0.09},
                                           OxygenBandCase{0.5999, 0.14, 0.09},
                                           OxygenBandCase{0.6, 0.18, 0.16}, OxygenBandCase{1.0, 0.42, 0.39},
                                           OxygenBandCase{1.45, 0.83, 0.59}, OxygenBandCase{1.5, 2.22, 0.64},
                                           OxygenBandCase{1.5999, 2.22, 0.64},
                                           OxygenBandCase{1.6, 20.0, 0.67}, OxygenBandCase{2.4, 20.0, 0.67}));

struct ExposureCase {
    const char *what;
    int seconds;
    double depth;
    double cns;
    double otu;
};

void PrintTo(const ExposureCase &c, std::ostream *os)
{
    *os << c.what;
}

class SondrelModelOxygenExposure : public ::testing::TestWithParam<ExposureCase>
{
};

// At depth the time counts in fractions: 90 s are 1.5 x 0.28 = 0.42. At the surface only whole
// units count: the CNS is multiplied by 0.99631 per 24 s and the OTU loses 0.05555 per minute. So
// 20 s change nothing, and 60 s contain two 24 s periods and one minute.
TEST_P(SondrelModelOxygenExposure, GrowsAtDepthAndFallsInWholeUnitsAtTheSurface)
{
    const ExposureCase &c = GetParam();
    ModelRun run(21);
    run.sim.CNS = 50;
    run.sim.OTU = 10;
    run.sim.UpdateOxygenExposure(c.seconds, c.depth);
    EXPECT_NEAR(run.sim.CNS, c.cns, Tolerance);
    EXPECT_NEAR(run.sim.OTU, c.otu, Tolerance);
    // The pressure follows from the depth in metres plus 10. At 100 ft that is (30.48 + 10) x 22 +
    // 4 = 894.56, or 0.89456 bar.
    EXPECT_NEAR(run.sim.PO2, ((c.depth * 0.3048 + 10) * 22 + 4) * 0.001, Tolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, SondrelModelOxygenExposure,
                         ::testing::Values(
                             // 100 ft on air: 0.89456 bar, 0.28 and 0.28 per minute.
                             ExposureCase{"30 s at 100 ft", 30, 100, 50.14, 10.14},
                             ExposureCase{"90 s at 100 ft", 90, 100, 50.42, 10.42},
                             // 30 s: no whole minute, one whole 24 s.
                             ExposureCase{"30 s at the surface", 30, 0, 50 * 0.99631, 10},
                             // 330 s: five whole minutes, thirteen whole 24 s.
                             ExposureCase{"330 s at the surface", 330, 0, 47.653890893428944, 9.72225},
                             ExposureCase{"20 s at the surface", 20, 0, 50, 10},
                             // Not deeper than the dive-start depth counts as the surface.
                             ExposureCase{"60 s at 1.0 ft", 60, 1.0, 50 * 0.99631 * 0.99631, 10 - 0.05555}));

TEST(SondrelModelStep, OtuNeverFallsBelowZero)
{
    ModelRun run;
    run.sim.OTU = 0.1;
    // Five whole minutes would take off 0.27775, more than the 0.1 there is.
    run.sim.UpdateOxygenExposure(330, 0);
    EXPECT_EQ(run.sim.OTU, 0);
}

TEST(SondrelModelStep, NoOxygenPercentSwitchesTheOxygenExposureOff)
{
    ModelRun run(0);
    // Values the model would not reach by itself, so any write to them shows.
    run.sim.CNS = 5;
    run.sim.OTU = 7;
    run.sim.PO2 = 0.3;
    for (int n = 0; n < 4; ++n)
        run.Step(100, 30);
    for (int n = 0; n < 14; ++n)
        run.Step(0, 30);
    // Proves that the surface interval was really applied. Without this, the unchanged figures
    // could just mean that the model was still waiting for its end time.
    ASSERT_EQ(run.sim.SurfaceApplied, 420);
    EXPECT_EQ(run.sim.CNS, 5);
    EXPECT_EQ(run.sim.OTU, 7);
    EXPECT_EQ(run.sim.PO2, 0.3);
}

// ----- repetitive factors

struct RepetitiveCase {
    const char *what;
    int surfaceTime;
    double safetyStopRemaining;
    double bandTime;
    double previousMaxDepth;
    double previousFactor;
    double rgbm;
    double factor;
    Values mValues; // row 0 once reduced
};

void PrintTo(const RepetitiveCase &c, std::ostream *os)
{
    *os << c.what;
}

class SondrelModelRepetitive : public ::testing::TestWithParam<RepetitiveCase>
{
};

// The expected M-values fit 1 - (1 - C) x (120 - h) / 119 for on-gassing half-time h. With C =
// 0.76837, compartment 0 gets 1 - 0.23163 x 117.5 / 119 = 0.7713, and 118 x 0.7713 = 91.01. The
// reduction fades out at 120 min, so compartments 6 to 8 keep their values.
TEST_P(SondrelModelRepetitive, ReduceTheMValuesOfTheFasterCompartments)
{
    const RepetitiveCase &c = GetParam();
    ModelRun run(21, 0, 0, c.rgbm);
    run.sim.MaxDepth = 100;
    run.sim.SurfaceTime = c.surfaceTime;
    run.sim.SafetyStopRemaining = c.safetyStopRemaining;
    run.sim.SafetyStopBandTime = c.bandTime;
    run.sim.PrevMaxDepth = c.previousMaxDepth;
    run.sim.PrevRepFactor = c.previousFactor;
    run.sim.RepetitiveFactors();
    EXPECT_NEAR(run.sim.RepFactor, c.factor, Tolerance);
    ExpectValuesNear(run.sim.MValue, c.mValues);
    for (int i = 0; i < TSimulator::Compartments; ++i)
        EXPECT_NEAR(run.sim.MValueFactor[i], c.mValues[i] / sondrel::testing::Row0MValues[i], Tolerance);
    // A previous factor of 0 stands for none computed yet and is replaced by 1.0, so it reduces
    // nothing. A real one, such as 0.9, is kept.
    EXPECT_EQ(run.sim.PrevRepFactor, c.previousFactor == 0 ? 1.0 : c.previousFactor);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SondrelModelRepetitive,
    ::testing::Values(
        // One hour past the threshold after a 100 ft dive: A 0.76916, B 0.61932, F 0.98658, C 0.76837.
        RepetitiveCase{"one hour, whole reduction",
                       3900,
                       0,
                       0,
                       0,
                       0,
                       1.0,
                       0.9865849799927897,
                       {91.01225807899738, 70.63024023055951, 55.01221689205047, 40.267673306526284,
                        29.549897051654714, 23.975676047757467, 20.5, 19, 19}},
        // The RGBM factor 0.5 halves the reduction: C = 1 - (1 - 0.76837) x 0.5.
        RepetitiveCase{"one hour, RGBM factor 0.5",
                       3900,
                       0,
                       0,
                       0,
                       0,
                       0.5,
                       0.9865849799927897,
                       {104.50612903949869, 80.81512011527975, 62.50610844602524, 45.13383665326314,
                        32.274948525827355, 24.987838023878734, 20.5, 19, 19}},
        // Two hours, a safety stop owed 4 min beyond its 3, a previous dive of 131.2 ft, P = 0.9.
        RepetitiveCase{"two hours after a missed safety stop",
                       7500,
                       480,
                       60,
                       131.2,
                       0.9,
                       1.0,
                       0.876897493404137,
                       {111.89606722929929, 86.39288449726772, 66.61014912842441, 47.798798135340526,
                        33.76732695579069, 25.54215001215083, 20.5, 19, 19}}));

TEST(SondrelModelStep, RepetitiveFactorsWaitForTheThresholdAndEndAfterOneHundredHours)
{
    ModelRun run;
    run.sim.MaxDepth = 100;
    // Exactly at the threshold is still too early: the M-values stay at row 0 and no factor is
    // computed. At 100 hours the factor is back at 1.0.
    run.sim.SurfaceTime = 300;
    run.sim.RepetitiveFactors();
    EXPECT_EQ(run.sim.MValue, sondrel::testing::Row0MValues);
    EXPECT_EQ(run.sim.RepFactor, 0);

    run.sim.SurfaceTime = 100 * 3600;
    run.sim.RepetitiveFactors();
    EXPECT_EQ(run.sim.RepFactor, 1.0);
}

TEST(SondrelModelStep, TheSurfaceIntervalReducesTheMValuesOfItsStartOnce)
{
    ModelRun run;
    run.sim.MaxDepth = 100;
    run.sim.SurfaceTime = 3900;
    run.sim.RepetitiveFactors();
    const Values once = run.sim.MValue;
    // The M-values are set from those at the start of the interval and not multiplied again.
    // Applying the factor twice would leave compartment 0 at about 70.2 instead of 91.01.
    run.sim.RepetitiveFactors(); // the same factors stand for the same interval
    EXPECT_EQ(run.sim.MValue, once);
    EXPECT_NEAR(run.sim.MValue[0], 91.01225807899738, Tolerance);
    EXPECT_EQ(run.sim.MValue[8], 19);

    // Through the steps: each 30 s surface step sets the start's M-values times the factors so far.
    ModelRun steps;
    steps.Step(100, 30);
    // Thirteen steps make 390 s, so the last ones lie past the 300 s threshold and the factors
    // have been computed more than once.
    for (int n = 0; n < 13; ++n)
        steps.Step(0, 30);
    EXPECT_LT(steps.sim.MValueFactor[0], 1);
    for (int i = 0; i < TSimulator::Compartments; ++i)
        EXPECT_NEAR(steps.sim.MValue[i], sondrel::testing::Row0MValues[i] * steps.sim.MValueFactor[i],
                    Tolerance)
            << "compartment " << i;
}

// A 30 m dive and an hour at the surface: in samples of any rate the M-values end where the caller's one
// step leaves them, and the next dive begins without decompression.
struct SurfaceSamplesCase {
    int interval; // s per surface sample
};

void PrintTo(const SurfaceSamplesCase &c, std::ostream *os)
{
    *os << c.interval << " s samples";
}

class SondrelModelSurfaceSamples : public ::testing::TestWithParam<SurfaceSamplesCase>
{
};

TEST_P(SondrelModelSurfaceSamples, GiveTheMValuesOfOneStepAndASaneNextDive)
{
    const auto dive = [](ModelRun &run) {
        // Fifty steps of 30 s make 1500 s.
        for (int n = 0; n < 50; ++n) // 25 min at 30 m
            run.Step(98.4, 30);
        // Up at 30 ft/min, within the model's rate, so that no step charges the safety stop.
        for (double depth = 83.4; depth > 1.1; depth -= 15)
            run.Step(depth, 30);
        run.Step(1.1, 30);
    };
    ModelRun oneStep;
    ModelRun samples;
    dive(oneStep);
    dive(samples);
    oneStep.Step(0, 3600);
    // The interval has to divide 3600 evenly, or the samples would run past the hour and the
    // surface time asserted below would not match.
    for (int t = 0; t < 3600; t += GetParam().interval)
        samples.Step(0, GetParam().interval);
    ASSERT_EQ(samples.sim.SurfaceTime, 3600);
    for (int i = 0; i < TSimulator::Compartments; ++i) {
        EXPECT_NEAR(samples.sim.MValue[i], oneStep.sim.MValue[i], 1e-9) << "compartment " << i;
        // The lower bound catches a reduction that compounds from sample to sample even if both
        // models had it.
        EXPECT_GT(samples.sim.MValue[i], 0.5 * sondrel::testing::Row0MValues[i]) << "compartment " << i;
    }
    // Repeats the first depth for both models: after an hour at the surface the dive has to start
    // with more than 5 min left and no compartment at 150 % or more.
    for (ModelRun *run : {&oneStep, &samples}) {
        run->Step(98.4, 30);
        EXPECT_FALSE(run->sample.DecoRequired);
        EXPECT_GT(run->sample.NoDecoTime, 5);
        for (int i = 0; i < TSimulator::Compartments; ++i)
            EXPECT_LT(run->sim.TissuePercent(static_cast<short>(i), run->sim.Load[i]), 150)
                << "compartment " << i;
    }
}

// The rates lie on both sides of the 300 s end time: 600 s passes it within the first sample, the
// others only after several.
INSTANTIATE_TEST_SUITE_P(Rates, SondrelModelSurfaceSamples,
                         ::testing::Values(SurfaceSamplesCase{20}, SurfaceSamplesCase{30},
                                           SurfaceSamplesCase{60}, SurfaceSamplesCase{600}));

} // namespace
