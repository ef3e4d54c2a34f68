// The older interface cable carrying the newer family's CSP protocol: 9600 baud 8N1, RTS raised for a
// write and for one millisecond per byte plus RTS_DELAY after it, writes at least INTER_MSG_DELAY apart.
#pragma once

#include "Common/Include/Communication/IChannel.h"
#include "Common/Include/Communication/Serial/CommPort.h"

#include <chrono>

namespace Varvik
{
namespace Communication
{

class Tarn2Port : public IChannel
{
public:
    static constexpr unsigned RTS_DELAY = 5;         // ms RTS stays up after the bytes' own time
    static constexpr unsigned INTER_MSG_DELAY = 250; // ms between the starts of two writes
    static constexpr unsigned DEFAULT_TIMEOUT = 500; // ms, for a read asked with time-out 0

    explicit Tarn2Port(int portNumber);
    ~Tarn2Port() override = default;

    bool write(const unsigned char *data, std::size_t length) override;
    std::size_t read(unsigned char *destination, std::size_t count, unsigned timeoutMs) override;
    bool isReady(const unsigned char *, std::size_t) override { return true; }

private:
    CommPort m_port;
    std::chrono::steady_clock::time_point m_lastWrite;
};

} // namespace Communication
} // namespace Varvik
