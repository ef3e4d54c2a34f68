// kvrcom32 on a non-blocking tty: the kernel's buffers are the receive and transmit buffers (FIONREAD,
// TIOCOUTQ, tcflush), the modem lines go through the COM number table's line control.
#include "kvrcom32.h"

#include "Common/Include/Communication/Serial/ExclusiveOpen.h"
#include "Common/Include/Communication/Serial/LineControl.h"
#include "Common/Include/Communication/Serial/PortTable.h"
#include "RunClock.h"
#include "RunWindow.h"

#include <cerrno>
#include <map>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kvrcom32
{
namespace
{

using Varvik::Communication::ILineControl;
using Varvik::Communication::LineResult;
using Varvik::Communication::PortEntry;
using Varvik::Communication::PortTable;

struct OpenPort {
    int fd = -1;
    ILineControl *lines = nullptr;
    bool pseudoTerminal = false;
    WindowHandle window = nullptr;
};

// Every call comes from the thread of the window that opened the port, and calls never overlap
// (the transfer library runs one call at a time), so the table needs no lock.
std::map<int, OpenPort> &openPorts()
{
    static std::map<int, OpenPort> s_ports;
    return s_ports;
}

OpenPort *portOf(std::int16_t port)
{
    auto found = openPorts().find(port);
    return found == openPorts().end() ? nullptr : &found->second;
}

// The Unix98 pseudo-terminal slaves have the character majors 136 to 143.
bool isPseudoTerminal(int fd)
{
    struct stat node {
    };
    return ::fstat(fd, &node) == 0 && S_ISCHR(node.st_mode) && major(node.st_rdev) >= 136 &&
           major(node.st_rdev) <= 143;
}

std::int16_t openFailure(int error)
{
    switch (error) {
    case EBUSY:
    case EWOULDBLOCK:
        return AlreadyInUse;
    case ENOMEM:
        return NoMemory;
    default:
        return CannotOpen;
    }
}

} // namespace

bool lineSettings(termios &settings, std::int32_t baudRate, std::int16_t parity, std::int16_t dataBits,
                  std::int16_t stopBits)
{
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    if (dataBits < 5 || dataBits > 8 || (stopBits != 1 && stopBits != 2) || parity < NoParity ||
        parity > SpaceParity || baudRate <= 0)
        return false;
    // cfsetspeed takes the rate as a number; an unknown rate fails.
    if (::cfsetspeed(&settings, static_cast<speed_t>(baudRate)) != 0)
        return false;
    settings.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK | IGNPAR);
    settings.c_oflag &= ~OPOST;
    settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    settings.c_cflag |= sizes[dataBits - 5] | CLOCAL | CREAD;
    switch (parity) {
    case OddParity:
        settings.c_cflag |= PARENB | PARODD;
        break;
    case EvenParity:
        settings.c_cflag |= PARENB;
        break;
    case MarkParity:
        settings.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case SpaceParity:
        settings.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    if (stopBits == 2)
        settings.c_cflag |= CSTOPB;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    return true;
}

std::int16_t SetPortEx(std::int16_t port, WindowHandle window, std::int16_t, std::int16_t, std::int16_t,
                       std::int16_t, std::int16_t)
{
    if (port < 0 || port >= PortTable::MaxNumber)
        return InvalidPort;
    if (portOf(port))
        return AlreadyInUse;
    PortEntry entry;
    if (!PortTable::instance().find(port + 1, entry))
        return NoUart;
    const int fd = Varvik::Communication::openExclusive(entry.path.c_str());
    if (fd < 0)
        return openFailure(errno);
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        Varvik::Communication::closeExclusive(fd);
        return errno == ENOTTY ? NoUart : OtherCommError;
    }
    OpenPort open;
    open.fd = fd;
    open.lines = entry.lineControl ? entry.lineControl : &Varvik::Communication::termiosLineControl();
    open.pseudoTerminal = isPseudoTerminal(fd);
    open.window = window;
    openPorts()[port] = open;
    return 0;
}

std::int16_t InitPort(std::int16_t port, std::int32_t baudRate, std::int16_t parity, std::int16_t dataBits,
                      std::int16_t stopBits)
{
    OpenPort *open = portOf(port);
    if (!open)
        return NotOpen;
    termios settings{};
    if (::tcgetattr(open->fd, &settings) != 0)
        return NotOpen;
    if (!lineSettings(settings, baudRate, parity, dataBits, stopBits))
        return BadParameter;
    if (open->pseudoTerminal) {
        settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR);
        settings.c_cflag |= CS8;
    }
    if (::tcsetattr(open->fd, TCSANOW, &settings) != 0)
        return BadParameter;
    return 0;
}

// On a pseudo-terminal what was written has already reached the other side (there is no transmit buffer
// of its own), and flushing the output would take it back out of the peer's input, which no serial line
// does to a byte already on the wire: only the receive side is emptied there.
std::int16_t ClrBuf(std::int16_t port)
{
    OpenPort *open = portOf(port);
    return open && ::tcflush(open->fd, open->pseudoTerminal ? TCIFLUSH : TCIOFLUSH) == 0 ? 0 : -1;
}

std::int16_t ClrRecvBuf(std::int16_t port)
{
    OpenPort *open = portOf(port);
    return open && ::tcflush(open->fd, TCIFLUSH) == 0 ? 0 : -1;
}

std::int16_t ClrTransBuf(std::int16_t port)
{
    OpenPort *open = portOf(port);
    if (!open)
        return -1;
    return open->pseudoTerminal || ::tcflush(open->fd, TCOFLUSH) == 0 ? 0 : -1;
}

std::int16_t ComPutc(std::int16_t port, std::uint8_t byte)
{
    OpenPort *open = portOf(port);
    if (!open)
        return -1;
    // The kernel's transmit buffer is far larger than any packet; a full one (a line that does not drain)
    // is waited on for a second before the byte is given up.
    for (;;) {
        const ssize_t n = ::write(open->fd, &byte, 1);
        if (n == 1)
            return 0;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd out{open->fd, POLLOUT, 0};
            if (::poll(&out, 1, 1000) > 0)
                continue;
        }
        return -1;
    }
}

std::int16_t TxUsed(std::int16_t port)
{
    OpenPort *open = portOf(port);
    int count = 0;
    if (!open || ::ioctl(open->fd, TIOCOUTQ, &count) != 0)
        return 0;
    return static_cast<std::int16_t>(count > 0x7FFF ? 0x7FFF : count);
}

std::int16_t RecvCount(std::int16_t port)
{
    OpenPort *open = portOf(port);
    int count = 0;
    if (!open || ::ioctl(open->fd, FIONREAD, &count) != 0)
        return 0;
    return static_cast<std::int16_t>(count > 0x7FFF ? 0x7FFF : count);
}

std::int16_t Rxempty(std::int16_t port)
{
    return RecvCount(port) > 0 ? 0 : 1;
}

std::int16_t ComGetc(std::int16_t port)
{
    OpenPort *open = portOf(port);
    if (!open)
        return PortNotOpen;
    std::uint8_t byte = 0;
    for (;;) {
        const ssize_t n = ::read(open->fd, &byte, 1);
        if (n == 1)
            return byte;
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno != EAGAIN ? PortNotOpen : NoByte;
    }
}

std::int16_t Rts(std::int16_t port, std::int16_t on)
{
    OpenPort *open = portOf(port);
    return open && open->lines->setRts(open->fd, on != 0) != LineResult::Failed ? 0 : -1;
}

std::int16_t Dtr(std::int16_t port, std::int16_t on)
{
    OpenPort *open = portOf(port);
    return open && open->lines->setDtr(open->fd, on != 0) != LineResult::Failed ? 0 : -1;
}

std::int16_t ComDelay(WindowHandle window, std::int16_t ticks)
{
    if (window)
        window->pauseTicksYielding(ticks);
    else
        legacy::pauseTicks(ticks);
    return 0;
}

std::int16_t ResetPort(std::int16_t port, WindowHandle)
{
    OpenPort *open = portOf(port);
    if (!open)
        return -1;
    Varvik::Communication::closeExclusive(open->fd);
    openPorts().erase(port);
    return 0;
}

} // namespace kvrcom32
