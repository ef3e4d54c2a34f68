// Day numbers of the class library's date-time type.
#include "platform/TDateTime.h"
#include "platform/ClassLibraryErrors.h"

#include <gtest/gtest.h>

// Checks a date-time that is one floating-point number: whole days counted from 30 December 1899,
// with the time of day as the fraction. Values are encoded from calendar fields, decoded back, and
// converted to and from Qt's types, and fields outside the calendar raise EConvertError.
TEST(TDateTime, CountsDaysFromTheEndOf1899)
{
    EXPECT_EQ(TDateTime::EncodeDate(1899, 12, 30).Val(), 0.0);
    EXPECT_EQ(TDateTime::EncodeDate(1900, 1, 1).Val(), 2.0);
    EXPECT_EQ(TDateTime::EncodeDate(2004, 12, 24).Val(), 38345.0);
    EXPECT_DOUBLE_EQ(TDateTime::EncodeTime(18, 0, 0, 0).Val(), 0.75);
    int y, m, d, h, n, s, ms;
    // The whole part -1 is the day before the epoch, and the fraction 0.25 adds a quarter day to
    // it, hence 6 o'clock and not 18.
    TDateTime(-1.25).DecodeDate(y, m, d);
    TDateTime(-1.25).DecodeTime(h, n, s, ms);
    EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 29)); // before the epoch the fraction still counts forward
    EXPECT_EQ(h, 6);
    // The value is about 9 microseconds short of midnight, less than the millisecond that decoding
    // can express.
    TDateTime(38345.9999999999).DecodeDate(y, m, d);
    EXPECT_EQ(QDate(y, m, d), QDate(2004, 12, 25)); // a time that rounds to midnight is the next day
}

TEST(TDateTime, RefusesDatesAndTimesOutsideTheCalendar)
{
    EXPECT_THROW(TDateTime::EncodeDate(2004, 2, 30), EConvertError);
    EXPECT_THROW(TDateTime::EncodeDate(2004, 13, 1), EConvertError);
    EXPECT_THROW(TDateTime::EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(TDateTime::EncodeTime(1, 60, 0, 0), EConvertError);
    try {
        TDateTime::EncodeDate(2004, 2, 30);
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to date encode"));
    }
}

TEST(TDateTime, ConvertsToAndFromQtTypes)
{
    QDateTime qt(QDate(2005, 7, 4), QTime(14, 30, 0));
    TDateTime t = TDateTime::FromQDateTime(qt);
    EXPECT_DOUBLE_EQ(t.Val(), 38537 + 14.5 / 24);
    EXPECT_EQ(t.ToQDateTime(), qt);
    // Six in the morning one day before the epoch is day -1 with a fraction of 0.25, written -1.25
    // and not -0.75.
    EXPECT_EQ(TDateTime::FromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))).Val(), -1.25);
}
