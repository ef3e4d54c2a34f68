// Runs the frame engine on the pseudo-terminal's peer thread.
#include "NemboPtyInstrument.h"

#include <thread>

namespace NemboTest
{

NemboPtyInstrument::NemboPtyInstrument(NemboEmulator &emulator, int portNumber)
    : m_emulator(emulator), m_link(portNumber)
{
    // The echo goes through the engine so that it is counted; the link's own echo stays off.
    m_link.setHandler([this](ptylink::PtyLink &link, const ptylink::Bytes &chunk) { onBytes(link, chunk); });
}

void NemboPtyInstrument::onBytes(ptylink::PtyLink &link, const ptylink::Bytes &chunk)
{
    const std::vector<std::uint8_t> echo = m_emulator.echoOf(chunk.data(), chunk.size());
    if (!echo.empty())
        link.send(echo);
    m_emulator.receive(chunk.data(), chunk.size());
    const std::vector<std::uint8_t> out = m_emulator.takeOutput();
    if (!out.empty() && m_delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs.load()));
    if (!out.empty())
        link.send(out);
    if (m_emulator.hungUp())
        link.hangUp();
}

void NemboPtyInstrument::flush()
{
    const std::vector<std::uint8_t> out = m_emulator.takeOutput();
    if (!out.empty())
        m_link.send(out);
}

} // namespace NemboTest
