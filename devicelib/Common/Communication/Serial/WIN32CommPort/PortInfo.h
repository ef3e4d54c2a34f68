// The list of present COM ports with their numbers and display names, for port scans and port choosers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Varvik
{
namespace Communication
{

struct PortInfo {
    std::int32_t m_portNumber = 0; // the n of COMn, as CommPort::open takes it
    std::string m_name;            // friendly name, then a blank and the location when there is one

    bool operator<(const PortInfo &other) const { return m_portNumber < other.m_portNumber; }
};

// Empties `ports`, fills it with the present ports in ascending number order and returns their count.
// With `onlyFree` only the ports that can be opened for exclusive use at this moment are listed.
int getPortInfos(std::vector<PortInfo> &ports, bool onlyFree = false);

} // namespace Communication
} // namespace Varvik
