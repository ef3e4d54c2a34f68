// The run time's pieces that the transfer library uses: the clock, queues, fixed-width texts, plain files
// and the window with its timer and loop.
#include "FixedText.h"
#include "RecordQueue.h"
#include "RunClock.h"
#include "RunFile.h"
#include "RunWindow.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace
{

// Exercises the run time's building blocks one by one, with no port and no transfer. The clock,
// queue, text and file tests call their classes directly, while most window tests run a real event
// loop that a timer event or a posted close has to end. The clock's pace is shared by the whole
// process, so tests that change it finish by setting it back to 1.
TEST(RunClock, NeverGoesBackwardsAcrossAChangeOfPace)
{
    std::int32_t last = legacy::clockHundredths();
    // The steps down are the risky ones: a clock that multiplied all elapsed time by the current
    // pace would, after 1000 real hundredths, fall from 8000 to 1000 on going from 8 to 1.
    for (int pace : {1, 8, 1, 3, 1}) {
        legacy::setClockPace(pace);
        for (int i = 0; i < 50; ++i) {
            const std::int32_t now = legacy::clockHundredths();
            // Equal readings are fine, since many fit into one hundredth.
            EXPECT_GE(now, last);
            last = now;
        }
    }
    legacy::setClockPace(1);
}

TEST(RunClock, PausesAdvanceTheClockByAtLeastTheirLength)
{
    for (int pace : {1, 4}) {
        legacy::setClockPace(pace);
        const std::int32_t start = legacy::clockHundredths();
        legacy::pauseTicks(2); // 11 hundredths
        // The pause is measured on the paced clock itself, so the same bound holds at both paces.
        EXPECT_GE(legacy::clockHundredths() - start, 11) << pace;
    }
    legacy::setClockPace(1);
}

TEST(RecordQueue, TakesDropsAndCuts)
{
    legacy::ByteQueue queue;
    EXPECT_EQ(queue.take(), 0) << "an empty queue gives a cleared record";
    queue.addAll(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6});
    EXPECT_EQ(queue.take(), 1);
    // After the take, 2 to 6 remain; dropping two from the front leaves 4, 5, 6. A cut keeps at
    // most that many from the front, so cut(5) changes nothing and cut(1) leaves 4, and dropping
    // more than is held just empties the queue.
    queue.drop(2);
    EXPECT_EQ(queue.toVector(), (std::vector<std::uint8_t>{4, 5, 6}));
    queue.cut(5);
    EXPECT_EQ(queue.records(), 3u);
    queue.cut(1);
    EXPECT_EQ(queue.toVector(), std::vector<std::uint8_t>{4});
    queue.drop(10);
    EXPECT_TRUE(queue.empty());
}

TEST(FixedText, ReadsEndWithinTheField)
{
    // Strings with an inner NUL are given their length, or the literal would end at it. The end
    // rule decides what the NUL means: A.CVN stops there, while under TrailingBlanks "JO" keeps it
    // as a third character. A full field with neither NUL nor blanks ends at its width.
    struct Case {
        std::string field;
        legacy::TextEnd end;
        std::string text;
    } cases[] = {
        {"NAME  ", legacy::TextEnd::NulOrTrailingBlanks, "NAME"},
        {std::string("A.CVN\0xyz  ", 11), legacy::TextEnd::NulOrTrailingBlanks, "A.CVN"},
        {std::string("JO\0  ", 5), legacy::TextEnd::TrailingBlanks, std::string("JO\0", 3)},
        {"FULLFIELD", legacy::TextEnd::NulOrTrailingBlanks, "FULLFIELD"},
        {"      ", legacy::TextEnd::TrailingBlanks, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(legacy::blockText(c.field.data(), c.field.size(), c.end), c.text) << c.field;
}

TEST(FixedText, WritesAreCutToFit)
{
    // The six bytes are all text with no terminator, hence the explicit length when reading back.
    // The second write must also blank out what the first left behind AB.
    char field[6];
    legacy::putBlockText(field, "TOO LONG TEXT");
    EXPECT_EQ(std::string(field, 6), "TOO LO");
    legacy::putBlockText(field, "AB");
    EXPECT_EQ(std::string(field, 6), "AB    ");
    legacy::FixedText<4> text("ABCDEFG");
    EXPECT_EQ(text.str(), "ABCD");
    text = "XY";
    EXPECT_EQ(text.str(), "XY");
}

TEST(RunFile, CreatesAppendsAndReportsTheFileLayersErrors)
{
    char pattern[] = "/tmp/runfile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string path = (folder / "IMAGE.BIN").string();

    legacy::BinaryFile file;
    ASSERT_EQ(file.create(path), legacy::FileError::None);
    ASSERT_EQ(file.append(0xAB), legacy::FileError::None);
    // Closed before the file is opened again or read, so that the byte has reached it.
    ASSERT_EQ(file.close(), legacy::FileError::None);
    ASSERT_EQ(file.openAppend(path), legacy::FileError::None);
    ASSERT_EQ(file.append(0xCD), legacy::FileError::None);
    ASSERT_EQ(file.close(), legacy::FileError::None);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(legacy::RunFile::readAll(path, bytes), legacy::FileError::None);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xAB, 0xCD}));

    ASSERT_EQ(file.openAppend(path), legacy::FileError::None);
    // Truncating empties the whole file, although it was opened for appending behind two bytes.
    ASSERT_EQ(file.truncate(), legacy::FileError::None);
    file.close();
    ASSERT_EQ(legacy::RunFile::readAll(path, bytes), legacy::FileError::None);
    // The vector still held two bytes from the earlier read, so this also shows that readAll
    // replaces its contents.
    EXPECT_TRUE(bytes.empty());

    legacy::TextFile text;
    ASSERT_EQ(text.create((folder / "dump.txt").string()), legacy::FileError::None);
    text.writeLine("one");
    text.writeLine("two");
    text.close();
    std::vector<std::string> lines;
    ASSERT_EQ(legacy::TextFile::readLines((folder / "dump.txt").string(), lines), legacy::FileError::None);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));

    // A missing parent folder counts as not found, whereas a path that is itself a folder is
    // denied.
    EXPECT_EQ(file.create((folder / "missing" / "x").string()), legacy::FileError::NotFound);
    EXPECT_EQ(file.openRead((folder / "none").string()), legacy::FileError::NotFound);
    EXPECT_EQ(file.create(folder.string()), legacy::FileError::AccessDenied) << "a folder";
    std::filesystem::remove_all(folder);
}

// Counts its window events and closes itself from its own timer, so run() returns without any
// user.
class CountingWindow : public legacy::RunWindow
{
public:
    int opened = 0, timers = 0, closings = 0;
    int closeAfterTimers = 3;

protected:
    void onOpened() override
    {
        ++opened;
        startTimer(1);
    }
    void onTimer() override
    {
        // Matches one count exactly, so the close is asked for once; a negative closeAfterTimers
        // is never reached and leaves the window open.
        if (++timers == closeAfterTimers)
            closeWindow();
    }
    void onClosing() override { ++closings; }
};

TEST(RunWindow, RunsItsLoopUntilClosed)
{
    // A hidden window has to get the same events and end its loop in the same way. Each round has
    // a new window, so the counts start from zero.
    for (bool hidden : {false, true}) {
        CountingWindow window;
        window.run(hidden);
        EXPECT_EQ(window.opened, 1);
        EXPECT_EQ(window.timers, 3) << "no timer event after the window closed";
        EXPECT_EQ(window.closings, 1);
        EXPECT_FALSE(window.isVisible());
    }
}

TEST(RunWindow, UserCloseEndsTheLoopAndAYieldingPause)
{
    CountingWindow window;
    window.closeAfterTimers = -1;
    // Both shots are posted before run(), which blocks until the window closes. The pause begins
    // at once, and the close after 50 ms has to arrive inside it.
    QTimer::singleShot(50, &window, [&] { window.close(); });
    const std::int32_t start = legacy::clockHundredths();
    QTimer::singleShot(0, &window, [&] { window.pauseYielding(1000); });
    window.run();
    // The limit is five seconds at pace 1, far above the 50 ms after which the close comes.
    EXPECT_LT(legacy::clockHundredths() - start, 500) << "the pause ended with the window";
    EXPECT_EQ(window.closings, 1);
}

TEST(RunWindow, FontReachesEveryControl)
{
    legacy::RunWindow window;
    // Owned by the window through Qt's parent link, so it needs no delete.
    auto *child = new QWidget(&window);
    // The style value joins a weight with flag bits: 700 makes the font bold and 0x1000 italic,
    // and underline stays off.
    window.applyFont("DejaVu Sans", 11, 700 | 0x1000, 0);
    EXPECT_EQ(child->font().pointSize(), 11);
    EXPECT_TRUE(child->font().bold());
    EXPECT_TRUE(child->font().italic());
    EXPECT_FALSE(child->font().underline());
}

} // namespace
