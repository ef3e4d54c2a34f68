// Conversions between the run time's date and time serials, calendar dates and clock times.
#include "DateTimeSerial.h"

namespace legacy
{
namespace
{

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from March, which puts a leap day at the end of its year; January and
    // February belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year from 0: 1 March gives 0 and 1 January gives 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days. For 1 January 1970 era is 4, yoe 369 and doe 135080, so
    // 584388 + 135080 - 719468 gives 0.
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, by the same March-based eras. Day 0 gives doe 135080, yoe 369, doy
// 306 and mp 10, which is January, so the year goes up by one to 1970.
CivilDate civilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The three corrections take out the leap days, so that dividing by 365 can't run into the
    // next year near a year's end.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    return CivilDate{static_cast<int>(yoe + era * 400 + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

constexpr int64_t UnixDaySerial = 61730;

} // namespace

std::optional<CivilDate> dateFromSerial(int64_t serial)
{
    if (serial < FirstDateSerial || serial > LastDateSerial)
        return std::nullopt;
    return civilFromDays(serial - UnixDaySerial);
}

// Does no range check: a day past the month's end runs on, so 32 January gives the serial of 1
// February.
int64_t serialFromDate(const CivilDate &date)
{
    return daysFromCivil(date.year, date.month, date.day) + UnixDaySerial;
}

std::optional<ClockTime> timeFromSerial(int64_t serial)
{
    if (serial < 1 || serial > LastTimeSerial)
        return std::nullopt;
    // Serial 1 is midnight, so one is taken off before splitting: 4500001 gives 4500000
    // hundredths, which is 12:30:00.00.
    const int64_t c = serial - 1;
    return ClockTime{static_cast<int>(c / 360000), static_cast<int>((c / 6000) % 60),
                     static_cast<int>((c / 100) % 60), static_cast<int>(c % 100)};
}

int64_t serialFromTime(const ClockTime &time)
{
    return ((time.hours * 60 + time.minutes) * 60 + time.seconds) * int64_t{100} + time.hundredths + 1;
}

int64_t dateSerialFromPacked(const uint8_t bytes[4])
{
    const int day = bytes[0];
    const int month = bytes[1];
    const int year = bytes[2] | (bytes[3] << 8);
    // Only an all-zero date is "no date"; other values go through the calendar arithmetic
    // unchecked.
    if (day == 0 && month == 0 && year == 0)
        return 0;
    return serialFromDate(CivilDate{year, month, day});
}

int64_t timeSerialFromPacked(const uint8_t bytes[4], bool zeroIsMidnight)
{
    if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0)
        return zeroIsMidnight ? 1 : 0;
    // The top bit of the hours byte is dropped. Hours of 24 or more still give a serial, but one
    // that timeFromSerial refuses.
    return serialFromTime(ClockTime{bytes[3] & 0x7F, bytes[2], bytes[1], bytes[0]});
}

void packDateSerial(int64_t serial, uint8_t bytes[4])
{
    auto date = dateFromSerial(serial);
    if (!date) {
        // A serial outside the calendar is stored as "no date", which dateSerialFromPacked reads
        // back as 0.
        bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0;
        return;
    }
    bytes[0] = static_cast<uint8_t>(date->day);
    bytes[1] = static_cast<uint8_t>(date->month);
    // The year is stored low byte first: 1970 is 0x07B2, so B2 and then 07.
    bytes[2] = static_cast<uint8_t>(date->year & 0xFF);
    bytes[3] = static_cast<uint8_t>(date->year >> 8);
}

void packTimeSerial(int64_t serial, uint8_t bytes[4])
{
    // Midnight is stored as zero, as the driver does.
    auto time = timeFromSerial(serial);
    // "No time", midnight and out-of-range serials share the same zero bytes, so serial 1 comes
    // back as 1 only if timeSerialFromPacked is called with zeroIsMidnight.
    if (!time || serial == 1) {
        bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0;
        return;
    }
    bytes[0] = static_cast<uint8_t>(time->hundredths);
    bytes[1] = static_cast<uint8_t>(time->seconds);
    bytes[2] = static_cast<uint8_t>(time->minutes);
    bytes[3] = static_cast<uint8_t>(time->hours);
}

} // namespace legacy
