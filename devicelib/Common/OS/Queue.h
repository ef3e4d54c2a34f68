// Blocking first-in-first-out queue of values with a read deadline: the serial port's receive buffer,
// filled by its reader thread and read by one reader at a time. The count of its semaphore equals the
// number of elements in it.
#pragma once

#include "Common/OS/Mutex.h"
#include "Common/OS/Semaphore.h"

#include <chrono>
#include <cstddef>
#include <deque>

namespace Varvik
{
namespace Os
{

template <class T> class Queue : SwToolkit::NoCopy
{
public:
    // Starts empty, with storage for about initialSize elements already in place.
    explicit Queue(std::size_t initialSize = 0)
    {
        m_data.resize(initialSize);
        m_data.clear();
    }

    // Appends the n elements in order with one lock and one release of the semaphore. If the append ends
    // early (out of memory), the release covers exactly the elements appended.
    void push_back(const T *data, std::size_t n)
    {
        if (n == 0)
            return;
        SwToolkit::TLock<TMutex> lock(m_mutex);
        std::size_t appended = 0;
        TSemaphore::Signaller signaller(m_semaphore, appended);
        for (std::size_t i = 0; i < n; ++i) {
            m_data.push_back(data[i]);
            ++appended;
        }
    }

    // Takes up to n elements into dest and returns how many. The time-out is one deadline for the whole
    // call, not a time per element: when it passes, the call returns what it has. A time-out of 0 takes
    // the elements already queued and never blocks.
    std::size_t read_front(T *dest, std::size_t n, unsigned timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::size_t taken = 0;
        while (taken < n && m_semaphore.waitUntil(deadline)) {
            SwToolkit::TLock<TMutex> lock(m_mutex);
            if (m_data.empty())
                continue; // a clear() took the element after this reader was counted in
            dest[taken++] = m_data.front();
            m_data.pop_front();
        }
        return taken;
    }

    // Empties the queue and brings the semaphore's count back to zero.
    void clear()
    {
        SwToolkit::TLock<TMutex> lock(m_mutex);
        m_data.clear();
        while (m_semaphore.tryWait()) {
        }
    }

    std::size_t size() const
    {
        SwToolkit::TLock<TMutex> lock(m_mutex);
        return m_data.size();
    }

private:
    std::deque<T> m_data;
    mutable TMutex m_mutex;
    TSemaphore m_semaphore;
};

} // namespace Os
} // namespace Varvik
