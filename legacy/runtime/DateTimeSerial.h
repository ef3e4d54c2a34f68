// The run time's date and time serials. A standard date counts days since 28 December 1800 (day 4 is
// 1 January 1801, 61730 is 1 January 1970); a standard time counts hundredths of a second after midnight
// plus one (0 means "no time"). The previous logbook version stores dive dates and times this way.
#pragma once

#include <cstdint>
#include <optional>

namespace legacy
{

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct ClockTime {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

constexpr int64_t FirstDateSerial = 4;      // 1 January 1801
constexpr int64_t LastDateSerial = 2994626; // 31 December 9999
constexpr int64_t LastTimeSerial = 8640000; // 23:59:59.99

// nullopt outside 1 January 1801 .. 31 December 9999.
std::optional<CivilDate> dateFromSerial(int64_t serial);
int64_t serialFromDate(const CivilDate &date);

// nullopt for 0 ("no time") and anything past 23:59:59.99.
std::optional<ClockTime> timeFromSerial(int64_t serial);
int64_t serialFromTime(const ClockTime &time);

// TopSpeed's packed DATE (day, month, year LE) and TIME (hundredths, seconds, minutes, hours) fields,
// as serials. A packed date of zero is "no date" (0). A packed time of zero is ambiguous in the run time:
// "no time" (0) by default, midnight (1) when asked.
int64_t dateSerialFromPacked(const uint8_t bytes[4]);
int64_t timeSerialFromPacked(const uint8_t bytes[4], bool zeroIsMidnight);
void packDateSerial(int64_t serial, uint8_t bytes[4]);
void packTimeSerial(int64_t serial, uint8_t bytes[4]);

} // namespace legacy
