// GetKVRVersion: the database version as a number, and its result codes.
#include "ExportFixture.h"

using namespace exporttest;

namespace
{

// Runs GetKVRVersion on a block filled with a path and a blank version field.
class GetKVRVersionTest : public ExportFixture
{
protected:
    // Compares the block with a copy taken before the call: the answer must come through the
    // return value alone, with no byte of the block changed.
    int32_t version(const std::string &path)
    {
        GetKVRVersionBlock block;
        fillField(block.IMPORTFILENAME, path);
        fillField(block.VERSION, "");
        GetKVRVersionBlock before = block;
        int32_t result = GetKVRVersion(&block);
        EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0);
        return result;
    }
};

// The second character is skipped and anything after the third is ignored, so "2.10" gives 21. A
// text of one character gives just that digit.
TEST_F(GetKVRVersionTest, FormsTheNumberFromTheFirstAndThirdCharacters)
{
    const std::pair<const char *, int32_t> cases[] = {
        {"1.3", 13}, {"1.4", 14}, {"2.0", 20}, {"2.10", 21}, {"9", 9}};
    for (auto [text, number] : cases) {
        tpstest::LegacyLogbookBuilder b(text);
        EXPECT_EQ(version(save(b, std::string("v") + text + ".kvr")), number) << text;
    }
}

// Each stage of failure has its own code: no file or no block, a file that is not TopSpeed, a
// database without the VKVERSION table, and that table without a row.
TEST_F(GetKVRVersionTest, ResultCodes)
{
    EXPECT_EQ(version((dir / "missing.kvr").string()), -20);
    EXPECT_EQ(GetKVRVersion(nullptr), -20);

    std::ofstream(dir / "text.kvr") << "no TopSpeed file";
    EXPECT_EQ(version((dir / "text.kvr").string()), 36 * -6000);

    tpstest::TopSpeedWriter noVersion;
    noVersion.addTable("DIVES", "DIV").field("DIVESYSID", legacy::TpsType::Long);
    noVersion.save((dir / "noversion.kvr").string());
    EXPECT_EQ(version((dir / "noversion.kvr").string()), 2 * -6000);

    tpstest::TopSpeedWriter empty;
    empty.addTable("VKVERSION", "VER").text("VJBVERSIONSTR", 20);
    empty.save((dir / "empty.kvr").string());
    EXPECT_EQ(version((dir / "empty.kvr").string()), 33 * -7000);
}

} // namespace
