// Modem-line control of a serial device through the terminal ioctls.
#include "Common/Include/Communication/Serial/LineControl.h"

#include <cerrno>
#include <sys/ioctl.h>

namespace Varvik
{
namespace Communication
{
namespace
{

// A pseudo-terminal refuses the modem ioctls with ENOTTY (some drivers answer EINVAL): it has no lines.
LineResult resultOf(int rc)
{
    if (rc == 0)
        return LineResult::Done;
    return (errno == ENOTTY || errno == EINVAL) ? LineResult::NoModemLines : LineResult::Failed;
}

class TermiosLineControl : public ILineControl
{
public:
    LineResult setRts(int fd, bool on) override { return setBit(fd, TIOCM_RTS, on); }
    LineResult setDtr(int fd, bool on) override { return setBit(fd, TIOCM_DTR, on); }

    LineResult modemStatus(int fd, int &bits) override
    {
        bits = 0;
        LineResult result = resultOf(::ioctl(fd, TIOCMGET, &bits));
        if (result != LineResult::Done)
            bits = 0;
        return result;
    }

private:
    static LineResult setBit(int fd, int bit, bool on)
    {
        return resultOf(::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit));
    }
};

} // namespace

ILineControl &termiosLineControl()
{
    static TermiosLineControl s_lines;
    return s_lines;
}

} // namespace Communication
} // namespace Varvik
