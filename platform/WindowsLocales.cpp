// The table of Windows locale identifiers (see the header).
#include "platform/WindowsLocales.h"

namespace platform
{

// One static table answers every lookup here by a linear scan in row order. LocaleById matches the
// number and LocaleByAbbreviation the letters; the name and abbreviation functions build on
// LocaleById and differ in what they give for an unknown number. LocaleIdOf goes the other way,
// from a QLocale to a number, and UserDefaultLocaleId applies it to the default QLocale. A
// language without a row in the table ends as 0 there, which callers must be ready for.
const std::vector<WindowsLocale> &WindowsLocales()
{
    using L = QLocale;
    // Built on the first call and kept for the life of the program, so references into it stay
    // valid. Some names are split into two literals because a \x escape takes every hex digit that
    // follows: "\xA7" directly before "ais" would swallow the a. "\xB1" before "ol" needs no
    // split, as o is no hex digit.
    static const std::vector<WindowsLocale> table = {
        {0x0009, "EN", "English", L::English, L::AnyTerritory},
        {0x0409, "ENU", "English", L::English, L::UnitedStates},
        {0x0809, "ENG", "English", L::English, L::UnitedKingdom},
        {0x0C09, "ENA", "English", L::English, L::Australia},
        {0x1009, "ENC", "English", L::English, L::Canada},
        {0x0007, "DE", "Deutsch", L::German, L::AnyTerritory},
        {0x0407, "DEU", "Deutsch", L::German, L::Germany},
        {0x0807, "DES", "Deutsch", L::German, L::Switzerland},
        {0x0C07, "DEA", "Deutsch", L::German, L::Austria},
        {0x000C, "FR",
         "Fran\xC3\xA7"
         "ais",
         L::French, L::AnyTerritory},
        {0x040C, "FRA",
         "Fran\xC3\xA7"
         "ais",
         L::French, L::France},
        {0x080C, "FRB",
         "Fran\xC3\xA7"
         "ais",
         L::French, L::Belgium},
        {0x0C0C, "FRC",
         "Fran\xC3\xA7"
         "ais",
         L::French, L::Canada},
        {0x100C, "FRS",
         "Fran\xC3\xA7"
         "ais",
         L::French, L::Switzerland},
        {0x000A, "ES", "Espa\xC3\xB1ol", L::Spanish, L::AnyTerritory},
        {0x0C0A, "ESN", "Espa\xC3\xB1ol", L::Spanish, L::Spain},
        {0x080A, "ESM", "Espa\xC3\xB1ol", L::Spanish, L::Mexico},
        {0x000B, "FI", "Suomi", L::Finnish, L::AnyTerritory},
        {0x040B, "FIN", "Suomi", L::Finnish, L::Finland},
        {0x0010, "IT", "Italiano", L::Italian, L::AnyTerritory},
        {0x0410, "ITA", "Italiano", L::Italian, L::Italy},
        {0x0011, "JP", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", L::Japanese, L::AnyTerritory},
        {0x0411, "JPN", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", L::Japanese, L::Japan},
        {0x001D, "SV", "Svenska", L::Swedish, L::AnyTerritory},
        {0x041D, "SVE", "Svenska", L::Swedish, L::Sweden},
        {0x0013, "NL", "Nederlands", L::Dutch, L::AnyTerritory},
        {0x0413, "NLD", "Nederlands", L::Dutch, L::Netherlands},
        {0x0006, "DA", "Dansk", L::Danish, L::AnyTerritory},
        {0x0406, "DAN", "Dansk", L::Danish, L::Denmark},
        {0x0014, "NO", "Norsk", L::NorwegianBokmal, L::AnyTerritory},
        {0x0414, "NOR", "Norsk", L::NorwegianBokmal, L::Norway},
        {0x0016, "PT", "Portugu\xC3\xAAs", L::Portuguese, L::AnyTerritory},
        {0x0816, "PTG", "Portugu\xC3\xAAs", L::Portuguese, L::Portugal},
        {0x0416, "PTB", "Portugu\xC3\xAAs", L::Portuguese, L::Brazil},
        {0x0015, "PL", "Polski", L::Polish, L::AnyTerritory},
        {0x0415, "PLK", "Polski", L::Polish, L::Poland},
        {0x0005, "CS",
         "\xC4\x8C"
         "e\xC5\xA1tina",
         L::Czech, L::AnyTerritory},
        {0x0405, "CSY",
         "\xC4\x8C"
         "e\xC5\xA1tina",
         L::Czech, L::Czechia},
        {0x0019, "RU", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", L::Russian,
         L::AnyTerritory},
        {0x0419, "RUS", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", L::Russian, L::Russia},
    };
    return table;
}

std::optional<WindowsLocale> LocaleById(TLocaleId lcid)
{
    for (const WindowsLocale &locale : WindowsLocales())
        if (locale.lcid == lcid)
            return locale;
    return std::nullopt;
}

std::optional<WindowsLocale> LocaleByAbbreviation(const QString &abbreviation)
{
    // The whole text must match: "enu" finds ENU, while "EN" finds the neutral row and not ENU.
    for (const WindowsLocale &locale : WindowsLocales())
        if (abbreviation.compare(QLatin1String(locale.abbreviation), Qt::CaseInsensitive) == 0)
            return locale;
    return std::nullopt;
}

QString GetWindowsLocaleName(TLocaleId lcid, bool native)
{
    const std::optional<WindowsLocale> locale = LocaleById(lcid);
    // Padded to four digits, so 0x042A, which has no row, comes out as "0x042a".
    if (!locale)
        return QStringLiteral("0x%1").arg(lcid, 4, 16, QLatin1Char('0'));
    // The territory plays no part in either form: 0x0409 and 0x0809 both give "English".
    return native ? QString::fromUtf8(locale->nativeName) : QLocale::languageToString(locale->language);
}

QString LocaleAbbreviation(TLocaleId lcid)
{
    const std::optional<WindowsLocale> locale = LocaleById(lcid);
    return locale ? QString::fromLatin1(locale->abbreviation) : QString();
}

TLocaleId LocaleIdOf(const QLocale &qtLocale)
{
    // 0 doubles as "no neutral row seen yet" and as the result for an unknown language; no row has
    // the number 0.
    TLocaleId neutral = 0;
    for (const WindowsLocale &locale : WindowsLocales()) {
        if (locale.language != qtLocale.language())
            continue;
        // An exact territory wins at once. Austrian German passes 0x0007, 0x0407 and 0x0807 and
        // returns 0x0C07; German in Luxembourg matches no territory and falls back to the 0x0007
        // remembered on the way.
        if (locale.territory == qtLocale.territory())
            return locale.lcid;
        if (locale.territory == QLocale::AnyTerritory && neutral == 0)
            neutral = locale.lcid;
    }
    return neutral;
}

TLocaleId UserDefaultLocaleId()
{
    return LocaleIdOf(QLocale());
}

} // namespace platform
