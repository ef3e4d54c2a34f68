// A whole download through the facade over a pseudo-terminal, for every model of both families: the
// instrument is found on its named port, the identity, owner text and histories are read, the dive list
// comes with progress on the loading thread, and every dive and profile matches the emulator's memory.
// Then the faults a download meets on the line.
#include "Common/SDK/DiveComputer/DiveComputer.h"

#include "DeviceTestSupport.h"
#include "NemboPtyInstrument.h"
#include "TarnPtyInstrument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Varvik;
using devtest::NemboDive;
using devtest::ProgressRecorder;
using NemboTest::NemboEmulator;
using NemboTest::NemboPtyInstrument;
using TarnTest::TarnEmulator;
using TarnTest::TarnPtyInstrument;
using ::testing::ElementsAreArray;

namespace
{

// Fills an emulated instrument with known contents, connects the facade to it over a
// pseudo-terminal and compares what comes back with those contents. Each family has a
// parameterised fixture that runs a reading test and a writing test for every model in its list.
// The fixture must finish the emulator's memory before the test builds the DiveComputer, which
// connects in its constructor. The reading tests then wait for the loading thread to finish before
// they ask for dives. The emulator's transaction counter and request list show when an answer came
// from kept data and what a write sent.
constexpr int kPort = 41;

// The code is what the emulator reports as its model and comes back as the first version byte. The
// name is what the registry must give for that code, so the two have to be changed together.
struct Model {
    std::uint8_t code;
    const char *name;
};

void PrintTo(const Model &model, std::ostream *os)
{
    *os << model.name;
}

// Reduces the recorded reports to count and finished flag, the form in which progressUpTo states
// the expected sequence.
std::vector<std::pair<int, bool>> progressOf(ProgressRecorder &recorder)
{
    std::vector<std::pair<int, bool>> out;
    for (const ProgressManager::Data &data : recorder.seen())
        out.emplace_back(data.count, data.finished);
    return out;
}

// One report for each dive, then a closing one that repeats the total: a count of 3 gives (1,
// false), (2, false), (3, false), (3, true). A count of 0 would leave just (0, true).
std::vector<std::pair<int, bool>> progressUpTo(int count)
{
    std::vector<std::pair<int, bool>> out;
    for (int n = 1; n <= count; ++n)
        out.emplace_back(n, false);
    out.emplace_back(count, true);
    return out;
}

class Download : public ::testing::Test
{
protected:
    // As base members these are built before the derived fixtures' instruments and destroyed after
    // them, so a link never exists outside the isolated ports.
    devtest::TimeScale m_fast{devtest::kFast};
    devtest::IsolatedPorts m_ports;
};

// ---- newer family ----

class NemboDownload : public Download, public ::testing::WithParamInterface<Model>
{
protected:
    // The initialisers depend on each other: divesFor changes m_dives while m_log is being built,
    // the emulator takes the image of that log, and the instrument takes the emulator. Members are
    // initialised in the order of their declaration, whatever order this list has.
    NemboDownload()
        : m_dives(devtest::nemboDives(3)),
          m_log(devtest::nemboLog(GetParam().code, divesFor(GetParam().code))),
          m_emulator(GetParam().code, m_log.image()), m_instrument(m_emulator, kPort)
    {
    }

    std::vector<NemboDive> divesFor(std::uint8_t model)
    {
        // The dives are changed in place, not just in the returned copy, so the test later
        // compares against the same data that went into the log. Model 18 gets an alarm at bit 16
        // as well, which shows that its alarm mask is read beyond the low 16 bits.
        for (NemboDive &dive : m_dives)
            dive.alarms = model == 18 ? 0x10005 : 0x5;
        return m_dives;
    }

    // Keep this order: moving m_dives below m_log would let divesFor work on a vector that is not
    // constructed yet.
    std::vector<NemboDive> m_dives;
    NemboTest::NemboRingBuilder m_log;
    NemboEmulator m_emulator;
    NemboPtyInstrument m_instrument;
};

TEST_P(NemboDownload, ReadsEverythingTheInstrumentHolds)
{
    const std::uint8_t code = GetParam().code;
    DiveComputer computer(kPort, GetParam().name);
    ASSERT_TRUE(computer.isConnected()) << "status " << computer.getStatus();
    EXPECT_STREQ(computer.getModelName(), GetParam().name);
    EXPECT_EQ(computer.getPortNumber(), kPort);

    DeviceInfo info;
    ASSERT_TRUE(computer.getDeviceInfo(info));
    // The first byte is the model code given to the emulator. The other version bytes and the
    // serial number are the emulator's own defaults, as are the owner text and the history values
    // below.
    EXPECT_EQ(info.version, (std::array<std::uint8_t, 4>{code, 1, 2, 3}));
    EXPECT_EQ(info.serial, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));

    PersonalInfo personal;
    ASSERT_TRUE(computer.getPersonalInfo(personal));
    EXPECT_STREQ(personal.c_str(), "Ada Diver, +47 555 0100");

    DiveHistory history;
    ASSERT_TRUE(computer.getDiveHistory(history));
    EXPECT_DOUBLE_EQ(history.maxDepth, 43.21);
    EXPECT_EQ(history.diveTime, 600 * 60);
    EXPECT_EQ(history.diveCount, 3);
    FreeDiveHistory freeHistory;
    // Of this family, model 18 alone is expected to have free-dive records. For the others the
    // general history still succeeds with a free-dive count of 0, while the separate free-dive
    // call is refused.
    if (code == 18) {
        EXPECT_DOUBLE_EQ(history.freeMaxDepth, 100.0);
        EXPECT_EQ(history.freeDiveTime, 3600);
        EXPECT_EQ(history.freeDiveCount, 12);
        ASSERT_TRUE(computer.getFreeDiveHistory(freeHistory));
        EXPECT_EQ(freeHistory, (FreeDiveHistory{100.0, 90, 10.0, 2 * 60 + 5, 3600, 12}));
    } else {
        EXPECT_EQ(history.freeDiveCount, 0);
        EXPECT_FALSE(computer.getFreeDiveHistory(freeHistory));
        EXPECT_EQ(computer.getStatus(), DiveComputerAbs::StatusNotSupported);
    }

    ProgressRecorder progress;
    computer.startLoading(&progress);
    ASSERT_TRUE(progress.waitFinished());
    EXPECT_EQ(progressOf(progress), progressUpTo(3));
    // Taken after the loading thread has finished, so an unchanged count proves that
    // readDiveHeaders answers from the list already loaded.
    const std::size_t transactions = m_emulator.counters().transactions;
    EXPECT_EQ(computer.readDiveHeaders(), 3);
    // For every model but 18 the refused free-dive call left a not-supported status behind; the
    // successful load must have replaced it.
    EXPECT_EQ(computer.getStatus(), 0);
    EXPECT_EQ(m_emulator.counters().transactions, transactions);

    for (int i = 0; i < 3; ++i) {
        // In this family the facade's index runs the same way as m_dives; the older family's is
        // reversed.
        const NemboDive &dive = m_dives[i];
        DiveInfo diveInfo;
        ASSERT_TRUE(computer.getDiveInfo(diveInfo, i));
        EXPECT_EQ(diveInfo, (DiveInfo{{dive.year, dive.month, dive.day, dive.hour, dive.minute, dive.second},
                                      dive.series}));
        DiveTime time;
        ASSERT_TRUE(computer.getDiveTime(time, i));
        // The cast compares just the date and time part, since DiveInfo adds the series number to
        // its DiveTime base.
        EXPECT_EQ(time, static_cast<const DiveTime &>(diveInfo));

        DiveProfile *p = computer.getProfile(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->maxDepth, dive.maxDepthCm);
        // Model 18 logs the dive time in seconds, the others in minutes, so a stored 40 means 40 s
        // for the one and 2400 s for the rest.
        EXPECT_EQ(p->diveTime, code == 18 ? dive.diveTime : dive.diveTime * 60);
        EXPECT_EQ(p->sampleInterval, dive.interval);
        EXPECT_EQ(p->surfaceInterval, 3600 + 30 * 60);
        EXPECT_EQ(p->seriesDiveNumber, dive.series);
        EXPECT_THAT(p->gasOxygen, ElementsAreArray({32, 50, 0}));
        EXPECT_THAT(p->tissueLoads, ElementsAreArray(dive.tissues));
        // Both sizes are asserted, not just expected, because the loop below indexes the series by
        // the number of stored samples.
        ASSERT_EQ(p->depth.size(), static_cast<int>(dive.samples.size()));
        ASSERT_EQ(p->pressure.size(), static_cast<int>(dive.samples.size()));
        for (std::size_t s = 0; s < dive.samples.size(); ++s) {
            // Stored depths are in centimetres and pressures in quarter units, so 1234 becomes
            // 12.34 and 801 becomes 200.25.
            EXPECT_DOUBLE_EQ(p->depth.value(static_cast<int>(s)), dive.samples[s].depth * 0.01);
            EXPECT_DOUBLE_EQ(p->pressure.value(static_cast<int>(s)), dive.samples[s].pressure * 0.25);
            // A temperature is expected to hold for five samples: sample 7 shows the value of
            // sample 5, since 7 - 7 % 5 is 5.
            EXPECT_DOUBLE_EQ(p->temperature.value(static_cast<int>(s)), dive.samples[s - s % 5].temperature);
        }
        // The events belong to the last sample and carry an offset from its time. With 10 samples
        // 4 s apart that sample is at 36 s, which puts the gas change at 38 s and the bookmark at
        // 39 s.
        const std::int32_t lastSample = static_cast<std::int32_t>(dive.samples.size() - 1) * dive.interval;
        ASSERT_EQ(p->bookmarks.size(), 1);
        EXPECT_EQ(p->bookmarks.get(0)->time, 3 + lastSample);
        EXPECT_DOUBLE_EQ(p->bookmarks.get(0)->heading, 45.0);
        ASSERT_EQ(p->gases.size(), 1);
        EXPECT_EQ(p->gases.get(0)->value, 50);
        EXPECT_EQ(p->gases.get(0)->time, 2 + lastSample);
        ASSERT_EQ(p->states.size(), 1);
        EXPECT_EQ(p->states.get(0)->value, dive.state);
        // The mask is turned into one alarm for each set bit, with the bit number as its value:
        // 0x5 gives 0 and 2, and 0x10005 adds 16.
        std::vector<std::int32_t> alarms;
        for (int a = 0; a < p->alarms.size(); ++a)
            alarms.push_back(p->alarms.get(a)->value);
        const std::vector<std::int32_t> expected =
            code == 18 ? std::vector<std::int32_t>{0, 2, 16} : std::vector<std::int32_t>{0, 2};
        EXPECT_EQ(alarms, expected);
        // Kept: asking again costs nothing.
        const std::size_t before = m_emulator.counters().transactions;
        EXPECT_EQ(computer.getProfile(i), p);
        EXPECT_EQ(m_emulator.counters().transactions, before);
    }
    // Index 3 is one past the last dive. The temporary record lives until the call has returned,
    // which is long enough for the reference.
    EXPECT_FALSE(computer.getDiveInfo(*std::make_unique<DiveInfo>(), 3));
    EXPECT_EQ(computer.getStatus(), DiveComputerAbs::StatusBadIndex);
}

TEST_P(NemboDownload, WritesTheOwnerTextAndResetsTheRecords)
{
    DiveComputer computer(kPort, GetParam().name);
    ASSERT_TRUE(computer.isConnected());
    ASSERT_TRUE(computer.setPersonalInfo(PersonalInfo("New owner")));
    // The owner text occupies 40 bytes from address 350.
    const std::vector<std::uint8_t> stored = m_emulator.memory(350, 40);
    // The explicit length keeps the terminating zero in the comparison; without it the string
    // would end after the nine letters.
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 10), std::string("New owner\0", 10));
    // The old text was longer than the new one, so zeros up to the end of the field show that no
    // tail of it survived.
    EXPECT_TRUE(std::all_of(stored.begin() + 9, stored.end(), [](std::uint8_t b) { return b == 0; }));

    DiveHistory history;
    // This read loads the history before the reset. Without it the second read would reach the
    // instrument anyway and could not show that the kept image was dropped.
    ASSERT_TRUE(computer.getDiveHistory(history));
    ASSERT_TRUE(computer.resetMaxDepth());
    // The image was dropped: the next read goes to the instrument, which now reports depth 0.
    ASSERT_TRUE(computer.getDiveHistory(history));
    EXPECT_EQ(history.maxDepth, 0.0);
    // The reset touches the depth alone; the dive count keeps its value.
    EXPECT_EQ(history.diveCount, 3);
    // Sent to the instrument whatever its model.
    EXPECT_TRUE(computer.resetFreeDiveHistory(ResetFreeDiveCount | ResetDeepestFreeDive));
    EXPECT_EQ(m_emulator.requests().back().command, 0x40);
    // The two flags combine to 5, sent as four bytes with the lowest first.
    EXPECT_EQ(m_emulator.requests().back().payload, (std::vector<std::uint8_t>{5, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Models, NemboDownload,
                         ::testing::Values(Model{14, "Nembo9"}, Model{15, "Nembo6"}, Model{16, "Corvane2"},
                                           Model{17, "Brontel2"}, Model{18, "Nembo4"}, Model{19, "Corvane3"},
                                           Model{20, "Brontel3"}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- older family ----

class TarnDownload : public Download, public ::testing::WithParamInterface<Model>
{
protected:
    TarnDownload()
        : m_dives(devtest::tarnDives(3)), m_emulator(GetParam().code), m_instrument(m_emulator, kPort)
    {
        // The profiles are stored in the order in which the instrument sends them, which is why
        // the last dive here becomes index 0 in the facade.
        std::vector<TarnTest::Bytes> profiles;
        for (const TarnTest::TarnDive &dive : m_dives)
            profiles.push_back(TarnTest::tarnProfileBytes(dive));
        m_emulator.setProfiles(profiles);
        // Five bytes in a row: the 7 at address 37 comes back as the second version byte, and 38
        // to 41 hold the serial number.
        m_emulator.poke(37, {7, 0x12, 0x34, 0x56, 0x78});
        m_emulator.setPersonalText("Bo Diver");
        // Depth words count 1/128 foot: 0x1234 is 4660, or 36.40625 ft, which gives about 11.10 m.
        // The 0x0280 at address 92 is 640, exactly 5 ft or 1.524 m.
        m_emulator.pokeWord(30, 0x1234);
        // Dive times are stored in minutes and reported in seconds, so 500 becomes 30000; the 20
        // at address 94 likewise becomes 1200.
        m_emulator.pokeWord(32, 500);
        m_emulator.pokeWord(34, 3);
        m_emulator.pokeWord(92, 0x0280);
        m_emulator.pokeWord(94, 20);
    }

    // The one model that only the service-mode code opens.
    const char *modelNameToPass()
    {
        if (std::string(GetParam().name) != "Lirrit")
            return GetParam().name;
        // The code must be set before the facade's constructor checks the name. The tests call
        // this inside the constructor's argument list, which is evaluated first.
        DiveComputer::setServiceModeCode("service-7");
        return "service-7";
    }
    // Clears the static code whichever model ran, so the Lirrit case leaves nothing behind for
    // later tests.
    ~TarnDownload() override { DiveComputer::setServiceModeCode(""); }

    std::vector<TarnTest::TarnDive> m_dives;
    TarnEmulator m_emulator;
    TarnPtyInstrument m_instrument;
};

TEST_P(TarnDownload, ReadsEverythingTheInstrumentHolds)
{
    DiveComputer computer(kPort, modelNameToPass());
    ASSERT_TRUE(computer.isConnected()) << "status " << computer.getStatus();
    EXPECT_STREQ(computer.getModelName(), GetParam().name);

    DeviceInfo info;
    ASSERT_TRUE(computer.getDeviceInfo(info));
    // This family supplies one version byte besides the model code, so the last two stay 0.
    EXPECT_EQ(info.version, (std::array<std::uint8_t, 4>{GetParam().code, 7, 0, 0}));
    EXPECT_EQ(info.serial, (std::array<std::uint8_t, 4>{0x12, 0x34, 0x56, 0x78}));
    PersonalInfo personal;
    ASSERT_TRUE(computer.getPersonalInfo(personal));
    EXPECT_STREQ(personal.c_str(), "Bo Diver");
    DiveHistory history;
    ASSERT_TRUE(computer.getDiveHistory(history));
    // The closing 0 is the free-dive count: this family fills in the deepest free dive and the
    // free-dive time but gives no count.
    EXPECT_EQ(history, (DiveHistory{0x1234 * 0.3048 / 128, 500 * 60, 3, 0x0280 * 0.3048 / 128, 20 * 60, 0}));
    FreeDiveHistory freeHistory;
    EXPECT_FALSE(computer.getFreeDiveHistory(freeHistory));
    EXPECT_EQ(computer.getStatus(), DiveComputerAbs::StatusNotSupported);

    ProgressRecorder progress;
    computer.startLoading(&progress);
    ASSERT_TRUE(progress.waitFinished());
    EXPECT_EQ(progressOf(progress), progressUpTo(3));
    EXPECT_EQ(computer.readDiveHeaders(), 3);

    // Index 0 is the profile the instrument sent last.
    for (int i = 0; i < 3; ++i) {
        const TarnTest::TarnDive &dive = m_dives[2 - i];
        DiveInfo diveInfo;
        ASSERT_TRUE(computer.getDiveInfo(diveInfo, i));
        // The stored year has two digits and the profile has no seconds, hence the added 2000 and
        // the fixed 0.
        EXPECT_EQ(diveInfo, (DiveInfo{{2000 + dive.year, dive.month, dive.day, dive.hour, dive.minute, 0},
                                      dive.seriesNumber}));
        DiveProfile *p = computer.getProfile(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->depth.size(), static_cast<int>(dive.samples.size()) - 1); // two events, one leading 0
        // Feet become centimetres, and the added 50 rounds to the nearest: index 0 is 18 ft,
        // (54864 + 50) / 100 = 549, and index 2 is 16 ft, giving 488.
        EXPECT_EQ(p->maxDepth, ((16 + 2 - i) * 3048 + 50) / 100);              // 10 + 5 + (dive number) feet
        EXPECT_EQ(p->bookmarks.size(), 1);
        EXPECT_EQ(p->alarms.size(), 1);
        EXPECT_EQ(p->startPressure, 200);
    }
}

TEST_P(TarnDownload, WritesTheOwnerTextAndClearsBothMaximumDepths)
{
    DiveComputer computer(kPort, modelNameToPass());
    ASSERT_TRUE(computer.isConnected());
    ASSERT_TRUE(computer.setPersonalInfo(PersonalInfo("An owner text longer than the thirty bytes")));
    // The field has 30 bytes and the last is kept for the terminator, so the text is cut after 29
    // characters, here right after "the".
    const TarnTest::Bytes stored = m_emulator.memory(44, 30);
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 29), "An owner text longer than the");
    EXPECT_EQ(stored[29], 0);

    ASSERT_TRUE(computer.resetMaxDepth());
    // The fixture stored non-zero depths at 30 and 92, so both zeros come from this one reset
    // call.
    EXPECT_EQ(m_emulator.word(30), 0);
    EXPECT_EQ(m_emulator.word(92), 0);
    EXPECT_EQ(m_emulator.word(32), 500); // the dive time beside it stays
    // The newer family sends this request for all its models; here it is refused.
    EXPECT_FALSE(computer.resetFreeDiveHistory(ResetFreeDiveTime));
    EXPECT_EQ(computer.getStatus(), DiveComputerAbs::StatusNotSupported);
}

// The list includes code 13, the model for which modelNameToPass has to supply the service-mode
// code.
INSTANTIATE_TEST_SUITE_P(Models, TarnDownload,
                         ::testing::Values(Model{1, "Sparrel"}, Model{2, "Pemba"}, Model{3, "Pellix"},
                                           Model{4, "Fennick"}, Model{5, "Nembo3"}, Model{10, "Corvane"},
                                           Model{11, "Tessane"}, Model{12, "Brontel"}, Model{13, "Lirrit"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
