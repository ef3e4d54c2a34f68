// FunctorMgr: work posted from any thread reaches the receiver's thread in order, is kept while no
// receiver is installed, and is freed after it ran.
#include "Common/OS/FunctorMgr.h"
#include "Common/SDK/DiveComputer/ErrorLog.h"

#include "Recording.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using testsupport::Journal;
using Varvik::FunctorMgr;
using Varvik::SwToolkit::FunctorAbs;
using Note = testsupport::Recording;

namespace
{

// Stands in for the main window: collects what it receives and runs it when the test drains it, on the
// test's thread.
class QueueingReceiver : public Varvik::IFunctorReceiver
{
public:
    // Called on the posting thread, so it only stores the functor. Running it here would defeat
    // the hand-over to the receiver's thread.
    void receive(FunctorAbs *functor) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back(functor);
    }
    std::size_t drain()
    {
        std::size_t ran = 0;
        for (;;) {
            // The lock covers only the removal from the queue. The functor runs without it, so
            // work that posts again can reach receive without blocking on itself.
            FunctorAbs *functor;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (m_queue.empty())
                    return ran;
                functor = m_queue.front();
                m_queue.pop_front();
            }
            // The true hands over ownership: execute frees the functor after its run.
            FunctorMgr::execute(true, functor);
            ++ran;
        }
    }
    std::size_t queued()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_queue.size();
    }

private:
    std::mutex m_lock;
    // Plain pointers that the queue does not free; whatever is received has to be drained.
    std::deque<FunctorAbs *> m_queue;
};

class FunctorMgrTest : public ::testing::Test
{
protected:
    // Failed checks of the manager go to a log of the test's own.
    void SetUp() override { Varvik::setErrorLogFile(log.c_str()); }
    void TearDown() override
    {
        fs::remove(log);
        // Leaves the process-wide manager as it was: no receiver, nothing pending.
        QueueingReceiver cleanup;
        // Takes over what is still pending and replaces the test's receiver, which is about to be
        // destroyed. The journal is a member and still exists here, so functors drained below can
        // write to it.
        FunctorMgr::instance()->setReceiver(&cleanup);
        // Has to happen before cleanup goes out of scope, or the manager would keep a pointer to a
        // destroyed receiver.
        FunctorMgr::instance()->setReceiver(nullptr);
        cleanup.drain();
    }

    // The same name serves each test of this process, which is why TearDown removes the file.
    const fs::path log = fs::temp_directory_path() / ("functormgr-" + std::to_string(::getpid()) + ".log");
    // Every functor that ran, ran on the test's thread (the receiver's), never on a posting thread.
    void expectRanOnTheReceiversThread()
    {
        // The journal notes a thread for a run but not for a deletion, so this checks where
        // functors ran, not where they were freed.
        for (std::thread::id thread : journal.threads())
            EXPECT_EQ(thread, std::this_thread::get_id());
    }

    Journal journal;
    QueueingReceiver receiver;
};

std::string readFile(const fs::path &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(FunctorMgrTest, PostFromAWorkerReturnsBeforeTheFunctorRunsOnTheReceiversThread)
{
    FunctorMgr::instance()->setReceiver(&receiver);
    std::thread worker([&] {
        FunctorMgr::instance()->post(new Note(journal, "a"));
        FunctorMgr::instance()->post(new Note(journal, "b"));
    });
    worker.join();
    // The worker has already ended here, so both posts returned although neither functor had run.
    EXPECT_TRUE(journal.events().empty()) << "nothing runs on the posting thread";
    EXPECT_EQ(receiver.drain(), 2u);
    // Each functor is freed right after its own run, before the next one starts.
    EXPECT_EQ(journal.events(), (std::vector<std::string>{"a", "~a", "b", "~b"}));
    expectRanOnTheReceiversThread();
}

TEST_F(FunctorMgrTest, PostWithoutReceiverIsLoggedAndKeptUntilOneIsInstalled)
{
    std::thread worker([&] { FunctorMgr::instance()->post(new Note(journal, "early")); });
    worker.join();
    EXPECT_TRUE(journal.events().empty()) << "neither run on the worker nor freed";
    // Searches for a part of the line because the time stamp and the line number vary.
    EXPECT_NE(readFile(log).find("VERIFY(m_receiver != nullptr) failed: file: FunctorMgr.cpp"),
              std::string::npos);

    // Installing the receiver hands it the functor kept so far, ahead of anything posted
    // afterwards: "early" runs before "later".
    FunctorMgr::instance()->setReceiver(&receiver);
    FunctorMgr::instance()->post(new Note(journal, "later"));
    EXPECT_EQ(receiver.drain(), 2u);
    EXPECT_EQ(journal.events(), (std::vector<std::string>{"early", "~early", "later", "~later"}));
    expectRanOnTheReceiversThread();
}

TEST_F(FunctorMgrTest, RemovedReceiverIsNotCalledAgain)
{
    FunctorMgr::instance()->setReceiver(&receiver);
    FunctorMgr::instance()->setReceiver(nullptr);
    FunctorMgr::instance()->post(new Note(journal, "kept"));
    // The functor is kept by the manager instead of reaching the receiver that was removed.
    EXPECT_EQ(receiver.queued(), 0u);

    QueueingReceiver next;
    FunctorMgr::instance()->setReceiver(&next);
    EXPECT_EQ(next.drain(), 1u);
    EXPECT_EQ(journal.events(), (std::vector<std::string>{"kept", "~kept"}));
}

TEST_F(FunctorMgrTest, ExecuteFreesOnlyOwnedFunctorsAndFreesAThrowingOne)
{
    // Lives on the stack, so execute must not delete it. The journal shows its run but no "~kept".
    Note kept(journal, "kept");
    FunctorMgr::execute(false, &kept);
    // A null functor is accepted and does nothing, even when marked as owned.
    FunctorMgr::execute(true, nullptr);
    EXPECT_EQ(journal.events(), (std::vector<std::string>{"kept"}));

    journal.clear();
    // The third argument makes run throw. The exception reaches the caller, yet "~bad" shows that
    // the functor was freed on the way.
    EXPECT_THROW(FunctorMgr::execute(true, new Note(journal, "bad", true)), std::runtime_error);
    EXPECT_EQ(journal.events(), (std::vector<std::string>{"bad", "~bad"}));
}

TEST_F(FunctorMgrTest, PostsFromSeveralThreadsKeepEachThreadsOrder)
{
    FunctorMgr::instance()->setReceiver(&receiver);
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                FunctorMgr::instance()->post(new Note(journal, std::to_string(t) + ":" + std::to_string(i)));
        });
    for (auto &worker : workers)
        worker.join();
    EXPECT_EQ(receiver.drain(), 300u);
    // The number expected next from each thread. Threads may interleave freely, but within one
    // thread the numbers must rise without a gap.
    std::vector<int> next(3, 0);
    for (const std::string &event : journal.events()) {
        if (event[0] == '~')
            continue;
        // One digit is enough because the threads are 0 to 2: "1:7" belongs to thread 1 and must
        // find next[1] at 7.
        const int t = event[0] - '0';
        EXPECT_EQ(event, std::to_string(t) + ":" + std::to_string(next[t]));
        ++next[t];
    }
    EXPECT_EQ(next, (std::vector<int>{100, 100, 100}));
    expectRanOnTheReceiversThread();
}
