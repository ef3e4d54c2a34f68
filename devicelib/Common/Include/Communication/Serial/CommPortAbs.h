// What every serial port implementation keeps: the line settings, the last-error code, the open flag
// and the publisher of line events; the device operations are virtual.
#pragma once

#include "Common/Include/Communication/Serial/CommPort.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Common/OS/Mutex.h"
#include "Common/SDK/DiveComputer/Events.h"

namespace Varvik
{
namespace Communication
{

class CommPortAbs : public IChannel
{
public:
    struct Configuration {
        std::int32_t m_baudRate = 9600;
        std::uint8_t m_dataBits = 8;
        std::uint8_t m_parity = CommPort::ParNone;
        std::uint8_t m_stopBits = CommPort::Stop1;
    };
    struct Handshake {
        std::uint8_t m_handshake = CommPort::HandShakeOff;
        bool m_halfDuplex = false;
        std::uint8_t m_xon = 0x11; // stored only: software flow control is never switched on
        std::uint8_t m_xoff = 0x13;
    };

    ~CommPortAbs() override = 0;

    virtual bool open(const char *fileName) = 0;
    virtual bool probe(const char *fileName) = 0;
    virtual bool close() = 0;
    virtual std::size_t bytesAvailable() = 0;
    virtual void purge() = 0;
    virtual bool setRts(bool on) = 0; // returns the previous level
    virtual bool setDtr(bool on) = 0;
    virtual bool cts() = 0;
    virtual bool dsr() = 0;
    virtual bool doConfigurate() = 0;
    virtual bool doSetHandshaking() = 0;
    virtual bool buildFileName(char *name, std::size_t nameSize, int portNumber) = 0;

    // Stores the settings; on an open port they take effect at once, on a closed one at the next open.
    // Called from the owner's thread; the port's worker threads read the settings meanwhile.
    bool configure(std::int32_t baudRate, std::uint8_t dataBits, std::uint8_t parity, std::uint8_t stopBits);
    bool setHandshake(std::uint8_t handshake, bool halfDuplex, std::uint8_t xon, std::uint8_t xoff);

    bool isOpen() const { return m_isOpen; }
    std::uint8_t lastError() const { return m_lastError; }
    int portNumber() const { return m_portNumber; }
    // Copies taken under the settings lock: any thread, also while configure runs on another.
    Configuration configuration() const;
    Handshake handshake() const;
    SwToolkit::TPublisher<CommPort::EventSet> &publisher() { return m_publisher; }

protected:
    // Written by configure and setHandshake on the owner's thread and read by the event thread (the
    // transmitter-empty delay) and by writes: every access goes through m_settingsLock, which is taken
    // last and held for the copy only, never while anything else is called.
    Configuration m_configuration;
    Handshake m_handshake;
    mutable Os::TMutex m_settingsLock;
    Os::TMutex m_publishMutex; // taken by the event thread while the observers of m_publisher run
    SwToolkit::TPublisher<CommPort::EventSet> m_publisher;
    // Set by the caller's thread and by the worker threads' error reports.
    std::atomic<std::uint8_t> m_lastError{CommPort::NoError};
    std::atomic<bool> m_isOpen{false};
    int m_portNumber = 0;
};

} // namespace Communication
} // namespace Varvik
