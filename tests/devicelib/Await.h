// Bounded waiting on a condition for the concurrency tests: they wait for what they expect instead of
// sleeping, and give up after a generous limit so that a fault fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport
{

constexpr std::chrono::seconds awaitLimit{20};

template <class Predicate> bool await(Predicate predicate)
{
    const auto limit = std::chrono::steady_clock::now() + awaitLimit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A one-shot gate: threads wait until it is opened.
class Gate
{
public:
    // Notifies under the lock: a waiter may destroy the gate as soon as it sees it open.
    void open()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    bool waitOpen()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, awaitLimit, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

} // namespace testsupport
