// The image family's instrument: the whole memory and its sum on "P", settings on "N" and "T".
#include "OldInstruments.h"

namespace oldfamilies
{

ImageInstrument::ImageInstrument(int comNumber) : m_line(comNumber, false)
{
    m_line.setHandlers([this](const Bytes &chunk) { onBytes(chunk); }, nullptr);
}

// The padding to 257 bytes guarantees that the length bytes and both setting offsets exist. The
// length goes in high byte first: 1000 bytes give n = 743 = 0x02E7, so offset 247 gets 0x02 and
// offset 248 gets 0xE7.
void ImageInstrument::setMemory(Bytes memory)
{
    if (memory.size() < 257)
        memory.resize(257);
    const std::size_t n = memory.size() - 257;
    memory[247] = static_cast<std::uint8_t>(n >> 8);
    memory[248] = static_cast<std::uint8_t>(n);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memory = std::move(memory);
}

// The sum is taken modulo 256 and covers the length bytes too.
Bytes ImageInstrument::reply() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Bytes reply = m_memory;
    std::uint8_t sum = 0;
    for (std::uint8_t b : reply)
        sum = static_cast<std::uint8_t>(sum + b);
    reply.push_back(sum);
    return reply;
}

std::vector<std::string> ImageInstrument::settingsReceived() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

// Commands may arrive split over several chunks, so an incomplete "N" or "T" stays in m_input
// until the rest comes.
void ImageInstrument::onBytes(const Bytes &chunk)
{
    bool read = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_input.insert(m_input.end(), chunk.begin(), chunk.end());
        while (!m_input.empty()) {
            const std::uint8_t command = m_input[0];
            if (command == 'N') {
                if (m_input.size() < 21)
                    break;
                m_settings.emplace_back(m_input.begin(), m_input.begin() + 21);
                std::copy(m_input.begin() + 1, m_input.begin() + 21, m_memory.begin() + PersonalOffset);
                m_input.erase(m_input.begin(), m_input.begin() + 21);
            } else if (command == 'T') {
                if (m_input.size() < 2)
                    break;
                m_settings.emplace_back(m_input.begin(), m_input.begin() + 2);
                m_memory[SampleRateOffset] = m_input[1];
                m_input.erase(m_input.begin(), m_input.begin() + 2);
            } else {
                // Any other byte is dropped, so stray input cannot block the commands behind it.
                // Several "P" in one chunk bring a single reply, which already holds the settings
                // taken from that chunk.
                read = read || command == 'P';
                m_input.erase(m_input.begin());
            }
        }
    }
    // Sent only after the lock is released, because reply() takes the same non-recursive mutex.
    if (read)
        m_line.send(reply());
}

} // namespace oldfamilies
