// The dive plan of the simulator's document: plan points and their clamping, depths between points, the
// mean depth, the descent section, gas changes, cylinders, alarms and the document's defaults.
#include "SimulationFixture.h"

#include <cmath>
#include <ostream>

namespace
{

using sondrel::alarm;
using sondrel::cylinder;
using sondrel::TSimulation;
using sondrel::testing::Points;
using sondrel::testing::SimulationTest;

using SimulationPlan = SimulationTest;

// The test adds only the point at 60 s; the start at 0 s is put in with it. The samples show that
// the run follows from AddPlanPoint itself, with no call to Simulate here. The middle sample lies
// halfway down: 20 m x 30 / 60 = 10 m.
TEST_F(SimulationPlan, TheFirstPointIntoAnEmptyPlanBringsTheStartAndARun)
{
    m_sim.AddPlanPoint(60, 20, true, QString());
    EXPECT_EQ(PlanPoints(), (Points{{0, 0}, {60, 20}}));
    EXPECT_TRUE(m_sim.plan.front().listed);
    EXPECT_EQ(m_sim.GetDiveTime(), 60);
    EXPECT_EQ(m_sim.GetMaxDepth(), 20);
    EXPECT_TRUE(m_sim.GetModified());
    ASSERT_EQ(m_sim.samples.size(), 3u) << "samples at 0, 30 and 60 s";
    EXPECT_DOUBLE_EQ(m_sim.samples[1].depth, 10);
}

struct ClampCase {
    double given;
    double stored;
};

// GoogleTest finds this overload by argument lookup and prints the given depth for a case, instead
// of the bytes of the struct.
void PrintTo(const ClampCase &c, std::ostream *os)
{
    *os << c.given << " m";
}

class SimulationPlanDepths : public SimulationTest, public ::testing::WithParamInterface<ClampCase>
{
};

TEST_P(SimulationPlanDepths, AreClampedToTheRangeOfThePlan)
{
    const ClampCase &c = GetParam();
    m_sim.AddPlanPoint(60, c.given, true, QString());
    EXPECT_EQ(PlanPoints(), (Points{{0, 0}, {60, c.stored}}));
    EXPECT_EQ(m_sim.GetMaxDepth(), c.stored);
}

// Depths beyond 200 m come back as 200. At the shallow end 0.5 m becomes 0 while 1 m stays, so a
// very shallow depth is brought to the surface and not raised to 1 m. 12.5 shows that fractions
// survive.
INSTANTIATE_TEST_SUITE_P(Depths, SimulationPlanDepths,
                         ::testing::Values(ClampCase{250, 200}, ClampCase{200, 200}, ClampCase{0.5, 0},
                                           ClampCase{-3, 0}, ClampCase{1, 1}, ClampCase{12.5, 12.5}));

// Times outside the longest dive and depths that are not numbers are refused: the plan, its run and the
// document's flags stay as they were.
struct RefusedPointCase {
    const char *what;
    int time;
    double depth;
};

void PrintTo(const RefusedPointCase &c, std::ostream *os)
{
    *os << c.what;
}

class SimulationPlanRefusedPoints : public SimulationTest,
                                    public ::testing::WithParamInterface<RefusedPointCase>
{
};

TEST_P(SimulationPlanRefusedPoints, LeaveTheDocumentAsItWas)
{
    const RefusedPointCase &c = GetParam();
    // Both states matter: a refused point must not leave the start point behind in an empty plan,
    // nor touch the run of a filled one.
    for (bool empty : {true, false}) {
        m_sim.Clear();
        if (!empty)
            Plan({{120, 30}, {600, 30}});
        // Planning the points sets the modified flag, so it is lowered here; otherwise the last
        // check could not tell whether the refused call had raised it.
        m_sim.SetModified(false);
        const Points before = PlanPoints();
        const std::size_t samples = m_sim.samples.size();
        EXPECT_FALSE(m_sim.AddPlanPoint(c.time, c.depth, true, QString())) << (empty ? "empty plan" : "plan");
        EXPECT_EQ(PlanPoints(), before);
        EXPECT_EQ(m_sim.samples.size(), samples);
        EXPECT_EQ(m_sim.GetDiveTime(), empty ? 0 : 600);
        EXPECT_EQ(m_sim.GetMaxDepth(), empty ? 0 : 30);
        EXPECT_FALSE(m_sim.GetModified());
    }
}

// Infinite depths are refused, not clamped to 200 or 0 as finite ones are. NaN compares false with
// every number, so it needs a check of its own. The smallest int is written as a subtraction
// because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(Points, SimulationPlanRefusedPoints,
                         ::testing::Values(RefusedPointCase{"before the start", -600, 10},
                                           RefusedPointCase{"one second before", -1, 10},
                                           RefusedPointCase{"past the longest dive",
                                                            TSimulation::MaxDiveTime + 1, 10},
                                           RefusedPointCase{"the largest time", 2147483647, 10},
                                           RefusedPointCase{"the smallest time", -2147483647 - 1, 0},
                                           RefusedPointCase{"not a number", 600, std::nan("")},
                                           RefusedPointCase{"infinitely deep", 600, HUGE_VAL},
                                           RefusedPointCase{"infinitely high", 600, -HUGE_VAL}));

TEST_F(SimulationPlan, TheLongestDiveIsPlannedToItsLastSecond)
{
    EXPECT_TRUE(m_sim.AddPlanPoint(TSimulation::MaxDiveTime, 10, true, QString()));
    EXPECT_EQ(PlanPoints(), (Points{{0, 0}, {TSimulation::MaxDiveTime, 10}}));
    // One sample for each 30 s, and one more for 0 s.
    EXPECT_EQ(m_sim.samples.size(), static_cast<std::size_t>(TSimulation::MaxDiveTime / 30 + 1));
    // The start point already exists, so this replaces it and the plan keeps two points.
    EXPECT_TRUE(m_sim.AddPlanPoint(0, 0, true, QString()));
    EXPECT_EQ(m_sim.plan.size(), 2u);
}

TEST_F(SimulationPlan, APointAtAnExistingTimeIsReplacedAndTheDiveTimeStays)
{
    Plan({{120, 30}, {60, 20}});
    EXPECT_EQ(PlanPoints(), (Points{{0, 0}, {60, 20}, {120, 30}})) << "kept in time order";
    EXPECT_EQ(m_sim.GetDiveTime(), 120);

    // Replacing a point rewrites its depth, its listed flag and its text together. The dive time
    // stays at 120 s because the last point is still the one at 120 s.
    m_sim.AddPlanPoint(60, 25, false, QStringLiteral("note"));
    EXPECT_EQ(PlanPoints(), (Points{{0, 0}, {60, 25}, {120, 30}}));
    EXPECT_FALSE(m_sim.plan[1].listed);
    EXPECT_EQ(m_sim.plan[1].text, QStringLiteral("note"));
    EXPECT_EQ(m_sim.GetDiveTime(), 120);
}

TEST_F(SimulationPlan, TheMaximumDepthIsNeverLoweredUntilTheDocumentIsCleared)
{
    Plan({{60, 30}, {120, 10}});
    // Index 1 is the point at 60 s, since the start holds index 0. Erasing directly in the vector
    // goes past the document's methods, so the maximum still holds the 30 m of the erased point
    // when the next point is added.
    m_sim.plan.erase(m_sim.plan.begin() + 1); // as the window removes a point
    m_sim.AddPlanPoint(120, 5, true, QString());
    EXPECT_EQ(m_sim.GetMaxDepth(), 30);
    m_sim.Clear();
    EXPECT_EQ(m_sim.GetMaxDepth(), 0);
    EXPECT_EQ(m_sim.GetDiveTime(), 0);
}

TEST_F(SimulationPlan, DepthsBetweenPointsAreInterpolated)
{
    EXPECT_EQ(m_sim.DepthAt(60), 0) << "empty plan";
    Plan({{120, 30}});
    // Between points the depth is linear: 30 m x 60 / 120 = 15 and 30 x 30 / 120 = 7.5. Outside
    // the plan the nearest end holds, so -10 s gives 0 and 200 s gives 30.
    const std::pair<int, double> cases[] = {{60, 15}, {0, 0}, {-10, 0}, {120, 30}, {30, 7.5}, {200, 30}};
    for (const auto &[time, depth] : cases)
        EXPECT_DOUBLE_EQ(m_sim.DepthAt(time), depth) << time << " s";
    // Only an exact time matches: 100 s lies inside the plan but has no point, hence -1.
    EXPECT_EQ(m_sim.IndexOfPoint(120), 1);
    EXPECT_EQ(m_sim.IndexOfPoint(100), -1);
}

TEST_F(SimulationPlan, TheMeanDepthCountsEachPointAtOnePointTwoMetresOrDeeperOnce)
{
    EXPECT_EQ(m_sim.GetAverageDepth(false), 0);
    // The start at 0 m and the point at 1 m are too shallow to count, which leaves (30 + 30) / 2 =
    // 30. The time spent at each depth plays no part.
    Plan({{60, 1}, {120, 30}, {600, 30}});
    EXPECT_DOUBLE_EQ(m_sim.GetAverageDepth(false), 30);
    EXPECT_DOUBLE_EQ(m_sim.GetAverageDepth(true), 30 * 3.2808398950131);
    // Three points count now: (30 + 30 + 12) / 3 = 24, although the 12 m point comes 300 s after
    // the last one at 30 m.
    m_sim.AddPlanPoint(900, 12, true, QString());
    EXPECT_DOUBLE_EQ(m_sim.GetAverageDepth(false), 24);
}

// ----- descent

TEST_F(SimulationPlan, ADescentReplacesThePlanAndKeepsTheCylinders)
{
    m_sim.AddCylinder(Cylinder(21, 1.4, 12, 200));
    m_sim.AddCylinder(Cylinder(50, 1.6, 7, 200));
    // Marked by hand so that the checks below can see the descent free this cylinder again.
    m_sim.cylinders[1].used = true;
    m_sim.AddGasChange(600, 50, 1.6);
    Plan({{60, 10}, {900, 12}});

    // 30 m at 8 m/min takes 3.75 min, rounded to 4 min or 240 s. The bottom time of 30 min counts
    // from the start of the dive, so its point lies at 1800 s and not at 240 + 1800 s. The answer
    // is 0 because 1800 + 300 s fits into a span of 60 min.
    EXPECT_EQ(m_sim.AddDescent(8, 30, 60, 30), 0);
    EXPECT_EQ(PlanPoints(), (Points{{0, 0}, {240, 30}, {1800, 30}}));
    EXPECT_EQ(m_sim.GetBottomTime(), 1800);
    EXPECT_EQ(m_sim.GetDiveTime(), 1800);
    EXPECT_TRUE(m_sim.gaschanges.empty());
    ASSERT_EQ(m_sim.cylinders.size(), 2u);
    EXPECT_TRUE(m_sim.cylinders[0].used);
    EXPECT_FALSE(m_sim.cylinders[1].used);
    EXPECT_EQ(m_sim.samples.size(), 61u);
}

TEST_F(SimulationPlan, ADescentAnswersTheMinutesTheChartMustShowUnlessTheSpanHoldsThem)
{
    // With a span of 0 nothing fits, and the answer is (1800 + 300) / 60 = 35 min.
    EXPECT_EQ(m_sim.AddDescent(8, 30, 0, 30), 35);
    EXPECT_EQ(PlanPoints(), (Points{{0, 0}, {240, 30}, {1800, 30}}));
    EXPECT_EQ(m_sim.AddDescent(8, 30, 35, 30), 35) << "1800 + 300 s is not less than 35 min";
    // 36 min are 2160 s, more than the 2100 s needed.
    EXPECT_EQ(m_sim.AddDescent(8, 30, 36, 30), 0);
}

TEST_F(SimulationPlan, ADescentWithoutARateChangesNothing)
{
    m_sim.AddGasChange(600, 50, 1.6);
    Plan({{60, 10}});
    // The refusal has to come before the plan and the gas changes are emptied, since a descent
    // that goes ahead replaces both. A rate of 0 would give no finite descent time, a negative one
    // a time before the start.
    for (double rate : {0.0, -5.0}) {
        EXPECT_EQ(m_sim.AddDescent(rate, 30, 60, 30), -1);
        EXPECT_EQ(PlanPoints(), (Points{{0, 0}, {60, 10}}));
        EXPECT_EQ(m_sim.gaschanges.size(), 1u);
        EXPECT_EQ(m_sim.GetBottomTime(), 0);
    }
}

TEST_F(SimulationPlan, TheDescentTimeIsRoundedToWholeMinutesHalvesToEven)
{
    struct Case {
        double rate, depth;
        int seconds;
    };
    // 3.75, 2.5, 3.5 and 4.5 minutes
    for (const Case &c : {Case{8, 30, 240}, Case{10, 25, 120}, Case{10, 35, 240}, Case{10, 45, 240}}) {
        // Each descent replaces the plan, so index 1 is the end of the newest descent. Halves show
        // the rounding: 2.5 goes down to 2 min, 3.5 up to 4 and 4.5 down to 4.
        m_sim.AddDescent(c.rate, c.depth, 0, 30);
        EXPECT_EQ(m_sim.plan.at(1).time, c.seconds) << c.depth << " m at " << c.rate << " m/min";
    }
}

TEST_F(SimulationPlan, ADescentLongerThanTheBottomPhaseStillGivesPointsInTimeOrder)
{
    // 30 m at 1 m/min takes 1800 s, but the bottom time ends at 600 s. Both points are kept at 30
    // m and sorted by time, so the end of the bottom time comes first. The answer follows the
    // bottom time, (600 + 300) / 60 = 15 min, while the dive time is that of the last point.
    EXPECT_EQ(m_sim.AddDescent(1, 30, 0, 10), 15);
    EXPECT_EQ(PlanPoints(), (Points{{0, 0}, {600, 30}, {1800, 30}}));
    EXPECT_EQ(m_sim.GetDiveTime(), 1800);
}

// ----- gases, cylinders, alarms

TEST_F(SimulationPlan, TheMaximumOperatingDepthCountsTheOxygenRaisedByOne)
{
    struct Case {
        int o2;
        double po2;
        int mod;
    };
    // The results are cut to whole metres. For 21 %: 10 x (1.4 / 0.22 - 1) = 53.6, so 53; without
    // the added one it would be 56. For 100 %: 10 x (1.6 / 1.01 - 1) = 5.8, so 5.
    for (const Case &c : {Case{21, 1.4, 53}, Case{32, 1.4, 32}, Case{50, 1.6, 21}, Case{100, 1.6, 5}})
        EXPECT_EQ(m_sim.GetMOD(Cylinder(c.o2, c.po2, 12, 200)), c.mod) << c.o2 << " % at " << c.po2;
}

TEST_F(SimulationPlan, AnAutomaticGasChangeTakesTheFirstUnusedCylinderWithinItsDepth)
{
    struct Case {
        int time;
        double depth;
        bool switched;
    };
    // The 50 % cylinder has a maximum operating depth of 21 m: 21 is still taken, 21.5 is not, so
    // the depth is not cut to whole metres before the comparison. A depth of 0 gets a change at 0
    // s but not at 600 s.
    for (const Case &c : {Case{600, 21, true}, Case{600, 20, true}, Case{600, 21.5, false},
                          Case{600, 25, false}, Case{600, 0, false}, Case{0, 0, true}}) {
        m_sim.cylinders.clear();
        m_sim.gaschanges.clear();
        m_sim.AddCylinder(Cylinder(21, 1.4, 12, 200));
        m_sim.AddCylinder(Cylinder(50, 1.6, 7, 200));
        // Marks the first cylinder as used and frees the rest, which makes the 50 % cylinder the
        // first candidate.
        m_sim.ResetCylinderUse();
        EXPECT_EQ(m_sim.AutoGasChange(c.time, c.depth), c.switched) << c.depth << " m at " << c.time << " s";
        EXPECT_EQ(m_sim.cylinders[1].used, c.switched);
        ASSERT_EQ(m_sim.gaschanges.size(), c.switched ? 1u : 0u);
        if (c.switched) {
            EXPECT_EQ(m_sim.gaschanges[0].time, c.time);
            EXPECT_EQ(m_sim.gaschanges[0].o2, 50);
            EXPECT_EQ(m_sim.gaschanges[0].po2, 1.6);
            // The successful change marked the 50 % cylinder as used, so no candidate is left for
            // a second call.
            EXPECT_FALSE(m_sim.AutoGasChange(c.time + 60, c.depth)) << "a used cylinder is skipped";
        }
    }
}

TEST_F(SimulationPlan, AGasChangeAtATakenTimeChangesOnlyItsOxygen)
{
    m_sim.AddGasChange(600, 50, 1.6);
    m_sim.AddGasChange(300, 32, 1.4);
    ASSERT_EQ(m_sim.gaschanges.size(), 2u);
    EXPECT_EQ(m_sim.gaschanges[0].time, 300);
    EXPECT_EQ(m_sim.gaschanges[1].time, 600);

    // A negative oxygen leaves the entry alone, whereas 0 below is stored as a value. The PO2 of
    // 1.2 is dropped both times.
    m_sim.AddGasChange(600, -1, 1.2);
    EXPECT_EQ(m_sim.gaschanges[1].o2, 50);
    EXPECT_EQ(m_sim.gaschanges[1].po2, 1.6);
    m_sim.AddGasChange(600, 0, 1.2);
    EXPECT_EQ(m_sim.gaschanges.size(), 2u);
    EXPECT_EQ(m_sim.gaschanges[1].o2, 0);
    EXPECT_EQ(m_sim.gaschanges[1].po2, 1.6);
    EXPECT_TRUE(m_sim.samples.empty()) << "no run follows";
}

TEST_F(SimulationPlan, ACylinderWithATakenOxygenIsNotAdded)
{
    m_sim.AddCylinder(Cylinder(21, 1.4, 12, 200));
    // Differs in PO2, size and pressure, yet the equal oxygen alone keeps it out; the size of 12
    // below shows that the first cylinder is not overwritten.
    m_sim.AddCylinder(Cylinder(21, 1.6, 15, 232));
    m_sim.AddCylinder(Cylinder(50, 1.6, 7, 200));
    ASSERT_EQ(m_sim.cylinders.size(), 2u);
    EXPECT_EQ(m_sim.cylinders[0].size, 12);
    m_sim.cylinders[1].used = true;
    m_sim.ResetCylinderUse();
    EXPECT_TRUE(m_sim.cylinders[0].used);
    EXPECT_FALSE(m_sim.cylinders[1].used);
}

TEST_F(SimulationPlan, AlarmsAreKeptInTimeOrder)
{
    m_sim.AddAlarm({300, alarm::LowGas});
    m_sim.AddAlarm({75, alarm::AscentRate});
    m_sim.AddAlarm({120, alarm::Deco});
    ASSERT_EQ(m_sim.alarms.size(), 3u);
    EXPECT_EQ(m_sim.alarms[0].time, 75);
    EXPECT_EQ(m_sim.alarms[1].time, 120);
    EXPECT_EQ(m_sim.alarms[2].time, 300);
}

// ----- the document

TEST_F(SimulationPlan, ANewDocumentHasTheDefaultSettings)
{
    EXPECT_FALSE(m_sim.GetReadOnly());
    EXPECT_FALSE(m_sim.GetModified());
    EXPECT_EQ(m_sim.GetSacRate(), 25);
    EXPECT_EQ(m_sim.GetDeepStop(), 0);
    EXPECT_EQ(m_sim.GetRGBM(), 0);
    EXPECT_EQ(m_sim.GetPMode(), 0);
    EXPECT_EQ(m_sim.GetAMode(), 0);
    EXPECT_EQ(m_sim.GetWaterTemp(false), 10);
    // The same temperature in Fahrenheit: 10 x 9 / 5 + 32 = 50.
    EXPECT_EQ(m_sim.GetWaterTemp(true), 50);
    EXPECT_EQ(m_sim.GetSelPoint(), -1);
    EXPECT_EQ(m_sim.GetBottomTime(), 0);
    EXPECT_EQ(m_sim.GetAscRate(), 0);
    EXPECT_EQ(m_sim.GetDescRate(), 0);
    EXPECT_EQ(m_sim.RGBMFactor(), 1.0);
    m_sim.SetRGBM(1);
    EXPECT_EQ(m_sim.RGBMFactor(), 0.5);
    // The getter answers in whole litres, cut and not rounded: 25.9 gives 25.
    m_sim.SetSacRate(25.9);
    EXPECT_EQ(m_sim.GetSacRate(), 25);
}

TEST_F(SimulationPlan, ClearingEmptiesTheListsAndKeepsSettingsAndUnits)
{
    m_sim.SetSacRate(18);
    m_sim.SetDeepStop(2);
    sondrel::UnitBytes units;
    // With these two unit values DepthInFeet and PressureInPsi answer true, which the end of the
    // test uses to see that Clear leaves the units alone.
    units.Altitude = 1;
    units.Pressure = 3;
    m_sim.SetUnits(units);
    m_sim.AddCylinder(Cylinder(21, 1.4, 12, 200));
    m_sim.AddGasChange(600, 50, 1.6);
    // Rising 20 m in 30 s is 40 m/min, so the alarm list has something for Clear to empty.
    Plan({{60, 30}, {90, 10}}); // brings an ascent-rate alarm

    // ClearPlan goes less far than Clear: points and samples go, the cylinders stay.
    m_sim.ClearPlan();
    EXPECT_TRUE(m_sim.plan.empty());
    EXPECT_TRUE(m_sim.samples.empty());
    EXPECT_FALSE(m_sim.cylinders.empty());

    m_sim.Clear();
    EXPECT_TRUE(m_sim.cylinders.empty());
    EXPECT_TRUE(m_sim.gaschanges.empty());
    EXPECT_TRUE(m_sim.alarms.empty());
    EXPECT_EQ(m_sim.GetSacRate(), 18);
    EXPECT_EQ(m_sim.GetDeepStop(), 2);
    EXPECT_TRUE(m_sim.DepthInFeet());
    EXPECT_TRUE(m_sim.PressureInPsi());
}

} // namespace
