// Older cable for the CSP protocol: line settings, open with one retry, spacing and RTS around each write.
#include "Common/Include/Communication/ChannelTools/Tarn2Port.h"

#include "Common/Include/Communication/ChannelTools/ChannelTiming.h"
#include "Common/Include/Communication/ChannelTools/OlderCable.h"

#include <thread>

#include "Common/SDK/DiveComputer/ErrorLog.h"

namespace Varvik
{
namespace Communication
{

using std::chrono::milliseconds;

Tarn2Port::Tarn2Port(int portNumber) : m_lastWrite(std::chrono::steady_clock::now())
{
    VERIFY(openOlderCable(m_port, portNumber, 9600, CommPort::ParNone));
    DebugTrace() << "RTS_DELAY: " << RTS_DELAY << ", INTER_MSG_DELAY: " << INTER_MSG_DELAY << "\n";
}

bool Tarn2Port::write(const unsigned char *data, std::size_t length)
{
    std::this_thread::sleep_until(m_lastWrite + scaled(milliseconds(INTER_MSG_DELAY)));
    m_lastWrite = std::chrono::steady_clock::now();
    // The cable needs RTS for the bytes' time on the line (about a millisecond each at 9600 baud).
    return writeWithRts(m_port, data, length, scaled(milliseconds(length + RTS_DELAY)));
}

std::size_t Tarn2Port::read(unsigned char *destination, std::size_t count, unsigned timeoutMs)
{
    return m_port.read(destination, count, scaledMs(timeoutMs == 0 ? DEFAULT_TIMEOUT : timeoutMs));
}

} // namespace Communication
} // namespace Varvik
