// What a download meets on the line: checksum errors that the retries overcome, an instrument that goes
// away in the middle of the dive list, a cancel from the progress window, and older-family profile
// streams that must not be taken for dives.
#include "Common/SDK/DiveComputer/DiveComputer.h"

#include "DeviceTestSupport.h"
#include "NemboPtyInstrument.h"
#include "TarnPtyInstrument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Varvik;
using devtest::ProgressRecorder;
using NemboTest::Fault;
using NemboTest::NemboEmulator;
using NemboTest::NemboPtyInstrument;
using TarnTest::TarnEmulator;
using TarnTest::TarnFault;
using TarnTest::TarnPtyInstrument;

namespace
{

constexpr int kPort = 61;

class Faults : public ::testing::Test
{
protected:
    // Reads the dive list in the background; the count it reports at the end.
    static int load(DiveComputer &computer)
    {
        ProgressRecorder progress;
        EXPECT_TRUE(computer.startLoading(&progress));
        EXPECT_TRUE(progress.waitFinished());
        return progress.seen().empty() ? -1 : progress.seen().back().count;
    }

    devtest::TimeScale m_fast{devtest::kFast};
    devtest::IsolatedPorts m_ports;
};

class NemboFaults : public Faults
{
protected:
    NemboFaults() : m_log(devtest::nemboLog(14, devtest::nemboDives(5))), m_emulator(14, m_log.image()) {}

    NemboTest::NemboRingBuilder m_log;
    NemboEmulator m_emulator;
    NemboPtyInstrument m_instrument{m_emulator, kPort};
};

TEST_F(NemboFaults, ChecksumErrorsThatTheRetriesOvercomeLoseNothing)
{
    DiveComputer computer(kPort, "Nembo9");
    ASSERT_TRUE(computer.isConnected());
    m_emulator.setFault(Fault::WrongChecksum, 2, 3);
    EXPECT_EQ(load(computer), 5);
    EXPECT_EQ(computer.getStatus(), 0);
    ASSERT_NE(computer.getProfile(4), nullptr);
}

TEST_F(NemboFaults, HangUpDuringTheDiveListEndsTheReadWithACommunicationFailure)
{
    DiveComputer computer(kPort, "Nembo9");
    ASSERT_TRUE(computer.isConnected());
    m_emulator.setFault(Fault::HangUp, 1000, 4);
    EXPECT_LT(load(computer), 5); // the dives read before stay
    EXPECT_EQ(computer.getStatus(), 4);
    DeviceInfo info;
    EXPECT_FALSE(computer.getDeviceInfo(info));
    EXPECT_EQ(computer.getStatus(), 4);
}

TEST_F(NemboFaults, RingHeaderWithAWrongSumIsAFailedReadEachTimeNeverAnEmptyLog)
{
    NemboTest::NemboRingBuilder broken = m_log;
    broken.corruptHeaderSum(1);
    m_emulator.poke(0, broken.image());
    DiveComputer computer(kPort, "Nembo9");
    ASSERT_TRUE(computer.isConnected());
    EXPECT_EQ(load(computer), 0);
    EXPECT_EQ(computer.getStatus(), 4);
    // The failed walk is not kept as an empty list: asking again reads the ring again and fails again.
    EXPECT_EQ(computer.readDiveHeaders(), 0);
    EXPECT_EQ(computer.getStatus(), 4);
}

TEST_F(NemboFaults, CancelledDiveListIsForgottenAndReadAgainNextTime)
{
    DiveComputer computer(kPort, "Nembo9");
    ASSERT_TRUE(computer.isConnected());
    ProgressRecorder cancelling(2);
    computer.startLoading(&cancelling);
    ASSERT_TRUE(cancelling.waitFinished());
    const std::vector<ProgressManager::Data> seen = cancelling.seen();
    EXPECT_EQ(seen.back().count, 0);
    EXPECT_FALSE(computer.getDiveTime(*std::make_unique<DiveTime>(), 0));
    EXPECT_EQ(computer.getStatus(), 5);

    EXPECT_EQ(load(computer), 5);
}

class TarnFaults : public Faults
{
protected:
    TarnFaults() { setDives(devtest::tarnDives(3)); }

    void setDives(const std::vector<TarnTest::TarnDive> &dives)
    {
        std::vector<TarnTest::Bytes> profiles;
        for (const TarnTest::TarnDive &dive : dives)
            profiles.push_back(TarnTest::tarnProfileBytes(dive));
        m_emulator.setProfiles(profiles);
    }

    TarnEmulator m_emulator{1};
    TarnPtyInstrument m_instrument{m_emulator, kPort};
};

TEST_F(TarnFaults, ChecksumErrorsThatTheRetriesOvercomeLoseNothing)
{
    DiveComputer computer(kPort, "Sparrel");
    ASSERT_TRUE(computer.isConnected());
    m_emulator.setFault(TarnFault::WrongChecksum, 4);
    DeviceInfo info;
    ASSERT_TRUE(computer.getDeviceInfo(info)); // a block not read yet
    PersonalInfo personal;
    ASSERT_TRUE(computer.getPersonalInfo(personal));
    EXPECT_EQ(load(computer), 3);
}

TEST_F(TarnFaults, HangUpDuringTheDiveListEndsTheReadWithACommunicationFailure)
{
    DiveComputer computer(kPort, "Sparrel");
    ASSERT_TRUE(computer.isConnected());
    m_emulator.setFault(TarnFault::HangUp, 1000, 2); // system data and the first profile, then gone
    EXPECT_EQ(load(computer), 0);
    EXPECT_EQ(computer.getStatus(), 4);
    EXPECT_EQ(computer.readDiveHeaders(), 0);
}

TEST_F(TarnFaults, CancelledDiveListIsReadAgainFromTheFirstProfile)
{
    DiveComputer computer(kPort, "Sparrel");
    ASSERT_TRUE(computer.isConnected());
    ProgressRecorder cancelling(1);
    computer.startLoading(&cancelling);
    // Reads run one after another: the second one starts once the cancelled one has ended.
    EXPECT_EQ(load(computer), 3);
    EXPECT_EQ(cancelling.seen().front().count, 1);
    EXPECT_EQ(computer.readDiveHeaders(), 3);
}

TEST_F(TarnFaults, InstrumentWithoutDivesGivesAnEmptyList)
{
    m_emulator.setProfiles({});
    DiveComputer computer(kPort, "Sparrel");
    ASSERT_TRUE(computer.isConnected());
    EXPECT_EQ(load(computer), 0);
    EXPECT_EQ(computer.getStatus(), 0);
}

TEST_F(TarnFaults, DivesWithImpossibleDatesAreDroppedAndTheOthersKept)
{
    std::vector<TarnTest::TarnDive> dives = devtest::tarnDives(3);
    dives[1].month = 0;
    setDives(dives);
    DiveComputer computer(kPort, "Sparrel");
    ASSERT_TRUE(computer.isConnected());
    EXPECT_EQ(load(computer), 2);
    DiveInfo info;
    ASSERT_TRUE(computer.getDiveInfo(info, 1));
    EXPECT_EQ(info.day, dives[0].day);
}

TEST_F(TarnFaults, ProfileWithoutEndMarkFailsTheWholeRead)
{
    TarnTest::Bytes broken = TarnTest::tarnProfileBytes(devtest::tarnDives(1)[0]);
    broken[broken.size() - 5] = 0x00;
    m_emulator.setProfiles({TarnTest::tarnProfileBytes(devtest::tarnDives(2)[1]), broken});
    DiveComputer computer(kPort, "Sparrel");
    ASSERT_TRUE(computer.isConnected());
    EXPECT_EQ(load(computer), 0);
    EXPECT_EQ(computer.getStatus(), 4);

    // Nothing was kept, so the next read starts again from the first profile.
    setDives(devtest::tarnDives(2));
    EXPECT_EQ(load(computer), 2);
}

// The instrument sends a profile last byte first: a stream cut after a whole block holds the profile's
// end but not its header, and must not become a dive.
TEST_F(TarnFaults, ProfileStreamThatStopsAfterAWholeBlockFailsTheRead)
{
    m_emulator.setFault(TarnFault::CutAfterBlock, 1, 3); // the second dive, 65 bytes long
    DiveComputer computer(kPort, "Sparrel");
    ASSERT_TRUE(computer.isConnected());
    EXPECT_EQ(load(computer), 0);
    EXPECT_EQ(computer.getStatus(), 4);
}

} // namespace
