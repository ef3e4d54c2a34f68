// Storing and applying the line settings of a serial port.
#include "Common/Include/Communication/Serial/CommPortAbs.h"

#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "Common/SDK/DiveComputer/Lock.h"

namespace Varvik
{
namespace Communication
{

CommPortAbs::~CommPortAbs() = default;

CommPortAbs::Configuration CommPortAbs::configuration() const
{
    SwToolkit::TLock<Os::TMutex> lock(m_settingsLock);
    return m_configuration;
}

CommPortAbs::Handshake CommPortAbs::handshake() const
{
    SwToolkit::TLock<Os::TMutex> lock(m_settingsLock);
    return m_handshake;
}

bool CommPortAbs::configure(std::int32_t baudRate, std::uint8_t dataBits, std::uint8_t parity,
                            std::uint8_t stopBits)
{
    {
        SwToolkit::TLock<Os::TMutex> lock(m_settingsLock);
        m_configuration = Configuration{baudRate, dataBits, parity, stopBits};
    }
    return isOpen() ? doConfigurate() : true;
}

bool CommPortAbs::setHandshake(std::uint8_t handshake, bool halfDuplex, std::uint8_t xon, std::uint8_t xoff)
{
    // The echo check of half duplex cannot work while a handshake may hold bytes back.
    if (!VERIFY(!(halfDuplex && CommPort::HandShakeOff != handshake))) {
        m_lastError = CommPort::BadArgument;
        return false;
    }
    {
        SwToolkit::TLock<Os::TMutex> lock(m_settingsLock);
        m_handshake = Handshake{handshake, halfDuplex, xon, xoff};
    }
    return isOpen() ? doSetHandshaking() : true;
}

} // namespace Communication
} // namespace Varvik
