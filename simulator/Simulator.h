// The simulator's own decompression model: nine compartments whose loads are depths in feet of sea water,
// fed one step of a planned dive at a time. It is not the logbook's model of chart/model, and its rules
// differ from that one's in many places; the namespace keeps the two apart.
//
// What the simulation run relies on, in this order:
//     sondrel::TSimulator sim;
//     sim.SimInit(5);                       // the simulator's one model type
//     sim.CNS = 0; sim.OTU = 0;
//     sim.PersonalMode = p; sim.AltitudeMode = a; sim.O2Percent = firstGasO2;
//     sondrel::SimulatorSample sample;
//     sim.InitTissues(sample);              // full reset; the modes choose the M-value row
//     sim.PrevMaxDepth = 0; sim.RGBMFactor = rgbm ? 0.5 : 1.0;
//     for each step: sample.Depth = ft; sample.Interval = s; sim.ProcessSample(sample);
//                    read sample's outputs, PO2, CNS, OTU and TissuePercent(i, sim.Load[i]).
// One value crosses from run to run on purpose: the repetitive factor of the last computation becomes the
// previous repetitive factor at the next InitTissues; every other per-run member is reset there.
#pragma once

#include <array>

namespace sondrel
{

// One step of a run; the caller owns it and hands the same record to every step.
struct SimulatorSample {
    int ModelType = 0;         // in: 5 in the simulator
    double Depth = 0;          // in: ft
    int Interval = 0;          // in: length of this step, s
    bool DecoRequired = false; // out: the no-decompression time is 0
    double StopDepth = 0;      // out: ft; 0 without decompression, else the deepest stop
    double NoDecoTime = 0;     // out: minutes; no-decompression time, or the ascent time with its stops
};

class TSimulator
{
public:
    static constexpr int Compartments = 9;
    using Values = std::array<double, Compartments>;

    TSimulator() = default;

    // Stores the type and sets the constants of model type 5 (the only type the simulator uses, so every
    // type gets them). Shows "TSimulator::SimInit -> " and the message of anything it throws.
    void SimInit(int modelType);
    // Full reset of compartments and counters; the sample's outputs and interval are cleared.
    void InitTissues(SimulatorSample &sample);
    // One step: ascent-rate bookkeeping, surface or depth, the decompression state into the sample,
    // oxygen exposure and, past the surface threshold, the repetitive reduction of the M-values, applied
    // once per surface interval. A depth that is not finite is skipped: model and record stay as they were.
    void ProcessSample(SimulatorSample &sample);
    // The load in whole percent of the compartment's M-value, halves away from zero; 0 for a compartment
    // outside 0..8, a load not above 0 or an M-value of 0.
    int TissuePercent(short compartment, double load) const;

    // The steps of ProcessSample, public for the tests and the benchmark.
    double EquivalentAirDepth(double depth) const;
    // Every compartment for the sample's interval at the ambient value (ft).
    void UpdateCompartments(const SimulatorSample &sample, double ambient);
    void CalcNoDecoTime(SimulatorSample &sample, double ambient) const;
    // On copies of the loads; the model's loads stay as they are.
    void SimulateAscent(SimulatorSample &sample) const;
    void UpdateOxygenExposure(int seconds, double depth);
    // The CNS (% per min) and OTU (per min) rates of the PO2 band (bar) that holds po2.
    static void OxygenRates(double po2, double &cnsRate, double &otuRate);
    void RepetitiveFactors();
    bool InSafetyStopBand(double depth) const;

    // State, in the order of the model's own description.
    int ModelType = 0;
    Values ExchangeCoefficient{}; // of the last compartment update, 0..1
    double AscentStep = 0;        // ft per step of the ascent simulation
    double AscentStepTime = 0;    // minutes per ascent step
    double CeilingFactor = 0;     // excess load to ceiling depth
    double DiveStartDepth = 0;    // ft; shallower is the surface
    double Ln2 = 0;               // the model's own value
    double MinStopDepth = 0;      // ft; shallowest stop and floor of every ceiling
    int NoDecoCap = 0;            // minutes; the no-decompression time starts at cap + 1
    int SurfaceEndTime = 0;       // s at the surface before the surface interval is applied
    double MaxAscentRate = 0;     // ft/min
    int SurfaceTime = 0;          // s shallower than the dive-start depth since the last step at depth
    int SurfaceApplied = 0;       // s of the surface time already applied to the compartments
    int DiveEnded = 0;            // 1 once the surface end time was reached in this surface interval
    Values HalfTimeOn{};          // minutes
    Values HalfTimeOff{};         // minutes
    Values MValue{};              // ft, after any repetitive reduction
    Values OffGasFactor{};        // half-time multiplier while a compartment gives off gas
    Values Load{};                // ft
    int PersonalMode = 0;         // 0..2
    int AltitudeMode = 0;         // 0..2
    int AscentRate = 0;           // ft/min of the last step
    double PrevDepth = 0;         // ft of the last step with a non-zero interval
    int O2Percent = 0;            // of the breathing gas; 0 switches the oxygen exposure off
    double CNS = 0;               // %
    double OTU = 0;
    double PO2 = 0;                 // bar, of the last oxygen update
    double PrevMaxDepth = 0;        // ft, for the repetitive factors
    double MaxDepth = 0;            // ft, since the last reset
    int RepetitiveThreshold = 0;    // s of surface time before the repetitive factors apply
    Values MValueFactor{};          // of the last repetitive computation
    double RepFactor = 0;           // interval factor of the last repetitive computation
    double PrevRepFactor = 0;       // interval factor carried from before
    double SafetyStopRemaining = 0; // s
    double SafetyStopBandTime = 0;  // s spent in the safety-stop band
    double SafetyStopCentre = 0;    // ft
    double SafetyStopHalfWidth = 0; // ft
    // Set by the caller after InitTissues: strictly between 0 and 1 it weakens the repetitive reduction.
    double RGBMFactor = 0;

private:
    // The M-values at the start of the current surface interval (or of the run), which the repetitive
    // factors of the whole interval so far reduce.
    Values m_intervalMValue{};

    void SafetyStopBookkeeping(const SimulatorSample &sample);
    void SurfaceIntervalStep(SimulatorSample &sample);
    void DivingStep(SimulatorSample &sample);
};

} // namespace sondrel
