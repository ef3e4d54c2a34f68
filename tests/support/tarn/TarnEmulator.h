// Emulator of an older-family wrist instrument: its 8192-byte memory with the identity, personal text,
// history and system-data areas, the command frames with command mode, and the stored profiles streamed
// last byte first in blocks. A frame engine independent of the transport; TarnPtyInstrument puts it
// behind a pseudo-terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace TarnTest
{

using Bytes = std::vector<std::uint8_t>;

// One dive as the instrument stores it; tarnProfileBytes lays it out in memory order.
struct TarnDive {
    std::uint8_t surfaceMinutes = 0;
    std::uint8_t surfaceHours = 0;
    std::uint8_t seriesNumber = 1;
    std::uint8_t interval = 20;       // seconds
    std::uint8_t flags = 0;           // personal and altitude setting, the 0x10 and 0x40 bits
    std::uint8_t startPressure = 100; // bar / 2
    std::uint8_t oxygen = 0;
    std::uint8_t byte7 = 0;
    std::int8_t airTemperature = 20;
    std::uint8_t year = 5, month = 6, day = 7, hour = 8, minute = 9;
    Bytes samples; // depth changes and event bytes, without the end mark
    std::int8_t maxDepthTemperature = 12;
    std::int8_t endTemperature = 14;
    std::uint8_t endPressure = 40; // bar / 2
    std::uint8_t olf = 0x05;       // sign bit 7, half the percentage
};

// The profile in memory order: the header padded to startLen, the samples, the end mark and the end
// block padded to endLen.
Bytes tarnProfileBytes(const TarnDive &dive, std::size_t startLen = 14, std::size_t endLen = 5);

enum class TarnFault {
    None,
    Silence,       // no reply
    WrongChecksum, // the reply's checksum is off by one bit
    StrayAfter,    // one stray byte follows the reply
    CutAfterBlock, // a profile stream stops after its first whole block
    HangUp,        // the instrument goes away: no reply now or ever after
    Late,          // the reply is held back until the host sends its next request
};

struct TarnCounters {
    std::size_t requestBytes = 0;
    std::size_t replyBytes = 0;
    std::size_t transactions = 0; // well-formed requests
    std::size_t memoryReads = 0;  // 0x05 frames
    std::size_t profileRequests = 0;
};

class TarnEmulator
{
public:
    static constexpr std::size_t MEMORY = 8192;
    // Where the system data puts the profiles' header and end-block lengths.
    static constexpr std::uint16_t SYS_DATA = 81;

    // The memory starts zeroed with the model code at 36 and profile lengths 14 and 5.
    explicit TarnEmulator(std::uint8_t modelCode);

    void receive(const std::uint8_t *bytes, std::size_t count);
    Bytes takeOutput();

    // Profiles in the order the instrument sends them, each in memory order.
    void setProfiles(const std::vector<Bytes> &profiles);
    void setProfileLengths(std::uint8_t startLen, std::uint8_t endLen);

    void setFault(TarnFault fault, unsigned transactions = std::numeric_limits<unsigned>::max(),
                  unsigned after = 0);
    // The bytes of a reply that the protocol leaves open (after the command: the echoed address and count
    // of the memory commands, the guard byte of the others) carry random values instead of the echo.
    void setRandomOpenBytes(bool random);
    bool hungUp() const;
    bool commandMode() const;
    bool asleep() const;

    TarnCounters counters() const;
    // The command byte of every well-formed request, in order.
    Bytes commands() const;
    void resetCounters();

    Bytes memory(std::uint16_t address, std::size_t count) const;
    void poke(std::uint16_t address, const Bytes &bytes);
    void pokeWord(std::uint16_t address, std::uint16_t value); // big-endian, as the instrument stores it
    std::uint16_t word(std::uint16_t address) const;
    void setPersonalText(const std::string &text); // 30 bytes at 44, zero-padded

private:
    void handle(const Bytes &frame);
    void reply(Bytes bytes);
    std::uint8_t open(std::uint8_t echoed);
    void streamProfile(std::uint8_t command);
    bool takeFault(TarnFault &fault);

    mutable std::mutex m_mutex;
    Bytes m_memory;
    std::vector<Bytes> m_profiles;
    std::size_t m_nextProfile = 0;
    bool m_commandMode = false;
    bool m_asleep = false;
    bool m_hungUp = false;
    TarnFault m_fault = TarnFault::None;
    unsigned m_faultsLeft = 0;
    unsigned m_goodBeforeFault = 0;
    TarnFault m_current = TarnFault::None;
    Bytes m_input;
    Bytes m_output;
    Bytes m_held; // late replies, sent when the next request comes
    TarnCounters m_counters;
    Bytes m_commands;
    bool m_randomOpenBytes = false;
    std::minstd_rand m_filler{20261228};
};

} // namespace TarnTest
