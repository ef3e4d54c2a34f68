// A long dive as the device library hands it out after a download: the shared long dive's depths and
// tank pressures in the instrument's units, one sample a second, with a gas change, an alarm, a state and a
// bookmark. The dive's number within its series cycles with n.
#pragma once

#include "LongDive.h"

#include "Common/SDK/DiveComputer/DiveProfile.h"

#include <cmath>
#include <cstdint>
#include <memory>

inline std::unique_ptr<Varvik::DiveProfile> LongDeviceProfile(int n, int sampleCount)
{
    auto p = std::make_unique<Varvik::DiveProfile>(0.01, 0.1, 1.0);
    p->duration = sampleCount;
    p->diveTime = sampleCount;
    p->maxDepth = 3000;
    p->sampleInterval = 1;
    p->seriesDiveNumber = 1 + n % 3;
    p->surfaceInterval = 3600;
    p->startPressure = 200;
    p->endPressure = 56;
    p->rgbmPercent = 100;
    for (int i = 0; i < sampleCount; ++i) {
        const Nembo9Sample s = LongDiveSample(i);
        p->depth.add(static_cast<std::int32_t>(std::lround(s.depth * 100)));
        p->temperature.add(145);
        p->pressure.add(static_cast<std::int32_t>(s.tankPressure / 1000));
    }
    p->depth.setValid();
    p->temperature.setValid();
    p->pressure.setValid();
    p->gases.add({50, 600});
    p->alarms.add({3, 900});
    p->states.add({8, sampleCount - 10});
    p->bookmarks.add({0, 90.0, 1800});
    return p;
}
