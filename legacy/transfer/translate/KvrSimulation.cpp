// The older model's operations. Each one either calls the logbook's TSimulator operation as it stands
// or states its difference; the comments name what differs.
#include "KvrSimulation.h"
#include "SimulatorStep.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kvr
{
namespace
{

constexpr int ReservePsi = 290;

} // namespace

std::unique_ptr<KvrSimulation> KvrSimulation::create(int dctype)
{
    std::unique_ptr<KvrSimulation> sim;
    switch (dctype) {
    case 0:
    case 2:
        sim.reset(new KvrSimulation02);
        break;
    case 1:
        sim.reset(new KvrSimulation);
        break;
    case 3:
        sim.reset(new KvrSimulation3);
        break;
    case 4:
        sim.reset(new KvrSimulation4);
        break;
    default:
        return nullptr;
    }
    // The record's constants are those of the logbook's set-up for the same type; every other field
    // starts at zero.
    sim->SimInit(dctype);
    return sim;
}

SimulatorSample KvrSimulation::sampleOf(const KVRSimBlock &block)
{
    SimulatorSample s;
    s.ModelType = block.DCTYPE;
    s.Spare = block.ACTION;
    s.Depth = block.DEPTHFEET;
    s.Interval = block.TIMESEC;
    s.DecoRequired = block.DECO != 0;
    s.StopDepth = block.CEILINGFEET;
    s.NoDecoTime = block.TIMEREMAIN;
    return s;
}

void KvrSimulation::storeSample(const SimulatorSample &sample, KVRSimBlock &block)
{
    block.DEPTHFEET = sample.Depth;
    block.TIMESEC = sample.Interval;
    block.DECO = sample.DecoRequired ? 1 : 0;
    block.CEILINGFEET = sample.StopDepth;
    block.TIMEREMAIN = sample.NoDecoTime;
}

void KvrSimulation::InitTissues(KVRSimBlock &block)
{
    // The older reset leaves the previous maximum depth, the no-fly time, the repetitive start factor
    // and the safety stop alone; the classes of types 3 and 4 reset the last three themselves.
    const double prevMaxDepth = PrevMaxDepth;
    const int noFlyTime = NoFlyTime;
    const double repFactorStart = RepFactorStart;
    const double safetyStop = SafetyStopTime;
    const double safetyStopBand = SafetyStopBandTime;

    SimulatorSample sample = sampleOf(block);
    sample.ModelType = resetTablesType();
    TSimulator::InitTissues(sample);

    PrevMaxDepth = prevMaxDepth;
    NoFlyTime = noFlyTime;
    RepFactorStart = repFactorStart;
    SafetyStopTime = safetyStop;
    SafetyStopBandTime = safetyStopBand;
    // One half-time table serves on- and off-gassing.
    HalfTimeOff = HalfTimeOn;
    MValue.fill(0);
    SetMValues();
    m_intervalMValue = MValue;
    storeSample(sample, block);
}

void KvrSimulation::NewDive()
{
    // The older reset keeps the no-fly time and the safety stop, clears the water temperature and
    // reloads the M-values by its own rule.
    const Values mValue = MValue;
    const int noFlyTime = NoFlyTime;
    const double safetyStop = SafetyStopTime;
    const double safetyStopBand = SafetyStopBandTime;
    TSimulator::NewDive();
    NoFlyTime = noFlyTime;
    SafetyStopTime = safetyStop;
    SafetyStopBandTime = safetyStopBand;
    WaterTempF = 0;
    MValue = mValue;
    SetMValues();
    m_intervalMValue = MValue;
}

int KvrSimulation::SetMValues()
{
    // The logbook falls back to row 0 outside the table; the older model leaves the M-values alone.
    const unsigned row = static_cast<unsigned>(AltitudeMode + PersonalMode);
    if (row <= 4)
        TSimulator::SetMValues();
    return 0;
}

int KvrSimulation::ProcessSample(KVRSimBlock &block)
{
    // The ceiling counter is eight bits wide, so it counts modulo 256. A diver above the ceiling
    // freezes the model until the counter is back at 0, and a latched violation until the next full
    // reset. The oxygen exposure is applied once per step, surface samples included, with the step's own
    // interval.
    static constexpr StepRules OlderRules{
        .CeilingCounterMask = 0xFF, .FrozenAboveCeiling = true, .OxygenEverySample = true};
    SimulatorSample sample = sampleOf(block);
    StepSample<OlderRules, KvrSimulation>(sample);
    storeSample(sample, block);
    return 0;
}

void KvrSimulation::UpdateTissues(const SimulatorSample &sample, double ambient)
{
    for (int i = 0; i < Compartments; ++i) {
        PrevLoad[i] = Load[i];
        const double h = EffectiveHalfTime(i, ambient, sample);
        const double k = h != 0 ? 1 - std::exp(-(sample.Interval / 60.0 * Ln2) / h) : 0;
        Load[i] += (ambient - Load[i]) * k;
    }
}

double KvrSimulation::EffectiveHalfTime(int compartment, double ambient, const SimulatorSample &sample)
{
    // With one table for on- and off-gassing the logbook's rule is the older one.
    return TSimulator::EffectiveHalfTime(compartment, ambient, sample);
}

void KvrSimulation::UpdateOxygenExposure(int seconds, double depth)
{
    if (depth > DiveStartDepth) {
        // One percentage point more oxygen than set, as the logbook counts.
        const double po2 = (depth + 33) / 33 * (O2Percent + 1) / 100.0;
        double cnsRate = 0;
        double otuRate = 0;
        OxygenRates(po2, cnsRate, otuRate);
        CNS += seconds / 60.0 * cnsRate;
        OTU += seconds / 60.0 * otuRate;
        return;
    }
    // The surface decay is the logbook's; its PO2 is not kept here.
    const double po2 = PO2;
    TSimulator::UpdateOxygenExposure(seconds, depth);
    PO2 = po2;
}

void KvrSimulation::OxygenRates(double po2, double &cnsRate, double &otuRate) const
{
    // The bands of the logbook's table (a whole centibar band holds its PO2); types 0 to 3 put far
    // higher CNS rates on the bands of 1.4 and 1.5 bar.
    const int centibar = static_cast<int>(std::floor(po2 * 100 + 1e-9));
    TSimulator::OxygenRates(centibar, cnsRate, otuRate);
    if (centibar >= 140 && centibar < 150)
        cnsRate = 5.0;
    else if (centibar >= 150 && centibar < 160)
        cnsRate = 10.0;
}

void KvrSimulation4::OxygenRates(double po2, double &cnsRate, double &otuRate) const
{
    TSimulator::OxygenRates(static_cast<int>(std::floor(po2 * 100 + 1e-9)), cnsRate, otuRate);
}

void KvrSimulation::MaximumOperatingDepth()
{
    const int o2 = std::max(O2Percent, 21);
    const double po2 = PO2Limit >= 0.5 && PO2Limit <= 1.6 ? PO2Limit : 1.4;
    MaxAllowedDepth = po2 * 33 / ((o2 + 1) / 100.0) - 33;
}

int KvrSimulation::CalcNoFlyTime() const
{
    // Only the two slowest compartments count, and any load but 0, unrounded.
    int result = 720;
    for (int i = Compartments - 2; i < Compartments; ++i) {
        if (Load[i] != 0 && HalfTimeOn[i] > 0) {
            const double t = HalfTimeOn[i] * std::log(Load[i]) / std::numbers::ln2;
            if (t > result)
                result = static_cast<int>(t);
        }
    }
    return result;
}

void KvrSimulation::UpdateAscentRate(const SimulatorSample &sample)
{
    // Only the rate and the depth; no safety stop is owed. An interval of 0 changes nothing.
    if (sample.Interval == 0)
        return;
    AscentRate = static_cast<int>((PrevDepth - sample.Depth) * 60 / sample.Interval);
    PrevDepth = sample.Depth;
}

int KvrSimulation::CalcAirTime(const SimulatorSample &sample)
{
    const int n = sample.Interval;
    if (SACRate > 0 && WorkPressure > 0 && CylinderVolume > 0) {
        // The older first way: the SAC over the cylinder's gas with the work pressure, in whole psi.
        // No elapsed time uses no gas.
        const double used = n > 0 ? std::round(SACRate * ((sample.Depth + 33) / 33) / CylinderVolume *
                                               WorkPressure / (60.0 / n))
                                  : 0;
        AirPressure = std::max(0, static_cast<int>(AirPressure - used));
        if (used == 0)
            return 0;
        const double minutes = std::trunc(std::round((AirPressure - ReservePsi) / used) / (60.0 / n));
        return static_cast<int>(std::clamp(minutes, 0.0, 99.0));
    }
    // The second way is the logbook's mean-rate way. Its first way (the SAC with the start pressure) is
    // not the older one, so a SAC of 0 keeps the call on the second; a cylinder without gas volume comes
    // here too, as it does in the logbook.
    const double sac = SACRate;
    SACRate = 0;
    const int minutes = TSimulator::CalcAirTime(sample);
    SACRate = sac;
    return minutes;
}

bool KvrSimulation::loadingPastLimit() const
{
    for (int i = 0; i < Compartments; ++i)
        if (Load[i] > PrevLoad[i] && Load[i] > MValue[i])
            return true;
    return false;
}

int KvrSimulation::CheckCeiling(const SimulatorSample &sample) const
{
    if (!sample.DecoRequired)
        return 0;
    int result = 0;
    if (sample.Depth < sample.StopDepth)
        result = 1;
    else if (sample.Depth > sample.StopDepth + CeilingTolerance + 4.0)
        result = -1;
    if (result != 1 && loadingPastLimit())
        result = -2;
    return result;
}

void KvrSimulation::fillRecord(KVRSimRecord &r) const
{
    r.SIMASCSTEPDEPTHFEET = AscentStep;
    r.SIMASCSTEPTIMEMINS = AscentStepTime;
    r.SIMASCCEILPERCENT = CeilingFactor;
    r.SIMMINDEPTHFEET = DiveStartDepth;
    r.LN_2 = Ln2;
    r.SIMMINCEILINGDEPTHFEET = MinStopDepth;
    r.SIMMAXNODECTIME = NoDecoCap;
    r.SIMSURFNOCALCTIMESEC = SurfaceEndTime;
    r.SIMMAXASCRATEFEETPERMIN = MaxAscentRate;
    r.SIMCEILINGADJFEET = static_cast<uint8_t>(CeilingTolerance);
    r.SIMFEETTOMETERS = MetresPerFoot;
    r.HARDERROR = static_cast<uint32_t>(ViolationTime);
    r.ABOVECEILINGSEC = static_cast<uint8_t>(CeilingSeconds);
    r.SIMSURFINTSEC = SurfaceTime;
    r.SIMSURFINTSIMSEC = SurfaceApplied;
    r.SIMSURFTIMEADJ = SurfaceStarted;
    for (int i = 0; i < Compartments; ++i) {
        r.HT[i] = HalfTimeOn[i];
        r.MP[i] = MValue[i];
        r.HI[i] = OffGasFactor[i];
        r.P[i] = Load[i];
        r.PREVIOUSP[i] = PrevLoad[i];
    }
    r.SIMALTMODE = AltitudeMode;
    r.SIMPERSMODE = PersonalMode;
    r.SIMNOFLYTIMEMINS = NoFlyTime;
    r.SIMDIVETIMESEC = DiveTime;
    r.SIMASCRATEFEET_MIN = AscentRate;
    r.SIMPREVDEPTHFEET = PrevDepth;
    r.SIMSTARTCYLPRESSPSI = StartPressure;
    r.SIMENDCYLPRESSPSI = EndPressure;
    r.SIMCURRENTCYLPRESSPSI = AirPressure;
    r.SIMAIRTIMEREMAINMINS = AirTime;
    r.SIMAVGDEPTHFEET = MeanDepth;
    r.SIMAIRTOTALDIVETIMESEC = DiveDuration;
    r.SIMAVGCYLPRESSDROPPERMIN = PressureRate;
    r.SIMTOTALGASCUFT = CylinderVolume;
    r.SIMCYLWORKPRESSPSI = WorkPressure;
    r.SIMWATERTEMPF = WaterTempF;
    r.SIMSACRATE = SACRate;
    r.SIMO2PCT = O2Percent;
    r.SIMCNSPCT = CNS;
    r.SIMOTUPCT = OTU;
    r.SIMPO2MAX = PO2Limit;
    r.SIMMAXALLOWEDDEPTHFEET = MaxAllowedDepth;
    r.PREVMAXDEPTHFEET = PrevMaxDepth;
    r.MAXDEPTHFEET = MaxDepth;
}

namespace
{
template <typename Record> std::vector<uint8_t> bytesOf(const Record &r)
{
    std::vector<uint8_t> bytes(sizeof r);
    std::memcpy(bytes.data(), &r, sizeof r);
    return bytes;
}
} // namespace

std::vector<uint8_t> KvrSimulation::record() const
{
    KVRSimRecord r{};
    fillRecord(r);
    return bytesOf(r);
}

int KvrSimulation02::SetMValues()
{
    return SetMValuesByAltitudeMode();
}

double KvrSimulation02::EffectiveHalfTime(int i, double ambient, const SimulatorSample &sample)
{
    // The off-gassing factor needs a diving sample, or the surface itself within two hours of the dive.
    const bool diving = sample.Depth >= DiveStartDepth;
    const bool earlySurface = sample.Depth == 0 && SurfaceTime < 7200;
    double h = HalfTimeOn[i];
    if (Load[i] > ambient && (diving || earlySurface))
        h *= OffGasFactor[i];
    return h;
}

int KvrSimulation02::CheckCeiling(const SimulatorSample &sample) const
{
    // A compartment still loading past its M-value is reported before the depth tests.
    if (sample.DecoRequired && loadingPastLimit())
        return -2;
    return KvrSimulation::CheckCeiling(sample);
}

void KvrSimulation3::InitTissues(KVRSimBlock &block)
{
    KvrSimulation::InitTissues(block);
    RepFactorStart = RepFactor;
    SafetyStopTime = 0;
    SafetyStopBandTime = 0;
    PrevMaxDepth = 131.2;
    MValueFactor.fill(1.0);
    for (int i = 0; i < Compartments; ++i)
        MValue[i] *= MValueFactor[i];
    m_intervalMValue = MValue;
}

void KvrSimulation3::NewDive()
{
    RepFactorStart = RepFactor;
    KvrSimulation::NewDive();
    // The reduction of the last surface interval carries into the next dive unless the interval
    // lasted about 100 hours.
    if (SurfaceTime > 359940)
        MValueFactor.fill(1.0);
    for (int i = 0; i < Compartments; ++i)
        MValue[i] *= MValueFactor[i];
    // The next surface interval reduces the carried M-values once more, from here.
    m_intervalMValue = MValue;
    SafetyStopTime = 0;
    SafetyStopBandTime = 0;
}

void KvrSimulation3::RepetitiveFactors()
{
    // The logbook's repetitive step with the combination of the factors as a slot of its own (20), and
    // the same one reduction per surface interval.
    double depthFactor = 1;
    double timeFactor = 1;
    if (RepetitiveTerms(depthFactor, timeFactor))
        ReduceMValues(CombineFactors(RepFactor, depthFactor, timeFactor));
}

double KvrSimulation3::CombineFactors(double repFactor, double depthFactor, double timeFactor) const
{
    return TSimulator::CombineFactors(repFactor, depthFactor, timeFactor);
}

double KvrSimulation4::CombineFactors(double repFactor, double depthFactor, double timeFactor) const
{
    // Any weighting below 1 applies, 0 and below included (the logbook's only strictly between 0 and 1).
    const double r = TSimulator::CombineFactors(repFactor, depthFactor, timeFactor);
    return RGBMFactor < 1.0 ? 1.0 - RGBMFactor * (1.0 - r) : r;
}

void KvrSimulation3::UpdateAscentRate(const SimulatorSample &sample)
{
    TSimulator::UpdateAscentRate(sample);
}

void KvrSimulation3::UpdateSafetyStop(const SimulatorSample &sample)
{
    TSimulator::UpdateSafetyStop(sample);
}

void KvrSimulation3::fillRecord3(KVRSimRecord3 &r) const
{
    fillRecord(r.COMMON);
    r.SIMMINRGBMTIMESEC = RepetitiveDelay;
    for (int i = 0; i < Compartments; ++i)
        r.F[i] = MValueFactor[i];
    r.FDAY = RepFactor;
    r.PREVFDAY = RepFactorStart;
    r.SIMSAFETYSTOPSEC = SafetyStopTime;
    r.SIMSPENTSAFETYSTOPSEC = SafetyStopBandTime;
    r.SIMSAFETYSTOPDEPTHFEET = SafetyStopDepth;
    r.SIMSAFETYSTOPOFFSETFEET = SafetyStopBand;
}

std::vector<uint8_t> KvrSimulation3::record() const
{
    KVRSimRecord3 r{};
    fillRecord3(r);
    return bytesOf(r);
}

std::vector<uint8_t> KvrSimulation4::record() const
{
    KVRSimRecord4 r{};
    fillRecord3(r.LONGER);
    r.RGBMADJDECIMAL = RGBMFactor;
    return bytesOf(r);
}

} // namespace kvr
