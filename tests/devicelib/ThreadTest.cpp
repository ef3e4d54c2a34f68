// Worker thread base: suspended start, stop flag with its wake-up, join rules.
#include "Common/OS/Thread.h"

#include "Await.h"

#include <gtest/gtest.h>

#include <atomic>

using Varvik::Os::THREAD_PRIORITY_NORMAL;
using Varvik::Os::TThreadAbs;

namespace
{

// Body: waits until stopped (woken by onStop through the gate), counting the wake-ups.
class GatedThread : public TThreadAbs
{
public:
    GatedThread() : TThreadAbs(THREAD_PRIORITY_NORMAL) {}
    // Stopping and joining happen here and not in the base, because run() and onStop() use members
    // of this class, which are gone by the time a base destructor runs. stop() must come first: it
    // opens the gate, and without that a body waiting there would never end and join() would
    // block.
    ~GatedThread() override
    {
        stop();
        join();
    }

    std::atomic<int> bodyRuns{0};
    std::atomic<int> stopCalls{0};
    // Starts as true, so the false that the test expects can only have been stored by the body's
    // own call to join().
    std::atomic<bool> joinFromBody{true};
    std::atomic<bool> bodyFinished{false};
    testsupport::Gate wake;

protected:
    void run() override
    {
        // Counted before the gate, so the test can tell that the body has started while it is
        // still held there.
        ++bodyRuns;
        joinFromBody = join();
        wake.waitOpen();
        bodyFinished = true;
    }
    void onStop() override
    {
        ++stopCalls;
        wake.open();
    }
};

class ReturningThread : public TThreadAbs
{
public:
    explicit ReturningThread(std::atomic<int> &bodyRuns)
        : TThreadAbs(THREAD_PRIORITY_NORMAL), m_bodyRuns(bodyRuns)
    {
    }

protected:
    void run() override { ++m_bodyRuns; }

private:
    // The counter belongs to the test and must outlive the thread object, which lets it be read
    // after the thread is destroyed.
    std::atomic<int> &m_bodyRuns;
};

} // namespace

TEST(Thread, StopRunsOnStopOnceAndJoinWaitsForTheBody)
{
    GatedThread thread;
    // A thread that is still suspended already counts as running.
    ASSERT_TRUE(thread.isRunning());
    ASSERT_TRUE(thread.resume());
    EXPECT_FALSE(thread.resume()) << "a thread is resumed once";
    // Without this wait, stop() could arrive before the body has begun.
    ASSERT_TRUE(testsupport::await([&] { return thread.bodyRuns == 1; }));

    EXPECT_FALSE(thread.stopRequested());
    thread.stop();
    thread.stop();
    EXPECT_TRUE(thread.stopRequested());
    EXPECT_EQ(thread.stopCalls, 1);

    // The body may end before or during join (join reports which); either way it has ended when join
    // returns.
    thread.join();
    EXPECT_TRUE(thread.bodyFinished);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_FALSE(thread.joinFromBody) << "join on the thread itself must not wait for itself";
    EXPECT_FALSE(thread.join()) << "a joined thread has nothing left to wait for";
}

TEST(Thread, JoinAfterTheBodyReturnedDoesNotWait)
{
    std::atomic<int> runs{0};
    ReturningThread thread(runs);
    thread.resume();
    // Waiting for the end first makes the result of join() certain: with nothing left to wait for,
    // it returns false.
    ASSERT_TRUE(testsupport::await([&] { return !thread.isRunning(); }));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(thread.join());
}

TEST(Thread, ThreadNeverResumedIsDestroyedWithoutRunningItsBody)
{
    // Declared outside the inner block, so that it can be checked once the destructor has finished
    // with the suspended thread.
    std::atomic<int> runs{0};
    {
        ReturningThread thread(runs);
        EXPECT_FALSE(thread.join()) << "a suspended thread would never end";
    }
    EXPECT_EQ(runs, 0);
}
