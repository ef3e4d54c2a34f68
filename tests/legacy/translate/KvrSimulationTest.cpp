// The older model's five variants against the logbook's model: the same results where the arithmetic is
// the same, and each listed difference where it is not.
#include "KvrSimulation.h"
#include "PackedField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using kvr::KvrSimulation;
using translate_test::Val;

namespace
{

// Fields not named here are zero because of the braces. The block is also how results come back:
// after ProcessSample the tests read DECO, TIMEREMAIN and CEILINGFEET from the block they passed
// in.
KVRSimBlock blockOf(int dctype, double depth, int seconds)
{
    KVRSimBlock b{};
    b.DCTYPE = dctype;
    b.ACTION = 3;
    b.DEPTHFEET = depth;
    b.TIMESEC = seconds;
    return b;
}

// A square dive in 20 s samples: down at 60 ft/min, bottom, up at 30 ft/min, then the surface.
std::vector<double> squareDive(double bottom, int bottomSamples, int surfaceSamples)
{
    std::vector<double> depths;
    // 60 ft/min is 20 ft in a 20 s sample, so a bottom of 100 gives 20, 40, 60, 80, 100 before the
    // bottom samples. A bottom that is no multiple of 20 is reached by the first bottom sample
    // instead.
    for (double d = 20; d <= bottom; d += 20)
        depths.push_back(d);
    depths.insert(depths.end(), static_cast<size_t>(bottomSamples), bottom);
    // 30 ft/min is 10 ft a sample. The loop stops before 0, so only surfaceSamples brings the dive
    // to the surface; with 0 of them the profile ends under water at 10 ft.
    for (double d = bottom - 10; d > 0; d -= 10)
        depths.push_back(d);
    depths.insert(depths.end(), static_cast<size_t>(surfaceSamples), 0.0);
    return depths;
}

// The logbook's model set up as the older one of a type: the same constants, the reset tables of the
// older record (type 2's for types 0 and 2) and one half-time table for on- and off-gassing.
struct Reference {
    TSimulator model;
    SimulatorSample sample;

    explicit Reference(int dctype)
    {
        model.SimInit(dctype);
        sample.ModelType = dctype == 0 || dctype == 2 ? 2 : dctype;
        model.InitTissues(sample);
        // This copy comes after both set-up calls, so neither of them can put another off-gassing
        // table in its place.
        model.HalfTimeOff = model.HalfTimeOn;
    }
    void step(double depth, int seconds)
    {
        // The one sample is used again for each step, so DecoRequired, NoDecoTime and StopDepth
        // stay readable in it until the next call.
        sample.Depth = depth;
        sample.Interval = seconds;
        model.ProcessSample(sample);
    }
};

// Drives one older model through one block. The constructor uses the pointer at once, so it may be
// given only a type for which create returns a model; for 5 and -1 it returns null.
struct Older {
    std::unique_ptr<KvrSimulation> model;
    KVRSimBlock block;

    explicit Older(int dctype) : model(KvrSimulation::create(dctype)), block(blockOf(dctype, 0, 0))
    {
        model->InitTissues(block);
    }
    void step(double depth, int seconds)
    {
        block.DEPTHFEET = depth;
        block.TIMESEC = seconds;
        model->ProcessSample(block);
    }
};

} // namespace

class SquareDive : public testing::TestWithParam<int>
{
};

TEST_P(SquareDive, FollowsTheLogbooksModelSampleBySample)
{
    const int dctype = GetParam();
    Reference ref(dctype);
    Older older(dctype);
    // Long enough to end the dive at the surface and apply most of two hours of surface time (past two
    // hours types 0 and 2 differ, below).
    const std::vector<double> depths = squareDive(100, 30, 5 * 60);
    // The profile has 5 + 30 + 9 = 44 samples under water and 300 at the surface. Those 300 last
    // 6000 s, or 100 minutes, which stays below the two hours. Both models take the same step
    // before anything is compared.
    for (size_t i = 0; i < depths.size(); ++i) {
        ref.step(depths[i], 20);
        older.step(depths[i], 20);
        SCOPED_TRACE(testing::Message()
                     << "type " << dctype << ", sample " << i << " at " << depths[i] << " ft");
        for (int c = 0; c < TSimulator::Compartments; ++c) {
            // A fatal assertion, because a load that differs once is carried into the following
            // samples and would repeat the same failure up to the end of the profile.
            ASSERT_DOUBLE_EQ(older.model->Load[c], ref.model.Load[c]) << "compartment " << c;
            ASSERT_DOUBLE_EQ(older.model->MValue[c], ref.model.MValue[c]) << "compartment " << c;
        }
        // DECO is a number in the block and DecoRequired a bool in the sample, so the number is
        // reduced to zero or not zero first.
        ASSERT_EQ(Val(older.block.DECO) != 0, ref.sample.DecoRequired);
        ASSERT_DOUBLE_EQ(Val(older.block.TIMEREMAIN), ref.sample.NoDecoTime);
        ASSERT_DOUBLE_EQ(Val(older.block.CEILINGFEET), ref.sample.StopDepth);
        ASSERT_EQ(older.model->DiveTime, ref.model.DiveTime);
        ASSERT_EQ(older.model->AscentRate, ref.model.AscentRate);
        ASSERT_EQ(older.model->SurfaceApplied, ref.model.SurfaceApplied);
        // Only the record of types 3 and 4 keeps a safety stop.
        if (older.model->repetitive())
            ASSERT_DOUBLE_EQ(older.model->SafetyStopTime, ref.model.SafetyStopTime);
        else
            ASSERT_EQ(older.model->SafetyStopTime, 0);
    }
    // Compared once, after the last sample, since it is worked out from the loads that the whole
    // profile has left.
    EXPECT_EQ(older.model->CalcNoFlyTime(), ref.model.CalcNoFlyTime());
}

INSTANTIATE_TEST_SUITE_P(EveryVariant, SquareDive, testing::Values(0, 1, 2, 3, 4));

TEST(OlderModel, TypesZeroAndTwoStopTheOffGassingFactorTwoHoursIntoTheSurface)
{
    for (const int dctype : {0, 2}) {
        Reference ref(dctype);
        Older older(dctype);
        // 3 x 60 x 6 = 1080 surface samples of 20 s are six hours, so four of them lie past the
        // point where the two models part.
        for (const double depth : squareDive(100, 30, 3 * 60 * 6)) {
            ref.step(depth, 20);
            older.step(depth, 20);
        }
        // Without the factor the fast compartments give off their gas sooner.
        EXPECT_LT(older.model->Load[4], ref.model.Load[4]) << dctype;
        // Compartment 8 has to agree even after six hours: the models part in the factor alone,
        // and the off-gassing itself goes on as before.
        EXPECT_DOUBLE_EQ(older.model->Load[8], ref.model.Load[8]) << dctype;
    }
}

TEST(OlderModel, TheOneHalfTimeTableServesOffGassingToo)
{
    // The logbook's type 2 gives off gas on its default table; the older type 2 on its one table.
    Older older(2);
    TSimulator logbook;
    // Set up by hand and not through Reference, which would copy the on-gassing table over the
    // off-gassing one and so remove the very difference this test looks for.
    logbook.SimInit(2);
    SimulatorSample sample;
    sample.ModelType = 2;
    logbook.InitTissues(sample);
    // No surface samples, so the loads can part only through gas given off during the ascent from
    // 80 ft. With a half-time of 2.47 minutes compartment 0 shows this after a few samples.
    for (const double depth : squareDive(80, 20, 0)) {
        older.step(depth, 20);
        sample.Depth = depth;
        sample.Interval = 20;
        logbook.ProcessSample(sample);
    }
    EXPECT_NE(older.model->Load[0], logbook.Load[0]);
    EXPECT_DOUBLE_EQ(older.model->HalfTimeOn[0], 2.47);
}

// Brings a type 3 model into decompression, goes above its stop for two steps and then back below
// it. The two cases differ only in the length of those steps.
TEST(OlderModel, AboveTheCeilingTheModelFreezesAndItsCounterIsOneByte)
{
    struct Case {
        std::vector<int> intervals;
        int counter;
        bool latched;
    };
    // 170 + 100 = 270 s does not fit in a byte and leaves 270 - 256 = 14, so nothing latches. 100
    // + 100 = 200 s fits, and there the violation has latched.
    for (const Case &c : {Case{{170, 100}, 14, false}, Case{{100, 100}, 200, true}}) {
        Older older(3);
        // Forty minutes at 150 ft build up enough gas for a required stop, without which there
        // would be no ceiling to violate.
        for (int i = 0; i < 40; ++i)
            older.step(150, 60);
        ASSERT_EQ(Val(older.block.DECO), 1);
        // Taken now because the later steps hand the same block to the model, which may write a
        // new ceiling into it.
        const double ceiling = older.block.CEILINGFEET;
        // The steps below go to 5 ft, so they are a violation only if the stop lies deeper than
        // that.
        ASSERT_GT(ceiling, 6.0);
        const TSimulator::Values loads = older.model->Load;
        for (const int seconds : c.intervals)
            older.step(5, seconds); // shallower than the stop, still diving
        EXPECT_EQ(older.model->CeilingSeconds, c.counter);
        EXPECT_EQ(older.model->ViolationTime != 0, c.latched);
        EXPECT_EQ(older.model->Load, loads) << "frozen while above the ceiling";
        // 200 is expected in both cases, also where the counter stands at 14, so this field does
        // not repeat the counter.
        EXPECT_EQ(Val(older.block.TIMEREMAIN), 200);

        // Back below the stop: the counter returns to 0 unless the violation latched.
        older.step(ceiling + 1, 20);
        // Equal loads mean that the model is still frozen. Without a latched violation the step
        // below the stop is calculated again and changes them.
        EXPECT_EQ(older.model->Load == loads, c.latched);
    }
}

TEST(OlderModel, CeilingCheckReportsLoadingPastTheLimitBeforeOrAfterTheDepthTests)
{
    // A compartment whose load rose past its M-value.
    const auto loading = [](KvrSimulation &m) {
        // Only compartment 0 is touched; the others keep the loads that InitTissues gave them, so
        // one compartment is enough to trigger the result.
        m.PrevLoad[0] = 100;
        m.Load[0] = m.MValue[0] + 1;
    };
    // The expected results are 1 above the stop, 0 within the tolerance, -1 too deep and -2 for
    // loading. The column base is for type 1 and zeroTwo for type 0. They part only at 15 ft with
    // loading: type 1 looks at the stop first and gives 1, type 0 looks at the loading first and
    // gives -2.
    struct Case {
        double depth;
        bool loading;
        int base;
        int zeroTwo;
    };
    // Stop at 20 ft, tolerance 2 (type 1) or 0 (type 0): below 20 above; beyond 26 (type 1), 24 (type 0) too
    // deep.
    for (const Case c : {Case{15, false, 1, 1}, Case{22, false, 0, 0}, Case{30, false, -1, -1},
                         Case{15, true, 1, -2}, Case{22, true, -2, -2}, Case{30, true, -2, -2}}) {
        for (const int dctype : {1, 0}) {
            Older older(dctype);
            if (c.loading)
                loading(*older.model);
            SimulatorSample s;
            s.DecoRequired = true;
            s.StopDepth = 20;
            s.Depth = c.depth;
            EXPECT_EQ(older.model->CheckCeiling(s), dctype == 1 ? c.base : c.zeroTwo)
                << dctype << " at " << c.depth;
            // Without a required stop the answer is 0 at each depth, even with a compartment past
            // its limit.
            s.DecoRequired = false;
            EXPECT_EQ(older.model->CheckCeiling(s), 0);
        }
    }
}

TEST(OlderModel, NoFlyTimeCountsOnlyTheTwoSlowestCompartments)
{
    Older older(3);
    TSimulator logbook;
    // Emptying all compartments leaves number 4 as the only one that could ask for a waiting time.
    older.model->Load.fill(0);
    older.model->Load[4] = 1e6; // 40 min x log2(1e6): about 797 minutes
    // This model never went through SimInit or InitTissues. It gets the half-times and loads of
    // the older one, so only the calculation itself can make the results differ.
    logbook.HalfTimeOn = older.model->HalfTimeOn;
    logbook.Load = older.model->Load;
    EXPECT_EQ(logbook.CalcNoFlyTime(), 797);
    // 720 minutes, twelve hours, is the result when the counted compartments are empty; the huge
    // load of compartment 4 does not raise it.
    EXPECT_EQ(older.model->CalcNoFlyTime(), 720);
    // log2(4) is 2, so this compartment needs 960 minutes, which is more than the 720 and
    // therefore decides.
    older.model->Load[8] = 4; // 480 min x 2
    EXPECT_EQ(older.model->CalcNoFlyTime(), 960);
}

TEST(OlderModel, MValueRowsOutsideTheTableLeaveTheMValues)
{
    Older older(1);
    older.model->AltitudeMode = 3;
    older.model->PersonalMode = 2;
    // The constructor has already run InitTissues with the model's own modes. Running it again
    // with a row outside the table leaves each M-value at 0 and does not keep the row chosen
    // before.
    older.model->InitTissues(older.block);
    for (double m : older.model->MValue)
        EXPECT_EQ(m, 0.0);
    // Both modes at 2 are still inside the table, so the same call now fills the M-values again.
    older.model->AltitudeMode = 2;
    older.model->PersonalMode = 2;
    older.model->InitTissues(older.block);
    EXPECT_EQ(older.model->MValue[0], 88);
    // Types 0 and 2 choose by the altitude mode alone.
    Older zero(0);
    zero.model->AltitudeMode = 1;
    zero.model->PersonalMode = 2;
    zero.model->InitTissues(zero.block);
    EXPECT_EQ(zero.model->MValue[4], 29);
}

TEST(OlderModel, OxygenExposureUsesThePo2InBarAndTheOlderRates)
{
    // 32 % at 112 ft: 1.45 bar, the band of 1.4 bar.
    struct Case {
        int dctype;
        double cns;
    };
    for (const Case c : {Case{0, 5.0}, Case{1, 5.0}, Case{3, 5.0}, Case{4, 0.83}}) {
        Older older(c.dctype);
        older.model->O2Percent = 32;
        // One sample of 60 s on a new model, so the totals after it are the rates per minute: 5.0
        // for types 0, 1 and 3, 0.83 for type 4, and the same OTU for all four.
        older.step(112, 60);
        EXPECT_NEAR(older.model->CNS, c.cns, 1e-12) << c.dctype;
        EXPECT_NEAR(older.model->OTU, 0.59, 1e-12);
        EXPECT_EQ(older.model->PO2, 0.0); // not kept
    }
    // Every surface sample decays the exposure with its own interval, before the dive has ended.
    Older older(3);
    older.model->O2Percent = 32;
    older.model->CNS = 10;
    older.model->OTU = 1;
    // 48 s multiply the CNS by 0.99631 twice, from 10 to about 9.926. The OTU falls in a straight
    // line: 48 / 60 x 0.05555 = 0.04444, which leaves 0.95556.
    older.step(0, 48);
    EXPECT_DOUBLE_EQ(older.model->CNS, 10 * 0.99631 * 0.99631);
    EXPECT_DOUBLE_EQ(older.model->OTU, 1 - 48 / 60.0 * 0.05555);
}

TEST(OlderModel, MaximumOperatingDepthOfTheGas)
{
    struct Case {
        int o2;
        double limit;
        double depth;
    };
    // The divisor is one percent above the set oxygen, 0.33 for 32 %. 1.4 gives 140 - 33 = 107 ft
    // and 1.6 gives 127 ft. Limits of 2.0 and 0.0 are replaced by 1.4, and an oxygen value of 0
    // counts as air, 0.22, giving 177 ft.
    for (const Case c : {Case{32, 1.4, 1.4 * 33 / 0.33 - 33}, Case{32, 1.6, 1.6 * 33 / 0.33 - 33},
                         Case{32, 2.0, 1.4 * 33 / 0.33 - 33}, Case{0, 0.0, 1.4 * 33 / 0.22 - 33}}) {
        Older older(1);
        older.model->O2Percent = c.o2;
        older.model->PO2Limit = c.limit;
        older.model->MaximumOperatingDepth();
        EXPECT_DOUBLE_EQ(older.model->MaxAllowedDepth, c.depth) << c.o2 << " " << c.limit;
    }
}

TEST(OlderModel, AirTimeFromTheSacUsesTheWorkPressureInWholePsi)
{
    Older older(1);
    TSimulator logbook;
    // The cast gives both pointers one type, which the braced list needs, and lets both models
    // receive exactly the same settings.
    for (TSimulator *m : {static_cast<TSimulator *>(older.model.get()), &logbook}) {
        m->SACRate = 0.75;
        m->WorkPressure = 2000;
        m->CylinderVolume = 80;
        m->StartPressure = 3000;
        m->AirPressure = 3000;
    }
    SimulatorSample s;
    s.Depth = 33;
    s.Interval = 60;
    // 0.75 x 2 / 80 x 2000 psi a minute is 37.5: 38 whole psi here; the logbook's 56.25 uses the start
    // pressure.
    EXPECT_EQ(older.model->CalcAirTime(s), 70);
    // CalcAirTime itself lowers the pressure, so this is read after the call: 3000 - 38 = 2962.
    EXPECT_EQ(older.model->AirPressure, 2962);
    EXPECT_EQ(logbook.CalcAirTime(s), 47);
    // 3000 - 56.25 = 2943.75, of which the whole psi are kept.
    EXPECT_EQ(logbook.AirPressure, 2943);

    // Without a SAC both take the dive's mean pressure rate.
    Older mean(1);
    TSimulator logbookMean;
    for (TSimulator *m : {static_cast<TSimulator *>(mean.model.get()), &logbookMean}) {
        // 2500 psi in 3000 s are 50 psi a minute at the mean depth of 50 ft. SACRate stays unset,
        // which selects this path, and the sample is still the one at 33 ft.
        m->StartPressure = 3000;
        m->EndPressure = 500;
        m->AirPressure = 3000;
        m->DiveDuration = 3000;
        m->MeanDepth = 50;
        m->WorkPressure = 3000;
    }
    EXPECT_EQ(mean.model->CalcAirTime(s), logbookMean.CalcAirTime(s));
    EXPECT_EQ(mean.model->AirPressure, logbookMean.AirPressure);
    // If both pressures had run down to 0, the comparison above would hold without showing
    // anything.
    EXPECT_GT(mean.model->AirPressure, 0);
}

TEST(OlderModel, ARepetitiveReductionCarriesIntoTheNextDive)
{
    Older older(3);
    for (const double depth : squareDive(100, 30, 90)) // 30 minutes at the surface
        older.step(depth, 20);
    // A copy taken before NewDive, which may change the factors. The assertion after it makes sure
    // there is a reduction to carry over, as a factor of 1 would give 118 either way.
    const TSimulator::Values factors = older.model->MValueFactor;
    ASSERT_LT(factors[0], 1.0);
    older.model->NewDive();
    EXPECT_DOUBLE_EQ(older.model->MValue[0], 118 * factors[0]);
    EXPECT_DOUBLE_EQ(older.model->RepFactorStart, older.model->RepFactor);

    // After some 100 hours at the surface the next dive starts on the table again.
    older.model->SurfaceTime = 360000;
    older.model->NewDive();
    EXPECT_DOUBLE_EQ(older.model->MValue[0], 118);
}

TEST(OlderModel, TypeFourWithoutWeightingReducesNothing)
{
    for (const double weighting : {0.0, 0.5}) {
        Older older(4);
        Reference ref(4);
        // Set after the constructors, whose set-up calls have run by then and cannot overwrite it.
        older.model->RGBMFactor = weighting;
        ref.model.RGBMFactor = weighting;
        for (const double depth : squareDive(100, 30, 90)) {
            older.step(depth, 20);
            ref.step(depth, 20);
        }
        // With a weighting of 0 the older model keeps the full 118 while the logbook's model still
        // reduces it; with 0.5 both reach the same value.
        if (weighting == 0) {
            EXPECT_DOUBLE_EQ(older.model->MValue[0], 118);
            EXPECT_LT(ref.model.MValue[0], 118);
        } else {
            EXPECT_DOUBLE_EQ(older.model->MValue[0], ref.model.MValue[0]);
        }
    }
}

TEST(OlderModel, TheResetsKeepWhatTheOlderRecordKeeps)
{
    Older one(1);
    one.model->NoFlyTime = 900;
    one.model->PrevMaxDepth = 77;
    one.model->WaterTempF = 60;
    one.model->InitTissues(one.block);
    EXPECT_EQ(one.model->NoFlyTime, 900);
    EXPECT_EQ(one.model->PrevMaxDepth, 77);
    // This sample gives the dive a maximum depth of 50 ft, which NewDive then moves into
    // PrevMaxDepth in place of the 77.
    one.step(50, 20);
    one.model->NewDive();
    EXPECT_EQ(one.model->NoFlyTime, 900);
    EXPECT_EQ(one.model->PrevMaxDepth, 50);
    EXPECT_EQ(one.model->WaterTempF, 0);

    Older three(3);
    three.model->PrevMaxDepth = 77;
    three.model->InitTissues(three.block);
    // InitTissues sets 131.2 here, whereas a model fresh from create has 131.2346 in its record,
    // as the next test checks.
    EXPECT_EQ(three.model->PrevMaxDepth, 131.2);
}

TEST(OlderModel, TheRecordOfEachVariantHoldsItsConstants)
{
    struct Case {
        int dctype;
        size_t size;
        double step;
        double minDepth;
        int surfaceEnd;
        uint8_t tolerance;
    };
    for (const Case c : {Case{0, 586, 24.0, 5.0, 600, 0}, Case{1, 586, 26.23, 5.0, 1200, 2},
                         Case{2, 586, 24.0, 5.0, 1200, 0}, Case{3, 710, 26.23, 4.0, 300, 2},
                         Case{4, 718, 26.23, 4.0, 300, 2}}) {
        // InitTissues is not called, so the record shows what create alone puts into it.
        const auto sim = KvrSimulation::create(c.dctype);
        const std::vector<uint8_t> bytes = sim->record();
        // Fatal, because the memcpy calls below copy the size of a record without looking at how
        // many bytes there are.
        ASSERT_EQ(bytes.size(), c.size);
        KVRSimRecord r;
        std::memcpy(&r, bytes.data(), sizeof r);
        EXPECT_EQ(Val(r.SIMASCSTEPDEPTHFEET), c.step);
        EXPECT_EQ(Val(r.SIMASCSTEPTIMEMINS), 0.8);
        EXPECT_EQ(Val(r.SIMMINDEPTHFEET), c.minDepth);
        EXPECT_EQ(Val(r.SIMSURFNOCALCTIMESEC), c.surfaceEnd);
        EXPECT_EQ(Val(r.SIMCEILINGADJFEET), c.tolerance);
        EXPECT_EQ(Val(r.P[0]), 0.0);
        // The records share their beginning: the common fields start all five, and type 4 begins
        // with the record of type 3 and adds its own field behind it. Copying a prefix is
        // therefore enough to read each part.
        if (c.dctype >= 3) {
            KVRSimRecord3 r3;
            std::memcpy(&r3, bytes.data(), sizeof r3);
            EXPECT_EQ(Val(r3.SIMMINRGBMTIMESEC), 300);
            EXPECT_EQ(Val(r3.SIMSAFETYSTOPDEPTHFEET), 13.8425);
            EXPECT_EQ(Val(r3.SIMSAFETYSTOPOFFSETFEET), 5.8425);
            EXPECT_EQ(Val(r3.COMMON.PREVMAXDEPTHFEET), 131.2346);
        }
        if (c.dctype == 4) {
            KVRSimRecord4 r4;
            std::memcpy(&r4, bytes.data(), sizeof r4);
            EXPECT_EQ(Val(r4.RGBMADJDECIMAL), 1.0);
        }
    }
    EXPECT_EQ(KvrSimulation::create(5), nullptr);
    EXPECT_EQ(KvrSimulation::create(-1), nullptr);
}

TEST(OlderModel, ASurfaceIntervalReducesTheMValuesOnceWhateverTheSampleRate)
{
    // The same 40 minutes at the surface after a dive, in one step and in samples of 20, 60 and 120 s: the
    // factors stand for the whole interval, so the M-values at its end and those carried into the next
    // dive agree.
    for (const int dctype : {3, 4}) {
        std::vector<TSimulator::Values> mValues;
        // The single step of 2400 s comes first and is the reference for the others. All four
        // rates divide 2400, so each run spends exactly the same time at the surface.
        for (const int rate : {2400, 20, 60, 120}) {
            Older older(dctype);
            for (const double depth : squareDive(100, 30, 0))
                older.step(depth, 20);
            older.step(5, 60);
            for (int t = 0; t < 2400; t += rate)
                older.step(0, rate);
            mValues.push_back(older.model->MValue);
            older.model->NewDive();
            mValues.push_back(older.model->MValue);
        }
        // Each rate stores two entries, before NewDive at even and after it at odd positions. n %
        // 2 picks the matching entry of the 2400 s run, so entry 5, rate 60 after NewDive, is
        // compared with entry 1.
        for (size_t n = 2; n < mValues.size(); ++n)
            for (int c = 0; c < TSimulator::Compartments; ++c)
                EXPECT_DOUBLE_EQ(mValues[n][c], mValues[n % 2][c])
                    << dctype << ", rate " << n / 2 << (n % 2 ? " after NewDive" : "") << ", compartment "
                    << c;
        // Runs without any reduction would agree as well, so the value must lie below the table's
        // 118.
        EXPECT_LT(mValues[0][0], 118);
        EXPECT_GT(mValues[0][0], 95);
    }
}

TEST(OlderModel, ASampleWithoutAFiniteDepthIsSkippedAndOneAboveTheSurfaceIsTheSurface)
{
    const std::vector<double> dive{20, 60, 99, 99, 60, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const int dctype : {0, 1, 3}) {
        Older plain(dctype);
        Older skipped(dctype);
        Older above(dctype);
        for (size_t n = 0; n < dive.size(); ++n) {
            if (n == 3) {
                // An extra sample between the two at 99 ft. The records must still be equal
                // afterwards, so neither its depth nor its 20 s may count.
                skipped.step(std::nan(""), 20);
                EXPECT_EQ(skipped.model->SkippedSamples, 1);
            }
            plain.step(dive[n], 20);
            skipped.step(dive[n], 20);
            above.step(dive[n] == 0 ? -3.28 : dive[n], 20);
            if (dive[n] == 0) {
                // The model takes the depth as 0 for its own use and leaves the caller's block as
                // it was.
                EXPECT_EQ(Val(above.block.DEPTHFEET), -3.28);
            }
            // Compares the records byte for byte, so a difference in any stored field shows, not
            // only in the loads.
            ASSERT_EQ(skipped.model->record(), plain.model->record()) << dctype << ", sample " << n;
            ASSERT_EQ(above.model->record(), plain.model->record()) << dctype << ", sample " << n;
            ASSERT_EQ(Val(above.block.TIMEREMAIN), Val(plain.block.TIMEREMAIN));
        }
    }
}
