// The older family's device class on its own: a port that does not open, an instrument that does not
// answer or is not of the family, sleep, and a dive-list read asked for while the progress is closed.
#include "Common/SDK/DiveComputer/TarnDevice/TarnDevice.h"

#include "Common/SDK/DiveComputer/ProgressManager.h"

#include "DeviceTestSupport.h"
#include "TarnPtyInstrument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Varvik;
using TarnTest::TarnEmulator;
using TarnTest::TarnPtyInstrument;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{

constexpr int kPort = 81;

class TarnDeviceTest : public ::testing::Test
{
protected:
    devtest::TimeScale m_fast{devtest::kFast};
    devtest::IsolatedPorts m_ports;
    devtest::ErrorLogCapture m_log;
};

TEST_F(TarnDeviceTest, PortThatDoesNotOpenIsReportedAsSuch)
{
    TarnDevice device(kPort);
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.status(), 1);
    EXPECT_THAT(m_log.lines(), HasSubstr("VERIFY(m_port.isOpen()) failed"));
}

TEST_F(TarnDeviceTest, SilentInstrumentIsNotFoundAndLogged)
{
    ptylink::PtyLink silent(kPort);
    TarnDevice device(kPort);
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.status(), 2);
    EXPECT_STREQ(device.modelName(), "");
    EXPECT_THAT(m_log.lines(), HasSubstr("Can not find device on COM81\n"));
}

TEST_F(TarnDeviceTest, ModelCodeOutsideTheFamilyIsNotIdentified)
{
    TarnEmulator emulator(7);
    TarnPtyInstrument instrument(emulator, kPort);
    TarnDevice device(kPort);
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.status(), 2);
    EXPECT_EQ(device.modelCode(), 0);
    EXPECT_THAT(m_log.lines(), HasSubstr("Unknown device: 7\n"));
}

TEST_F(TarnDeviceTest, SleepReportsWhetherTheInstrumentTookIt)
{
    TarnEmulator emulator(12);
    TarnPtyInstrument instrument(emulator, kPort);
    TarnDevice device(kPort);
    ASSERT_TRUE(device.isOpen());
    EXPECT_TRUE(device.sleep());
    EXPECT_TRUE(emulator.asleep());
    EXPECT_FALSE(device.sleep());
    EXPECT_EQ(device.status(), 0);
}

TEST_F(TarnDeviceTest, DiveListAskedForWhileTheProgressIsClosedReadsNothing)
{
    TarnEmulator emulator(12);
    emulator.setProfiles({TarnTest::tarnProfileBytes(devtest::tarnDives(1)[0])});
    TarnPtyInstrument instrument(emulator, kPort);
    TarnDevice device(kPort);
    ASSERT_TRUE(device.isOpen());
    ProgressManager::instance()->close();
    EXPECT_EQ(device.readHeaders(), 0);
    ProgressManager::instance()->open();
    // The identification, the system data and the first profile request, nothing after it.
    EXPECT_THAT(emulator.commands(), ElementsAre(0x05, 0x05, 0x08));
    EXPECT_EQ(device.readHeaders(), 1);
}

} // namespace
