// In-memory channel to the emulator's frame engine.
#include "EmulatorChannel.h"

#include <algorithm>

namespace NemboTest
{

// Moves the emulator's pending output behind the bytes not read yet. read and pending call it
// first, so a reply becomes visible without a separate transfer step.
void EmulatorChannel::collect()
{
    const std::vector<std::uint8_t> out = m_emulator.takeOutput();
    m_received.insert(m_received.end(), out.begin(), out.end());
}

bool EmulatorChannel::write(const unsigned char *bytes, std::size_t count)
{
    // Recorded before the hang-up check, so a write that returns false is logged too.
    m_writes.emplace_back(bytes, bytes + count);
    if (m_emulator.hungUp())
        return false;
    m_emulator.receive(bytes, count);
    return true;
}

std::size_t EmulatorChannel::read(unsigned char *destination, std::size_t count, unsigned timeoutMs)
{
    collect();
    // Does not wait: a short count, even 0, comes back at once.
    const std::size_t n = std::min(count, m_received.size());
    std::copy_n(m_received.begin(), n, destination);
    m_received.erase(m_received.begin(), m_received.begin() + static_cast<long>(n));
    m_reads.push_back({count, timeoutMs, n});
    return n;
}

std::size_t EmulatorChannel::pending()
{
    collect();
    return m_received.size();
}

} // namespace NemboTest
