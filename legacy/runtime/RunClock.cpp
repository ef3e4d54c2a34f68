// The run time's clock on std::chrono::steady_clock.
#include "RunClock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace legacy
{
namespace
{

using Clock = std::chrono::steady_clock;

std::atomic<int> s_pace{1};

// Hundredths are counted from a start point that moves with a change of pace, so the clock stays
// continuous (and monotonic) across setClockPace.
struct Origin {
    Clock::time_point wall = Clock::now();
    std::int64_t hundredths = 0;
};

Origin &origin()
{
    static Origin s_origin;
    return s_origin;
}

std::int64_t readingAt(const Origin &from, Clock::time_point now, int pace)
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - from.wall).count();
    return from.hundredths + elapsed * pace / 10000;
}

} // namespace

std::int32_t clockHundredths()
{
    return static_cast<std::int32_t>(readingAt(origin(), Clock::now(), s_pace.load()));
}

void setClockPace(int factor)
{
    if (factor < 1)
        factor = 1;
    Origin &from = origin();
    const Clock::time_point now = Clock::now();
    from.hundredths = readingAt(from, now, s_pace.load());
    from.wall = now;
    s_pace.store(factor);
}

int clockPace()
{
    return s_pace.load();
}

int wallMilliseconds(int hundredths)
{
    if (hundredths <= 0)
        return 0;
    const int ms = hundredths * 10 / s_pace.load();
    return ms < 1 ? 1 : ms;
}

void pauseHundredths(int hundredths)
{
    if (hundredths > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(wallMilliseconds(hundredths)));
}

void pauseTicks(int ticks)
{
    if (ticks > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(std::int64_t{ticks} * 55000 / s_pace.load()));
}

} // namespace legacy
