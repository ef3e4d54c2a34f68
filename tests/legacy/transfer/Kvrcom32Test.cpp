// The serial-port library on a pseudo-terminal: opening by 0-based port number through the COM number
// table, the line settings, bytes both ways, the buffers and the modem lines.
#include "kvrcom32/kvrcom32.h"

#include "Common/Include/Communication/Serial/PortTable.h"
#include "PtyLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace
{

using namespace kvrcom32;
using namespace std::chrono_literals;

// Drives the port calls against a pseudo-terminal whose far end the test holds, so bytes, line
// settings and modem-line changes are checked from outside the library. The lineSettings tests
// work on a bare termios and open no port. The fixture tests go through SetPortEx, then InitPort
// where the line matters, then traffic, on one port number; PtyLink takes Port + 1 because COM
// numbers count from 1. An open port outlives the test that opened it, so TearDown releases it,
// and the last test relies on finding it closed.
constexpr std::int16_t Port = 5; // COM6

bool eventually(const std::function<bool()> &condition)
{
    // Bytes cross the pseudo-terminal in their own time, so the condition is polled: 200 rounds of
    // 5 ms give it about a second before the test fails.
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    // One more look, for a condition that came true during the last sleep.
    return condition();
}

TEST(LineSettings, FollowTheWindowsParityCodes)
{
    // In each row, set and clear together cover all three parity bits, so a stray bit is caught as
    // surely as a missing one.
    struct Case {
        std::int16_t parity;
        tcflag_t set;
        tcflag_t clear;
    } cases[] = {{NoParity, 0, PARENB | PARODD | CMSPAR},
                 {OddParity, PARENB | PARODD, CMSPAR},
                 {EvenParity, PARENB, PARODD | CMSPAR},
                 {MarkParity, PARENB | PARODD | CMSPAR, 0},
                 {SpaceParity, PARENB | CMSPAR, PARODD}};
    for (const Case &c : cases) {
        termios settings{};
        // Starts with the parity bits and CSTOPB on, because code that only adds bits would pass
        // the clear checks on a zeroed termios.
        settings.c_cflag = PARENB | PARODD | CMSPAR | CSTOPB;
        ASSERT_TRUE(lineSettings(settings, 2400, c.parity, 8, 1)) << c.parity;
        EXPECT_EQ(settings.c_cflag & c.set, c.set) << c.parity;
        EXPECT_EQ(settings.c_cflag & c.clear, 0u) << c.parity;
        EXPECT_EQ(settings.c_cflag & CSTOPB, 0u);
        EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B2400));
    }
}

TEST(LineSettings, RefuseWhatALineCannotTake)
{
    // Each row spoils one value of the acceptable set 2400, 0, 8, 1, so a refusal can only come
    // from that value.
    struct Case {
        std::int32_t baud;
        std::int16_t parity, data, stop;
    } cases[] = {{1234, 0, 8, 1}, {2400, 5, 8, 1}, {2400, -1, 8, 1}, {2400, 0, 9, 1},
                 {2400, 0, 4, 1}, {2400, 0, 8, 0}, {2400, 0, 8, 3},  {0, 0, 8, 1}};
    for (const Case &c : cases) {
        termios settings{};
        EXPECT_FALSE(lineSettings(settings, c.baud, c.parity, c.data, c.stop))
            << c.baud << " " << c.parity << " " << c.data << " " << c.stop;
    }
    termios twoStopBits{};
    ASSERT_TRUE(lineSettings(twoStopBits, 1200, NoParity, 7, 2));
    EXPECT_EQ(twoStopBits.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));
    EXPECT_EQ(twoStopBits.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
}

class Kvrcom32Test : public ::testing::Test
{
protected:
    // Only the tests' own ports are in the table.
    void SetUp() override
    {
        Varvik::Communication::PortTable::instance().setSystemRoots(
            {"/nonexistent/sys", "/nonexistent/dev", "/nonexistent/udev"});
    }
    void TearDown() override
    {
        // Runs whether or not the test left the port open; on a closed port the call just returns
        // nonzero, which is ignored here.
        ResetPort(Port, nullptr);
        Varvik::Communication::PortTable::instance().setSystemRoots({});
    }
};

TEST_F(Kvrcom32Test, OpenFailuresHaveTheirCodes)
{
    EXPECT_EQ(SetPortEx(-1, nullptr, 0, 128, 0, 0, 0), InvalidPort);
    EXPECT_EQ(SetPortEx(Port, nullptr, 0, 128, 0, 0, 0), NoUart) << "nothing at COM6";
    {
        // The inner block destroys this link before the same COM number is assigned to a plain
        // file below.
        ptylink::PtyLink link(Port + 1);
        ASSERT_EQ(SetPortEx(Port, nullptr, 0, 128, 0, 0, 0), 0);
        EXPECT_EQ(SetPortEx(Port, nullptr, 0, 128, 0, 0, 0), AlreadyInUse);
        EXPECT_EQ(ResetPort(Port, nullptr), 0);
        EXPECT_EQ(SetPortEx(Port, nullptr, 0, 128, 0, 0, 0), 0) << "a released port opens again";
        ResetPort(Port, nullptr);
    }
    // A path that is no terminal.
    const std::string file = "/tmp/kvrcom32-not-a-tty";
    std::ofstream(file) << "x";
    Varvik::Communication::PortTable::instance().assign(Port + 1, file);
    EXPECT_EQ(SetPortEx(Port, nullptr, 0, 128, 0, 0, 0), NoUart);
    // The table is a singleton, so an entry left behind would still be there for the tests that
    // follow.
    Varvik::Communication::PortTable::instance().unassign(Port + 1);
    std::remove(file.c_str());
}

TEST_F(Kvrcom32Test, InitPortSetsTheLine)
{
    EXPECT_EQ(InitPort(Port, 2400, OddParity, 8, 1), NotOpen);
    ptylink::PtyLink link(Port + 1);
    ASSERT_EQ(SetPortEx(Port, nullptr, 0, 128, 0, 0, 0), 0);
    // A refused setting leaves the port open: the next InitPort succeeds without another
    // SetPortEx.
    EXPECT_EQ(InitPort(Port, 1234, NoParity, 8, 1), BadParameter);
    // A pseudo-terminal keeps the speed and stop bits; it has no parity to show.
    ASSERT_EQ(InitPort(Port, 1200, OddParity, 8, 2), 0);
    const termios line = link.lineSettings();
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B1200));
    EXPECT_EQ(line.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));
}

TEST_F(Kvrcom32Test, BytesBothWaysAndTheBuffers)
{
    ptylink::PtyLink link(Port + 1);
    ASSERT_EQ(SetPortEx(Port, nullptr, 0, 128, 0, 0, 0), 0);
    ASSERT_EQ(InitPort(Port, 2400, NoParity, 8, 1), 0);
    EXPECT_EQ(ComGetc(Port), NoByte);
    EXPECT_EQ(Rxempty(Port), 1);

    // 0x00 and 0xFF are the values most easily lost or altered on a terminal line that is not raw.
    for (std::uint8_t byte : {0x00, 0x41, 0xFF})
        EXPECT_EQ(ComPutc(Port, byte), 0);
    ASSERT_TRUE(link.waitForReceived(3, 2s));
    EXPECT_EQ(link.received(), (ptylink::Bytes{0x00, 0x41, 0xFF}));
    EXPECT_TRUE(eventually([] { return TxUsed(Port) == 0; }));

    link.send({0x10, 0x00, 0xFE});
    // Waits for all three bytes first, or a ComGetc below could find the buffer empty halfway.
    ASSERT_TRUE(eventually([] { return RecvCount(Port) == 3; }));
    EXPECT_EQ(Rxempty(Port), 0);
    EXPECT_EQ(ComGetc(Port), 0x10);
    EXPECT_EQ(ComGetc(Port), 0x00);
    EXPECT_EQ(ComGetc(Port), 0xFE);
    EXPECT_EQ(ComGetc(Port), NoByte);

    link.send({1, 2, 3});
    // The bytes must have arrived before the clearing; late ones would land in the emptied buffer
    // and spoil the zero count.
    ASSERT_TRUE(eventually([] { return RecvCount(Port) == 3; }));
    EXPECT_EQ(ClrRecvBuf(Port), 0);
    EXPECT_EQ(RecvCount(Port), 0);
    link.send({4});
    ASSERT_TRUE(eventually([] { return RecvCount(Port) == 1; }));
    EXPECT_EQ(ClrBuf(Port), 0);
    EXPECT_EQ(ComGetc(Port), NoByte);
}

TEST_F(Kvrcom32Test, ModemLinesGoThroughTheTablesLineControl)
{
    ptylink::PtyLink link(Port + 1);
    ASSERT_EQ(SetPortEx(Port, nullptr, 0, 128, 0, 0, 0), 0);
    EXPECT_EQ(Rts(Port, 1), 0);
    EXPECT_EQ(Dtr(Port, 1), 0);
    EXPECT_EQ(Rts(Port, 0), 0);
    using Line = ptylink::LineRecorder::Line;
    // Exactly three entries also means that opening the port records no line change of its own.
    const auto changes = link.lines().changes();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_TRUE(changes[0].line == Line::Rts && changes[0].level);
    EXPECT_TRUE(changes[1].line == Line::Dtr && changes[1].level);
    EXPECT_TRUE(changes[2].line == Line::Rts && !changes[2].level);
}

TEST(Kvrcom32, CallsOnAPortThatIsNotOpenFail)
{
    // ComGetc is held to one exact code because its result otherwise carries a byte; the other
    // calls need only be nonzero.
    EXPECT_EQ(ComGetc(Port), PortNotOpen);
    EXPECT_NE(ComPutc(Port, 1), 0);
    EXPECT_NE(Rts(Port, 1), 0);
    EXPECT_NE(ResetPort(Port, nullptr), 0);
}

} // namespace
