// The newer family's device class on its own: what it logs when no instrument or an unknown one
// answers, the one instance at a time, refusals before the dive list is read, the series scales from a
// dive's parameter information, and operations that report their real result.
#include "Common/SDK/DiveComputer/NemboSeries/NemboSeriesDevice.h"

#include "Common/SDK/DiveComputer/NemboSeries/persObj.h"

#include "DeviceTestSupport.h"
#include "NemboPtyInstrument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Varvik;
using devtest::NemboDive;
using NemboTest::NemboEmulator;
using NemboTest::NemboPtyInstrument;
using ::testing::HasSubstr;

namespace
{

// The expected log texts spell this number out as COM71, so a new value means changing those
// strings too. The test with two instruments also takes kPort + 1.
constexpr int kPort = 71;

class NemboDevice : public ::testing::Test
{
protected:
    // The checksum kind is set through a free function, not on a device, so it outlives a single
    // test. Setting it here gives each test XOR before its device is constructed, whatever ran
    // before.
    NemboDevice() { NemboSeries::persObjSetChecksum(NemboSeries::persChecksumXor); }

    devtest::TimeScale m_fast{devtest::kFast};
    devtest::IsolatedPorts m_ports;
    devtest::ErrorLogCapture m_log;
};

TEST_F(NemboDevice, SilentInstrumentOnThePlainCableIsNotFoundAndLogged)
{
    // A bare link has no emulator behind it, so with echo on, the only bytes that come back are
    // the ones the device sent itself. They must not pass for an answer.
    ptylink::PtyLink cableOnly(kPort);
    cableOnly.setEcho(true); // the single wire answers even without an instrument
    NemboSeriesDevice device(kPort, 0, true);
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.status(), 2);
    EXPECT_STREQ(device.modelName(), "");
    EXPECT_EQ(device.cspErrorCount(), 3u);
    EXPECT_THAT(m_log.lines(), HasSubstr("Can not find NemboSeries device on COM71\n"));
}

TEST_F(NemboDevice, UnknownModelCodeIsNotIdentified)
{
    NemboEmulator emulator(21);
    emulator.setCable(NemboTest::Cable::Plain);
    NemboPtyInstrument instrument(emulator, kPort);
    NemboSeriesDevice device(kPort, 0, true);
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.status(), 2);
    // The 21 that the instrument reported shows up in the log text only. The device does not keep
    // it, so callers see model code 0 together with status 2.
    EXPECT_EQ(device.modelCode(), 0);
    EXPECT_THAT(m_log.lines(), HasSubstr("Unknown device 21found on COM71\n"));
}

TEST_F(NemboDevice, SecondInstanceIsRefusedAndTheFirstKeepsWorking)
{
    NemboEmulator first(14, devtest::nemboLog(14, devtest::nemboDives(2)).image());
    NemboPtyInstrument firstInstrument(first, kPort);
    // The second port has a working instrument of its own, so the refusal below cannot come from a
    // port that is silent or fails to open.
    NemboEmulator second(15, devtest::nemboLog(15, {}).image());
    NemboPtyInstrument secondInstrument(second, kPort + 1);

    NemboSeriesDevice device(kPort, 0, true);
    ASSERT_TRUE(device.isOpen());
    {
        NemboSeriesDevice other(kPort + 1, 0, true);
        EXPECT_FALSE(other.isOpen());
        // The refusal comes before any traffic: not one byte reached the second instrument.
        EXPECT_TRUE(secondInstrument.link().received().empty());
    }
    EXPECT_THAT(m_log.lines(), HasSubstr("VERIFY(s_this == 0) failed"));
    EXPECT_THAT(m_log.lines(), HasSubstr("NemboSeries and Brontle2 device SW not re-entrant\n"));
    // By now the refused object has been destroyed. Reading both dives here shows that neither its
    // constructor nor its destructor disturbed the first device.
    EXPECT_EQ(device.readHeaders(), 2);
    EXPECT_NE(device.profile(1), nullptr);
}

TEST_F(NemboDevice, DivesAreRefusedBeforeTheListWasRead)
{
    NemboEmulator emulator(14, devtest::nemboLog(14, devtest::nemboDives(2)).image());
    NemboPtyInstrument instrument(emulator, kPort);
    NemboSeriesDevice device(kPort, 0, true);
    ASSERT_TRUE(device.isOpen());
    DiveTime time;
    // The log holds two dives, so index 0 is a good index. It is refused only because
    // readHeaders() has not run; being open is not enough, and status 5 tells this apart from a
    // failed search, which gives 2.
    EXPECT_FALSE(device.diveTime(time, 0));
    EXPECT_EQ(device.status(), 5);
    EXPECT_EQ(device.profile(0), nullptr);
}

TEST_F(NemboDevice, ParameterInformationSetsTheScaleOfEachSeries)
{
    NemboDive dive = devtest::nemboDives(1)[0];
    NemboTest::NemboRingBuilder log(14);
    log.beginEntry();
    // Pressure divisor index 4 (10); depth index 16 lies outside the table and keeps divisor 1; an
    // unknown letter is skipped.
    log.headerBlock(devtest::nemboHeaderBytes(dive, 14), {{'h', 0, 0x10}, {'d', 0, 0x40}, {'x', 0, 0}}, 3,
                    NemboTest::Ring::MAGIC);
    // The second sample is the one checked below: pressure 310 / 10 = 31.0 and depth 400 / 1 =
    // 400.0. The divisor index sits above the two low bits of the third parameter byte: 0x10 >> 2
    // = 4 and 0x40 >> 2 = 16.
    log.sampleBlock(0, {{200, 300, 0}, {400, 310, 0}});
    log.endEntry();
    NemboEmulator emulator(14, log.image());
    NemboPtyInstrument instrument(emulator, kPort);

    NemboSeriesDevice device(kPort, 0, true);
    ASSERT_EQ(device.readHeaders(), 1);
    DiveProfile *p = device.profile(0);
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->pressure.value(1), 31.0);
    EXPECT_DOUBLE_EQ(p->depth.value(1), 400.0);
    EXPECT_FALSE(p->temperature.isValid());
    EXPECT_EQ(p->temperature.size(), 0);
    // The logged condition shows that index 16 was caught by the range check and not used to read
    // past the table.
    EXPECT_THAT(m_log.lines(), HasSubstr("(size_t)index < DIVELOGPARAM_DIVISORS"));
}

TEST_F(NemboDevice, SleepReportsWhetherTheInstrumentTookIt)
{
    NemboEmulator emulator(14, devtest::nemboLog(14, {}).image());
    NemboPtyInstrument instrument(emulator, kPort);
    NemboSeriesDevice device(kPort, 0, true);
    ASSERT_TRUE(device.isOpen());
    EXPECT_TRUE(device.sleep());
    emulator.setFault(NemboTest::Fault::Silence);
    EXPECT_FALSE(device.sleep());
}

TEST_F(NemboDevice, HistoryOfTheFreeDivingModelFailsWhenItsFreeDivePartCannotBeRead)
{
    NemboTest::NemboRingBuilder log = devtest::nemboLog(18, {});
    // The poke has to come before log.image(), which supplies the emulator's memory. The device
    // still opens, so the damage is met only when the history is read.
    log.poke(150 + 16, {0x55}); // wrong checksum byte of the free-dive object
    NemboEmulator emulator(18, log.image());
    NemboPtyInstrument instrument(emulator, kPort);
    NemboSeriesDevice device(kPort, 0, true);
    ASSERT_TRUE(device.isOpen());
    DiveHistory history;
    // One unreadable part fails the whole call: the caller gets false and status 4, not a history
    // with the free-dive part left out.
    EXPECT_FALSE(device.diveHistory(history));
    EXPECT_EQ(device.status(), 4);
    FreeDiveHistory freeHistory;
    EXPECT_FALSE(device.freeDiveHistory(freeHistory));
}

} // namespace
