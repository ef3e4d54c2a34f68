// The simulator's document for the plan and run tests: a fresh TSimulation, the simulator's catalogue in
// force and the dialog interface answered by a script, so that a message shows up in the test.
#pragma once

#include "datastore/helpers/FixString.h"
#include "platform/ScriptedDialogs.h"
#include "simulator/TSimulation.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace sondrel::testing
{

class SimulationTest : public ::testing::Test
{
protected:
    SimulationTest()
    {
        SetLanguageCatalogue(std::make_shared<const TStringCatalogue>(SimulatorEnglishCatalogue()));
    }
    ~SimulationTest() override { SetLanguageCatalogue(nullptr); }

    // Points after the start (0, 0), each run as the window adds them.
    void Plan(const std::vector<std::pair<int, double>> &points)
    {
        for (const auto &[time, depth] : points)
            m_sim.AddPlanPoint(time, depth, true, QString());
    }

    static cylinder Cylinder(int o2, double po2, int size, int pressure, int sizeunit = 0,
                             int wpressure = 200)
    {
        cylinder c;
        c.o2 = o2;
        c.po2 = po2;
        c.size = size;
        c.sizeunit = sizeunit;
        c.pressure = pressure;
        c.wpressure = wpressure;
        return c;
    }

    std::vector<std::pair<int, double>> PlanPoints() const
    {
        std::vector<std::pair<int, double>> points;
        for (const samplepoint &p : m_sim.plan)
            points.emplace_back(p.time, p.depth);
        return points;
    }

    std::vector<int> UnlistedTimes() const
    {
        std::vector<int> times;
        for (const samplepoint &p : m_sim.plan)
            if (!p.listed)
                times.push_back(p.time);
        return times;
    }

    std::vector<int> AlarmTimes(int type) const
    {
        std::vector<int> times;
        for (const alarm &a : m_sim.alarms)
            if (a.type == type)
                times.push_back(a.time);
        return times;
    }

    const samplepoint &SampleAt(int time) const { return m_sim.samples.at(time / TSimulation::Step); }

    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_installDialogs{m_dialogs};
    TSimulation m_sim;
};

using Points = std::vector<std::pair<int, double>>;

} // namespace sondrel::testing
