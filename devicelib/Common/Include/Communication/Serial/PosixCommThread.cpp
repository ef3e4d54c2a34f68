// Worker threads of the serial port: the common wait loop, the reader and the event thread.
#include "Common/Include/Communication/Serial/PosixCommThread.h"

#include "Common/Include/Communication/Serial/LineControl.h"

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "Common/SDK/DiveComputer/ErrorLog.h"

namespace Varvik
{
namespace Communication
{
namespace
{

// A read completes once bytes have come and the line has been quiet this long, or the buffer is full.
constexpr int s_readIntervalMs = 10;
// How often the event thread looks at the modem lines of a device that has them.
constexpr int s_modemPollMs = 20;
constexpr int s_retryDelayMs = 100;

} // namespace

bool isDeviceGone(int systemError)
{
    return systemError == EIO || systemError == ENXIO || systemError == ENODEV;
}

PosixCommThread::PosixCommThread(int priority, int fd, int wakeFd, ErrorObserverIf &errorObserver)
    : Os::TThreadAbs(priority), m_fd(fd), m_wakeFd(wakeFd), m_errorObserver(errorObserver)
{
}

bool PosixCommThread::waitForWake(int timeoutMs)
{
    pollfd wake{m_wakeFd, POLLIN, 0};
    if (::poll(&wake, 1, timeoutMs) <= 0)
        return false;
    std::uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(m_wakeFd, &count, sizeof count);
    return true;
}

void PosixCommThread::run()
{
    DebugTrace() << "Enter PosixCommThread " << ::gettid() << "\n";
    while (!stopRequested()) {
        std::uint32_t result = 0;
        errno = 0;
        bool ok = startIo(result);
        if (!ok && !stopRequested()) {
            int error = errno ? errno : EIO;
            m_errorObserver.onError(error);
            if (isDeviceGone(error))
                break; // the device has gone: the port closes at its next use
            waitForWake(s_retryDelayMs);
        } else if (ok && result != 0 && !stopRequested()) {
            onComplete(result);
        }
    }
    DebugTrace() << "Exit PosixCommThread " << ::gettid() << "\n";
}

ReaderThread::ReaderThread(int fd, int wakeFd, Os::Queue<unsigned char> &queue,
                           SwToolkit::IObserver<std::uint32_t> &events, ErrorObserverIf &errorObserver)
    : PosixCommThread(Os::THREAD_PRIORITY_ABOVE_NORMAL, fd, wakeFd, errorObserver), m_queue(queue),
      m_events(events)
{
}

bool ReaderThread::startIo(std::uint32_t &result)
{
    pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_fd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0)
        return errno == EINTR;
    if (fds[0].revents & POLLIN) {
        std::uint64_t count;
        [[maybe_unused]] ssize_t n = ::read(m_wakeFd, &count, sizeof count);
        return true;
    }
    if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
        return true;
    std::size_t taken = 0;
    for (;;) {
        ssize_t n = ::read(m_fd, m_buffer + taken, sizeof m_buffer - taken);
        if (n > 0) {
            taken += static_cast<std::size_t>(n);
        } else if (n == 0) {
            // End of file on a tty: it was hung up (the peer closed, the adapter went).
            if (taken == 0) {
                errno = EIO;
                return false;
            }
        } else if (errno != EAGAIN && errno != EINTR) {
            if (taken == 0)
                return false;
        }
        if (n <= 0 || taken == sizeof m_buffer)
            break;
        pollfd more{m_fd, POLLIN, 0};
        if (::poll(&more, 1, s_readIntervalMs) <= 0 || !(more.revents & POLLIN))
            break;
    }
    result = static_cast<std::uint32_t>(taken);
    return true;
}

void ReaderThread::onComplete(std::uint32_t result)
{
    try {
        m_queue.push_back(m_buffer, result);
        m_events.update(EvRxChar);
    } catch (...) {
        // A failing observer or a full memory must not end the reader.
    }
}

EventThread::EventThread(int fd, int wakeFd, std::atomic<int> &txPending, ILineControl &lines,
                         SwToolkit::IObserver<std::uint32_t> &events, ErrorObserverIf &errorObserver)
    : PosixCommThread(Os::THREAD_PRIORITY_TIME_CRITICAL, fd, wakeFd, errorObserver), m_txPending(txPending),
      m_lines(lines), m_events(events)
{
    m_hasModemLines = m_lines.modemStatus(m_fd, m_modemBits) == LineResult::Done;
}

bool EventThread::startIo(std::uint32_t &result)
{
    waitForWake(m_hasModemLines ? s_modemPollMs : -1);
    if (stopRequested())
        return true;
    if (m_txPending.exchange(0) > 0) {
        int rc;
        do {
            rc = ::tcdrain(m_fd);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0)
            return false;
        result |= EvTxEmpty;
    }
    if (m_hasModemLines) {
        int bits = 0;
        if (m_lines.modemStatus(m_fd, bits) == LineResult::Failed)
            return false;
        if ((bits ^ m_modemBits) & TIOCM_CTS)
            result |= EvCts;
        if ((bits ^ m_modemBits) & TIOCM_DSR)
            result |= EvDsr;
        m_modemBits = bits;
    }
    return true;
}

void EventThread::onComplete(std::uint32_t result)
{
    try {
        m_events.update(result);
    } catch (...) {
    }
}

} // namespace Communication
} // namespace Varvik
