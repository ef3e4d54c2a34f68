// A sysfs, /dev and udev database in miniature in a temporary folder, for the tests that scan serial
// devices: the port list, the COM number table, and the start-up that names the number file.
#pragma once

#include "Common/Communication/Serial/WIN32CommPort/SerialDevices.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace support
{

namespace fs = std::filesystem;
using Varvik::Communication::SystemRoots;

// A sysfs, /dev and udev database in miniature, with the links laid out as the kernel lays them.
class SystemTree
{
public:
    SystemTree()
    {
        char pattern[] = "/tmp/portlist-XXXXXX";
        m_root = ::mkdtemp(pattern);
        fs::create_directories(sys() / "class" / "tty");
        fs::create_directories(dev() / "serial" / "by-id");
        fs::create_directories(udev());
    }
    ~SystemTree() { fs::remove_all(m_root); }

    fs::path sys() const { return m_root / "sys"; }
    fs::path dev() const { return m_root / "dev"; }
    fs::path udev() const { return m_root / "udev"; }
    SystemRoots roots() const { return SystemRoots{sys().string(), dev().string(), udev().string()}; }

    // Built-in UART ttyS<index>; the 8250 driver's placeholders have type 0.
    void uart(int index, int type)
    {
        std::string name = "ttyS" + std::to_string(index);
        fs::path bus = "devices/pnp0/00:0" + std::to_string(index);
        tty(name, bus / "tty" / name, bus);
        write(sys() / bus / "tty" / name / "type", std::to_string(type));
    }

    // A USB serial converter: the port device under the interface, the product text on the USB device.
    void usbSerial(const std::string &name, const std::string &usbPort, const std::string &product,
                   const std::string &byId)
    {
        fs::path usb = "devices/pci0000:00/0000:00:14.0/usb1/" + usbPort;
        fs::path port = usb / (usbPort + ":1.0") / name;
        tty(name, port / "tty" / name, port);
        write(sys() / usb / "idVendor", "0403");
        if (!product.empty())
            write(sys() / usb / "product", product);
        if (!byId.empty())
            fs::create_symlink("../../" + name, dev() / "serial" / "by-id" / byId);
    }

    // A CDC-ACM modem-class device: the tty hangs directly under the USB interface.
    void usbAcm(const std::string &name, const std::string &usbPort, const std::string &devNumbers)
    {
        fs::path usb = "devices/pci0000:00/0000:00:14.0/usb1/" + usbPort;
        fs::path interface = usb / (usbPort + ":1.0");
        tty(name, interface / "tty" / name, interface);
        write(sys() / usb / "idVendor", "1234");
        write(sys() / "class" / "tty" / name / "dev", devNumbers);
    }

    // A virtual tty: no device link (consoles, virtual terminals, bound Bluetooth ports).
    void virtualTty(const std::string &name) { tty(name, "devices/virtual/tty/" + name, {}); }

    void udevData(const std::string &devNumbers, const std::string &lines)
    {
        write(udev() / ("c" + devNumbers), lines);
    }

    void removeTty(const std::string &name)
    {
        fs::remove(sys() / "class" / "tty" / name);
        fs::remove(dev() / name);
        for (const auto &link : fs::directory_iterator(dev() / "serial" / "by-id")) {
            if (fs::read_symlink(link.path()).filename() == name)
                fs::remove(link.path());
        }
    }

    std::string node(const std::string &name) const { return (dev() / name).string(); }
    std::string file(const std::string &name) const { return (m_root / name).string(); }

private:
    void tty(const std::string &name, const fs::path &ttyDir, const fs::path &deviceDir)
    {
        fs::create_directories(sys() / ttyDir);
        fs::create_directory_symlink(fs::path("../..") / ttyDir, sys() / "class" / "tty" / name);
        if (!deviceDir.empty()) {
            fs::create_directories(sys() / deviceDir);
            fs::create_directory_symlink(fs::relative(sys() / deviceDir, sys() / ttyDir),
                                         sys() / ttyDir / "device");
        }
        write(dev() / name, ""); // the node itself: a plain file opens and locks like one
    }

    static void write(const fs::path &file, const std::string &text) { std::ofstream(file) << text << "\n"; }

    fs::path m_root;
};

} // namespace support
