// The test-side writer and the reader together: every field type, arrays, groups, memos, blobs and keys
// read back the same under each variant of the container layout; key order and the "at or after" look-up.
#include "TopSpeedWriter.h"
#include "TopSpeedFile.h"

#include <gtest/gtest.h>

using namespace legacy;
using tpstest::TopSpeedWriter;
using tpstest::WriterOptions;

namespace
{

std::string memoText(size_t length)
{
    std::string s;
    // Each character follows from its position, so a lost or misplaced memo segment changes the
    // text unless the shift is a multiple of 26.
    for (size_t i = 0; i < length; ++i)
        s.push_back(char('a' + i % 26));
    return s;
}

// One table of every kind of field; row i carries values derived from i.
void buildSampleTable(TopSpeedWriter &writer, int rows)
{
    // Fields, memos and keys are defined on this reference before the first row is added.
    // expectSampleTable() works out the same values again from the row number, so the two must
    // change together.
    auto &t = writer.addTable("EVERYTHING", "EVT");
    t.field("ID", TpsType::Long)
        .field("B", TpsType::Byte)
        .field("S", TpsType::Short)
        .field("US", TpsType::UShort);
    t.field("UL", TpsType::ULong).field("R", TpsType::Real).field("SR", TpsType::SReal);
    // DEC is an array of nine with 16 decimal places, far more than a double could carry. SMALL
    // takes two bytes of packed decimal, three digits and a sign, which the value 99.9 fills.
    t.field("D", TpsType::Date).field("T", TpsType::Time).decimal("DEC", 10, 16, 9).decimal("SMALL", 2, 1);
    t.text("NAME", 40).text("CNAME", 12, 1, TpsType::CString).text("PNAME", 12, 1, TpsType::PString);
    t.text("PICTURED", 10, 1, TpsType::String, "@s10");
    t.beginGroup("PAIR", 3).field("LEFT", TpsType::Long).text("RIGHT", 5).endGroup();
    // Stands behind the group array, so a wrong group size would shift it and show in its values.
    t.field("TAIL", TpsType::UShort, 4);
    t.memo("NOTES", 8100).blob("PICTURE");
    // A trailing minus makes a component descending: KEYNAME sorts by name, then by falling ID.
    t.key("KEYID", {"ID"}, 0x10).key("KEYNAME", {"NAME", "ID-"}, 0x05);
    for (int i = 0; i < rows; ++i) {
        auto &r = t.addRow();
        // IDs fall as rows are added, so key order differs from record order. The unsigned fields
        // get values beyond the signed range, 60000 and 4000000000, so a reader that took them as
        // signed would give negative numbers.
        r.set("ID", 1000 - i)
            .set("B", i % 256)
            .set("S", -i)
            .set("US", 60000 + i % 5000)
            .set("UL", int64_t(4000000000u) + i);
        // Quarters and 1.5 are exact in binary, so even the shorter real loses nothing. Time
        // 360001 is 01:00:00, and each row adds one second.
        r.setReal("R", i * 0.25).setReal("SR", 1.5).set("D", 73000 + i).set("T", 360001 + i * 100);
        for (size_t k = 0; k < 9; ++k)
            r.setDecimal("DEC", std::to_string(i) + ".000000000000000" + std::to_string(k + 1), k);
        r.setDecimal("SMALL", i % 2 ? "-1.5" : "99.9");
        // Every third row is in lower case and the digit repeats every seven rows, which gives
        // KEYNAME ties across case: of 30 rows, 3, 10, 17 and 24 share one name.
        r.setText("NAME", i % 3 ? "Name " + std::to_string(i % 7) : "name " + std::to_string(i % 7));
        r.setText("CNAME", "c" + std::to_string(i)).setText("PNAME", "p" + std::to_string(i));
        r.setText("PICTURED", "pic");
        for (size_t g = 0; g < 3; ++g)
            r.set("LEFT", int64_t(i * 10 + g), 0, g).setText("RIGHT", "r" + std::to_string(g), 0, g);
        for (size_t k = 0; k < 4; ++k)
            r.set("TAIL", int64_t(k), k);
        if (i % 4 == 0)
            r.setMemo("NOTES", memoText(300 + i * 37));
        // Row 0 gets 12345 zero bytes, so a blob must be read by length and not up to a zero.
        if (i % 5 == 0)
            r.setMemo("PICTURE", std::string(12345 + i, char(i)));
    }
}

void expectSampleTable(const TopSpeedTable &t, int rows)
{
    ASSERT_EQ(int(t.records().size()), rows);
    // Numbers are compared as text, so the decimal places must match as well as the value.
    auto n = [&](const TpsRecord &r, const char *f, size_t e = 0, size_t g = 0) {
        return t.number(r, *t.field(f), e, g)->toString();
    };
    auto s = [&](const TpsRecord &r, const char *f, size_t e = 0, size_t g = 0) {
        std::string v = t.text(r, *t.field(f), e, g);
        return v.erase(v.find_last_not_of(' ') + 1);
    };
    for (int i = 0; i < rows; ++i) {
        const TpsRecord &r = t.records()[i];
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(n(r, "ID"), std::to_string(1000 - i));
        EXPECT_EQ(n(r, "B"), std::to_string(i % 256));
        EXPECT_EQ(n(r, "S"), std::to_string(-i));
        EXPECT_EQ(n(r, "US"), std::to_string(60000 + i % 5000));
        EXPECT_EQ(n(r, "UL"), std::to_string(4000000000u + i));
        EXPECT_DOUBLE_EQ(*t.real(r, *t.field("R")), i * 0.25);
        EXPECT_DOUBLE_EQ(*t.real(r, *t.field("SR")), 1.5);
        EXPECT_EQ(n(r, "D"), std::to_string(73000 + i));
        EXPECT_EQ(n(r, "T"), std::to_string(360001 + i * 100));
        for (size_t k = 0; k < 9; ++k)
            EXPECT_EQ(n(r, "DEC", k), std::to_string(i) + ".000000000000000" + std::to_string(k + 1));
        EXPECT_EQ(n(r, "SMALL"), i % 2 ? "-1.5" : "99.9");
        EXPECT_EQ(s(r, "NAME"), (i % 3 ? "Name " : "name ") + std::to_string(i % 7));
        EXPECT_EQ(s(r, "CNAME"), "c" + std::to_string(i));
        EXPECT_EQ(s(r, "PNAME"), "p" + std::to_string(i));
        EXPECT_EQ(s(r, "PICTURED"), "pic");
        for (size_t g = 0; g < 3; ++g) {
            EXPECT_EQ(n(r, "LEFT", 0, g), std::to_string(i * 10 + g));
            EXPECT_EQ(s(r, "RIGHT", 0, g), "r" + std::to_string(g));
        }
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(n(r, "TAIL", k), std::to_string(k));
        // Rows without a memo or blob must still return None, with empty text.
        std::string notes, picture;
        ASSERT_EQ(t.memo(r, t.memoIndex("NOTES"), notes), FileError::None);
        ASSERT_EQ(t.memo(r, t.memoIndex("PICTURE"), picture), FileError::None);
        EXPECT_EQ(notes, i % 4 == 0 ? memoText(300 + i * 37) : "");
        EXPECT_EQ(picture, i % 5 == 0 ? std::string(12345 + i, char(i)) : "");
    }
}

struct Variant {
    const char *name;
    WriterOptions options;
};

// Starts from the default options, so a variant states just what it changes. The parameter is a
// plain function pointer, so the lambdas passed in cannot capture anything.
WriterOptions with(void (*change)(WriterOptions &))
{
    WriterOptions o;
    change(o);
    return o;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Variant.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Variant &v, std::ostream *os)
{
    *os << v.name;
}

class WriterVariants : public testing::TestWithParam<Variant>
{
};

TEST_P(WriterVariants, EveryFieldReadsBackAsWritten)
{
    const int rows = 60;
    TopSpeedWriter writer(GetParam().options);
    buildSampleTable(writer, rows);
    // A second table in the same file makes the reader keep the rows of the two apart.
    writer.addTable("OTHER", "OTH").field("X", TpsType::Long).addRow().set("X", 7);
    TopSpeedFile file;
    ASSERT_EQ(file.open(writer.build()), FileError::None);
    TopSpeedTable table, other;
    ASSERT_EQ(file.openTable("everything", table), FileError::None);
    expectSampleTable(table, rows);
    ASSERT_EQ(file.openTable("OTHER", other), FileError::None);
    ASSERT_EQ(other.records().size(), 1u);
    EXPECT_EQ(other.number(other.records()[0], *other.field("X"))->truncated(), 7);
}

// The names end up in the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WriterVariants,
    testing::Values(
        Variant{"Defaults", WriterOptions{}},
        Variant{"Uncompressed", with([](WriterOptions &o) { o.compress = false; })},
        Variant{"DeepTree", with([](WriterOptions &o) {
                    o.leafCapacity = 300;
                    o.fanout = 3;
                })},
        Variant{"DefinitionInPartsLittleEndian", with([](WriterOptions &o) { o.definitionPartSize = 40; })},
        Variant{"DefinitionInPartsBigEndian", with([](WriterOptions &o) {
                    o.definitionPartSize = 40;
                    o.bigEndianPartNumbers = true;
                })},
        Variant{"PictureAlwaysPadded", with([](WriterOptions &o) { o.pictureAlwaysPadded = true; })},
        Variant{"SmallSegmentsNoKeyEntries", with([](WriterOptions &o) {
                    // With seven bytes a segment, even the shortest memo of 300 bytes is spread
                    // over 43 of them and must be joined in order.
                    o.memoSegmentSize = 7;
                    o.blobSegmentSize = 1000;
                    o.writeKeyEntries = false;
                })}),
    [](const testing::TestParamInfo<Variant> &info) { return std::string(info.param.name); });

TEST(TopSpeedWriter, BuildsMultiLevelTreesWhenAsked)
{
    WriterOptions o;
    o.leafCapacity = 300;
    o.fanout = 3;
    TopSpeedWriter writer(o);
    buildSampleTable(writer, 60);
    // The layout is asked for after the build, which is run here for its page lists; the bytes are
    // dropped.
    writer.build();
    // Uses the same settings as the DeepTree variant and so proves that variant is really deep: at
    // three children a page, more than 20 leaves need at least seven pages above them, and those
    // need parents too.
    EXPECT_GT(writer.layout().internalPages.size(), 3u) << "more than one internal level";
    EXPECT_GT(writer.layout().leafPages.size(), 20u);
}

TEST(TopSpeedIndex, OrdersByKeyWithTiesInRecordOrderAndFindsTheFirstAtOrAfter)
{
    TopSpeedWriter writer;
    buildSampleTable(writer, 30);
    TopSpeedFile file;
    ASSERT_EQ(file.open(writer.build()), FileError::None);
    TopSpeedTable t;
    ASSERT_EQ(file.openTable("EVERYTHING", t), FileError::None);

    // Rows were written with falling IDs: key order is the reverse of record order.
    TopSpeedIndex byId(t, *t.key("KEYID"));
    // Thirty rows have IDs 1000 down to 971, so position 0 must hold 971, the last row written.
    for (size_t i = 0; i < byId.size(); ++i)
        EXPECT_EQ(t.number(byId[i], *t.field("ID"))->truncated(), 971 + int64_t(i));
    EXPECT_EQ(t.number(byId[byId.lowerBound({Decimal::fromInteger(980)})], *t.field("ID"))->truncated(), 980);
    EXPECT_EQ(t.number(byId[byId.lowerBound({*Decimal::parse("980.5")})], *t.field("ID"))->truncated(), 981)
        << "no exact match: the next key";
    EXPECT_EQ(byId.lowerBound({Decimal::fromInteger(1001)}), byId.size());

    // NOCASE name ascending, then ID descending.
    TopSpeedIndex byName(t, *t.key("KEYNAME"));
    for (size_t i = 1; i < byName.size(); ++i) {
        // partsAt() gives the values an entry is sorted by, with names already folded to upper
        // case, so a plain comparison is enough.
        auto a = std::get<std::string>(byName.partsAt(i - 1)[0]);
        auto b = std::get<std::string>(byName.partsAt(i)[0]);
        ASSERT_LE(a, b);
        if (a == b) {
            // IDs are unique, so within one name they must fall strictly.
            EXPECT_GT(std::get<Decimal>(byName.partsAt(i - 1)[1]), std::get<Decimal>(byName.partsAt(i)[1]));
        }
    }
    // The key may be given in part: with the name alone, the result is the first of the rows that
    // share it, whatever their IDs.
    size_t first = byName.lowerBound({std::string("NAME 3")});
    ASSERT_LT(first, byName.size());
    EXPECT_EQ(std::get<std::string>(byName.partsAt(first)[0]), "NAME 3");
    EXPECT_EQ(first, byName.lowerBound({std::string("name 3   ")})) << "without case and trailing blanks";

    // The same order on a plain field list, with ties kept in record order.
    TopSpeedIndex byByte(t, {t.field("SMALL")});
    for (size_t i = 1; i < byByte.size(); ++i)
        if (byByte.partsAt(i - 1)[0] == byByte.partsAt(i)[0]) {
            EXPECT_LT(byByte[i - 1].number, byByte[i].number);
        }
}

TEST(TopSpeedIndex, FindsTheKeyThatStartsWithAField)
{
    TopSpeedWriter writer;
    // One row will do, since the keys come from the definition and not from the data.
    buildSampleTable(writer, 1);
    TopSpeedFile file;
    ASSERT_EQ(file.open(writer.build()), FileError::None);
    TopSpeedTable t;
    ASSERT_EQ(file.openTable("EVERYTHING", t), FileError::None);
    ASSERT_TRUE(keyStartingWith(t, "NAME"));
    EXPECT_EQ(keyStartingWith(t, "NAME")->shortName(), "KEYNAME");
    // ID is also the second part of KEYNAME, but only a first component counts, so KEYID is found.
    // B begins no key and gives null, which callers must check.
    EXPECT_EQ(keyStartingWith(t, "id")->shortName(), "KEYID");
    EXPECT_EQ(keyStartingWith(t, "B"), nullptr);
}

} // namespace
