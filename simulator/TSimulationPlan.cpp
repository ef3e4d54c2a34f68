// The dive plan of the simulator's document: plan points, descent and ascent sections, gas changes,
// cylinders and alarms. The whole-number divisions, truncations and half-to-even roundings are the
// simulator's own; stored simulation files and their plans were made with exactly these.
#include "simulator/TSimulation.h"

#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "platform/UserDialogs.h"

#include <algorithm>
#include <cmath>

namespace sondrel
{
namespace
{
using UnitFactors::FahrenheitAtZeroCelsius;
using UnitFactors::FahrenheitPerCelsius;

constexpr double MaxPlanDepth = 200;     // m
constexpr double MinPlanDepth = 1;       // m; shallower counts as the surface
constexpr double AverageFromDepth = 1.2; // m

// The ascent's constants.
constexpr int AscentStepSeconds = 30;
constexpr double AscentStepMetres = 5; // 10 m/min
constexpr int SafetyStopSeconds = 180;
constexpr double SafetyStopDepth = 3.0;
constexpr double StopMargin = 0.6;
constexpr double DeepStopThreshold = 9;
constexpr int GasSwitchSeconds = 60;
constexpr int AscentTimeLimit = TSimulation::MaxDiveTime;
constexpr int AscentLoopEnd = 15000;

// Halves go to the even neighbour, independent of the floating-point rounding mode in force.
double RoundHalfEven(double value)
{
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1;
    return std::fmod(lower, 2) == 0 ? lower : lower + 1;
}

// The rate of one side of a plan point: per minute for an interval under a minute, per whole minutes
// otherwise; both divisions of the interval are whole-number divisions.
double SegmentRate(double rise, int dt)
{
    return dt < 60 ? rise * (60 / dt) : rise / (dt / 60);
}

template <typename T> void SortByTime(std::vector<T> &items)
{
    std::stable_sort(items.begin(), items.end(), [](const T &a, const T &b) { return a.time < b.time; });
}

} // namespace

int cylinder::GasVolume() const
{
    if (sizeunit != 1)
        return pressure * size;
    const int working = wpressure == 0 ? 200 : wpressure;
    return static_cast<int>(static_cast<double>(pressure) / working * size * UnitFactors::LitresPerCubicFoot);
}

int cylinder::PressureLeft(int litresUsed) const
{
    const int gas = GasVolume();
    if (sizeunit != 1)
        return size > 0 ? (gas - litresUsed) / size : 0;
    // The gas of a cylinder in cubic feet is not pressure x size; its pressure falls in proportion.
    if (size <= 0 || gas <= 0)
        return 0;
    return static_cast<int>(static_cast<double>(pressure) * (gas - litresUsed) / gas);
}

TSimulation::TSimulation() = default;

bool TSimulation::AddPlanPoint(int time, double depth, bool listed, const QString &text)
{
    // A NaN passes both depth clamps and would poison the run; a time outside the longest dive would
    // make the run count past it (or the plan start before (0, 0)).
    if (!PlanTimeInRange(time) || !std::isfinite(depth))
        return false;
    if (depth > MaxPlanDepth)
        depth = MaxPlanDepth;
    if (plan.empty()) {
        samplepoint start;
        start.listed = true;
        plan.push_back(start);
        m_divetime = 0;
    }
    if (depth < MinPlanDepth)
        depth = 0;

    const int index = IndexOfPoint(time);
    if (index >= 0) {
        plan[index].depth = depth;
        plan[index].listed = listed;
        plan[index].text = text;
    } else {
        samplepoint point;
        point.time = time;
        point.depth = depth;
        point.listed = listed;
        point.text = text;
        plan.push_back(point);
        SortByTime(plan);
        m_divetime = plan.back().time;
    }
    if (depth > m_maxdepth)
        m_maxdepth = depth;

    Simulate(Step);
    CheckAscentRate();
    m_modified = true;
    return true;
}

double TSimulation::DepthAt(int time) const
{
    if (time <= 0 || plan.empty())
        return 0;
    const auto next =
        std::find_if(plan.begin(), plan.end(), [time](const samplepoint &p) { return p.time >= time; });
    if (next == plan.end())
        return plan.back().depth;
    if (next->time == time)
        return next->depth;
    if (next == plan.begin())
        return next->depth; // a plan whose first point lies after the time (not one this class builds)
    const samplepoint &prev = *(next - 1);
    return prev.depth + (time - prev.time) * (next->depth - prev.depth) / (next->time - prev.time);
}

int TSimulation::IndexOfPoint(int time) const
{
    for (std::size_t i = 0; i < plan.size(); ++i)
        if (plan[i].time == time)
            return static_cast<int>(i);
    return -1;
}

double TSimulation::GetAverageDepth(bool feet) const
{
    double sum = 0;
    int count = 0;
    for (const samplepoint &p : plan) {
        if (p.depth >= AverageFromDepth) {
            sum += p.depth;
            ++count;
        }
    }
    if (count == 0)
        return 0;
    const double mean = sum / count;
    return feet ? mean * FeetPerMetre : mean;
}

int TSimulation::AddDescent(double rate, double depth, int spanMinutes, int bottomMinutes)
{
    if (rate <= 0)
        return -1;
    ClearPlan();
    gaschanges.clear();
    ResetCylinderUse();

    const int descentTime = static_cast<int>(RoundHalfEven(depth / rate)) * 60;
    AddPlanPoint(descentTime, depth, true, QString());
    m_bottomtime = bottomMinutes * 60;
    AddPlanPoint(m_bottomtime, depth, true, QString());

    if (m_bottomtime + 300 < spanMinutes * 60)
        return 0;
    return m_bottomtime / 60 + 5;
}

double TSimulation::LastStopDepth() const
{
    return samples.empty() ? 0 : m_sample.StopDepth * MetresPerFoot;
}

int TSimulation::DeepStopDepth(double c, double depth) const
{
    if (m_deepstop > 0 && c + DeepStopThreshold < depth && depth > DeepStopThreshold)
        return static_cast<int>(std::trunc((depth - c) * 0.5 + c));
    return 0;
}

int TSimulation::AddAscent(int t0, double d0)
{
    Simulate(Step);
    double c = std::trunc(LastStopDepth());
    int deepStop = DeepStopDepth(c, d0);
    gaschanges.clear();
    ResetCylinderUse();

    // Past the longest dive the ascent ends without a surface point, after the message. A stop, deep
    // stop or gas switch begun just before the limit would end past it, where the plan takes no point.
    const auto tooLong = [this]() {
        platform::ShowMessage(FixString(TSimulation::MaxDiveTimeText));
        if (!plan.empty())
            m_divetime = plan.back().time;
        CalcRates();
        return -1;
    };
    double d = d0;
    int t = t0;
    double stopLevel = SafetyStopDepth;
    bool safetyStopMade = false;
    for (int i = 0; (d > stopLevel || stopLevel > 0) && t < AscentLoopEnd; ++i) {
        if (t > AscentTimeLimit)
            return tooLong();
        if (i > 0) {
            AddPlanPoint(t, std::trunc(d), true, QString());
            // A point in the middle of a stop: the one 30 s before at the same depth goes, unless it is
            // where the stop began, so that each stop stays a level segment from its arrival.
            const int before = IndexOfPoint(t - AscentStepSeconds);
            if (before > 0 && plan[before].depth == std::trunc(d) && plan[before - 1].depth == std::trunc(d))
                plan.erase(plan.begin() + before);
        }
        if (d <= SafetyStopDepth && !safetyStopMade) {
            safetyStopMade = true;
            t += SafetyStopSeconds;
            if (!AddPlanPoint(t, std::trunc(d), true, QString()))
                return tooLong();
        }
        if (deepStop > DeepStopThreshold && deepStop >= d) {
            t += m_deepstop * 60;
            if (!AddPlanPoint(t, std::trunc(d), true, QString()))
                return tooLong();
            c = std::trunc(LastStopDepth());
            deepStop = DeepStopDepth(c, d);
        }
        if (AutoGasChange(t, d)) {
            t += GasSwitchSeconds;
            if (!AddPlanPoint(t, std::trunc(d), true, QString()))
                return tooLong();
        }
        Simulate(Step);
        stopLevel = LastStopDepth();
        if (stopLevel > d)
            stopLevel = d;
        if (stopLevel > 0)
            stopLevel += StopMargin;
        t += AscentStepSeconds;
        if (!safetyStopMade && d - AscentStepMetres < SafetyStopDepth)
            d = SafetyStopDepth;
        else
            d -= AscentStepMetres;
        if (stopLevel > 0 && d < stopLevel)
            d = stopLevel;
    }
    if (!AddPlanPoint(t, 0, true, QString()))
        return tooLong();
    m_divetime = plan.back().time;
    CalcRates();
    return 0;
}

void TSimulation::CalcRates()
{
    for (std::size_t i = 1; i + 1 < plan.size(); ++i) {
        const int dt1 = plan[i].time - plan[i - 1].time;
        const int dt2 = plan[i + 1].time - plan[i].time;
        if (dt1 == 0 || dt2 == 0)
            continue;
        const double before = SegmentRate(plan[i - 1].depth - plan[i].depth, dt1);
        const double after = SegmentRate(plan[i].depth - plan[i + 1].depth, dt2);
        if (before == after && before > 0)
            plan[i].listed = false;
    }
}

int TSimulation::GetMOD(const cylinder &c) const
{
    // The O2 % enters raised by one, as in the model's PO2.
    const double mod = c.po2 * 10.0584 / ((c.o2 + 1) * 0.01) - 10.0584;
    return static_cast<int>(std::trunc(RoundHalfEven(mod * 10) / 10));
}

bool TSimulation::AutoGasChange(int time, double depth)
{
    if (depth <= 0 && time > 0)
        return false;
    for (cylinder &c : cylinders) {
        if (!c.used && GetMOD(c) >= depth) {
            AddGasChange(time, c.o2, c.po2);
            c.used = true;
            m_simulator.O2Percent = c.o2;
            return true;
        }
    }
    return false;
}

void TSimulation::AddGasChange(int time, int o2, double po2)
{
    for (gaschange &g : gaschanges) {
        if (g.time == time) {
            if (o2 > -1)
                g.o2 = o2;
            return;
        }
    }
    gaschanges.push_back({time, static_cast<double>(o2), po2});
    SortByTime(gaschanges);
}

void TSimulation::AddAlarm(const alarm &a)
{
    alarms.push_back(a);
    SortByTime(alarms);
}

void TSimulation::AddCylinder(const cylinder &c)
{
    if (std::any_of(cylinders.begin(), cylinders.end(), [&c](const cylinder &x) { return x.o2 == c.o2; }))
        return;
    cylinders.push_back(c);
}

void TSimulation::ResetCylinderUse()
{
    for (cylinder &c : cylinders)
        c.used = false;
    if (!cylinders.empty())
        cylinders.front().used = true;
}

double TSimulation::RGBMFactor() const
{
    return m_rgbm != 0 ? 0.5 : 1.0;
}

void TSimulation::Clear()
{
    m_maxdepth = 0;
    m_divetime = 0;
    plan.clear();
    samples.clear();
    cylinders.clear();
    gaschanges.clear();
    alarms.clear();
}

void TSimulation::ClearPlan()
{
    plan.clear();
    samples.clear();
}

int TSimulation::GetSacRate() const
{
    return static_cast<int>(std::trunc(m_sacrate));
}

int TSimulation::GetWaterTemp(bool fahrenheit) const
{
    return fahrenheit
               ? static_cast<int>(std::trunc(m_watertemp * FahrenheitPerCelsius + FahrenheitAtZeroCelsius))
               : m_watertemp;
}

} // namespace sondrel
