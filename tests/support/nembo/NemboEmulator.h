// Emulator of a newer-family instrument: a frame engine that turns the bytes a host sends into the bytes
// the instrument answers, independent of the transport, so one engine serves in-memory tests and the
// pseudo-terminal link alike. It counts what goes over the line and can misbehave on request.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

namespace NemboTest
{

// The plain single-wire cable gives the host back every byte it sends; the RTS-switched cable does not.
enum class Cable { Plain, RtsSwitched };

// Misbehaviour for the next transactions (one transaction is one complete request frame).
enum class Fault {
    None,
    Silence,        // no reply at all
    WrongChecksum,  // the reply's checksum byte is off by one bit
    WrongCommand,   // the reply echoes another command code
    OverLongLength, // the reply head announces 508 data bytes, followed by 509 filler bytes
    StrayBytes,     // three stray bytes go out before the reply
    Late,           // the reply is held back until the host sends its next request
    HangUp,         // the instrument goes away: no reply now or ever after
};

struct Counters {
    std::size_t requestBytes = 0; // bytes of every frame the host sent
    std::size_t replyBytes = 0;   // bytes the instrument sent (replies, stray and unsolicited bytes)
    std::size_t echoBytes = 0;    // bytes the plain cable echoed
    std::size_t transactions = 0; // complete request frames with a good checksum
};

// One request as the instrument understood it; address and count are set for the memory commands.
struct Request {
    std::uint8_t command = 0;
    std::uint32_t address = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> payload;
};

class NemboEmulator
{
public:
    static constexpr std::size_t DEFAULT_MEMORY = 0x20000;

    // Memory beyond the given image is erased (0xFF); the memory is large enough for 32-bit addresses.
    explicit NemboEmulator(std::uint8_t modelCode, const std::vector<std::uint8_t> &image = {},
                           std::size_t memorySize = DEFAULT_MEMORY);

    // Host bytes in; the answer goes to the output that takeOutput hands out (the echo is not part of it).
    void receive(const std::uint8_t *bytes, std::size_t count);
    // The bytes that the cable echoes for these host bytes, counted as echo bytes.
    std::vector<std::uint8_t> echoOf(const std::uint8_t *bytes, std::size_t count);
    // Bytes the instrument sends on its own (stale bytes waiting in the port before a request).
    void sendUnsolicited(const std::vector<std::uint8_t> &bytes);
    // Everything the instrument has sent since the last call: replies and unsolicited bytes.
    std::vector<std::uint8_t> takeOutput();

    // The fault hits the given number of transactions after the next `after` good ones.
    void setFault(Fault fault, unsigned transactions = std::numeric_limits<unsigned>::max(),
                  unsigned after = 0);
    // Requests with this command get no answer from now on, as an instrument that refuses the command.
    void refuse(std::uint8_t command);
    // The next transaction is answered with exactly these bytes, whatever it asked.
    void replyWith(const std::vector<std::uint8_t> &bytes);
    void setCable(Cable cable);
    Cable cable() const;
    bool hungUp() const;

    std::uint8_t modelCode() const { return m_model; }
    void setVersion(const std::array<std::uint8_t, 4> &version);

    Counters counters() const;
    std::vector<Request> requests() const;
    void resetCounters();

    std::vector<std::uint8_t> memory(std::uint32_t address, std::size_t count) const;
    void poke(std::uint32_t address, const std::vector<std::uint8_t> &bytes);

    // Raw 0xF3 frames: the last one the host sent, and one the instrument sends.
    std::vector<std::uint8_t> lastRawFrame() const;
    void sendRaw(const std::vector<std::uint8_t> &data);

private:
    void handleFrame(const std::vector<std::uint8_t> &frame);
    bool answer(const Request &request, std::vector<std::uint8_t> &data);
    void resetDiveHistoryItems(std::uint8_t command, std::uint8_t mask);
    void emit(const std::vector<std::uint8_t> &bytes);

    mutable std::mutex m_mutex;
    const std::uint8_t m_model;
    std::vector<std::uint8_t> m_memory;
    std::array<std::uint8_t, 4> m_version;
    Cable m_cable;
    Fault m_fault = Fault::None;
    unsigned m_faultsLeft = 0;
    unsigned m_goodBeforeFault = 0;
    bool m_hungUp = false;
    std::vector<std::uint8_t> m_input;
    std::vector<std::uint8_t> m_output;
    std::vector<std::uint8_t> m_heldReply;
    std::vector<std::uint8_t> m_scripted;
    bool m_haveScripted = false;
    std::vector<std::uint8_t> m_rawFrame;
    std::vector<std::uint8_t> m_refused;
    Counters m_counters;
    std::vector<Request> m_requests;
};

// Builds a reply or raw frame: code, 16-bit length most significant byte first, data, XOR checksum.
std::vector<std::uint8_t> cspFrame(std::uint8_t code, const std::vector<std::uint8_t> &data);

// The cable each model uses: the plain cable for codes 14, 15 and 18, the RTS-switched one otherwise.
Cable cableOf(std::uint8_t modelCode);

} // namespace NemboTest
