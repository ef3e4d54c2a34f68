// The personal-text record: the one device record with a rule of its own for how it is built.
#include "Common/SDK/DiveComputer/DeviceRecords.h"

namespace Varvik
{

PersonalInfo::PersonalInfo(const char *text)
{
    if (text == nullptr)
        return;
    std::size_t n = 0;
    while (n < Size - 1 && text[n] != '\0') {
        m_text[n] = text[n];
        ++n;
    }
}

} // namespace Varvik
