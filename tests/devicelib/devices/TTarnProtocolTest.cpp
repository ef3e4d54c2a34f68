// The older family's protocol over an in-memory channel: the 27-byte block image, writes in command
// mode, retries with stale input thrown away, and the profile stream with each way it can fail.
#include "Common/SDK/DiveComputer/TarnDevice/TTarnProtocol.h"

#include "TarnEmulator.h"
#include "TarnEmulatorChannel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

using namespace Varvik::Communication;
using namespace Varvik::Communication::TarnProtocol;
using TarnTest::Bytes;
using TarnTest::TarnEmulator;
using TarnTest::TarnEmulatorChannel;
using TarnTest::TarnFault;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{

using Range = TRange<unsigned int>;

// Each test drives the protocol object and then looks at both ends: the frames the channel
// recorded, and the memory, commands and counters of the emulator. No port or real instrument is
// involved.
class TarnProtocol : public ::testing::Test
{
protected:
    TarnProtocol()
    {
        Bytes memory(TarnEmulator::MEMORY);
        // Since 7 and 256 have no common factor, the pattern repeats only after 256 bytes, so data
        // taken from a nearby wrong address shows up. Address 0 holds 3, address 27 holds 192 and
        // address 54 holds 125.
        for (std::size_t i = 0; i < memory.size(); ++i)
            memory[i] = static_cast<std::uint8_t>(i * 7 + 3);
        m_emulator.poke(0, memory);
    }

    // Looks straight into the emulator, past the channel, so checking a result adds no frames and
    // leaves the read counter alone.
    Bytes memoryAt(std::uint16_t address, std::size_t count) { return m_emulator.memory(address, count); }

    // The order of these three members matters: the channel refers to the emulator and the
    // protocol points to the channel, so each must be built after the one it uses and destroyed
    // before it.
    TarnEmulator m_emulator{1};
    TarnEmulatorChannel m_channel{m_emulator};
    TTarnProtocol<unsigned char> m_protocol{&m_channel};
};

TEST_F(TarnProtocol, ReadRequestIsAddressedBigEndianAndSealedWithXor)
{
    unsigned char byte = 0;
    ASSERT_TRUE(m_protocol.readFrom(&byte, 300, 1));
    // 300 lies in the block that starts at 297 = 11 * 27.
    ASSERT_EQ(m_channel.writes().size(), 1u);
    // 297 is 0x0129, sent as 0x01 and then 0x29. One byte was asked for, yet the length is 27
    // because whole blocks are fetched. The last byte is the XOR of the four before it, here 0x36.
    EXPECT_THAT(m_channel.writes()[0], ElementsAre(0x05, 0x01, 0x29, 27, 0x05 ^ 0x01 ^ 0x29 ^ 27));
    EXPECT_EQ(byte, memoryAt(300, 1)[0]);
}

struct ImageCase {
    const char *name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reads; // address, length
    // Number of block requests that all reads of the case may cost together, not per read.
    std::size_t frames;
    // Both ends are inclusive, so one block starting at 27 is {27, 53}.
    std::vector<Range> valid;
};

// GoogleTest finds this overload by the argument's type and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const ImageCase &c, std::ostream *os)
{
    *os << c.name;
}

// The parameter interface is added on its own because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class BlockImage : public TarnProtocol, public ::testing::WithParamInterface<ImageCase>
{
};

TEST_P(BlockImage, FetchesOnlyTheMissingWholeBlocks)
{
    for (auto [address, length] : GetParam().reads) {
        // The filler 0xEE marks bytes that readFrom did not touch, which the check on the tail of
        // the buffer relies on.
        std::vector<unsigned char> out(length, 0xEE);
        ASSERT_TRUE(m_protocol.readFrom(out.data(), address, length));
        // A read past the end succeeds but copies only what exists: 6 bytes from 8190 give 8192 -
        // 8190 = 2, and the other four keep their filler.
        const std::size_t copied = std::min<std::size_t>(length, TarnEmulator::MEMORY - address);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + copied), memoryAt(address, copied));
        EXPECT_TRUE(std::all_of(out.begin() + copied, out.end(), [](unsigned char c) { return c == 0xEE; }));
    }
    EXPECT_EQ(m_emulator.counters().memoryReads, GetParam().frames);
    EXPECT_EQ(m_protocol.validRanges().ranges(), GetParam().valid);
}

// In the first case bytes 81 to 91 load the block 81 to 107, which already holds 92 to 95, so one
// frame serves both reads. At the end of memory the regular block would be 8181 to 8207; it is
// moved back to start at 8192 - 27 = 8165 and stays a full block. Neighbouring valid blocks are
// joined into one range, as in {0, 80}. The names become part of the test names, so they must be
// unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Reads, BlockImage,
    ::testing::Values(
        ImageCase{"SystemDataThenFreeHistoryInTheSameBlock", {{81, 11}, {92, 4}}, 1, {{81, 107}}},
        ImageCase{"PersonalTextSpansTwoBlocks", {{44, 30}}, 2, {{27, 80}}},
        ImageCase{"SecondReadOfTheSameBytesSendsNothing", {{36, 6}, {36, 6}, {30, 6}}, 1, {{27, 53}}},
        ImageCase{"EndOfMemoryIsClampedAndTheBlockPulledBack", {{8190, 6}}, 1, {{8165, 8191}}},
        ImageCase{"GapBetweenValidBlocksIsFetchedAsOneRange", {{0, 1}, {60, 1}, {20, 40}}, 4, {{0, 80}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TarnProtocol, RefusesAddressesOutsideTheMemoryAndNullBuffersWithoutSending)
{
    unsigned char byte = 0;
    // The memory has 8192 bytes, so 8191 is the last good address and 8192 the first bad one.
    EXPECT_FALSE(m_protocol.readFrom(&byte, 8192, 1));
    EXPECT_FALSE(m_protocol.readFrom(nullptr, 0, 1));
    EXPECT_FALSE(m_protocol.writeTo(8192, &byte, 1));
    EXPECT_FALSE(m_protocol.writeTo(0, nullptr, 1));
    EXPECT_FALSE(m_protocol.writeTo(0, &byte, 0));
    // Arguments are checked before anything else: even the refused writes did not send the command
    // that enters command mode.
    EXPECT_TRUE(m_channel.writes().empty());
}

TEST_F(TarnProtocol, ChecksumErrorsAreRetriedUpToFiveAttempts)
{
    // Four spoiled replies leave the fifth and last attempt to succeed, hence 5 transactions. With
    // five spoiled below, the read gives up after 5 more, which makes 10.
    m_emulator.setFault(TarnFault::WrongChecksum, 4);
    unsigned char byte = 0;
    EXPECT_TRUE(m_protocol.readFrom(&byte, 0, 1));
    EXPECT_EQ(m_emulator.counters().transactions, 5u);
    EXPECT_EQ(byte, memoryAt(0, 1)[0]);

    m_emulator.setFault(TarnFault::WrongChecksum, 5);
    EXPECT_FALSE(m_protocol.readFrom(&byte, 100, 1));
    EXPECT_EQ(m_emulator.counters().transactions, 10u);
    // Address 100 lies in the block from 81 to 107. A failed block must not be marked valid, or a
    // later read would return its contents without asking the instrument.
    EXPECT_TRUE(m_protocol.validRanges().ranges() == std::vector<Range>({{0, 26}}));
}

TEST_F(TarnProtocol, StaleBytesBeforeARequestAreNotTakenForItsReply)
{
    // A stray byte behind one reply and bytes of a reply that came too late before the next request.
    m_emulator.setFault(TarnFault::StrayAfter, 1);
    unsigned char first = 0, second = 0, third = 0;
    ASSERT_TRUE(m_protocol.readFrom(&first, 0, 1));
    ASSERT_TRUE(m_protocol.readFrom(&second, 27, 1));
    // These four bytes look like the start of a reply for address 0x36 = 54, the very block
    // requested next. If they were kept, they would be joined to the real reply and shift it.
    m_channel.inject({0x05, 0x00, 0x36, 27});
    ASSERT_TRUE(m_protocol.readFrom(&third, 54, 1));
    // Three transactions for three reads: the stale bytes were dropped up front and did not cost a
    // retry.
    EXPECT_EQ(m_emulator.counters().transactions, 3u);
    EXPECT_EQ(Bytes({first, second, third}),
              Bytes({memoryAt(0, 1)[0], memoryAt(27, 1)[0], memoryAt(54, 1)[0]}));
}

// Every reply comes only with the next request, so each first attempt meets the reply that the last
// attempt of the exchange before gave up on: another block, or another command. None of them is taken.
TEST_F(TarnProtocol, ReplyThatBelongsToAnEarlierRequestIsNeverTakenForThisOnesReply)
{
    // For block 0 the first attempt hears nothing and the second gets the answer to the first,
    // which fits because the request is the same. The answer to that second attempt then turns up
    // at the first request for block 27, where it would be the wrong data.
    m_emulator.setFault(TarnFault::Late);
    Bytes got(27 * 3);
    for (std::uint32_t block = 0; block < 3; ++block)
        ASSERT_TRUE(m_protocol.readFrom(got.data() + 27 * block, 27 * block, 27)) << "block " << block;
    EXPECT_EQ(got, memoryAt(0, 27 * 3));

    const unsigned char text[] = {'x', 'y'};
    ASSERT_TRUE(m_protocol.writeTo(200, text, sizeof text)); // command mode meets a read's reply
    EXPECT_EQ(memoryAt(200, 2), Bytes(text, text + 2));
    unsigned char byte = 0;
    ASSERT_TRUE(m_protocol.readFrom(&byte, 300, 1)); // and the read a write's
    EXPECT_EQ(byte, memoryAt(300, 1)[0]);
}

// The bytes after a reply's command are the instrument's own: an instrument that fills them with
// anything is read and written as well as one that echoes the request there, on a clean line and when
// every reply comes one request late.
struct OpenBytesCase {
    const char *name;
    TarnFault fault;
};

void PrintTo(const OpenBytesCase &c, std::ostream *os)
{
    *os << c.name;
}

class OpenBytes : public TarnProtocol, public ::testing::WithParamInterface<OpenBytesCase>
{
};

TEST_P(OpenBytes, RandomValuesInTheOpenBytesChangeNothingThatIsRead)
{
    // The steps are those of the late-reply test, but a reply can no longer be matched to its
    // request by an address echoed in it. Each block must still land in its own place.
    m_emulator.setRandomOpenBytes(true);
    m_emulator.setFault(GetParam().fault);
    Bytes got(27 * 3);
    for (std::uint32_t block = 0; block < 3; ++block)
        ASSERT_TRUE(m_protocol.readFrom(got.data() + 27 * block, 27 * block, 27)) << "block " << block;
    EXPECT_EQ(got, memoryAt(0, 27 * 3));
    const unsigned char text[] = {'x', 'y'};
    ASSERT_TRUE(m_protocol.writeTo(200, text, sizeof text));
    EXPECT_EQ(memoryAt(200, 2), Bytes(text, text + 2));
    unsigned char byte = 0;
    ASSERT_TRUE(m_protocol.readFrom(&byte, 300, 1));
    EXPECT_EQ(byte, memoryAt(300, 1)[0]);
}

INSTANTIATE_TEST_SUITE_P(Replies, OpenBytes,
                         ::testing::Values(OpenBytesCase{"CleanLine", TarnFault::None},
                                           OpenBytesCase{"EveryReplyOneRequestLate", TarnFault::Late}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TarnProtocol, WritesEnterCommandModeOnceAndGoInPiecesOfAtMost27Bytes)
{
    Bytes text(30);
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<std::uint8_t>('a' + i % 26);
    ASSERT_TRUE(m_protocol.writeTo(44, text.data(), 30));
    // A second, separate write shows that command mode stays on between calls: 0x07 appears once,
    // followed by two 0x06 for the 27 + 3 bytes and one for these 2.
    ASSERT_TRUE(m_protocol.writeTo(10, text.data(), 2));
    EXPECT_THAT(m_emulator.commands(), ElementsAre(0x07, 0x06, 0x06, 0x06));
    EXPECT_THAT(m_channel.writes()[0], ElementsAre(0x07, GUARD_BYTE, 0x07 ^ GUARD_BYTE));
    // Each write frame carries 5 bytes besides its data, so the pieces of 27 and 3 go out as 32
    // and 8 bytes.
    EXPECT_EQ(m_channel.writes()[1].size(), 27u + 5);
    EXPECT_EQ(m_channel.writes()[2].size(), 3u + 5);
    EXPECT_EQ(memoryAt(44, 30), text);

    // What was written is in the image: reading it back costs nothing.
    std::vector<unsigned char> back(30);
    // The written bytes 44 to 73 count as valid by themselves, although neither of the two blocks
    // they touch was ever read whole.
    ASSERT_TRUE(m_protocol.readFrom(back.data(), 44, 30));
    EXPECT_EQ(Bytes(back.begin(), back.end()), text);
    EXPECT_EQ(m_emulator.counters().memoryReads, 0u);
}

TEST_F(TarnProtocol, CommandModeIsLeftWhenAnExchangeFailsAndEnteredAgainBeforeTheNextWrite)
{
    const unsigned char value = 0x42;
    ASSERT_TRUE(m_protocol.writeTo(10, &value, 1));
    EXPECT_TRUE(m_protocol.commandMode());
    // Silence for exactly five exchanges uses up all attempts of the next write, so the instrument
    // answers again when the third write starts.
    m_emulator.setFault(TarnFault::Silence, 5);
    EXPECT_FALSE(m_protocol.writeTo(11, &value, 1));
    EXPECT_FALSE(m_protocol.commandMode());
    ASSERT_TRUE(m_protocol.writeTo(12, &value, 1));
    // Read in order: 0x07 and 0x06 for the first write, five unanswered 0x06 for the second, then
    // 0x07 and 0x06 for the third. The emulator records a command even when it stays silent.
    EXPECT_THAT(m_emulator.commands(), ElementsAre(0x07, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x07, 0x06));
    EXPECT_EQ(memoryAt(10, 3), Bytes({0x42, memoryAt(11, 1)[0], 0x42}));
}

TEST_F(TarnProtocol, WriteWithoutCommandModeFailsAndLeavesTheMemoryAlone)
{
    m_emulator.setFault(TarnFault::Silence, 5);
    const unsigned char value = 0x42;
    const Bytes before = memoryAt(10, 1);
    EXPECT_FALSE(m_protocol.writeTo(10, &value, 1));
    // Entering command mode gets the same five attempts as other exchanges. No 0x06 follows, so
    // the data was never sent.
    EXPECT_THAT(m_emulator.commands(), ElementsAre(0x07, 0x07, 0x07, 0x07, 0x07));
    EXPECT_EQ(memoryAt(10, 1), before);
}

TEST_F(TarnProtocol, SleepEntersCommandModeFirstAndReportsItsResult)
{
    EXPECT_TRUE(m_protocol.sleep());
    EXPECT_THAT(m_emulator.commands(), ElementsAre(0x07, 0x0B));
    EXPECT_TRUE(m_emulator.asleep());
    // An instrument that sleeps answers nothing more.
    EXPECT_FALSE(m_protocol.sleep());
}

TEST_F(TarnProtocol, ProfilesComeOneByOneUntilAnEmptyFirstBlock)
{
    // 64 is two full blocks of 32, so the last data block is not short and cannot by itself mark
    // the end of the profile. The 20-byte profile ends within its first block.
    Bytes shortProfile(20), blockMultiple(64);
    for (std::size_t i = 0; i < blockMultiple.size(); ++i)
        blockMultiple[i] = static_cast<std::uint8_t>(i);
    for (std::size_t i = 0; i < shortProfile.size(); ++i)
        shortProfile[i] = static_cast<std::uint8_t>(200 + i);
    m_emulator.setProfiles({shortProfile, blockMultiple});

    std::vector<unsigned char> buffer(PROFILE_BUFFER);
    // Starts at a value that is not expected back, so the check below proves that success sets the
    // reason too.
    int reason = -5;
    ASSERT_EQ(m_protocol.readProfile(true, buffer.data(), buffer.size(), reason), 20u);
    EXPECT_EQ(reason, ReasonNone);
    // The buffer receives the profile back to front: the emulator's last byte, 219, comes first
    // and its first byte, 200, comes last.
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 20), Bytes(shortProfile.rbegin(), shortProfile.rend()));
    ASSERT_EQ(m_protocol.readProfile(false, buffer.data(), buffer.size(), reason), 64u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 64),
              Bytes(blockMultiple.rbegin(), blockMultiple.rend()));
    // A length of 0 has two meanings. With ReasonNone it is the normal end of the profiles; with
    // another reason the read failed, so callers must look at both.
    EXPECT_EQ(m_protocol.readProfile(false, buffer.data(), buffer.size(), reason), 0u);
    EXPECT_EQ(reason, ReasonNone);
    // The first request starts over.
    EXPECT_EQ(m_protocol.readProfile(true, buffer.data(), buffer.size(), reason), 20u);
    // The first argument of readProfile picks the command: true sends 0x08, which starts again at
    // the first profile, and false sends 0x09 for the next one.
    EXPECT_THAT(m_channel.writes()[0], ElementsAre(0x08, GUARD_BYTE, 0x08 ^ GUARD_BYTE));
    EXPECT_THAT(m_channel.writes()[1], ElementsAre(0x09, GUARD_BYTE, 0x09 ^ GUARD_BYTE));
}

// Answers the first write with a fixed byte stream and records the time-outs asked for.
class ScriptChannel : public IChannel
{
public:
    ScriptChannel(Bytes script, bool writes = true) : m_script(std::move(script)), m_writes(writes) {}

    bool write(const unsigned char *, std::size_t) override
    {
        // The script becomes readable only once a request is written. If it were there from the
        // start, the check for stale bytes before the request would throw it away. Clearing it
        // makes later writes add nothing.
        m_pending.insert(m_pending.end(), m_script.begin(), m_script.end());
        m_script.clear();
        return m_writes;
    }
    std::size_t read(unsigned char *destination, std::size_t count, unsigned timeoutMs) override
    {
        timeouts.push_back(timeoutMs);
        // A read that cannot be filled returns what is there at once, possibly 0, which stands for
        // a time-out without any real waiting.
        const std::size_t n = std::min(count, m_pending.size());
        std::copy_n(m_pending.begin(), n, destination);
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
    bool isReady(const unsigned char *, std::size_t) override { return true; }

    std::vector<unsigned> timeouts;

private:
    Bytes m_script;
    std::deque<std::uint8_t> m_pending;
    bool m_writes;
};

// Builds a reply block of command, data length, data and XOR checksum. For 0x08 with data 1 and 2
// that is 08 02 01 02 09; a checksumDelta of 1 turns the last byte into 0A, which no longer
// matches. The length is a single byte, so data must stay below 256 bytes.
Bytes block(std::uint8_t command, Bytes data, int checksumDelta = 0)
{
    Bytes out = {command, static_cast<std::uint8_t>(data.size())};
    out.insert(out.end(), data.begin(), data.end());
    std::uint8_t sum = 0;
    for (std::uint8_t b : out)
        sum ^= b;
    out.push_back(static_cast<std::uint8_t>(sum + checksumDelta));
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

struct StreamCase {
    const char *name;
    Bytes stream;
    int reason;
    // This is only the size told to readProfile. The real buffer always has PROFILE_BUFFER bytes,
    // so a smaller value tests the limit without risking the memory behind it.
    std::size_t capacity = PROFILE_BUFFER;
    bool writes = true;
};

void PrintTo(const StreamCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProfileStream : public ::testing::TestWithParam<StreamCase>
{
};

TEST_P(ProfileStream, FailsWithItsReason)
{
    ScriptChannel channel(GetParam().stream, GetParam().writes);
    TTarnProtocol<unsigned char> protocol(&channel);
    std::vector<unsigned char> buffer(PROFILE_BUFFER);
    int reason = 0;
    // Each failure returns 0, even after good data: a single full block that arrives intact still
    // gives no bytes if nothing follows it.
    EXPECT_EQ(protocol.readProfile(true, buffer.data(), GetParam().capacity, reason), 0u);
    EXPECT_EQ(reason, GetParam().reason);
}

// 32 data bytes is the largest block allowed, and a block of this size means that another one must
// follow.
const Bytes full(32, 0x11);

// RequestNotSent and NoAnswer have the same empty stream and differ only in what write() returns.
// WrongEcho answers with 0x09 where the first request sent 0x08. LengthAbove32 supplies 34 more
// bytes, enough for 33 data bytes and a checksum, so it is not rejected for being short.
// BlockIncomplete announces 4 data bytes and delivers 2. LongerThanTheBuffer fits its first 32
// bytes into 40, but 64 no longer fit.
INSTANTIATE_TEST_SUITE_P(
    Reasons, ProfileStream,
    ::testing::Values(
        StreamCase{"RequestNotSent", {}, ReasonNotSent, PROFILE_BUFFER, false},
        StreamCase{"WrongEcho", block(0x09, {1, 2}), ReasonWrongEcho},
        StreamCase{"LengthByteMissing", {0x08}, ReasonNoLength},
        StreamCase{"LengthAbove32", concat({{0x08, 33}, Bytes(34, 0)}), ReasonBadLength},
        StreamCase{"MoreThanTheBlockHolds", concat({block(0x08, {1, 2}), {0x08}}), ReasonBadLength},
        StreamCase{"BlockIncomplete", {0x08, 4, 1, 2}, ReasonIncomplete},
        StreamCase{"ChecksumWrong", block(0x08, {1, 2}, 1), ReasonChecksum},
        StreamCase{"NoAnswer", {}, ReasonNoAnswer},
        StreamCase{"StoppedAfterAWholeBlock", block(0x08, full), ReasonStoppedEarly},
        StreamCase{"LongerThanTheBuffer", concat({block(0x08, full), block(0x08, full), block(0x08, {1})}),
                   ReasonTooLong, 40}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProfileStreamTiming, FirstBlockWaitsLongerThanTheBlocksAfterIt)
{
    // The lengths 32 and 1 make the shortest stream that needs a further block, and they add up to
    // the 33 bytes expected.
    ScriptChannel channel(concat({block(0x08, full), block(0x08, {7})}));
    TTarnProtocol<unsigned char> protocol(&channel);
    std::vector<unsigned char> buffer(PROFILE_BUFFER);
    int reason = 0;
    EXPECT_EQ(protocol.readProfile(true, buffer.data(), buffer.size(), reason), 33u);
    // After the stale-byte check: 2000 ms for the first block, 750 ms for each further one.
    EXPECT_THAT(channel.timeouts, ElementsAre(1u, 2000u, 750u));
}

} // namespace
