// The DL7 and CSV writer: DAN's segments compared piece by piece, the per-log formats, the CSV read back
// by a reader of its own, the number and time forms, and failures that are reported, not hidden.
#include "ExchangeTestSupport.h"

#include "datastore/CountryLists.h"
#include "exchange/ExchangeClock.h"
#include "platform/RegionalSettings.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace
{

// The FSH segment carries this text without its points, as 142 in VRVa03^142^C, so a new value
// here also means a change in HeaderSegments.
const QString Version = QStringLiteral("1.4.2");

// 15 March 2007, 10:20:30 UTC.
std::time_t ExportInstant()
{
    // In UTC this instant comes out as 20070315102030+0000, the time field that HeaderSegments
    // expects in FSH.
    return UtcInstant(2007, 3, 15, 10, 20, 30);
}

// Gives the five segments that stand before the first dive. The ZRH line names device VRV102, the
// code of the nitrox dive's model, so the list fits files whose first loaded log is that dive. A
// file that starts with the air dive has another ZRH.
QStringList HeaderSegments(const QString &fileType, int userId)
{
    return {
        QStringLiteral("FSH|^~<>{}|VRVa03^142^C|%1|20070315102030+0000|").arg(fileType),
        QStringLiteral("ZRH|^~<>{}|VRV102|A 1|MSWG|ThM|C|bar|L|"),
        QStringLiteral("ZPD|DAN42|%1|LIC7^|M99|Smith Jones x^Ann^^^^|||19700102|^^|1|70^2|180^2||||||||")
            .arg(userId),
        QStringLiteral("ZPA|1 Reef Road^^Miami^FL^33101^US|^^555 1234^^|^^^^|ann@example.org|||"),
        QStringLiteral("ZAR{}"),
    };
}

// The caller gives the sequence number because it is counted per export, not stored with the log.
// It appears in ZDH and ZDT and, with trailers, in ZDD and ZSR as well.
QStringList NitroxDiveSegments(int sequence, bool withTrailers)
{
    // Profile times are minutes with at most two decimals: samples at 20, 40 and 60 seconds become
    // 0.33, 0.67 and 1.0. The two letters at the end of a profile line are the ascent flag and the
    // violation flag, in that order.
    QStringList s{
        QStringLiteral("ZDH|%1|7|I|Q20S|200703150905|23|2400||||").arg(sequence),
        QStringLiteral("ZDP{"),
        QStringLiteral("|0.33|5.0|2.32||F|F|"),
        QStringLiteral("|0.67|10.25|2.32||T|F|"),
        QStringLiteral("|1.0|12.0|2.32||F|T|"),
        QStringLiteral("ZDP}"),
        QStringLiteral("ZDT|%1|7|18.46|200703150945|12|").arg(sequence),
    };
    // The ZXL test asks for ZDD and ZSR and the ZXU test does not, so this switch is the
    // difference between the two formats as far as a dive block goes.
    if (withTrailers)
        s << QStringLiteral("ZDD|%1|7|9||8|9|1|9|5|6|6|2|4|2|||||").arg(sequence)
          << QStringLiteral("ZSR|%1|7|||||||1|1||10||||").arg(sequence);
    return s;
}

// The counterpart for the second stored dive, with a single sample at 30 seconds (0.5 minutes).
// Its gas field is a bare 1, for air without a stored percentage, where the nitrox dive has 2.32.
QStringList AirDiveSegments(int sequence, bool withTrailers)
{
    QStringList s{
        QStringLiteral("ZDH|%1|8|I|Q30S|200703161000||2265||||").arg(sequence),
        QStringLiteral("ZDP{"),
        QStringLiteral("|0.5|12.0|1||F|F|"),
        QStringLiteral("ZDP}"),
        QStringLiteral("ZDT|%1|8|12.0|200703161030|21|").arg(sequence),
    };
    if (withTrailers)
        s << QStringLiteral("ZDD|%1|8|9||8|9|1|9|5|6|6|1|4|1|||||").arg(sequence)
          << QStringLiteral("ZSR|%1|8|||||||1|1||10||||").arg(sequence);
    return s;
}

} // namespace

// Fixes the time zone and the clock for the length of a test, since both go into the FSH segment.
// Without them the expected segments would change with the machine and the moment of the run.
class TExportTest : public ExchangeTest
{
protected:
    // The members are set up in the order of their declaration, zone before clock, and the user
    // row is filled after both. A test can call FillUser again to put another name in its place.
    TExportTest() : m_zone("UTC"), m_clock([] { return ExportInstant(); }) { FillUser(); }

    ScopedTimeZone m_zone;
    exchange::ScopedClock m_clock;
};

TEST_F(TExportTest, ZxlHoldsTheHeaderOnceAndGaplessDiveBlocksWhenALogFailsToLoad)
{
    // The two stored ids surround 999999, which no log has, so the gap falls in the middle of the
    // run, where a wrong sequence number would show.
    const int first = StoreNitroxDive();
    const int third = StoreAirDive();
    const QString path = Path(QStringLiteral("all.ZXL"));
    ProgressRecorder progress;
    TExport exporter;
    // Paths go with ids by position, so a format that gathers the logs in one file still gets one
    // path per id, here the same path three times.
    const QStringList failed = exporter.ExportLogs({first, 999999, third}, TExport::FormatZXL, m_data.get(),
                                                   {path, path, path}, Version);
    // The returned list holds files that could not be written. A log that does not load is passed
    // over and does not appear in it.
    EXPECT_TRUE(failed.isEmpty());

    QStringList expected = HeaderSegments(QStringLiteral("ZXL"), m_userId);
    // The air dive is third in the request but second among the loaded logs, so its segments carry
    // the number 2.
    expected << NitroxDiveSegments(1, true) << AirDiveSegments(2, true);
    EXPECT_EQ(Dl7Segments(ReadFile(path)), expected);

    ASSERT_EQ(progress.m_events.size(), 2u) << "no notification for the log that did not load";
    EXPECT_EQ(progress.m_events[0].position, 1);
    // The count is the number of ids asked for, three, while the position counts loaded logs. The
    // last event of this run is therefore 2 of 3, not 3 of 3.
    EXPECT_EQ(progress.m_events[0].count, 3);
    EXPECT_EQ(progress.m_events[0].name, QStringLiteral("Blue Hole: 2nd dive"));
    EXPECT_EQ(progress.m_events[1].position, 2);
    EXPECT_EQ(progress.m_events[1].count, 3);
    EXPECT_EQ(progress.m_events[1].name, QStringLiteral("Dive 1"));
}

// The diver's address as the user row holds it: country and state positions, or none.
struct UserPlaceCase {
    const char *name;
    QVariant country; // I_CUSTOM9: a position, -1 for none, null for an unset column
    QVariant state;   // I_CUSTOM8 likewise
    const char *place; // the ZPA fields state ^ zip ^ country
};

void PrintTo(const UserPlaceCase &c, std::ostream *os)
{
    *os << c.name;
}

TEST_F(TExportTest, UserSegmentWritesZeroForNoCountryAndAStateOnlyInTheUnitedStates)
{
    // The positions are looked up by code instead of being typed in, so the cases still hold when
    // entries are added to the tables or reordered.
    const TCountry countries;
    const TState states;
    const auto country = [&](const char *code) { return QVariant(countries.CodeToIndex(QLatin1String(code))); };
    const auto state = [&](const char *code) {
        return QVariant(static_cast<int>(states.Codes().indexOf(QLatin1String(code))));
    };
    // A default QVariant is bound as SQL NULL, which makes the unset column a different input from
    // a stored -1. Both must give the same empty state.
    const QVariant none(-1), unset;
    // The country decides whether a state is written. Alaska stored beside Norway is dropped,
    // giving ^33101^NO, and a missing country gives 0 in the last place while the state stays
    // empty.
    const UserPlaceCase cases[] = {
        {"US diver with a state", country("US"), state("FL"), "FL^33101^US"},
        {"US diver without a state", country("US"), none, "^33101^US"},
        {"Norwegian diver, state column unset", country("NO"), unset, "^33101^NO"},
        {"Norwegian diver, state -1", country("NO"), none, "^33101^NO"},
        {"Norwegian diver with a stray state", country("NO"), state("AK"), "^33101^NO"},
        {"no country", none, none, "^33101^0"},
        {"no country, state column unset", none, unset, "^33101^0"},
    };
    for (const UserPlaceCase &c : cases) {
        // Each case goes through the database and the data module instead of a record filled by
        // hand, so the reading of NULL and -1 is tested along with the writing.
        Exec(QStringLiteral("UPDATE ITEMS SET I_CUSTOM9 = ?, I_CUSTOM8 = ? WHERE ITEMID = ?"),
             {c.country, c.state, m_userId});
        UserHeaderInfos user;
        m_data->GetUserHeaderInformation(user);
        TExport exporter;
        exporter.WriteZPA(user);
        // The expected text ends in a carriage return because that is what closes a DL7 segment.
        // There is no line feed.
        EXPECT_EQ(exporter.Text(), QStringLiteral("ZPA|1 Reef Road^^Miami^") + QLatin1String(c.place) +
                                       QStringLiteral("|^^555 1234^^|^^^^|ann@example.org|||\r"))
            << c.name;
    }
    // A record that the data module could not fill gives empty fields, not "0".
    TExport exporter;
    // A default record differs from a user without a country: it leaves the country field empty,
    // where the cases above expect 0.
    exporter.WriteZPA(UserHeaderInfos{});
    EXPECT_EQ(exporter.Text(), QStringLiteral("ZPA|^^^^^|^^^^|^^^^||||\r"));
}

TEST_F(TExportTest, ZxuWritesOneFilePerLoadedLogWithoutDetailAndSummarySegments)
{
    const int first = StoreNitroxDive();
    const int third = StoreAirDive();
    // One path per requested id, including the id that does not load. The third log must land in
    // c.ZXU, so a failed log uses up its path although it uses up no sequence number.
    const QStringList paths{Path(QStringLiteral("a.ZXU")), Path(QStringLiteral("b.ZXU")),
                            Path(QStringLiteral("c.ZXU"))};
    TExport exporter;
    EXPECT_TRUE(exporter.ExportLogs({first, 999999, third}, TExport::FormatZXU, m_data.get(), paths, Version)
                    .isEmpty());

    QStringList expectedFirst = HeaderSegments(QStringLiteral("ZXU"), m_userId);
    expectedFirst << NitroxDiveSegments(1, false);
    EXPECT_EQ(Dl7Segments(ReadFile(paths[0])), expectedFirst);
    EXPECT_FALSE(QFile::exists(paths[1])) << "no file for the log that did not load";
    const QStringList third_ = Dl7Segments(ReadFile(paths[2]));
    // The checks below read index 1 and skip the five header segments with mid(5), so a shorter
    // file has to stop the test here.
    ASSERT_GE(third_.size(), 5);
    EXPECT_EQ(third_.mid(5), AirDiveSegments(2, false)) << "the sequence number stays without gaps";
    EXPECT_EQ(third_[1], QStringLiteral("ZRH|^~<>{}|VRV104|0|MSWG|ThM|C|bar|L|")) << "this log's device";
}

TEST_F(TExportTest, NoLogThatLoadsWritesNoFileAndPublishesNothing)
{
    ProgressRecorder progress;
    const QString path = Path(QStringLiteral("none.ZXL"));
    // Two ways to have nothing to write: no ids at all, and an id that finds no log. They must end
    // alike, with no file holding just a header.
    for (const std::vector<std::int32_t> &ids :
         {std::vector<std::int32_t>{}, std::vector<std::int32_t>{999999}}) {
        TExport exporter;
        EXPECT_TRUE(exporter.ExportLogs(ids, TExport::FormatZXL, m_data.get(), {path}, Version).isEmpty());
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(progress.m_events.empty());
}

TEST_F(TExportTest, UnitChoicesOfTheUserAreDeclaredInTheHeaders)
{
    // The choices are set on the data module before the export and show up as codes: depth 1 as
    // ThFt, pressure 3 as PSIA, cylinder size 1 as CF. With the fixture's own settings the same
    // fields read ThM, bar and L.
    m_data->DepthUnit = 1;
    m_data->PressureUnit = 3;
    m_data->TemperatureUnit = 1; // the temperatures stay as stored, so the header keeps declaring C
    m_data->WeightUnit = 1;
    m_data->CylSizeUnit = 1;
    const int id = StoreNitroxDive();
    const QString path = Path(QStringLiteral("units.ZXL"));
    TExport exporter;
    exporter.ExportLogs({id}, TExport::FormatZXL, m_data.get(), {path}, Version);
    const QStringList s = Dl7Segments(ReadFile(path));
    ASSERT_GE(s.size(), 6);
    EXPECT_EQ(s[1], QStringLiteral("ZRH|^~<>{}|VRV102|A 1|MSWG|ThFt|C|PSIA|CF|"));
    EXPECT_TRUE(s[2].endsWith(QStringLiteral("|1|70^1|180^1||||||||"))) << s[2].toStdString();
    // The tank holds 2400 litres of gas, and 2400 / 28.3168 is about 84.755 cubic feet. The
    // expected text is built with 15 significant digits because the file is compared as text.
    EXPECT_EQ(s[5], QStringLiteral("ZDH|1|7|I|Q20S|200703150905|23|%1||||")
                        .arg(QString::number(2400 / 28.3168, 'g', 15)));
}

TEST_F(TExportTest, NumbersKeepAPointUnderACommaLocale)
{
    // Two settings can bring in a comma, the platform's regional settings and Qt's default locale,
    // so both are switched. The first goes back by itself at the end of the scope.
    platform::ScopedRegional comma(CommaSettings());
    // A default-constructed QLocale takes over the default in force now, so it has to be created
    // before setDefault changes it.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const int id = StoreNitroxDive();
    const QString path = Path(QStringLiteral("comma.ZXL"));
    TExport exporter;
    exporter.ExportLogs({id}, TExport::FormatZXL, m_data.get(), {path}, Version);
    // Qt's default locale belongs to the whole process. It is put back right after the export so
    // that neither the comparison nor a later test runs under the German one.
    QLocale::setDefault(before);
    QStringList expected = HeaderSegments(QStringLiteral("ZXL"), m_userId);
    expected << NitroxDiveSegments(1, true);
    EXPECT_EQ(Dl7Segments(ReadFile(path)), expected);
}

TEST_F(TExportTest, CsvReadsBackWithTheRemarkRuleAndQuotedFields)
{
    const int first = StoreNitroxDive();
    const QString path = Path(QStringLiteral("trip(x).CSV"));
    TExport exporter;
    EXPECT_TRUE(exporter.ExportLogs({first}, TExport::FormatCSV, m_data.get(), {path}, Version).isEmpty());
    const QByteArray bytes = ReadFile(path);
    // The last record ends with its own CR, and a CR LF pair closes the file, hence two CRs before
    // the LF.
    EXPECT_TRUE(bytes.endsWith("\r\r\n"));
    EXPECT_FALSE(bytes.contains("\n,")) << "lines end with a lone CR";
    const std::vector<QStringList> records = ReadCsv(QString::fromLatin1(bytes));
    // Times are whole seconds here, not the minutes of the DL7 profile. The last remark keeps its
    // trailing space, which a reader or writer that trims fields would lose.
    const std::vector<QStringList> expected{
        {"SampleTime", "Depth", "Temperature", "Pressure", "Bookmark"},
        {"20", "5.0", "14.25", "200000.0", "down"},
        {"40", "10.25", "13.5", "190000.0", "Depth a, b"},
        {"60", "12.0", "13.0", "180000.0", "Violation \"deco\" "},
    };
    EXPECT_EQ(records, expected);
    // The reader removes quotes, so its records cannot show whether a field was quoted. These two
    // checks look at the raw bytes for that reason.
    EXPECT_TRUE(bytes.contains("\"Depth a, b\"")) << "RFC 4180 quoting";
    EXPECT_TRUE(bytes.contains(",down\r")) << "a plain field stays unquoted";
}

TEST_F(TExportTest, TextsAreWrittenInTheCodePageWithAQuestionMarkForTheRest)
{
    // The name mixes a letter and a euro sign that the code page has with a character it lacks.
    // They become the bytes FC and 80 and a question mark.
    FillUser(QString::fromUtf8("Müller €東"));
    const int id = StoreNitroxDive();
    const QString path = Path(QStringLiteral("cp.ZXL"));
    TExport exporter;
    exporter.ExportLogs({id}, TExport::FormatZXL, m_data.get(), {path}, Version);
    // A hex escape in a C++ literal runs on through any hex digits after it. Here the letter l and
    // the question mark end the escapes; a name with a to f at that place would need a split
    // literal.
    EXPECT_TRUE(ReadFile(path).contains("|M\xFCller \x80?^Ann^"));
}

TEST_F(TExportTest, AFileThatCannotBeWrittenIsReportedAndTheRunGoesOn)
{
    const int first = StoreNitroxDive();
    const int second = StoreAirDive();
    // An ordinary file takes the place of a directory in the path, so a.ZXU cannot be created
    // below it. This works without changing permissions, which an administrator account might
    // ignore.
    QFile blocker(Path(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = Path(QStringLiteral("plain-file/a.ZXU"));
    const QString good = Path(QStringLiteral("b.ZXU"));
    TExport exporter;
    // The list must hold exactly the path that failed, as it was passed in, and the second log
    // must still be written.
    EXPECT_EQ(
        exporter.ExportLogs({first, second}, TExport::FormatZXU, m_data.get(), {unwritable, good}, Version),
        QStringList{unwritable});
    EXPECT_TRUE(QFile::exists(good));
}

TEST_F(TExportTest, ARewriteReplacesTheEarlierFileWholeAndLeavesNoTemporaryFile)
{
    const int id = StoreNitroxDive();
    const QString path = Path(QStringLiteral("again.ZXL"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old content is long enough to outlast the new export, so a rewrite that did not
        // shorten the file would leave # characters behind. The block closes the file before the
        // exporter opens it.
        old.write(QByteArray(100000, '#'));
    }
    TExport exporter;
    EXPECT_TRUE(exporter.ExportLogs({id}, TExport::FormatZXL, m_data.get(), {path}, Version).isEmpty());
    EXPECT_TRUE(ReadFile(path).startsWith("FSH|"));
    EXPECT_FALSE(ReadFile(path).contains('#'));
    // The pattern also catches a temporary file named after the target with something added, so
    // the directory must show again.ZXL and nothing else that begins with again.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("again*")}, QDir::Files),
              QStringList{QStringLiteral("again.ZXL")});
}

// ---- The number, time and text forms ----

struct NumberCase {
    // FormatDecimal keeps at least one decimal and at most two. FormatNumber drops a zero
    // fraction, so 12 stays 12, and gives empty text for the cases below 1.
    double value;
    const char *decimal; // FormatDecimal
    const char *number;  // FormatNumber
};

TEST(TExportForms, DecimalAndNumberForms)
{
    // 2.675 has no exact binary form and is held slightly lower, so plain rounding to two places
    // could give 2.67. The expected 2.68 follows the decimal number as written.
    const NumberCase cases[] = {
        {12.5, "12.5", "12.5"},    {12, "12.0", "12"}, {3.14159, "3.14", "3.14"},
        {12.05, "12.05", "12.05"}, {0, "0.0", ""},     {0.5, "0.5", ""},
        {-3, "-3.0", ""},          {1, "1.0", "1"},    {23.456, "23.46", "23.46"},
        {2.675, "2.68", "2.68"},   {0.001, "0.0", ""},
    };
    for (const NumberCase &c : cases) {
        EXPECT_EQ(TExport::FormatDecimal(c.value), QLatin1String(c.decimal)) << c.value;
        EXPECT_EQ(TExport::FormatNumber(c.value), QLatin1String(c.number)) << c.value;
    }
}

TEST(TExportForms, TimeZoneOffsetFollowsTzAcrossTheDateLine)
{
    struct Case {
        const char *tz;
        std::time_t instant;
        const char *offset;
    };
    // POSIX zone texts count westwards, so XST-2 lies two hours east of UTC. The instants put
    // local time and UTC on different days: comparing 00:30 with 22:30 by the clock alone would
    // give -22 hours instead of +2.
    const Case cases[] = {
        // 00:30 local on 15 March at UTC+2 is 22:30 UTC on the 14th.
        {"XST-2", UtcInstant(2007, 3, 14, 22, 30, 0), "+0200"},
        {"NST3:30", UtcInstant(2007, 3, 15, 2, 0, 0), "-0330"},
        {"NST3:30", UtcInstant(2007, 1, 1, 1, 0, 0), "-0330"}, // local time still in the old year
        {"UTC", UtcInstant(2007, 3, 15, 0, 30, 0), "+0000"},
        {"XST-14", UtcInstant(2007, 12, 31, 12, 0, 0), "+1400"}, // local time already in the new year
    };
    for (const Case &c : cases) {
        // The zone is set anew in each turn and ends with it, so that one case cannot affect the
        // next.
        ScopedTimeZone zone(c.tz);
        EXPECT_EQ(TExport::GetTimeZone(c.instant), QLatin1String(c.offset)) << c.tz;
    }
}

TEST(TExportForms, ApplicationIdDeviceCodesAndFieldTexts)
{
    EXPECT_EQ(TExport::GetApplicationId(QStringLiteral("1.4.2")), QStringLiteral("VRVa03^142^C"));
    // The model name must match exactly. A lower-case verrin, an empty name and an unknown one all
    // give the fallback VRV104.
    const std::pair<const char *, const char *> devices[] = {
        {"Verrin", "VRV100"}, {"Tavi", "VRV101"},   {"Verrin Alpha", "VRV102"}, {"Sparrel", "VRV103"},
        {"", "VRV104"},       {"verrin", "VRV104"}, {"Other", "VRV104"},
    };
    for (const auto &[model, code] : devices)
        EXPECT_EQ(TExport::DeviceCode(QLatin1String(model)), QLatin1String(code)) << model;
    // Each delimiter of the format and each line break becomes one space. Left in place, a | or ^
    // in a user's text would shift the fields after it, and a CR would end the segment early.
    EXPECT_EQ(TExport::Dl7Text(QStringLiteral("a|b^c~d<e>f{g}h\ri\nj")),
              QStringLiteral("a b c d e f g h i j"));
}

TEST(TExportForms, GasTextOfTheProfileLines)
{
    struct Case {
        int gasMode;
        int oxygen;
        const char *line;
    };
    // Mode 0 gives 1 and mode 1 gives 2, with the oxygen percentage after a point when it is above
    // zero: 1.21 or 2.32. Modes 2 and 3 leave the field empty in these cases.
    const Case cases[] = {
        {2, 32, "|1.0|3.0|||F|F|"},     // gauge: no gas even with oxygen stored
        {1, 32, "|1.0|3.0|2.32||F|F|"}, // nitrox 32
        {0, 0, "|1.0|3.0|1||F|F|"},     // air without a percentage
        {0, 21, "|1.0|3.0|1.21||F|F|"}, {3, 0, "|1.0|3.0|||F|F|"},
    };
    for (const Case &c : cases) {
        Nembo9Log log;
        log.gasMode = c.gasMode;
        log.o2Percent = c.oxygen;
        Nembo9Sample sample;
        sample.sampleTime = 60;
        sample.depth = 3;
        TExport exporter;
        // The two false arguments come out as the F|F at the end of the line. A sample time of 60
        // seconds gives 1.0 minutes.
        exporter.WriteZDPSample(log, sample, false, false);
        EXPECT_EQ(exporter.Text(), QLatin1String(c.line) + QChar(13)) << c.gasMode << " " << c.oxygen;
    }
}

TEST(TExportForms, TankVolumeInTheDeclaredUnit)
{
    struct Case {
        int userUnit;
        double size;
        int sizeUnit;
        double work;
        double start;
        QString volume;
    };
    // A size in litres is multiplied by the start pressure: 12 x 200000 / 1000 = 2400. A size in
    // cubic feet is scaled by start over working pressure: 80 x 103500 / 207000 = 40. A working
    // pressure of zero leaves that ratio undefined and the text empty, but does not matter for
    // litres. Size unit -1 counts as cubic feet.
    const Case cases[] = {
        {1, 12, 0, 232000, 200000, QString::number(2400 / 28.3168, 'g', 15)},
        {0, 80, 1, 207000, 207000, QStringLiteral("2265")},
        {0, 80, -1, 207000, 207000, QStringLiteral("2265")},
        {0, 12, 0, 232000, 200000, QStringLiteral("2400")},
        {1, 80, 1, 207000, 103500, QStringLiteral("40")},
        {1, 80, 1, 0, 200000, QString()},
        {0, 80, 1, 0, 200000, QString()},
        {0, 11.1, 0, 0, 200000, QStringLiteral("2220")},
    };
    for (const Case &c : cases) {
        Nembo9Log log;
        log.cylinderSize = c.size;
        log.cylinderUnits = c.sizeUnit;
        log.cylinderWorkPressure = c.work;
        log.cylinderStartPressure = c.start;
        EXPECT_EQ(TExport::TankVolume(log, c.userUnit), c.volume) << c.userUnit << " " << c.size;
    }
}

TEST(TExportForms, BookmarksAtASampleGiveTheLastNameAndBothFlags)
{
    // Two bookmarks share second 40. Code 122 raises the ascent flag and the later one supplies
    // the text, so flag and name come from different bookmarks. Code 123 raises the violation
    // flag.
    const std::vector<LogRequests::bookmark> marks{
        {1, "ASC flag", 0, 122, 0, 40}, {2, "Depth", 0, 150, 0, 40}, {3, "Violation", 0, 123, 0, 60}};
    struct Case {
        int time;
        const char *text;
        bool ascent;
        bool violation;
    };
    const Case cases[] = {{40, "Depth", true, false}, {60, "Violation", false, true}, {20, "", false, false}};
    for (const Case &c : cases) {
        // The outputs start with wrong values on purpose. At second 20 there is no bookmark, and
        // the call must still clear the text and both flags instead of leaving the previous
        // sample's.
        QString text = QStringLiteral("stale");
        bool ascent = true;
        bool violation = true;
        TExport::GetSampleAlarms(marks, c.time, text, ascent, violation);
        EXPECT_EQ(text, QLatin1String(c.text));
        EXPECT_EQ(ascent, c.ascent);
        EXPECT_EQ(violation, c.violation);
    }
}

TEST(TExportForms, CsvFieldsAreQuotedOnlyWhenTheyMustBe)
{
    // A comma, a quote or a line break calls for quotes, and inner quotes are doubled. A space
    // alone does not, and an empty field stays empty instead of becoming a pair of quotes.
    const std::pair<const char *, const char *> cases[] = {
        {"plain text", "plain text"},
        {"a, b", "\"a, b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(TExport::CsvField(QLatin1String(in)), QLatin1String(out));
}
