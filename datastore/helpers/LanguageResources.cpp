// The catalogue files of the languages and the compiled-in English (see the header).
#include "datastore/helpers/LanguageResources.h"

#include "platform/LocaleStore.h"
#include "platform/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace
{

const TStringCatalogue *&ProgramEnglish()
{
    static const TStringCatalogue *english = nullptr;
    return english;
}

std::shared_ptr<const TStringCatalogue> CompiledInEnglish()
{
    const TStringCatalogue *english = ProgramEnglish();
    // The compiled-in catalogue is static: the pointer in force must not free it.
    return english != nullptr
               ? std::shared_ptr<const TStringCatalogue>(english, [](const TStringCatalogue *) {})
               : nullptr;
}

// The translators in force: the program's own file and Qt's texts of the same language. At most one of
// each is installed; a translator removes itself from the application when it is destroyed.
struct TranslatorsInForce {
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> qt;
};

TranslatorsInForce &InForce()
{
    static TranslatorsInForce translators;
    return translators;
}

// Replaces the translators in force. Each install and removal tells the application of a language change;
// Qt posts those on to the windows, where they merge with the one ReinitializeForms sends, so the forms
// read the texts once, after both sources are in place.
void PutInForce(std::unique_ptr<QTranslator> program, std::unique_ptr<QTranslator> qt)
{
    TranslatorsInForce &current = InForce();
    current.program = std::move(program);
    current.qt = std::move(qt);
    for (QTranslator *translator : {current.qt.get(), current.program.get()})
        if (translator != nullptr)
            QCoreApplication::installTranslator(translator);
}

// Qt's own texts (the standard buttons of message boxes) in the language, when Qt ships them; none is no
// failure, those few texts then stay English.
std::unique_ptr<QTranslator> QtOwnTranslator(const platform::WindowsLocale &locale)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(locale.language, locale.territory), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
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

QString TranslationFileName(const QString &programPath, platform::TLocaleId lcid)
{
    return CatalogueFileName(programPath, lcid) + QStringLiteral(".qm");
}

QList<platform::TLocaleId> TCatalogueResources::Available(const QString &programPath)
{
    QList<platform::TLocaleId> locales{platform::EnglishUnitedStates};
    for (const platform::WindowsLocale &locale : platform::WindowsLocales())
        if (locale.lcid != platform::EnglishUnitedStates &&
            (QFileInfo(CatalogueFileName(programPath, locale.lcid)).isFile() ||
             QFileInfo(TranslationFileName(programPath, locale.lcid)).isFile()))
            locales << locale.lcid;
    return locales;
}

bool TCatalogueResources::Load(platform::TLocaleId lcid)
{
    const QString program = platform::Folders().executablePath;
    const QString file = CatalogueFileName(program, lcid);
    const QString translationFile = TranslationFileName(program, lcid);
    const bool hasCatalogue = QFileInfo(file).isFile();
    const bool hasTranslation = QFileInfo(translationFile).isFile();
    // English without a file of its own ("EN", "ENG") is the compiled-in one.
    if (lcid == platform::EnglishUnitedStates ||
        (platform::GetPrimaryFromLocale(lcid) == platform::PrimaryEnglish && !hasCatalogue && !hasTranslation)) {
        SetLanguageCatalogue(CompiledInEnglish());
        PutInForce(nullptr, nullptr);
        return true;
    }
    const std::optional<platform::WindowsLocale> locale = platform::LocaleById(lcid);
    if (!locale || (!hasCatalogue && !hasTranslation))
        return false;
    // Both files are read before anything is put in force, so that a bad one changes nothing.
    std::shared_ptr<const TStringCatalogue> catalogue = CompiledInEnglish();
    if (hasCatalogue) {
        std::optional<TStringCatalogue> loaded = TStringCatalogue::Load(file);
        // A file that holds no text would blank every text of the program.
        if (!loaded || loaded->Count() == 0)
            return false;
        catalogue = std::make_shared<const TStringCatalogue>(std::move(*loaded));
    }
    std::unique_ptr<QTranslator> translator;
    if (hasTranslation) {
        translator = std::make_unique<QTranslator>();
        if (!translator->load(translationFile) || translator->isEmpty())
            return false;
    }
    SetLanguageCatalogue(std::move(catalogue));
    PutInForce(std::move(translator), QtOwnTranslator(*locale));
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
