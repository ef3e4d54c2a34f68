// The device interface's shared behaviour: status codes the download code shows, the base refusals of
// the free-dive operations, the dive-index check, the layer's exception guard, and how the personal text
// is built.
#include "Common/SDK/DiveComputer/DiveComputerAbs.h"

#include "Common/SDK/DiveComputer/DeviceGuard.h"
#include "Common/SDK/DiveComputer/ErrorLog.h"

#include "ScriptedDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

using Varvik::DiveComputerAbs;

namespace
{

// A family that answers the dive-index operations only with the shared check and never talks to an
// instrument, so every base behaviour can be watched without serial traffic.
class SilentDevice : public testsupport::ScriptedDevice
{
public:
    SilentDevice() : ScriptedDevice([this] { return m_dives; }) {}
    bool diveTime(Varvik::DiveTime &, int index) override { return checkDiveIndex(index, m_dives); }
    bool diveInfo(Varvik::DiveInfo &, int index) override { return checkDiveIndex(index, m_dives); }

    int m_dives = 3;
};

TEST(DiveComputerAbs, StatusCodesKeepTheValuesTheDownloadCodeShows)
{
    // The dive-computer panel prints these numbers in its log; they are part of what users report.
    const std::pair<DiveComputerAbs::Status, int> codes[] = {
        {DiveComputerAbs::StatusOk, 0},
        {DiveComputerAbs::StatusPortNotOpened, 1},
        {DiveComputerAbs::StatusNoInstrument, 2},
        {DiveComputerAbs::StatusModelRefused, 3},
        {DiveComputerAbs::StatusCommunication, 4},
        {DiveComputerAbs::StatusBadIndex, 5},
        {DiveComputerAbs::StatusNoEndMark, 6},
        {DiveComputerAbs::StatusNotSupported, 7},
    };
    for (auto [status, value] : codes)
        EXPECT_EQ(static_cast<int>(status), value);
}

TEST(DiveComputerAbs, BaseFreeDiveOperationsAreRefusedAsNotSupported)
{
    SilentDevice device;
    Varvik::FreeDiveHistory history;
    history.diveCount = 42;
    EXPECT_FALSE(device.freeDiveHistory(history));
    EXPECT_EQ(device.status(), DiveComputerAbs::StatusNotSupported);
    EXPECT_EQ(history.diveCount, 42); // the facade cleared it before; the base leaves it alone

    device.setStatus(DiveComputerAbs::StatusOk);
    EXPECT_FALSE(device.resetFreeDiveHistory(Varvik::ResetFreeDiveCount | Varvik::ResetLongestFreeDive));
    EXPECT_EQ(device.status(), DiveComputerAbs::StatusNotSupported);
}

std::string fileText(const std::string &path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(DiveComputerAbs, DiveIndexOutsideTheListIsRefusedWithBadIndexAndLogged)
{
    // Failed checks go to a log of this test's own.
    const std::string log = "test_dive_profile_errors.log";
    Varvik::setErrorLogFile(log.c_str());

    struct Case {
        int dives;
        int index;
        bool accepted;
    };
    const Case cases[] = {{3, 0, true}, {3, 2, true}, {3, 3, false}, {3, -1, false}, {0, 0, false}};
    for (const Case &c : cases) {
        SilentDevice device;
        device.m_dives = c.dives;
        Varvik::DiveInfo info;
        const std::size_t logged = fileText(log).size();
        EXPECT_EQ(device.diveInfo(info, c.index), c.accepted) << c.index << " of " << c.dives;
        EXPECT_EQ(device.status(), c.accepted ? DiveComputerAbs::StatusOk : DiveComputerAbs::StatusBadIndex);
        EXPECT_EQ(info, Varvik::DiveInfo{}); // a refused record stays as the facade cleared it
        const std::string added = fileText(log).substr(logged);
        if (c.accepted)
            EXPECT_EQ(added, "");
        else
            EXPECT_NE(added.find("VERIFY(index >= 0 && index < count) failed: file: DiveComputerAbs.cpp"),
                      std::string::npos)
                << added;
    }
    std::filesystem::remove(log);
}

// Whatever a device operation throws comes back as the neutral answer and a failure status, with the
// place and the kind of exception in the error log; a status the device set before it threw is kept.
TEST(DeviceGuard, EveryKindOfExceptionBecomesTheNeutralAnswerAndAFailureStatus)
{
    const std::string log = "test_dive_profile_guard.log";
    Varvik::setErrorLogFile(log.c_str());
    struct Case {
        const char *where;
        std::function<void()> raise;
        std::uint8_t statusBefore, statusAfter;
        const char *logged;
    };
    const Case cases[] = {
        {"Probe::outOfMemory", [] { throw std::bad_alloc(); }, DiveComputerAbs::StatusOk,
         DiveComputerAbs::StatusCommunication, "stopped by out of memory in Probe::outOfMemory"},
        {"Probe::standard", [] { throw std::out_of_range("vector index 7"); }, DiveComputerAbs::StatusOk,
         DiveComputerAbs::StatusCommunication, "stopped by vector index 7 in Probe::standard"},
        {"Probe::other", [] { throw 4; }, DiveComputerAbs::StatusNoEndMark, DiveComputerAbs::StatusNoEndMark,
         "stopped by an exception of unknown type in Probe::other"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        SilentDevice device;
        const std::size_t before = fileText(log).size();
        const int answer = Varvik::deviceGuarded(
            c.where, -1,
            [&] {
                device.setStatus(c.statusBefore);
                c.raise();
                return 5;
            },
            [&] { Varvik::markFailedByException(device); });
        EXPECT_EQ(answer, -1);
        EXPECT_EQ(device.status(), c.statusAfter);
        EXPECT_NE(fileText(log).substr(before).find(c.logged), std::string::npos) << fileText(log);
    }
    // Nothing thrown: the call's own answer, and nothing is changed.
    SilentDevice device;
    EXPECT_EQ(Varvik::deviceGuarded(
                  "Probe::none", -1, [] { return 5; }, [&] { device.setStatus(9); }),
              5);
    EXPECT_EQ(device.status(), DiveComputerAbs::StatusOk);
    std::filesystem::remove(log);
}

TEST(PersonalInfo, HoldsAtMost39CharactersAndAlwaysEndsWithZero)
{
    const std::string fifty(50, 'x'), forty(40, 'x'), thirtyNine(39, 'x');
    const std::pair<const char *, std::string> cases[] = {
        {nullptr, ""},
        {"", ""},
        {"Jo Diver, +358 40 123", "Jo Diver, +358 40 123"},
        {thirtyNine.c_str(), thirtyNine},
        {forty.c_str(), thirtyNine},
        {fifty.c_str(), thirtyNine},
    };
    for (const auto &[text, expected] : cases) {
        Varvik::PersonalInfo info(text);
        EXPECT_EQ(std::string(info.c_str()), expected);
        // Every byte after the text is zero, so a device that stores the whole block stores no junk.
        const auto &bytes = info.bytes();
        for (std::size_t i = expected.size(); i < bytes.size(); ++i)
            ASSERT_EQ(bytes[i], '\0') << "byte " << i << " of '" << expected << "'";
    }
}

TEST(PersonalInfo, StopsAtTheFirstZeroOfItsSource)
{
    const char source[] = "Owner\0hidden";
    Varvik::PersonalInfo info(source);
    EXPECT_STREQ(info.c_str(), "Owner");
    EXPECT_EQ(info.bytes()[6], '\0');
}

} // namespace
