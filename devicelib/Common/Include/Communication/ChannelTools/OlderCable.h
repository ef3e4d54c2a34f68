// What both older interface cables do with their port: the same set-up and open with one retry, and
// around each write RTS up before the first byte, held for a while after the driver took the bytes, then
// down again, also when the write failed.
#pragma once

#include "Common/Include/Communication/Serial/CommPort.h"

#include <chrono>
#include <thread>

namespace Varvik
{
namespace Communication
{

// Sets the line (8 data bits, one stop bit, no handshake, no half duplex) and opens the port, trying a
// second time when the first open fails. True when the port is open.
inline bool openOlderCable(CommPort &port, int portNumber, std::int32_t baudRate, std::uint8_t parity)
{
    port.configure(baudRate, 8, parity, CommPort::Stop1);
    port.setHandshake(CommPort::HandShakeOff, false, 0x11, 0x13);
    return port.open(portNumber) || port.open(portNumber);
}

inline bool writeWithRts(CommPort &port, const unsigned char *data, std::size_t length,
                         std::chrono::milliseconds holdAfter)
{
    port.setRts(true);
    bool result = port.write(data, length);
    std::this_thread::sleep_for(holdAfter);
    port.setRts(false);
    return result;
}

} // namespace Communication
} // namespace Varvik
