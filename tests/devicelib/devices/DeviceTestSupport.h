// Shared by the device and facade tests: a port list that holds only the test's pseudo-terminals (with
// Bluetooth names where a test wants them), a faster time scale for the channels, a progress observer,
// the error log in a file of the test's own, and the dives the emulators are loaded with.
#pragma once

#include "Common/Include/Communication/ChannelTools/ChannelTiming.h"
#include "Common/Include/Communication/Serial/PortTable.h"
#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "Common/SDK/DiveComputer/ProgressManager.h"

#include "NemboRingBuilder.h"
#include "TarnEmulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace devtest
{

namespace fs = std::filesystem;

inline fs::path scratchDirectory(const std::string &topic)
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() /
                   (topic + "-" + std::to_string(::getpid()) + "-" + (info ? info->name() : "global"));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The machine's own serial devices stay out of the port list: the system tree is an empty one, so only
// the ports a test assigns are present.
class IsolatedPorts
{
public:
    IsolatedPorts() : m_root(scratchDirectory("ports"))
    {
        fs::create_directories(m_root / "sys" / "class" / "tty");
        fs::create_directories(m_root / "dev");
        fs::create_directories(m_root / "udev");
        apply();
    }
    ~IsolatedPorts()
    {
        Varvik::Communication::PortTable::instance().setSystemRoots(Varvik::Communication::SystemRoots{});
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // The device at devicePath shows in the list as a bound Bluetooth serial port.
    void markBluetooth(const std::string &devicePath)
    {
        const std::string name = "rfcomm" + std::to_string(m_bluetooth++);
        fs::create_directories(m_root / "sys" / "class" / "tty" / name);
        fs::create_symlink(devicePath, m_root / "dev" / name);
    }

private:
    void apply()
    {
        Varvik::Communication::PortTable::instance().setSystemRoots(Varvik::Communication::SystemRoots{
            (m_root / "sys").string(), (m_root / "dev").string(), (m_root / "udev").string()});
    }

    fs::path m_root;
    int m_bluetooth = 0;
};

// Quiet times, RTS hold and time-outs of the channels shrink by the factor while the object lives.
class TimeScale
{
public:
    explicit TimeScale(double scale) : m_previous(Varvik::Communication::channelTimeScale())
    {
        Varvik::Communication::setChannelTimeScale(scale);
    }
    ~TimeScale() { Varvik::Communication::setChannelTimeScale(m_previous); }

private:
    double m_previous;
};

// The scale for tests whose subject is not the timing itself.
constexpr double kFast = 0.1;

// The error log goes to a file of the test's own, so a test can read the lines it caused.
class ErrorLogCapture
{
public:
    ErrorLogCapture() : m_path((scratchDirectory("errorlog") / "QZ.log").string())
    {
        Varvik::setErrorLogFile(m_path.c_str());
        m_start = text().size();
    }
    // What was written since the capture began.
    std::string lines() const { return text().substr(m_start); }

private:
    std::string text() const
    {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::string m_path;
    std::size_t m_start = 0;
};

class ProgressRecorder : public Varvik::ProgressManager::IObserver
{
public:
    // cancelAt > 0: closes the progress (the cancel button) when that many dives were reported.
    explicit ProgressRecorder(int cancelAt = 0) : m_cancelAt(cancelAt) {}

    void update(Varvik::ProgressManager::Data data) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(data);
        if (m_cancelAt > 0 && !data.finished && data.count == m_cancelAt)
            Varvik::ProgressManager::instance()->close();
        if (data.finished)
            m_changed.notify_all();
    }
    bool waitFinished(std::chrono::seconds limit = std::chrono::seconds(60))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [this] { return !m_seen.empty() && m_seen.back().finished; });
    }
    std::vector<Varvik::ProgressManager::Data> seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    int m_cancelAt;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Varvik::ProgressManager::Data> m_seen;
};

// One newer-family dive: the header fields the device reads and the samples of its entry.
struct NemboDive {
    std::uint16_t duration = 600;
    std::uint16_t maxDepthCm = 1234;
    std::uint16_t diveTime = 9; // minutes; model 18 stores seconds
    std::uint16_t year = 2024;
    std::uint8_t month = 5, day = 17, hour = 10, minute = 42, second = 7;
    std::uint8_t interval = 10;
    std::uint8_t gasMode = 1;
    std::uint8_t series = 1;
    std::uint8_t surfaceHours = 1, surfaceMinutes = 30;
    std::uint8_t oxygen[3] = {32, 50, 0};
    std::uint8_t state = 0x21;
    std::uint32_t alarms = 0x5; // bits of the header's alarm bytes (three on model 18)
    std::uint16_t tissues[9] = {80, 160, 240, 320, 480, 640, 960, 1000, 1020}; // fit 16 bits when stored
    std::vector<NemboTest::Sample> samples;
};

// Header bytes as NemboRingBuilder::headerBlock takes them: the block from offset 5 on.
inline std::vector<std::uint8_t> nemboHeaderBytes(const NemboDive &dive, std::uint8_t model)
{
    std::vector<std::uint8_t> bytes(model == 18 ? 54 : 53, 0);
    auto put = [&bytes](std::size_t offset, std::uint8_t value) { bytes[offset - 5] = value; };
    auto put16 = [&put](std::size_t offset, std::uint16_t value) {
        put(offset, static_cast<std::uint8_t>(value));
        put(offset + 1, static_cast<std::uint8_t>(value >> 8));
    };
    put16(7, dive.duration);
    put16(9, dive.maxDepthCm);
    put16(11, dive.diveTime);
    put(17, dive.hour);
    put(18, dive.minute);
    put(19, dive.second);
    put16(20, dive.year);
    put(22, dive.month);
    put(23, dive.day);
    put(24, dive.interval);
    put(25, dive.gasMode);
    put(26, dive.series);
    put(27, dive.surfaceHours);
    put(28, dive.surfaceMinutes);
    put(32, 2);
    for (std::size_t g = 0; g < 3; ++g)
        put(33 + g, dive.oxygen[g]);
    static constexpr unsigned shifts[9] = {3, 3, 3, 4, 4, 4, 5, 6, 6};
    for (std::size_t k = 0; k < 9; ++k)
        put16(37 + 2 * k, static_cast<std::uint16_t>(dive.tissues[k] << shifts[k]));
    put(55, static_cast<std::uint8_t>(dive.alarms));
    put(56, static_cast<std::uint8_t>(dive.alarms >> 8));
    if (model == 18) {
        put(57, static_cast<std::uint8_t>(dive.alarms >> 16));
        put(58, dive.state);
    } else {
        put(57, dive.state);
    }
    return bytes;
}

inline std::vector<NemboDive> nemboDives(std::size_t count, std::size_t samples = 30)
{
    std::vector<NemboDive> dives(count);
    for (std::size_t n = 0; n < count; ++n) {
        NemboDive &dive = dives[n];
        dive.day = static_cast<std::uint8_t>(1 + n % 28);
        dive.series = static_cast<std::uint8_t>(1 + n % 3);
        dive.maxDepthCm = static_cast<std::uint16_t>(1000 + 10 * n);
        for (std::size_t s = 0; s < samples; ++s)
            dive.samples.push_back(NemboTest::Sample{static_cast<std::uint16_t>(100 * (s + n)),
                                                     static_cast<std::uint16_t>(800 - s),
                                                     static_cast<std::int8_t>(20 - s % 5)});
    }
    return dives;
}

// A log the way the instrument writes it, with its identity, owner text and histories.
inline NemboTest::NemboRingBuilder nemboLog(std::uint8_t model, const std::vector<NemboDive> &dives)
{
    NemboTest::NemboRingBuilder builder(model);
    builder.serialNumber(0x04030201);
    builder.personalInfo("Ada Diver, +47 555 0100");
    builder.diveHistory(4321, 600, static_cast<std::uint16_t>(dives.size()));
    if (model == 18)
        builder.freeDiveHistory({0x10, 0x27, 0, 1, 30, 0xE8, 0x03, 0, 2, 5, 0x10, 0x0E, 0, 0, 12, 0});
    for (const NemboDive &dive : dives) {
        builder.beginEntry();
        builder.headerBlock(nemboHeaderBytes(dive, model), {{'d', 0, 6 << 2}, {'h', 0, 2 << 2}, {'t', 0, 0}},
                            7, model == 18 ? NemboTest::Ring::MAGIC_18 : NemboTest::Ring::MAGIC);
        builder.sampleBlock(0, dive.samples);
        builder.bookmarkBlock(1, 3, 90);
        builder.gasBlock(50, 2);
        builder.endEntry();
    }
    return builder;
}

// Older-family dives: each one's profile bytes differ by date, number and depths.
inline std::vector<TarnTest::TarnDive> tarnDives(std::size_t count)
{
    std::vector<TarnTest::TarnDive> dives(count);
    for (std::size_t n = 0; n < count; ++n) {
        TarnTest::TarnDive &dive = dives[n];
        dive.day = static_cast<std::uint8_t>(1 + n);
        dive.seriesNumber = static_cast<std::uint8_t>(1 + n);
        dive.samples = {10, 5, 0x7C, static_cast<std::uint8_t>(n + 1), 0x7A, 0xF1};
        for (std::size_t s = 0; s < 40 * n; ++s)
            dive.samples.push_back(s % 2 ? 1 : 0xFF);
    }
    return dives;
}

} // namespace devtest
