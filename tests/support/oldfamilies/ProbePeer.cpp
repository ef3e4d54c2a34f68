// What the cable probe meets: the cable's echo, a modem's "OK", or silence.
#include "OldInstruments.h"

namespace oldfamilies
{

ProbePeer::ProbePeer(int comNumber, Kind kind) : m_line(comNumber, kind == Kind::Cable)
{
    if (kind == Kind::Modem) {
        m_line.setHandlers(
            [this](const Bytes &chunk) {
                for (std::uint8_t byte : chunk) {
                    if (byte == '\r')
                        m_line.send({'O', 'K', '\r'});
                }
            },
            nullptr);
    }
}

} // namespace oldfamilies
