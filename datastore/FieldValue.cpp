// The value conversion of the ADO layer's fields, shared by the data sets and the insert buffer.
//
// The rules, by field type (null is an invalid or null QVariant):
// - Texts (string, memo, wide string): any value as its text; null stays null.
// - Whole numbers (small integer, integer, word, auto-increment, large integer): a whole-number text, or a
//   text that reads as a number with a point or the regional separator, rounded; a number rounded, halves
//   to even as the class library rounds; a boolean as 1 or 0; a date-time as its rounded day number. A value
//   outside the type's range (16 bits, 0 to 65535 for a word, 32 bits, 64 bits for large integers) is
//   refused, as Jet refused an overflow. Where we differ: Jet's field objects refused a text with a
//   fraction while its variant conversion (the insert buffer) rounded it; both round here. The insert
//   buffer used to cut a 64-bit value to 32 bits; a value that does not fit is refused instead of being
//   stored as another number.
// - Booleans: "True" or "False" in any case, or a number text that is true when not zero; numbers are true
//   when not zero. Jet stored True as -1; we store 1, and every reader takes any non-zero as true.
// - Floats (float, currency, BCD): a text with the decimal separator as a point or a comma (the first point,
//   failing that the first comma, is read as the regional separator, so files of either convention and
//   typed texts read the same); numbers and day numbers as they are. Jet could not hold a value that is no
//   number; NaN is stored as null here (as SQLite would store it anyway), infinities as they are.
// - Date-times: day numbers of the class library (days since 30 December 1899); QDateTime and QDate
//   become day numbers; a value that is no finite number is refused. The two rules that depend on the
//   origin: a text set on a data-set field is read in the regional date form (what the user types),
//   a buffered text in the Finnish form "d.m.yyyy h:mm:ss" that the program's importers hand over; and a
//   buffered null or empty text is stored as the day number 0, as the insert buffer's Jet version stored
//   it, while a data-set field keeps its null.
// - Binary data: the value's bytes. Untyped columns (ftUnknown) take a value as it comes.
// - Any other type: refused as unhandled.
#include "datastore/FieldValue.h"

#include "datastore/ZyloDateTime.h"
#include "platform/RegionalSettings.h"

#include <climits>
#include <cmath>

namespace FieldValue
{

namespace
{

bool IsNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool IsText(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QString;
}

bool IsDateTimeValue(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<TDateTime>();
}

bool IsWholeNumberVariant(const QVariant &v)
{
    const int id = v.metaType().id();
    return id != QMetaType::Double && id != QMetaType::Float && !IsDateTimeValue(v) &&
           NumberOf(v).has_value();
}

// A text read as a number: the first point, failing that the first comma, as the regional separator.
std::optional<double> NumberOfText(const QString &text)
{
    QString t = text.trimmed();
    bool ok = false;
    double d = t.toDouble(&ok); // the usual stored form first: a point, no group separators
    if (ok)
        return d;
    const QChar dec = platform::Regional().decimalSeparator;
    int at = t.indexOf(QLatin1Char('.'));
    if (at < 0)
        at = t.indexOf(QLatin1Char(','));
    if (at >= 0)
        t[at] = dec;
    if (platform::TryStrToFloat(t, d))
        return d;
    return std::nullopt;
}

struct Range {
    qint64 low;
    qint64 high;
};

Range RangeOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
        return {-32768, 32767};
    case ftWord:
        return {0, 65535};
    case ftLargeint:
        return {LLONG_MIN, LLONG_MAX};
    default:
        return {INT_MIN, INT_MAX};
    }
}

[[noreturn]] void OutOfRange(const QVariant &value, TFieldType type)
{
    throw EConvertError(
        QStringLiteral("%1 is out of range for a field of type %2").arg(value.toString()).arg(int(type)));
}

QVariant WholeNumber(qint64 n, TFieldType type, const QVariant &value)
{
    const Range r = RangeOf(type);
    if (n < r.low || n > r.high)
        OutOfRange(value, type);
    return type == ftLargeint ? QVariant(static_cast<qlonglong>(n)) : QVariant(static_cast<int>(n));
}

QVariant RoundedNumber(double d, TFieldType type, const QVariant &value)
{
    // 2^63 is the first double beyond a 64-bit integer.
    if (!std::isfinite(d) || std::fabs(d) >= 9223372036854775808.0)
        OutOfRange(value, type);
    return WholeNumber(static_cast<qint64>(std::nearbyint(d)), type, value);
}

QVariant IntegerFor(TFieldType type, const QVariant &value)
{
    if (IsText(value)) {
        const QString text = value.toString();
        bool ok = false;
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (ok)
            return WholeNumber(n, type, value);
        if (std::optional<double> d = NumberOfText(text))
            return RoundedNumber(*d, type, value);
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    if (value.metaType().id() == QMetaType::ULongLong) {
        const qulonglong n = value.toULongLong();
        if (n > static_cast<qulonglong>(LLONG_MAX))
            OutOfRange(value, type);
        return WholeNumber(static_cast<qint64>(n), type, value);
    }
    if (IsWholeNumberVariant(value))
        return WholeNumber(value.toLongLong(), type, value);
    if (std::optional<double> d = NumberOf(value))
        return RoundedNumber(*d, type, value);
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
    return WholeNumber(n, type, value);
}

QVariant BooleanFor(const QVariant &value)
{
    if (IsText(value)) {
        if (std::optional<bool> b = BooleanOfText(value.toString()))
            return *b;
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(value.toString()));
    }
    if (std::optional<double> d = NumberOf(value))
        return *d != 0;
    return value.toBool();
}

QVariant FloatFor(const QVariant &value)
{
    double d = 0;
    if (IsText(value)) {
        std::optional<double> read = NumberOfText(value.toString());
        if (!read)
            throw EConvertError(
                QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
        d = *read;
    } else if (std::optional<double> n = NumberOf(value)) {
        d = *n;
    } else {
        bool ok = false;
        d = value.toDouble(&ok);
        if (!ok)
            throw EConvertError(
                QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
    }
    return std::isnan(d) ? QVariant() : QVariant(d);
}

QVariant DateTimeFor(const QVariant &value, Origin origin)
{
    double days = 0;
    if (IsText(value)) {
        const QString text = value.toString();
        if (origin == Origin::Insert) {
            if (text.isEmpty())
                return 0.0;
            bool ok = false;
            days = StrFiToDateTime(text, &ok).Val();
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
        } else {
            days = platform::StrToDateTime(text.trimmed()).Val();
        }
    } else if (value.metaType().id() == QMetaType::QDateTime) {
        days = TDateTime::FromQDateTime(value.toDateTime()).Val();
    } else if (value.metaType().id() == QMetaType::QDate) {
        days = TDateTime::FromQDate(value.toDate()).Val();
    } else if (value.metaType().id() == QMetaType::QTime) {
        days = TDateTime::FromQTime(value.toTime()).Val();
    } else if (std::optional<double> n = NumberOf(value)) {
        days = *n;
    } else {
        bool ok = false;
        days = value.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(value.toString()));
    }
    if (!std::isfinite(days))
        throw EConvertError(QStringLiteral("%1 is not a valid date and time").arg(days));
    return days;
}

} // namespace

std::optional<double> NumberOf(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return v.toDouble();
    default:
        if (IsDateTimeValue(v))
            return v.value<TDateTime>().Val();
        return std::nullopt;
    }
}

std::optional<bool> BooleanOfText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    double d = t.toDouble(&ok);
    if (!ok)
        d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d != 0;
}

QVariant FromStored(TFieldType type, const QVariant &stored)
{
    if (IsNull(stored))
        return QVariant();
    switch (type) {
    case ftString:
    case ftMemo:
    case ftWideString:
        return IsText(stored) ? stored : QVariant(stored.toString());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        qint64 n = 0;
        if (stored.metaType().id() == QMetaType::Double) {
            const double d = stored.toDouble();
            if (!std::isfinite(d) || std::fabs(d) >= 9223372036854775808.0)
                return stored;
            n = static_cast<qint64>(std::nearbyint(d));
        } else {
            bool ok = false;
            n = stored.toLongLong(&ok);
            if (!ok)
                return stored;
        }
        if (type != ftLargeint && n >= INT_MIN && n <= INT_MAX)
            return QVariant(static_cast<int>(n));
        return QVariant(static_cast<qlonglong>(n));
    }
    case ftBoolean:
        if (IsText(stored))
            return BooleanOfText(stored.toString()).value_or(false);
        return stored.toDouble() != 0;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return stored.metaType().id() == QMetaType::Double ? stored : QVariant(stored.toDouble());
    case ftBlob:
        return stored.toByteArray();
    default:
        return stored;
    }
}

void MakeFieldForm(TFieldType type, QVariant &value)
{
    const int id = value.metaType().id();
    if (!value.isValid())
        return;
    if (id == QMetaType::Double && (IsFloatType(type) || IsDateTimeType(type)))
        return;
    if (id == QMetaType::QString && IsStringType(type))
        return;
    if (id == QMetaType::LongLong && type != ftLargeint && IsIntegerType(type)) {
        const qlonglong n = *static_cast<const qlonglong *>(value.constData());
        if (n >= INT_MIN && n <= INT_MAX) {
            value = QVariant(static_cast<int>(n));
            return;
        }
    }
    value = FromStored(type, value);
}

QVariant ForField(TFieldType type, const QVariant &value, Origin origin)
{
    // The values of a dive's rows, already in their field's form, go through at once.
    const int given = value.metaType().id();
    if (given == QMetaType::Double && (type == ftFloat || type == ftCurrency || type == ftBCD ||
                                       type == ftDate || type == ftTime || type == ftDateTime)) {
        const double d = *static_cast<const double *>(value.constData());
        if (std::isfinite(d) && !value.isNull())
            return value;
    } else if (given == QMetaType::Int && (type == ftInteger || type == ftAutoInc || type == ftLargeint)) {
        if (!value.isNull())
            return type == ftLargeint ? QVariant(qlonglong(*static_cast<const int *>(value.constData())))
                                      : value;
    }
    if (IsNull(value))
        return origin == Origin::Insert && (type == ftDate || type == ftTime || type == ftDateTime)
                   ? QVariant(0.0)
                   : QVariant();
    switch (type) {
    case ftString:
    case ftMemo:
    case ftWideString:
        return IsText(value) ? value : QVariant(value.toString());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return IntegerFor(type, value);
    case ftBoolean:
        return BooleanFor(value);
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return FloatFor(value);
    case ftDate:
    case ftTime:
    case ftDateTime:
        return DateTimeFor(value, origin);
    case ftBlob:
        return value.toByteArray();
    case ftUnknown:
        return value;
    default:
        throw EDatabaseError(QStringLiteral("Unhandled field type in keyfields: %1").arg(int(type)));
    }
}

} // namespace FieldValue
