// The gas side of the decompression model: gas volumes of a cylinder, the simulated tank pressure of
// dives without pressure readings, the remaining air time of the replay, and the SAC between two readings.
// The model's cylinder arithmetic runs in psi, cubic feet and feet; CalcSAC alone in bar, litres, metres, °C.
#include "Simulator.h"

#include "datastore/helpers/UnitFactors.h"

#include <cmath>

namespace
{

using UnitFactors::CubicFeetPerLitre;
using UnitFactors::LitresPerCubicFoot;
using UnitFactors::PsiPerBar;
constexpr int ReservePsi = 290;

constexpr std::array<double, 10> Compressibility{0.988, 0.989, 1.003, 1.028, 1.06,
                                                 1.097, 1.134, 1.134, 1.134, 1.134};

} // namespace

void TSimulator::SetCylinderData(CylinderData data)
{
    Cylinder = data;
    // A missing interval means one sample a minute; a negative one is as missing, so that the
    // simulated pressure can never rise.
    if (Cylinder.SampleInterval <= 0)
        Cylinder.SampleInterval = 60;
    SamplesPerMinute = 60.0 / Cylinder.SampleInterval;

    const CylinderData &c = Cylinder;
    if (c.SizeUnits == 0) {
        if (c.StartBar != 0)
            StartGasLitres = c.Size * c.StartBar / GasCompressibility(c.StartBar);
        else
            StartGasLitres = std::floor(c.StartPsi / PsiPerBar * c.Size);
        StartGasCuFt = StartGasLitres * CubicFeetPerLitre;
        CylinderCuFt = StartGasCuFt;
        const double startZ = GasCompressibility(c.StartBar);
        GasUsedLitres = SimulatorMath::RoundToDecimals(
            1, c.Size * c.StartBar / startZ - c.Size * c.EndBar / GasCompressibility(c.EndBar));
        if (GasUsedLitres < 0)
            GasUsedLitres =
                SimulatorMath::RoundToDecimals(1, c.Size * c.StartBar / startZ - c.Size * c.EndBar / startZ);
    } else {
        if (c.WorkPsi != 0 && c.Size != 0)
            StartGasCuFt = c.StartPsi / c.WorkPsi * c.Size;
        CylinderCuFt = c.Size;
        StartGasLitres = StartGasCuFt * LitresPerCubicFoot;
        if (c.WorkPsi != 0 && c.Size != 0)
            GasUsedLitres = (c.StartPsi - c.EndPsi) / c.WorkPsi * c.Size * LitresPerCubicFoot;
    }

    CylinderVolume = SimulatorMath::TruncToInt(CylinderCuFt);
    PsiDrop = SimulatorMath::TruncToInt(c.StartPsi - c.EndPsi);
    BarDrop = SimulatorMath::TruncToInt(c.StartBar - c.EndBar);
    // A negative dive time is as missing: it would turn the pressure drop into a rise.
    if (c.DiveTimeSec > 0) {
        PsiPerMinute = PsiDrop / (c.DiveTimeSec / 60.0);
        BarPerMinute = BarDrop / (c.DiveTimeSec / 60.0);
    }
    SimPressure = c.StartPsi;
}

// The dive's mean consumption per sample, scaled by the ambient pressure at the depth relative to that at
// the mean depth.
double TSimulator::PressureDropPerSample(double depth) const
{
    if (Cylinder.AvgDepthFt == 0 || SamplesPerMinute == 0)
        return 0;
    return ((depth + 33) / 33) / ((Cylinder.AvgDepthFt + 33) / 33) * PsiPerMinute / SamplesPerMinute;
}

double TSimulator::CalcStandardVolume() const
{
    const CylinderData &c = Cylinder;
    if (CylinderCuFt == 0 || c.DiveTimeSec == 0 || c.AvgDepthFt == 0)
        return 0;
    const double d0 = PressureDropPerSample(0);
    const double t = (c.WaterTempF - 32) * 5 / 9;
    const double fullPsi = c.SizeUnits == 0 ? c.StartPsi : c.WorkPsi;
    if (fullPsi == 0)
        return 0;
    return d0 * CylinderCuFt / fullPsi * 273 / (t + 273) * SamplesPerMinute;
}

double TSimulator::SimulatePressure(double depth)
{
    // The simulated pressure never falls below the dive's end (reserve) pressure.
    double p = SimPressure - PressureDropPerSample(depth);
    if (p < Cylinder.EndPsi)
        p = Cylinder.EndPsi;
    SimPressure = p;
    return p;
}

void TSimulator::GetCylinderInfo(CylinderSummary &out, int mode) const
{
    if (mode == 2) {
        out = {static_cast<double>(BarDrop), BarPerMinute, StartGasLitres, GasUsedLitres};
        return;
    }
    double used = 0;
    if (StartGasCuFt != 0 && Cylinder.StartPsi != 0) {
        used = PsiDrop / Cylinder.StartPsi * StartGasCuFt;
        if (used > StartGasCuFt)
            used = StartGasCuFt;
    }
    out = {static_cast<double>(PsiDrop), PsiPerMinute, StartGasCuFt, used};
}

int TSimulator::CalcAirTime(SimulatorSample sample)
{
    const double depth = sample.Depth;
    const int n = sample.Interval;
    double r = 0;
    if (SACRate > 0 && StartPressure > 0 && CylinderVolume > 0) {
        // No time elapsed uses no gas (and a negative interval would fill the tank).
        if (n > 0)
            r = ((depth + 33) / 33) * SACRate / CylinderVolume * StartPressure / (60.0 / n);
    } else {
        if (PressureRate == 0 && DiveDuration > 0 && n > 0)
            PressureRate = (StartPressure - EndPressure) / (DiveDuration / 60.0) * (n / 60.0);
        if (StartPressure > 0 && MeanDepth > 0 && PressureRate > 0)
            r = std::round(((depth + 33) / 33) / ((MeanDepth + 33) / 33) * PressureRate);
    }

    AirPressure = SimulatorMath::TruncToInt(AirPressure - r);
    if (AirPressure < 0)
        AirPressure = 0;

    double airTime = 0;
    if (r != 0 && n != 0)
        airTime = std::trunc(std::round((AirPressure - ReservePsi) / r) / (60.0 / n));
    if (!(airTime > 0))
        return 0;
    return airTime > 99 ? 99 : static_cast<int>(airTime);
}

double TSimulator::GasCompressibility(double pressureBar)
{
    const double band = std::ceil(pressureBar / 50 - 1);
    if (!(band > 0))
        return Compressibility[0];
    if (band >= Compressibility.size() - 1)
        return Compressibility[Compressibility.size() - 1];
    return Compressibility[static_cast<std::size_t>(band)];
}

double TSimulator::CalcSAC(int size, int seconds, double startPressure, double endPressure, double depth,
                           int temperature, [[maybe_unused]] int count, [[maybe_unused]] bool flag) const
{
    if (!(startPressure - endPressure > 0) || seconds == 0 || depth == 0)
        return 0;
    // The start pressure's factor serves for both pressures.
    const double z = GasCompressibility(startPressure);
    const double gas = (startPressure / z - endPressure / z) * 273 / (temperature + 273) * size;
    return gas / (seconds / 60.0) / (1 + 0.1 * depth);
}
