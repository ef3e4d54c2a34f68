// Transactions of the CSP protocol. Frames send lengths and addresses most significant byte first; every
// frame ends with the XOR of its bytes. Frames are built on the stack: nothing is allocated per exchange.
#include "TCspProtocol.h"

#include <algorithm>
#include <cstring>

namespace Varvik
{
namespace Communication
{

using namespace CspProtocol;

// Turns memory reads and writes into checksummed request and reply frames over a byte channel.
// readFrom and writeTo cut a request into chunks, transferChunk splits a chunk that crosses the 64
// KB line, memoryCommand encodes the address, and command builds the frame and repeats attempt
// until one exchange succeeds. The caching subclass enters at transferChunk. The raw read and
// write stand apart: they exchange single frames without retries.
template <typename T> TCspProtocol<T>::TCspProtocol(IChannel *channel) : m_channel(channel) {}

template <typename T> TCspProtocol<T>::~TCspProtocol() = default;

// Senders store this sum right behind the bytes it covers and receivers recompute it. With
// m_checksumStart at 0, the bytes 01 00 02 10 20 (hex) give 33.
template <typename T>
unsigned char TCspProtocol<T>::checksum(const unsigned char *frame, std::size_t length) const
{
    unsigned char sum = 0;
    for (std::size_t i = m_checksumStart; i < length; ++i)
        sum ^= frame[i];
    return sum;
}

// A read that does not fill the buffer ends the loop. Without this, leftovers of an earlier
// exchange would be taken for the start of the next reply.
template <typename T> void TCspProtocol<T>::drain()
{
    unsigned char sink[MAX_FRAME];
    while (m_channel->read(sink, sizeof sink, 0) == sizeof sink) {
    }
}

// One exchange without a retry. The destination is written only after every check has passed, so a
// failed attempt leaves the caller's buffer as it was.
template <typename T>
bool TCspProtocol<T>::attempt(const unsigned char *request, std::size_t requestLength, std::size_t echoLength,
                              unsigned char *destination, std::size_t destinationLength)
{
    drain();
    if (!m_channel->write(request, requestLength))
        return false;

    unsigned char reply[MAX_FRAME];
    if (m_channel->read(reply, 3, m_timeoutMs) < 3)
        return false;
    if (reply[0] != request[0])
        return false;
    const std::size_t dataLength = (std::size_t(reply[1]) << 8) | reply[2];
    // Must come before the next read, which puts dataLength + 1 more bytes into the fixed buffer.
    if (dataLength + 4 >= MAX_FRAME)
        return false;
    if (m_channel->read(reply + 3, dataLength + 1, m_timeoutMs) < dataLength + 1)
        return false;
    // A 16-bit read of 32 bytes echoes two address bytes and the size, so its reply must announce
    // 3 + 32 = 35.
    if (dataLength != echoLength + destinationLength)
        return false;
    if (checksum(reply, 3 + dataLength) != reply[3 + dataLength])
        return false;

    // The echo repeats the request's address fields. A reply that arrived after an earlier attempt timed
    // out carries the address of that earlier request: taking it would store one chunk's bytes as
    // another's, so it fails the attempt like any other bad reply.
    const std::size_t payloadLength = requestLength - 4;
    // An echo longer than the request's payload is compared only as far as the payload reaches.
    if (std::memcmp(reply + 3, request + 3, std::min(echoLength, payloadLength)) != 0)
        return false;

    if (destination != nullptr && destinationLength != 0)
        std::memcpy(destination, reply + 3 + echoLength, destinationLength);
    return true;
}

// m_retries is the total number of attempts; at 0 nothing is sent and the answer is false. The
// same frame is sent again each time, so a command whose reply got lost can reach the instrument
// twice.
template <typename T>
bool TCspProtocol<T>::command(unsigned char code, const unsigned char *payload, std::size_t payloadLength,
                              std::size_t echoLength, unsigned char *destination,
                              std::size_t destinationLength)
{
    if (payloadLength + 4 > MAX_FRAME || (payload == nullptr && payloadLength != 0))
        return false;
    unsigned char request[MAX_FRAME];
    request[0] = code;
    request[1] = static_cast<unsigned char>(payloadLength >> 8);
    request[2] = static_cast<unsigned char>(payloadLength);
    if (payloadLength != 0)
        std::memcpy(request + 3, payload, payloadLength);
    request[3 + payloadLength] = checksum(request, 3 + payloadLength);

    for (std::uint32_t i = 0; i < m_retries; ++i) {
        if (attempt(request, payloadLength + 4, echoLength, destination, destinationLength))
            return true;
        // Counts every failed attempt, even when a later one succeeds.
        if (m_errorCounter != nullptr)
            ++*m_errorCounter;
    }
    return false;
}

// The size travels in one byte, so a call carries at most 255 bytes, and its range must not cross
// 0x10000.
template <typename T>
bool TCspProtocol<T>::memoryCommand(bool writing, std::uint32_t address, T *buffer, std::uint32_t size)
{
    const bool wide = address > 0xFFFF;
    unsigned char payload[5 + 255];
    std::size_t at = 0;
    // The upper half goes first in either byte order; the flag only swaps bytes within a half.
    // Address 0x12345 becomes 00 01 23 45 with it and 01 00 45 23 without.
    const auto half = [&](std::uint32_t value) {
        const auto high = static_cast<unsigned char>(value >> 8);
        const auto low = static_cast<unsigned char>(value);
        payload[at++] = m_bigEndianAddress ? high : low;
        payload[at++] = m_bigEndianAddress ? low : high;
    };
    if (wide)
        half(address >> 16);
    half(address & 0xFFFF);
    payload[at++] = static_cast<unsigned char>(size);
    // Taken before any data is appended: a write's reply repeats the address and size, not the
    // data.
    const std::size_t echoLength = at;

    auto *bytes = reinterpret_cast<unsigned char *>(buffer);
    if (writing) {
        std::memcpy(payload + at, bytes, size);
        return command(wide ? WRITE_MEMORY_32 : WRITE_MEMORY_16, payload, at + size, echoLength, nullptr, 0);
    }
    return command(wide ? READ_MEMORY_32 : READ_MEMORY_16, payload, at, echoLength, bytes, size);
}

template <typename T>
bool TCspProtocol<T>::transferChunk(bool writing, std::uint32_t address, T *buffer, std::uint32_t size)
{
    // The 16-bit commands end at 0xFFFF. For 0x20 bytes at 0xFFF0, low is 0x10: 16 bytes go out in
    // the short form, the other 16 from 0x10000 in the wide form. The size must be at least 1.
    if (address <= 0xFFFF && address + size - 1 > 0xFFFF) {
        const std::uint32_t low = 0x10000 - address;
        return memoryCommand(writing, address, buffer, low) &&
               memoryCommand(writing, 0x10000, buffer + low, size - low);
    }
    return memoryCommand(writing, address, buffer, size);
}

// A failure leaves the chunks already read in the destination. A size of 0 succeeds without an
// exchange.
template <typename T>
bool TCspProtocol<T>::readFrom(T *destination, std::uint32_t address, std::uint32_t size)
{
    if (destination == nullptr)
        return false;
    for (std::uint32_t done = 0; done < size;) {
        const std::uint32_t n = std::min(m_readChunk, size - done);
        if (!transferChunk(false, address + done, destination + done, n))
            return false;
        done += n;
        // No progress is reported after the last chunk.
        if (done < size && m_readProgress != nullptr)
            m_readProgress->progress(percentDone(done, size));
    }
    return true;
}

// Nothing is rolled back: when a chunk fails, the earlier ones are already in the instrument.
template <typename T> bool TCspProtocol<T>::writeTo(std::uint32_t address, const T *data, std::uint32_t size)
{
    if (data == nullptr)
        return false;
    for (std::uint32_t done = 0; done < size;) {
        const std::uint32_t n = std::min(m_writeChunk, size - done);
        // Writing only reads from the buffer.
        if (!transferChunk(true, address + done, const_cast<T *>(data) + done, n))
            return false;
        done += n;
        if (done < size && m_writeProgress != nullptr)
            m_writeProgress->progress(percentDone(done, size));
    }
    return true;
}

// Waits for no reply, so true means only that the channel took the frame.
template <typename T> bool TCspProtocol<T>::write(const unsigned char *data, std::size_t count)
{
    if (data == nullptr || count > MAX_RAW_DATA)
        return false;
    unsigned char frame[MAX_FRAME];
    frame[0] = RAW_FRAME;
    frame[1] = static_cast<unsigned char>(count >> 8);
    frame[2] = static_cast<unsigned char>(count);
    std::memcpy(frame + 3, data, count);
    frame[3 + count] = checksum(frame, 3 + count);
    return m_channel->write(frame, count + 4);
}

// The caller must know the length beforehand; the result is count or 0, not a partial amount.
template <typename T>
std::size_t TCspProtocol<T>::read(unsigned char *destination, std::size_t count, unsigned timeoutMs)
{
    if (destination == nullptr || count == 0 || count > MAX_RAW_DATA)
        return 0;
    unsigned char frame[MAX_FRAME];
    if (m_channel->read(frame, count + 4, timeoutMs) != count + 4)
        return 0;
    if (frame[0] != RAW_FRAME || checksum(frame, 3 + count) != frame[3 + count])
        return 0;
    std::memcpy(destination, frame + 3, count);
    return count;
}

template <typename T> bool TCspProtocol<T>::isReady(const unsigned char *, std::size_t)
{
    return true;
}

// The member bodies are in this source file, so this instantiation is what other sources link
// against.
template class TCspProtocol<unsigned char>;

} // namespace Communication
} // namespace Varvik
