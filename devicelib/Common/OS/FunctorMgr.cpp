// Functor hand-over to the main thread through the installed receiver.
#include "Common/OS/FunctorMgr.h"

#include "Common/SDK/DiveComputer/ErrorLog.h"

#include <memory>

namespace Varvik
{

using Lock = SwToolkit::TLock<Os::TMutex>;

FunctorMgr *FunctorMgr::instance()
{
    return SwToolkit::TSingleton<FunctorMgr>::instance();
}

void FunctorMgr::setReceiver(IFunctorReceiver *receiver)
{
    Lock lock(m_mutex);
    m_receiver = receiver;
    if (!m_receiver)
        return;
    // The lock stays held while the backlog drains, so a functor posted meanwhile on another
    // thread waits in post and cannot overtake older ones.
    while (!m_pending.empty()) {
        std::unique_ptr<SwToolkit::FunctorAbs> functor = std::move(m_pending.front());
        m_pending.pop_front();
        m_receiver->receive(functor.release());
    }
}

void FunctorMgr::post(SwToolkit::FunctorAbs *functor)
{
    if (!functor)
        return;
    // Ownership is taken before anything that can throw: if appending to m_pending runs out of
    // memory, the functor is deleted rather than leaked.
    std::unique_ptr<SwToolkit::FunctorAbs> held(functor);
    Lock lock(m_mutex);
    if (VERIFY(m_receiver != nullptr)) {
        m_receiver->receive(held.release());
        return;
    }
    m_pending.push_back(std::move(held));
}

void FunctorMgr::execute(bool owned, SwToolkit::FunctorAbs *functor)
{
    if (!functor)
        return;
    // With owned false the pointer here stays null, so nothing is deleted and the functor remains
    // the caller's.
    std::unique_ptr<SwToolkit::FunctorAbs> held(owned ? functor : nullptr);
    functor->run();
}

} // namespace Varvik
