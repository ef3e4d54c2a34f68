// A functor that leaves a trace of its run and of its deletion, for the tests of the threads and of the
// hand-over that run and free posted work.
#pragma once

#include "Common/SDK/DiveComputer/Functor.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport
{

// What the functors did, in the order they did it, and on which threads they ran.
class Journal
{
public:
    void add(const std::string &event, std::thread::id thread = {})
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.push_back(event);
        if (thread != std::thread::id())
            m_threads.push_back(thread);
    }
    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events;
    }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_threads;
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.clear();
        m_threads.clear();
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_events;
    std::vector<std::thread::id> m_threads;
};

// Adds its name when run (and throws when asked to), "~" and its name when deleted.
class Recording : public Varvik::SwToolkit::FunctorAbs
{
public:
    Recording(Journal &journal, std::string name, bool throws = false)
        : m_journal(journal), m_name(std::move(name)), m_throws(throws)
    {
    }
    ~Recording() override { m_journal.add("~" + m_name); }
    void run() override
    {
        m_journal.add(m_name, std::this_thread::get_id());
        if (m_throws)
            throw std::runtime_error("work failed");
    }

private:
    Journal &m_journal;
    std::string m_name;
    bool m_throws;
};

} // namespace testsupport
