// The comma-separated dump as the logbook's import reads it back.
#include "TranslateTestSupport.h"
#include "TranslationWriters.h"

#include <gtest/gtest.h>

using namespace translate_test;

namespace
{

// The dump read as a comma-separated file: lines ended by CR LF, fields at commas, no quoting.
std::vector<std::vector<std::string>> readDump(const std::filesystem::path &path)
{
    const std::string text = readFile(path);
    // An empty file passes here, but a last line without its CR LF does not.
    EXPECT_TRUE(text.empty() || text.ends_with("\r\n"));
    std::vector<std::vector<std::string>> rows;
    for (const std::string &line : splitAt(text, "\r\n")) {
        // After the split no CR or LF may be left, so a lone one inside a line is an error; quotes
        // are refused because the import has no quoting and would take them as text.
        EXPECT_EQ(line.find_first_of("\r\n\""), std::string::npos) << line;
        rows.push_back(fieldsOf(line, ','));
    }
    return rows;
}

using Row = std::vector<std::string>;

} // namespace

TEST(AsciiDump, WritesTheDeviceThenEachDiveWithItsSamplesAndTheirEvents)
{
    TempFolder folder;
    QueueBuilder b(20, "12031234", "Ann, Diver   ");
    KVRDiveRecord &d = b.dive(3, dateSerial(2001, 3, 5), timeSerial(14, 7), 20);
    d.STARTOFDIVE.SURFTIMEMIN = 45;
    d.STARTOFDIVE.SURFTIMEHRS = 1;
    d.STARTOFDIVE.ALTITUDEMODE = 2;
    d.STARTOFDIVE.PERSONALSET = 1;
    d.STARTOFDIVE.DEVICEMODE = 1;
    d.STARTOFDIVE.CYLINDERPRESSUREPSI = 2900;
    d.STARTOFDIVE.O2PERCENT = 32;
    d.STARTOFDIVE.RGBMDATA = 9;
    d.STARTOFDIVE.TEMPF = -4;
    d.STARTOFDIVE.RGBMADJPCT = 80;
    d.STARTOFDIVE.HPTRANSMITTERENABLED = 1;
    d.MEANDEPTHFEET = 7.0f;
    d.MAXDEPTHFEET = 12;
    d.ENDOFDIVE.WATERTEMPATMAXDEPTHF = 50;
    d.ENDOFDIVE.WATERTEMPATENDF = 52;
    d.ENDOFDIVE.CYLINDERPRESSUREPSI = 1160;
    d.ENDOFDIVE.MAXOLF = 40;
    d.ENDOFDIVE.CNSCRITICAL = 1;
    d.ENDOFDIVE.DIVETIMESEC = 60;
    // Samples and their events attach to the dive added last, so they have to be queued before the
    // next call of dive().
    b.sample(5, {{135, 32}, {125, 9}});
    b.sample(12);
    b.sample(4, {{129, 0}});
    KVRDiveRecord &second = b.dive(4, dateSerial(2001, 3, 6), timeSerial(9, 30), 20);
    second.MEANDEPTHFEET = 42.5f;
    b.dive(5, dateSerial(2001, 3, 6), timeSerial(11, 0), 20); // without samples

    ASSERT_EQ(kvr::writeAsciiDump(b.q, folder / "varvikdevice.txt"), 0);
    const auto rows = readDump(folder / "varvikdevice.txt");
    // One device line, three dives, three samples and three events.
    ASSERT_EQ(rows.size(), 10u);
    // The personal text keeps its comma and loses its trailing blanks; the reader rejoins the pieces.
    EXPECT_EQ(rows[0], (Row{"10", "20", "3", "12031234", "Ann", " Diver"}));
    // Fields 12, 13 and 16 are the date, the time and the mean depth with two decimals; the checks
    // of the later dives use the same positions.
    EXPECT_EQ(rows[1],
              (Row{"20",   "45", "1", "3",    "20", "2",  "1",  "1",    "2900", "32", "9", "-4", "20010305",
                   "1407", "80", "1", "7.00", "12", "50", "52", "1160", "40",   "1",  "0", "60"}));
    EXPECT_EQ(rows[1].size(), 25u); // the record type and 24 fields
    // Samples are numbered from 1 within the dive and followed by their depth; the events of a
    // sample come directly after its line.
    EXPECT_EQ(rows[2], (Row{"30", "1", "5"}));
    EXPECT_EQ(rows[3], (Row{"40", "135", "32"}));
    EXPECT_EQ(rows[4], (Row{"40", "125", "0"})); // only a gas change carries its value
    EXPECT_EQ(rows[5], (Row{"30", "2", "12"}));
    EXPECT_EQ(rows[6], (Row{"30", "3", "4"}));
    EXPECT_EQ(rows[7], (Row{"40", "129", "0"}));
    EXPECT_EQ(rows[8][0], "20");
    // Hours keep their leading zero, so 9:30 is written with four digits.
    EXPECT_EQ(rows[8][13], "0930");
    EXPECT_EQ(rows[8][16], "42.50");
    // The dive without samples has its record 20 and nothing after it.
    EXPECT_EQ(rows[9][0], "20");
    EXPECT_EQ(rows[9][3], "5");
}

TEST(AsciiDump, ATranslationWithoutDivesIsTheDeviceLineAlone)
{
    TempFolder folder;
    QueueBuilder b(254, "0ABC01", "");
    ASSERT_EQ(kvr::writeAsciiDump(b.q, folder / "dump.txt"), 0);
    // An empty personal text still has its field, which leaves the comma at the end of the line.
    EXPECT_EQ(readFile(folder / "dump.txt"), "10,254,3,0ABC01,\r\n");
}

TEST(AsciiDump, AnInstrumentWithoutCalendarGetsTheRunTimesFirstDays)
{
    TempFolder folder;
    QueueBuilder b(254);
    // Date and time serials of 0 stand for an instrument that keeps no calendar; they are written
    // as a real date and midnight, not left blank.
    b.dive(1, 0, 0, 180);
    ASSERT_EQ(kvr::writeAsciiDump(b.q, folder / "dump.txt"), 0);
    const auto rows = readDump(folder / "dump.txt");
    EXPECT_EQ(rows[1][12], "18001228");
    EXPECT_EQ(rows[1][13], "0000");
}

TEST(AsciiDump, NothingToWriteWithoutADeviceAndAnUnwritableFileIsReported)
{
    TempFolder folder;
    kvr::TranslateQueues empty;
    // With no device queued the call succeeds and does not even create the file.
    EXPECT_EQ(kvr::writeAsciiDump(empty, folder / "none.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "none.txt"));

    QueueBuilder b(20);
    // A device is needed here, since empty queues return 0 without reaching the file. File errors
    // are reported as 1000 plus the error's code.
    EXPECT_EQ(kvr::writeAsciiDump(b.q, folder / "missing" / "dump.txt"),
              1000 + legacy::code(legacy::FileError::NotFound));
}
