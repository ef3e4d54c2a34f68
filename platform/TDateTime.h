// The class library's date-time value: days since 30 December 1899 at midnight as a double, the fraction
// the time of day. The database stores these day numbers as REAL, and the program's arithmetic on dates
// and durations (differences, adding seconds / 86400) relies on the plain double underneath.
#pragma once

#include <QDateTime>
#include <QMetaType>

class TDateTime
{
public:
    constexpr TDateTime() = default;
    constexpr TDateTime(double days) : m_days(days) {}
    constexpr operator double() const { return m_days; }
    constexpr double Val() const { return m_days; }

    static constexpr int MSecsPerDay = 86400000;

    // Throw EConvertError "Invalid argument to date encode" / "... time encode" like the class library.
    static TDateTime EncodeDate(int year, int month, int day);
    static TDateTime EncodeTime(int hour, int minute, int second, int msec);
    static bool TryEncodeDate(int year, int month, int day, TDateTime &result);
    static bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result);

    // A negative value still has its time of day as the positive fraction (-1.25 is 29 Dec 1899 06:00).
    void DecodeDate(int &year, int &month, int &day) const;
    void DecodeTime(int &hour, int &minute, int &second, int &msec) const;
    QDate Date() const;
    QTime Time() const;

    static TDateTime Now();
    static TDateTime FromQDateTime(const QDateTime &value);
    static TDateTime FromQDate(const QDate &date);
    static TDateTime FromQTime(const QTime &time);
    QDateTime ToQDateTime() const;

private:
    // Whole days and milliseconds of the day after rounding to the millisecond; the carry of a time that
    // rounds up to midnight goes into the day.
    void Split(qint64 &days, qint64 &msecOfDay) const;

    double m_days = 0.0;
};

Q_DECLARE_METATYPE(TDateTime)
