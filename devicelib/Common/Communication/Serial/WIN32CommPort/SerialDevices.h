// The serial devices present on the machine as sysfs and the udev database describe them: the raw
// material of the COM number table and the port list. The roots are parameters so tests scan a fixture tree.
#pragma once

#include <string>
#include <vector>

namespace Varvik
{
namespace Communication
{

struct SystemRoots {
    std::string sys = "/sys";
    std::string dev = "/dev";
    std::string udev = "/run/udev/data";
};

struct SerialDevice {
    std::string kernelName;   // ttyUSB0
    std::string path;         // the device node under the dev root
    std::string identity;     // what stays the same for this device between runs and re-plugging
    std::string friendlyName; // what the port list shows; "Bluetooth" for an rfcomm port
    std::string location;     // where it hangs (USB path, bus address); may be empty
    int fixedNumber = 0;      // built-in UART ttyS<k> is COM<k+1>; 0 for the rest
};

// Every tty backed by a device (and every rfcomm port), sorted by kernel name. Placeholder 8250 ports
// that have no UART behind them are left out.
std::vector<SerialDevice> scanSerialDevices(const SystemRoots &roots);

} // namespace Communication
} // namespace Varvik
