// The device library's lock: taken through SwToolkit::TLock. It is recursive, because the serial port
// re-enters its own locks on one thread (close from inside a read, for example).
#pragma once

#include "Common/SDK/DiveComputer/Lock.h"

#include <mutex>

namespace Varvik
{
namespace Os
{

class TMutex : SwToolkit::NoCopy
{
public:
    TMutex() = default;

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

} // namespace Os
} // namespace Varvik
