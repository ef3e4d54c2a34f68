// The byte channel of the older wrist-instrument family's interface cable: 2400 baud, odd parity, RTS
// raised for the time of a write, and a quiet time after the last read before the next write.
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

    explicit TarnPort(int portNumber);
    ~TarnPort() override = default;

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
