// The simulation run: one sample per 30 s up to the dive time, gas use and the gas left, gas changes and
// the cylinder in use, the decompression and low-gas alarms, the ascent-rate check, cylinders in cubic
// feet and a run without cylinders. Gas figures are worked out by hand from the SAC rate: at 25 l/min a
// step at 15 m charges half of 62.5 l, at 21 m half of 77.5 l, at 30 m half of 100 l, each total cut to
// whole litres.
#include "SimulationFixture.h"

#include <ostream>

namespace
{

using sondrel::alarm;
using sondrel::cylinder;
using sondrel::samplepoint;
using sondrel::testing::Points;
using sondrel::testing::SimulationTest;

std::vector<int> Field(const std::vector<samplepoint> &samples, int samplepoint::*field)
{
    std::vector<int> values;
    for (const samplepoint &s : samples)
        values.push_back(s.*field);
    return values;
}

class SimulationRun : public SimulationTest
{
};

TEST_F(SimulationRun, AnEmptyPlanLeavesNoSamplesAndNoAlarms)
{
    m_sim.AddCylinder(Cylinder(21, 1.4, 12, 200));
    m_sim.cylinders[0].lowgas = true;
    m_sim.AddAlarm({30, alarm::Deco});
    m_sim.Simulate(30);
    EXPECT_TRUE(m_sim.samples.empty());
    EXPECT_TRUE(m_sim.alarms.empty());
    EXPECT_FALSE(m_sim.cylinders[0].lowgas);
}

TEST_F(SimulationRun, EachStepChargesHalfAMinutesGasAtItsDepth)
{
    m_sim.AddCylinder(Cylinder(21, 1.4, 12, 200));
    Plan({{60, 30}});
    EXPECT_EQ(Field(m_sim.samples, &samplepoint::time), (std::vector<int>{0, 30, 60}));
    EXPECT_EQ(Field(m_sim.samples, &samplepoint::gasused), (std::vector<int>{0, 31, 81}));
    // (2400 - total) / 12 l in whole bar
    EXPECT_EQ(Field(m_sim.samples, &samplepoint::pressure), (std::vector<int>{200, 197, 193}));
    // (2400 - total) / use: 2400 / 25, 2369 / 62.5, 2319 / 100
    EXPECT_EQ(Field(m_sim.samples, &samplepoint::gastime), (std::vector<int>{96, 37, 23}));
    EXPECT_EQ(Field(m_sim.samples, &samplepoint::o2), (std::vector<int>{21, 21, 21}));
    EXPECT_DOUBLE_EQ(m_sim.samples[1].depth, 15);
    EXPECT_TRUE(m_sim.cylinders[0].used);
}

TEST_F(SimulationRun, TheSamplesEndAtTheLastWholeStepOfThePlan)
{
    Plan({{75, 20}});
    EXPECT_EQ(Field(m_sim.samples, &samplepoint::time), (std::vector<int>{0, 30, 60}));
}

TEST_F(SimulationRun, GasUseCountsTheWholeSacRate)
{
    struct Case {
        double sac, depth, litres;
    };
    for (const Case &c : {Case{25, 30, 100}, Case{25, 15, 62.5}, Case{25.9, 30, 100}, Case{20, 0, 20}}) {
        m_sim.SetSacRate(c.sac);
        EXPECT_DOUBLE_EQ(m_sim.GasUsePerMinute(c.depth), c.litres)
            << c.sac << " l/min at " << c.depth << " m";
    }
}

TEST_F(SimulationRun, TheSurfaceIsHandedToTheModelJustBelowItsSurfaceDepth)
{
    // At 1.1 ft the model takes a diving step and works out PO2 = ((1.1 x 0.3048 + 10) x 22 + 4) / 1000;
    // at 0 ft it would take none at the start of a dive.
    Plan({{60, 10}});
    EXPECT_NEAR(m_sim.samples[0].po2, ((1.1 * 0.3048 + 10) * 22 + 4) * 0.001, 1e-12);
}

struct GasChangeCase {
    int changeTime;
    // At 1830 and 1860 s: O2 %, litres used and bar left in the cylinder in use.
    int o2At1830, usedAt1830, pressureAt1830;
    int o2At1860, usedAt1860, pressureAt1860;
    std::vector<int> lowGasAlarms;
};

void PrintTo(const GasChangeCase &c, std::ostream *os)
{
    *os << "gas change at " << c.changeTime << " s";
}

class SimulationGasChange : public SimulationTest, public ::testing::WithParamInterface<GasChangeCase>
{
};

// Air from 0 s: 25 l at 30 s (10.5 m), 63 l at 60 s (21 m), then 38 l more each step: 63 + 38 k at
// 60 + 30 k s, so 2305 l at 1830 s and 2343 l at 1860 s. The 7-l cylinder of 50 % holds 1400 l.
TEST_P(SimulationGasChange, TheNextCylinderTakesOverAndItsOwnStepRestartsTheTotal)
{
    const GasChangeCase &c = GetParam();
    m_sim.AddCylinder(Cylinder(21, 1.4, 12, 200));
    m_sim.AddCylinder(Cylinder(50, 1.6, 7, 200));
    m_sim.AddGasChange(c.changeTime, 50, 1.6);
    Plan({{60, 21}, {1920, 21}});

    const samplepoint &at1830 = SampleAt(1830);
    EXPECT_EQ(at1830.o2, c.o2At1830);
    EXPECT_EQ(at1830.gasused, c.usedAt1830);
    EXPECT_EQ(at1830.pressure, c.pressureAt1830);
    const samplepoint &at1860 = SampleAt(1860);
    EXPECT_EQ(at1860.o2, c.o2At1860);
    EXPECT_EQ(at1860.gasused, c.usedAt1860);
    EXPECT_EQ(at1860.pressure, c.pressureAt1860);
    EXPECT_EQ(SampleAt(1800).o2, 21);
    EXPECT_EQ(SampleAt(1800).gasused, 2267);
    EXPECT_EQ(AlarmTimes(alarm::LowGas), c.lowGasAlarms);
}

INSTANTIATE_TEST_SUITE_P(
    Times, SimulationGasChange,
    ::testing::Values(
        // (2400 - 2305) / 12 = 7 bar of air; then 1400 / 7 and (1400 - 38) / 7 of the 50 %.
        GasChangeCase{1830, 50, 0, 200, 50, 38, 194, {}},
        // Between steps: the total goes on, so the 50 % cylinder is over-used at once, (1400 - 2343) / 7.
        GasChangeCase{1845, 21, 2305, 7, 50, 2343, -134, {1860}}),
    [](const ::testing::TestParamInfo<GasChangeCase> &info) {
        return "At" + std::to_string(info.param.changeTime);
    });

TEST_F(SimulationRun, MoreGasChangesThanCylindersStopAtTheLastCylinderAndNeverPassTheThird)
{
    struct Case {
        int cylinders;
        int pressureAt180; // the filling pressure of the cylinder in use, its total restarted at 180 s
    };
    for (const Case &c : {Case{2, 190}, Case{4, 180}}) {
        m_sim.Clear();
        const int o2s[] = {21, 50, 80, 99};
        const int pressures[] = {200, 190, 180, 170};
        for (int i = 0; i < c.cylinders; ++i)
            m_sim.AddCylinder(Cylinder(o2s[i], 1.6, 12 - 3 * i, pressures[i]));
        m_sim.AddGasChange(60, 50, 1.6);
        m_sim.AddGasChange(120, 80, 1.6);
        m_sim.AddGasChange(180, 99, 1.6);
        Plan({{60, 5}, {240, 5}});
        EXPECT_EQ(SampleAt(180).o2, 99) << c.cylinders << " cylinders";
        EXPECT_EQ(SampleAt(180).gasused, 0) << c.cylinders << " cylinders";
        EXPECT_EQ(SampleAt(180).pressure, c.pressureAt180) << c.cylinders << " cylinders";
    }
}

TEST_F(SimulationRun, TheLowGasAlarmComesOnceAtTheFirstStepBeyondTheCylinder)
{
    // At 30 m: 81 l at 60 s, then 50 l a step: 2381 l at 1440 s, 2431 l at 1470 s.
    m_sim.AddCylinder(Cylinder(21, 1.4, 12, 200));
    Plan({{60, 30}, {1800, 30}});
    EXPECT_EQ(AlarmTimes(alarm::LowGas), (std::vector<int>{1470}));
    EXPECT_TRUE(m_sim.cylinders[0].lowgas);
    EXPECT_EQ(SampleAt(1440).pressure, 1);  // 19 / 12
    EXPECT_EQ(SampleAt(1470).pressure, -2); // -31 / 12, toward zero
    EXPECT_EQ(SampleAt(1470).gastime, 0);   // -31 / 100, toward zero
    EXPECT_EQ(SampleAt(1560).gastime, -1);  // -181 / 100
}

TEST_F(SimulationRun, TheDecompressionAlarmComesOnceEvenWhenTheObligationReturns)
{
    m_sim.AddCylinder(Cylinder(21, 1.4, 15, 232));
    Plan({{60, 40}, {1200, 40}, {1260, 5}, {3000, 5}, {3060, 40}, {4200, 40}});
    const std::vector<int> deco = AlarmTimes(alarm::Deco);
    ASSERT_EQ(deco.size(), 1u);
    const int first = deco[0];

    bool cleared = false;
    bool returned = false;
    for (const samplepoint &s : m_sim.samples) {
        // The flag follows the model's obligation, so that the display labels stoptime rightly.
        if (s.depth > 0) {
            EXPECT_EQ(s.deco, s.ceiling > 0) << s.time << " s";
        }
        EXPECT_FALSE(s.deco && s.time < first) << s.time << " s";
        if (s.time > first && s.ceiling == 0 && s.stoptime > 0)
            cleared = true;
        if (cleared && s.ceiling > 0)
            returned = true;
    }
    EXPECT_TRUE(cleared) << "the fixture wants the obligation to clear";
    EXPECT_TRUE(returned) << "and to come back";
    EXPECT_GT(SampleAt(first).ceiling, 0);
}

// A dive time set without points (a file's header) never makes the run count past the longest dive.
TEST_F(SimulationRun, TheRunNeverCountsPastTheLongestDive)
{
    struct Case {
        int divetime;
        std::size_t samples;
    };
    for (const Case &c : {Case{2147483647, 401}, Case{12030, 401}, Case{12000, 401}, Case{600, 21},
                          Case{-600, 0}, Case{-2147483647 - 1, 0}}) {
        m_sim.ClearPlan();
        Plan({{60, 10}});
        m_sim.SetDiveTime(c.divetime);
        m_sim.Simulate(30);
        EXPECT_EQ(m_sim.samples.size(), c.samples) << c.divetime << " s";
        if (!m_sim.samples.empty()) {
            EXPECT_EQ(m_sim.samples.back().time, static_cast<int>(c.samples - 1) * 30) << c.divetime << " s";
        }
    }
}

// Two dives in one plan: the hour at the surface between them draws no gas from the cylinder, and the second
// dive shows its no-decompression time again once the model no longer needs a stop.
TEST_F(SimulationRun, ARepetitivePlanBreathesNoCylinderAtTheSurfaceAndClearsTheDecompressionFlag)
{
    m_sim.AddCylinder(Cylinder(21, 1.4, 24, 300));
    ASSERT_EQ(m_sim.AddDescent(20, 40, 0, 25), 30);
    ASSERT_EQ(m_sim.AddAscent(1500, 40), 0);
    const int surfaced = m_sim.GetDiveTime();
    ASSERT_FALSE(AlarmTimes(alarm::Deco).empty()) << "the fixture wants a first dive with stops";
    Plan({{surfaced + 3600, 0}, {surfaced + 3720, 12}, {surfaced + 4800, 12}});

    const int usedAtSurfacing = SampleAt(surfaced).gasused;
    for (int t = surfaced; t <= surfaced + 3600; t += 30)
        EXPECT_EQ(SampleAt(t).gasused, usedAtSurfacing) << t << " s";
    EXPECT_GT(SampleAt(surfaced + 3720).gasused, usedAtSurfacing) << "the second dive breathes again";
    EXPECT_TRUE(AlarmTimes(alarm::LowGas).empty()) << "24 l at 300 bar last both dives";

    bool decoInFirst = false;
    for (const samplepoint &s : m_sim.samples)
        decoInFirst = decoInFirst || (s.time < surfaced && s.deco);
    EXPECT_TRUE(decoInFirst);
    for (int t = surfaced + 3630; t <= surfaced + 4800; t += 30) {
        EXPECT_FALSE(SampleAt(t).deco) << t << " s";
        EXPECT_GT(SampleAt(t).stoptime, 0) << t << " s";
    }
    EXPECT_EQ(AlarmTimes(alarm::Deco).size(), 1u);
}

struct AscentRateCase {
    const char *name;
    Points points;
    std::vector<int> alarms;
    std::vector<int> warned; // times of the points marked
};

void PrintTo(const AscentRateCase &c, std::ostream *os)
{
    *os << c.name;
}

class SimulationAscentRate : public SimulationTest, public ::testing::WithParamInterface<AscentRateCase>
{
};

TEST_P(SimulationAscentRate, RisesFasterThanTenMetresAMinuteInWholeNumbersAreWarned)
{
    const AscentRateCase &c = GetParam();
    Plan(c.points);
    EXPECT_EQ(AlarmTimes(alarm::AscentRate), c.alarms);
    std::vector<int> warned;
    for (const samplepoint &p : m_sim.plan)
        if (p.text == QStringLiteral("ASC WARNING!"))
            warned.push_back(p.time);
    EXPECT_EQ(warned, c.warned);
}

INSTANTIATE_TEST_SUITE_P(
    Rises, SimulationAscentRate,
    ::testing::Values(
        // 10 m in 30 s: (20 - 10) x (60 div 30) = 20, the alarm in the middle of the rise
        AscentRateCase{"TenMetresInThirtySeconds", {{60, 20}, {90, 10}}, {75}, {90}},
        // 60 div 45 = 1: 15 m in 45 s is rated 15, 10 m in 45 s only 10
        AscentRateCase{"FifteenMetresInFortyFiveSeconds", {{60, 20}, {105, 5}}, {82}, {105}},
        AscentRateCase{"TenMetresInFortyFiveSeconds", {{60, 20}, {105, 10}}, {}, {}},
        // 90 div 60 = 1: 12 m in 90 s is rated 12
        AscentRateCase{"TwelveMetresInNinetySeconds", {{60, 20}, {150, 8}}, {105}, {150}},
        // whole metres: 20.9 to 15.1 m is 20 to 15, rated 10
        AscentRateCase{"WholeMetres", {{60, 20.9}, {90, 15.1}}, {}, {}},
        AscentRateCase{"ToTheSurface", {{60, 5}, {90, 0}}, {}, {}},
        AscentRateCase{"Descents", {{30, 20}, {60, 40}}, {}, {}}),
    [](const ::testing::TestParamInfo<AscentRateCase> &info) { return std::string(info.param.name); });

TEST_F(SimulationRun, AWarningStaysUntilItsPointIsWrittenAgain)
{
    Plan({{60, 20}, {90, 10}});
    m_sim.AddPlanPoint(150, 8, true, QString());
    EXPECT_EQ(m_sim.plan[2].text, QStringLiteral("ASC WARNING!")) << "the check never clears a text";
    m_sim.AddPlanPoint(90, 15, true, QString());
    EXPECT_EQ(m_sim.plan[2].text, QString());
    EXPECT_TRUE(AlarmTimes(alarm::AscentRate).empty());
}

// ----- cylinders in cubic feet

TEST_F(SimulationRun, ACylinderHoldsTheGasItsFrameShows)
{
    struct Case {
        int size, sizeunit, pressure, wpressure, litres;
    };
    for (const Case &c : {Case{12, 0, 200, 200, 2400}, Case{12, 0, 200, 0, 2400}, Case{80, 1, 200, 207, 2188},
                          Case{80, 1, 200, 0, 2265}, Case{0, 1, 200, 207, 0}}) {
        cylinder cyl = Cylinder(21, 1.4, c.size, c.pressure, c.sizeunit, c.wpressure);
        EXPECT_EQ(cyl.GasVolume(), c.litres) << c.size << (c.sizeunit ? " cu ft" : " l");
    }
}

TEST_F(SimulationRun, ACubicFeetCylinderLosesPressureInProportionToItsGas)
{
    // 80 cu ft, 207 bar working pressure, filled to 200 bar: 2188 l; 200 x (2188 - 81) / 2188 = 192.6 bar.
    m_sim.AddCylinder(Cylinder(21, 1.4, 80, 200, 1, 207));
    Plan({{60, 30}});
    EXPECT_EQ(Field(m_sim.samples, &samplepoint::pressure), (std::vector<int>{200, 197, 192}));
    EXPECT_EQ(SampleAt(60).gastime, 21); // 2107 / 100
    EXPECT_TRUE(AlarmTimes(alarm::LowGas).empty());

    // About 2188 l at 50 l a step after the first 81 l: the low-gas alarm at 60 + 30 x 43 = 1350 s.
    m_sim.AddPlanPoint(1800, 30, true, QString());
    EXPECT_EQ(AlarmTimes(alarm::LowGas), (std::vector<int>{1350}));
}

TEST_F(SimulationRun, ARunWithoutCylindersBreathesAirAndChargesNothing)
{
    Plan({{60, 30}, {3000, 30}});
    ASSERT_EQ(m_sim.samples.size(), 101u);
    for (const samplepoint &s : m_sim.samples) {
        EXPECT_EQ(s.o2, 21);
        EXPECT_EQ(s.gastime, 0);
        EXPECT_EQ(s.pressure, 0);
        EXPECT_EQ(s.gasused, 0);
    }
    EXPECT_TRUE(AlarmTimes(alarm::LowGas).empty());
    EXPECT_FALSE(AlarmTimes(alarm::Deco).empty()) << "the model still runs";
    EXPECT_TRUE(m_sim.cylinders.empty());
}

TEST_F(SimulationRun, PlanSectionsWithoutCylindersTouchNoCylinder)
{
    EXPECT_EQ(m_sim.AddDescent(10, 30, 0, 5), 10);
    EXPECT_EQ(PlanPoints(), (Points{{0, 0}, {180, 30}, {300, 30}}));
    EXPECT_EQ(m_sim.AddAscent(300, 30), 0);
    EXPECT_EQ(m_sim.plan.back().time, 300 + 390);
    EXPECT_TRUE(m_sim.gaschanges.empty());
    EXPECT_TRUE(m_sim.cylinders.empty());
}

TEST_F(SimulationRun, SamplesCarryTheModelsTissuesAndCeilingNeverBelowTheirDepth)
{
    m_sim.AddCylinder(Cylinder(21, 1.4, 15, 232));
    Plan({{60, 40}, {1800, 40}, {1860, 3}});
    const samplepoint &last = m_sim.samples.back();
    EXPECT_DOUBLE_EQ(last.depth, 3);
    EXPECT_GT(last.stoptime, 0);
    EXPECT_LE(last.ceiling, last.depth);
    EXPECT_GT(last.ceiling, 0);
    // The fastest compartment follows the depth, the slowest barely moves: percentages fall across them.
    EXPECT_GT(SampleAt(1800).tissue[0], SampleAt(1800).tissue[8]);
    EXPECT_GT(SampleAt(1800).tissue[8], 0);
    EXPECT_GT(SampleAt(1800).cns, 0);
    EXPECT_GT(SampleAt(1800).otu, 0);
}

} // namespace
