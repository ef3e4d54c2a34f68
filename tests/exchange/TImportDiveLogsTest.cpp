// The dive reader: the header with its conversions, the start time, notes, samples with the pressure drop,
// bookmarks, gear, the duplicate test, the model's set-up and series, the shortcut rule, and a dive that
// fails half way leaving nothing of itself.
#include "ImportTestSupport.h"

#include "datastore/helpers/FixString.h"

#include <cmath>

namespace
{

// Twelve significant digits hide the rounding noise of a product such as 30 * 0.3048, giving
// 9.144, so that the text can be compared with what SQLite prints for the stored number.
QString Num(double v)
{
    return QString::number(v, 'g', 12);
}

} // namespace

// Adds queries that turn the rows of one dive into a single text, so a test can compare a whole
// series of samples or bookmarks, order included, in one line.
class DiveReader : public ImportTest
{
protected:
    // Tests that store several dives use this for the first of them, the one from row 7. The dives
    // share their name, so a later one has to be found by another column.
    int OnlyDive() { return OnlyDiveId(); }
    QVariant Column(int itemId, const char *column)
    {
        return logbook::ItemValue(*m_data, itemId, QLatin1String(column));
    }
    // The inner query sorts by time before the values are joined. The column name is put into the
    // text because SQL cannot bind a name, while the log id is bound. A dive without samples gives
    // an empty string.
    QString Samples(int logId, const char *column)
    {
        return Scalar(QStringLiteral(
                          "SELECT group_concat(v) FROM (SELECT %1 AS v FROM TRACKPOINTS WHERE LOGID = ? "
                          "ORDER BY SAMPLETIME)")
                          .arg(QLatin1String(column)),
                      {logId})
            .toString();
    }
    // Joining with NULL gives NULL in SQL, and group_concat leaves NULLs out. Without the IFNULL a
    // bookmark that has no oxygen mix would vanish from the result instead of showing a dash.
    // ItemID order stands for the order of insertion.
    QString Bookmarks(int logId)
    {
        return Scalar(
                   QStringLiteral("SELECT group_concat(b, ';') FROM (SELECT Type || ' ' || Name || ' ' || "
                                  "Sampletime || ' ' || Altitude || ' ' || IFNULL(Oxygenmix, '-') AS b FROM "
                                  "Bookmarks WHERE LogID = ? ORDER BY ItemID)"),
                   {logId})
            .toString();
    }
    // Counts dive logs of any origin, so a dive that a test adds by hand is included in the
    // number.
    int Dives() { return Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = ?"), {int(ikDiveLog)}); }
};

TEST_F(DiveReader, TheHeaderIsStoredInMetricUnits)
{
    DiveRow row(7);
    row.Set(18, QStringLiteral("Red Sea"))
        .Set(19, QStringLiteral("Blue Hole"))
        .Set(2, QStringLiteral(" 3/ 4/2001"));
    // Date and time are padded with blanks instead of zeros, and the day comes first: the row
    // stands for 3 April 2001, 09:05.
    row.Set(3, QStringLiteral(" 9: 5"));
    WriteDives({row});
    // Notes belong to a dive by the key in their first field, not by position, so the line for 8
    // between the two for 7 must be passed over. The pieces are joined without a separator, and
    // two blanks in a row become a line break.
    WriteSet("export$NOT.CSV",
             {CsvLine({"7", "First  line"}), CsvLine({"8", "other"}), CsvLine({"7", " and more"})});
    ASSERT_EQ(RunDives(), 1) << Messages().join(QLatin1Char('\n')).toStdString();
    const int id = OnlyDive();

    // The name is the dive number, 12 in the default row, followed by the date with its zeros
    // filled in.
    EXPECT_EQ(Column(id, "NAME").toString(), QStringLiteral("12. 03/04/2001"));
    const TDateTime start = TDateTime::EncodeDate(2001, 4, 3).Val() + TDateTime::EncodeTime(9, 5, 0, 0).Val();
    EXPECT_NEAR(Column(id, "STARTTIME").toDouble(), start.Val(), 1e-9);
    // Times are stored in days, so the dive time of 2400 seconds is divided by 86400. A tolerance
    // of 1e-9 days is about a tenth of a millisecond.
    EXPECT_NEAR(Column(id, "ENDTIME").toDouble(), start.Val() + 2400 / 86400.0, 1e-9);
    EXPECT_EQ(Column(id, "MEMO").toString(), QStringLiteral("First\nline and more"));
    EXPECT_EQ(Column(id, "PARENT").toInt(), m_data->AllDivesFolderId);

    struct Expected {
        const char *column;
        double value;
    };
    // Depths are feet times 0.3048 (98.5 gives 30.0228), pressures psi times 68.95 (3000 gives
    // 206850) and weights pounds times 0.4545 (11 gives 5). Temperatures go from Fahrenheit to
    // Celsius: (86 - 32) x 5 / 9 = 30.
    const Expected numbers[] = {
        {"I_CUSTOM5", 1},
        {"I_CUSTOM23", 1},
        {"DISTANCE", 2400},
        {"D_CUSTOM1", 3600},
        {"D_CUSTOM9", 98.5 * 0.3048},
        {"D_CUSTOM10", 45 * 0.3048},
        {"I_CUSTOM4", 20},
        {"I_CUSTOM2", 1},
        {"I_CUSTOM3", 2},
        {"I_CUSTOM13", 30}, // 86 F
        {"I_CUSTOM14", 25}, // 77 F
        {"I_CUSTOM15", 20}, // 68 F
        {"D_CUSTOM11", 80},
        {"I_CUSTOM6", 1}, // code 2: cubic feet
        {"D_CUSTOM12", 3000 * 68.95},
        {"D_CUSTOM13", 3000 * 68.95},
        {"D_CUSTOM14", 500 * 68.95},
        {"D_CUSTOM5", 11 * 0.45454545454545453},
        {"I_CUSTOM8", 21},
        {"I_CUSTOM9", 0},
        {"I_CUSTOM12", 10},
        {"D_CUSTOM15", 1.5},
        {"D_CUSTOM23", 9.5},
        {"I_CUSTOM17", 120}, // the previous dive's depth stays in feet
        {"D_CUSTOM6", 1.4},
        {"I_CUSTOM7", 100},
        {"B_CUSTOM1", 1},
        {"I_CUSTOM1", 1},
        {"B_CUSTOM2", 0},
        {"I_CUSTOM27", 0},
    };
    for (const Expected &e : numbers)
        EXPECT_NEAR(Column(id, e.column).toDouble(), e.value, 1e-6) << e.column;
    const std::pair<const char *, QString> texts[] = {
        {"T_CUSTOM1", FixString(14005)},
        {"T_CUSTOM5", QStringLiteral("123456")},
        {"T_CUSTOM2", QStringLiteral("Jo Diver")},
        {"T_CUSTOM3", QStringLiteral("Red Sea")},
        {"T_CUSTOM4", QStringLiteral("Blue Hole")},
        {"T_CUSTOM11", QStringLiteral("Sunny")},
        {"T_CUSTOM10", QStringLiteral("20 m")},
        {"T_CUSTOM8", QStringLiteral("Ann")},
        {"T_CUSTOM9", QStringLiteral("Bob")},
        {"T_CUSTOM6", QStringLiteral("Sea Star")},
        {"T_CUSTOM7", QStringLiteral("AL80")},
        {"T_CUSTOM12", QStringLiteral("u1")},
        {"T_CUSTOM16", QStringLiteral("u5")},
    };
    for (const auto &[column, text] : texts)
        EXPECT_EQ(Column(id, column).toString(), text) << column;
    // The SAC rate from the model's standard volume, in litres per minute.
    EXPECT_GT(Column(id, "D_CUSTOM4").toDouble(), 0);
}

TEST_F(DiveReader, FourProfileLinesGiveFourSamplesWithTheirPressureDrop)
{
    WriteDives({DiveRow(7)});
    WriteProfile({ProfileRow(7, 1, 30), ProfileRow(7, 2, 60), ProfileRow(7, 3, 60), ProfileRow(7, 4, 10)});
    ASSERT_EQ(RunDives(), 1);
    const int id = OnlyDive();
    EXPECT_EQ(Samples(id, "SAMPLETIME"), QStringLiteral("20,40,60,80"));
    // The profile has no pressures of its own, so the fall from start to end is spread evenly over
    // the samples. (206850 - 34475) / 4 = 43093.75, and the expected values go down in whole steps
    // of 43094. The first sample still has the full start pressure.
    EXPECT_EQ(Samples(id, "D_CUSTOM3"), QStringLiteral("206850.0,163756.0,120662.0,77568.0"));
    EXPECT_EQ(
        Samples(id, "ALTITUDE"),
        QStringList({Num(30 * 0.3048), Num(60 * 0.3048), Num(60 * 0.3048), Num(10 * 0.3048)}).join(','));
    // No measured cylinder pressure comes with the old files.
    EXPECT_EQ(Samples(id, "D_CUSTOM1"), QStringLiteral("0.0,0.0,0.0,0.0"));
    // The samples hold the air consumption with one decimal, the header in full, so the header's
    // value is rounded before it is compared with the largest sample value.
    const double sac = std::round(Column(id, "D_CUSTOM4").toDouble() * 10) / 10;
    EXPECT_NEAR(
        Scalar(QStringLiteral("SELECT MAX(D_CUSTOM2) FROM TRACKPOINTS WHERE LOGID = ?"), {id}).toDouble(),
        sac, 1e-9);
}

TEST_F(DiveReader, ADiveWithoutProfileLinesIsStoredWithItsHeaderOnly)
{
    // Field 5 is the dive's number within its series. The second row needs another one, since with
    // the default both rows would carry the same dive computer numbers.
    WriteDives({DiveRow(7), DiveRow(8).Set(5, QStringLiteral("2"))});
    // The profile file starts with a line of the second dive. The reader must find nothing for the
    // first dive and still have this line for the second.
    WriteProfile({ProfileRow(8, 1, 30)});
    ASSERT_EQ(RunDives(), 2);
    const int first = OnlyDive();
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ?"), {first}), 0);
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 1);
}

TEST_F(DiveReader, ASampleRateOfZeroSamplesAMinuteApart)
{
    // Field 13 is the sample interval in seconds. Zero would put the samples all at the same time,
    // so 60 takes its place, both for the sample times and in the stored header.
    WriteDives({DiveRow(7).Set(13, QStringLiteral("0"))});
    WriteProfile({ProfileRow(7, 1, 30), ProfileRow(7, 2, 30)});
    ASSERT_EQ(RunDives(), 1);
    EXPECT_EQ(Samples(OnlyDive(), "SAMPLETIME"), QStringLiteral("60,120"));
    EXPECT_EQ(Column(OnlyDive(), "I_CUSTOM4").toInt(), 60);
}

TEST_F(DiveReader, BookmarksFollowTheFlagsInTheirOrder)
{
    WriteDives({DiveRow(7)});
    WriteProfile({
        ProfileRow(7, 1, 40).Flag(3).Flag(8),               // Deco, Bookmark
        ProfileRow(7, 2, 30).Flag(6),                       // Surface, at 1.2 m whatever the depth
        ProfileRow(7, 3, 20).Set(45, QStringLiteral("32")), // a gas change on a 46-field line
        ProfileRow(7, 4, 20).Set(45, QStringLiteral("0")),
        ProfileRow(7, 5, 10).Short().Flag(4).Flag(5).Flag(7).Flag(9).Flag(10),
    });
    ASSERT_EQ(RunDives(), 1);
    // The flags sit on profile lines in feet and the bookmarks hold metres: 12.192, 6.096 and
    // 3.048.
    const QString at40 = Num(40 * 0.3048), at20 = Num(20 * 0.3048), at10 = Num(10 * 0.3048);
    EXPECT_EQ(
        Bookmarks(OnlyDive()),
        QStringList(
            {QStringLiteral("126 Deco 20 %1 -").arg(at40), QStringLiteral("124 Bookmark 20 %1 -").arg(at40),
             QStringLiteral("125 Surface 40 1.2 -"), QStringLiteral("135 Gas change 32% 60 %1 32").arg(at20),
             QStringLiteral("120 Slow 100 %1 -").arg(at10), QStringLiteral("127 Ceiling 100 %1 -").arg(at10),
             QStringLiteral("123 Violation 100 %1 -").arg(at10),
             QStringLiteral("129 Safety stop 100 %1 -").arg(at10),
             QStringLiteral("121 Error 100 %1 -").arg(at10)})
            .join(';'));
}

TEST_F(DiveReader, TheGearOfTheDiveIsLinkedUnderTheStoredDive)
{
    WriteDives({DiveRow(7), DiveRow(8).Set(5, QStringLiteral("2"))});
    // The lines are not in the order of the dives, so the match has to go by the key in the first
    // field. The last field tells a single piece (1) from a kit (2).
    WriteSet("export$DGE.CSV",
             {CsvLine({"8", "Fins", "1"}), CsvLine({"7", "Wetsuit", "1"}), CsvLine({"7", "Kit A", "2"})});
    ASSERT_EQ(RunDives(), 2);
    const int first = OnlyDive();
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT group_concat(NAME) FROM (SELECT NAME FROM ITEMS WHERE TYPE = ? AND "
                              "PARENT = ? ORDER BY ITEMID)"),
               {int(ikGearLink), first})
            .toString(),
        QStringLiteral("Wetsuit,Kit A"));
    // Besides the link under the dive, the kit itself must exist as an item of its own type.
    EXPECT_GT(ItemId(ikDiveKit, QStringLiteral("Kit A")), 0);
}

TEST_F(DiveReader, ASecondRunStoresNothingUnlessDuplicatesAreImportedAndStillMovesSites)
{
    const int location =
        logbook::AddItem(*m_data, ikLocation, QStringLiteral("Red Sea"), m_data->LocationFolderId, m_userId);
    // A dive log bearing the site's name is not moved: only a site is.
    const int namesake =
        logbook::AddItem(*m_data, ikDiveLog, QStringLiteral("blue hole"), m_data->AllDivesFolderId, m_userId);
    // The items were added directly, so the tree's data set is read again to let the reader find
    // them.
    m_data->RefreshDataSet1(m_data->TreeSlot);
    WriteDives({DiveRow(7).Set(18, QStringLiteral("Red Sea")).Set(19, QStringLiteral("Blue Hole"))});
    WriteProfile({ProfileRow(7, 1, 30)});
    ASSERT_EQ(RunDives(), 1);
    // Two dives: the namesake added by hand and the imported one.
    EXPECT_EQ(Dives(), 2);

    const int site =
        logbook::AddItem(*m_data, ikSite, QStringLiteral("Blue Hole"), m_data->SitesFolderId, m_userId);
    m_data->RefreshDataSet1(m_data->TreeSlot);
    // Nothing is stored the second time, yet the site created since the first run must still go
    // under its location. Moving sites therefore cannot depend on a dive being stored.
    EXPECT_EQ(RunDives(), 0);
    EXPECT_EQ(Dives(), 2);
    EXPECT_EQ(Column(site, "PARENT").toInt(), location);
    EXPECT_EQ(Column(namesake, "PARENT").toInt(), m_data->AllDivesFolderId);

    m_import.ImportDuplicated = true;
    EXPECT_EQ(RunDives(), 1);
    EXPECT_EQ(Dives(), 3);
    // The repeated dive gets a sample of its own, so two dives with one profile line each make two
    // rows.
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 2);
}

TEST_F(DiveReader, AShortcutGoesIntoTheSelectedFolderButNotIntoAllDives)
{
    // The folder lies directly under the user and contains a dive, so the same target can be
    // reached by selecting the dive or the folder itself.
    const int folder = logbook::AddItem(*m_data, ikFolder, QStringLiteral("Egypt"), m_userId, m_userId);
    const int other = logbook::AddItem(*m_data, ikDiveLog, QStringLiteral("Old dive"), folder, m_userId);
    WriteDives({DiveRow(7), DiveRow(8).Set(5, QStringLiteral("2"))});

    struct Selection {
        int parent, item, type;
        int expectedFolder; // -1: no shortcut
    };
    const Selection cases[] = {
        {folder, other, ikDiveLog, folder},                         // a dive inside F: into F
        {m_userId, folder, ikFolder, folder},                       // F itself
        {m_userId, m_data->AllDivesFolderId, ikAllDivesFolder, -1}, // "All dives": none
    };
    for (const Selection &c : cases) {
        // This removes the hand-made dive along with the imported ones, because it has the same
        // type. The next statement puts it back under its old id, which the table of cases refers
        // to.
        Exec(QStringLiteral("DELETE FROM ITEMS WHERE TYPE IN (?, ?)"), {int(ikDiveLog), int(ikShortcut)});
        Exec(QStringLiteral("INSERT INTO ITEMS (ITEMID, TYPE, NAME, PARENT, USERID) VALUES (?, ?, ?, ?, ?)"),
             {other, int(ikDiveLog), QStringLiteral("Old dive"), folder, m_userId});
        // Parent, item and type describe one selection and are set together. For a dive the target
        // is its parent, for a folder the folder itself.
        m_import.SelectedParentId = c.parent;
        m_import.SelectedItemId = c.item;
        m_import.SelectedItemType = c.type;
        ASSERT_EQ(RunDives(), 2);
        const int shortcuts = Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = ?"), {int(ikShortcut)});
        if (c.expectedFolder < 0) {
            EXPECT_EQ(shortcuts, 0) << c.type;
            continue;
        }
        EXPECT_EQ(shortcuts, 2) << c.type;
        // I_CUSTOM24 holds the id of the dive a shortcut stands for. The query follows it to make
        // sure that the target is an imported dive and not the old one in the folder. Both
        // imported dives bear the same name.
        EXPECT_EQ(
            Count(QStringLiteral("ITEMS"),
                  QStringLiteral("TYPE = ? AND PARENT = ? AND I_CUSTOM24 IN (SELECT ITEMID FROM ITEMS WHERE "
                                 "TYPE = ? AND NAME = ?)"),
                  {int(ikShortcut), c.expectedFolder, int(ikDiveLog), QStringLiteral("12. 03/04/2001")}),
            2)
            << c.type;
    }
}

TEST_F(DiveReader, ADiveThatFailsHalfWayLeavesNothingOfItselfAndTheEarlierDivesWhole)
{
    WriteDives({DiveRow(7), DiveRow(8).Set(5, QStringLiteral("2")), DiveRow(9).Set(5, QStringLiteral("3"))});
    // Flag 7 makes a violation bookmark. The first dive has one, which the database accepts; the
    // second dive's comes on its second sample, when part of that dive has already been written.
    WriteProfile({ProfileRow(7, 1, 30).Flag(7), ProfileRow(8, 1, 30), ProfileRow(8, 2, 30).Flag(7),
                  ProfileRow(9, 1, 30)});
    WriteSet("export$DGE.CSV", {CsvLine({"7", "Wetsuit", "1"}), CsvLine({"8", "Fins", "1"})});
    // A folder is selected so that shortcuts are made too, which lets the test see that the failed
    // dive leaves none.
    m_import.SelectedParentId = m_userId;
    m_import.SelectedItemId = logbook::AddItem(*m_data, ikFolder, QStringLiteral("Trip"), m_userId, m_userId);
    m_import.SelectedItemType = ikFolder;
    // The second dive's bookmark is refused by the database (its first one goes in).
    Exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON Bookmarks WHEN (SELECT COUNT(*) FROM Bookmarks) >= 1 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

    // A refusal by the database ends the run, unlike a line that cannot be read. The third dive
    // has no bookmark and could have been stored, but it is not reached.
    EXPECT_EQ(RunDives(), 1);
    ASSERT_FALSE(Messages().isEmpty());
    EXPECT_TRUE(Messages().constLast().startsWith(QStringLiteral("TImport::AddDiveLogs -> ")))
        << Messages().constLast().toStdString();
    EXPECT_EQ(Dives(), 1);
    const int first = OnlyDive();
    // One sample in the whole table, and the next check ties it to the first dive. Together they
    // rule out samples of the failed dive left behind without a parent.
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 1);
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ?"), {first}), 1);
    EXPECT_EQ(Count(QStringLiteral("Bookmarks")), 1);
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = ?"), {int(ikShortcut)}), 1);
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = ?"), {int(ikGearLink)}), 1);
    EXPECT_EQ(ItemId(ikGear, QStringLiteral("Fins")), 0) << "the failed dive's new gear is rolled back";
}

TEST_F(DiveReader, AnUnreadableDiveIsLeftOutWholeAndTheOthersAreStored)
{
    struct Bad {
        const char *what;
        int field;
        const char *value;
        const char *reason;
    };
    // Each case spoils one field of the middle row and names the reason expected in the message.
    // 4294967295 consists of digits alone but is above 2147483647, the largest 32-bit int.
    const Bad cases[] = {
        {"dive time beyond an int", 6, "4294967295", "'4294967295' is not a valid integer value"},
        {"series", 4, "x", "'x' is not a valid integer value"},
        {"date", 2, "31/02/2001x", "is not a valid date"},
        {"time of day", 3, "25:00", "'25:00' is not a valid time of day"},
        {"boolean", 73, "maybe", "'maybe' is not a valid boolean value"},
        {"dive number", 1, "12a", "'12a' is not a valid integer value"},
    };
    for (const Bad &bad : cases) {
        // Each round starts without dives, otherwise rows 7 and 9 would be duplicates of those
        // stored in the round before and the count of two would fail.
        Exec(QStringLiteral("DELETE FROM ITEMS WHERE TYPE = ?"), {int(ikDiveLog)});
        WriteDives({DiveRow(7).Set(5, QStringLiteral("1")),
                    DiveRow(8).Set(5, QStringLiteral("2")).Set(bad.field, QLatin1String(bad.value)),
                    DiveRow(9).Set(5, QStringLiteral("3"))});
        // The left-out dive's profile lines and gear go with it; the next dive's are its own.
        WriteProfile({ProfileRow(7, 1, 30), ProfileRow(8, 1, 30).Flag(8), ProfileRow(8, 2, 30),
                      ProfileRow(9, 1, 30), ProfileRow(9, 2, 40), ProfileRow(9, 3, 50)});
        WriteSet("export$DGE.CSV", {CsvLine({"8", "Fins", "1"}), CsvLine({"9", "Wetsuit", "1"})});
        EXPECT_EQ(RunDives(), 2) << bad.what;
        EXPECT_EQ(Dives(), 2) << bad.what;
        EXPECT_TRUE(Messages().isEmpty()) << bad.what << ": the reader goes on without a box";
        ASSERT_EQ(m_import.LeftOutDives.size(), 1) << bad.what;
        const QString leftOut = m_import.LeftOutDives[0];
        // The message quotes the dive number as it stands in the file, so it reads 12a when that
        // field is the bad one and 12 otherwise. The line number counts lines of the dive file.
        EXPECT_TRUE(
            leftOut.startsWith(QStringLiteral("Dive %1 (line 2): ").arg(bad.field == 1 ? "12a" : "12")))
            << leftOut.toStdString();
        EXPECT_TRUE(leftOut.contains(QLatin1String(bad.reason))) << leftOut.toStdString();
        // The dives share a name, so the third is found by its number within the series, field 5,
        // which is stored in I_CUSTOM23.
        const int nine = Scalar(QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = ? AND I_CUSTOM23 = 3"),
                                {int(ikDiveLog)})
                             .toInt();
        ASSERT_GT(nine, 0) << bad.what;
        // Three samples with exactly these depths show that the reader skipped the two profile
        // lines of the dive left out and did not give them to its successor.
        EXPECT_EQ(Samples(nine, "ALTITUDE"),
                  QStringList({Num(30 * 0.3048), Num(40 * 0.3048), Num(50 * 0.3048)}).join(','))
            << bad.what;
        EXPECT_EQ(Count(QStringLiteral("Bookmarks")), 0) << bad.what;
        EXPECT_EQ(
            Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = ? AND NAME = 'Fins'"), {int(ikGearLink)}),
            0)
            << bad.what;
        // The links are deleted separately because the statement at the start of a round removes
        // items of the dive type alone.
        Exec(QStringLiteral("DELETE FROM ITEMS WHERE TYPE = ?"), {int(ikGearLink)});
    }

    // A dive line or a profile line too short for the fields read.
    WriteSet("export.CSV",
             {DiveRow(7).Line(), CsvLine({"8", "13"}), DiveRow(9).Set(5, QStringLiteral("3")).Line(),
              DiveRow(10).Set(5, QStringLiteral("4")).Line()});
    // The last line has four fields, too few for a sample. That makes dive 10 unreadable although
    // its own line in the dive file is complete.
    WriteSet("export$PRO.CSV",
             {ProfileRow(8, 1, 30).Line(), ProfileRow(9, 1, 30).Line(), CsvLine({"10", "1", "30", "0"})});
    WriteSet("export$DGE.CSV", {});
    Exec(QStringLiteral("DELETE FROM ITEMS WHERE TYPE = ?"), {int(ikDiveLog)});
    // Dives 7 and 9 remain. The first has no profile lines here, which does not stop it from being
    // stored.
    EXPECT_EQ(RunDives(), 2);
    ASSERT_EQ(m_import.LeftOutDives.size(), 2) << m_import.LeftOutDives.join('\n').toStdString();
    EXPECT_TRUE(
        m_import.LeftOutDives[0].startsWith(QStringLiteral("Dive 13 (line 2): The line has 2 fields")));
    EXPECT_TRUE(
        m_import.LeftOutDives[1].startsWith(QStringLiteral("Dive 12 (line 4): The line has 4 fields")));
    // The count covers the whole table, so it also needs the samples of the earlier rounds to have
    // gone with their deleted dives.
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 1) << "dive 9's one sample";
}

TEST_F(DiveReader, NoDiveFileAnswersZero)
{
    // No set has been written at this point. A missing dive file counts as nothing to import, not
    // as an error, so there is no message either.
    EXPECT_EQ(RunDives(), 0);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST(DeviceModels, GiveTheModelTypes)
{
    // Several device codes share one model type. Codes that are not known, such as 31 right after
    // 30, give -1 instead of the type of a neighbour.
    const std::pair<int, int> table[] = {{3, 4},   {4, 4},  {5, 4},   {10, 3},  {11, 3},
                                         {12, 3},  {30, 1}, {251, 2}, {252, 0}, {253, 0},
                                         {254, 0}, {0, -1}, {31, -1}, {999, -1}};
    for (const auto &[code, type] : table)
        EXPECT_EQ(TImport::ModelTypeFromDeviceModel(code), type) << code;
}

TEST_F(DiveReader, TheModelIsSetUpFromTheFirstLineAndItsLoadsCarriedThroughASeries)
{
    std::vector<TSimulator::Values> loadsAtStart;
    std::vector<int> modelTypes;
    // Called as a dive's replay begins. The loads are copied because the model goes on changing
    // during the replay. The lambda refers to vectors of this test, so it must not be called after
    // the test body ends.
    m_import.DiveReplayStarting = [&](const TSimulator &model) {
        loadsAtStart.push_back(model.Load);
        modelTypes.push_back(model.ModelType);
    };
    // Field 10 is the device code and field 4 the series. The second row's code 30 would give type
    // 1, so three times type 2 proves that later rows do not set the model up again.
    WriteDives({DiveRow(7).Set(10, QStringLiteral("251")),
                DiveRow(8).Set(5, QStringLiteral("2")).Set(10, QStringLiteral("30")),
                DiveRow(9).Set(4, QStringLiteral("2")).Set(5, QStringLiteral("3"))});
    WriteProfile(
        {ProfileRow(7, 1, 100), ProfileRow(7, 2, 100), ProfileRow(8, 1, 100), ProfileRow(9, 1, 100)});
    ASSERT_EQ(RunDives(), 3);
    ASSERT_EQ(loadsAtStart.size(), 3u);
    // Type 2 from the first line's code 251, kept for the whole file.
    EXPECT_EQ(modelTypes, (std::vector<int>{2, 2, 2}));
    // The second dive of series 1 starts with the loads the first left; series 2 starts afresh.
    EXPECT_NE(loadsAtStart[1], loadsAtStart[0]);
    // Exact equality is meant: a new series has to start from the very same loads as the first
    // dive of the file, with no trace of the dives between.
    EXPECT_EQ(loadsAtStart[2], loadsAtStart[0]);

    loadsAtStart.clear();
    modelTypes.clear();
    Exec(QStringLiteral("DELETE FROM ITEMS WHERE TYPE = ?"), {int(ikDiveLog)});
    // Code 77 has no model type. The model is then set up with -1, and the dive is stored all the
    // same.
    WriteDives({DiveRow(7).Set(10, QStringLiteral("77"))});
    ASSERT_EQ(RunDives(), 1);
    EXPECT_EQ(modelTypes, (std::vector<int>{-1}));

    // A first line that cannot be read: the model is set up from the first line that can.
    modelTypes.clear();
    Exec(QStringLiteral("DELETE FROM ITEMS WHERE TYPE = ?"), {int(ikDiveLog)});
    WriteDives({DiveRow(7).Set(4, QStringLiteral("x")).Set(10, QStringLiteral("30")),
                DiveRow(8).Set(5, QStringLiteral("2")).Set(10, QStringLiteral("251"))});
    ASSERT_EQ(RunDives(), 1);
    // Had the unreadable row's code 30 been used, the type would be 1. The expected 2 comes from
    // code 251 in the second row.
    EXPECT_EQ(modelTypes, (std::vector<int>{2}));
}

TEST_F(DiveReader, ADuplicateTestThatCannotTellStopsTheReaderInsteadOfSkippingTheDive)
{
    WriteDives({DiveRow(7)});
    ASSERT_EQ(RunDives(), 1);
    // The duplicate test's data set is lost: the layer cannot run the test's query.
    m_data->DuplicateTestSlot = TADOData::MaxDataSets - 1;
    // Dive computer numbers that a stored dive has too, so that the duplicate test is asked.
    WriteDives(
        {DiveRow(8).Set(2, QStringLiteral("04/04/2001")), DiveRow(9).Set(2, QStringLiteral("05/04/2001"))});
    // Without an answer the reader can neither skip the dive, which would lose it unnoticed, nor
    // store it, which could make a double. It stops with a message, and neither row is stored.
    EXPECT_EQ(RunDives(), 0);
    EXPECT_EQ(Dives(), 1);
    ASSERT_FALSE(Messages().isEmpty());
    EXPECT_TRUE(Messages().constLast().startsWith(QStringLiteral("TImport::AddDiveLogs -> ")));
    EXPECT_TRUE(Messages().constLast().contains(QStringLiteral("could not be told")));
    // With duplicates imported there is nothing to tell.
    m_import.ImportDuplicated = true;
    // With duplicates allowed the lost data set does not matter, because the question is not
    // asked. Both rows go in.
    EXPECT_EQ(RunDives(), 2);
}

TEST_F(DiveReader, NumbersWithAPointReadTheSameUnderACommaLocale)
{
    // Unlike the values in the default row, the fields set below have fractions that would be
    // misread or refused if the point were not taken as the decimal sign: 3000.5 x 68.95 =
    // 206884.475.
    platform::ScopedRegional comma(CommaSettings());
    WriteDives({DiveRow(7).Set(32, QStringLiteral("3000.5000")).Set(29, QStringLiteral("80.12345"))});
    // Field 2 of a profile line is the depth in feet. It is set as text to get a fraction in,
    // replacing the 0 given to the constructor; 33.4 feet become 10.18032 metres.
    WriteProfile({ProfileRow(7, 1, 0).Set(2, QStringLiteral("33.4")),
                  ProfileRow(7, 2, 0).Set(2, QStringLiteral("100.0"))});
    ASSERT_EQ(RunDives(), 1);
    const int id = OnlyDive();
    EXPECT_NEAR(Column(id, "D_CUSTOM13").toDouble(), 3000.5 * 68.95, 1e-6);
    EXPECT_NEAR(Column(id, "D_CUSTOM11").toDouble(), 80.12345, 1e-9);
    EXPECT_NEAR(Column(id, "D_CUSTOM9").toDouble(), 98.5 * 0.3048, 1e-9);
    EXPECT_EQ(Samples(id, "ALTITUDE"), QStringList({Num(33.4 * 0.3048), Num(100 * 0.3048)}).join(','));
}
