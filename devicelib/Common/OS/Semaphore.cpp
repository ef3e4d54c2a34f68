// Counting semaphore over a mutex and a condition variable on the steady clock.
#include "Common/OS/Semaphore.h"

namespace Varvik
{
namespace Os
{

bool TSemaphore::release(long n)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The room left is compared instead of the sum, which could overflow a 32-bit long. With
        // m_count at maxCount - 1 the room is 1: n = 1 passes, n = 2 is refused.
        if (n <= 0 || n > maxCount - m_count)
            return false;
        m_count += n;
    }
    if (n == 1)
        m_available.notify_one();
    else
        m_available.notify_all();
    return true;
}

void TSemaphore::wait()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // After a notify_all more waiters may wake than there are counts; those that find m_count at 0
    // sleep again, so the count never goes negative.
    m_available.wait(lock, [this] { return m_count > 0; });
    --m_count;
}

bool TSemaphore::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_available.wait_until(lock, deadline, [this] { return m_count > 0; }))
        return false;
    --m_count;
    return true;
}

bool TSemaphore::tryWait()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_count == 0)
        return false;
    --m_count;
    return true;
}

} // namespace Os
} // namespace Varvik
