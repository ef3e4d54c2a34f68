// Localised texts: the compiled-in English catalogue, another language without fallback, and the
// catalogue file form.
#include "datastore/helpers/FixString.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class FixStringTest : public ::testing::Test
{
protected:
    // The catalogue in force is global to the process. Resetting it in the destructor brings
    // English back even when an ASSERT has left a test early, so the next test starts from the
    // compiled-in texts.
    ~FixStringTest() override { SetLanguageCatalogue(nullptr); }
};

TEST_F(FixStringTest, FillsEnglishTextsByNumber)
{
    EXPECT_EQ(FixString(795, "Units", 3), QStringLiteral("Unknown settings value: Units = 3"));
    EXPECT_EQ(FixString(13200, QStringLiteral("dive.VKB")),
              QStringLiteral("File dive.VKB does not exists, please check file name."));
    EXPECT_EQ(FixString(12343), QString::fromUtf8("°C"));
    EXPECT_EQ(FixString(85), QStringLiteral("No cable found. ")); // texts keep their blanks
}

TEST_F(FixStringTest, AMissingNumberGivesAnEmptyText)
{
    EXPECT_EQ(FixString(9), QString());
    // Arguments do not matter when the number has no text: the result stays empty and they are not
    // appended.
    EXPECT_EQ(FixString(9, "arg", 1), QString());
}

// Guards the compiled-in files as data, so an edited text with a bad line, an unknown conversion
// or a number outside the two ranges 10 to 999 and 12000 to 16999 fails here with its file and
// number.
TEST_F(FixStringTest, EveryEnglishTextParsesAndHasOnlyKnownConversions)
{
    // The logbook's catalogue and the simulator's.
    for (const char *name : {":/texts/english.txt", ":/texts/sondrel.txt"}) {
        QFile file(QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        QStringList problems;
        TStringCatalogue catalogue = TStringCatalogue::Parse(file.readAll(), &problems);
        EXPECT_TRUE(problems.isEmpty()) << name << problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(catalogue.Count(), 0) << name;
        for (int id : catalogue.Numbers()) {
            QList<QChar> conversions;
            // The number comes from the catalogue's own list, so Text has a value to dereference.
            EXPECT_TRUE(ConversionsOf(*catalogue.Text(id), conversions)) << name << " " << id;
            EXPECT_TRUE((id >= 10 && id <= 999) || (id >= 12000 && id <= 16999)) << name << " " << id;
        }
    }
}

TEST_F(FixStringTest, TheSimulatorsTextsAreACatalogueOfTheirOwn)
{
    // The two programs give some numbers different texts; each keeps its own.
    const TStringCatalogue &simulator = SimulatorEnglishCatalogue();
    EXPECT_EQ(simulator.Text(12112), QStringLiteral("Cylinder"));
    EXPECT_EQ(EnglishCatalogue().Text(12112), QStringLiteral("All dives"));
    // Taken before the switch: the same number gives "Depth" once the simulator's catalogue is in
    // force.
    EXPECT_EQ(FixString(12115), QStringLiteral("Locations"));

    // The setter takes a shared pointer, so it gets a copy and the compiled-in catalogue keeps its
    // own lifetime.
    SetLanguageCatalogue(std::make_shared<const TStringCatalogue>(simulator));
    EXPECT_EQ(FixString(12100), QStringLiteral("[Untitled]"));
    EXPECT_EQ(FixString(12115), QStringLiteral("Depth"));
    EXPECT_EQ(FixString(12108), QStringLiteral("O2%"));
    EXPECT_EQ(FixString(12201), QStringLiteral("ASC Rate"));
    EXPECT_EQ(FixString(12202), QStringLiteral("Low Gas"));
    EXPECT_EQ(FixString(12220), QStringLiteral("Max simulated divetime 200 min!"));
    EXPECT_EQ(FixString(12343), QString()); // a logbook text the simulator does not have
}

TEST_F(FixStringTest, ALoadedLanguageReplacesEnglishWithoutFallback)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/deutsch.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Deutsch\n\n795\tUnbekannter Wert: %d = %s\n12343\t\xc2\xb0"
               "C\n13015\tZeile 1\\nZeile 2\\t\\\\\n");
    // Closing writes out what is still buffered; the loader opens the file by its path and would
    // otherwise miss it.
    file.close();
    ASSERT_TRUE(LoadLanguageCatalogue(path));
    // A translation that swapped the conversions still formats safely.
    EXPECT_EQ(FixString(795, "Units", 3), QStringLiteral("Unbekannter Wert: Units = 3"));
    EXPECT_EQ(FixString(13015), QStringLiteral("Zeile 1\nZeile 2\t\\"));
    EXPECT_EQ(FixString(12328), QString()); // English has it, the language does not
    SetLanguageCatalogue(nullptr);
    EXPECT_EQ(FixString(12328), QStringLiteral("liters"));
    // A missing file is reported by the result, not by an exception.
    EXPECT_FALSE(LoadLanguageCatalogue(dir.path() + QStringLiteral("/missing.txt")));
}

TEST_F(FixStringTest, MalformedCatalogueLinesAreSkippedAndDescribed)
{
    QStringList problems;
    // The first line is stored. The second has no tab and is dropped, the third repeats number 10
    // and loses to the first, and the fourth has an unknown escape, which is reported although its
    // text is kept. That makes two texts and three problems.
    TStringCatalogue c = TStringCatalogue::Parse("10\tOK\nno tab here\n10\tagain\n20\tbad \\q\n", &problems);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(*c.Text(10), QStringLiteral("OK"));
    EXPECT_EQ(problems.size(), 3);
    // Lines are counted from 1, so the line without a tab is number 2.
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("line 2:")));
}
