// The platform's language services: the table of Windows locales, the locale key in the native settings
// format and in memory, the choice of help file by the program's locale value and its opening.
#include "platform/FileOpener.h"
#include "platform/HelpFile.h"
#include "platform/LocaleStore.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"
#include "platform/WindowsLocales.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

namespace
{

// Follows a Windows locale id from the locale table, through its abbreviation stored under a
// program's path, to the help page chosen and opened for it. The table and the store are tested
// first on their own; the help tests then replace folders, store, file opener and dialogs with
// scoped doubles, so that nothing outside a temporary folder is touched. The last test reads the
// real help pages beside the built programs.
TEST(WindowsLocales, AbbreviationsHaveThreeLettersAndTwoForANeutralLocale)
{
    struct Case {
        TLocaleId lcid;
        const char *abbreviation;
        TLocaleId primary;
    };
    // The primary language is the low ten bits of the id: 0x0809 & 0x3FF = 0x09, so British
    // English shares its primary with 0x0409 and with the neutral 0x0009.
    const Case cases[] = {
        {0x0409, "ENU", 0x09}, {0x0009, "EN", 0x09},  {0x0809, "ENG", 0x09},
        {0x0007, "DE", 0x07},  {0x0407, "DEU", 0x07}, {0x040C, "FRA", 0x0C},
        {0x0C0C, "FRC", 0x0C}, {0x0011, "JP", 0x11},  {0x040B, "FIN", 0x0B},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LocaleAbbreviation(c.lcid), QLatin1String(c.abbreviation)) << std::hex << c.lcid;
        EXPECT_EQ(GetPrimaryFromLocale(c.lcid), c.primary) << std::hex << c.lcid;
        // The abbreviation goes back in lower case, so this checks both the round trip and that
        // the lookup ignores case.
        const auto back = LocaleByAbbreviation(QString::fromLatin1(c.abbreviation).toLower());
        ASSERT_TRUE(back.has_value()) << c.abbreviation;
        EXPECT_EQ(back->lcid, c.lcid);
    }
    // Every abbreviation names one locale, or a stored value could load another language than was chosen.
    QStringList seen;
    for (const WindowsLocale &locale : WindowsLocales()) {
        const QString abbreviation = QString::fromLatin1(locale.abbreviation);
        EXPECT_FALSE(seen.contains(abbreviation)) << locale.abbreviation;
        seen << abbreviation;
        // A neutral locale is recognised by having no territory of its own.
        EXPECT_EQ(abbreviation.size(), locale.territory == QLocale::AnyTerritory ? 2 : 3)
            << locale.abbreviation;
    }
    // An unknown id gives an empty text and an unknown abbreviation gives no value; callers have
    // to test for these.
    EXPECT_TRUE(LocaleAbbreviation(0x7777).isEmpty());
    EXPECT_FALSE(LocaleByAbbreviation(QStringLiteral("XYZ")).has_value());
}

TEST(WindowsLocales, AQtLocaleMapsToItsLocaleElseToItsLanguagesNeutralOne)
{
    struct Case {
        QLocale locale;
        TLocaleId lcid;
    };
    // German for Luxembourg falls back to the neutral 0x0007, not to Germany's 0x0407. Welsh gives
    // 0, the answer when nothing matches.
    const Case cases[] = {
        {QLocale(QLocale::French, QLocale::France), 0x040C},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0x0409},
        {QLocale(QLocale::German, QLocale::Luxembourg), 0x0007},
        {QLocale(QLocale::Welsh, QLocale::UnitedKingdom), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LocaleIdOf(c.locale), c.lcid) << c.locale.name().toStdString();
    // The flag selects the language's own name for itself; without it the name is English.
    EXPECT_EQ(GetWindowsLocaleName(0x0407, true), QStringLiteral("Deutsch"));
    // The literal is split because a hex escape takes every hex digit that follows: "\xA7"
    // directly before "ais" would swallow the a as well.
    EXPECT_EQ(GetWindowsLocaleName(0x040C, true), QString::fromUtf8("Fran\xC3\xA7"
                                                                    "ais"));
    EXPECT_EQ(GetWindowsLocaleName(0x0407, false), QStringLiteral("German"));
}

TEST(LocaleStore, AFullPathStaysOneValueNameAndTheKeyIsMadeOnlyByAWrite)
{
    QTemporaryDir folder;
    SettingsLocaleStore store(folder.path());
    const QString path = QStringLiteral("/opt/varvik/bin/Sondrel");
    const QString windowsPath = QStringLiteral("C:\\Program Files\\Varvik\\sondrel.exe");
    // These checks must come before the first SetValue: they show that asking for the key or a
    // value doesn't create the file.
    EXPECT_FALSE(store.KeyExists());
    EXPECT_FALSE(store.Value(path).has_value());
    EXPECT_FALSE(QFile::exists(store.FileName()));

    ASSERT_TRUE(store.SetValue(path, QStringLiteral("DEU")));
    ASSERT_TRUE(store.SetValue(windowsPath, QStringLiteral("EN")));
    EXPECT_TRUE(store.KeyExists());
    EXPECT_EQ(store.Value(path), QStringLiteral("DEU"));
    EXPECT_EQ(store.Value(windowsPath), QStringLiteral("EN"));
    // Neither a prefix of the path nor another program reads the value.
    EXPECT_FALSE(store.Value(QStringLiteral("/opt/varvik/bin")).has_value());
    // The stored path and this one share a folder, so a match by folder or prefix would wrongly
    // return DEU.
    EXPECT_FALSE(store.Value(QStringLiteral("/opt/varvik/bin/QZ")).has_value());

    // The file holds each path as one key, no group made of its folders.
    QSettings file(store.FileName(), QSettings::IniFormat);
    // QSettings takes a slash in a key as a group separator, so an unencoded path would show up
    // here as nested groups. Reading through a separate QSettings checks the file itself and not
    // the store's own view of it.
    EXPECT_TRUE(file.childGroups().isEmpty()) << file.childGroups().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(file.allKeys().size(), 2);
}

TEST(LocaleStore, ValueNamesAreEncodedReversiblyAndDistinctly)
{
    struct Case {
        const char *path;
        const char *name;
    };
    // The percent sign is encoded too, which keeps names distinct: "/" becomes "%2F", while a
    // literal "%2F" becomes "%252F". In "/50%/z" the slashes give %2F and the percent sign %25. A
    // drive's colon stays as it is.
    const Case cases[] = {
        {"/a/b", "%2Fa%2Fb"},
        {"C:\\x\\y.exe", "C:%5Cx%5Cy.exe"},
        {"/50%/z", "%2F50%25%2Fz"},
        {"%2F", "%252F"}, // not the name of "/"
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncodeLocaleValueName(QString::fromLatin1(c.path)), QLatin1String(c.name)) << c.path;
}

TEST(LocaleStore, TheProgramsOwnValueIsItsAbbreviationUnderItsFullPath)
{
    QTemporaryDir folder;
    // The executable path serves as the value name, so the folders have to be in force before the
    // locale is set or read.
    ScopedFolders folders(ProgramFolders::InFolder(folder.path(), QStringLiteral("QZ")));
    MemoryLocaleStore memory;
    ScopedLocaleStore scoped(memory);
    EXPECT_FALSE(GetCurrentDefaultLocaleReg().has_value());
    EXPECT_TRUE(SetCurrentDefaultLocaleReg(0x0007));
    EXPECT_EQ(memory.values.value(Folders().executablePath), QStringLiteral("DE"));
    EXPECT_EQ(GetCurrentDefaultLocaleReg(), QStringLiteral("DE"));
    // 0x7777 has no abbreviation, so there is nothing to store and the call reports false.
    EXPECT_FALSE(SetCurrentDefaultLocaleReg(0x7777));
    EXPECT_EQ(SimulatorProgramPath(), QDir(folder.path()).filePath(QStringLiteral("Sondrel")));
}

class HelpFileTest : public testing::Test
{
protected:
    // The folders are computed from the temporary folder's path, which works because folder is
    // declared before folders and members are initialised in that order.
    HelpFileTest() : folders(ProgramFolders::InFolder(folder.path(), QStringLiteral("QZ"))) {}
    // ASSERT_TRUE needs a void function and leaves only this helper; the calling test goes on
    // after a failure.
    void Touch(const QString &name)
    {
        QFile file(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString InFolder(const QString &name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir folder;
    ScopedFolders folders;
    // Each double is declared before the scope that installs it. Destruction runs in reverse, so a
    // scope ends while its double still exists.
    MemoryLocaleStore key;
    ScopedLocaleStore scopedKey{key};
    RecordingFileOpener opener;
    ScopedFileOpener scopedOpener{opener};
    ScriptedDialogs dialogs;
    ScopedDialogs scopedDialogs{dialogs};
};

TEST_F(HelpFileTest, TheFileIsChosenByTheProgramsLocaleValueThenTheFallback)
{
    struct Case {
        const char *label;
        bool keyExists;
        const char *stored; // null: no value for the program
        QStringList present;
        const char *fallback;
        const char *chosen;
    };
    // "QZ" is the program itself: a fresh machine has it and no locale key.
    const Case cases[] = {
        {"no value, QZ.html present",
         true,
         nullptr,
         {"QZ", "QZ.html", "QZ_EN.html"},
         "QZ_EN.html",
         "QZ.html"},
        {"no value, QZ.html missing", true, nullptr, {"QZ", "QZ_EN.html"}, "QZ_EN.html", "QZ_EN.html"},
        {"DEU stored and present",
         true,
         "DEU",
         {"QZ_DEU.html", "QZ.html", "QZ_EN.html"},
         "QZ_EN.html",
         "QZ_DEU.html"},
        {"DEU stored, missing", true, "DEU", {"QZ.html", "QZ_EN.html"}, "QZ_EN.html", "QZ_EN.html"},
        {"no key: the page without language",
         false,
         nullptr,
         {"QZ", "QZ.html", "QZ_EN.html"},
         "QZ_EN.html",
         "QZ.html"},
        {"no key, only the program there", false, nullptr, {"QZ"}, "QZ_EN.html", "QZ_EN.html"},
        {"an old compiled help file is no page",
         true,
         nullptr,
         {"QZ.chm", "QZ_EN.chm"},
         "QZ_EN.html",
         "QZ_EN.html"},
        {"a fallback named with its old extension", true, nullptr, {}, "QZ_EN.chm", "QZ_EN.html"},
        {"a fallback without extension", false, nullptr, {"QZ"}, "QZ", "QZ.html"},
        {"nothing present", true, nullptr, {}, "QZ_EN.html", "QZ_EN.html"},
    };
    for (const Case &c : cases) {
        // The cases share one folder and one store, so files and values of the case before are
        // cleared first; a leftover QZ.html would change the choice.
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(InFolder(name));
        for (const QString &name : c.present)
            Touch(name);
        key.keyExists = c.keyExists;
        key.values.clear();
        // A null pointer leaves the program without a value, which is different from storing an
        // empty one.
        if (c.stored != nullptr)
            key.values.insert(Folders().executablePath, QString::fromLatin1(c.stored));
        EXPECT_EQ(ChooseHelpFile(QStringLiteral("QZ"), QString::fromLatin1(c.fallback)),
                  InFolder(QString::fromLatin1(c.chosen)))
            << c.label;
    }
}

TEST_F(HelpFileTest, OnlyAnExistingHelpPageGoesToTheOpenerAnythingElseIsReportedByName)
{
    Touch(QStringLiteral("QZ_EN.html"));
    EXPECT_TRUE(OpenHelpFile(InFolder(QStringLiteral("QZ_EN.html"))));
    EXPECT_EQ(opener.opened, QStringList{InFolder(QStringLiteral("QZ_EN.html"))});
    EXPECT_TRUE(dialogs.Messages().isEmpty());

    // The program beside its help, executable, a page marked executable, a page of another kind, a
    // folder named like a page, and a page that is not there: none is opened, each is named.
    Touch(QStringLiteral("QZ"));
    QFile(InFolder(QStringLiteral("QZ"))).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    Touch(QStringLiteral("QZ_DE.html"));
    // The name and extension are those of a valid page, so only the execute permission can cause
    // the refusal.
    QFile(InFolder(QStringLiteral("QZ_DE.html"))).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    Touch(QStringLiteral("QZ_EN.chm"));
    QDir(folder.path()).mkdir(QStringLiteral("QZ_IT.html"));
    // QZ_FRA.html is never created and stands for the missing page.
    const QStringList refused = {QStringLiteral("QZ"), QStringLiteral("QZ_DE.html"),
                                 QStringLiteral("QZ_EN.chm"), QStringLiteral("QZ_IT.html"),
                                 QStringLiteral("QZ_FRA.html")};
    QStringList expected;
    for (const QString &name : refused) {
        EXPECT_FALSE(OpenHelpFile(InFolder(name))) << name.toStdString();
        expected << MissingHelpFileText(InFolder(name));
    }
    // The one entry is the page opened at the start; no refusal has reached the opener.
    EXPECT_EQ(opener.opened.size(), 1);
    // Comparing whole lists checks that each refusal gives exactly one message, in the order of
    // the calls.
    EXPECT_EQ(dialogs.Messages(), expected);
    EXPECT_TRUE(MissingHelpFileText(InFolder(QStringLiteral("QZ_FRA.html")))
                    .contains(QDir::toNativeSeparators(InFolder(QStringLiteral("QZ_FRA.html")))));
}

TEST(HelpPages, EachProgramsPageIsBesideTheBuiltProgramsAndTellsOfItsWindows)
{
    struct Case {
        const char *page;
        QStringList mentions;
    };
    const Case cases[] = {
        {"QZ_EN.html", {"Abyssor Help", "logbook tree", "Download Wizard", "Settings", "Change user"}},
        {"Sondrel.html", {"Duzi Vizadader", "Dive properties", "Cylinders", "Descent", "profile grid"}},
    };
    // QZ_PROGRAM_DIR comes from the build and has to expand to a string literal, as QStringLiteral
    // accepts nothing else.
    const QDir programs(QStringLiteral(QZ_PROGRAM_DIR));
    for (const Case &c : cases) {
        QFile page(programs.filePath(QLatin1String(c.page)));
        // A missing page ends the whole test, so pages later in the table aren't examined then.
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << c.page;
        const QString text = QString::fromUtf8(page.readAll());
        // The doctype has to be the very first text, with no blank or comment before it.
        EXPECT_TRUE(text.startsWith(QStringLiteral("<!DOCTYPE html>"))) << c.page;
        for (const QString &mention : c.mentions)
            EXPECT_TRUE(text.contains(mention)) << c.page << ": " << mention.toStdString();
    }
}

} // namespace
