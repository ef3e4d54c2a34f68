// The transfer tests' fixture, block builders and window driver.
#include "TransferFixture.h"

#include "Common/Include/Communication/Serial/PortTable.h"
#include "FixedText.h"
#include "RunClock.h"
#include "RunFile.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <cstring>
#include <unistd.h>

namespace transfertest
{

// Gives each transfer test a private working folder, a port table without real devices and a
// faster clock, and supplies the parameter blocks and button presses a run needs. The folder, pace
// and table are process-wide state that SetUp changes and TearDown resets, so such tests cannot
// overlap within one process. Both block builders start from the same common filling and then
// overwrite what differs. The window driver works from a Qt timer, so it acts only while an event
// loop runs, such as the one inside the call under test.
void TransferFixture::SetUp()
{
    // A writable array, because mkdtemp replaces the X characters in place; the folder's name is
    // read from it afterwards.
    char pattern[] = "/tmp/kvrtransfer-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_folder = pattern;
    // Real serial devices of the machine stay out of the COM number table: the ports are the tests' own.
    Varvik::Communication::SystemRoots empty;
    // These subfolders are never created, so a scan of them finds no device.
    empty.sys = (m_folder / "sys").string();
    empty.dev = (m_folder / "dev").string();
    empty.udev = (m_folder / "udev").string();
    Varvik::Communication::PortTable::instance().setSystemRoots(empty);
    legacy::setClockPace(Pace);
    m_previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
}

void TransferFixture::TearDown()
{
    // Leaves the folder before it is deleted, or the process would stand in a directory that no
    // longer exists.
    std::filesystem::current_path(m_previousFolder);
    legacy::setClockPace(1);
    Varvik::Communication::PortTable::instance().setSystemRoots(Varvik::Communication::SystemRoots{});
    // With an error code remove_all reports a failed deletion there instead of throwing out of the
    // teardown.
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

std::vector<std::uint8_t> TransferFixture::imageBytes() const
{
    std::vector<std::uint8_t> bytes;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; after a
    // failed read the caller still gets a vector.
    EXPECT_EQ(legacy::RunFile::readAll(imagePath(), bytes), legacy::FileError::None);
    return bytes;
}

void putText(char *field, std::size_t width, const std::string &text)
{
    // One byte is kept for the NUL, so a field of 8 takes at most 7 characters. The width must be
    // at least 1, as width - 1 wraps around at zero.
    const std::size_t length = std::min(text.size(), width - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

namespace
{

template <typename Block>
void fillCommon(Block &block, std::int32_t family, std::int32_t port, const std::string &fileName,
                std::int32_t timeDelay)
{
    // Has to come first: it leaves garbage behind each text's NUL, so code that reads past the NUL
    // shows up in the tests.
    std::memset(&block, 0xCC, sizeof block);
    block.DCTYPE = family;
    block.ACTION = 1;
    block.XPOS = 50;
    block.YPOS = 50;
    block.COMPORTNUMBER = port;
    block.TIMEDELAY = timeDelay;
    block.ICONNUMBER = 6;
    block.FONTSIZE = 8;
    block.FONTSTYLE = 0;
    block.FONTCHARSET = 0;
    putText(block.FONTNAME, "Tahoma");
    putText(block.FILENAME, fileName);
    putText(block.HELPFILENAME, "QZ.HLP");
    putText(block.HELPCONTEXTSTRING, "myPellixTrans");
    putText(block.TITLE, "Transfer from Pellix");
    putText(block.LINE1, "Make sure your dive computer is in its LNK-PC mode.");
    putText(block.LINE2, "Connect the PC-Interface to your dive computer.");
    putText(block.LINE3, "Click 'transfer' to begin.");
    putText(block.STARTBUTTONTEXT, "&Transfer");
    putText(block.CANCELBUTTONTEXT, "&Cancel");
    putText(block.PCTMESSAGETEXT, "%");
    putText(block.PROGRESSTEXT, "Progress");
}

} // namespace

KVRTransferBlock transferBlock(std::int32_t family, std::int32_t port, const std::string &fileName,
                               std::int32_t timeDelay)
{
    KVRTransferBlock block;
    fillCommon(block, family, port, fileName, timeDelay);
    return block;
}

KVRWriteSettingsBlock settingsBlock(std::int32_t family, std::int32_t action, std::int32_t port,
                                    const std::string &fileName, const std::string &personal,
                                    std::int32_t sampleRate, std::int32_t timeDelay)
{
    KVRWriteSettingsBlock block;
    fillCommon(block, family, port, fileName, timeDelay);
    // Set after fillCommon, which has put 1 here and the transfer wording in the texts.
    block.ACTION = action;
    block.DCSAMPLERATE = sampleRate;
    putText(block.TITLE, "Write settings");
    putText(block.STARTBUTTONTEXT, "&Update settings");
    // The personal text is blank-padded, as the library sends it byte for byte.
    legacy::putBlockText(block.DCPERSONALDATA, personal);
    return block;
}

WindowDriver::WindowDriver(Stop stop, int stopAfterMs) : m_stop(stop), m_stopAfterMs(stopAfterMs)
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    m_timer.start(5);
}

void WindowDriver::tick()
{
    QWidget *window = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "TRANSFERWINDOW" && widget->isVisible())
            window = widget;
    }
    // Before the window shows and after it closes there is nothing to press, so the next tick
    // looks again.
    if (!window)
        return;
    m_sawWindow = true;
    // Refreshed on each tick, so the last values seen can still be asked for once the window is
    // gone.
    m_title = window->windowTitle();
    if (auto *percent = window->findChild<QLabel *>("percentText"))
        m_percentText = percent->text();
    if (!m_started) {
        // Set before the click, which runs its handlers at once: if one of them spins the event
        // loop, tick is entered again and must not press start twice.
        m_started = true;
        m_startedAt = QDateTime::currentMSecsSinceEpoch();
        window->findChild<QPushButton *>("startButton")->click();
        return;
    }
    // The wait is in real milliseconds from the start click, not in the faster paced clock. With a
    // wait of 0 the stop comes on the next tick.
    if (m_stop == Stop::None || m_stopped ||
        QDateTime::currentMSecsSinceEpoch() - m_startedAt < m_stopAfterMs)
        return;
    m_stopped = true;
    if (m_stop == Stop::CancelButton)
        window->findChild<QPushButton *>("cancelButton")->click();
    else
        window->close();
}

} // namespace transfertest
