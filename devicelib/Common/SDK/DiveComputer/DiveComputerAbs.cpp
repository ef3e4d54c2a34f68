// Base versions of the device interface shared by both families.
#include "Common/SDK/DiveComputer/DiveComputerAbs.h"

#include "Common/SDK/DiveComputer/ErrorLog.h"

namespace Varvik
{

DiveComputerAbs::~DiveComputerAbs() = default;

bool DiveComputerAbs::freeDiveHistory(FreeDiveHistory &)
{
    m_status = StatusNotSupported;
    return false;
}

bool DiveComputerAbs::resetFreeDiveHistory(int)
{
    m_status = StatusNotSupported;
    return false;
}

bool DiveComputerAbs::checkDiveIndex(int index, int count)
{
    if (VERIFY(index >= 0 && index < count))
        return true;
    m_status = StatusBadIndex;
    return false;
}

} // namespace Varvik
