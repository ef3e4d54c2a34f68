// The language catalogues beside the program: which are listed, which load, and that a catalogue that
// cannot be used leaves the texts in force as they were.
#include "datastore/helpers/LanguageResources.h"
#include "datastore/helpers/FixString.h"
#include "platform/LocaleStore.h"
#include "platform/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

class LanguageResourcesTest : public testing::Test
{
protected:
    // Works because folder is declared before folders and is therefore built when its path is
    // taken. In the same way key stands before scopedKey, which refers to it.
    LanguageResourcesTest() : folders(platform::ProgramFolders::InFolder(folder.path(), QStringLiteral("QZ")))
    {
    }
    // Two settings are global to the process and both must be undone: the loaded language, and the
    // catalogue that counts as the program's English.
    ~LanguageResourcesTest() override
    {
        SetLanguageCatalogue(nullptr);
        SetProgramEnglishCatalogue(nullptr);
    }
    // The file is closed when the function returns, so the content is on disk before a test loads
    // it. A failed ASSERT here leaves this helper but not the calling test.
    void Write(const QString &name, const QByteArray &content)
    {
        QFile file(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // This path serves twice: catalogue files are looked for beside it under its base name, as
    // QZ.FRA is, and the stored language is kept under it as the key.
    QString Program() const { return platform::Folders().executablePath; }

    QTemporaryDir folder;
    platform::ScopedFolders folders;
    platform::MemoryLocaleStore key;
    platform::ScopedLocaleStore scopedKey{key};
    TCatalogueResources resources;
};

TEST_F(LanguageResourcesTest, EnglishIsListedFirstThenEachCatalogueFileOfTheProgramInTableOrder)
{
    // English is compiled in, so it is listed even while the folder holds no catalogue.
    EXPECT_EQ(resources.Available(Program()), QList<platform::TLocaleId>{platform::EnglishUnitedStates});
    Write(QStringLiteral("QZ.FRA"), "865\tLe programme va s'arr\xC3\xAAter.\n");
    Write(QStringLiteral("QZ.DE"), "865\tDas Programm wird beendet.\n");
    Write(QStringLiteral("QZ.XYZ"), "865\tnone\n");           // no such language
    Write(QStringLiteral("Sondrel.DEU"), "865\tSimulator\n"); // another program's
    // German comes before French although its file was written later, so the order does not follow
    // the files. QZ.DE counts as the neutral German 0x0007, not as 0x0407.
    EXPECT_EQ(resources.Available(Program()), (QList<platform::TLocaleId>{0x0409, 0x0007, 0x040C}));
    EXPECT_EQ(CatalogueFileName(Program(), 0x040C), QDir(folder.path()).filePath(QStringLiteral("QZ.FRA")));
}

TEST_F(LanguageResourcesTest, ALoadedCatalogueGivesTheTextsAndOneThatCannotBeUsedKeepsThoseInForce)
{
    // Kept for the last check, which must find the same text again after German was in force.
    const QString english = FixString(865);
    Write(QStringLiteral("QZ.DEU"), "865\tDas Programm wird beendet.\n");
    Write(QStringLiteral("QZ.FRA"), "# only comments\n\n");
    Write(QStringLiteral("QZ.ITA"), "");
    ASSERT_TRUE(resources.Load(0x0407));
    EXPECT_EQ(FixString(865), QStringLiteral("Das Programm wird beendet."));
    struct Case {
        const char *label;
        platform::TLocaleId lcid;
    };
    // German is in force when these run, so its text surviving shows that a failed Load neither
    // clears the catalogue nor falls back to English. The French file exists but holds comments
    // only, which counts as unusable just like the empty Italian one.
    for (const Case &c : {Case{"no text in the file", 0x040C}, Case{"empty file", 0x0410},
                          Case{"no file", 0x040B}, Case{"outside the table", 0x7777}}) {
        EXPECT_FALSE(resources.Load(c.lcid)) << c.label;
        EXPECT_EQ(FixString(865), QStringLiteral("Das Programm wird beendet.")) << c.label;
    }
    ASSERT_TRUE(resources.Load(platform::EnglishUnitedStates));
    EXPECT_EQ(FixString(865), english);
}

// For "DEU" there is no QZ.DEU, so QZ.DE is used. "FRC" finds neither QZ.FRC nor QZ.FR; QZ.FRA is
// not tried, because the fallback shortens the abbreviation and does not look for a related
// language.
TEST_F(LanguageResourcesTest, AStoredAbbreviationWithoutItsCatalogueFallsBackToItsFirstTwoLetters)
{
    Write(QStringLiteral("QZ.DE"), "865\tDas Programm wird beendet.\n");
    Write(QStringLiteral("QZ.FRA"), "865\tLe programme va s'arreter.\n");
    const QString english = FixString(865);
    struct Case {
        const char *stored;
        bool loaded;
        QString text;
    };
    const Case cases[] = {
        {"DEU", true, QStringLiteral("Das Programm wird beendet.")}, // only the neutral German catalogue
        {"FRA", true, QStringLiteral("Le programme va s'arreter.")},
        {"FRC", false, english}, // "FR" has no catalogue either
        {"ENG", true, english},  // English without a file of its own is the compiled-in one
        {"EN", true, english},
    };
    for (const Case &c : cases) {
        // A failed start leaves the texts in force, so without this reset "FRC" would still show
        // the French text loaded by the case before it.
        SetLanguageCatalogue(nullptr);
        key.values.insert(Program(), QString::fromLatin1(c.stored));
        EXPECT_EQ(LoadStartLanguage(), c.loaded) << c.stored;
        EXPECT_EQ(FixString(865), c.text) << c.stored;
    }
}

TEST_F(LanguageResourcesTest, EnglishOfTheSimulatorIsItsOwnCompiledInCatalogue)
{
    // From here on a request for English means the simulator's texts, and Load finds them without
    // a catalogue file.
    SetProgramEnglishCatalogue(&SimulatorEnglishCatalogue());
    ASSERT_TRUE(resources.Load(platform::EnglishUnitedStates));
    // Text gives no value for a missing number where FixString gives an empty text; value_or
    // brings the two into the same form.
    EXPECT_EQ(FixString(12100), SimulatorEnglishCatalogue().Text(12100).value_or(QString()));
    // Number 12112 is "Cylinder" in the simulator and "All dives" in the logbook, so it shows
    // which of the two catalogues answered.
    EXPECT_NE(FixString(12112), EnglishCatalogue().Text(12112).value_or(QString()));
}

TEST_F(LanguageResourcesTest, TheStartLoadsTheLanguageStoredForTheProgram)
{
    Write(QStringLiteral("QZ.DEU"), "865\tDas Programm wird beendet.\n");
    const QString english = FixString(865);
    struct Case {
        const char *stored; // null: nothing stored
        bool loaded;
        QString text;
    };
    // The failing cases must return false and leave English in force. The last one is stored in
    // small letters and still finds QZ.DEU, so the abbreviation is matched without regard to case.
    const Case cases[] = {
        {nullptr, false, english},
        {"XYZ", false, english},
        {"FRA", false, english}, // no catalogue for it
        {"deu", true, QStringLiteral("Das Programm wird beendet.")},
    };
    for (const Case &c : cases) {
        SetLanguageCatalogue(nullptr);
        // Emptied in each round, so that the null case really runs with nothing stored for the
        // program.
        key.values.clear();
        if (c.stored != nullptr)
            key.values.insert(Program(), QString::fromLatin1(c.stored));
        EXPECT_EQ(LoadStartLanguage(), c.loaded) << (c.stored ? c.stored : "none");
        EXPECT_EQ(FixString(865), c.text) << (c.stored ? c.stored : "none");
    }
}

} // namespace
