// The valid-range list of the memory-image caches: merging on insertion and the one range to fetch.
#include "Common/SDK/DiveComputer/NemboSeries/TRangeMgr.h"

#include <gtest/gtest.h>

#include <vector>

using Range = Varvik::Communication::TRange<unsigned int>;
using Varvik::Communication::TRangeMgr;
using Ranges = std::vector<Range>;

namespace
{

TRangeMgr<unsigned int> made(const Ranges &adds)
{
    TRangeMgr<unsigned int> mgr;
    for (const Range &r : adds)
        mgr.add(r);
    return mgr;
}

} // namespace

TEST(TRangeMgr, AddKeepsTheListSortedDisjointAndNeverAdjacent)
{
    struct Case {
        const char *what;
        Ranges adds;
        Ranges expected;
    };
    const Case cases[] = {
        {"a range that closes a gap joins both neighbours", {{0, 119}, {240, 359}, {120, 239}}, {{0, 359}}},
        {"one missing byte keeps ranges apart",
         {{0, 119}, {240, 359}, {120, 239}, {361, 400}},
         {{0, 359}, {361, 400}}},
        {"a touching range merges", {{10, 20}, {21, 30}}, {{10, 30}}},
        {"an earlier range moves to the front", {{50, 60}, {30, 40}, {0, 5}}, {{0, 5}, {30, 40}, {50, 60}}},
        {"a range spanning several swallows them", {{0, 10}, {20, 30}, {40, 50}, {5, 45}}, {{0, 50}}},
        {"an overlap reaching into the next range",
         {{0, 10}, {20, 30}, {40, 50}, {25, 39}},
         {{0, 10}, {20, 50}}},
        {"a range inside another changes nothing", {{0, 100}, {10, 20}}, {{0, 100}}},
        {"a wider range starting earlier replaces a later one",
         {{30, 40}, {50, 60}, {0, 45}},
         {{0, 45}, {50, 60}}},
        {"an empty range adds nothing", {{0, 10}, {5, 4}}, {{0, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(made(c.adds).ranges(), c.expected);
    }
}

TEST(TRangeMgr, MissingGivesOneRangeHoldingEveryInvalidByte)
{
    const TRangeMgr<unsigned int> mgr = made({{0, 119}, {240, 479}});
    struct Case {
        Range query;
        Range expected;
    };
    const Case cases[] = {
        {{35, 38}, {1, 0}},       // already valid
        {{0, 119}, {1, 0}},       // exactly a valid range
        {{100, 130}, {120, 130}}, // valid range ends inside the query
        {{200, 250}, {200, 239}}, // valid range starts inside the query
        {{120, 239}, {120, 239}}, // wholly in the gap
        {{500, 600}, {500, 600}}, // past every range
        {{100, 300}, {120, 300}}, // several ranges meet it: refetches valid bytes but covers the gap
        {{230, 500}, {230, 500}}, // a valid range inside the query
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.first);
        EXPECT_EQ(mgr.missing(c.query), c.expected);
    }
    EXPECT_EQ(TRangeMgr<unsigned int>().missing({5, 9}), (Range{5, 9}));
}

TEST(TRangeMgr, ClearForgetsEverything)
{
    TRangeMgr<unsigned int> mgr = made({{0, 9}});
    mgr.clear();
    EXPECT_TRUE(mgr.ranges().empty());
    EXPECT_EQ(mgr.missing({0, 9}), (Range{0, 9}));
}
