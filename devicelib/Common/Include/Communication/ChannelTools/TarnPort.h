// The byte channel of the older wrist-instrument family's interface cable: 2400 baud, odd parity, RTS
// raised for the time of a write, a quiet time after the last read before the next write, and nothing
// that came before a request left to be read as its reply.
#pragma once

#include "Common/Include/Communication/IChannel.h"
#include "Common/Include/Communication/Serial/CommPort.h"

#include <chrono>

namespace Varvik
{
namespace Communication
{

class TarnPort : public IChannel
{
public:
    static constexpr unsigned QUIET_TIME = 500;       // ms since the last read before a write may start
    static constexpr unsigned RTS_HOLD = 200;         // ms RTS stays up after the write returned
    static constexpr unsigned DEFAULT_TIMEOUT = 1000; // ms, for a read asked with time-out 0
    // ms of silence that count as an empty line when the input is thrown away before a request. Longer
    // than the serial port's reader takes to hand on bytes it has already taken off the device, and not
    // scaled: that hand-over does not get faster with the channels' time scale.
    static constexpr unsigned DISCARD_QUIET = 20;

    explicit TarnPort(int portNumber);
    ~TarnPort() override = default;

    // Waits for the quiet time, raises RTS, throws away what the line holds, then writes and holds RTS.
    bool write(const unsigned char *data, std::size_t length) override;
    std::size_t read(unsigned char *destination, std::size_t count, unsigned timeoutMs) override;
    bool isReady(const unsigned char *, std::size_t) override { return true; }
    bool isOpen() const { return m_port.isOpen(); }

private:
    CommPort m_port;
    std::chrono::steady_clock::time_point m_lastRead;
};

} // namespace Communication
} // namespace Varvik
