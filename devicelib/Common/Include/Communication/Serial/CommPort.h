// The serial port over which every dive-computer channel talks: open by COM number, configure, write
// (also half duplex with echo check), read with a deadline, switch RTS. Failures never throw: results
// are false or short counts, with a last-error code.
#pragma once

#include "Common/Include/Communication/IChannel.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Varvik
{
namespace Communication
{

class PosixCommPort;

class CommPort : public IChannel
{
public:
    // The parity and stop-bit codes are the ones the stored settings and the channels use.
    enum Parity : std::uint8_t { ParNone = 0, ParOdd = 1, ParEven = 2, ParMark = 3, ParSpace = 4 };
    enum StopBits : std::uint8_t { Stop1 = 0, Stop15 = 1, Stop2 = 2 };
    enum HandShake : std::uint8_t { HandShakeOff = 0, HandShakeCts = 1 };

    // Line events handed to the observers of a port's publisher.
    typedef std::uint32_t EventSet;
    enum Event : EventSet { BytesReceived = 1, TransmitterEmpty = 2, CtsChanged = 4, DsrChanged = 8 };

    // Last-error codes.
    enum Error : std::uint8_t {
        NoError = 0,
        SystemError = 2,  // a system call failed, or the open failed for another reason
        NoDevice = 3,     // the device does not exist (no device has this COM number)
        InUse = 5,        // the device is in use, or open/probe of a port that is already open
        NotOpen = 6,      // close, read or write on a closed port
        ShortRead = 15,   // a read returned fewer bytes than asked for
        BadArgument = 16, // null buffer, a setting outside its range, half duplex with a handshake
        WriteFailed = 17, // a write failed or wrote fewer bytes than asked for
        EchoFailed = 18   // half duplex: an echoed byte did not come back in time or differed
    };

    static constexpr std::size_t MAX_NAME = 512;

    CommPort();
    ~CommPort() override;
    CommPort(const CommPort &) = delete;
    CommPort &operator=(const CommPort &) = delete;

    bool open(int portNumber);
    bool configure(std::int32_t baudRate, std::uint8_t dataBits, std::uint8_t parity, std::uint8_t stopBits);
    bool setHandshake(std::uint8_t handshake, bool halfDuplex, std::uint8_t xon, std::uint8_t xoff);
    bool isOpen() const;
    std::uint8_t lastError() const;

    bool write(const unsigned char *data, std::size_t length) override;
    std::size_t read(unsigned char *destination, std::size_t count, unsigned timeoutMs) override;
    bool isReady(const unsigned char *data, std::size_t length) override;
    bool setRts(bool on);

private:
    // Null only when it could not be built; every operation then fails.
    std::unique_ptr<PosixCommPort> m_pImpl;
};

} // namespace Communication
} // namespace Varvik
