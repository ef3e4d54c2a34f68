// The main thread's receiver of the functors that worker threads post through FunctorMgr: each functor
// travels as a posted Qt event to this object, which lives on the main thread, and runs there. A functor
// whose event is never delivered (the receiver went away first) is freed without running.
#pragma once

#include "Common/OS/FunctorMgr.h"

#include <QObject>

// Threads: created, installed, destroyed and run on the main thread; receive is the one member that a
// worker thread calls, and it touches no member of this object (Qt's postEvent may be called from any
// thread). The functor passes from the posting thread to the main thread inside its event.
class TFunctorReceiver : public QObject, public Varvik::IFunctorReceiver
{
    Q_OBJECT
public:
    explicit TFunctorReceiver(QObject *parent = nullptr);
    // Removes FunctorMgr's receiver when this object installed itself (the last installation wins). Once
    // that returns no worker thread calls receive any more, so the object may go.
    ~TFunctorReceiver() override;

    // Makes this object FunctorMgr's receiver; functors posted meanwhile follow in order.
    void Install();

    // Called on the posting thread under FunctorMgr's lock: only queues the functor.
    void receive(Varvik::SwToolkit::FunctorAbs *functor) override;

protected:
    bool event(QEvent *event) override;

private:
    void OnFunctorMessage(Varvik::SwToolkit::FunctorAbs *functor);

    bool m_installed = false; // main thread only: set by Install, read by the destructor
};
