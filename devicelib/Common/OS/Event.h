// Auto-reset event, created non-signalled: a set wakes one waiter, and a successful wait resets it. The
// serial port's threads wait on such events for their I/O and are woken through them when stopped.
#pragma once

#include "Common/SDK/DiveComputer/Lock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Varvik
{
namespace Os
{

class TEvent : SwToolkit::NoCopy
{
public:
    TEvent() = default;

    void set();
    void reset();

    // Waits without limit until the event is set, then resets it.
    void wait();
    // Waits at most the time-out; true (and the event reset) when it was set. A time-out of 0 polls.
    bool wait(std::chrono::milliseconds timeout);

private:
    // Set from one thread and waited for on another: m_signalled only under m_lock.
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_signalled = false;
};

} // namespace Os
} // namespace Varvik
