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

namespace
{
// Bytes thrown away before a request at most: a line that never falls silent is not read for ever.
constexpr std::size_t DISCARD_LIMIT = 4 * 8192;
} // namespace

TarnPort::TarnPort(int portNumber) : m_lastRead(std::chrono::steady_clock::now())
{
    const bool isOpen = openOlderCable(m_port, portNumber, 2400, CommPort::ParOdd);
    m_port.setRts(false);
    VERIFY(isOpen);
}

// The instrument answers a request it heard late, or long after the host gave up on it; such a reply
// must never be read as the answer to the request that follows. So the input is thrown away at the last
// moment: after the quiet wait and once RTS is up, when the cable has switched the line towards the
// instrument and nothing more of an earlier reply can come in.
bool TarnPort::write(const unsigned char *data, std::size_t length)
{
    std::this_thread::sleep_until(m_lastRead + scaled(milliseconds(QUIET_TIME)));
    m_port.setRts(true);
    unsigned char scrap[64];
    for (std::size_t round = 0; round * sizeof scrap < DISCARD_LIMIT; ++round) {
        if (m_port.read(scrap, sizeof scrap, DISCARD_QUIET) == 0)
            break;
    }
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
