// The emulated instrument behind a pseudo-terminal at a COM number: the frame engine answers what the
// port sends, and on the plain cable every byte comes straight back as the single wire's echo.
#pragma once

#include "NemboEmulator.h"
#include "PtyLink.h"

namespace NemboTest
{

class NemboPtyInstrument
{
public:
    // Puts the emulator at COM`portNumber`; the cable (echo or not) follows the emulator's setting.
    NemboPtyInstrument(NemboEmulator &emulator, int portNumber);

    // Sends what the instrument has to say on its own (unsolicited bytes, raw frames) now.
    void flush();
    ptylink::PtyLink &link() { return m_link; }

private:
    void onBytes(ptylink::PtyLink &link, const ptylink::Bytes &chunk);

    NemboEmulator &m_emulator;
    ptylink::PtyLink m_link;
};

} // namespace NemboTest
