// The one conversion of a downloaded dive that the wizard and the panel run: header, model passes,
// samples with pressure, temperature and SAC, and the bookmarks, with each road's own rules switched.
#include "DiveConversion.h"

#include "AlarmNames.h"
#include "CylinderPass.h"
#include "SacSmoothing.h"
#include "TissueLoads.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"

#include <QChar>

#include <cmath>

namespace download
{
namespace
{
// The instruments' tools have always computed with the shorter feet factor.
constexpr double FeetPerMetre = UnitFactors::FeetPerMetreShort;
constexpr double MillibarPerPsi = UnitFactors::MillibarPerPsi;
constexpr double SurfaceBookmarkDepth = 1.2;
constexpr double FreeDiveSurfaceDepth = 0.5;
constexpr double MeanDepthFloor = 1.2;
constexpr double HighestSac = 500;
constexpr int BelowFloorAlarm = 7;

bool IsNewerFamily(int model)
{
    // Codes 14 to 20 only; a code above 20 counts as older here, though other tests in this
    // conversion compare with 13 or 14 alone.
    return model >= 14 && model <= 20;
}

double Round2(double value)
{
    return static_cast<double>(RoundToDecimals(2, value));
}

bool Answering(const ConversionRules &rules)
{
    // Without a callback the work goes on to the end. The loops ask before each element, so a
    // false answer leaves the dive with the part converted so far.
    return !rules.answering || rules.answering();
}

// Fills the log from the profile's header. The order matters within it: the end time needs
// log.startTime, set before the call, and the dive time chosen here; the gas mode needs the oxygen
// percentage.
void FillHeader(const Varvik::DiveProfile &p, const ConversionInput &input, const ConversionRules &rules,
                Nembo9Log &log)
{
    const int modelCode = input.modelCode;
    log.sampleInterval = p.sampleInterval;
    // The recorded duration replaces the time under water only when it is 61 to 299 seconds
    // longer: 1900 against 1800 gives 1900, while a difference of 60 or 300 keeps the profile's
    // dive time.
    const int difference = p.duration - p.diveTime;
    log.diveTime = difference > 60 && difference < 300 ? p.duration : p.diveTime;
    log.endTime = TDateTime(log.startTime.Val() + log.diveTime / 86400.0);
    // The profile's maximum depth is in centimetres: 3048 becomes 30.48 metres.
    log.maxDepth = p.maxDepth * 0.01;
    // Must come before the next statement, which overwrites the shared value with this dive's
    // depth for the dive after it. SurfaceStep later hands the saved value to the model.
    log.modelCarryOver = *input.previousMaxDepthFt;
    *input.previousMaxDepthFt = log.maxDepth * FeetPerMetre;
    {
        double sum = 0;
        int count = 0;
        for (int i = 0; i < p.depth.size(); ++i) {
            const double depth = p.depth.value(i);
            // With depths 0, 0.6, 10 and 20 the mean is 15, as the first two lie under the floor;
            // when the rule counts every sample of a model below 14 it is 7.65.
            if (depth >= MeanDepthFloor || (rules.everyOlderSampleCountsForMeanDepth && modelCode < 14)) {
                sum += depth;
                ++count;
            }
        }
        log.meanDepth = count > 0 ? Round2(sum / count) : 0;
    }
    log.airTemperature = p.airTemperature;
    log.waterTempMaxDepth = p.maxDepthTemperature;
    log.waterTempAtEnd = p.endTemperature;
    log.cylinderSize = input.defaultCylinderSize >= 1 ? input.defaultCylinderSize : 12;
    log.cylinderUnits = input.defaultCylinderUnits;
    // The log keeps millibar. Unit 2 is taken as bar, so 200 becomes 200000; another unit is taken
    // as psi.
    log.cylinderWorkPressure = input.defaultWorkPressure * (input.pressureUnit == 2 ? 1000 : MillibarPerPsi);
    log.cylinderStartPressure = p.startPressure * 1000.0;
    log.cylinderEndPressure = p.endPressure * 1000.0;
    // A pressure series that starts with a reading outranks the two header pressures. The end
    // value is read at the last depth sample's index.
    if (p.pressure.value(0) > 0) {
        log.cylinderStartPressure = p.pressure.value(0) * 1000;
        log.cylinderEndPressure = p.pressure.value(p.depth.size() - 1) * 1000;
    }
    log.hpTransmitter = log.cylinderStartPressure > 0;
    log.surfaceTime = p.surfaceInterval;
    // The condition is the whole chain before the question mark: with the rule on, model 11 and
    // those above 13 keep the profile's percentage and the others get 100.
    log.rgbmPercent =
        !rules.rgbmOnlyFromNewerModels || modelCode > 13 || modelCode == 11 ? p.rgbmPercent : 100;
    log.headerValue = p.headerValue;
    log.o2Percent = p.gasCount >= 1 ? p.gasOxygen[0] : p.oxygenPercent;
    log.o2Percent2 = p.gasCount >= 2 ? p.gasOxygen[1] : 0;
    log.o2Percent3 = p.gasCount >= 3 ? p.gasOxygen[2] : 0;
    log.gasMode = p.gasMode;
    // Overrides the profile's mode: a model 5 dive that came with mode 2 and 32 percent oxygen is
    // stored with mode 1.
    if (!IsNewerFamily(modelCode) && log.o2Percent != 0)
        log.gasMode = 1;
    log.altitudeMode = p.altitudeMode;
    log.personalMode = p.personalMode;
    log.olfPercent = p.olfPercent != 0 ? p.olfPercent : p.endOlfPercent;
    // Other models get their tissue pressures from the simulation in SurfaceStep, when that step
    // runs.
    if (IsNewerFamily(modelCode))
        log.tissuePressures = InstrumentTissueLoads(p);
    log.modelCode = modelCode;
}

// The surface interval since the dive before, for a repetitive dive.
void SurfaceStep(const Varvik::DiveProfile &p, const ConversionInput &input, Nembo9Log &log)
{
    // Model and sample belong to the caller and are changed here. The whole surface interval goes
    // through the model as a single sample at depth 0, so carry-over, RGBM factor and mix must be
    // set before ProcessSample.
    TSimulator &model = *input.model;
    SimulatorSample &sample = *input.sample;
    sample.Depth = 0;
    sample.Interval = p.surfaceInterval;
    model.PrevMaxDepth = log.modelCarryOver;
    model.RGBMFactor = log.rgbmPercent * 0.01;
    // Air for the time at the surface; SetModelInputs puts in the dive's own mix afterwards.
    model.O2Percent = 21;
    model.ProcessSample(sample);
    // Read after the surface step, so these are the loads at the start of the dive. The newer
    // family keeps what FillHeader took from the profile.
    if (!IsNewerFamily(input.modelCode))
        for (int k = 0; k < 9; ++k)
            log.tissuePressures[k] = model.Load[k];
    log.otuPercent = static_cast<int>(std::lround(model.OTU));
    log.cnsPercent = static_cast<int>(std::lround(model.CNS));
}

// Needs the finished header and the cylinder made from it. The model takes whole psi: the casts
// drop the fraction, so 2900.75 becomes 2900.
void SetModelInputs(const Nembo9Log &log, const CylinderData &cylinder, TSimulator &model)
{
    model.SetCylinderData(cylinder);
    model.AltitudeMode = log.altitudeMode;
    model.PersonalMode = log.personalMode;
    model.O2Percent = log.o2Percent;
    model.PO2 = log.po2Max;
    model.StartPressure = static_cast<int>(cylinder.StartPsi);
    model.EndPressure = static_cast<int>(cylinder.EndPsi);
    model.WorkPressure = static_cast<int>(cylinder.WorkPsi);
    model.MeanDepth = cylinder.AvgDepthFt;
    model.DiveDuration = log.diveTime;
    model.RGBMFactor = log.rgbmPercent * 0.01;
    // The trip through text rounds to 15 significant digits, which drops the noise in the last
    // binary places: 0.30000000000000004 becomes 0.3.
    model.SACRate = QString::number(model.CalcStandardVolume(), 'g', 15).toDouble();
}

// Walks the depth samples once, feeding each to the model and choosing its pressure, temperature
// and SAC. The model keeps state from sample to sample, so they must be processed in time order
// and none twice.
void ConvertSamples(const Varvik::DiveProfile &p, const ConversionInput &input, const ConversionRules &rules,
                    ConvertedDive &dive)
{
    TSimulator &model = *input.model;
    SimulatorSample &simSample = *input.sample;
    Nembo9Log &log = dive.log;
    const int samples = p.depth.size();
    const bool temperatureValid = p.temperature.isValid();
    const bool pressureValid = p.pressure.isValid();
    const double sacVolume = SacWaterVolume(log.cylinderSize, log.cylinderUnits, dive.cylinder.WorkBar);
    double greatestDepth = 0;
    double previousDepth = 0;
    bool pressureSeen = false;
    double previousLevel = -1;
    double previousBar = -1;
    int elapsed = log.sampleInterval;
    double lastSac = 0;
    int wholeTemperature = 0;
    TSacSmoother smoothing;
    dive.samples.reserve(samples);
    for (int i = 0; i < samples && Answering(rules); ++i) {
        Nembo9Sample sample;
        sample.sampleTime = i * log.sampleInterval;
        const double depth = p.depth.value(i);
        sample.depth = depth;

        const double measured = p.pressure.value(i);
        // A sample's pressure has one of three sources: its own reading, the last reading repeated
        // when the rule asks for it, or the model's simulation. Under that rule simulation serves
        // only until the first reading.
        const bool repeats = rules.repeatLastMeasuredPressure && pressureSeen && measured <= 0;
        const bool simulated = measured <= 0 && !repeats;
        double simulatedPressure = 0;
        // Taken before simSample gets this sample's depth, so under this rule the simulation works
        // with the depth left from the step before. Without the rule it runs after ProcessSample,
        // with the current depth.
        if (simulated && rules.repeatLastMeasuredPressure)
            simulatedPressure = static_cast<int>(model.SimulatePressure(simSample.Depth)) * MillibarPerPsi;
        // The last listed change before the sample's time wins, and it must be set before
        // ProcessSample. The comparison is strict: with a 20 second interval, a change at 60 first
        // affects the sample at 80.
        for (int g = 0; g < p.gases.size(); ++g)
            if (p.gases.get(g)->time < i * log.sampleInterval)
                model.O2Percent = p.gases.get(g)->value;
        simSample.Depth = depth * FeetPerMetre;
        model.ProcessSample(simSample);
        if (simulated && !rules.repeatLastMeasuredPressure)
            simulatedPressure = static_cast<int>(model.SimulatePressure(simSample.Depth)) * MillibarPerPsi;

        // The SAC formula takes bar; the samples keep millibar.
        double bar;
        if (measured > 0) {
            log.hpTransmitter = true;
            pressureSeen = true;
            sample.tankPressure = measured * 1000;
            bar = rules.repeatLastMeasuredPressure ? sample.tankPressure * 0.001 : measured;
        } else if (repeats) {
            // back() has an element here, because pressureSeen can only have been set by an
            // earlier sample.
            sample.tankPressure = dive.samples.back().tankPressure;
            bar = sample.tankPressure * 0.001;
        } else {
            sample.tankPressure = simulatedPressure;
            bar = simulatedPressure * 0.001;
        }
        sample.cylinderPressure = sample.tankPressure;
        // Under the repeat rule cylinderPressure keeps the raw reading, even zero, beside the
        // repeated tankPressure. Otherwise a valid series without a reading at this sample stores
        // the raw value in both, while bar keeps the simulated pressure for the SAC.
        if (rules.repeatLastMeasuredPressure)
            sample.cylinderPressure = measured * 1000;
        else if (pressureValid && measured <= 0)
            sample.tankPressure = sample.cylinderPressure = measured * 1000;
        const double level = rules.repeatLastMeasuredPressure ? sample.tankPressure : bar;

        const double temperature = p.temperature.value(i);
        if (rules.anyPositiveTemperatureCounts) {
            // A sample without a positive temperature leaves wholeTemperature alone, so the SAC
            // calculation goes on with the last one seen.
            if (temperature > 0) {
                wholeTemperature = static_cast<int>(temperature);
                if (i == 0)
                    log.airTemperature = temperature;
            }
        } else if (temperatureValid && i == 0 && temperature > 0) {
            log.airTemperature = temperature;
        }
        // Without a temperature series only the header's three values are placed: air at the first
        // sample, end temperature at the last, and the deepest one within 0.3 metres of the
        // maximum. With a maximum of 30.48, a sample at 30.2 gets it; the rest get 0.
        if (temperatureValid)
            sample.temperature = temperature;
        else if (i == 0)
            sample.temperature = log.airTemperature;
        else if (i == samples - 1)
            sample.temperature = log.waterTempAtEnd;
        else
            sample.temperature = depth > log.maxDepth - 0.3 ? log.waterTempMaxDepth : 0;
        // Replaces the header's values by measured ones: the end temperature is that of the last
        // sample walked, the other that of the first sample to reach the greatest depth.
        if (temperatureValid) {
            log.waterTempAtEnd = temperature;
            if (depth > greatestDepth) {
                greatestDepth = depth;
                log.waterTempMaxDepth = temperature;
            }
        }

        // The mean depth of the step; the first step is taken as starting from the surface.
        const double stepDepth = i == 0 ? depth * 0.5 : (previousDepth + depth) * 0.5;
        const int sacTemperature =
            rules.anyPositiveTemperatureCounts ? wholeTemperature : static_cast<int>(sample.temperature);
        double sac;
        // A new SAC is computed only when the pressure changes; until then the last one is
        // repeated and the time adds up. With a 20 second interval, one unchanged sample after a
        // calculation makes the next one use 40 seconds.
        if (i != 0 && level != previousLevel) {
            sac = model.CalcSAC(static_cast<int>(sacVolume), elapsed, previousBar, bar, stepDepth,
                                sacTemperature, 0, true);
            lastSac = sac;
            elapsed = log.sampleInterval;
        } else {
            sac = lastSac;
            elapsed += log.sampleInterval;
        }
        // Written as a negation so that NaN, which fails every comparison, also becomes 0. lastSac
        // keeps the raw value, and a repeat of it is tested here again.
        if (!(sac >= 0) || sac > HighestSac)
            sac = 0;
        sample.sacRate = smoothing.Next(i, sac, log.sampleInterval);
        previousDepth = depth;
        previousLevel = level;
        previousBar = bar;
        dive.samples.push_back(std::move(sample));
    }
    // Counts the samples stored, fewer than the profile has when the loop was ended early.
    log.sampleCount = static_cast<int>(dive.samples.size());
}

// A bookmark of the type at the time, at the depth the depth series has then.
Nembo9Bookmark MarkAt(const Varvik::DiveProfile &p, int time, int type)
{
    Nembo9Bookmark bookmark;
    bookmark.sampleTime = time;
    bookmark.type = type;
    // A negative time would wrap to a huge unsigned number, so the lookup uses 0 for it;
    // sampleTime keeps the value as given.
    bookmark.depth = p.depth.valueAt(static_cast<unsigned>(std::max(time, 0)));
    return bookmark;
}

void AddHeadings(const Varvik::DiveProfile &p, const ConversionRules &rules, ConvertedDive &dive)
{
    for (int b = 0; b < p.bookmarks.size() && Answering(rules); ++b) {
        const auto &mark = *p.bookmarks.get(b);
        Nembo9Bookmark bookmark = MarkAt(p, mark.time, BookmarkType::Bookmark);
        // A heading outside 0 to 1000, such as the -1 that the older family's parser stores,
        // leaves the name untouched. The fraction is cut: 123.7 is shown as 123.
        if (mark.heading >= 0 && mark.heading <= 1000)
            bookmark.name = FixString(12395) + QStringLiteral(": ") +
                            QString::number(static_cast<int>(mark.heading)) + QChar(0x00B0);
        dive.bookmarks.push_back(std::move(bookmark));
    }
}

void AddSurfaces(const Varvik::DiveProfile &p, const ConversionRules &rules, ConvertedDive &dive)
{
    for (int s = 0; s < p.states.size() && Answering(rules); ++s) {
        const auto &state = *p.states.get(s);
        // Only states with bit 1 or bit 8 count as surfacing, and one at time 0 is the start of
        // the dive, not a return.
        if (!((state.value & 8) || (state.value & 1)) || state.time <= 0)
            continue;
        Nembo9Bookmark bookmark;
        bookmark.sampleTime = state.time;
        bookmark.type = BookmarkType::Surface;
        bookmark.name = FixString(12372);
        // The depth is a fixed value and not looked up in the series as in MarkAt; model 18 in gas
        // mode 3 gets the shallower one.
        bookmark.depth =
            dive.log.modelCode == 18 && dive.log.gasMode == 3 ? FreeDiveSurfaceDepth : SurfaceBookmarkDepth;
        dive.bookmarks.push_back(std::move(bookmark));
    }
}

void AddAlarms(const Varvik::DiveProfile &p, const ConversionRules &rules, ConvertedDive &dive)
{
    for (int a = 0; a < p.alarms.size() && Answering(rules); ++a) {
        const auto &alarm = *p.alarms.get(a);
        // The low seven bits are the alarm's number, which serves as bookmark type and as index
        // for the name. Numbers 27 to 127 still make a bookmark, with an empty name.
        const int number = alarm.value & 0x7F;
        if (number == 15 || number == 23 || (number == 18 && dive.log.modelCode == 18))
            continue;
        // Only the start of an alarm makes a bookmark; the entry that marks its end is passed
        // over.
        if ((alarm.value & Varvik::DiveProfile::AlarmEnds) != 0 || number == BelowFloorAlarm)
            continue;
        Nembo9Bookmark bookmark = MarkAt(p, alarm.time, number);
        bookmark.name = AlarmNames::Name(number);
        dive.bookmarks.push_back(std::move(bookmark));
    }
}

void AddGasChanges(const Varvik::DiveProfile &p, const ConversionRules &rules, ConvertedDive &dive)
{
    for (int g = 0; g < p.gases.size() && Answering(rules); ++g) {
        const auto &gas = *p.gases.get(g);
        Nembo9Bookmark bookmark = MarkAt(p, gas.time, BookmarkType::GasChange);
        // The mix is kept as a number as well as in the name, so it need not be read back out of
        // translated text.
        bookmark.oxygenMix = gas.value;
        bookmark.name =
            FixString(12345) + QStringLiteral(" ") + QString::number(gas.value) + QStringLiteral("%");
        dive.bookmarks.push_back(std::move(bookmark));
    }
}

} // namespace

// Sets only the rules that differ for this road; the others, and the answering callback, stay as
// the default construction leaves them.
ConversionRules ConversionRules::Wizard()
{
    ConversionRules rules;
    rules.everyOlderSampleCountsForMeanDepth = true;
    rules.rgbmOnlyFromNewerModels = true;
    rules.repeatLastMeasuredPressure = true;
    return rules;
}

ConversionRules ConversionRules::Panel()
{
    ConversionRules rules;
    rules.anyPositiveTemperatureCounts = true;
    rules.alarmsFirst = true;
    return rules;
}

// Runs the steps in a fixed order, since each uses the one before: the header gives the surface
// step its carry-over and RGBM percentage, the cylinder is built from the finished header, and the
// samples need a model set up with both. Input's model, sample and previous depth are changed for
// the caller.
void ConvertDive(const Varvik::DiveProfile &p, const ConversionInput &input, const ConversionRules &rules,
                 ConvertedDive &dive)
{
    TSimulator &model = *input.model;
    FillHeader(p, input, rules, dive.log);
    if (input.surfaceStep)
        SurfaceStep(p, input, dive.log);

    dive.cylinder = CylinderPassOf(dive.log);
    SetModelInputs(dive.log, dive.cylinder, model);
    if (input.continuesSeries)
        model.NewDive();
    else
        model.InitTissues(*input.sample);
    // SurfaceStep leaves the whole surface interval in this field; without the reset, an interval
    // of 7200 would make each sample count as two hours.
    input.sample->Interval = dive.log.sampleInterval;

    ConvertSamples(p, input, rules, dive);

    // The bookmarks are appended group by group and not sorted by time here, so this order is the
    // one they have in the list.
    if (rules.alarmsFirst) {
        AddAlarms(p, rules, dive);
        AddGasChanges(p, rules, dive);
        AddSurfaces(p, rules, dive);
        AddHeadings(p, rules, dive);
    } else {
        AddHeadings(p, rules, dive);
        AddSurfaces(p, rules, dive);
        AddAlarms(p, rules, dive);
        AddGasChanges(p, rules, dive);
    }
}

} // namespace download
