// Serial port line settings through termios, and the modem lines through the port's line control.
#include "Common/Include/Communication/Serial/PosixCommPort.h"

#include "Common/Include/Communication/Serial/LineControl.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <termios.h>

#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "Common/SDK/DiveComputer/Lock.h"

namespace Varvik
{
namespace Communication
{
namespace
{

speed_t speedOf(std::int32_t baudRate)
{
    static const struct {
        std::int32_t rate;
        speed_t speed;
    } speeds[] = {{110, B110},       {300, B300},       {600, B600},       {1200, B1200},    {2400, B2400},
                  {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},  {57600, B57600},
                  {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};
    for (const auto &entry : speeds) {
        if (entry.rate == baudRate)
            return entry.speed;
    }
    return B0;
}

tcflag_t sizeOf(std::uint8_t dataBits)
{
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    case 8:
        return CS8;
    default:
        return 0;
    }
}

} // namespace

// The device's termios; a port whose device has gone is closed first, and then fails here.
bool PosixCommPort::loadSettings(termios &settings)
{
    closeIfGone();
    if (VERIFY(::tcgetattr(m_fd, &settings) == 0))
        return true;
    onError(m_fd < 0 ? EBADF : errno);
    return false;
}

bool PosixCommPort::storeSettings(const termios &settings)
{
    if (!VERIFY(::tcsetattr(m_fd, TCSANOW, &settings) == 0)) {
        onError(errno);
        return false;
    }
    m_lastError = CommPort::NoError;
    return true;
}

// A pseudo-terminal (a test link) keeps the parity the port asks for only in part (it drops PARENB but
// keeps PARODD and CMSPAR) and holds 8 data bits only; its tcsetattr refuses a request that it can only
// partly keep when that would change nothing (odd parity asked twice, even parity, fewer data bits). The
// port asks for what the caller set and, only where the device refused that, for what a pseudo-terminal
// holds, so that a peer reading the line settings sees the parity asked for as far as the line keeps it.
bool PosixCommPort::doConfigurate()
{
    termios settings{};
    if (!loadSettings(settings))
        return false;
    const Configuration wanted = configuration();
    // Every value is checked before anything changes, so a refused setting leaves the device as it was.
    const speed_t speed = speedOf(wanted.m_baudRate);
    const tcflag_t size = sizeOf(wanted.m_dataBits);
    if (!VERIFY(speed != B0) || !VERIFY(size != 0)) {
        m_lastError = CommPort::BadArgument;
        return false;
    }
    if (!VERIFY(wanted.m_parity <= CommPort::ParSpace)) {
        m_lastError = CommPort::BadArgument;
        return false;
    }
    // Linux has no one and a half stop bits.
    if (!VERIFY(wanted.m_stopBits == CommPort::Stop1 || wanted.m_stopBits == CommPort::Stop2)) {
        m_lastError = CommPort::BadArgument;
        return false;
    }

    // Raw bytes: no line editing, no echo, no character translation, no software flow control.
    settings.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    settings.c_oflag &= ~OPOST;
    settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    settings.c_cflag |= size | CLOCAL | CREAD;
    switch (wanted.m_parity) {
    case CommPort::ParOdd:
        settings.c_cflag |= PARENB | PARODD;
        break;
    case CommPort::ParEven:
        settings.c_cflag |= PARENB;
        break;
    case CommPort::ParMark:
        settings.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case CommPort::ParSpace:
        settings.c_cflag |= PARENB | CMSPAR;
        break;
    }
    // A byte with a parity or framing error is dropped rather than handed on as a wrong value.
    if (wanted.m_parity != CommPort::ParNone)
        settings.c_iflag |= INPCK | IGNPAR;
    if (wanted.m_stopBits == CommPort::Stop2)
        settings.c_cflag |= CSTOPB;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, speed);
    ::cfsetospeed(&settings, speed);
    if (m_pseudoTerminal) {
        if (::tcsetattr(m_fd, TCSANOW, &settings) == 0) {
            m_lastError = CommPort::NoError;
            return true;
        }
        settings.c_cflag = (settings.c_cflag & ~(CSIZE | PARENB)) | CS8;
    }
    if (!storeSettings(settings))
        return false;
    // A serial driver may take the request and quietly drop what its hardware cannot do.
    constexpr tcflag_t line = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
    termios kept{};
    if (!m_pseudoTerminal && ::tcgetattr(m_fd, &kept) == 0 &&
        (kept.c_cflag & line) != (settings.c_cflag & line))
        DebugTrace() << "Line settings not kept by the device: asked " << std::hex << settings.c_cflag
                     << ", kept " << kept.c_cflag << std::dec << "\n";
    return true;
}

bool PosixCommPort::doSetHandshaking()
{
    termios settings{};
    if (!loadSettings(settings))
        return false;
    const std::uint8_t wanted = handshake().m_handshake;
    if (wanted == CommPort::HandShakeOff) {
        settings.c_cflag &= ~CRTSCTS;
    } else if (wanted == CommPort::HandShakeCts) {
        settings.c_cflag |= CRTSCTS;
    } else {
        VERIFY(CommPort::HandShakeOff == wanted);
        m_lastError = CommPort::BadArgument;
        return false;
    }
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (!storeSettings(settings))
        return false;
    // With the defaults a freshly opened port drives DTR high and RTS low.
    SwToolkit::TLock<Os::TMutex> lock(m_lineLock);
    return applyLine(false, m_dtr) && applyLine(true, m_rts);
}

// Switches one line on the device; a device without modem lines is no failure.
bool PosixCommPort::applyLine(bool rts, bool on)
{
    const LineResult result = rts ? m_lines->setRts(m_fd, on) : m_lines->setDtr(m_fd, on);
    if (result != LineResult::Failed)
        return true;
    const int error = errno;
    VERIFY(result != LineResult::Failed);
    onError(error);
    return false;
}

// A line is switched only when its level changes; a level set while closed takes effect at the next open.
bool PosixCommPort::switchLine(bool rts, bool on)
{
    SwToolkit::TLock<Os::TMutex> lock(m_lineLock);
    bool &level = rts ? m_rts : m_dtr;
    const bool previous = level;
    if (previous != on) {
        level = on;
        if (m_fd >= 0)
            applyLine(rts, on);
    }
    return previous;
}

bool PosixCommPort::setRts(bool on)
{
    return switchLine(true, on);
}
bool PosixCommPort::setDtr(bool on)
{
    return switchLine(false, on);
}

bool PosixCommPort::modemBit(int bit)
{
    int bits = 0;
    if (m_fd < 0 || m_lines->modemStatus(m_fd, bits) == LineResult::Failed)
        return false;
    return (bits & bit) != 0;
}

bool PosixCommPort::cts()
{
    return modemBit(TIOCM_CTS);
}
bool PosixCommPort::dsr()
{
    return modemBit(TIOCM_DSR);
}

} // namespace Communication
} // namespace Varvik
