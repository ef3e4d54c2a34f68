// Queue of functor messages between any number of posting threads and one worker thread; the count of its
// semaphore is the number of queued messages.
#pragma once

#include "Common/OS/Mutex.h"
#include "Common/OS/Semaphore.h"
#include "Common/SDK/DiveComputer/Functor.h"

#include <cstddef>
#include <deque>

namespace Varvik
{
namespace Os
{

class TFunctorQueue : SwToolkit::NoCopy
{
public:
    // A queued element; it owns nothing by itself.
    struct QueueNode {
        SwToolkit::FunctorAbs *functor;
        bool owned;
    };

    // A functor and its owned flag as handed to push and returned by pop. When owned, the message owns the
    // functor and deletes it when destroyed, so a functor popped, run and dropped is freed even when its
    // run throws. Moving hands the ownership on.
    class Msg
    {
    public:
        Msg() = default;
        Msg(SwToolkit::FunctorAbs *functor, bool owned) : m_functor(functor), m_owned(owned) {}
        Msg(Msg &&other) noexcept : m_functor(other.m_functor), m_owned(other.m_owned)
        {
            other.m_functor = nullptr;
        }
        Msg &operator=(Msg &&other) noexcept;
        Msg(const Msg &) = delete;
        Msg &operator=(const Msg &) = delete;
        ~Msg();

        SwToolkit::FunctorAbs *functor() const { return m_functor; }
        bool owned() const { return m_owned; }

        // Runs the functor, when there is one.
        void run() const
        {
            if (m_functor)
                m_functor->run();
        }

    private:
        friend class TFunctorQueue;
        SwToolkit::FunctorAbs *m_functor = nullptr;
        bool m_owned = false;
    };

    TFunctorQueue() = default;
    // Deletes the owned functors still queued, without running them.
    ~TFunctorQueue();

    // Appends the message and counts it; any thread may push. Always true.
    bool push(Msg msg);

    // Takes the front message, waiting without limit for one. Called by the worker thread only.
    Msg pop();

    // Takes the front message when one is queued, without waiting.
    bool tryPop(Msg &msg);

    std::size_t size() const;

private:
    Msg takeFront();

    // Posting threads push and the worker pops: m_queue only under m_mutex. The semaphore counts the
    // queued messages; a push releases it under m_mutex, the worker waits for it without m_mutex.
    mutable TMutex m_mutex;
    TSemaphore m_semaphore;
    std::deque<QueueNode> m_queue;
};

} // namespace Os
} // namespace Varvik
