// The table of plausible field values and the check the pages' editors run (see the header).
#include "ValueChecks.h"

#include "platform/RegionalSettings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTimeEdit>

#include <array>
#include <limits>

namespace
{

// Checks what a user types in two steps: RefusedText looks at the raw text, and RefusedValue
// compares the number, given in the field's stored unit, with its kind's row in one constant
// table. Both return a translated sentence on refusal and nothing on acceptance.
// LimitToPlausibleYears takes its first year from the same table and shares LatestYear with the
// value check, so date editors and check agree on the years.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// The notes say the kind's words in the language in force.
constexpr std::array<TValueRange, 10> kRanges{{
    {TValueKind::Name, QT_TRANSLATE_NOOP("ValueChecks", "A name"), -kNoLimit, kNoLimit, true, "", 1},
    {TValueKind::Number, QT_TRANSLATE_NOOP("ValueChecks", "A number"), -kNoLimit, kNoLimit, true, "", 1},
    {TValueKind::Depth, QT_TRANSLATE_NOOP("ValueChecks", "A depth"), 0, 400, true, "m", 1},
    {TValueKind::SampleDepth, QT_TRANSLATE_NOOP("ValueChecks", "A sample depth"), 0, 400, true, "m", 1},
    {TValueKind::Temperature, QT_TRANSLATE_NOOP("ValueChecks", "A temperature"), -5, 50, true, "\u00B0C", 1},
    // Body measures and lead in the unit the page shows them in; the upper ends only keep typing slips
    // out of the stored columns.
    {TValueKind::BodyWeight, QT_TRANSLATE_NOOP("ValueChecks", "A weight"), 0, 1000, false, "", 1},
    {TValueKind::LeadWeight, QT_TRANSLATE_NOOP("ValueChecks", "A weight"), 0, 200, true, "", 1},
    {TValueKind::Height, QT_TRANSLATE_NOOP("ValueChecks", "A height"), 0, 1000, false, "", 1},
    {TValueKind::Pressure, QT_TRANSLATE_NOOP("ValueChecks", "A pressure"), 0, 400, true, "bar", 1000},
    // The upper end of a year is next year, see LatestYear.
    {TValueKind::Year, QT_TRANSLATE_NOOP("ValueChecks", "A year"), 1950, 0, true, "", 1},
}};

QString Number(double value)
{
    // Up to ten significant digits without trailing zeros: a limit of 400 reads "400", not
    // "400.000000".
    return QString::number(value, 'g', 10);
}

} // namespace

std::span<const TValueRange> ValueRanges()
{
    return kRanges;
}

const TValueRange &ValueRange(TValueKind kind)
{
    for (const TValueRange &range : kRanges)
        if (range.kind == kind)
            return range;
    // A kind without a row gets the second one, Number, which has no limits; moving the rows would
    // change this fallback.
    return kRanges[1];
}

int LatestYear()
{
    return QDate::currentDate().year() + 1;
}

std::optional<double> TypedNumber(const QString &text)
{
    QString t = text.trimmed();
    bool ok = false;
    // Tried first and in the C locale whatever the region, so "1.234" is a little over one even
    // where the point groups thousands.
    const double point = t.toDouble(&ok);
    if (ok)
        return point;
    double regional = 0;
    if (platform::TryStrToFloat(t, regional))
        return regional;
    return std::nullopt;
}

std::optional<QString> RefusedText(TValueKind kind, const QString &text)
{
    const QString t = text.trimmed();
    if (kind == TValueKind::Name)
        return t.isEmpty() ? std::optional<QString>(
                                 QCoreApplication::translate("ValueChecks", "A name cannot be empty."))
                           : std::nullopt;
    if (t.isEmpty())
        return std::nullopt;
    // An exponent's letter counts too: "1e5" is refused here although TypedNumber would read it.
    for (const QChar c : t)
        if (c.isLetter())
            return QCoreApplication::translate("ValueChecks", "Please type a number here, without letters.");
    return std::nullopt;
}

std::optional<QString> RefusedValue(TValueKind kind, double stored)
{
    const TValueRange &range = ValueRange(kind);
    const double high = kind == TValueKind::Year ? LatestYear() : range.high;
    // The limits are in the shown measure: a stored 250000 hPa / 1000 is 250 bar and passes,
    // 450000 gives 450 and is refused.
    const double value = stored / range.unitScale;
    // A body weight of 0 is refused, a lead weight of 0 is taken. NaN fails either comparison and
    // is refused as well.
    const bool lowOk = range.lowIncluded ? value >= range.low : value > range.low;
    if (lowOk && value <= high)
        return std::nullopt;
    // The blank goes with the unit, so a kind without one has no gap before the full stop.
    const QString unit = *range.unit != 0 ? QLatin1Char(' ') + QString::fromUtf8(range.unit) : QString();
    const QString what = QCoreApplication::translate("ValueChecks", range.what);
    // Only the low side has its own sentence; a sample depth of 450 gets the general one below.
    if (kind == TValueKind::SampleDepth && value < range.low)
        return QCoreApplication::translate("ValueChecks", "A sample depth cannot be above the surface.");
    if (!range.lowIncluded)
        return QCoreApplication::translate("ValueChecks", "%1 must be more than %2 and at most %3%4.")
            .arg(what, Number(range.low), Number(high), unit);
    return QCoreApplication::translate("ValueChecks", "%1 must be between %2 and %3%4.")
        .arg(what, Number(range.low), Number(high), unit);
}

void LimitToPlausibleYears(QDateTimeEdit *editor, bool keepEarliest)
{
    const QDate earliest(int(ValueRange(TValueKind::Year).low), 1, 1);
    // With keepEarliest a minimum of 1900 stays, while one of 1960 is still moved back to 1950.
    if (!keepEarliest || editor->minimumDate() > earliest)
        editor->setMinimumDate(earliest);
    editor->setMaximumDate(QDate(LatestYear(), 12, 31));
}
