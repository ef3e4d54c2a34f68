// Worker thread that runs the functors posted to its queue one after another, in the order posted. After
// a stop it still runs every functor queued before it saw the stop flag; the loading thread relies on this
// to finish every queued device read before the process ends.
#pragma once

#include "Common/OS/FunctorQueue.h"
#include "Common/OS/Thread.h"

namespace Varvik
{
namespace Os
{

class TFunctorThread : public TThreadAbs
{
public:
    // Creates the thread suspended; the concrete class resumes it once it is complete.
    explicit TFunctorThread(int priority);

    // Stops and joins a thread whose owner did not, so that the body never outlives the queue it reads.
    ~TFunctorThread() override;

    // Posts work; an owned functor is deleted after it ran (or when it threw, or was never run).
    bool push(TFunctorQueue::Msg msg) { return m_queue.push(std::move(msg)); }

    TFunctorQueue &queue() { return m_queue; }

protected:
    // The dispatch loop: pop, run, delete; exceptions from a functor are dropped. The stop flag is tested
    // only between functors, then the queue is drained without waiting.
    void run() override;

    // Wakes the dispatch loop with the stop message.
    void onStop() override;

private:
    // Runs nothing; popping it only makes the loop look at the stop flag.
    class StopFunctor : public SwToolkit::FunctorAbs
    {
    public:
        void run() override {}
    };

    static void dispatch(const TFunctorQueue::Msg &msg);

    TFunctorQueue m_queue;
    StopFunctor m_stopFunctor;
};

// The concrete functor thread, started at normal priority. The integer argument has no effect.
template <int N> class FunctorThread : public TFunctorThread
{
public:
    FunctorThread() : TFunctorThread(THREAD_PRIORITY_NORMAL) { resume(); }
};

} // namespace Os
} // namespace Varvik
