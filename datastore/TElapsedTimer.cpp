// The layer's stopwatch: milliseconds between two day-number times, whole days included.
#include "datastore/TElapsedTimer.h"

#include <algorithm>
#include <cmath>

void TElapsedTimer::Start()
{
    m_running = true;
    m_start = TDateTime::Now();
}

int TElapsedTimer::AnnaEro() const
{
    return AnnaEro(TDateTime::Now(), m_start);
}

int TElapsedTimer::AnnaEro(TDateTime later, TDateTime earlier)
{
    TDateTime d(later.Val() - earlier.Val());
    int hour = 0, minute = 0, second = 0, msec = 0;
    d.DecodeTime(hour, minute, second, msec);
    // A difference of 1.5 days gives 1 * 86400000 + 12 * 3600000 = 129600000.
    double ms =
        std::trunc(d.Val()) * 86400000.0 + hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec;
    // An int holds about 24.8 days of milliseconds; longer spans stop at the limit, since
    // converting an out-of-range double is undefined.
    return static_cast<int>(std::clamp(ms, -2147483648.0, 2147483647.0));
}
