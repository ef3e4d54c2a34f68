// The export's rules on their own: cutting the notes, the oxygen-load fields, the date and time texts and
// the names of the CSV set.
#include "ExportRecords.h"
#include "ExportNames.h"

#include "DateTimeSerial.h"

#include <gtest/gtest.h>

using namespace qzexport;

namespace
{

// Shows how noteLines treats an 8,100-character notes field as 32 pieces. Blank pieces among the
// first 31 are dropped, while the 32nd is kept even when blank, unless the whole field is blank
// and nothing comes back. Lengths are compared without trailing blanks, so the test does not care
// how a piece is padded.
TEST(NoteLines, CutsTheNotesFieldIntoPiecesOf255AndAlwaysKeepsTheLast)
{
    struct Case {
        const char *name;
        std::string notes;
        std::vector<size_t> lengths; // of the pieces without trailing blanks
    };
    const std::string many = std::string(255, 'a') + std::string(255, ' ') + "b";
    // For 300 characters the pieces are 255 and 45, pieces 3 to 31 are blank and vanish, and the
    // closing 0 is the blank 32nd piece. With 7,905 blanks before "end", all 31 leading pieces
    // vanish and only the last one remains.
    const Case cases[] = {
        {"blank", std::string(8100, ' '), {}},
        {"empty", "", {}},
        {"300 characters", std::string(300, 'n'), {255, 45, 0}},
        {"exactly 255", std::string(255, 'n'), {255, 0}},
        {"256", std::string(256, 'n'), {255, 1, 0}},
        {"a blank piece between two", many, {255, 1, 0}},
        {"full field", std::string(8100, 'n'), std::vector<size_t>(31, 255)},
        {"only the last piece", std::string(7905, ' ') + "end", {3}},
        {"longer than the field", std::string(9000, 'n'), std::vector<size_t>(31, 255)},
    };
    for (const Case &c : cases) {
        auto lines = noteLines(c.notes);
        std::vector<size_t> lengths;
        for (const std::string &line : lines)
            lengths.push_back(
                line.find_last_not_of(' ') == std::string::npos ? 0 : line.find_last_not_of(' ') + 1);
        auto expected = c.lengths;
        // 31 pieces of 255 cover 7,905 characters, which leaves 195 up to 8,100. A text of 9,000
        // characters gives the same pieces, because what lies past the field is ignored.
        if (std::string(c.name) == "full field" || std::string(c.name) == "longer than the field")
            expected.push_back(195); // the last piece reaches character 8,100
        EXPECT_EQ(lengths, expected) << c.name;
    }
}

// A tie goes to CNS: 40 against 40 gives flag 2, and OTU must be strictly larger, as 41 against
// 40, to give flag 1. Without oxygen both results are 0 whatever the loads, while oxygen with two
// zero loads still gives flag 2.
TEST(OxygenLoad, TakesTheLargerOfOtuAndCnsOnlyWithOxygenSet)
{
    struct Case {
        int64_t o2, otu, cns, olf, flag;
    };
    for (const Case &c : {Case{32, 40, 40, 40, 2}, Case{32, 41, 40, 41, 1}, Case{32, 10, 55, 55, 2},
                          Case{0, 40, 10, 0, 0}, Case{21, 0, 0, 0, 2}}) {
        OxygenLoad load = oxygenLoad(c.o2, c.otu, c.cns);
        EXPECT_EQ(load.olfPercent, c.olf) << c.o2 << "/" << c.otu << "/" << c.cns;
        EXPECT_EQ(load.otuFlag, c.flag) << c.o2 << "/" << c.otu << "/" << c.cns;
    }
}

// The day comes first in dateText. A missing date gives an empty text, but a missing time gives
// the same "00:00" as midnight, so the time text alone cannot tell them apart.
TEST(DateAndTimeTexts, ArePaddedWithZerosAtTheReadersPositions)
{
    EXPECT_EQ(dateText(legacy::serialFromDate({2001, 4, 3})), "03/04/2001");
    EXPECT_EQ(dateText(legacy::serialFromDate({1999, 12, 31})), "31/12/1999");
    EXPECT_EQ(dateText(4), "01/01/1801");
    EXPECT_EQ(dateText(0), "") << "no date";
    EXPECT_EQ(timeText(legacy::serialFromTime({9, 5, 59, 99})), "09:05") << "seconds are dropped";
    // 14 hours are 5,040,000 hundredths and 30 minutes are 180,000; the serial adds one.
    EXPECT_EQ(timeText(5220001), "14:30");
    EXPECT_EQ(timeText(1), "00:00");
    EXPECT_EQ(timeText(0), "00:00") << "no time";
}

// Only the part after the last slash is searched for a dot, so the one in ".cache" does not count.
// "a.b.c" is cut to "a", and ".hidden" leaves an empty stem before the extension.
TEST(CsvSetNames, PutTheExtensionAtTheFirstDotOfTheFileName)
{
    struct Case {
        const char *exportName;
        const char *main;
        const char *last;
    };
    for (const Case &c :
         {Case{"export.csv", "export.CSV", "export$KIT2.CSV"}, Case{"data.txt", "data.CSV", "data$KIT2.CSV"},
          Case{"/tmp/noext", "/tmp/noext.CSV", "/tmp/noext$KIT2.CSV"}, Case{"a.b.c", "a.CSV", "a$KIT2.CSV"},
          Case{"/home/u/.cache/x.csv", "/home/u/.cache/x.CSV", "/home/u/.cache/x$KIT2.CSV"},
          Case{"dir/.hidden", "dir/.CSV", "dir/$KIT2.CSV"}}) {
        auto names = csvSetNames(c.exportName);
        ASSERT_TRUE(names) << c.exportName;
        EXPECT_EQ((*names)[0], c.main);
        // The last four characters are ".CSV", so the suffix goes before them: export.CSV becomes
        // export$PRO.CSV.
        EXPECT_EQ((*names)[1], std::string((*names)[0]).insert((*names)[0].size() - 4, "$PRO"));
        EXPECT_EQ((*names)[9], c.last);
    }
    // The limit of 252 characters applies to the name without its extension, which is why the
    // third name passes although it is longer than the refused one.
    EXPECT_TRUE(csvSetNames(std::string(252, 'n')));
    EXPECT_FALSE(csvSetNames(std::string(253, 'n')));
    EXPECT_TRUE(csvSetNames(std::string(252, 'n') + ".anything"));
}

// Blanks inside the text stay. A full field has no terminator, so the size passed in is the only
// bound on the reading.
TEST(BlockText, EndsAtTheFieldAtANulOrBeforeTrailingBlanks)
{
    const char field[8] = {'a', 'b', ' ', 'c', ' ', ' ', ' ', ' '};
    EXPECT_EQ(blockText(field, 8), "ab c");
    const char withNul[8] = {'x', '\0', 'y', 'y', 'y', 'y', 'y', 'y'};
    EXPECT_EQ(blockText(withNul, 8), "x");
    const char full[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(blockText(full, 4), "wxyz");
    EXPECT_EQ(blockText(full, 2), "wx");
}

} // namespace
