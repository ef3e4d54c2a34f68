// The CSP exchange under the fuzzer: protocol settings and a list of operations at the head of the
// input, the peer's replies after them. The seed writer runs the same operations against the emulator.
#pragma once

#include "FuzzInput.h"

#include "Common/SDK/DiveComputer/NemboSeries/TCachingCspProtocol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qzfuzz
{

// One step of the exchange, seven bytes in the input: kind, three of address, two of size, extra.
// The values stay raw here; runCspExchange cuts size down to a limit of its own for each kind.
// Kinds is no operation but the modulus read applies, so a kind added or moved changes what stored
// seeds do.
struct CspOperation {
    enum Kind : std::uint8_t { Command, ReadMemory, WriteMemory, RawRead, RawWrite, FreeCommand, Kinds };
    std::uint8_t kind = Command;
    std::uint32_t address = 0; // 24 bits
    std::uint16_t size = 0;
    std::uint8_t extra = 0; // command code, or echo length
};

struct CspSettings {
    bool caching = false;
    bool littleEndian = false;
    std::uint8_t readChunk = 120;
    std::uint8_t writeChunk = 120;
    std::uint8_t checksumStart = 0;
    std::uint8_t retries = 3;
    std::vector<CspOperation> operations;

    // The count byte is taken modulo 9, so a full list of 8 can occur. A list given to write must
    // keep to this limit: a count byte of 9 would read back as 0.
    static constexpr std::size_t MAX_OPERATIONS = 8;

    // Takes six bytes of settings and seven for each operation and leaves the rest of the input
    // unread. It must run before the exchange, since ScriptedPeer draws its replies from the same
    // FuzzInput.
    static CspSettings read(FuzzInput &in)
    {
        CspSettings s;
        const std::uint8_t flags = in.byte();
        s.caching = flags & 1;
        s.littleEndian = flags & 2;
        s.readChunk = in.byte();
        s.writeChunk = in.byte();
        s.checksumStart = in.byte() % 4;
        s.retries = 1 + in.byte() % 4;
        const std::size_t count = in.byte() % (MAX_OPERATIONS + 1);
        for (std::size_t i = 0; i < count; ++i) {
            CspOperation op;
            op.kind = static_cast<std::uint8_t>(in.byte() % CspOperation::Kinds);
            op.address = in.triple();
            op.size = in.word();
            op.extra = in.byte();
            s.operations.push_back(op);
        }
        return s;
    }

    // The inverse of read for values in its ranges: checksumStart 0 to 3, retries 1 to 4,
    // addresses of 24 bits. The default of 3 retries goes out as 2 and comes back as 1 + 2 % 4 =
    // 3.
    void write(FuzzOutput &out) const
    {
        out.byte(static_cast<std::uint8_t>((caching ? 1 : 0) | (littleEndian ? 2 : 0)));
        out.byte(readChunk);
        out.byte(writeChunk);
        out.byte(checksumStart);
        out.byte(static_cast<std::uint8_t>(retries - 1));
        out.byte(static_cast<std::uint8_t>(operations.size()));
        for (const CspOperation &op : operations) {
            out.byte(op.kind);
            out.triple(op.address);
            out.word(op.size);
            out.byte(op.extra);
        }
    }
};

// Replies are matched to writes by order alone, so a change to how operations become calls leaves
// recorded seeds answering other writes than they did.
inline void runCspExchange(const CspSettings &s, Varvik::Communication::IChannel &channel)
{
    using namespace Varvik::Communication;
    std::unique_ptr<TCspProtocol<unsigned char>> protocol;
    if (s.caching)
        protocol = std::make_unique<TCachingCspProtocol<unsigned char>>(&channel, 0x8000);
    else
        protocol = std::make_unique<TCspProtocol<unsigned char>>(&channel);
    std::uint32_t errors = 0;
    protocol->setReadChunk(s.readChunk);
    protocol->setWriteChunk(s.writeChunk);
    protocol->setBigEndianAddress(!s.littleEndian);
    protocol->setChecksumStart(s.checksumStart);
    protocol->setRetries(s.retries);
    protocol->setErrorCounter(&errors);

    // Reads land anywhere in it; what writes send (the first 2048 bytes) is the same every run.
    static std::vector<unsigned char> buffer(0x10000);
    // The buffer outlives a run and reads land at its start, so without this refill a run would
    // depend on the one before.
    for (std::size_t i = 0; i < 2048; ++i)
        buffer[i] = static_cast<unsigned char>(i * 7);
    for (const CspOperation &op : s.operations) {
        switch (op.kind) {
        case CspOperation::Command:
            protocol->command(op.extra, nullptr, 0, 0, buffer.data(), op.size % 16);
            break;
        case CspOperation::ReadMemory:
            protocol->readFrom(buffer.data(), op.address, op.size % 4096);
            break;
        case CspOperation::WriteMemory:
            protocol->writeTo(op.address, buffer.data(), op.size % 1024);
            break;
        case CspOperation::RawRead:
            protocol->read(buffer.data(), op.size % 600, 100);
            break;
        case CspOperation::RawWrite:
            protocol->write(buffer.data(), op.size % 600);
            break;
        // The code is the low byte of address, and size gives both lengths: 1000 means a payload
        // of 1000 % 600 = 400 bytes and a reply of 15 (1000 >> 6). The payload starts at 1024,
        // clear of the reply's at most 599 bytes.
        case CspOperation::FreeCommand:
            // Payload and reply lengths around the frame's limit; the echo is at most the payload.
            protocol->command(static_cast<unsigned char>(op.address), buffer.data() + 1024, op.size % 600,
                              op.extra % 8, buffer.data(), (op.size >> 6) % 600);
            break;
        }
    }
}

} // namespace qzfuzz
