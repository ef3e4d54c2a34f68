// In-memory byte channel to an emulated older-family instrument, standing where the port and the cable
// would be: what the host writes reaches the frame engine at once, reads take what it has sent so far.
#pragma once

#include "Common/Include/Communication/IChannel.h"
#include "TarnEmulator.h"

#include <cstddef>

namespace TarnTest
{

class TarnEmulatorChannel : public Varvik::Communication::IChannel
{
public:
    explicit TarnEmulatorChannel(TarnEmulator &emulator) : m_emulator(emulator) {}

    bool write(const unsigned char *bytes, std::size_t count) override;
    // Nothing more can arrive while the host waits, so a read never waits for its time-out.
    std::size_t read(unsigned char *destination, std::size_t count, unsigned timeoutMs) override;
    bool isReady(const unsigned char *, std::size_t) override { return true; }

    // Bytes sent to the host out of turn, as if they had come late or stray.
    void inject(const Bytes &bytes);
    // Every write as it went out.
    const std::vector<Bytes> &written() const { return m_written; }

private:
    TarnEmulator &m_emulator;
    Bytes m_received;
    std::vector<Bytes> m_written;
};

} // namespace TarnTest
