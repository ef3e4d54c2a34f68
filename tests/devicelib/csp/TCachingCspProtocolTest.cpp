// The memory-image cache over an emulated instrument, judged by the reads that went over the line.
#include "Common/SDK/DiveComputer/NemboSeries/TCachingCspProtocol.h"

#include "EmulatorChannel.h"
#include "NemboEmulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <utility>

using namespace NemboTest;
using Range = Varvik::Communication::TRange<unsigned int>;
using Ranges = std::vector<Range>;
using Bytes = std::vector<std::uint8_t>;

namespace
{

// Reads and writes through the cache and compares the data with the emulator's memory, and the
// traffic with what the cache should have needed. The emulator logs the requests that reach it;
// fetched() turns that log into address ranges and empties it, so a test calls it after a step to
// see that step alone. The cache's own list of valid ranges is checked alongside. Expected ranges
// follow from chunks of 120 bytes in an image of 0x8000.
Bytes image()
{
    Bytes b(0x8000);
    // The i / 256 term makes the 128 pages differ: without it bytes 0 and 256 would both be 0, and
    // a read from the wrong page would go unnoticed.
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return b;
}

// Declaration order matters: the channel is built on the emulator and the cache on the channel,
// and they are destroyed in reverse.
struct CacheTest : ::testing::Test {
    NemboEmulator emulator{14, image()};
    EmulatorChannel channel{emulator};
    Varvik::Communication::TCachingCspProtocol<unsigned char> cache{&channel};

    // The reads that went over the line since the last call, as inclusive address ranges.
    Ranges fetched()
    {
        Ranges out;
        for (const Request &r : emulator.requests()) {
            // A write in the log fails here, so tests that write reset the counters first.
            EXPECT_EQ(r.command, 0x05);
            out.push_back({r.address, r.address + r.count - 1});
        }
        emulator.resetCounters();
        return out;
    }

    // A failed ASSERT_TRUE leaves only this helper, and the calling test goes on.
    void expectRead(std::uint32_t address, std::uint32_t size)
    {
        Bytes out(size);
        ASSERT_TRUE(cache.readFrom(out.data(), address, size));
        EXPECT_EQ(out, emulator.memory(address, size));
    }
};

} // namespace

TEST_F(CacheTest, ReadsFetchWholeAlignedChunksOnlyForWhatIsNotValid)
{
    expectRead(35, 4);
    EXPECT_EQ(fetched(), (Ranges{{0, 119}}));
    EXPECT_EQ(cache.validRanges().ranges(), (Ranges{{0, 119}}));

    // Bytes 350 to 389 straddle the chunks at 240 and 360, which are fetched separately but end up
    // as one valid range.
    expectRead(350, 40);
    EXPECT_EQ(fetched(), (Ranges{{240, 359}, {360, 479}}));
    EXPECT_EQ(cache.validRanges().ranges(), (Ranges{{0, 119}, {240, 479}}));

    // Bytes 100 to 119 are already valid, so only 120 to 130 are missing; their chunk closes the
    // gap between the two ranges.
    expectRead(100, 31);
    EXPECT_EQ(fetched(), (Ranges{{120, 239}}));
    EXPECT_EQ(cache.validRanges().ranges(), (Ranges{{0, 479}}));

    expectRead(0, 480);
    EXPECT_TRUE(fetched().empty());
}

TEST_F(CacheTest, TheLastChunkIsPulledBackToEndAtTheImagesEnd)
{
    // A chunk at 32760 would run past the end, so it starts at 32768 - 120 = 32648 and fetches 112
    // bytes a second time.
    expectRead(32700, 68);
    EXPECT_EQ(fetched(), (Ranges{{32640, 32759}, {32648, 32767}}));
}

TEST_F(CacheTest, ReadsAreCutAtTheImagesEndAndRefusedBeyondIt)
{
    Bytes out(40, 0xEE);
    ASSERT_TRUE(cache.readFrom(out.data(), 32760, 40));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), emulator.memory(32760, 8));
    EXPECT_EQ(Bytes(out.begin() + 8, out.end()), Bytes(32, 0xEE));
    // Discards the log of the successful read, so the zero below covers just the refused calls.
    fetched();

    EXPECT_FALSE(cache.readFrom(out.data(), 0x8000, 1));
    EXPECT_FALSE(cache.writeTo(0x8000, out.data(), 1));
    EXPECT_FALSE(cache.readFrom(nullptr, 0, 1));
    EXPECT_EQ(emulator.counters().transactions, 0u);
}

TEST_F(CacheTest, WrittenBytesAreValidAtOnceAndReadBackWithoutTraffic)
{
    Bytes text(40, 'x');
    ASSERT_TRUE(cache.writeTo(350, text.data(), 40));
    EXPECT_EQ(emulator.memory(350, 40), text);
    // A write marks exactly its own bytes valid, 350 to 389, without rounding to chunks.
    EXPECT_EQ(cache.validRanges().ranges(), (Ranges{{350, 389}}));
    emulator.resetCounters();

    Bytes out(40);
    ASSERT_TRUE(cache.readFrom(out.data(), 350, 40));
    EXPECT_EQ(out, text);
    EXPECT_EQ(emulator.counters().transactions, 0u);
}

TEST_F(CacheTest, AFailedChunkLeavesTheDestinationAloneAndEarlierChunksValid)
{
    emulator.setFault(Fault::Silence, 3, 1); // the second chunk gets no answer to any attempt
    Bytes out(200, 0xEE);
    EXPECT_FALSE(cache.readFrom(out.data(), 0, 200));
    // Data reaches the caller only when the whole range is valid, so even the 120 bytes that did
    // arrive are not handed over.
    EXPECT_EQ(out, Bytes(200, 0xEE));
    EXPECT_EQ(cache.validRanges().ranges(), (Ranges{{0, 119}}));

    emulator.resetCounters();
    expectRead(0, 200);
    EXPECT_EQ(fetched(), (Ranges{{120, 239}}));
}

TEST_F(CacheTest, InvalidateSendsTheNextReadToTheInstrumentAgain)
{
    expectRead(390, 7);
    fetched();
    // Changes the instrument's memory behind the cache's back, which the cache cannot notice by
    // itself.
    emulator.poke(390, {1, 2, 3});
    Bytes old(3);
    ASSERT_TRUE(cache.readFrom(old.data(), 390, 3)); // served from the image: the old bytes
    EXPECT_NE(old, (Bytes{1, 2, 3}));
    EXPECT_TRUE(fetched().empty());

    cache.invalidate();
    expectRead(390, 3);
    EXPECT_EQ(fetched(), (Ranges{{360, 479}}));
}
