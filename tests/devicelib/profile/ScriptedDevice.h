// Test devices and observers: a device that never talks to an instrument and whose dive-list read runs
// a script given by the test, and an observer that keeps every notification it receives.
#pragma once

#include "Common/SDK/DiveComputer/DiveComputerAbs.h"
#include "Common/SDK/DiveComputer/ProgressManager.h"

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace testsupport
{

inline void publishProgress(int count, bool finished)
{
    Varvik::SwToolkit::raiseEvent(Varvik::ProgressEvent(Varvik::ProgressManager::Data{count, finished}));
}

class ScriptedDevice : public Varvik::DiveComputerAbs
{
public:
    explicit ScriptedDevice(std::function<int()> read) : m_read(std::move(read)) {}

    bool isOpen() const override { return true; }
    const char *modelName() const override { return ""; }
    int readHeaders() override { return m_read(); }
    bool diveTime(Varvik::DiveTime &, int) override { return false; }
    bool diveInfo(Varvik::DiveInfo &, int) override { return false; }
    Varvik::DiveProfile *profile(int) override { return nullptr; }
    bool deviceInfo(Varvik::DeviceInfo &) override { return false; }
    bool readPersonalInfo(Varvik::PersonalInfo &) override { return false; }
    bool writePersonalInfo(const Varvik::PersonalInfo &) override { return false; }
    bool diveHistory(Varvik::DiveHistory &) override { return false; }
    bool resetMaxDepth() override { return false; }
    bool sleep() override { return false; }

private:
    std::function<int()> m_read;
};

// Called on the loading thread; keeps the notifications for the test thread to read.
class RecordingObserver : public Varvik::ProgressManager::IObserver
{
public:
    using Seen = std::vector<std::pair<int, bool>>;

    void update(Varvik::ProgressManager::Data data) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_seen.emplace_back(data.count, data.finished);
    }

    Seen seen() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen;
    }

    bool finished() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return !m_seen.empty() && m_seen.back().second;
    }

private:
    mutable std::mutex m_lock;
    Seen m_seen;
};

} // namespace testsupport
