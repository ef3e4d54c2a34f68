// The logbook's schema: the tables of a new logbook, cascading deletes and keys that are never reused,
// the upgrade of older files, the pick lists and the deletion of a user.
#include "ModuleTestSupport.h"

#include <QFile>
#include <QMap>
#include <functional>

using namespace logbook;

namespace
{

// Reads the version number that SQLite keeps in the file header. A file where nobody has set it
// yields 0, the value the failed-upgrade test relies on.
int SchemaVersionOf(TADOData &db)
{
    int slot = db.CreateDataSet(QStringLiteral("PRAGMA user_version"));
    db.OpenDataSet(slot);
    // The value has to be copied out before KillDataSet, because the data set it is read from
    // belongs to the slot.
    int version = db.GetDataSet(slot)->Fields(0)->AsInteger();
    db.KillDataSet(slot);
    return version;
}

// Gives the declared type of one column in upper case, so that a comparison does not depend on how
// the CREATE statement spelled it. The name is matched without regard to case, so "CylinderSize"
// also finds "CYLINDERSIZE".
QString ColumnType(TADOData &db, const QString &table, const QString &column)
{
    int slot = db.CreateDataSet(
        QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"), nullptr, {},
        {}, clUseClient, ltPessimistic, 1000, ctKeyset, {table, column});
    db.OpenDataSet(slot);
    // A column that does not exist gives no row. The result is then an empty string, which fails a
    // comparison with a type name instead of reading a missing record.
    QString type = db.GetDataSet(slot)->IsEmpty() ? QString() : db.GetDataSet(slot)->Fields(0)->AsString();
    db.KillDataSet(slot);
    return type.toUpper();
}

// Adds nothing to ModuleTest. It gives these tests a suite of their own, and they work on the open
// logbook m_db and the user m_user that the base supplies.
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

    // The list is compared as a whole, so order counts as well as presence: 16 named columns, then
    // 28 + 23 + 16 + 5 numbered ones, 88 in all. A column added to ITEMS must be added here at the
    // same position.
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
    // Also an exact comparison: an extra, missing or moved column in TRACKPOINTS fails it.
    EXPECT_EQ(samples, QStringList({"TRACKPOINTID", "LOGID", "SAMPLETIME", "POINTTIME", "ALTITUDE",
                                    "TEMPERATURE", "D_CUSTOM1", "D_CUSTOM2", "D_CUSTOM3", "NOTE"}));
    EXPECT_EQ(ColumnType(*m_db, QStringLiteral("GasChanges"), QStringLiteral("CylinderSize")),
              QStringLiteral("DOUBLE"));
    EXPECT_EQ(SchemaVersionOf(*m_db), TNembo9Data::SchemaVersion);
}

// Two logs get the same set of rows and only one is removed. The rows of the other show that the
// deletion follows the key and does not simply empty the tables.
TEST_F(SchemaTest, DeletingADiveLogDeletesItsRowsInEveryTableAndItsKeyIsNotReused)
{
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 1, 40000.5);
    // This log is added second on purpose: its key is then the highest in ITEMS when it is
    // removed, which the last key comparison needs.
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
        // Guards against a deletion that reaches too far: the log that was not removed must still
        // have rows in each of the four tables.
        EXPECT_GT(CountRows(*m_db, QString::fromLatin1(table), QStringLiteral("LOGID = ?"), {log}), 0)
            << table;
    }
    // Without a lasting key counter, SQLite gives a new row the highest existing key plus one,
    // which would be the key of the log just removed. A strictly greater key shows that this does
    // not happen.
    EXPECT_GT(AddDiveLog(*m_db, m_user, QStringLiteral("Next"), 3, 40002.5), other);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
}

// ------------------------------------------------------------------------------------------- upgrade

class UpgradeTest : public DatastoreTest
{
protected:
    // The tests construct TNembo9Data without a path, so an old logbook must lie under exactly
    // this name to be the one it opens and upgrades.
    QString File() const { return Path(QStringLiteral("nembo9.mdb")); }

    // An older logbook: a user with a dive log, two old bookmark items under the log and one under a
    // folder, pick-list texts, samples with a pressure 10000 times too large, and a cylinder of whole litres.
    void BuildOldLogbook(bool bookmarksUnderLog)
    {
        // The ASSERT_ macros leave the function with a plain return, so a helper that uses them
        // must return void. The keys the tests need are therefore handed over in members.
        ASSERT_TRUE(CreateOldLogbook(File(), OldLogbookShape{false, true}, QStringLiteral("tesmo")));
        // The plain TADOData opens the file without upgrading it, so the old layout survives while
        // the rows are written. It goes out of scope with this helper, before a test constructs
        // TNembo9Data.
        TADOData db;
        ASSERT_TRUE(db.OpenDataBase(File(), QStringLiteral("tesmo"), false));
        m_user = AddUserWithTree(db, QStringLiteral("Old"));
        // The three texts feed the pick lists: after the upgrade T_CUSTOM6 is found under list
        // type 1, T_CUSTOM11 under 39 and T_CUSTOM12 under 201.
        m_log = AddDiveLog(db, m_user, QStringLiteral("Old dive"), 1, 38000.25, 1,
                           {{"T_CUSTOM6", "Sea Cat"}, {"T_CUSTOM11", "Sunny"}, {"T_CUSTOM12", "Shore"}});
        // Has the same name as the boat in the dive log, so the upgrade meets "Sea Cat" in two
        // sources and makes two rows of type 1.
        AddItem(db, ikBoat, QStringLiteral("Sea Cat"), m_user.user, m_user.user);
        // Decides which case is built. With true, two of the three bookmark items hang under the
        // log; with false all three hang under the folder and none belongs to a log.
        const int parent = bookmarksUnderLog ? m_log : m_user.myDives;
        // The item keeps its bookmark values in general-purpose columns. The upgrade turns
        // I_CUSTOM1 into Type, I_CUSTOM2 into Sampletime and I_CUSTOM3 into Oxygenmix, while
        // ALTITUDE keeps its name.
        AddItem(db, ikOldBookmark, QStringLiteral("Turtle"), parent, m_user.user,
                {{"I_CUSTOM1", 124}, {"ALTITUDE", 12.5}, {"I_CUSTOM2", 300}, {"I_CUSTOM3", 32}});
        AddItem(db, ikOldBookmark, QStringLiteral("Ascent"), parent, m_user.user, {{"I_CUSTOM1", 120}});
        // Lies under the folder in both cases, so it is never copied to the Bookmarks table.
        AddItem(db, ikOldBookmark, QStringLiteral("Loose"), m_user.myDives, m_user.user,
                {{"I_CUSTOM1", 124}});
        // The two samples stand on either side of the rescan's limit: 2000000 is above it and
        // becomes 200, while exactly 1000000 is not above it and stays.
        m_highPressure = AddSample(db, m_log, 10, 5.0, 2000000.0);
        m_limitPressure = AddSample(db, m_log, 20, 6.0, 1000000.0);
        // The first row of its table, so its key is 1. The upgrade test looks it up by that key
        // after the column has changed its type; the cylinder below is checked in the same way.
        InsertRow(db, QStringLiteral("GasChanges"), {{"LogID", m_log}, {"CylinderSize", 12}},
                  QStringLiteral("GASCHANGEID"));
        InsertRow(db, QStringLiteral("Cylinders"),
                  {{"Owner", m_user.user}, {"Name", "Steel"}, {"Capacity", 15}}, QStringLiteral("ID"));
    }

    // A logbook in place of the one before; one that makes none leaves the making to the first start.
    struct Making {
        // Names the case in the trace of a failure, since several logbooks run through the same
        // checks.
        const char *logbook;
        std::function<void()> make;
    };
    // Any TNembo9Data on the previous file must be gone before this is called. The loops see to
    // that by declaring it inside their body.
    void MakeAfresh(const Making &making)
    {
        // The empty suffix stands for the logbook itself and the other for the lock file beside
        // it. On the first pass neither exists, and QFile::remove then merely returns false.
        for (const char *suffix : {"", "-lock"})
            QFile::remove(File() + QLatin1String(suffix));
        making.make();
    }

    // Filled by BuildOldLogbook or by a test itself, so the keys are valid only after that; -1
    // marks one that has not been set.
    UserTree m_user;
    int m_log = -1;
    int m_highPressure = -1;
    int m_limitPressure = -1;
};

TEST_F(UpgradeTest, AnOldLogbookIsBroughtUpToDateThroughEveryStep)
{
    BuildOldLogbook(true);

    // The construction itself opens the file and runs the upgrade; there is no separate call. The
    // checks that follow look at the finished result.
    TNembo9Data db;

    ASSERT_TRUE(db.DatabaseReady());
    // A step that fails reports through a dialog, so an empty message list means that each step
    // went through. The texts are printed to show which one did not.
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
    // The whole row is matched in one condition, so a single value lost or put into the wrong
    // column makes the count 0.
    EXPECT_EQ(CountRows(db, QStringLiteral("Bookmarks"),
                        QStringLiteral(
                            "LogID = ? AND UserId = ? AND Type = 124 AND Altitude = 12.5 AND Sampletime = "
                            "300 AND Oxygenmix = 32 AND Name = 'Turtle'"),
                        {m_log, m_user.user}),
              1);
    // All three old items are still there: the two that were copied and the loose one.
    EXPECT_EQ(CountRows(db, QStringLiteral("ITEMS"), QStringLiteral("TYPE = 77")), 3);

    // Pick lists from the logs and the boats (T_CUSTOM16 is read although the old file lacked it).
    EXPECT_EQ(CountRows(db, QStringLiteral("Lists"), QStringLiteral("Type = 1 AND Description = 'Sea Cat'")),
              2);
    EXPECT_EQ(CountRows(db, QStringLiteral("Lists"), QStringLiteral("Type = 39 AND Description = 'Sunny'")),
              1);
    EXPECT_EQ(CountRows(db, QStringLiteral("Lists"), QStringLiteral("Type = 201 AND Description = 'Shore'")),
              1);

    // 2000000 divided by 10000 gives 200.
    EXPECT_EQ(ValueOf(db, QStringLiteral("TRACKPOINTS"), QStringLiteral("D_CUSTOM3"),
                      QStringLiteral("TRACKPOINTID"), m_highPressure)
                  .toDouble(),
              200.0);
    // The limit itself is not rescaled: the sample with exactly 1000000 keeps its value.
    EXPECT_EQ(ValueOf(db, QStringLiteral("TRACKPOINTS"), QStringLiteral("D_CUSTOM3"),
                      QStringLiteral("TRACKPOINTID"), m_limitPressure)
                  .toDouble(),
              1000000.0);

    // Cylinder sizes became real numbers; the rows and their keys stayed.
    EXPECT_EQ(ColumnType(db, QStringLiteral("GasChanges"), QStringLiteral("CylinderSize")),
              QStringLiteral("DOUBLE"));
    EXPECT_EQ(ColumnType(db, QStringLiteral("Cylinders"), QStringLiteral("Capacity")),
              QStringLiteral("DOUBLE"));
    // The key must still be 1, and the whole number 12 compares equal to the real number 12.0 it
    // may have become.
    EXPECT_EQ(
        CountRows(db, QStringLiteral("GasChanges"), QStringLiteral("GasChangeID = 1 AND CylinderSize = 12")),
        1);
    EXPECT_EQ(CountRows(db, QStringLiteral("Cylinders"), QStringLiteral("Id = 1 AND Capacity = 15")), 1);
    EXPECT_EQ(SchemaVersionOf(db), TNembo9Data::SchemaVersion);

    // The old file's samples had no key to their log; they go with it now all the same.
    db.RemoveItem(m_log, false);
    // The counts need no condition, because the one log owned the rows in these three tables.
    EXPECT_EQ(CountRows(db, QStringLiteral("TRACKPOINTS")), 0);
    EXPECT_EQ(CountRows(db, QStringLiteral("Bookmarks")), 0);
    EXPECT_EQ(CountRows(db, QStringLiteral("GasChanges")), 0);
}

// The counterpart of the full upgrade: with no bookmark item under a log, nothing is copied and
// all three items go. There, where two were copied, the loose item stayed as well.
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
        // The inner block ends the first start, so the logbook is closed before the second one
        // opens it.
        TNembo9Data first;
    }

    TNembo9Data db;

    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
    // A second run of the copying would give 4 bookmarks and 4 boat entries, so unchanged counts
    // show that the steps recognise their own work.
    EXPECT_EQ(CountRows(db, QStringLiteral("Bookmarks")), 2);
    EXPECT_EQ(CountRows(db, QStringLiteral("Lists"), QStringLiteral("Type = 1")), 2);
}

// Blocks one step on purpose, checks that the others are done and the version is held back, then
// removes the obstacle and expects the next start to finish the work.
TEST_F(UpgradeTest, AFailingStepIsUndoneAndTheOthersStillRun)
{
    BuildOldLogbook(true);
    {
        // The index name that the Lists step creates is taken, so that step fails.
        TADOData db;
        ASSERT_TRUE(db.OpenDataBase(File(), QStringLiteral("tesmo"), false));
        // Index names are unique in the whole SQLite database, not per table, so an index on ITEMS
        // is enough to stop one of the same name on Lists.
        db.ExecQuery(QStringLiteral("CREATE INDEX UserId_IXD ON ITEMS (USERID)"));
    }

    {
        TNembo9Data db;
        // One failed step does not make the logbook unusable; it opens, and the failure is
        // reported in a message.
        EXPECT_TRUE(db.DatabaseReady());
        EXPECT_FALSE(m_dialogs.Messages().isEmpty());
        QStringList tables;
        db.GetTableNames(tables);
        // The missing table shows that the step is undone as a whole and leaves no half-made Lists
        // behind.
        EXPECT_FALSE(tables.contains(QStringLiteral("Lists"), Qt::CaseInsensitive));
        EXPECT_TRUE(tables.contains(QStringLiteral("DivePlans"), Qt::CaseInsensitive));
        // The version stays at 0 because not every step succeeded. That is what lets the next
        // start try again.
        EXPECT_EQ(SchemaVersionOf(db), 0);
        db.ExecQuery(QStringLiteral("DROP INDEX UserId_IXD"));
    }

    // The messages of the failed start would otherwise still be there and spoil the check on the
    // second one.
    m_dialogs.Clear();
    TNembo9Data again;
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
    EXPECT_EQ(CountRows(again, QStringLiteral("Lists"), QStringLiteral("Type = 1")), 2);
    EXPECT_EQ(SchemaVersionOf(again), TNembo9Data::SchemaVersion);
}

// ------------------------------------------------------------------------------- text columns, rebuild

// Gives the table's columns declared with from the declaration to, as an older file declared them (the
// stored values stay as they are).
void Redeclare(const QString &path, const char *table, const char *from, const char *to)
{
    // Edits the stored CREATE statement as plain text, which SQLite permits only while
    // writable_schema is on. replace() is case-sensitive and changes each occurrence in that
    // table's statement, so the searched text must be spelled as stored.
    ASSERT_TRUE(RawExec(path, QStringLiteral("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = "
                                             "replace(sql, '%2', '%3') WHERE name = '%1'; PRAGMA "
                                             "writable_schema=OFF")
                                  .arg(QLatin1String(table), QLatin1String(from), QLatin1String(to))));
}

// The declaration earlier builds gave MEMO and NOTES (MEMO, which SQLite reads as numeric), their
// schema version 1 and no index for the pressure rescan.
void MakeEarlierBuildsLogbook(const QString &path)
{
    ASSERT_TRUE(TNembo9Data::CreateLogbook(path, QStringLiteral("tesmo")));
    // The spaces limit the match to the whole type word. SQLite gives a type containing TEXT text
    // affinity, but MEMO matches none of its rules and falls back to numeric.
    Redeclare(path, "ITEMS", " LONGTEXT ", " MEMO ");
    ASSERT_TRUE(
        RawExec(path, QStringLiteral("DROP INDEX Trackpoints_OldPressure_IXD; PRAGMA user_version = 1")));
    // A replacement that finds nothing is no error, so this check is needed: without it the tests
    // could run on a current logbook and prove nothing about the rebuild.
    ASSERT_EQ(
        RawQuery(path, QStringLiteral("SELECT type FROM pragma_table_info('ITEMS') WHERE name = 'MEMO'")),
        QStringList{QStringLiteral("MEMO")});
}

// Every row of the table in key order, each value as the layer reads it.
QStringList TableRows(TADOData &db, const QString &table)
{
    // The fixed order makes two readings comparable item by item, even if a rebuild has stored the
    // rows differently.
    const int slot = db.CreateDataSet(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    db.OpenDataSet(slot);
    QStringList rows;
    TADODataSet *ds = db.GetDataSet(slot);
    // The loop also ends at once if there is no data set or it did not open, and the result is
    // then an empty list.
    for (db.FirstDataSetRecord(slot); ds != nullptr && ds->Active() && !ds->Eof();
         db.NextDataSetRecord(slot)) {
        QStringList values;
        for (int i = 0; i < ds->FieldCount(); ++i)
            values << ds->Fields(i)->AsString();
        rows << values.join(QLatin1Char('|'));
    }
    db.KillDataSet(slot);
    return rows;
}

double PressureOf(TADOData &db, int sample)
{
    return ValueOf(db, QStringLiteral("TRACKPOINTS"), QStringLiteral("D_CUSTOM3"),
                   QStringLiteral("TRACKPOINTID"), sample)
        .toDouble();
}

QStringList SchemaObjectsOf(const QString &path, const char *table)
{
    // Each entry joins the name and the SQL text, so an index or trigger recreated with a
    // different definition shows up as well as a missing one.
    QStringList names =
        RawQuery(path, QStringLiteral("SELECT name || ':' || sql FROM sqlite_master WHERE tbl_name = "
                                      "'%1' AND type IN ('index', 'trigger')")
                           .arg(QLatin1String(table)));
    // A rebuild creates the objects anew and may list them in another order; sorting leaves only
    // real differences.
    names.sort();
    return names;
}

TEST_F(UpgradeTest, TextsThatLookLikeNumbersComeBackAsTheyWereInEveryTextColumnOfEveryTable)
{
    // Each case reaches the current schema by a different way: newly made, rebuilt from version 1,
    // or upgraded from the old layout with and without an altered sample table.
    const Making cases[] = {
        {"new", [] {}}, // made by the first start
        {"an earlier build's", [this] { MakeEarlierBuildsLogbook(File()); }},
        {"the previous program's",
         [this] {
             ASSERT_TRUE(CreateOldLogbook(File(), OldLogbookShape{false, true}, QStringLiteral("tesmo")));
         }},
        // Its samples are rebuilt after the upgrade gave ITEMS a trigger that deletes them.
        {"the previous program's with sample notes declared MEMO",
         [this] {
             ASSERT_TRUE(CreateOldLogbook(File(), OldLogbookShape{false, true}, QStringLiteral("tesmo")));
             Redeclare(File(), "TRACKPOINTS", "NOTE TEXT(50)", "NOTE MEMO");
         }},
    };
    // Numeric affinity would change such texts on storing: "007" would become 7, "1e3" 1000 and "
    // 12 " 12.
    const QString values[] = {QStringLiteral("007"), QStringLiteral("1e3"), QStringLiteral("0x10"),
                              QStringLiteral(" 12 ")};
    for (const Making &c : cases) {
        SCOPED_TRACE(c.logbook);
        MakeAfresh(c);
        // Declared inside the loop, so it is destroyed before the next pass removes the file.
        TNembo9Data db;
        ASSERT_TRUE(db.DatabaseReady());
        EXPECT_TRUE(m_dialogs.Messages().isEmpty())
            << m_dialogs.Messages().join(QLatin1Char('\n')).toStdString();
        QStringList tables;
        db.GetTableNames(tables);
        tables.removeAll(QStringLiteral("ITEMS"));
        tables.prepend(QStringLiteral("ITEMS")); // the other tables' rows link to the item row

        for (const QString &value : values) {
            int item = -1;
            for (const QString &table : tables) {
                QStringList texts;
                // Names and types come from two queries over the same column list and are paired
                // by position.
                const QStringList names =
                    FirstColumn(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
                const QStringList types =
                    FirstColumn(db, QStringLiteral("SELECT type FROM pragma_table_info(?)"), {table});
                // The columns are chosen by their declared type, with the layer's own
                // classification, so a text column added to the schema later is tested without a
                // change here.
                for (int i = 0; i < names.size(); ++i)
                    if (IsStringType(FieldTypeFromDeclaration(types[i], false)))
                        texts << names[i];
                // The foreign key columns must hold a real item key, or the insert would be
                // refused. "from" is quoted because it is an SQL keyword.
                const QStringList links = FirstColumn(
                    db, QStringLiteral("SELECT \"from\" FROM pragma_foreign_key_list(?)"), {table});
                // The values must be bound in the order of the column list in the INSERT: first
                // the texts, then the links.
                QVariantList params;
                for (int i = 0; i < texts.size(); ++i)
                    params << value;
                for (int i = 0; i < links.size(); ++i)
                    params << item;
                QStringList marks;
                for (int i = 0; i < params.size(); ++i)
                    marks << QStringLiteral("?");
                ASSERT_EQ(db.ExecQuery(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(table, (texts + links).join(QLatin1Char(',')),
                                                marks.join(QLatin1Char(','))),
                                       params),
                          1)
                    << table.toStdString();
                // SQLite gives a new row a rowid above the highest present, so the maximum is the
                // row just inserted.
                const int row =
                    FirstColumn(db, QStringLiteral("SELECT max(rowid) FROM %1").arg(table)).value(0).toInt();
                // Later tables in this pass link to this item, which is why ITEMS was moved to the
                // front.
                if (table == QLatin1String("ITEMS"))
                    item = row;

                const int slot =
                    db.CreateDataSet(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(table), nullptr,
                                     {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, {row});
                db.OpenDataSet(slot);
                for (const QString &column : texts) {
                    EXPECT_EQ(db.ReadFieldAsString(slot, column), value)
                        << (table + QLatin1Char('.') + column).toStdString();
                    // Reading through the layer could turn a stored number into the expected text
                    // again, so the storage class is checked in the database as well.
                    EXPECT_EQ(
                        FirstColumn(
                            db,
                            QStringLiteral("SELECT typeof(%1) FROM %2 WHERE rowid = ?").arg(column, table),
                            {row}),
                        QStringList{QStringLiteral("text")})
                        << (table + QLatin1Char('.') + column).toStdString();
                }
                db.KillDataSet(slot);
            }
        }
    }
}

TEST_F(UpgradeTest, TheRebuildOfAnEarlierBuildsTablesKeepsEveryRowKeyAndLink)
{
    MakeEarlierBuildsLogbook(File());
    int log = -1;
    int removed = -1;
    QMap<QString, QStringList> before;
    const char *tables[] = {"ITEMS",     "TRACKPOINTS", "Bookmarks", "GasChanges",
                            "Cylinders", "Lists",       "DivePlans"};
    // Taken before the upgrade, so that the rebuilt ITEMS can be compared with the indexes and
    // triggers it had.
    const QStringList itemsObjects = SchemaObjectsOf(File(), "ITEMS");
    {
        TADOData db;
        ASSERT_TRUE(db.OpenDataBase(File(), QStringLiteral("tesmo"), false));
        m_user = AddUserWithTree(db, QStringLiteral("Earlier"));
        // Stored under MEMO's numeric affinity: the notes became the number 123 and stay so.
        log = AddDiveLog(db, m_user, QStringLiteral("Reef"), 1, 40000.5, 1,
                         {{"MEMO", "00123"}, {"NOTES", "Kept text"}, {"T_CUSTOM6", "Sea Cat"}});
        AddSample(db, log, 10, 5.0, 200.0);
        AddBookmark(db, log, m_user.user, 124, QStringLiteral("Turtle"), 10);
        InsertRow(db, QStringLiteral("GasChanges"), {{"LogID", log}, {"Oxygenmix", 32}, {"Notes", "Nitrox"}},
                  QStringLiteral("GASCHANGEID"));
        InsertRow(db, QStringLiteral("Cylinders"), {{"Owner", m_user.user}, {"Name", "Steel"}},
                  QStringLiteral("ID"));
        InsertRow(db, QStringLiteral("Lists"),
                  {{"UserId", m_user.user}, {"Type", 1}, {"Description", "Sea Cat"}}, QStringLiteral("ID"));
        InsertRow(db, QStringLiteral("DivePlans"),
                  {{"LogID", log}, {"UserId", m_user.user}, {"FileName", "a.vqb"}});
        // Added last and deleted at once, so no remaining row shows that this key was ever used.
        // The rebuild has to carry the key counter over, not just the rows.
        removed = AddItem(db, ikSite, QStringLiteral("Gone"), m_user.user, m_user.user);
        db.ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE ITEMID = ?"), {removed});
        // A table of another program in the same file is not the logbook's to rebuild.
        db.ExecQuery(QStringLiteral("CREATE TABLE OtherNotes (Id INTEGER PRIMARY KEY, Body MEMO)"));
        // Read after the last change and through the same function as later, so any difference
        // comes from the upgrade.
        for (const char *table : tables)
            before[QLatin1String(table)] = TableRows(db, QLatin1String(table));
        // Confirms the starting point: "00123" really was stored as a number. The rebuild must
        // keep 123, since the zeros are no longer in the file.
        ASSERT_EQ(ItemValue(db, log, QStringLiteral("MEMO")).toString(), QStringLiteral("123"));
    }

    TNembo9Data db;

    ASSERT_TRUE(db.DatabaseReady());
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << m_dialogs.Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ColumnType(db, QStringLiteral("ITEMS"), QStringLiteral("MEMO")), QStringLiteral("LONGTEXT"));
    EXPECT_EQ(ColumnType(db, QStringLiteral("ITEMS"), QStringLiteral("NOTES")), QStringLiteral("LONGTEXT"));
    EXPECT_EQ(SchemaVersionOf(db), TNembo9Data::SchemaVersion);
    for (const char *table : tables)
        EXPECT_EQ(TableRows(db, QLatin1String(table)), before[QLatin1String(table)]) << table;
    EXPECT_EQ(SchemaObjectsOf(File(), "ITEMS"), itemsObjects);
    EXPECT_EQ(ColumnType(db, QStringLiteral("OtherNotes"), QStringLiteral("Body")), QStringLiteral("MEMO"));
    // integrity_check answers with the single row "ok", while foreign_key_check gives one row for
    // each broken link, so no rows is the good result there.
    EXPECT_EQ(RawQuery(File(), QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    EXPECT_TRUE(RawQuery(File(), QStringLiteral("PRAGMA foreign_key_check")).isEmpty());

    EXPECT_GT(AddItem(db, ikSite, QStringLiteral("Next"), m_user.user, m_user.user), removed)
        << "the key of a deleted item is not handed out again";
    db.RemoveItem(log, false);
    for (const char *table : {"TRACKPOINTS", "Bookmarks", "GasChanges", "DivePlans"})
        EXPECT_EQ(CountRows(db, QLatin1String(table)), 0) << table << ": the rows still go with their log";
    // DeleteUserItems takes no argument and works on the current user, so the user has to be set
    // first.
    db.CurrentUserId = m_user.user;
    EXPECT_EQ(db.DeleteUserItems(), 0);
    // Cylinders and pick lists belong to the user and not to a log, so they are checked only after
    // the user is deleted.
    EXPECT_EQ(CountRows(db, QStringLiteral("Cylinders")), 0);
    EXPECT_EQ(CountRows(db, QStringLiteral("Lists")), 0);
}

TEST_F(UpgradeTest, AFailedRebuildLeavesTheTableAndTheVersionAndLaterVersionsWaitForIt)
{
    MakeEarlierBuildsLogbook(File());
    int oldScale = -1;
    {
        TADOData db;
        ASSERT_TRUE(db.OpenDataBase(File(), QStringLiteral("tesmo"), false));
        m_user = AddUserWithTree(db, QStringLiteral("Earlier"));
        m_log = AddDiveLog(db, m_user, QStringLiteral("Reef"), 1, 40000.5);
        // Gives the rescan something to do in a start whose rebuild fails: the sample must read
        // 200 afterwards although the version does not move.
        oldScale = AddSample(db, m_log, 10, 5.0, 2000000.0);
        // The name the rebuild copies ITEMS into is taken.
        db.ExecQuery(QStringLiteral("CREATE TABLE ITEMS_upgrade (x)"));
    }

    {
        TNembo9Data db;
        ASSERT_TRUE(db.DatabaseReady());
        EXPECT_FALSE(m_dialogs.Messages().isEmpty());
        EXPECT_EQ(SchemaVersionOf(db), 1);
        EXPECT_EQ(ColumnType(db, QStringLiteral("ITEMS"), QStringLiteral("MEMO")), QStringLiteral("MEMO"));
        // Seven rows are the user's tree and the one dive log. The second start must find the same
        // number.
        EXPECT_EQ(CountRows(db, QStringLiteral("ITEMS")), 7);
        EXPECT_EQ(CountRows(db, QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ?"), {m_log}), 1)
            << "the foreign keys did not fire while the table was away";
        EXPECT_TRUE(SchemaObjectsOf(File(), "TRACKPOINTS").filter(QStringLiteral("OldPressure")).isEmpty())
            << "version 3 waits for version 2";
        EXPECT_EQ(PressureOf(db, oldScale), 200.0) << "the every-start rescan still ran";
        // With the name free again, the next start can do the rebuild and then the version that
        // waited for it.
        db.ExecQuery(QStringLiteral("DROP TABLE ITEMS_upgrade"));
    }

    m_dialogs.Clear();
    TNembo9Data again;
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << m_dialogs.Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(SchemaVersionOf(again), TNembo9Data::SchemaVersion);
    EXPECT_EQ(ColumnType(again, QStringLiteral("ITEMS"), QStringLiteral("MEMO")), QStringLiteral("LONGTEXT"));
    EXPECT_EQ(CountRows(again, QStringLiteral("ITEMS")), 7);
}

// ------------------------------------------------------------------------------------- pressure rescan

TEST_F(UpgradeTest, ThePressureRescanReadsOnlyTheOldScaleSamplesAndStillFindsEveryOne)
{
    const Making cases[] = {
        {"new", [] {}},
        {"the previous program's", [this] { BuildOldLogbook(true); }},
    };
    for (const Making &c : cases) {
        SCOPED_TRACE(c.logbook);
        MakeAfresh(c);
        {
            // This start makes or upgrades the logbook, so the index exists before the query plan
            // is asked for; the block closes it again.
            TNembo9Data db;
            ASSERT_TRUE(db.DatabaseReady());
        }
        // In the plan's rows the readable text is column 3, counted from 0.
        const QStringList plan = RawQuery(
            File(), QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(TNembo9Data::OldPressureRescan), 3);
        // An empty plan would let the loop below pass without checking anything.
        ASSERT_FALSE(plan.isEmpty());
        // A step that names TRACKPOINTS must also name the index. A full scan of the table would
        // lack it and fail.
        for (const QString &step : plan)
            EXPECT_TRUE(!step.contains(QLatin1String("TRACKPOINTS")) ||
                        step.contains(QLatin1String("INDEX Trackpoints_OldPressure_IXD")))
                << step.toStdString();

        // Values an import brings after the upgrade are found at the next start.
        {
            // Written through the plain layer, which does not run the rescan, so the old values
            // stay in the file until the next start.
            TADOData plain;
            ASSERT_TRUE(plain.OpenDataBase(File(), QStringLiteral("tesmo"), false));
            const UserTree user = AddUserWithTree(plain, QStringLiteral("Importer"));
            const int log = AddDiveLog(plain, user, QStringLiteral("Imported"), 1, 40000.0);
            // 1500000 divided by 10000 gives the 150 expected below; the next sample lies exactly
            // on the limit and stays.
            m_highPressure = AddSample(plain, log, 10, 5.0, 1500000.0);
            m_limitPressure = AddSample(plain, log, 20, 5.0, 1000000.0);
        }
        TNembo9Data db;
        EXPECT_EQ(PressureOf(db, m_highPressure), 150.0);
        EXPECT_EQ(PressureOf(db, m_limitPressure), 1000000.0);
    }
}

// ---------------------------------------------------------------------------------------- pick lists

TEST_F(SchemaTest, PickListsTakeEveryListedTextOfTheLogsAndBoatsOncePerUser)
{
    const UserTree bert = AddUserWithTree(*m_db, QStringLiteral("Bert"));
    QVariantMap texts;
    // Pairs each list type with the log column it is filled from.
    const std::pair<int, const char *> lists[] = {
        {201, "T_CUSTOM12"}, {202, "T_CUSTOM13"}, {203, "T_CUSTOM14"}, {204, "T_CUSTOM15"},
        {205, "T_CUSTOM16"}, {39, "T_CUSTOM11"},  {206, "T_CUSTOM10"}, {207, "T_CUSTOM9"},
        {208, "T_CUSTOM8"},  {1, "T_CUSTOM6"}};
    // Each text carries its list type, such as "text 201" for T_CUSTOM12, so a column filed under
    // the wrong type would not be found.
    for (const auto &[type, column] : lists)
        texts.insert(QString::fromLatin1(column), QStringLiteral("text %1").arg(type));
    AddDiveLog(*m_db, m_user, QStringLiteral("one"), 1, 40000.0, 1, texts);
    // The same texts as in the first log, so a list that does not drop duplicates would show a
    // count of 2.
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
    // A call with a user's key leaves the lists of other users alone.
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("Lists"), QStringLiteral("UserId = ?"), {bert.user}), 0);

    // Empties the table so that the counts below come from the run for all users alone, which -1
    // asks for.
    m_db->ExecQuery(QStringLiteral("DELETE FROM Lists"));
    m_db->PopulateLists(-1);
    // Bert's boat comes from his log and his boat item; the empty dive master is left out.
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("Lists"), QStringLiteral("UserId = ?"), {bert.user}), 2);
    // One from m_user's boat item and two from Bert, whose log and boat item each give a row.
    // Duplicates are dropped within one source, not between logs and boats.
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
    // Fills Lists for both users; otherwise the check that the deleted user's entries are gone
    // would hold for an empty table.
    m_db->PopulateLists(-1);

    EXPECT_EQ(m_db->DeleteUserItems(), 0);

    // The user's own item is matched by ITEMID and the items below it by USERID, so both
    // conditions are needed.
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("ITEMS"), QStringLiteral("USERID = ? OR ITEMID = ?"),
                        {m_user.user, m_user.user}),
              0);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("Cylinders"), QStringLiteral("Owner = ?"), {m_user.user}), 0);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("Lists"), QStringLiteral("UserId = ?"), {m_user.user}), 0);
    // Each user had one sample and one bookmark, so the one row left in each table is Bert's.
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("TRACKPOINTS")), 1);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("Bookmarks")), 1);
    // Bert's tree and his one dive log make seven rows, all still there.
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("ITEMS"), QStringLiteral("USERID = ? OR ITEMID = ?"),
                        {bert.user, bert.user}),
              7);
}

} // namespace
