// The user's regional settings (separators, date and time forms), read once from QLocale at start and
// replaceable in tests, with the class library's conversions that follow them. Printf-style formats do not
// use these: LC_NUMERIC stays "C", so a printf format always writes a point. The settings in force belong
// to the main thread: they are set at start (or by a test's ScopedRegional) and read there.
#pragma once

#include "platform/TDateTime.h"

#include <QChar>
#include <QLocale>
#include <QString>

namespace platform
{

struct RegionalSettings {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    // Qt date and time patterns ("M/d/yyyy", "h:mm:ss AP").
    QString shortDateFormat = QStringLiteral("M/d/yyyy");
    QString longTimeFormat = QStringLiteral("h:mm:ss AP");
    QString amText = QStringLiteral("AM");
    QString pmText = QStringLiteral("PM");
    // The user locale's two-letter ISO 3166 country code in capitals ("FI"); empty when it names none.
    QString countryCode;

    static RegionalSettings FromLocale(const QLocale &locale);
};

// The settings in force: read from the system locale on first use unless set before.
const RegionalSettings &Regional();
void SetRegional(const RegionalSettings &settings);

// Puts settings in force for its lifetime (tests), then restores the previous ones.
class ScopedRegional
{
public:
    explicit ScopedRegional(const RegionalSettings &settings);
    ~ScopedRegional();
    ScopedRegional(const ScopedRegional &) = delete;
    ScopedRegional &operator=(const ScopedRegional &) = delete;

private:
    RegionalSettings m_previous;
};

// The class library's float text: general format, up to 15 significant digits, no trailing zeros, the
// regional decimal separator, exponents as "1E20" and "1E-5".
QString FloatToStr(double value);
// Reads blanks, sign, digits, at most one regional decimal separator and an optional exponent.
bool TryStrToFloat(const QString &text, double &value);
double StrToFloat(const QString &text); // EConvertError "'x' is not a valid floating point value"

// Short date and long time; the time is left out at midnight exactly.
QString DateTimeToStr(TDateTime value);
// A date in the order of the short date form, a time, or a date followed by a time; the time takes the
// regional separator (or ':'), up to three parts and an optional AM/PM text. EConvertError on a bad text.
TDateTime StrToDateTime(const QString &text);
bool TryStrToDateTime(const QString &text, TDateTime &value);

} // namespace platform
