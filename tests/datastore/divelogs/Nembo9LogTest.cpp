// The bookmark type table of the dive-log records.
#include "datastore/Nembo9Log.h"

#include <gtest/gtest.h>

// Checks how an event code of a dive computer becomes a stored bookmark type, and how that type
// then decides the depth, the text and the alarm flag of the bookmark.
TEST(BookmarkTypes, DeviceEventCodesMapToStoredTypesAndEverythingElseStays)
{
    const std::pair<std::vector<int>, int> mapped[] = {
        {{0, 2, 22}, 129}, {{1}, 121},         {{3, 20}, 126}, {{4, 17, 122}, 120},
        {{5, 6, 21}, 127}, {{7, 14, 18}, 123}, {{19}, 125},
    };
    for (const auto &[codes, stored] : mapped)
        for (int code : codes)
            EXPECT_EQ(StoredBookmarkType(code), stored) << code;
    // 121, the stored type of code 1, is itself left alone, whereas 122 in the table above turns
    // into 120.
    for (int code : {8, 9, 10, 11, 12, 13, 15, 16, 23, 99, 121, 124, 135, 150, -1})
        EXPECT_EQ(StoredBookmarkType(code), code) << code;
}

TEST(BookmarkTypes, OnlyASurfaceEventIsKeptNearTheSurface)
{
    // The limit of 1.2 works downwards: 3.5 is cut to 1.2, but 0.8 is not raised to it.
    EXPECT_DOUBLE_EQ(StoredBookmarkDepth(125, 3.5), 1.2);
    EXPECT_DOUBLE_EQ(StoredBookmarkDepth(125, 0.8), 0.8);
    EXPECT_DOUBLE_EQ(StoredBookmarkDepth(126, 3.5), 3.5);
}

TEST(BookmarkTypes, NamesAndAlarms)
{
    EXPECT_EQ(BookmarkTypeText(135, 32), QStringLiteral("Gas change 32%"));
    EXPECT_EQ(BookmarkTypeText(125, 0), QStringLiteral("Surface"));
    EXPECT_EQ(BookmarkTypeText(122, 0), QStringLiteral("Slow"));
    EXPECT_EQ(BookmarkTypeText(150, 0), QString());
    EXPECT_FALSE(IsAlarmBookmarkType(124));
    EXPECT_FALSE(IsAlarmBookmarkType(150));
    EXPECT_TRUE(IsAlarmBookmarkType(135));
}
