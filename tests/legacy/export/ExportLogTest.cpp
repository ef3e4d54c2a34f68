// ExportLog end to end: previous-version databases in each layout written out as the ten CSV files and
// read back as the logbook program's import reads them; every result code; damaged databases.
#include "ExportFixture.h"

#include "DateTimeSerial.h"

#include <dlfcn.h>
#include <fstream>
#include <signal.h>
#include <sys/resource.h>

using namespace exporttest;
using tpstest::LegacyLogbookBuilder;
using Options = LegacyLogbookBuilder::Options;

namespace
{

using Row = std::vector<std::string>;

// A dive with every field set to a value of its own.
void fillDive(tpstest::Row &d)
{
    d.set("SERIESSYSID", 1).set("SERIES", 3).set("DIVENUMBER", 12).set("DCSERIALNUMBER", 123456);
    d.setText("DCPERSONALDATA", "Jo Diver").set("DCDIVENUMBER", 44).set("DCDEVICEMODEL", 5);
    d.set("DCDEVICEVERSION", 2).set("DCALTITUDEMODE", 1).set("DCPERSONALMODE", 2).set("DCDEVICEMODE", 3);
    // The date is stored as a serial number and expected back as day, month, year: 03/04/2001 is
    // the third of April.
    d.set("DCSAMPLERATESEC", 20).set("DIVEDATE", legacy::serialFromDate({2001, 4, 3}));
    d.setText("LOCATION", "Red Sea").setText("SITE", "Blue Hole").setText("WEATHER", "Sunny");
    d.setText("WATERVISIBILITY", "20 m").set("AIRTEMPF", 86).set("WATERTEMPF", 79).set("WATERTEMPATENDF", -2);
    d.setText("BUDDY", "Ann").setText("DIVEMASTER", "Bob").setText("BOATNAME", "Sea Star");
    d.setDecimal("CYLINDERSIZE", "80.12345").set("CYLINDERUNITS", 1).setText("CYLINDERDESC", "AL80");
    // Pressures come back with different precision: 3000.5 is expected as 3000.5000, while the end
    // pressure of 700.9 on the next line loses its fraction and gives 700.
    d.setDecimal("CYLINDERWORKPRESSUREPSI", "3000.5").setDecimal("CYLINDERSTARTPRESSUREPSI", "2990.25");
    d.setDecimal("CYLINDERENDPRESSUREPSI", "700.9").setDecimal("SACRATE", "0.6543").set("SACUNITSCDE", 2);
    // 4000000000 is more than a signed 32-bit number holds, so a conversion through one would turn
    // it negative. It is expected back unchanged.
    d.set("DIVETIMESEC", 2700).set("SURFACEINTERVALSEC", int64_t{4000000000});
    // The seconds are dropped and not rounded: 9:05:30 is expected as 09:05.
    d.set("TIMEOFDAY", legacy::serialFromTime({9, 5, 30, 0}));
    // Both depths are expected with one decimal, 98.5 and 45.0. The second value would become 45.1
    // if it were rounded in two steps, first to 45.05 and then again.
    d.setDecimal("MAXDEPTHFEET", "98.45678912").setDecimal("MEANDEPTHFEET", "45.04999999");
    for (int i = 1; i <= 5; ++i)
        d.setText("USERFIELD" + std::to_string(i), "u" + std::to_string(i));
    d.set("MARKED", 1).set("O2PCT", 32).set("OTUPCT", 40).set("CNSPCT", 40).set("IMAGEID", 9);
    d.setDecimal("WEIGHT", "7.5");
    // The third argument is the index within an array field. Each of the nine elements gets its
    // own value, so a shifted or repeated element shows up in the comparison.
    for (int k = 0; k < 9; ++k)
        d.setDecimal("PREVTPRESS", std::to_string(k) + ".5", k).set("PREVTPERCENT", 10 + k, k);
    d.set("PREVDECOMPRESS", -1).setReal("PREVFDAY", 0.25).setDecimal("PREVMAXDEPTHFEET", "120.12345678");
    // Of MODIFY the low byte is expected in the record: 0x1234 ends in 0x34, which is 52.
    d.set("ERRORMODESEGMENT", -1).set("HOWENTERED", 2).set("MODIFY", 0x1234).set("VRNDIVETIMEADJUST", 1);
    d.setDecimal("PO2MAX", "1.4");
}

// The expected record of dive 7 as fillDive sets it. The two parameters are fields 72 and 73, the
// RGBM percentage and the transmitter flag, which fillDive leaves unset.
Row expectedDive(const std::string &rgbm, const std::string &hpt)
{
    Row r = {"7",         "12",   "03/04/2001", "09:05",     "3",        "44",       "2700", "4000000000",
             "98.5",      "45.0", "5",          "123456",    "Jo Diver", "20",       "1",    "2",
             "1",         "52",   "Red Sea",    "Blue Hole", "Sunny",    "20 m",     "86",   "79",
             "-2",        "Ann",  "Bob",        "Sea Star",  "AL80",     "80.12345", "1",    "3000.5000",
             "2990.2500", "700",  "0.6543",     "2",         "u1",       "u2",       "u3",   "u4",
             "u5",        "8",    "32",         "40",        "2"};
    for (int k = 0; k < 9; ++k)
        r.push_back(std::to_string(k) + ".5000000000000000");
    for (int k = 0; k < 9; ++k)
        r.push_back(std::to_string(10 + k));
    // PREVMAXDEPTHFEET keeps its eight decimals here, unlike the maximum depth of the dive itself,
    // which is rounded to one.
    for (const char *v : {"-1", "0.25", "120.12345678", "-1", "2", "0", "0", "1.4", "0"})
        r.push_back(v);
    r.push_back(rgbm);
    r.push_back(hpt);
    r.push_back("3");
    return r;
}

// Apart from the alarms, each sample gets the same values, so tests can tell samples apart by key,
// segment and flags. The depths 33.35 and 10.05 lie half-way between two tenths and are expected
// as 33.4 and 10.1, so halves round up.
void fillSample(tpstest::Row &s, int64_t alarms)
{
    s.setDecimal("DEPTHFEET", "33.35").set("ALARMS", alarms);
    for (int k = 0; k < 9; ++k)
        s.setDecimal("TPRESS", "12.34", k).set("TPERCENT", 50 + k, k);
    s.set("TIMEREMAINMINS", -1).set("CEILINGZONE", 2).setDecimal("CEILINGDEPTHFEET", "10.05");
    s.setDecimal("DISPCEILDEPTHFEET", "10").set("DECOMPRESS", 1).setDecimal("CYLINDERPRESSUREPSI", "2500.5");
    s.set("AIRTIMEMINS", 30).set("OTUPCT", 3).set("CNSPCT", 4).setDecimal("ASCRATEFEET_MIN", "30.25");
    s.set("SAFETYZONE", 1).set("SAFETYTIMESECS", 180);
}

// The look-up tables and kits that every full database carries.
void fillLookups(LegacyLogbookBuilder &b)
{
    // The line break in the notes is two characters, and each becomes a blank: "Big", two blanks,
    // "boat". A record thus stays on one line of its file.
    b.table("BOATLU")
        .addRow()
        .set("BOATLUSYSID", 1)
        .setText("BOATNAME", "Sea Star")
        .setText("PHONENUMBER", "555-1234")
        .setMemo("NOTES", "Big\r\nboat");
    b.table("LOCATIONLU").addRow().set("LOCATIONLUSYSID", 5).setText("LOCATION", "Red Sea");
    b.table("SITELU")
        .addRow()
        .set("SITELUSYSID", 9)
        .set("LOCATIONSYSID", 5)
        .setText("SITE", "Blue Hole")
        .setText("DIVETYPE", "Wall")
        .setText("BOTTOMCOND", "Sand")
        .setText("LAT", "27.1N")
        .setText("LON", "34.2E")
        .setText("PHONENUMBER", "555")
        .setMemo("NOTES", "a\r\nb")
        .setMemo("EMGDIRECTIONS", "Call \"112\"");
    // The inner quotes must come through the quoting of the CSV and the splitting on the way back
    // unchanged.
    b.table("BUDDYLU")
        .addRow()
        .set("BUDDYLUSYSID", 3)
        .setText("BUDDY", "Ann")
        .setText("PHONENUMBER", "1")
        .setText("ADDRESS", "Quay 1")
        .setText("CITY", "Hurghada")
        .setText("STATE_PROVINCE", "RS")
        .setText("POSTALCODE", "84511")
        .setText("COUNTRY", "Egypt")
        .setMemo("NOTES", "Nitrox");
    b.table("KITS").addRow().set("KITSYSID", 1).setText("KITNAME", "Kit A");
    // The three numbers try the three outcomes of the search in GEARBAG, which holds 20 and 30: 20
    // is found exactly, 25 moves on to 30, and 99 has nothing at or after it, which leaves an
    // empty description.
    for (auto [id, bag] : {std::pair{1, 20}, std::pair{2, 25}, std::pair{3, 99}})
        b.table("KITSTOGB").addRow().set("KITTOGBSYSID", id).set("KITSYSID", 1).set("GEARBAGSYSID", bag);
    // Item 30 is added before item 20, so the search has to go by key. Taking the first row that
    // is large enough would find "Computer" for bag 20.
    b.table("GEARBAG").addRow().set("GEARBAGSYSID", 30).setText("DESCRIPTION", "Computer");
    b.table("GEARBAG").addRow().set("GEARBAGSYSID", 20).setText("DESCRIPTION", "Regulator");
}

// Two dives: 7 with three samples written out of their order, gear and 300 characters of notes; 8 with
// one sample and no notes.
void fillDives(LegacyLogbookBuilder &b, bool withGasChange = true)
{
    auto &seven = b.dive(7);
    fillDive(seven);
    // The notes are cut into pieces of 255 characters. The y is character 255 and the z character
    // 256, so a cut that is off by one puts one of them into the wrong piece.
    b.setNotes(seven, std::string(254, 'x') + "yz" + std::string(44, 'w'));
    fillDive(b.dive(8).set("DIVENUMBER", 13));
    // Key, dive and segment are the arguments. Bit 0x1000 marks a gas change and the twelve bits
    // below it are alarm flags, so the third sample of dive 7 has all flags but no gas change.
    fillSample(b.profile(102, 7, 2), 0x1000 | 0x040);
    fillSample(b.profile(101, 7, 1), 0x003);
    fillSample(b.profile(103, 7, 3), 0xFFF);
    fillSample(b.profile(201, 8, 1), 0x1000);
    if (withGasChange)
        b.gasChange(1, 102, 50);
    // Dive 8 comes first on purpose: the gear file is expected in the order of the dives, with
    // both items of dive 7 ahead of the fins.
    b.gear(1, 8, "Fins", 1);
    b.gear(2, 7, "Wetsuit", 1);
    b.gear(3, 7, "Kit A", 2);
}

class ExportLogTest : public ExportFixture
{
};

TEST_F(ExportLogTest, WritesTheTenFilesOfACurrentDatabase)
{
    LegacyLogbookBuilder b("2.0");
    fillDives(b);
    fillLookups(b);
    ASSERT_EQ(run(b), 0);

    // The field count is checked for each record before any contents, so a lost or extra comma is
    // reported under the name of its file.
    for (size_t f = 0; f < 10; ++f) {
        CsvFile file = csv(f);
        ASSERT_TRUE(file.exists) << csvSuffixes[f];
        EXPECT_TRUE(file.crlf) << csvSuffixes[f];
        for (const Row &row : file.rows)
            EXPECT_EQ(row.size(), csvFieldCounts[f]) << csvSuffixes[f];
    }

    CsvFile dives = csv(0);
    ASSERT_EQ(dives.rows.size(), 2u);
    EXPECT_EQ(dives.rows[0], expectedDive("0", "0")) << dives.lines[0];
    EXPECT_EQ(dives.rows[1][0], "8");

    CsvFile profiles = csv(1);
    ASSERT_EQ(profiles.rows.size(), 4u);
    // The first sample has ALARMS 0x003, which sets fields 3 and 4. Fields 5 to 14 are the other
    // ten flags. With nine pressures, nine percentages and the thirteen values below, the record
    // reaches its 46 fields.
    Row first = {"7", "1", "33.4", "1", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
    for (int k = 0; k < 9; ++k)
        first.push_back("12.3");
    for (int k = 0; k < 9; ++k)
        first.push_back(std::to_string(50 + k));
    for (const char *v : {"-1", "2", "10.1", "10.0", "1", "2500.5", "30", "3", "4", "30.25", "1", "180", "0"})
        first.push_back(v);
    EXPECT_EQ(profiles.rows[0], first) << "samples of a dive come in key order";
    EXPECT_EQ(profiles.rows[1][1], "2");
    EXPECT_EQ(profiles.rows[1][45], "50") << "the gas change of this sample";
    // Sample 3 comes after one with a gas change of 50 and is expected to show 0, so the value is
    // not carried on to a sample without the bit.
    EXPECT_EQ(profiles.rows[2][1], "3");
    EXPECT_EQ(profiles.rows[2][45], "0") << "no gas-change bit";
    EXPECT_EQ(profiles.rows[3][0], "8");
    EXPECT_EQ(profiles.rows[3][45], "1") << "no gas change at or after the sample";

    EXPECT_EQ(csv(2).rows,
              (std::vector<Row>{{"7", "Wetsuit", "1"}, {"7", "Kit A", "2"}, {"8", "Fins", "1"}}));
    // A cut piece keeps its blanks, so that the import joins the words as they stood; the last is trimmed.
    EXPECT_EQ(csv(3).rows, (std::vector<Row>{{"7", std::string(254, 'x') + "y"},
                                             {"7", "z" + std::string(44, 'w') + std::string(210, ' ')},
                                             {"7", ""}}));
    EXPECT_EQ(csv(4).rows, (std::vector<Row>{{"1", "Sea Star", "555-1234", "Big  boat"}}));
    EXPECT_EQ(csv(5).rows, (std::vector<Row>{{"5", "Red Sea"}}));
    EXPECT_EQ(csv(6).rows, (std::vector<Row>{{"9", "5", "Blue Hole", "Wall", "Sand", "27.1N", "34.2E", "555",
                                              "a  b", "Call \"112\""}}));
    EXPECT_EQ(csv(7).rows,
              (std::vector<Row>{{"3", "Ann", "1", "Quay 1", "Hurghada", "RS", "84511", "Egypt", "Nitrox"}}));
    EXPECT_EQ(csv(8).rows, (std::vector<Row>{{"1", "Kit A"}}));
    EXPECT_EQ(csv(9).rows, (std::vector<Row>{{"1", "Regulator"}, {"1", "Computer"}, {"1", ""}}))
        << "the first gear-bag item at or after the kit's GEARBAGSYSID";
}

// One layout and what the extra dive must give in it. For 1.3 both values are empty and go unused,
// because that layout gets no extra dive.
struct LayoutCase {
    const char *version;
    bool notesAsMemo;
    const char *rgbm;
    const char *hpt;
};
void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.version << (c.notesAsMemo ? " memo" : "");
}

class ExportLayouts : public ExportFixture, public testing::WithParamInterface<LayoutCase>
{
};

// The same contents are written in each layout, so one expected record serves them all. Only the
// two fields that the extra dive sets are compared with values of the case.
TEST_P(ExportLayouts, EachVersionGivesTheSameDive)
{
    Options o;
    o.notesAsMemo = GetParam().notesAsMemo;
    LegacyLogbookBuilder b(GetParam().version, o);
    fillDives(b);
    // The extra dive has the lowest key, 1, but is added last and expected as the third record, so
    // the dive file follows the order of the rows and not of the keys.
    if (std::string(GetParam().version) != "1.3")
        b.table("DIVES").addRow().set("DIVESYSID", 1).set("RGBMPCT", 50).set("HPTRANSMITTERENABLED", 1);
    ASSERT_EQ(run(b), 0);
    CsvFile dives = csv(0);
    // Version 1.3 has two dives and the others three, so the count is checked as a minimum, and
    // the extra dive where there is one.
    ASSERT_GE(dives.rows.size(), 2u);
    EXPECT_EQ(dives.rows[0], expectedDive("0", "0"));
    if (dives.rows.size() == 3) {
        EXPECT_EQ(dives.rows[2][72], GetParam().rgbm);
        EXPECT_EQ(dives.rows[2][73], GetParam().hpt);
    }
    // 300 characters give three pieces whether the notes lie in a field or in a memo, so the
    // export must bring both to the same length before cutting.
    EXPECT_EQ(csv(3).rows.size(), 3u) << "notes from the field or the memo alike";
    EXPECT_EQ(csv(1).rows.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Versions, ExportLayouts,
                         testing::Values(LayoutCase{"1.3", false, "", ""}, LayoutCase{"1.3", true, "", ""},
                                         LayoutCase{"1.4", false, "50", "1"},
                                         LayoutCase{"2.0", false, "50", "1"},
                                         LayoutCase{"2.1b", true, "50", "1"}));

// The version is compared as it stands: a blank before 1.4 is enough to refuse it, and so is an
// empty text. The files are made before the version is judged, which is why ten empty ones are
// left behind.
TEST_F(ExportLogTest, RefusesOtherVersionsAfterCreatingTheTenFilesEmpty)
{
    for (const char *version : {"1.2", "1.5", "3.0", " 1.4", ""}) {
        LegacyLogbookBuilder b(version);
        fillDives(b);
        EXPECT_EQ(run(b), -1000) << version;
        for (size_t f = 0; f < 10; ++f) {
            CsvFile file = csv(f);
            EXPECT_TRUE(file.exists && file.lines.empty()) << version << csvSuffixes[f];
        }
    }
}

TEST_F(ExportLogTest, NamesTheFilesAfterTheExportNameInItsOwnFolder)
{
    struct Case {
        std::string exportName;
        std::string base;
    };
    // The dot in the folder's name is the point of the last case. Cutting the whole path at its
    // first dot would write my.CSV beside the folder.
    fs::create_directories(dir / "my.logs");
    // The name is cut at the first dot after the last folder, so two.dots.csv gives two.CSV and
    // not two.dots.CSV. A name without a dot is used whole.
    const Case cases[] = {{"export.csv", "export"},
                          {"data.txt", "data"},
                          {"plain", "plain"},
                          {"two.dots.csv", "two"},
                          {"my.logs/dive", "my.logs/dive"}};
    LegacyLogbookBuilder b("1.4");
    fillDives(b);
    const std::string database = save(b);
    for (const Case &c : cases) {
        ASSERT_EQ(run(database, (dir / c.exportName).string()), 0) << c.exportName;
        for (size_t f = 0; f < 10; ++f)
            EXPECT_TRUE(fs::exists(dir / (c.base + csvSuffixes[f]))) << c.exportName << " " << csvSuffixes[f];
    }
    EXPECT_FALSE(fs::exists(dir / "my.CSV")) << "a dot in a folder name does not cut the name";
}

TEST_F(ExportLogTest, TakesBlockFieldsWithoutBlanksAndUpToANul)
{
    LegacyLogbookBuilder b("2.0");
    fillDives(b);
    const std::string database = save(b);
    ExportLogBlock block;
    // The length of 15 is needed: built from the literal alone, the string would end at its
    // leading NUL and nothing would follow the name. With it the field holds the name, a NUL and
    // then text that must be ignored.
    fillField(block.IMPORTFILENAME, database + std::string("\0trailing bytes", 15));
    fillField(block.EXPORTFILENAME, exportName());
    EXPECT_EQ(ExportLog(&block), 0);
    EXPECT_EQ(csv(0).rows.size(), 2u);

    // A field filled to its last byte has no NUL and no blank: it is read to its end and no further.
    std::memset(block.IMPORTFILENAME, 'a', sizeof block.IMPORTFILENAME);
    // The name is the full field of letters, for which no database exists, so the result is that
    // of a missing file.
    EXPECT_EQ(ExportLog(&block), -20);
}

TEST_F(ExportLogTest, ResultCodesOfTheEarlyStages)
{
    LegacyLogbookBuilder b("2.0");
    const std::string database = save(b);
    // The longest suffix does not matter here: 253 and the four characters of .CSV make 257, one
    // too many.
    EXPECT_EQ(run(database, std::string(253, 'n')), -10) << "253 characters and .CSV exceed 256";
    EXPECT_EQ(run(database, (dir / std::string(40, 'n')).string()), 0);
    EXPECT_EQ(run((dir / "missing.kvr").string(), exportName()), -20);
    EXPECT_EQ(run("", exportName()), -20);
    EXPECT_EQ(ExportLog(nullptr), -20);

    std::ofstream(dir / "notes.txt") << "not a database";
    // From here on a result is the negative sum of a stage in thousands and an error number: -2036
    // is error 36 in stage 2000. The stream above is a temporary that closes at the end of its
    // statement, so the text is on disk before the run.
    EXPECT_EQ(run((dir / "notes.txt").string(), exportName()), -(36 + 2000));

    tpstest::TopSpeedWriter noVersion;
    // This database is well formed but has no VKVERSION table. Error 2 is the one a missing
    // GEARBAG gives as well, there in stage 5000.
    noVersion.addTable("DIVES", "DIV").field("DIVESYSID", legacy::TpsType::Long);
    noVersion.save((dir / "noversion.kvr").string());
    EXPECT_EQ(run((dir / "noversion.kvr").string(), exportName()), -(2 + 2000));

    tpstest::TopSpeedWriter emptyVersion;
    // The table is there but has no row, so opening succeeds and the failure moves from stage 2000
    // to the reading in stage 3000.
    emptyVersion.addTable("VKVERSION", "VER").text("VJBVERSIONSTR", 20);
    emptyVersion.save((dir / "emptyversion.kvr").string());
    EXPECT_EQ(run((dir / "emptyversion.kvr").string(), exportName()), -(33 + 3000));
}

TEST_F(ExportLogTest, AFileThatCannotBeCreatedStopsThereAndKeepsTheEarlierOnes)
{
    LegacyLogbookBuilder b("2.0");
    fillDives(b);
    const std::string database = save(b);
    // Each pass blocks one of the ten names, and the code tells which: 101 for .CSV up to 110 for
    // $KIT2.CSV.
    for (size_t blocked = 0; blocked < 10; ++blocked) {
        // The folder is emptied first, so the files found below were made in this pass and not
        // left by the one before.
        fs::remove_all(dir / "out");
        // A folder with the name of the file stands in its way. This works whatever rights the
        // test runs with, which taking away write permission would not.
        fs::create_directories(dir / "out" / ("export" + std::string(csvSuffixes[blocked])));
        EXPECT_EQ(run(database, (dir / "out" / "export.csv").string()), -(101 + int32_t(blocked)));
        for (size_t f = 0; f < blocked; ++f)
            EXPECT_TRUE(fs::is_regular_file(dir / "out" / ("export" + std::string(csvSuffixes[f]))));
    }
}

TEST_F(ExportLogTest, SourceTablesThatCannotBeOpenedGiveTheirStageCode)
{
    struct Case {
        const char *name;
        Options options;
        int32_t result;
    };
    Options noGearBag;
    noGearBag.gearBag = false;
    Options noKits;
    noKits.kits = false;
    noKits.kitContents = false;
    Options noGas;
    noGas.gasChanges = false;
    // A missing GEARBAG stops the export, while missing kit or gas change tables are accepted as
    // they are and give 0.
    for (const Case &c : {Case{"no GEARBAG", noGearBag, -(2 + 5000)}, Case{"no kit tables", noKits, 0},
                          Case{"no GASCHANGE", noGas, 0}}) {
        LegacyLogbookBuilder b("1.4", c.options);
        // The gas change row is left out when its table is, since there would be nothing to add it
        // to.
        fillDives(b, c.options.gasChanges);
        EXPECT_EQ(run(b), c.result) << c.name;
    }

    // A dive table whose key field is a text cannot be read as a dive table.
    tpstest::TopSpeedWriter w;
    // A valid version row is needed, or the export would stop at -1000 before it looks at the dive
    // table.
    w.addTable("VKVERSION", "VER").text("VJBVERSIONSTR", 20).addRow().setText("VJBVERSIONSTR", "2.0");
    w.addTable("DIVES", "DIV").text("DIVESYSID", 10).addRow().setText("DIVESYSID", "seven");
    w.save((dir / "wrong.kvr").string());
    EXPECT_EQ(run((dir / "wrong.kvr").string(), exportName()), -(47 + 3000));
    EXPECT_TRUE(csv(0).exists && csv(0).lines.empty());
}

TEST_F(ExportLogTest, WithoutKitTablesTheKitFilesStayEmpty)
{
    Options o;
    o.kits = false;
    o.kitContents = false;
    LegacyLogbookBuilder b("1.4", o);
    fillDives(b);
    // With a gear item present, the empty kit files below can come only from the missing kit
    // tables.
    b.table("GEARBAG").addRow().set("GEARBAGSYSID", 20).setText("DESCRIPTION", "Regulator");
    ASSERT_EQ(run(b), 0);
    EXPECT_TRUE(csv(8).exists && csv(8).lines.empty());
    EXPECT_TRUE(csv(9).exists && csv(9).lines.empty());
}

TEST_F(ExportLogTest, WithoutGasChangesAGasChangeSampleKeepsThePreviousValue)
{
    Options o;
    o.gasChanges = false;
    LegacyLogbookBuilder b("2.0", o);
    fillDives(b, false);
    ASSERT_EQ(run(b), 0);
    CsvFile profiles = csv(1);
    ASSERT_EQ(profiles.rows.size(), 4u);
    // Going through the samples in order, the value starts at 0 and a sample without the bit sets
    // it to 0. Sample 2 and the sample of dive 8 each follow such a state and keep it. With the
    // table present but no entry found, the result would be 1, as in the full export above.
    for (const Row &row : profiles.rows)
        EXPECT_EQ(row[45], "0") << "each gas change follows a sample without one";
    // The second sample has 0x040 besides the gas change bit, and field 7 is its flag.
    EXPECT_EQ(profiles.rows[1][7], "1") << "the other alarm flags are exported as ever";
}

TEST_F(ExportLogTest, EachAlarmBitSetsItsOwnFlag)
{
    // ALARMS bit -> field of the profile record.
    const std::pair<int64_t, size_t> bits[] = {{0x001, 4},  {0x002, 3},  {0x004, 6},  {0x008, 5},
                                               {0x010, 8},  {0x020, 10}, {0x040, 7},  {0x080, 9},
                                               {0x100, 11}, {0x200, 12}, {0x400, 13}, {0x800, 14}};
    LegacyLogbookBuilder b("2.0");
    b.dive(1);
    int segment = 0;
    // Each bit gets a sample of its own, with keys and segments rising together, so record i of
    // the file belongs to entry i of the table.
    for (auto [bit, field] : bits)
        fillSample(b.profile(100 + segment, 1, segment), bit), ++segment;
    ASSERT_EQ(run(b), 0);
    CsvFile profiles = csv(1);
    ASSERT_EQ(profiles.rows.size(), std::size(bits));
    // All twelve flag fields are looked at for each bit, so a bit that sets a second flag fails as
    // surely as one that sets the wrong one.
    for (size_t i = 0; i < std::size(bits); ++i)
        for (size_t field = 3; field <= 14; ++field)
            EXPECT_EQ(profiles.rows[i][field], field == bits[i].second ? "1" : "0")
                << "bit " << bits[i].first << " field " << field;
}

TEST_F(ExportLogTest, TextsAreConvertedFromTheConfiguredCodePage)
{
    LegacyLogbookBuilder b("2.0");
    // Both bytes mean different letters in the two code pages: 0xE9 is é in Windows-1252 and Ú in
    // CP850, and 0x82 is a low quote in the first and é in the second.
    b.dive(1).setText("SITE", "Caf\xE9 \x82");
    const std::string database = save(b);
    ASSERT_EQ(run(database, exportName()), 0);
    EXPECT_EQ(csv(0).rows[0][19], "Café ‚");

    ::setenv("QZEXPORT_CODEPAGE", "CP850", 1);
    // The result is kept and checked after the variable is removed. A failing assertion in between
    // would leave the test early and the code page set for the tests that follow.
    int32_t result = run(database, exportName());
    ::unsetenv("QZEXPORT_CODEPAGE");
    ASSERT_EQ(result, 0);
    EXPECT_EQ(csv(0).rows[0][19], "CafÚ é");
}

TEST_F(ExportLogTest, ADatabaseDamagedPartWayGivesAnErrorAndLeavesNoFiles)
{
    // A memo segment is missing: the dives before it were already written.
    Options o;
    o.notesAsMemo = true;
    o.writer.omitMemoSegment = 1;
    LegacyLogbookBuilder memo("2.0", o);
    fillDives(memo);
    auto &last = memo.dive(30);
    memo.setNotes(last, std::string(600, 'n'));
    // Here records had been written when the error came, so the ten files are taken away. Errors
    // found before the first record leave them behind empty, as the tests above expect.
    EXPECT_EQ(run(memo), -(57 + 3000));
    EXPECT_FALSE(anyCsvLeft());

    // A packed decimal with a digit that is not one.
    LegacyLogbookBuilder decimal("2.0");
    fillDives(decimal);
    const legacy::TpsField *depth = nullptr;
    // The place of the depth in the record is looked up in the table's own definition, where names
    // carry the table's prefix, so the test does not depend on a fixed offset.
    for (const auto &f : decimal.table("PROFILE").fields())
        if (f.name == "PRO:DEPTHFEET")
            depth = &f;
    ASSERT_TRUE(depth);
    auto &damaged = decimal.profile(301, 8, 2);
    fillSample(damaged, 0);
    // The raw bytes must come after fillSample, which sets a good depth in the same place. A
    // packed decimal keeps one digit in each half byte, and the halves of 0xAB are A and B.
    damaged.setRaw(depth->offset, {0x00, 0xAB});
    EXPECT_EQ(run(decimal), -(46 + 3000));
    EXPECT_FALSE(anyCsvLeft());
}

TEST_F(ExportLogTest, ADamagedFileFailsBeforeAnythingIsWritten)
{
    LegacyLogbookBuilder b("2.0");
    fillDives(b);
    fillLookups(b);
    const std::string database = save(b);
    // Cutting off the last 300 bytes leaves a file that is shorter than it claims. The error comes
    // in stage 2000, before records are written, so the ten files remain, empty.
    fs::resize_file(database, fs::file_size(database) - 300);
    EXPECT_EQ(run(database, exportName()), -(46 + 2000));
    for (size_t f = 0; f < 10; ++f)
        EXPECT_TRUE(csv(f).exists && csv(f).lines.empty()) << csvSuffixes[f];
}

TEST_F(ExportLogTest, AFileThatCannotBeWrittenGivesItsCodeAndLeavesNoFiles)
{
    LegacyLogbookBuilder b("2.0");
    fillDives(b);
    // Each sample makes a record of 46 fields and so at least 45 commas: 3000 of them need more
    // than 135000 bytes, about twice the limit set below. The dive file, with two records, stays
    // well under it.
    for (int i = 0; i < 3000; ++i)
        fillSample(b.profile(1000 + i, 8, 10 + i), 0);
    // The database is saved before the limit is set, because the limit holds for the whole process
    // and would stop this file too.
    const std::string database = save(b);

    // Files may grow to 64 KiB only; the profile file needs more.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a file passes the limit. Ignored, it lets the
    // write fail with an error that the export can report.
    auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. A hard limit, once lowered, could not be raised again
    // without special rights, and the tests after this one would keep it.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored so that the limit and the signal are put back before any check can
    // print or leave the test.
    int32_t result = run(database, exportName());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);
    // The profile file is the second of the ten, and a failed write gives the same number, 102, as
    // a file of that place that cannot be created.
    EXPECT_EQ(result, -102);
    EXPECT_FALSE(anyCsvLeft());
}

TEST_F(ExportLogTest, TheSharedLibraryExportsBothFunctionsByName)
{
    // RTLD_NOW resolves all functions at once, so a library with an undefined one fails here and
    // not at a later call. RTLD_LOCAL keeps its names from serving other libraries.
    void *library = ::dlopen(QZEXPORT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    // The compiler cannot check these casts against the library, so both signatures must be kept
    // equal to the declarations in the header by hand.
    auto exportLog = reinterpret_cast<int32_t (*)(const ExportLogBlock *)>(::dlsym(library, "ExportLog"));
    auto getVersion =
        reinterpret_cast<int32_t (*)(const GetKVRVersionBlock *)>(::dlsym(library, "GetKVRVersion"));
    ASSERT_TRUE(exportLog && getVersion);
    // This is the mangled name of legacy::Decimal::parse, an inner function that must not be found
    // from outside.
    EXPECT_EQ(::dlsym(library, "_ZN6legacy7Decimal5parseESt17basic_string_viewIcSt11char_traitsIcEE"),
              nullptr)
        << "the run time stays inside the library";

    LegacyLogbookBuilder b("1.4");
    fillDives(b);
    ExportLogBlock block;
    fillField(block.IMPORTFILENAME, save(b));
    fillField(block.EXPORTFILENAME, exportName());
    // The call goes through the pointer from dlsym and so runs the code in the library, not the
    // ExportLog that the other tests call directly.
    EXPECT_EQ(exportLog(&block), 0);
    EXPECT_EQ(csv(0).rows.size(), 2u);
    GetKVRVersionBlock version;
    // logbook.kvr is the default name in save, so this is the database written a few lines above.
    fillField(version.IMPORTFILENAME, (dir / "logbook.kvr").string());
    fillField(version.VERSION, "");
    // Version 1.4 is returned as the number 14.
    EXPECT_EQ(getVersion(&version), 14);
    ::dlclose(library);
}

} // namespace
