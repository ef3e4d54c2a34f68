// Error log: line formats and time stamps, when the file is created, appending to what is there, and the
// switch to another file.
#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "Common/SDK/DiveComputer/ErrorFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Varvik::ErrorFile;

namespace
{

// The day is matched by [ \d]\d because it may be padded with a blank, so " 5" and "15" both fit.
// The pattern ends with the line break, which lets the tests append the patterns of the following
// lines directly.
const std::string headerPattern =
    R"(------------------- Error Log \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4} -------------------\n)";

// Binary mode leaves the line ends as they are on disk. A file that cannot be opened reads as an
// empty string, so the tests that expect a file to be absent ask fs::exists instead.
std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is closed at the end of the statement, so the text is on disk before a log
// opens the same file.
void writeFile(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The whole text has to fit the pattern, not just a part of it: a second header, a stray line or a
// missing line break makes the match fail.
bool matches(const std::string &text, const std::string &pattern)
{
    return std::regex_match(text, std::regex(pattern));
}

class ErrorLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run at the same time out of each other's
        // folder. The folder is removed first in case an earlier run with the same id left one
        // behind.
        dir = fs::temp_directory_path() / ("errorlog-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const char *name) const { return (dir / name).string(); }

    // A log whose clock the test sets.
    std::unique_ptr<ErrorFile> makeLog(const char *name)
    {
        // The lambda reads now at each call, so a test can change the time between two lines. It
        // refers to the fixture, which therefore has to outlive the log.
        return std::make_unique<ErrorFile>(path(name), [this] { return now.load(); });
    }

    fs::path dir;
    // Atomic because several threads may read the clock while they log.
    std::atomic<std::uint32_t> now{0};
};

} // namespace

TEST(ErrorLogFormat, TimeStampIsSecondsAndMillisecondsSinceStart)
{
    struct Case {
        std::uint32_t elapsedMs;
        const char *stamp;
    };
    // The milliseconds are padded to three digits: 65007 is 65 s and 7 ms, giving "[65.007]". The
    // last case is the largest 32-bit value and must not turn negative.
    for (const Case &c : {Case{65007, "[65.007]"}, Case{7, "[0.007]"}, Case{0, "[0.000]"},
                          Case{1000, "[1.000]"}, Case{4294967295u, "[4294967.295]"}})
        EXPECT_EQ(ErrorFile::timeStamp(c.elapsedMs), c.stamp) << c.elapsedMs;
}

TEST(ErrorLogFormat, SourceFileIsNamedWithoutItsFolders)
{
    struct Case {
        const char *path;
        const char *name;
    };
    // Both kinds of slash separate folders, whatever the platform, and a name without a folder
    // comes back unchanged.
    for (const Case &c :
         {Case{"D:\\src\\Port", "Port"}, Case{"/work/devicelib/Common/CommPort.cpp", "CommPort.cpp"},
          Case{"CommPort.cpp", "CommPort.cpp"}})
        EXPECT_STREQ(ErrorFile::baseName(c.path), c.name) << c.path;
}

TEST_F(ErrorLogTest, NothingLoggedCreatesNoFileAndLeavesAnOldOneAlone)
{
    writeFile(path("old.log"), "previous run\n");
    {
        // Both logs are destroyed at the end of this block, before the checks, so a file written
        // on destruction would be noticed as well.
        auto log = makeLog("old.log");
        auto other = makeLog("never.log");
        other->setFileName(path("renamed.log").c_str());
    }
    EXPECT_EQ(readFile(path("old.log")), "previous run\n");
    EXPECT_FALSE(fs::exists(path("never.log")));
    EXPECT_FALSE(fs::exists(path("renamed.log")));
}

TEST_F(ErrorLogTest, FirstLineWritesTheHeaderThenEveryLineIsStamped)
{
    auto log = makeLog("ErrorLog.txt");
    now = 65007;
    // The failed check returns false, which lets VERIFY pass on the outcome of its condition.
    EXPECT_FALSE(log->verifyFailed("m_handle != INVALID", "D:\\src\\Port", 42));
    now = 65100;
    log->trace("Open port 3\n");
    // A null text adds no line: the pattern below ends right after "Open port 3".
    log->trace(nullptr);
    EXPECT_TRUE(matches(readFile(path("ErrorLog.txt")),
                        headerPattern +
                            R"(\[65\.007\] VERIFY\(m_handle != INVALID\) failed: file: Port, line: 42\n)" +
                            R"(\[65\.100\] Open port 3\n)"));
}

TEST_F(ErrorLogTest, LogIsAppendedToWhatTheFileAlreadyHolds)
{
    writeFile(path("QZ.log"), "2025-12-20 01:24:33 program log line\n");
    auto log = makeLog("QZ.log");
    now = 7;
    log->trace("Create ReaderThread\n");
    // The header follows the old line instead of replacing it or going to the top of the file.
    EXPECT_TRUE(matches(readFile(path("QZ.log")), R"(2025-12-20 01:24:33 program log line\n)" +
                                                      headerPattern + R"(\[0\.007\] Create ReaderThread\n)"));
}

TEST_F(ErrorLogTest, SwitchBeforeAnythingWasLoggedOnlyChangesTheName)
{
    auto log = makeLog("ErrorLog.txt");
    log->setFileName(path("ErrorLog.txt").c_str()); // the current name: nothing happens
    // A null name must be harmless and must not prevent the next switch.
    log->setFileName(nullptr);
    log->setFileName(path("QZ.log").c_str());
    log->trace("first\n");
    EXPECT_FALSE(fs::exists(path("ErrorLog.txt")));
    EXPECT_TRUE(matches(readFile(path("QZ.log")), headerPattern + R"(\[0\.000\] first\n)"));
}

TEST_F(ErrorLogTest, SwitchAfterLinesWereLoggedCopiesThemToTheNewFile)
{
    auto log = makeLog("ErrorLog.txt");
    now = 1500;
    log->trace("before\n");
    // Holds the header and "[1.500] before". Taking the header from the file allows exact
    // comparisons below, although its date is not known in advance.
    const std::string oldContent = readFile(path("ErrorLog.txt"));

    log->setFileName(path("ErrorLog.txt").c_str());
    EXPECT_EQ(readFile(path("ErrorLog.txt")), oldContent) << "switching to the current name writes nothing";

    now = 2000;
    log->setFileName(path("QZ.log").c_str());
    now = 2500;
    log->trace("after\n");

    EXPECT_EQ(readFile(path("ErrorLog.txt")), oldContent) << "the old file keeps its lines";
    // The new file starts with a copy of the old one, so it has one header, not two. The line
    // about the change carries the time of the switch, 2000 ms, and comes before anything logged
    // later.
    EXPECT_EQ(readFile(path("QZ.log")), oldContent + "[2.000] ErrorLogFile changed '" + path("ErrorLog.txt") +
                                            "' -> '" + path("QZ.log") + "'\n[2.500] after\n");
}

TEST_F(ErrorLogTest, SwitchToAnotherNameOfTheSameFileDoesNotCopyItIntoItself)
{
    auto log = makeLog("QZ.log");
    log->trace("line\n");
    const std::string before = readFile(path("QZ.log"));
    // The extra "." gives a different string for the same file, so comparing the names is not
    // enough to detect it.
    log->setFileName((dir / "." / "QZ.log").string().c_str());
    // A dot does not match a line break here, so .* covers the two names but no further line.
    EXPECT_TRUE(matches(readFile(path("QZ.log")),
                        headerPattern + R"(\[0\.000\] line\n\[0\.000\] ErrorLogFile changed .*\n)"));
    EXPECT_EQ(readFile(path("QZ.log")).substr(0, before.size()), before);
}

TEST_F(ErrorLogTest, LineIsLostWhenTheFileCannotBeOpenedAndTheNextLineTriesAgain)
{
    // The folder does not exist yet, so the file cannot be opened.
    auto log = makeLog("missing/ErrorLog.txt");
    EXPECT_FALSE(log->verifyFailed("ok", "x.cpp", 1));
    fs::create_directories(dir / "missing");
    log->trace("second\n");
    // The header still comes first, and the line that failed earlier is not written belatedly.
    EXPECT_TRUE(matches(readFile(path("missing/ErrorLog.txt")), headerPattern + R"(\[0\.000\] second\n)"));
}

TEST_F(ErrorLogTest, LinesFromManyThreadsNeverInterleave)
{
    auto log = makeLog("ErrorLog.txt");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each line is handed over in a single trace call; that call is the unit that must
            // stay in one piece.
            for (int i = 0; i < 200; ++i)
                log->trace(("thread " + std::to_string(t) + " line " + std::to_string(i) + "\n").c_str());
        });
    for (auto &thread : threads)
        thread.join();
    std::istringstream lines(readFile(path("ErrorLog.txt")));
    std::string line;
    std::getline(lines, line); // header
    int count = 0;
    while (std::getline(lines, line)) {
        EXPECT_TRUE(matches(line, R"(\[0\.000\] thread \d line \d+)")) << line;
        ++count;
    }
    // 4 threads with 200 lines each. The pattern finds mixed lines, the count finds lost ones.
    EXPECT_EQ(count, 800);
}

TEST_F(ErrorLogTest, VerifyAndDebugTraceWriteToTheProcessLog)
{
    // VERIFY and DebugTrace use the log of the process, not one made by makeLog, so the patterns
    // below accept any time stamp.
    Varvik::setErrorLogFile(path("process.log").c_str());
    int *handle = nullptr;
    // A condition that holds writes nothing; only the null handle shows up in the file.
    EXPECT_TRUE(VERIFY(1 + 1 == 2));
    EXPECT_FALSE(VERIFY(handle));
    // The pieces joined by << must come out as one line with one stamp.
    Varvik::DebugTrace() << "Windows error code: " << 5 << ", port "
                         << "COM3"
                         << "\n";
    EXPECT_TRUE(matches(
        readFile(path("process.log")),
        headerPattern + R"(\[\d+\.\d{3}\] VERIFY\(handle\) failed: file: ErrorLogTest\.cpp, line: \d+\n)" +
            R"(\[\d+\.\d{3}\] Windows error code: 5, port COM3\n)"));
}
