// The modem lines (RTS, DTR, CTS, DSR) of an open serial device, behind one small interface so that the
// older cables' RTS switching can be watched in tests; a pseudo-terminal has no modem lines at all.
#pragma once

namespace Varvik
{
namespace Communication
{

enum class LineResult {
    Done,         // the line was switched or read
    NoModemLines, // the device has no modem lines (a pseudo-terminal): nothing to do, and no failure
    Failed        // the call failed; errno tells why
};

class ILineControl
{
public:
    virtual ~ILineControl() = default;
    virtual LineResult setRts(int fd, bool on) = 0;
    virtual LineResult setDtr(int fd, bool on) = 0;
    // The modem status bits as TIOCMGET gives them (TIOCM_CTS, TIOCM_DSR, ...); 0 without modem lines.
    virtual LineResult modemStatus(int fd, int &bits) = 0;
};

// The real lines through TIOCMBIS, TIOCMBIC and TIOCMGET. One process-wide instance; it keeps no state.
ILineControl &termiosLineControl();

} // namespace Communication
} // namespace Varvik
