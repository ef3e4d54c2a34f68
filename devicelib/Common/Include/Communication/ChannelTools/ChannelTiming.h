// One time scale for the waits of the dive-computer channels: quiet times, RTS hold times and read
// time-outs. The shipped program keeps 1 (real timing); tests against instrument emulators run faster by
// setting a smaller scale where the timing itself is not what they check.
#pragma once

#include <chrono>

namespace Varvik
{
namespace Communication
{

// Factor applied to every channel wait; values of 0 or less leave the scale unchanged.
void setChannelTimeScale(double scale);
double channelTimeScale();

// The scaled duration; a wait that was not 0 stays at least 1 ms, and 0 (take what is there) stays 0.
unsigned scaledMs(unsigned ms);
inline std::chrono::milliseconds scaled(std::chrono::milliseconds ms)
{
    return std::chrono::milliseconds(scaledMs(static_cast<unsigned>(ms.count())));
}

} // namespace Communication
} // namespace Varvik
