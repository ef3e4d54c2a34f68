// The program's one loading thread: DiveComputer::startLoading queues a device's dive-list read here and
// the thread runs the queued reads one after another, with progress through the ProgressManager.
#pragma once

#include "Common/OS/FunctorThread.h"
#include "Common/SDK/DiveComputer/DiveComputerAbs.h"
#include "Common/SDK/DiveComputer/ProgressManager.h"
#include "Common/SDK/DiveComputer/Singleton.h"

#include <atomic>

namespace Varvik
{

// Holds its functor thread rather than deriving from it: the thread starts inside its own constructor,
// and a class derived from it would still be under construction while the thread already runs.
class LoadingManager
{
public:
    // The process-wide manager; the first call builds it and starts its thread. Call it first on the
    // main thread.
    static LoadingManager *instance();

    // Stops the thread: cancels the running read through the progress manager, skips the queued ones
    // and waits for the thread to end (unless called on the loading thread itself).
    ~LoadingManager();
    LoadingManager(const LoadingManager &) = delete;
    LoadingManager &operator=(const LoadingManager &) = delete;

    // Queues a read of the device's dive list with progress to the observer and returns at once. False
    // when nothing was queued: there is no device, the loading thread could not be started, or it is
    // stopping at program exit. The device and the observer must live until the read has ended.
    bool load(DiveComputerAbs *device, ProgressManager::IObserver *observer);

    // One queued read, run on the loading thread: attach the observer, open the progress, read, close
    // the progress and detach the observer. A read that throws ends there (the device's status tells a
    // failure) and its observer receives a final {0, finished}, so that its window does not wait forever.
    void doLoad(DiveComputerAbs *device, ProgressManager::IObserver *observer);

    // The loading thread itself, for work that must run after the reads queued so far.
    Os::TFunctorThread &thread() { return m_thread; }

    // True on the loading thread, where the background reads run; false elsewhere and when no manager
    // exists.
    static bool onLoadingThread();

private:
    friend class SwToolkit::TSingleton<LoadingManager>;
    LoadingManager();

    void shutdown();
    static void shutdownAtExit();

    // Reads are queued from the main thread and run on this thread; its queue has its own lock.
    Os::FunctorThread<20> m_thread;

    // Set while the manager exists, so the exit hook never rebuilds a manager that is already gone.
    static inline std::atomic<LoadingManager *> s_this{nullptr};
};

} // namespace Varvik
