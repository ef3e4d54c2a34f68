// Converting a downloaded dive into the record the logbook stores: header fields from the profile's
// words, samples with simulated or measured tank pressure, temperature and smoothed SAC, and the events
// as bookmarks. Profiles are built in code as the device library hands them out.
#include "WizardFixture.h"

#include "AlarmNames.h"
#include "SacSmoothing.h"
#include "Simulator.h"

#include "platform/RegionalSettings.h"

#include <QLabel>

#include <cmath>

namespace
{

using Varvik::DiveProfile;

// A dive as the instrument's profile gives it: depths in centimetres, temperatures in degrees, pressures
// in bar, one sample per interval.
struct DiveSpec {
    // The header figures and the series are independent here: six samples 10 s apart span only 50
    // s although the header says 1500 s. A test changes just what it is about, so new defaults
    // shift expected values throughout the conversion cases.
    int duration = 1500, diveTime = 1500, interval = 10, maxDepthCm = 1000;
    int series = 1, surfaceInterval = 0, gasMode = 0, gasCount = 0, oxygen = 0;
    int startPressure = 200, endPressure = 50;
    // Many expectations rest on this shape: index times interval gives the time, so 10 s is 5 m
    // and 20 s and 30 s are 10 m. Events between samples are expected at interpolated depths.
    std::vector<int> depthsCm = {0, 500, 1000, 1000, 500, 0};
    std::vector<int> temperatures;                          // empty: no valid series
    std::vector<int> pressures;                             // empty: no pressure series
    std::vector<std::pair<int, int>> alarms, states, gases; // value, time
    std::vector<std::pair<double, int>> headings;           // heading, time
};

// Turns the spec into a profile. Header words that no spec field covers get fixed values, chosen
// to differ from one another so that a mix-up in the conversion shows in the result.
std::unique_ptr<DiveProfile> Build(const DiveSpec &shape)
{
    auto p = std::make_unique<DiveProfile>(0.01, 1.0, 1.0);
    p->duration = shape.duration;
    p->diveTime = shape.diveTime;
    p->maxDepth = shape.maxDepthCm;
    p->sampleInterval = shape.interval;
    p->seriesDiveNumber = shape.series;
    p->surfaceInterval = shape.surfaceInterval;
    p->gasMode = shape.gasMode;
    p->gasCount = shape.gasCount;
    p->oxygenPercent = shape.oxygen;
    p->startPressure = shape.startPressure;
    p->endPressure = shape.endPressure;
    p->airTemperature = 21;
    p->maxDepthTemperature = 12;
    p->endTemperature = 14;
    p->rgbmPercent = 100;
    // The loads run from 100 to 900, different for each compartment, so a shifted or swapped index
    // is noticed where the loads are compared.
    for (int k = 0; k < 9; ++k)
        p->tissueLoads[k] = 100 * (k + 1);
    for (int d : shape.depthsCm)
        p->depth.add(d);
    // Depth is marked valid whatever the spec holds, unlike the two series below, which become
    // valid only when they have values.
    p->depth.setInterval(shape.interval);
    p->depth.setValid();
    for (int t : shape.temperatures)
        p->temperature.add(t);
    // Leaving the series invalid is what sends the conversion to the air, bottom and end
    // temperatures of the header.
    if (!shape.temperatures.empty())
        p->temperature.setValid();
    for (int b : shape.pressures)
        p->pressure.add(b);
    // Validity depends on the count, not on the values: six zeros make a valid series with no
    // measured pressure in it, which is a different case from no series at all.
    if (!shape.pressures.empty())
        p->pressure.setValid();
    for (auto [value, time] : shape.alarms)
        p->alarms.add({value, time});
    for (auto [value, time] : shape.states)
        p->states.add({value, time});
    for (auto [value, time] : shape.gases)
        p->gases.add({value, time});
    // The heading is the middle member of the bookmark and the time the last; the first stays 0
    // for these profiles.
    for (auto [heading, time] : shape.headings)
        p->bookmarks.add({0, heading, time});
    return p;
}

// The model is the first version byte. The serial bytes 1, 2, 3, 4 are expected in the log as
// 1020304, two decimal digits for each byte after the first: 1 x 1000000 + 2 x 10000 + 3 x 100 +
// 4.
Varvik::DeviceInfo Device(std::uint8_t model)
{
    Varvik::DeviceInfo info;
    info.version = {model, 1, 2, 3};
    info.serial = {1, 2, 3, 4};
    return info;
}

const Varvik::DiveTime kStart{2024, 5, 17, 10, 42, 7};

// One wizard serves the whole test, so successive runs add records to the same list and share what
// the wizard remembers of the previous dive.
class Convert : public WizardTest
{
protected:
    // The wizard exists before the test body runs. Cases that then change cylinder settings in
    // m_data rely on the conversion reading them at the time of the call.
    Convert() : m_wizard(NewWizard()) {}
    // Converts the dive as the n-th of a gathering and answers its record.
    const TDownloadedDiveLogs &Run(const DiveSpec &shape, std::uint8_t model = 14, int sequence = 0,
                                   const Varvik::DiveTime &time = kStart)
    {
        auto profile = Build(shape);
        // The 0 and false are the stored mark and the ignored flag. EXPECT is used because ASSERT
        // needs a function returning void, and this one returns the record.
        EXPECT_EQ(m_wizard->ConvertProfile(*profile, time, Device(model), 0, false, sequence), 0);
        // The reference points into a record held by the wizard, so it must not be used after the
        // wizard or that record is gone.
        return *m_wizard->FDownloadedLogs.back();
    }
    std::unique_ptr<TfrmDownloadWizard> m_wizard;
};

struct DiveTimeCase {
    int duration, diveTime, expected;
};

void PrintTo(const DiveTimeCase &c, std::ostream *os)
{
    *os << c.duration << "/" << c.diveTime;
}

class ConvertDiveTime : public Convert, public testing::WithParamInterface<DiveTimeCase>
{
};

// Both times are in seconds. The end of the dive must follow whichever length was chosen, so it is
// checked along with it.
TEST_P(ConvertDiveTime, TakesTheProfileLengthOnlyWhenItExceedsTheDiveTimeByOneToFiveMinutes)
{
    DiveSpec shape;
    shape.duration = GetParam().duration;
    shape.diveTime = GetParam().diveTime;
    const Nembo9Log &log = Run(shape).Log;
    EXPECT_EQ(log.diveTime, GetParam().expected);
    // Date values count days, hence the division by 86400. The tolerance of 1e-9 day is about 0.09
    // ms.
    EXPECT_NEAR(log.endTime.Val() - log.startTime.Val(), GetParam().expected / 86400.0, 1e-9);
}

// The limits themselves are excluded. An excess of 60 s (3000 - 2940) or 300 s (3000 - 2700) keeps
// the dive time, while 61 s and 299 s, just inside, take the profile length; 240 s is an ordinary
// value between them.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertDiveTime,
                         testing::Values(DiveTimeCase{3000, 2760, 3000}, DiveTimeCase{3000, 2940, 2940},
                                         DiveTimeCase{3000, 2700, 2700}, DiveTimeCase{3000, 2939, 3000},
                                         DiveTimeCase{3000, 2701, 3000}));

TEST_F(Convert, FillsTheHeaderFromTheProfileAndTheInstrument)
{
    DiveSpec shape;
    // Two gases are declared, so the third oxygen value has to remain 0.
    shape.gasCount = 2;
    auto profile = Build(shape);
    profile->gasOxygen[0] = 32;
    profile->gasOxygen[1] = 50;
    // With 0 here and 17 in the end value, the 17 expected in the log can only have come from the
    // end value.
    profile->olfPercent = 0;
    profile->endOlfPercent = 17;
    profile->headerValue = 5;
    profile->altitudeMode = 1;
    profile->personalMode = 2;
    // Called directly instead of through Run, because this case fills extra profile fields and
    // passes its own stored mark of 1 and ignored flag of true.
    ASSERT_EQ(m_wizard->ConvertProfile(*profile, kStart, Device(14), 1, true, 0), 0);
    const TDownloadedDiveLogs &record = *m_wizard->FDownloadedLogs.back();
    const Nembo9Log &log = record.Log;
    EXPECT_EQ(record.StoredMark, 1);
    EXPECT_TRUE(log.ignored);
    EXPECT_EQ(log.parentId, m_data->AllDivesFolderId);
    EXPECT_EQ(log.serialNumber, 1020304);
    EXPECT_EQ(log.dcDiveNumber, 1);
    EXPECT_DOUBLE_EQ(log.maxDepth, 10.0);
    EXPECT_DOUBLE_EQ(log.meanDepth, 7.5); // the samples of 1.2 m or more: 5, 10, 10, 5
    EXPECT_EQ(log.sampleInterval, 10);
    EXPECT_EQ(log.o2Percent, 32);
    EXPECT_EQ(log.o2Percent2, 50);
    EXPECT_EQ(log.o2Percent3, 0);
    EXPECT_EQ(log.olfPercent, 17);
    EXPECT_EQ(log.headerValue, 5);
    EXPECT_EQ(log.altitudeMode, 1);
    EXPECT_EQ(log.personalMode, 2);
    EXPECT_EQ(log.modelCode, 14);
    EXPECT_TRUE(log.deviceModel.isEmpty());
    // The profile gives bar and the log keeps millibar: 200 becomes 200000.
    EXPECT_DOUBLE_EQ(log.cylinderStartPressure, 200000);
    EXPECT_DOUBLE_EQ(log.cylinderEndPressure, 50000);
    EXPECT_TRUE(log.hpTransmitter);
    for (double tissue : log.tissuePressures)
        EXPECT_EQ(tissue, 0) << "a first dive of a series starts from surface saturation";
    EXPECT_DOUBLE_EQ(log.modelCarryOver, 0);
    // The wizard keeps this dive's greatest depth in feet, 10 m being about 32.8, for the next
    // dive of the gathering, whose carry-over value is taken from it.
    EXPECT_NEAR(m_wizard->FPrevMaxDepthFt, 10 * 3.2808398950131, 1e-9);
    EXPECT_EQ(log.title, platform::DateTimeToStr(log.startTime));
    EXPECT_EQ(log.sampleCount, 6);
    ASSERT_EQ(record.Samples.size(), 6u);
    EXPECT_EQ(record.Samples[3].sampleTime, 30);
    EXPECT_DOUBLE_EQ(record.Samples[3].depth, 10.0);
    // Without a temperature series: the first sample the air, the last the end, the deep ones the bottom.
    EXPECT_EQ(record.Samples[0].temperature, 21);
    // Sample 1, at 5 m, is neither first, last nor at the greatest depth, so it gets no
    // temperature and stays 0.
    EXPECT_EQ(record.Samples[1].temperature, 0);
    EXPECT_EQ(record.Samples[2].temperature, 12);
    EXPECT_EQ(record.Samples[5].temperature, 14);
}

TEST_F(Convert, AnUndatedDiveIsStoredIgnoredAtTheFallbackStart)
{
    // Day 0 makes the date impossible. Run passes false for the ignored flag, so the flag seen in
    // the log was set by the conversion itself.
    const Nembo9Log &log = Run(DiveSpec{}, 14, 0, Varvik::DiveTime{2024, 5, 0, 10, 0, 0}).Log;
    EXPECT_TRUE(log.ignored);
    EXPECT_EQ(log.startTime.Val(),
              TDateTime::EncodeDate(2004, 10, 1).Val() + TDateTime::EncodeTime(12, 0, 0, 0).Val());
}

TEST_F(Convert, WithoutAMeasuredPressureEveryTankPressureIsSimulated)
{
    // The zeros form a valid series, so this checks that the choice of simulating depends on a
    // pressure having been measured and not merely on a series being there.
    DiveSpec shape;
    shape.pressures = {0, 0, 0, 0, 0, 0};
    const TDownloadedDiveLogs &record = Run(shape);
    EXPECT_DOUBLE_EQ(record.Log.cylinderStartPressure, 200000); // word 32
    EXPECT_DOUBLE_EQ(record.Log.cylinderEndPressure, 50000);    // word 38
    // Starts above any possible tank pressure so that the first comparison passes; from then on
    // the pressure may stay level or fall but not rise.
    double previous = 1e12;
    for (const Nembo9Sample &sample : record.Samples) {
        EXPECT_EQ(sample.cylinderPressure, 0);
        EXPECT_GT(sample.tankPressure, 0);
        EXPECT_LE(sample.tankPressure, previous);
        const double psi = sample.tankPressure / 68.95;
        EXPECT_NEAR(psi, std::round(psi), 1e-6); // whole psi in millibar
        previous = sample.tankPressure;
    }
}

TEST_F(Convert, ZerosAfterAMeasuredPressureRepeatTheLastMeasuredTankPressure)
{
    DiveSpec shape;
    // Without a start pressure in the header the log's start must come from the first measured
    // sample, 190 bar.
    shape.startPressure = 0;
    shape.pressures = {190, 185, 0, 0, 180, 0};
    const TDownloadedDiveLogs &record = Run(shape);
    std::vector<double> tank, measured;
    for (const Nembo9Sample &sample : record.Samples) {
        tank.push_back(sample.tankPressure);
        measured.push_back(sample.cylinderPressure);
    }
    // The two series differ on purpose: the tank pressure bridges each gap with the last measured
    // value, while the measured pressure keeps its zeros, so it still shows which samples had a
    // reading.
    EXPECT_EQ(tank, (std::vector<double>{190000, 185000, 185000, 185000, 180000, 180000}));
    EXPECT_EQ(measured, (std::vector<double>{190000, 185000, 0, 0, 180000, 0}));
    EXPECT_DOUBLE_EQ(record.Log.cylinderStartPressure, 190000);
    EXPECT_DOUBLE_EQ(record.Log.cylinderEndPressure, 0); // the pressure at the last depth sample
    EXPECT_TRUE(record.Log.hpTransmitter);
}

TEST_F(Convert, AValidTemperatureSeriesGivesTheAirBottomAndEndTemperatures)
{
    DiveSpec shape;
    // The greatest depth comes twice, at samples 2 and 4, with 11 and 9 degrees. A search that let
    // a later equal depth win would give 9. The series values also differ from the header's 21, 12
    // and 14, so a wrong source shows.
    shape.depthsCm = {100, 500, 1000, 900, 1000, 0};
    shape.temperatures = {25, 20, 11, 12, 9, 18};
    const Nembo9Log &log = Run(shape).Log;
    EXPECT_EQ(log.airTemperature, 25);
    EXPECT_EQ(log.waterTempMaxDepth, 11); // the first sample of greatest depth
    EXPECT_EQ(log.waterTempAtEnd, 18);
}

// 12 litres, 1 bar every 10 s at 10 m and 0 degrees: 12 x 6 bar/min at 2 bar ambient, 36 l/min reduced
// by the gas's compressibility at the step's start pressure.
TEST_F(Convert, TheSacOfASteadyPressureDropIsTheHandComputedValue)
{
    // With units 0 the size is in litres; with units 1, used in the next case, it is in cubic
    // feet.
    m_data->FDefaultCylinderSize = 12;
    m_data->FDefaultCylinderUnits = 0;
    DiveSpec shape;
    shape.depthsCm.assign(150, 1000);
    shape.maxDepthCm = 1000;
    shape.temperatures.assign(150, 0);
    // Falls from 250 to 101 bar, 1 bar a sample. Sample 148 holds 102, so the last step starts at
    // 102 bar, which is the pressure the expected value uses for the compressibility.
    for (int i = 0; i < 150; ++i)
        shape.pressures.push_back(250 - i);
    const TDownloadedDiveLogs &record = Run(shape);
    EXPECT_EQ(record.Samples[0].sacRate, 0); // no change before the first sample
    // The smoothing over the four latest values settles slowly; by the end of the dive it has.
    const double expected = 36 / TSimulator::GasCompressibility(102);
    EXPECT_NEAR(record.Samples.back().sacRate, expected, 0.2);
    EXPECT_GT(expected, 30);
}

TEST_F(Convert, ACubicFeetCylinderGivesTheSacOfTheSameCylinderInLitres)
{
    DiveSpec shape;
    shape.depthsCm.assign(20, 1500);
    shape.temperatures.assign(20, 10);
    for (int i = 0; i < 20; ++i)
        shape.pressures.push_back(200 - 2 * i);
    m_data->PressureUnit = 2;
    m_data->FDefaultCylinderSize = 80; // cubic feet of gas at 207 bar
    m_data->FDefaultCylinderUnits = 1;
    m_data->FDefaultWorkPressure = 207;
    const std::vector<Nembo9Sample> cubicFeet = Run(shape).Samples;
    // 80 x 28.317 / 207 is about 10.94 and the cast cuts it to 10. The rates are compared as equal
    // doubles, so the wizard's own conversion has to arrive at the same whole litres.
    m_data->FDefaultCylinderSize = static_cast<int>(80 * 28.317 / 207); // its water volume in litres
    m_data->FDefaultCylinderUnits = 0;
    const std::vector<Nembo9Sample> litres = Run(shape).Samples;
    ASSERT_EQ(cubicFeet.size(), litres.size());
    for (std::size_t i = 0; i < litres.size(); ++i)
        EXPECT_DOUBLE_EQ(cubicFeet[i].sacRate, litres[i].sacRate) << i;
    // Two series of zeros would also be equal, so this makes sure there was a rate to compare.
    EXPECT_GT(litres.back().sacRate, 5);
}

struct SmoothingCase {
    int interval;
    std::vector<double> raw, smoothed;
};

void PrintTo(const SmoothingCase &c, std::ostream *os)
{
    *os << c.interval << " s";
}

class SacSmoothing : public testing::TestWithParam<SmoothingCase>
{
};

// The expected values follow if each raw value fills the window from its place to the end and the
// average is then kept in that place. At 5 s: (0 + 4 x 20) / 5 = 16, then (0 + 16 + 3 x 20) / 5 =
// 15.2, then (0 + 16 + 15.2 + 2 x 10) / 5 = 10.24. At 4 s the window is ten, so the second value
// is (0 + 9 x 20) / 10 = 18.
TEST_P(SacSmoothing, AveragesFiveValuesAtFiveSecondsOrMoreAndTenBelow)
{
    TSacSmoother smoother;
    std::vector<double> out;
    // The smoother keeps state between calls, so the values must be given in sample order, with
    // their index, to one smoother per series.
    for (std::size_t i = 0; i < GetParam().raw.size(); ++i)
        out.push_back(smoother.Next(static_cast<int>(i), GetParam().raw[i], GetParam().interval));
    ASSERT_EQ(out.size(), GetParam().smoothed.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], GetParam().smoothed[i], 1e-9) << i;
}

// The first positive value fills the window from its place on; the zeros before it stay.
INSTANTIATE_TEST_SUITE_P(Intervals, SacSmoothing,
                         testing::Values(SmoothingCase{5, {0, 20, 20, 10}, {0, 16, 15.2, 10.24}},
                                         SmoothingCase{4, {0, 20, 20, 10}, {0, 18, 17.8, 10.58}},
                                         SmoothingCase{
                                             10, {10, 10, 10, 10, 10, 10}, {10, 10, 10, 10, 10, 10}}));

TEST_F(Convert, TheFirstDiveOfAGatheringGetsNoSurfaceStepEvenWithAHigherNumber)
{
    DiveSpec shape;
    // The number 3 says that dives came before, but sequence 0 means this gathering has none of
    // them, so for model 10 there are no loads to carry over the interval.
    shape.series = 3;
    shape.surfaceInterval = 3600;
    const Nembo9Log &log = Run(shape, 10).Log;
    EXPECT_EQ(log.otuPercent, 0);
    EXPECT_EQ(log.cnsPercent, 0);
    for (double tissue : log.tissuePressures)
        EXPECT_EQ(tissue, 0);
}

TEST_F(Convert, ANewerInstrumentsLoadsAreStoredFromItsSecondDiveOfASeriesOn)
{
    // The words of the header hold the instrument's model at the start of the dive; on a first dive of a
    // series that is surface saturation, kept as 0, whatever the words say.
    for (int series : {0, 1, 2, 3}) {
        DiveSpec shape;
        shape.series = series;
        shape.surfaceInterval = 1800;
        // Every pass uses sequence 0, so nonzero loads can only come from the profile's own words.
        // For series 2 the first compartment is 100 x 0.0353, about 3.53, and the last about 31.8.
        const Nembo9Log &log = Run(shape, 14).Log;
        for (int k = 0; k < 9; ++k)
            EXPECT_DOUBLE_EQ(log.tissuePressures[k], series >= 2 ? 100 * (k + 1) * 0.03531447540346788 : 0)
                << "series " << series << ", compartment " << k;
    }
}

TEST_F(Convert, TheSecondDiveOfASeriesGetsTheSurfaceStepAndKeepsTheLoads)
{
    DiveSpec first;
    first.depthsCm.assign(120, 3000);
    first.maxDepthCm = 3000;
    // The record is not needed; the run is made for the state it leaves in the wizard. 120 samples
    // at 30 m load the model and set the previous greatest depth.
    Run(first, 10, 0);
    DiveSpec second;
    second.series = 2;
    second.surfaceInterval = 1800;
    // Sequence 1 together with series number 2 makes this a follow-on dive. The carry-over is the
    // first dive's 30 m in feet, not this dive's own 10 m.
    const Nembo9Log &log = Run(second, 10, 1).Log;
    EXPECT_NEAR(log.modelCarryOver, 30 * 3.2808398950131, 1e-9);
    double total = 0;
    for (double tissue : log.tissuePressures)
        total += tissue;
    EXPECT_GT(total, 0); // the loads after the surface interval, carried from the first dive
    // A fresh wizard converting the second dive alone starts from a clean model.
    auto fresh = NewWizard();
    // The same spec gives zero loads here, which shows that the loads above came from the first
    // dive and not from this profile's words.
    auto profile = Build(second);
    ASSERT_EQ(fresh->ConvertProfile(*profile, kStart, Device(10), 0, false, 0), 0);
    for (double tissue : fresh->FDownloadedLogs.back()->Log.tissuePressures)
        EXPECT_EQ(tissue, 0);
}

TEST_F(Convert, AnOlderModelWithOxygenIsNitrox)
{
    DiveSpec shape;
    // The gas mode and gas count stay 0, so both the nitrox mode and the 32 percent have to be
    // derived from this single oxygen word.
    shape.oxygen = 32;
    const Nembo9Log &log = Run(shape, 10).Log;
    EXPECT_EQ(log.gasMode, 1);
    EXPECT_EQ(log.o2Percent, 32);
    EXPECT_EQ(log.rgbmPercent, 100);
}

struct EventCase {
    // Also becomes the suffix of the test's name, so it must be unique among the cases and made of
    // letters and digits only.
    const char *name;
    std::uint8_t model;
    int gasMode;
    DiveSpec shape;
    std::vector<std::tuple<int, int, double, QString>> bookmarks; // type, time, depth, name
};

void PrintTo(const EventCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConvertEvents : public Convert, public testing::WithParamInterface<EventCase>
{
};

TEST_P(ConvertEvents, BecomeBookmarksInTheirOrder)
{
    DiveSpec shape = GetParam().shape;
    // The gas mode is kept apart in the case because WithEvents sets only the events; it replaces
    // the one in the shape.
    shape.gasMode = GetParam().gasMode;
    const TDownloadedDiveLogs &record = Run(shape, GetParam().model);
    std::vector<std::tuple<int, int, double, QString>> got;
    // The order is that of the record, which is not by time: in the headings case both headings,
    // at 5 s and 15 s, come before the alarm at 10 s.
    for (const Nembo9Bookmark &b : record.Bookmarks)
        got.emplace_back(b.type, b.sampleTime, b.depth, b.name);
    // Stops the test on a different count, since the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(got.size(), GetParam().bookmarks.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(std::get<0>(got[i]), std::get<0>(GetParam().bookmarks[i])) << i;
        EXPECT_EQ(std::get<1>(got[i]), std::get<1>(GetParam().bookmarks[i])) << i;
        // Depths may be interpolated, hence the tolerance: 5 s lies halfway between 0 and 5 m and
        // gives 2.5, and 15 s halfway between 5 and 10 m gives 7.5.
        EXPECT_NEAR(std::get<2>(got[i]), std::get<2>(GetParam().bookmarks[i]), 1e-9) << i;
        EXPECT_EQ(std::get<3>(got[i]), std::get<3>(GetParam().bookmarks[i])) << i;
    }
}

// The pairs are value first, time second. Lists left out stay empty and add no bookmarks.
DiveSpec WithEvents(std::vector<std::pair<int, int>> alarms, std::vector<std::pair<int, int>> states = {},
                    std::vector<std::pair<int, int>> gases = {},
                    std::vector<std::pair<double, int>> headings = {})
{
    DiveSpec shape;
    shape.alarms = std::move(alarms);
    shape.states = std::move(states);
    shape.gases = std::move(gases);
    shape.headings = std::move(headings);
    return shape;
}

// Several events are there to be dropped: 0x87 in the first case, alarm 18 and the states 8 at 0 s
// and 2 at 45 s in the free dive, alarms 15 and 23 among the headings. Surface bookmarks take a
// fixed depth, 0.5 or 1.2 m, not the 10 m of the profile at 30 s. Heading 87.9 is cut to 87, and
// 1500 keeps its bookmark but gets no name, as does alarm 40, which lies beyond the table of
// names.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertEvents,
    testing::Values(EventCase{"AnEndedBelowFloorAndADecoAlarm",
                              14,
                              0,
                              WithEvents({{0x87, 10}, {3, 20}}),
                              {{3, 20, 10.0, QStringLiteral("Deco")}}},
                    EventCase{"FreeDiveSurfaceAtHalfAMetreAndNoViolation",
                              18,
                              3,
                              WithEvents({{18, 10}}, {{8, 30}, {1, 40}, {8, 0}, {2, 45}}),
                              {{125, 30, 0.5, QStringLiteral("Surface")},
                               {125, 40, 0.5, QStringLiteral("Surface")}}},
                    EventCase{"SurfaceAtOnePointTwoOtherwise",
                              14,
                              0,
                              WithEvents({}, {{8, 30}}),
                              {{125, 30, 1.2, QStringLiteral("Surface")}}},
                    EventCase{"HeadingsInAndOutOfRangeAndAnAlarmWithoutAName",
                              14,
                              0,
                              WithEvents({{40, 10}, {15, 12}, {23, 13}}, {}, {}, {{1500, 5}, {87.9, 15}}),
                              {{124, 5, 2.5, QString()},
                               {124, 15, 7.5, QStringLiteral("Heading: 87\u00B0")},
                               {40, 10, 5.0, QString()}}},
                    EventCase{"GasChanges",
                              14,
                              1,
                              WithEvents({}, {}, {{50, 20}}),
                              {{135, 20, 10.0, QStringLiteral("Gas change 50%")}}}),
    [](const testing::TestParamInfo<EventCase> &info) { return std::string(info.param.name); });

// Names are not unique, as 3 and 20 are both Deco, so a name cannot be turned back into its
// number. Numbers outside the table, on either side, give an empty name instead of failing.
TEST(AlarmNamesTable, NamesTheTwentySevenNumbersAndNothingBeyond)
{
    AlarmNames::Fill();
    EXPECT_EQ(AlarmNames::Name(0), QStringLiteral("Voluntary Safety Stop"));
    EXPECT_EQ(AlarmNames::Name(3), QStringLiteral("Deco"));
    EXPECT_EQ(AlarmNames::Name(9), QStringLiteral("Depth alarm"));
    EXPECT_EQ(AlarmNames::Name(15), QStringLiteral("INCREASED_WORKLOAD"));
    EXPECT_EQ(AlarmNames::Name(20), QStringLiteral("Deco"));
    EXPECT_EQ(AlarmNames::Name(26), QStringLiteral("FreeSurfTimeNotify"));
    EXPECT_EQ(AlarmNames::Name(27), QString());
    EXPECT_EQ(AlarmNames::Name(-1), QString());
    // Runs to the table's own count, so an entry added later without a name is caught here.
    for (int n = 0; n < AlarmNames::Count; ++n)
        EXPECT_FALSE(AlarmNames::Name(n).isEmpty()) << n;
}

} // namespace
