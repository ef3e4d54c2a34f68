// Unit conversions for display and entry, and the field-text handlers built on them.
#include "datastore/MQZDataConverter.h"

#include "datastore/ZyloDateTime.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/ClassLibraryErrors.h"
#include "platform/RegionalSettings.h"

#include <QRegularExpression>

namespace
{

using Ext = long double;

// The factors are long double so that a conversion is multiplied out in the widest type the
// compiler has and narrowed to double once, at the end.
constexpr Ext kMetresToFeet = UnitFactors::FeetPerMetreLong;
constexpr Ext kFeetToMetres = UnitFactors::MetresPerFootLong;
constexpr Ext kMetresToKm = 0.001L;
constexpr Ext kMetresToMiles = 0.0006213711922373339L;
constexpr Ext kMsToKmh = 3.6L;
constexpr Ext kKmhToMs = 0.2777777777777778L;
constexpr Ext kMsToMph = 2.236996340273987L;
constexpr Ext kHPaToInHg = 0.02953093069681184L;
constexpr Ext kInHgToHPa = 33.8628L;
constexpr Ext kHPaToBar = 0.001L;
constexpr Ext kBarToHPa = 1000.0L;
constexpr Ext kHPaToPsi = UnitFactors::PsiPerMillibarLong;
constexpr Ext kPsiToHPa = UnitFactors::MillibarPerPsiLong;
constexpr Ext kLitresToCuFt = UnitFactors::CubicFeetPerLitreLong;
constexpr Ext kCuFtToLitres = UnitFactors::LitresPerCubicFootLong;
constexpr Ext kKgToLbs = UnitFactors::PoundsPerKilogramLong;
constexpr Ext kLbsToKg = UnitFactors::KilogramsPerPoundLong;
// Multiplies a Fahrenheit reading after its offset at zero Celsius has been subtracted: 68 - 32 =
// 36, and 36 * 5/9 = 20.
constexpr Ext kFahrenheitFactor = UnitFactors::CelsiusPerFahrenheitLong;

QString Unit(int id)
{
    return FixString(id);
}

// The format must hold exactly one floating-point conversion. The cast is needed because "%lf"
// takes a double, and a long double passed through the variable arguments would be undefined
// behaviour.
QString Fmt(const char *format, Ext value)
{
    return QString::asprintf(format, static_cast<double>(value));
}

// The field's number: as an integer for integer fields, else as a float; null reads as 0.
double Number(const TField *field)
{
    return IsIntegerType(field->DataType()) ? field->AsInteger() : field->AsFloat();
}

// A field that is not of an integer type reads as 0 here instead of being rounded, so callers then
// take their branch for 0.
int IntegerOf(const TField *field)
{
    return IsIntegerType(field->DataType()) ? field->AsInteger() : 0;
}

// The leading number of a text as the C library's "%lf" scan reads it: blanks skipped, a point.
double LeadingNumber(const QString &text)
{
    // Anchored at the start and open at the end, so a unit after the number is ignored: "30 ft"
    // gives 30. A comma ends the number, so "12,5" gives 12, and a text without a leading number
    // gives 0.
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

} // namespace

// The unit codes are 0 metres, 1 feet, 2 kilometres and 3 miles; any other gives an empty text.
// 1500 m reads "1500 m", "1.50 km" or "0.93 mi". The suffixes are fixed here and do not go through
// Unit.
QString MQZDataConverter::DistanceToStr(double metres) const
{
    switch (DistanceUnit) {
    case 0:
        return Fmt("%.0lf m", metres);
    case 1:
        return Fmt("%.0lf ft", metres * kMetresToFeet);
    case 2:
        return Fmt("%.2lf km", metres * kMetresToKm);
    case 3:
        return Fmt("%.2lf mi", metres * kMetresToMiles);
    default:
        return QString();
    }
}

QString MQZDataConverter::DepthToStr(double metres) const
{
    switch (DepthUnit) {
    case 0:
        // The value is rounded by RoundToDecimals before it is formatted, so that function decides
        // the halves and printf merely prints the digits that are left.
        return Fmt("%.1lf ", RoundToDecimals(1, metres)) + Unit(12332);
    case 1:
        return Fmt("%.0lf ", RoundToDecimals(0, static_cast<double>(metres * kMetresToFeet))) + Unit(12333);
    default:
        return QString();
    }
}

QString MQZDataConverter::SpeedToStr(double metresPerSecond) const
{
    switch (SpeedUnit) {
    case 0:
        return Fmt("%.1lf ", metresPerSecond * kMsToKmh) + Unit(12340);
    case 1:
        // Goes to km/h, back to m/s and then to mph; the first two factors cancel out, so 10 m/s
        // becomes 36, then 10 again, then "22.4 ".
        return Fmt("%.1lf ", metresPerSecond * kMsToKmh * kKmhToMs * kMsToMph) + Unit(12341);
    default:
        // Any unit other than 0 and 1 is shown in m/s, so unlike depth or temperature a speed has
        // no unit code that gives an empty text.
        return Fmt("%.1lf ", metresPerSecond) + Unit(12342);
    }
}

QString MQZDataConverter::TemperatureToStr(double celsius) const
{
    switch (TemperatureUnit) {
    case 0:
        return Fmt("%.0lf ", celsius) + Unit(12343);
    case 1:
        // The scale comes before the offset: 20 degrees Celsius give 20 * 1.8 + 32 = 68.
        return Fmt("%.0lf ",
                   celsius * UnitFactors::FahrenheitPerCelsiusLong + UnitFactors::FahrenheitAtZeroCelsius) +
               Unit(12344);
    default:
        return QString();
    }
}

QString MQZDataConverter::WeightToStr(double kilograms) const
{
    if (WeightUnit == 1)
        return Fmt("%.0lf ", kilograms * kKgToLbs) + Unit(12335);
    return Fmt("%.0lf ", kilograms) + Unit(12334);
}

// The selector (1 or 2 decimals, anything else none) counts for bar and psi; hPa and inHg are
// printed as whole numbers whatever it is. 200500 hPa in bar with selector 1 gives "200.5 " and
// the unit.
QString MQZDataConverter::PressureToStr(double hectopascals, int decimalsSelector) const
{
    const char *format = decimalsSelector == 1 ? "%.1f " : decimalsSelector == 2 ? "%.2f " : "%.0f ";
    switch (PressureUnit) {
    case 0:
        return Fmt("%.0lf ", hectopascals) + Unit(12336);
    case 1:
        return Fmt("%.0lf ", hectopascals * kHPaToInHg) + Unit(12337);
    case 2:
        return Fmt(format, hectopascals * kHPaToBar) + Unit(12338);
    case 3:
        return Fmt(format, hectopascals * kHPaToPsi) + Unit(12339);
    default:
        return QString();
    }
}

// The way back from DepthToStr's units. An unknown unit gives 0, not the value unconverted, so a
// caller that stores the result has to check the unit first.
double MQZDataConverter::DepthToMeters(double depth) const
{
    return DepthUnit == 0 ? depth : DepthUnit == 1 ? static_cast<double>(depth * kFeetToMetres) : 0.0;
}

double MQZDataConverter::TemperatureToCelsius(double temperature) const
{
    if (TemperatureUnit == 0)
        return temperature;
    if (TemperatureUnit == 1)
        return static_cast<double>((temperature - UnitFactors::FahrenheitAtZeroCelsius) * kFahrenheitFactor);
    return 0.0;
}

double MQZDataConverter::PressureToHPa(double pressure) const
{
    switch (PressureUnit) {
    case 0:
        return pressure;
    case 1:
        return static_cast<double>(pressure * kInHgToHPa);
    case 2:
        return static_cast<double>(pressure * kBarToHPa);
    case 3:
        return static_cast<double>(pressure * kPsiToHPa);
    default:
        return 0.0;
    }
}

// There is no volume unit of its own: the pressure unit decides. With bar (2) the volume is taken
// as litres already, with every other pressure unit as cubic feet.
double MQZDataConverter::VolumeToLiters(double volume) const
{
    return PressureUnit == 2 ? volume : static_cast<double>(volume * kCuFtToLitres);
}

QString MQZDataConverter::GasTypeToStr(int gasMode) const
{
    // The four mode texts have consecutive numbers, 12324 to 12327, so mode 2 takes text 12326.
    // StrToGasType counts on the same run; renumbering one of the texts breaks both directions.
    return gasMode >= 0 && gasMode <= 3 ? Unit(12324 + gasMode) : QStringLiteral("0");
}

// Finds the mode by comparing with the texts that GasTypeToStr shows. The match is exact,
// including case and blanks, and -1 tells the caller that no mode fits.
int MQZDataConverter::StrToGasType(const QString &text) const
{
    for (int mode = 0; mode <= 3; ++mode)
        if (text == Unit(12324 + mode))
            return mode;
    return -1;
}

// FloatToStr writes the regional decimal separator; a comma is turned into a point so that "12,5"
// becomes "12.5" whatever the settings.
QString MQZDataConverter::FloatToStrDot(double value)
{
    QString text = platform::FloatToStr(value);
    int comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    return text;
}

// Reads fixed positions: eight date digits, one character that is skipped unchecked, then hours
// and minutes. "20240315T1430" is 15 March 2024, 14:30; seconds are set to 0 and anything after
// the minutes is ignored.
TDateTime MQZDataConverter::CompactStrToDateTime(const QString &text)
{
    auto part = [&](int from, int length) {
        bool ok = false;
        QString digits = text.mid(from, length);
        int value = digits.toInt(&ok);
        // mid returns fewer characters when the text ends early, so the length is checked as well
        // as the conversion; otherwise a text cut off after "143" would pass as minute 3.
        if (!ok || digits.size() != length)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
        return value;
    };
    int year = part(0, 4), month = part(4, 2), day = part(6, 2), hour = part(9, 2), minute = part(11, 2);
    return TDateTime(TDateTime::EncodeDate(year, month, day) + TDateTime::EncodeTime(hour, minute, 0, 0));
}

// ------------------------------------------------------------------------------------------- handlers

void MQZDataConverter::DistanceGetText(TField *sender, QString &text, bool)
{
    text = DistanceToStr(Number(sender));
}

void MQZDataConverter::SpeedGetText(TField *sender, QString &text, bool)
{
    double v = Number(sender);
    // Zero is shown as an empty text, and since Number reads null as 0, an empty field looks the
    // same as a stored zero.
    text = v == 0 ? QString() : SpeedToStr(v);
}

void MQZDataConverter::DepthGetText(TField *sender, QString &text, bool)
{
    text = DepthToStr(Number(sender));
}

void MQZDataConverter::DepthSetText(TField *sender, const QString &text)
{
    // The depth may be typed with its unit behind it, as DepthGetText shows it. In feet, "30 ft"
    // is stored as about 9.14 m; with a unit code other than 0 or 1 the field keeps its value.
    double v = LeadingNumber(text);
    if (DepthUnit == 0)
        sender->SetAsFloat(v);
    else if (DepthUnit == 1)
        sender->SetAsFloat(static_cast<double>(v * kFeetToMetres));
}

void MQZDataConverter::DurationGetText(TField *sender, QString &text, bool)
{
    double v = Number(sender);
    // A negative duration is shown as zero; the stored value is not touched.
    text = SecToTimeStr(v < 0 ? 0 : v, false, true);
}

void MQZDataConverter::DurationSetText(TField *sender, const QString &text)
{
    // The typed text is read in the regional form, and a text that StrToDateTime refuses ends the
    // call before the field is set.
    sender->SetAsFloat(TimeToSec(platform::StrToDateTime(text)));
}

void MQZDataConverter::TemperatureGetText(TField *sender, QString &text, bool)
{
    double v = Number(sender);
    text = v == 0 ? QString() : TemperatureToStr(v);
}

void MQZDataConverter::TemperatureSetText(TField *sender, const QString &text)
{
    double v = MakeDouble(text, false);
    // The unit is tested here although TemperatureToCelsius tests it too: for an unknown unit that
    // method returns 0, which would overwrite the stored temperature.
    if (TemperatureUnit == 0)
        sender->SetAsFloat(v);
    else if (TemperatureUnit == 1)
        sender->SetAsFloat(TemperatureToCelsius(v));
}

void MQZDataConverter::PressureGetText(TField *sender, QString &text, bool)
{
    double v = Number(sender);
    // Values above 1000000 are scaled down by 10000 for display before the unit conversion:
    // 2000000000 becomes 200000 hPa, shown as 200 in bar. Exactly 1000000 is left as it is.
    if (v > 1000000)
        v /= 10000;
    text = PressureToStr(v, 0);
}

void MQZDataConverter::PressureSetText(TField *sender, const QString &text)
{
    // Leaves the field alone for a unit code above 3, for which PressureToHPa would return 0 and
    // wipe the stored pressure.
    if (PressureUnit > 3)
        return;
    sender->SetAsFloat(PressureToHPa(MakeDouble(text, false)));
}

void MQZDataConverter::WeightGetText(TField *sender, QString &text, bool)
{
    text = WeightToStr(Number(sender));
}

void MQZDataConverter::WeightSetText(TField *sender, const QString &text)
{
    double v = MakeDouble(text, false);
    sender->SetAsFloat(WeightUnit == 1 ? static_cast<double>(v * kLbsToKg) : v);
}

void MQZDataConverter::SacRateGetText(TField *sender, QString &text, bool)
{
    // The rate is stored in litres and, as in VolumeToLiters, the pressure unit picks litres or
    // cubic feet. It is rounded to two decimals after the conversion, so 20 litres show as 0.71
    // cubic feet.
    double v = Number(sender);
    if (PressureUnit == 2)
        text =
            platform::FloatToStr(static_cast<double>(RoundToDecimals(2, v))) + QLatin1Char(' ') + Unit(12330);
    else
        text = platform::FloatToStr(
                   static_cast<double>(RoundToDecimals(2, static_cast<double>(v * kLitresToCuFt)))) +
               QLatin1Char(' ') + Unit(12331);
}

void MQZDataConverter::SacRateSetText(TField *sender, const QString &text)
{
    double v = MakeDouble(text, false);
    // Undoes SacRateGetText's choice of unit, so both must test the same pressure unit or an
    // edited rate is stored in the wrong measure.
    sender->SetAsFloat(PressureUnit == 2 ? v : static_cast<double>(v * kCuFtToLitres));
}

void MQZDataConverter::CylinderSizeGetText(TField *sender, QString &text, bool)
{
    double v = Number(sender);
    // Sizes above 100000 are scaled for display: 1200000 shows as 12. The text carries no unit.
    if (v > 100000)
        v = static_cast<double>(v * 0.00001L);
    text = platform::FloatToStr(v);
}

void MQZDataConverter::TwoDecimalsGetText(TField *sender, QString &text, bool)
{
    double v = Number(sender);
    text = v == 0 ? QString() : QString::asprintf("%.2lf", v);
}

void MQZDataConverter::LitersGetText(TField *sender, QString &text, bool)
{
    text = Unit(IntegerOf(sender) != 0 ? 12328 : 12329);
}

void MQZDataConverter::LitersSetText(TField *sender, const QString &text)
{
    sender->SetAsInteger(text == Unit(12328) ? 1 : 0);
}

void MQZDataConverter::LogNameGetText(TField *sender, QString &text, bool)
{
    text = sender->AsString();
    // The tree sorts by this text, so the common name without the mark is handed on as it is.
    if (text.contains(u" ~"))
        text.remove(QStringLiteral(" ~"));
}

// One handler serves many log fields and picks the form by the field's name, compared in upper
// case so that the case of the column name does not matter. A field it does not know gets an empty
// text.
void MQZDataConverter::LogFieldGetText(TField *sender, QString &text, bool)
{
    const QString name = sender->FieldName().toUpper();
    const int n = IntegerOf(sender);
    if (name == QLatin1String("I_CUSTOM2")) {
        text = QStringLiteral("A%1").arg(n);
    } else if (name == QLatin1String("I_CUSTOM3")) {
        text = QStringLiteral("P%1").arg(n);
    } else if (name == QLatin1String("I_CUSTOM4")) {
        text = QString::number(n) + QLatin1Char(' ') + Unit(13416);
    } else if (name == QLatin1String("I_CUSTOM7") || name == QLatin1String("I_CUSTOM8") ||
               name == QLatin1String("I_CUSTOM9") || name == QLatin1String("I_CUSTOM10") ||
               name == QLatin1String("I_CUSTOM12")) {
        // 255 shows as dashes, other positive values as a percentage (32 gives "32 %"), and zero,
        // null or a negative value as nothing.
        text = n == 255 ? QStringLiteral("---")
               : n > 0  ? QString::number(n) + QStringLiteral(" %")
                        : QString();
    } else if (name == QLatin1String("B_CUSTOM1")) {
        text = Unit(sender->AsBoolean() ? 12322 : 12323);
    } else if (name == QLatin1String("I_CUSTOM1")) {
        // Mode 4 has its own text outside the consecutive run, so it cannot be computed as 12324 +
        // n. Other values give a single blank, not an empty text.
        text = n >= 0 && n <= 3 ? Unit(12324 + n) : n == 4 ? Unit(12404) : QStringLiteral(" ");
    } else if (name == QLatin1String("I_CUSTOM6") || name == QLatin1String("CYLINDERUNITS")) {
        text = n == 0 ? Unit(12328) : (n == 1 || n == -1) ? Unit(12329) : QStringLiteral(" ");
    } else if (name == QLatin1String("I_CUSTOM27") || name == QLatin1String("I_CUSTOM28")) {
        // Both 1 and -1 count as true, since Jet stores True as -1.
        text = Unit(n == 1 || n == -1 ? 13409 : 13410);
    } else if (name == QLatin1String("D_CUSTOM6")) {
        double v = IsFloatType(sender->DataType()) ? sender->AsFloat() : 0.0;
        text = v == 255 ? QStringLiteral("---") : platform::FloatToStr(v);
    } else {
        text.clear();
    }
}

// Takes back the texts of three of the fields that LogFieldGetText shows. A text that matches no
// choice, or any other field, changes nothing and raises no error.
void MQZDataConverter::LogFieldSetText(TField *sender, const QString &text)
{
    const QString name = sender->FieldName().toUpper();
    if (name == QLatin1String("I_CUSTOM1")) {
        int mode = StrToGasType(text);
        if (mode >= 0)
            sender->SetAsInteger(mode);
    } else if (name == QLatin1String("I_CUSTOM6") || name == QLatin1String("CYLINDERUNITS")) {
        if (text == Unit(12328))
            sender->SetAsInteger(0);
        else if (text == Unit(12329))
            sender->SetAsInteger(1);
    }
}

// Binds a handler method to this converter so that it can be hung on a field's event. The closure
// holds the bare pointer, so the converter must outlive every field that uses it. Units are read
// when the event fires, so a changed unit shows at the next read without binding again.
TField::GetTextEvent MQZDataConverter::GetHandler(GetTextHandler handler)
{
    return [this, handler](TField *sender, QString &text, bool displayText) {
        (this->*handler)(sender, text, displayText);
    };
}

TField::SetTextEvent MQZDataConverter::SetHandler(SetTextHandler handler)
{
    return [this, handler](TField *sender, const QString &text) { (this->*handler)(sender, text); };
}
