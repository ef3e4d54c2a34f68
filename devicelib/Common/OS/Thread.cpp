// Worker thread base over std::thread, with a start gate in place of a suspended creation.
#include "Common/OS/Thread.h"

#include <system_error>

namespace Varvik
{
namespace Os
{

TThreadAbs::TThreadAbs(int priority) : m_priority(priority)
{
    try {
        m_running.store(true, std::memory_order_release);
        m_thread = std::thread(&TThreadAbs::trampoline, this);
        m_id = m_thread.get_id();
    } catch (const std::system_error &) {
        // m_thread stays unjoinable here, which is what resume, join and the destructor test to
        // recognise an object without a thread.
        m_running.store(false, std::memory_order_release);
    }
}

TThreadAbs::~TThreadAbs()
{
    m_stop.store(true, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_startLock);
        // Only a start still suspended is cancelled. A resumed thread may not have read m_start
        // yet, and overwriting Resumed would make it skip its body.
        if (m_start == Start::Suspended)
            m_start = Start::Cancelled;
    }
    m_startChanged.notify_all();
    if (!m_thread.joinable())
        return;
    if (std::this_thread::get_id() == m_id)
        m_thread.detach();
    else
        m_thread.join();
}

bool TThreadAbs::resume()
{
    if (!m_thread.joinable())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_startLock);
        if (m_start != Start::Suspended)
            return false;
        m_start = Start::Resumed;
    }
    m_startChanged.notify_all();
    return true;
}

void TThreadAbs::stop()
{
    // The exchange lets just one of several concurrent callers through to onStop. The flag is
    // already set by then, so a body woken by onStop finds stopRequested true.
    if (!m_stop.exchange(true, std::memory_order_acq_rel))
        onStop();
}

bool TThreadAbs::join()
{
    if (!m_thread.joinable() || std::this_thread::get_id() == m_id)
        return false;
    {
        // A suspended thread would never end; there is nothing to wait for.
        std::lock_guard<std::mutex> lock(m_startLock);
        if (m_start != Start::Resumed)
            return false;
    }
    // Read before joining, because trampoline clears m_running as its last step and the value
    // would be false afterwards. A body that had already returned is still joined, but the result
    // is false.
    const bool waited = isRunning();
    m_thread.join();
    return waited;
}

void TThreadAbs::trampoline()
{
    bool resumed;
    {
        std::unique_lock<std::mutex> lock(m_startLock);
        // Testing m_start under the lock covers a resume that comes before this thread reaches the
        // wait: its notification is lost, but the changed state is seen.
        m_startChanged.wait(lock, [this] { return m_start != Start::Suspended; });
        resumed = m_start == Start::Resumed;
    }
    if (resumed)
        run();
    m_running.store(false, std::memory_order_release);
}

} // namespace Os
} // namespace Varvik
