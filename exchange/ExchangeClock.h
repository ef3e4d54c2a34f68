// The wall clock of the exchange formats: the DL7 file header's time stamp and the Send to DAN file name
// read it here, so that tests can set the instant (and choose the zone with TZ).
#pragma once

#include <ctime>
#include <functional>

namespace exchange
{

// The current instant (time(nullptr) unless a test set a clock).
std::time_t Now();

// Puts a clock in force for the lifetime of the object; the previous one returns afterwards.
class ScopedClock
{
public:
    explicit ScopedClock(std::function<std::time_t()> clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    std::function<std::time_t()> m_previous;
};

} // namespace exchange
