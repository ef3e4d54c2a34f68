// The older family's dump import on dumps written by the tests: the comma-text split, the header of each
// dive, the decompression model across a series, the SAC pass, the bookmarks, the duplicate test, and
// what a bad or out-of-order dump leaves in the logbook.
#include "PanelFixture.h"

#include "DeviceDump.h"
#include "LegacyFiles.h"
#include "Simulator.h"

#include <QFile>

#include <cmath>

using namespace paneltest;

namespace
{

// --- the comma-text split

struct SplitCase {
    // Becomes the end of the test's name, so it must be unique and hold only characters that
    // GoogleTest accepts in names: letters, digits and underscores.
    const char *name;
    const char *line;
    QStringList fields;
};

// GoogleTest finds this through the argument's namespace and prints the input line in a failure
// instead of the raw bytes of the struct.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << '"' << c.line << '"';
}

class CommaText : public testing::TestWithParam<SplitCase>
{
};

TEST_P(CommaText, SplitsAsTheClassLibraryDoes)
{
    // A blank ends a field just as a comma does, so an unquoted text of several words arrives as
    // several fields. An empty field between two commas is kept, while a trailing comma adds none:
    // "a,,b" gives three fields and "a," one. The header tests below rest on both rules.
    EXPECT_EQ(download::SplitCommaText(QString::fromLatin1(GetParam().line)), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommaText,
    testing::Values(
        SplitCase{"Plain", "10,11,1,1234", {"10", "11", "1", "1234"}},
        SplitCase{"BlanksEndAField", "10,11,1,1234,Ann Diver", {"10", "11", "1", "1234", "Ann", "Diver"}},
        SplitCase{"BlanksAroundAComma", "a , b", {"a", "b"}},
        SplitCase{"LeadingAndTrailingBlanks", "  a  ", {"a"}},
        SplitCase{"EmptyFieldBetweenCommas", "a,,b", {"a", "", "b"}}, SplitCase{"TrailingComma", "a,", {"a"}},
        SplitCase{"EmptyLine", "", {}},
        SplitCase{"QuotedCommaAndBlank", "\"Ann, Diver\",x", {"Ann, Diver", "x"}},
        SplitCase{"DoubledQuotes", "\"say \"\"hi\"\"\" y", {"say \"hi\"", "y"}},
        SplitCase{"Tab", "a\tb", {"a", "b"}}),
    [](const testing::TestParamInfo<SplitCase> &info) { return std::string(info.param.name); });

// --- one dive record of the dump

struct DiveLine {
    // The defaults form a valid dive, so a test sets only the fields it is about. The values are
    // in the dump's units: psi, feet, Fahrenheit and seconds.
    int surfaceMinutes = 0, surfaceHours = 0, number = 1, rate = 20, altitude = 0, personal = 0, mode = 0;
    int startPsi = 3000, o2 = 0, rgbmData = 0, tempF = 77;
    // The date is year, month and day. The time is hour and minute written as a plain number, so
    // 00:05 can appear as "5".
    QString date = QStringLiteral("20010305"), time = QStringLiteral("1407");
    int rgbmPct = 100, transmitter = 0;
    QString meanFeet = QStringLiteral("42.50"), maxFeet = QStringLiteral("66");
    int maxTempF = 59, endTempF = 68, endPsi = 1200, olf = 12, cns = 0, adjust = 0, seconds = 1800;

    QString Line() const
    {
        // The leading 20 marks a dive record. Each arg() call fills the lowest placeholder left,
        // and a call with two texts fills the next two, so the order of the calls is the order of
        // the columns. A field added in the middle needs its argument at the same place.
        return QStringLiteral(
                   "20,%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14,%15,%16,%17,%18,%19,%20,%21,%22,"
                   "%23,%24")
            .arg(surfaceMinutes)
            .arg(surfaceHours)
            .arg(number)
            .arg(rate)
            .arg(altitude)
            .arg(personal)
            .arg(mode)
            .arg(startPsi)
            .arg(o2)
            .arg(rgbmData)
            .arg(tempF)
            .arg(date, time)
            .arg(rgbmPct)
            .arg(transmitter)
            .arg(meanFeet, maxFeet)
            .arg(maxTempF)
            .arg(endTempF)
            .arg(endPsi)
            .arg(olf)
            .arg(cns)
            .arg(adjust)
            .arg(seconds);
    }
};

// The profile rows of a dive down to its depth and back, feet per row.
QStringList Rows(const std::vector<int> &feet)
{
    // A row record is 30, the row's number counted from 1, and the depth: {10, 30} gives "30,1,10"
    // and "30,2,30".
    QStringList lines;
    for (std::size_t i = 0; i < feet.size(); ++i)
        lines << QStringLiteral("30,%1,%2").arg(i + 1).arg(feet[i]);
    return lines;
}

// Twelve rows, deepest at the fourth with 66 feet, which agrees with the default maximum depth of
// DiveLine.
const std::vector<int> Profile = {10, 30, 50, 66, 60, 50, 40, 30, 20, 15, 10, 5};

// Each test writes a dump, runs the panel's import and compares what the logbook, the node
// records, the status text and the dialogs hold. Import() returns 0 when the dump was read to its
// end, even if single dives could not be stored, and -1 when an error stopped it. The panel is
// connected once in the constructor; a test may import several times into the same logbook.
class DumpImport : public PanelTest
{
protected:
    DumpImport()
    {
        logbook::OpenUserTree(*m_data, m_user);
        Connect();
        // Drops the notices from connecting, so that later ones belong to the test.
        m_notifier.notices.clear();
    }
    static QString DeviceLine(const QString &personal = QStringLiteral("Ann Diver"), int model = 11)
    {
        // The device record has to come before the first dive. The personal text is written
        // without quotes, so blanks and commas in it split it into further fields that the import
        // has to join again.
        return QStringLiteral("10,%1,1,1234567,%2").arg(model).arg(personal);
    }
    static void WriteDump(const QStringList &lines) { WriteDeviceDump(lines); }
    int Import() { return m_panel->DownloadLogList(); }
    int Count(const QString &table, const QString &condition = {}, const QVariantList &params = {})
    {
        return logbook::CountRows(*m_data, table, condition, params);
    }
    // The dive logs' ITEMIDs in the order of their start.
    QList<int> Dives()
    {
        // The ids are copied out before anything else is read, because the helpers of this fixture
        // share one query slot and the next query replaces the rows being walked.
        QList<int> ids;
        m_data->RefreshDataSet2(m_data->QuerySlot,
                                QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 33 ORDER BY STARTTIME"),
                                {});
        for (m_data->FirstDataSetRecord(m_data->QuerySlot); !m_data->GetDataSet(m_data->QuerySlot)->Eof();
             m_data->NextDataSetRecord(m_data->QuerySlot))
            ids << m_data->ReadField(m_data->QuerySlot, QStringLiteral("ITEMID")).toInt();
        return ids;
    }
    QVariant Item(int id, const char *column)
    {
        return logbook::ItemValue(*m_data, id, QString::fromLatin1(column));
    }
    // One column of a dive's samples in sample-time order.
    std::vector<double> Samples(int logId, const char *column)
    {
        std::vector<double> values;
        // The column's name is put into the SQL text, since a bound parameter can stand for a
        // value but not for a column; the dive's id is bound.
        m_data->RefreshDataSet2(
            m_data->QuerySlot,
            QStringLiteral("SELECT %1 FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME")
                .arg(QString::fromLatin1(column)),
            {logId});
        for (m_data->FirstDataSetRecord(m_data->QuerySlot); !m_data->GetDataSet(m_data->QuerySlot)->Eof();
             m_data->NextDataSetRecord(m_data->QuerySlot))
            values.push_back(m_data->ReadField(m_data->QuerySlot, QString::fromLatin1(column)).toDouble());
        return values;
    }
    std::vector<const nodedata *> DiveRecords() const
    {
        // The pointers are borrowed from the panel's list, so take them again after ClearList() or
        // another import.
        std::vector<const nodedata *> records;
        for (const auto &record : m_panel->FLogNodes)
            records.push_back(record.get());
        return records;
    }
};

TEST_F(DumpImport, WithoutADumpNothingIsStoredAndTheImportEndsWell)
{
    // No dump has been written yet. An absent dump and, below, one without lines both count as
    // nothing to import, not as an error.
    EXPECT_EQ(Import(), 0);
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Download finished"));
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 0);
    WriteDump({});
    EXPECT_EQ(Import(), 0);
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 0);
    EXPECT_TRUE(m_dialogs.Calls().empty());
}

TEST_F(DumpImport, EachDiveRecordGivesItsHeader)
{
    struct Case {
        const char *time;
        int mode, o2;
        int hour, minute;
        int gasMode;
    } cases[] = {
        {"930", 1, 32, 9, 30, 1},  // a nitrox dive: gauge mode yields to the oxygen
        {"1545", 1, 0, 15, 45, 2}, // gauge
        {"5", 0, 0, 0, 5, 0},      // 00:05, air
        {"0", 3, 0, 0, 0, 3},      // midnight, another mode as it stands
    };
    // The split turns this into "Ann", "Diver" and "Reef". Joined with single blanks they give the
    // text expected below, without the comma and the extra blanks.
    QStringList lines{DeviceLine(QStringLiteral("Ann   Diver, Reef"))};
    int day = 10;
    for (const Case &c : cases) {
        DiveLine dive;
        // Every dive gets a day of its own, counted up from 10, so the ids sorted by start time
        // line up with the cases.
        dive.date = QStringLiteral("200103%1").arg(day++);
        dive.time = QString::fromLatin1(c.time);
        dive.mode = c.mode;
        dive.o2 = c.o2;
        dive.surfaceHours = 1;
        dive.surfaceMinutes = 30;
        dive.transmitter = 1;
        lines << dive.Line() << Rows({10, 20, 10});
    }
    WriteDump(lines);
    EXPECT_EQ(Import(), 0);
    EXPECT_TRUE(m_dialogs.Calls().empty());
    const QList<int> ids = Dives();
    ASSERT_EQ(ids.size(), 4);
    day = 10;
    for (int i = 0; i < 4; ++i) {
        const Case &c = cases[i];
        const int id = ids[i];
        const TDateTime start(TDateTime::EncodeDate(2001, 3, day++).Val() +
                              TDateTime::EncodeTime(c.hour, c.minute, 0, 0).Val());
        EXPECT_NEAR(Item(id, "STARTTIME").toDouble(), start.Val(), 1e-9) << c.time;
        // A TDateTime counts in days, so the 1800 seconds of the dive are added as 1800 / 86400, a
        // 48th of a day. The tolerance of 1e-9 days is below a tenth of a millisecond.
        EXPECT_NEAR(Item(id, "ENDTIME").toDouble(), start.Val() + 1800 / 86400.0, 1e-9) << c.time;
        EXPECT_EQ(Item(id, "I_CUSTOM1").toInt(), c.gasMode) << c.time;
        EXPECT_EQ(Item(id, "I_CUSTOM8").toInt(), c.o2) << c.time;
    }
    const int id = ids[0];
    EXPECT_EQ(Item(id, "T_CUSTOM2").toString(), QStringLiteral("Ann Diver Reef"));
    EXPECT_EQ(Item(id, "T_CUSTOM1").toString(), QStringLiteral("Tessane"));
    EXPECT_EQ(Item(id, "T_CUSTOM5").toString(), QStringLiteral("1234567"));
    EXPECT_EQ(Item(id, "I_CUSTOM23").toInt(), 1);
    EXPECT_EQ(Item(id, "I_CUSTOM5").toInt(), 1) << "the series is the surface interval's hours";
    EXPECT_EQ(Item(id, "DISTANCE").toInt(), 1800);
    EXPECT_EQ(Item(id, "I_CUSTOM4").toInt(), 20);
    // Depths are stored in metres: 66 feet give 20.1168.
    EXPECT_NEAR(Item(id, "D_CUSTOM9").toDouble(), 66 * 0.3048, 1e-9);
    EXPECT_NEAR(Item(id, "D_CUSTOM10").toDouble(), 42.5 * 0.3048, 1e-9);
    // Temperatures are stored in Celsius: 77 Fahrenheit give (77 - 32) * 5 / 9 = 25, and the 59
    // and 68 below give 15 and 20.
    EXPECT_EQ(Item(id, "I_CUSTOM13").toInt(), 25);
    EXPECT_EQ(Item(id, "I_CUSTOM14").toInt(), 15);
    EXPECT_EQ(Item(id, "I_CUSTOM15").toInt(), 20);
    // Pressures are stored in millibar at 68.95 to the psi, so 3000 psi become 206,850.
    EXPECT_NEAR(Item(id, "D_CUSTOM13").toDouble(), 3000 * 68.95, 1e-6);
    EXPECT_NEAR(Item(id, "D_CUSTOM14").toDouble(), 1200 * 68.95, 1e-6);
    // The surface interval is stored in seconds: one hour and 30 minutes make 5400.
    EXPECT_EQ(Item(id, "D_CUSTOM1").toInt(), 5400);
    EXPECT_EQ(Item(id, "I_CUSTOM12").toInt(), 12);
    EXPECT_NE(Item(id, "B_CUSTOM1").toInt(), 0);
    EXPECT_EQ(Item(id, "B_CUSTOM2").toInt(), 0);
    // Four dives with three rows each.
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 12);
}

TEST_F(DumpImport, AnInstrumentWithoutAPersonalTextHasNoSuchFieldAndItsDivesAnEmptyText)
{
    DiveLine dive;
    // The split drops the empty field after the trailing comma, so this device record has four
    // fields and no fifth. Reading the personal text without checking the count would reach past
    // the end of the list.
    WriteDump({QStringLiteral("10,11,1,1234567,"), dive.Line(), QStringLiteral("30,1,10")});
    EXPECT_EQ(Import(), 0);
    EXPECT_TRUE(m_dialogs.Calls().empty());
    const QList<int> ids = Dives();
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(Item(ids[0], "T_CUSTOM2").toString(), QString());
}

TEST_F(DumpImport, ACylinderSizeOfZeroInTheSettingsGivesTwelve)
{
    for (const auto &[size, stored] : {std::pair{0, 12}, std::pair{15, 15}}) {
        m_data->FDefaultCylinderSize = size;
        DiveLine dive;
        // The size also sets the day, the 10th and then the 25th. The second import is thus a new
        // dive and the last by start time, which is why its item is taken from the end of the
        // list.
        dive.date = QStringLiteral("200104%1").arg(10 + size);
        WriteDump({DeviceLine(), dive.Line(), Rows({10, 20})[0]});
        EXPECT_EQ(Import(), 0);
        const QList<int> ids = Dives();
        ASSERT_FALSE(ids.isEmpty());
        EXPECT_EQ(Item(ids.back(), "D_CUSTOM11").toInt(), stored) << size;
    }
}

TEST_F(DumpImport, TheFirstRowOfEveryDiveHasNoSacAndTheSmoothingWindowFollowsTheSampleRate)
{
    // Four seconds between rows smooth over ten values, five seconds over five: the second row, the first
    // with a SAC, is its raw value with the first row's 0 among the window's copies of it.
    for (const auto &[rate, share] : {std::pair{4, 0.9}, std::pair{5, 0.8}}) {
        DiveLine first, second;
        first.rate = second.rate = rate;
        // Rate 4 gives the 8th and 9th of May, rate 5 the 10th and 11th. The second pass therefore
        // adds two later dives and the last two ids belong to the current rate; the padding keeps
        // the date at eight digits.
        first.date = QStringLiteral("200105%1").arg(rate * 2, 2, 10, QLatin1Char('0'));
        second.date = QStringLiteral("200105%1").arg(rate * 2 + 1, 2, 10, QLatin1Char('0'));
        second.number = 2;
        WriteDump(QStringList{DeviceLine(), first.Line()} + Rows(Profile) + QStringList{second.Line()} +
                  Rows(Profile));
        ASSERT_EQ(Import(), 0);
        const QList<int> ids = Dives();
        ASSERT_GE(ids.size(), 2);
        for (const int id : {ids[ids.size() - 2], ids.back()}) {
            const std::vector<double> sac = Samples(id, "D_CUSTOM2");
            const std::vector<double> pressure = Samples(id, "D_CUSTOM3");
            const std::vector<double> depth = Samples(id, "ALTITUDE");
            ASSERT_EQ(sac.size(), Profile.size());
            EXPECT_EQ(sac[0], 0) << rate;
            ASSERT_NE(pressure[0], pressure[1]) << "the simulated pressure falls from row to row";
            TSimulator plain;
            // The raw value is worked out from the stored samples: a cylinder of 12 litres, the
            // seconds between rows, both pressures turned from millibar into bar, and the mean
            // depth of the two rows.
            const double raw = plain.CalcSAC(12, rate, pressure[0] * 0.001, pressure[1] * 0.001,
                                             (depth[0] + depth[1]) * 0.5, 0, 0, true);
            ASSERT_GT(raw, 0);
            // Nine copies of the raw value and one 0 average to 0.9 of it in the window of ten;
            // four copies and one 0 give 0.8 in the window of five. The stored value is rounded to
            // two decimals, so the tolerance is just over half of the last one.
            EXPECT_NEAR(sac[1], std::round(raw * share * 100) / 100, 0.0051) << rate;
            for (double value : sac) {
                EXPECT_GE(value, 0);
                EXPECT_LE(value, 500);
            }
        }
    }
}

TEST_F(DumpImport, ACubicFeetCylinderGivesTheSacOfItsWaterVolume)
{
    // At a working pressure of 3000 psi, about 207 bar, the 2,265 litres of gas in 80 cubic feet
    // fit into a water volume of about 11 litres. That volume, and not the gas, has to enter the
    // SAC.
    m_data->FDefaultCylinderSize = 80;
    m_data->FDefaultCylinderUnits = 1;
    m_data->FDefaultWorkPressure = 3000;
    m_data->PressureUnit = 3;
    DiveLine dive;
    WriteDump(QStringList{DeviceLine(), dive.Line()} + Rows(Profile));
    ASSERT_EQ(Import(), 0);
    const std::vector<double> sac = Samples(Dives().front(), "D_CUSTOM2");
    ASSERT_EQ(sac.size(), Profile.size());
    // The gas volume of 80 cubic feet, 2,265 litres, would make every SAC exceed 500 and count as 0.
    EXPECT_GT(*std::max_element(sac.begin(), sac.end()), 0);
    // A loose upper bound is enough to tell the volumes apart, because they differ by a factor of
    // about 200.
    EXPECT_LT(*std::max_element(sac.begin(), sac.end()), 100);
}

TEST_F(DumpImport, ASeriesKeepsItsTissuesAndDiveNumberOneStartsAfresh)
{
    // A and C open a series, B and D follow them after the same hour: fresh tissues at C give D the loads
    // that B got. The first dive of the dump, numbered 2, gets no surface step.
    DiveLine opening, following, first;
    first.number = 2;
    // The interval is set on purpose: the zero loads expected for this dive must come from its
    // being the first of the dump, not from an interval of zero.
    first.surfaceHours = 1;
    first.date = QStringLiteral("20010301");
    opening.date = QStringLiteral("20010302");
    following.number = 2;
    following.surfaceHours = 1;
    // Later on the same day as the opening dive, so the sort by start time places it behind that
    // one.
    following.time = QStringLiteral("1607");
    following.date = opening.date;
    DiveLine laterOpening = opening, laterFollowing = following;
    laterOpening.date = laterFollowing.date = QStringLiteral("20010303");
    WriteDump(QStringList{DeviceLine(), first.Line()} + Rows(Profile) + QStringList{opening.Line()} +
              Rows(Profile) + QStringList{following.Line()} + Rows(Profile) +
              QStringList{laterOpening.Line()} + Rows(Profile) + QStringList{laterFollowing.Line()} +
              Rows(Profile));
    ASSERT_EQ(Import(), 0);
    // By start time the ids are the dump's first dive, then A, B, C and D.
    const QList<int> ids = Dives();
    ASSERT_EQ(ids.size(), 5);
    const auto loads = [&](int id) {
        std::vector<double> values;
        // The nine tissue loads at the start of a dive lie in D_CUSTOM15 to D_CUSTOM23.
        for (int k = 15; k <= 23; ++k)
            values.push_back(Item(id, QStringLiteral("D_CUSTOM%1").arg(k).toLatin1().constData()).toDouble());
        return values;
    };
    EXPECT_EQ(loads(ids[0]), std::vector<double>(9, 0.0)) << "no surface step on the dump's first dive";
    EXPECT_EQ(Item(ids[0], "I_CUSTOM18").toInt(), 0);
    EXPECT_EQ(loads(ids[1]), std::vector<double>(9, 0.0)) << "dive number 1";
    EXPECT_EQ(loads(ids[3]), std::vector<double>(9, 0.0)) << "dive number 1";
    const std::vector<double> b = loads(ids[2]);
    // Without this, two dives that both failed to get any load would pass the comparison below.
    EXPECT_GT(*std::max_element(b.begin(), b.end()), 0);
    const std::vector<double> d = loads(ids[4]);
    ASSERT_EQ(d.size(), b.size());
    // B and D have the same profile and interval before them. If the tissues of A and B were
    // carried past C, D would start with other loads than B.
    for (std::size_t k = 0; k < b.size(); ++k)
        EXPECT_NEAR(d[k], b[k], 1e-9) << k;
    EXPECT_EQ(Item(ids[2], "I_CUSTOM17").toInt(), 66) << "the dive before's maximum depth in feet";
}

TEST_F(DumpImport, AlarmsBecomeBookmarksAtTheirRowAlsoWithoutAName)
{
    DiveLine dive;
    // An alarm record, 40, belongs to the row above it. A row's time is its number times the
    // sample rate, so at 20 seconds the alarms after row 2 are at 40 seconds and those after row 3
    // at 60. The third field is the oxygen share at a gas change, here 32.
    WriteDump(QStringList{DeviceLine(), dive.Line(), QStringLiteral("30,1,10"), QStringLiteral("30,2,40"),
                          QStringLiteral("40,135,32"), QStringLiteral("40,128,0"), QStringLiteral("30,3,20"),
                          QStringLiteral("40,122,0"), QStringLiteral("40,130,0"), QStringLiteral("40,131,0"),
                          QStringLiteral("40,132,0"), QStringLiteral("40,133,0"), QStringLiteral("40,134,0"),
                          QStringLiteral("30,4,10"), QStringLiteral("40,125,0")});
    ASSERT_EQ(Import(), 0);
    const int id = Dives().front();
    struct Mark {
        int type;
        int time;
        double depth;
        QString name;
        int oxygen;
    };
    // Two entries differ from the dump's own values: alarm 122 is stored as type 120, and the
    // surface mark, 125, gets a depth of 1.2 metres instead of the 10 feet of its row.
    const std::vector<Mark> expected = {
        {135, 40, 40 * 0.3048, QStringLiteral("Gas change 32%"), 32},
        {128, 40, 40 * 0.3048, QString(), 0},
        {120, 60, 20 * 0.3048, QStringLiteral("Slow"), 0},
        {130, 60, 20 * 0.3048, QString(), 0},
        {131, 60, 20 * 0.3048, QString(), 0},
        {132, 60, 20 * 0.3048, QString(), 0},
        {133, 60, 20 * 0.3048, QString(), 0},
        {134, 60, 20 * 0.3048, QString(), 0},
        {125, 80, 1.2, QStringLiteral("Surface"), 0},
    };
    // Sorted by ItemID, the order of storing, because several marks share one sample time and a
    // sort by time would leave their order open.
    m_data->RefreshDataSet2(
        m_data->QuerySlot,
        QStringLiteral("SELECT Type, Sampletime, Altitude, Name, Oxygenmix FROM Bookmarks "
                       "WHERE LogID = ? ORDER BY ItemID"),
        {id});
    // The loop below steps through the records without testing for the end, so the count has to be
    // right before it starts.
    ASSERT_EQ(m_data->GetDataSetRecordCount(m_data->QuerySlot), static_cast<int>(expected.size()));
    m_data->FirstDataSetRecord(m_data->QuerySlot);
    for (const Mark &mark : expected) {
        const auto field = [&](const char *name) {
            return m_data->ReadField(m_data->QuerySlot, QString::fromLatin1(name));
        };
        EXPECT_EQ(field("Type").toInt(), mark.type);
        EXPECT_EQ(field("Sampletime").toInt(), mark.time) << mark.type;
        EXPECT_NEAR(field("Altitude").toDouble(), mark.depth, 1e-9) << mark.type;
        EXPECT_EQ(field("Name").toString(), mark.name) << mark.type;
        EXPECT_EQ(field("Oxygenmix").toInt(), mark.oxygen) << mark.type;
        m_data->NextDataSetRecord(m_data->QuerySlot);
    }
}

TEST_F(DumpImport, TheSameDumpTwiceStoresNothingMoreAndShowsEveryDiveWithItsStoredItem)
{
    DiveLine a, b;
    b.date = QStringLiteral("20010306");
    WriteDump(QStringList{DeviceLine(), a.Line()} + Rows({10, 30, 10}) + QStringList{b.Line()} +
              Rows({10, 20, 10}) + QStringList{QStringLiteral("40,124,0")});
    ASSERT_EQ(Import(), 0);
    const QList<int> ids = Dives();
    ASSERT_EQ(ids.size(), 2);
    // Ignored between the two imports, so that the second run can show whether a known dive takes
    // this state from its stored item; the dump itself knows nothing of it.
    m_data->IgnoreLog(ids[1], true);
    const int samples = Count(QStringLiteral("TRACKPOINTS"));
    const int marks = Count(QStringLiteral("Bookmarks"));

    // Empties the panel's list, so that the records checked below all come from the second import.
    m_panel->ClearList();
    ASSERT_EQ(Import(), 0);
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 2);
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), samples);
    EXPECT_EQ(Count(QStringLiteral("Bookmarks")), marks);
    const std::vector<const nodedata *> records = DiveRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->ItemId, ids[0]);
    EXPECT_EQ(records[0]->Ignored, 0);
    EXPECT_EQ(records[1]->ItemId, ids[1]);
    EXPECT_EQ(records[1]->Ignored, 1);
    EXPECT_EQ(records[1]->Name, QStringLiteral("06.03.2001 14:07"));
    EXPECT_EQ(records[1]->Serial, 1234567);
    EXPECT_EQ(DiveNodesOf(*m_panel),
              (QStringList{QStringLiteral("05.03.2001 14:07"), QStringLiteral("06.03.2001 14:07")}));
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Download finished"));
}

TEST_F(DumpImport, ABadAlarmCodeInTheThirdDiveLeavesTheFirstTwoWholeAndNothingOfTheThird)
{
    QStringList lines{DeviceLine()};
    for (int day = 5; day <= 7; ++day) {
        DiveLine dive;
        dive.date = QStringLiteral("200103%1").arg(day, 2, 10, QLatin1Char('0'));
        // The days 5 and 6 get a valid alarm code. Day 7 gets "x1", which fails only after the
        // header and the three rows of that dive have been read.
        lines << dive.Line() << Rows({10, 30, 10}) << QStringLiteral("40,%1,0").arg(day == 7 ? "x1" : "124");
    }
    WriteDump(lines);
    EXPECT_EQ(Import(), -1);
    EXPECT_EQ(m_dialogs.Messages(),
              QStringList{QStringLiteral("TfraNembo9:DownloadLogList: 'x1' is not a valid integer value")});
    // Each dive has to be stored as a unit: the error takes back the third dive, header and rows
    // included, and leaves the two finished ones alone.
    const QList<int> ids = Dives();
    ASSERT_EQ(ids.size(), 2);
    for (int id : ids) {
        EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ?"), {id}), 3);
        EXPECT_EQ(Count(QStringLiteral("Bookmarks"), QStringLiteral("LogID = ?"), {id}), 1);
    }
    // The total also finds rows without a dive: leftovers of the third would make nine.
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 6);

    // Stored whole, the two are found the next time and the third arrives once the dump is mended.
    lines.last() = QStringLiteral("40,124,0");
    WriteDump(lines);
    m_dialogs.Clear();
    EXPECT_EQ(Import(), 0);
    EXPECT_EQ(Dives().size(), 3);
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 9);
}

TEST_F(DumpImport, RecordsOutOfOrderGiveTheImportsErrorAndStoreNothingOfThem)
{
    DiveLine dive;
    // In turn: a dive before its device, rows before their dive, an alarm before a dive, a dive
    // record with too few fields, and a record whose type is not a number.
    const QStringList dumps[] = {
        QStringList{dive.Line(), DeviceLine()} + Rows({10, 20}),
        QStringList{DeviceLine()} + Rows({10, 20}) + QStringList{dive.Line()},
        QStringList{DeviceLine(), QStringLiteral("40,124,0"), dive.Line()},
        QStringList{DeviceLine(), QStringLiteral("20,1,2,3")},
        QStringList{DeviceLine(), QStringLiteral("x,1")},
    };
    for (const QStringList &dump : dumps) {
        // Cleared for each dump, so that the single message counted below is its own.
        m_dialogs.Clear();
        WriteDump(dump);
        EXPECT_EQ(Import(), -1) << dump.join(QStringLiteral(" | ")).toStdString();
        ASSERT_EQ(m_dialogs.Messages().size(), 1);
        EXPECT_TRUE(m_dialogs.Messages().front().startsWith(QStringLiteral("TfraNembo9:DownloadLogList: ")));
        EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 0);
        EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 0);
        EXPECT_EQ(Count(QStringLiteral("Bookmarks")), 0);
    }
}

TEST_F(DumpImport, ARefusedHeaderLeavesNoSampleOnAnotherDiveAndIsCounted)
{
    // The trigger makes SQLite refuse the header of dive number 2 and no other. A negative result
    // would mean that the trigger was not created, and the test would then prove nothing.
    ASSERT_GE(m_data->ExecQuery(QStringLiteral("CREATE TRIGGER refuse_second BEFORE INSERT ON ITEMS "
                                               "WHEN NEW.TYPE = 33 AND NEW.I_CUSTOM23 = 2 "
                                               "BEGIN SELECT RAISE(ABORT, 'refused'); END")),
              0);
    QStringList lines{DeviceLine()};
    for (int number = 1; number <= 3; ++number) {
        DiveLine dive;
        dive.number = number;
        // Gives "1107", "1207" and "1307", one dive an hour on the same day, so each has its own
        // start time.
        dive.time = QStringLiteral("1%1").arg(number * 100 + 7);
        lines << dive.Line() << Rows({10, 30, 10}) << QStringLiteral("40,124,0");
    }
    WriteDump(lines);
    // One refused header does not stop the import: the third dive is still stored and the result
    // stays 0.
    EXPECT_EQ(Import(), 0);
    const QList<int> ids = Dives();
    ASSERT_EQ(ids.size(), 2);
    for (int id : ids) {
        EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ?"), {id}), 3);
        EXPECT_EQ(Count(QStringLiteral("Bookmarks"), QStringLiteral("LogID = ?"), {id}), 1);
    }
    // Two dives of three rows. Had the rows of the refused dive been written under the id of the
    // dive before, there would be nine.
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 6);
    EXPECT_EQ(DiveRecords().size(), 2u) << "the refused dive has no node";
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Download finished (1 dives could not be stored)"));
}

TEST_F(DumpImport, ADiveOfWhichTheLogbookCannotTellIsSkippedAndCounted)
{
    // With the column renamed, a statement that names I_CUSTOM23 fails, so the question whether
    // the dive is already stored gets no answer. Such a dive has to be skipped, since storing it
    // could create a duplicate.
    ASSERT_GE(
        m_data->ExecQuery(QStringLiteral("ALTER TABLE ITEMS RENAME COLUMN I_CUSTOM23 TO I_CUSTOM23_GONE")),
        0);
    DiveLine dive;
    WriteDump(QStringList{DeviceLine(), dive.Line()} + Rows({10, 20}));
    m_dialogs.Clear();
    EXPECT_EQ(Import(), 0);
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 0);
    EXPECT_TRUE(DiveRecords().empty());
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Download finished (1 dives could not be stored)"));
}

TEST_F(DumpImport, ANewDiveGetsAShortcutInTheTargetFolder)
{
    const int folder = m_data->AddLogFolder(QStringLiteral("Red Sea"), m_data->AllDivesFolderId);
    m_panel->FTargetFolder = folder;
    DiveLine dive;
    WriteDump(QStringList{DeviceLine(), dive.Line()} + Rows({10, 20}));
    ASSERT_EQ(Import(), 0);
    const int id = Dives().front();
    // The shortcut has the target folder as its parent and the dive's ITEMID in I_CUSTOM24; the
    // dive itself is not moved there.
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 55 AND PARENT = ? AND I_CUSTOM24 = ?"),
                    {folder, id}),
              1);
    // The "All dives" folder as the target adds none.
    m_panel->FTargetFolder = m_data->AllDivesFolderId;
    DiveLine other;
    // Another date makes this a new dive, so the unchanged count of shortcuts cannot come from the
    // duplicate test having skipped it.
    other.date = QStringLiteral("20010309");
    WriteDump(QStringList{DeviceLine(), other.Line()});
    ASSERT_EQ(Import(), 0);
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 55")), 1);
}

} // namespace
