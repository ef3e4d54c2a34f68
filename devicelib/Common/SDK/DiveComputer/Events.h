// Typed events: one process-wide publisher per event type, observers attached to it, and synchronous
// delivery on the raising thread. The device library raises the dive-walk and progress events with it;
// the data store and the user interface their requests and notifications.
#pragma once

#include "Common/SDK/DiveComputer/Lock.h"
#include "Common/SDK/DiveComputer/Singleton.h"

#include <list>
#include <type_traits>

namespace Varvik
{
namespace SwToolkit
{

// Base of event types. Observers receive the event as Arg, a const reference to the event itself.
template <class Arg, class Lock> class TEvent
{
public:
    using ArgType = Arg;
    using LockType = Lock;
};

// An event that carries one value: a reference to a payload that the raising code owns (T a reference
// type) or a copy of it. Raising builds it on the stack; it never outlives its notification.
template <class T, class Lock = NullType>
class TValueEvent : public TEvent<const TValueEvent<T, Lock> &, Lock>
{
public:
    using ValueType = T;
    using ParamType = std::conditional_t<std::is_reference_v<T>, T, const T &>;

    explicit TValueEvent(ParamType v) : value(v) {}

    T value;
};

// Receives notifications of type Arg. Observers are never deleted through this interface.
template <class Arg> class IObserver
{
public:
    virtual void update(Arg event) = 0;

protected:
    ~IObserver() = default;
};

// Calls its observers, most recently attached first. It is itself an observer, so a publisher attached
// to another publisher of the same type forwards what it receives.
//
// Notification takes no lock: attach and detach must not race with a raise from another thread. Within
// the raising thread an observer may attach or detach any observer (itself included) while it is being
// notified: a detached observer that was not reached yet is not called, one attached lands in front of
// the running position and is not called by that notification, and no list node is read after it was
// removed.
template <class Arg> class TPublisher : public IObserver<Arg>
{
public:
    TPublisher() = default;
    TPublisher(const TPublisher &) = delete;
    TPublisher &operator=(const TPublisher &) = delete;

    // Empties the list without telling the observers.
    virtual ~TPublisher() = default;

    void update(Arg event) override
    {
        Walk walk{m_observers.begin(), m_walks};
        m_walks = &walk;
        WalkGuard guard{*this, walk};
        while (walk.next != m_observers.end()) {
            IObserver<Arg> *observer = *walk.next;
            ++walk.next;
            observer->update(event);
        }
    }

    // Inserts at the front; attaching the same observer twice lists it twice.
    void attach(IObserver<Arg> *observer) { m_observers.push_front(observer); }

    // Removes every occurrence of the observer.
    void detach(IObserver<Arg> *observer)
    {
        for (auto it = m_observers.begin(); it != m_observers.end();) {
            if (*it != observer) {
                ++it;
                continue;
            }
            for (Walk *walk = m_walks; walk; walk = walk->outer)
                if (walk->next == it)
                    ++walk->next;
            it = m_observers.erase(it);
        }
    }

private:
    using List = std::list<IObserver<Arg> *>;

    // The position of one running notification (several when observers raise the event again); detach
    // moves a position off a node before removing it.
    struct Walk {
        typename List::iterator next;
        Walk *outer;
    };
    struct WalkGuard {
        TPublisher &publisher;
        Walk &walk;
        ~WalkGuard() { publisher.m_walks = walk.outer; }
    };

    List m_observers;
    Walk *m_walks = nullptr;
};

// Calls a member function of its owner (not owned) for every notification.
template <class Owner, class Arg> class TMemberObserverProxy : public IObserver<Arg>
{
public:
    using Handler = void (Owner::*)(Arg);

    TMemberObserverProxy(Owner *owner, Handler handler) : m_owner(owner), m_handler(handler) {}

    void update(Arg event) override { (m_owner->*m_handler)(event); }

protected:
    ~TMemberObserverProxy() = default;

private:
    Owner *m_owner;
    Handler m_handler;
};

// The process-wide publisher of event type E, created by its first use.
template <class E> TPublisher<const E &> *getPublisher()
{
    return TSingleton<TPublisher<const E &>>::instance();
}

// The static lock object of E's lock type. Only publishProgress locks one (ProgressEvent's), to keep the
// raises of two threads apart.
template <class E> typename E::LockType *getLock()
{
    static typename E::LockType s_lock;
    return &s_lock;
}

// Calls every observer of E's publisher with the event, on this thread, before returning. An exception
// from an observer ends the notification and reaches the caller.
template <class E> void raiseEvent(const E &event)
{
    getPublisher<E>()->update(event);
}

// Attached to E's publisher for its own lifetime: a receiver holds one as a member (attached while the
// receiver lives) or as a local object (attached for one block). Proxies declared one after another are
// called in the reverse order.
template <class Owner, class Event>
class TValueEventObserverProxy : public TMemberObserverProxy<Owner, const Event &>, NoCopy
{
public:
    using Handler = typename TMemberObserverProxy<Owner, const Event &>::Handler;

    TValueEventObserverProxy(Owner *owner, Handler handler)
        : TMemberObserverProxy<Owner, const Event &>(owner, handler)
    {
        getPublisher<Event>()->attach(this);
    }

    ~TValueEventObserverProxy() { getPublisher<Event>()->detach(this); }
};

} // namespace SwToolkit
} // namespace Varvik
