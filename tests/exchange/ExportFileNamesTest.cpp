// The export dialog's file names: splitting a chosen path, a title made a file-name part, and per-log
// paths that never repeat within a run.
#include "exchange/ExportFileNames.h"

#include <gtest/gtest.h>

using namespace exchange;

// Literal paths and titles go through the naming functions, and the exact strings that come back
// are compared. SplitFileName yields the folder, base and extension that PerLogFilePaths takes
// together with the log titles, whose cleaning MakeFileNamePart shows by itself. The tests share
// no state and can run in any order.
TEST(ExportFileNames, SplitAtTheLastSeparatorAndTheLastDot)
{
    struct Case {
        const char *path;
        const char *folder;
        const char *base;
        const char *extension; // the extension handed in is "old"
    };
    // A long extension is cut to three characters (backup gives bac), a dot in a folder name does
    // not count, and letter case is kept.
    const Case cases[] = {
        {"/Logs/trip", "/Logs/", "trip", "old"},
        {"/Logs/trip.txt", "/Logs/", "trip", "txt"},
        {"/Logs/trip.backup", "/Logs/", "trip", "bac"},
        {"/Logs.d/trip", "/Logs.d/", "trip", "old"},
        {"abc", "", "abc", "old"},
        {"/a/b.c.ZXL", "/a/", "b.c", "ZXL"},
    };
    for (const Case &c : cases) {
        // The extension is both input and output: a path without one leaves it as it was, so it
        // must be reset to "old" for each case.
        QString folder, base, extension = QStringLiteral("old");
        SplitFileName(QLatin1String(c.path), folder, base, extension);
        EXPECT_EQ(folder, QLatin1String(c.folder)) << c.path;
        EXPECT_EQ(base, QLatin1String(c.base)) << c.path;
        EXPECT_EQ(extension, QLatin1String(c.extension)) << c.path;
    }
}

TEST(ExportFileNames, ThreeCharacterExtensionRule)
{
    EXPECT_TRUE(HasThreeCharacterExtension(QStringLiteral("/a/trip.txt")));
    // Three characters alone are not enough, the dot is needed; longer extensions are refused
    // here, not cut as in SplitFileName.
    EXPECT_FALSE(HasThreeCharacterExtension(QStringLiteral("/a/abc")));
    EXPECT_FALSE(HasThreeCharacterExtension(QStringLiteral("/a/trip.jpeg")));
    EXPECT_FALSE(HasThreeCharacterExtension(QStringLiteral("/a/trip.cs")));
}

TEST(ExportFileNames, TitleBecomesAFileNamePart)
{
    // A colon becomes a hyphen and other replaced characters become one space each, without
    // merging. Outer blanks are trimmed before the replacing, which is why "Reef (deep)" keeps its
    // trailing space.
    const std::pair<const char *, const char *> cases[] = {
        {"Blue Hole: 2nd dive", "Blue Hole- 2nd dive"},
        {"Reef (deep)", "Reef  deep "},
        {"  \tDive 1 \n", "Dive 1"},
        {"a/b\\c|d{e}f~g,h", "a b c d e f g h"},
        {"x.y;z[\\]", "x.y;z[ ]"},
    };
    for (const auto &[title, part] : cases)
        EXPECT_EQ(MakeFileNamePart(QLatin1String(title)), QLatin1String(part)) << title;
    // Decoded as UTF-8 so that the first letter is a single character and gives a single space.
    EXPECT_EQ(MakeFileNamePart(QString::fromUtf8("Ägir")), QStringLiteral(" gir"));
}

TEST(ExportFileNames, PerLogPathsAreUniqueWithinARun)
{
    EXPECT_EQ(PerLogFilePaths(QStringLiteral("/Logs/"), QStringLiteral("trip"), QStringLiteral("CSV"),
                              {QStringLiteral("Dive 1"), QStringLiteral("Blue Hole: 2nd dive")}),
              (QStringList{QStringLiteral("/Logs/trip(Dive 1).CSV"),
                           QStringLiteral("/Logs/trip(Blue Hole- 2nd dive).CSV")}));
    // The third title trims to Reef and gets _3, since Reef and Reef_2 are taken; the fourth,
    // itself named Reef_2, collides with the second path and becomes Reef_2_2.
    EXPECT_EQ(PerLogFilePaths(QStringLiteral("/L/"), QStringLiteral("t"), QStringLiteral("ZXU"),
                              {QStringLiteral("Reef"), QStringLiteral("Reef"), QStringLiteral(" Reef "),
                               QStringLiteral("Reef_2")}),
              (QStringList{QStringLiteral("/L/t(Reef).ZXU"), QStringLiteral("/L/t(Reef_2).ZXU"),
                           QStringLiteral("/L/t(Reef_3).ZXU"), QStringLiteral("/L/t(Reef_2_2).ZXU")}));
}
