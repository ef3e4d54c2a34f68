// The simulator's document: the dive plan (points of time and depth), the cylinders and gas changes, the
// dive settings, the logbook user's unit choices, and the simulated dive that a run computes from the plan
// with the simulator's own decompression model. Depths are metres, times seconds from the dive start and
// pressures bar throughout; feet and psi exist only where the windows show and read values.
//
// What the windows and the simulation file rely on:
//     sondrel::TSimulation sim;           // one per program, for its whole life
//     sim.Clear(); sim.ReadUnits();
//     sim.AddCylinder({21, 1.4, "Air", 12, 0, 200, 200});
//     sim.AddDescent(20, 30, 0, 25);       // (0, 0), (120, 30), (1500, 30)
//     sim.AddAscent(1500, 30);             // stops, safety stop, surface; each point re-runs the dive
//     sim.samples[t / 30]                  // the simulated sample of time t, one per 30 s
// Every AddPlanPoint re-runs the whole plan and the ascent check, so samples and alarms always follow
// the plan. plan, samples, gaschanges, alarms and cylinders are read directly and changed only through
// the operations (the window also empties cylinders before its cylinder frames add theirs again).
#pragma once

#include "datastore/helpers/UnitFactors.h"
#include "simulator/Simulator.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace sondrel
{

// A plan point or a simulated sample; each use leaves the other's fields at their defaults.
struct samplepoint {
    int time = 0;       // s
    double depth = 0;   // m
    double ceiling = 0; // sample: the model's stop depth in m, never deeper than depth
    int stoptime = 0;   // sample: no-decompression time, or the ascent time with a stop, min
    int gastime = 0;    // sample: minutes of gas left in the cylinder in use
    int o2 = 0;         // sample: O2 % breathed
    double po2 = 0;     // sample: bar
    int pressure = 0;   // sample: bar left in the cylinder in use, negative when over-used
    int gasused = 0;    // sample: litres used from the cylinder in use
    double cns = 0;     // sample: %
    double otu = 0;     // sample
    bool deco = false;  // sample: the model requires a stop at this step (stoptime is the ascent time)
    std::array<double, TSimulator::Compartments> tissue{}; // sample: whole % of the M-values
    bool listed = false;                                   // plan point: listed in the profile grid
    QString text;                                          // plan point: empty or "ASC WARNING!"
};

struct gaschange {
    int time = 0;   // s
    double o2 = 0;  // whole %
    double po2 = 0; // bar, the PO2 limit of the gas switched to; kept and saved, not used by the run
};

struct alarm {
    enum Type { Deco = 1, AscentRate = 2, LowGas = 3 };
    int time = 0; // s
    int type = 0;
};

struct cylinder {
    int o2 = 0;     // %
    double po2 = 0; // bar, PO2 limit
    QString name;
    int size = 0;        // in the unit of sizeunit
    int sizeunit = 0;    // 0 litres, 1 cubic feet
    int pressure = 0;    // bar, filling pressure
    int wpressure = 0;   // bar, working pressure
    bool used = false;   // switched to; automatic gas changes skip it
    bool lowgas = false; // its low-gas alarm was raised in the current run

    // Litres of gas at the filling pressure, the figure the cylinder frame shows: size x pressure for
    // litres; for cubic feet pressure / working pressure x size x 28.317 (a working pressure of 0 taken as
    // 200 bar), the fraction dropped.
    int GasVolume() const;
    // Bar left after using litres of its gas, in whole bar toward zero; 0 for a cylinder without size.
    int PressureLeft(int litresUsed) const;
};

// The logbook user's seven unit codes, each the low byte of the value in the logbook's INI file.
struct UnitBytes {
    std::uint8_t Distance = 0;
    std::uint8_t Speed = 0;
    std::uint8_t Altitude = 0; // the depth unit: 1 feet, any other metres
    std::uint8_t Pressure = 0; // 3 psi, any other bar
    std::uint8_t Temperature = 0;
    std::uint8_t Weight = 0;
    std::uint8_t CylSize = 0;
};

// The logbook user id that the simulator was started with; 1 until start-up sets it from the command line.
int ApplicationTag();
void SetApplicationTag(int userId);

class TSimulation
{
public:
    static constexpr int Step = 30; // s between simulated samples
    static constexpr double FeetPerMetre = UnitFactors::FeetPerMetreShort;
    static constexpr double MetresPerFoot = UnitFactors::MetresPerFoot;
    // The longest dive the simulator plans and runs, s (its "Max simulated divetime 200 min!"): plan
    // points, and so a simulation file's times, lie in 0..MaxDiveTime.
    static constexpr int MaxDiveTime = 12000;
    static constexpr bool PlanTimeInRange(long long time) { return time >= 0 && time <= MaxDiveTime; }
    static constexpr int MaxDiveTimeText = 12220; // the text that says so

    TSimulation();

    // ----- the plan
    // Adds the point, or replaces depth, flag and text of the point at that time; depths are clamped to
    // 0..200 m (below 1 m counts as 0); then runs the dive and the ascent check and marks the document
    // modified. A time outside 0..MaxDiveTime or a depth that is not a finite number is refused: false,
    // and the document stays as it was.
    bool AddPlanPoint(int time, double depth, bool listed, const QString &text);
    // Plan depth at a time, interpolated between points; after the last point its depth.
    double DepthAt(int time) const;
    int IndexOfPoint(int time) const;
    // Plain mean of the points at 1.2 m or deeper, in m or ft.
    double GetAverageDepth(bool feet) const;
    // Replaces the plan by a descent at rate m/min and a bottom phase ending at bottomMinutes; -1 for a
    // rate of 0 or less (nothing changed), 0 when the plan ends 5 minutes before the span, else the
    // bottom minutes + 5 (the width the chart's time axis needs).
    int AddDescent(double rate, double depth, int spanMinutes, int bottomMinutes);
    // Appends the way up from (t0, d0): the model's stops (each a level segment from its arrival point),
    // deep stops, automatic gas changes and the safety stop; 0, or -1 after the message that it would
    // pass MaxDiveTime (the plan then has no surface point).
    int AddAscent(int t0, double d0);
    // Unlists the inner points of an even ascent, so the grid lists only its corners.
    void CalcRates();
    // Maximum operating depth of the cylinder's gas, whole metres.
    int GetMOD(const cylinder &c) const;
    bool AutoGasChange(int time, double depth);
    // An O2 of -1 (or less) at an existing time changes nothing. No run follows.
    void AddGasChange(int time, int o2, double po2);
    void AddAlarm(const alarm &a);
    // Unless a cylinder with the same O2 % is there.
    void AddCylinder(const cylinder &c);
    void ResetCylinderUse();
    double RGBMFactor() const;
    // Empties plan, samples, cylinders, gas changes and alarms; the settings and unit bytes stay.
    void Clear();
    void ClearPlan();

    // ----- the run
    // Rebuilds samples and alarms from the plan, one sample per step up to divetime.
    void Simulate(int step);
    void CheckAscentRate();
    // Litres per minute at a depth for the whole part of the SAC rate.
    double GasUsePerMinute(double depth) const;
    // Runs of a non-empty plan and model steps made since construction (the benchmark's figures).
    long long RunCount() const { return m_runs; }
    long long StepCount() const { return m_steps; }

    // ----- the simulation file (SimulationFile.h)
    // Writes the file through a temporary file renamed into place, then readonly becomes false; false
    // with the reason when it could not be written, the flags and any earlier file staying as they were.
    // modified is the window's to clear.
    bool SaveToFile(const QString &file, QString *error = nullptr);

    // ----- units
    // Reads the seven unit codes of the application's user from the logbook's INI file; never writes it.
    void ReadUnits();
    const UnitBytes &Units() const { return m_unitbytes; }
    void SetUnits(const UnitBytes &units) { m_unitbytes = units; }
    std::uint8_t GetAltitudeUnit() const { return m_unitbytes.Altitude; }
    std::uint8_t GetPressureUnit() const { return m_unitbytes.Pressure; }
    bool DepthInFeet() const { return m_unitbytes.Altitude == 1; }
    bool PressureInPsi() const { return m_unitbytes.Pressure == 3; }

    // ----- plain accessors
    bool GetReadOnly() const { return m_readonly; }
    void SetReadOnly(bool value) { m_readonly = value; }
    bool GetModified() const { return m_modified; }
    void SetModified(bool value) { m_modified = value; }
    int GetBottomTime() const { return m_bottomtime; }
    void SetBottomTime(int value) { m_bottomtime = value; }
    double GetMaxDepth() const { return m_maxdepth; }
    void SetMaxDepth(double value) { m_maxdepth = value; }
    int GetDiveTime() const { return m_divetime; }
    void SetDiveTime(int value) { m_divetime = value; }
    int GetAscRate() const { return m_ascrate; }
    void SetAscRate(int value) { m_ascrate = value; }
    int GetDescRate() const { return m_descrate; }
    void SetDescRate(int value) { m_descrate = value; }
    int GetSacRate() const; // whole part
    double SacRateValue() const { return m_sacrate; }
    void SetSacRate(double value) { m_sacrate = value; }
    int GetDeepStop() const { return m_deepstop; }
    void SetDeepStop(int value) { m_deepstop = value; }
    int GetRGBM() const { return m_rgbm; }
    void SetRGBM(int value) { m_rgbm = value; }
    int GetPMode() const { return m_pmode; }
    void SetPMode(int value) { m_pmode = value; }
    int GetAMode() const { return m_amode; }
    void SetAMode(int value) { m_amode = value; }
    // Celsius, or Fahrenheit as trunc(t x 1.8 + 32).
    int GetWaterTemp(bool fahrenheit) const;
    int GetSelPoint() const { return m_selpoint; }
    void SetSelPoint(int value) { m_selpoint = value; }

    std::vector<samplepoint> plan;     // by time, times unique; first point (0, 0) once there is one
    std::vector<samplepoint> samples;  // one per step from 0 to divetime
    std::vector<gaschange> gaschanges; // by time, times unique
    std::vector<alarm> alarms;         // by time
    std::vector<cylinder> cylinders;   // cylinder 1 first; O2 % unique

private:
    // The stop depth of the last run's last step in m, 0 without samples.
    double LastStopDepth() const;
    int DeepStopDepth(double c, double depth) const;
    void SimulateSteps(int step);

    bool m_readonly = false;
    bool m_modified = false;
    int m_bottomtime = 0;
    double m_maxdepth = 0;
    int m_divetime = 0;
    int m_ascrate = 0;
    int m_descrate = 0;
    double m_sacrate = 25.0;
    int m_deepstop = 0;
    int m_rgbm = 0;
    int m_pmode = 0;
    int m_amode = 0;
    int m_watertemp = 10;
    int m_selpoint = -1;
    UnitBytes m_unitbytes;
    TSimulator m_simulator;
    SimulatorSample m_sample;
    long long m_runs = 0;
    long long m_steps = 0;
};

} // namespace sondrel
