// VersionInfo: the version the build compiled in, read as the four numbers of a file-version text, and
// its text with any choice of parts.
#include "VersionInfo.h"

#include <gtest/gtest.h>

TEST(VersionInfo, IsTheVersionTheBuildGives)
{
    EXPECT_EQ(VersionInfo().GetVersionText(true, true, true, true), QZ_EXPECTED_VERSION);
}

TEST(VersionInfo, FlagsChooseThePartsAndEachDotBelongsToThePartAfterIt)
{
    struct Case {
        bool build, release, minor, major;
        const char *text;
    };
    const Case cases[] = {
        {true, true, true, true, "1.2.3.4"}, {false, true, true, true, "1.2.3"},
        {false, false, true, true, "1.2"},   {false, false, false, true, "1"},
        {true, true, true, false, ".2.3.4"}, {true, false, false, false, ".4"},
        {true, false, true, true, "1.2.4"},  {false, false, false, false, ""},
    };
    const VersionInfo version("1.2.3.4");
    for (const Case &c : cases)
        EXPECT_EQ(version.GetVersionText(c.build, c.release, c.minor, c.major), c.text)
            << c.build << c.release << c.minor << c.major;
}

TEST(VersionInfo, PartsThatCannotBeReadStayZero)
{
    struct Case {
        const char *fileVersion;
        const char *text;
    };
    const Case cases[] = {
        {nullptr, "0.0.0.0"},   // no version information at all
        {"", "0.0.0.0"},        // an empty version text
        {"2.0.7", "2.0.7.0"},   // three numbers leave the build 0
        {"3.1.x.9", "3.1.0.0"}, // reading stops at the first part that is no number
        {"10.20.30.40", "10.20.30.40"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VersionInfo(c.fileVersion).GetVersionText(true, true, true, true), c.text)
            << (c.fileVersion ? c.fileVersion : "(none)");
}
