// The simulation file's text as the older program reads it, the reader of its elements and the class
// library's conversions the reader applies.
#include "SimulationFixture.h"

#include "platform/ClassLibraryErrors.h"
#include "simulator/SimulationFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace sondrel::testing
{
namespace
{

// Compares a plan's text with expected bytes, saves it, reads hand-written texts back and tries
// the conversions on single values. SaveToFile is checked against SimulationFileText, so one test
// pins down the layout for both. ReadSimulationFile turns bytes into elements whose attributes are
// still text; a failed read returns nothing and explains itself through an optional QString.
// WholeInRange, PlanTime and the TextTo functions turn text into values and raise EConvertError
// for what they refuse.
class SimulationFileTest : public SimulationTest
{
};

QByteArray Lines(std::initializer_list<const char *> lines)
{
    // CR LF ends each line, the last one too, and an empty string gives a bare line end.
    QByteArray text;
    for (const char *line : lines)
        text += QByteArray(line) + "\r\n";
    return text;
}

TEST_F(SimulationFileTest, TheTextFollowsTheLayoutByteForByte)
{
    // The braces fill the cylinder by position: o2, po2, name, size, sizeunit, pressure,
    // wpressure.
    m_sim.AddCylinder({21, 1.4, QStringLiteral("Diver's \u20AC tank"), 12, 0, 200, 200});
    m_sim.AddCylinder({50, 1.6, QStringLiteral("\u0141 & <deco>"), 80, 1, 207, 207});
    m_sim.AddPlanPoint(60, 12.345, true, QString());
    // The sum has to come out as 12.1. The warning text appears nowhere in the expected lines, and
    // false is written as h='0'.
    m_sim.AddPlanPoint(120, 0.1 + 12, false, QStringLiteral("ASC WARNING!"));
    m_sim.AddGasChange(90, 50, 1.6);
    m_sim.SetMaxDepth(12.345);
    m_sim.SetSacRate(25);
    m_sim.SetBottomTime(600);
    m_sim.SetDeepStop(1);
    m_sim.SetRGBM(1);
    m_sim.SetPMode(2);
    m_sim.SetAMode(1);
    m_sim.SetSelPoint(-1);

    const QByteArray expected =
        Lines({"<xml>", "<DIVE>",
               "  <H maxdepth='12.345' divetime='120' ascrate='0' descrate='0' bottomtime='600' sacrate='25' "
               "deepstop='1' rgbm='1' pmode='2' amode='1' selpoint='-1'></H>",
               "  <S t='0' d='0' h='1'></S>", "  <S t='60' d='12.345' h='1'></S>",
               "  <S t='120' d='12.1' h='0'></S>", "",
               "  <C o2='21' d='1.4' name='Diver&apos;s \x80 tank' size='12' sizeunit='0' po2='1.4' "
               "pressure='200' wpressure='200'>Diver&apos;s \x80 tank</C>",
               "  <C o2='50' d='1.6' name='&#321; &amp; &lt;deco&gt;' size='80' sizeunit='1' po2='1.6' "
               "pressure='207' wpressure='207'>&#321; &amp; &lt;deco&gt;</C>",
               "", "  <G t='90' o2='50' po2='1.6'></G>", "</DIVE>"});
    EXPECT_EQ(SimulationFileText(m_sim), expected);
}

TEST_F(SimulationFileTest, RealsUseTheGeneralFormatWithAPoint)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {{12.345, "12.345"}, {0.1, "0.1"},   {25, "25"},     {30, "30"},
                 {1.4, "1.4"},       {32.5, "32.5"}, {-2.5, "-2.5"}, {1.0 / 3, "0.3333333333333333"}};
    // The German locale writes a comma, so a FileReal that followed the default locale would give
    // "12,345". The default is shared by the whole process and must be put back for later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    for (const auto &c : cases)
        EXPECT_EQ(FileReal(c.value), QLatin1String(c.text)) << c.text;
    QLocale::setDefault(previous);
}

TEST_F(SimulationFileTest, SavingWritesTheWholeFileAndClearsReadOnlyOnlyOnSuccess)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("reef.VQB"));
    m_sim.AddPlanPoint(60, 10, true, QString());
    m_sim.SetReadOnly(true);
    ASSERT_TRUE(m_sim.SaveToFile(path));
    EXPECT_FALSE(m_sim.GetReadOnly());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), SimulationFileText(m_sim));
    file.close();

    // Places that cannot take the file (root writes into read-only folders, so these fail for every
    // user): reported, the flag stays, nothing is left behind.
    const QString aFolder = QDir(folder.path()).filePath(QStringLiteral("plans.VQB"));
    ASSERT_TRUE(QDir().mkdir(aFolder));
    for (const QString &target :
         {QDir(folder.path()).filePath(QStringLiteral("missing/plan.VQB")), aFolder}) {
        m_sim.SetReadOnly(true);
        QString reason;
        EXPECT_FALSE(m_sim.SaveToFile(target, &reason)) << target.toStdString();
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_TRUE(m_sim.GetReadOnly());
    }
    // Hidden files are listed as well, so a leftover temporary file would show up; aFolder does
    // not appear because it is a directory.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("reef.VQB")});
}

TEST_F(SimulationFileTest, TheReaderTakesTheChildrenOfDiveInDocumentOrder)
{
    // G, C, S is not the order the writer uses, so a reader that grouped by tag would be noticed.
    // The xml element stays open, as in written files, and X inside S must not count as an element
    // of its own. The lone \x80 is not valid UTF-8 and has to read as the euro sign.
    const QByteArray windows =
        "<xml>\r\n<DIVE>\r\n  <G t='5' o2='50'></G>\r\n  <C name='Ca\x80&apos;s'>x</C>\r\n"
        "  <S t='1' d='2' h='1'><X a='1'/></S>\r\n</DIVE>\r\n";
    const auto elements = ReadSimulationFile(windows);
    ASSERT_TRUE(elements);
    ASSERT_EQ(elements->size(), 3u);
    EXPECT_EQ((*elements)[0].tag, QStringLiteral("G"));
    EXPECT_EQ((*elements)[1].Attribute(QStringLiteral("name")), QStringLiteral("Ca\u20AC's"));
    EXPECT_EQ((*elements)[2].Attribute(QStringLiteral("d")), QStringLiteral("2"));
    EXPECT_EQ((*elements)[2].Attribute(QStringLiteral("missing")), QString());

    // UTF-8 text reads the same.
    const auto utf8 =
        ReadSimulationFile("<xml><DIVE><C name='Ca\xE2\x82\xAC'></C><S t='1' d='2' h='1'></S></DIVE>");
    ASSERT_TRUE(utf8);
    ASSERT_EQ(utf8->size(), 2u);
    EXPECT_EQ((*utf8)[0].Attribute(QStringLiteral("name")), QStringLiteral("Ca\u20AC"));
}

TEST_F(SimulationFileTest, ATextThatIsNotWholeGivesNothingAndSaysWhatAndWhere)
{
    struct Case {
        const char *label;
        QByteArray text;
        const char *problem; // part of what the reader says
    };
    const QByteArray whole =
        "<xml>\r\n<DIVE>\r\n  <S t='0' d='0' h='1'></S>\r\n  <S t='60' d='10' h='1'></S>\r\n"
        "</DIVE>\r\n";
    const Case cases[] = {
        {"cut inside an element", whole.left(whole.indexOf("<S t='60'") + 6), "it breaks off at line 4"},
        {"cut before the end of DIVE", whole.left(whole.indexOf("</DIVE>")), "it breaks off at line 5"},
        {"cut inside the end of DIVE", whole.left(whole.indexOf("</DIVE>") + 4), "it breaks off at line 5"},
        {"no XML after the start", "<xml><DIVE><S t='1' d='2' h='1'></S><<>>", "line 1"},
        {"mismatched tags", "<xml><DIVE><S t='1'></C></DIVE>", "line 1"},
        {"plain text", "plan", "it holds no DIVE element"},
        {"empty", QByteArray(), "it holds no DIVE element"},
        {"another root child", "<xml><PLAN><S t='1'/></PLAN>", "it holds no DIVE element"},
        {"DIVE as the root", "<DIVE><S t='1'/></DIVE>", "it holds no DIVE element"},
    };
    for (const Case &c : cases) {
        QString problem;
        EXPECT_FALSE(ReadSimulationFile(c.text, &problem)) << c.label;
        EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << c.label << ": " << problem.toStdString();
    }
    QString problem;
    ASSERT_TRUE(ReadSimulationFile(whole, &problem));
    EXPECT_TRUE(problem.isEmpty());
    EXPECT_EQ(ReadSimulationFile(whole)->size(), 2u);
}

TEST_F(SimulationFileTest, NumbersOutOfTheirFieldsRangeAreConversionErrors)
{
    struct Case {
        const char *text;
        int min;
        int max;
        std::optional<int> value; // none: refused
    };
    // Fractions are cut off, "abc" and an empty text count as 0, and both limits are inclusive:
    // "-1" fails for 0 to 999 but passes for -1 to 5. Values beyond an int, such as 99999999999
    // and 1e300, must be refused and not wrap into the range.
    const Case wholeCases[] = {
        {"12", 0, 999, 12},
        {"12.9", 0, 999, 12},
        {"", 0, 999, 0},
        {"abc", 0, 999, 0},
        {"999", 0, 999, 999},
        {"1000", 0, 999, std::nullopt},
        {"-1", 0, 999, std::nullopt},
        {"99999999999", 0, 999, std::nullopt},
        {"1e300", 0, 999, std::nullopt},
        {"-1e300", -1, 5, std::nullopt},
        {"-1", -1, 5, -1},
    };
    for (const Case &c : wholeCases) {
        const QString text = QString::fromLatin1(c.text);
        if (c.value) {
            EXPECT_EQ(WholeInRange(text, c.min, c.max, QStringLiteral("size")), *c.value) << c.text;
        } else {
            try {
                WholeInRange(text, c.min, c.max, QStringLiteral("size"));
                ADD_FAILURE() << c.text << " taken";
            } catch (const EConvertError &error) {
                EXPECT_EQ(
                    error.Message(),
                    QStringLiteral("'%1' is not a valid size (%2 to %3)").arg(text).arg(c.min).arg(c.max));
            }
        }
    }
    // PlanTime takes the text alone, so min and max are unused zeros here. 12000 is the largest
    // time taken.
    const Case timeCases[] = {
        {"0", 0, 0, 0},
        {"12000", 0, 0, 12000},
        {"12001", 0, 0, std::nullopt},
        {"-600", 0, 0, std::nullopt},
        {"2147483647", 0, 0, std::nullopt},
        {"99999999999", 0, 0, std::nullopt},
    };
    for (const Case &c : timeCases) {
        const QString text = QString::fromLatin1(c.text);
        if (c.value) {
            EXPECT_EQ(PlanTime(text), *c.value) << c.text;
        } else {
            EXPECT_THROW(PlanTime(text), EConvertError) << c.text;
        }
    }
}

TEST_F(SimulationFileTest, ConversionsAcceptWhatTheClassLibraryAcceptsAndRaiseOtherwise)
{
    // Numbers count as true unless they are zero, so "2" and "-1" are true and "0.0" is false; the
    // words are taken in upper, lower or mixed case.
    const struct {
        const char *text;
        bool value;
    } booleans[] = {{"1", true},    {"0", false},     {"2", true},    {"-1", true},
                    {"true", true}, {"FALSE", false}, {"True", true}, {"0.0", false}};
    for (const auto &c : booleans)
        EXPECT_EQ(TextToBoolean(QLatin1String(c.text)), c.value) << c.text;
    for (const char *bad : {"yes", "no", "", "t"}) {
        try {
            TextToBoolean(QLatin1String(bad));
            ADD_FAILURE() << bad;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("'%1' is not a valid boolean value").arg(QLatin1String(bad)));
        }
    }
    EXPECT_EQ(TextToInteger(QStringLiteral("120")), 120);
    EXPECT_EQ(TextToInteger(QStringLiteral("-5")), -5);
    // Stricter than WholeInRange, which gives 0 for "" and "abc": here the whole text must be an
    // integer, so "12a" is not read as 12 nor "1.5" as 1.
    for (const char *bad : {"", "1.5", "abc", "12a"})
        EXPECT_THROW(TextToInteger(QLatin1String(bad)), EConvertError) << bad;
}

} // namespace
} // namespace sondrel::testing
