// The simulator's decompression model: constants and tables, the reset, the per-step update and the
// tissue percentages. Every constant, truncation and whole-number division is the model's own; the
// simulator's plans and their stored results were made with exactly these.
#include "simulator/Simulator.h"

#include "datastore/helpers/DecompressionTables.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/UserDialogs.h"

#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

namespace sondrel
{
namespace
{

using Values = TSimulator::Values;

constexpr Values HalfTimesOn = DecompressionTables::HalfTimes;
constexpr Values HalfTimesOff = DecompressionTables::HalfTimesOff;
constexpr Values OffGasFactors = DecompressionTables::OffGasFactors;

// Row = personal mode + altitude mode; a sum outside 0..4 takes row 0.
constexpr const std::array<Values, 5> &MValueRows = DecompressionTables::MValueRows;

// Oxygen rates by PO2 band: each band holds its lower bound and not its upper one; below 0.5 bar both
// rates are 0, from 1.6 bar on the last band's.
struct OxygenBand {
    double FromPO2;
    double CnsRate;
    double OtuRate;
};
constexpr std::array<OxygenBand, 12> OxygenBands{{
    {0.5, 0.14, 0.09},
    {0.6, 0.18, 0.16},
    {0.7, 0.22, 0.22},
    {0.8, 0.28, 0.28},
    {0.9, 0.33, 0.33},
    {1.0, 0.42, 0.39},
    {1.1, 0.47, 0.44},
    {1.2, 0.55, 0.49},
    {1.3, 0.67, 0.54},
    {1.4, 0.83, 0.59},
    {1.5, 2.22, 0.64},
    {1.6, 20.0, 0.67},
}};

// The ascent simulation's own value of e.
constexpr double AscentE = 2.71828182846;
// The longest ascent the simulation reports, minutes.
constexpr double MaxAscentTime = 200.0;
// The ascent simulation runs while the working depth is at least this, ft.
constexpr double AscentEndDepth = 8.0;
// Deeper than this (ft) a dive counts as one that wants a safety stop.
constexpr double SafetyStopTriggerDepth = 39.37;
// The safety stop's length, s.
constexpr double SafetyStopSeconds = 180;

// The model's truncation towards zero into an int; a depth that is not a number gives 0 rather than the
// undefined result of the conversion.
int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(
        std::clamp(std::trunc(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Time counters add up intervals of any size without passing the int range.
int SaturatedSum(int a, int b)
{
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

} // namespace

void TSimulator::SimInit(int modelType)
{
    try {
        ModelType = modelType;
        AscentStep = 26.23;
        AscentStepTime = 0.8;
        CeilingFactor = 0.76;
        DiveStartDepth = 1.0;
        Ln2 = 0.69315;
        MinStopDepth = 8.0;
        NoDecoCap = 199;
        SurfaceEndTime = 300;
        MaxAscentRate = 39.3701;
        RepetitiveThreshold = 300;
        SafetyStopCentre = 13.8425;
        SafetyStopHalfWidth = 5.8425;
    } catch (const std::exception &e) {
        platform::ShowMessage(QStringLiteral("TSimulator::SimInit -> ") + QString::fromUtf8(e.what()));
    } catch (...) {
        platform::ShowMessage(QStringLiteral("TSimulator::SimInit -> "));
    }
}

void TSimulator::InitTissues(SimulatorSample &sample)
{
    Load.fill(0);
    MValue.fill(0);
    HalfTimeOn.fill(0);
    sample.Depth = 0;
    sample.StopDepth = 0;
    sample.NoDecoTime = 0;
    sample.Interval = 0;
    sample.DecoRequired = false;

    SurfaceTime = 0;
    SurfaceApplied = 0;
    DiveEnded = 0;
    MaxDepth = 0;
    SafetyStopRemaining = 0;
    SafetyStopBandTime = 0;
    // The last run's step leaves none of its state to the next run's first step.
    AscentRate = 0;
    PrevDepth = 0;
    PO2 = 0;
    ExchangeCoefficient.fill(0);
    MValueFactor.fill(0);
    // Kept from the object's last computation, also across runs.
    PrevRepFactor = RepFactor;
    PrevMaxDepth = 131.2;

    OffGasFactor = OffGasFactors;
    HalfTimeOn = HalfTimesOn;
    HalfTimeOff = HalfTimesOff;
    const int row = PersonalMode + AltitudeMode;
    MValue = MValueRows[row >= 0 && row < static_cast<int>(MValueRows.size()) ? row : 0];
    m_intervalMValue = MValue;
}

void TSimulator::ProcessSample(SimulatorSample &sample)
{
    // A depth that is not a number would make every load NaN for the rest of the run (no decompression,
    // an unlimited no-decompression time): the step is left out, the model and the record as they were.
    if (!std::isfinite(sample.Depth))
        return;
    if (sample.Depth > MaxDepth)
        MaxDepth = sample.Depth;
    SafetyStopBookkeeping(sample);
    sample.NoDecoTime = 200.0;

    if (sample.Depth < DiveStartDepth) {
        // The first surface step begins the interval whose reduction the surface steps apply.
        if (SurfaceTime == 0)
            m_intervalMValue = MValue;
        SurfaceTime = SaturatedSum(SurfaceTime, sample.Interval);
    } else {
        SurfaceTime = 0;
        SurfaceApplied = 0;
        DiveEnded = 0;
    }

    if (SurfaceTime >= SurfaceEndTime)
        SurfaceIntervalStep(sample);
    else if (sample.Depth >= DiveStartDepth)
        DivingStep(sample);
    // Else at the surface before the surface end time: the decompression flag and the stop depth keep
    // the values of the last step at depth.
}

void TSimulator::SafetyStopBookkeeping(const SimulatorSample &sample)
{
    if (SafetyStopRemaining < SafetyStopSeconds && sample.Depth > SafetyStopTriggerDepth)
        SafetyStopRemaining = SafetyStopSeconds;
    if (InSafetyStopBand(sample.Depth))
        SafetyStopBandTime += sample.Interval;
    // The rate of this step first: too fast a climb in this step lengthens the safety stop by half again
    // the time it cut short (the last step's rate with this step's climb would charge a level step for
    // the ascent before it, and a run for the climb of the run before).
    const double climbed = PrevDepth - sample.Depth;
    if (sample.Interval != 0) {
        AscentRate = TruncateToInt(climbed * (60 / sample.Interval));
        PrevDepth = sample.Depth;
        if (AscentRate > 0 && AscentRate > MaxAscentRate && MaxAscentRate != 0)
            SafetyStopRemaining +=
                (climbed - sample.Interval * MaxAscentRate / 60) * 60 * 1.5 / MaxAscentRate;
    }
}

bool TSimulator::InSafetyStopBand(double depth) const
{
    return depth >= SafetyStopCentre - SafetyStopHalfWidth && depth <= SafetyStopCentre + SafetyStopHalfWidth;
}

// The surface time is applied in arrears: the first step past the surface end time covers only what lies
// beyond it, the second catches up the surface end time itself, later steps apply their own interval.
void TSimulator::SurfaceIntervalStep(SimulatorSample &sample)
{
    const int stepInterval = sample.Interval;
    sample.Interval = SurfaceTime - SurfaceApplied;
    if (DiveEnded == 0) {
        sample.Interval -= SurfaceEndTime;
        DiveEnded = 1;
    }
    UpdateCompartments(sample, sample.Depth);
    RepetitiveFactors();
    SurfaceApplied += sample.Interval;
    if (O2Percent != 0)
        UpdateOxygenExposure(sample.Interval, sample.Depth);
    sample.Interval = stepInterval;
}

void TSimulator::DivingStep(SimulatorSample &sample)
{
    const double ambient = EquivalentAirDepth(sample.Depth);
    UpdateCompartments(sample, ambient);
    CalcNoDecoTime(sample, ambient);
    if (sample.DecoRequired)
        SimulateAscent(sample);
    if (InSafetyStopBand(sample.Depth) && !sample.DecoRequired && SafetyStopRemaining > 0)
        SafetyStopRemaining = std::max(0.0, SafetyStopRemaining - sample.Interval);
    if (O2Percent != 0)
        UpdateOxygenExposure(sample.Interval, sample.Depth);
}

// The oxygen percentage counts one less here than in the gas (and one more in PO2): the model's rule.
double TSimulator::EquivalentAirDepth(double depth) const
{
    if (O2Percent < 23)
        return depth;
    return (1 - (O2Percent - 1) * 0.01) * (depth + 33) / 0.79 - 33;
}

void TSimulator::UpdateCompartments(const SimulatorSample &sample, double ambient)
{
    const double minutes = sample.Interval / 60.0;
    for (int i = 0; i < Compartments; ++i) {
        double h = sample.Depth > 0 && sample.Depth > Load[i] ? HalfTimeOn[i] : HalfTimeOff[i];
        if (Load[i] > ambient && ambient >= 0)
            h *= OffGasFactor[i];
        const double k = h == 0 ? 0 : 1 - std::exp(-minutes * Ln2 / h);
        ExchangeCoefficient[i] = k;
        Load[i] += (ambient - Load[i]) * k;
    }
}

void TSimulator::CalcNoDecoTime(SimulatorSample &sample, double ambient) const
{
    sample.DecoRequired = false;
    sample.StopDepth = 0;
    sample.NoDecoTime = NoDecoCap + 1;
    for (int i = 0; i < Compartments; ++i) {
        if (Load[i] > MValue[i]) {
            sample.NoDecoTime = 0;
        } else if (ambient > MValue[i]) {
            // Load <= M-value < ambient: the logarithm's argument is at least 1, the time never negative.
            const double t = std::log((ambient - Load[i]) / (ambient - MValue[i])) * HalfTimeOn[i] / Ln2;
            if (t < sample.NoDecoTime)
                sample.NoDecoTime = t;
        }
    }
    if (sample.NoDecoTime == 0)
        sample.DecoRequired = true;
}

void TSimulator::SimulateAscent(SimulatorSample &sample) const
{
    // The exchange coefficients of a step depend only on the compartment and on whether it gives off
    // gas, so each is worked out once per call, with the same expression as per step.
    Values kOn{};
    Values kOff{};
    for (int i = 0; i < Compartments; ++i) {
        kOn[i] = 1 - std::pow(AscentE, -(AscentStepTime / HalfTimeOn[i]) * Ln2);
        kOff[i] = 1 - std::pow(AscentE, -(AscentStepTime / (HalfTimeOn[i] * OffGasFactor[i])) * Ln2);
    }
    Values load = Load;
    double depth = sample.Depth;
    sample.StopDepth = MinStopDepth;
    sample.NoDecoTime = 0;
    while (depth >= AscentEndDepth) {
        depth = depth < AscentStep ? 0 : depth - AscentStep;
        sample.NoDecoTime += AscentStepTime;

        double ceiling = 0;
        bool atLimit = false;
        for (int i = 0; i < Compartments; ++i) {
            if (load[i] >= MValue[i]) {
                ceiling = std::max(ceiling, (load[i] - MValue[i]) * CeilingFactor);
                atLimit = true;
            }
        }
        if (atLimit && ceiling < MinStopDepth)
            ceiling = MinStopDepth;
        if (depth < ceiling) {
            depth = ceiling;
            if (ceiling > sample.StopDepth)
                sample.StopDepth = ceiling;
        }

        const double ambient = EquivalentAirDepth(depth);
        for (int i = 0; i < Compartments; ++i) {
            // The on-gassing half-time, times the off-gassing factor while the load is above the ambient.
            const double k = load[i] > ambient && ambient >= 0 ? kOff[i] : kOn[i];
            load[i] += (ambient - load[i]) * k;
        }

        if (sample.NoDecoTime > MaxAscentTime) {
            sample.NoDecoTime = MaxAscentTime;
            break;
        }
    }
}

void TSimulator::UpdateOxygenExposure(int seconds, double depth)
{
    PO2 = ((depth * UnitFactors::MetresPerFoot + 10) * (O2Percent + 1) + 4) * 0.001;
    if (depth > DiveStartDepth) {
        double cnsRate = 0;
        double otuRate = 0;
        OxygenRates(PO2, cnsRate, otuRate);
        CNS += seconds / 60.0 * cnsRate;
        OTU += seconds / 60.0 * otuRate;
    } else {
        // At the surface only whole minutes lower OTU and only whole 24 s lower CNS.
        OTU = std::max(0.0, OTU - (seconds / 60) * 0.05555);
        for (int n = seconds / 24; n > 0; --n)
            CNS *= 0.99631;
    }
}

void TSimulator::OxygenRates(double po2, double &cnsRate, double &otuRate)
{
    cnsRate = 0;
    otuRate = 0;
    for (const OxygenBand &band : OxygenBands) {
        if (po2 < band.FromPO2)
            break;
        cnsRate = band.CnsRate;
        otuRate = band.OtuRate;
    }
}

void TSimulator::RepetitiveFactors()
{
    if (SurfaceTime <= RepetitiveThreshold)
        return;
    const double m = (SurfaceTime - RepetitiveThreshold) / 60.0;
    const double hr = m / 60;

    // Minutes of safety stop still owed beyond the stop itself.
    const double owed = SafetyStopRemaining - SafetyStopBandTime;
    const double x = owed > SafetyStopSeconds ? (owed - SafetyStopSeconds) / 60 : 0;
    const double a = 1 - 0.52 * (1 - 0.43 * std::exp(-0.69315 * x)) * std::exp(-std::pow((m - 30) / 60, 2));

    const double d = MaxDepth - 0.75 * PrevMaxDepth;
    const double b =
        d > 0 ? 1 - 0.4 * (1 - std::exp(-d / (PrevMaxDepth + 33))) * std::exp(-std::pow((m - 60) / 120, 2))
              : 1;

    if (PrevRepFactor == 0)
        PrevRepFactor = 1.0;
    const double p = PrevRepFactor;
    double f = (2 * p - (p - 2) * std::exp(-hr / 72) - 3) / std::exp(hr / 36) + 1;
    if (f < 0.75)
        f = 0.75;
    if (SurfaceTime >= 100 * 3600)
        f = 1.0;
    RepFactor = f;

    double c = 0.48 * a + 0.31 * b + 0.21 * f;
    if (RGBMFactor > 0 && RGBMFactor < 1)
        c = 1 - (1 - c) * RGBMFactor;

    // The factors stand for the whole surface time so far, so they reduce the M-values of the interval's
    // start, not the last step's: an interval passed in one step and in samples of any rate ends on the
    // same M-values, where reducing the current ones again at every step would drive them towards 0 ft.
    for (int i = 0; i < Compartments; ++i) {
        MValueFactor[i] = HalfTimeOn[i] < 119 ? c + (1 - c) * (HalfTimeOn[i] - 1) / 119 : 1.0;
        MValue[i] = m_intervalMValue[i] * MValueFactor[i];
    }
}

int TSimulator::TissuePercent(short compartment, double load) const
{
    if (compartment < 0 || compartment >= Compartments)
        return 0;
    if (!(load > 0) || MValue[compartment] == 0)
        return 0;
    return RoundToStep(1, load / MValue[compartment] * 100);
}

} // namespace sondrel
