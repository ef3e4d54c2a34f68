// The program's own date-time and duration texts.
#include "datastore/ZyloDateTime.h"

#include "datastore/helpers/ZyloMath.h"
#include "platform/ClassLibraryErrors.h"

#include <cmath>

namespace
{

// In a TDateTime before day 0 the fraction still counts the time of day forwards: day -1 at 06:00
// is -1.25, not -0.75. The time is therefore subtracted from a negative date.
TDateTime Combine(TDateTime date, TDateTime time)
{
    return TDateTime(date < 0 ? date - time : date + time);
}

// The one digit after the seconds' comma in milliseconds; more digits make an invalid time (1000 ms),
// rather than a product that overflows or, cut to a word, passes for a time it is not.
int TenthsToMs(int tenths)
{
    return tenths >= 0 && tenths <= 9 ? tenths * 100 : 1000;
}

bool InCalendar(TDateTime value)
{
    return std::isfinite(value.Val()) && std::fabs(value.Val()) < 2958466.0;
}

} // namespace

TDateTime StrFiToDateTime(const QString &text, bool *ok)
{
    int day = 1, month = 1, year = 2004, hour = 0, minute = 0, second = 0, msec = 0;
    QString t = text;
    int colon = t.indexOf(QLatin1Char(':'));
    int dot = t.indexOf(QLatin1Char('.'));
    // The separator that comes first decides the order: in "14:05:30 24.12.2004" the colon is at 2
    // and the dot at 11, so the time leads. A text that lacks either one is read date first.
    const bool timeFirst = colon >= 0 && dot >= 0 && colon < dot;
    int tenths = 0;
    if (timeFirst) {
        ReadIntToken(hour, t);
        ReadIntToken(minute, t);
        // Seconds are optional here; a space still left in the text shows that another time token
        // stands before the date. Without this test the day would be read as the seconds.
        if (t.contains(QLatin1Char(' ')) && ReadIntToken(second, t)) {
            if (t.contains(QLatin1Char(' ')) && ReadIntToken(tenths, t))
                msec = TenthsToMs(tenths);
        }
        ReadIntToken(day, t);
        ReadIntToken(month, t);
        ReadIntToken(year, t);
    } else {
        ReadIntToken(day, t);
        ReadIntToken(month, t);
        ReadIntToken(year, t);
        ReadIntToken(hour, t);
        ReadIntToken(minute, t);
        if (ReadIntToken(second, t) && ReadIntToken(tenths, t))
            msec = TenthsToMs(tenths);
    }
    auto word = [](int v) { return static_cast<int>(static_cast<quint16>(v)); };
    TDateTime date, time;
    const bool valid = TDateTime::TryEncodeDate(word(year), word(month), word(day), date) &&
                       TDateTime::TryEncodeTime(word(hour), word(minute), word(second), word(msec), time);
    if (ok != nullptr)
        *ok = valid;
    return valid ? Combine(date, time) : TDateTime();
}

TDateTime StrFiToTime(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    int hourToken = 0, minuteToken = 0, seconds = 0, tenths = 0;
    ReadIntToken(hourToken, t);
    ReadIntToken(minuteToken, t);
    ReadIntToken(seconds, t);
    ReadIntToken(tenths, t);
    // The carries run in 64 bits, so that tokens near the int limit cannot overflow.
    qint64 hours = hourToken, minutes = minuteToken;
    // Seconds carry before minutes, as their carry can fill the hour: 1:59:75 becomes 60 minutes
    // and 15 seconds, then 2:00:15.
    if (seconds >= 60) {
        minutes += seconds / 60;
        seconds %= 60;
    }
    if (minutes >= 60) {
        hours += minutes / 60;
        minutes %= 60;
    }
    TDateTime time;
    const bool valid =
        TDateTime::TryEncodeTime(0, static_cast<int>(minutes), seconds, TenthsToMs(tenths), time);
    if (ok != nullptr)
        *ok = valid;
    // The hours bypass TryEncodeTime, which takes only a time of day, and are added as 24ths of a
    // day: 30:00 gives 1.25.
    return valid ? TDateTime(static_cast<double>(hours) / 24.0 + time.Val()) : TDateTime();
}

QString SecToTimeStr(double seconds, bool withTenths, bool withSeconds)
{
    // Written as a negated range so that NaN, which fails both comparisons, also ends here. The
    // limit of 500000 hours keeps the casts to int below in range.
    if (!(seconds <= 1800000000.0 && seconds >= -1800000000.0))
        return QStringLiteral("00:00");
    const double a = std::fabs(seconds);
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    if (withTenths) {
        // Rounding to whole tenths before the split lets a carry run through the fields: 59.96
        // becomes 600 tenths and prints 00:01:00,0.
        qint64 t = static_cast<qint64>(std::floor(a * 10.0 + 0.5));
        return sign + QString::asprintf("%02d:%02d:%02d,%1d", static_cast<int>(t / 36000),
                                        static_cast<int>(t / 600 % 60), static_cast<int>(t / 10 % 60),
                                        static_cast<int>(t % 10));
    }
    // Without tenths the seconds are cut, not rounded, unless the fraction exceeds 0.99: 59.9
    // stays 59, while 59.995 counts as 60.
    qint64 whole = static_cast<qint64>(a);
    if (a - static_cast<double>(whole) > 0.99)
        ++whole;
    const int h = static_cast<int>(whole / 3600), m = static_cast<int>(whole / 60 % 60),
              s = static_cast<int>(whole % 60);
    return sign + (withSeconds ? QString::asprintf("%02d:%02d:%02d", h, m, s)
                               : QString::asprintf("%02d:%02d", h, m));
}

TDateTime SecToTime(double seconds)
{
    return TDateTime(seconds / 86400.0);
}

double TimeToSec(TDateTime value)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    value.DecodeTime(hour, minute, second, msec);
    // Whole days come from the value and the rest from the decoded fields: 1.25 gives 86400 + 6 *
    // 3600 = 108000.
    return std::trunc(value.Val()) * 86400.0 + hour * 3600.0 + minute * 60.0 + second + msec * 0.001;
}

QString DateTimeToStrDateTime(TDateTime value)
{
    if (!InCalendar(value))
        return QString();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    value.DecodeDate(y, mo, d);
    value.DecodeTime(h, mi, s, ms);
    QString text = QString::asprintf("%02d.%02d.%04d %02d:%02d.%02d", d, mo, y, h, mi, s);
    if (ms != 0)
        text += QString::asprintf(",%d", ms / 100);
    return text;
}

QString AccesDateTime(TDateTime value)
{
    // DateTimeToStrDateTime answers an empty text for such a value; here that would leave the SQL
    // text without its date, so it throws.
    if (!InCalendar(value))
        throw EConvertError(QStringLiteral("Invalid date-time value %1").arg(value.Val()));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    value.DecodeDate(y, mo, d);
    value.DecodeTime(h, mi, s, ms);
    return QString::asprintf("#%02d/%02d/%04d %02d.%02d.%02d#", mo, d, y, h, mi, s);
}
