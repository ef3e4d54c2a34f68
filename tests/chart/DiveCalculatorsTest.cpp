// The per-gas time and mean depth of a dive, and the rebuilt pressure curve and smoothed SAC.
#include "DiveCalculators.h"

#include "Simulator.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A dive sampled every 20 s from 0 to 1800 s: 0 m at the start, 1.0 m at 100 s (too shallow to count),
// 5 m before 600 s and 20 m from then on.
CylinderInfoCalcData TwentySecondDive(std::vector<CylinderInfoCalcData::gasChange> changes)
{
    CylinderInfoCalcData data;
    data.gasChanges = std::move(changes);
    for (int t = 0; t <= 1800; t += 20) {
        data.times.push_back(t);
        data.depths.push_back(t == 0 ? 0 : t == 100 ? 1.0 : t < 600 ? 5 : 20);
    }
    return data;
}

class CylinderInfo : public testing::Test
{
protected:
    // The start mix belongs to the class and outlives the instance: every test starts from 21.
    void SetUp() override { calculator.SetStartMix(21); }
    void TearDown() override { calculator.SetStartMix(21); }
    CylinderInfoCalculator calculator;
};

TEST_F(CylinderInfo, StartMixAcceptsOnlyNitroxPercentages)
{
    const std::vector<std::pair<int, int>> cases{{21, 21}, {100, 21}, {0, 21}, {-5, 21}, {22, 22}, {99, 99}};
    for (const auto &[given, taken] : cases) {
        calculator.SetStartMix(given);
        EXPECT_EQ(CylinderInfoCalculator::StartMix(), taken) << given;
    }
    CylinderInfoCalculator other;
    calculator.SetStartMix(32);
    EXPECT_EQ(other.StartMix(), 32);
}

TEST_F(CylinderInfo, OneProcessWideInstanceKeepsItsDataBetweenUses)
{
    using Varvik::SwToolkit::TSingleton;
    CylinderInfoCalculator *first = TSingleton<CylinderInfoCalculator>::instance();
    ASSERT_NE(first, nullptr);
    first->SetData(TwentySecondDive({{50, 600}}));
    CylinderInfoCalculator *again = TSingleton<CylinderInfoCalculator>::instance();
    EXPECT_EQ(again, first);
    int seconds = 0;
    double depth = 0;
    EXPECT_TRUE(again->GetMixInfo(50, seconds, depth));
    EXPECT_EQ(seconds, 1200);

    SACCalculator *sac = TSingleton<SACCalculator>::instance();
    EXPECT_EQ(TSingleton<SACCalculator>::instance(), sac);
}

TEST_F(CylinderInfo, RefusesGasesOutsideAirToOxygenAndMissingData)
{
    calculator.SetData(TwentySecondDive({{50, 600}}));
    int seconds = -1;
    double depth = -1;
    EXPECT_FALSE(calculator.GetMixInfo(20, seconds, depth));
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(depth, 0);
    EXPECT_FALSE(calculator.GetMixInfo(100, seconds, depth));

    CylinderInfoCalcData noChanges = TwentySecondDive({});
    calculator.SetData(noChanges);
    EXPECT_FALSE(calculator.GetMixInfo(21, seconds, depth));

    CylinderInfoCalcData sameTimes = TwentySecondDive({{50, 600}});
    sameTimes.times.assign(sameTimes.times.size(), 0); // no sample interval
    calculator.SetData(sameTimes);
    EXPECT_FALSE(calculator.GetMixInfo(21, seconds, depth));
    EXPECT_EQ(seconds, 0);
}

struct MixCase {
    const char *name;
    int startMix;
    std::vector<CylinderInfoCalcData::gasChange> changes;
    int oxygen;
    int seconds;
    double meanDepth;
};

void PrintTo(const MixCase &c, std::ostream *os)
{
    *os << c.name;
}

class MixInfo : public CylinderInfo, public testing::WithParamInterface<MixCase>
{
};

TEST_P(MixInfo, CollectsTheSegmentsBreathedOnTheGas)
{
    const MixCase &c = GetParam();
    calculator.SetStartMix(c.startMix);
    calculator.SetData(TwentySecondDive(c.changes));
    int seconds = 0;
    double depth = 0;
    EXPECT_TRUE(calculator.GetMixInfo(c.oxygen, seconds, depth));
    EXPECT_EQ(seconds, c.seconds);
    EXPECT_NEAR(depth, c.meanDepth, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MixInfo,
    testing::Values(
        // 20..580 s without 100 s: 28 samples at 5 m.
        MixCase{"air_until_change", 21, {{50, 600}}, 21, 560, 5},
        // 600..1780 s (the last sample excluded): 60 samples at 20 m.
        MixCase{"nitrox_after_change", 21, {{50, 600}}, 50, 1200, 20},
        // Back to air at 1200 s: air also gets 1200..1780, 30 samples at 20 m: (28 x 5 + 30 x 20) / 58.
        MixCase{"air_again", 21, {{50, 600}, {21, 1200}}, 21, 1160, 740.0 / 58},
        MixCase{"nitrox_between", 21, {{50, 600}, {21, 1200}}, 50, 600, 20},
        // A start mix of 32 %: that gas is breathed from the start, air never.
        MixCase{"start_mix", 32, {{50, 600}}, 32, 560, 5},
        MixCase{"air_not_breathed", 32, {{50, 600}}, 21, 0, 0},
        MixCase{"gas_not_used", 21, {{50, 600}}, 36, 0, 0}),
    [](const testing::TestParamInfo<MixCase> &info) { return std::string(info.param.name); });

TEST_F(CylinderInfo, SamplesWithoutADepthCountForNoGas)
{
    CylinderInfoCalcData data = TwentySecondDive({{50, 600}});
    data.depths.resize(10); // depths for 0..180 s only
    calculator.SetData(data);
    int seconds = 0;
    double depth = 0;
    EXPECT_TRUE(calculator.GetMixInfo(21, seconds, depth));
    EXPECT_EQ(seconds, 160); // 20..180 s without 100 s
    EXPECT_EQ(depth, 5);
}

// Twenty samples a minute apart (0..1140 s): air from 200 to 50 bar until 600 s, then 50 % from 180 to 100
// bar.
SACCalcData TwoGasDive()
{
    SACCalcData data;
    for (int k = 0; k < 20; ++k) {
        data.time.push_back(60 * k);
        data.depth.push_back(10);
        data.sac.push_back(0);
        data.pressure.push_back(0);
        data.temperature.push_back(20);
    }
    data.gasChanges = {{21, 200000, 50000, 12, 0}, {50, 180000, 100000, 7, 600}};
    return data;
}

TEST(CalculatePressures, EachGasFallsEvenlyOverItsSamples)
{
    SACCalculator calculator;
    calculator.SetData(TwoGasDive());
    std::vector<double> pressures{1, 2, 3};
    ASSERT_TRUE(calculator.CalculatePressures(pressures));
    ASSERT_EQ(pressures.size(), 20u);
    // Air: 10 samples (0..540 s), 150000 / 10 = 15000 mbar each. 50 %: 9 samples (600..1080 s, the last time
    // closes the segment), 80000 / 9 mbar each.
    EXPECT_DOUBLE_EQ(pressures[0], 200000);
    EXPECT_DOUBLE_EQ(pressures[1], 185000);
    EXPECT_DOUBLE_EQ(pressures[9], 65000);
    EXPECT_DOUBLE_EQ(pressures[10], 180000);
    EXPECT_NEAR(pressures[18], 180000 - 8 * 80000.0 / 9, 1e-6);
    EXPECT_NEAR(pressures[19], 100000, 1e-6);
}

TEST(CalculatePressures, GasWithoutAPressureDropStaysFlatAndAnUnknownGasGivesZero)
{
    SACCalcData data = TwoGasDive();
    data.gasChanges = {{32, 150000, 150000, 12, 0}};
    SACCalculator calculator;
    calculator.SetData(data);
    std::vector<double> pressures;
    ASSERT_TRUE(calculator.CalculatePressures(pressures));
    EXPECT_EQ(pressures, std::vector<double>(20, 150000));

    // Nothing is breathed from the start: air has no record until the change at 300 s.
    data.gasChanges = {{50, 180000, 100000, 7, 300}};
    calculator.SetData(data);
    ASSERT_TRUE(calculator.CalculatePressures(pressures));
    EXPECT_EQ(pressures[0], 0);
    EXPECT_EQ(pressures[4], 0);
    EXPECT_EQ(pressures[5], 180000);
}

TEST(CalculatePressures, RefusesArraysOfOtherLengths)
{
    const std::vector<void (*)(SACCalcData &)> changes{
        [](SACCalcData &d) { d.sac.resize(19); },
        [](SACCalcData &d) { d.pressure.resize(17); },
        [](SACCalcData &d) { d.time.resize(18); },
        [](SACCalcData &d) {
            d.sac.clear();
            d.pressure.clear();
            d.depth.clear();
            d.time.clear();
        },
    };
    for (auto change : changes) {
        SACCalcData data = TwoGasDive();
        change(data);
        SACCalculator calculator;
        calculator.SetData(data);
        std::vector<double> pressures{1};
        EXPECT_FALSE(calculator.CalculatePressures(pressures));
        EXPECT_TRUE(pressures.empty());
    }
}

// Six samples a minute apart at 10 m and 20 °C, one 12.7 l cylinder (taken as 12 l), the pressure falling
// in steps. A pressure held constant repeats the last SAC; the next change is worked out over the whole
// time since the last one:
//   s1 = CalcSAC(12, 120, 200, 199, 10, 20) = (1 / 1.028) x 273 / 293 x 12 / 2 / 2      = 2.719089...
//   s2 = CalcSAC(12, 180, 199, 197, 10, 20) = (2 / 1.028) x 273 / 293 x 12 / 3 / 2      = 3.625452...
// (the second sample has no cylinder yet: its size comes from changes before t - interval = 0).
TEST(CalculateSAC, RepeatsTheLastValueWhileThePressureHoldsAndSmoothsOverFive)
{
    SACCalcData data;
    data.time = {0, 60, 120, 180, 240, 300};
    data.depth.assign(6, 10);
    data.sac.assign(6, 0);
    data.pressure.assign(6, 0);
    data.temperature.assign(6, 20);
    data.gasChanges = {{21, 200000, 50000, 12.7, 0}};
    SACCalculator calculator;
    calculator.SetData(data);
    TSimulator model;
    const std::vector<double> pressures{200000, 200000, 199000, 199000, 199000, 197000};
    std::vector<double> result;
    ASSERT_TRUE(calculator.CalculateSAC(pressures, &model, 60, result));

    const double s1 = 1 / 1.028 * 273 / 293 * 12 / 2 / 2;
    const double s2 = 2 / 1.028 * 273 / 293 * 12 / 3 / 2;
    // Unsmoothed 0, 0, s1, s1, s1, s2; a neighbour outside the array is replaced by the value itself.
    const std::vector<double> expected{
        0.2 * s1, 0.4 * s1, 0.6 * s1, 0.2 * (3 * s1 + s2), 0.2 * (4 * s1 + s2), 0.2 * (2 * s1 + 3 * s2)};
    ASSERT_EQ(result.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(result[k], expected[k], 1e-9) << "sample " << k;
}

TEST(CalculateSAC, RawValuesAbove1000AreTakenAsHundredfold)
{
    SACCalcData data;
    data.time = {0, 60, 120};
    data.depth.assign(3, 0.5);
    data.sac.assign(3, 0);
    data.pressure.assign(3, 0);
    data.temperature.assign(3, 0);
    data.gasChanges = {{21, 200000, 50000, 30, 0}};
    SACCalculator calculator;
    calculator.SetData(data);
    TSimulator model;
    std::vector<double> result;
    ASSERT_TRUE(calculator.CalculateSAC({200000, 200000, 100000}, &model, 60, result));
    // (200 - 100) / 1.028 x 30 / 2 min / 1.05 = 1389.66 -> 13.8966; unsmoothed 0, 0, x.
    const double x = 100 / 1.028 * 30 / 2 / 1.05 * 0.01;
    ASSERT_EQ(result.size(), 3u);
    EXPECT_NEAR(result[0], 0.2 * x, 1e-9);
    EXPECT_NEAR(result[1], 0.2 * x, 1e-9); // its missing right neighbour is replaced by its own 0
    EXPECT_NEAR(result[2], 0.6 * x, 1e-9);
}

TEST(CalculateSAC, RefusesMissingModelIntervalOrSamplesAndLeavesTheResult)
{
    SACCalculator calculator;
    calculator.SetData(TwoGasDive());
    TSimulator model;
    const std::vector<double> pressures(20, 100000);
    std::vector<double> result{7};
    EXPECT_FALSE(calculator.CalculateSAC(pressures, nullptr, 60, result));
    EXPECT_FALSE(calculator.CalculateSAC(pressures, &model, 0, result));
    EXPECT_FALSE(calculator.CalculateSAC(pressures, &model, -60, result));
    EXPECT_FALSE(calculator.CalculateSAC(std::vector<double>(19, 100000), &model, 60, result));
    SACCalcData shortDepths = TwoGasDive();
    shortDepths.depth.resize(19);
    calculator.SetData(shortDepths);
    EXPECT_FALSE(calculator.CalculateSAC(pressures, &model, 60, result));
    EXPECT_EQ(result, std::vector<double>{7});
}

} // namespace
