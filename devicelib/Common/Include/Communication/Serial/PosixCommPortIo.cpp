// Serial port data path: plain and half-duplex writes with the echo check, and reads served from the
// receive queue with one deadline.
#include "Common/Include/Communication/Serial/PosixCommPort.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "Common/SDK/DiveComputer/Lock.h"

namespace Varvik
{
namespace Communication
{

using Lock = SwToolkit::TLock<Os::TMutex>;

bool PosixCommPort::isReady(const unsigned char *, std::size_t)
{
    if (!isOpen())
        return true;
    return doConfigurate() && doSetHandshaking();
}

bool PosixCommPort::write(const unsigned char *data, std::size_t length)
{
    closeIfGone();
    if (length == 0)
        return true;
    if (!VERIFY(data)) {
        m_lastError = CommPort::BadArgument;
        return false;
    }
    Lock openWrite(m_openWriteLock);
    if (!isOpen()) {
        m_lastError = CommPort::NotOpen;
        return false;
    }
    return handshake().m_halfDuplex ? halfDuplexWrite(data, length) : plainWrite(data, length);
}

// Hands all bytes to the driver, looping over partial writes. The wait for room is bounded (twice the
// time the bytes take on the line, plus a second) so that a stalled device cannot hold the port's lock
// for ever; whatever is left unwritten then makes the write fail.
bool PosixCommPort::plainWrite(const unsigned char *data, std::size_t length)
{
    const std::int32_t configured = configuration().m_baudRate;
    const std::int32_t baud = configured > 0 ? configured : 9600;
    const auto lineTime = std::chrono::milliseconds(static_cast<long long>(length) * 10 * 1000 / baud);
    const auto deadline = std::chrono::steady_clock::now() + 2 * lineTime + std::chrono::seconds(1);
    std::size_t written = 0;
    int error = 0;
    while (written < length) {
        ssize_t n = ::write(m_fd, data + written, length - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            error = errno;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd room{m_fd, POLLOUT, 0};
        if (left.count() <= 0 || ::poll(&room, 1, static_cast<int>(left.count())) == 0) {
            error = ETIMEDOUT;
            break;
        }
    }
    if (written > 0) {
        // The event thread waits for the transmitter to empty and reports it.
        m_txPending.fetch_add(1);
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t woken = ::write(m_eventWake, &one, sizeof one);
    }
    if (written == length) {
        m_lastError = CommPort::NoError;
        return true;
    }
    if (error != ETIMEDOUT)
        onError(error);
    VERIFY(written == length);
    DebugTrace() << "written: " << written << "/" << length << "\n";
    m_lastError = CommPort::WriteFailed;
    return false;
}

// Single-wire cables: every byte sent comes back as echo and is compared; RTS is low while sending.
bool PosixCommPort::halfDuplexWrite(const unsigned char *data, std::size_t length)
{
    Lock io(m_ioLock);
    setRts(false);
    m_queue.clear(); // stale input would be taken for the echo
    bool result = true;
    if (length > 1)
        result = plainWrite(data, length - 1) && checkEcho(data, length - 1);
    if (result) {
        m_lastBytePending.exchange(1);
        result = plainWrite(data + length - 1, 1) && checkEcho(data + length - 1, 1);
    }
    // Should the transmitter-empty report come late, it must not raise RTS during the next write.
    m_lastBytePending.exchange(0);
    setRts(true);
    if (m_lastError == CommPort::EchoFailed) {
        DebugTrace() << "sleep(" << 150 << ")\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return VERIFY(result);
}

bool PosixCommPort::checkEcho(const unsigned char *data, std::size_t length)
{
    for (std::size_t nRead = 0; nRead < length; ++nRead) {
        unsigned char ch = 0;
        if (!VERIFY(m_queue.read_front(&ch, 1, s_halfDuplexTimeout) == 1)) {
            DebugTrace() << "sequence: " << nRead << "/" << length << "\n";
            m_lastError = CommPort::EchoFailed;
            return false;
        }
        if (!VERIFY(ch == data[nRead])) {
            DebugTrace() << "sequence: " << nRead << "/" << length << ", written: " << unsigned(data[nRead])
                         << ", read: " << unsigned(ch) << "\n";
            m_lastError = CommPort::EchoFailed;
            return false;
        }
    }
    m_lastError = CommPort::NoError;
    return true;
}

std::size_t PosixCommPort::read(unsigned char *destination, std::size_t count, unsigned timeoutMs)
{
    closeIfGone();
    if (count == 0)
        return 0;
    if (!VERIFY(destination))
        return 0;
    Lock io(m_ioLock);
    if (!isOpen()) {
        m_lastError = CommPort::NotOpen;
        return 0;
    }
    std::size_t result = m_queue.read_front(destination, count, timeoutMs);
    m_lastError = (result == count) ? CommPort::NoError : CommPort::ShortRead;
    return result;
}

std::size_t PosixCommPort::bytesAvailable()
{
    Lock io(m_ioLock);
    return m_queue.size();
}

void PosixCommPort::purge()
{
    closeIfGone();
    Lock io(m_ioLock);
    m_queue.clear();
}

} // namespace Communication
} // namespace Varvik
