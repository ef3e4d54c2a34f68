// The older interface cables' channels against a pseudo-terminal peer: line settings, the quiet time
// before a write, RTS around each write as the line recorder saw it, and the default read time-out.
#include "Common/Include/Communication/ChannelTools/Tarn2Port.h"
#include "Common/Include/Communication/ChannelTools/TarnPort.h"

#include "PtyLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace Varvik::Communication;
using namespace std::chrono_literals;
using ptylink::Bytes;
using ptylink::Clock;
using ptylink::LineRecorder;
using ptylink::PtyLink;

namespace
{

constexpr int kPort = 202;

// The RTS switches since the recorder was cleared, as (level, time) pairs.
std::vector<LineRecorder::Change> rts(PtyLink &link)
{
    return link.lines().changes(LineRecorder::Line::Rts);
}

class TarnChannels : public ::testing::Test
{
protected:
    PtyLink m_link{kPort};
};

TEST_F(TarnChannels, OpenWithTheirLineSettings)
{
    {
        TarnPort tarn(kPort);
        EXPECT_TRUE(tarn.isOpen());
        termios line = m_link.lineSettings();
        EXPECT_EQ(cfgetospeed(&line), speed_t(B2400));
        EXPECT_EQ(line.c_cflag & (PARODD | CMSPAR), tcflag_t(PARODD)); // odd parity, as far as a pty keeps it
    }
    Tarn2Port tarn2(kPort);
    termios line = m_link.lineSettings();
    EXPECT_EQ(cfgetospeed(&line), speed_t(B9600));
    EXPECT_EQ(line.c_cflag & (PARODD | CMSPAR), tcflag_t(0));
    EXPECT_TRUE(tarn2.isReady(nullptr, 0));
}

TEST_F(TarnChannels, PortThatCannotBeOpenedGivesAClosedChannel)
{
    TarnPort tarn(kPort + 1);
    EXPECT_FALSE(tarn.isOpen());
    Tarn2Port tarn2(kPort + 1);
    const unsigned char data[] = {1};
    unsigned char buffer[1];
    for (IChannel *channel : std::initializer_list<IChannel *>{&tarn, &tarn2}) {
        EXPECT_FALSE(channel->write(data, 1));
        EXPECT_EQ(channel->read(buffer, 1, 10), 0u);
    }
}

TEST_F(TarnChannels, TarnPortWaitsForQuietAndHoldsRtsAroundTheWrite)
{
    const auto built = Clock::now();
    TarnPort tarn(kPort);
    m_link.lines().clear();
    const unsigned char data[] = {0xA1, 0xA2, 0xA3};

    // Right after construction: the first byte waits for the quiet time.
    ASSERT_TRUE(tarn.write(data, sizeof data));
    const auto returned = Clock::now();
    ASSERT_TRUE(m_link.waitForReceived(3, 1s));
    std::vector<LineRecorder::Change> lines = rts(m_link);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].level);
    EXPECT_FALSE(lines[1].level);
    EXPECT_GE(lines[0].at, built + 500ms);
    EXPECT_LE(lines[0].at, m_link.receivedWithTimes().front().at); // up before the first byte
    EXPECT_GE(lines[1].at, lines[0].at + 200ms);                   // held after the driver took the bytes
    EXPECT_LE(lines[1].at, returned);

    // A write 100 ms after a read waits until 500 ms have passed since that read.
    unsigned char buffer[1];
    EXPECT_EQ(tarn.read(buffer, 1, 1), 0u);
    const auto readEnd = Clock::now();
    std::this_thread::sleep_until(readEnd + 100ms);
    m_link.lines().clear();
    ASSERT_TRUE(tarn.write(data, 1));
    EXPECT_GE(rts(m_link).at(0).at, readEnd + 500ms);
}

TEST_F(TarnChannels, TarnPortWritesAtOnceLongAfterTheLastRead)
{
    TarnPort tarn(kPort);
    unsigned char buffer[1];
    tarn.read(buffer, 1, 1);
    const auto readEnd = Clock::now();
    std::this_thread::sleep_until(readEnd + 700ms);
    m_link.lines().clear();
    const auto start = Clock::now();
    const unsigned char data[] = {0x10};
    ASSERT_TRUE(tarn.write(data, 1));
    EXPECT_LT(rts(m_link).at(0).at, start + 200ms);
}

// What the line brings during the quiet time (a reply that came too late for the last request) is gone
// when the request goes out; what the instrument sends once it heard the request is read.
TEST_F(TarnChannels, TarnPortNeverReadsWhatCameBeforeTheRequestAsItsReply)
{
    TarnPort tarn(kPort);
    unsigned char buffer[4];
    EXPECT_EQ(tarn.read(buffer, 1, 1), 0u);
    m_link.sendAfter(300ms, {0xEE, 0xEE, 0xEE});
    m_link.setHandler([](PtyLink &peer, const Bytes &) { peer.send({0x42}); });
    const unsigned char request[] = {0x05};
    ASSERT_TRUE(tarn.write(request, sizeof request));
    EXPECT_EQ(tarn.read(buffer, 2, 300), 1u);
    EXPECT_EQ(buffer[0], 0x42);
}

TEST_F(TarnChannels, Tarn2PortSpacesWritesAndHoldsRtsForTheBytesTime)
{
    Tarn2Port tarn2(kPort);
    m_link.lines().clear();
    const Bytes data(20, 0x33);
    ASSERT_TRUE(tarn2.write(data.data(), data.size()));
    ASSERT_TRUE(tarn2.write(data.data(), 1));

    std::vector<LineRecorder::Change> lines = rts(m_link);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].level && !lines[1].level && lines[2].level && !lines[3].level);
    EXPECT_GE(lines[1].at, lines[0].at + 25ms); // 20 bytes: 20 ms plus RTS_DELAY
    EXPECT_GE(lines[2].at, lines[0].at + 250ms);
    EXPECT_GE(lines[3].at, lines[2].at + 6ms);
    ASSERT_TRUE(m_link.waitForReceived(21, 1s));
}

TEST_F(TarnChannels, ReadWithTimeOutZeroIsNoPollButWaitsTheDefault)
{
    struct Case {
        const char *channel;
        std::function<std::unique_ptr<IChannel>()> make;
        std::chrono::milliseconds defaultTimeout;
    };
    const Case cases[] = {{"TarnPort", [] { return std::make_unique<TarnPort>(kPort); }, 1000ms},
                          {"Tarn2Port", [] { return std::make_unique<Tarn2Port>(kPort); }, 500ms}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channel);
        std::unique_ptr<IChannel> channel = c.make();
        unsigned char buffer[2];

        m_link.sendAfter(c.defaultTimeout / 2, {0x5A});
        EXPECT_EQ(channel->read(buffer, 1, 0), 1u);
        EXPECT_EQ(buffer[0], 0x5A);

        const auto start = Clock::now();
        EXPECT_EQ(channel->read(buffer, 2, 0), 0u);
        EXPECT_GE(Clock::now() - start, c.defaultTimeout);
    }
}

} // namespace
