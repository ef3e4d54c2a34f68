// The ascent section of the plan: steps of 5 m every 30 s, the safety stop at 3 m, deep stops, automatic
// gas changes, collapsed stop points, the unlisting of an even ascent and the limit of 12000 s. The
// expected plans follow the ascent's constants by hand for dives without a decompression obligation.
#include "SimulationFixture.h"
#include "simulator/SimulationFile.h"

#include <cmath>

namespace
{

using sondrel::alarm;
using sondrel::testing::Points;
using sondrel::testing::SimulationTest;

class SimulationAscent : public SimulationTest
{
protected:
    SimulationAscent() { m_sim.AddCylinder(Cylinder(21, 1.4, 12, 200)); }
};

TEST_F(SimulationAscent, FromThreeMetresTheSafetyStopComesAtOnce)
{
    for (double start : {3.0, 2.0}) {
        m_sim.ClearPlan();
        Plan({{120, start}});
        EXPECT_EQ(m_sim.AddAscent(120, start), 0);
        EXPECT_EQ(PlanPoints(), (Points{{0, 0}, {120, start}, {300, start}, {330, 0}})) << start << " m";
        EXPECT_EQ(m_sim.GetDiveTime(), 330);
    }
}

TEST_F(SimulationAscent, FromThirtyMetresTenMetresAMinuteThenTheSafetyStop)
{
    Plan({{120, 30}});
    ASSERT_TRUE(AlarmTimes(alarm::Deco).empty()) << "the fixture wants a dive without obligation";
    EXPECT_EQ(m_sim.AddAscent(120, 30), 0);
    EXPECT_EQ(PlanPoints(), (Points{{0, 0},
                                    {120, 30},
                                    {150, 25},
                                    {180, 20},
                                    {210, 15},
                                    {240, 10},
                                    {270, 5},
                                    {300, 3},
                                    {480, 3},
                                    {510, 0}}));
    EXPECT_EQ(UnlistedTimes(), (std::vector<int>{150, 180, 210, 240})) << "the corners stay listed";
    EXPECT_EQ(m_sim.GetDiveTime(), 510);
    EXPECT_TRUE(AlarmTimes(alarm::AscentRate).empty()) << "10 m/min is not too fast";
    EXPECT_TRUE(m_sim.gaschanges.empty());
    ASSERT_EQ(m_sim.samples.size(), 18u);
    EXPECT_DOUBLE_EQ(m_sim.samples.back().depth, 0);
}

TEST_F(SimulationAscent, ADeepStopHoldsHalfwayForItsMinutesAndDelaysTheRest)
{
    m_sim.SetDeepStop(1);
    Plan({{120, 30}});
    EXPECT_EQ(m_sim.AddAscent(120, 30), 0);
    EXPECT_EQ(PlanPoints(), (Points{{0, 0},
                                    {120, 30},
                                    {150, 25},
                                    {180, 20},
                                    {210, 15},
                                    {270, 15},
                                    {300, 10},
                                    {330, 5},
                                    {360, 3},
                                    {540, 3},
                                    {570, 0}}));
    EXPECT_EQ(UnlistedTimes(), (std::vector<int>{150, 180, 300}));
}

TEST_F(SimulationAscent, DeepStopsRepeatWhileTheNextDepthIsBelowNineMetres)
{
    // From 40 m the deep-stop depth is trunc(40 / 2) = 20 m; from there trunc(20 / 2) = 10 m, still above
    // 9 m; from 10 m it would be 5 m, so two stops of two minutes.
    m_sim.SetDeepStop(2);
    Plan({{60, 40}});
    ASSERT_TRUE(AlarmTimes(alarm::Deco).empty()) << "the fixture wants a dive without obligation";
    EXPECT_EQ(m_sim.AddAscent(60, 40), 0);
    EXPECT_EQ(PlanPoints(), (Points{{0, 0},
                                    {60, 40},
                                    {90, 35},
                                    {120, 30},
                                    {150, 25},
                                    {180, 20},
                                    {300, 20},
                                    {330, 15},
                                    {360, 10},
                                    {480, 10},
                                    {510, 5},
                                    {540, 3},
                                    {720, 3},
                                    {750, 0}}));
}

TEST_F(SimulationAscent, AnAscentSwitchesToADecompressionGasWithinItsDepthAndPauses)
{
    m_sim.AddCylinder(Cylinder(50, 1.6, 7, 200));
    m_sim.AddGasChange(60, 50, 1.6); // replaced: the ascent makes its own gas changes
    Plan({{120, 30}});
    EXPECT_EQ(m_sim.AddAscent(120, 30), 0);
    // 25 m and 20 m are beyond the 21 m of 50 % at 1.6 bar; at 20 m it switches and stays a minute.
    ASSERT_EQ(m_sim.gaschanges.size(), 1u);
    EXPECT_EQ(m_sim.gaschanges[0].time, 180);
    EXPECT_EQ(m_sim.gaschanges[0].o2, 50);
    EXPECT_TRUE(m_sim.cylinders[1].used);
    EXPECT_EQ(PlanPoints(), (Points{{0, 0},
                                    {120, 30},
                                    {150, 25},
                                    {180, 20},
                                    {240, 20},
                                    {270, 15},
                                    {300, 10},
                                    {330, 5},
                                    {360, 3},
                                    {540, 3},
                                    {570, 0}}));
    EXPECT_EQ(SampleAt(240).o2, 50);
    EXPECT_EQ(SampleAt(150).o2, 21);
}

TEST_F(SimulationAscent, ADecompressionAscentWaitsAtTheStopsAndCollapsesThem)
{
    Plan({{120, 30}, {2400, 30}});
    ASSERT_FALSE(AlarmTimes(alarm::Deco).empty()) << "the fixture wants an obligation";
    EXPECT_EQ(m_sim.AddAscent(2400, 30), 0);
    EXPECT_EQ(m_sim.plan.back().depth, 0);
    // Stops: the points in the middle of a stop go, its arrival and its end stay (a last stop at 3 m runs
    // on into the safety stop's end).
    for (std::size_t i = 1; i + 2 < m_sim.plan.size(); ++i) {
        const auto &p = m_sim.plan[i];
        const auto &middle = m_sim.plan[i + 1];
        const auto &next = m_sim.plan[i + 2];
        EXPECT_FALSE(middle.depth == p.depth && next.depth == p.depth && next.time - middle.time == 30)
            << "at " << middle.time << " s";
    }
    // The way up never goes down again, in whole metres, and leaves the last stop only without obligation.
    for (std::size_t i = m_sim.IndexOfPoint(2400) + 1; i < m_sim.plan.size(); ++i) {
        EXPECT_LE(m_sim.plan[i].depth, m_sim.plan[i - 1].depth) << "at " << m_sim.plan[i].time << " s";
        EXPECT_EQ(m_sim.plan[i].depth, std::trunc(m_sim.plan[i].depth));
    }
    const auto &lastStop = m_sim.plan[m_sim.plan.size() - 2];
    EXPECT_EQ(SampleAt(lastStop.time).ceiling, 0);
    EXPECT_GT(SampleAt(2400).ceiling, 0);
    EXPECT_GT(m_sim.GetDiveTime(), 2400 + 390) << "longer than an ascent without stops";
}

// A 40 m dive with stops: each stop is a level segment from its arrival to its end in the plan, the run
// follows it, and the saved file holds both points; between stops the way up is 5 m per 30 s.
TEST_F(SimulationAscent, EachStopIsALevelSegmentInThePlanTheRunAndTheSavedFile)
{
    ASSERT_EQ(m_sim.AddDescent(20, 40, 0, 25), 30);
    ASSERT_EQ(m_sim.AddAscent(1500, 40), 0);
    const Points points = PlanPoints();
    const std::size_t bottom = static_cast<std::size_t>(m_sim.IndexOfPoint(1500));
    int stopsBelowSafetyStop = 0;
    for (std::size_t i = bottom + 1; i < points.size(); ++i) {
        const auto &[t0, d0] = points[i - 1];
        const auto &[t1, d1] = points[i];
        if (d0 == d1) {
            if (d0 > 3)
                ++stopsBelowSafetyStop;
            for (int t = t0; t <= t1; t += 30)
                EXPECT_DOUBLE_EQ(SampleAt(t).depth, d0) << "the run holds the stop at " << t << " s";
        } else {
            EXPECT_EQ(t1 - t0, 30) << "a slope from " << d0 << " m at " << t0 << " s to " << d1 << " m";
        }
    }
    EXPECT_GT(stopsBelowSafetyStop, 0) << "the fixture wants decompression stops";
    const auto &[safetyEnd, safetyDepth] = points[points.size() - 2];
    const auto &[safetyStart, safetyStartDepth] = points[points.size() - 3];
    EXPECT_EQ(safetyDepth, 3);
    EXPECT_EQ(safetyStartDepth, 3);
    EXPECT_GE(safetyEnd - safetyStart, 180);

    const auto elements = sondrel::ReadSimulationFile(sondrel::SimulationFileText(m_sim));
    ASSERT_TRUE(elements);
    Points saved;
    for (const sondrel::SimulationFileElement &e : *elements)
        if (e.tag == QLatin1String("S"))
            saved.emplace_back(e.Attribute(QStringLiteral("t")).toInt(),
                               e.Attribute(QStringLiteral("d")).toDouble());
    EXPECT_EQ(saved, points);
}

TEST_F(SimulationAscent, AnAscentPastTwelveThousandSecondsStopsWithTheMessage)
{
    Plan({{60, 10}, {11940, 10}});
    EXPECT_EQ(m_sim.AddAscent(11940, 10), -1);
    EXPECT_EQ(m_dialogs.Messages(), QStringList{QStringLiteral("Max simulated divetime 200 min!")});
    EXPECT_GT(m_sim.plan.back().depth, 0) << "no surface point";
    EXPECT_GT(m_sim.plan.back().time, 11940);
    EXPECT_LE(m_sim.plan.back().time, 12030);
    EXPECT_EQ(m_sim.GetDiveTime(), m_sim.plan.back().time);
}

} // namespace
