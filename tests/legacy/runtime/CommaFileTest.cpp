// Comma-delimited files: the line form the logbook's reader splits, and files that fail to be written.
#include "CommaFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace legacy;
namespace fs = std::filesystem;

namespace
{

// Opened in binary so that the CR LF line ends reach the comparison unchanged.
std::string readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test an empty folder named after the process id, so test processes running at the
// same time do not touch each other's files. It is removed after each test.
class CommaFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("commafile-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Trailing blanks of a text are cut, inner quotes are doubled, and an empty text still gets its
// quotes. CR and LF each become one blank, so a record cannot break over two lines. Decimals are
// rounded to the places asked for, 12.25 at one place giving 12.3, and reals are written without
// an exponent.
TEST(CommaRecord, QuotesTextsAndWritesNumbersPlain)
{
    struct Case {
        CommaRecord record;
        const char *line;
    };
    Case cases[] = {
        {CommaRecord().integer(12).text("Blue Hole  ").integer(-3), "12,\"Blue Hole\",-3"},
        {CommaRecord().text("say \"hi\"").text(""), "\"say \"\"hi\"\"\",\"\""},
        {CommaRecord().text("line one\r\nline two"), "\"line one  line two\""},
        {CommaRecord().text("a, b").decimal(*Decimal::parse("12.25"), 1).decimal(Decimal::fromInteger(3), 2),
         "\"a, b\",12.3,3.00"},
        {CommaRecord().real(0.5).real(1e-7).real(-250.0).real(0), "0.5,0.0000001,-250,0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.record.line(), c.line);
}

// The last record ends with CR LF too.
TEST_F(CommaFileTest, WritesOneRecordPerLineEndingCrLf)
{
    CommaFile file;
    ASSERT_EQ(file.create((dir / "out.CSV").string()), FileError::None);
    ASSERT_TRUE(file.append(CommaRecord().integer(1).text("one")));
    ASSERT_TRUE(file.append(CommaRecord().integer(2).text("two")));
    ASSERT_EQ(file.close(), FileError::None);
    EXPECT_EQ(readAll(dir / "out.CSV"), "1,\"one\"\r\n2,\"two\"\r\n");
}

// Creating a file is enough to empty it, even if no record follows. For a link, create must fail
// before the file behind it is changed.
TEST_F(CommaFileTest, EmptiesAnExistingFileAndRefusesASymbolicLink)
{
    std::ofstream(dir / "old.CSV") << "stale";
    CommaFile file;
    ASSERT_EQ(file.create((dir / "old.CSV").string()), FileError::None);
    ASSERT_EQ(file.close(), FileError::None);
    EXPECT_EQ(readAll(dir / "old.CSV"), "");

    std::ofstream(dir / "elsewhere.txt") << "keep";
    fs::create_symlink(dir / "elsewhere.txt", dir / "link.CSV");
    CommaFile linked;
    EXPECT_NE(linked.create((dir / "link.CSV").string()), FileError::None);
    EXPECT_EQ(readAll(dir / "elsewhere.txt"), "keep");
}

TEST_F(CommaFileTest, ReportsAFileThatCannotBeCreatedOrWritten)
{
    CommaFile missingFolder;
    EXPECT_EQ(missingFolder.create((dir / "no" / "such.CSV").string()), FileError::NotFound);

    // The skip comes after the missing-folder check, so that part still runs on systems without
    // this device.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    CommaFile full;
    ASSERT_EQ(full.create("/dev/full"), FileError::None);
    // Opening /dev/full works but writing to it fails for lack of space. The result of append is
    // left unchecked; what counts is that close reports the failure.
    full.append(CommaRecord().text(std::string(200000, 'x')));
    EXPECT_EQ(full.close(), FileError::WriteFailed);
}

TEST_F(CommaFileTest, DiscardRemovesTheFile)
{
    CommaFile file;
    ASSERT_EQ(file.create((dir / "partial.CSV").string()), FileError::None);
    file.append(CommaRecord().integer(1));
    file.discard();
    EXPECT_FALSE(fs::exists(dir / "partial.CSV"));
}

} // namespace
