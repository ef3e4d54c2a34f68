// Waitable timer over a mutex and a condition variable on the steady clock.
#include "Common/OS/WaitableTimer.h"

namespace Varvik
{
namespace Os
{

void TWaitableTimer::arm(std::chrono::nanoseconds delay)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_armed = true;
        m_due = Clock::now() + std::chrono::duration_cast<Clock::duration>(delay);
    }
    m_changed.notify_all();
}

void TWaitableTimer::wait()
{
    std::unique_lock<std::mutex> lock(m_lock);
    takeSignal(lock, Clock::time_point::max());
}

bool TWaitableTimer::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return takeSignal(lock, Clock::now() + timeout);
}

// Waits until the timer signals or the limit passes; the due time may change while it waits (re-arm).
bool TWaitableTimer::takeSignal(std::unique_lock<std::mutex> &lock, Clock::time_point limit)
{
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (m_armed && now >= m_due) {
            m_armed = false;
            m_signalled = true;
        }
        if (m_signalled) {
            m_signalled = false;
            return true;
        }
        if (now >= limit)
            return false;
        const Clock::time_point until = m_armed && m_due < limit ? m_due : limit;
        if (until == Clock::time_point::max())
            m_changed.wait(lock);
        else
            m_changed.wait_until(lock, until);
    }
}

} // namespace Os
} // namespace Varvik
