// The present COM ports as the port list and the COM number table show them, over a sysfs tree built
// in a temporary folder: which ttys count, their numbers, names, and the free-port test.
#include "Common/Communication/Serial/WIN32CommPort/PortInfo.h"
#include "Common/Include/Communication/Serial/ExclusiveOpen.h"
#include "Common/Include/Communication/Serial/PortTable.h"
#include "SystemTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Varvik::Communication;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace
{

using support::SystemTree;

// Points the process-wide PortTable at a temporary device tree before each test and takes that
// setup back afterwards. Tests add devices to the tree, optionally pin numbers through assign(),
// and compare what list() returns.
class PortList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PortTable::instance().setSystemRoots(m_tree.roots());
        PortTable::instance().setNumberFile(m_tree.file("numbers"));
    }
    void TearDown() override
    {
        // The table outlives the fixture, so a number left assigned here would show up in the
        // tests that follow.
        for (int number : m_assigned)
            PortTable::instance().unassign(number);
        PortTable::instance().setSystemRoots(SystemRoots{});
        PortTable::instance().setNumberFile("");
    }
    // Tests pin numbers through this helper rather than on the table directly, because only
    // numbers recorded in m_assigned are undone by TearDown.
    void assign(int number, const std::string &path)
    {
        PortTable::instance().assign(number, path);
        m_assigned.push_back(number);
    }
    // A later run of the program: the numbers come from the file alone.
    void restart() { PortTable::instance().setNumberFile(m_tree.file("numbers")); }

    static std::vector<std::pair<int, std::string>> list(bool onlyFree = false)
    {
        // The vector starts with an entry that belongs to no device: if getPortInfos appended
        // instead of replacing, 99 would appear in the result and break the caller's comparison.
        std::vector<PortInfo> ports{{99, "left over"}};
        int count = getPortInfos(ports, onlyFree);
        EXPECT_EQ(count, static_cast<int>(ports.size()));
        std::vector<std::pair<int, std::string>> result;
        for (const PortInfo &port : ports)
            result.emplace_back(port.m_portNumber, port.m_name);
        return result;
    }

    SystemTree m_tree;
    std::vector<int> m_assigned;
};

TEST_F(PortList, IsEmptyWithoutSerialDevices)
{
    m_tree.virtualTty("console");
    m_tree.virtualTty("tty0");
    // A UART slot whose second argument is 0 yields no port, whereas the next test's uart(0, 4)
    // does.
    m_tree.uart(0, 0);

    std::vector<PortInfo> ports{{4, "stale"}};
    EXPECT_EQ(getPortInfos(ports, false), 0);
    EXPECT_TRUE(ports.empty());
}

// The lone working UART gets 1, and the other devices are numbered from 3 upwards, so 2 stays
// unused. The pinned path keeps its 10.
TEST_F(PortList, ListsEveryKindOfSerialDeviceInNumberOrder)
{
    m_tree.virtualTty("tty1");
    m_tree.uart(0, 4);
    m_tree.uart(1, 0);
    m_tree.usbSerial("ttyUSB0", "1-2", "FT232R USB UART", "usb-FTDI_FT232R_A1B2C3-if00-port0");
    m_tree.usbAcm("ttyACM0", "1-3", "166:0");
    m_tree.virtualTty("rfcomm0");
    assign(10, m_tree.file("virtual-port"));
    // A pinned path is listed only if it exists when the list is made, so creating the file after
    // assign() is early enough. Number 12 points to a path that is never created and is left out.
    std::ofstream(m_tree.file("virtual-port")) << "";
    assign(12, m_tree.file("absent-port"));

    EXPECT_THAT(list(), ElementsAre(Pair(1, "Communications Port 00:00"), Pair(3, "FT232R USB UART USB 1-2"),
                                    Pair(4, "USB Serial Port USB 1-3"), Pair(5, "Bluetooth Serial Port"),
                                    Pair(10, "Serial Port " + m_tree.file("virtual-port"))));
}

TEST_F(PortList, BluetoothPortsCarryTheWordThatCallersLeaveOut)
{
    m_tree.virtualTty("rfcomm3");
    m_tree.usbSerial("ttyUSB0", "1-2", "CP2102 USB to UART Bridge Controller", "");

    std::vector<std::pair<int, std::string>> ports = list();
    ASSERT_EQ(ports.size(), 2u);
    // Takes the name by value because it is upper-cased in place, which makes the search
    // independent of case.
    auto isBluetooth = [](std::string name) {
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        return name.find("BLUETOOTH") != std::string::npos;
    };
    EXPECT_EQ(
        std::count_if(ports.begin(), ports.end(), [&](const auto &port) { return isBluetooth(port.second); }),
        1);
}

TEST_F(PortList, TakesNameAndLocationFromTheUdevDatabaseWhenSysfsHasNone)
{
    m_tree.usbAcm("ttyACM0", "1-4", "166:1");
    // The record is found by the device number 166:1 given to usbAcm. The underscore in ID_MODEL
    // becomes a space, and ID_PATH stands where "USB 1-4" would otherwise be.
    m_tree.udevData("166:1", "I:123\nE:ID_MODEL=Dive_Cable\nE:ID_PATH=pci-0000:00:14.0-usb-0:4:1.0\n");

    EXPECT_THAT(list(), ElementsAre(Pair(3, "Dive Cable pci-0000:00:14.0-usb-0:4:1.0")));
}

TEST_F(PortList, OnlyFreeLeavesOutPortsHeldByAnotherUser)
{
    m_tree.usbSerial("ttyUSB0", "1-2", "Cable A", "usb-A-if00");
    m_tree.usbSerial("ttyUSB1", "1-5", "Cable B", "usb-B-if00");
    // The holder is this same process, so the free-port test must notice an exclusive open made
    // within the program too. Cable B still shows as 4: filtering hides an entry without
    // renumbering the rest.
    int held = openExclusive(m_tree.node("ttyUSB0").c_str());
    ASSERT_GE(held, 0);

    EXPECT_THAT(list(true), ElementsAre(Pair(4, "Cable B USB 1-5")));
    EXPECT_THAT(list(false), ElementsAre(Pair(3, "Cable A USB 1-2"), Pair(4, "Cable B USB 1-5")));
    closeExclusive(held);
    EXPECT_EQ(list(true).size(), 2u);
}

TEST_F(PortList, DeviceKeepsItsNumberAcrossRunsAndReplugging)
{
    m_tree.usbSerial("ttyUSB0", "1-2", "Cable B", "usb-B-if00");
    // This listing must come before restart(), since it is what gives B its 3 for the next run to
    // find.
    EXPECT_THAT(list(), ElementsAre(Pair(3, "Cable B USB 1-2")));

    // Next run: a device whose identity sorts first arrives, and B comes back as ttyUSB1 on another hub port.
    restart();
    // The node name is freed first so that another device can take it. B is then recognised by its
    // usb-B-if00 identity, although its tty name and hub port have both changed.
    m_tree.removeTty("ttyUSB0");
    m_tree.usbSerial("ttyUSB0", "1-6", "Cable A", "usb-A-if00");
    m_tree.usbSerial("ttyUSB1", "1-7", "Cable B", "usb-B-if00");
    EXPECT_THAT(list(), ElementsAre(Pair(3, "Cable B USB 1-7"), Pair(4, "Cable A USB 1-6")));

    // B is unplugged: its number stays reserved for it rather than going to a newcomer.
    restart();
    m_tree.removeTty("ttyUSB1");
    m_tree.usbSerial("ttyUSB2", "1-8", "Cable C", "usb-C-if00");
    EXPECT_THAT(list(), ElementsAre(Pair(4, "Cable A USB 1-6"), Pair(5, "Cable C USB 1-8")));
}

TEST_F(PortList, SettingMovesAPresentDeviceToItsNumber)
{
    m_tree.usbSerial("ttyUSB0", "1-2", "Cable A", "usb-A-if00");
    m_tree.uart(0, 4);
    // Without the setting this cable would get 3, the first number for USB devices.
    assign(7, m_tree.node("ttyUSB0"));
    // This takes the number ttyS0 otherwise gets, so the UART moves to 3, which the cable has left
    // free.
    assign(1, m_tree.file("virtual-port"));
    std::ofstream(m_tree.file("virtual-port")) << "";

    EXPECT_THAT(list(), ElementsAre(Pair(1, "Serial Port " + m_tree.file("virtual-port")),
                                    Pair(3, "Communications Port 00:00"), Pair(7, "Cable A USB 1-2")));

    PortEntry entry;
    ASSERT_TRUE(PortTable::instance().find(7, entry));
    EXPECT_EQ(entry.path, m_tree.node("ttyUSB0"));
    EXPECT_FALSE(PortTable::instance().find(8, entry));
    EXPECT_EQ(PortTable::instance().numberOf(m_tree.node("ttyS0")), 3);
    // An unknown path gives 0, which is therefore no valid port number.
    EXPECT_EQ(PortTable::instance().numberOf(m_tree.file("nothing")), 0);
}

} // namespace
