// Frames, retries and the block image of the older family's protocol. Every frame ends with the XOR of
// the bytes before it; memory addresses go out most significant byte first.
#include "TTarnProtocol.h"

#include "Common/Include/Communication/ChannelTools/ChannelTiming.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Varvik
{
namespace Communication
{

using namespace TarnProtocol;

namespace
{

unsigned char xorOf(const unsigned char *bytes, std::size_t count)
{
    unsigned char sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum ^= bytes[i];
    return sum;
}

// Whether the reply can be the answer to this request: it repeats the command. The three bytes after the
// command of the memory commands' replies, and the one of the three-byte requests' replies, are the
// instrument's own: some instruments echo the address and count there, others do not, so they are not
// compared. What keeps a late reply from becoming another block's bytes is the bookkeeping in transact.
bool answers(const unsigned char *request, const unsigned char *reply)
{
    return reply[0] == request[0];
}

// A reply head, at most one block of data and the checksum.
constexpr std::size_t MAX_REPLY = 5 + BLOCK_SIZE;
// A profile block: echo, length, data and checksum.
constexpr std::size_t PROFILE_FRAME = PROFILE_BLOCK + 3;

constexpr unsigned FIRST_BLOCK_TIMEOUT = 2000;
constexpr unsigned NEXT_BLOCK_TIMEOUT = 750;
constexpr unsigned REST_OF_BLOCK_TIMEOUT = 500;
// How long the line must stay silent before a reply owed to an earlier request counts as lost: longer
// than the latest reply an instrument has been seen to give (2.6 s after its request).
constexpr unsigned QUIET_AFTER_TIMEOUT = 3000;

} // namespace

template <typename T>
TTarnProtocol<T>::TTarnProtocol(IChannel *channel) : m_channel(channel), m_image(new T[MEMORY_SIZE]())
{
}

template <typename T> TTarnProtocol<T>::~TTarnProtocol() = default;

// A stray byte, or a reply that came after its attempt had given up, would otherwise be read as the
// reply to the next request and land in another block of the image. The read waits a millisecond at most;
// the older cable's channel throws away what comes later still, right before the request goes out.
template <typename T> void TTarnProtocol<T>::discardStaleBytes()
{
    unsigned char scrap[64];
    for (std::size_t round = 0; round * sizeof scrap < MEMORY_SIZE; ++round) {
        if (m_channel->read(scrap, sizeof scrap, 1) < sizeof scrap)
            return;
    }
}

// Watches the line until it has been silent for the whole quiet time, throwing away what comes. True
// only when the channel really waited that long: a channel that answers "nothing" at once has not shown
// that a late reply will not come.
template <typename T> bool TTarnProtocol<T>::waitForQuietLine()
{
    using Clock = std::chrono::steady_clock;
    const auto quiet = std::chrono::milliseconds(scaledMs(QUIET_AFTER_TIMEOUT));
    unsigned char scrap[64];
    for (std::size_t round = 0; round * sizeof scrap < 4 * MEMORY_SIZE; ++round) {
        const auto start = Clock::now();
        if (m_channel->read(scrap, sizeof scrap, QUIET_AFTER_TIMEOUT) > 0)
            continue;
        return Clock::now() - start >= quiet * 9 / 10;
    }
    return false;
}

// An attempt that timed out leaves its reply owed: the instrument may still send it, at any time, and
// the instrument answers in order. The next complete reply is then taken for the owed one. When the
// owed request is this one, its reply carries the same bytes and is taken; when it was another request
// (another block), the reply is thrown away with what follows it until the line is quiet, and this
// request is tried again. The debt is settled once the line has stayed quiet for longer than any reply
// comes late (waited for only before a request that differs from the owed one), or when a reply comes
// that only this request can have had.
template <typename T>
bool TTarnProtocol<T>::transact(unsigned char *request, std::size_t requestLength, std::size_t headLength,
                                T *destination, std::size_t dataLength)
{
    const std::size_t replyLength = headLength + dataLength;
    unsigned char reply[MAX_REPLY];
    if (replyLength > sizeof reply)
        return false;
    request[requestLength - 1] = xorOf(request, requestLength - 1);
    const std::vector<unsigned char> self(request, request + requestLength);
    auto owedBySelf = [&] { return m_owed == self; };
    if (!m_owed.empty() && !owedBySelf() && waitForQuietLine())
        m_owed.clear();
    for (std::uint32_t attempt = 0; attempt < m_retries; ++attempt) {
        discardStaleBytes();
        if (!m_channel->write(request, requestLength))
            continue;
        // Time-out 0: the channel's default for one reply.
        if (m_channel->read(reply, replyLength, 0) != replyLength) {
            m_owed = self;
            continue;
        }
        if (reply[replyLength - 1] != xorOf(reply, replyLength - 1))
            continue;
        // A reply of the owed request's command may be the owed one; one of this command that the owed
        // request could not have had is this request's own, and the owed reply will not come before it.
        const bool mayBeOwed = !m_owed.empty() && !owedBySelf() && reply[0] == m_owed[0];
        if (!answers(request, reply) || mayBeOwed) {
            // Another request's late reply: this request's own reply is now the one owed.
            m_owed = self;
            waitForQuietLine();
            continue;
        }
        if (!owedBySelf())
            m_owed.clear();
        if (destination != nullptr && dataLength > 0)
            std::memcpy(destination, reply + headLength - 1, dataLength);
        return true;
    }
    m_commandMode = false;
    return false;
}

template <typename T>
bool TTarnProtocol<T>::readBlock(std::uint32_t address, T *destination, std::uint32_t count)
{
    unsigned char request[5] = {READ_MEMORY, static_cast<unsigned char>(address >> 8),
                                static_cast<unsigned char>(address), static_cast<unsigned char>(count), 0};
    return transact(request, sizeof request, 5, destination, count);
}

template <typename T> bool TTarnProtocol<T>::enterCommandMode()
{
    unsigned char request[3] = {ENTER_COMMAND_MODE, GUARD_BYTE, 0};
    return transact(request, sizeof request, 3, nullptr, 0);
}

template <typename T> bool TTarnProtocol<T>::commandModeFirst()
{
    if (!m_commandMode)
        m_commandMode = enterCommandMode();
    return m_commandMode;
}

template <typename T>
bool TTarnProtocol<T>::writeBlock(std::uint32_t address, const T *data, std::uint32_t count)
{
    if (!commandModeFirst())
        return false;
    unsigned char request[BLOCK_SIZE + 5];
    request[0] = WRITE_MEMORY;
    request[1] = static_cast<unsigned char>(address >> 8);
    request[2] = static_cast<unsigned char>(address);
    request[3] = static_cast<unsigned char>(count);
    std::memcpy(request + 4, data, count);
    return transact(request, count + 5, 5, nullptr, 0);
}

template <typename T> bool TTarnProtocol<T>::sleep()
{
    if (!commandModeFirst())
        return false;
    unsigned char request[3] = {ENTER_SLEEP, GUARD_BYTE, 0};
    return transact(request, sizeof request, 3, nullptr, 0);
}

template <typename T>
bool TTarnProtocol<T>::readFrom(T *destination, std::uint32_t address, std::uint32_t length)
{
    if (address >= m_size || destination == nullptr)
        return false;
    length = std::min(length, m_size - address);
    if (length == 0)
        return true;
    const TRange<unsigned int> needed = m_valid.missing({address, address + length - 1});
    if (!needed.empty()) {
        // Whole blocks on multiples of 27, the last one pulled back to end at the memory's last byte.
        for (std::uint32_t start = needed.first / BLOCK_SIZE * BLOCK_SIZE; start <= needed.last;
             start += BLOCK_SIZE) {
            const std::uint32_t block = std::min(start, m_size - BLOCK_SIZE);
            if (!readBlock(block, m_image.get() + block, BLOCK_SIZE))
                return false;
            m_valid.add({block, block + BLOCK_SIZE - 1});
        }
    }
    std::memcpy(destination, m_image.get() + address, length);
    return true;
}

template <typename T>
bool TTarnProtocol<T>::writeTo(std::uint32_t address, const T *source, std::uint32_t length)
{
    if (address >= m_size || source == nullptr || length == 0)
        return false;
    if (!commandModeFirst())
        return false;
    length = std::min(length, m_size - address);
    for (std::uint32_t done = 0; done < length;) {
        const std::uint32_t piece = std::min(BLOCK_SIZE, length - done);
        if (!writeBlock(address + done, source + done, piece))
            return false; // what was written before stays written
        std::memcpy(m_image.get() + address + done, source + done, piece);
        m_valid.add({address + done, address + done + piece - 1});
        done += piece;
    }
    return true;
}

template <typename T>
std::size_t TTarnProtocol<T>::readProfile(bool first, T *destination, std::size_t capacity, int &reason)
{
    reason = ReasonNone;
    // A memory reply still owed would arrive in the middle of the stream.
    if (!m_owed.empty() && waitForQuietLine())
        m_owed.clear();
    discardStaleBytes();
    unsigned char request[3] = {first ? FIRST_PROFILE : NEXT_PROFILE, GUARD_BYTE, 0};
    request[2] = xorOf(request, 2);
    if (!m_channel->write(request, sizeof request)) {
        reason = ReasonNotSent;
        return 0;
    }
    std::size_t total = 0;
    unsigned timeout = FIRST_BLOCK_TIMEOUT;
    for (;;) {
        unsigned char block[PROFILE_FRAME];
        std::size_t got = m_channel->read(block, PROFILE_FRAME, timeout);
        if (got == 0)
            break;
        if (block[0] != request[0]) {
            reason = ReasonWrongEcho;
            return 0;
        }
        if (got == 1) {
            if (m_channel->read(block + 1, 1, REST_OF_BLOCK_TIMEOUT) != 1) {
                reason = ReasonNoLength;
                return 0;
            }
            got = 2;
        }
        const std::size_t n = block[1];
        if (n > PROFILE_BLOCK || got > n + 3) {
            reason = ReasonBadLength;
            return 0;
        }
        while (got < n + 3) {
            const std::size_t more = m_channel->read(block + got, n + 3 - got, REST_OF_BLOCK_TIMEOUT);
            if (more == 0) {
                reason = ReasonIncomplete;
                return 0;
            }
            got += more;
        }
        if (block[n + 2] != xorOf(block, n + 2)) {
            reason = ReasonChecksum;
            return 0;
        }
        if (total + n > capacity) {
            reason = ReasonTooLong;
            return 0;
        }
        std::memcpy(destination + total, block + 2, n);
        total += n;
        timeout = NEXT_BLOCK_TIMEOUT;
        if (n < PROFILE_BLOCK)
            return total;
    }
    // The profile comes last byte first, so a stream cut after a whole block has lost the profile's
    // header and must not be taken for a profile.
    reason = total > 0 ? ReasonStoppedEarly : ReasonNoAnswer;
    return 0;
}

template <typename T> void TTarnProtocol<T>::flushInput(unsigned timeoutMs)
{
    unsigned char scrap[100];
    for (std::size_t round = 0; round * sizeof scrap < 4 * MEMORY_SIZE; ++round) {
        if (m_channel->read(scrap, sizeof scrap, timeoutMs) == 0)
            return;
    }
}

template class TTarnProtocol<unsigned char>;

} // namespace Communication
} // namespace Varvik
