// Base of every worker thread of the device library: the serial port's reader and event threads and the
// loading thread. The thread is created suspended and runs its body only once its owner resumes it, so
// the body never sees a half-built object.
//
// Stop protocol every owner follows: stop(), then whatever extra wake-up the body needs, then join(), then
// delete.
#pragma once

#include "Common/SDK/DiveComputer/Lock.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Varvik
{
namespace Os
{

// Priorities the library asks for. They are best effort: an ordinary process may not raise its threads
// above the normal scheduling class, so they are recorded and otherwise not applied.
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

class TThreadAbs : SwToolkit::NoCopy
{
public:
    // Creates the thread suspended. When the system refuses a thread, the object has none: resume does
    // nothing and join returns false.
    explicit TThreadAbs(int priority);

    // Sets the stop flag when it is still clear (without onStop of a subclass, which is gone by then).
    // A thread that was never resumed ends without running its body. Owners stop and join before they
    // delete; should the body still run here, the destructor waits for it rather than leave it running on
    // a freed object.
    virtual ~TThreadAbs();

    // Lets the suspended thread run its body; false when there is no thread or it was resumed already.
    bool resume();

    // The first call sets the stop flag and calls onStop; later calls do nothing.
    void stop();

    // Waits for the body to end and returns true. Returns false at once when there is no thread, when the
    // body has already returned, when the thread was never resumed, or when called on the thread itself.
    bool join();

    // The stop flag; bodies test it between units of work.
    bool stopRequested() const { return m_stop.load(std::memory_order_acquire); }

    // True from the creation of the thread until its body returned.
    bool isRunning() const { return m_running.load(std::memory_order_acquire); }

    std::thread::id threadId() const { return m_id; }
    int priority() const { return m_priority; }

protected:
    // The thread body.
    virtual void run() = 0;

    // Called once by stop after the flag is set, so that a subclass can wake its body.
    virtual void onStop() {}

private:
    enum class Start { Suspended, Resumed, Cancelled };

    void trampoline();

    // Set by the owner's thread, read by the body: atomic.
    std::atomic<bool> m_stop{false};
    // Set by the body's thread as it starts and ends, read by the owner's: atomic.
    std::atomic<bool> m_running{false};
    // Written once by the constructor, before the body can run.
    std::thread::id m_id;
    int m_priority;

    // The hand-over between resume (owner's thread) and the suspended body: m_start under m_startLock.
    std::mutex m_startLock;
    std::condition_variable m_startChanged;
    Start m_start = Start::Suspended;

    // Owner's thread only (created, joined, detached there).
    std::thread m_thread;
};

} // namespace Os
} // namespace Varvik
