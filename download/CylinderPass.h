// The cylinder of a downloaded dive as the decompression model takes it: pressures from the header's
// millibar in psi and bar, the water temperature in Fahrenheit and the mean depth in feet. The wizard,
// the panel's download and the older family's dump import hand it over the same way.
#pragma once

#include "Simulator.h"
#include "datastore/Nembo9Log.h"
#include "datastore/helpers/UnitFactors.h"

namespace download
{

// The instruments' tools compute with the shorter feet factor.
constexpr double kCylinderFeetPerMetre = UnitFactors::FeetPerMetreShort;
constexpr double kPsiPerMillibar = UnitFactors::PsiPerMillibar;

inline CylinderData CylinderPassOf(const Nembo9Log &log)
{
    CylinderData cylinder;
    cylinder.SampleInterval = log.sampleInterval;
    cylinder.StartPsi = log.cylinderStartPressure * kPsiPerMillibar;
    cylinder.EndPsi = log.cylinderEndPressure * kPsiPerMillibar;
    cylinder.Size = log.cylinderSize;
    cylinder.SizeUnits = log.cylinderUnits;
    cylinder.WorkPsi = log.cylinderWorkPressure * kPsiPerMillibar;
    cylinder.WaterTempF =
        log.waterTempMaxDepth * UnitFactors::FahrenheitPerCelsius + UnitFactors::FahrenheitAtZeroCelsius;
    cylinder.AvgDepthFt = log.meanDepth * kCylinderFeetPerMetre;
    cylinder.DiveTimeSec = log.diveTime;
    cylinder.StartBar = log.cylinderStartPressure * 0.001;
    cylinder.EndBar = log.cylinderEndPressure * 0.001;
    cylinder.WorkBar = log.cylinderWorkPressure * 0.001;
    return cylinder;
}

} // namespace download
