// The simulation run: the plan in 30-s steps through the simulator's model, with gas use, gas changes,
// tissue loads and the decompression, low-gas and ascent-rate alarms.
#include "simulator/TSimulation.h"

#include "platform/ClassLibraryErrors.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <exception>

namespace sondrel
{
namespace
{

constexpr int ModelType = 5;
// The model counts shallower than 1 ft as the surface; the start of the plan is handed over just below it.
constexpr double SurfaceDepthFt = 1.1;
// The breathing gas of a run without cylinders.
constexpr int AirO2Percent = 21;
constexpr int MaxAscentRate = 10; // m/min
// The plan point's mark of a too fast ascent, in the language in force at the run.
QString AscentWarning()
{
    return QCoreApplication::translate("TSimulation", "ASC WARNING!");
}

} // namespace

double TSimulation::GasUsePerMinute(double depth) const
{
    return GetSacRate() * (depth + 10) * 0.1;
}

void TSimulation::Simulate(int step)
{
    for (cylinder &c : cylinders)
        c.lowgas = false;
    alarms.clear();
    samples.clear();
    if (plan.empty())
        return;
    try {
        SimulateSteps(step);
    } catch (const Exception &e) {
        platform::ShowMessage(QStringLiteral("Simulate()-> ") + e.Message());
    } catch (const std::exception &e) {
        platform::ShowMessage(QStringLiteral("Simulate()-> ") + QString::fromUtf8(e.what()));
    }
}

void TSimulation::SimulateSteps(int step)
{
    bool reported = false;
    int total = 0; // whole litres used from the cylinder in use
    int index = 0; // of the cylinder in use

    m_simulator.SimInit(ModelType);
    m_simulator.CNS = 0;
    m_simulator.OTU = 0;
    m_simulator.PersonalMode = m_pmode;
    m_simulator.AltitudeMode = m_amode;
    // A run before the cylinders are in place (a simulation file's points are read first) breathes air
    // and charges no cylinder.
    if (!cylinders.empty()) {
        cylinders.front().used = true;
        m_simulator.O2Percent = cylinders.front().o2;
    } else {
        m_simulator.O2Percent = AirO2Percent;
    }
    m_sample.ModelType = ModelType;
    m_simulator.InitTissues(m_sample);
    m_simulator.PrevMaxDepth = 0;
    m_simulator.RGBMFactor = RGBMFactor();
    m_sample.Interval = step;
    ++m_runs;

    // A step of 0 or less would never reach the dive time.
    if (step <= 0)
        return;
    const int lastCylinder = std::min(2, static_cast<int>(cylinders.size()) - 1);
    // The plan holds no point past the longest dive, but the dive time can be set directly (a file's
    // header): the run never counts past the longest dive, so neither the time nor the samples grow
    // without bound.
    const int steps = m_divetime < 0 ? -1 : std::min(m_divetime, MaxDiveTime) / step;
    samples.reserve(static_cast<std::size_t>(steps + 1));
    double prevDepth = 0;
    for (int k = 0; k <= steps; ++k) {
        const int t = k * step;
        const double depth = DepthAt(t);
        m_sample.Depth = depth == 0 ? SurfaceDepthFt : depth * FeetPerMetre;
        const double use = GasUsePerMinute(depth);
        // A step that begins and ends at the surface breathes air, not the cylinder's gas.
        if (t > 0 && (depth > 0 || prevDepth > 0))
            total = static_cast<int>(std::trunc(total + use * 0.5));
        prevDepth = depth;

        // Every gas change passed so far is visited again in each step: one whose gas differs from the
        // one breathed moves on a cylinder, and its own step starts that cylinder's total afresh.
        for (const gaschange &g : gaschanges) {
            if (g.time > t)
                break;
            const int o2 = static_cast<int>(g.o2);
            if (o2 != m_simulator.O2Percent) {
                ++index;
                if (g.time == t)
                    total = 0;
            }
            m_simulator.O2Percent = o2;
        }
        index = std::max(0, std::min(index, lastCylinder));

        m_simulator.ProcessSample(m_sample);
        ++m_steps;
        if (m_sample.DecoRequired && !reported) {
            AddAlarm({t, alarm::Deco});
            reported = true;
        }

        samplepoint s;
        s.time = t;
        s.depth = depth;
        s.stoptime = static_cast<int>(std::trunc(m_sample.NoDecoTime));
        s.ceiling = std::min(m_sample.StopDepth * MetresPerFoot, depth);
        s.o2 = m_simulator.O2Percent;
        s.po2 = m_simulator.PO2;
        s.cns = m_simulator.CNS;
        s.otu = m_simulator.OTU;
        // The display's label follows what stoptime holds: the ascent time while the model requires a
        // stop, the no-decompression time again once it no longer does (a later dive of the plan).
        s.deco = m_sample.DecoRequired;
        if (!cylinders.empty()) {
            cylinder &c = cylinders[index];
            const int gas = c.GasVolume();
            s.gastime = use == 0 ? 0 : static_cast<int>(std::trunc((gas - total) / use));
            s.pressure = c.PressureLeft(total);
            s.gasused = total;
            if (gas < total && !c.lowgas) {
                c.lowgas = true;
                AddAlarm({t, alarm::LowGas});
            }
        }
        for (int i = 0; i < TSimulator::Compartments; ++i)
            s.tissue[i] = m_simulator.TissuePercent(static_cast<short>(i), m_simulator.Load[i]);
        samples.push_back(s);
    }
}

void TSimulation::CheckAscentRate()
{
    double prevDepth = 0;
    int prevTime = 0;
    for (samplepoint &p : plan) {
        const int dt = p.time - prevTime;
        if (prevDepth > 0 && p.depth > 0 && dt > 0) {
            const int a = static_cast<int>(std::trunc(std::fabs(prevDepth)));
            const int b = static_cast<int>(std::trunc(std::fabs(p.depth)));
            const int rate = dt < 60 ? (a - b) * (60 / dt) : (a - b) / (dt / 60);
            if (rate > MaxAscentRate) {
                AddAlarm({prevTime + dt / 2, alarm::AscentRate});
                p.text = AscentWarning();
            }
        }
        prevDepth = p.depth;
        prevTime = p.time;
    }
}

} // namespace sondrel
