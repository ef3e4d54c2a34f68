// The two worker threads of an open serial port: the reader keeps the receive queue filled, the event
// thread reports line events (transmitter empty after a write, modem-line changes). Both wait in poll
// on the device and on a wake-up descriptor that the port signals to stop them.
#pragma once

#include "Common/Include/Communication/Serial/CommPort.h"

#include <atomic>
#include <cstdint>

#include "Common/OS/Queue.h"
#include "Common/OS/Thread.h"
#include "Common/SDK/DiveComputer/Events.h"

namespace Varvik
{
namespace Communication
{

class ILineControl;

// Line-event bits as the threads report them to the port; the port turns them into a CommPort::EventSet.
enum LineEvent : std::uint32_t { EvRxChar = 0x1, EvTxEmpty = 0x4, EvCts = 0x8, EvDsr = 0x10 };

// Receives from a worker thread the report that a system call failed, with its errno.
class ErrorObserverIf
{
public:
    virtual void onError(int systemError) = 0;
};

// A device that has gone (adapter pulled, peer hung up) answers with one of these.
bool isDeviceGone(int systemError);

class PosixCommThread : public Os::TThreadAbs
{
public:
    PosixCommThread(int priority, int fd, int wakeFd, ErrorObserverIf &errorObserver);

protected:
    void run() override;
    // One wait for the device; false with errno set when it failed. `result` 0 means nothing to report.
    virtual bool startIo(std::uint32_t &result) = 0;
    virtual void onComplete(std::uint32_t result) = 0;
    // Waits up to timeoutMs for the wake-up; true when it came (and was taken).
    bool waitForWake(int timeoutMs);

    // Set by the constructor on the port's thread before the body runs; the body only reads them. The
    // port closes the descriptors only after the thread was joined.
    int m_fd;
    int m_wakeFd;
    ErrorObserverIf &m_errorObserver;
};

class ReaderThread : public PosixCommThread
{
public:
    ReaderThread(int fd, int wakeFd, Os::Queue<unsigned char> &queue,
                 SwToolkit::IObserver<std::uint32_t> &events, ErrorObserverIf &errorObserver);

private:
    bool startIo(std::uint32_t &result) override;
    void onComplete(std::uint32_t result) override;

    Os::Queue<unsigned char> &m_queue; // shared with the port's readers; it has its own lock
    SwToolkit::IObserver<std::uint32_t> &m_events;
    unsigned char m_buffer[256]; // the reader thread's own
};

class EventThread : public PosixCommThread
{
public:
    // `txPending` counts the writes whose transmission the thread is to wait for.
    EventThread(int fd, int wakeFd, std::atomic<int> &txPending, ILineControl &lines,
                SwToolkit::IObserver<std::uint32_t> &events, ErrorObserverIf &errorObserver);

private:
    bool startIo(std::uint32_t &result) override;
    void onComplete(std::uint32_t result) override;

    std::atomic<int> &m_txPending; // counted up by the writing thread, taken by this one
    ILineControl &m_lines;
    SwToolkit::IObserver<std::uint32_t> &m_events;
    // The event thread's own after the constructor.
    bool m_hasModemLines;
    int m_modemBits = 0;
};

} // namespace Communication
} // namespace Varvik
