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
    EXPECT_EQ(load(computer), 0); // a walk that ended early is no dive list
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

// The instrument goes away after a few exchanges: at the ring header or part way through the entries.
// Whichever read fails, the walk is no dive list, and asking again asks the instrument again.
TEST_F(NemboFaults, HangUpAnywhereInTheWalkIsAFailedReadNeverAnEmptyOrShortList)
{
    for (unsigned after : {0u, 1u, 3u}) {
        SCOPED_TRACE(after);
        NemboEmulator emulator(14, m_log.image());
        NemboPtyInstrument instrument(emulator, kPort + 1);
        DiveComputer computer(kPort + 1, "Nembo9");
        ASSERT_TRUE(computer.isConnected());
        emulator.setFault(Fault::HangUp, 1000, after);
        EXPECT_EQ(load(computer), 0);
        EXPECT_EQ(computer.getStatus(), 4);
        EXPECT_EQ(computer.readDiveHeaders(), 0);
        EXPECT_EQ(computer.getStatus(), 4);
        DiveTime time;
        EXPECT_FALSE(computer.getDiveTime(time, 0));
    }
}

TEST_F(NemboFaults, RingHeaderThatCouldNotBeReadIsReadAgainByTheNextCall)
{
    DiveComputer computer(kPort, "Nembo9");
    ASSERT_TRUE(computer.isConnected());
    m_emulator.setFault(Fault::Silence, 3); // every attempt at the block that holds the ring header
    EXPECT_EQ(load(computer), 0);
    EXPECT_EQ(computer.getStatus(), 4);
    const std::size_t before = m_emulator.counters().transactions;
    EXPECT_EQ(computer.readDiveHeaders(), 5);
    EXPECT_EQ(computer.getStatus(), 0);
    EXPECT_GT(m_emulator.counters().transactions, before);
}

// The status after a dive-list read is that read's, not what an earlier operation left.
TEST_F(NemboFaults, SuccessfulDiveListReadClearsAnEarlierFailure)
{
    DiveComputer computer(kPort, "Nembo9");
    ASSERT_TRUE(computer.isConnected());
    m_emulator.setFault(Fault::Silence, 3);
    DiveHistory history;
    EXPECT_FALSE(computer.getDiveHistory(history));
    EXPECT_EQ(computer.getStatus(), 4);
    EXPECT_EQ(load(computer), 5);
    EXPECT_EQ(computer.getStatus(), 0);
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
    EXPECT_EQ(computer.getStatus(), 4);
}

// After the background read failed, the dive list is asked for as the download wizard does: the answer
// is the failure, without a word on the line, until a new read succeeds.
TEST_F(TarnFaults, FailedBackgroundReadStaysFailedUntilANewReadSucceeds)
{
    DiveComputer computer(kPort, "Sparrel");
    ASSERT_TRUE(computer.isConnected());
    m_emulator.setFault(TarnFault::CutAfterBlock, 1, 3); // the second dive's stream stops part way
    EXPECT_EQ(load(computer), 0);
    EXPECT_EQ(computer.getStatus(), 4);

    const std::size_t before = m_emulator.counters().transactions;
    EXPECT_EQ(computer.readDiveHeaders(), 0);
    EXPECT_EQ(computer.getStatus(), 4);
    DiveTime time;
    EXPECT_FALSE(computer.getDiveTime(time, 0));
    EXPECT_EQ(m_emulator.counters().transactions, before);

    EXPECT_EQ(load(computer), 3);
    EXPECT_EQ(computer.getStatus(), 0);
    EXPECT_EQ(computer.readDiveHeaders(), 3);
    EXPECT_EQ(computer.getStatus(), 0);
}

TEST_F(TarnFaults, SuccessfulDiveListReadClearsAnEarlierFailure)
{
    DiveComputer computer(kPort, "Sparrel");
    ASSERT_TRUE(computer.isConnected());
    m_emulator.setFault(TarnFault::Silence, 5); // every attempt at the free-dive history's block
    DiveHistory history;
    EXPECT_FALSE(computer.getDiveHistory(history));
    EXPECT_EQ(computer.getStatus(), 4);
    EXPECT_EQ(load(computer), 3);
    EXPECT_EQ(computer.getStatus(), 0);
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

// ---- older family, replies that come late ----

// How late the instrument answers each request, in seconds at the channels' real timing (a memory reply
// is awaited 1.2 s after the request: 200 ms of RTS hold and the 1000 ms time-out).
struct LateCase {
    const char *name;
    double seconds;
};

void PrintTo(const LateCase &c, std::ostream *os)
{
    *os << c.name;
}

constexpr double kLateScale = 0.25;
constexpr const char *kOwnerText = "Ada Diver, Fjordgata 7, Bergen";

class TarnLateReplies : public TarnFaults, public ::testing::WithParamInterface<LateCase>
{
protected:
    TarnLateReplies()
    {
        // Every block of the memory differs from every other, so a reply taken for the wrong request
        // shows in the data.
        TarnTest::Bytes memory(TarnEmulator::MEMORY);
        for (std::size_t i = 0; i < memory.size(); ++i)
            memory[i] = static_cast<std::uint8_t>(i * 7 + i / 256 + 3);
        m_emulator.poke(0, memory);
        m_emulator.poke(36, {1});
        m_emulator.setProfileLengths(14, 5);
        m_emulator.setPersonalText(kOwnerText);
        m_emulator.pokeWord(92, 0x0280);
        m_emulator.pokeWord(94, 1);
    }

    devtest::TimeScale m_scale{kLateScale};
};

// Each call gives the instrument's data or fails with a communication failure; never another block's
// bytes, another request's reply, or success with an empty list.
TEST_P(TarnLateReplies, EveryCallGivesTheRightDataOrFails)
{
    DiveComputer computer(kPort, "Sparrel");
    ASSERT_TRUE(computer.isConnected());
    m_instrument.setReplyDelay(
        std::chrono::milliseconds(static_cast<long>(GetParam().seconds * 1000 * kLateScale)));

    PersonalInfo personal;
    if (computer.getPersonalInfo(personal))
        EXPECT_STREQ(personal.c_str(), kOwnerText);
    else
        EXPECT_EQ(computer.getStatus(), 4);

    const int dives = load(computer);
    if (dives != 0) {
        EXPECT_EQ(dives, 3);
        EXPECT_EQ(computer.getStatus(), 0);
        const std::vector<TarnTest::TarnDive> expected = devtest::tarnDives(3);
        for (int i = 0; i < dives; ++i) {
            DiveInfo info;
            ASSERT_TRUE(computer.getDiveInfo(info, i));
            EXPECT_EQ(info.day, expected[2 - i].day);
            EXPECT_EQ(info.seriesDiveNumber, expected[2 - i].seriesNumber);
        }
    } else {
        EXPECT_EQ(computer.getStatus(), 4);
    }

    DiveHistory history;
    if (computer.getDiveHistory(history)) {
        EXPECT_EQ(history.freeMaxDepth, 0x0280 * 0.3048 / 128);
        EXPECT_EQ(history.freeDiveTime, 60);
        EXPECT_EQ(history.maxDepth, m_emulator.word(30) * 0.3048 / 128);
    } else {
        EXPECT_EQ(computer.getStatus(), 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, TarnLateReplies,
                         ::testing::Values(LateCase{"JustInTime_1_1s", 1.1},
                                           LateCase{"JustTooLate_1_25s", 1.25},
                                           LateCase{"DuringTheQuietTime_1_5s", 1.5},
                                           LateCase{"DuringTheNextAttempt_2_0s", 2.0},
                                           LateCase{"LateForTheNextAttemptToo_2_6s", 2.6}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
