// printf formatting checked against the arguments passed.
#include "datastore/helpers/CheckedFormat.h"

#include <gtest/gtest.h>

TEST(CheckedFormat, WritesTheConversionsPrintfWouldWithMatchingArguments)
{
    struct Case {
        const char *format;
        std::vector<FormatArg> args;
        const char *expected;
    };
    const Case cases[] = {
        {"Unknown settings value: %s = %d", {"Units", 7}, "Unknown settings value: Units = 7"},
        {"%5.1f|%-4d|%03d|%x|%%|%c", {2.26, 7, 5, 255, 65}, "  2.3|7   |005|ff|%|A"},
        {"%.2lf bar", {199.999}, "200.00 bar"},
        {"%*d|%.*s", {4, 7, 2, "abc"}, "   7|ab"},
        {"100%% sure", {}, "100% sure"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatChecked(QString::fromLatin1(c.format), c.args).toStdString(), c.expected) << c.format;
}

TEST(CheckedFormat, ATextThatDoesNotFitItsArgumentsNeverReadsPastOrAsAnotherType)
{
    struct Case {
        const char *format;
        std::vector<FormatArg> args;
        const char *expected;
    };
    // The list may be too short, too long or of other types. In the "%n%s" row the x still reaches
    // %s, so %n uses up no argument.
    const Case cases[] = {
        {"%s and %d", {"one"}, "one and %d"}, // missing argument: written as it stands
        {"%d", {"abc"}, "abc"},               // a text for a number conversion
        {"%s", {42}, "42"},                   // a number for %s
        {"%d / %.1f", {2.9, 3}, "2 / 3.0"},   // floats and integers converted for each other
        {"%n%s", {"x"}, "%nx"},               // %n is never carried out
        {"%q", {1}, "%q"},                    // unknown conversion
        {"plain", {1, 2, 3}, "plain"},        // extra arguments are ignored
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatChecked(QString::fromLatin1(c.format), c.args).toStdString(), c.expected) << c.format;
}

TEST(CheckedFormat, ResultsAreCutAtTheGivenLength)
{
    // 2000 + 100 = 2100 characters are asked for; the cut at 2047 leaves all of the a's and 47 of
    // the b's.
    QString result = FormatChecked(QStringLiteral("%s%s"),
                                   {QString(2000, QLatin1Char('a')), QString(100, QLatin1Char('b'))});
    EXPECT_EQ(result.size(), 2047);
    EXPECT_EQ(result.right(47), QString(47, QLatin1Char('b')));
}

TEST(CheckedFormat, ListsConversionsAndRejectsUnknownOnes)
{
    QList<QChar> conversions;
    // The precision and the length modifier are dropped, so "%.1lf" is listed as plain f, and "%%"
    // adds nothing because it takes no argument.
    ASSERT_TRUE(ConversionsOf(QStringLiteral("%s = %d (%.1lf%%)"), conversions));
    EXPECT_EQ(conversions, (QList<QChar>{QLatin1Char('s'), QLatin1Char('d'), QLatin1Char('f')}));
    // The percent sign ends the text with no conversion character after it, which makes the whole
    // text invalid.
    EXPECT_FALSE(ConversionsOf(QStringLiteral("50%"), conversions));
}
