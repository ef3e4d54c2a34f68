// The older family's frame engine: requests are taken off the input as soon as they are whole; a frame
// with a wrong checksum or guard byte gets no answer, as the instrument gives none.
#include "TarnEmulator.h"

#include "Common/SDK/DiveComputer/TarnDevice/TTarnProtocol.h"

#include <algorithm>

namespace TarnTest
{

using namespace Varvik::Communication::TarnProtocol;

namespace
{

// Plays the instrument's side of the frame protocol in memory. receive() gathers input until a
// frame is whole, checks it and passes it to handle(), which acts on it and queues sealed answers
// through reply() until takeOutput() collects them. Public methods that touch state after
// construction take m_mutex, directly or through poke(); the private ones run with it already held
// and must not lock again, since the mutex is not recursive.
std::uint8_t xorOf(const Bytes &bytes, std::size_t count)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum ^= bytes[i];
    return sum;
}

void seal(Bytes &frame)
{
    // The checksum is the XOR of all bytes before it: 05 00 24 01, a read of one byte at address
    // 36, is sealed with 20.
    frame.push_back(xorOf(frame, frame.size()));
}

} // namespace

Bytes tarnProfileBytes(const TarnDive &dive, std::size_t startLen, std::size_t endLen)
{
    Bytes bytes = {dive.surfaceMinutes, dive.surfaceHours, dive.seriesNumber,
                   dive.interval,       dive.flags,        dive.startPressure,
                   dive.oxygen,         dive.byte7,        static_cast<std::uint8_t>(dive.airTemperature),
                   dive.year,           dive.month,        dive.day,
                   dive.hour,           dive.minute};
    // Padding only ever lengthens the header; a startLen below 14 still leaves all 14 bytes.
    bytes.resize(std::max(startLen, bytes.size()), 0);
    bytes.insert(bytes.end(), dive.samples.begin(), dive.samples.end());
    const Bytes end = {0x80, static_cast<std::uint8_t>(dive.maxDepthTemperature),
                       static_cast<std::uint8_t>(dive.endTemperature), dive.endPressure, dive.olf};
    bytes.insert(bytes.end(), end.begin(), end.end());
    // The comparison keeps the unsigned subtraction from wrapping when endLen is below 5; an
    // endLen of 8 adds three zeros.
    bytes.resize(bytes.size() + (endLen > end.size() ? endLen - end.size() : 0), 0);
    return bytes;
}

TarnEmulator::TarnEmulator(std::uint8_t modelCode) : m_memory(MEMORY, 0)
{
    m_memory[36] = modelCode;
    setProfileLengths(14, 5);
}

// Writes only the two length bytes, at 85 and 86. Stored profiles are not laid out again, so they
// must be built with the same lengths.
void TarnEmulator::setProfileLengths(std::uint8_t startLen, std::uint8_t endLen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memory[SYS_DATA + 4] = startLen;
    m_memory[SYS_DATA + 5] = endLen;
}

void TarnEmulator::setProfiles(const std::vector<Bytes> &profiles)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_profiles = profiles;
    m_nextProfile = 0;
}

// The fault begins once "after" well-formed requests have passed normally. With transactions 1 and
// after 2, the third request fails and the fourth is answered again.
void TarnEmulator::setFault(TarnFault fault, unsigned transactions, unsigned after)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fault = fault;
    m_faultsLeft = transactions;
    m_goodBeforeFault = after;
}

bool TarnEmulator::takeFault(TarnFault &fault)
{
    fault = TarnFault::None;
    if (m_fault == TarnFault::None)
        return false;
    if (m_goodBeforeFault > 0) {
        --m_goodBeforeFault;
        return false;
    }
    if (m_faultsLeft == 0)
        return false;
    --m_faultsLeft;
    fault = m_fault;
    return true;
}

void TarnEmulator::receive(const std::uint8_t *bytes, std::size_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing in the emulator clears either flag, so all later input is dropped and not counted.
    if (m_hungUp || m_asleep)
        return;
    m_counters.requestBytes += count;
    m_input.insert(m_input.end(), bytes, bytes + count);
    while (!m_input.empty()) {
        std::size_t need = 0;
        switch (m_input[0]) {
        case READ_MEMORY:
            need = 5;
            break;
        case WRITE_MEMORY:
            // A write frame is command, two address bytes, count, data and checksum, so count + 5
            // bytes. Until the count byte has arrived, 4 is asked for just to keep waiting.
            need = m_input.size() >= 4 ? std::size_t(m_input[3]) + 5 : 4;
            break;
        case ENTER_COMMAND_MODE:
        case FIRST_PROFILE:
        case NEXT_PROFILE:
        case ENTER_SLEEP:
            need = 3;
            break;
        default:
            m_input.erase(m_input.begin()); // not the start of a frame
            continue;
        }
        if (m_input.size() < need || (m_input[0] == WRITE_MEMORY && m_input.size() < 5))
            return;
        Bytes frame(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(need));
        // The frame leaves the input before it is checked, so a bad one is skipped whole and
        // parsing resumes behind it.
        m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(need));
        const bool sealed = frame.back() == xorOf(frame, frame.size() - 1);
        // Only the three-byte frames carry a guard byte; in memory frames that position is the
        // high address byte.
        const bool guarded = need != 3 || frame[1] == GUARD_BYTE;
        if (sealed && guarded)
            handle(frame);
        if (m_hungUp || m_asleep)
            return;
    }
}

void TarnEmulator::handle(const Bytes &frame)
{
    // A reply held back by Late goes out ahead of whatever this request produces. A malformed
    // request never gets here and so releases nothing.
    m_output.insert(m_output.end(), m_held.begin(), m_held.end());
    m_held.clear();
    ++m_counters.transactions;
    m_commands.push_back(frame[0]);
    TarnFault fault;
    // Taken after the counting, so a request that meets a fault still shows in the counters and
    // the command list.
    takeFault(fault);
    if (fault == TarnFault::HangUp) {
        m_hungUp = true;
        return;
    }
    // Returning before the switch means a silenced command has no effect either: a write leaves
    // memory as it was.
    if (fault == TarnFault::Silence)
        return;
    m_current = fault;
    const std::uint8_t command = frame[0];
    // Three-byte frames have no count byte at index 3, so these fields are read for the memory
    // commands alone. The address is big-endian: 01 10 gives 272.
    const std::size_t address = command <= WRITE_MEMORY ? std::size_t(frame[1]) << 8 | frame[2] : 0;
    const std::size_t count = command <= WRITE_MEMORY ? frame[3] : 0;
    switch (command) {
    case READ_MEMORY: {
        ++m_counters.memoryReads;
        // A refused read gets no answer but has been counted. Two bytes at 8190 are allowed, three
        // would pass the end.
        if (count > PROFILE_BLOCK || address + count > MEMORY)
            return;
        Bytes out = {command, open(frame[1]), open(frame[2]), open(frame[3])};
        out.insert(out.end(), m_memory.begin() + static_cast<std::ptrdiff_t>(address),
                   m_memory.begin() + static_cast<std::ptrdiff_t>(address + count));
        reply(out);
        return;
    }
    case WRITE_MEMORY:
        if (!m_commandMode || address + count > MEMORY)
            return;
        std::copy(frame.begin() + 4, frame.begin() + 4 + static_cast<std::ptrdiff_t>(count),
                  m_memory.begin() + static_cast<std::ptrdiff_t>(address));
        reply({command, open(frame[1]), open(frame[2]), open(frame[3])});
        return;
    case ENTER_COMMAND_MODE:
        m_commandMode = true;
        reply({command, open(GUARD_BYTE)});
        return;
    case ENTER_SLEEP:
        if (!m_commandMode)
            return;
        reply({command, open(GUARD_BYTE)});
        // Sleep also ends command mode; the acknowledgement is already queued and can still be
        // collected.
        m_commandMode = false;
        m_asleep = true;
        return;
    default:
        ++m_counters.profileRequests;
        streamProfile(command);
        return;
    }
}

void TarnEmulator::setRandomOpenBytes(bool random)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_randomOpenBytes = random;
}

// The generator has a fixed seed, so the random bytes repeat from run to run and a failing test
// can be reproduced.
std::uint8_t TarnEmulator::open(std::uint8_t echoed)
{
    return m_randomOpenBytes ? static_cast<std::uint8_t>(m_filler()) : echoed;
}

void TarnEmulator::reply(Bytes bytes)
{
    seal(bytes);
    // Damage is done after sealing, otherwise the checksum would cover it. During a profile stream
    // this happens to every block.
    if (m_current == TarnFault::WrongChecksum)
        bytes.back() ^= 0x01;
    if (m_current == TarnFault::StrayAfter)
        bytes.push_back(0x00);
    m_counters.replyBytes += bytes.size();
    Bytes &to = m_current == TarnFault::Late ? m_held : m_output;
    to.insert(to.end(), bytes.begin(), bytes.end());
}

void TarnEmulator::streamProfile(std::uint8_t command)
{
    if (command == FIRST_PROFILE)
        m_nextProfile = 0;
    // Past the last profile the answer is a block with count 0, and the position stays there until
    // FIRST_PROFILE or setProfiles() resets it.
    if (m_nextProfile >= m_profiles.size()) {
        reply({command, 0});
        return;
    }
    Bytes sent = m_profiles[m_nextProfile++];
    std::reverse(sent.begin(), sent.end()); // the instrument sends the last byte first
    // A block shorter than PROFILE_BLOCK marks the end, so a profile filling exactly two blocks is
    // followed by an empty third one.
    for (std::size_t at = 0;; at += PROFILE_BLOCK) {
        const std::size_t n = std::min(PROFILE_BLOCK, sent.size() - at);
        Bytes block = {command, static_cast<std::uint8_t>(n)};
        block.insert(block.end(), sent.begin() + static_cast<std::ptrdiff_t>(at),
                     sent.begin() + static_cast<std::ptrdiff_t>(at + n));
        reply(block);
        if (n < PROFILE_BLOCK || m_current == TarnFault::CutAfterBlock)
            return;
    }
}

Bytes TarnEmulator::takeOutput()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Bytes out;
    out.swap(m_output);
    return out;
}

bool TarnEmulator::hungUp() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hungUp;
}

bool TarnEmulator::commandMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commandMode;
}

bool TarnEmulator::asleep() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_asleep;
}

TarnCounters TarnEmulator::counters() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counters;
}

Bytes TarnEmulator::commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

// Leaves memory, modes, pending faults and the profile position alone.
void TarnEmulator::resetCounters()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_counters = {};
    m_commands.clear();
}

// The range is not checked; address + count must stay within MEMORY.
Bytes TarnEmulator::memory(std::uint16_t address, std::size_t count) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Bytes(m_memory.begin() + address, m_memory.begin() + address + static_cast<std::ptrdiff_t>(count));
}

void TarnEmulator::poke(std::uint16_t address, const Bytes &bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::copy(bytes.begin(), bytes.end(), m_memory.begin() + address);
}

// Takes no lock itself because poke() does. 0x1234 is stored as 12 34, which word() reads back.
void TarnEmulator::pokeWord(std::uint16_t address, std::uint16_t value)
{
    poke(address, {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

std::uint16_t TarnEmulator::word(std::uint16_t address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<std::uint16_t>(m_memory[address] << 8 | m_memory[address + 1]);
}

void TarnEmulator::setPersonalText(const std::string &text)
{
    Bytes bytes(30, 0);
    // Longer text is cut at 30 bytes, and text of 30 or more leaves no terminating zero.
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 30), bytes.begin());
    poke(44, bytes);
}

} // namespace TarnTest
