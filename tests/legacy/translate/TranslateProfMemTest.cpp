// KVRTranslateProfMem and KVRTRPMI as a caller sees them: the block, the memory-image file, the results
// and the export file.
#include "KvrTranslateExports.h"
#include "OldImageBuilder.h"
#include "TranslateTestSupport.h"

#include <gtest/gtest.h>

#include "RunClock.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstring>

using namespace translate_test;

namespace
{

// Creates the file or replaces what it held. Binary mode keeps image bytes such as 0x0A as they
// are on every platform, and an empty vector leaves an empty file, which the failure cases use.
void writeFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The image most tests share: model 20 and two copies of one dive with three samples, the middle
// one carrying an event. The expected counts below follow from it: 1 device, 2 dives, 6 samples, 2
// events.
std::vector<uint8_t> layout1Image()
{
    oldimages::Device device;
    device.model = 20;
    // The first two bytes print as two digits each and the last two as one four-digit number, high
    // byte first, so this serial reads 01020003 in the exports.
    device.serial = {1, 2, 0, 3};
    oldimages::Dive dive;
    dive.samples = {{10, {}}, {33, {{0x7F, 0}}}, {12, {}}};
    return oldimages::buildLayout1(device, {dive, dive});
}

// The four queues a caller of KVRTRPMI supplies.
struct CallerQueues {
    legacy::RecordQueue<KVRDeviceRecord> dlhq;
    legacy::RecordQueue<KVRDiveRecord> dhq;
    legacy::RecordQueue<KVRSampleRecord> dpq;
    legacy::RecordQueue<KVREventRecord> daq;

    // The queues outlive the call, so a second translate() on the same object starts with whatever
    // the first one left in them.
    int32_t translate(const KVRTranslateBlock &block) { return KVRTRPMI(&block, &dlhq, &dhq, &dpq, &daq); }
};

// The translation window's timer and pauses at ten times the wall clock's pace.
class TranslateCall : public testing::Test
{
protected:
    void SetUp() override { legacy::setClockPace(10); }
    // Puts the pace back to 1 so that later tests in the same process run at normal speed. It also
    // runs after a failed ASSERT.
    void TearDown() override { legacy::setClockPace(1); }
};

} // namespace

TEST_F(TranslateCall, WritesTheDumpOfAnImageAndLeavesTheBlockAsItWas)
{
    TempFolder folder;
    writeFile(folder / "PROFILE.CVN", layout1Image());
    KVRTranslateBlock block = blockFor(1, 2, folder / "PROFILE.CVN", folder / "varvikdevice.txt");
    KVRTranslateBlock before;
    // Copied with memcpy rather than assigned, because the later memcmp also compares padding
    // bytes, which an assignment need not carry over.
    std::memcpy(&before, &block, sizeof block);

    ASSERT_EQ(KVRTranslateProfMem(&block), 0);
    EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0);
    const std::vector<std::string> lines = splitAt(readFile(folder / "varvikdevice.txt"), "\r\n");
    ASSERT_EQ(lines.size(), 1u + 2 * (1 + 3 + 1));
    EXPECT_EQ(lines[0], "10,20,0,01020003,");
    EXPECT_EQ(lines[3], "30,2,33");
    // The event {0x7F, 0} in decimal, directly after the sample it belongs to.
    EXPECT_EQ(lines[4], "40,127,0");
}

TEST_F(TranslateCall, WritesDl7InExportMode1)
{
    TempFolder folder;
    writeFile(folder / "PROFILE.CVN", layout1Image());
    KVRTranslateBlock block = blockFor(1, 1, folder / "PROFILE.CVN", folder / "out.zxu");
    ASSERT_EQ(KVRTranslateProfMem(&block), 0);
    // DL7 segments end in a lone carriage return, unlike the CR LF of the dump.
    const std::vector<std::string> lines = splitAt(readFile(folder / "out.zxu"), "\r");
    // Three segments head the file. Each dive then has two segments before its three samples and
    // two after them, so the total is 3 + 2 * 7 = 17.
    ASSERT_EQ(lines.size(), 3u + 2 * (4 + 3));
    EXPECT_TRUE(lines[0].starts_with("FSH|"));
    EXPECT_TRUE(lines[1].starts_with("ZRH|^~<>{}|VRV103|01020003|"));
    // The 2 counts the dives in the file, while the 1 is the number stored in the dive, which is
    // the same for both copies.
    EXPECT_EQ(lines.back().substr(0, 8), "ZDT|2|1|");
}

// The oldest dive of a layout-0 ring, with a value of its own in every header field, reaches the dump and
// DL7 unshifted: surface interval, dive number, samples and dive time.
TEST_F(TranslateCall, TheFirstDiveOfALayout0RingReachesBothExportsUnshifted)
{
    TempFolder folder;
    oldimages::Device device;
    oldimages::Dive dive;
    // The values differ from one another so that a header read one byte too early or too late
    // shows up as a wrong field in the lines checked below.
    dive.surfaceMinutes = 17;
    dive.surfaceHours = 2;
    dive.number = 9;
    dive.samples = {{33, {}}, {66, {}}, {12, {}}};
    dive.adjust = 0x04;
    writeFile(folder / "PROFILE.CVN", oldimages::buildLayout0(device, {dive}).bytes);

    KVRTranslateBlock dump = blockFor(0, 2, folder / "PROFILE.CVN", folder / "varvikdevice.txt");
    ASSERT_EQ(KVRTranslateProfMem(&dump), 0);
    const std::vector<std::string> lines = splitAt(readFile(folder / "varvikdevice.txt"), "\r\n");
    // One device line, one dive line and three samples; without events there are no further lines.
    ASSERT_EQ(lines.size(), 1u + 1 + 3);
    // The dump puts the minutes of the surface interval before its hours: 17, 2, then dive number
    // 9 and the sample interval of 180 seconds.
    EXPECT_TRUE(lines[1].starts_with("20,17,2,9,180,")) << lines[1];
    // 66 is the deepest of the three samples. The last field, 780, equals three samples of 180
    // seconds (540) plus 4 * 60 for the adjust value 4 printed before it.
    EXPECT_TRUE(lines[1].ends_with(",66,0,0,0,0,0,4,780")) << lines[1];
    EXPECT_EQ(lines[2], "30,1,33");
    EXPECT_EQ(lines[3], "30,2,66");
    EXPECT_EQ(lines[4], "30,3,12");

    KVRTranslateBlock dl7 = blockFor(0, 1, folder / "PROFILE.CVN", folder / "out.zxu");
    ASSERT_EQ(KVRTranslateProfMem(&dl7), 0);
    const std::vector<std::string> segments = splitAt(readFile(folder / "out.zxu"), "\r");
    ASSERT_EQ(segments.size(), 3u + 7);
    EXPECT_TRUE(segments[3].starts_with("ZDH|1|9|U|Q180S|")) << segments[3];
    // Index 5 is the first sample, after three file segments and two that open the dive. Its time
    // is 3.00 because one interval of 180 seconds is three minutes.
    EXPECT_TRUE(segments[5].starts_with("|3.00|33|")) << segments[5];
    EXPECT_TRUE(segments[9].starts_with("ZDT|1|9|66|")) << segments[9];
}

// An instrument without dives: the transfer writes the 22 header bytes and the 32-byte personal text
// alone. The dump is the device line, DL7 its file and device headers, and the caller's queues hold the
// device record.
TEST_F(TranslateCall, AnEmptyLayout1LogGivesTheDeviceAndNoDives)
{
    TempFolder folder;
    oldimages::Device device;
    device.model = 20;
    device.version = 3;
    // 0x162E is 5678, so the four bytes print as 12345678.
    device.serial = {12, 34, 0x16, 0x2E}; // 12, 34, 5678
    const std::vector<uint8_t> image = oldimages::buildLayout1(device, {});
    ASSERT_EQ(image.size(), 54u);
    writeFile(folder / "PROFILE.CVN", image);

    KVRTranslateBlock dump = blockFor(1, 2, folder / "PROFILE.CVN", folder / "varvikdevice.txt");
    ASSERT_EQ(KVRTranslateProfMem(&dump), 0);
    // Comparing the whole file also proves that nothing follows the device line.
    EXPECT_EQ(readFile(folder / "varvikdevice.txt"), "10,20,3,12345678,\r\n");

    KVRTranslateBlock dl7 = blockFor(1, 1, folder / "PROFILE.CVN", folder / "out.zxu");
    ASSERT_EQ(KVRTranslateProfMem(&dl7), 0);
    const std::vector<std::string> segments = splitAt(readFile(folder / "out.zxu"), "\r");
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_TRUE(segments[1].starts_with("ZRH|^~<>{}|VRV103|12345678|")) << segments[1];

    CallerQueues q;
    // Export mode 0 is valid here because the caller keeps the queues. KVRTranslateProfMem, which
    // has no queues to hand back, answers the same mode with 103.
    ASSERT_EQ(q.translate(blockFor(1, 0, folder / "PROFILE.CVN", folder / "none.txt")), 0);
    EXPECT_EQ(q.dlhq.records(), 1u);
    EXPECT_TRUE(q.dhq.empty() && q.dpq.empty() && q.daq.empty());
}

TEST_F(TranslateCall, FileNamesEndAtANulAndLoseTrailingBlanks)
{
    TempFolder folder;
    writeFile(folder / "PROFILE.CVN", layout1Image());
    KVRTranslateBlock block = blockFor(1, 2, folder / "PROFILE.CVN", folder / "dump.txt");
    const std::string image = (folder / "PROFILE.CVN").string();
    // Puts a NUL and four stray letters straight after the name, with the blank padding still
    // behind them. If the name were not cut at the NUL, the image would not be found. The export
    // name is left with its blanks alone, so the last check covers the trimming.
    std::memcpy(block.FILENAME + image.size(), "\0junk", 5);
    ASSERT_EQ(KVRTranslateProfMem(&block), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "dump.txt"));
}

// An old dump must never pass for the result of a call that did not write one: every failure is a
// result code, and the old file is left as it was.
TEST_F(TranslateCall, FailuresReturnACodeAndWriteNoDump)
{
    TempFolder folder;
    writeFile(folder / "PROFILE.CVN", layout1Image());
    writeFile(folder / "empty.cvn", {});
    // Two bytes short of the 22-byte header of layout 1.
    writeFile(folder / "short.cvn", std::vector<uint8_t>(20, 7));
    // The result tells which stage failed: 103 for a layout or mode that is not accepted, 900 plus
    // the file error for the image, 999 for an empty image and, in the last check of this test,
    // 1000 plus the file error for the export file. The 103 cases use a good image, so the block's
    // values alone can be the cause.
    struct Case {
        const char *what;
        int dctype;
        int mode;
        std::string image;
        int32_t result;
    };
    const std::vector<Case> cases{
        {"unknown layout", 5, 2, "PROFILE.CVN", 103},
        {"negative layout", -1, 2, "PROFILE.CVN", 103},
        {"unknown export mode", 1, 3, "PROFILE.CVN", 103},
        {"no export mode", 1, 0, "PROFILE.CVN", 103},
        {"missing image", 1, 2, "none.cvn", 900 + legacy::code(legacy::FileError::NotFound)},
        {"empty image", 1, 2, "empty.cvn", 999},
        {"image shorter than its header", 1, 2, "short.cvn", 900 + legacy::code(legacy::FileError::Corrupt)},
    };
    for (const Case &c : cases) {
        // Written anew for each case so that one case cannot hide or cause a failure in the next.
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // call.
        std::ofstream(folder / "varvikdevice.txt") << "old dump";
        KVRTranslateBlock block = blockFor(c.dctype, c.mode, folder / c.image, folder / "varvikdevice.txt");
        EXPECT_EQ(KVRTranslateProfMem(&block), c.result) << c.what;
        EXPECT_EQ(readFile(folder / "varvikdevice.txt"), "old dump") << c.what;
    }
    // The image is good but the folder of the export file does not exist, so the error comes from
    // writing and is counted from 1000.
    KVRTranslateBlock block = blockFor(1, 2, folder / "PROFILE.CVN", folder / "missing" / "dump.txt");
    EXPECT_EQ(KVRTranslateProfMem(&block), 1000 + legacy::code(legacy::FileError::NotFound));
}

// Mode 0 leaves the records with the caller and writes no file; a written export takes them out
// again. Both calls use the same queues, so the second starts with them full.
TEST_F(TranslateCall, FillsTheCallersQueuesAndEmptiesThemAfterAWrittenExport)
{
    TempFolder folder;
    writeFile(folder / "PROFILE.CVN", layout1Image());
    CallerQueues q;

    ASSERT_EQ(q.translate(blockFor(1, 0, folder / "PROFILE.CVN", folder / "none.txt")), 0);
    EXPECT_EQ(q.dlhq.records(), 1u);
    EXPECT_EQ(q.dhq.records(), 2u);
    EXPECT_EQ(q.dpq.records(), 6u);
    EXPECT_EQ(q.daq.records(), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder / "none.txt"));

    ASSERT_EQ(q.translate(blockFor(1, 2, folder / "PROFILE.CVN", folder / "dump.txt")), 0);
    EXPECT_TRUE(q.dlhq.empty() && q.dhq.empty() && q.dpq.empty() && q.daq.empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "dump.txt"));
}

// The call blocks until the translation ends, so the click has to come from a timer that fires
// while the translation window handles its events.
TEST_F(TranslateCall, CancelInTheWindowWritesNothing)
{
    // Undoes the faster pace of SetUp(), which would shorten the time in which Cancel can be
    // pressed. TearDown() needs no change, as it sets 1 anyway.
    legacy::setClockPace(1);
    TempFolder folder;
    oldimages::Device device;
    device.model = 10;
    oldimages::Dive dive;
    dive.samples = {{10, {}}, {20, {}}};
    // 400 dives keep the translation busy long enough for the window to show and the timer to
    // fire.
    writeFile(folder / "PROFILE.CVN",
              oldimages::buildLayout34(device, std::vector<oldimages::Dive>(400, dive)));
    std::ofstream(folder / "varvikdevice.txt") << "old dump";

    // Press Cancel as soon as the window shows.
    bool pressed = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // The test holds no pointer to the window, so it searches the top-level widgets for a
        // visible one with a button of that object name.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *cancel = w->findChild<QPushButton *>("cancelButton");
                cancel && w->isVisible() && !pressed) {
                // Set before the click because click() runs the connected slots at once; if they
                // handle events, a further timer tick must not press again.
                pressed = true;
                cancel->click();
            }
    });
    driver.start(1);
    KVRTranslateBlock block = blockFor(3, 2, folder / "PROFILE.CVN", folder / "varvikdevice.txt");
    EXPECT_EQ(KVRTranslateProfMem(&block), 102);
    // Without this, a result of 102 that arose without the click would pass for a working Cancel.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(readFile(folder / "varvikdevice.txt"), "old dump");
}
