// Set-up of the decompression model: model-type constants, compartment tables, resets and the
// dive-computer model mappings.
#include "Simulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Values = TSimulator::Values;

// Checks the values that the simulator's set-up calls leave in its public members, against literal
// tables. The order under test is SimInit for the constants of a model type, then the altitude and
// personal modes, then InitTissues with a sample whose own model type picks the compartment
// tables, and NewDive between the dives of a series. Parameterised suites feed one table row per
// case to a single test body, and no simulator is shared between cases. The last two tests cover
// the static mappings that turn a stored name or a device code into such a model type.
struct TypeConstants {
    // The rows below fill this struct by position, so a field inserted here needs a value at the
    // same place in every row. Fields missing at the end of a row would silently become 0.
    int type;
    double ascentStep;
    double ceilingFactor;
    double diveStartDepth;
    double ln2;
    double minStopDepth;
    int noDecoCap;
    int surfaceEndTime;
    double maxAscentRate;
    int ceilingTolerance;
    double metresPerFoot;
    int repetitiveDelay;
    double prevMaxDepth;
    double safetyStopDepth;
    double safetyStopBand;
    double rgbm;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be reported as raw bytes.
void PrintTo(const TypeConstants &c, std::ostream *os)
{
    *os << "type " << c.type;
}

class SimInitConstants : public testing::TestWithParam<TypeConstants>
{
};

TEST_P(SimInitConstants, SetsTheConstantsOfTheModelType)
{
    const TypeConstants &e = GetParam();
    TSimulator sim;
    sim.SimInit(e.type);
    // The type is stored as passed, even outside the table: 7 and -1 stay 7 and -1 although the
    // constants that follow are those of type 5.
    EXPECT_EQ(sim.ModelType, e.type);
    EXPECT_DOUBLE_EQ(sim.AscentStep, e.ascentStep);
    // AscentStepTime is 0.8 for every type tested, so it is a literal here and not a column of the
    // table.
    EXPECT_DOUBLE_EQ(sim.AscentStepTime, 0.8);
    EXPECT_DOUBLE_EQ(sim.CeilingFactor, e.ceilingFactor);
    EXPECT_DOUBLE_EQ(sim.DiveStartDepth, e.diveStartDepth);
    EXPECT_DOUBLE_EQ(sim.Ln2, e.ln2);
    EXPECT_DOUBLE_EQ(sim.MinStopDepth, e.minStopDepth);
    EXPECT_EQ(sim.NoDecoCap, e.noDecoCap);
    EXPECT_EQ(sim.SurfaceEndTime, e.surfaceEndTime);
    EXPECT_DOUBLE_EQ(sim.MaxAscentRate, e.maxAscentRate);
    EXPECT_EQ(sim.CeilingTolerance, e.ceilingTolerance);
    EXPECT_DOUBLE_EQ(sim.MetresPerFoot, e.metresPerFoot);
    EXPECT_EQ(sim.RepetitiveDelay, e.repetitiveDelay);
    EXPECT_DOUBLE_EQ(sim.PrevMaxDepth, e.prevMaxDepth);
    EXPECT_DOUBLE_EQ(sim.RepFactorStart, 0);
    EXPECT_DOUBLE_EQ(sim.SafetyStopDepth, e.safetyStopDepth);
    EXPECT_DOUBLE_EQ(sim.SafetyStopBand, e.safetyStopBand);
    EXPECT_DOUBLE_EQ(sim.RGBMFactor, e.rgbm);
}

// Types 0 to 2 leave the repetitive and safety-stop members alone, so a new object keeps them at 0.
INSTANTIATE_TEST_SUITE_P(
    EveryModelType, SimInitConstants,
    testing::Values(TypeConstants{0, 24.0, 0.8, 5.0, 0.693, 8.0, 99, 600, 32.8084, 0, 0.305, 0, 0, 0, 0, 0},
                    TypeConstants{1, 26.23, 0.76, 5.0, 0.693, 8.125, 199, 1200, 32.8084, 2, 0.3048, 0, 0, 0,
                                  0, 0},
                    TypeConstants{2, 24.0, 0.8, 5.0, 0.693, 8.0, 99, 1200, 32.8084, 0, 0.305, 0, 0, 0, 0, 0},
                    TypeConstants{3, 26.23, 0.76, 4.0, 0.69315, 8.0, 199, 300, 39.3701, 2, 0.3048, 300,
                                  131.2346, 13.8425, 5.8425, 0},
                    TypeConstants{4, 26.23, 0.76, 4.0, 0.69315, 8.0, 199, 300, 39.3701, 2, 0.3048, 300,
                                  131.2346, 13.8425, 5.8425, 1.0},
                    TypeConstants{5, 26.23, 0.76, 4.0, 0.69315, 8.0, 199, 300, 39.3701, 2, 0.3048, 300,
                                  131.2346, 13.8425, 5.8425, 1.0},
                    // Outside the table (a negative type taken as unsigned) the type-5 constants apply.
                    TypeConstants{7, 26.23, 0.76, 4.0, 0.69315, 8.0, 199, 300, 39.3701, 2, 0.3048, 300,
                                  131.2346, 13.8425, 5.8425, 1.0},
                    TypeConstants{-1, 26.23, 0.76, 4.0, 0.69315, 8.0, 199, 300, 39.3701, 2, 0.3048, 300,
                                  131.2346, 13.8425, 5.8425, 1.0}));

// SimInit is not a full reset. When an object changes from type 3 to type 0, the delay of 300 and
// the stop depth of 13.8425 survive, whereas a new object of type 0 has 0 in both.
TEST(SimInit, TypesWithoutSafetyStopKeepTheRepetitiveMembersOfAnEarlierSetUp)
{
    TSimulator sim;
    sim.SimInit(3);
    // SimInit(3) on a new object leaves 0 here, so finding 0.9 at the end proves that the second
    // call did not write the member.
    sim.RepFactorStart = 0.9;
    sim.SimInit(0);
    EXPECT_EQ(sim.RepetitiveDelay, 300);
    EXPECT_DOUBLE_EQ(sim.SafetyStopDepth, 13.8425);
    EXPECT_DOUBLE_EQ(sim.RepFactorStart, 0.9);
    EXPECT_DOUBLE_EQ(sim.RGBMFactor, 0);
}

struct MValueCase {
    int altitude;
    int personal;
    Values expected;
};

void PrintTo(const MValueCase &c, std::ostream *os)
{
    *os << "altitude " << c.altitude << " personal " << c.personal;
}

class SetMValuesRows : public testing::TestWithParam<MValueCase>
{
};

// The two modes are simply added, so different pairs can share a row: altitude 0 with personal 2
// gives row 2, and altitude 2 with personal 1 gives row 3.
TEST_P(SetMValuesRows, ChoosesTheRowOfAltitudePlusPersonalMode)
{
    const MValueCase &c = GetParam();
    TSimulator sim;
    sim.AltitudeMode = c.altitude;
    sim.PersonalMode = c.personal;
    // The return value is 0 for the fallback cases as well, so a caller cannot tell from it that
    // the modes were out of range.
    EXPECT_EQ(sim.SetMValues(), 0);
    EXPECT_EQ(sim.MValue, c.expected);
}

// Named because it is expected in two roles: as the regular row for a sum of 0 and as the fallback
// for sums outside the table.
const Values Row0{118, 91, 70, 50, 35, 26, 20.5, 19, 19};
const Values Row4{88, 63, 45, 31, 21.5, 16, 12.5, 11.5, 11.5};

// Each higher sum lowers the limits of all compartments. The first one goes 118, 112, 106, 98, 88
// for sums 0 to 4.
INSTANTIATE_TEST_SUITE_P(
    ByModes, SetMValuesRows,
    testing::Values(MValueCase{0, 0, Row0}, MValueCase{1, 0, {112, 85, 64, 44, 31, 23, 18, 17, 17}},
                    MValueCase{0, 2, {106, 79, 58, 38, 27, 20, 16, 15, 15}},
                    MValueCase{2, 1, {98, 71, 52, 34.5, 24, 18, 14, 13, 13}}, MValueCase{2, 2, Row4},
                    // Sums outside 0..4, negative ones too, fall back to row 0.
                    MValueCase{3, 2, Row0}, MValueCase{-1, 0, Row0}, MValueCase{100, 100, Row0}));

struct AltitudeCase {
    int altitude;
    Values expected;
};

void PrintTo(const AltitudeCase &c, std::ostream *os)
{
    *os << "altitude " << c.altitude;
}

class Type2MValues : public testing::TestWithParam<AltitudeCase>
{
};

// Personal mode 2 makes a mix-up of the two tables visible. With altitude 0 the altitude table
// starts at 118, while the sum of 0 and 2 would pick the row that starts at 106.
TEST_P(Type2MValues, InitTissuesChoosesTheRowOfTheAltitudeModeAlone)
{
    const AltitudeCase &c = GetParam();
    TSimulator sim;
    sim.SimInit(2);
    sim.AltitudeMode = c.altitude;
    sim.PersonalMode = 2; // not read by the altitude table
    SimulatorSample sample;
    sample.ModelType = 2;
    sim.InitTissues(sample);
    EXPECT_EQ(sim.MValue, c.expected);
}

// This table has no fallback row, unlike SetMValues: altitude mode -1 gives nine zeros here but
// row 0 there.
INSTANTIATE_TEST_SUITE_P(ByAltitude, Type2MValues,
                         testing::Values(AltitudeCase{0, {118, 91, 70, 50, 35, 26.5, 21.5, 20, 20}},
                                         AltitudeCase{1, {112, 85, 64, 44, 29, 22.5, 17.5, 16, 16}},
                                         AltitudeCase{2, {106, 79, 58, 38, 27, 18.5, 13.5, 12, 12}},
                                         // Any other altitude mode leaves the M-values cleared.
                                         AltitudeCase{3, Values{}}, AltitudeCase{-1, Values{}}));

// The two directions are listed separately because a type departs from the defaults in at most one
// of them: type 2 in the on table, types 4 and 5 in the off table.
struct HalfTimeCase {
    int sampleType;
    Values on;
    Values off;
};

// Also the fallback for an unknown sample type. Type 7 gets these values here, whereas SimInit
// gives type 7 the constants of type 5.
const Values DefaultHalfTimes{2.5, 5, 10, 20, 40, 80, 120, 240, 480};

void PrintTo(const HalfTimeCase &c, std::ostream *os)
{
    *os << "sample type " << c.sampleType;
}

class InitTissuesHalfTimes : public testing::TestWithParam<HalfTimeCase>
{
};

TEST_P(InitTissuesHalfTimes, LoadsTheTablesOfTheSampleModelType)
{
    const HalfTimeCase &c = GetParam();
    TSimulator sim;
    sim.SimInit(0); // the object's type does not choose the tables
    SimulatorSample sample;
    sample.ModelType = c.sampleType;
    sim.InitTissues(sample);
    EXPECT_EQ(sim.HalfTimeOn, c.on);
    EXPECT_EQ(sim.HalfTimeOff, c.off);
    // The factors are the same for every sample type tested, including those whose off table is
    // already longer than the on table.
    EXPECT_EQ(sim.OffGasFactor, (Values{1.3333, 1.3333, 1.3333, 1.3333, 1.3333, 1.0, 1.0, 1.0, 1.0}));
}

// The off tables of types 4 and 5 match the defaults times 1.3333 in the first five compartments,
// rounded to two decimals and to one: 40 becomes 53.33 or 53.3. The last four stay at their
// defaults.
INSTANTIATE_TEST_SUITE_P(
    BySampleType, InitTissuesHalfTimes,
    testing::Values(HalfTimeCase{0, DefaultHalfTimes, DefaultHalfTimes},
                    HalfTimeCase{
                        2, {2.47, 4.97, 9.96, 19.91, 39.87, 79.79, 119.68, 239.43, 478.93}, DefaultHalfTimes},
                    HalfTimeCase{4, DefaultHalfTimes, {3.33, 6.67, 13.33, 26.67, 53.33, 80, 120, 240, 480}},
                    HalfTimeCase{5, DefaultHalfTimes, {3.3, 6.7, 13.3, 26.7, 53.3, 80, 120, 240, 480}},
                    HalfTimeCase{7, DefaultHalfTimes, DefaultHalfTimes}));

TEST(InitTissues, Type2SampleSetsTheLongSurfaceEndTimeWhateverTheObjectType)
{
    TSimulator sim;
    sim.SimInit(0);
    // Confirms the starting point. If the object already held 1200, the check after InitTissues
    // would prove nothing.
    ASSERT_EQ(sim.SurfaceEndTime, 600);
    SimulatorSample sample;
    sample.ModelType = 2;
    sim.InitTissues(sample);
    EXPECT_EQ(sim.SurfaceEndTime, 1200);
}

// The members filled below get non-zero values first, so that a 0 afterwards can only come from
// InitTissues and an unchanged value shows that it kept away.
TEST(InitTissues, ResetsTheDiveButLeavesOxygenAscentAndInputs)
{
    TSimulator sim;
    sim.SimInit(3);
    sim.Load.fill(40);
    sim.SurfaceTime = 500;
    sim.SurfaceApplied = 200;
    sim.SurfaceStarted = 1;
    sim.DiveTime = 900;
    sim.MaxDepth = 100;
    sim.ViolationTime = 400;
    sim.CeilingSeconds = 200;
    sim.PressureRate = 12;
    sim.StartPressure = 3000;
    sim.AirPressure = 1000;
    sim.RepFactor = 0.8;
    sim.SafetyStopTime = 180;
    sim.SafetyStopBandTime = 30;
    sim.NoFlyTime = 800;
    sim.CNS = 12;
    sim.OTU = 30;
    sim.PO2 = 1.2;
    sim.AscentRate = 20;
    sim.PrevDepth = 33;
    sim.O2Percent = 32;
    // Filled by position, so these values depend on the order in which SimulatorSample declares
    // its members.
    SimulatorSample sample{3, 0, 50, 20, true, 10, 5};

    sim.InitTissues(sample);

    // InitTissues also clears the caller's sample, which it takes by reference. Only the model
    // type is kept among the members checked here.
    EXPECT_EQ(sample.ModelType, 3);
    EXPECT_EQ(sample.Depth, 0);
    EXPECT_EQ(sample.Interval, 0);
    EXPECT_FALSE(sample.DecoRequired);
    EXPECT_EQ(sample.StopDepth, 0);
    EXPECT_EQ(sample.NoDecoTime, 0);
    EXPECT_EQ(sim.Load, Values{});
    EXPECT_EQ(sim.LoadPercent, Values{});
    EXPECT_EQ(sim.MValue, Row0);
    EXPECT_EQ(sim.SurfaceTime, 0);
    EXPECT_EQ(sim.SurfaceApplied, 0);
    EXPECT_EQ(sim.SurfaceStarted, 0);
    EXPECT_EQ(sim.DiveTime, 0);
    EXPECT_EQ(sim.MaxDepth, 0);
    EXPECT_EQ(sim.ViolationTime, 0);
    EXPECT_EQ(sim.CeilingSeconds, 0);
    EXPECT_EQ(sim.PressureRate, 0);
    // The pressure is refilled from StartPressure, not cleared: 1000 becomes 3000.
    EXPECT_EQ(sim.AirPressure, 3000);
    // The factor reached so far becomes the starting factor of the new set-up: SimInit(3) left 0
    // here and RepFactor was 0.8.
    EXPECT_DOUBLE_EQ(sim.RepFactorStart, 0.8);
    EXPECT_EQ(sim.SafetyStopTime, 0);
    EXPECT_EQ(sim.SafetyStopBandTime, 0);
    // InitTissues writes its own 131.2 over the 131.2346 that SimInit(3) had set. The comparison
    // is tight enough to tell the two apart.
    EXPECT_DOUBLE_EQ(sim.PrevMaxDepth, 131.2);
    EXPECT_EQ(sim.NoFlyTime, 0);
    // Untouched.
    EXPECT_EQ(sim.CNS, 12);
    EXPECT_EQ(sim.OTU, 30);
    EXPECT_DOUBLE_EQ(sim.PO2, 1.2);
    EXPECT_EQ(sim.AscentRate, 20);
    EXPECT_EQ(sim.PrevDepth, 33);
    EXPECT_EQ(sim.O2Percent, 32);
}

// NewDive is the lighter reset. InitTissues would also clear the loads, the surface time and the
// violation time, which have to carry over for the second dive to count as a repetitive one.
TEST(NewDive, StartsTheNextDiveOfASeriesKeepingLoadsAndSurfaceCounters)
{
    TSimulator sim;
    sim.SimInit(2);
    sim.AltitudeMode = 1;
    SimulatorSample sample;
    sample.ModelType = 2;
    sim.InitTissues(sample);
    sim.Load.fill(30);
    sim.MValue.fill(5); // as after a repetitive reduction
    sim.MaxDepth = 99;
    sim.PrevMaxDepth = 50;
    sim.DiveTime = 1200;
    sim.CeilingSeconds = 40;
    sim.ViolationTime = 300;
    sim.SurfaceTime = 700;
    sim.StartPressure = 3000;
    sim.AirPressure = 900;
    sim.PressureRate = 10;
    sim.SACRate = 0.7;
    sim.WorkPressure = 3000;
    sim.CylinderVolume = 80;
    sim.SafetyStopTime = 100;
    sim.SafetyStopBandTime = 20;
    sim.NoFlyTime = 900;

    sim.NewDive();

    EXPECT_EQ(sim.AirPressure, 3000);
    EXPECT_EQ(sim.PressureRate, 0);
    // The old maximum has to be copied before MaxDepth is cleared. In the opposite order this
    // would be 0 instead of 99.
    EXPECT_EQ(sim.PrevMaxDepth, 99);
    EXPECT_EQ(sim.MaxDepth, 0);
    EXPECT_EQ(sim.DiveTime, 0);
    EXPECT_EQ(sim.CeilingSeconds, 0);
    // Consumption and cylinder data do not carry over to the next dive, although the start
    // pressure has just been used to refill AirPressure.
    EXPECT_EQ(sim.SACRate, 0);
    EXPECT_EQ(sim.WorkPressure, 0);
    EXPECT_EQ(sim.CylinderVolume, 0);
    EXPECT_EQ(sim.SafetyStopTime, 0);
    EXPECT_EQ(sim.SafetyStopBandTime, 0);
    EXPECT_EQ(sim.NoFlyTime, 0);
    // A type-2 series stays on the altitude table that InitTissues loaded.
    EXPECT_EQ(sim.MValue, (Values{112, 85, 64, 44, 29, 22.5, 17.5, 16, 16}));
    EXPECT_EQ(sim.Load[0], 30);
    EXPECT_EQ(sim.SurfaceTime, 700);
    EXPECT_EQ(sim.ViolationTime, 300);
    // 2.47 is the type-2 value, so the half-times were not put back to the default of 2.5.
    EXPECT_EQ(sim.HalfTimeOn[0], 2.47);
}

// The second dive of a series restores the table of the series' model type: the altitude table (by the
// altitude mode alone) for type 2, the altitude-plus-personal table for every other type.
TEST(NewDive, RestoresTheTableOfTheSeriesModelType)
{
    struct Case {
        int type;
        int altitudeMode;
        int personalMode;
        Values mValues;
    };
    // The modes are chosen so that the wrong table would fail. Type 2 with altitude 0 and personal
    // 1 expects 118 first, where the sum would give 112. With altitude 2 and personal 0 the tables
    // agree up to 27 and part only at the sixth compartment, 18.5 against 20.
    const std::vector<Case> cases{
        {2, 0, 1, {118, 91, 70, 50, 35, 26.5, 21.5, 20, 20}},
        {2, 1, 1, {112, 85, 64, 44, 29, 22.5, 17.5, 16, 16}},
        {2, 2, 0, {106, 79, 58, 38, 27, 18.5, 13.5, 12, 12}},
        {0, 1, 1, {106, 79, 58, 38, 27, 20, 16, 15, 15}},
        {3, 2, 0, {106, 79, 58, 38, 27, 20, 16, 15, 15}},
    };
    for (const Case &c : cases) {
        TSimulator sim;
        sim.SimInit(c.type);
        sim.AltitudeMode = c.altitudeMode;
        sim.PersonalMode = c.personalMode;
        SimulatorSample sample;
        sample.ModelType = c.type;
        sim.InitTissues(sample);
        // Pins the table at the start of the series, which NewDive has to bring back. A mismatch
        // ends the whole test, since the later check would mean little.
        ASSERT_EQ(sim.MValue, c.mValues) << "type " << c.type << ", altitude " << c.altitudeMode;
        // The first dive and its surface interval; M-values of 1 ft stand for whatever the dive left.
        for (const double depth : {60.0, 60.0, 20.0, 0.0, 0.0}) {
            // One sample object serves all five calls. Depth and interval are set again before
            // each, while the model type stays from the set-up.
            sample.Depth = depth;
            sample.Interval = 600;
            sim.ProcessSample(sample);
        }
        // Without this overwrite the last check could pass on a table that the dive never changed,
        // even if NewDive wrote nothing.
        sim.MValue.fill(1);
        sim.NewDive();
        EXPECT_EQ(sim.MValue, c.mValues) << "type " << c.type << ", altitude " << c.altitudeMode;
    }
}

struct NameCase {
    std::string name;
    int type;
};

// Names must match exactly, without trimming or case folding: a lower-case first letter or a
// trailing space turns a type-5 name into type 3. Type 3 is both a regular result and the
// fallback, so the caller cannot tell an unknown name from a known one.
TEST(ModelTypeFromName, MapsStoredModelNamesCaseSensitively)
{
    const std::vector<NameCase> cases{
        {"Pellix", 1},  {"Fennick", 1}, {"Nembo3", 1}, {"Sparrel", 1}, {"Corvane", 3},  {"Brontel", 3},
        {"Tessane", 4}, {"Nembo4", 5},  {"Nembo9", 5}, {"Nembo6", 5},  {"Brontle2", 5}, {"Corvane2", 5},
        {"nembo9", 3},  {"Nembo9 ", 3}, {"", 3},       {"Unknown", 3},
    };
    // The quotes in the message make a trailing space in the name visible when a case fails.
    for (const NameCase &c : cases)
        EXPECT_EQ(TSimulator::ModelTypeFromName(c.name), c.type) << '"' << c.name << '"';
}

// Unknown codes give -1, unlike unknown names, which give 3. The caller has to test for it,
// because SimInit accepts -1 and applies the type-5 constants.
TEST(ModelTypeFromCode, MapsDeviceModelCodes)
{
    // The known codes are not contiguous, so the gaps and both ends are listed too: 12 maps to 3
    // and 14 to 5, but 13 between them gives -1.
    const std::vector<std::pair<int, int>> cases{
        {3, 1},  {5, 1},  {30, 1}, {4, 4},   {11, 4},  {10, 3},  {12, 3},  {14, 5},   {15, 5},
        {16, 5}, {17, 5}, {18, 5}, {251, 2}, {252, 0}, {253, 0}, {254, 0}, {0, -1},   {6, -1},
        {7, -1}, {8, -1}, {9, -1}, {13, -1}, {19, -1}, {20, -1}, {21, -1}, {255, -1}, {-3, -1},
    };
    for (const auto &[code, type] : cases)
        EXPECT_EQ(TSimulator::ModelTypeFromCode(code), type) << "code " << code;
}

} // namespace
