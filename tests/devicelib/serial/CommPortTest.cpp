// The serial port against a pseudo-terminal peer: open and close with its threads, the error codes,
// reads with a deadline, half-duplex writes with the echo check and RTS, and a device that goes away.
#include "Common/Include/Communication/Serial/CommPort.h"
#include "Common/Communication/Serial/WIN32CommPort/PortInfo.h"
#include "Common/Include/Communication/Serial/PosixCommPort.h"

#include "SerialFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace Varvik::Communication;
using namespace serialtest;
using ptylink::Bytes;
using ::testing::ElementsAre;

namespace
{

TEST_F(SerialPort, OpensAndClosesWithItsThreadsAgainAndAgain)
{
    PosixCommPort port;
    for (int session = 0; session < 3; ++session) {
        ASSERT_TRUE(port.open(m_link.devicePath().c_str())) << "session " << session;
        EXPECT_TRUE(port.isOpen());
        EXPECT_EQ(port.portNumber(), kPort);
        EXPECT_EQ(port.lastError(), CommPort::NoError);

        m_link.send({0x41, 0x42});
        unsigned char bytes[2] = {};
        EXPECT_EQ(port.read(bytes, 2, 2000), 2u);
        EXPECT_EQ(bytes[1], 0x42);

        ASSERT_TRUE(port.close());
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(port.portNumber(), 0);
    }
    EXPECT_FALSE(port.close());
    EXPECT_EQ(port.lastError(), CommPort::NotOpen);
}

TEST_F(SerialPort, SecondOpenOfAnOpenPortIsRefusedAndLeavesItOpen)
{
    CommPort port;
    ASSERT_TRUE(port.open(kPort));
    EXPECT_FALSE(port.open(kPort));
    EXPECT_EQ(port.lastError(), CommPort::InUse);
    EXPECT_TRUE(port.isOpen());
    m_link.send({7});
    unsigned char byte = 0;
    EXPECT_EQ(port.read(&byte, 1, 2000), 1u);
}

TEST_F(SerialPort, OpenFailuresTellWhy)
{
    CommPort holder;
    ASSERT_TRUE(holder.open(kPort));

    CommPort second;
    EXPECT_FALSE(second.open(kPort)); // held, also against root
    EXPECT_EQ(second.lastError(), CommPort::InUse);

    CommPort nowhere;
    EXPECT_FALSE(nowhere.open(kPort + 1)); // no device has this number
    EXPECT_EQ(nowhere.lastError(), CommPort::NoDevice);

    PosixCommPort missing;
    EXPECT_FALSE(missing.open("/dev/no-such-serial-device"));
    EXPECT_EQ(missing.lastError(), CommPort::NoDevice);
    EXPECT_FALSE(missing.isOpen());

    // A probe asks the same without keeping the device.
    PosixCommPort prober;
    EXPECT_FALSE(prober.probe(m_link.devicePath().c_str()));
    EXPECT_EQ(prober.lastError(), CommPort::InUse);
    EXPECT_FALSE(prober.probe("/dev/no-such-serial-device"));
    EXPECT_EQ(prober.lastError(), CommPort::NoDevice);
}

TEST_F(SerialPort, ProbeOpensAndClosesAFreeDeviceOnly)
{
    PosixCommPort port;
    EXPECT_TRUE(port.probe(m_link.devicePath().c_str()));
    EXPECT_EQ(port.lastError(), CommPort::NoError);
    ASSERT_TRUE(port.open(m_link.devicePath().c_str())); // the probe left it free
    EXPECT_FALSE(port.probe(m_link.devicePath().c_str()));
    EXPECT_EQ(port.lastError(), CommPort::InUse);
    EXPECT_TRUE(port.isOpen());
}

TEST_F(SerialPort, SettingsOutsideTheirRangeAreRefused)
{
    struct Case {
        const char *what;
        std::int32_t baud;
        std::uint8_t dataBits, parity, stopBits;
    };
    const Case cases[] = {{"parity 5", 9600, 8, 5, CommPort::Stop1},
                          {"one and a half stop bits", 9600, 8, CommPort::ParNone, CommPort::Stop15},
                          {"stop bits 3", 9600, 8, CommPort::ParNone, 3},
                          {"nine data bits", 9600, 9, CommPort::ParNone, CommPort::Stop1},
                          {"no such speed", 12345, 8, CommPort::ParNone, CommPort::Stop1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Stored on a closed port, refused by the open that applies them.
        CommPort closed;
        EXPECT_TRUE(closed.configure(c.baud, c.dataBits, c.parity, c.stopBits));
        EXPECT_FALSE(closed.open(kPort));
        EXPECT_EQ(closed.lastError(), CommPort::BadArgument) << int(closed.lastError());
        EXPECT_FALSE(closed.isOpen());

        // Refused at once on an open port, which keeps the line as it was.
        CommPort open;
        ASSERT_TRUE(open.configure(4800, 8, CommPort::ParNone, CommPort::Stop2));
        ASSERT_TRUE(open.open(kPort));
        EXPECT_FALSE(open.configure(c.baud, c.dataBits, c.parity, c.stopBits));
        EXPECT_EQ(open.lastError(), CommPort::BadArgument) << int(open.lastError());
        termios line = m_link.lineSettings();
        EXPECT_EQ(cfgetospeed(&line), speed_t(B4800));
        EXPECT_TRUE(line.c_cflag & CSTOPB);
    }
}

TEST_F(SerialPort, ConfigureOnAnOpenPortAppliesAtOnce)
{
    CommPort port;
    ASSERT_TRUE(port.open(kPort));
    termios line = m_link.lineSettings();
    EXPECT_EQ(cfgetospeed(&line), speed_t(B9600)); // the defaults: 9600 8N1
    EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(line.c_cflag & CSTOPB);
    EXPECT_FALSE(line.c_lflag & (ICANON | ECHO));

    ASSERT_TRUE(port.configure(2400, 8, CommPort::ParOdd, CommPort::Stop2));
    line = m_link.lineSettings();
    EXPECT_EQ(cfgetospeed(&line), speed_t(B2400));
    EXPECT_TRUE(line.c_cflag & CSTOPB);
}

// The port asks every device for the parity the caller set; a pseudo-terminal keeps PARODD and CMSPAR
// of it (not PARENB), so the peer can tell odd from even, mark and space. Only a request the device
// refuses (one that changes nothing it keeps, or fewer than 8 data bits) falls back to what it holds.
TEST_F(SerialPort, ParityIsAskedAsSetAndWhatTheLineKeptCanBeReadBack)
{
    struct Case {
        const char *what;
        std::uint8_t dataBits, parity;
        tcflag_t kept; // of PARODD and CMSPAR
    };
    // In this order on one port: asking again for what the line already has is a request that changes
    // nothing the pseudo-terminal keeps.
    const Case cases[] = {
        {"none", 8, CommPort::ParNone, 0},
        {"odd", 8, CommPort::ParOdd, PARODD},
        {"odd, asked again", 8, CommPort::ParOdd, PARODD},
        {"even", 8, CommPort::ParEven, 0},
        {"even, asked again", 8, CommPort::ParEven, 0},
        {"mark", 8, CommPort::ParMark, PARODD | CMSPAR},
        {"space", 8, CommPort::ParSpace, CMSPAR},
        {"odd with seven data bits", 7, CommPort::ParOdd, PARODD},
    };
    CommPort port;
    ASSERT_TRUE(port.open(kPort));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(port.configure(2400, c.dataBits, c.parity, CommPort::Stop1));
        const termios line = m_link.lineSettings();
        EXPECT_EQ(line.c_cflag & (PARODD | CMSPAR), c.kept);
        EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(cfgetospeed(&line), speed_t(B2400));
        // Bytes with a parity error are dropped, not handed on.
        EXPECT_EQ((line.c_iflag & INPCK) != 0, c.parity != CommPort::ParNone);
    }
}

TEST_F(SerialPort, HalfDuplexWithAHandshakeIsRefusedAndTheOldValuesStay)
{
    PosixCommPort port;
    ASSERT_TRUE(port.setHandshake(CommPort::HandShakeOff, true, 0x11, 0x13));
    EXPECT_FALSE(port.setHandshake(CommPort::HandShakeCts, true, 0x01, 0x02));
    EXPECT_EQ(port.lastError(), CommPort::BadArgument);
    EXPECT_EQ(port.handshake().m_handshake, CommPort::HandShakeOff);
    EXPECT_TRUE(port.handshake().m_halfDuplex);
    EXPECT_EQ(port.handshake().m_xon, 0x11);

    EXPECT_TRUE(port.setHandshake(7, false, 0x11, 0x13)); // stored while closed...
    EXPECT_FALSE(port.open(m_link.devicePath().c_str())); // ...and refused when applied
    EXPECT_EQ(port.lastError(), CommPort::BadArgument);
}

TEST_F(SerialPort, ClosedPortRefusesReadAndWrite)
{
    CommPort port;
    const unsigned char data[] = {1, 2};
    unsigned char buffer[2];
    EXPECT_FALSE(port.write(data, 2));
    EXPECT_EQ(port.lastError(), CommPort::NotOpen);
    port.setHandshake(CommPort::HandShakeOff, false, 0x11, 0x13);
    EXPECT_EQ(port.read(buffer, 2, 10), 0u);
    EXPECT_EQ(port.lastError(), CommPort::NotOpen);
}

TEST_F(SerialPort, EmptyAndNullArgumentsNeverTouchTheDevice)
{
    CommPort port;
    ASSERT_TRUE(port.open(kPort));
    unsigned char buffer[4];
    EXPECT_EQ(port.read(buffer, 0, 1000), 0u);
    EXPECT_TRUE(port.write(buffer, 0));
    EXPECT_FALSE(port.write(nullptr, 3));
    EXPECT_EQ(port.lastError(), CommPort::BadArgument);
    EXPECT_EQ(port.read(nullptr, 3, 10), 0u);
    // A byte written after them is the first and only one the peer gets.
    const unsigned char marker = 0x5A;
    ASSERT_TRUE(port.write(&marker, 1));
    ASSERT_TRUE(m_link.waitForReceived(1, 3s));
    EXPECT_EQ(m_link.received(), Bytes{marker});
}

TEST_F(SerialPort, PlainWriteReachesThePeerWhole)
{
    CommPort port;
    ASSERT_TRUE(port.open(kPort));
    Bytes data(3000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7);
    EXPECT_TRUE(port.write(data.data(), data.size()));
    EXPECT_EQ(port.lastError(), CommPort::NoError);
    ASSERT_TRUE(m_link.waitForReceived(data.size(), 3s));
    EXPECT_EQ(m_link.received(), data);
}

TEST_F(SerialPort, WriteThatEndsShortFailsInsteadOfReportingSuccess)
{
    CommPort port;
    ASSERT_TRUE(port.open(kPort));
    m_link.hangUpAfter(1000); // the cable is pulled after the first kilobyte
    Bytes data(1 << 20, 0x55);
    EXPECT_FALSE(port.write(data.data(), data.size()));
    EXPECT_EQ(port.lastError(), CommPort::WriteFailed);
}

TEST_F(SerialPort, ReadTakesWhatCameWithinOneDeadline)
{
    PosixCommPort port;
    ASSERT_TRUE(port.open(m_link.devicePath().c_str()));
    unsigned char buffer[10] = {};

    // Time-out 0 takes what has arrived and never waits.
    m_link.send({1, 2, 3, 4});
    ASSERT_TRUE(eventually([&] { return port.bytesAvailable() == 4; })); // handed on after a quiet gap
    EXPECT_EQ(port.read(buffer, 10, 0), 4u);
    EXPECT_EQ(port.lastError(), CommPort::ShortRead);
    EXPECT_EQ(port.read(buffer, 10, 0), 0u);

    // Bytes that arrive within the deadline complete the read.
    m_link.sendAfter(30ms, {5, 6, 7});
    EXPECT_EQ(port.read(buffer, 3, 2000), 3u);
    EXPECT_EQ(port.lastError(), CommPort::NoError);
    EXPECT_THAT(std::vector<unsigned char>(buffer, buffer + 3), ElementsAre(5, 6, 7));
}

TEST_F(SerialPort, StaleBytesAreGoneWhenThePortOpens)
{
    PosixCommPort port;
    m_link.send({0xEE, 0xEE}); // sent to a closed port
    ASSERT_TRUE(port.open(m_link.devicePath().c_str()));
    m_link.send({0x01});
    ASSERT_TRUE(eventually([&] { return port.bytesAvailable() == 1; }));
    ASSERT_TRUE(port.close());

    // What the last session left unread is not taken for a reply in the next.
    ASSERT_TRUE(port.open(m_link.devicePath().c_str()));
    unsigned char byte = 0;
    EXPECT_EQ(port.read(&byte, 1, 0), 0u);
    m_link.send({0x02});
    EXPECT_EQ(port.read(&byte, 1, 2000), 1u);
    EXPECT_EQ(byte, 0x02);

    // A purge drops what is waiting while the port stays open.
    m_link.send({0x03, 0x04});
    ASSERT_TRUE(eventually([&] { return port.bytesAvailable() == 2; }));
    port.purge();
    EXPECT_EQ(port.bytesAvailable(), 0u);
    EXPECT_TRUE(port.isOpen());
}

TEST_F(SerialPort, OpenPortDrivesDtrHighAndRtsLowAndSwitchesEachLevelOnce)
{
    CommPort port;
    ASSERT_TRUE(port.open(kPort));
    std::vector<LineRecorder::Change> changes = m_link.lines().changes();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].line, LineRecorder::Line::Dtr);
    EXPECT_TRUE(changes[0].level);
    EXPECT_EQ(changes[1].line, LineRecorder::Line::Rts);
    EXPECT_FALSE(changes[1].level);

    m_link.lines().clear();
    EXPECT_FALSE(port.setRts(true));
    EXPECT_TRUE(port.setRts(true));
    EXPECT_TRUE(port.setRts(false));
    EXPECT_THAT(rtsLevels(m_link), ElementsAre(true, false));
    EXPECT_EQ(port.lastError(), CommPort::NoError); // a pseudo-terminal has no lines: no failure
}

TEST_F(HalfDuplex, EchoedBytesAreCheckedAndRtsIsLowWhileSending)
{
    m_link.setEcho(true);
    const unsigned char data[] = {0x10, 0x20, 0x30, 0x40};
    const auto start = Clock::now();
    EXPECT_TRUE(m_port.write(data, sizeof data));
    const auto end = Clock::now();
    EXPECT_EQ(m_port.lastError(), CommPort::NoError);
    EXPECT_EQ(m_link.received(), Bytes(data, data + 4));

    // RTS low before the first byte went out, high again after the last (once, from the transmitter-empty
    // report or the end of the write, whichever comes first).
    std::vector<LineRecorder::Change> rts = m_link.lines().changes(LineRecorder::Line::Rts);
    ASSERT_EQ(rts.size(), 2u);
    EXPECT_FALSE(rts[0].level);
    EXPECT_TRUE(rts[1].level);
    EXPECT_GE(rts[0].at, start);
    EXPECT_LE(rts[0].at, m_link.receivedWithTimes().front().at);
    EXPECT_LE(rts[1].at, end);

    // The echo does not stay in the receive queue for the caller.
    unsigned char byte;
    EXPECT_EQ(m_port.read(&byte, 1, 0), 0u);
}

// The event thread reads the line speed after each half-duplex write while the owner's thread may
// configure the port; under ThreadSanitizer this shows whether the settings are read unguarded.
TEST_F(HalfDuplex, ConfiguringWhileTheEventThreadReadsTheSettingsKeepsEveryWriteWhole)
{
    m_link.setEcho(true);
    std::atomic<bool> writing{true};
    std::thread configurer([&] {
        for (int i = 0; writing.load(); ++i)
            EXPECT_TRUE(m_port.configure(i % 2 ? 19200 : 9600, 8, CommPort::ParNone, CommPort::Stop1));
    });
    const unsigned char data[] = {0x11, 0x22};
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(m_port.write(data, sizeof data)) << "write " << i;
    writing = false;
    configurer.join();
    EXPECT_EQ(m_link.received().size(), 40u);
}

TEST_F(HalfDuplex, OneByteGoesOutAsTheLastByteAlone)
{
    m_link.setEcho(true);
    const unsigned char data[] = {0x99};
    EXPECT_TRUE(m_port.write(data, 1));
    EXPECT_EQ(m_link.received(), Bytes{0x99});
    EXPECT_THAT(rtsLevels(m_link), ElementsAre(false, true));
}

TEST_F(HalfDuplex, WrongEchoFailsTheWrite)
{
    m_link.setHandler([](PtyLink &peer, const Bytes &chunk) {
        Bytes wrong = chunk;
        wrong.back() ^= 0xFF;
        peer.send(wrong);
    });
    const unsigned char data[] = {1, 2, 3};
    EXPECT_FALSE(m_port.write(data, sizeof data));
    EXPECT_EQ(m_port.lastError(), CommPort::EchoFailed);
    EXPECT_THAT(rtsLevels(m_link), ElementsAre(false, true)); // RTS is back up in any case
}

TEST_F(SerialPort, HalfDuplexStrayBytesBeforeTheWriteAreNotTakenForTheEcho)
{
    PosixCommPort port;
    ASSERT_TRUE(port.setHandshake(CommPort::HandShakeOff, true, 0x11, 0x13));
    ASSERT_TRUE(port.open(m_link.devicePath().c_str()));
    m_link.send({0x77, 0x78});
    ASSERT_TRUE(eventually([&] { return port.bytesAvailable() == 2; })); // waiting in the receive queue
    m_link.setEcho(true);
    const unsigned char data[] = {0x01, 0x02};
    EXPECT_TRUE(port.write(data, sizeof data));
    EXPECT_EQ(port.bytesAvailable(), 0u);
}

TEST_F(SerialPort, PortWhoseDeviceWentClosesAtItsNextUse)
{
    CommPort port;
    ASSERT_TRUE(port.open(kPort));
    m_link.hangUp();
    unsigned char byte;
    // The reader thread sees the hang-up and ends; the next read closes the port and fails as on a closed
    // one.
    ASSERT_TRUE(eventually([&] {
        port.read(&byte, 1, 10);
        return !port.isOpen();
    }));
    EXPECT_EQ(port.read(&byte, 1, 10), 0u);
    EXPECT_EQ(port.lastError(), CommPort::NotOpen);
    EXPECT_FALSE(port.write(&byte, 1));
}

TEST_F(SerialPort, LineEventsReachTheObserversOfItsPublisher)
{
    struct Events : Varvik::SwToolkit::IObserver<CommPort::EventSet> {
        void update(CommPort::EventSet events) override { seen |= events; }
        std::atomic<CommPort::EventSet> seen{0};
    } events;
    PosixCommPort port;
    port.publisher().attach(&events);
    ASSERT_TRUE(port.open(m_link.devicePath().c_str()));
    m_link.send({1});
    const unsigned char data[] = {2};
    ASSERT_TRUE(port.write(data, 1));
    EXPECT_TRUE(
        eventually([&] { return events.seen == (CommPort::BytesReceived | CommPort::TransmitterEmpty); }));
    port.close();
    port.publisher().detach(&events);
}

TEST_F(SerialPort, OpenPortIsNotListedAsFree)
{
    std::vector<PortInfo> ports;
    auto listed = [&](bool onlyFree) {
        getPortInfos(ports, onlyFree);
        return std::any_of(ports.begin(), ports.end(),
                           [](const PortInfo &p) { return p.m_portNumber == kPort; });
    };
    EXPECT_TRUE(listed(true));
    CommPort port;
    ASSERT_TRUE(port.open(kPort));
    EXPECT_FALSE(listed(true));
    EXPECT_TRUE(listed(false));
}

} // namespace
