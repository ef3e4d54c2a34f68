// The byte channel under both instrument families' protocols: the serial port, the older interface
// cables' RTS-switched channels, the newer family's channel and the CSP protocol engine implement it.
#pragma once

#include <cstddef>

namespace Varvik {
namespace Communication {

class IChannel {
public:
    virtual ~IChannel() = default;

    // Sends all bytes; true when every byte was written.
    virtual bool write(const unsigned char *bytes, std::size_t count) = 0;

    // Waits at most timeoutMs for count bytes; returns how many were stored (0 to count).
    virtual std::size_t read(unsigned char *destination, std::size_t count, unsigned timeoutMs) = 0;

    // Readiness query; the dive-computer channels and the protocol engine answer true without looking
    // at the arguments.
    virtual bool isReady(const unsigned char *data, std::size_t length) = 0;
};

} // namespace Communication
} // namespace Varvik
