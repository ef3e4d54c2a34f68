// Functor message queue: a deque under a mutex, counted by a semaphore that the worker waits on outside
// the mutex, so posting threads are never blocked by a waiting worker.
#include "Common/OS/FunctorQueue.h"

#include <utility>

namespace Varvik
{
namespace Os
{

TFunctorQueue::Msg &TFunctorQueue::Msg::operator=(Msg &&other) noexcept
{
    if (this != &other) {
        if (m_owned)
            delete m_functor;
        m_functor = other.m_functor;
        m_owned = other.m_owned;
        other.m_functor = nullptr;
    }
    return *this;
}

TFunctorQueue::Msg::~Msg()
{
    if (m_owned)
        delete m_functor;
}

TFunctorQueue::~TFunctorQueue()
{
    for (const QueueNode &node : m_queue)
        if (node.owned)
            delete node.functor;
}

bool TFunctorQueue::push(Msg msg)
{
    SwToolkit::TLock<TMutex> lock(m_mutex);
    m_queue.push_back(QueueNode{msg.m_functor, msg.m_owned});
    msg.m_functor = nullptr; // the node carries it now
    m_semaphore.release();
    return true;
}

TFunctorQueue::Msg TFunctorQueue::pop()
{
    m_semaphore.wait();
    return takeFront();
}

bool TFunctorQueue::tryPop(Msg &msg)
{
    if (!m_semaphore.tryWait())
        return false;
    msg = takeFront();
    return true;
}

std::size_t TFunctorQueue::size() const
{
    SwToolkit::TLock<TMutex> lock(m_mutex);
    return m_queue.size();
}

TFunctorQueue::Msg TFunctorQueue::takeFront()
{
    SwToolkit::TLock<TMutex> lock(m_mutex);
    const QueueNode node = m_queue.front();
    m_queue.pop_front();
    return Msg(node.functor, node.owned);
}

} // namespace Os
} // namespace Varvik
