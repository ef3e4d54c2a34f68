// The progress manager on its own: forwarding of published progress to the attached observers, the
// closed flag that drops notifications, and the close for good at program exit.
#include "Common/SDK/DiveComputer/ProgressManager.h"

#include "ScriptedDevice.h"

#include <gtest/gtest.h>

using testsupport::publishProgress;
using testsupport::RecordingObserver;
using Varvik::ProgressManager;
using Seen = RecordingObserver::Seen;

namespace
{

// Every test leaves the process-wide manager as a finished read leaves it: closed, nobody attached.
class ProgressManagerTest : public testing::Test
{
protected:
    void SetUp() override { m_progress->open(); }
    void TearDown() override { m_progress->close(); }

    ProgressManager *m_progress = ProgressManager::instance();
};

TEST_F(ProgressManagerTest, ForwardsEachNotificationToTheAttachedObserversInAttachOrder)
{
    struct Ordered : ProgressManager::IObserver {
        Ordered(std::vector<char> &calls, char name) : calls(calls), name(name) {}
        void update(ProgressManager::Data) override { calls.push_back(name); }
        std::vector<char> &calls;
        char name;
    };
    std::vector<char> calls;
    Ordered first(calls, 'a'), second(calls, 'b');
    m_progress->attach(&first);
    m_progress->attach(&second);
    publishProgress(1, false);
    m_progress->detach(&first);
    m_progress->detach(&second);
    EXPECT_EQ(calls, (std::vector<char>{'a', 'b'}));
}

TEST_F(ProgressManagerTest, ObserverAttachedTwiceHearsTwiceAndOneDetachRemovesBoth)
{
    RecordingObserver observer;
    m_progress->attach(&observer);
    m_progress->attach(&observer);
    publishProgress(3, true);
    m_progress->detach(&observer);
    publishProgress(4, true);
    EXPECT_EQ(observer.seen(), (Seen{{3, true}, {3, true}}));
}

TEST_F(ProgressManagerTest, ClosedManagerDropsNotificationsUntilOpenedAgain)
{
    RecordingObserver observer;
    m_progress->attach(&observer);
    m_progress->close();
    EXPECT_TRUE(m_progress->isClosed());
    publishProgress(1, false);
    m_progress->open();
    EXPECT_FALSE(m_progress->isClosed());
    publishProgress(2, true);
    m_progress->detach(&observer);
    EXPECT_EQ(observer.seen(), (Seen{{2, true}}));
}

TEST_F(ProgressManagerTest, DetachedObserverHearsNothing)
{
    RecordingObserver kept, gone;
    m_progress->attach(&kept);
    m_progress->attach(&gone);
    m_progress->detach(&gone);
    publishProgress(5, false);
    m_progress->detach(&kept);
    EXPECT_EQ(kept.seen(), (Seen{{5, false}}));
    EXPECT_TRUE(gone.seen().empty());
}

// Exits 0 when a shut-down manager stays closed although a read opens it again.
[[noreturn]] void reopenAfterShutdown()
{
    ProgressManager *progress = ProgressManager::instance();
    RecordingObserver observer;
    progress->attach(&observer);
    progress->shutdown();
    progress->open(); // what a newer-family read does before its final notification
    publishProgress(1, true);
    std::exit(progress->isClosed() && observer.seen().empty() ? 0 : 1);
}

TEST(ProgressManagerExit, ShutdownClosesForGoodSoNoReadCanReopen)
{
    // Sticky for the rest of the process, so it runs in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(reopenAfterShutdown(), testing::ExitedWithCode(0), "");
}

} // namespace
