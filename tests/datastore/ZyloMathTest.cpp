// Rounding and the tolerant number reader, with a point and with a comma as decimal separator.
#include "DatastoreTestSupport.h"

#include "datastore/helpers/ZyloMath.h"

// Checks the numeric helpers by tables of inputs and expected results. Rounding and token reading
// run as plain tests, while the MakeDouble cases use the datastore fixture because their result
// depends on the regional separators. One test swaps in comma settings for its own scope.
TEST(ZyloMath, RoundToStepRoundsHalvesAwayFromZeroAfterRoundingHalvesUp)
{
    struct Case {
        int step;
        double value;
        int expected;
    };
    // Two roundings run in turn: to a whole number with halves up, then to the step with halves
    // away from zero. So 149.5 becomes 150 and then 200, while 149.4 becomes 149 and then 100.
    for (const Case &c :
         {Case{1, 2.5, 3}, Case{1, -2.5, -2}, Case{1, -2.7, -3}, Case{10, 25, 30}, Case{10, -25, -30},
          Case{10, 24, 20}, Case{100, 149.4, 100}, Case{100, 149.5, 200}, Case{1, 0.49, 0}})
        EXPECT_EQ(RoundToStep(c.step, c.value), c.expected) << c.step << " " << c.value;
}

TEST(ZyloMath, RoundToDecimals)
{
    EXPECT_DOUBLE_EQ(static_cast<double>(RoundToDecimals(1, 12.25)), 12.3);
    EXPECT_DOUBLE_EQ(static_cast<double>(RoundToDecimals(1, 12.24)), 12.2);
    EXPECT_DOUBLE_EQ(static_cast<double>(RoundToDecimals(2, 0.70629)), 0.71);
    // A negative count rounds left of the point: -1 means tens.
    EXPECT_DOUBLE_EQ(static_cast<double>(RoundToDecimals(-1, 125)), 130);
    EXPECT_DOUBLE_EQ(static_cast<double>(RoundToDecimals(0, 32.8)), 33);
}

class MakeDoubleTest : public DatastoreTest
{
};

TEST_F(MakeDoubleTest, ReadsWhatTheUserMeantUnderAPoint)
{
    struct Case {
        const char *text;
        double expected;
        bool ok;
    };
    // A comma before exactly three digits groups thousands, before two it is a decimal sign. A
    // stray minus inside or after the digits is dropped.
    const Case cases[] = {
        {"12.5 m", 12.5, true}, {"1,234", 1234, true}, {"1,23", 1.23, true}, {"abc", 0, false},
        {"--5", -5, true},      {"12-5", 125, true},   {"", 0, false},       {"5-", 5, true},
        {"-", 0, false},        {" 3e2 ", 300, true},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected flag, so a call that never sets it fails.
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(MakeDouble(QString::fromLatin1(c.text), false, &ok), c.expected) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST_F(MakeDoubleTest, ReadsWhatTheUserMeantUnderAComma)
{
    platform::ScopedRegional comma(CommaSettings());
    EXPECT_DOUBLE_EQ(MakeDouble(QStringLiteral("1.5"), false), 1.5);
    EXPECT_DOUBLE_EQ(MakeDouble(QStringLiteral("1.234"), false), 1234);
    EXPECT_DOUBLE_EQ(MakeDouble(QStringLiteral("2,5"), false), 2.5);
    EXPECT_DOUBLE_EQ(MakeDouble(QStringLiteral("1.234,5"), false), 1234.5);
    // Exchange files: the point is the decimal separator whatever the region says.
    EXPECT_DOUBLE_EQ(MakeDouble(QStringLiteral("1.234"), true), 1.234);
}

TEST(ZyloMath, ReadIntTokenTakesTheNumberAndItsSeparator)
{
    struct Case {
        const char *text;
        bool taken;
        int value;
        const char *rest;
    };
    for (const Case &c :
         {Case{"12:30", true, 12, "30"}, Case{":30", false, -1, ":30"}, Case{" 7", true, 7, ""},
          Case{"99999999999.1", false, -1, "99999999999.1"}, Case{"", false, -1, ""}}) {
        // The -1 shows that a refused token leaves the value untouched.
        int value = -1;
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(ReadIntToken(value, text), c.taken) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(text, QString::fromLatin1(c.rest)) << c.text;
    }
}
