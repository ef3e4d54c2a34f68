// The plausible values of what a diver types into the pages' numeric, name and date fields: one table of
// ranges and the one check that every page's editors run when such a field is left. Values read from
// files do not pass here; they keep the readers' own rule (a text that is no number reads as 0).
#pragma once

#include <QString>

#include <optional>
#include <span>

class QDateTimeEdit;

enum class TValueKind {
    Name,        // a name that a list or the tree shows: never empty
    Number,      // any number: only letters are refused
    Depth,       // a dive's depth
    SampleDepth, // a profile sample's depth: never above the surface
    Temperature,
    BodyWeight,
    LeadWeight,
    Height,
    Pressure,
    Year, // the year of a dive or a purchase
};

// One row of the table. The range is in the measure named by unit; a field stores unitScale of its
// stored unit per one of that measure (the layer keeps pressures in hPa: 1000 per bar).
struct TValueRange {
    TValueKind kind;
    const char *what; // the sentence's subject, "A depth"
    double low;
    double high;
    bool lowIncluded;
    const char *unit; // "m", "°C", ...; empty for none
    double unitScale;
};

std::span<const TValueRange> ValueRanges();
const TValueRange &ValueRange(TValueKind kind);

// Why the typed text is refused, in one plain sentence, or nothing: letters in a number field, an emptied
// name. A number field left empty is taken (it stores no value).
std::optional<QString> RefusedText(TValueKind kind, const QString &text);
// Why a value, in the field's stored unit, is refused, or nothing.
std::optional<QString> RefusedValue(TValueKind kind, double stored);
// The number a typed text holds (a point or the regional separator), or nothing.
std::optional<double> TypedNumber(const QString &text);

// The dates that a dive or a purchase may have: 1 January 1950 to the end of next year.
int LatestYear();
// Puts a date editor's range to those years (keep: the earliest the editor has when it is earlier, as a
// date editor whose earliest date stands for "no date").
void LimitToPlausibleYears(QDateTimeEdit *editor, bool keepEarliest = false);
