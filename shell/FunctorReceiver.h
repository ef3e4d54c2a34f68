// The main thread's receiver of the functors that worker threads post through FunctorMgr: each functor
// travels as a posted Qt event to this object, which lives on the main thread, and runs there. A functor
// whose event is never delivered (the receiver went away first) is freed without running.
#pragma once

#include "Common/OS/FunctorMgr.h"

#include <QObject>

class TFunctorReceiver : public QObject, public Varvik::IFunctorReceiver
{
    Q_OBJECT
public:
    explicit TFunctorReceiver(QObject *parent = nullptr);
    // Removes FunctorMgr's receiver when this object installed itself (the last installation wins).
    ~TFunctorReceiver() override;

    // Makes this object FunctorMgr's receiver; functors posted meanwhile follow in order.
    void Install();

    // Called on the posting thread under FunctorMgr's lock: only queues the functor.
    void receive(Varvik::SwToolkit::FunctorAbs *functor) override;

protected:
    bool event(QEvent *event) override;

private:
    void OnFunctorMessage(Varvik::SwToolkit::FunctorAbs *functor);

    bool m_installed = false;
};
