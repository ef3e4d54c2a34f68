// The progress manager: receives every ProgressEvent on the publishing (loading) thread and forwards it
// to the observers of the current read unless the manager is closed.
#include "Common/SDK/DiveComputer/ProgressManager.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace Varvik
{

class ProgressManager::Impl : public SwToolkit::IObserver<const ProgressEvent &>
{
public:
    Impl() : m_publisher(SwToolkit::getPublisher<ProgressEvent>()) { m_publisher->attach(this); }
    // The publisher was built before this object and is destroyed after it.
    ~Impl() { m_publisher->detach(this); }

    void update(const ProgressEvent &event) override
    {
        // Tested without the lock: a notification racing with close may still pass, as the device
        // progress window tolerates one late notification.
        if (m_closed.load(std::memory_order_acquire))
            return;
        SwToolkit::TLock<Os::TMutex> lock(m_lock);
        // By index, so an observer that detaches another one from inside its update leaves the walk on
        // valid entries.
        for (std::size_t i = 0; i < m_observers.size(); ++i)
            m_observers[i]->update(event.value);
    }

    // Set once by the constructor.
    SwToolkit::TPublisher<const ProgressEvent &> *m_publisher;
    // The cancel flag: closed from the main thread (the progress window), tested by the loading thread
    // between dives; changed under m_lock, read without it where a late answer does no harm.
    std::atomic<bool> m_closed{false};
    // Attach and detach run on the main and the loading thread, notifications on the loading thread:
    // m_shutDown and m_observers only under m_lock, which update holds while the observers run.
    bool m_shutDown = false;
    mutable Os::TMutex m_lock;
    std::vector<ProgressManager::IObserver *> m_observers;
};

ProgressManager *ProgressManager::instance()
{
    return SwToolkit::TSingleton<ProgressManager>::instance();
}

ProgressManager::ProgressManager() : m_impl(std::make_unique<Impl>()) {}

ProgressManager::~ProgressManager() = default;

void ProgressManager::attach(IObserver *observer)
{
    if (observer == nullptr)
        return; // a read started without a window has nobody to tell
    SwToolkit::TLock<Os::TMutex> lock(m_impl->m_lock);
    m_impl->m_observers.push_back(observer);
}

void ProgressManager::detach(IObserver *observer)
{
    SwToolkit::TLock<Os::TMutex> lock(m_impl->m_lock);
    std::erase(m_impl->m_observers, observer);
}

void ProgressManager::open()
{
    SwToolkit::TLock<Os::TMutex> lock(m_impl->m_lock);
    if (!m_impl->m_shutDown)
        m_impl->m_closed.store(false, std::memory_order_release);
}

void ProgressManager::close()
{
    SwToolkit::TLock<Os::TMutex> lock(m_impl->m_lock);
    m_impl->m_closed.store(true, std::memory_order_release);
}

bool ProgressManager::isClosed() const
{
    SwToolkit::TLock<Os::TMutex> lock(m_impl->m_lock);
    return m_impl->m_closed.load(std::memory_order_acquire);
}

void ProgressManager::shutdown()
{
    SwToolkit::TLock<Os::TMutex> lock(m_impl->m_lock);
    m_impl->m_shutDown = true;
    m_impl->m_closed.store(true, std::memory_order_release);
}

// The loading thread publishes while it reads, and a device asked for its dive list on the owner's
// thread publishes too, possibly while the loading thread's last notification is still unwinding; a
// publisher's walk over its observers is not made for two threads. The event's own lock (recursive, and
// built before the loading thread) keeps the raises one at a time.
void publishProgress(std::size_t count, bool finished)
{
    SwToolkit::TLock<Os::TMutex> lock(*SwToolkit::getLock<ProgressEvent>());
    SwToolkit::raiseEvent(ProgressEvent(ProgressManager::Data{static_cast<std::int32_t>(count), finished}));
}

} // namespace Varvik
