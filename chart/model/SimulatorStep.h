// The per-sample step of the decompression models, written once for the logbook's model and the
// transfer library's older one: dive and surface detection, the ceiling counter, the surface step and
// the diving step. Included only where a model's ProcessSample instantiates it.
#pragma once

#include "Simulator.h"

#include <cmath>

namespace SimulatorStepLimits
{
// Seconds above the ceiling after which the violation latches.
constexpr int CeilingGraceSeconds = 180;
} // namespace SimulatorStepLimits

template <TSimulator::StepRules Rules, class Model> void TSimulator::StepSample(SimulatorSample &sample)
{
    // State is this object's; the operations are Model's, so a derived model's hiding ones are called.
    Model &model = static_cast<Model &>(*this);

    // A depth that is not a number would make every load NaN for the rest of the run (and the ascent
    // rate and PO2 undefined conversions), and so would a negative interval's growing exponential; a
    // depth beyond any instrument's or an interval beyond a year is a broken record too: the sample is
    // left out, the model and the record as they were.
    if (CountSkip(sample.Depth, sample.Interval, SkippedSamples, SkippedIntervals))
        return;
    // Above the surface, as an instrument's pressure offset can report, is the surface; the caller's
    // depth is given back unchanged.
    const double givenDepth = sample.Depth;
    if (sample.Depth < 0)
        sample.Depth = 0;

    if (sample.Depth > MaxDepth)
        MaxDepth = sample.Depth;
    model.UpdateAscentRate(sample);
    sample.NoDecoTime = 200;

    const bool diving = !(sample.Depth < DiveStartDepth);
    if (!diving) {
        // The first surface sample begins the interval whose reduction the surface steps apply.
        if (SurfaceTime == 0)
            m_intervalMValue = MValue;
        SurfaceTime = SimulatorMath::SaturatedAdd(SurfaceTime, sample.Interval);
    } else {
        SurfaceTime = 0;
        SurfaceApplied = 0;
        SurfaceStarted = 0;
        DiveTime = SimulatorMath::SaturatedAdd(DiveTime, sample.Interval);
        // Above the ceiling the logbook's check answers true and the older model's 1.
        if (model.CheckCeiling(sample) == 1) {
            CeilingSeconds =
                SimulatorMath::SaturatedAdd(CeilingSeconds, sample.Interval) & Rules.CeilingCounterMask;
            if (CeilingSeconds > SimulatorStepLimits::CeilingGraceSeconds)
                ViolationTime = DiveTime;
        } else if (ViolationTime == 0) {
            CeilingSeconds = 0;
        }
    }

    const bool frozen = Rules.FrozenAboveCeiling && (CeilingSeconds != 0 || ViolationTime != 0);
    if (SurfaceTime >= SurfaceEndTime) {
        // The surface interval has ended the dive: apply the surface time not yet applied in one step.
        int step = SurfaceTime - SurfaceApplied;
        if (SurfaceStarted == 0) {
            step -= SurfaceEndTime;
            SurfaceStarted = 1;
        }
        const int interval = sample.Interval;
        sample.Interval = step;
        model.UpdateTissues(sample, sample.Depth);
        model.RepetitiveFactors();
        SurfaceApplied += step;
        if constexpr (!Rules.OxygenEverySample)
            if (O2Percent != 0)
                model.UpdateOxygenExposure(step, sample.Depth);
        NoFlyTime = model.CalcNoFlyTime();
        sample.Interval = interval;
    } else if (diving && !frozen) {
        const double ambient = EquivalentAirDepth(sample.Depth);
        model.UpdateTissues(sample, ambient);
        CalcNoDecoTime(sample, ambient);
        if (sample.DecoRequired)
            CalcAscent(sample);
        AirTime = model.CalcAirTime(sample);
        model.UpdateSafetyStop(sample);
        if constexpr (!Rules.OxygenEverySample)
            if (O2Percent != 0)
                model.UpdateOxygenExposure(sample.Interval, sample.Depth);
    }
    if constexpr (Rules.OxygenEverySample)
        if (O2Percent != 0)
            model.UpdateOxygenExposure(sample.Interval, sample.Depth);
    sample.Depth = givenDepth;
}
