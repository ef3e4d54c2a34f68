// The DL7 dive log of a translation, split at its line ends and field separators.
#include "TranslateTestSupport.h"
#include "TranslationWriters.h"

#include <gtest/gtest.h>

using namespace translate_test;

namespace
{

using Segments = std::vector<std::vector<std::string>>;

// Lines end in a bare CR, so any LF is an error. Empty fields are kept, including the one after a
// trailing separator, because the tests address fields by position.
Segments readDl7(const std::filesystem::path &path)
{
    const std::string text = readFile(path);
    EXPECT_TRUE(text.ends_with("\r"));
    EXPECT_EQ(text.find('\n'), std::string::npos);
    Segments segments;
    for (const std::string &line : splitAt(text, "\r")) {
        segments.push_back(fieldsOf(line, '|'));
    }
    return segments;
}

// A fixed export time and a zone bias of 300 minutes keep the output independent of the clock and
// zone of the machine running the test.
kvr::Dl7Moment moment()
{
    return {dateSerial(2004, 12, 24), timeSerial(14, 5), 300};
}

} // namespace

TEST(Dl7Writer, WritesTheHeaderAndEachDiveInItsSegments)
{
    TempFolder folder;
    // The header segment carries only the last six digits of this serial, 345678, while the next
    // segment has it in full.
    QueueBuilder b(11, "0712345678");
    KVRDiveRecord &d = b.dive(7, dateSerial(2001, 3, 5), timeSerial(23, 30), 20);
    d.STARTOFDIVE.O2PERCENT = 32;
    d.MAXDEPTHFEET = 60;
    d.ENDOFDIVE.WATERTEMPATMAXDEPTHF = 64;
    // 45 minutes from 23:30 end at 00:15, which forces the end time onto the following day.
    d.ENDOFDIVE.DIVETIMESEC = 45 * 60;
    // Event 129 sets the flag in field 5 and event 127 the one in field 6. The sample times add up
    // the interval: 20, 40 and 60 seconds become 0.33, 0.67 and 1.00.
    b.sample(20, {{129, 0}});
    b.sample(60, {{127, 0}, {129, 0}});
    b.sample(30);

    ASSERT_EQ(kvr::writeDl7(b.q, folder / "dive.zxu", moment()), 0);
    const Segments s = readDl7(folder / "dive.zxu");
    // Four segments lead up to and include the dive header; then come the opening mark, three
    // samples, the closing mark and the dive's end.
    ASSERT_EQ(s.size(), 10u);
    EXPECT_EQ(s[0], (std::vector<std::string>{"FSH", "^~<>{}", "VRVa03^345678^A", "ZXU",
                                              "20041224140500-0500", ""}));
    EXPECT_EQ(s[1], (std::vector<std::string>{"ZRH", "^~<>{}", "VRV106", "0712345678", "FSWG", "FSWG", "F",
                                              "PSIA", "", ""}));
    EXPECT_EQ(s[2], (std::vector<std::string>{
                        "ZAR", "Note: Time Zone Bias is that reported by Windows for this PC", ""}));
    EXPECT_EQ(s[3],
              (std::vector<std::string>{"ZDH", "1", "7", "U", "Q20S", "20010305233000-0500", "", "", ""}));
    EXPECT_EQ(s[4], (std::vector<std::string>{"ZDP{"}));
    // Times in minutes; the gas on the first sample only; safety stop and ceiling flags.
    EXPECT_EQ(s[5], (std::vector<std::string>{"", "0.33", "20", "2.32", "", "T", "", ""}));
    EXPECT_EQ(s[6], (std::vector<std::string>{"", "0.67", "60", "", "", "T", "T", ""}));
    EXPECT_EQ(s[7], (std::vector<std::string>{"", "1.00", "30", "", "", "", "", ""}));
    EXPECT_EQ(s[8], (std::vector<std::string>{"ZDP}"}));
    // The end crosses midnight into the next day.
    EXPECT_EQ(s[9], (std::vector<std::string>{"ZDT", "1", "7", "60", "20010306001500-0500", "64", "", ""}));
}

TEST(Dl7Writer, GasAndNotesFollowTheDeviceModel)
{
    struct Case {
        uint16_t model;
        uint8_t o2;
        const char *gas;
        const char *code;
    };
    // The gas is 2 plus the oxygen fraction where nitrox applies and 1.21 for air. Model 252 turns
    // an oxygen value of 255 into 2.99 and 21 into air; models 20, 254 and 5 give air even with 32
    // set. An unlisted model, 99, gets an empty code.
    for (const Case c :
         {Case{252, 255, "2.99", "VRV104"}, Case{252, 21, "1.21", "VRV104"}, Case{10, 0, "1.21", "VRV105"},
          Case{3, 36, "2.36", "VRV108"}, Case{20, 32, "1.21", "VRV103"}, Case{254, 32, "1.21", "VRV100"},
          Case{5, 32, "1.21", "VRV110"}, Case{99, 0, "1.21", ""}}) {
        TempFolder folder;
        QueueBuilder b(c.model);
        b.dive(1, dateSerial(2001, 3, 5), timeSerial(10, 0), 30).STARTOFDIVE.O2PERCENT = c.o2;
        b.sample(10);
        ASSERT_EQ(kvr::writeDl7(b.q, folder / "d.zxu", moment()), 0);
        const Segments s = readDl7(folder / "d.zxu");
        EXPECT_EQ(s[1][2], c.code) << c.model;
        EXPECT_EQ(s[5][3], c.gas) << c.model;
        // The note explains the 99 that model 252 can produce, so it must be missing for the other
        // models.
        const bool note = s[2][1].find("VERRIN Nitrox O2% of 99=User didn't set value") != std::string::npos;
        EXPECT_EQ(note, c.model == 252) << c.model;
    }
}

TEST(Dl7Writer, AnAdjustedShortDiveTakesItsDiveTimeForTheSample)
{
    TempFolder folder;
    QueueBuilder b(254);
    KVRDiveRecord &d = b.dive(1, 0, 0, 180);
    // Without the adjustment the single sample would stand at its interval of 180 seconds, 3.00
    // minutes; with this byte set the dive time of 120 seconds is used instead.
    d.ENDOFDIVE.VRNDIVETIMEADJBYTE = 0x12;
    d.ENDOFDIVE.DIVETIMESEC = 120;
    b.sample(6);
    ASSERT_EQ(kvr::writeDl7(b.q, folder / "d.zxu", moment()), 0);
    const Segments s = readDl7(folder / "d.zxu");
    EXPECT_EQ(s[5][1], "2.00");
    // A time of 0 is midnight.
    EXPECT_EQ(s[3][5], "18001228000000-0500");
}

TEST(Dl7Writer, ZoneTextIsTheBiasInHoursTimesAHundred)
{
    // The last two digits are hundredths of an hour, not minutes: 330 minutes are 5.5 hours and
    // give 0550. The sign is the reverse of the bias, and a bias of 0 is written with a minus.
    const std::vector<std::pair<int, std::string>> cases{{300, "-0500"}, {0, "-0000"},    {330, "-0550"},
                                                         {-60, "+0100"}, {-570, "+0950"}, {240, "-0400"}};
    for (const auto &[bias, text] : cases)
        EXPECT_EQ(kvr::dl7Zone(bias), text) << bias;
}

TEST(Dl7Writer, TheSystemZoneGivesTheBias)
{
    const char *saved = getenv("TZ");
    // Copied before the first setenv, which may invalidate the pointer returned by getenv.
    const std::string before = saved ? saved : "";
    // POSIX zone strings count hours west of Greenwich as positive, so EST5 is a bias of 300 and
    // IST-5:30 one of -330. Each change needs tzset() to take effect.
    setenv("TZ", "EST5", 1);
    tzset();
    EXPECT_EQ(kvr::systemZoneBiasMinutes(), 300);
    setenv("TZ", "IST-5:30", 1);
    tzset();
    EXPECT_EQ(kvr::systemZoneBiasMinutes(), -330);
    // A variable that was not set is removed again, not set to an empty text. The checks above are
    // EXPECT rather than ASSERT, so this runs even when they fail.
    if (saved)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
