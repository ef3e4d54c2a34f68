// The newer instrument family's command/response protocol: framed commands with an XOR checksum,
// drain, retries and time-outs, chunked memory reads and writes, and raw 0xF3 frames as a byte channel.
#pragma once

#include "Common/Include/Communication/IChannel.h"

#include <cstddef>
#include <cstdint>

namespace Varvik
{
namespace Communication
{

namespace CspProtocol
{
enum Command : unsigned char {
    READ_MEMORY_16 = 0x05,
    READ_MEMORY_32 = 0x15,
    WRITE_MEMORY_16 = 0x06,
    WRITE_MEMORY_32 = 0x16,
    GET_DEVICEVERSION = 0x0F,
    ENTER_SLEEP = 0x0B,
    RESET_MAX_DEPTH = 0x20,
    RESET_FREEDIVE_HISTORY = 0x40,
    RAW_FRAME = 0xF3,
};

// A whole reply (head, data, checksum) must fit this many bytes; the drain reads in pieces of it too.
constexpr std::size_t MAX_FRAME = 512;
// Largest data part of a raw frame.
constexpr std::size_t MAX_RAW_DATA = MAX_FRAME - 4;
} // namespace CspProtocol

// Receives the percentage (0-100) of a running memory read or write.
class CspProgress
{
public:
    virtual void progress(unsigned percent) = 0;

protected:
    ~CspProgress() = default;
};

template <typename T> class TCspProtocol : public IChannel
{
public:
    // The channel is not owned: its owner keeps it alive as long as the protocol.
    explicit TCspProtocol(IChannel *channel);
    ~TCspProtocol() override;

    // One raw 0xF3 frame carrying count data bytes.
    bool write(const unsigned char *data, std::size_t count) override;
    // One raw 0xF3 frame of exactly count data bytes; returns count, or 0 on any failure.
    std::size_t read(unsigned char *destination, std::size_t count, unsigned timeoutMs) override;
    bool isReady(const unsigned char *data, std::size_t length) override;

    virtual bool writeTo(std::uint32_t address, const T *data, std::uint32_t size);
    virtual bool readFrom(T *destination, std::uint32_t address, std::uint32_t size);

    // One transaction: the reply must carry echoLength bytes repeating the payload's first echoLength
    // bytes (the address fields) followed by exactly destinationLength data bytes.
    bool command(unsigned char code, const unsigned char *payload, std::size_t payloadLength,
                 std::size_t echoLength, unsigned char *destination, std::size_t destinationLength);

    // A chunk's count travels in one byte, so chunks hold 1 to 255 bytes.
    void setReadChunk(std::uint32_t bytes) { m_readChunk = clampChunk(bytes); }
    void setWriteChunk(std::uint32_t bytes) { m_writeChunk = clampChunk(bytes); }
    void setBigEndianAddress(bool on) { m_bigEndianAddress = on; }
    void setChecksumStart(std::uint32_t offset) { m_checksumStart = offset; }
    void setRetries(std::uint32_t attempts) { m_retries = attempts; }
    void setTimeout(std::uint32_t ms) { m_timeoutMs = ms; }
    void setErrorCounter(std::uint32_t *counter) { m_errorCounter = counter; }
    void setReadProgress(CspProgress *receiver) { m_readProgress = receiver; }
    void setWriteProgress(CspProgress *receiver) { m_writeProgress = receiver; }

    std::uint32_t readChunk() const { return m_readChunk; }
    std::uint32_t writeChunk() const { return m_writeChunk; }
    std::uint32_t timeout() const { return m_timeoutMs; }
    std::uint32_t retries() const { return m_retries; }

protected:
    static unsigned percentDone(std::uint32_t done, std::uint32_t total)
    {
        return static_cast<unsigned>((std::uint64_t(done) * 200 + total) / (2 * std::uint64_t(total)));
    }

    // Reads or writes one chunk of at most 255 bytes, split in two commands where it crosses 0x10000.
    bool transferChunk(bool writing, std::uint32_t address, T *buffer, std::uint32_t size);

    IChannel *m_channel;
    std::uint32_t m_readChunk = 120;
    std::uint32_t m_writeChunk = 120;
    bool m_bigEndianAddress = true;
    std::uint32_t m_checksumStart = 0;
    std::uint32_t m_retries = 3;
    std::uint32_t m_timeoutMs = 1000;
    std::uint32_t *m_errorCounter = nullptr;
    CspProgress *m_readProgress = nullptr;
    CspProgress *m_writeProgress = nullptr;

private:
    static std::uint32_t clampChunk(std::uint32_t bytes) { return bytes < 1 ? 1 : bytes > 255 ? 255 : bytes; }

    bool attempt(const unsigned char *request, std::size_t requestLength, std::size_t echoLength,
                 unsigned char *destination, std::size_t destinationLength);
    void drain();
    unsigned char checksum(const unsigned char *frame, std::size_t length) const;
    bool memoryCommand(bool writing, std::uint32_t address, T *buffer, std::uint32_t size);
};

extern template class TCspProtocol<unsigned char>;

} // namespace Communication
} // namespace Varvik
