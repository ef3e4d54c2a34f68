// The one conversion of values for the fields of the ADO layer: what a stored value reads as, and what a
// value that a caller sets on a data-set field or buffers for an insert becomes before it is stored. The
// data sets (TADODataSet.cpp) and the insert buffer (TADODataInsert.cpp) both convert through it, so a value
// is stored the same way whichever road it takes. The rules, with what Jet did and where we differ, are
// written once in FieldValue.cpp.
#pragma once

#include "datastore/TADOTypes.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace FieldValue
{

// Where a value comes from, for the two rules that depend on it (both for date-times, see FieldValue.cpp).
enum class Origin {
    Edit,  // set on a data-set field (a typed text, a value of the program)
    Insert // buffered for InsertRecords (records of the program and of imported files)
};

// A value as stored (qlonglong, double, QString, QByteArray or null) as the field type presents it:
// QString for texts, int (qlonglong beyond 32 bits or for large integers) for integers, bool for booleans,
// double for floats and date-times, QByteArray for binary data, an invalid QVariant for null. Never throws:
// a stored value that does not fit the type is kept as it is.
QVariant FromStored(TFieldType type, const QVariant &stored);
// FromStored in place, leaving a value that is in the field's form already untouched (the data sets read
// many rows through it).
void MakeFieldForm(TFieldType type, QVariant &value);

// A value converted for storing in a field of the type, in the same forms as FromStored gives. Throws
// EConvertError for a text that is no value of the type and for a value outside the type's range, and
// EDatabaseError for a type that takes no values (ftBytes, ftVarBytes).
QVariant ForField(TFieldType type, const QVariant &value, Origin origin);

// The number a value holds: numbers as they are, booleans as 0 and 1, date-times as day numbers; no value
// for texts and anything else.
std::optional<double> NumberOf(const QVariant &value);

// A boolean text: "True" or "False" in any case, or a number (point or comma) that is true when not zero;
// no value for any other text. Blanks around the text do not count.
std::optional<bool> BooleanOfText(const QString &text);

} // namespace FieldValue
