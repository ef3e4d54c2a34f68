// Auto-reset waitable timer: armed with a relative due time, it signals once when the time has passed;
// the wait that sees it resets it. The serial port times the raise of RTS after the last sent byte with it.
#pragma once

#include "Common/SDK/DiveComputer/Lock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Varvik
{
namespace Os
{

class TWaitableTimer : SwToolkit::NoCopy
{
public:
    TWaitableTimer() = default;

    // Arms the timer to signal after the delay (no period). Arming an armed timer restarts it.
    void arm(std::chrono::nanoseconds delay);

    // Waits without limit until the timer has signalled, then resets it. A timer never armed is never
    // signalled.
    void wait();
    // The same, waiting at most the time-out; false when the timer did not signal in time.
    bool wait(std::chrono::milliseconds timeout);

private:
    using Clock = std::chrono::steady_clock;

    bool takeSignal(std::unique_lock<std::mutex> &lock, Clock::time_point limit);

    // Armed and waited for from any threads: the three fields only under m_lock.
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_signalled = false;
    Clock::time_point m_due;
};

} // namespace Os
} // namespace Varvik
