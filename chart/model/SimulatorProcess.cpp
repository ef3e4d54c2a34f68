// The per-sample step of the decompression model: dive and surface detection, tissue loading, the
// no-decompression time and simulated ascent, ceiling violations, safety stop, oxygen exposure,
// the repetitive-dive reduction of the M-values and the no-fly time.
#include "Simulator.h"
#include "SimulatorStep.h"
#include "datastore/helpers/UnitFactors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// Oxygen rates per minute by PO2 band (index 0 for 50..59 centibar, 11 for 160 and above).
constexpr std::array<double, 12> CnsRates{0.14, 0.18, 0.22, 0.28, 0.33, 0.42,
                                          0.47, 0.55, 0.67, 0.83, 2.22, 20.0};
constexpr std::array<double, 12> OtuRates{0.09, 0.16, 0.22, 0.28, 0.33, 0.39,
                                          0.44, 0.49, 0.54, 0.59, 0.64, 0.67};
constexpr std::array<double, 12> CnsRatesType5{0.14, 0.18, 0.23, 0.28, 0.34, 0.43,
                                               0.49, 0.57, 0.68, 0.85, 2.28, 20.48};
constexpr std::array<double, 12> OtuRatesType5{0.09, 0.16, 0.22, 0.28, 0.34, 0.40,
                                               0.45, 0.51, 0.56, 0.61, 0.66, 0.68};

// A model without its SimInit constants (no ascent step, no step time) would climb for ever; no
// ascent with the constants of a model type comes near this many steps (the 200 min cap ends it first).
constexpr int AscentStepLimit = 100000;

double PercentOf(double load, double mValue)
{
    if (load > 0 && mValue != 0)
        return std::round(load / mValue * 100);
    return 0;
}

} // namespace

int TSimulator::ProcessSample(SimulatorSample &sample)
{
    StepSample<StepRules{}, TSimulator>(sample);
    return 0;
}

double TSimulator::CeilingDepth(SimulatorSample sample) const
{
    return sample.DecoRequired ? CeilingTolerance + sample.StopDepth : 0;
}

int TSimulator::TissuePercent(short compartment, double load) const
{
    if (compartment < 0 || compartment >= Compartments)
        return 0;
    return SimulatorMath::TruncToInt(PercentOf(load, MValue[compartment]));
}

bool TSimulator::CheckCeiling(const SimulatorSample &sample) const
{
    return sample.DecoRequired && sample.Depth < sample.StopDepth;
}

double TSimulator::EquivalentAirDepth(double depth) const
{
    // One percentage point less oxygen than set is counted on purpose.
    if (O2Percent >= 23)
        return (1 - (O2Percent - 1) / 100.0) * (depth + 33) / 0.79 - 33;
    return depth;
}

void TSimulator::UpdateTissues(const SimulatorSample &sample, double ambient)
{
    for (int i = 0; i < Compartments; ++i) {
        PrevLoad[i] = Load[i];
        const double h = EffectiveHalfTime(i, ambient, sample);
        const double k = h != 0 ? 1 - std::exp(-(sample.Interval / 60.0 * Ln2) / h) : 0;
        Load[i] = Load[i] + (ambient - Load[i]) * k;
        LoadPercent[i] = PercentOf(Load[i], MValue[i]);
    }
}

double TSimulator::EffectiveHalfTime(int i, double ambient, const SimulatorSample &sample)
{
    if (HalfTimeOn[i] < 0)
        HalfTimeOn[i] = 0;
    // The real depth, not the ambient value, chooses between on- and off-gassing.
    double h = (sample.Depth > 0 && sample.Depth > Load[i]) ? HalfTimeOn[i] : HalfTimeOff[i];
    if (Load[i] > ambient && ambient >= 0)
        h *= OffGasFactor[i];
    return h;
}

void TSimulator::CalcNoDecoTime(SimulatorSample &sample, double ambient) const
{
    sample.StopDepth = 0;
    sample.DecoRequired = false;
    sample.NoDecoTime = NoDecoCap + 1;
    for (int i = 0; i < Compartments; ++i) {
        if (Load[i] > MValue[i]) {
            sample.NoDecoTime = 0;
        } else if (ambient > MValue[i] && HalfTimeOn[i] != 0) {
            const double t = HalfTimeOn[i] * std::log((ambient - Load[i]) / (ambient - MValue[i])) / Ln2;
            if (t < sample.NoDecoTime)
                sample.NoDecoTime = t;
        }
    }
    if (sample.NoDecoTime == 0)
        sample.DecoRequired = true;
}

void TSimulator::CalcAscent(SimulatorSample &sample) const
{
    Values b = Load;
    double depth = sample.Depth;
    sample.StopDepth = MinStopDepth;
    sample.NoDecoTime = 0;
    for (int steps = 0; depth >= 1.0 && steps < AscentStepLimit; ++steps) {
        depth = depth < AscentStep ? 0 : depth - AscentStep;
        sample.NoDecoTime += AscentStepTime;

        double ceiling = 0;
        bool limited = false;
        for (int i = 0; i < Compartments; ++i) {
            if (b[i] >= MValue[i]) {
                ceiling = limited ? std::max(ceiling, (b[i] - MValue[i]) * CeilingFactor)
                                  : (b[i] - MValue[i]) * CeilingFactor;
                limited = true;
            }
        }
        if (limited)
            ceiling = std::max(ceiling, MinStopDepth);

        double stepDepth = depth;
        if (depth < ceiling) {
            stepDepth = ceiling;
            depth = ceiling;
            if (ceiling > sample.StopDepth)
                sample.StopDepth = ceiling;
        }

        const double ambient = EquivalentAirDepth(stepDepth);
        for (int i = 0; i < Compartments; ++i) {
            double h = HalfTimeOn[i];
            if (b[i] > ambient && ambient >= 0)
                h *= OffGasFactor[i];
            // A half-time of 0 leaves the compartment as it is, as in the tissue update.
            const double k = h != 0 ? 1 - std::exp(-(AscentStepTime / h) * Ln2) : 0;
            b[i] = b[i] + (ambient - b[i]) * k;
        }

        if (sample.NoDecoTime > 200) {
            sample.NoDecoTime = 200;
            break;
        }
    }
}

void TSimulator::UpdateAscentRate(const SimulatorSample &sample)
{
    // A dive below 12 m owes a three-minute safety stop.
    if (SafetyStopTime < 180 && sample.Depth > 39.37)
        SafetyStopTime = 180;
    if (InSafetyStopZone(sample.Depth) == 0)
        SafetyStopBandTime += sample.Interval;
    if (sample.Interval == 0)
        return;
    const double climbed = PrevDepth - sample.Depth;
    AscentRate = SimulatorMath::TruncToInt(climbed * 60 / sample.Interval);
    PrevDepth = sample.Depth;
    if (AscentRate > MaxAscentRate && AscentRate > 0) {
        // One and a half times the time by which this climb was too fast.
        const double allowed = MaxAscentRate / 60 * sample.Interval;
        if (MaxAscentRate != 0)
            SafetyStopTime += (climbed - allowed) * 60 * 1.5 / MaxAscentRate;
    }
}

int TSimulator::InSafetyStopZone(double depth) const
{
    if (depth < SafetyStopDepth - SafetyStopBand)
        return 1;
    if (depth > SafetyStopDepth + SafetyStopBand)
        return -1;
    return 0;
}

void TSimulator::UpdateSafetyStop(const SimulatorSample &sample)
{
    if (InSafetyStopZone(sample.Depth) != 0)
        return;
    if (SafetyStopTime > 0 && !sample.DecoRequired) {
        SafetyStopTime -= sample.Interval;
        if (SafetyStopTime < 0)
            SafetyStopTime = 0;
    }
}

void TSimulator::UpdateOxygenExposure(int seconds, double depth)
{
    // Both forms count one percentage point more oxygen than set.
    const int po2 = ModelType == 5
                        ? SimulatorMath::TruncToInt(
                              ((depth * UnitFactors::MetresPerFoot + 10) * (O2Percent + 1) + 4.0) * 0.1)
                        : SimulatorMath::TruncToInt((depth + 33 - 0.2) * (O2Percent + 1) / 33);
    PO2 = po2 * 0.01;
    if (depth > DiveStartDepth) {
        double cnsRate = 0;
        double otuRate = 0;
        OxygenRates(po2, cnsRate, otuRate);
        CNS += seconds / 60.0 * cnsRate;
        OTU += seconds / 60.0 * otuRate;
    } else {
        OTU -= seconds / 60.0 * 0.05555;
        if (OTU < 0)
            OTU = 0;
        for (int n = seconds / 24; n > 0; --n)
            CNS *= 0.99631;
    }
}

void TSimulator::OxygenRates(int po2Centibar, double &cnsRate, double &otuRate) const
{
    cnsRate = 0;
    otuRate = 0;
    if (po2Centibar < 50)
        return;
    const int index = po2Centibar >= 160 ? 11 : po2Centibar / 10 - 5;
    cnsRate = ModelType == 5 ? CnsRatesType5[index] : CnsRates[index];
    otuRate = ModelType == 5 ? OtuRatesType5[index] : OtuRates[index];
}

void TSimulator::RepetitiveFactors()
{
    if (ModelType < 3 || ModelType > 5)
        return;
    double depthFactor = 1;
    double timeFactor = 1;
    if (!RepetitiveTerms(depthFactor, timeFactor))
        return;
    double r = CombineFactors(RepFactor, depthFactor, timeFactor);
    if (RGBMFactor > 0 && RGBMFactor < 1)
        r = 1 - (1 - r) * RGBMFactor;
    ReduceMValues(r);
}

bool TSimulator::RepetitiveTerms(double &depthFactor, double &timeFactor)
{
    if (SurfaceTime <= RepetitiveDelay)
        return false;
    const double s = SurfaceTime - RepetitiveDelay;
    const double m = s / 60;
    const double h = m / 60;

    // A missed safety stop deepens the early reduction.
    const double owed = SafetyStopTime - SafetyStopBandTime;
    const double x = owed > 180 ? (owed - 180) / 60 : 0;
    const double a = 0.52 * (1 - 0.43 * std::exp(-0.69315 * x));
    timeFactor = 1 - a * std::exp(-std::pow((m - 30) / 60, 2));

    const double d = MaxDepth - 0.75 * PrevMaxDepth;
    depthFactor = 1;
    if (d > 0) {
        const double b = 0.4 * (1 - std::exp(-d / (PrevMaxDepth + 33)));
        depthFactor = 1 - b * std::exp(-std::pow((m - 60) / 120, 2));
    }

    if (RepFactorStart == 0)
        RepFactorStart = 1;
    const double g = RepFactorStart;
    RepFactor = 1 + (2 * g - (g - 2) * std::exp(-h / 72) - 3) * std::exp(-h / 36);
    if (RepFactor < 0.75)
        RepFactor = 0.75;
    if (SurfaceTime >= 360000)
        RepFactor = 1;
    return true;
}

void TSimulator::ReduceMValues(double r)
{
    // The factors stand for the whole surface time so far, so they reduce the interval's starting
    // M-values, not the last step's: otherwise every surface sample would reduce them again and a
    // dive followed by an interval in 20 s samples would end with M-values near 0 ft.
    for (int i = 0; i < Compartments; ++i) {
        MValueFactor[i] = HalfTimeOn[i] < 119 ? r + (1 - r) * (HalfTimeOn[i] - 1) / 119 : 1;
        MValue[i] = m_intervalMValue[i] * MValueFactor[i];
    }
}

double TSimulator::CombineFactors(double repFactor, double depthFactor, double timeFactor)
{
    return 0.48 * timeFactor + 0.31 * depthFactor + 0.21 * repFactor;
}

int TSimulator::CalcNoFlyTime() const
{
    int result = 720;
    for (int i = 0; i < Compartments; ++i) {
        const double load = SimulatorMath::RoundToDecimals(5, Load[i]);
        if (load > 0 && HalfTimeOn[i] > 0) {
            // Minutes for the load to fall to 1 ft.
            const double t = HalfTimeOn[i] * std::log(load) / std::numbers::ln2;
            if (t > result)
                result = SimulatorMath::TruncToInt(t);
        }
    }
    return result;
}
