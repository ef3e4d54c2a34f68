// The catalogue files of the languages and the compiled-in English (see the header).
#include "datastore/helpers/LanguageResources.h"

#include "platform/LocaleStore.h"
#include "platform/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>

namespace
{

const TStringCatalogue *&ProgramEnglish()
{
    static const TStringCatalogue *english = nullptr;
    return english;
}

} // namespace

namespace platform
{
template <> ServiceSlot<TLanguageResources> &SlotOf<TLanguageResources>()
{
    return SlotWithDefault<TLanguageResources, TCatalogueResources>();
}
} // namespace platform

void SetProgramEnglishCatalogue(const TStringCatalogue *english)
{
    ProgramEnglish() = english;
}

QString CatalogueFileName(const QString &programPath, platform::TLocaleId lcid)
{
    const QFileInfo program(programPath);
    return QDir(program.absolutePath())
        .filePath(program.completeBaseName() + QLatin1Char('.') + platform::LocaleAbbreviation(lcid));
}

QList<platform::TLocaleId> TCatalogueResources::Available(const QString &programPath)
{
    QList<platform::TLocaleId> locales{platform::EnglishUnitedStates};
    for (const platform::WindowsLocale &locale : platform::WindowsLocales())
        if (locale.lcid != platform::EnglishUnitedStates &&
            QFileInfo(CatalogueFileName(programPath, locale.lcid)).isFile())
            locales << locale.lcid;
    return locales;
}

bool TCatalogueResources::Load(platform::TLocaleId lcid)
{
    const QString file = CatalogueFileName(platform::Folders().executablePath, lcid);
    // English without a catalogue file of its own ("EN", "ENG") is the compiled-in one.
    const bool compiledIn =
        lcid == platform::EnglishUnitedStates ||
        (platform::GetPrimaryFromLocale(lcid) == platform::PrimaryEnglish && !QFileInfo(file).isFile());
    if (compiledIn) {
        const TStringCatalogue *english = ProgramEnglish();
        // The compiled-in catalogue is static: the pointer in force must not free it.
        SetLanguageCatalogue(english != nullptr ? std::shared_ptr<const TStringCatalogue>(
                                                      english, [](const TStringCatalogue *) {})
                                                : nullptr);
        return true;
    }
    if (!platform::LocaleById(lcid))
        return false;
    std::optional<TStringCatalogue> catalogue = TStringCatalogue::Load(file);
    // A file that holds no text would blank every text of the program.
    if (!catalogue || catalogue->Count() == 0)
        return false;
    SetLanguageCatalogue(std::make_shared<const TStringCatalogue>(std::move(*catalogue)));
    return true;
}

void TCatalogueResources::ReinitializeForms()
{
    // The application passes the event on to every top-level window, and each widget to its children.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(application, &change);
    }
}

QList<platform::TLocaleId> GetAvailableResources(const QString &programPath)
{
    return platform::SlotOf<TLanguageResources>().Current().Available(programPath);
}

bool LoadNewResourceDll(platform::TLocaleId lcid)
{
    return platform::SlotOf<TLanguageResources>().Current().Load(lcid);
}

void ReinitializeForms()
{
    platform::SlotOf<TLanguageResources>().Current().ReinitializeForms();
}

bool LoadStartLanguage()
{
    const std::optional<QString> stored = platform::GetCurrentDefaultLocaleReg();
    if (!stored)
        return false;
    // The whole abbreviation first, then its first two letters: the neutral locale of its language, so
    // that "DEU" finds a neutral German catalogue and "EN" the compiled-in English.
    for (const QString &abbreviation : {*stored, stored->left(2)})
        if (const std::optional<platform::WindowsLocale> locale =
                platform::LocaleByAbbreviation(abbreviation))
            if (LoadNewResourceDll(locale->lcid))
                return true;
    return false;
}
