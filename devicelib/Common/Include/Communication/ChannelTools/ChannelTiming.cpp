// The channels' time scale, one process-wide value read by every channel on every wait.
#include "Common/Include/Communication/ChannelTools/ChannelTiming.h"

#include <atomic>
#include <cmath>

namespace Varvik
{
namespace Communication
{
namespace
{
std::atomic<double> g_timeScale{1.0};
}

void setChannelTimeScale(double scale)
{
    if (scale > 0.0)
        g_timeScale.store(scale, std::memory_order_relaxed);
}

double channelTimeScale()
{
    return g_timeScale.load(std::memory_order_relaxed);
}

unsigned scaledMs(unsigned ms)
{
    if (ms == 0)
        return 0;
    const double scale = channelTimeScale();
    if (scale == 1.0)
        return ms;
    const double value = std::ceil(ms * scale);
    return value < 1.0 ? 1u : static_cast<unsigned>(value);
}

} // namespace Communication
} // namespace Varvik
