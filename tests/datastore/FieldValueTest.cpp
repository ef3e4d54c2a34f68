// The one value conversion of the ADO layer's fields: every field type against texts, numbers, booleans,
// nulls and values out of the type's range, from both origins; and the data set and the insert buffer
// storing the same values the same way.
#include "DatastoreTestSupport.h"

#include "datastore/FieldValue.h"
#include "datastore/TADOData.h"

#include <QDate>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

namespace
{

using FieldValue::Origin;

// Limits a case to one origin, for the inputs where the two differ: an empty text for a date-time
// is refused on a field but becomes day number 0.0 in the insert buffer.
enum class From { Both, Edit, Insert };

// The out member tells three results apart: no value means the conversion must throw, a value
// holding an empty QVariant means that null is stored, and anything else is the converted value
// with its exact type.
struct ConversionCase {
    const char *what;
    TFieldType type;
    QVariant in;
    std::optional<QVariant> out; // none: refused
    From from = From::Both;
    bool commaSettings = false;
};

// Googletest finds this by argument-dependent lookup and prints the label of a failing case
// instead of its raw bytes.
void PrintTo(const ConversionCase &c, std::ostream *os)
{
    *os << c.what;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();
// An empty QVariant has no type, so a case expecting it also demands that the result be untyped.
// It must stay above kCases, which copies it during start-up in the order of definition.
const QVariant kNull;

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while 3.7 gives 4 as usual.
// Range is judged by the field: 40000 exceeds a small integer's 32767, and 5000000000 exceeds 32
// bits but fits a large integer. A number text for a boolean is read as a number first, so "0,5"
// is non-zero and true. 14:30 is 14.5 hours, hence the 14.5 / 24 added to the day number.
// Not-a-number is refused by an integer but stored as null by a float.
const ConversionCase kCases[] = {
    // texts
    {"number as text", ftString, 12, QVariant(QStringLiteral("12"))},
    {"text kept with its blanks", ftString, QStringLiteral(" x "), QVariant(QStringLiteral(" x "))},
    {"boolean as memo text", ftMemo, true, QVariant(QStringLiteral("true"))},
    {"null wide string", ftWideString, kNull, kNull},
    // whole numbers
    {"whole-number text", ftInteger, QStringLiteral(" 42 "), QVariant(42)},
    {"text with a fraction is rounded", ftInteger, QStringLiteral("3.7"), QVariant(4)},
    {"text with a regional comma is rounded", ftInteger, QStringLiteral("3,7"), QVariant(4), From::Both,
     true},
    {"text that is no number", ftInteger, QStringLiteral("abc"), std::nullopt},
    {"empty text", ftInteger, QString(QLatin1String("")), std::nullopt},
    {"half rounds to even", ftSmallint, 2.5, QVariant(2)},
    {"other half rounds to even", ftInteger, 3.5, QVariant(4)},
    {"boolean as one", ftInteger, true, QVariant(1)},
    {"day number rounded", ftInteger, QVariant::fromValue(TDateTime(2.6)), QVariant(3)},
    {"64-bit value into a 32-bit field", ftInteger, QVariant(qlonglong(5000000000LL)), std::nullopt},
    {"64-bit value into a large integer", ftLargeint, QVariant(qlonglong(5000000000LL)),
     QVariant(qlonglong(5000000000LL))},
    {"64-bit text into a large integer", ftLargeint, QStringLiteral("5000000000"),
     QVariant(qlonglong(5000000000LL))},
    {"small integer's lowest value", ftSmallint, -32768, QVariant(-32768)},
    {"beyond a small integer", ftSmallint, 40000, std::nullopt},
    {"negative word", ftWord, -1, std::nullopt},
    {"number text beyond 64 bits", ftInteger, QStringLiteral("1e20"), std::nullopt},
    {"no number into an integer", ftInteger, kNaN, std::nullopt},
    {"null auto-increment", ftAutoInc, kNull, kNull},
    // booleans
    {"True in capitals", ftBoolean, QStringLiteral("TRUE"), QVariant(true)},
    {"false with blanks", ftBoolean, QStringLiteral(" false "), QVariant(false)},
    {"zero text", ftBoolean, QStringLiteral("0"), QVariant(false)},
    {"non-zero text", ftBoolean, QStringLiteral("2"), QVariant(true)},
    {"comma fraction text", ftBoolean, QStringLiteral("0,5"), QVariant(true)},
    {"text that is no boolean", ftBoolean, QStringLiteral("yes"), std::nullopt},
    {"zero", ftBoolean, 0.0, QVariant(false)},
    {"Jet's true", ftBoolean, -1, QVariant(true)},
    {"null boolean", ftBoolean, kNull, kNull},
    // floats
    {"point text", ftFloat, QStringLiteral("2.5"), QVariant(2.5)},
    {"comma text", ftFloat, QStringLiteral("2,5"), QVariant(2.5)},
    {"point text, comma settings", ftFloat, QStringLiteral("2.5"), QVariant(2.5), From::Both, true},
    {"comma text, comma settings", ftFloat, QStringLiteral("2,5"), QVariant(2.5), From::Both, true},
    {"whole number", ftBCD, 7, QVariant(7.0)},
    {"day number", ftFloat, QVariant::fromValue(TDateTime(1.5)), QVariant(1.5)},
    {"boolean as a number", ftCurrency, true, QVariant(1.0)},
    {"text that is no number", ftFloat, QStringLiteral("deep"), std::nullopt},
    {"text beyond a double", ftFloat, QStringLiteral("1e999"), std::nullopt},
    {"no number is stored as null", ftFloat, kNaN, kNull},
    {"null float", ftFloat, kNull, kNull},
    // date-times (5 June 2004 is the day number 38143)
    {"day number", ftDateTime, 38508.5, QVariant(38508.5)},
    {"date", ftDate, QDate(2004, 6, 5), QVariant(38143.0)},
    {"date and time text", ftDateTime, QStringLiteral("5.6.2004 14:30:00"), QVariant(38143.0 + 14.5 / 24)},
    {"text that is no date", ftDateTime, QStringLiteral("32.13.2004"), std::nullopt},
    {"infinite day number", ftDateTime, kInfinity, std::nullopt},
    {"buffered empty text", ftDateTime, QString(QLatin1String("")), QVariant(0.0), From::Insert},
    {"typed empty text", ftDateTime, QString(QLatin1String("")), std::nullopt, From::Edit},
    {"buffered null", ftTime, kNull, QVariant(0.0), From::Insert},
    {"null on a field", ftTime, kNull, kNull, From::Edit},
    // the rest
    {"bytes", ftBlob, QByteArray("ab"), QVariant(QByteArray("ab"))},
    {"untyped column", ftUnknown, 5, QVariant(5)},
    {"type without values", ftVarBytes, 1, std::nullopt},
};

// Joins the data store fixture, with its folders and regional settings, to the parameter that
// carries one row of kCases.
class FieldValueTest : public DatastoreTest, public testing::WithParamInterface<ConversionCase>
{
};

TEST_P(FieldValueTest, ConvertsTheValueForTheFieldType)
{
    const ConversionCase &c = GetParam();
    // Lies over the point settings that the fixture installed, and is destroyed at the end of the
    // test body, before the fixture's own.
    platform::ScopedRegional regional(c.commaSettings ? CommaSettings() : PointSettings());
    // A case marked Both runs twice, once for each origin, and must give the same result both
    // times.
    for (Origin origin : {Origin::Edit, Origin::Insert}) {
        if ((c.from == From::Edit && origin != Origin::Edit) ||
            (c.from == From::Insert && origin != Origin::Insert))
            continue;
        // Goes into the failure messages, as the case label alone does not say which origin
        // failed.
        const char *road = origin == Origin::Edit ? "data set" : "insert buffer";
        // A refusal has to arrive as an exception, not as a null. The continue matters, since
        // c.out is empty here and must not be dereferenced below.
        if (!c.out) {
            EXPECT_THROW(FieldValue::ForField(c.type, c.in, origin), Exception) << road;
            continue;
        }
        QVariant out;
        // A throw ends the test at this point, so the comparisons never run on a value that was
        // not set. The variable is declared outside the macro to outlive the statement inside it.
        ASSERT_NO_THROW(out = FieldValue::ForField(c.type, c.in, origin)) << road;
        // The types are compared on their own because QVariant treats numbers of different types
        // as equal: without this line an integer 7 would pass for the 7.0 that a ftBCD field must
        // give.
        EXPECT_EQ(out.metaType(), c.out->metaType()) << road;
        EXPECT_EQ(out, *c.out) << road;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFieldType, FieldValueTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ConversionCase> &info) {
                             // Googletest wants unique names made of letters, digits and
                             // underscores. The index makes them unique, since labels such as
                             // "text that is no number" occur twice; the first case becomes
                             // "0_number_as_text".
                             std::string name = std::to_string(info.index) + "_";
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (const char *p = info.param.what; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Stored values read back in the field's form; a stored value that does not fit is kept.
TEST(FieldValueFromStored, StoredValuesReadInTheFieldsForm)
{
    struct Case {
        TFieldType type;
        QVariant stored;
        QVariant read;
    };
    // Reading is more lenient than ForField, because data already in a database must stay
    // readable. 5000000000 in an ftInteger field stays a 64-bit number instead of being cut,
    // "reef" stays a text, and "no" in a boolean field reads as false, though ForField refuses
    // "yes".
    const Case cases[] = {
        {ftInteger, QVariant(qlonglong(7)), QVariant(7)},
        {ftInteger, QVariant(qlonglong(5000000000LL)), QVariant(qlonglong(5000000000LL))},
        {ftLargeint, QVariant(qlonglong(7)), QVariant(qlonglong(7))},
        {ftInteger, QVariant(2.5), QVariant(2)},
        {ftInteger, QVariant(QStringLiteral("reef")), QVariant(QStringLiteral("reef"))},
        {ftBoolean, QVariant(qlonglong(-1)), QVariant(true)},
        {ftBoolean, QVariant(QStringLiteral("True")), QVariant(true)},
        {ftBoolean, QVariant(QStringLiteral("no")), QVariant(false)},
        {ftFloat, QVariant(qlonglong(3)), QVariant(3.0)},
        {ftDateTime, QVariant(38508.5), QVariant(38508.5)},
        {ftString, QVariant(qlonglong(12)), QVariant(QStringLiteral("12"))},
        {ftFloat, QVariant(), QVariant()},
    };
    for (const Case &c : cases) {
        const QVariant read = FieldValue::FromStored(c.type, c.stored);
        // QVariant would call a 64-bit 7 and a 32-bit 7 equal, so the comparison of types is what
        // shows that the value was narrowed for ftInteger and left wide for ftLargeint.
        EXPECT_EQ(read.metaType(), c.read.metaType())
            << int(c.type) << " " << c.stored.toString().toStdString();
        EXPECT_EQ(read, c.read) << int(c.type) << " " << c.stored.toString().toStdString();
    }
}

// The same values set on a data set's fields and buffered for an insert end up as the same stored row.
class FieldValueRoadsTest : public DatastoreTest
{
};

// Writes one row through the insert buffer and one through an appended data set record, then reads
// both back with one query and compares them column by column.
TEST_F(FieldValueRoadsTest, TheDataSetAndTheInsertBufferStoreAValueAlike)
{
    const QString path = Path(QStringLiteral("roads.mdb"));
    ASSERT_TRUE(TADOData::CreateDatabaseFile(path));
    TADOData db;
    QStringList reports;
    db.SetErrorReporter([&](const QString &text) { reports << text; });
    ASSERT_TRUE(db.OpenDataBase(path, QString(), false));
    db.ExecQuery(QStringLiteral("CREATE TABLE R (ID INTEGER PRIMARY KEY AUTOINCREMENT, ROAD TEXT, N INTEGER, "
                                "B YESNO, D DOUBLE, T DATETIME, S TEXT)"));
    // None of these has the type of its column, so each must be converted on the way in: three
    // number or boolean texts, a date text, and a number for the text column. The regional
    // settings are the fixture's, with a decimal point, yet "2,5" has to be understood.
    const std::pair<const char *, QVariant> values[] = {
        {"N", QStringLiteral("3.7")},
        {"B", QStringLiteral("True")},
        {"D", QStringLiteral("2,5")},
        {"T", QStringLiteral("5.6.2004 14:30:00")},
        {"S", 12},
    };

    db.ClearRecords();
    db.AddRecord();
    db.AddField(QStringLiteral("ROAD"), QStringLiteral("insert"));
    for (const auto &[column, value] : values)
        db.AddField(QLatin1String(column), value);
    // Fatal, because the comparison below needs this row as its first.
    ASSERT_GT(db.InsertRecords(QStringLiteral("R"), QStringLiteral("ID"), true), 0);

    // CreateDataSet gives a slot number; the slot is opened before its data set is fetched and
    // used.
    const int slot = db.CreateDataSet(QStringLiteral("SELECT * FROM R"));
    db.OpenDataSet(slot);
    TADODataSet *ds = db.GetDataSet(slot);
    // Append starts a new record, the SetValue calls fill it, and Post writes it. Without Post the
    // query below would find one row.
    ds->Append();
    ds->FieldByName(QStringLiteral("ROAD"))->SetValue(QStringLiteral("edit"));
    for (const auto &[column, value] : values)
        ds->FieldByName(QLatin1String(column))->SetValue(value);
    ds->Post();
    // Covers both roads at once: a refused value or a failed statement that was reported on either
    // would show up here.
    EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();

    // SQLite's typeof names the storage class of a value. AsString alone would give "4" for an
    // integer and for a text, so the classes are joined into one column and compared as well.
    // Ordering by ID puts the buffered row first and the edited one second. ROAD is left out
    // because it differs on purpose.
    const int check = db.CreateDataSet(
        QStringLiteral("SELECT typeof(N) || typeof(B) || typeof(D) || typeof(T) || typeof(S) AS KINDS, "
                       "N, B, D, T, S FROM R ORDER BY ID"));
    db.OpenDataSet(check);
    TADODataSet *stored = db.GetDataSet(check);
    ASSERT_EQ(stored->RecordCount(), 2);
    stored->First();
    // Copied as texts now, since the fields show the current record and Next moves on to the other
    // row.
    const QStringList first = {stored->Fields(0)->AsString(), stored->Fields(1)->AsString(),
                               stored->Fields(2)->AsString(), stored->Fields(3)->AsString(),
                               stored->Fields(4)->AsString(), stored->Fields(5)->AsString()};
    // Ties the first row to fixed results, as two rows that were wrong in the same way would still
    // match each other. N must be the integer 4, rounded from "3.7", and D and T must be stored as
    // real numbers.
    EXPECT_EQ(first[0], QStringLiteral("integerintegerrealrealtext"));
    EXPECT_EQ(first[1], QStringLiteral("4"));
    stored->Next();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(stored->Fields(i)->AsString(), first[i]) << i;
}

} // namespace
