// Locks and waitable objects of the operating-system layer.
#include "Common/OS/Event.h"
#include "Common/OS/Mutex.h"
#include "Common/OS/Semaphore.h"
#include "Common/OS/WaitableTimer.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using Varvik::Os::TEvent;
using Varvik::Os::TMutex;
using Varvik::Os::TSemaphore;
using Varvik::Os::TWaitableTimer;
using Varvik::SwToolkit::TLock;

namespace
{

// The probe runs on a thread of its own because the mutex lets its owner in again, so a try_lock
// from the calling thread would succeed even while it is held. std::launch::async is needed for
// that: a deferred task would run on the caller inside get(). A lock that was taken is given back
// on the same thread, so the probe leaves the mutex as it found it.
bool lockableFromAnotherThread(TMutex &mutex)
{
    return std::async(std::launch::async,
                      [&] {
                          const bool taken = mutex.try_lock();
                          if (taken)
                              mutex.unlock();
                          return taken;
                      })
        .get();
}

} // namespace

TEST(Mutex, IsReenteredByItsOwnerAndExcludesOtherThreads)
{
    TMutex mutex;
    {
        TLock<TMutex> outer(mutex);
        // Were the mutex not re-entrant, this second lock by the same thread would block the test
        // here.
        TLock<TMutex> inner(mutex);
        EXPECT_FALSE(lockableFromAnotherThread(mutex));
    }
    EXPECT_TRUE(lockableFromAnotherThread(mutex));
}

TEST(Mutex, ScopedLockIsReleasedWhenTheBlockThrows)
{
    TMutex mutex;
    // The guard is destroyed while the exception unwinds its block, before the macro catches it,
    // so the mutex must be free again by the next check.
    EXPECT_THROW(
        {
            TLock<TMutex> lock(mutex);
            throw std::runtime_error("write failed");
        },
        std::runtime_error);
    EXPECT_TRUE(lockableFromAnotherThread(mutex));
}

TEST(Semaphore, CountsReleasesAndRefusesToPassItsMaximum)
{
    TSemaphore semaphore;
    EXPECT_FALSE(semaphore.tryWait());
    EXPECT_FALSE(semaphore.wait(0ms));
    // The count starts at zero, so two releases let exactly two waits through, one by each wait
    // method, and the third attempt fails.
    EXPECT_TRUE(semaphore.release(2));
    EXPECT_TRUE(semaphore.tryWait());
    EXPECT_TRUE(semaphore.wait(0ms));
    EXPECT_FALSE(semaphore.tryWait());

    // The count is zero again here, so the whole maximum fits. One more is then refused, and so is
    // a release of zero.
    EXPECT_TRUE(semaphore.release(TSemaphore::maxCount));
    EXPECT_FALSE(semaphore.release(1));
    EXPECT_FALSE(semaphore.release(0));
}

TEST(Semaphore, WaiterIsWokenByARelease)
{
    TSemaphore semaphore;
    std::thread releaser([&] { semaphore.release(); });
    // The order of the two threads does not matter: a release that comes before the wait stays
    // counted until the wait takes it.
    semaphore.wait();
    releaser.join();
    EXPECT_FALSE(semaphore.tryWait());
}

TEST(Event, IsResetByTheWaitThatSeesIt)
{
    TEvent event;
    EXPECT_FALSE(event.wait(0ms)) << "created non-signalled";
    event.set();
    EXPECT_TRUE(event.wait(0ms));
    EXPECT_FALSE(event.wait(0ms)) << "auto-reset";
    event.set();
    event.reset();
    EXPECT_FALSE(event.wait(0ms));

    std::thread setter([&] { event.set(); });
    event.wait();
    setter.join();
}

TEST(WaitableTimer, SignalsOnceAfterItsDueTime)
{
    TWaitableTimer timer;
    EXPECT_FALSE(timer.wait(0ms)) << "a timer never armed does not signal";
    timer.arm(1ms);
    timer.wait();
    EXPECT_FALSE(timer.wait(0ms)) << "no period: one signal per arming";

    timer.arm(1h);
    // The first arming is an hour from due, so the signal seen at once can come only from the
    // second, which has replaced it.
    timer.arm(0ns);
    EXPECT_TRUE(timer.wait(0ms)) << "arming again restarts the timer with the new due time";
}
