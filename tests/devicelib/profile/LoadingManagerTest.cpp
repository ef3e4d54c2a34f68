// The loading thread: queued dive-list reads run one after another with progress to their own observer,
// a read can be cancelled, a throwing read leaves nothing attached, a thread that cannot start is
// reported, and program exit cancels what is running or queued instead of waiting for it.
#include "Common/SDK/DiveComputer/LoadingManager.h"

#include "Common/OS/FunctorMgr.h"

#include "../Await.h"
#include "ScriptedDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using testsupport::Gate;
using testsupport::publishProgress;
using testsupport::RecordingObserver;
using testsupport::ScriptedDevice;
using Varvik::LoadingManager;
using Varvik::ProgressManager;
using Seen = RecordingObserver::Seen;

namespace
{

// Waits until every read queued so far has ended, including its close and detach: the loading thread
// runs its queue in order, so a marker queued behind them runs only then.
void awaitQueuedReads()
{
    // The gate is shared with the marker: the loading thread may still be inside open() when the wait
    // returns.
    struct OpenGate : Varvik::SwToolkit::FunctorAbs {
        explicit OpenGate(std::shared_ptr<Gate> gate) : gate(std::move(gate)) {}
        void run() override { gate->open(); }
        std::shared_ptr<Gate> gate;
    };
    auto done = std::make_shared<Gate>();
    LoadingManager::instance()->thread().push(Varvik::Os::TFunctorQueue::Msg(new OpenGate(done), true));
    ASSERT_TRUE(done->waitOpen());
}

// After a read the manager is closed and the read's observer detached: even a notification let through
// by opening the manager again does not reach it.
void expectClosedAndDetached(const RecordingObserver &observer)
{
    ProgressManager *progress = ProgressManager::instance();
    EXPECT_TRUE(progress->isClosed());
    const Seen before = observer.seen();
    progress->open();
    publishProgress(99, true);
    progress->close();
    EXPECT_EQ(observer.seen(), before);
}

TEST(LoadingManager, ReadOfNoDivesSendsExactlyOneFinishedNotification)
{
    RecordingObserver observer;
    ScriptedDevice device([] {
        publishProgress(0, true);
        return 0;
    });
    ASSERT_TRUE(LoadingManager::instance()->load(&device, &observer));
    awaitQueuedReads();
    EXPECT_EQ(observer.seen(), (Seen{{0, true}}));
    expectClosedAndDetached(observer);
}

TEST(LoadingManager, SecondReadStartsAfterTheFirstEndedAndEachObserverHearsOnlyItsOwnRead)
{
    Gate firstStarted, releaseFirst;
    std::atomic<bool> firstEnded{false}, secondSawFirstEnded{false};
    ScriptedDevice first([&] {
        firstStarted.open();
        publishProgress(1, false);
        releaseFirst.waitOpen();
        publishProgress(2, false);
        publishProgress(2, true);
        firstEnded = true;
        return 2;
    });
    ScriptedDevice second([&] {
        secondSawFirstEnded = firstEnded.load();
        publishProgress(1, false);
        publishProgress(1, true);
        return 1;
    });
    RecordingObserver firstObserver, secondObserver;
    LoadingManager *manager = LoadingManager::instance();
    ASSERT_TRUE(manager->load(&first, &firstObserver));
    ASSERT_TRUE(manager->load(&second, &secondObserver));
    ASSERT_TRUE(firstStarted.waitOpen());
    releaseFirst.open();
    awaitQueuedReads();

    EXPECT_TRUE(secondSawFirstEnded);
    EXPECT_EQ(firstObserver.seen(), (Seen{{1, false}, {2, false}, {2, true}}));
    EXPECT_EQ(secondObserver.seen(), (Seen{{1, false}, {1, true}}));
}

// The download code may drop its observer as soon as it heard that the read finished, and then ask the
// device for the dive list, which publishes again, on its own thread, while the read has not detached
// yet: that notification must not reach the observer of the read that ended.
TEST(LoadingManager, ObserverHearsNothingAfterItsReadFinished)
{
    Gate finished, release;
    ScriptedDevice device([&] {
        publishProgress(2, true);
        finished.open();
        release.waitOpen(); // the rest of the read, before it closes and detaches
        return 2;
    });
    RecordingObserver observer;
    ASSERT_TRUE(LoadingManager::instance()->load(&device, &observer));
    ASSERT_TRUE(finished.waitOpen());
    publishProgress(2, true); // the device asked again on this thread
    release.open();
    awaitQueuedReads();
    EXPECT_EQ(observer.seen(), (Seen{{2, true}}));
}

TEST(LoadingManager, ClosingTheProgressCancelsTheRunningRead)
{
    Gate started, cancelled;
    int readCount = -1;
    ScriptedDevice device([&] {
        // Reads dives until cancelled, as the older family does; its final notification then is dropped.
        int dives = 0;
        while (!ProgressManager::instance()->isClosed()) {
            publishProgress(++dives, false);
            if (dives == 1) {
                started.open();
                cancelled.waitOpen();
            }
        }
        publishProgress(dives, true);
        readCount = dives;
        return dives;
    });
    RecordingObserver observer;
    ASSERT_TRUE(LoadingManager::instance()->load(&device, &observer));
    ASSERT_TRUE(started.waitOpen());
    ProgressManager::instance()->close();
    cancelled.open();
    awaitQueuedReads();

    EXPECT_EQ(readCount, 1);
    EXPECT_EQ(observer.seen(), (Seen{{1, false}}));
    expectClosedAndDetached(observer);
}

TEST(LoadingManager, ThrowingReadEndsItsProgressAndTheNextReadStillRuns)
{
    ScriptedDevice throwing([&] {
        publishProgress(1, false);
        throwing.setStatus(Varvik::DiveComputerAbs::StatusCommunication);
        throw std::runtime_error("instrument stopped answering");
        return 0;
    });
    ScriptedDevice next([] {
        publishProgress(4, true);
        return 4;
    });
    RecordingObserver throwingObserver, nextObserver;
    LoadingManager *manager = LoadingManager::instance();
    ASSERT_TRUE(manager->load(&throwing, &throwingObserver));
    awaitQueuedReads();

    // The window hears that the read is over, so it closes and its owner reads the status.
    EXPECT_EQ(throwingObserver.seen(), (Seen{{1, false}, {0, true}}));
    EXPECT_EQ(throwing.status(), Varvik::DiveComputerAbs::StatusCommunication);
    expectClosedAndDetached(throwingObserver);

    ASSERT_TRUE(manager->load(&next, &nextObserver));
    awaitQueuedReads();
    EXPECT_EQ(nextObserver.seen(), (Seen{{4, true}}));
}

// Stands in for the device progress window: its observer wraps each notification into a functor that
// FunctorMgr carries to the receiving thread, where the handler shows it.
class ProgressWindow : public ProgressManager::IObserver
{
public:
    void update(ProgressManager::Data data) override
    {
        using Handler = Varvik::SwToolkit::TMemberFunctor2<ProgressWindow, void, int, bool>;
        Varvik::FunctorMgr::instance()->post(
            new Handler(this, &ProgressWindow::show, data.count, data.finished));
    }

    // Touched only on the receiving thread.
    Seen shown;
    std::vector<std::thread::id> shownOn;

private:
    void show(int count, bool finished)
    {
        shown.emplace_back(count, finished);
        shownOn.push_back(std::this_thread::get_id());
    }
};

// Stands in for the main window's message queue; the test drains it on its own thread.
class QueueingReceiver : public Varvik::IFunctorReceiver
{
public:
    void receive(Varvik::SwToolkit::FunctorAbs *functor) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.push_back(functor);
    }

    void drain()
    {
        for (;;) {
            Varvik::SwToolkit::FunctorAbs *functor;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                if (m_queue.empty())
                    return;
                functor = m_queue.front();
                m_queue.pop_front();
            }
            Varvik::FunctorMgr::execute(true, functor);
        }
    }

private:
    std::mutex m_lock;
    std::deque<Varvik::SwToolkit::FunctorAbs *> m_queue;
};

TEST(LoadingManager, ProgressReachesTheWindowOnTheReceivingThreadInOrder)
{
    QueueingReceiver receiver;
    Varvik::FunctorMgr::instance()->setReceiver(&receiver);
    ProgressWindow window;
    ScriptedDevice device([] {
        for (int dive = 1; dive <= 3; ++dive)
            publishProgress(dive, false);
        publishProgress(3, true);
        return 3;
    });
    ASSERT_TRUE(LoadingManager::instance()->load(&device, &window));
    const bool finished = testsupport::await([&] {
        receiver.drain();
        return !window.shown.empty() && window.shown.back().second;
    });
    awaitQueuedReads();
    Varvik::FunctorMgr::instance()->setReceiver(nullptr);
    receiver.drain();

    ASSERT_TRUE(finished);
    EXPECT_EQ(window.shown, (Seen{{1, false}, {2, false}, {3, false}, {3, true}}));
    EXPECT_EQ(window.shownOn, std::vector<std::thread::id>(4, std::this_thread::get_id()));
}

TEST(LoadingManager, LoadWithoutDeviceQueuesNothing)
{
    RecordingObserver observer;
    EXPECT_FALSE(LoadingManager::instance()->load(nullptr, &observer));
}

// The cases below end their process, so each runs in a process of its own.
class LoadingManagerProcess : public testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Leaves the process no address space for a thread stack, then asks for a read; exits 0 when the read
// was refused.
[[noreturn]] void loadWithoutRoomForTheThread()
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t size = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{size + 256 * 1024, size + 256 * 1024};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(2);
    ScriptedDevice device([] { return 0; });
    RecordingObserver observer;
    const bool queued = LoadingManager::instance()->load(&device, &observer);
    std::_Exit(queued ? 1 : 0);
}

TEST_F(LoadingManagerProcess, LoadingThreadThatCannotStartIsReportedToTheCaller)
{
    EXPECT_EXIT(loadWithoutRoomForTheThread(), testing::ExitedWithCode(0), "");
}

// A process-wide object that exists when the reads are queued; its destructor says when exit reaches it.
struct ExitWitness {
    ~ExitWitness() { std::fputs("witness destroyed\n", stderr); }
};

// Queues a read that runs until cancelled and two more behind it, then exits while the first runs.
[[noreturn]] void exitDuringARead()
{
    LoadingManager *manager = LoadingManager::instance();
    // Built after the manager, so without more care it would be destroyed before it.
    Varvik::SwToolkit::TSingleton<ExitWitness>::instance();
    // The devices live past exit on purpose: the loading thread may still use them then.
    static Gate started;
    static ScriptedDevice running([] {
        started.open();
        while (!ProgressManager::instance()->isClosed())
            std::this_thread::yield();
        std::fputs("running read cancelled\n", stderr);
        return 0;
    });
    static ScriptedDevice queued([]() -> int { std::_Exit(3); });
    static RecordingObserver observer;
    if (!manager->load(&running, &observer) || !manager->load(&queued, &observer) ||
        !manager->load(&queued, &observer))
        std::_Exit(4);
    if (!started.waitOpen())
        std::_Exit(5);
    std::exit(0);
}

TEST_F(LoadingManagerProcess, ExitCancelsTheRunningReadSkipsQueuedOnesAndDoesNotWait)
{
    EXPECT_EXIT(exitDuringARead(), testing::ExitedWithCode(0),
                "running read cancelled\n(.|\n)*witness destroyed");
}

} // namespace
