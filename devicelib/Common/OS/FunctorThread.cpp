// Dispatch loop of the functor thread.
#include "Common/OS/FunctorThread.h"

namespace Varvik
{
namespace Os
{

TFunctorThread::TFunctorThread(int priority) : TThreadAbs(priority) {}

TFunctorThread::~TFunctorThread()
{
    if (isRunning()) {
        stop();
        join();
    }
}

void TFunctorThread::run()
{
    while (!stopRequested())
        dispatch(m_queue.pop());
    for (;;) {
        TFunctorQueue::Msg msg;
        if (!m_queue.tryPop(msg))
            break;
        dispatch(msg);
    }
}

void TFunctorThread::onStop()
{
    m_queue.push(TFunctorQueue::Msg(&m_stopFunctor, false));
}

void TFunctorThread::dispatch(const TFunctorQueue::Msg &msg)
{
    try {
        msg.run();
    } catch (...) {
        // A failing unit of work must not end the thread; the next message is processed.
    }
}

} // namespace Os
} // namespace Varvik
