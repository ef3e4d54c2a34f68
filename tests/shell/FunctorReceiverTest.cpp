// TFunctorReceiver: functors posted through FunctorMgr from worker threads run on the main thread, in
// order, and are freed; a functor that throws is reported and freed; one that never ran is freed too.
#include "FunctorReceiver.h"

#include "platform/ScriptedDialogs.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

using Varvik::FunctorMgr;

namespace
{

// Upper bound for the event loop waits below. A passing test ends its wait as soon as the
// condition holds, so the size costs time just on failure.
constexpr int waitLimitMs = 20000;

// Runs the given work and counts its own deletion.
class CountedFunctor : public Varvik::SwToolkit::FunctorAbs
{
public:
    // Takes the counter by reference, so the counter has to outlive the functor. It is atomic
    // because deletion may happen on a different thread from the one that reads it.
    CountedFunctor(std::function<void()> work, std::atomic<int> &deleted)
        : m_work(std::move(work)), m_deleted(deleted)
    {
    }
    ~CountedFunctor() override { ++m_deleted; }
    void run() override { m_work(); }

private:
    std::function<void()> m_work;
    std::atomic<int> &m_deleted;
};

TEST(TFunctorReceiver, RunsFunctorsPostedFromWorkerThreadsOnTheMainThreadInOrder)
{
    TFunctorReceiver receiver;
    receiver.Install();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> deleted{0};
    std::vector<int> order;
    bool allOnMain = true;

    // Each functor captures i by value, since the loop has moved on by the time it runs; the rest
    // is shared by reference.
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            FunctorMgr::instance()->post(new CountedFunctor(
                [&, i] {
                    // Neither allOnMain nor order is locked: they rely on the functors running on
                    // the main thread, which is what the test checks.
                    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    order.push_back(i);
                },
                deleted));
    });
    worker.join();

    // The main thread has not processed events until here; qWaitFor spins its event loop. Counting
    // deletions covers the run as well, because a functor is freed after it ran.
    EXPECT_TRUE(QTest::qWaitFor([&] { return deleted == 5; }, waitLimitMs));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(allOnMain);
}

TEST(TFunctorReceiver, ReportsAFunctorThatThrowsAndFreesIt)
{
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs answering{dialogs};
    TFunctorReceiver receiver;
    receiver.Install();
    std::atomic<int> deleted{0};
    bool later = false;

    std::thread worker([&] {
        FunctorMgr::instance()->post(
            new CountedFunctor([] { throw std::runtime_error("port closed"); }, deleted));
        // Queued behind the throwing functor, so it shows that the queue goes on after an error.
        FunctorMgr::instance()->post(new CountedFunctor([&] { later = true; }, deleted));
    });
    worker.join();

    EXPECT_TRUE(QTest::qWaitFor([&] { return deleted == 2; }, waitLimitMs));
    EXPECT_TRUE(later);
    EXPECT_EQ(dialogs.Messages(), QStringList{"TFunctorReceiver::OnFunctorMessage -> port closed"});
}

TEST(TFunctorReceiver, FreesFunctorsStillQueuedWhenItGoesAwayWithoutRunningThem)
{
    // Declared outside the block, as both are touched or read while and after the receiver is
    // destroyed.
    std::atomic<int> deleted{0};
    bool ran = false;
    {
        TFunctorReceiver receiver;
        receiver.Install();
        std::thread worker(
            [&] { FunctorMgr::instance()->post(new CountedFunctor([&] { ran = true; }, deleted)); });
        worker.join();
        // The join processed no events, so the functor is still waiting. The count can then rise
        // to 1 just through the receiver's destruction.
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(ran);
}

} // namespace
