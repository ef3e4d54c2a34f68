// Counting semaphore: where it guards a queue its count equals the number of items waiting in it.
#pragma once

#include "Common/SDK/DiveComputer/Lock.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace Varvik
{
namespace Os
{

class TSemaphore : SwToolkit::NoCopy
{
public:
    static constexpr long maxCount = 0x7FFFFFFF;

    // Count 0.
    TSemaphore() = default;

    // Adds n to the count and wakes as many waiters. False, with the count unchanged, when n is not
    // positive or the count would pass maxCount.
    bool release(long n = 1);

    // Takes one count, waiting without limit.
    void wait();
    // Takes one count, waiting at most until the deadline; a deadline already passed still takes a count
    // that is there. False when none came.
    bool waitUntil(std::chrono::steady_clock::time_point deadline);
    bool wait(std::chrono::milliseconds timeout)
    {
        return waitUntil(std::chrono::steady_clock::now() + timeout);
    }
    // Takes one count without waiting.
    bool tryWait();

    // Releases the semaphore by the counter's value at the moment the scope ends, so that a producer
    // that fails half-way through an append signals exactly the items it appended.
    class Signaller : SwToolkit::NoCopy
    {
    public:
        Signaller(TSemaphore &semaphore, std::size_t &counter) : m_semaphore(semaphore), m_counter(counter) {}
        ~Signaller()
        {
            if (m_counter > 0)
                m_semaphore.release(static_cast<long>(m_counter));
        }

    private:
        TSemaphore &m_semaphore;
        std::size_t &m_counter;
    };

private:
    // Released and waited for from any threads: m_count only under m_lock.
    std::mutex m_lock;
    std::condition_variable m_available;
    long m_count = 0;
};

using Semaphore = TSemaphore;

} // namespace Os
} // namespace Varvik
