// The port test: an exclusive open through the serial layer, closed at once.
#include "PortExists.h"

#include "Common/Include/Communication/Serial/ExclusiveOpen.h"
#include "Common/Include/Communication/Serial/PortTable.h"

bool PortExists(int portNumber)
{
    if (portNumber < 0)
        return true;
    Varvik::Communication::PortEntry entry;
    if (!Varvik::Communication::PortTable::instance().find(portNumber, entry))
        return false;
    const int fd = Varvik::Communication::openExclusive(entry.path.c_str());
    if (fd < 0)
        return false;
    Varvik::Communication::closeExclusive(fd);
    return true;
}
