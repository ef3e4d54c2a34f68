// The log walk with the read hook answered from the memory-image cache over an emulated instrument: the
// byte-by-byte reads of the walk cost one transaction per chunk of log touched.
#include "Common/SDK/DiveComputer/NemboSeries/TCachingCspProtocol.h"
#include "Common/SDK/DiveComputer/NemboSeries/diveLogReader.h"
#include "Common/SDK/DiveComputer/NemboSeries/persMemory.h"
#include "Common/SDK/DiveComputer/NemboSeries/persRingLogger.h"

#include "EmulatorChannel.h"
#include "NemboEmulator.h"
#include "NemboRingBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace Varvik::NemboSeries;
using namespace NemboTest;

namespace
{

Varvik::Communication::TCachingCspProtocol<unsigned char> *g_cache = nullptr;

bool cacheRead(std::uint16_t address, std::uint8_t *destination, std::uint8_t count)
{
    return g_cache->readFrom(destination, address, count);
}

// An instrument with the builder's image, its memory read through the cache by the log modules.
struct CachedWalk : ::testing::Test {
    NemboRingBuilder builder{14};
    std::unique_ptr<NemboEmulator> emulator;
    std::unique_ptr<EmulatorChannel> channel;
    std::unique_ptr<Varvik::Communication::TCachingCspProtocol<unsigned char>> cache;

    void connect()
    {
        emulator = std::make_unique<NemboEmulator>(14, builder.image());
        channel = std::make_unique<EmulatorChannel>(*emulator);
        cache = std::make_unique<Varvik::Communication::TCachingCspProtocol<unsigned char>>(channel.get());
        g_cache = cache.get();
        persSetReadHook(cacheRead);
        diveLogSetModel(DIVELOG_MAGIC, 0);
        ASSERT_TRUE(persRingStartup());
    }
    void TearDown() override { persSetReadHook(nullptr); }
};

} // namespace

TEST_F(CachedWalk, HeaderWalkReadsEachChunkOfTheLogOnce)
{
    for (std::uint8_t n = 1; n <= 20; ++n) {
        builder.beginEntry();
        builder.headerBlock({n});
        builder.sampleBlock(1, std::vector<Sample>(30, Sample{n, 1, 2}));
        builder.endEntry();
    }
    connect();
    ASSERT_EQ(diveLogCount(), 20);
    for (std::uint16_t i = 0; i < 20; ++i) {
        std::uint8_t header[60];
        ASSERT_TRUE(diveLogOpenProfile(i));
        ASSERT_TRUE(diveLogReadData(0, header, sizeof header));
        EXPECT_EQ(header[5], i + 1);
    }
    // At most one transaction per chunk from the header's chunk to the log's end, none of them twice.
    const std::vector<Request> requests = emulator->requests();
    std::set<std::uint32_t> addresses;
    for (const Request &r : requests)
        addresses.insert(r.address);
    EXPECT_EQ(addresses.size(), requests.size());
    EXPECT_LE(requests.size(), (builder.header().head - 1u) / 120 - 400u / 120 + 1);
}

TEST_F(CachedWalk, ACommunicationFailureInTheWalkIsReportedAsSuch)
{
    builder.beginEntry();
    builder.headerBlock();
    builder.sampleBlock(0, std::vector<Sample>(100, Sample{}));
    builder.endEntry();
    connect();
    ASSERT_TRUE(diveLogOpenProfile(0));
    emulator->setFault(Fault::HangUp);
    while (diveLogStep()) {
    }
    EXPECT_EQ(persLastError(), PersError::CommFailure);
}
