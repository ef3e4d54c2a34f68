// Cylinder and gas arithmetic of the decompression model: gas volumes in litres and cubic feet, standard
// volume, simulated pressure, cylinder summary, remaining air time, compressibility and SAC.
#include "Simulator.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// 12 l at 200 bar (2900 psi) to 50 bar (725 psi) over 50 min, mean depth 33 ft, water 50 °F (10 °C),
// one sample a minute (interval 0).
CylinderData LitreCylinder()
{
    CylinderData c;
    c.SampleInterval = 0;
    c.StartPsi = 2900;
    c.EndPsi = 725;
    c.Size = 12;
    c.SizeUnits = 0;
    c.WorkPsi = 3000;
    c.WaterTempF = 50;
    c.AvgDepthFt = 33;
    c.DiveTimeSec = 3000;
    c.StartBar = 200;
    c.EndBar = 50;
    c.WorkBar = 207;
    return c;
}

// 80 cu ft at 3000 psi working pressure, 3000 to 500 psi over 50 min, samples every 20 s.
CylinderData CubicFootCylinder()
{
    CylinderData c;
    c.SampleInterval = 20;
    c.StartPsi = 3000;
    c.EndPsi = 500;
    c.Size = 80;
    c.SizeUnits = 1;
    c.WorkPsi = 3000;
    c.WaterTempF = 50;
    c.AvgDepthFt = 33;
    c.DiveTimeSec = 3000;
    c.StartBar = 206.9;
    c.EndBar = 34.5;
    c.WorkBar = 206.9;
    return c;
}

TEST(SetCylinderData, LitreCylinderWithCompressibility)
{
    TSimulator sim;
    sim.SetCylinderData(LitreCylinder());
    EXPECT_EQ(sim.Cylinder.SampleInterval, 60);
    EXPECT_DOUBLE_EQ(sim.SamplesPerMinute, 1);
    // 12 x 200 / Z(200) with Z(200) = 1.028.
    EXPECT_NEAR(sim.StartGasLitres, 2334.6303501945526, 1e-9);
    EXPECT_NEAR(sim.StartGasCuFt, 82.44624607813513, 1e-9);
    EXPECT_DOUBLE_EQ(sim.CylinderCuFt, sim.StartGasCuFt);
    // 12 x 200 / 1.028 - 12 x 50 / 0.988 = 1727.3429 -> 1727.3.
    EXPECT_DOUBLE_EQ(sim.GasUsedLitres, 1727.3);
    EXPECT_EQ(sim.CylinderVolume, 82);
    EXPECT_EQ(sim.PsiDrop, 2175);
    EXPECT_EQ(sim.BarDrop, 150);
    EXPECT_DOUBLE_EQ(sim.PsiPerMinute, 43.5);
    EXPECT_DOUBLE_EQ(sim.BarPerMinute, 3);
    EXPECT_DOUBLE_EQ(sim.SimPressure, 2900);
}

TEST(SetCylinderData, RisingPressureKeepsTheStartFactorForBothAndStaysNegative)
{
    CylinderData c = LitreCylinder();
    c.StartBar = 50;
    c.EndBar = 200;
    TSimulator sim;
    sim.SetCylinderData(c);
    // (12 x 50 - 12 x 200) / Z(50) = -1821.862 -> -1821.9.
    EXPECT_DOUBLE_EQ(sim.GasUsedLitres, -1821.9);
}

TEST(SetCylinderData, LitreCylinderWithoutBarReadingsUsesPsiRoundedDown)
{
    CylinderData c = LitreCylinder();
    c.StartBar = 0;
    c.StartPsi = 2901;
    TSimulator sim;
    sim.SetCylinderData(c);
    // 2901 / 14.5 x 12 = 2400.83 -> 2400.
    EXPECT_DOUBLE_EQ(sim.StartGasLitres, 2400);
}

TEST(SetCylinderData, CubicFootCylinder)
{
    TSimulator sim;
    sim.SetCylinderData(CubicFootCylinder());
    EXPECT_DOUBLE_EQ(sim.SamplesPerMinute, 3);
    EXPECT_DOUBLE_EQ(sim.StartGasCuFt, 80);
    EXPECT_DOUBLE_EQ(sim.CylinderCuFt, 80);
    EXPECT_NEAR(sim.StartGasLitres, 2265.36, 1e-9);
    // 2500 / 3000 x 80 x 28.317.
    EXPECT_NEAR(sim.GasUsedLitres, 1887.8, 1e-9);
    EXPECT_EQ(sim.CylinderVolume, 80);
    EXPECT_DOUBLE_EQ(sim.PsiPerMinute, 50);
}

TEST(SetCylinderData, CubicFootCylinderWithoutWorkingPressureKeepsThePreviousGas)
{
    TSimulator sim;
    sim.SetCylinderData(CubicFootCylinder());
    CylinderData c = CubicFootCylinder();
    c.WorkPsi = 0;
    c.Size = 40;
    sim.SetCylinderData(c);
    EXPECT_DOUBLE_EQ(sim.StartGasCuFt, 80);
    EXPECT_NEAR(sim.GasUsedLitres, 1887.8, 1e-9);
    EXPECT_DOUBLE_EQ(sim.CylinderCuFt, 40);
    EXPECT_EQ(sim.CalcStandardVolume(), 0);
}

TEST(SetCylinderData, MissingOrNegativeIntervalIsOneSampleAMinute)
{
    for (const int interval : {0, -10}) {
        CylinderData c = CubicFootCylinder();
        c.SampleInterval = interval;
        TSimulator sim;
        sim.SetCylinderData(c);
        EXPECT_EQ(sim.Cylinder.SampleInterval, 60) << interval;
        EXPECT_DOUBLE_EQ(sim.SamplesPerMinute, 1) << interval;
    }
}

TEST(CalcStandardVolume, SurfaceUseAtZeroCelsius)
{
    TSimulator litre;
    litre.SetCylinderData(LitreCylinder());
    // d0 = (33 / 33) / (66 / 33) x 43.5 / 1 = 21.75; 21.75 x 82.446246 / 2900 x 273 / 283 x 1.
    EXPECT_NEAR(litre.CalcStandardVolume(), 0.5964971337278504, 1e-12);

    TSimulator cubic;
    cubic.SetCylinderData(CubicFootCylinder());
    // d0 = 0.5 x 50 / 3 = 8.3333; 8.3333 x 80 / 3000 x 273 / 283 x 3.
    EXPECT_NEAR(cubic.CalcStandardVolume(), 0.6431095406360425, 1e-12);
}

TEST(CalcStandardVolume, MissingInputsGiveZero)
{
    const std::vector<void (*)(CylinderData &)> changes{
        [](CylinderData &c) { c.DiveTimeSec = 0; }, [](CylinderData &c) { c.AvgDepthFt = 0; },
        [](CylinderData &c) { c.Size = 0; },
        [](CylinderData &c) { c.StartPsi = 0; }, // litre cylinder: no start pressure to divide by
    };
    for (auto change : changes) {
        CylinderData c = LitreCylinder();
        change(c);
        TSimulator sim;
        sim.SetCylinderData(c);
        EXPECT_EQ(sim.CalcStandardVolume(), 0);
    }
}

TEST(SimulatePressure, ScalesTheMeanRateByAmbientPressureAndStopsAtTheEndPressure)
{
    TSimulator sim;
    sim.SetCylinderData(LitreCylinder());
    // 99 ft: (132 / 33) / (66 / 33) x 43.5 = 87 psi, twice the mean rate; 33 ft: the mean rate.
    EXPECT_DOUBLE_EQ(sim.SimulatePressure(99), 2813);
    EXPECT_DOUBLE_EQ(sim.SimulatePressure(33), 2769.5);
    double p = 0;
    for (int n = 0; n < 100; ++n)
        p = sim.SimulatePressure(99);
    EXPECT_DOUBLE_EQ(p, 725);
    EXPECT_DOUBLE_EQ(sim.SimPressure, 725);
}

TEST(SimulatePressure, NeverRisesWithoutAUsableDiveTimeOrMeanDepth)
{
    const std::vector<void (*)(CylinderData &)> changes{
        [](CylinderData &c) { c.DiveTimeSec = -3000; },
        [](CylinderData &c) { c.AvgDepthFt = 0; },
        [](CylinderData &c) { c.SampleInterval = -60; },
    };
    for (auto change : changes) {
        CylinderData c = LitreCylinder();
        change(c);
        TSimulator sim;
        sim.SetCylinderData(c);
        double previous = sim.SimPressure;
        for (int n = 0; n < 5; ++n) {
            const double p = sim.SimulatePressure(66);
            EXPECT_LE(p, previous);
            EXPECT_GE(p, c.EndPsi);
            previous = p;
        }
    }
}

TEST(GetCylinderInfo, InBarAndLitresOrPsiAndCubicFeet)
{
    TSimulator sim;
    sim.SetCylinderData(LitreCylinder());
    CylinderSummary metric;
    sim.GetCylinderInfo(metric, 2);
    EXPECT_EQ(metric.PressureDrop, 150);
    EXPECT_EQ(metric.PressureDropPerMinute, 3);
    EXPECT_NEAR(metric.StartGas, 2334.6303501945526, 1e-9);
    EXPECT_DOUBLE_EQ(metric.GasUsed, 1727.3);

    CylinderSummary imperial;
    sim.GetCylinderInfo(imperial, 0);
    EXPECT_EQ(imperial.PressureDrop, 2175);
    EXPECT_EQ(imperial.PressureDropPerMinute, 43.5);
    EXPECT_NEAR(imperial.StartGas, 82.44624607813513, 1e-9);
    // 2175 / 2900 x 82.446246.
    EXPECT_NEAR(imperial.GasUsed, 61.83468455860135, 1e-9);
}

TEST(GetCylinderInfo, GasUsedInPsiIsCappedAtTheGasAtTheStart)
{
    CylinderData c = CubicFootCylinder();
    c.EndPsi = -600; // a drop beyond the start pressure
    TSimulator sim;
    sim.SetCylinderData(c);
    CylinderSummary out;
    sim.GetCylinderInfo(out, 1);
    EXPECT_EQ(out.PressureDrop, 3600);
    EXPECT_DOUBLE_EQ(out.GasUsed, 80);
}

// CalcAirTime from the model's gas members. Path a: SAC rate, start pressure and cylinder volume given;
// path b: the dive's mean pressure drop per sample, scaled by ambient pressure.
struct AirTimeCase {
    const char *name;
    double sacRate;
    int startPressure;
    int cylinderVolume;
    int endPressure;
    int diveDuration;
    double meanDepth;
    int airPressure;
    double pressureRate;
    double depth;
    int interval;
    int airPressureAfter;
    int airTime;
};

void PrintTo(const AirTimeCase &c, std::ostream *os)
{
    *os << c.name;
}

class CalcAirTime : public testing::TestWithParam<AirTimeCase>
{
};

TEST_P(CalcAirTime, LowersTheAirPressureAndGivesTheMinutesToTheReserve)
{
    const AirTimeCase &c = GetParam();
    TSimulator sim;
    sim.SACRate = c.sacRate;
    sim.StartPressure = c.startPressure;
    sim.CylinderVolume = c.cylinderVolume;
    sim.EndPressure = c.endPressure;
    sim.DiveDuration = c.diveDuration;
    sim.MeanDepth = c.meanDepth;
    sim.AirPressure = c.airPressure;
    sim.PressureRate = c.pressureRate;
    SimulatorSample sample;
    sample.Depth = c.depth;
    sample.Interval = c.interval;
    EXPECT_EQ(sim.CalcAirTime(sample), c.airTime);
    EXPECT_EQ(sim.AirPressure, c.airPressureAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalcAirTime,
    testing::Values(
        // r = 2 x 0.5 / 80 x 3000 / 1 = 37.5; round(2672 / 37.5) = 71.
        AirTimeCase{"sac_minute", 0.5, 3000, 80, 0, 0, 0, 3000, 0, 33, 60, 2962, 71},
        // r = 37.5 / 3 = 12.5; 2987; round(2697 / 12.5) = 216, / 3 = 72.
        AirTimeCase{"sac_20s", 0.5, 3000, 80, 0, 0, 0, 3000, 0, 33, 20, 2987, 72},
        // No time, or a negative one: no gas used.
        AirTimeCase{"sac_no_interval", 0.5, 3000, 80, 0, 0, 0, 3000, 0, 33, 0, 3000, 0},
        AirTimeCase{"sac_negative_interval", 0.5, 3000, 80, 0, 0, 0, 3000, 0, 33, -20, 3000, 0},
        // r = 2 x 0.01 / 80 x 3000 = 0.75: 3612 min, shown as 99.
        AirTimeCase{"capped", 0.01, 3000, 80, 0, 0, 0, 3000, 0, 33, 60, 2999, 99},
        // Rate 2500 / 50 x 1 = 50 psi a sample at the mean depth; round(2660 / 50) = 53.
        AirTimeCase{"mean_rate", 0, 3000, 0, 500, 3000, 33, 3000, 0, 33, 60, 2950, 53},
        // At 99 ft twice the ambient pressure of 33 ft: 100 psi; round(2610 / 100) = 26.
        AirTimeCase{"mean_rate_deeper", 0, 3000, 0, 500, 3000, 33, 3000, 0, 99, 60, 2900, 26},
        // Below the 290 psi reserve: 0; the pressure never goes below 0.
        AirTimeCase{"reserve", 0, 3000, 0, 500, 3000, 33, 250, 50, 33, 60, 200, 0},
        AirTimeCase{"empty", 0, 3000, 0, 500, 3000, 33, 30, 50, 33, 60, 0, 0},
        // No mean depth: nothing used.
        AirTimeCase{"no_mean_depth", 0, 3000, 0, 500, 3000, 0, 3000, 0, 33, 60, 3000, 0}),
    [](const testing::TestParamInfo<AirTimeCase> &info) { return std::string(info.param.name); });

TEST(CalcAirTime, MeanRateIsWorkedOutOncePerDive)
{
    TSimulator sim;
    sim.StartPressure = 3000;
    sim.EndPressure = 500;
    sim.DiveDuration = 3000;
    sim.MeanDepth = 33;
    sim.AirPressure = 3000;
    SimulatorSample sample;
    sample.Depth = 33;
    sample.Interval = 60;
    sim.CalcAirTime(sample);
    EXPECT_DOUBLE_EQ(sim.PressureRate, 50);
    sample.Interval = 30; // a later sample does not change the rate
    sim.CalcAirTime(sample);
    EXPECT_DOUBLE_EQ(sim.PressureRate, 50);
    EXPECT_EQ(sim.AirPressure, 2900);
}

TEST(GasCompressibility, ByPressureBand)
{
    const std::vector<std::pair<double, double>> cases{
        {-10, 0.988},   {0, 0.988},     {50, 0.988},  {50.1, 0.989},  {100, 0.989},
        {100.1, 1.003}, {150, 1.003},   {200, 1.028}, {200.1, 1.06},  {250, 1.06},
        {300, 1.097},   {300.1, 1.134}, {400, 1.134}, {10000, 1.134},
    };
    for (const auto &[bar, factor] : cases)
        EXPECT_DOUBLE_EQ(TSimulator::GasCompressibility(bar), factor) << bar << " bar";
}

TEST(CalcSAC, LitresPerMinuteAtSurfacePressureAndZeroCelsius)
{
    TSimulator sim;
    // (200 / 1.028 - 190 / 1.028) x 273 / 293 x 12 over 1 min at 10 m (2 bar).
    EXPECT_NEAR(sim.CalcSAC(12, 60, 200, 190, 10, 20, 0, true), 54.38174791835439, 1e-9);
    // Twice the time, half the consumption.
    EXPECT_NEAR(sim.CalcSAC(12, 120, 200, 190, 10, 20, 0, true), 54.38174791835439 / 2, 1e-9);
    EXPECT_EQ(sim.CalcSAC(12, 60, 200, 200, 10, 20, 0, true), 0);
    EXPECT_EQ(sim.CalcSAC(12, 60, 190, 200, 10, 20, 0, true), 0);
    EXPECT_EQ(sim.CalcSAC(12, 0, 200, 190, 10, 20, 0, true), 0);
    EXPECT_EQ(sim.CalcSAC(12, 60, 200, 190, 0, 20, 0, true), 0);
}

} // namespace
