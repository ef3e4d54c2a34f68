// Shared by the serial port's tests: a port at a pseudo-terminal link, in plain and half-duplex mode.
#pragma once

#include "Common/Include/Communication/Serial/CommPort.h"

#include "PtyLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace serialtest
{

using namespace std::chrono_literals;
using ptylink::Clock;
using ptylink::LineRecorder;
using ptylink::PtyLink;
using Varvik::Communication::CommPort;

constexpr int kPort = 201;

// Waits, bounded, until the condition holds.
template <typename Condition> bool eventually(Condition condition, std::chrono::milliseconds limit = 3s)
{
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

inline std::vector<bool> rtsLevels(PtyLink &link)
{
    std::vector<bool> levels;
    for (const LineRecorder::Change &change : link.lines().changes(LineRecorder::Line::Rts))
        levels.push_back(change.level);
    return levels;
}

class SerialPort : public ::testing::Test
{
protected:
    PtyLink m_link{kPort};
};

class HalfDuplex : public SerialPort
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_port.setHandshake(CommPort::HandShakeOff, true, 0x11, 0x13));
        ASSERT_TRUE(m_port.open(kPort));
        m_port.setRts(true); // where every half-duplex write leaves it
        m_link.lines().clear();
    }
    CommPort m_port;
};

} // namespace serialtest
