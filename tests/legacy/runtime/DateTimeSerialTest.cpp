// The run time's date and time serials and the packed DATE and TIME fields.
#include "DateTimeSerial.h"

#include <gtest/gtest.h>

using namespace legacy;

namespace
{

// Day 0 is 28 December 1800, which makes 1 January 1801 day 4. Every pair is converted both ways.
// The end of 1900 checks that 1900 is not a leap year: 100 years with 24 leap days are 36,524
// days, and 4 + 36,524 - 1 = 36,527.
TEST(DateSerial, CountsDaysFromTheTwentyEighthOfDecember1800)
{
    struct Case {
        int64_t serial;
        CivilDate date;
    };
    for (const Case &c : {Case{4, {1801, 1, 1}}, Case{61730, {1970, 1, 1}}, Case{72687, {2000, 1, 1}},
                          Case{73967, {2003, 7, 4}}, Case{73075, {2001, 1, 23}},
                          Case{2994626, {9999, 12, 31}}, Case{36527, {1900, 12, 31}}}) {
        auto date = dateFromSerial(c.serial);
        ASSERT_TRUE(date) << c.serial;
        EXPECT_EQ(date->year, c.date.year) << c.serial;
        EXPECT_EQ(date->month, c.date.month) << c.serial;
        EXPECT_EQ(date->day, c.date.day) << c.serial;
        EXPECT_EQ(serialFromDate(c.date), c.serial);
    }
    EXPECT_EQ(61730 % 7, 4) << "1 January 1970 was a Thursday; serial mod 7 gives the weekday";
}

// Valid serials run from 4 to 2994626; the values just outside both ends are refused, as are 0 and
// negative ones.
TEST(DateSerial, HasNoDateOutsideTheCalendarOfTheRunTime)
{
    for (int64_t serial : {int64_t{0}, int64_t{3}, int64_t{-1}, int64_t{2994627}})
        EXPECT_FALSE(dateFromSerial(serial)) << serial;
}

// For 11:07:13.42 the sum is 3,960,000 + 42,000 + 1,300 + 42 = 4,003,342, plus one. The extra one
// keeps 0 free for "no time", so a day runs from 1 to 8640000.
TEST(TimeSerial, CountsHundredthsAfterMidnightPlusOne)
{
    struct Case {
        int64_t serial;
        ClockTime time;
    };
    for (const Case &c :
         {Case{1, {0, 0, 0, 0}}, Case{4003343, {11, 7, 13, 42}}, Case{5220001, {14, 30, 0, 0}},
          Case{8640000, {23, 59, 59, 99}}, Case{2299501, {6, 23, 15, 0}}}) {
        auto time = timeFromSerial(c.serial);
        ASSERT_TRUE(time) << c.serial;
        EXPECT_EQ(time->hours, c.time.hours) << c.serial;
        EXPECT_EQ(time->minutes, c.time.minutes) << c.serial;
        EXPECT_EQ(time->seconds, c.time.seconds) << c.serial;
        EXPECT_EQ(time->hundredths, c.time.hundredths) << c.serial;
        EXPECT_EQ(serialFromTime(c.time), c.serial);
    }
    EXPECT_FALSE(timeFromSerial(0)) << "0 is no time";
    EXPECT_FALSE(timeFromSerial(8640001));
}

TEST(PackedDateTime, ConvertToSerialsAndBack)
{
    // Day, month, then the year with its low byte first: 0x07E0 is 2016.
    const uint8_t date[4] = {9, 2, 0xE0, 0x07}; // 9 February 2016
    EXPECT_EQ(dateSerialFromPacked(date), serialFromDate({2016, 2, 9}));
    const uint8_t noDate[4] = {0, 0, 0, 0};
    EXPECT_EQ(dateSerialFromPacked(noDate), 0);

    // The smallest unit comes first: hundredths, seconds, minutes, hours.
    const uint8_t time[4] = {42, 13, 7, 11};
    EXPECT_EQ(timeSerialFromPacked(time, false), 4003343);
    uint8_t packed[4];
    packTimeSerial(4003343, packed);
    EXPECT_EQ(std::vector<uint8_t>(packed, packed + 4), std::vector<uint8_t>(time, time + 4));
    packDateSerial(73967, packed);
    EXPECT_EQ(dateSerialFromPacked(packed), 73967);
}

// Four zero bytes can mean midnight or no time, and the caller's flag decides: serial 1 when
// midnight is asked for, otherwise 0. A midnight that is packed and read back without the flag is
// therefore lost.
TEST(PackedDateTime, ZeroTimeIsNoTimeUnlessMidnightIsAsked)
{
    const uint8_t zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(timeSerialFromPacked(zero, false), 0);
    EXPECT_EQ(timeSerialFromPacked(zero, true), 1);
    // Filled with ones so that the zeros read back must have been written by packTimeSerial.
    uint8_t packed[4] = {1, 1, 1, 1};
    packTimeSerial(1, packed);
    EXPECT_EQ(timeSerialFromPacked(packed, false), 0) << "midnight is stored as zero, as the driver does";
}

} // namespace
