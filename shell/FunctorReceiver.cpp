// Runs posted functors on the main thread (see the header).
#include "FunctorReceiver.h"

#include "GuardedCall.h"

#include <QCoreApplication>
#include <QEvent>

using Varvik::FunctorMgr;
using Varvik::SwToolkit::FunctorAbs;

namespace
{

const QEvent::Type functorEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Owns its functor until the receiver takes it; Qt deletes undelivered events, and with them the functor.
class FunctorEvent : public QEvent
{
public:
    explicit FunctorEvent(FunctorAbs *functor) : QEvent(functorEventType), m_functor(functor) {}
    ~FunctorEvent() override { delete m_functor; }
    FunctorAbs *take()
    {
        FunctorAbs *functor = m_functor;
        m_functor = nullptr;
        return functor;
    }

private:
    FunctorAbs *m_functor;
};

} // namespace

TFunctorReceiver::TFunctorReceiver(QObject *parent) : QObject(parent) {}

TFunctorReceiver::~TFunctorReceiver()
{
    // Once setReceiver returns, FunctorMgr no longer calls this object; the events still queued to it
    // are deleted with it, and their functors with them.
    if (m_installed)
        FunctorMgr::instance()->setReceiver(nullptr);
}

void TFunctorReceiver::Install()
{
    GuardedCall("TFunctorReceiver::Install -> ", [this] {
        m_installed = true;
        FunctorMgr::instance()->setReceiver(this);
    });
}

void TFunctorReceiver::receive(FunctorAbs *functor)
{
    QCoreApplication::postEvent(this, new FunctorEvent(functor));
}

bool TFunctorReceiver::event(QEvent *event)
{
    if (event->type() != functorEventType)
        return QObject::event(event);
    OnFunctorMessage(static_cast<FunctorEvent *>(event)->take());
    return true;
}

void TFunctorReceiver::OnFunctorMessage(FunctorAbs *functor)
{
    // execute frees the functor also when its run throws.
    GuardedCall("TFunctorReceiver::OnFunctorMessage -> ", [functor] { FunctorMgr::execute(true, functor); });
}
