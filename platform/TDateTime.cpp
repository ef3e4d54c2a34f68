// Day-number arithmetic of the class library's date-time type over QDate's proleptic Gregorian calendar.
#include "platform/TDateTime.h"

#include "platform/ClassLibraryErrors.h"

#include <QCoreApplication>

#include <cmath>

namespace
{
// Day 0 of the count, shared by both directions of conversion, so day numbers already stored
// depend on it. 1 January 1900 is day 2.
const QDate kEpoch(1899, 12, 30);
}

bool TDateTime::TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    // The year limits are narrower than what QDate accepts. On failure result keeps its old value.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    result = TDateTime(static_cast<double>(kEpoch.daysTo(QDate(year, month, day))));
    return true;
}

bool TDateTime::TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result)
{
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || msec < 0 ||
        msec >= 1000)
        return false;
    // The double factors keep the division from truncating to zero: 06:00 is 21600000 / 86400000 =
    // 0.25.
    result = TDateTime((hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / MSecsPerDay);
    return true;
}

TDateTime TDateTime::EncodeDate(int year, int month, int day)
{
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QCoreApplication::translate("TDateTime", "Invalid argument to date encode"));
    return result;
}

TDateTime TDateTime::EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime result;
    if (!TryEncodeTime(hour, minute, second, msec, result))
        throw EConvertError(QCoreApplication::translate("TDateTime", "Invalid argument to time encode"));
    return result;
}

void TDateTime::Split(qint64 &days, qint64 &msecOfDay) const
{
    // Truncating toward zero, not flooring, keeps the time of day positive below the epoch: -1.25
    // gives day -1 and 21600000 ms, where flooring would give day -2 and 18:00.
    double whole = std::trunc(m_days);
    days = static_cast<qint64>(whole);
    msecOfDay = std::llround(std::fabs(m_days - whole) * MSecsPerDay);
    // Rounding can reach a full day, which is no valid time: 1.999999999 rounds to 86400000 ms and
    // becomes day 2 at 0 ms.
    if (msecOfDay >= MSecsPerDay) {
        msecOfDay -= MSecsPerDay;
        days += m_days < 0 ? -1 : 1;
    }
}

void TDateTime::DecodeDate(int &year, int &month, int &day) const
{
    QDate d = Date();
    year = d.year();
    month = d.month();
    day = d.day();
}

void TDateTime::DecodeTime(int &hour, int &minute, int &second, int &msec) const
{
    qint64 days = 0, ms = 0;
    Split(days, ms);
    hour = static_cast<int>(ms / 3600000);
    // 45296789 ms is 754 whole minutes, and the remainder by 60 drops the 12 hours, leaving 34.
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

QDate TDateTime::Date() const
{
    qint64 days = 0, ms = 0;
    Split(days, ms);
    return kEpoch.addDays(days);
}

QTime TDateTime::Time() const
{
    qint64 days = 0, ms = 0;
    Split(days, ms);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

TDateTime TDateTime::Now()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

TDateTime TDateTime::FromQDate(const QDate &date)
{
    // An invalid date gives 0, the same as the epoch itself, because daysTo returns 0 for it.
    return TDateTime(static_cast<double>(kEpoch.daysTo(date)));
}

TDateTime TDateTime::FromQTime(const QTime &time)
{
    return TDateTime(static_cast<double>(time.msecsSinceStartOfDay()) / MSecsPerDay);
}

TDateTime TDateTime::FromQDateTime(const QDateTime &value)
{
    // 29 December 1899 06:00 has days -1 and frac 0.25, giving -1.25. A plain sum of -0.75 would
    // be read back by Split as 30 December 18:00.
    double days = FromQDate(value.date());
    double frac = FromQTime(value.time());
    // Before the epoch the fraction still counts forward from midnight of that day.
    return TDateTime(days < 0 ? days - frac : days + frac);
}

QDateTime TDateTime::ToQDateTime() const
{
    // Date and Time both go through Split, so a time rounded up to midnight comes with the next
    // day's date.
    return QDateTime(Date(), Time());
}
