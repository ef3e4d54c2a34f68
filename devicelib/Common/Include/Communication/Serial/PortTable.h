// The one table that turns a COM port number into a device path. A setting (or a test) names the device
// of COMn; the other present serial devices get numbers that stay the same for the same device.
#pragma once

#include "Common/Communication/Serial/WIN32CommPort/SerialDevices.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Varvik
{
namespace Communication
{

class ILineControl;

struct PortEntry {
    int number = 0;
    std::string path;
    std::string friendlyName;
    std::string location;
    ILineControl *lineControl = nullptr; // null: the device's own lines (termiosLineControl)
};

class PortTable
{
public:
    // COM numbers run from 1 to this, as on the systems whose port numbers the logbook stores.
    static constexpr int MaxNumber = 256;
    // Devices without a number of their own start here: 1 and 2 stay free for built-in ports.
    static constexpr int FirstFreeNumber = 3;

    static PortTable &instance();

    // COMn is the device at `path`; a line control, when given, switches its modem lines (tests watch
    // RTS through a recorder), and a friendly name, when given, is the name the port list shows for it in
    // place of the one found for the device. An empty path removes the assignment. Numbers outside
    // 1..MaxNumber are ignored.
    void assign(int number, const std::string &path, ILineControl *lineControl = nullptr,
                const std::string &friendlyName = std::string());
    void unassign(int number);

    // Where present devices are looked for; a fixture tree in tests.
    void setSystemRoots(const SystemRoots &roots);
    // The file that remembers which device had which number, so that numbers survive a restart. Without
    // one they are kept for the life of the process.
    void setNumberFile(const std::string &path);

    // The present ports in ascending number order: assigned paths that exist and the scanned devices.
    std::vector<PortEntry> ports();
    // The present port with this number; false when there is none.
    bool find(int number, PortEntry &entry);
    // The number of the port whose path is `path` (as given or resolved), 0 when it has none.
    int numberOf(const std::string &path);
    // The line control assigned with `path`, or null for the device's own lines.
    ILineControl *lineControlOf(const std::string &path);

private:
    PortTable() = default;
    std::vector<PortEntry> portsLocked();
    void loadNumbers();
    void saveNumbers() const;

    struct Assignment {
        std::string path;
        ILineControl *lineControl;
        std::string friendlyName; // empty: the scanned device's name, else "Serial Port"
    };

    // Asked by every thread that opens a port (the loading thread among them) and changed by the main
    // thread and tests: every member below only under m_mutex.
    std::mutex m_mutex;
    std::map<int, Assignment> m_assigned;
    SystemRoots m_roots;
    std::string m_numberFile;
    std::map<std::string, int> m_numbers; // device identity -> number given to it
};

} // namespace Communication
} // namespace Varvik
