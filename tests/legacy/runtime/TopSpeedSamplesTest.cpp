// The TopSpeed reader on the public sample files written by the real driver: what their sources state
// they contain.
#include "SampleFiles.h"
#include "TopSpeedFile.h"

#include "DateTimeSerial.h"

#include <gtest/gtest.h>

using namespace legacy;

namespace
{

// Keeps a file and the table read from it together for as long as a test uses either. Members are
// destroyed in reverse order, so the table goes before its file. Each opening gets its own object,
// so two openings of the same sample with other options can be compared side by side.
struct Opened {
    TopSpeedFile file;
    TopSpeedTable table;
};

// Opens a sample and its table of that name.
void openSample(Opened &o, const std::string &file, const std::string &table, const TpsOptions &options = {})
{
    // The ASSERT macros need a function that returns void, so the result goes out through o. A
    // failure leaves this helper only: the calling test runs on behind the call.
    ASSERT_EQ(o.file.open(samplePath(file).string(), options), FileError::None) << file;
    ASSERT_EQ(o.file.openTable(table, o.table), FileError::None) << file << " " << table;
}

std::string trimmed(std::string s)
{
    // For a string that is empty or all blanks, find_last_not_of gives npos, and npos + 1 wraps to
    // 0, so everything is erased. For "AB      " it gives 1 and the erase starts at 2. Zero bytes
    // are not blanks and stay.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Reads one number by field name. element counts within an array field, groupElement within the
// array of groups around it; both start at 0.
int64_t integer(const TopSpeedTable &t, const TpsRecord &r, const char *field, size_t element = 0,
                size_t groupElement = 0)
{
    const TpsField *f = t.field(field);
    EXPECT_NE(f, nullptr) << field;
    // A missing field and a missing value both end as -999999. The missing field has already been
    // reported by the EXPECT above; a missing value shows up only when the caller compares the
    // result, so no expected value may be -999999.
    return f ? t.number(r, *f, element, groupElement).value_or(Decimal(-999999, 0)).truncated() : -999999;
}

std::string text(const TopSpeedTable &t, const TpsRecord &r, const char *field, size_t element = 0,
                 size_t groupElement = 0)
{
    // A missing field gives "?" and not "", because "" is a legal answer: blank text and an
    // element past the end of an array both give it.
    const TpsField *f = t.field(field);
    EXPECT_NE(f, nullptr) << field;
    return f ? t.text(r, *f, element, groupElement) : "?";
}

std::string memo(const TopSpeedTable &t, const TpsRecord &r, const char *name)
{
    // A row without the memo must succeed and leave out empty, so "" from here with no failure
    // means that nothing is stored.
    std::string out;
    EXPECT_EQ(t.memo(r, t.memoIndex(name), out), FileError::None) << name;
    return out;
}

TEST(TopSpeedSamples, SuperfileHoldsTwoTablesFoundByNameNotByNumber)
{
    REQUIRE_SAMPLES();
    TopSpeedFile file;
    ASSERT_EQ(file.open(samplePath("SUPERFILE.TPS").string()), FileError::None);
    EXPECT_EQ(file.tableNames().size(), 2u);

    TopSpeedTable detail, base, none;
    ASSERT_EQ(file.openTable("detail", detail), FileError::None) << "names compare without case";
    ASSERT_EQ(file.openTable("UNNAMED", base), FileError::None);
    // The numbers are not positions in the list: the file has two tables, numbered 1 and 3. Their
    // rows have 2 and 4. Tables and rows draw on one sequence, which is why the last record number
    // in the header, checked at the end, is 4.
    EXPECT_EQ(detail.number(), 3u);
    EXPECT_EQ(base.number(), 1u);
    EXPECT_EQ(file.openTable("NOSUCHTABLE", none), FileError::NotFound);

    ASSERT_EQ(base.records().size(), 1u);
    EXPECT_EQ(base.records()[0].number, 2u);
    EXPECT_EQ(integer(base, base.records()[0], "ID"), 1);
    EXPECT_EQ(trimmed(text(base, base.records()[0], "NAME")), "base row");
    ASSERT_EQ(detail.records().size(), 1u);
    EXPECT_EQ(detail.records()[0].number, 4u);
    // A field is found with its prefix, as here, or without it, as in the next line.
    EXPECT_EQ(integer(detail, detail.records()[0], "SDT:ID"), 10);
    EXPECT_EQ(integer(detail, detail.records()[0], "ParentId"), 1);
    EXPECT_EQ(trimmed(text(detail, detail.records()[0], "TEXT")), "detail row");
    EXPECT_EQ(detail.recordLength(), 28);
    EXPECT_EQ(file.header().lastRecordNumber, 4u);
}

// The contents of COMPREHENSIVE.TPS, which ENCRYPTED.TPS holds too.
void expectComprehensive(const TopSpeedTable &t)
{
    // The order counts, since the loop below compares by position. A group has an entry of its
    // own, followed by its members: MIXED comes before GROUPTEXT, GROUPNUMBER and GROUPTAIL.
    const char *names[] = {"ID",          "MOMENT",    "AMOUNT", "FIXEDTEXT", "CSTRINGTEXT",
                           "PSTRINGTEXT", "NUMBERS",   "MIXED",  "GROUPTEXT", "GROUPNUMBER",
                           "GROUPTAIL",   "BIGRECORD", "ALIASA", "ALIASB"};
    const TpsType types[] = {TpsType::Long,    TpsType::Time,    TpsType::Decimal, TpsType::String,
                             TpsType::CString, TpsType::PString, TpsType::Long,    TpsType::Group,
                             TpsType::String,  TpsType::Long,    TpsType::String,  TpsType::String,
                             TpsType::String,  TpsType::String};
    // Must stop here on a mismatch, or the loop would index past the shorter list.
    ASSERT_EQ(t.fields().size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(t.fields()[i].shortName(), names[i]);
        EXPECT_EQ(t.fields()[i].type, types[i]) << names[i];
    }
    // ID and MOMENT take four bytes each, so the third field starts at 8.
    EXPECT_EQ(t.field("Amount")->offset, 8);
    EXPECT_EQ(t.field("Amount")->places, 2);
    // The last field starts at 1061 and the record is 1065 long, which leaves it four bytes.
    EXPECT_EQ(t.field("AliasB")->offset, 1061);
    EXPECT_EQ(t.recordLength(), 1065);
    ASSERT_EQ(t.keys().size(), 1u);
    // Keys, too, are found by prefixed name in either case.
    EXPECT_TRUE(t.key("smp:byid"));
    EXPECT_EQ(t.keys()[0].flags & 0x10, 0x10) << "primary";
    ASSERT_EQ(t.keys()[0].components.size(), 1u);
    // A component names its field by position in fields(), so 0 is ID.
    EXPECT_EQ(t.keys()[0].components[0].field, 0);
    EXPECT_FALSE(t.keys()[0].components[0].descending());
    ASSERT_EQ(t.memos().size(), 2u);
    // The declared size, not what a row stores: the first row holds 12000 bytes here. Memos and
    // blobs share this list, and isBlob() tells them apart.
    EXPECT_EQ(t.memos()[0].length, 16384);
    EXPECT_FALSE(t.memos()[0].isBlob());
    EXPECT_TRUE(t.memos()[1].isBlob());

    ASSERT_EQ(t.records().size(), 2u);
    const TpsRecord &one = t.records()[0];
    EXPECT_EQ(integer(t, one, "ID"), 1);
    // Times are hundredths of a second since midnight plus one: 4003342 hundredths are 40033.42
    // seconds, or 11:07:13.42.
    EXPECT_EQ(integer(t, one, "MOMENT"), 4003343);
    EXPECT_EQ(t.number(one, *t.field("AMOUNT"))->toString(), "0.12");
    // A fixed string keeps its padding, while the two string types below come back at their own
    // length. Comparing untrimmed text checks both.
    EXPECT_EQ(text(t, one, "FIXEDTEXT"), "AB      ");
    EXPECT_EQ(text(t, one, "CSTRINGTEXT"), "CString");
    EXPECT_EQ(text(t, one, "PSTRINGTEXT"), "Pascal");
    EXPECT_EQ(integer(t, one, "NUMBERS", 0), 0x11223344);
    EXPECT_EQ(integer(t, one, "NUMBERS", 1), 0x55667788);
    // A group can be read as raw bytes, which shows how its members lie in the record. GROUPNUMBER
    // is stored low byte first: 04 03 02 01 here is the 0x01020304 expected below.
    auto mixed = t.bytes(one, *t.field("MIXED"));
    EXPECT_EQ(std::vector<uint8_t>(mixed.begin(), mixed.end()),
              (std::vector<uint8_t>{0x47, 0x31, 0x20, 0x20, 0x04, 0x03, 0x02, 0x01, 0x00, 0x5A}));
    EXPECT_EQ(integer(t, one, "GROUPNUMBER"), 0x01020304);
    EXPECT_EQ(trimmed(text(t, one, "GROUPTEXT")), "G1");
    EXPECT_EQ(trimmed(text(t, one, "BIGRECORD")), "X");
    EXPECT_EQ(trimmed(text(t, one, "ALIASA")), "ONE");
    EXPECT_EQ(trimmed(text(t, one, "ALIASB")), "TWO");
    std::string large = memo(t, one, "LargeMemo");
    ASSERT_EQ(large.size(), 12000u);
    // The pattern counts from 1, so the first character is char(66), "B", and the 26th is "A".
    // ASSERT stops at the first wrong position instead of reporting thousands.
    for (size_t i = 1; i <= large.size(); ++i)
        ASSERT_EQ(large[i - 1], char(65 + i % 26)) << i;
    std::string blob = memo(t, one, "LARGEBLOB");
    ASSERT_EQ(blob.size(), 40000u);
    // The pattern repeats every 251 bytes, which is prime, so pieces lost, doubled or swapped at a
    // round size such as 256 would break it. The cast matters because char may be signed: values
    // above 127 would otherwise compare as negative.
    for (size_t i = 1; i <= blob.size(); ++i)
        ASSERT_EQ(uint8_t(blob[i - 1]), i % 251) << i;

    const TpsRecord &two = t.records()[1];
    EXPECT_EQ(integer(t, two, "ID"), 2);
    EXPECT_EQ(t.number(two, *t.field("AMOUNT"))->toString(), "0.00");
    EXPECT_EQ(text(t, two, "FIXEDTEXT"), "MIDNIGHT");
    EXPECT_EQ(text(t, two, "CSTRINGTEXT"), "C2");
    EXPECT_EQ(text(t, two, "PSTRINGTEXT"), "P2");
    EXPECT_EQ(integer(t, two, "NUMBERS", 0), 0);
    EXPECT_EQ(integer(t, two, "NUMBERS", 1), 0);
    EXPECT_EQ(trimmed(text(t, two, "GROUPTEXT")), "G2");
    EXPECT_EQ(integer(t, two, "GROUPNUMBER"), 0x0A0B0C0D);
    // The explicit length keeps the zero byte; a plain literal would end at it. Text from a fixed
    // string must therefore not be cut at a zero.
    EXPECT_EQ(text(t, two, "GROUPTAIL"), std::string("Q\0", 2));
    EXPECT_EQ(trimmed(text(t, two, "BIGRECORD")), "Y");
    EXPECT_EQ(trimmed(text(t, two, "ALIASA")), "AAA");
    // The row has neither memo nor blob, and that is no error. The name was written LargeMemo
    // above, so memo names also compare without case.
    EXPECT_EQ(memo(t, two, "LARGEMEMO"), "");
    EXPECT_EQ(memo(t, two, "LARGEBLOB"), "");
}

TEST(TopSpeedSamples, ComprehensiveHoldsEveryCommonFieldTypeAMemoAndABlob)
{
    REQUIRE_SAMPLES();
    Opened o;
    openSample(o, "COMPREHENSIVE.TPS", "UNNAMED");
    expectComprehensive(o.table);
    EXPECT_FALSE(o.file.wasEncrypted());

    Opened withOwner;
    openSample(withOwner, "COMPREHENSIVE.TPS", "UNNAMED", TpsOptions{"sample-owner"});
    // The flag tells what the file was, not which options were given.
    EXPECT_FALSE(withOwner.file.wasEncrypted()) << "an owner given for a plain file does no harm";
}

TEST(TopSpeedSamples, APackedZeroTimeIsNoTimeOrMidnightAsAsked)
{
    REQUIRE_SAMPLES();
    Opened plain, midnight;
    openSample(plain, "COMPREHENSIVE.TPS", "UNNAMED");
    // The second option turns a stored zero time into midnight, which is 1 because times are
    // counted from one. Without it the zero stays 0, meaning no time.
    openSample(midnight, "COMPREHENSIVE.TPS", "UNNAMED", TpsOptions{"", true});
    EXPECT_EQ(integer(plain.table, plain.table.records()[1], "MOMENT"), 0);
    EXPECT_EQ(integer(midnight.table, midnight.table.records()[1], "MOMENT"), 1);
    // A time that is not zero must come out the same under either setting.
    EXPECT_EQ(integer(midnight.table, midnight.table.records()[0], "MOMENT"), 4003343);
}

TEST(TopSpeedSamples, OwnerEncryptedFilesOpenOnlyWithTheirOwner)
{
    REQUIRE_SAMPLES();
    // One object takes three failing opens in a row. A missing owner and a wrong one give the same
    // InvalidFile as a file of another kind, so a caller cannot tell these cases apart by the
    // result.
    TopSpeedFile file;
    EXPECT_EQ(file.open(samplePath("ENCRYPTED.TPS").string()), FileError::InvalidFile);
    EXPECT_EQ(file.open(samplePath("ENCRYPTED.TPS").string(), TpsOptions{"wrong-owner"}),
              FileError::InvalidFile);
    EXPECT_EQ(file.open(samplePath("encrypted-a.tps").string()), FileError::InvalidFile);

    Opened encrypted;
    openSample(encrypted, "ENCRYPTED.TPS", "UNNAMED", TpsOptions{"sample-owner"});
    EXPECT_TRUE(encrypted.file.wasEncrypted());
    EXPECT_EQ(encrypted.file.tableNames().size(), 1u);
    // The same check as for the plain sample, so decryption must give back every field, memo and
    // blob byte for byte.
    expectComprehensive(encrypted.table);
}

TEST(TopSpeedSamples, TheEncryptedPairHoldsTheSameRecords)
{
    REQUIRE_SAMPLES();
    Opened plain, encrypted;
    openSample(plain, "not-encrypted.tps", "UNNAMED");
    openSample(encrypted, "encrypted-a.tps", "UNNAMED", TpsOptions{"a"});
    // Table and row numbers differ between the two files, so the rows are paired by position and
    // compared by their raw record image alone.
    EXPECT_EQ(plain.table.number(), 1u);
    EXPECT_EQ(encrypted.table.number(), 2u);
    ASSERT_EQ(plain.table.records().size(), 17u);
    ASSERT_EQ(encrypted.table.records().size(), 17u);
    for (size_t i = 0; i < 17; ++i)
        EXPECT_EQ(plain.table.records()[i].image, encrypted.table.records()[i].image) << i;
    EXPECT_EQ(plain.table.records().front().number, 2u);
    EXPECT_EQ(encrypted.table.records().front().number, 5u);

    const auto &records = plain.table.records();
    // Dates are serial day numbers in which 4 is 1 January 1801; 76751 is then 16 February 2011,
    // as the conversion below confirms.
    EXPECT_EQ(integer(plain.table, records.front(), "DATUM"), 73967);
    EXPECT_EQ(integer(plain.table, records.back(), "DATUM"), 76751);
    auto last = dateFromSerial(integer(plain.table, records.back(), "DATUM"));
    EXPECT_EQ(last->year, 2011);
    EXPECT_EQ(last->month, 2);
    EXPECT_EQ(last->day, 16);
}

TEST(TopSpeedSamples, UnnamedTableWithATinyBlob)
{
    REQUIRE_SAMPLES();
    Opened o;
    openSample(o, "UNNAMED.TPS", "UNNAMED");
    ASSERT_EQ(o.table.records().size(), 1u);
    const TpsRecord &r = o.table.records()[0];
    EXPECT_EQ(integer(o.table, r, "ID"), 1);
    EXPECT_EQ(trimmed(text(o.table, r, "VALUE")), "fallback");
    // The bytes come back raw and exactly two long, without padding or a length in front.
    EXPECT_EQ(memo(o.table, r, "SMALLBLOB"), "\xAA\x55");
}

TEST(TopSpeedSamples, TenThousandRowsInAThreeLevelTreeComeInKeyOrder)
{
    REQUIRE_SAMPLES();
    Opened o;
    openSample(o, "BATCH10001.TPS", "UNNAMED");
    const auto &records = o.table.records();
    ASSERT_EQ(records.size(), 10001u);
    for (size_t i = 0; i < records.size(); ++i) {
        // Row i has record number i + 2 and ID i + 1: the first is number 2 with ID 1 and "row 1".
        // A leaf page skipped, repeated or read out of order breaks this at once.
        ASSERT_EQ(records[i].number, i + 2);
        ASSERT_EQ(integer(o.table, records[i], "ID"), int64_t(i + 1));
        ASSERT_EQ(trimmed(text(o.table, records[i], "VALUE")), "row " + std::to_string(i + 1));
    }

    TopSpeedIndex byId(o.table, *o.table.key("BYID"));
    ASSERT_EQ(byId.size(), 10001u);
    // Gives the position of the first entry not less than the key. It may be size(), hence the
    // check before indexing.
    size_t at = byId.lowerBound({Decimal::fromInteger(5000)});
    ASSERT_LT(at, byId.size());
    EXPECT_EQ(integer(o.table, byId[at], "ID"), 5000);
    EXPECT_EQ(byId.lowerBound({Decimal::fromInteger(-5)}), 0u);
    // The highest ID is 10001, so nothing is at or after 10002 and the result is one past the last
    // entry.
    EXPECT_EQ(byId.lowerBound({Decimal::fromInteger(10002)}), byId.size());
}

TEST(TopSpeedSamples, AFalsePageSignatureInsideAnInternalPageIsNotTakenForAPage)
{
    REQUIRE_SAMPLES();
    // Works on a copy in memory; the sample on disk stays as it is.
    auto bytes = sampleBytes("BATCH10001.TPS");
    // The internal page at 187392 ends at 188387; 188160 lies in its separator keys.
    const uint32_t planted = 188160;
    // A page begins with its own file offset, low byte first. 188160 is 0x2DF00, so writing 00 DF
    // 02 00 there makes the spot look like the start of a page; it is also a multiple of 256, as
    // page offsets are.
    for (int i = 0; i < 4; ++i)
        bytes[planted + i] = uint8_t(planted >> (8 * i));
    TopSpeedFile file;
    TopSpeedTable table;
    ASSERT_EQ(file.open(std::move(bytes)), FileError::None);
    ASSERT_EQ(file.openTable("UNNAMED", table), FileError::None);
    // A reader that took the planted spot for a page would fail or lose or repeat rows.
    EXPECT_EQ(table.records().size(), 10001u);
}

TEST(TopSpeedSamples, MinimalTableWithTwoKeys)
{
    REQUIRE_SAMPLES();
    Opened o;
    openSample(o, "table.tps", "UNNAMED");
    ASSERT_EQ(o.table.fields().size(), 2u);
    // The stored name keeps its prefix, while the look-ups below leave it out.
    EXPECT_EQ(o.table.fields()[0].name, "CON1:OUDNR");
    EXPECT_EQ(o.table.fields()[0].type, TpsType::Short);
    EXPECT_EQ(o.table.fields()[1].name, "CON1:NEWNR");
    EXPECT_EQ(o.table.keys().size(), 2u);
    EXPECT_EQ(o.table.memos().size(), 0u);
    ASSERT_EQ(o.table.records().size(), 1u);
    EXPECT_EQ(o.table.records()[0].number, 2u);
    EXPECT_EQ(integer(o.table, o.table.records()[0], "OUDNR"), 1);
    EXPECT_EQ(integer(o.table, o.table.records()[0], "NEWNR"), 1);
}

TEST(TopSpeedSamples, ALoneHeaderReadsButIsNoFile)
{
    REQUIRE_SAMPLES();
    // This sample is a header without the pages it describes, so it can test readHeader() alone.
    auto bytes = sampleBytes("header.dat");
    TpsHeader header;
    ASSERT_EQ(TopSpeedFile::readHeader(bytes, header), FileError::None);
    EXPECT_EQ(header.fileLength, 383744u);
    EXPECT_EQ(header.fileLengthAgain, 383744u);
    EXPECT_EQ(header.lastRecordNumber, 5048u);
    EXPECT_EQ(header.changeCount, 15651u);
    // Page references count units of 256 bytes from the end of the 512-byte header: root page 7 is
    // 7 * 256 + 512 = 2304.
    EXPECT_EQ(header.rootPage * 0x100 + 0x200, 2304u);
    ASSERT_EQ(header.blocks.size(), 60u);
    const std::pair<uint32_t, uint32_t> expected[] = {
        {512, 512},       {512, 3840},      {3840, 138496},   {138496, 256000}, {256256, 321792},
        {321792, 356352}, {357376, 368128}, {369408, 376576}, {377344, 381440}, {381440, 383744}};
    for (size_t i = 0; i < header.blocks.size(); ++i) {
        // Ten of the 60 blocks are listed. The other 50 are empty, with start and end both at the
        // file length, 383744.
        auto want = i < std::size(expected) ? expected[i] : std::pair<uint32_t, uint32_t>{383744, 383744};
        EXPECT_EQ(header.blocks[i].first * 0x100 + 0x200, want.first) << i;
        EXPECT_EQ(header.blocks[i].second * 0x100 + 0x200, want.second) << i;
    }
    TopSpeedFile file;
    // readHeader() does not compare the stated length with the bytes at hand, but open() does. A
    // good header with its pages cut off is Corrupt, not InvalidFile.
    EXPECT_EQ(file.open(std::move(bytes)), FileError::Corrupt) << "the header says the file is longer";
}

TEST(TopSpeedSamples, ABadHeaderIsNotATopSpeedFile)
{
    REQUIRE_SAMPLES();
    TpsHeader header;
    EXPECT_EQ(TopSpeedFile::readHeader(sampleBytes("bad-header.dat"), header), FileError::InvalidFile);
    TopSpeedFile file;
    EXPECT_EQ(file.open(samplePath("bad-header.dat").string()), FileError::InvalidFile);
    // A text file must be turned away like a damaged header, and a missing file must be told apart
    // from both.
    EXPECT_EQ(file.open(samplePath("manifest.md").string()), FileError::InvalidFile);
    EXPECT_EQ(file.open(samplePath("no-such-file.tps").string()), FileError::NotFound);
}

TEST(TopSpeedSamples, TextMemosByRecord)
{
    REQUIRE_SAMPLES();
    Opened o;
    openSample(o, "table-with-memos.tps", "UNNAMED");
    EXPECT_EQ(o.file.header().fileLength, 1792u);
    EXPECT_EQ(o.file.header().lastRecordNumber, 5u);
    EXPECT_EQ(o.file.header().changeCount, 11u);
    const TopSpeedTable &t = o.table;
    ASSERT_EQ(t.fields().size(), 2u);
    EXPECT_EQ(t.fields()[0].name, "FIR:Name");
    EXPECT_EQ(t.fields()[0].totalLength, 64);
    EXPECT_EQ(t.fields()[0].valueBytes, 64);
    EXPECT_EQ(t.fields()[1].type, TpsType::Date);
    ASSERT_EQ(t.memos().size(), 2u);
    // The additional notes come first in the definition, so the rows below ask for memos by name
    // and not by position.
    EXPECT_EQ(t.memos()[0].name, "FIR:AdditionalNotes");
    EXPECT_EQ(t.memos()[0].length, 2048);
    EXPECT_EQ(t.memos()[1].name, "FIR:Notes");
    EXPECT_EQ(t.memos()[1].length, 1024);

    struct Row {
        uint32_t number;
        const char *name;
        CivilDate date;
        const char *notes;
        const char *additional;
    };
    // The last two rows matter most: one has no memo at all, the other only the additional notes.
    // Text given to the wrong memo or row would show there.
    const Row rows[] = {
        {2, "Joe Smith", {2016, 2, 9}, "Joe is a great guy to work with.", "He also likes sushi."},
        {3,
         "Jane Jones",
         {2019, 8, 22},
         "Jane knows how to make a great pot of coffee.",
         "She doesn't like sushi as much as Joe."},
        {4, "John NoNotes", {2019, 10, 7}, "", ""},
        {5, "Jimmy OneNote", {2013, 3, 14}, "", "Has a strange last name."},
    };
    ASSERT_EQ(t.records().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const TpsRecord &r = t.records()[i];
        EXPECT_EQ(r.number, rows[i].number);
        EXPECT_EQ(trimmed(text(t, r, "NAME")), rows[i].name);
        EXPECT_EQ(integer(t, r, "DATE"), serialFromDate(rows[i].date)) << rows[i].name;
        EXPECT_EQ(memo(t, r, "NOTES"), rows[i].notes);
        EXPECT_EQ(memo(t, r, "ADDITIONALNOTES"), rows[i].additional);
    }
}

TEST(TopSpeedSamples, TimeFieldsAsStandardTimes)
{
    REQUIRE_SAMPLES();
    Opened o;
    openSample(o, "table-with-time.TPS", "UNNAMED");
    ASSERT_EQ(o.table.records().size(), 1u);
    // 2299500 hundredths after midnight are 06:23:15, and the value below is 12:59:59, each stored
    // with one added.
    EXPECT_EQ(integer(o.table, o.table.records()[0], "ClockIn"), 2299501);
    EXPECT_EQ(integer(o.table, o.table.records()[0], "ClockOut"), 4679901);
}

TEST(TopSpeedSamples, ArraysGroupsAndArraysOfGroups)
{
    REQUIRE_SAMPLES();
    Opened o;
    openSample(o, "array-of-groups.TPS", "UNNAMED");
    const TopSpeedTable &t = o.table;
    ASSERT_EQ(t.records().size(), 1u);
    const TpsRecord &r = t.records()[0];
    EXPECT_EQ(r.number, 2u);
    EXPECT_EQ(trimmed(text(t, r, "A")), "Hello world!");
    const char *words[] = {"First", "Second", "Third", "Fourth", "Fifth", "Sixth"};
    for (size_t i = 0; i < 6; ++i) {
        // All six elements of either array are reached by one flat index from 0.
        EXPECT_EQ(trimmed(text(t, r, "BArray", i)), words[i]);
        EXPECT_EQ(integer(t, r, "CArray2_3", i), int64_t(i + 1));
    }
    EXPECT_EQ(text(t, r, "BArray", 6), "") << "past the array";
    EXPECT_EQ(integer(t, r, "DSubA"), 123456);
    EXPECT_EQ(trimmed(text(t, r, "DSubB")), "Field B in Group D");
    // A member refers to its group by position in fields().
    EXPECT_EQ(t.fields()[t.field("DSubB")->group].shortName(), "DGroup");
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(trimmed(text(t, r, "ESubAArray", i)), "ESubA " + std::to_string(i + 1));
    EXPECT_EQ(integer(t, r, "ESubB"), 987654);
    // The second element of the group array lies 124 bytes on; this file leaves it blank.
    EXPECT_EQ(t.bytes(r, *t.field("ESubAArray"), 0, 1).data() - t.bytes(r, *t.field("ESubAArray")).data(),
              124);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(trimmed(text(t, r, "ESubAArray", i, 1)), "");
    // Blank here means spaces, not zeros, so four bytes of 0x20 read as a number give 0x20202020.
    EXPECT_EQ(integer(t, r, "ESubB", 0, 1), 0x20202020);
    // The group array has two elements, so index 2 gives an empty range instead of bytes from
    // beyond it.
    EXPECT_TRUE(t.bytes(r, *t.field("ESubB"), 0, 2).empty()) << "past the array of groups";
}

} // namespace
