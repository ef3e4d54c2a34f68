// The country and US-state lists: fixed positions, codes and the look-ups that never fail.
#include "datastore/CountryLists.h"
#include "platform/RegionalSettings.h"

#include <gtest/gtest.h>

namespace
{

// Converts through UTF-8, the encoding of the expected literals, so an accented name such as
// "Réunion" compares correctly and prints as readable text when a check fails.
std::string S(const QString &text)
{
    return text.toStdString();
}

} // namespace

TEST(CountryLists, CountriesSitAtTheirStoredPositions)
{
    TCountry countries;
    // One position indexes both the names and the codes, so the two lists must have equal lengths.
    // ASSERT ends the test here, before any position is read from a list of the wrong size.
    ASSERT_EQ(countries.size(), 238);
    ASSERT_EQ(countries.Codes().size(), 238);
    // Positions 48 and 49 carry the same name, so only the codes CD and CG tell them apart.
    const std::tuple<int, const char *, const char *> cases[] = {
        {0, "Afganistan", "AF"},
        {48, "Congo", "CD"},
        {49, "Congo", "CG"},
        {52, "Côte d'ivoire", "CI"},
        {61, "East timor", "TP"},
        {72, "Finland", "FI"},
        {151, "Netherlands Antilles", "AN"},
        {175, "Réunion", "RE"},
        {223, "United Kingdom", "GB"},
        {224, "United States", "US"},
        {230, "Virgin Islands, British", "VG"},
        {231, "Virgin Islands", "VI"},
        {235, "Yugoslavia", "YU"},
        {237, "Zimbabwe", "ZW"},
    };
    for (const auto &[position, name, code] : cases) {
        EXPECT_EQ(S(countries.GetCountryName(position)), name) << position;
        EXPECT_EQ(S(countries.GetCountryCode(position)), code) << position;
        EXPECT_EQ(S(countries.at(position)), name) << "the list's strings are the names";
    }
}

TEST(CountryLists, EveryCountryCodeIsTwoCapitalsAndNamesOnePosition)
{
    TCountry countries;
    for (int i = 0; i < countries.size(); ++i) {
        const QString code = countries.GetCountryCode(i);
        EXPECT_EQ(code.size(), 2) << i;
        EXPECT_EQ(code, code.toUpper()) << i;
        // A look-up returns a single position, so if two countries shared a code, one of them
        // would get the other's index and fail here.
        EXPECT_EQ(countries.CodeToIndex(code), i) << S(code) << " is the code of one position only";
    }
}

TEST(CountryLists, PositionsAndCodesOutsideTheListGiveZeroOrMinusOne)
{
    TCountry countries;
    // Valid positions run from 0 to 237, so -1 and 238 lie directly outside both ends. The answer
    // is the text "0", not an empty string.
    for (int position : {-1, 238, 1000}) {
        EXPECT_EQ(S(countries.GetCountryName(position)), "0") << position;
        EXPECT_EQ(S(countries.GetCountryCode(position)), "0") << position;
    }
    // TL is well formed but absent, as East timor is stored under TP. "F", "FIN" and " FI" show
    // that the whole code has to match, with no prefix search and no trimming.
    for (const char *code : {"", "XX", "TL", "F", "FIN", " FI"}) {
        EXPECT_EQ(countries.CodeToIndex(QString::fromLatin1(code)), -1) << code;
        EXPECT_EQ(S(countries.CodeToCountryName(QString::fromLatin1(code))), "0") << code;
    }
}

TEST(CountryLists, CodesMatchWithoutRegardToCase)
{
    TCountry countries;
    for (const char *code : {"FI", "fi", "Fi"})
        EXPECT_EQ(countries.CodeToIndex(QString::fromLatin1(code)), 72) << code;
    // CG and CD both lead to "Congo", so a name cannot be turned back into one code.
    EXPECT_EQ(S(countries.CodeToCountryName(QStringLiteral("cg"))), "Congo");
    EXPECT_EQ(S(countries.CodeToCountryName(QStringLiteral("CD"))), "Congo");
    EXPECT_EQ(S(countries.CodeToCountryName(QStringLiteral("gb"))), "United Kingdom");
}

TEST(CountryLists, StatesAreInTheOrderOfTheirPostalCodes)
{
    TState states;
    ASSERT_EQ(states.size(), 50);
    const std::tuple<int, const char *, const char *> cases[] = {
        {0, "Alaska", "AK"},   {1, "Alabama", "AL"},  {44, "Virginia", "VA"},
        {45, "Vermont", "VT"}, {49, "Wyoming", "WY"},
    };
    for (const auto &[position, name, code] : cases) {
        EXPECT_EQ(S(states.GetStateName(position)), name) << position;
        EXPECT_EQ(S(states.GetStateCode(position)), code) << position;
    }
    // The order follows the codes, not the names: Alaska (AK) comes before Alabama (AL). The
    // strict comparison also rules out a code that occurs twice.
    for (int i = 1; i < states.size(); ++i)
        EXPECT_LT(states.GetStateCode(i - 1), states.GetStateCode(i)) << i;
    for (int position : {-1, 50}) {
        EXPECT_EQ(S(states.GetStateName(position)), "0") << position;
        EXPECT_EQ(S(states.GetStateCode(position)), "0") << position;
    }
}

TEST(CountryLists, TheUserLocalesCountryCodeFindsItsPosition)
{
    TCountry countries;
    // The "C" locale stands for no particular country, so its code must give -1 and not some real
    // position.
    const std::pair<const char *, int> cases[] = {{"fi_FI", 72}, {"en_GB", 223}, {"de_DE", 80}, {"C", -1}};
    for (const auto &[locale, position] : cases) {
        QString code =
            platform::RegionalSettings::FromLocale(QLocale(QString::fromLatin1(locale))).countryCode;
        EXPECT_EQ(countries.CodeToIndex(code), position) << locale << " gives " << S(code);
    }
}
