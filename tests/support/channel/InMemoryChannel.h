// In-memory byte channel to an emulated instrument, standing where the serial port and cable would be:
// what the host writes reaches the emulator's frame engine at once, and reads take what the engine has
// sent so far. Each instrument family's emulator plugs in through receive, takeOutput and hungUp.
#pragma once

#include "Common/Include/Communication/IChannel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace EmulatorTest
{

template <class Emulator> class InMemoryChannel : public Varvik::Communication::IChannel
{
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit InMemoryChannel(Emulator &emulator) : m_emulator(emulator) {}

    // The serial port under a plain cable takes the echo off itself, so none comes back here. Once the
    // instrument has hung up, writes fail as they do on a dropped line.
    bool write(const unsigned char *bytes, std::size_t count) override
    {
        m_writes.emplace_back(bytes, bytes + count);
        if (m_emulator.hungUp())
            return false;
        m_emulator.receive(bytes, count);
        return true;
    }

    // Nothing more can arrive while the host waits, so a read never waits for its time-out.
    std::size_t read(unsigned char *destination, std::size_t count, unsigned timeoutMs) override
    {
        collect();
        const std::size_t n = std::min(count, m_received.size());
        std::copy_n(m_received.begin(), n, destination);
        m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(n));
        m_reads.push_back({count, timeoutMs, n});
        return n;
    }

    bool isReady(const unsigned char *, std::size_t) override { return true; }

    struct ReadCall {
        std::size_t asked;
        unsigned timeoutMs;
        std::size_t got;
    };
    // Every write as it went out, and every read.
    const std::vector<Bytes> &writes() const { return m_writes; }
    const std::vector<ReadCall> &reads() const { return m_reads; }

    // Bytes the host has not read yet.
    std::size_t pending()
    {
        collect();
        return m_received.size();
    }

    // Bytes sent to the host out of turn, as if they had come late or stray.
    void inject(const Bytes &bytes) { m_received.insert(m_received.end(), bytes.begin(), bytes.end()); }

private:
    void collect()
    {
        const Bytes out = m_emulator.takeOutput();
        m_received.insert(m_received.end(), out.begin(), out.end());
    }

    Emulator &m_emulator;
    Bytes m_received;
    std::vector<Bytes> m_writes;
    std::vector<ReadCall> m_reads;
};

} // namespace EmulatorTest
