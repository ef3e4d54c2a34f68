// Pseudo-terminal link: the pair, the peer thread's loop and the registration in the COM number table.
#include "PtyLink.h"

#include "Common/Include/Communication/Serial/PortTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace ptylink
{
namespace
{

void makeRaw(int fd)
{
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return;
    ::cfmakeraw(&settings);
    // A read is satisfied by a single byte and no timer between bytes applies.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &settings);
}

[[noreturn]] void fail(const char *what)
{
    throw std::runtime_error(std::string("pseudo-terminal link: ") + what + ": " + std::strerror(errno));
}

} // namespace

PtyLink::PtyLink(int portNumber) : m_portNumber(portNumber)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0)
        fail("posix_openpt");
    // The slave can be opened only after access to it has been granted and the pair unlocked.
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        ::close(m_master);
        fail("unlockpt");
    }
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0) {
        ::close(m_master);
        fail("ptsname");
    }
    m_slavePath = name;
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_slave < 0 || m_wake < 0) {
        // close() may overwrite errno, so the cause is kept for the message that fail() builds
        // from it.
        int error = errno;
        if (m_slave >= 0)
            ::close(m_slave);
        ::close(m_master);
        errno = error;
        fail("open");
    }
    makeRaw(m_slave);
    makeRaw(m_master);
    // The thread starts only once the descriptors are open and raw, because run() uses the master
    // and the wake descriptor from its first pass.
    m_thread = std::thread([this] { run(); });
    Varvik::Communication::PortTable::instance().assign(m_portNumber, m_slavePath, &m_lines);
}

void PtyLink::setFriendlyName(const std::string &name)
{
    // Assigns the same number again with the same path and recorder, so only the name differs.
    Varvik::Communication::PortTable::instance().assign(m_portNumber, m_slavePath, &m_lines, name);
}

PtyLink::~PtyLink()
{
    // The table was given a pointer to m_lines, so the entry goes before the members do.
    Varvik::Communication::PortTable::instance().unassign(m_portNumber);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    // The peer may be in a poll without a time limit and would not notice m_stop by itself; join()
    // would then wait forever.
    wake();
    m_thread.join();
    closeMaster();
    ::close(m_slave);
    ::close(m_wake);
}

// Terminal settings belong to the terminal and not to one descriptor, so the link's own slave
// descriptor shows what the port has set.
termios PtyLink::lineSettings() const
{
    termios settings{};
    ::tcgetattr(m_slave, &settings);
    return settings;
}

void PtyLink::setEcho(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_echo = on;
}

// The peer copies the handler for each chunk, so a new one takes effect with the next chunk while
// a running call finishes with the old one.
void PtyLink::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

// Writes on the calling thread, and can therefore block while the port side does not read.
void PtyLink::send(const Bytes &bytes)
{
    writeAll(bytes);
}

void PtyLink::sendAfter(std::chrono::milliseconds delay, const Bytes &bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_scheduled.push_back(Scheduled{Clock::now() + delay, bytes});
    }
    // The peer worked out its poll timeout before this entry existed, so it has to wake and work
    // it out again.
    wake();
}

void PtyLink::hangUp()
{
    // From inside the handler the master is closed directly: waiting below would deadlock, as the
    // peer thread itself has to do the closing.
    if (std::this_thread::get_id() == m_thread.get_id()) {
        closeMaster();
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_hangUpNow = true;
    lock.unlock();
    wake();
    lock.lock();
    // Returns only after the peer has closed the master, so the caller can rely on the hang-up
    // having happened.
    m_changed.wait(lock, [this] { return m_hungUp || m_stop; });
}

void PtyLink::hangUpAfter(std::size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_hangUpAfter = count;
    // The bytes may have arrived already, in which case no further chunk need come to trigger the
    // hang-up. The lock is released first because hangUp() takes it again.
    if (m_readTotal >= count) {
        lock.unlock();
        hangUp();
    }
}

Bytes PtyLink::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Bytes bytes;
    for (const Byte &byte : m_received)
        bytes.push_back(byte.value);
    return bytes;
}

std::vector<PtyLink::Byte> PtyLink::receivedWithTimes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool PtyLink::waitForReceived(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // This counts the stored bytes, so after clearReceived() the count starts again from zero.
    return m_changed.wait_for(lock, timeout, [&] { return m_received.size() >= count; });
}

void PtyLink::clearReceived()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_readTotal keeps running, so clearing does not move the point set by hangUpAfter().
    m_received.clear();
}

bool PtyLink::isHungUp() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hungUp;
}

// The event counter stays readable until the peer reads it, so a wake-up sent before the poll
// starts is not lost, and several merge into one.
void PtyLink::wake()
{
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_wake, &one, sizeof one);
}

// Writes everything unless the port side stops reading for two seconds (its input buffer is full) or
// the link has hung up.
void PtyLink::writeAll(const Bytes &bytes)
{
    // Held for the whole message, so bytes from the test's thread and the peer's cannot mix, and
    // the descriptor is not closed in the middle of a write.
    std::lock_guard<std::mutex> lock(m_writeMutex);
    std::size_t done = 0;
    while (done < bytes.size() && m_master >= 0) {
        ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n == 0 || errno == EAGAIN) {
            pollfd out{m_master, POLLOUT, 0};
            if (::poll(&out, 1, 2000) <= 0)
                return;
        } else {
            return;
        }
    }
}

void PtyLink::closeMaster()
{
    {
        std::lock_guard<std::mutex> lock(m_writeMutex);
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }
    // Taken after m_writeMutex is released; the two locks are not nested here. Waiters in hangUp()
    // are notified once the descriptor is closed.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hungUp = true;
    m_hangUpNow = false;
    m_changed.notify_all();
}

// The peer thread: sends what is due, then waits for bytes from the port, a wake-up or the next due time.
// Only this thread (and the destructor after it ended) closes the master, so it reads m_master unlocked.
void PtyLink::run()
{
    std::vector<std::uint8_t> buffer(4096);
    for (;;) {
        std::vector<Bytes> due;
        bool hangUpNow;
        int timeout = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            const Clock::time_point now = Clock::now();
            // Due entries move to the front in the order they were queued, which is also the order
            // they are sent in, even if a later one had an earlier due time.
            auto firstLater = std::stable_partition(m_scheduled.begin(), m_scheduled.end(),
                                                    [&](const Scheduled &item) { return item.due <= now; });
            for (auto it = m_scheduled.begin(); it != firstLater; ++it)
                due.push_back(std::move(it->bytes));
            m_scheduled.erase(m_scheduled.begin(), firstLater);
            for (const Scheduled &item : m_scheduled) {
                // Rounded up: 0.4 ms left gives a timeout of 1. Rounding down would give 0 and
                // make the loop spin until the entry is due.
                auto wait = std::chrono::ceil<std::chrono::milliseconds>(item.due - now).count();
                timeout = (timeout < 0) ? static_cast<int>(wait) : std::min(timeout, static_cast<int>(wait));
            }
            hangUpNow = m_hangUpNow;
        }
        // Sent without m_mutex, since a write can stall and would hold up the observers. Data
        // already due goes out before a requested hang-up.
        for (const Bytes &bytes : due)
            writeAll(bytes);
        if (hangUpNow)
            closeMaster();

        pollfd fds[2] = {{m_wake, POLLIN, 0}, {m_master, POLLIN, 0}};
        // After a hang-up only the wake descriptor is polled, so the thread idles until the
        // destructor stops it. A timeout of -1 waits without limit.
        int ready = ::poll(fds, m_master >= 0 ? 2 : 1, timeout);
        if (ready <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            // Reading resets the counter to zero; otherwise each following poll would return at
            // once.
            [[maybe_unused]] ssize_t n = ::read(m_wake, &count, sizeof count);
        }
        if (m_master < 0 || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        ssize_t n = ::read(m_master, buffer.data(), buffer.size());
        if (n <= 0) {
            // Without an opener on the port side the master reads EIO; the link's own slave descriptor
            // prevents that, so only wait a little instead of spinning.
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                ::poll(nullptr, 0, 5);
            continue;
        }
        // One time serves the whole chunk, so bytes read together carry equal stamps.
        const Clock::time_point at = Clock::now();
        Bytes chunk(buffer.begin(), buffer.begin() + n);
        bool echo;
        Handler handler;
        bool hangUpReached = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (std::uint8_t value : chunk)
                m_received.push_back(Byte{value, at});
            m_readTotal += chunk.size();
            echo = m_echo;
            // Copied so that it runs without the lock; the handler may call sendAfter() or
            // setEcho(), which take the same mutex.
            handler = m_handler;
            hangUpReached = m_hangUpAfter > 0 && m_readTotal >= m_hangUpAfter;
            m_changed.notify_all();
        }
        // The chunk that reaches the limit is recorded whole but gets neither echo nor handler:
        // with a limit of 5, chunks of 3 and 4 bytes end at 7 received and only the first is
        // answered.
        if (hangUpReached) {
            closeMaster();
            continue;
        }
        if (echo)
            writeAll(chunk);
        if (handler)
            handler(*this, chunk);
    }
}

} // namespace ptylink
