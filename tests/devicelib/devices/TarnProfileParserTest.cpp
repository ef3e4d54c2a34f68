// Parsing one older-family profile in memory order: samples and events, the header words, the settings
// and gas mode per model, dives refused for their date or number, and layouts that would carry the
// parser outside the profile's bytes.
#include "Common/SDK/DiveComputer/TarnDevice/TarnDevice.h"

#include "TarnEmulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace Varvik;
using TarnTest::Bytes;
using TarnTest::TarnDive;
using TarnTest::tarnProfileBytes;

namespace
{

using Parse = TarnDevice::Parse;

// Start length 14 and end length 5. The end length counts the end mark itself, so the parser
// expects that mark five bytes before the end of the profile.
const TarnSysData kSys{14, 5};

Parse parse(const Bytes &bytes, DiveProfile &profile, std::uint8_t model = 1, TarnSysData sys = kSys)
{
    return TarnDevice::parseProfile(bytes.data(), bytes.size(), sys, model, profile);
}

// Gives the scaled values, so the expected lists are written in metres although the instrument
// stores feet.
std::vector<double> depths(const DiveProfile &p)
{
    std::vector<double> out;
    for (int i = 0; i < p.depth.size(); ++i)
        out.push_back(p.depth.value(i));
    return out;
}

TEST(TarnProfileParser, SamplesAndEventsFollowTheRunningDepth)
{
    TarnDive dive;
    dive.interval = 20;
    // Bookmark before any depth, 10 ft down, skipped byte, alarm, gas change to 32 %, 10 ft up, skipped.
    dive.samples = {0x7C, 10, 0x79, 0x7A, 0x87, 32, 0xF6, 0x82, 0x86};
    // The scale turns the raw whole feet kept in the series into metres when they are read.
    DiveProfile p(0.3048);
    ASSERT_EQ(parse(tarnProfileBytes(dive), p), Parse::Accepted);

    EXPECT_TRUE(p.depth.isValid());
    // Depth bytes are signed steps added to the running depth: 10, then 0xF6, which is -10, lead
    // from 0 to 10 and back to 0. The event bytes between them add no sample.
    EXPECT_THAT(depths(p), ::testing::ElementsAre(0.0, 10 * 0.3048, 0.0));
    // The size has to be asserted first, because get() returns null outside the list and the next
    // lines dereference it.
    ASSERT_EQ(p.bookmarks.size(), 1);
    EXPECT_EQ(p.bookmarks.get(0)->type, 1);
    EXPECT_EQ(p.bookmarks.get(0)->time, 20); // the leading 0 sample counts
    // The bookmark is a single byte with no heading beside it, so the record carries -1.
    EXPECT_EQ(p.bookmarks.get(0)->heading, -1.0);
    ASSERT_EQ(p.alarms.size(), 2);
    EXPECT_EQ(p.alarms.get(0)->value, *tarnAlarmCode(0x7A));
    // An event's time is the number of samples so far times the interval: two samples at 20 s give
    // 40, and after the ascent three give 60.
    EXPECT_EQ(p.alarms.get(0)->time, 40);
    EXPECT_EQ(p.alarms.get(1)->value, *tarnAlarmCode(0x86));
    EXPECT_EQ(p.alarms.get(1)->time, 60);
    ASSERT_EQ(p.gases.size(), 1);
    // The byte after 0x87 is the oxygen percentage. It must be consumed with its marker, or 32
    // would be taken as a further descent of 32 ft.
    EXPECT_EQ(p.gases.get(0)->value, 32);
    EXPECT_EQ(p.gases.get(0)->time, 40);
    EXPECT_EQ(p.duration, 60);
    EXPECT_EQ(p.diveTime, 20); // only the sample below the surface
    // Whole centimetres, rounded to nearest in integers: 30480 + 50 is 30530, and dividing by 100
    // gives 305 for 304.8 cm.
    EXPECT_EQ(p.maxDepth, (10 * 3048 + 50) / 100);
}

TEST(TarnProfileParser, OnlyTheEndMarkGivesTheLeadingSample)
{
    TarnDive dive;
    dive.interval = 30;
    DiveProfile p(0.3048);
    ASSERT_EQ(parse(tarnProfileBytes(dive), p), Parse::Accepted);
    EXPECT_EQ(p.depth.size(), 1);
    // Duration counts samples, not the gaps between them, so the one leading sample already lasts
    // a full interval.
    EXPECT_EQ(p.duration, 30);
    EXPECT_EQ(p.maxDepth, 0);
}

TEST(TarnProfileParser, HeaderWordsComeFromTheHeaderAndTheEndBlock)
{
    TarnDive dive;
    dive.surfaceMinutes = 15;
    dive.surfaceHours = 2;
    dive.seriesNumber = 3;
    dive.interval = 20;
    dive.startPressure = 100;
    dive.byte7 = 9;
    dive.airTemperature = -3;
    // Month, day, hour and minute sit at their highest accepted values; the refusal cases below go
    // one past the limit for month, hour and minute.
    dive.year = 7, dive.month = 12, dive.day = 31, dive.hour = 23, dive.minute = 59;
    // 0xDF is -33 as a signed byte, so the dive returns exactly to the surface.
    dive.samples = {33, 0xDF};
    dive.maxDepthTemperature = -2;
    dive.endTemperature = 25;
    dive.endPressure = 40;
    DiveProfile p(0.3048);
    // A longer header and end block than the minimum: the system data says where the samples are.
    ASSERT_EQ(parse(tarnProfileBytes(dive, 16, 7), p, 1, TarnSysData{16, 7}), Parse::Accepted);
    EXPECT_EQ(p.startTime, (DiveTime{2007, 12, 31, 23, 59, 0}));
    EXPECT_EQ(p.seriesDiveNumber, 3);
    EXPECT_EQ(p.sampleInterval, 20);
    // Minutes and hours are separate header values joined into seconds: 900 + 7200 = 8100.
    EXPECT_EQ(p.surfaceInterval, 15 * 60 + 2 * 3600);
    // Both pressures are stored halved: 100 reads as 200, and the end block's 40 as 80.
    EXPECT_EQ(p.startPressure, 200);
    EXPECT_EQ(p.endPressure, 80);
    EXPECT_EQ(p.profileByte7, 9);
    EXPECT_EQ(p.airTemperature, -3);
    EXPECT_EQ(p.maxDepthTemperature, -2);
    EXPECT_EQ(p.endTemperature, 25);
    EXPECT_EQ(p.maxDepth, 1006); // 33 ft, rounded to whole centimetres
    EXPECT_THAT(depths(p), ::testing::ElementsAre(0.0, 33 * 0.3048, 0.0));
}

// One row changes a default dive through setUp, parses it as the given model and compares a single
// field.
struct FieldCase {
    const char *name;
    std::function<void(TarnDive &)> setUp;
    std::uint8_t model;
    std::function<std::int32_t(const DiveProfile &)> field;
    std::int32_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FieldCase; it makes a failure show the case name instead of raw bytes.
void PrintTo(const FieldCase &c, std::ostream *os)
{
    *os << c.name;
}

class TarnProfileField : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(TarnProfileField, IsDerivedAsTheFamilyStoresIt)
{
    TarnDive dive;
    GetParam().setUp(dive);
    DiveProfile p(0.3048);
    ASSERT_EQ(parse(tarnProfileBytes(dive), p, GetParam().model), Parse::Accepted);
    EXPECT_EQ(GetParam().field(p), GetParam().expected);
}

auto year = [](const DiveProfile &p) { return p.startTime.year; };
auto altitude = [](const DiveProfile &p) { return p.altitudeMode; };
auto personal = [](const DiveProfile &p) { return p.personalMode; };
auto olf = [](const DiveProfile &p) { return p.endOlfPercent; };
auto gasMode = [](const DiveProfile &p) { return p.gasMode; };
auto byte7 = [](const DiveProfile &p) { return p.profileByte7; };
// The setters capture by value because the returned function runs long after the call that made it
// has ended.
auto setYear = [](std::uint8_t y) { return [y](TarnDive &d) { d.year = y; }; };
auto setFlags = [](std::uint8_t f) { return [f](TarnDive &d) { d.flags = f; }; };
// The top bit is the sign and the rest is half the percentage: 0x85 gives -10 and 0x05 gives 10.
// Read as two's complement, 0x85 would be -123.
auto setOlf = [](std::uint8_t o) { return [o](TarnDive &d) { d.olf = o; }; };
// Flags and oxygen are set together since the gas mode depends on both, and on the model.
auto setGas = [](std::uint8_t flags, std::uint8_t oxygen) {
    return [flags, oxygen](TarnDive &d) {
        d.flags = flags;
        d.oxygen = oxygen;
    };
};

// Years pivot at 90: 89 is 2089, 90 is 1990. Flag 0x40 without oxygen means mode 3 on models 4 and
// 5 but mode 2 on model 12, while on model 3 an oxygen value of 32 gives mode 1 despite the flag.
// Model 5 ignores oxygen. Model 11 without flag 0x10 reports 100 instead of the stored byte 7.
INSTANTIATE_TEST_SUITE_P(
    Fields, TarnProfileField,
    ::testing::Values(
        FieldCase{"Year89Is2089", setYear(89), 1, year, 2089},
        FieldCase{"Year90Is1990", setYear(90), 1, year, 1990},
        FieldCase{"Year5Is2005", setYear(5), 1, year, 2005},
        FieldCase{"Setting7AltitudeMode", setFlags(0x07), 1, altitude, 1},
        FieldCase{"Setting7PersonalMode", setFlags(0x07), 1, personal, 2},
        FieldCase{"SettingAbove8AltitudeMode", setFlags(0x0A), 1, altitude, 0},
        FieldCase{"SettingAbove8PersonalMode", setFlags(0x0A), 1, personal, 0},
        FieldCase{"NegativeOxygenLimit", setOlf(0x85), 1, olf, -10},
        FieldCase{"PositiveOxygenLimit", setOlf(0x05), 1, olf, 10},
        FieldCase{"Model5GaugeIsFreeDive", setGas(0x40, 0), 5, gasMode, 3},
        FieldCase{"Model5OtherwiseGauge", setGas(0x00, 32), 5, gasMode, 2},
        FieldCase{"Model3Nitrox", setGas(0x40, 32), 3, gasMode, 1},
        FieldCase{"Model4FreeDive", setGas(0x40, 0), 4, gasMode, 3},
        FieldCase{"Model4Air", setGas(0x00, 0), 4, gasMode, 0},
        FieldCase{"OtherModelNitrox", setGas(0x00, 36), 12, gasMode, 1},
        FieldCase{"OtherModelGauge", setGas(0x40, 0), 12, gasMode, 2},
        FieldCase{"OtherModelAir", setGas(0x00, 0), 1, gasMode, 0},
        FieldCase{"Model10SettingByteCounts", [](TarnDive &d) { d.flags = 0x10, d.byte7 = 7; }, 10, byte7, 7},
        FieldCase{"Model11SettingByteUnset", [](TarnDive &d) { d.byte7 = 7; }, 11, byte7, 100},
        FieldCase{"OtherModelSettingByteAsStored", [](TarnDive &d) { d.byte7 = 7; }, 12, byte7, 7}),
    [](const auto &info) { return std::string(info.param.name); });

struct RefusalCase {
    const char *name;
    // A function rather than ready bytes, so the profile is built inside the running test and not
    // during static initialisation.
    std::function<Bytes()> bytes;
    TarnSysData sys;
    // Refused means the layout held but the date or series number did not; NoEndMark covers every
    // layout failure.
    Parse expected;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class TarnProfileRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(TarnProfileRefusal, NeverReadsOutsideTheProfile)
{
    const Bytes bytes = GetParam().bytes();
    DiveProfile p(0.3048);
    EXPECT_EQ(TarnDevice::parseProfile(bytes.data(), bytes.size(), GetParam().sys, 1, p),
              GetParam().expected);
}

// An unchanged default dive parses as accepted, so a refusal can only come from the change made
// here.
Bytes withDive(std::function<void(TarnDive &)> change)
{
    TarnDive dive;
    change(dive);
    return tarnProfileBytes(dive);
}

// The all-0x80 profiles offer an end mark at every position, so only the length checks can refuse
// them: 18 bytes is one short of 14 + 5, and 10 bytes would hold 2 + 5 but not a full header. An
// end length of 0 would put the mark just past the last byte.
INSTANTIATE_TEST_SUITE_P(
    Refusals, TarnProfileRefusal,
    ::testing::Values(
        RefusalCase{"MonthOutOfRange", [] { return withDive([](TarnDive &d) { d.month = 13; }); }, kSys,
                    Parse::Refused},
        RefusalCase{"DayZero", [] { return withDive([](TarnDive &d) { d.day = 0; }); }, kSys, Parse::Refused},
        RefusalCase{"HourOutOfRange", [] { return withDive([](TarnDive &d) { d.hour = 24; }); }, kSys,
                    Parse::Refused},
        RefusalCase{"MinuteOutOfRange", [] { return withDive([](TarnDive &d) { d.minute = 60; }); }, kSys,
                    Parse::Refused},
        RefusalCase{"SeriesNumberZero", [] { return withDive([](TarnDive &d) { d.seriesNumber = 0; }); },
                    kSys, Parse::Refused},
        RefusalCase{"SeriesNumberAbove121",
                    [] { return withDive([](TarnDive &d) { d.seriesNumber = 122; }); }, kSys, Parse::Refused},
        RefusalCase{"EndMarkMissing",
                    [] {
                        Bytes b = withDive([](TarnDive &) {});
                        // Overwrites the end mark, the first of the five end block bytes.
                        b[b.size() - 5] = 0x00;
                        return b;
                    },
                    kSys, Parse::NoEndMark},
        RefusalCase{"ShorterThanHeaderAndEndBlock", [] { return Bytes(18, 0x80); }, kSys, Parse::NoEndMark},
        RefusalCase{"StartLengthBeyondTheProfile", [] { return withDive([](TarnDive &) {}); },
                    TarnSysData{200, 5}, Parse::NoEndMark},
        RefusalCase{"EndLengthZero", [] { return withDive([](TarnDive &) {}); }, TarnSysData{14, 0},
                    Parse::NoEndMark},
        RefusalCase{"EndLengthTooShortForTheEndBlock",
                    [] {
                        Bytes b = withDive([](TarnDive &) {});
                        b.resize(b.size() - 2);
                        // Puts a mark exactly where an end length of 3 looks for it, so the
                        // refusal must come from the block being too short.
                        b[b.size() - 3] = 0x80;
                        return b;
                    },
                    TarnSysData{14, 3}, Parse::NoEndMark},
        RefusalCase{"StartLengthShorterThanTheHeader", [] { return Bytes(10, 0x80); }, TarnSysData{2, 5},
                    Parse::NoEndMark},
        RefusalCase{"GasChangeRightBeforeTheEndMark",
                    [] { return withDive([](TarnDive &d) {
                             // The gas change needs one more byte, and the next one is the end
                             // mark; taking it as the percentage would carry the parser into the
                             // end block.
                             d.samples = {10, 0x87};
                         }); }, kSys,
                    Parse::NoEndMark}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
