// Port list over the COM number table; the free-port test is a real exclusive open, closed at once.
#include "Common/Communication/Serial/WIN32CommPort/PortInfo.h"

#include "Common/Include/Communication/Serial/ExclusiveOpen.h"
#include "Common/Include/Communication/Serial/PortTable.h"

#include <algorithm>

namespace Varvik
{
namespace Communication
{

int getPortInfos(std::vector<PortInfo> &ports, bool onlyFree)
{
    ports.clear();
    for (const PortEntry &entry : PortTable::instance().ports()) {
        if (onlyFree) {
            int fd = openExclusive(entry.path.c_str());
            if (fd < 0)
                continue;
            closeExclusive(fd);
        }
        PortInfo info;
        info.m_portNumber = entry.number;
        info.m_name = entry.friendlyName;
        if (!entry.location.empty())
            info.m_name += " " + entry.location;
        ports.push_back(std::move(info));
    }
    std::stable_sort(ports.begin(), ports.end());
    return static_cast<int>(ports.size());
}

} // namespace Communication
} // namespace Varvik
