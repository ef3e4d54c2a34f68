// Emulators of the five older instrument families and of what the cable probe may meet, each on its own
// pseudo-terminal at a COM number. Every emulator holds its memory in its family's map and answers the PC
// byte for byte as the instrument does; the fault knobs of InstrumentLine spoil what it sends.
#pragma once

#include "InstrumentLine.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace oldfamilies
{

// Families 1, 3 and 4: command packets ending in their XOR over a single-wire cable that echoes. Reads (05)
// answer from memory, a write (06) is taken only right after an unlock (07), the first-profile (08) and
// next-profile (09) commands stream one stored dive each in packets of up to 32 bytes, and an empty packet
// says there are no more. The three-byte commands are answered only with the right guard byte. Every
// answer waits until the PC has turned the cable round (RTS low), as the real cable does.
class PacketInstrument
{
public:
    static constexpr std::size_t MemorySize = 8192;
    static constexpr std::uint16_t ModelAddress = 0x24;

    PacketInstrument(int comNumber, int family);

    void setModel(std::uint8_t model);
    void poke(std::uint16_t address, const Bytes &bytes);
    Bytes peek(std::uint16_t address, std::size_t length) const;
    // The dives' profile bytes as the profile commands stream them, first dive first.
    void setDives(const std::vector<Bytes> &dives);

    // What a transfer must write to the memory-image file: the header, the customer text, (families 3
    // and 4) the 30 bytes at 0x53, then every dive's bytes.
    Bytes expectedImage() const;
    // The reverse: the memory and the stored dives set up so that a transfer writes `image` (the model
    // byte comes with the header). Throws std::invalid_argument for an image shorter than its texts.
    void loadImage(const Bytes &image);
    // Every complete command the instrument received, in order, as sent (XOR included).
    std::vector<Bytes> commands() const;
    // The next `times` reads starting at `address` get no answer, as when the reply is lost on the line.
    void loseReadReplies(std::uint16_t address, std::size_t times);

    InstrumentLine &line() { return m_line; }

private:
    void onBytes(const Bytes &chunk);
    void onRts(bool level);
    void answer(const Bytes &command);
    void queueReply(const Bytes &reply);
    void streamDive(std::uint8_t opcode);

    int m_family;
    mutable std::mutex m_mutex;
    std::array<std::uint8_t, MemorySize> m_memory{};
    std::vector<Bytes> m_dives;
    std::size_t m_nextDive = 0;
    bool m_unlocked = false;
    Bytes m_input;
    std::vector<Bytes> m_commands;
    std::map<std::uint16_t, std::size_t> m_lostReads;
    std::vector<Bytes> m_pending; // answers held until RTS goes low
    InstrumentLine m_line;        // last: stops before the state goes
};

// Family 2: "P" brings the whole memory image followed by its 8-bit sum; "N" and 20 bytes store the
// personal text, "T" and one byte the sample rate.
class ImageInstrument
{
public:
    static constexpr std::size_t PersonalOffset = 12; // 20 bytes
    static constexpr std::size_t SampleRateOffset = 9;

    explicit ImageInstrument(int comNumber);

    // The memory before its sum: at least 257 bytes; offsets 247 and 248 are set to its length - 257, so
    // the reply is 258 + that number of bytes long.
    void setMemory(Bytes memory);
    // The reply to "P": the memory and its sum.
    Bytes reply() const;
    std::vector<std::string> settingsReceived() const; // "N" + text, "T" + rate byte, in order

    InstrumentLine &line() { return m_line; }

private:
    void onBytes(const Bytes &chunk);

    mutable std::mutex m_mutex;
    Bytes m_memory;
    Bytes m_input;
    std::vector<std::string> m_settings;
    InstrumentLine m_line;
};

// Family 0: after the wake-up FF "M" 01 01 the instrument sends each of its 255 bytes as 01, a sequence
// byte and the data byte; it waits for the sequence byte back (answering with one byte) and a carriage
// return, then sends the next. After the last byte it sends a closing triple ending in a digit, takes
// that digit's value back, answers once more and waits for a blank.
class EchoInstrument
{
public:
    static constexpr std::size_t MemorySize = 255;
    static constexpr std::uint8_t ClosingDigit = '7';

    explicit EchoInstrument(int comNumber);
    void setMemory(const Bytes &memory); // 255 bytes
    Bytes memory() const;
    // What the PC answered to the closing triple and the sequence bytes it sent back, in order.
    std::vector<std::uint8_t> closingAnswers() const;
    std::vector<std::uint8_t> sequenceAnswers() const;
    bool finished() const;

    InstrumentLine &line() { return m_line; }

private:
    enum class State { Asleep, AwaitSequence, AwaitReturn, AwaitClosingValue, AwaitBlank, Done };
    void onBytes(const Bytes &chunk);
    void sendFrame();

    mutable std::mutex m_mutex;
    Bytes m_memory;
    Bytes m_wakeUp;
    State m_state = State::Asleep;
    std::size_t m_next = 0;
    std::vector<std::uint8_t> m_closing;
    std::vector<std::uint8_t> m_sequences;
    InstrumentLine m_line;
};

// What the cable probe may find on a port: the interface cable alone (it echoes what the PC sends), a
// modem (it answers "OK\r" to a command line), or nothing that answers.
class ProbePeer
{
public:
    enum class Kind { Cable, Modem, Silent };
    ProbePeer(int comNumber, Kind kind);
    InstrumentLine &line() { return m_line; }

private:
    InstrumentLine m_line;
};

// The XOR of every byte, as the packet families close their packets.
std::uint8_t xorOf(const Bytes &bytes);

} // namespace oldfamilies
