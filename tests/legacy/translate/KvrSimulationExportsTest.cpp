// KVRSim, KVRGetProp and KVRSetProp as an outside caller drives them: one simulation per process, started
// and stopped through the simulation thread, stepped and read on the caller's thread.
#include "KvrTranslateExports.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

KVRSimBlock action(int dctype, int act, double depth = 0, int seconds = 0)
{
    KVRSimBlock b{};
    b.DCTYPE = dctype;
    b.ACTION = act;
    b.DEPTHFEET = depth;
    b.TIMESEC = seconds;
    return b;
}

int32_t getLong(int32_t property)
{
    int32_t v = -12345;
    EXPECT_EQ(KVRGetProp(property, &v, 1), 0) << property;
    return v;
}

double getReal(int32_t property)
{
    double v = -12345;
    EXPECT_EQ(KVRGetProp(property, &v, 1), 0) << property;
    return v;
}

void setLong(int32_t property, int32_t v)
{
    EXPECT_EQ(KVRSetProp(property, &v, 1), 0) << property;
}

// Every test leaves no simulation behind.
class SimulationExports : public testing::Test
{
protected:
    void TearDown() override
    {
        KVRSimBlock stop = action(0, 9);
        KVRSim(&stop);
    }

    void start(int dctype)
    {
        KVRSimBlock b = action(dctype, 0);
        ASSERT_EQ(KVRSim(&b), 0);
        b.ACTION = 1;
        ASSERT_EQ(KVRSim(&b), 0);
    }
};

} // namespace

TEST_F(SimulationExports, StepsWithoutASimulationGive103AndTheBlockBack)
{
    for (const int act : {1, 3, 4}) {
        KVRSimBlock b = action(1, act, 50, 20);
        b.DECO = 7;
        KVRSimBlock before = b;
        EXPECT_EQ(KVRSim(&b), 103) << act;
        EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
    }
    KVRSimBlock stop = action(1, 9);
    EXPECT_EQ(KVRSim(&stop), 103);
    int32_t v = 0;
    EXPECT_EQ(KVRGetProp(1, &v, 1), 1);
    EXPECT_EQ(KVRSetProp(1, &v, 1), 1);
    EXPECT_EQ(KVRGetProp(250, &v, 1), 1);
}

TEST_F(SimulationExports, StartsOneSimulationAtATimeAndStopsIt)
{
    KVRSimBlock wrongType = action(5, 0);
    EXPECT_EQ(KVRSim(&wrongType), -1);
    EXPECT_EQ(KVRGetProp(1, &wrongType.DCTYPE, 1), 1);

    KVRSimBlock b = action(3, 0);
    ASSERT_EQ(KVRSim(&b), 0);
    // The record exists once the start returns.
    EXPECT_EQ(getReal(124), 13.8425);
    KVRSimBlock again = action(1, 0);
    EXPECT_EQ(KVRSim(&again), -1);
    EXPECT_EQ(getReal(124), 13.8425) << "the running simulation is left alone";

    // A stop does not copy the block back, and the record is gone once it returns.
    KVRSimBlock stop = action(3, 9, 99, 99);
    stop.DECO = 5;
    ASSERT_EQ(KVRSim(&stop), 0);
    EXPECT_EQ(stop.DECO, 5);
    int32_t v = 0;
    EXPECT_EQ(KVRGetProp(1, &v, 1), 1);
    KVRSimBlock step = action(3, 3, 50, 20);
    EXPECT_EQ(KVRSim(&step), 103);

    // A new start after a stop works again.
    KVRSimBlock restart = action(4, 0);
    EXPECT_EQ(KVRSim(&restart), 0);
    EXPECT_EQ(getReal(130), 1.0);
}

TEST_F(SimulationExports, StepsCopyTheResultsBackIntoTheBlock)
{
    start(1);
    KVRSimBlock b = action(1, 3, 150, 60);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(KVRSim(&b), 0);
    EXPECT_EQ(b.DECO, 1);
    EXPECT_GT(b.CEILINGFEET, 8.0);
    EXPECT_GT(b.TIMEREMAIN, 0.0);
    EXPECT_EQ(getLong(6), 40 * 60);
    EXPECT_EQ(getReal(122), 150.0);
    // The ceiling shown is the stop plus the tolerance of type 1.
    EXPECT_DOUBLE_EQ(getReal(123), b.CEILINGFEET + 2);
    // 1: the block's depth is shallower than the stop.
    KVRSimBlock shallow = b;
    shallow.ACTION = 7; // no action: the block becomes the library's copy
    shallow.DEPTHFEET = 1;
    EXPECT_EQ(KVRSim(&shallow), 0);
    EXPECT_EQ(getLong(10), 1);

    // A reset clears the sample's outputs.
    b.ACTION = 1;
    ASSERT_EQ(KVRSim(&b), 0);
    EXPECT_EQ(b.DECO, 0);
    EXPECT_EQ(b.DEPTHFEET, 0);
    EXPECT_EQ(b.TIMEREMAIN, 0);
    EXPECT_EQ(getLong(6), 0);
}

TEST_F(SimulationExports, LongPropertiesReadAndWriteTheirFields)
{
    start(3);
    struct Case {
        int32_t property;
        int32_t value;
    };
    for (const Case c : {Case{1, 2}, Case{2, 1}, Case{11, 3000}, Case{12, 500}, Case{17, 80}, Case{18, 3000},
                         Case{19, 68}}) {
        setLong(c.property, c.value);
        EXPECT_EQ(getLong(c.property), c.value) << c.property;
    }
    // Oxygen below 21 % is no oxygen at all.
    setLong(3, 20);
    EXPECT_EQ(getLong(3), 0);
    setLong(3, 32);
    EXPECT_EQ(getLong(3), 32);

    int32_t both[2] = {12, 34};
    EXPECT_EQ(KVRSetProp(5, both, 2), 0);
    int32_t read[2] = {0, 0};
    EXPECT_EQ(KVRGetProp(5, read, 2), 0);
    EXPECT_EQ(read[0], 12);
    EXPECT_EQ(read[1], 34);

    // A reset puts the current pressure back to the start pressure; the air time follows the steps.
    KVRSimBlock reset = action(3, 1);
    KVRSim(&reset);
    EXPECT_EQ(getLong(13), 3000);
    EXPECT_EQ(getLong(16), 720);
    EXPECT_EQ(getLong(8), 0);
    KVRSimBlock deep = action(3, 3, 60, 20);
    KVRSim(&deep);
    EXPECT_EQ(getLong(8), 180);
    EXPECT_EQ(getLong(9), -1); // deeper than the safety-stop band
}

TEST_F(SimulationExports, ExposureAccumulatorsComeBackTruncated)
{
    start(4);
    setLong(3, 32);
    KVRSimBlock b = action(4, 3, 112, 90);
    KVRSim(&b); // 1.5 minutes at 0.83 and 0.59 per minute
    int32_t both[2] = {-1, -1};
    ASSERT_EQ(KVRGetProp(5, both, 2), 0);
    EXPECT_EQ(both[0], 1);
    EXPECT_EQ(both[1], 0);
}

TEST_F(SimulationExports, RealPropertiesByType)
{
    start(1);
    // Types other than 3 and 4 have no safety stop and no repetitive factors; only 4 a weighting.
    EXPECT_EQ(getReal(124), 0.0);
    EXPECT_EQ(getReal(125), 0.0);
    EXPECT_EQ(getReal(128), 0.0);
    EXPECT_EQ(getReal(130), 1.0);
    const double half = 0.5;
    EXPECT_EQ(KVRSetProp(130, &half, 1), 2);
    EXPECT_EQ(KVRSetProp(128, &half, 1), 0);
    EXPECT_EQ(getReal(128), 0.0);

    const double po2 = 1.4;
    EXPECT_EQ(KVRSetProp(120, &po2, 1), 0);
    setLong(3, 32);
    EXPECT_DOUBLE_EQ(getReal(121), 1.4 * 33 / 0.33 - 33);
    const double sac = 0.8;
    EXPECT_EQ(KVRSetProp(129, &sac, 1), 0);
    EXPECT_EQ(getReal(129), 0.8);

    // Loads in and out, and as whole percentages of the M-values.
    const double loads[9] = {59, 45.5, 0, -3, 35, 0, 0, 0, 19};
    EXPECT_EQ(KVRSetProp(101, loads, 9), 0);
    double back[9] = {};
    EXPECT_EQ(KVRGetProp(101, back, 9), 0);
    EXPECT_EQ(std::memcmp(back, loads, sizeof loads), 0);
    double percent[9] = {};
    EXPECT_EQ(KVRGetProp(102, percent, 9), 0);
    EXPECT_EQ(percent[0], 50);
    EXPECT_EQ(percent[1], 50);
    EXPECT_EQ(percent[3], 0);
    EXPECT_EQ(percent[8], 100);
    // More than nine values are not read or written past the compartments.
    double many[12];
    std::fill(std::begin(many), std::end(many), -7.0);
    EXPECT_EQ(KVRGetProp(101, many, 12), 0);
    EXPECT_EQ(many[9], -7.0);

    TearDown();
    start(4);
    EXPECT_EQ(KVRSetProp(130, &half, 1), 0);
    EXPECT_EQ(getReal(130), 0.5);
    EXPECT_EQ(KVRSetProp(128, &half, 1), 0);
    EXPECT_EQ(getReal(128), 0.5);
}

TEST_F(SimulationExports, NumbersTheExportsDoNotServe)
{
    start(2);
    int32_t v = 7;
    EXPECT_EQ(KVRGetProp(250, &v, 1), 0);
    EXPECT_EQ(KVRSetProp(250, &v, 1), 0);
    EXPECT_EQ(v, 7);
    for (const int32_t property : {0, 15, 20, 100, 103, 126, 200})
        EXPECT_EQ(KVRGetProp(property, &v, 1), 2) << property;
    for (const int32_t property : {4, 6, 7, 8, 13, 16, 121, 122})
        EXPECT_EQ(KVRSetProp(property, &v, 1), 2) << property;
    EXPECT_EQ(KVRGetProp(1, nullptr, 1), 2);
}
