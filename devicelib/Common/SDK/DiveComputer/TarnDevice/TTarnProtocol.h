// The older wrist-instrument family's command/reply protocol: XOR-checked frames with retries that read
// and write the instrument's 8192-byte memory through an image kept in 27-byte blocks, command mode before
// writes and sleep, and the profile stream that sends the stored dives one by one in blocks.
#pragma once

#include "Common/Include/Communication/IChannel.h"
#include "Common/SDK/DiveComputer/NemboSeries/TRangeMgr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Varvik
{
namespace Communication
{

namespace TarnProtocol
{
enum Command : unsigned char {
    READ_MEMORY = 0x05,
    WRITE_MEMORY = 0x06,
    ENTER_COMMAND_MODE = 0x07,
    FIRST_PROFILE = 0x08,
    NEXT_PROFILE = 0x09,
    ENTER_SLEEP = 0x0B,
};

// The byte the instrument expects right after the command code of every three-byte request (command
// mode, first and next profile, sleep). Instrument emulators take it from here.
constexpr unsigned char GUARD_BYTE = 0xA5;

constexpr std::uint32_t MEMORY_SIZE = 8192;
// Largest piece of memory one read or write frame carries; the image is fetched in blocks of this size.
constexpr std::uint32_t BLOCK_SIZE = 27;
// Largest data part of one profile block; a shorter block ends the profile.
constexpr std::size_t PROFILE_BLOCK = 32;
// A profile never exceeds the instrument's whole memory.
constexpr std::size_t PROFILE_BUFFER = MEMORY_SIZE;

// Why readProfile answered 0 although a profile was asked for.
enum ProfileReason : int {
    ReasonNone = 0,         // a profile was read, or there is no further one
    ReasonNotSent = 1,      // the request could not be written
    ReasonWrongEcho = 2,    // a block did not start with the command
    ReasonNoLength = 3,     // the block's length byte did not come
    ReasonBadLength = 4,    // length above 32, or more bytes than the block holds
    ReasonIncomplete = 5,   // the rest of a block did not come
    ReasonChecksum = 6,     // a block's checksum is wrong
    ReasonNoAnswer = 7,     // nothing came at all
    ReasonTooLong = 8,      // more profile bytes than the receive buffer holds
    ReasonStoppedEarly = 9, // the stream stopped after a whole block, before the profile's short block
};
} // namespace TarnProtocol

template <typename T> class TTarnProtocol
{
public:
    // The channel is not owned; the device that owns it outlives the protocol.
    explicit TTarnProtocol(IChannel *channel);
    ~TTarnProtocol();
    TTarnProtocol(const TTarnProtocol &) = delete;
    TTarnProtocol &operator=(const TTarnProtocol &) = delete;

    // Memory bytes through the image: only blocks not read before go over the line. A request that runs
    // past the memory's end is cut there.
    bool readFrom(T *destination, std::uint32_t address, std::uint32_t length);
    // Writes in pieces of at most 27 bytes (entering command mode first) and updates the image.
    bool writeTo(std::uint32_t address, const T *source, std::uint32_t length);
    bool sleep();

    // Streams the first or the next stored profile into destination (capacity bytes), in the order the
    // instrument sends it (last byte first). Returns the number of bytes, 0 at the end of the profiles or
    // on failure; reason tells which (TarnProtocol::ProfileReason).
    std::size_t readProfile(bool first, T *destination, std::size_t capacity, int &reason);

    // Throws away what the line holds, waiting at most timeoutMs per read, until a read brings nothing.
    void flushInput(unsigned timeoutMs);

    const TRangeMgr<unsigned int> &validRanges() const { return m_valid; }
    bool commandMode() const { return m_commandMode; }

private:
    bool transact(unsigned char *request, std::size_t requestLength, std::size_t headLength, T *destination,
                  std::size_t dataLength);
    bool readBlock(std::uint32_t address, T *destination, std::uint32_t count);
    bool writeBlock(std::uint32_t address, const T *data, std::uint32_t count);
    bool enterCommandMode();
    bool commandModeFirst();
    void discardStaleBytes();
    bool waitForQuietLine();

    IChannel *m_channel;
    std::uint32_t m_size = TarnProtocol::MEMORY_SIZE;
    std::unique_ptr<T[]> m_image;
    TRangeMgr<unsigned int> m_valid;
    std::uint32_t m_retries = 5;
    bool m_commandMode = false;
    // The request of the last attempt that timed out while its reply may still come; empty when none
    // is owed.
    std::vector<unsigned char> m_owed;
};

extern template class TTarnProtocol<unsigned char>;

} // namespace Communication
} // namespace Varvik
