// The loading thread and its reads. At program exit the thread must be gone before the process-wide
// objects that the reads use are destroyed, and exit must not wait for a queue of downloads: the running
// read is cancelled through the progress manager and the queued ones are skipped.
#include "Common/SDK/DiveComputer/LoadingManager.h"

#include "Common/OS/FunctorMgr.h"
#include "Common/SDK/DiveComputer/DeviceGuard.h"
#include "Common/SDK/DiveComputer/Functor.h"

#include <cstdlib>
#include <thread>

namespace Varvik
{

LoadingManager *LoadingManager::instance()
{
    return SwToolkit::TSingleton<LoadingManager>::instance();
}

LoadingManager::LoadingManager()
{
    // Built before this manager is complete, so they are destroyed after it at exit: the thread never
    // sees them gone. The progress manager builds the publisher of ProgressEvent; the progress window's
    // observer posts through FunctorMgr from the loading thread.
    ProgressManager::instance();
    SwToolkit::getLock<ProgressEvent>();
    FunctorMgr::instance();
    s_this.store(this, std::memory_order_release);
}

LoadingManager::~LoadingManager()
{
    shutdown();
    s_this.store(nullptr, std::memory_order_release);
}

void LoadingManager::shutdown()
{
    // Cancel first, so the running read stops at its next check and a read that reopens the progress
    // itself cannot undo it; the stop flag makes the drained reads skip their work.
    ProgressManager::instance()->shutdown();
    m_thread.stop();
    m_thread.join();
}

void LoadingManager::shutdownAtExit()
{
    if (LoadingManager *manager = s_this.load(std::memory_order_acquire))
        manager->shutdown();
}

bool LoadingManager::onLoadingThread()
{
    const LoadingManager *manager = s_this.load(std::memory_order_acquire);
    return manager != nullptr && manager->m_thread.threadId() == std::this_thread::get_id();
}

bool LoadingManager::load(DiveComputerAbs *device, ProgressManager::IObserver *observer)
{
    if (device == nullptr || m_thread.stopRequested() || !m_thread.isRunning())
        return false;
    // Exit handlers run in the reverse order of their registration, interleaved with the destruction of
    // process-wide objects. Registering with each queued read puts the stop in front of the destruction
    // of everything that exists by now, the objects that the reads use among them.
    std::atexit(&LoadingManager::shutdownAtExit);
    using Functor =
        SwToolkit::TMemberFunctor2<LoadingManager, void, DiveComputerAbs *, ProgressManager::IObserver *>;
    return m_thread.push(
        Os::TFunctorQueue::Msg(new Functor(this, &LoadingManager::doLoad, device, observer), true));
}

namespace
{

// Stands for a read's observer in the progress manager and passes on that read's notifications up to
// its last one only. Once told that the read finished, the caller may destroy its observer at once, while
// this read has yet to detach, and the device may meanwhile publish again from the caller's thread (the
// download code asks for the dive list). Calls through the progress manager run under its lock, which
// detach takes too, so this object is never called after the read detached it.
class ReadObserver : public ProgressManager::IObserver
{
public:
    explicit ReadObserver(ProgressManager::IObserver *target) : m_target(target) {}

    void update(ProgressManager::Data data) override
    {
        if (m_target == nullptr || m_finished)
            return;
        m_finished = data.finished;
        m_target->update(data);
    }

private:
    ProgressManager::IObserver *m_target;
    std::atomic<bool> m_finished{false};
};

} // namespace

void LoadingManager::doLoad(DiveComputerAbs *device, ProgressManager::IObserver *observer)
{
    if (m_thread.stopRequested())
        return; // queued before the program began to exit: skipped, not read
    ProgressManager *progress = ProgressManager::instance();
    ReadObserver forwarder(observer);
    progress->attach(&forwarder);
    struct EndOfRead {
        ProgressManager *progress;
        ProgressManager::IObserver *observer;
        ~EndOfRead()
        {
            progress->close();
            progress->detach(observer);
        }
    } endOfRead{progress, &forwarder};
    progress->open();
    deviceGuarded(
        "LoadingManager::doLoad", 0, [device] { return device->readHeaders(); },
        [&] {
            markFailedByException(*device);
            if (!m_thread.stopRequested())
                forwarder.update(ProgressManager::Data{0, true});
        });
}

} // namespace Varvik
