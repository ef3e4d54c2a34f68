// Building the clipboard summary of a dive log.
#include "datastore/DiveLogClipboardText.h"

#include "datastore/MQZDataConverter.h"
#include "datastore/ZyloDateTime.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/RegionalSettings.h"

#include <QStringList>

namespace
{

// Builds the text as a list of lines and ends each with CR LF. Units reads the three unit choices
// from the converter once, and its value and label methods test the same flags, so a number and
// the unit beside it agree. The lines are a block of label and value pairs, then a heading row,
// then one line per sample with its cells in the order of the headings. Without rows the text ends
// after the headings.
constexpr long double MetresToFeet = UnitFactors::FeetPerMetreLong20;
constexpr long double HPaToPsi = UnitFactors::PsiPerMillibarLong20;
// 1000 hPa are one bar: a pressure of 200000 is shown as 200.
constexpr long double HPaToBar = 0.001L;
constexpr long double LitresToCubicFeet = UnitFactors::CubicFeetPerLitreLong20;

QString L(int id)
{
    return FixString(id);
}

QString Label(int id)
{
    return QStringLiteral(" (") + L(id) + QLatin1Char(')');
}

// Rounded to two decimals, in the class library's general format with the regional separator.
QString Number(long double value)
{
    // For example 10 m in feet is 32.8084 and shows as 32.81, while 12.5 stays 12.5 without a
    // padded zero.
    return platform::FloatToStr(static_cast<double>(RoundToDecimals(2, static_cast<double>(value))));
}

struct Units {
    // Each choice is a test for one value, and whatever else the converter holds takes the other
    // unit: feet for a depth unit other than 0, Celsius for a temperature unit other than 1, bar
    // for a pressure unit other than 3.
    explicit Units(const MQZDataConverter &c)
        : metres(c.DepthUnit == 0), fahrenheit(c.TemperatureUnit == 1), psi(c.PressureUnit == 3)
    {
    }
    QString Depth(double m) const { return Number(metres ? m : m * MetresToFeet); }
    QString Temperature(double c) const
    {
        // 20 degrees Celsius become 20 * 1.8 + 32 = 68.
        return Number(fahrenheit
                          ? c * UnitFactors::FahrenheitPerCelsiusLong + UnitFactors::FahrenheitAtZeroCelsius
                          : c);
    }
    QString Pressure(double hPa) const { return Number(hPa * (psi ? HPaToPsi : HPaToBar)); }
    // The gas consumption has no unit choice of its own: it follows the pressure unit, cubic feet
    // with psi and litres with bar.
    QString Sac(double lpm) const { return Number(psi ? lpm * LitresToCubicFeet : lpm); }
    QString DepthLabel() const { return Label(metres ? 12332 : 12333); }
    QString TemperatureLabel() const { return Label(fahrenheit ? 12344 : 12343); }
    QString PressureLabel() const { return Label(psi ? 12339 : 12338); }
    QString SacLabel() const { return Label(psi ? 12331 : 12330); }

    bool metres;
    bool fahrenheit;
    bool psi;
};

QString Duration(double seconds)
{
    return SecToTimeStr(seconds, true, true);
}

QString DateText(TDateTime value)
{
    int year = 0, month = 0, day = 0;
    value.DecodeDate(year, month, day);
    // Day, month and year are padded with zeros and joined by points whatever the regional
    // settings are, unlike the numbers: 5 March 2021 gives "05.03.2021".
    return QStringLiteral("%1.%2.%3")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year, 4, 10, QLatin1Char('0'));
}

} // namespace

QString DiveLogClipboardText(const Nembo9Log &log, const std::vector<Nembo9Sample> &rows,
                             const MQZDataConverter &converter)
{
    const Units units(converter);
    const QString tab = QStringLiteral("\t");
    const QString tabs = QStringLiteral("\t\t");
    // Two tabs put the value into the third column; a line with a unit adds one more tab and has
    // the unit in the fourth.
    auto field = [&](int label, const QString &value) { return L(label) + tabs + value; };

    QStringList lines;
    // << binds more weakly than +, so each whole sum, such as a field with its tab and unit label,
    // becomes one line. An empty QString() adds a blank line.
    lines << QStringLiteral("Varvik ") + log.deviceModel + QLatin1Char(' ') + L(12347) << QString()
          << QString() << tab + L(12361) << field(12355, QString::number(log.diveNumber))
          << field(12358, log.title) << field(12359, units.Depth(log.maxDepth)) + tab + units.DepthLabel()
          << field(12360, units.Depth(log.meanDepth)) + tab + units.DepthLabel()
          << field(12362, log.deviceModel) << field(12363, log.serialText)
          << field(12180, DateText(log.startTime)) << field(12364, Duration(log.surfaceTime))
          << field(12351, QString::number(log.sampleInterval)) + tab + L(12348) << field(238, log.location)
          << field(239, log.site) << field(222, log.weather) << field(12357, log.visibilityText)
          << field(12365, log.diveMaster) << field(12366, log.partner) << field(12367, log.boatName)
          << field(12230, converter.GasTypeToStr(log.gasMode)) << field(12356, log.notes) << QString()
          << tab + L(12349)
          << QStringList{L(12350),
                         L(12111) + units.DepthLabel(),
                         L(841) + units.TemperatureLabel(),
                         L(12352) + units.PressureLabel(),
                         L(12353) + units.SacLabel(),
                         L(12354)}
                 .join(tab);
    // The cells must keep the order of the heading row above, as nothing but their position ties a
    // value to its heading.
    for (const Nembo9Sample &row : rows)
        lines << QStringList{Duration(row.sampleTime),
                             units.Depth(row.depth),
                             units.Temperature(row.temperature),
                             units.Pressure(row.cylinderPressure),
                             units.Sac(row.sacRate),
                             row.text}
                     .join(tab);

    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}
