// Regional settings in force and the class library's conversions that depend on them.
#include "platform/RegionalSettings.h"

#include "platform/ClassLibraryErrors.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <optional>

namespace platform
{

namespace
{

// Holds the regional settings in force and converts numbers, dates and times to and from text by
// them. The settings live in one static optional, filled from the system locale on first use or
// replaced by SetRegional(), and each conversion reads them anew through Regional(). The Try
// functions do the parsing and report bad text by returning false; StrToFloat() and
// StrToDateTime() wrap them and throw instead. Date and time parsing is split between ParseDate()
// and ParseTime(), which TryStrToDateTime() picks from or combines.
std::optional<RegionalSettings> &Current()
{
    static std::optional<RegionalSettings> settings;
    return settings;
}

// Takes the first character that is not a letter, blank or quote, so "d.M.yyyy" gives '.' and
// "h:mm:ss AP" gives ':'. A pattern without one gives the fallback.
QChar FirstSeparatorIn(const QString &pattern, QChar fallback)
{
    for (QChar c : pattern)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    return fallback;
}

} // namespace

RegionalSettings RegionalSettings::FromLocale(const QLocale &locale)
{
    RegionalSettings s;
    QString dec = locale.decimalPoint();
    QString group = locale.groupSeparator();
    // An empty separator keeps the struct's default; of a longer one only the first character fits
    // the QChar field.
    if (!dec.isEmpty())
        s.decimalSeparator = dec.at(0);
    if (!group.isEmpty())
        s.thousandSeparator = group.at(0);
    s.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    s.longTimeFormat = locale.timeFormat(QLocale::LongFormat);
    // The long form of some locales carries a time zone ("t"); the class library's long time has none.
    s.longTimeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*$")));
    s.dateSeparator = FirstSeparatorIn(s.shortDateFormat, QLatin1Char('/'));
    s.timeSeparator = FirstSeparatorIn(s.longTimeFormat, QLatin1Char(':'));
    if (!locale.amText().isEmpty())
        s.amText = locale.amText();
    if (!locale.pmText().isEmpty())
        s.pmText = locale.pmText();
    if (locale.territory() != QLocale::AnyTerritory)
        s.countryCode = QLocale::territoryToCode(locale.territory()).toUpper();
    return s;
}

const RegionalSettings &Regional()
{
    auto &current = Current();
    if (!current)
        current = RegionalSettings::FromLocale(QLocale::system());
    return *current;
}

void SetRegional(const RegionalSettings &settings)
{
    Current() = settings;
}

// The initialiser copies the settings before the body replaces them. Scopes must be left in
// reverse order for the right settings to return.
ScopedRegional::ScopedRegional(const RegionalSettings &settings) : m_previous(Regional())
{
    SetRegional(settings);
}

ScopedRegional::~ScopedRegional()
{
    SetRegional(m_previous);
}

QString FloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Fifteen digits hide binary rounding: 0.1 + 0.2 gives "0.3". The 'g' form turns to an
    // exponent from 1e15 upwards and below 0.0001.
    QString text = QString::number(value, 'g', 15);
    int e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mantissa = text.left(e);
        // Going through an integer drops the plus sign and leading zeros, so "1e+20" becomes
        // "1E20" and "1e-05" becomes "1E-5".
        int exponent = text.mid(e + 1).toInt();
        text = mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    return text.replace(QLatin1Char('.'), Regional().decimalSeparator);
}

bool TryStrToFloat(const QString &text, double &value)
{
    const QChar dec = Regional().decimalSeparator;
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Only the regional separator counts as decimal separator; a point is refused when it is not it.
    QString normalised;
    normalised.reserve(t.size());
    int separators = 0;
    for (QChar c : t) {
        if (c == dec) {
            ++separators;
            normalised += QLatin1Char('.');
        } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            // A comma that is not the decimal separator is refused as well, so grouped digits such
            // as "1,234.5" fail where the separator is a point.
            return false;
        } else {
            normalised += c;
        }
    }
    if (separators > 1)
        return false;
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(normalised).hasMatch())
        return false;
    bool ok = false;
    double v = normalised.toDouble(&ok);
    // Well-formed text can still overflow, as "1e999" does. The caller's value is written only
    // after this check, so a failure leaves it unchanged.
    if (!ok)
        return false;
    value = v;
    return true;
}

double StrToFloat(const QString &text)
{
    double value = 0;
    if (!TryStrToFloat(text, value))
        throw EConvertError(
            QCoreApplication::translate("RegionalSettings", "'%1' is not a valid floating point value")
                .arg(text));
    return value;
}

QString DateTimeToStr(TDateTime value)
{
    const RegionalSettings &r = Regional();
    // The C locale fills in the patterns because its AM and PM texts are known, which lets the
    // replacement below find them and put in the regional ones.
    QLocale c = QLocale::c();
    QString date = c.toString(value.Date(), r.shortDateFormat);
    QTime time = value.Time();
    if (time.msecsSinceStartOfDay() == 0)
        return date;
    QString timeText = c.toString(time, r.longTimeFormat);
    timeText.replace(c.amText(), r.amText).replace(c.pmText(), r.pmText);
    return date + QLatin1Char(' ') + timeText;
}

namespace
{

// Order of day, month and year in the short date pattern, as 'd', 'M', 'y'.
QString DateOrder(const QString &pattern)
{
    // Repeated letters count once, so "dd.MM.yyyy" gives "dMy". A pattern lacking one of the three
    // falls back to month, day, year.
    QString order;
    for (QChar c : pattern) {
        QChar k = c == QLatin1Char('d')   ? QLatin1Char('d')
                  : c == QLatin1Char('M') ? QLatin1Char('M')
                  : c == QLatin1Char('y') ? QLatin1Char('y')
                                          : QChar();
        if (!k.isNull() && !order.contains(k))
            order += k;
    }
    return order.size() == 3 ? order : QStringLiteral("Mdy");
}

bool ParseTime(QString text, TDateTime &result)
{
    const RegionalSettings &r = Regional();
    text = text.trimmed();
    // -1 means no marker was found and the hour is taken as written; 0 is AM and 1 is PM.
    int pm = -1;
    // The regional texts are tried before the fixed English ones, and the first match is cut off
    // so that only the numbers remain.
    for (const QString &marker : {r.amText, r.pmText, QStringLiteral("AM"), QStringLiteral("PM")}) {
        if (!marker.isEmpty() && text.endsWith(marker, Qt::CaseInsensitive)) {
            pm = marker.compare(r.pmText, Qt::CaseInsensitive) == 0 ||
                         marker.compare(QStringLiteral("PM"), Qt::CaseInsensitive) == 0
                     ? 1
                     : 0;
            text.chop(marker.size());
            text = text.trimmed();
            break;
        }
    }
    // Both characters go into one regex character class, so the regional separator is escaped in
    // case it has a meaning there.
    QString sepClass = QRegularExpression::escape(QString(r.timeSeparator)) + QStringLiteral(":");
    QStringList parts = text.split(QRegularExpression(QStringLiteral("[%1]").arg(sepClass)));
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    // Parts left out stay zero, so "7" is read as 7:00:00.
    int values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        QString p = parts[i].trimmed();
        if (p.isEmpty() || p.size() > 4)
            return false;
        values[i] = p.toInt(&ok);
        if (!ok || values[i] < 0)
            return false;
    }
    int hour = values[0];
    if (pm >= 0) {
        if (hour < 1 || hour > 12)
            return false;
        // The remainder turns 12 into 0 before the PM half is added: 12 AM is 0, 12 PM is 12 and 3
        // PM is 15.
        hour = hour % 12 + (pm == 1 ? 12 : 0);
    }
    return TDateTime::TryEncodeTime(hour, values[1], values[2], 0, result);
}

bool ParseDate(const QString &text, TDateTime &result)
{
    const RegionalSettings &r = Regional();
    QStringList parts = text.split(r.dateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    QString order = DateOrder(r.shortDateFormat);
    int day = 0, month = 0, year = QDate::currentDate().year();
    int index = 0;
    for (QChar k : order) {
        // With two parts the year is skipped without advancing index, so day and month still match
        // their parts wherever the year stands in the order. "3/4" under "M/d/yyyy" is March 4 of
        // the current year.
        if (k == QLatin1Char('y') && parts.size() == 2)
            continue;
        bool ok = false;
        int v = parts[index++].trimmed().toInt(&ok);
        if (!ok)
            return false;
        // A year below 100 is given a century: 49 becomes 2049 and 50 becomes 1950.
        if (k == QLatin1Char('d'))
            day = v;
        else if (k == QLatin1Char('M'))
            month = v;
        else
            year = v < 100 ? (v < 50 ? 2000 + v : 1900 + v) : v;
    }
    return TDateTime::TryEncodeDate(year, month, day, result);
}

} // namespace

bool TryStrToDateTime(const QString &text, TDateTime &value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const RegionalSettings &r = Regional();
    // The date separator is what marks a date. When it equals the time separator it tells nothing,
    // and the text is read as a time.
    bool hasDate = t.contains(r.dateSeparator) && r.dateSeparator != r.timeSeparator;
    if (!hasDate)
        return ParseTime(t, value);
    int blank = t.indexOf(QLatin1Char(' '));
    // Both halves are parsed into locals, so value is set only when the date and the time are both
    // good.
    TDateTime date, time;
    if (blank < 0)
        return ParseDate(t, value);
    if (!ParseDate(t.left(blank), date) || !ParseTime(t.mid(blank + 1), time))
        return false;
    // In a negative TDateTime the fraction still counts forward from midnight, so the time is
    // subtracted: day -2 at 6:00 is -2.25, not -1.75.
    value = TDateTime(date < 0 ? date - time : date + time);
    return true;
}

TDateTime StrToDateTime(const QString &text)
{
    TDateTime value;
    if (!TryStrToDateTime(text, value))
        throw EConvertError(
            QCoreApplication::translate("RegionalSettings", "'%1' is not a valid date and time").arg(text));
    return value;
}

} // namespace platform
