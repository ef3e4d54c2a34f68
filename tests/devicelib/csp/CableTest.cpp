// The CSP protocol and the log walk over a real serial port on the plain single-wire cable, which echoes
// every byte; the emulated instrument sits behind a pseudo-terminal.
#include "Common/SDK/DiveComputer/NemboSeries/diveLogReader.h"
#include "Common/SDK/DiveComputer/NemboSeries/persMemory.h"
#include "Common/SDK/DiveComputer/NemboSeries/persRingLogger.h"

#include "CableFixture.h"
#include "Common/SDK/DiveComputer/ErrorLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace NemboTest;
using namespace Varvik::NemboSeries;
using Varvik::Communication::CspProtocol::GET_DEVICEVERSION;
using namespace CableFixture;
using ::testing::ElementsAre;

namespace
{
constexpr int kPlainPort = 231;
// No test attaches an instrument to this port, so a channel made for it has nothing to open.
constexpr int kNothingThere = 239;
} // namespace

TEST(PlainCable, VersionAndLogWalkGoOverTheEchoingWire)
{
    CableLink cable(14, divesFor(14, 3), kPlainPort, true);
    unsigned char version[4] = {};
    ASSERT_TRUE(cable.protocol.command(GET_DEVICEVERSION, nullptr, 0, 0, version, 4));
    EXPECT_THAT(version, ElementsAre(14, 1, 2, 3));

    {
        // The inner scope removes the read hook before the counters are taken.
        ProtocolReads reads(cable.protocol);
        diveLogSetModel(DIVELOG_MAGIC, 0);
        ASSERT_TRUE(persRingStartup());
        ASSERT_EQ(diveLogCount(), 3);
        for (std::uint16_t i = 0; i < 3; ++i) {
            std::uint8_t number = 0;
            ASSERT_TRUE(diveLogOpenProfile(i));
            // Offset 5 is the first byte given to headerBlock, after the block id and the four
            // magic bytes. divesFor stores the dive number there, counted from one, while the
            // index counts from zero.
            ASSERT_TRUE(diveLogReadData(5, &number, 1));
            EXPECT_EQ(number, i + 1);
        }
    }

    // One read per 120-byte chunk of the image, each chunk once, every request byte echoed.
    std::size_t chunks = 0;
    // Both ends of a range are inclusive, hence the added one: addresses 360 to 599 are 240 bytes,
    // or two chunks.
    for (const auto &range : cable.protocol.validRanges().ranges())
        chunks += (range.last - range.first + 1) / 120;
    const Counters counters = cable.emulator.counters();
    EXPECT_EQ(cable.errors, 0u);
    // The extra transaction is the version command. Its reply takes 8 bytes on the wire for 4 of
    // data, and a chunk's reply takes 127 for 120, so two chunks would give 8 + 254 = 262 reply
    // bytes.
    EXPECT_EQ(counters.transactions, 1 + chunks);
    EXPECT_EQ(counters.replyBytes, 8 + chunks * 127);
    EXPECT_EQ(counters.echoBytes, counters.requestBytes);
}

TEST(PlainCable, LateRepliesAreNotTakenForTheNextRequestsReplies)
{
    CableLink cable(14, divesFor(14, 4), kPlainPort, true);
    cable.protocol.setTimeout(200);
    cable.emulator.setFault(Fault::Late);
    std::vector<std::uint8_t> out(240);
    // Address 360 is a multiple of 120, so these 240 bytes are exactly two chunks. If the late
    // reply to one request were taken for the next, the bytes would differ from the emulator's
    // memory. The two errors counted do not make the read fail.
    ASSERT_TRUE(cable.protocol.readFrom(out.data(), 360, 240));
    EXPECT_EQ(out, cable.emulator.memory(360, 240));
    EXPECT_EQ(cable.errors, 2u);
}

TEST(PlainCable, AnInstrumentThatGoesAwayIsACommunicationFailure)
{
    CableLink cable(14, divesFor(14, 1), kPlainPort, true);
    cable.protocol.setTimeout(200);
    cable.emulator.setFault(Fault::HangUp);
    ProtocolReads reads(cable.protocol);
    EXPECT_FALSE(persRingStartup());
    EXPECT_EQ(persLastError(), PersError::CommFailure);
    // One failed read adds three errors, as the single failed command in the next test does.
    EXPECT_EQ(cable.errors, 3u);
}

TEST(PlainCable, APortThatDoesNotOpenFailsEveryTransaction)
{
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("csp-cable-" + std::to_string(::getpid()) + ".log");
    // The log file is set before the channel is made, so that a failure to open the port is
    // recorded in it. The process id in the name keeps test runs at the same time apart.
    Varvik::setErrorLogFile(log.c_str());
    // A channel object is returned even though its port does not open; the failure shows in the
    // error log and in each command sent through it.
    const auto channel = Varvik::makeChannel(kNothingThere, true);
    Protocol protocol(channel.get());
    std::uint32_t errors = 0;
    protocol.setErrorCounter(&errors);
    protocol.setTimeout(50);
    unsigned char version[4];
    EXPECT_FALSE(protocol.command(GET_DEVICEVERSION, nullptr, 0, 0, version, 4));
    EXPECT_EQ(errors, 3u);

    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("VERIFY(m_port.open(portNum)) failed"), std::string::npos) << text;
    std::filesystem::remove(log);
}
