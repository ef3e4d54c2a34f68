// The packet families' instrument: command parsing, memory reads and writes, profile streaming.
#include "OldInstruments.h"

#include "CommandGuard.h"

#include <algorithm>
#include <stdexcept>

namespace oldfamilies
{
namespace
{

// The length of the command that starts the input, 0 while it cannot be told yet.
std::size_t commandLength(const Bytes &input)
{
    // The input must not be empty: the first byte alone selects the rule.
    switch (input[0]) {
    case 0x05:
        return 5;
    case 0x06:
        // Opcode, two address bytes, count, data and XOR: a write of 4 bytes is 9 long. The count
        // is the fourth byte, so the length is unknown before that has arrived.
        return input.size() >= 4 ? 5 + input[3] : 0;
    default:
        // Unknown opcodes also count as three bytes, so they are consumed and the parser moves on.
        return 3;
    }
}

struct Map {
    std::uint16_t headerStart;
    std::size_t headerLength;
};

// Both headers end just before the customer text: 0x16 + 22 and 0x1E + 14 are both 0x2C.
Map mapOf(int family)
{
    return family == 1 ? Map{0x16, 22} : Map{0x1E, 14};
}

} // namespace

std::uint8_t xorOf(const Bytes &bytes)
{
    std::uint8_t x = 0;
    for (std::uint8_t b : bytes)
        x ^= b;
    return x;
}

PacketInstrument::PacketInstrument(int comNumber, int family) : m_family(family), m_line(comNumber, true)
{
    m_line.setHandlers([this](const Bytes &chunk) { onBytes(chunk); }, [this](bool level) { onRts(level); });
}

void PacketInstrument::setModel(std::uint8_t model)
{
    poke(ModelAddress, {model});
}

// Bytes past the end of the memory are dropped here, whereas the read and write commands wrap
// round to address 0.
void PacketInstrument::poke(std::uint16_t address, const Bytes &bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (std::size_t i = 0; i < bytes.size() && address + i < MemorySize; ++i)
        m_memory[address + i] = bytes[i];
}

// The caller keeps address + length within MemorySize.
Bytes PacketInstrument::peek(std::uint16_t address, std::size_t length) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Bytes(m_memory.begin() + address, m_memory.begin() + address + length);
}

void PacketInstrument::setDives(const std::vector<Bytes> &dives)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dives = dives;
}

// Cuts the image in the order expectedImage() joins it: 22 + 32 = 54 bytes before the dives for
// family 1, 14 + 32 + 30 = 76 for the others. The image does not show where one dive ends, so
// everything behind the texts becomes a single stored dive. No lock is held here because poke()
// and setDives() each take it.
void PacketInstrument::loadImage(const Bytes &image)
{
    const Map map = mapOf(m_family);
    const std::size_t extra = m_family != 1 ? 30 : 0;
    if (image.size() < map.headerLength + 32 + extra)
        throw std::invalid_argument("memory image shorter than the family's header and texts");
    auto at = [&image](std::size_t offset) { return image.begin() + static_cast<long>(offset); };
    poke(map.headerStart, Bytes(at(0), at(map.headerLength)));
    poke(0x2C, Bytes(at(map.headerLength), at(map.headerLength + 32)));
    if (extra != 0)
        poke(0x53, Bytes(at(map.headerLength + 32), at(map.headerLength + 32 + extra)));
    setDives({Bytes(at(map.headerLength + 32 + extra), image.end())});
}

Bytes PacketInstrument::expectedImage() const
{
    const Map map = mapOf(m_family);
    Bytes image = peek(map.headerStart, map.headerLength);
    Bytes text = peek(0x2C, 32);
    image.insert(image.end(), text.begin(), text.end());
    if (m_family != 1) {
        Bytes more = peek(0x53, 30);
        image.insert(image.end(), more.begin(), more.end());
    }
    // Locked only now, since peek() above takes the same mutex itself.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Bytes &dive : m_dives)
        image.insert(image.end(), dive.begin(), dive.end());
    return image;
}

std::vector<Bytes> PacketInstrument::commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

void PacketInstrument::loseReadReplies(std::uint16_t address, std::size_t times)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces what is left of an earlier count for this address; 0 brings the replies back. Only
    // a read that starts exactly here matches.
    m_lostReads[address] = times;
}

void PacketInstrument::onBytes(const Bytes &chunk)
{
    // Complete commands are collected under the lock and answered after it, because answer() locks
    // the mutex again.
    std::vector<Bytes> complete;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_input.insert(m_input.end(), chunk.begin(), chunk.end());
        for (;;) {
            if (m_input.empty())
                break;
            const std::size_t length = commandLength(m_input);
            if (length == 0 || m_input.size() < length)
                break;
            complete.emplace_back(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(length));
            m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(length));
        }
    }
    for (const Bytes &command : complete)
        answer(command);
}

// A command whose XOR or guard byte is wrong gets no answer, as on the instrument.
void PacketInstrument::answer(const Bytes &command)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Recorded before the checks, so commands() also shows the commands that get no answer.
    m_commands.push_back(command);
    if (xorOf(Bytes(command.begin(), command.end() - 1)) != command.back())
        return;
    const std::uint8_t opcode = command[0];
    if (opcode == 0x05) {
        const std::uint16_t address = static_cast<std::uint16_t>(command[1] << 8 | command[2]);
        if (auto lost = m_lostReads.find(address); lost != m_lostReads.end() && lost->second > 0) {
            --lost->second;
            return;
        }
        // The reply repeats opcode, address and count, then brings the data and the XOR of it all.
        Bytes reply(command.begin(), command.begin() + 4);
        for (std::size_t i = 0; i < command[3]; ++i)
            reply.push_back(m_memory[(address + i) % MemorySize]);
        reply.push_back(xorOf(reply));
        // queueReply() takes this mutex, so each branch that replies must let go of it first.
        lock.unlock();
        queueReply(reply);
        return;
    }
    if (opcode == 0x06) {
        if (!m_unlocked)
            return;
        // One unlock allows one write. Until a write uses it, the unlock stays in force, even
        // across other commands.
        m_unlocked = false;
        const std::uint16_t address = static_cast<std::uint16_t>(command[1] << 8 | command[2]);
        for (std::size_t i = 0; i < command[3]; ++i)
            m_memory[(address + i) % MemorySize] = command[4 + i];
        // A write is confirmed with its first four bytes and their XOR, without the data.
        Bytes reply(command.begin(), command.begin() + 4);
        reply.push_back(xorOf(reply));
        lock.unlock();
        queueReply(reply);
        return;
    }
    if (command[1] != kvrtrn32::CommandGuardByte)
        return;
    if (opcode == 0x07) {
        m_unlocked = true;
        lock.unlock();
        queueReply(command);
    } else if (opcode == 0x08 || opcode == 0x09) {
        // The first-profile command rewinds to the first dive; next-profile goes on from where the
        // last stream left off.
        if (opcode == 0x08)
            m_nextDive = 0;
        lock.unlock();
        streamDive(opcode);
    }
}

void PacketInstrument::streamDive(std::uint8_t opcode)
{
    Bytes reply;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Bytes dive = m_nextDive < m_dives.size() ? m_dives[m_nextDive] : Bytes();
        ++m_nextDive;
        std::size_t done = 0;
        // The body runs at least once, so an empty or absent dive still gives one packet of length
        // 0. A dive of 70 bytes goes out as packets of 32, 32 and 6; one of 64 as two full packets
        // with no empty one behind them.
        do {
            const std::size_t length = std::min<std::size_t>(32, dive.size() - done);
            Bytes packet{opcode, static_cast<std::uint8_t>(length)};
            packet.insert(packet.end(), dive.begin() + static_cast<std::ptrdiff_t>(done),
                          dive.begin() + static_cast<std::ptrdiff_t>(done + length));
            packet.push_back(xorOf(packet));
            reply.insert(reply.end(), packet.begin(), packet.end());
            done += length;
        } while (done < dive.size());
    }
    // All packets of the dive form one reply, so they wait for RTS and leave together.
    queueReply(reply);
}

void PacketInstrument::queueReply(const Bytes &reply)
{
    {
        // The RTS check and the push share one lock with the swap in onRts(). If RTS drops just
        // after the check, onRts() has to wait for this lock and then finds the reply, so none is
        // left behind.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_line.rts()) {
            m_pending.push_back(reply);
            return;
        }
    }
    m_line.send(reply);
}

void PacketInstrument::onRts(bool level)
{
    if (level)
        return;
    std::vector<Bytes> pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taking the whole list out lets the sends below run without the lock, in the order the
        // replies were queued.
        pending.swap(m_pending);
    }
    for (const Bytes &reply : pending)
        m_line.send(reply);
}

} // namespace oldfamilies
