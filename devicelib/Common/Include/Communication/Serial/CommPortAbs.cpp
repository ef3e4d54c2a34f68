// Storing and applying the line settings of a serial port.
#include "Common/Include/Communication/Serial/CommPortAbs.h"

#include "Common/SDK/DiveComputer/ErrorLog.h"

namespace Varvik
{
namespace Communication
{

CommPortAbs::~CommPortAbs() = default;

bool CommPortAbs::configure(std::int32_t baudRate, std::uint8_t dataBits, std::uint8_t parity,
                            std::uint8_t stopBits)
{
    m_configuration.m_baudRate = baudRate;
    m_configuration.m_dataBits = dataBits;
    m_configuration.m_parity = parity;
    m_configuration.m_stopBits = stopBits;
    return isOpen() ? doConfigurate() : true;
}

bool CommPortAbs::setHandshake(std::uint8_t handshake, bool halfDuplex, std::uint8_t xon, std::uint8_t xoff)
{
    // The echo check of half duplex cannot work while a handshake may hold bytes back.
    if (!VERIFY(!(halfDuplex && CommPort::HandShakeOff != handshake))) {
        m_lastError = CommPort::BadArgument;
        return false;
    }
    m_handshake.m_handshake = handshake;
    m_handshake.m_halfDuplex = halfDuplex;
    m_handshake.m_xon = xon;
    m_handshake.m_xoff = xoff;
    return isOpen() ? doSetHandshaking() : true;
}

} // namespace Communication
} // namespace Varvik
