// The emulated instrument behind a pseudo-terminal at a COM number: the frame engine answers what the
// port sends, and on the plain cable every byte comes straight back as the single wire's echo.
#pragma once

#include "NemboEmulator.h"
#include "PtyLink.h"

#include <atomic>
#include <chrono>

namespace NemboTest
{

class NemboPtyInstrument
{
public:
    // Puts the emulator at COM`portNumber`; the cable (echo or not) follows the emulator's setting.
    NemboPtyInstrument(NemboEmulator &emulator, int portNumber);

    // Sends what the instrument has to say on its own (unsolicited bytes, raw frames) now.
    void flush();
    // Every answer goes out this long after its request, as an instrument on a slow line (the echo of
    // the plain cable still comes at once).
    void setReplyDelay(std::chrono::milliseconds delay) { m_delayMs = static_cast<int>(delay.count()); }
    ptylink::PtyLink &link() { return m_link; }

private:
    void onBytes(ptylink::PtyLink &link, const ptylink::Bytes &chunk);

    NemboEmulator &m_emulator;
    std::atomic<int> m_delayMs{0};
    ptylink::PtyLink m_link;
};

} // namespace NemboTest
