// The logbook's decompression model: nine compartments replayed sample by sample, with the gas and
// cylinder arithmetic of a dive. The chart, the downloads, the import, the reports and the calculators
// each own an instance and read its public members directly.
#pragma once

#include "datastore/helpers/UnitFactors.h"

#include <array>
#include <string>
#include <vector>

// One sample of a run. The caller hands the same record to every ProcessSample call of a run: the model
// reads the previous sample's DecoRequired and StopDepth back from it.
struct SimulatorSample {
    int ModelType = 0;
    int Spare = 0;             // not read
    double Depth = 0;          // feet (input)
    int Interval = 0;          // seconds since the previous sample (input)
    bool DecoRequired = false; // output: a compartment has reached its M-value
    double StopDepth = 0;      // feet, output: the deepest stop of the simulated ascent
    double NoDecoTime = 0;     // minutes, output: no-decompression time, or ascent time under decompression
};

// The cylinder of a dive as a caller describes it; SetCylinderData takes it by value.
struct CylinderData {
    int SampleInterval = 0; // seconds; 0 means 60
    double StartPsi = 0;
    double EndPsi = 0;
    double Size = 0;   // litres or cubic feet by SizeUnits
    int SizeUnits = 0; // 0 litres, any other value cubic feet
    double WorkPsi = 0;
    double WaterTempF = 0;
    double AvgDepthFt = 0;
    int DiveTimeSec = 0;
    double StartBar = 0;
    double EndBar = 0;
    double WorkBar = 0; // kept, not read by the model
};

// What GetCylinderInfo reports: in bar and litres (mode 2) or in psi and cubic feet (any other mode).
struct CylinderSummary {
    double PressureDrop = 0;
    double PressureDropPerMinute = 0;
    double StartGas = 0;
    double GasUsed = 0;
};

class TSimulator
{
public:
    static constexpr int Compartments = 9;
    using Values = std::array<double, Compartments>;

    TSimulator() = default;

    // Set-up (model types and tables).
    void SimInit(int modelType);
    void InitTissues(SimulatorSample &sample);
    void NewDive();
    int SetMValues();
    int SetMValuesByAltitudeMode();
    static int ModelTypeFromName(const std::string &name);
    static int ModelTypeFromCode(int code);

    // Processing a dive.
    int ProcessSample(SimulatorSample &sample);
    double CeilingDepth(SimulatorSample sample) const;
    int TissuePercent(short compartment, double load) const;
    void UpdateAscentRate(const SimulatorSample &sample);
    bool CheckCeiling(const SimulatorSample &sample) const;
    double EquivalentAirDepth(double depth) const;
    void UpdateTissues(const SimulatorSample &sample, double ambient);
    double EffectiveHalfTime(int compartment, double ambient, const SimulatorSample &sample);
    void CalcNoDecoTime(SimulatorSample &sample, double ambient) const;
    void CalcAscent(SimulatorSample &sample) const;
    void UpdateSafetyStop(const SimulatorSample &sample);
    int InSafetyStopZone(double depth) const;
    void UpdateOxygenExposure(int seconds, double depth);
    void OxygenRates(int po2Centibar, double &cnsRate, double &otuRate) const;
    void RepetitiveFactors();
    static double CombineFactors(double repFactor, double depthFactor, double timeFactor);
    int CalcNoFlyTime() const;

    // Cylinder and gas use.
    void SetCylinderData(CylinderData data);
    double CalcStandardVolume() const;
    double SimulatePressure(double depth);
    void GetCylinderInfo(CylinderSummary &out, int mode) const;
    int CalcAirTime(SimulatorSample sample);
    static double GasCompressibility(double pressureBar);
    double CalcSAC(int size, int seconds, double startPressure, double endPressure, double depth,
                   int temperature, int count, bool flag) const;

    // Model constants (SimInit, some InitTissues).
    int ModelType = 0;
    double AscentStep = 0;
    double AscentStepTime = 0;
    double CeilingFactor = 0;
    double DiveStartDepth = 0;
    double Ln2 = 0;
    double MinStopDepth = 0;
    int NoDecoCap = 0;
    int SurfaceEndTime = 0;
    double MaxAscentRate = 0;
    int CeilingTolerance = 0;
    double MetresPerFoot = 0; // kept for the callers, not used by the model
    int RepetitiveDelay = 0;
    double SafetyStopDepth = 0;
    double SafetyStopBand = 0;
    double RGBMFactor = 0;

    // Compartments, index 0 the fastest.
    Values HalfTimeOn{};
    Values HalfTimeOff{};
    Values OffGasFactor{};
    Values MValue{};
    Values MValueFactor{};
    Values Load{};
    Values PrevLoad{};
    Values LoadPercent{};

    // Dive state.
    int SurfaceTime = 0;
    int SurfaceApplied = 0;
    int SurfaceStarted = 0;
    int DiveTime = 0;
    int CeilingSeconds = 0;
    int ViolationTime = 0;
    int AscentRate = 0;
    double PrevDepth = 0;
    double MaxDepth = 0;
    double PrevMaxDepth = 0;
    double RepFactor = 0;
    double RepFactorStart = 0;
    double SafetyStopTime = 0;
    double SafetyStopBandTime = 0;
    int NoFlyTime = 0;
    int AltitudeMode = 0;
    int PersonalMode = 0;
    // Samples that the step skipped since InitTissues because their depth was not a finite number, lay
    // beyond the deepest an instrument logs (MaxSampleDepthFt) or their interval was negative or beyond
    // MaxSampleInterval; a caller that counts more than 0 knows that its profile had holes and says so
    // (SkippedSamplesText).
    int SkippedSamples = 0;
    // Of those, the samples whose depth was usable but whose interval was not.
    int SkippedIntervals = 0;
    // The deepest an instrument logs, a 16-bit count of centimetres (655.35 m), in feet.
    static constexpr double MaxSampleDepthFt = 65535 * 0.01 / UnitFactors::MetresPerFoot;
    // The longest interval one sample stands for, a surface interval between the dives of a series
    // included: a year, s.
    static constexpr int MaxSampleInterval = 366 * 24 * 3600;
    // Whether the step takes a sample of this depth (ft) and interval (s).
    static bool SampleUsable(double depthFt, int interval);
    // Counts a sample that the step leaves out (and, apart, one left out for its interval alone); true
    // when it is left out.
    static bool CountSkip(double depthFt, int interval, int &skipped, int &skippedIntervals);

    // Oxygen.
    int O2Percent = 0;
    double PO2Limit = 0; // kept for the caller, not read by the model
    double PO2 = 0;
    double CNS = 0;
    double OTU = 0;

    // Gas: set by the caller before the samples.
    int StartPressure = 0; // psi
    int EndPressure = 0;
    int WorkPressure = 0;
    double MeanDepth = 0; // feet
    int DiveDuration = 0; // seconds
    double SACRate = 0;   // cubic feet per minute
    // Gas: kept by the model during the replay.
    int AirPressure = 0;     // psi
    double PressureRate = 0; // psi per sample
    int AirTime = 0;         // minutes, 0..99

    // Cylinder: the last CylinderData and what SetCylinderData derives from it.
    CylinderData Cylinder{};
    double SamplesPerMinute = 0;
    double StartGasLitres = 0;
    double StartGasCuFt = 0;
    double CylinderCuFt = 0;
    int PsiDrop = 0;
    int BarDrop = 0;
    double PsiPerMinute = 0;
    double BarPerMinute = 0;
    double GasUsedLitres = 0;
    double SimPressure = 0; // psi
    int CylinderVolume = 0;

protected:
    // What a model derived from this one does otherwise in the per-sample step; the defaults are the
    // logbook's.
    struct StepRules {
        // The bits the ceiling counter keeps.
        int CeilingCounterMask = ~0;
        // No tissue, no-decompression, ascent, air-time or safety-stop update while the diver is above
        // the ceiling or after a latched violation.
        bool FrozenAboveCeiling = false;
        // The oxygen exposure once per sample with the sample's interval, surface samples included,
        // instead of in the surface step and the diving step.
        bool OxygenEverySample = false;
    };
    // The per-sample step (SimulatorStep.h) through the operations of Model, which this object is: a
    // derived model's own operations, hiding ones included, are the ones called.
    template <StepRules Rules, class Model> void StepSample(SimulatorSample &sample);

    // The day factor into RepFactor and the depth and time factors of the surface time so far; false
    // while the surface time has not passed the repetitive delay.
    bool RepetitiveTerms(double &depthFactor, double &timeFactor);
    // The factors of a combined reduction r into MValueFactor, and the M-values of the surface interval's
    // start reduced by them once.
    void ReduceMValues(double r);
    // The M-values from which the surface interval's reduction is taken: each surface step sets the
    // M-values to these times the factors of the whole interval so far, so that an interval passed in one
    // step and in many samples of any rate ends on the same M-values. Taken when an interval begins and
    // when InitTissues or NewDive restores the tables.
    Values m_intervalMValue{};

private:
    double PressureDropPerSample(double depth) const;

    // NewDive restores the table that InitTissues chose: the altitude table for a type-2 series.
    bool m_altitudeTable = false;
};

namespace SimulatorMath
{
// Rounds to the given number of decimals, halves away from zero (-2.5 -> -3), in double precision and
// over the whole double range. Not the data store's RoundToDecimals: that one rounds halves upwards
// (-2.5 -> -2), works in long double and passes through an int, so it clamps large scaled values; the
// model's gas and tissue figures (negative gas use included) rely on this one.
double RoundToDecimals(int decimals, double value);
// The whole part of a value as an int, held at the int range's ends beyond them and 0 for NaN: the model's
// figures of absurd samples or stored loads stay defined.
int TruncToInt(double value);
// a + b held at the int range's ends: the time counters add up intervals of any size.
int SaturatedAdd(int a, int b);
} // namespace SimulatorMath

// What the diver is told when the step left samples out, how many and why: "12 samples without a valid
// depth were left out of the calculation"; empty when it left none out.
std::string SkippedSamplesText(const TSimulator &model);
// The same for a stored dive replayed as the chart replays it: its depths (ft) in order, each with the
// dive's one sample interval (s).
std::string SkippedSamplesText(const std::vector<double> &depthsFt, int interval);
