// Files that are not TopSpeed files, cut off or damaged: the reader answers with an error code and never
// reads past the data (these tests are also meant to be run under AddressSanitizer).
#include "SampleFiles.h"
#include "TopSpeedFile.h"
#include "TopSpeedWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace legacy;
using tpstest::TopSpeedWriter;
using tpstest::WriterOptions;

namespace
{

// A file image with the positions of its root and leaf pages, so that a case can damage a chosen
// structure instead of a fixed offset.
struct Built {
    std::vector<uint8_t> bytes;
    tpstest::WrittenLayout layout;
};

// Builds 40 rows with a key and memos. The small leaf capacity and fanout spread them over many
// pages, which the cases need because they address leaves by index. Each memo is one letter
// repeated 700 times, which gives run-length compression something to shorten.
Built buildFile(WriterOptions options = {})
{
    options.leafCapacity = 400;
    options.fanout = 4;
    TopSpeedWriter writer(options);
    auto &t = writer.addTable("DIVES", "DIV");
    t.field("ID", TpsType::Long).text("SITE", 40).decimal("DEPTH", 6, 8).memo("NOTES", 8100);
    t.key("KEYID", {"ID"});
    for (int i = 0; i < 40; ++i) {
        auto &r =
            t.addRow().set("ID", i).setText("SITE", "Site " + std::to_string(i)).setDecimal("DEPTH", "12.5");
        r.setMemo("NOTES", std::string(700, char('a' + i % 26)));
    }
    // The layout is fetched after build has run, as it describes the file just written.
    Built b{writer.build(), {}};
    b.layout = writer.layout();
    return b;
}

// Writes the value low byte first. The four bytes from the given position must lie inside the
// vector; nothing here checks that.
void put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}
uint16_t get16(const std::vector<uint8_t> &b, size_t at)
{
    return uint16_t(b[at] | (b[at + 1] << 8));
}

// Reads everything a caller could read; the point is that nothing of it goes past the data.
FileError readEverything(std::vector<uint8_t> bytes)
{
    TopSpeedFile file;
    // The first error at any stage ends the walk and becomes the result, so a test can expect one
    // code for the whole file.
    if (FileError e = file.open(std::move(bytes)); e != FileError::None)
        return e;
    for (const std::string &name : file.tableNames()) {
        TopSpeedTable t;
        if (FileError e = file.openTable(name, t); e != FileError::None)
            return e;
        for (const TpsRecord &r : t.records()) {
            for (const TpsField &f : t.fields())
                for (size_t e = 0; e < f.elements; ++e) {
                    // Each field is read as all three kinds whatever its type, and the results are
                    // dropped; only the reading itself matters.
                    t.number(r, f, e);
                    t.text(r, f, e);
                    t.real(r, f, e);
                }
            for (size_t m = 0; m < t.memos().size(); ++m) {
                std::string out;
                if (FileError e = t.memo(r, int(m), out); e != FileError::None)
                    return e;
            }
        }
        // A search through each key makes the index code walk its entries as well.
        for (const TpsKey &k : t.keys())
            TopSpeedIndex(t, k).lowerBound({Decimal::fromInteger(3)});
    }
    return FileError::None;
}

// The baseline for the damage cases: if the intact file did not read, their error codes would
// prove nothing.
TEST(TopSpeedDamage, TheUndamagedFileReads)
{
    EXPECT_EQ(readEverything(buildFile().bytes), FileError::None);
}

// One way to spoil a file, given its bytes and layout, and the code the reader must answer with.
struct Damage {
    const char *name;
    std::function<void(std::vector<uint8_t> &, const tpstest::WrittenLayout &)> apply;
    FileError expected;
};

void PrintTo(const Damage &d, std::ostream *os)
{
    *os << d.name;
}

class Damaged : public testing::TestWithParam<Damage>
{
};

// Each case damages a newly built file, so no damage carries over to the next one.
TEST_P(Damaged, GivesItsErrorCode)
{
    Built b = buildFile();
    GetParam().apply(b.bytes, b.layout);
    EXPECT_EQ(readEverything(b.bytes), GetParam().expected);
}

// The 16-bit values at offsets 4 and 6 of a leaf differ when its data is compressed, and the
// run-length cases need such a leaf. If there is none, the test is marked as failed and the first
// leaf is returned so that the caller can go on.
size_t firstCompressedLeaf(const std::vector<uint8_t> &b, const tpstest::WrittenLayout &l)
{
    for (size_t leaf : l.leafPages)
        if (get16(b, leaf + 4) != get16(b, leaf + 6))
            return leaf;
    ADD_FAILURE() << "no compressed leaf";
    return l.leafPages.front();
}

// Page references count units of 0x100 bytes from offset 0x200, so a page at 0x1200 has the
// reference 0x10. RootNotAPage adds one to the right reference, and ChildCycle makes the root its
// own child, which a reader without a check would follow forever. Damage to the header's identity
// gives InvalidFile, while a recognised file with broken pages gives Corrupt.
INSTANTIATE_TEST_SUITE_P(
    Cases, Damaged,
    testing::Values(
        Damage{"Empty", [](auto &b, auto &) { b.clear(); }, FileError::InvalidFile},
        Damage{"WrongMagic", [](auto &b, auto &) { b[0x0E] = 'T'; }, FileError::InvalidFile},
        Damage{"EncryptedLooking", [](auto &b, auto &) { b[0] = 0x5A; }, FileError::InvalidFile},
        Damage{"HeaderSize", [](auto &b, auto &) { b[5] = 1; }, FileError::InvalidFile},
        Damage{"HeaderOnly", [](auto &b, auto &) { b.resize(0x100); }, FileError::Corrupt},
        Damage{"CutOff", [](auto &b, auto &) { b.resize(b.size() - 300); }, FileError::Corrupt},
        Damage{"RootPastTheEnd", [](auto &b, auto &) { put32(b, 0x1C, 0x00FFFFFF); }, FileError::Corrupt},
        Damage{"RootNotAPage",
               [](auto &b, auto &l) { put32(b, 0x1C, uint32_t((l.rootPage - 0x200) / 0x100 + 1)); },
               FileError::Corrupt},
        Damage{"LeafOffsetWrong", [](auto &b, auto &l) { put32(b, l.leafPages[1], 0x1234); },
               FileError::Corrupt},
        Damage{"LeafPastTheEnd", [](auto &b, auto &l) { b[l.leafPages.back() + 5] = 0xFF; },
               FileError::Corrupt},
        Damage{"LeafCountTooHigh", [](auto &b, auto &l) { b[l.leafPages[2] + 11] = 0x7F; },
               FileError::Corrupt},
        Damage{"RleZeroCount", [](auto &b, auto &l) { b[firstCompressedLeaf(b, l) + 13] = 0; },
               FileError::Corrupt},
        Damage{"RleTooLong", [](auto &b, auto &l) { b[firstCompressedLeaf(b, l) + 6] = 20; },
               FileError::Corrupt},
        Damage{"ChildCycle",
               [](auto &b, auto &l) { put32(b, l.rootPage + 13, uint32_t((l.rootPage - 0x200) / 0x100)); },
               FileError::Corrupt},
        Damage{"ChildListPastThePage", [](auto &b, auto &l) { b[l.rootPage + 11] = 0x40; },
               FileError::Corrupt}),
    [](const testing::TestParamInfo<Damage> &info) { return std::string(info.param.name); });

// The definition is stored in parts of 16 bytes, one of which is left out. Opening the file still
// succeeds; the gap shows only when the table's definition is put together.
TEST(TopSpeedDamage, AMissingDefinitionPartMakesTheTableUnreadable)
{
    WriterOptions o;
    o.definitionPartSize = 16;
    o.omitDefinitionPart = 2;
    Built b = buildFile(o);
    TopSpeedFile file;
    ASSERT_EQ(file.open(b.bytes), FileError::None);
    TopSpeedTable t;
    EXPECT_EQ(file.openTable("DIVES", t), FileError::BadDefinition);
}

// The gap must be reported instead of returning a shortened text.
TEST(TopSpeedDamage, AMemoWithAMissingSegmentIsDamaged)
{
    WriterOptions o;
    o.omitMemoSegment = 1;
    EXPECT_EQ(readEverything(buildFile(o).bytes), FileError::BadMemo);
}

TEST(TopSpeedDamage, ABlobWhoseLengthDoesNotMatchItsDataIsDamaged)
{
    WriterOptions o;
    // Without compression the blob stands in the file byte for byte, so the search below can find
    // it.
    o.compress = false;
    TopSpeedWriter writer(o);
    writer.addTable("T", "T")
        .field("ID", TpsType::Long)
        .blob("DATA")
        .addRow()
        .set("ID", 1)
        .setMemo("DATA", "\x11\x22\x33");
    auto bytes = writer.build();
    // A four-byte length, low byte first, then the three data bytes. Changing the 3 to 9 claims
    // more data than is stored.
    const uint8_t stored[] = {3, 0, 0, 0, 0x11, 0x22, 0x33};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(stored), std::end(stored));
    ASSERT_NE(at, bytes.end());
    *at = 9;
    EXPECT_EQ(readEverything(bytes), FileError::BadMemo);
}

// Starts with the header alone and adds 0x100 bytes at a time, stopping short of the full file.
TEST(TopSpeedDamage, ATreeCutShortAtAnyPageGivesAnError)
{
    Built b = buildFile();
    for (size_t length = 0x200; length < b.bytes.size(); length += 0x100) {
        auto cut = b.bytes;
        cut.resize(length);
        put32(cut, 6, uint32_t(length)); // the header agrees, so the tree itself must be checked
        EXPECT_EQ(readEverything(cut), FileError::Corrupt) << length;
    }
}

TEST(TopSpeedDamage, RandomDamageNeverReadsPastTheData)
{
    Built b = buildFile();
    // The fixed seed gives the same damage in each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; ++round) {
        auto bytes = b.bytes;
        int flips = 1 + int(random() % 8);
        // Positions start at 0x200 to leave the header intact; otherwise many rounds would end in
        // open without reaching the pages.
        for (int i = 0; i < flips; ++i)
            bytes[0x200 + random() % (bytes.size() - 0x200)] = uint8_t(random());
        readEverything(std::move(bytes)); // any answer will do, as long as it is an answer
    }
}

TEST(TopSpeedDamage, DamagedSampleFilesGiveErrors)
{
    REQUIRE_SAMPLES();
    std::mt19937 random(7);
    for (const char *name :
         {"COMPREHENSIVE.TPS", "array-of-groups.TPS", "table-with-memos.tps", "SUPERFILE.TPS"}) {
        auto original = sampleBytes(name);
        for (int round = 0; round < 150; ++round) {
            auto bytes = original;
            // The XOR value is between 1 and 255, never 0, so the byte surely changes. A changed
            // byte may still be harmless, for example inside a text, so the result is not checked.
            bytes[0x200 + random() % (bytes.size() - 0x200)] ^= uint8_t(1 + random() % 255);
            readEverything(std::move(bytes));
        }
        // Cutting always has to give an error, even when a single byte is missing. 0x1FF is one
        // byte less than the header.
        for (size_t length :
             {size_t{0}, size_t{17}, size_t{0x1FF}, original.size() / 2, original.size() - 1}) {
            auto cut = original;
            cut.resize(length);
            EXPECT_NE(readEverything(cut), FileError::None) << name << " cut to " << length;
        }
    }
}

} // namespace
