// Hands units of work from any thread to the main thread: the only way results of the worker threads reach
// the user interface. The library knows only the receiver interface; the shell installs a receiver that
// queues each functor to its main window's thread, where it is run and freed.
#pragma once

#include "Common/OS/Mutex.h"
#include "Common/SDK/DiveComputer/Functor.h"
#include "Common/SDK/DiveComputer/Singleton.h"

#include <deque>
#include <memory>

namespace Varvik
{

// The receiving side. receive is called on the posting thread (with FunctorMgr's lock held, so it is never
// called after setReceiver removed it); it must only queue the functor to the receiving thread and return.
// From then on the receiver owns the functor: its thread calls FunctorMgr::execute(true, functor), and a
// functor it can no longer run it deletes.
class IFunctorReceiver
{
public:
    virtual void receive(SwToolkit::FunctorAbs *functor) = 0;

protected:
    ~IFunctorReceiver() = default;
};

class FunctorMgr : SwToolkit::NoCopy
{
public:
    static FunctorMgr *instance();

    // Installs the receiver (the last call wins) and hands it, in order, the functors posted while there
    // was none. Null removes the receiver; once this returns, the old one is not called again.
    void setReceiver(IFunctorReceiver *receiver);

    // Hands the functor over; the caller gives up ownership. With a receiver the functor is passed on at
    // once; without one a failed check is logged and the functor is kept until a receiver is installed.
    // It is never run on the posting thread.
    void post(SwToolkit::FunctorAbs *functor);

    // Runs the functor and, when owned, deletes it, also when its run throws (the exception then goes on
    // to the caller). Nothing happens for a null functor. Called on the receiving thread.
    static void execute(bool owned, SwToolkit::FunctorAbs *functor);

private:
    friend class SwToolkit::TSingleton<FunctorMgr>;
    FunctorMgr() = default;
    ~FunctorMgr() = default;

    // Posting threads and the main thread (setReceiver) meet here: both members only under m_mutex.
    Os::TMutex m_mutex;
    IFunctorReceiver *m_receiver = nullptr;
    // Posted while there was no receiver, in order; deleted unrun at exit when none came.
    std::deque<std::unique_ptr<SwToolkit::FunctorAbs>> m_pending;
};

} // namespace Varvik
