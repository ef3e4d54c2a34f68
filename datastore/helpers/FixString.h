// Localised texts: every text the program shows is a numbered text of the string catalogue of the
// language in force, filled printf-style:  FixString(795, key, value). The English catalogue is compiled
// in (texts/english.txt); another language is a catalogue file of the same form, loaded in its place with
// no fallback to English. A number without a text gives the empty text; results hold at most 2047
// characters. Conversions are checked against the arguments passed (CheckedFormat.h).
//
// Catalogue file: UTF-8, one entry per line "<number><TAB><text>"; blank lines and lines starting with '#'
// are ignored; in a text "\n", "\t" and "\\" stand for newline, tab and backslash.
#pragma once

#include "datastore/helpers/CheckedFormat.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TStringCatalogue
{
public:
    // Malformed lines are skipped and described in problems ("line 12: ...").
    static TStringCatalogue Parse(const QByteArray &utf8, QStringList *problems = nullptr);
    // No value when the file cannot be read.
    static std::optional<TStringCatalogue> Load(const QString &fileName, QStringList *problems = nullptr);

    std::optional<QString> Text(int id) const;
    QList<int> Numbers() const; // ascending
    int Count() const { return static_cast<int>(m_texts.size()); }

private:
    QHash<int, QString> m_texts;
};

// The compiled-in English catalogue.
const TStringCatalogue &EnglishCatalogue();
// The compiled-in English catalogue of the simulator Sondrel (texts/sondrel.txt): its numbers overlap the
// logbook's, so the simulator puts it in force at start with SetLanguageCatalogue.
const TStringCatalogue &SimulatorEnglishCatalogue();
// The catalogue in force: the loaded language, else English.
const TStringCatalogue &CurrentCatalogue();
// Puts a language's catalogue in force; null returns to English.
void SetLanguageCatalogue(std::shared_ptr<const TStringCatalogue> catalogue);
// Loads a language's catalogue file and puts it in force; false (and English stays) when unreadable.
bool LoadLanguageCatalogue(const QString &fileName, QStringList *problems = nullptr);

QString FixStringArgs(int id, const std::vector<FormatArg> &args);

template <typename... Args> QString FixString(int id, const Args &...args)
{
    return FixStringArgs(id, std::vector<FormatArg>{FormatArg(args)...});
}
