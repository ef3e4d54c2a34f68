// The CSP protocol over the older family's RTS-switched cable (Tarn2Port), which gives no echo and
// whose every drain read waits 500 ms: one version request and one small read only.
#include "CableFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace CableFixture;
using namespace NemboTest;
using ::testing::ElementsAre;
using Varvik::Communication::CspProtocol::GET_DEVICEVERSION;

namespace
{
constexpr int kRtsPort = 232;
} // namespace

TEST(RtsSwitchedCable, VersionAndAReadGoOverTheCableWithoutEcho)
{
    CableLink cable(16, divesFor(16, 1), kRtsPort, false);
    unsigned char version[4] = {};
    ASSERT_TRUE(cable.protocol.command(GET_DEVICEVERSION, nullptr, 0, 0, version, 4));
    EXPECT_EQ(version[0], 16);
    std::uint8_t serial[4] = {};
    ASSERT_TRUE(cable.protocol.readFrom(serial, SERNO_ADDR, 4));
    EXPECT_THAT(serial, ElementsAre(4, 3, 2, 1));

    EXPECT_EQ(cable.errors, 0u);
    EXPECT_EQ(cable.emulator.counters().echoBytes, 0u);
    EXPECT_EQ(cable.emulator.counters().transactions, 2u);
    // RTS went up and down around each of the two requests.
    EXPECT_GE(cable.instrument.link().lines().changes(ptylink::LineRecorder::Line::Rts).size(), 4u);
}
