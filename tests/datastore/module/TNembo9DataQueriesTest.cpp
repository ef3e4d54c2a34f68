// Queries about logs, the dive numbering, the default log names and the ignored mark.
#include "ModuleTestSupport.h"

#include "datastore/ZyloDateTime.h"

using namespace logbook;

namespace
{

// Checks what the module answers about logs and how it numbers, names and ignores them, by storing
// rows, calling the module and reading single columns back. The name parts and the first dive
// number are user settings, so they are written before the call that depends on them. Several
// tests add a second user to show that numbering and naming stop at the current one. The free
// AddDiveLog stores a log, whereas the module's method of the same name hangs a shortcut to a log
// in a folder.
class QueriesTest : public ModuleTest
{
protected:
    int Number(int id) { return ItemValue(*m_db, id, QStringLiteral("I_CUSTOM11")).toInt(); }
    QString Name(int id) { return ItemValue(*m_db, id, QStringLiteral("NAME")).toString(); }
    // The three parts are joined by single spaces, and a part that gives no text still leaves its
    // space. Codes 1, 0, 0 for dive 12 therefore give "12." followed by two spaces.
    void SetNameParts(int a, int b, int c)
    {
        SetUserSetting(QStringLiteral("DefaultLogName_1_"), a);
        SetUserSetting(QStringLiteral("DefaultLogName_2_"), b);
        SetUserSetting(QStringLiteral("DefaultLogName_3_"), c);
    }
};

TEST_F(QueriesTest, GetItemTypeAnswersTheKindOrZeroForAMissingRow)
{
    EXPECT_EQ(m_db->GetItemType(m_user.allDives), ikAllDivesFolder);
    EXPECT_EQ(m_db->GetItemType(m_user.user), ikUser);
    EXPECT_EQ(m_db->GetItemType(999999), 0);
}

TEST_F(QueriesTest, BuildOrClauseForSQLListsTheIdsAndRefusesAnythingButPlainNames)
{
    EXPECT_EQ(m_db->BuildOrClauseForSQL(QStringLiteral("ITEMS"), QStringLiteral("ITEMID"), {3, 7}),
              QStringLiteral("ITEMS.ITEMID IN(3,7)"));
    EXPECT_EQ(m_db->BuildOrClauseForSQL(QStringLiteral("Bookmarks"), QStringLiteral("LogID"), {12}),
              QStringLiteral("Bookmarks.LogID IN(12)"));
    // Table and column names go into the SQL text itself, so a name holding brackets or spaces is
    // refused with an exception.
    EXPECT_THROW(m_db->BuildOrClauseForSQL(QStringLiteral("ITEMS"), QStringLiteral("ITEMID) OR (1=1"), {1}),
                 EDatabaseError);
    // The refusal is also shown as a message that begins with the name of the method.
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_TRUE(m_dialogs.Messages()[0].startsWith(QStringLiteral("TNembo9Data::BuildOrClauseForSQL -> ")));
}

TEST_F(QueriesTest, TheGearListOfALogNamesItsGearLinks)
{
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 1, 40000.0);
    AddItem(*m_db, ikGearLink, QStringLiteral("Fins"), log, m_user.user);
    // This gear link is inserted without a NAME, which the list has to show as "No name" and not
    // leave out.
    m_db->ExecQuery(QStringLiteral("INSERT INTO ITEMS (TYPE, PARENT, USERID) VALUES (21, ?, ?)"),
                    {log, m_user.user});
    AddItem(*m_db, ikGearLink, QStringLiteral("Mask"), log, m_user.user);
    AddItem(*m_db, ikPicture, QStringLiteral("photo.jpg"), log, m_user.user);
    QStringList list = {QStringLiteral("stale")};

    m_db->GetLogsGearList(log, list);

    // The stale entry is gone, the picture is not listed, and the links come in the order they
    // were stored.
    EXPECT_EQ(list, QStringList({"Fins", "No name", "Mask"}));
}

TEST_F(QueriesTest, AlarmPointsAreNamedBookmarksThatAreNeitherAnnotationsNorBookmarks)
{
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 1, 40000.0);
    const int other = AddDiveLog(*m_db, m_user, QStringLiteral("Wreck"), 2, 40001.0);
    // Of these six types 120, 123, 126 and 135 count, which makes the expected 4; 150 and 124 are
    // no alarms.
    for (int type : {120, 123, 126, 135, 150, 124})
        AddBookmark(*m_db, log, m_user.user, type, QStringLiteral("event"));
    // An alarm type without a text does not count, and neither does the alarm of the other log
    // below.
    AddBookmark(*m_db, log, m_user.user, 121, QVariant());
    AddBookmark(*m_db, other, m_user.user, 121, QStringLiteral("Error"));

    EXPECT_EQ(m_db->GetLogsAlarmPointsCount(log), 4);
    EXPECT_EQ(m_db->GetLogsAlarmPointsCount(999999), 0);
}

TEST_F(QueriesTest, ShortcutTargetsAreListedForTheShortcutsOfTheSelection)
{
    const int a = AddDiveLog(*m_db, m_user, QStringLiteral("a"), 1, 40000.0);
    const int b = AddDiveLog(*m_db, m_user, QStringLiteral("b"), 2, 40001.0);
    const int toA = m_db->AddDiveLog(QStringLiteral("a"), a, m_user.myDives, false);
    const int toB = m_db->AddDiveLog(QStringLiteral("b"), b, m_user.myDives, false);
    QStringList targets = {QStringLiteral("stale")};

    // The folder in the middle of the selection is passed over, and the targets keep the order of
    // the shortcuts.
    EXPECT_EQ(m_db->GetIDsForShortCuts({toA, m_user.myDives, toB}, targets), 0);
    EXPECT_EQ(targets, QStringList({QString::number(a), QString::number(b)}));

    // A log is not a shortcut to itself, so nothing is found here. The result is then -1, and the
    // list is emptied all the same.
    EXPECT_EQ(m_db->GetIDsForShortCuts({a, m_user.myDives}, targets), -1);
    EXPECT_TRUE(targets.isEmpty());
}

// ------------------------------------------------------------------------------------------ numbering

TEST_F(QueriesTest, TheHighestNumberCountsIgnoredLogsAndStartsFromTheFirstDiveNumber)
{
    EXPECT_EQ(m_db->GetMaxDiveNumber(false), 0);
    EXPECT_EQ(m_db->GetMaxDiveNumber(true), 0);
    SetUserSetting(QStringLiteral("STARTDIVE_"), 100);
    // With no logs yet the answer is one below the first dive number, so that the next dive, one
    // higher, gets 100.
    EXPECT_EQ(m_db->GetMaxDiveNumber(false), 99);

    AddDiveLog(*m_db, m_user, QStringLiteral("a"), 5, 40000.0);
    AddDiveLog(*m_db, m_user, QStringLiteral("b"), 9, 40001.0, 1, {{"B_CUSTOM2", true}});
    const UserTree bert = AddUserWithTree(*m_db, QStringLiteral("Bert"));
    AddDiveLog(*m_db, bert, QStringLiteral("c"), 50, 40001.0);
    // The 9 comes from the ignored log, and Bert's 50 is not counted. Once the user has logs, the
    // 99 derived from the first dive number no longer matters.
    EXPECT_EQ(m_db->GetMaxDiveNumber(false), 9);
    EXPECT_EQ(m_db->GetMaxDiveNumber(true), 0);
}

TEST_F(QueriesTest, RenumberingFollowsStartTimeThenSeriesNumberWithEmptyValuesFirst)
{
    SetUserSetting(QStringLiteral("STARTDIVE_"), 100);
    // The logs are stored out of order and carry old numbers, so the expected sequence can come
    // neither from the order of storing nor from those numbers.
    const int late = AddDiveLog(*m_db, m_user, QStringLiteral("late"), 1, 40010.5, 1);
    const int secondOfSeries = AddDiveLog(*m_db, m_user, QStringLiteral("2nd"), 2, 40005.5, 2);
    const int firstOfSeries = AddDiveLog(*m_db, m_user, QStringLiteral("1st"), 3, 40005.5, 1);
    const int noSeries = AddDiveLog(*m_db, m_user, QStringLiteral("no series"), 4, 40005.5, QVariant());
    const int noStart = AddDiveLog(*m_db, m_user, QStringLiteral("no start"), QVariant(), QVariant(), 1);
    const int ignored =
        AddDiveLog(*m_db, m_user, QStringLiteral("ignored"), 7, 40000.0, 1, {{"B_CUSTOM2", true}});
    const UserTree bert = AddUserWithTree(*m_db, QStringLiteral("Bert"));
    const int bertsLog = AddDiveLog(*m_db, bert, QStringLiteral("Bert's"), 42, 40000.0);

    EXPECT_EQ(m_db->ReOrderDiveNumbers(), 0);

    // An empty start time sorts before any date. Among the three logs at 40005.5 the empty series
    // number comes first, then 1, then 2.
    EXPECT_EQ(Number(noStart), 100);
    EXPECT_EQ(Number(noSeries), 101);
    EXPECT_EQ(Number(firstOfSeries), 102);
    EXPECT_EQ(Number(secondOfSeries), 103);
    EXPECT_EQ(Number(late), 104);
    // An ignored log keeps its old number and uses none up, so the others are numbered without a
    // gap.
    EXPECT_EQ(Number(ignored), 7);
    EXPECT_EQ(Number(bertsLog), 42);

    // Taken back in, the ignored log gets its place by its start time.
    EXPECT_EQ(m_db->IgnoreLog(ignored, false), 0);
    m_db->ReOrderDiveNumbers();
    EXPECT_EQ(Number(noStart), 100);
    // Its start time of 40000.0 lies after the empty one and before 40005.5. It therefore takes
    // 101 and moves the later logs up by one, the last from 104 to 105.
    EXPECT_EQ(Number(ignored), 101);
    EXPECT_EQ(Number(late), 105);
}

TEST_F(QueriesTest, LogsEqualInStartTimeAndSeriesKeepTheOrderTheyWereStoredIn)
{
    // The old numbers 9 and 8 run against the order of storing, so they would swap the result if
    // they decided between equal logs.
    const int first = AddDiveLog(*m_db, m_user, QStringLiteral("a"), 9, 40005.5, 1);
    const int second = AddDiveLog(*m_db, m_user, QStringLiteral("b"), 8, 40005.5, 1);

    m_db->ReOrderDiveNumbers();

    EXPECT_EQ(Number(first), 1);
    EXPECT_EQ(Number(second), 2);
}

// ------------------------------------------------------------------------------------ default names

class LogNamePartTest : public QueriesTest,
                        public ::testing::WithParamInterface<std::tuple<int, int, const char *>>
{
};

// A log of 12 dives: 18 June 2024 at 9:05, 47 min 31 s, 18.46 m in Dahab at the Canyon, with a
// "Nembo 2", second dive of its series.
TEST_P(LogNamePartTest, EachPartCodeGivesItsTextInTheUsersDepthUnit)
{
    const auto [code, depthUnit, expected] = GetParam();
    const TDateTime start = TDateTime::EncodeDate(2024, 6, 18) + TDateTime::EncodeTime(9, 5, 0, 0);
    // DISTANCE holds the dive time in seconds: 47 * 60 + 31 = 2851. That is 47.5 minutes, shown as
    // 48 min, and 18.46 m is about 60.6 feet, shown as 61 ft.
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("old name"), 12, start.Val(), 2,
                               {{"DISTANCE", 2851},
                                {"D_CUSTOM9", 18.46},
                                {"T_CUSTOM3", "Dahab"},
                                {"T_CUSTOM4", "Canyon"},
                                {"T_CUSTOM1", "Nembo 2"}});
    m_db->DepthUnit = static_cast<std::uint8_t>(depthUnit);
    SetNameParts(code, 0, 0);

    // The other two parts are 0 and not -1, so naming is on even when the tested code is -1, and
    // the log still counts as renamed.
    EXPECT_EQ(m_db->ApplyDefaultLogNames(log, false), 1);

    EXPECT_EQ(Name(log), QString::fromUtf8(expected) + QStringLiteral("  "));
}

// Each entry is the part code, the depth unit (0 for metres, 1 for feet) and the expected text.
// Each code runs with both units or gives an empty text, and code 4 is the one whose text changes
// with the unit.
INSTANTIATE_TEST_SUITE_P(BothUnitSystems, LogNamePartTest,
                         ::testing::Values(std::make_tuple(1, 0, "12."), std::make_tuple(1, 1, "12."),
                                           std::make_tuple(2, 0, "18.6.2024 9:05:00"),
                                           std::make_tuple(2, 1, "18.6.2024 9:05:00"),
                                           std::make_tuple(3, 0, "48 min"), std::make_tuple(3, 1, "48 min"),
                                           std::make_tuple(4, 0, "18.5 m"), std::make_tuple(4, 1, "61 ft"),
                                           std::make_tuple(5, 0, "Dahab"), std::make_tuple(5, 1, "Dahab"),
                                           std::make_tuple(6, 0, "Canyon"), std::make_tuple(6, 1, "Canyon"),
                                           std::make_tuple(7, 0, "Nembo 2"), std::make_tuple(7, 1, "Nembo 2"),
                                           std::make_tuple(8, 0, "18.6.2024"),
                                           std::make_tuple(8, 1, "18.6.2024"), std::make_tuple(9, 0, "2"),
                                           std::make_tuple(9, 1, "2"), std::make_tuple(0, 0, ""),
                                           std::make_tuple(-1, 1, "")));

TEST_F(QueriesTest, DepthsTakeTheRegionalDecimalSeparator)
{
    // The comma settings hold until the end of the test, when the object goes out of scope, so the
    // name must be built while it lives.
    platform::ScopedRegional comma(CommaSettings());
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("x"), 1, 40000.0, 1, {{"D_CUSTOM9", 18.46}});
    SetNameParts(4, -1, -1);

    m_db->ApplyDefaultLogNames(log, false);

    EXPECT_EQ(Name(log), QStringLiteral("18,5 m  "));
}

TEST_F(QueriesTest, TheDefaultNameIsTheNumberAndTheStartTimeAndEmptyValuesGiveEmptyParts)
{
    const TDateTime start = TDateTime::EncodeDate(2024, 6, 18) + TDateTime::EncodeTime(9, 5, 30, 0);
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("x"), 12, start.Val());
    const int empty = AddDiveLog(*m_db, m_user, QStringLiteral("y"), QVariant(), QVariant());

    // Log id 0 stands for all logs of the user, and the result is the number of logs renamed. No
    // name parts were set, so the built-in choice of number and start time applies, with the third
    // part empty.
    EXPECT_EQ(m_db->ApplyDefaultLogNames(0, false), 2);

    EXPECT_EQ(Name(log), QStringLiteral("12. 18.6.2024 9:05:30 "));
    // Without a number and a start time just the two joining spaces are left; no 0 and no zero
    // date appear.
    EXPECT_EQ(Name(empty), QStringLiteral("  "));
}

TEST_F(QueriesTest, TypedNamesAreKeptUnlessForced)
{
    // A name that ends in "~" counts as typed by the user.
    const int typed = AddDiveLog(*m_db, m_user, QStringLiteral("Night dive ~"), 3, 40000.0);
    const int plain = AddDiveLog(*m_db, m_user, QStringLiteral("x"), 4, 40000.0);
    const int typedShortcut = m_db->AddDiveLog(QStringLiteral("mine ~"), plain, m_user.myDives, false);
    SetNameParts(1, -1, -1);

    // Only the plain log is counted: the typed one is skipped, and shortcuts do not add to the
    // result.
    EXPECT_EQ(m_db->ApplyDefaultLogNames(0, false), 1);
    EXPECT_EQ(Name(typed), QStringLiteral("Night dive ~"));
    EXPECT_EQ(Name(plain), QStringLiteral("4.  "));
    EXPECT_EQ(Name(typedShortcut), QStringLiteral("mine ~"));

    // Forcing overrides the "~" but stays within the log that was asked for.
    EXPECT_EQ(m_db->ApplyDefaultLogNames(typed, true), 1);
    EXPECT_EQ(Name(typed), QStringLiteral("3.  "));
    EXPECT_EQ(Name(plain), QStringLiteral("4.  "));

    m_db->ApplyDefaultLogNames(0, true);
    // A shortcut has no number of its own. When forced, it takes the new name of its log, here
    // dive 4.
    EXPECT_EQ(Name(typedShortcut), QStringLiteral("4.  "));
}

TEST_F(QueriesTest, AllPartsOffChangesNothing)
{
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("mine"), 3, 40000.0);
    SetNameParts(-1, -1, -1);

    // With all parts at -1 naming is switched off, which even the force flag does not override.
    // The result is -1, to tell this case from 0 renamed logs.
    EXPECT_EQ(m_db->ApplyDefaultLogNames(0, true), -1);
    EXPECT_EQ(Name(log), QStringLiteral("mine"));
}

TEST_F(QueriesTest, AnUnknownPartCodeRenamesNoLogButShortcutsStillFollowTheirLogs)
{
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 3, 40000.0);
    const int shortcut = m_db->AddDiveLog(QStringLiteral("stale"), log, m_user.myDives, false);
    // The codes 1 and 2 are valid, yet the unknown third one stops the naming of the log as a
    // whole; no name is built from the first two parts.
    SetNameParts(1, 2, -7);

    EXPECT_EQ(m_db->ApplyDefaultLogNames(0, false), 0);

    EXPECT_EQ(Name(log), QStringLiteral("Reef"));
    // The step that copies names to shortcuts runs even though no log was renamed, so "stale"
    // gives way to the name the log already had.
    EXPECT_EQ(Name(shortcut), QStringLiteral("Reef"));
    EXPECT_EQ(m_dialogs.Messages().size(), 1);
}

TEST_F(QueriesTest, ShortcutsTakeTheNameAndStartTimeOfTheirLog)
{
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 5, 40000.0);
    const int other = AddDiveLog(*m_db, m_user, QStringLiteral("Wreck"), 6, 40001.0);
    const int toLog = m_db->AddDiveLog(QStringLiteral("Reef"), log, m_user.myDives, false);
    const int toOther = m_db->AddDiveLog(QStringLiteral("Wreck"), other, m_user.myDives, false);
    // The start times are changed directly in the table, which leaves the shortcuts with their old
    // copies of 40000.0 and 40001.0.
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET STARTTIME = 40002.5 WHERE ITEMID IN (?, ?)"),
                    {log, other});
    SetNameParts(1, -1, -1);

    m_db->ApplyDefaultLogNames(log, false);

    EXPECT_EQ(Name(toLog), QStringLiteral("5.  "));
    EXPECT_DOUBLE_EQ(ItemValue(*m_db, toLog, QStringLiteral("STARTTIME")).toDouble(), 40002.5);
    EXPECT_EQ(Name(other), QStringLiteral("Wreck"));
    EXPECT_EQ(Name(toOther), QStringLiteral("Wreck"));
    // The call named one log, so the shortcut of the other keeps 40001.0 although its log now
    // starts at 40002.5.
    EXPECT_DOUBLE_EQ(ItemValue(*m_db, toOther, QStringLiteral("STARTTIME")).toDouble(), 40001.0);
}

TEST_F(QueriesTest, OnlyTheCurrentUsersLogsAreNamed)
{
    const UserTree bert = AddUserWithTree(*m_db, QStringLiteral("Bert"));
    const int bertsLog = AddDiveLog(*m_db, bert, QStringLiteral("Bert's"), 1, 40000.0);

    m_db->ApplyDefaultLogNames(0, true);
    // Asking for Bert's log by its id does not get round the limit to the current user, even when
    // forced.
    m_db->ApplyDefaultLogNames(bertsLog, true);

    EXPECT_EQ(Name(bertsLog), QStringLiteral("Bert's"));
}

// ------------------------------------------------------------------------------------------ ignoring

TEST_F(QueriesTest, IgnoringALogMarksItAndItsShortcutsAndTakesThemOutOfTheTree)
{
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 1, 40000.0);
    const int other = AddDiveLog(*m_db, m_user, QStringLiteral("Wreck"), 2, 40001.0);
    const int inMyDives = m_db->AddDiveLog(QStringLiteral("Reef"), log, m_user.myDives, false);
    const int inFolder = m_db->AddDiveLog(QStringLiteral("Reef"), log, m_user.locations, false);
    // This shortcut belongs to a log that is not ignored and must stay unmarked, although it hangs
    // in the same folder as one that is.
    const int toOther = m_db->AddDiveLog(QStringLiteral("Wreck"), other, m_user.myDives, true);
    TADODataSet *tree = m_db->GetDataSet(m_db->TreeSlot);
    auto ignored = [&](int id) { return ItemValue(*m_db, id, QStringLiteral("B_CUSTOM2")).toBool(); };

    EXPECT_EQ(m_db->IgnoreLog(log, true), 0);

    // The rows are still in the table, where ItemValue reads their mark, but the open tree data
    // set no longer finds them. Ignoring hides items and deletes none.
    for (int id : {log, inMyDives, inFolder}) {
        EXPECT_TRUE(ignored(id));
        EXPECT_FALSE(tree->Locate(QStringLiteral("ITEMID"), id, 0));
    }
    EXPECT_FALSE(ignored(other));
    EXPECT_FALSE(ignored(toOther));
    // After the call the tree must not be left with its controls disabled, or views bound to it
    // would stop following it.
    EXPECT_FALSE(tree->ControlsDisabled());

    // Taking the log back clears the mark on its shortcuts too and brings all three rows back into
    // the same open data set, without the test opening the tree again.
    EXPECT_EQ(m_db->IgnoreLog(log, false), 0);

    for (int id : {log, inMyDives, inFolder}) {
        EXPECT_FALSE(ignored(id));
        EXPECT_TRUE(tree->Locate(QStringLiteral("ITEMID"), id, 0));
    }
}

} // namespace
