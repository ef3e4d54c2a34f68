// What both older interface cables do around a write: RTS up before the first byte, held for a while
// after the driver took the bytes, then down again, also when the write failed.
#pragma once

#include "Common/Include/Communication/Serial/CommPort.h"

#include <chrono>
#include <thread>

namespace Varvik
{
namespace Communication
{

inline bool writeWithRts(CommPort &port, const unsigned char *data, std::size_t length,
                         std::chrono::milliseconds holdAfter)
{
    port.setRts(true);
    bool result = port.write(data, length);
    std::this_thread::sleep_for(holdAfter);
    port.setRts(false);
    return result;
}

} // namespace Communication
} // namespace Varvik
