// Checksummed persistent objects, and the memory-image file that the log modules use by default.
#include "Common/SDK/DiveComputer/NemboSeries/persObj.h"
#include "Common/SDK/DiveComputer/NemboSeries/persFile.h"
#include "Common/SDK/DiveComputer/NemboSeries/persRingLogger.h"

#include "NemboRingBuilder.h"
#include "RingImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace Varvik::NemboSeries;
namespace fs = std::filesystem;

// Loads persistent objects from memory images built in the test, then exercises the image file
// that stands behind the default hooks. The object tests install an image through RingImage,
// choose a checksum and look at both the result and the last error. The file tests share a fixture
// that points the per-user data folder at a temporary directory, so seeks, reads and writes start
// from no file. The hooks, the checksum choice and the environment are process-wide, so tests put
// them back when done.
TEST(PersObj, ChecksumIsThePlainXorOrTheXorSeededWithTheCount)
{
    // 1 ^ 2 ^ 3 is 0, so with this data the seeded form gives the bare count, 3.
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_EQ(persChecksumXor(bytes, 3), 0);
    EXPECT_EQ(persChecksumXorCount(bytes, 3), 3);
}

TEST(PersObj, LoadChecksTheByteAfterTheObjectWithTheChosenChecksum)
{
    struct Case {
        std::uint8_t model;
        PersChecksum checksum;
        bool loads;
        PersError error;
    };
    // Models 14 and 16 store different checksums. Over the six bytes of this object the two forms
    // differ by XOR with 6, so a mismatched pair can't pass by chance.
    const Case cases[] = {
        {14, persChecksumXor, true, PersError::None},
        {16, persChecksumXorCount, true, PersError::None},
        {16, persChecksumXor, false, PersError::BadLayout},
        {14, persChecksumXorCount, false, PersError::BadLayout},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.model));
        NemboTest::NemboRingBuilder builder(c.model);
        builder.diveHistory(4250, 600, 12);
        RingImage::Installed hooks(builder.image());
        persObjSetChecksum(c.checksum);
        std::uint8_t history[6] = {};
        EXPECT_EQ(persObjLoad(history, &persDiveHistory, sizeof history), c.loads);
        EXPECT_EQ(persLastError(), c.error);
        if (c.loads) {
            EXPECT_EQ(history[0] | history[1] << 8, 4250);
            EXPECT_EQ(history[4] | history[5] << 8, 12);
        }
    }
    // Installed resets the hooks but not the checksum choice, which would otherwise carry the last
    // case's function into later tests.
    persObjSetChecksum(nullptr);
}

TEST(PersObj, UnreadableObjectIsACommunicationFailure)
{
    NemboTest::NemboRingBuilder builder(18);
    builder.freeDiveHistory({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // The object fills 150 to 165 and its checksum is at 166, so the two rounds fail on the first
    // data byte and on the checksum byte.
    for (std::uint16_t address : {150, 166}) {
        RingImage::Installed hooks(builder.image());
        // This has to follow the construction of Installed, which clears the set.
        RingImage::unreadable = {address};
        std::uint8_t object[16];
        EXPECT_FALSE(persObjLoad(object, &persFreeDiveHistory, sizeof object));
        EXPECT_EQ(persLastError(), PersError::CommFailure);
    }
    RingImage::Installed hooks(builder.image());
    std::uint8_t object[16];
    EXPECT_TRUE(persObjLoad(object, &persFreeDiveHistory, sizeof object));
    EXPECT_FALSE(persObjLoad(object, nullptr, sizeof object));
}

namespace
{

struct ImageFileTest : ::testing::Test {
    fs::path folder = fs::temp_directory_path() / ("nembo-image-" + std::to_string(::getpid()));
    std::string saved;

    void SetUp() override
    {
        // The value is copied into a string because the setenv below may invalidate the pointer
        // that getenv returned.
        if (const char *old = std::getenv("XDG_DATA_HOME"))
            saved = old;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        persFileDelete();
    }
    void TearDown() override
    {
        persFileDelete();
        saved.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
        fs::remove_all(folder);
    }
    fs::path file() const { return folder / "Varvik" / "Abyssor" / "Nembo9Eeprom.dat"; }
};

} // namespace

TEST_F(ImageFileTest, LivesInThePerUserDataFolder)
{
    EXPECT_EQ(fs::path(persFilePath()), file());
    ::unsetenv("XDG_DATA_HOME");
    // The path follows the environment at the time of the call, so unsetting the variable takes
    // effect without any restart or reset.
    EXPECT_EQ(fs::path(persFilePath()),
              fs::path(std::getenv("HOME")) / ".local/share/Varvik/Abyssor/Nembo9Eeprom.dat");
}

TEST_F(ImageFileTest, ReadingAMissingImageFailsAndCreatesNothing)
{
    std::uint8_t bytes[8];
    // Either step may be the one that fails; the read is tried only if the seek succeeded.
    EXPECT_FALSE(persFileSeek(400, 8) && persFileRead(bytes, 8));
    // The ring over the default hooks: no image, so a failed read, and still no file.
    EXPECT_FALSE(persRingStartup());
    EXPECT_EQ(persLastError(), PersError::CommFailure);
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(ImageFileTest, HoldsExactlyTheBytesWrittenAndNoFill)
{
    const std::uint8_t written[] = {7, 8, 9};
    ASSERT_TRUE(persFileSeek(0, 3));
    ASSERT_TRUE(persFileWrite(written, 3));
    EXPECT_EQ(fs::file_size(file()), 3u);

    std::uint8_t back[3] = {};
    ASSERT_TRUE(persFileSeek(0, 3));
    ASSERT_TRUE(persFileRead(back, 3));
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 3), std::vector<std::uint8_t>(written, written + 3));
    // Bytes the file does not hold are not read.
    ASSERT_TRUE(persFileSeek(2, 3));
    // The seek to 2 passes because it is checked against the image size, but only one of the three
    // bytes asked for is in the file.
    EXPECT_FALSE(persFileRead(back, 3));
}

TEST_F(ImageFileTest, RefusesPositionsBeyondTheImageSize)
{
    RingImage::Installed hooks({}); // records the failed check instead of logging it
    persSetReadHook(nullptr);
    // The end of the access may equal the image size of 0x8000: 0x7FFF + 2 is 0x8001 and is
    // refused, while 0x7FFE + 2 is exactly 0x8000.
    EXPECT_FALSE(persFileSeek(0x7FFF, 2));
    EXPECT_TRUE(persFileSeek(0x7FFE, 2));
    EXPECT_EQ(RingImage::failedChecks, std::vector<std::string>{"(offset + n) <= (uint16_t)pFile->fileSize"});
}
