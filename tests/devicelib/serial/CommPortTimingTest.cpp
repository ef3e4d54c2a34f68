// The serial port's deadlines as a caller feels them: a read's one deadline and the echo time-out of a
// half-duplex write. These run in real time.
#include "Common/Include/Communication/Serial/PosixCommPort.h"

#include "SerialFixtures.h"

#include <gtest/gtest.h>

using namespace Varvik::Communication;
using namespace serialtest;
using ptylink::Bytes;

namespace
{

TEST_F(SerialPort, ReadDeadlineCoversTheWholeRead)
{
    CommPort port;
    ASSERT_TRUE(port.open(kPort));
    m_link.sendAfter(20ms, {8, 9});
    unsigned char buffer[4];
    const auto start = Clock::now();
    EXPECT_EQ(port.read(buffer, 4, 300), 2u);
    EXPECT_GE(Clock::now() - start, 300ms);
    EXPECT_EQ(port.lastError(), CommPort::ShortRead);
}

TEST_F(HalfDuplex, MissingEchoFailsAfterTheEchoTimeOutAndAPause)
{
    const unsigned char data[] = {1, 2, 3};
    const auto start = Clock::now();
    EXPECT_FALSE(m_port.write(data, sizeof data)); // the peer stays silent
    EXPECT_EQ(m_port.lastError(), CommPort::EchoFailed);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(PosixCommPort::s_halfDuplexTimeout + 150));
    EXPECT_EQ(m_link.received(), Bytes({1, 2})); // the last byte is not sent after a failed first part
}

} // namespace
