// Serial port life cycle: building the device name from the COM number table, open with its threads,
// close, probe, and the error handler that the port and its threads report failed system calls to.
#include "Common/Include/Communication/Serial/PosixCommPort.h"

#include "Common/Include/Communication/Serial/ExclusiveOpen.h"
#include "Common/Include/Communication/Serial/LineControl.h"
#include "Common/Include/Communication/Serial/PortTable.h"

#include <cerrno>
#include <cstring>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "Common/SDK/DiveComputer/Lock.h"

namespace Varvik
{
namespace Communication
{

using Lock = SwToolkit::TLock<Os::TMutex>;

namespace
{

// Turns the errno of a failed exclusive open into the port's own error, for open and probe alike.
// A path that is missing and a node with no device behind it both count as NoDevice; a code not
// listed, such as EACCES, becomes SystemError.
std::uint8_t openError(int systemError)
{
    switch (systemError) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
        return CommPort::NoDevice;
    case EBUSY:
        return CommPort::InUse;
    default:
        return CommPort::SystemError;
    }
}

// The Unix98 pseudo-terminal slaves have the character majors 136 to 143.
bool isPseudoTerminalSlave(dev_t device)
{
    return major(device) >= 136 && major(device) <= 143;
}

} // namespace

PosixCommPort::PosixCommPort() : m_lines(&termiosLineControl()) {}

PosixCommPort::~PosixCommPort()
{
    // The worker threads hold references to this object and its queue, so they must be joined
    // before the members go.
    if (isOpen())
        close();
}

bool PosixCommPort::buildFileName(char *name, std::size_t nameSize, int portNumber)
{
    if (!VERIFY(name && nameSize > 0))
        return false;
    // A failed lookup or a path that does not fit leaves the caller with an empty string.
    name[0] = '\0';
    PortEntry entry;
    if (!PortTable::instance().find(portNumber, entry)) {
        DebugTrace() << "No device for COM" << portNumber << "\n";
        m_lastError = CommPort::NoDevice;
        return false;
    }
    // Strictly less keeps room for the terminator: a buffer of 16 takes a path of at most 15
    // characters.
    if (!VERIFY(entry.path.size() < nameSize))
        return false;
    std::memcpy(name, entry.path.c_str(), entry.path.size() + 1);
    name[nameSize - 1] = '\0';
    return true;
}

bool PosixCommPort::open(const char *fileName)
{
    // Held to the end, the two locks keep write, read and purge out until the port is complete.
    Lock openWrite(m_openWriteLock);
    Lock io(m_ioLock);
    if (isOpen()) {
        m_lastError = CommPort::InUse;
        return false;
    }
    m_fd = openExclusive(fileName);
    if (m_fd < 0) {
        // Saved first, because the check and the trace below may change errno.
        int error = errno;
        VERIFY(m_fd >= 0);
        DebugTrace() << "Can not open " << fileName << "\n";
        onError(error);
        // The handler's "system call failed" gives way to what the caller can act on.
        m_lastError = openError(error);
        return false;
    }
    struct stat node {
    };
    // Must be known before doConfigurate, which has a second attempt for pseudo-terminals; if
    // fstat fails, the port counts as an ordinary tty.
    m_pseudoTerminal = ::fstat(m_fd, &node) == 0 && isPseudoTerminalSlave(node.st_rdev);
    ILineControl *assigned = PortTable::instance().lineControlOf(fileName);
    m_lines = assigned ? assigned : &termiosLineControl();

    // Runs before the threads exist, so a refusal only has the descriptor to give back.
    if (!VERIFY(doConfigurate()) || !VERIFY(doSetHandshaking())) {
        closeExclusive(m_fd);
        m_fd = -1;
        return false;
    }
    // One wake descriptor per thread: reading an eventfd resets its count, so with a shared one
    // the first thread to read could swallow the other's wake.
    m_eventWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_readerWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (!VERIFY(m_eventWake >= 0 && m_readerWake >= 0)) {
        onError(errno);
        for (int fd : {m_eventWake, m_readerWake})
            if (fd >= 0)
                ::close(fd);
        closeExclusive(m_fd);
        m_fd = m_eventWake = m_readerWake = -1;
        return false;
    }

    // Bytes from an earlier session, or sent before this open, are never parsed as a reply.
    ::tcflush(m_fd, TCIFLUSH);
    // The flush empties the driver's buffer and this the port's own; both come before the reader
    // starts, or fresh bytes would be lost.
    m_queue.clear();

    DebugTrace() << "Create EventThread\n";
    m_txPending = 0;
    // The thread gets the descriptors by value but the counter and line control by reference, so
    // m_lines may be replaced only while no event thread runs.
    m_pEventThread = std::make_unique<EventThread>(m_fd, m_eventWake, m_txPending, *m_lines, *this, *this);
    m_pEventThread->resume();
    DebugTrace() << "Create ReaderThread\n";
    m_pReaderThread = std::make_unique<ReaderThread>(m_fd, m_readerWake, m_queue, *this, *this);
    m_pReaderThread->resume();

    m_portNumber = PortTable::instance().numberOf(fileName);
    m_lastError = CommPort::NoError;
    m_isOpen = true;
    m_lastSystemError.exchange(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    DebugTrace() << "PosixCommPort::open(" << m_portNumber << ")\n";
    return true;
}

// Called by close with both port locks held, so update and onError, which run on these threads,
// must not take either lock: join would never return.
void PosixCommPort::stopThreads()
{
    const std::uint64_t one = 1;
    DebugTrace() << "Terminate ReaderThread\n";
    // The stop flag goes up before the wake; the other way round, the reader could use up the
    // wake, see no stop and poll again without a timeout.
    m_pReaderThread->stop();
    [[maybe_unused]] ssize_t woken = ::write(m_readerWake, &one, sizeof one);
    VERIFY(m_pReaderThread->join());
    m_pReaderThread.reset();

    DebugTrace() << "Terminate EventThread\n";
    m_pEventThread->stop();
    woken = ::write(m_eventWake, &one, sizeof one);
    VERIFY(m_pEventThread->join());
    m_pEventThread.reset();
}

bool PosixCommPort::close()
{
    Lock openWrite(m_openWriteLock);
    Lock io(m_ioLock);
    if (!isOpen()) {
        m_lastError = CommPort::NotOpen;
        return false;
    }
    stopThreads();
    DebugTrace() << "Close CommHandle\n";
    // Only after both joins, since a freed descriptor number can be reused and a running thread
    // would then read from another file.
    const int closed = closeExclusive(m_fd);
    if (closed == 0) {
        m_lastError = CommPort::NoError;
    } else {
        const int error = errno;
        VERIFY(closed == 0);
        onError(error);
    }
    ::close(m_eventWake);
    ::close(m_readerWake);
    // The port counts as closed even when closeExclusive failed; the failure shows only in the
    // result and m_lastError.
    m_fd = m_eventWake = m_readerWake = -1;
    m_isOpen = false;
    const int former = m_portNumber;
    m_portNumber = 0;
    // A device-gone error left here would make closeIfGone close the next session.
    m_lastSystemError.exchange(0);
    DebugTrace() << "PosixCommPort::close(" << former << ")\n";
    return m_lastError == CommPort::NoError;
}

bool PosixCommPort::probe(const char *fileName)
{
    if (isOpen()) {
        m_lastError = CommPort::InUse;
        return false;
    }
    int fd = openExclusive(fileName);
    if (fd < 0) {
        m_lastError = openError(errno);
        return false;
    }
    closeExclusive(fd);
    m_lastError = CommPort::NoError;
    return true;
}

// A device that has gone makes the next operation close the port first; it then fails as on a closed port.
void PosixCommPort::closeIfGone()
{
    // The threads only record the error, as close joins them and they cannot join themselves.
    // Since close takes both port locks, write, read and purge call this before taking their own.
    if (isOpen() && isDeviceGone(m_lastSystemError.load()))
        close();
}

void PosixCommPort::onError(int systemError)
{
    if (systemError != 0) {
        DebugTrace() << "System error code: " << systemError << " (" << std::strerror(systemError)
                     << "), threadId: " << ::gettid() << "\n";
        m_lastError = CommPort::SystemError;
    }
    m_lastSystemError.exchange(systemError);
}

void PosixCommPort::update(std::uint32_t mask)
{
    CommPort::EventSet events = 0;
    if (mask & EvTxEmpty) {
        // The last byte of a half-duplex write has left the line: RTS goes up one character time
        // (ten bit periods) later, so that the instrument's answer is not cut off.
        if (m_lastBytePending.exchange(0)) {
            const std::int32_t configured = configuration().m_baudRate;
            const std::int32_t baud = configured > 0 ? configured : 9600;
            // At 9600 baud a bit is 104166 ns after integer division, so the wait is 1041660 ns,
            // about 1 ms.
            m_txEmptyTimer.arm(std::chrono::nanoseconds(10LL * (1000000000LL / baud)));
            m_txEmptyTimer.wait();
            setRts(true);
        }
        events |= CommPort::TransmitterEmpty;
    }
    if (mask & EvRxChar)
        events |= CommPort::BytesReceived;
    if (mask & EvCts)
        events |= CommPort::CtsChanged;
    if (mask & EvDsr)
        events |= CommPort::DsrChanged;
    if (events) {
        // The reader and the event thread can both arrive here, so publishing is serialised; the
        // RTS wait above stays outside the lock and does not hold up the reader.
        Lock publish(m_publishMutex);
        m_publisher.update(events);
    }
}

} // namespace Communication
} // namespace Varvik
