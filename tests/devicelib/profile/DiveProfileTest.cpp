// The dive profile model: interpolation of the sampled series, the record lists, a fresh profile and
// the older family's alarm markers.
#include "Common/SDK/DiveComputer/DiveProfile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using Varvik::DiveParameter;
using Varvik::DiveProfile;

namespace
{

struct ValueAtCase {
    std::vector<std::int32_t> samples;
    double scale;
    unsigned interval;
    unsigned time;
    double expected;
};

void PrintTo(const ValueAtCase &c, std::ostream *os)
{
    *os << c.samples.size() << " samples, scale " << c.scale << ", interval " << c.interval << ", time "
        << c.time;
}

class ValueAt : public testing::TestWithParam<ValueAtCase>
{
};

TEST_P(ValueAt, InterpolatesBetweenNeighboursAndHoldsTheLastSample)
{
    const ValueAtCase &c = GetParam();
    DiveParameter series(c.scale);
    series.setInterval(c.interval);
    for (std::int32_t raw : c.samples)
        series.add(raw);
    EXPECT_DOUBLE_EQ(series.valueAt(c.time), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, ValueAt,
    testing::Values(
        // On a sample, between two samples, after the last sample and far beyond it.
        ValueAtCase{{0, 10, 20}, 1.0, 10, 0, 0.0}, ValueAtCase{{0, 10, 20}, 1.0, 10, 5, 5.0},
        ValueAtCase{{0, 10, 20}, 1.0, 10, 10, 10.0}, ValueAtCase{{0, 10, 20}, 1.0, 10, 17, 17.0},
        ValueAtCase{{0, 10, 20}, 1.0, 10, 20, 20.0}, ValueAtCase{{0, 10, 20}, 1.0, 10, 25, 20.0},
        ValueAtCase{{0, 10, 20}, 1.0, 10, 1000, 20.0},
        // Interpolation weights in double, with the scale applied to both neighbours.
        ValueAtCase{{0, 10, 20}, 1.0, 3, 4, 40.0 / 3.0}, ValueAtCase{{100, 200}, 0.25, 4, 1, 31.25},
        ValueAtCase{{10, -10}, 1.0, 4, 3, -5.0},
        // An interval of 0 reads as one sample per second.
        ValueAtCase{{0, 10, 20}, 1.0, 0, 1, 10.0}, ValueAtCase{{0, 10, 20}, 1.0, 0, 5, 20.0},
        // A single sample holds at every time; an empty series yields 0.
        ValueAtCase{{7}, 2.0, 10, 5, 14.0}, ValueAtCase{{}, 1.0, 10, 0, 0.0},
        ValueAtCase{{}, 1.0, 10, 30, 0.0}));

TEST(DiveParameter, ValueScalesRawSamplesAndIsZeroOutsideTheSeries)
{
    DiveParameter depth(0.3048);
    depth.add(0);
    depth.add(10);
    EXPECT_EQ(depth.size(), 2);
    EXPECT_DOUBLE_EQ(depth.value(1), 3.048);
    EXPECT_DOUBLE_EQ(depth.value(2), 0.0);
    EXPECT_DOUBLE_EQ(depth.value(-1), 0.0);

    depth.setScale(0.01);
    EXPECT_DOUBLE_EQ(depth.value(1), 0.1);
}

TEST(DiveParameter, BecomesValidOnlyWhenTheInstrumentDeliveredIt)
{
    DiveParameter pressure(0.25);
    EXPECT_FALSE(pressure.isValid());
    pressure.add(800); // samples alone do not make a series valid
    EXPECT_FALSE(pressure.isValid());
    pressure.setValid();
    EXPECT_TRUE(pressure.isValid());
}

TEST(DiveProfile, FreshProfileHasZeroHeaderAndEmptyInvalidSeriesAndLists)
{
    DiveProfile profile;
    EXPECT_EQ(static_cast<const Varvik::DiveProfileHeader &>(profile), Varvik::DiveProfileHeader{});
    for (const DiveParameter *series : {&profile.depth, &profile.temperature, &profile.pressure}) {
        EXPECT_EQ(series->size(), 0);
        EXPECT_FALSE(series->isValid());
        EXPECT_DOUBLE_EQ(series->valueAt(0), 0.0);
    }
    EXPECT_EQ(profile.states.size(), 0);
    EXPECT_EQ(profile.gases.size(), 0);
    EXPECT_EQ(profile.alarms.size(), 0);
    EXPECT_EQ(profile.bookmarks.size(), 0);
}

TEST(DiveProfile, SeriesStartWithTheScalesTheFamilyBuildsThemWith)
{
    DiveProfile profile(0.01, 1.0, 0.25);
    profile.depth.add(1234);
    profile.temperature.add(21);
    profile.pressure.add(800);
    EXPECT_DOUBLE_EQ(profile.depth.value(0), 12.34);
    EXPECT_DOUBLE_EQ(profile.temperature.value(0), 21.0);
    EXPECT_DOUBLE_EQ(profile.pressure.value(0), 200.0);
}

template <class List> class RecordListTest : public testing::Test
{
};

using RecordLists = testing::Types<DiveProfile::StateRecordList, DiveProfile::GasRecordList,
                                   DiveProfile::AlarmRecordList, DiveProfile::BookMarkList>;
TYPED_TEST_SUITE(RecordListTest, RecordLists);

TYPED_TEST(RecordListTest, KeepsCopiesInOrderAndRefusesIndexesOutsideTheList)
{
    using Record = std::remove_pointer_t<decltype(std::declval<TypeParam &>().get(0))>;
    TypeParam list;
    EXPECT_EQ(list.get(0), nullptr);

    Record record{};
    for (std::int32_t time : {30, 60, 90}) {
        record.time = time;
        list.add(record);
    }
    record.time = -1; // the list holds copies, not the caller's record

    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.get(0)->time, 30);
    EXPECT_EQ(list.get(2)->time, 90);
    EXPECT_EQ(list.get(3), nullptr);
    EXPECT_EQ(list.get(-1), nullptr);
    const TypeParam &readOnly = list;
    EXPECT_EQ(readOnly.get(1)->time, 60);
}

TEST(TarnAlarmCode, MapsEachAlarmMarkerAndNothingElse)
{
    const std::pair<std::uint8_t, std::int32_t> alarms[] = {
        {0x7A, 17}, {0x7B, 18}, {0x7D, 19},  {0x7E, 20}, {0x7F, 21},
        {0x81, 22}, {0x83, 15}, {0x84, 143}, {0x85, 16}, {0x86, 144},
    };
    for (auto [marker, code] : alarms) {
        EXPECT_EQ(Varvik::tarnAlarmCode(marker), code) << "marker " << int(marker);
    }

    // Ignored bytes, the bookmark, the end mark, the gas change and depth changes are no alarms.
    for (std::uint8_t other : {0x79, 0x82, 0x7C, 0x80, 0x87, 0x00, 0x10, 0xF6}) {
        EXPECT_FALSE(Varvik::tarnAlarmCode(other).has_value()) << "byte " << int(other);
    }
}

} // namespace
