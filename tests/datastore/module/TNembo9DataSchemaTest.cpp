// The logbook's schema: the tables of a new logbook, cascading deletes and keys that are never reused,
// the upgrade of older files, the pick lists and the deletion of a user.
#include "ModuleTestSupport.h"

#include <QFile>

using namespace logbook;

namespace
{

int SchemaVersionOf(TADOData &db)
{
    int slot = db.CreateDataSet(QStringLiteral("PRAGMA user_version"));
    db.OpenDataSet(slot);
    int version = db.GetDataSet(slot)->Fields(0)->AsInteger();
    db.KillDataSet(slot);
    return version;
}

QString ColumnType(TADOData &db, const QString &table, const QString &column)
{
    int slot = db.CreateDataSet(
        QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"), nullptr, {},
        {}, clUseClient, ltPessimistic, 1000, ctKeyset, {table, column});
    db.OpenDataSet(slot);
    QString type = db.GetDataSet(slot)->IsEmpty() ? QString() : db.GetDataSet(slot)->Fields(0)->AsString();
    db.KillDataSet(slot);
    return type.toUpper();
}

class SchemaTest : public ModuleTest
{
};

TEST_F(SchemaTest, ANewLogbookHoldsEveryTableAndEveryColumnTheProgramUses)
{
    QStringList tables;
    m_db->GetTableNames(tables);
    for (const char *table :
         {"ITEMS", "TRACKPOINTS", "Bookmarks", "GasChanges", "Cylinders", "Lists", "DivePlans"})
        EXPECT_TRUE(tables.contains(QString::fromLatin1(table), Qt::CaseInsensitive)) << table;

    QStringList expected = {"ITEMID",   "USERID",   "PARENT",    "TYPE",        "ICONID",    "NAME",
                            "MEMO",     "NOTES",    "ALLOWMOVE", "ALLOWDELETE", "STARTTIME", "ENDTIME",
                            "DISTANCE", "ALTITUDE", "AVGSPEED",  "MAXSPEED"};
    for (int i = 1; i <= 28; ++i)
        expected << QStringLiteral("I_CUSTOM%1").arg(i);
    for (int i = 1; i <= 23; ++i)
        expected << QStringLiteral("D_CUSTOM%1").arg(i);
    for (int i = 1; i <= 16; ++i)
        expected << QStringLiteral("T_CUSTOM%1").arg(i);
    for (int i = 1; i <= 5; ++i)
        expected << QStringLiteral("B_CUSTOM%1").arg(i);
    QStringList items;
    m_db->GetTableFieldNames(QStringLiteral("ITEMS"), items);
    EXPECT_EQ(items, expected);

    QStringList samples;
    m_db->GetTableFieldNames(QStringLiteral("TRACKPOINTS"), samples);
    EXPECT_EQ(samples, QStringList({"TRACKPOINTID", "LOGID", "SAMPLETIME", "POINTTIME", "ALTITUDE",
                                    "TEMPERATURE", "D_CUSTOM1", "D_CUSTOM2", "D_CUSTOM3", "NOTE"}));
    EXPECT_EQ(ColumnType(*m_db, QStringLiteral("GasChanges"), QStringLiteral("CylinderSize")),
              QStringLiteral("DOUBLE"));
    EXPECT_EQ(SchemaVersionOf(*m_db), TNembo9Data::SchemaVersion);
}

TEST_F(SchemaTest, DeletingADiveLogDeletesItsRowsInEveryTableAndItsKeyIsNotReused)
{
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 1, 40000.5);
    const int other = AddDiveLog(*m_db, m_user, QStringLiteral("Wreck"), 2, 40001.5);
    for (int logId : {log, other}) {
        AddSample(*m_db, logId, 10, 5.0);
        AddSample(*m_db, logId, 20, 9.5);
        AddBookmark(*m_db, logId, m_user.user, 124, QStringLiteral("Turtle"));
        InsertRow(*m_db, QStringLiteral("GasChanges"), {{"LogID", logId}, {"Oxygenmix", 32}},
                  QStringLiteral("GASCHANGEID"));
        m_db->LinkDivePlan(QStringLiteral("/plans/a.vqb"), logId, 1);
    }

    m_db->RemoveItem(other, false);

    for (const char *table : {"TRACKPOINTS", "Bookmarks", "GasChanges", "DivePlans"}) {
        EXPECT_EQ(CountRows(*m_db, QString::fromLatin1(table), QStringLiteral("LOGID = ?"), {other}), 0)
            << table;
        EXPECT_GT(CountRows(*m_db, QString::fromLatin1(table), QStringLiteral("LOGID = ?"), {log}), 0)
            << table;
    }
    EXPECT_GT(AddDiveLog(*m_db, m_user, QStringLiteral("Next"), 3, 40002.5), other);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
}

// ------------------------------------------------------------------------------------------- upgrade

class UpgradeTest : public DatastoreTest
{
protected:
    QString File() const { return Path(QStringLiteral("nembo9.mdb")); }

    // An older logbook: a user with a dive log, two old bookmark items under the log and one under a
    // folder, pick-list texts, samples with a pressure 10000 times too large, and a cylinder of whole litres.
    void BuildOldLogbook(bool bookmarksUnderLog)
    {
        ASSERT_TRUE(CreateOldLogbook(File(), OldLogbookShape{false, true}, QStringLiteral("tesmo")));
        TADOData db;
        ASSERT_TRUE(db.OpenDataBase(File(), QStringLiteral("tesmo"), false));
        m_user = AddUserWithTree(db, QStringLiteral("Old"));
        m_log = AddDiveLog(db, m_user, QStringLiteral("Old dive"), 1, 38000.25, 1,
                           {{"T_CUSTOM6", "Sea Cat"}, {"T_CUSTOM11", "Sunny"}, {"T_CUSTOM12", "Shore"}});
        AddItem(db, ikBoat, QStringLiteral("Sea Cat"), m_user.user, m_user.user);
        const int parent = bookmarksUnderLog ? m_log : m_user.myDives;
        AddItem(db, ikOldBookmark, QStringLiteral("Turtle"), parent, m_user.user,
                {{"I_CUSTOM1", 124}, {"ALTITUDE", 12.5}, {"I_CUSTOM2", 300}, {"I_CUSTOM3", 32}});
        AddItem(db, ikOldBookmark, QStringLiteral("Ascent"), parent, m_user.user, {{"I_CUSTOM1", 120}});
        AddItem(db, ikOldBookmark, QStringLiteral("Loose"), m_user.myDives, m_user.user,
                {{"I_CUSTOM1", 124}});
        m_highPressure = AddSample(db, m_log, 10, 5.0, 2000000.0);
        m_limitPressure = AddSample(db, m_log, 20, 6.0, 1000000.0);
        InsertRow(db, QStringLiteral("GasChanges"), {{"LogID", m_log}, {"CylinderSize", 12}},
                  QStringLiteral("GASCHANGEID"));
        InsertRow(db, QStringLiteral("Cylinders"),
                  {{"Owner", m_user.user}, {"Name", "Steel"}, {"Capacity", 15}}, QStringLiteral("ID"));
    }

    UserTree m_user;
    int m_log = -1;
    int m_highPressure = -1;
    int m_limitPressure = -1;
};

TEST_F(UpgradeTest, AnOldLogbookIsBroughtUpToDateThroughEveryStep)
{
    BuildOldLogbook(true);

    TNembo9Data db;

    ASSERT_TRUE(db.DatabaseReady());
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << m_dialogs.Messages().join(QLatin1Char('\n')).toStdString();
    QStringList tables;
    db.GetTableNames(tables);
    for (const char *table : {"Bookmarks", "GasChanges", "Cylinders", "Lists", "DivePlans"})
        EXPECT_TRUE(tables.contains(QString::fromLatin1(table), Qt::CaseInsensitive)) << table;
    QStringList fields;
    db.GetTableFieldNames(QStringLiteral("ITEMS"), fields);
    EXPECT_TRUE(fields.contains(QStringLiteral("T_CUSTOM16"), Qt::CaseInsensitive));

    // Bookmark items under the log are copied with every value; the items stay.
    ASSERT_EQ(CountRows(db, QStringLiteral("Bookmarks")), 2);
    EXPECT_EQ(CountRows(db, QStringLiteral("Bookmarks"),
                        QStringLiteral(
                            "LogID = ? AND UserId = ? AND Type = 124 AND Altitude = 12.5 AND Sampletime = "
                            "300 AND Oxygenmix = 32 AND Name = 'Turtle'"),
                        {m_log, m_user.user}),
              1);
    EXPECT_EQ(CountRows(db, QStringLiteral("ITEMS"), QStringLiteral("TYPE = 77")), 3);

    // Pick lists from the logs and the boats (T_CUSTOM16 is read although the old file lacked it).
    EXPECT_EQ(CountRows(db, QStringLiteral("Lists"), QStringLiteral("Type = 1 AND Description = 'Sea Cat'")),
              2);
    EXPECT_EQ(CountRows(db, QStringLiteral("Lists"), QStringLiteral("Type = 39 AND Description = 'Sunny'")),
              1);
    EXPECT_EQ(CountRows(db, QStringLiteral("Lists"), QStringLiteral("Type = 201 AND Description = 'Shore'")),
              1);

    EXPECT_EQ(ValueOf(db, QStringLiteral("TRACKPOINTS"), QStringLiteral("D_CUSTOM3"),
                      QStringLiteral("TRACKPOINTID"), m_highPressure)
                  .toDouble(),
              200.0);
    EXPECT_EQ(ValueOf(db, QStringLiteral("TRACKPOINTS"), QStringLiteral("D_CUSTOM3"),
                      QStringLiteral("TRACKPOINTID"), m_limitPressure)
                  .toDouble(),
              1000000.0);

    // Cylinder sizes became real numbers; the rows and their keys stayed.
    EXPECT_EQ(ColumnType(db, QStringLiteral("GasChanges"), QStringLiteral("CylinderSize")),
              QStringLiteral("DOUBLE"));
    EXPECT_EQ(ColumnType(db, QStringLiteral("Cylinders"), QStringLiteral("Capacity")),
              QStringLiteral("DOUBLE"));
    EXPECT_EQ(
        CountRows(db, QStringLiteral("GasChanges"), QStringLiteral("GasChangeID = 1 AND CylinderSize = 12")),
        1);
    EXPECT_EQ(CountRows(db, QStringLiteral("Cylinders"), QStringLiteral("Id = 1 AND Capacity = 15")), 1);
    EXPECT_EQ(SchemaVersionOf(db), TNembo9Data::SchemaVersion);

    // The old file's samples had no key to their log; they go with it now all the same.
    db.RemoveItem(m_log, false);
    EXPECT_EQ(CountRows(db, QStringLiteral("TRACKPOINTS")), 0);
    EXPECT_EQ(CountRows(db, QStringLiteral("Bookmarks")), 0);
    EXPECT_EQ(CountRows(db, QStringLiteral("GasChanges")), 0);
}

TEST_F(UpgradeTest, OldBookmarkItemsThatBelongToNoLogAreDeleted)
{
    BuildOldLogbook(false);

    TNembo9Data db;

    EXPECT_EQ(CountRows(db, QStringLiteral("Bookmarks")), 0);
    EXPECT_EQ(CountRows(db, QStringLiteral("ITEMS"), QStringLiteral("TYPE = 77")), 0);
}

TEST_F(UpgradeTest, ALaterStartFindsNothingToDo)
{
    BuildOldLogbook(true);
    {
        TNembo9Data first;
    }

    TNembo9Data db;

    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
    EXPECT_EQ(CountRows(db, QStringLiteral("Bookmarks")), 2);
    EXPECT_EQ(CountRows(db, QStringLiteral("Lists"), QStringLiteral("Type = 1")), 2);
}

TEST_F(UpgradeTest, AFailingStepIsUndoneAndTheOthersStillRun)
{
    BuildOldLogbook(true);
    {
        // The index name that the Lists step creates is taken, so that step fails.
        TADOData db;
        ASSERT_TRUE(db.OpenDataBase(File(), QStringLiteral("tesmo"), false));
        db.ExecQuery(QStringLiteral("CREATE INDEX UserId_IXD ON ITEMS (USERID)"));
    }

    {
        TNembo9Data db;
        EXPECT_TRUE(db.DatabaseReady());
        EXPECT_FALSE(m_dialogs.Messages().isEmpty());
        QStringList tables;
        db.GetTableNames(tables);
        EXPECT_FALSE(tables.contains(QStringLiteral("Lists"), Qt::CaseInsensitive));
        EXPECT_TRUE(tables.contains(QStringLiteral("DivePlans"), Qt::CaseInsensitive));
        EXPECT_EQ(SchemaVersionOf(db), 0);
        db.ExecQuery(QStringLiteral("DROP INDEX UserId_IXD"));
    }

    m_dialogs.Clear();
    TNembo9Data again;
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
    EXPECT_EQ(CountRows(again, QStringLiteral("Lists"), QStringLiteral("Type = 1")), 2);
    EXPECT_EQ(SchemaVersionOf(again), TNembo9Data::SchemaVersion);
}

// ---------------------------------------------------------------------------------------- pick lists

TEST_F(SchemaTest, PickListsTakeEveryListedTextOfTheLogsAndBoatsOncePerUser)
{
    const UserTree bert = AddUserWithTree(*m_db, QStringLiteral("Bert"));
    QVariantMap texts;
    const std::pair<int, const char *> lists[] = {
        {201, "T_CUSTOM12"}, {202, "T_CUSTOM13"}, {203, "T_CUSTOM14"}, {204, "T_CUSTOM15"},
        {205, "T_CUSTOM16"}, {39, "T_CUSTOM11"},  {206, "T_CUSTOM10"}, {207, "T_CUSTOM9"},
        {208, "T_CUSTOM8"},  {1, "T_CUSTOM6"}};
    for (const auto &[type, column] : lists)
        texts.insert(QString::fromLatin1(column), QStringLiteral("text %1").arg(type));
    AddDiveLog(*m_db, m_user, QStringLiteral("one"), 1, 40000.0, 1, texts);
    AddDiveLog(*m_db, m_user, QStringLiteral("two"), 2, 40001.0, 1, texts);
    AddDiveLog(*m_db, bert, QStringLiteral("three"), 1, 40001.0, 1,
               {{"T_CUSTOM6", "Sea Cat"}, {"T_CUSTOM9", ""}});
    AddItem(*m_db, ikBoat, QStringLiteral("Sea Cat"), m_user.user, m_user.user);
    AddItem(*m_db, ikBoat, QStringLiteral("Sea Cat"), bert.user, bert.user);

    EXPECT_EQ(m_db->PopulateLists(m_user.user), 1);

    for (const auto &[type, column] : lists)
        EXPECT_EQ(CountRows(*m_db, QStringLiteral("Lists"),
                            QStringLiteral("UserId = ? AND Type = ? AND Description = ?"),
                            {m_user.user, type, QStringLiteral("text %1").arg(type)}),
                  1)
            << column;
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("Lists"), QStringLiteral("UserId = ?"), {bert.user}), 0);

    m_db->ExecQuery(QStringLiteral("DELETE FROM Lists"));
    m_db->PopulateLists(-1);
    // Bert's boat comes from his log and his boat item; the empty dive master is left out.
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("Lists"), QStringLiteral("UserId = ?"), {bert.user}), 2);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("Lists"), QStringLiteral("Description = 'Sea Cat'")), 3);
}

TEST_F(SchemaTest, DeletingAUserTakesTheUsersRowsInEveryTableAndLeavesOtherUsersAlone)
{
    const UserTree bert = AddUserWithTree(*m_db, QStringLiteral("Bert"));
    for (const UserTree &user : {m_user, bert}) {
        const int log =
            AddDiveLog(*m_db, user, QStringLiteral("dive"), 1, 40000.0, 1, {{"T_CUSTOM6", "Boat"}});
        AddSample(*m_db, log, 10, 3.0);
        AddBookmark(*m_db, log, user.user, 124, QStringLiteral("mark"));
        InsertRow(*m_db, QStringLiteral("Cylinders"), {{"Owner", user.user}, {"Name", "Alu"}},
                  QStringLiteral("ID"));
    }
    m_db->PopulateLists(-1);

    EXPECT_EQ(m_db->DeleteUserItems(), 0);

    EXPECT_EQ(CountRows(*m_db, QStringLiteral("ITEMS"), QStringLiteral("USERID = ? OR ITEMID = ?"),
                        {m_user.user, m_user.user}),
              0);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("Cylinders"), QStringLiteral("Owner = ?"), {m_user.user}), 0);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("Lists"), QStringLiteral("UserId = ?"), {m_user.user}), 0);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("TRACKPOINTS")), 1);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("Bookmarks")), 1);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("ITEMS"), QStringLiteral("USERID = ? OR ITEMID = ?"),
                        {bert.user, bert.user}),
              7);
}

} // namespace
