// Older-family channel: line settings, open with one retry, quiet time and RTS around each write.
#include "Common/Include/Communication/ChannelTools/TarnPort.h"

#include "Common/Include/Communication/ChannelTools/ChannelTiming.h"
#include "Common/Include/Communication/ChannelTools/OlderCable.h"

#include <thread>

#include "Common/SDK/DiveComputer/ErrorLog.h"

namespace Varvik
{
namespace Communication
{

using std::chrono::milliseconds;

TarnPort::TarnPort(int portNumber) : m_lastRead(std::chrono::steady_clock::now())
{
    const bool isOpen = openOlderCable(m_port, portNumber, 2400, CommPort::ParOdd);
    m_port.setRts(false);
    VERIFY(isOpen);
}

bool TarnPort::write(const unsigned char *data, std::size_t length)
{
    std::this_thread::sleep_until(m_lastRead + scaled(milliseconds(QUIET_TIME)));
    return writeWithRts(m_port, data, length, scaled(milliseconds(RTS_HOLD)));
}

std::size_t TarnPort::read(unsigned char *destination, std::size_t count, unsigned timeoutMs)
{
    std::size_t result =
        m_port.read(destination, count, scaledMs(timeoutMs == 0 ? DEFAULT_TIMEOUT : timeoutMs));
    m_lastRead = std::chrono::steady_clock::now();
    return result;
}

} // namespace Communication
} // namespace Varvik
