// The run time's clock and pauses: hundredths of a second and ticks of 55 ms, as the legacy transfer code
// counts its deadlines and delays. The clock is monotonic, so a deadline never moves when the wall clock
// is set or a transfer runs over midnight.
#pragma once

#include <cstdint>

namespace legacy
{

// Hundredths of a second since the first call in this process; never goes backwards.
std::int32_t clockHundredths();

// Blocks the calling thread. Negative values wait nothing.
void pauseHundredths(int hundredths);
void pauseTicks(int ticks); // a tick is 55 ms (18.2 per second)

// Pace of the run time's time: every clock reading, pause and window timer runs `factor` times faster than
// the wall clock (1, the default, is real time). Tests of exchanges with fixed quiet periods and
// deadlines set it, so the protocol's timing keeps its shape and the test takes a fraction of the time.
void setClockPace(int factor);
int clockPace();

// Wall-clock milliseconds for a run-time duration in hundredths, at the current pace (at least 1 for a
// positive duration).
int wallMilliseconds(int hundredths);

} // namespace legacy
