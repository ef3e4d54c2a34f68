// The device layer's exception report: one trace line, written without letting anything escape.
#include "Common/SDK/DiveComputer/DeviceGuard.h"

#include "Common/SDK/DiveComputer/ErrorLog.h"

namespace Varvik
{

void markFailedByException(DiveComputerAbs &device) noexcept
{
    if (device.status() == DiveComputerAbs::StatusOk)
        device.setStatus(DiveComputerAbs::StatusCommunication);
}

void traceDeviceException(const char *where, const char *what) noexcept
{
    try {
        DebugTrace() << "Device layer stopped by " << (what ? what : "") << " in " << (where ? where : "")
                     << "\n";
    } catch (...) {
        // The log could not take the line either; the caller's answer still goes out.
    }
}

} // namespace Varvik
