// What the dive-log reader publishes while it walks an entry: one typed event per sample value and per
// state, alarm, bookmark and gas-change block. Each event type has one process-wide publisher; records
// live on the reader's stack for the time of the notification.
#pragma once

#include "Common/SDK/DiveComputer/DiveProfile.h"
#include "Common/SDK/DiveComputer/Events.h"

#include <cstdint>

namespace Varvik
{

// Raw sample values; 0 where the instrument recorded none. A depth sample also tells whether its bytes
// were the empty-value mark, so that the profile does not take the 0 for the surface.
struct DepthRecord {
    std::int32_t value = 0;
    bool empty = false;
};
struct TemperatureRecord {
    std::int32_t value = 0;
};
struct PressureRecord {
    std::int32_t value = 0;
};

using DepthEvent = SwToolkit::TValueEvent<const DepthRecord &>;
using TemperatureEvent = SwToolkit::TValueEvent<const TemperatureRecord &>;
using PressureEvent = SwToolkit::TValueEvent<const PressureRecord &>;
using GasEvent = SwToolkit::TValueEvent<DiveProfile::GasRecord>;
using StateEvent = SwToolkit::TValueEvent<const DiveProfile::StateRecord &>;
using BookMarkEvent = SwToolkit::TValueEvent<const DiveProfile::BookMarkRecord &>;
using AlarmEvent = SwToolkit::TValueEvent<const DiveProfile::AlarmRecord &>;

} // namespace Varvik
