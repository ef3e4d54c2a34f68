// Probes that go through every family on a port, and one download with the older cable's real timing.
// The plain cable's echo check waits out real time on a port without that cable, so these are slow.
#include "Common/SDK/DiveComputer/DiveComputer.h"

#include "DeviceTestSupport.h"
#include "NemboPtyInstrument.h"
#include "TarnPtyInstrument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Varvik;
using NemboTest::NemboEmulator;
using NemboTest::NemboPtyInstrument;
using TarnTest::TarnEmulator;
using TarnTest::TarnPtyInstrument;

namespace
{

constexpr int kPort = 91;

class SlowProbe : public ::testing::Test
{
protected:
    ~SlowProbe() override { DiveComputer::setServiceModeCode(""); }

    devtest::IsolatedPorts m_ports;
};

TEST_F(SlowProbe, SilentPortIsProbedByEveryFamilyAndGivesNoDevice)
{
    devtest::TimeScale fast(devtest::kFast);
    ptylink::PtyLink silent(kPort);
    DiveComputer computer(kPort, nullptr);
    EXPECT_FALSE(computer.isConnected());
    EXPECT_EQ(computer.getStatus(), 2);
    EXPECT_EQ(computer.getPortNumber(), 0);
    EXPECT_FALSE(silent.received().empty());
}

TEST_F(SlowProbe, ScanFindsAnOlderFamilyInstrumentAfterTheNewerFamilysProbes)
{
    devtest::TimeScale fast(devtest::kFast);
    TarnEmulator emulator(4);
    TarnPtyInstrument instrument(emulator, kPort);
    DiveComputer computer(0, nullptr);
    ASSERT_TRUE(computer.isConnected());
    EXPECT_STREQ(computer.getModelName(), "Fennick");
    EXPECT_EQ(computer.getPortNumber(), kPort);
    // The newer family's frames at the wrong line speed never reached the instrument.
    EXPECT_GT(instrument.ignoredChunks(), 0u);
}

TEST_F(SlowProbe, ServiceOnlyModelFoundByAScanIsRefusedAndTheScanGoesOn)
{
    devtest::TimeScale fast(devtest::kFast);
    TarnEmulator service(13);
    TarnPtyInstrument serviceInstrument(service, kPort);
    NemboEmulator emulator(16, devtest::nemboLog(16, {}).image());
    NemboPtyInstrument instrument(emulator, kPort + 1);

    DiveComputer computer(0, nullptr);
    ASSERT_TRUE(computer.isConnected());
    EXPECT_EQ(computer.getPortNumber(), kPort + 1);
    EXPECT_STREQ(computer.getModelName(), "Corvane2");
    EXPECT_GT(service.counters().transactions, 0u);

    // With no code configured, an empty model name does not stand for the code.
    DiveComputer::setServiceModeCode("");
    DiveComputer named(kPort, "");
    EXPECT_FALSE(named.isConnected());
    EXPECT_EQ(named.getStatus(), 3);
}

TEST_F(SlowProbe, OlderFamilyDownloadWithTheCablesRealTiming)
{
    TarnEmulator emulator(10);
    std::vector<TarnTest::Bytes> profiles;
    for (const TarnTest::TarnDive &dive : devtest::tarnDives(2))
        profiles.push_back(TarnTest::tarnProfileBytes(dive));
    emulator.setProfiles(profiles);
    TarnPtyInstrument instrument(emulator, kPort);

    DiveComputer computer(kPort, "Corvane");
    ASSERT_TRUE(computer.isConnected());
    devtest::ProgressRecorder progress;
    computer.startLoading(&progress);
    ASSERT_TRUE(progress.waitFinished());
    EXPECT_EQ(computer.readDiveHeaders(), 2);
    EXPECT_EQ(instrument.ignoredChunks(), 0u);
    ASSERT_NE(computer.getProfile(1), nullptr);
}

} // namespace
