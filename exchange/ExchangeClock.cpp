// The exchange formats' clock and its test seam.
#include "exchange/ExchangeClock.h"

namespace exchange
{
namespace
{
std::function<std::time_t()> &Clock()
{
    static std::function<std::time_t()> s_clock;
    return s_clock;
}
} // namespace

std::time_t Now()
{
    return Clock() ? Clock()() : std::time(nullptr);
}

ScopedClock::ScopedClock(std::function<std::time_t()> clock) : m_previous(std::move(Clock()))
{
    Clock() = std::move(clock);
}

ScopedClock::~ScopedClock()
{
    Clock() = std::move(m_previous);
}

} // namespace exchange
