// The simulator's model before its first step: the constants of model type 5, the reset with its M-value
// rows and what it carries from one run to the next, and the tissue percentages.
#include "SimulatorModelFixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{

using sondrel::SimulatorSample;
using sondrel::TSimulator;
using sondrel::testing::ModelRun;
using Values = TSimulator::Values;

// The constants are compared exactly, without a tolerance, because the model must hold these very
// literals. Ln2 is the rounded 0.69315 and not std::log(2); the expected figures of the step tests
// are worked out with it.
TEST(SondrelModelSetup, SimInitSetsTheConstantsOfModelTypeFive)
{
    TSimulator sim;
    sim.SimInit(5);
    EXPECT_EQ(sim.ModelType, 5);
    EXPECT_EQ(sim.AscentStep, 26.23);
    EXPECT_EQ(sim.AscentStepTime, 0.8);
    EXPECT_EQ(sim.CeilingFactor, 0.76);
    EXPECT_EQ(sim.DiveStartDepth, 1.0);
    EXPECT_EQ(sim.Ln2, 0.69315);
    EXPECT_EQ(sim.MinStopDepth, 8.0);
    EXPECT_EQ(sim.NoDecoCap, 199);
    EXPECT_EQ(sim.SurfaceEndTime, 300);
    EXPECT_EQ(sim.MaxAscentRate, 39.3701);
    EXPECT_EQ(sim.RepetitiveThreshold, 300);
    // The band is kept as a centre and a half width: 13.8425 - 5.8425 = 8.0 ft and 13.8425 +
    // 5.8425 = 19.685 ft.
    EXPECT_EQ(sim.SafetyStopCentre, 13.8425);
    EXPECT_EQ(sim.SafetyStopHalfWidth, 5.8425);
    // The band runs from 8.0 ft to 19.685 ft, both ends included.
    EXPECT_TRUE(sim.InSafetyStopBand(8.0));
    EXPECT_TRUE(sim.InSafetyStopBand(19.685));
    EXPECT_FALSE(sim.InSafetyStopBand(7.99));
    EXPECT_FALSE(sim.InSafetyStopBand(19.69));
}

struct ModeRowCase {
    int personalMode;
    int altitudeMode;
    Values mValues;
};

// GoogleTest finds this function through the type's namespace and uses it to name the parameter in
// its output, so it has to stay in the same namespace as the struct.
void PrintTo(const ModeRowCase &c, std::ostream *os)
{
    *os << "personal " << c.personalMode << ", altitude " << c.altitudeMode;
}

class SondrelModelModeRows : public ::testing::TestWithParam<ModeRowCase>
{
};

TEST_P(SondrelModelModeRows, TheSumOfTheModesChoosesTheMValueRow)
{
    const ModeRowCase &c = GetParam();
    // ModelRun sets both modes before it calls InitTissues, and that reset picks the row. Modes
    // changed afterwards would not show in MValue until the next reset.
    ModelRun run(21, c.personalMode, c.altitudeMode);
    EXPECT_EQ(run.sim.MValue, c.mValues);
}

constexpr Values Row1{112, 85, 64, 44, 31, 23, 18, 17, 17};
constexpr Values Row2{106, 79, 58, 38, 27, 20, 16, 15, 15};
constexpr Values Row3{98, 71, 52, 34.5, 24, 18, 14, 13, 13};
constexpr Values Row4{88, 63, 45, 31, 21.5, 16, 12.5, 11.5, 11.5};

// The row index is the personal mode plus the altitude mode: 2 + 1 takes row 3 and 2 + 2 the last
// row, 4. Only the sum counts, so 100 - 3 = 97 is out of range just as 3 + 2 = 5 is.
INSTANTIATE_TEST_SUITE_P(Rows, SondrelModelModeRows,
                         ::testing::Values(ModeRowCase{0, 0, sondrel::testing::Row0MValues},
                                           ModeRowCase{1, 0, Row1}, ModeRowCase{0, 2, Row2},
                                           ModeRowCase{2, 1, Row3}, ModeRowCase{2, 2, Row4},
                                           // A sum of 5 or more, or a negative sum, falls back to row 0.
                                           ModeRowCase{3, 2, sondrel::testing::Row0MValues},
                                           ModeRowCase{-1, 0, sondrel::testing::Row0MValues},
                                           ModeRowCase{100, -3, sondrel::testing::Row0MValues}));

TEST(SondrelModelSetup, InitTissuesResetsCompartmentsCountersAndTheSample)
{
    TSimulator sim;
    sim.SimInit(5);
    // Every field the reset has to clear first gets a value other than its expected one, so a
    // field that was left out would show up below.
    sim.Load.fill(55);
    sim.SurfaceTime = 400;
    sim.SurfaceApplied = 120;
    sim.DiveEnded = 1;
    sim.MaxDepth = 90;
    sim.SafetyStopRemaining = 170;
    sim.SafetyStopBandTime = 60;
    sim.PrevMaxDepth = 12;
    SimulatorSample sample{5, 33.0, 30, true, 20.0, 12.5};

    sim.InitTissues(sample);

    EXPECT_EQ(sim.Load, Values{});
    EXPECT_EQ(sim.HalfTimeOn, sondrel::testing::OnGassingHalfTimes);
    // The five fastest compartments release gas more slowly than they take it up: their half-times
    // are the on-gassing ones times 4/3, rounded to one decimal, as 2.5 gives 3.3 and 40 gives
    // 53.3. The other four use the same half-time both ways.
    EXPECT_EQ(sim.HalfTimeOff, (Values{3.3, 6.7, 13.3, 26.7, 53.3, 80, 120, 240, 480}));
    EXPECT_EQ(sim.OffGasFactor, (Values{1.3333, 1.3333, 1.3333, 1.3333, 1.3333, 1.0, 1.0, 1.0, 1.0}));
    EXPECT_EQ(sim.MValue, sondrel::testing::Row0MValues);
    EXPECT_EQ(sim.SurfaceTime, 0);
    EXPECT_EQ(sim.SurfaceApplied, 0);
    EXPECT_EQ(sim.DiveEnded, 0);
    EXPECT_EQ(sim.MaxDepth, 0);
    EXPECT_EQ(sim.SafetyStopRemaining, 0);
    EXPECT_EQ(sim.SafetyStopBandTime, 0);
    // The reset does not clear this field but sets it to 131.2, whatever it held. A caller that
    // wants 0 has to assign it after InitTissues, as ModelRun does.
    EXPECT_EQ(sim.PrevMaxDepth, 131.2);
    EXPECT_EQ(sample.ModelType, 5);
    EXPECT_EQ(sample.Depth, 0);
    EXPECT_EQ(sample.Interval, 0);
    EXPECT_FALSE(sample.DecoRequired);
    EXPECT_EQ(sample.StopDepth, 0);
    EXPECT_EQ(sample.NoDecoTime, 0);
}

TEST(SondrelModelSetup, ThePreviousRepetitiveFactorComesFromTheObjectsLastComputation)
{
    TSimulator fresh;
    fresh.SimInit(5);
    SimulatorSample sample;
    fresh.InitTissues(sample);
    EXPECT_EQ(fresh.PrevRepFactor, 0); // a new object has computed none

    // A run whose surface interval computed a repetitive factor hands it to the next run's reset.
    ModelRun run;
    // The factor needs a maximum depth and a surface time past the 300 s threshold, here by one
    // hour.
    run.sim.MaxDepth = 100;
    run.sim.SurfaceTime = 300 + 3600;
    run.sim.RepetitiveFactors();
    const double lastFactor = run.sim.RepFactor;
    EXPECT_NEAR(lastFactor, 0.9865849799927897, sondrel::testing::Tolerance);
    // The reset copies RepFactor into PrevRepFactor and leaves RepFactor itself alone, so both
    // hold the same value afterwards.
    run.sim.InitTissues(run.sample);
    EXPECT_EQ(run.sim.PrevRepFactor, lastFactor);
    EXPECT_EQ(run.sim.RepFactor, lastFactor);
}

struct PercentCase {
    const char *what;
    int compartment;
    double load;
    int percent;
};

void PrintTo(const PercentCase &c, std::ostream *os)
{
    *os << c.what;
}

class SondrelModelTissuePercent : public ::testing::TestWithParam<PercentCase>
{
};

// The result is load / M-value x 100, rounded to a whole number. Negative loads give 0, but there
// is no upper cap: 75 against 50 reads 150. An index outside the nine compartments gives 0 instead
// of reading beyond the table.
TEST_P(SondrelModelTissuePercent, RoundsTheLoadInPercentOfItsMValue)
{
    const PercentCase &c = GetParam();
    ModelRun run; // row 0: compartment 3 has the M-value 50, compartment 0 118
    EXPECT_EQ(run.sim.TissuePercent(static_cast<short>(c.compartment), c.load), c.percent);
}

INSTANTIATE_TEST_SUITE_P(Cases, SondrelModelTissuePercent,
                         ::testing::Values(PercentCase{"a half rounds up", 3, 24.75, 50},          // 49.5 %
                                           PercentCase{"below a half rounds down", 3, 24.745, 49}, // 49.49 %
                                           PercentCase{"the fastest at half its limit", 0, 59, 50},
                                           PercentCase{"over the limit", 3, 75, 150},
                                           PercentCase{"the slowest", 8, 9.5, 50},
                                           PercentCase{"no load", 3, 0, 0},
                                           PercentCase{"a negative load", 3, -10, 0},
                                           PercentCase{"index below the table", -1, 24.75, 0},
                                           PercentCase{"index past the table", 9, 24.75, 0},
                                           PercentCase{"index far past the table", 300, 24.75, 0}));

TEST(SondrelModelSetup, TissuePercentIsZeroForAZeroMValue)
{
    // The load of 50 would otherwise be divided by zero.
    TSimulator sim; // before InitTissues every M-value is 0
    EXPECT_EQ(sim.TissuePercent(0, 50), 0);
}

} // namespace
