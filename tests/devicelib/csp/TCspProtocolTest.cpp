// The CSP exchange with an emulated instrument: frames byte for byte, drain, retries and the error
// counter, chunked and split memory transfers, raw frames.
#include "Common/SDK/DiveComputer/NemboSeries/TCspProtocol.h"

#include "EmulatorChannel.h"
#include "NemboEmulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

using namespace NemboTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Varvik::Communication::TCspProtocol;
using Bytes = std::vector<std::uint8_t>;

namespace
{

// Runs the protocol against an emulated instrument and checks both ends of the exchange: the bytes
// and time-outs recorded by the channel, and the commands and memory seen by the emulator. A frame
// is a command byte, a two-byte length with the high byte first, the data and an XOR checksum.
// Memory transfers go in chunks of up to 120 bytes, with three attempts for a transaction unless a
// test sets another number. Failed attempts add to the fixture's error counter. Channel records
// build up within a test, so several tests index them from the end or clear the emulator's
// counters between cases.
Bytes counting(std::size_t n, std::uint8_t from = 0)
{
    Bytes b(n);
    std::iota(b.begin(), b.end(), from);
    return b;
}

struct CspTest : ::testing::Test {
    NemboEmulator emulator{14, counting(0x8000)};
    EmulatorChannel channel{emulator};
    TCspProtocol<unsigned char> protocol{&channel};
    std::uint32_t errors = 0;

    // The protocol keeps counting into this member, so a test can set it to zero between cases
    // without registering it again.
    void SetUp() override { protocol.setErrorCounter(&errors); }

    // Taking the array by reference lets only four-byte buffers compile, which matches the size
    // passed on to command().
    bool version(unsigned char (&out)[4])
    {
        return protocol.command(Varvik::Communication::CspProtocol::GET_DEVICEVERSION, nullptr, 0, 0, out, 4);
    }
};

struct Progress : Varvik::Communication::CspProgress {
    std::vector<unsigned> seen;
    void progress(unsigned percent) override { seen.push_back(percent); }
};

} // namespace

TEST_F(CspTest, VersionRequestGoesOutAsFourBytesAndTakesTheEightByteReply)
{
    emulator.setVersion({14, 7, 8, 9});
    unsigned char out[4] = {};
    ASSERT_TRUE(version(out));
    ASSERT_EQ(channel.writes().size(), 1u);
    // With no data the length is zero and the checksum equals the command. The reply adds four
    // data bytes to the same four bytes of framing, hence eight.
    EXPECT_THAT(channel.writes()[0], ElementsAre(0x0F, 0x00, 0x00, 0x0F));
    EXPECT_THAT(out, ElementsAre(14, 7, 8, 9));
    EXPECT_EQ(emulator.counters().replyBytes, 8u);
    EXPECT_EQ(errors, 0u);
}

TEST_F(CspTest, ReadOfOneChunkAtZeroSendsTheSixteenBitCommand)
{
    unsigned char out[120] = {};
    ASSERT_TRUE(protocol.readFrom(out, 0, 120));
    ASSERT_EQ(channel.writes().size(), 1u);
    // The three data bytes are the address 0x0000 and the count 0x78, which is 120. The checksum
    // is 0x05 ^ 0x03 ^ 0x78 = 0x7E.
    EXPECT_THAT(channel.writes()[0], ElementsAre(0x05, 0x00, 0x03, 0x00, 0x00, 0x78, 0x7E));
    // The reply's data is three bytes longer than the memory asked for: 3 head bytes, 123 data
    // bytes and 1 checksum make 127.
    EXPECT_EQ(emulator.counters().replyBytes, 127u);
    EXPECT_THAT(out, ElementsAreArray(emulator.memory(0, 120)));
}

TEST_F(CspTest, ChunksCrossingSixtyFourKibibytesAreSplitIntoBothAddressForms)
{
    struct Case {
        std::uint32_t address, size;
        std::vector<std::tuple<std::uint8_t, std::uint32_t, std::uint32_t>> commands;
    };
    // Commands 0x05 and 0x15 take 16-bit and 32-bit addresses. In the second case two full chunks
    // leave 60 bytes at 0xFFF0, which are cut into 16 up to 0x10000 and 44 from there. The last
    // case ends exactly at the boundary and needs no split.
    const Case cases[] = {
        {0xFFFC, 8, {{0x05, 0xFFFC, 4}, {0x15, 0x10000, 4}}},
        {0xFF00, 300, {{0x05, 0xFF00, 120}, {0x05, 0xFF78, 120}, {0x05, 0xFFF0, 16}, {0x15, 0x10000, 44}}},
        {0x10000, 10, {{0x15, 0x10000, 10}}},
        {0xFFF6, 10, {{0x05, 0xFFF6, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        emulator.resetCounters();
        Bytes out(c.size);
        ASSERT_TRUE(protocol.readFrom(out.data(), c.address, c.size));
        EXPECT_EQ(out, emulator.memory(c.address, c.size));
        std::vector<std::tuple<std::uint8_t, std::uint32_t, std::uint32_t>> sent;
        for (const Request &r : emulator.requests())
            sent.emplace_back(r.command, r.address, r.count);
        EXPECT_EQ(sent, c.commands);
    }
}

TEST_F(CspTest, WritesCarryTheirDataAndAreSplitLikeReads)
{
    const Bytes data = counting(300, 0x40);
    ASSERT_TRUE(protocol.writeTo(0xFF00, data.data(), 300));
    EXPECT_EQ(emulator.memory(0xFF00, 300), data);

    std::vector<std::tuple<std::uint8_t, std::uint32_t, std::uint32_t>> sent;
    for (const Request &r : emulator.requests())
        sent.emplace_back(r.command, r.address, r.count);
    EXPECT_EQ(sent, (std::vector<std::tuple<std::uint8_t, std::uint32_t, std::uint32_t>>{
                        {0x06, 0xFF00, 120}, {0x06, 0xFF78, 120}, {0x06, 0xFFF0, 16}, {0x16, 0x10000, 44}}));

    // Command, length 123, address, count, then the data and the checksum.
    const Bytes &first = channel.writes()[0];
    ASSERT_EQ(first.size(), 127u);
    EXPECT_THAT(Bytes(first.begin(), first.begin() + 7), ElementsAre(0x06, 0x00, 123, 0xFF, 0x00, 120, 0x40));
    // Skips the six bytes before the data and the checksum after it.
    EXPECT_EQ(Bytes(first.begin() + 6, first.end() - 1), Bytes(data.begin(), data.begin() + 120));
}

TEST_F(CspTest, ProgressIsReportedAfterEveryChunkButTheLast)
{
    Progress progress;
    protocol.setReadProgress(&progress);
    Bytes out(360);
    ASSERT_TRUE(protocol.readFrom(out.data(), 0, 360));
    // One and two chunks of three are 33.3 and 66.7 percent, so the value is rounded, not cut off.
    EXPECT_THAT(progress.seen, ElementsAre(33, 67));
}

TEST_F(CspTest, ReplyHeadLongerThanAFrameIsRefusedWithoutReadingItsBody)
{
    // With one attempt, the last reads in the channel's record belong to this single exchange.
    protocol.setRetries(1);
    struct Case {
        std::size_t dataLength;
        bool bodyRead;
    };
    // A reply with 508 data bytes would fill 512 bytes with its framing and is refused at the
    // head; 507 is the longest whose body is read.
    for (const Case c : {Case{508, false}, Case{507, true}}) {
        SCOPED_TRACE(c.dataLength);
        emulator.replyWith(cspFrame(0x0F, Bytes(c.dataLength, 0x11)));
        unsigned char out[4];
        EXPECT_FALSE(version(out)); // 507 bytes do not make a version reply either
        const auto &reads = channel.reads();
        ASSERT_GE(reads.size(), 2u);
        // Reads of the earlier case are still in the record, so the head is found from the end:
        // last if the body was skipped, last but one if it was read.
        const std::size_t head = reads.size() - (c.bodyRead ? 2 : 1);
        EXPECT_EQ(reads[head].asked, 3u);
        if (c.bodyRead) {
            EXPECT_EQ(reads.back().asked, c.dataLength + 1);
        }
        channel.pending(); // leave nothing behind for the next case
        unsigned char sink[600];
        channel.read(sink, sizeof sink, 0);
    }
}

TEST_F(CspTest, StaleBytesAreDrainedBeforeTheRequestGoesOut)
{
    emulator.sendUnsolicited(counting(700, 1)); // more than one drain read takes
    unsigned char out[4];
    ASSERT_TRUE(version(out));
    EXPECT_EQ(errors, 0u);
    ASSERT_GE(channel.reads().size(), 2u);
    EXPECT_EQ(channel.reads()[0].timeoutMs, 0u);
    // A full 512-byte read means more may be waiting, so the drain goes on; the 188 bytes left of
    // 700 are a short read and end it. The next read is the first that waits, for the reply
    // itself.
    EXPECT_EQ(channel.reads()[0].got, 512u);
    EXPECT_EQ(channel.reads()[1].timeoutMs, 0u);
    EXPECT_EQ(channel.reads()[1].got, 188u);
    EXPECT_EQ(channel.reads()[2].timeoutMs, protocol.timeout());
}

TEST_F(CspTest, EveryKindOfBadReplyCostsOneAttemptAndCountsOneError)
{
    const Fault faults[] = {Fault::Silence, Fault::WrongChecksum, Fault::WrongCommand, Fault::OverLongLength,
                            Fault::StrayBytes};
    for (Fault fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        struct Case {
            unsigned badReplies;
            bool result;
            std::uint32_t errors;
            std::size_t transactions;
        };
        // Bytes 200 to 319 fit one chunk, so transactions equal attempts. Two bad replies still
        // leave a third attempt to succeed; three use them all up.
        for (const Case c : {Case{1, true, 1, 2}, Case{2, true, 2, 3}, Case{3, false, 3, 3}}) {
            errors = 0;
            emulator.resetCounters();
            emulator.setFault(fault, c.badReplies);
            unsigned char out[120] = {};
            EXPECT_EQ(protocol.readFrom(out, 200, 120), c.result);
            EXPECT_EQ(errors, c.errors);
            EXPECT_EQ(emulator.counters().transactions, c.transactions);
            if (c.result) {
                EXPECT_THAT(out, ElementsAreArray(emulator.memory(200, 120)));
            }
            // Clears the fault and empties the channel, so that leftovers of one bad reply don't
            // reach the next case.
            emulator.setFault(Fault::None);
            channel.pending();
            unsigned char sink[1024];
            channel.read(sink, sizeof sink, 0);
        }
    }
}

TEST_F(CspTest, ReplyArrivingAfterTheNextRequestIsNeverTakenForItsReply)
{
    // Every reply leaves only once the next request has come in, so each attempt first sees the reply to
    // the attempt before it.
    emulator.setFault(Fault::Late);
    Bytes out(360);
    ASSERT_TRUE(protocol.readFrom(out.data(), 1000, 360));
    EXPECT_EQ(out, emulator.memory(1000, 360));
    // One error for each of the three chunks. The first request at 1000 gets nothing and its
    // repeat gets the first reply. The request at 1120 then meets the second reply for 1000, which
    // must be rejected although its command and length fit, and the repeat succeeds. The chunk at
    // 1240 goes the same way.
    EXPECT_EQ(errors, 3u);
}

TEST_F(CspTest, AnInstrumentThatHungUpFailsEveryTransactionAfterThreeAttempts)
{
    emulator.setFault(Fault::HangUp);
    unsigned char out[4];
    EXPECT_FALSE(version(out));
    // The second call makes its full three attempts too: a hang-up is not remembered between
    // transactions.
    EXPECT_FALSE(version(out));
    EXPECT_EQ(errors, 6u);
    EXPECT_EQ(channel.writes().size(), 6u);
}

TEST_F(CspTest, NullBuffersAreRefusedBeforeAnythingIsSent)
{
    const unsigned char data[1] = {0};
    EXPECT_FALSE(protocol.readFrom(nullptr, 0, 1));
    EXPECT_FALSE(protocol.writeTo(0, nullptr, 1));
    EXPECT_FALSE(protocol.write(nullptr, 1));
    unsigned char out[1];
    EXPECT_EQ(protocol.read(nullptr, 1, 0), 0u);
    EXPECT_EQ(protocol.read(out, 0, 0), 0u);
    // A null destination is refused even when no bytes are asked for.
    EXPECT_FALSE(protocol.readFrom(nullptr, 0, 0));
    (void)data;
    EXPECT_TRUE(channel.writes().empty());
    EXPECT_TRUE(channel.reads().empty());
}

TEST_F(CspTest, RawFramesCarryDataBothWays)
{
    const Bytes data = counting(508, 3);
    ASSERT_TRUE(protocol.write(data.data(), data.size()));
    EXPECT_EQ(emulator.lastRawFrame(), data);
    // 508 bytes are the most a raw frame carries: with the four of framing they make 512.
    EXPECT_EQ(channel.writes().back().size(), 512u);

    emulator.sendRaw({9, 8, 7});
    unsigned char out[3] = {};
    EXPECT_EQ(protocol.read(out, 3, 100), 3u);
    EXPECT_THAT(out, ElementsAre(9, 8, 7));
}

TEST_F(CspTest, RawFramesRefuseOversizeAndBadFrames)
{
    const Bytes big(509, 1);
    EXPECT_FALSE(protocol.write(big.data(), big.size()));
    unsigned char out[509];
    EXPECT_EQ(protocol.read(out, 509, 100), 0u);
    // Checked before the frames below, whose reads would add to the record.
    EXPECT_TRUE(channel.writes().empty());
    EXPECT_TRUE(channel.reads().empty());

    Bytes frame = cspFrame(0xF3, {1, 2});
    // Flips one bit of the checksum and leaves the rest of the frame correct.
    frame.back() ^= 1;
    emulator.sendUnsolicited(frame);
    EXPECT_EQ(protocol.read(out, 2, 100), 0u);
    // The checksum is right here, but the command is not that of a raw frame.
    emulator.sendUnsolicited(cspFrame(0x05, {1, 2}));
    EXPECT_EQ(protocol.read(out, 2, 100), 0u);
    emulator.sendUnsolicited(cspFrame(0xF3, {1}));
    EXPECT_EQ(protocol.read(out, 2, 100), 0u); // short
}

TEST_F(CspTest, LowByteFirstAddressesSwapEachHalf)
{
    protocol.setBigEndianAddress(false);
    // A single attempt makes one write per call, whatever the reply; the results are ignored
    // because only the outgoing bytes matter.
    protocol.setRetries(1);
    unsigned char out[2];
    protocol.readFrom(out, 0x12345, 2);
    protocol.readFrom(out, 0x1234, 2);
    ASSERT_EQ(channel.writes().size(), 2u);
    // The 32-bit address 0x12345 is halves 0x0001 and 0x2345. Each half goes low byte first, but
    // the high half still leads, so this is not the plain little-endian order 45 23 01 00.
    EXPECT_THAT(Bytes(channel.writes()[0].begin() + 3, channel.writes()[0].end() - 1),
                ElementsAre(0x01, 0x00, 0x45, 0x23, 2));
    EXPECT_THAT(Bytes(channel.writes()[1].begin() + 3, channel.writes()[1].end() - 1),
                ElementsAre(0x34, 0x12, 2));
}
