// The logbook tree: the standard folders of a user and every operation that adds, copies, moves or
// removes a row of the tree, on a small logbook of one user.
#include "ModuleTestSupport.h"

#include "datastore/helpers/FixString.h"

#include <cmath>

using namespace logbook;

namespace
{

class TreeTest : public ModuleTest
{
protected:
    // Gives an invalid QVariant for a missing row as well as for an empty column. Tests for a
    // removed row therefore ask for ITEMID, which an existing row always has.
    QVariant Value(int id, const char *column) { return ItemValue(*m_db, id, QString::fromLatin1(column)); }
};

TEST_F(TreeTest, TheFolderLookupsFindTheDefaultFolders)
{
    EXPECT_EQ(m_db->GetDiveGearFolderID(), m_user.diveGear);
    EXPECT_EQ(m_db->GetAllDivesFolderID(), m_user.allDives);
    // With no site or location stored yet, both lookups end at the same default folder.
    EXPECT_EQ(m_db->GetSitesFolderID(), m_user.locations);
    EXPECT_EQ(m_db->GetLocationFolderID(), m_user.locations);
}

TEST_F(TreeTest, FoldersThatAreNotFoundByNameFallBackToTheirRowsOrTheUser)
{
    // Renamed by SQL behind the module's back, as in a logbook whose folders carry names in
    // another language. The lookup by name then finds nothing.
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET NAME = 'Ausruestung' WHERE ITEMID = ?"),
                    {m_user.diveGear});
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET NAME = 'Orte' WHERE ITEMID = ?"), {m_user.locations});
    // First stage of the fallback: no gear, site or location exists either, so the user's own row
    // is the answer.
    EXPECT_EQ(m_db->GetDiveGearFolderID(), m_user.user);
    EXPECT_EQ(m_db->GetSitesFolderID(), m_user.user);
    EXPECT_EQ(m_db->GetLocationFolderID(), m_user.user);

    const int location = AddItem(*m_db, ikLocation, QStringLiteral("Red Sea"), m_user.locations, m_user.user);
    AddItem(*m_db, ikSite, QStringLiteral("Blue Hole"), location, m_user.user);
    // Second stage: the parent of an existing row is taken as the folder. The site lies under Red
    // Sea, so that location is the answer, and the location lies under the renamed folder.
    EXPECT_EQ(m_db->GetSitesFolderID(), location);
    EXPECT_EQ(m_db->GetLocationFolderID(), m_user.locations);
}

TEST_F(TreeTest, AnotherUsersFoldersAreNotFound)
{
    const UserTree bert = AddUserWithTree(*m_db, QStringLiteral("Bert"));
    // Leaves Bert's folder as the only one of its kind, so a lookup that forgot the user would
    // return it here.
    m_db->ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE ITEMID = ?"), {m_user.allDives});
    EXPECT_EQ(m_db->GetAllDivesFolderID(), m_user.user);
    // The lookups follow this field at once, without the tree being opened again.
    m_db->CurrentUserId = bert.user;
    EXPECT_EQ(m_db->GetAllDivesFolderID(), bert.allDives);
}

TEST_F(TreeTest, AddItemFolderReturnsTheExistingFolderOfThatKindNameAndParent)
{
    const int first = m_db->AddItemFolder(ikFolder, QStringLiteral("Trips"), m_user.user, true, false);
    // The flags are the reverse of the first call. The checks below find the first ones still in
    // place, so a folder that exists is returned and not changed.
    const int again = m_db->AddItemFolder(ikFolder, QStringLiteral("Trips"), m_user.user, false, true);
    const int elsewhere = m_db->AddItemFolder(ikFolder, QStringLiteral("Trips"), m_user.myDives, true, true);
    // Same name and parent but another kind, which is enough for a row of its own. Together with
    // the one under myDives this makes three rows named Trips from four calls.
    const int allDives =
        m_db->AddItemFolder(ikAllDivesFolder, QStringLiteral("Trips"), m_user.user, false, false);

    EXPECT_GT(first, 0);
    EXPECT_EQ(again, first);
    EXPECT_NE(elsewhere, first);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("ITEMS"), QStringLiteral("NAME = 'Trips'")), 3);
    EXPECT_EQ(Value(first, "ICONID").toInt(), 2);
    EXPECT_EQ(Value(allDives, "ICONID").toInt(), 1);
    // The first call passed true and then false, which shows the order of the two arguments:
    // delete before move.
    EXPECT_TRUE(Value(first, "ALLOWDELETE").toBool());
    EXPECT_FALSE(Value(first, "ALLOWMOVE").toBool());
    EXPECT_EQ(Value(first, "USERID").toInt(), m_user.user);
}

TEST_F(TreeTest, AddLogFolderAddsAMovableFolderAndSelectsIt)
{
    const int folder = m_db->AddLogFolder(QStringLiteral("Egypt 2024"), m_user.myDives);

    EXPECT_EQ(Value(folder, "TYPE").toInt(), ikFolder);
    EXPECT_EQ(Value(folder, "ICONID").toInt(), 2);
    EXPECT_EQ(Value(folder, "PARENT").toInt(), m_user.myDives);
    EXPECT_TRUE(Value(folder, "ALLOWMOVE").toBool());
    EXPECT_TRUE(Value(folder, "ALLOWDELETE").toBool());
    // The new folder becomes the tree's current row, so the user sees what was just added.
    EXPECT_EQ(TreeCurrentId(), folder);
}

TEST_F(TreeTest, NewDiveLogsAreNumberedAfterTheHighestNumberWhateverTheirStartTimes)
{
    // The number for the first dive of a logbook without dives; later ones count on from the
    // highest number in use.
    SetUserSetting(QStringLiteral("STARTDIVE_"), 100);
    const int first = m_db->AddDiveLog(QStringLiteral("first"), m_user.allDives);
    // Changes the start time of the numbered dive, so numbering by the order of time could give
    // another result than numbering by the highest number.
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET STARTTIME = 45000 WHERE ITEMID = ?"), {first});
    const int second = m_db->AddDiveLog(QStringLiteral("second"), m_user.allDives);

    EXPECT_EQ(Value(first, "I_CUSTOM11").toInt(), 100);
    EXPECT_EQ(Value(second, "I_CUSTOM11").toInt(), 101);
    EXPECT_EQ(Value(second, "TYPE").toInt(), ikDiveLog);
    EXPECT_EQ(Value(second, "ICONID").toInt(), 3);
    EXPECT_EQ(Value(second, "I_CUSTOM27").toInt(), 1);
    EXPECT_EQ(Value(second, "I_CUSTOM23").toInt(), 1);
    EXPECT_EQ(Value(second, "I_CUSTOM4").toInt(), 60);
    EXPECT_EQ(Value(second, "PARENT").toInt(), m_user.allDives);
    EXPECT_EQ(TreeCurrentId(), second);
}

TEST_F(TreeTest, AFolderHoldsOneShortcutToALog)
{
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 1, 40000.25);

    // This form takes the log and then the folder, and makes a shortcut; the form with a single id
    // makes a new dive.
    const int shortcut = m_db->AddDiveLog(QStringLiteral("Reef"), log, m_user.myDives, false);
    const int again = m_db->AddDiveLog(QStringLiteral("Reef"), log, m_user.myDives, true);

    EXPECT_GT(shortcut, 0);
    // The differing last argument does not matter: a log that already has a shortcut in the folder
    // gets that one back.
    EXPECT_EQ(again, shortcut);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("ITEMS"), QStringLiteral("TYPE = 55")), 1);
    // The shortcut refers to its log by two columns, the id here and the kind in the next. Both
    // are needed to find the target and to know how to show it.
    EXPECT_EQ(Value(shortcut, "I_CUSTOM24").toInt(), log);
    EXPECT_EQ(Value(shortcut, "I_CUSTOM25").toInt(), ikDiveLog);
    EXPECT_EQ(Value(shortcut, "ICONID").toInt(), 13);
    EXPECT_EQ(Value(shortcut, "PARENT").toInt(), m_user.myDives);
    // Copied from the log, so a shortcut carries the time of its dive.
    EXPECT_DOUBLE_EQ(Value(shortcut, "STARTTIME").toDouble(), 40000.25);
    EXPECT_EQ(TreeCurrentId(), shortcut);
}

TEST_F(TreeTest, SimulationsHaveTheirOwnNumbers)
{
    // Dive number 7 is there to be ignored: with shared numbers the first simulation would get 8
    // and not 1.
    AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 7, 40000.0);
    const int first = m_db->AddDiveSimulation(QStringLiteral("plan"), m_user.simulations);
    const int second = m_db->AddDiveSimulation(QStringLiteral("plan 2"), m_user.simulations);

    EXPECT_EQ(Value(first, "I_CUSTOM11").toInt(), 1);
    EXPECT_EQ(Value(second, "I_CUSTOM11").toInt(), 2);
    EXPECT_EQ(Value(first, "TYPE").toInt(), ikSimulation);
    EXPECT_EQ(Value(first, "ICONID").toInt(), 4);
    EXPECT_EQ(Value(first, "I_CUSTOM4").toInt(), 60);
    EXPECT_EQ(TreeCurrentId(), second);
}

TEST_F(TreeTest, GearIsLinkedToALogByACopyOfItsNameNotesAndIcon)
{
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 1, 40000.0);
    const int fins = AddItem(*m_db, ikGear, QStringLiteral("Fins"), m_user.diveGear, m_user.user,
                             {{"MEMO", "long blades"}, {"ICONID", 5}});
    const int kit = AddItem(*m_db, ikDiveKit, QStringLiteral("Cold water"), m_user.diveGear, m_user.user,
                            {{"ICONID", 18}});
    // A second user with gear of his own, for the refusal checked near the end.
    const UserTree bert = AddUserWithTree(*m_db, QStringLiteral("Bert"));
    const int bertsGear = AddItem(*m_db, ikGear, QStringLiteral("Mask"), bert.diveGear, bert.user);

    const int link = m_db->CopyGearAsNewDiveItem(fins, log);
    const int kitLink = m_db->CopyGearAsNewDiveItem(kit, log);

    EXPECT_EQ(Value(link, "TYPE").toInt(), ikGearLink);
    EXPECT_EQ(Value(link, "NAME").toString(), QStringLiteral("Fins"));
    EXPECT_EQ(Value(link, "MEMO").toString(), QStringLiteral("long blades"));
    EXPECT_EQ(Value(link, "ICONID").toInt(), 5);
    // The link keeps the id of its source beside the copied texts, so the gear can still be found
    // from the dive.
    EXPECT_EQ(Value(link, "I_CUSTOM24").toInt(), fins);
    EXPECT_EQ(Value(link, "PARENT").toInt(), log);
    EXPECT_EQ(Value(kitLink, "ICONID").toInt(), 18);
    EXPECT_EQ(m_db->CopyGearAsNewDiveItem(log, log), -1);       // not gear
    EXPECT_EQ(m_db->CopyGearAsNewDiveItem(bertsGear, log), -1); // another user's gear
    // Four calls but two rows: the refused ones must return -1 without leaving a half-made link
    // behind.
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("ITEMS"), QStringLiteral("TYPE = 21")), 2);
}

TEST_F(TreeTest, AddItemSetsTheFlagsAndChangeMarkOfEachKind)
{
    struct Case {
        int kind;
        int icon;
        bool movable;
        // Points to the flag of the module that this kind raises; nullptr means that it raises
        // none.
        bool TNembo9Data::*mark;
    };
    const Case cases[] = {
        {ikBoat, 10, false, nullptr},
        {ikGearLink, 5, false, nullptr},
        {ikDiveKit, 18, false, nullptr},
        {ikFolder, 2, true, nullptr},
        {ikPicture, 7, true, &TNembo9Data::MediaChanged},
        {ikVideoOrSound, 6, true, &TNembo9Data::MediaChanged},
        {ikSimulation, 4, true, &TNembo9Data::ItemsChanged},
        {ikGear, 5, true, &TNembo9Data::GearChanged},
        {ikSite, 8, true, &TNembo9Data::PlacesChanged},
        {ikLocation, 9, true, &TNembo9Data::PlacesChanged},
    };
    bool TNembo9Data::*marks[] = {&TNembo9Data::MediaChanged, &TNembo9Data::ItemsChanged,
                                  &TNembo9Data::GearChanged, &TNembo9Data::PlacesChanged};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // The marks stay set once raised, so without this reset a case would see those of the
        // cases before it.
        for (bool TNembo9Data::*mark : marks)
            (*m_db).*mark = false;

        // The last arguments are the same for all kinds, so the differences checked below come
        // from the kind alone: a boat ends up fixed although it was added just like a picture.
        const int id = m_db->AddItem(c.kind, c.icon, QStringLiteral("thing"), QStringLiteral("about it"),
                                     m_user.diveGear, true, true);

        EXPECT_EQ(Value(id, "TYPE").toInt(), c.kind);
        EXPECT_EQ(Value(id, "ICONID").toInt(), c.icon);
        EXPECT_EQ(Value(id, "NOTES").toString(), QStringLiteral("about it"));
        EXPECT_EQ(Value(id, "ALLOWMOVE").toBool(), c.movable);
        EXPECT_EQ(Value(id, "ALLOWDELETE").toBool(), c.movable);
        // Checks all four marks and not just the expected one. For a case with nullptr the
        // comparison is false each time, so all four must have stayed down.
        for (bool TNembo9Data::*mark : marks)
            EXPECT_EQ((*m_db).*mark, mark == c.mark);
        if (c.kind == ikGear) {
            // Gear starts on the current day without a time of day: floor turns 45000.75 into
            // 45000.
            EXPECT_DOUBLE_EQ(Value(id, "STARTTIME").toDouble(), std::floor(TDateTime::Now().Val()));
        } else {
            EXPECT_FALSE(Value(id, "STARTTIME").isValid());
        }
        if (c.kind != ikGearLink) { // gear links are not shown in the tree
            EXPECT_EQ(TreeCurrentId(), id);
        }
    }
}

TEST_F(TreeTest, AddItemWithoutRefreshRaisesNoMark)
{
    // The same kind raises MediaChanged in the test above, so the flag staying down here is due to
    // the last arguments.
    m_db->AddItem(ikPicture, 7, QStringLiteral("photo"), QString(), m_user.myDives, false, false);
    EXPECT_FALSE(m_db->MediaChanged);
}

TEST_F(TreeTest, RemovingALogLeavesItsShortcutsAndChildren)
{
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 1, 40000.0);
    const int shortcut = m_db->AddDiveLog(QStringLiteral("Reef"), log, m_user.myDives, false);
    const int gear = AddItem(*m_db, ikGearLink, QStringLiteral("Fins"), log, m_user.user);

    m_db->RemoveItem(log, true);
    // An id that does not exist is passed over quietly; the empty message list at the end covers
    // this call too.
    m_db->RemoveItem(999999, true);

    EXPECT_FALSE(Value(log, "ITEMID").isValid());
    // Removal takes the one row and does not follow references. The shortcut still names the
    // removed log, and the gear link still has it as its parent.
    EXPECT_TRUE(Value(shortcut, "ITEMID").isValid());
    EXPECT_TRUE(Value(gear, "ITEMID").isValid());
    // The row must also be gone from the open tree and not just from the table, or the user would
    // go on seeing it.
    EXPECT_FALSE(m_db->GetDataSet(m_db->TreeSlot)->Locate(QStringLiteral("ITEMID"), log, 0));
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
}

TEST_F(TreeTest, ACopyRepeatsEveryNonEmptyColumnOfItsSource)
{
    // Sets columns of several types, number, text, yes/no and memo, since each could be lost in
    // its own way on copying. T_CUSTOM5 is the exception: present, but an empty text.
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 4, 40000.123456789, 2,
                               {{"D_CUSTOM9", 18.46},
                                {"T_CUSTOM3", "Red Sea"},
                                {"B_CUSTOM1", true},
                                {"MEMO", "calm"},
                                {"T_CUSTOM5", ""}});
    QStringList columns;
    m_db->GetTableFieldNames(QStringLiteral("ITEMS"), columns);

    // KeepValue in the three places for parent, kind and icon leaves those of the source, so the
    // copy can be compared in full.
    const int copy = m_db->CopyItemTo(m_db->TreeSlot, log, TNembo9Data::KeepValue, TNembo9Data::KeepValue,
                                      TNembo9Data::KeepValue, true, true);

    // Rules out both -1 for a failed copy and the id of the source itself.
    ASSERT_GT(copy, log);
    // The columns come from the table and not from a list in the test, so one added to the schema
    // later is compared without a change here. Columns empty in both rows count as equal.
    for (const QString &column : columns) {
        if (column == QStringLiteral("ITEMID") || column == QStringLiteral("T_CUSTOM5"))
            continue;
        EXPECT_EQ(ItemValue(*m_db, copy, column), ItemValue(*m_db, log, column)) << column.toStdString();
    }
    EXPECT_FALSE(Value(copy, "T_CUSTOM5").isValid()); // an empty text is not copied
    EXPECT_FALSE(Value(copy, "T_CUSTOM7").isValid());
    EXPECT_EQ(TreeCurrentId(), copy);
}

TEST_F(TreeTest, ACopyTakesTheParentKindAndIconItIsGiven)
{
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 4, 40000.5);
    // One sample on the source, so that the count of 0 for the copy below means something.
    AddSample(*m_db, log, 10, 3.0);

    const int copy = m_db->CopyItemTo(m_db->TreeSlot, log, m_user.simulations, ikSimulation, 4, false, false);

    EXPECT_EQ(Value(copy, "PARENT").toInt(), m_user.simulations);
    EXPECT_EQ(Value(copy, "TYPE").toInt(), ikSimulation);
    EXPECT_EQ(Value(copy, "ICONID").toInt(), 4);
    EXPECT_EQ(Value(copy, "NAME").toString(), QStringLiteral("Reef"));
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ?"), {copy}), 0);
    // A source that is not in the tree gives -1 and no message, so the caller has to look at the
    // result.
    EXPECT_EQ(m_db->CopyItemTo(m_db->TreeSlot, 999999, -2, -2, -2, true, true), -1);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
}

TEST_F(TreeTest, MoveItemToMovesRowsOfTheTreeOnly)
{
    const int folder = AddItem(*m_db, ikFolder, QStringLiteral("Trips"), m_user.myDives, m_user.user);
    const int shown = AddDiveLog(*m_db, m_user, QStringLiteral("shown"), 1, 40000.0);
    // Marked as ignored by B_CUSTOM2, which keeps the row out of the tree while it stays in the
    // table.
    const int ignored =
        AddDiveLog(*m_db, m_user, QStringLiteral("ignored"), 2, 40001.0, 1, {{"B_CUSTOM2", true}});
    // Opens the tree after the rows were added, so it holds the folder and the shown dive but not
    // the ignored one.
    OpenUserTree(*m_db, m_user.user);

    m_db->MoveItemTo(folder, m_user.user, TNembo9Data::KeepValue);
    // The last argument replaces the kind of the row, where KeepValue in the other calls leaves
    // it.
    m_db->MoveItemTo(shown, folder, ikNoPage);
    m_db->MoveItemTo(ignored, folder, TNembo9Data::KeepValue);

    EXPECT_EQ(Value(folder, "PARENT").toInt(), m_user.user);
    EXPECT_EQ(Value(folder, "TYPE").toInt(), ikFolder);
    EXPECT_EQ(Value(shown, "PARENT").toInt(), folder);
    EXPECT_EQ(Value(shown, "TYPE").toInt(), ikNoPage);
    // The ignored dive keeps its old parent: a row the tree does not hold is passed over, though
    // it exists in the table.
    EXPECT_EQ(Value(ignored, "PARENT").toInt(), m_user.allDives);
}

TEST_F(TreeTest, PostItemsStoresAnEditOfTheTree)
{
    TADODataSet *tree = m_db->GetDataSet(m_db->TreeSlot);
    // The edit below applies to the current row of the tree, so a failed search has to stop the
    // test before another row is renamed.
    ASSERT_TRUE(tree->Locate(QStringLiteral("ITEMID"), m_user.myDives, 0));
    m_db->EditDataSetField(m_db->TreeSlot, QStringLiteral("NAME"), QStringLiteral("Logbook"));

    m_db->PostItems();
    // With no edit pending the call must do nothing, so callers can use it without asking for the
    // state first.
    m_db->PostItems(); // nothing to post

    // Back in browse state, so no edit is left open that a later move in the tree could post or
    // drop.
    EXPECT_EQ(tree->State(), dsBrowse);
    EXPECT_EQ(Value(m_user.myDives, "NAME").toString(), QStringLiteral("Logbook"));
}

} // namespace
