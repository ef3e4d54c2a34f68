// The profile that the dive-log benchmarks store, send and export: one sample a second around 20 m,
// swinging 10 m either way, the tank losing 40 mbar a second from 200 bar.
#pragma once

#include "datastore/Nembo9Log.h"

#include <cmath>

inline Nembo9Sample LongDiveSample(int i, double sacRate = 0)
{
    Nembo9Sample s;
    s.sampleTime = i + 1;
    s.depth = 20 + 10 * std::sin(i / 300.0);
    s.temperature = 14.5;
    s.tankPressure = 200000 - i * 40;
    s.sacRate = sacRate;
    return s;
}
