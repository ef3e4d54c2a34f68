// Windows locale identifiers (LCIDs) as the program keeps them: the language catalogues, the locale key
// of both programs and the language combo all name a language by its LCID or by its Windows language
// abbreviation ("ENU" for English in the United States, "DE" for neutral German: three letters, two when
// the locale has no sub-language). One table maps the languages a catalogue can cover, and the user's
// default locale as QLocale gives it, to the LCID, the language's name in its own language and the
// abbreviation.
#pragma once

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

namespace platform
{

using TLocaleId = unsigned int;

// The LCID of English (United States), the language of the compiled-in catalogues.
constexpr TLocaleId EnglishUnitedStates = 0x0409;
// The primary language of English.
constexpr TLocaleId PrimaryEnglish = 0x09;

struct WindowsLocale {
    TLocaleId lcid;
    const char *abbreviation; // LOCALE_SABBREVLANGNAME, shortened by its last letter when neutral
    const char *nativeName;   // UTF-8
    QLocale::Language language;
    QLocale::Territory territory; // AnyTerritory for a neutral locale
};

// Every locale of the table, neutral locales before their specific ones.
const std::vector<WindowsLocale> &WindowsLocales();
std::optional<WindowsLocale> LocaleById(TLocaleId lcid);
// The locale whose abbreviation this is, in any letter case.
std::optional<WindowsLocale> LocaleByAbbreviation(const QString &abbreviation);

// The primary language of a locale: its low 10 bits.
constexpr TLocaleId GetPrimaryFromLocale(TLocaleId lcid)
{
    return lcid & 0x3FF;
}
// The locale's name; with native in its own language ("Deutsch"), else in English ("German"). The
// identifier in hexadecimal for a locale outside the table.
QString GetWindowsLocaleName(TLocaleId lcid, bool native);
// The abbreviation of the locale; empty for a locale outside the table.
QString LocaleAbbreviation(TLocaleId lcid);
// The LCID of a Qt locale: its language and territory when the table has them, else the neutral locale
// of its language, else 0.
TLocaleId LocaleIdOf(const QLocale &locale);
// The user's default language: the LCID of the default QLocale (the system's unless a test set another).
TLocaleId UserDefaultLocaleId();

} // namespace platform
