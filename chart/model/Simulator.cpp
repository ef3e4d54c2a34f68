// Set-up of the decompression model: the constants of the six model types, the compartment tables,
// the resets before a series and between its dives, and the dive-computer model to model type mappings.
#include "Simulator.h"

#include "datastore/helpers/DecompressionTables.h"

#include <climits>
#include <cmath>
#include <cstddef>

namespace
{

using Values = TSimulator::Values;

constexpr Values DefaultHalfTimes = DecompressionTables::HalfTimes;
constexpr Values Type2HalfTimesOn{2.47, 4.97, 9.96, 19.91, 39.87, 79.79, 119.68, 239.43, 478.93};
constexpr Values Type4HalfTimesOff{3.33, 6.67, 13.33, 26.67, 53.33, 80, 120, 240, 480};
constexpr Values Type5HalfTimesOff = DecompressionTables::HalfTimesOff;
constexpr Values DefaultOffGasFactors = DecompressionTables::OffGasFactors;

// Row = altitude mode + personal mode.
constexpr const std::array<Values, 5> &MValueRows = DecompressionTables::MValueRows;

// Row = altitude mode (model type 2).
constexpr std::array<Values, 3> MValueAltitudeRows{{
    {118, 91, 70, 50, 35, 26.5, 21.5, 20, 20},
    {112, 85, 64, 44, 29, 22.5, 17.5, 16, 16},
    {106, 79, 58, 38, 27, 18.5, 13.5, 12, 12},
}};

// The constants of one model type; index 5 also serves every type outside 0..4.
struct ModelConstants {
    double AscentStep;
    double CeilingFactor;
    double DiveStartDepth;
    double Ln2;
    double MinStopDepth;
    int NoDecoCap;
    int SurfaceEndTime;
    double MaxAscentRate;
    int CeilingTolerance;
    double MetresPerFoot;
    bool Repetitive; // sets the repetitive delay, the previous depth, the start factor and the safety stop
    double RGBMFactor;
};

constexpr std::array<ModelConstants, 6> ModelTable{{
    {24.0, 0.8, 5.0, 0.693, 8.0, 99, 600, 32.8084, 0, 0.305, false, 0},
    {26.23, 0.76, 5.0, 0.693, 8.125, 199, 1200, 32.8084, 2, 0.3048, false, 0},
    {24.0, 0.8, 5.0, 0.693, 8.0, 99, 1200, 32.8084, 0, 0.305, false, 0},
    {26.23, 0.76, 4.0, 0.69315, 8.0, 199, 300, 39.3701, 2, 0.3048, true, 0},
    {26.23, 0.76, 4.0, 0.69315, 8.0, 199, 300, 39.3701, 2, 0.3048, true, 1.0},
    {26.23, 0.76, 4.0, 0.69315, 8.0, 199, 300, 39.3701, 2, 0.3048, true, 1.0},
}};

} // namespace

double SimulatorMath::RoundToDecimals(int decimals, double value)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

int SimulatorMath::TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

int SimulatorMath::SaturatedAdd(int a, int b)
{
    const long long sum = static_cast<long long>(a) + b;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

namespace
{

std::string SkippedText(int skipped, int skippedIntervals)
{
    const auto part = [](int count, const char *what) {
        return std::to_string(count) +
               (count == 1 ? " sample without a valid " : " samples without a valid ") + what +
               (count == 1 ? " was" : " were") + " left out of the calculation";
    };
    const int depths = skipped - skippedIntervals;
    std::string text;
    if (depths > 0)
        text = part(depths, "depth");
    if (skippedIntervals > 0)
        text += (text.empty() ? "" : "; ") + part(skippedIntervals, "interval");
    return text;
}

} // namespace

std::string SkippedSamplesText(const TSimulator &model)
{
    return SkippedText(model.SkippedSamples, model.SkippedIntervals);
}

std::string SkippedSamplesText(const std::vector<double> &depthsFt, int interval)
{
    // Whether the step leaves a sample out depends on the sample alone, so the count needs no run of the
    // model: the same test the step makes, counted as it counts.
    int skipped = 0;
    int skippedIntervals = 0;
    for (double depth : depthsFt)
        TSimulator::CountSkip(depth, interval, skipped, skippedIntervals);
    return SkippedText(skipped, skippedIntervals);
}

bool TSimulator::SampleUsable(double depthFt, int interval)
{
    // Above the surface, however far, is the surface (the step takes it as 0 ft).
    return std::isfinite(depthFt) && depthFt <= MaxSampleDepthFt && interval >= 0 &&
           interval <= MaxSampleInterval;
}

bool TSimulator::CountSkip(double depthFt, int interval, int &skipped, int &skippedIntervals)
{
    if (SampleUsable(depthFt, interval))
        return false;
    ++skipped;
    if (SampleUsable(depthFt, 0))
        ++skippedIntervals;
    return true;
}

void TSimulator::SimInit(int modelType)
{
    ModelType = modelType;
    RGBMFactor = 0;
    m_altitudeTable = modelType == 2;
    // The type is taken as unsigned, so a negative type falls to the last row like any type above 4.
    const unsigned row = static_cast<unsigned>(modelType) < 5 ? static_cast<unsigned>(modelType) : 5;
    const ModelConstants &c = ModelTable[row];
    AscentStep = c.AscentStep;
    AscentStepTime = 0.8;
    CeilingFactor = c.CeilingFactor;
    DiveStartDepth = c.DiveStartDepth;
    Ln2 = c.Ln2;
    MinStopDepth = c.MinStopDepth;
    NoDecoCap = c.NoDecoCap;
    SurfaceEndTime = c.SurfaceEndTime;
    MaxAscentRate = c.MaxAscentRate;
    CeilingTolerance = c.CeilingTolerance;
    MetresPerFoot = c.MetresPerFoot;
    if (c.Repetitive) {
        RepetitiveDelay = 300;
        PrevMaxDepth = 131.2346;
        RepFactorStart = 0;
        SafetyStopDepth = 13.8425;
        SafetyStopBand = 5.8425;
    }
    RGBMFactor = c.RGBMFactor;
}

void TSimulator::InitTissues(SimulatorSample &sample)
{
    Load.fill(0);
    MValue.fill(0);
    LoadPercent.fill(0);
    HalfTimeOn.fill(0);

    sample.Depth = 0;
    sample.Interval = 0;
    sample.DecoRequired = false;
    sample.StopDepth = 0;
    sample.NoDecoTime = 0;

    SurfaceTime = 0;
    SurfaceApplied = 0;
    SurfaceStarted = 0;
    DiveTime = 0;
    MaxDepth = 0;
    ViolationTime = 0;
    CeilingSeconds = 0;
    PressureRate = 0;
    AirPressure = StartPressure;
    RepFactorStart = RepFactor;
    SafetyStopTime = 0;
    SafetyStopBandTime = 0;
    PrevMaxDepth = 131.2;
    NoFlyTime = 0;
    SkippedSamples = 0;
    SkippedIntervals = 0;

    OffGasFactor = DefaultOffGasFactors;
    HalfTimeOn = DefaultHalfTimes;
    HalfTimeOff = DefaultHalfTimes;

    // The sample's model type chooses the tables, not the one given to SimInit.
    m_altitudeTable = sample.ModelType == 2;
    switch (sample.ModelType) {
    case 2:
        SurfaceEndTime = 1200;
        HalfTimeOn = Type2HalfTimesOn;
        SetMValuesByAltitudeMode();
        break;
    case 4:
        HalfTimeOff = Type4HalfTimesOff;
        SetMValues();
        break;
    case 5:
        HalfTimeOff = Type5HalfTimesOff;
        SetMValues();
        break;
    default:
        SetMValues();
        break;
    }
    m_intervalMValue = MValue;
}

void TSimulator::NewDive()
{
    AirPressure = StartPressure;
    PressureRate = 0;
    PrevMaxDepth = MaxDepth;
    MaxDepth = 0;
    DiveTime = 0;
    CeilingSeconds = 0;
    SACRate = 0;
    WorkPressure = 0;
    CylinderVolume = 0;
    SafetyStopTime = 0;
    SafetyStopBandTime = 0;
    NoFlyTime = 0;
    // The table of the series' model type: a type-2 series at altitude stays on the altitude table.
    if (m_altitudeTable)
        SetMValuesByAltitudeMode();
    else
        SetMValues();
    m_intervalMValue = MValue;
}

int TSimulator::SetMValues()
{
    const unsigned row = static_cast<unsigned>(AltitudeMode + PersonalMode);
    MValue = MValueRows[row < MValueRows.size() ? row : 0];
    return 0;
}

int TSimulator::SetMValuesByAltitudeMode()
{
    if (AltitudeMode >= 0 && static_cast<std::size_t>(AltitudeMode) < MValueAltitudeRows.size())
        MValue = MValueAltitudeRows[AltitudeMode];
    return 0;
}

int TSimulator::ModelTypeFromName(const std::string &name)
{
    struct Entry {
        const char *name;
        int type;
    };
    static constexpr Entry names[] = {
        {"Pellix", 1},  {"Fennick", 1}, {"Nembo3", 1}, {"Sparrel", 1}, {"Corvane", 3},  {"Brontel", 3},
        {"Tessane", 4}, {"Nembo4", 5},  {"Nembo9", 5}, {"Nembo6", 5},  {"Brontle2", 5}, {"Corvane2", 5},
    };
    for (const Entry &e : names)
        if (name == e.name)
            return e.type;
    return 3;
}

int TSimulator::ModelTypeFromCode(int code)
{
    switch (code) {
    case 3:
    case 5:
    case 30:
        return 1;
    case 4:
    case 11:
        return 4;
    case 10:
    case 12:
        return 3;
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
        return 5;
    case 251:
        return 2;
    case 252:
    case 253:
    case 254:
        return 0;
    default:
        return -1;
    }
}
