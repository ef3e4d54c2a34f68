// The serial port facade that the channels hold: checks its arguments and forwards to the implementation.
#include "Common/Include/Communication/Serial/CommPort.h"

#include "Common/Include/Communication/Serial/PosixCommPort.h"

#include <new>

#include "Common/SDK/DiveComputer/ErrorLog.h"

namespace Varvik
{
namespace Communication
{

// An allocation failure leaves m_pImpl null instead of throwing; the forwarding methods test for
// that and report false, 0 or SystemError.
CommPort::CommPort() : m_pImpl(new (std::nothrow) PosixCommPort)
{
    VERIFY(m_pImpl);
}

// Defined here because unique_ptr needs the complete PosixCommPort to delete it, and the header
// only declares that class.
CommPort::~CommPort() = default;

bool CommPort::open(int portNumber)
{
    if (!m_pImpl)
        return false;
    char fileName[MAX_NAME];
    // The COM number becomes a device name first; when that fails, no device is touched.
    if (!VERIFY(m_pImpl->buildFileName(fileName, MAX_NAME, portNumber)))
        return false;
    return m_pImpl->open(fileName);
}

bool CommPort::configure(std::int32_t baudRate, std::uint8_t dataBits, std::uint8_t parity,
                         std::uint8_t stopBits)
{
    return m_pImpl && m_pImpl->configure(baudRate, dataBits, parity, stopBits);
}

bool CommPort::setHandshake(std::uint8_t handshake, bool halfDuplex, std::uint8_t xon, std::uint8_t xoff)
{
    return m_pImpl && m_pImpl->setHandshake(handshake, halfDuplex, xon, xoff);
}

bool CommPort::isOpen() const
{
    return m_pImpl && m_pImpl->isOpen();
}

std::uint8_t CommPort::lastError() const
{
    return m_pImpl ? m_pImpl->lastError() : std::uint8_t(SystemError);
}

bool CommPort::write(const unsigned char *data, std::size_t length)
{
    VERIFY(data);
    return m_pImpl && m_pImpl->write(data, length);
}

std::size_t CommPort::read(unsigned char *destination, std::size_t count, unsigned timeoutMs)
{
    VERIFY(destination);
    // Without an implementation the count is 0, just as for a time-out with nothing received, so a
    // loop that reads until silence, as in TarnPort::write, ends at once.
    return m_pImpl ? m_pImpl->read(destination, count, timeoutMs) : 0;
}

bool CommPort::isReady(const unsigned char *data, std::size_t length)
{
    VERIFY(data);
    return m_pImpl && m_pImpl->isReady(data, length);
}

bool CommPort::setRts(bool on)
{
    // CommPortAbs declares this result as the previous level of the line, so false need not mean
    // that the switch failed.
    return m_pImpl && m_pImpl->setRts(on);
}

} // namespace Communication
} // namespace Varvik
