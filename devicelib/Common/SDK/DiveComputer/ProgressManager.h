// Progress of the background dive-list read: the device classes publish ProgressEvent while they read,
// the one ProgressManager forwards each notification to the observers attached for the current read.
// Its closed flag is also the read's cancel flag: device reads stop when it is set.
#pragma once

#include "Common/OS/Mutex.h"
#include "Common/SDK/DiveComputer/Events.h"
#include "Common/SDK/DiveComputer/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Varvik
{

class ProgressManager
{
public:
    // The payload of ProgressEvent.
    struct Data {
        std::int32_t count = 0; // dives read so far
        bool finished = false;  // true in the last notification of a read
    };

    // A receiver of the current read's notifications. update is called on the loading thread with the
    // manager's lock held: it must not block (the progress window posts to the main thread).
    class IObserver
    {
    public:
        virtual ~IObserver() = default;
        virtual void update(Data data) = 0;
    };

    // The process-wide manager, built on the first call; building it attaches it to the publisher of
    // ProgressEvent.
    static ProgressManager *instance();

    ~ProgressManager();
    ProgressManager(const ProgressManager &) = delete;
    ProgressManager &operator=(const ProgressManager &) = delete;

    // Appends the observer; attaching it twice makes it receive every notification twice.
    void attach(IObserver *observer);
    // Removes every entry of the observer.
    void detach(IObserver *observer);

    // Lets notifications through and lets device reads run.
    void open();
    // Drops notifications and makes the running device read stop at its next check: the cancel of a read.
    void close();
    bool isClosed() const;

    // Closes for good: open has no effect afterwards, so neither the running read nor any later one can
    // reopen the flow. Used when the loading thread stops at program exit.
    void shutdown();

private:
    friend class SwToolkit::TSingleton<ProgressManager>;
    ProgressManager();

    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// Raised by the device classes' readHeaders: {dives so far, false} after each dive, {count, true} at the
// end. Carries a copy of the data.
using ProgressEvent = SwToolkit::TValueEvent<ProgressManager::Data, Os::TMutex>;

// Raises the ProgressEvent {count, finished}: what every device class's readHeaders publishes.
void publishProgress(std::size_t count, bool finished);

} // namespace Varvik
