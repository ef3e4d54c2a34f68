// In-memory byte channel to an emulated instrument, standing where the serial port and cable would be:
// what the host writes reaches the frame engine at once, and reads take what the engine has sent so far.
#pragma once

#include "Common/Include/Communication/IChannel.h"
#include "NemboEmulator.h"

#include <cstdint>
#include <vector>

namespace NemboTest
{

class EmulatorChannel : public Varvik::Communication::IChannel
{
public:
    explicit EmulatorChannel(NemboEmulator &emulator) : m_emulator(emulator) {}

    // The serial port under a plain cable takes the echo off itself, so none comes back here.
    bool write(const unsigned char *bytes, std::size_t count) override;
    // Nothing more can arrive while the host waits, so a read never waits for its time-out.
    std::size_t read(unsigned char *destination, std::size_t count, unsigned timeoutMs) override;
    bool isReady(const unsigned char *, std::size_t) override { return true; }

    struct ReadCall {
        std::size_t asked;
        unsigned timeoutMs;
        std::size_t got;
    };
    // Every write as it went out, and every read.
    const std::vector<std::vector<std::uint8_t>> &writes() const { return m_writes; }
    const std::vector<ReadCall> &reads() const { return m_reads; }
    // Bytes the host has not read yet.
    std::size_t pending();

private:
    void collect();

    NemboEmulator &m_emulator;
    std::vector<std::uint8_t> m_received;
    std::vector<std::vector<std::uint8_t>> m_writes;
    std::vector<ReadCall> m_reads;
};

} // namespace NemboTest
