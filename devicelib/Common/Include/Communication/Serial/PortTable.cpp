// COM number table: assigned paths first, then built-in UARTs at their fixed numbers, then every other
// device at the number it had before (remembered by identity) or the lowest free one.
#include "Common/Include/Communication/Serial/PortTable.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace Varvik
{
namespace Communication
{
namespace
{

// Follows symbolic links, so a link and the node it points to compare equal. A path that cannot be
// resolved, for example because it does not exist, comes back unchanged and is then compared as
// plain text.
std::string resolved(const std::string &path)
{
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    return ec ? path : canonical.string();
}

} // namespace

PortTable &PortTable::instance()
{
    static PortTable s_table;
    return s_table;
}

// A number outside 1 to MaxNumber is ignored, an empty path removes the entry, and a second call
// for the same number replaces the first. The line control is kept as a plain pointer that
// lineControlOf hands out again, so it must outlive its assignment.
void PortTable::assign(int number, const std::string &path, ILineControl *lineControl,
                       const std::string &friendlyName)
{
    if (number < 1 || number > MaxNumber)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (path.empty())
        m_assigned.erase(number);
    else
        m_assigned[number] = Assignment{path, lineControl, friendlyName};
}

void PortTable::unassign(int number)
{
    // No lock here: assign takes m_mutex itself, and a std::mutex must not be locked twice by one
    // thread.
    assign(number, std::string());
}

void PortTable::setSystemRoots(const SystemRoots &roots)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_roots = roots;
}

void PortTable::setNumberFile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_numberFile = path;
    // Numbers learnt from the previous file must not leak into the new one; the next listing loads
    // them again from there.
    m_numbers.clear();
}

std::vector<PortEntry> PortTable::ports()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return portsLocked();
}

bool PortTable::find(int number, PortEntry &entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (PortEntry &port : portsLocked()) {
        if (port.number == number) {
            entry = std::move(port);
            return true;
        }
    }
    return false;
}

int PortTable::numberOf(const std::string &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string wanted = resolved(path);
    for (const PortEntry &port : portsLocked()) {
        if (port.path == path || resolved(port.path) == wanted)
            return port.number;
    }
    // Port numbers start at 1, so 0 can stand for "no such port".
    return 0;
}

ILineControl *PortTable::lineControlOf(const std::string &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string wanted = resolved(path);
    // Searches the assignments only, without a device scan; a device that merely got its number by
    // scanning yields null.
    for (const auto &[number, assignment] : m_assigned) {
        if (assignment.path == path || resolved(assignment.path) == wanted)
            return assignment.lineControl;
    }
    return nullptr;
}

// The caller must hold m_mutex. Each pass adds the numbers it gives out to taken, and later passes
// avoid those, so the order of the passes is the order of priority.
std::vector<PortEntry> PortTable::portsLocked()
{
    loadNumbers();
    std::vector<SerialDevice> devices = scanSerialDevices(m_roots);
    std::vector<PortEntry> ports;
    std::set<int> taken;

    auto entryOf = [](int number, const SerialDevice &device) {
        return PortEntry{number, device.path, device.friendlyName, device.location, nullptr};
    };

    // A setting moves a present device to its number; a path that no scan finds (a pseudo-terminal, a
    // virtual port) is listed under a plain name with the path as its location.
    for (const auto &[number, assignment] : m_assigned) {
        std::error_code ec;
        // An absent path does not reserve its number: another device may get it in this listing.
        if (!fs::exists(assignment.path, ec))
            continue;
        PortEntry entry{number, assignment.path, "Serial Port", assignment.path, assignment.lineControl};
        const std::string target = resolved(assignment.path);
        auto same = std::find_if(devices.begin(), devices.end(),
                                 [&](const SerialDevice &device) { return resolved(device.path) == target; });
        if (same != devices.end()) {
            entry.friendlyName = same->friendlyName;
            entry.location = same->location;
            // Removed so that the later passes do not list the device again under a second number;
            // its name and location are copied first because erase invalidates the iterator.
            devices.erase(same);
        }
        if (!assignment.friendlyName.empty())
            entry.friendlyName = assignment.friendlyName;
        ports.push_back(std::move(entry));
        taken.insert(number);
    }

    std::vector<const SerialDevice *> unnumbered;
    for (const SerialDevice &device : devices) {
        // If a setting gave number 1 to another device, the UART with fixedNumber 1 is treated
        // like any other device. The pointers collected here point into devices, which must not
        // change from now on.
        if (device.fixedNumber > 0 && !taken.count(device.fixedNumber)) {
            ports.push_back(entryOf(device.fixedNumber, device));
            taken.insert(device.fixedNumber);
        } else {
            unnumbered.push_back(&device);
        }
    }
    // Identity order makes the first numbering of a set of new devices the same in every run.
    std::sort(unnumbered.begin(), unnumbered.end(),
              [](const SerialDevice *a, const SerialDevice *b) { return a->identity < b->identity; });

    std::vector<const SerialDevice *> newcomers;
    for (const SerialDevice *device : unnumbered) {
        auto known = m_numbers.find(device->identity);
        // A remembered number that is already taken, by a setting for instance, makes the device a
        // newcomer, and its new number then replaces the remembered one.
        if (known != m_numbers.end() && !taken.count(known->second)) {
            ports.push_back(entryOf(known->second, *device));
            taken.insert(known->second);
        } else {
            newcomers.push_back(device);
        }
    }

    bool changed = false;
    for (const SerialDevice *device : newcomers) {
        // Numbers remembered for absent devices stay theirs while any other number is free.
        std::set<int> remembered;
        // Rebuilt for each newcomer, because the previous round may have changed m_numbers.
        for (const auto &[identity, number] : m_numbers)
            remembered.insert(number);
        int number = 0;
        for (int candidate = FirstFreeNumber; candidate <= MaxNumber && !number; ++candidate) {
            if (!taken.count(candidate) && !remembered.count(candidate))
                number = candidate;
        }
        // Reached when the first search found nothing: now numbers below FirstFreeNumber and those
        // remembered for absent devices may be used too.
        for (int candidate = 1; candidate <= MaxNumber && !number; ++candidate) {
            if (!taken.count(candidate))
                number = candidate;
        }
        // With all numbers taken, the remaining newcomers stay out of the list.
        if (!number)
            break;
        // A number taken over from an absent device is forgotten there, so that two identities do
        // not claim it.
        std::erase_if(m_numbers, [&](const auto &item) { return item.second == number; });
        m_numbers[device->identity] = number;
        ports.push_back(entryOf(number, *device));
        taken.insert(number);
        changed = true;
    }
    if (changed)
        saveNumbers();

    std::sort(ports.begin(), ports.end(),
              [](const PortEntry &a, const PortEntry &b) { return a.number < b.number; });
    return ports;
}

// The number file holds one "number<TAB>identity" line per device seen.
void PortTable::loadNumbers()
{
    // Without a number file the numbers live in memory only.
    if (m_numberFile.empty())
        return;
    std::ifstream in(m_numberFile);
    if (!in)
        return;
    std::map<std::string, int> numbers;
    std::string line;
    while (std::getline(in, line)) {
        std::string::size_type tab = line.find('\t');
        if (tab == std::string::npos || tab + 1 >= line.size())
            continue;
        char *end = nullptr;
        long number = std::strtol(line.c_str(), &end, 10);
        // The digits must end exactly at the tab: "12<TAB>x" has end and tab both at offset 2 and
        // passes, while "12a<TAB>x" stops at 2 with the tab at 3 and is skipped. An empty number
        // field gives 0 and fails the range check.
        if (end != line.c_str() + tab || number < 1 || number > MaxNumber)
            continue;
        numbers[line.substr(tab + 1)] = static_cast<int>(number);
    }
    // Replaced only after the whole file was read; a file that cannot be opened leaves the numbers
    // in memory as they were.
    m_numbers = std::move(numbers);
}

// Written to a temporary file and renamed, so that a crash never leaves half a table.
void PortTable::saveNumbers() const
{
    if (m_numberFile.empty())
        return;
    const std::string temporary = m_numberFile + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out)
            return;
        for (const auto &[identity, number] : m_numbers)
            out << number << '\t' << identity << '\n';
        // If writing fails, the return comes before the rename and the existing table stays in
        // place. Leaving the block closes the stream before the file is renamed.
        if (!out.flush())
            return;
    }
    std::error_code ec;
    fs::rename(temporary, m_numberFile, ec);
}

} // namespace Communication
} // namespace Varvik
