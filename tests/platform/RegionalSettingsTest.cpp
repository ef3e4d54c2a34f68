// Regional settings and the class library's conversions that follow them.
#include "platform/RegionalSettings.h"
#include "platform/ClassLibraryErrors.h"

#include <gtest/gtest.h>

namespace
{

// Supplies German settings, whose comma and dot swap the roles they have in English, to the
// conversion tests below. Those tests put the settings in force through a scope, format numbers
// and dates, and read the texts back.
platform::RegionalSettings German()
{
    return platform::RegionalSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
}

} // namespace

TEST(RegionalSettings, ReadFromALocale)
{
    platform::RegionalSettings de = German();
    EXPECT_EQ(de.decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(de.thousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(de.dateSeparator, QLatin1Char('.'));
    EXPECT_EQ(de.timeSeparator, QLatin1Char(':'));
    platform::RegionalSettings us =
        platform::RegionalSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.decimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(us.dateSeparator, QLatin1Char('/'));
}

TEST(RegionalSettings, FloatTextsUseTheRegionalSeparator)
{
    struct Case {
        double value;
        const char *point;
        const char *comma;
    };
    // The sum 0.1 + 0.2 is slightly above 0.3 as a double, and the expected "0.3" shows that the
    // last digits are rounded away. 1E20 and 1E-5 have no separator and read the same in both
    // forms.
    const Case cases[] = {{2.5, "2.5", "2,5"},    {100, "100", "100"},       {0.1 + 0.2, "0.3", "0,3"},
                          {1e20, "1E20", "1E20"}, {0.00001, "1E-5", "1E-5"}, {-0.25, "-0.25", "-0,25"}};
    for (const Case &c : cases) {
        EXPECT_EQ(platform::FloatToStr(c.value).toStdString(), c.point);
        // The scope ends with each pass, so the next case is again formatted with the point first.
        platform::ScopedRegional de(German());
        EXPECT_EQ(platform::FloatToStr(c.value).toStdString(), c.comma);
        double back = 0;
        EXPECT_TRUE(platform::TryStrToFloat(QString::fromLatin1(c.comma), back)) << c.comma;
        // Compared with the number in the text, as formatting may have dropped digits of the
        // value.
        EXPECT_DOUBLE_EQ(back, std::stod(c.point));
    }
    platform::ScopedRegional de(German());
    // The dot is the German thousand separator, yet it isn't skipped when reading a number.
    EXPECT_THROW(platform::StrToFloat(QStringLiteral("2.5")), EConvertError);
    EXPECT_THROW(platform::StrToFloat(QStringLiteral("1,2,3")), EConvertError);
}

TEST(RegionalSettings, DateTimeTextsInTheRegionalForms)
{
    platform::ScopedRegional de(German());
    TDateTime t(TDateTime::EncodeDate(2004, 12, 24) + TDateTime::EncodeTime(14, 5, 30, 0));
    EXPECT_TRUE(platform::DateTimeToStr(t).startsWith(QStringLiteral("24.12.")));
    EXPECT_TRUE(platform::DateTimeToStr(t).endsWith(QStringLiteral("14:05:30")));
    // A date at midnight is written without its time part.
    EXPECT_FALSE(platform::DateTimeToStr(TDateTime::EncodeDate(2004, 12, 24)).contains(QLatin1Char(':')));
    // A time alone is a fraction of a day: 45 of 1440 minutes, or 0.03125.
    EXPECT_NEAR(platform::StrToDateTime(QStringLiteral("0:45:00")).Val(), 45.0 / 1440, 1e-12);
    EXPECT_NEAR(platform::StrToDateTime(QStringLiteral("24.12.2004 14:05:30")).Val(), t.Val(), 1e-9);
    EXPECT_THROW(platform::StrToDateTime(QStringLiteral("25:00")), EConvertError);
    EXPECT_THROW(platform::StrToDateTime(QStringLiteral("soon")), EConvertError);
}
