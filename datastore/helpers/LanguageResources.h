// The program's language resources: the catalogues that FixString reads its texts from and the Qt
// translation file that tr() reads the form texts from. The English catalogue of the program is compiled
// in; another language is a catalogue file beside the program named after it and the language's
// abbreviation ("QZ.DEU", "Sondrel.FRA") and/or a translation file of the same name with ".qm" added
// ("QZ.DEU.qm"); Qt's own texts (standard buttons) come from Qt's "qtbase" file of that language when Qt
// ships one. English uses the compiled-in texts of both. The operations keep the names by
// which the forms call them:
//   for (platform::TLocaleId lcid : GetAvailableResources(platform::Folders().executablePath)) ...
//   if (LoadNewResourceDll(lcid)) ReinitializeForms();
// Forms whose texts come from the catalogue set them again on QEvent::LanguageChange, which
// ReinitializeForms sends. Tests install their own LanguageResources. Main thread only.
#pragma once

#include "datastore/helpers/FixString.h"
#include "platform/ReplaceableService.h"
#include "platform/WindowsLocales.h"

#include <QList>
#include <QString>

class TLanguageResources
{
public:
    virtual ~TLanguageResources() = default;
    // The locales whose catalogues or translation files are present for the program: the compiled-in
    // English first, then each language with either file, in the order of the locale table.
    virtual QList<platform::TLocaleId> Available(const QString &programPath) = 0;
    // Puts the locale's catalogue and translation file in force; false (and what is in force stays) when
    // neither is present or one that is present cannot be read or holds no text. A language with only a
    // translation file keeps the English catalogue.
    virtual bool Load(platform::TLocaleId lcid) = 0;
    // Tells the open forms to set their catalogue texts again.
    virtual void ReinitializeForms() = 0;
};

namespace platform
{
template <> ServiceSlot<TLanguageResources> &SlotOf<TLanguageResources>();
}
using TScopedLanguageResources = platform::ScopedService<TLanguageResources>;

// The catalogue files beside the program, with English from the program's compiled-in catalogue.
class TCatalogueResources : public TLanguageResources
{
public:
    QList<platform::TLocaleId> Available(const QString &programPath) override;
    bool Load(platform::TLocaleId lcid) override;
    void ReinitializeForms() override;
};

// The catalogue file of a language for the program: "<program folder>/<base name>.<abbreviation>".
QString CatalogueFileName(const QString &programPath, platform::TLocaleId lcid);
// The Qt translation file of a language for the program: "<program folder>/<base name>.<abbreviation>.qm".
QString TranslationFileName(const QString &programPath, platform::TLocaleId lcid);
// The compiled-in English catalogue of the running program: the logbook's unless the simulator sets its
// own at start. The catalogue must live to the end of the program.
void SetProgramEnglishCatalogue(const TStringCatalogue *english);

QList<platform::TLocaleId> GetAvailableResources(const QString &programPath);
bool LoadNewResourceDll(platform::TLocaleId lcid);
void ReinitializeForms();

// At start: puts in force the language stored as the program's value in the locale key, as the class
// library did before the first form was made; false (English stays) when none is stored or it cannot be
// loaded.
bool LoadStartLanguage();
