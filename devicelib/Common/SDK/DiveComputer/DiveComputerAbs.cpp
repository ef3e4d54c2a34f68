// Base versions of the device interface shared by both families.
#include "Common/SDK/DiveComputer/DiveComputerAbs.h"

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
    // TODO(devcore): write the failed check to the error log through VERIFY once it has landed.
    if (index >= 0 && index < count)
        return true;
    m_status = StatusBadIndex;
    return false;
}

} // namespace Varvik
