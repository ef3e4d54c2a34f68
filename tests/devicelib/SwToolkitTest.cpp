// Typed events toolkit: delivery order, proxies, changes of the observer list during a notification,
// singletons and functors.
#include "Common/SDK/DiveComputer/SwToolkit.h"

#include "Await.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Varvik::SwToolkit;

namespace
{

struct DepthRecord {
    int depthCm;
};
using DepthEvent = TValueEvent<const DepthRecord &>;
using DepthPublisher = TPublisher<const DepthEvent &>;
using DepthObserver = IObserver<const DepthEvent &>;

// Each test raises its own event type, so that the process-wide publishers start empty.
template <int N> struct Payload {
    // N does not appear in the body; it only makes Payload<1> and Payload<2> different types.
    int value;
};
template <int N> using TestEvent = TValueEvent<Payload<N>>;

// Observer that writes its name (and what it saw) to a shared log, and can run an action when notified.
struct Named : DepthObserver {
    Named(std::vector<std::string> &log, std::string name) : log(log), name(std::move(name)) {}
    void update(const DepthEvent &event) override
    {
        // Written before the action runs, so the entry is there even if the action throws, and it
        // precedes the entries of a notification raised by the action.
        log.push_back(name + ":" + std::to_string(event.value.depthCm));
        if (action)
            action();
    }
    std::vector<std::string> &log;
    std::string name;
    std::function<void()> action;
};

// The record is a local that lives until update returns. Observers are called within that time and
// copy what they need from it.
void raise(DepthPublisher &publisher, int depthCm)
{
    const DepthRecord record{depthCm};
    publisher.update(DepthEvent(record));
}

class PublisherTest : public ::testing::Test
{
protected:
    std::vector<std::string> log;
    DepthPublisher publisher;
};

} // namespace

TEST_F(PublisherTest, CallsTheLatestAttachedObserverFirst)
{
    Named a(log, "A"), b(log, "B");
    publisher.attach(&a);
    publisher.attach(&b);
    raise(publisher, 120);
    EXPECT_EQ(log, (std::vector<std::string>{"B:120", "A:120"}));
}

TEST_F(PublisherTest, ObserverAttachedTwiceIsCalledTwiceAndRemovedByOneDetach)
{
    Named a(log, "A"), b(log, "B");
    publisher.attach(&a);
    publisher.attach(&b);
    // The list is now A, B, A from the front, which is the order of the calls below.
    publisher.attach(&a);
    raise(publisher, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"A:1", "B:1", "A:1"}));

    log.clear();
    // One detach removes both entries of A, not just the latest.
    publisher.detach(&a);
    raise(publisher, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"B:2"}));
}

TEST_F(PublisherTest, PublisherAttachedToAnotherForwardsEveryNotification)
{
    // A publisher is itself an observer, so one can be attached to another. The order within
    // downstream still applies: B before A.
    DepthPublisher upstream, downstream;
    Named a(log, "A"), b(log, "B");
    downstream.attach(&a);
    downstream.attach(&b);
    upstream.attach(&downstream);
    raise(upstream, 7);
    raise(upstream, 8);
    EXPECT_EQ(log, (std::vector<std::string>{"B:7", "A:7", "B:8", "A:8"}));
}

TEST_F(PublisherTest, ChangesOfTheListDuringANotification)
{
    Named first(log, "first"), middle(log, "middle"), last(log, "last"), late(log, "late");
    // Called in the order first, middle, last.
    publisher.attach(&last);
    // Attached in reverse, because the latest one attached is called first.
    publisher.attach(&middle);
    publisher.attach(&first);

    // first: attaches "late" (lands in front, not called now) and detaches "last" (not reached yet).
    first.action = [&] {
        // The new entry goes in front of the position already reached, so it has to wait for the
        // next notification. The detached one lies behind that position and must be skipped at
        // once.
        publisher.attach(&late);
        publisher.detach(&last);
    };
    raise(publisher, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "middle:1"}));

    log.clear();
    // Otherwise the second notification would attach "late" once more.
    first.action = nullptr;
    raise(publisher, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"late:2", "first:2", "middle:2"}));
}

namespace
{

// Leaves the publisher and frees itself from inside its own notification.
struct SelfDeleting final : DepthObserver {
    SelfDeleting(DepthPublisher &publisher, std::vector<std::string> &log, bool &gone)
        : publisher(publisher), log(log), gone(gone)
    {
    }
    // Reports to a flag outside the object, since the object itself cannot be asked once it is
    // gone.
    ~SelfDeleting() { gone = true; }
    void update(const DepthEvent &event) override
    {
        log.push_back("transient:" + std::to_string(event.value.depthCm));
        // Detached first, so that the publisher keeps no pointer to a deleted observer.
        publisher.detach(this);
        // Must stay the last statement, as no member may be used after it, and requires that the
        // object was made with new.
        delete this;
    }
    DepthPublisher &publisher;
    std::vector<std::string> &log;
    bool &gone;
};

} // namespace

TEST_F(PublisherTest, ObserverThatDetachesAndDeletesItselfWhileNotifiedLetsTheRestRun)
{
    Named after(log, "after");
    publisher.attach(&after);
    bool gone = false;
    // Nobody else holds this pointer; the observer frees itself during the notification below.
    publisher.attach(new SelfDeleting(publisher, log, gone));
    raise(publisher, 3);
    EXPECT_TRUE(gone);
    EXPECT_EQ(log, (std::vector<std::string>{"transient:3", "after:3"}));

    // A notification raised again from inside one also leaves the outer one intact.
    log.clear();
    Named reentrant(log, "reentrant");
    bool raisedAgain = false;
    reentrant.action = [&] {
        // Ends the recursion: the inner notification calls this action again, which must not raise
        // a third one.
        if (raisedAgain)
            return;
        raisedAgain = true;
        // Sample 4 reaches "reentrant", which detaches "after" and raises 5. When the inner
        // notification is done, the outer one continues and must not call "after" any more.
        publisher.detach(&after);
        raise(publisher, 5);
    };
    publisher.attach(&reentrant);
    raise(publisher, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"reentrant:4", "reentrant:5"}));
}

TEST_F(PublisherTest, ExceptionFromAnObserverStopsTheNotificationAndReachesTheRaiser)
{
    Named a(log, "A"), thrower(log, "thrower");
    thrower.action = [] { throw std::runtime_error("bad sample"); };
    publisher.attach(&a);
    publisher.attach(&thrower);
    // The thrower was attached last and is called first, so the exception keeps A from being
    // called at all.
    EXPECT_THROW(raise(publisher, 1), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"thrower:1"}));

    // The publisher is usable afterwards.
    log.clear();
    publisher.detach(&thrower);
    raise(publisher, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"A:2"}));
}

namespace
{

class Receiver
{
public:
    void onValue(const TestEvent<1> &event) { seen.push_back(event.value.value); }
    // Stores the negative value, so the sign tells which of the two methods was called.
    void onOther(const TestEvent<1> &event) { seen.push_back(-event.value.value); }
    std::vector<int> seen;
};

} // namespace

TEST(Proxy, ReachesItsOwnerWhileInScopeOnly)
{
    Receiver receiver;
    raiseEvent(TestEvent<1>(Payload<1>{1})); // nobody observes yet: nothing happens
    {
        // The proxies observe from their construction to the end of this block; nothing is
        // attached or detached by hand.
        TValueEventObserverProxy<Receiver, TestEvent<1>> first(&receiver, &Receiver::onValue);
        TValueEventObserverProxy<Receiver, TestEvent<1>> second(&receiver, &Receiver::onOther);
        raiseEvent(TestEvent<1>(Payload<1>{2}));
    }
    // Both proxies are gone, so the 3 must not show up in seen.
    raiseEvent(TestEvent<1>(Payload<1>{3}));
    EXPECT_EQ(receiver.seen, (std::vector<int>{-2, 2})) << "the last declared proxy is called first";
}

TEST(Proxy, EventTypesHaveOnePublisherEach)
{
    EXPECT_EQ(getPublisher<TestEvent<2>>(), getPublisher<TestEvent<2>>());
    // The two publishers have different types, so only their addresses can be compared.
    EXPECT_NE(static_cast<void *>(getPublisher<TestEvent<2>>()),
              static_cast<void *>(getPublisher<TestEvent<3>>()));
    EXPECT_EQ(getLock<TestEvent<2>>(), getLock<TestEvent<2>>());
}

namespace
{

struct SlowToBuild {
    static inline std::atomic<int> built{0};
    SlowToBuild()
    {
        ++built;
        // Gives other threads a chance to ask for the instance while it is still being built.
        std::this_thread::yield();
    }
};

} // namespace

TEST(Singleton, FirstUseFromManyThreadsBuildsOneInstance)
{
    std::atomic<bool> go{false};
    std::vector<SlowToBuild *> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            // Holds the threads back until all are started, so that their first uses fall as close
            // together as possible.
            while (!go)
                std::this_thread::yield();
            // Each thread writes an element of its own in a vector whose size stays fixed, so no
            // lock is needed. The results are read after the join.
            seen[i] = TSingleton<SlowToBuild>::instance();
        });
    go = true;
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(SlowToBuild::built, 1);
    for (SlowToBuild *instance : seen)
        EXPECT_EQ(instance, seen[0]);
}

TEST(Functor, MemberFunctorCallsItsOwnerWithTheBoundArguments)
{
    struct Window {
        std::vector<std::string> calls;
        bool show(int count, bool finished)
        {
            calls.push_back(std::to_string(count) + (finished ? " done" : " busy"));
            return true;
        }
    } window;
    // The arguments are bound on construction, so run takes none and can be called through the
    // base class. The bool returned by show is not passed on.
    std::unique_ptr<FunctorAbs> functor =
        std::make_unique<TMemberFunctor2<Window, bool, int, bool>>(&window, &Window::show, 12, true);
    functor->run();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"12 done"}));
}
