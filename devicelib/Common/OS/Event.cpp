// Auto-reset event over a mutex and a condition variable.
#include "Common/OS/Event.h"

namespace Varvik
{
namespace Os
{

void TEvent::set()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_signalled = true;
    }
    // The flag is stored before the notification, so a set with no waiter present is kept for the
    // next wait. Two sets before that wait count as one.
    m_changed.notify_one();
}

void TEvent::reset()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_signalled = false;
}

void TEvent::wait()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return m_signalled; });
    m_signalled = false;
}

bool TEvent::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The flag is tested before sleeping and after each wake-up, so an event already set succeeds
    // even with a zero or negative time-out.
    if (!m_changed.wait_for(lock, timeout, [this] { return m_signalled; }))
        return false;
    m_signalled = false;
    return true;
}

} // namespace Os
} // namespace Varvik
