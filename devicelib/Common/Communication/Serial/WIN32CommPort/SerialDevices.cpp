// Scans /sys/class/tty, /dev/serial/by-id and the udev database for the present serial devices.
#include "Common/Communication/Serial/WIN32CommPort/SerialDevices.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace Varvik
{
namespace Communication
{
namespace
{

std::string firstLine(const fs::path &file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

bool startsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The udev database entry of a character device: "E:KEY=VALUE" lines of its properties.
std::map<std::string, std::string> udevProperties(const SystemRoots &roots, const fs::path &ttyEntry)
{
    std::map<std::string, std::string> properties;
    std::string dev = firstLine(ttyEntry / "dev"); // "188:0"
    if (dev.empty())
        return properties;
    std::ifstream in(fs::path(roots.udev) / ("c" + dev));
    std::string line;
    while (std::getline(in, line)) {
        if (!startsWith(line, "E:"))
            continue;
        std::string::size_type eq = line.find('=');
        if (eq != std::string::npos)
            properties[line.substr(2, eq - 2)] = line.substr(eq + 1);
    }
    return properties;
}

std::string property(const std::map<std::string, std::string> &properties, const char *key)
{
    auto it = properties.find(key);
    return it == properties.end() ? std::string() : it->second;
}

// udev writes blanks in ID_MODEL as underscores.
std::string blanks(std::string text)
{
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// The USB device (the directory with idVendor) that the tty's device hangs under, or empty.
fs::path usbDeviceOf(const fs::path &sysRoot, fs::path dir)
{
    std::error_code ec;
    fs::path root = fs::weakly_canonical(sysRoot, ec);
    while (!dir.empty() && dir != root && dir != dir.root_path()) {
        if (fs::exists(dir / "idVendor", ec))
            return dir;
        dir = dir.parent_path();
    }
    return {};
}

// by-id link name for each kernel name whose node a /dev/serial/by-id link points at.
std::map<std::string, std::string> byIdNames(const SystemRoots &roots)
{
    std::map<std::string, std::string> names;
    std::error_code ec;
    for (const fs::directory_entry &link :
         fs::directory_iterator(fs::path(roots.dev) / "serial" / "by-id", ec)) {
        fs::path target = fs::read_symlink(link.path(), ec);
        if (!ec)
            names.emplace(target.filename().string(), link.path().filename().string());
    }
    return names;
}

int ttySNumber(const std::string &name)
{
    int index = -1;
    const char *first = name.data() + 4, *last = name.data() + name.size();
    auto [end, error] = std::from_chars(first, last, index);
    return (error == std::errc() && end == last && index >= 0) ? index + 1 : 0;
}

} // namespace

std::vector<SerialDevice> scanSerialDevices(const SystemRoots &roots)
{
    std::vector<SerialDevice> devices;
    const fs::path classTty = fs::path(roots.sys) / "class" / "tty";
    const std::map<std::string, std::string> byId = byIdNames(roots);
    std::error_code ec;
    for (const fs::directory_entry &entry : fs::directory_iterator(classTty, ec)) {
        const fs::path ttyEntry = entry.path();
        SerialDevice device;
        device.kernelName = ttyEntry.filename().string();
        device.path = (fs::path(roots.dev) / device.kernelName).string();
        const std::map<std::string, std::string> udev = udevProperties(roots, ttyEntry);
        std::error_code linkError;
        const fs::path deviceDir = fs::canonical(ttyEntry / "device", linkError);

        if (startsWith(device.kernelName, "rfcomm")) {
            // Bound Bluetooth serial ports are virtual ttys without a device link; callers recognise
            // and leave them out by this name.
            device.friendlyName = "Bluetooth Serial Port";
        } else if (linkError) {
            continue; // consoles, virtual terminals and other ttys without hardware
        } else if (startsWith(device.kernelName, "ttyS")) {
            // The 8250 driver registers placeholder ports; only those with a UART type are real.
            std::string type = firstLine(ttyEntry / "type");
            if (type.empty() || type == "0")
                continue;
            device.fixedNumber = ttySNumber(device.kernelName);
            device.friendlyName = "Communications Port";
        }

        fs::path usb = linkError ? fs::path() : usbDeviceOf(roots.sys, deviceDir);
        if (device.friendlyName.empty()) {
            if (!usb.empty())
                device.friendlyName = firstLine(usb / "product");
            if (device.friendlyName.empty())
                device.friendlyName = property(udev, "ID_MODEL_FROM_DATABASE");
            if (device.friendlyName.empty())
                device.friendlyName = blanks(property(udev, "ID_MODEL"));
            if (device.friendlyName.empty())
                device.friendlyName = usb.empty() ? "Serial Port" : "USB Serial Port";
        }

        device.location = property(udev, "ID_PATH");
        if (device.location.empty() && !usb.empty())
            device.location = "USB " + usb.filename().string();
        if (device.location.empty() && !linkError)
            device.location = deviceDir.filename().string();

        auto link = byId.find(device.kernelName);
        if (link != byId.end())
            device.identity = "by-id:" + link->second;
        else if (!property(udev, "ID_PATH").empty())
            device.identity = "path:" + property(udev, "ID_PATH");
        else if (!linkError) {
            // A USB serial converter names its port device after the tty (…/1-2:1.0/ttyUSB0), and the tty
            // number changes with the plugging order: the physical path above it does not.
            fs::path physical =
                deviceDir.filename() == device.kernelName ? deviceDir.parent_path() : deviceDir;
            device.identity = "sysfs:" + fs::relative(physical, fs::weakly_canonical(roots.sys)).string();
        } else
            device.identity = "tty:" + device.kernelName;
        devices.push_back(std::move(device));
    }
    std::sort(devices.begin(), devices.end(),
              [](const SerialDevice &a, const SerialDevice &b) { return a.kernelName < b.kernelName; });
    return devices;
}

} // namespace Communication
} // namespace Varvik
