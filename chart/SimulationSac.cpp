// Simulated tank pressure and smoothed SAC over the samples of a simulation.
#include "SimulationSac.h"

#include "SacSmoothing.h"
#include "Simulator.h"

#include "datastore/TADOData.h"
#include "datastore/helpers/UnitFactors.h"

#include <array>
#include <cstddef>

namespace
{

using UnitFactors::FahrenheitAtZeroCelsius;
using UnitFactors::FahrenheitPerCelsius;
using UnitFactors::FeetPerMetre;
using UnitFactors::MillibarPerPsi;
using UnitFactors::PsiPerMillibar;
constexpr double HighestSac = 500;

} // namespace

std::vector<SimulationSacValue> RecalculateSimulationSac(const SimulationSacInput &input)
{
    const int r = input.sampleInterval;
    const int n = static_cast<int>(input.samples.size());

    CylinderData cylinder;
    cylinder.SampleInterval = r;
    cylinder.StartPsi = input.startPressure * PsiPerMillibar;
    cylinder.EndPsi = input.endPressure * PsiPerMillibar;
    cylinder.WorkPsi = input.workPressure * PsiPerMillibar;
    cylinder.Size = input.cylinderSize;
    cylinder.SizeUnits = input.cylinderUnits != 0 ? 1 : 0;
    cylinder.WaterTempF = input.waterTemperature * FahrenheitPerCelsius + FahrenheitAtZeroCelsius;
    cylinder.AvgDepthFt = input.averageDepth * FeetPerMetre;
    cylinder.DiveTimeSec = (n + 1) * r;
    cylinder.StartBar = input.startPressure * 0.001;
    cylinder.EndBar = input.endPressure * 0.001;
    cylinder.WorkBar = input.workPressure * 0.001;

    // The water volume of the cylinder; a cubic-foot cylinder without a working pressure has none.
    const double volume = SacWaterVolume(input.cylinderSize, cylinder.SizeUnits, cylinder.WorkBar);

    TSimulator model;
    model.SetCylinderData(cylinder);

    TSacSmoother smoothing;
    double previousPressure = cylinder.StartBar;
    double previousDepth = 0;
    int elapsed = r;
    double lastSac = 0;

    std::vector<SimulationSacValue> values;
    values.reserve(input.samples.size());
    for (int i = 0; i < n; ++i) {
        const double d = input.samples[i].depth;
        const double t = input.samples[i].temperature;
        const double meanDepth = (previousDepth + d) / 2;
        const int psi = static_cast<int>(model.SimulatePressure(d * FeetPerMetre));
        const double pressure = psi * MillibarPerPsi * 0.001;

        double sac = 0;
        if (pressure != previousPressure) {
            sac = model.CalcSAC(static_cast<int>(volume), elapsed, previousPressure, pressure, meanDepth,
                                static_cast<int>(t), 0, true);
            elapsed = r;
            lastSac = sac;
        } else {
            sac = lastSac;
            elapsed += r;
        }
        if (!(sac >= 0) || sac > HighestSac || (i == 0 && d > 0))
            sac = 0;
        // The first positive SAC seeds the smoothing, so it does not start from zeros.
        const double smoothed = smoothing.Next(i, sac, r);

        previousPressure = pressure;
        previousDepth = d;
        values.push_back({smoothed, pressure * 1000});
    }
    return values;
}

int WriteSimulationSac(TADOData &db, int slot, int logId, SimulationSacInput input)
{
    const int count = db.RefreshDataSet2(
        slot, QStringLiteral("SELECT * FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME"), {logId});
    input.samples.clear();
    input.samples.reserve(count);
    db.FirstDataSetRecord(slot);
    for (int i = 0; i < count; ++i) {
        input.samples.push_back({db.ReadField(slot, QStringLiteral("ALTITUDE")).toDouble(),
                                 db.ReadField(slot, QStringLiteral("TEMPERATURE")).toDouble()});
        db.NextDataSetRecord(slot);
    }

    const std::vector<SimulationSacValue> values = RecalculateSimulationSac(input);
    // One transaction for the posts, so an hour of samples is not one disk sync per row; it is committed
    // also when the last post fails, so the rows written before stay written.
    const bool inTransaction = db.BeginTransaction();
    try {
        // Moving to the next row posts the one edited before.
        db.FirstDataSetRecord(slot);
        for (const SimulationSacValue &value : values) {
            db.EditDataSetField(slot, QStringLiteral("D_CUSTOM2"), value.sac);
            db.EditDataSetField(slot, QStringLiteral("D_CUSTOM3"), value.pressureMbar);
            db.NextDataSetRecord(slot);
        }
        TADODataSet *rows = db.GetDataSet(slot);
        if (rows != nullptr && rows->State() == dsEdit)
            rows->Post();
    } catch (...) {
        if (inTransaction)
            db.CommitTransaction();
        throw;
    }
    if (inTransaction)
        db.CommitTransaction();
    return static_cast<int>(values.size());
}
