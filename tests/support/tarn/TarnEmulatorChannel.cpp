// The older family's frame engine reached without a serial line.
#include "TarnEmulatorChannel.h"

#include <algorithm>

namespace TarnTest
{

// Joins the emulator to the channel without a thread: a write is processed before it returns, and
// a read appends fresh output behind left-over or injected bytes, then hands out at most count.
// With nothing pending, read returns 0 at once.
bool TarnEmulatorChannel::write(const unsigned char *bytes, std::size_t count)
{
    m_written.emplace_back(bytes, bytes + count);
    m_emulator.receive(bytes, count);
    return true;
}

std::size_t TarnEmulatorChannel::read(unsigned char *destination, std::size_t count, unsigned)
{
    const Bytes out = m_emulator.takeOutput();
    m_received.insert(m_received.end(), out.begin(), out.end());
    const std::size_t n = std::min(count, m_received.size());
    std::copy_n(m_received.begin(), n, destination);
    m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void TarnEmulatorChannel::inject(const Bytes &bytes)
{
    m_received.insert(m_received.end(), bytes.begin(), bytes.end());
}

} // namespace TarnTest
