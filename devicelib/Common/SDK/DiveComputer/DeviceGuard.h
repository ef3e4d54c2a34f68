// The one place where an exception inside the device layer becomes the layer's answer: a neutral result
// (false, 0, null), a status that tells a failure, and a line in the error log. The device classes do not
// throw on purpose; what the standard library throws (a failed allocation, a container's check) stops
// here, before the download code, which knows nothing of exceptions.
//
//   return deviceGuarded("DiveComputer::getDiveHistory", false,
//                        [&] { return device.diveHistory(history); },
//                        [&] { markFailedByException(device); });
#pragma once

#include "Common/SDK/DiveComputer/DiveComputerAbs.h"

#include <exception>
#include <new>

namespace Varvik
{

// What a device operation stopped by an exception leaves: the status the device set before it threw, or
// StatusCommunication when it had set none.
void markFailedByException(DiveComputerAbs &device) noexcept;

// Writes "Device layer stopped by <what> in <where>" to the error log; never throws.
void traceDeviceException(const char *where, const char *what) noexcept;

// Runs call() and returns its result. When it throws, the exception is logged, onFailure() runs (it sets
// the status the caller will see; what it throws is logged and dropped) and neutral is returned.
template <class Result, class Call, class OnFailure>
Result deviceGuarded(const char *where, Result neutral, Call &&call, OnFailure &&onFailure) noexcept
{
    try {
        return call();
    } catch (const std::bad_alloc &) {
        traceDeviceException(where, "out of memory");
    } catch (const std::exception &error) {
        traceDeviceException(where, error.what());
    } catch (...) {
        traceDeviceException(where, "an exception of unknown type");
    }
    try {
        onFailure();
    } catch (...) {
        traceDeviceException(where, "an exception while answering a failure");
    }
    return neutral;
}

} // namespace Varvik
