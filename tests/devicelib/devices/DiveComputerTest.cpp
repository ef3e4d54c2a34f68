// The facade and its model registry: which ports are probed, how a model name is matched, the
// service-only model, and what every call gives back without a device.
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

// Builds the facade on a named port, or on port 0 to scan, and judges the attempt by its
// connection state, status, port number and model name. Emulated instruments sit behind
// pseudo-terminal links that record what arrives, so a test can tell a port that was refused
// unopened from one that was probed without success. Probing happens in the facade's constructor,
// so instruments, Bluetooth marks and the service-mode code must be in place before it runs. The
// fixtures share that code as static state and clear it after each test.
constexpr int kPort = 51;

class Facade : public ::testing::Test
{
protected:
    // The code belongs to the class and outlives every DiveComputer object, so a code left by one
    // test would open the service-only model in the next.
    ~Facade() override { DiveComputer::setServiceModeCode(""); }

    // Base members are built before those of a derived fixture, so the time scale and the port
    // isolation already hold when ServiceModel opens its link.
    devtest::TimeScale m_fast{devtest::kFast};
    devtest::IsolatedPorts m_ports;
};

TEST_F(Facade, ScanWithoutFreePortsFindsNothingAndReportsNoFailure)
{
    // Port 0 asks for a scan and a null name accepts any model. A scan that meets no port keeps
    // status 0, while a named port that is missing gives 5.
    DiveComputer computer(0, nullptr);
    EXPECT_FALSE(computer.isConnected());
    EXPECT_EQ(computer.getStatus(), 0);
    EXPECT_EQ(computer.getPortNumber(), 0);
    EXPECT_STREQ(computer.getModelName(), "");
}

TEST_F(Facade, NamedPortThatIsMissingOrABluetoothPortIsNotProbed)
{
    ptylink::PtyLink bluetooth(kPort);
    m_ports.markBluetooth(bluetooth.devicePath());
    // The first port exists but is marked as Bluetooth, the second was never created. Both end in
    // status 5, and the link's empty receive buffer shows that no byte was sent.
    for (int port : {kPort, kPort + 1}) {
        DiveComputer computer(port, "Nembo9");
        EXPECT_FALSE(computer.isConnected());
        EXPECT_EQ(computer.getStatus(), 5);
    }
    EXPECT_TRUE(bluetooth.received().empty());
}

// Status 3 without traffic means that the name was turned down before the port was used; status 2
// with traffic means that the name was known but its device got no answer.
struct NameCase {
    const char *modelName;
    bool found;
    int status;
    bool portTouched;
};

// Streaming a null char pointer is undefined, and one of the cases holds one.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << (c.modelName ? c.modelName : "null");
}

class ModelName : public Facade, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(ModelName, IsMatchedWithoutCaseAndInFull)
{
    // Code 14 is the model that the registry calls Nembo9. An empty log is enough, as no dives are
    // read here.
    NemboEmulator emulator(14, devtest::nemboLog(14, {}).image());
    NemboPtyInstrument instrument(emulator, kPort);
    DiveComputer computer(kPort, GetParam().modelName);
    EXPECT_EQ(computer.isConnected(), GetParam().found);
    EXPECT_EQ(computer.getStatus(), GetParam().status);
    // The std::string operand makes this a comparison of text, not of pointers. The name comes
    // back in the registry's spelling, so "NEMBO9" still gives "Nembo9".
    EXPECT_EQ(computer.getModelName(), std::string(GetParam().found ? "Nembo9" : ""));
    EXPECT_EQ(!instrument.link().received().empty(), GetParam().portTouched);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ModelName,
    ::testing::Values(NameCase{"nembo9", true, 0, true}, NameCase{"NEMBO9", true, 0, true},
                      NameCase{"Nembo", false, 3, false}, NameCase{"Nembo99", false, 3, false},
                      // Any family: the RTS-switched cable's probe fails, the plain one's finds it.
                      NameCase{nullptr, true, 0, true}, NameCase{"", true, 0, true},
                      // Another family's model: its device finds no instrument of its own.
                      NameCase{"Sparrel", false, 2, true}),
    [](const auto &info) {
        // GoogleTest needs a non-empty, unique name for each case, so the null and the empty model
        // name get words of their own.
        std::string name = info.param.modelName ? info.param.modelName : "null";
        return name.empty() ? std::string("empty") : name;
    });

TEST_F(Facade, ScanSkipsBluetoothPortsAndKeepsTheFirstPortThatAnswers)
{
    // Both instruments are the same model, so the model name cannot show which one was found; the
    // port number and the silence on the first link do.
    NemboEmulator hidden(16, devtest::nemboLog(16, {}).image());
    NemboPtyInstrument behindBluetooth(hidden, kPort);
    m_ports.markBluetooth(behindBluetooth.link().devicePath());
    NemboEmulator emulator(16, devtest::nemboLog(16, {}).image());
    NemboPtyInstrument instrument(emulator, kPort + 2);

    DiveComputer computer(0, nullptr);
    ASSERT_TRUE(computer.isConnected());
    EXPECT_EQ(computer.getPortNumber(), kPort + 2);
    EXPECT_STREQ(computer.getModelName(), "Corvane2");
    EXPECT_TRUE(behindBluetooth.link().received().empty());
}

class ServiceModel : public Facade
{
protected:
    // Code 13 is the service-only model. The emulator is declared before the instrument because
    // the instrument is built on it.
    TarnEmulator m_emulator{13};
    TarnPtyInstrument m_instrument{m_emulator, kPort};
};

TEST_F(ServiceModel, IsRefusedUnlessTheCallerPassesTheServiceModeCode)
{
    {
        DiveComputer computer(kPort, "Lirrit");
        EXPECT_FALSE(computer.isConnected());
        EXPECT_EQ(computer.getStatus(), 3);
    }
    // From here on a code is configured, yet the model's own name is still refused: the code has
    // to be passed in place of the name.
    DiveComputer::setServiceModeCode("svc-2931");
    {
        DiveComputer computer(kPort, "Lirrit");
        EXPECT_FALSE(computer.isConnected());
        EXPECT_EQ(computer.getStatus(), 3);
    }
    {
        DiveComputer computer(kPort, "SVC-2931"); // the code is compared exactly
        EXPECT_FALSE(computer.isConnected());
        EXPECT_EQ(computer.getStatus(), 3);
    }
    // The earlier objects ended with their blocks, so the port is free again. The facade then
    // reports the model's real name, not the code that opened it.
    DiveComputer computer(kPort, "svc-2931");
    ASSERT_TRUE(computer.isConnected());
    EXPECT_STREQ(computer.getModelName(), "Lirrit");
}

TEST_F(Facade, EveryCallWithoutDeviceGivesANeutralResultAndClearedRecords)
{
    DiveComputer computer(kPort, "Nembo9");
    ASSERT_FALSE(computer.isConnected());
    // The records start with non-default values, so the comparisons with empty records below prove
    // that the failing calls cleared them.
    DiveTime time{2020, 1, 2, 3, 4, 5};
    DiveInfo info;
    info.year = 1999;
    DeviceInfo device{{1, 2, 3, 4}, {5, 6, 7, 8}};
    PersonalInfo personal("someone");
    DiveHistory history{1, 2, 3, 4, 5, 6};
    FreeDiveHistory freeHistory{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(computer.readDiveHeaders(), 0);
    EXPECT_FALSE(computer.getDiveTime(time, 0));
    EXPECT_FALSE(computer.getDiveInfo(info, 0));
    EXPECT_EQ(computer.getProfile(0), nullptr);
    EXPECT_FALSE(computer.getDeviceInfo(device));
    EXPECT_FALSE(computer.getPersonalInfo(personal));
    EXPECT_FALSE(computer.setPersonalInfo(personal));
    EXPECT_FALSE(computer.getDiveHistory(history));
    EXPECT_FALSE(computer.getFreeDiveHistory(freeHistory));
    EXPECT_FALSE(computer.resetMaxDepth());
    EXPECT_FALSE(computer.resetFreeDiveHistory(15));
    devtest::ProgressRecorder progress;
    EXPECT_FALSE(computer.startLoading(&progress));
    EXPECT_EQ(time, DiveTime{});
    EXPECT_EQ(info, DiveInfo{});
    EXPECT_EQ(device, DeviceInfo{});
    EXPECT_EQ(personal, PersonalInfo{});
    EXPECT_EQ(history, DiveHistory{});
    EXPECT_EQ(freeHistory, FreeDiveHistory{});
    EXPECT_EQ(computer.getStatus(), 5); // the facade's own status stays
    EXPECT_TRUE(progress.seen().empty());
}

TEST_F(Facade, FreeDiveHistoryOfTheOlderFamilyIsRefusedWithoutTraffic)
{
    TarnEmulator emulator(1);
    TarnPtyInstrument instrument(emulator, kPort);
    DiveComputer computer(kPort, "Sparrel");
    ASSERT_TRUE(computer.isConnected());
    // Connecting has already caused traffic, so the count is taken afterwards and covers the
    // refused call alone.
    const std::size_t before = emulator.counters().transactions;
    FreeDiveHistory history{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(computer.getFreeDiveHistory(history));
    EXPECT_EQ(history, FreeDiveHistory{});
    EXPECT_EQ(computer.getStatus(), 7);
    EXPECT_EQ(emulator.counters().transactions, before);
}

} // namespace
