// The program's own date-time and duration texts, and the text-line writer.
#include "datastore/ZyloDateTime.h"
#include "datastore/TZyloFile.h"
#include "platform/ClassLibraryErrors.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Checks conversions between texts, seconds and day-based date-times, where 1.0 is one day, and
// then the line writer on a temporary folder. Expected moments come from this helper, which adds a
// day number and a fraction of a day. Texts are parsed, formatted and parsed again, with refused
// input covered beside the accepted forms.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return TDateTime(TDateTime::EncodeDate(y, mo, d) + TDateTime::EncodeTime(h, mi, s, ms));
}

} // namespace

TEST(ZyloDateTime, StrFiToDateTimeReadsDateFirstAndTimeFirstTexts)
{
    struct Case {
        const char *text;
        TDateTime expected;
    };
    // An empty text counts as valid and gives 1 January 2004, and a date without a year falls in
    // 2004 too. The digit after the comma is tenths, so ",5" is 500 ms.
    const Case cases[] = {
        {"", At(2004, 1, 1)},
        {"5.6", At(2004, 6, 5)},
        {"24.12.2004 14:05.30,5", At(2004, 12, 24, 14, 5, 30, 500)},
        {"14:05:30 24.12.2004", At(2004, 12, 24, 14, 5, 30)},
        {"10:20 3.4.2005", At(2005, 4, 3, 10, 20)}, // no seconds: no blank after the minutes
    };
    for (const Case &c : cases) {
        bool ok = false;
        // The tolerance is in days: 1e-9 is about 0.09 ms, finer than the millisecond steps of the
        // expected values.
        EXPECT_NEAR(StrFiToDateTime(QString::fromLatin1(c.text), &ok).Val(), c.expected.Val(), 1e-9)
            << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
    // More than one digit of tenths is no time: 16384 tenths cut to a word were 0 ms, and 888888080 tenths
    // overflowed on the way to milliseconds.
    for (const char *bad : {"31.2.2004", "1.13.2004", "1.1.2004 10:60", "1.1.2004 10:00.00,55",
                            "1.1.2004 10:00.00,16384", "24.12.2004 14:05.30,888888080"}) {
        // Starts as true, so the test passes only if the parser itself clears the flag. The value
        // alone would not be enough, since 0.0 is also a valid date-time.
        bool ok = true;
        EXPECT_EQ(StrFiToDateTime(QString::fromLatin1(bad), &ok).Val(), 0.0) << bad;
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(ZyloDateTime, DateTimeTextsReadBack)
{
    TDateTime t = At(2004, 12, 24, 14, 5, 30, 500);
    EXPECT_EQ(DateTimeToStrDateTime(t), QStringLiteral("24.12.2004 14:05.30,5"));
    // Tenths are cut, not rounded: 50 ms gives ",0". The comma part is missing only when there are
    // no milliseconds at all, as in the next check.
    EXPECT_EQ(DateTimeToStrDateTime(At(2004, 12, 24, 14, 5, 30, 50)),
              QStringLiteral("24.12.2004 14:05.30,0"));
    EXPECT_EQ(DateTimeToStrDateTime(At(2004, 12, 24, 14, 5, 30)), QStringLiteral("24.12.2004 14:05.30"));
    EXPECT_NEAR(StrFiToDateTime(DateTimeToStrDateTime(t)).Val(), t.Val(), 1e-9);
    // Month comes before day here, unlike in the other texts, and dots separate the time parts.
    EXPECT_EQ(AccesDateTime(At(2004, 12, 24, 14, 5, 30)), QStringLiteral("#12/24/2004 14.05.30#"));
    // A day number of 1e12 lies far beyond any date that can be encoded, and this is reported by
    // an exception, not by a flag.
    EXPECT_THROW(AccesDateTime(TDateTime(1e12)), EConvertError);
}

TEST(ZyloDateTime, StrFiToTimeCarriesSecondsAndMinutes)
{
    // Parts above their usual range are carried: 3600 seconds make one hour, 1/24 of a day, and 30
    // hours make 1.25 days.
    EXPECT_NEAR(StrFiToTime(QStringLiteral("0:0:3600")).Val(), 1.0 / 24, 1e-12);
    EXPECT_NEAR(StrFiToTime(QStringLiteral("30:00:00")).Val(), 1.25, 1e-12);
    EXPECT_NEAR(StrFiToTime(QStringLiteral("1:05:30,5")).Val(), (3600 + 330.5) / 86400.0, 1e-9);
    bool ok = true;
    EXPECT_EQ(StrFiToTime(QStringLiteral("0:0:1,25"), &ok).Val(), 0.0);
    EXPECT_FALSE(ok);
    // The largest tokens carry without overflow.
    const double most = 2147483647.0;
    // The sum is about 7.86e12 seconds, or 91 million days, so it does not fit in 32 bits. The
    // flag is still false from the refused text above, so success has to set it again.
    EXPECT_NEAR(StrFiToTime(QStringLiteral("2147483647:2147483647:2147483647"), &ok).Val(),
                (most * 3600 + most * 60 + most) / 86400.0, 1e-3);
    EXPECT_TRUE(ok);
}

TEST(ZyloDateTime, SecToTimeStrFormsDurations)
{
    struct Case {
        double seconds;
        bool tenths;
        bool withSeconds;
        const char *expected;
    };
    // With tenths, 12.96 rounds up to 13,0. Without them, 12.98 stays at 12 while 12.995 becomes
    // 13, so the step up lies between those two. Hours run past a day (90061 s is 25:01:01),
    // leaving out seconds drops them (3725 s is 01:02), and a huge value gives "00:00" even when
    // seconds are wanted.
    const Case cases[] = {
        {-65, false, true, "-00:01:05"},   {12.96, true, true, "00:00:13,0"},
        {12.94, true, true, "00:00:12,9"}, {12.995, false, true, "00:00:13"},
        {12.98, false, true, "00:00:12"},  {2000000000, false, true, "00:00"},
        {90061, false, true, "25:01:01"},  {3725, false, false, "01:02"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SecToTimeStr(c.seconds, c.tenths, c.withSeconds).toStdString(), c.expected) << c.seconds;
}

TEST(ZyloDateTime, SecondsAndDayNumbers)
{
    EXPECT_DOUBLE_EQ(SecToTime(43200).Val(), 0.5);
    // Whole days count as well: 1.5 days are 129600 seconds, not just the 43200 of the time part.
    EXPECT_NEAR(TimeToSec(TDateTime(1.5)), 129600, 1e-6);
    EXPECT_NEAR(TimeToSec(TDateTime::EncodeTime(0, 45, 0, 0)), 2700, 1e-6);
}

TEST(TZyloFile, WritesLinesAndClosesOnlyWhatItOpened)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/out.txt");
    TZyloFile file;
    ASSERT_EQ(file.Open(path), 0);
    file.WriteLine(QStringLiteral("a"));
    file.WriteLine(QStringLiteral("b"));
    EXPECT_EQ(file.Close(), 0);
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // Lines end in a bare LF, unlike the CR LF of the program log.
    EXPECT_EQ(check.readAll(), QByteArray("a\nb\n"));

    TZyloFile failed;
    EXPECT_EQ(failed.Open(dir.path() + QStringLiteral("/no/such/folder/x.txt")), -1);
    // After a failed open, writing is harmless and the text is dropped; closing then still returns
    // 0, because there is nothing to close.
    failed.WriteLine(QStringLiteral("lost"));
    EXPECT_EQ(failed.Close(), 0);
}
