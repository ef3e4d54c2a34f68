// Functor thread: runs posted work in order, drains its queue after a stop, survives throwing work and
// frees what it owns.
#include "Common/OS/FunctorThread.h"

#include "Await.h"
#include "Recording.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using testsupport::Journal;
using testsupport::Recording;
using Varvik::Os::FunctorThread;
using Varvik::Os::TFunctorQueue;
using Varvik::SwToolkit::FunctorAbs;

namespace
{

// Holds the worker inside its run until the test opens the gate.
class Blocking : public FunctorAbs
{
public:
    // Gate and flag are only referred to and must outlive the functor.
    explicit Blocking(testsupport::Gate &gate, std::atomic<bool> &entered) : m_gate(gate), m_entered(entered)
    {
    }
    void run() override
    {
        // Set before the wait, so that a test can tell that the worker has taken this functor and
        // is now held.
        m_entered = true;
        // The wait is bounded: if no test opens the gate, the worker still goes on after the
        // limit.
        m_gate.waitOpen();
    }

private:
    testsupport::Gate &m_gate;
    std::atomic<bool> &m_entered;
};

class FunctorThreadTest : public ::testing::Test
{
protected:
    // Parks the worker in a running functor, so that what is pushed next stays queued.
    void parkWorker()
    {
        ASSERT_TRUE(thread.push(TFunctorQueue::Msg(new Blocking(gate, entered), true)));
        // Without this wait the blocking functor might still be in the queue and count in its
        // size.
        ASSERT_TRUE(testsupport::await([&] { return entered.load(); }));
    }
    void stopAndJoin()
    {
        // Stopping while the worker is still parked puts the stop behind the work already queued.
        // Opening the gate then lets the worker go through the queue, and join waits for its end.
        thread.stop();
        gate.open();
        thread.join();
        EXPECT_FALSE(thread.isRunning());
    }

    Journal journal;
    testsupport::Gate gate;
    std::atomic<bool> entered{false};
    // Declared last and so destroyed first, while the journal, the gate and the flag that its
    // functors use still exist.
    FunctorThread<20> thread;
};

} // namespace

TEST_F(FunctorThreadTest, WorkQueuedBeforeTheStopStillRunsInOrderAndIsFreed)
{
    parkWorker();
    for (const char *name : {"a", "b", "c"})
        thread.push(TFunctorQueue::Msg(new Recording(journal, name), true));
    stopAndJoin();
    EXPECT_EQ(journal.events(), (std::vector<std::string>{"a", "~a", "b", "~b", "c", "~c"}));
    EXPECT_EQ(thread.queue().size(), 0u);
}

TEST_F(FunctorThreadTest, SecondStopPostsNoSecondStopMessage)
{
    parkWorker();
    thread.stop();
    thread.stop();
    // The parked functor has already left the queue, so the one entry is the message of the first
    // stop.
    EXPECT_EQ(thread.queue().size(), 1u);
    gate.open();
    thread.join();
}

TEST_F(FunctorThreadTest, ThrowingFunctorIsFreedAndTheNextOneRuns)
{
    parkWorker();
    thread.push(TFunctorQueue::Msg(new Recording(journal, "bad", true), true));
    thread.push(TFunctorQueue::Msg(new Recording(journal, "good"), true));
    stopAndJoin();
    EXPECT_EQ(journal.events(), (std::vector<std::string>{"bad", "~bad", "good", "~good"}));
}

TEST_F(FunctorThreadTest, FunctorNotOwnedRunsAndStaysAlive)
{
    // On the stack and pushed as not owned. The thread is joined before the functor goes out of
    // scope, and no "~kept" may appear until then.
    Recording kept(journal, "kept");
    thread.push(TFunctorQueue::Msg(&kept, false));
    stopAndJoin();
    EXPECT_EQ(journal.events(), (std::vector<std::string>{"kept"}));
}

TEST_F(FunctorThreadTest, WorkFromManyThreadsAllRuns)
{
    std::atomic<int> done{0};
    class Count : public FunctorAbs
    {
    public:
        explicit Count(std::atomic<int> &n) : m_n(n) {}
        void run() override { ++m_n; }

    private:
        std::atomic<int> &m_n;
    };
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                thread.push(TFunctorQueue::Msg(new Count(done), true));
        });
    // All posters end before the stop, so each of the 4 x 250 functors is queued ahead of it.
    for (auto &poster : posters)
        poster.join();
    stopAndJoin();
    EXPECT_EQ(done, 1000);
}

TEST(FunctorQueue, QueueDestroyedWithWorkLeftFreesItsOwnedFunctorsWithoutRunningThem)
{
    Journal journal;
    {
        // No thread serves this queue. It is destroyed at the end of the block, and the journal
        // outside shows a deletion without a run.
        TFunctorQueue queue;
        queue.push(TFunctorQueue::Msg(new Recording(journal, "left"), true));
    }
    EXPECT_EQ(journal.events(), (std::vector<std::string>{"~left"}));
}
