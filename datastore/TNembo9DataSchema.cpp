// The logbook's schema: a new logbook file, the upgrade of older files step by step, the pick lists
// filled from stored logs, and the deletion of a user with everything the user owns.
#include "datastore/TNembo9Data.h"

#include "datastore/SqliteConnection.h"

#include <QFile>

namespace
{

// Text columns compare without regard to case, as the logbook's queries expect.
QString ItemsTableStatement()
{
    QStringList columns = {
        QStringLiteral("ITEMID INTEGER PRIMARY KEY AUTOINCREMENT"),
        QStringLiteral("USERID INTEGER"),
        QStringLiteral("PARENT INTEGER"),
        QStringLiteral("TYPE INTEGER"),
        QStringLiteral("ICONID INTEGER"),
        QStringLiteral("NAME TEXT(255) COLLATE NOCASE"),
        QStringLiteral("MEMO MEMO COLLATE NOCASE"),
        QStringLiteral("NOTES MEMO COLLATE NOCASE"),
        QStringLiteral("ALLOWMOVE YESNO DEFAULT 0"),
        QStringLiteral("ALLOWDELETE YESNO DEFAULT 0"),
        QStringLiteral("STARTTIME DATETIME"),
        QStringLiteral("ENDTIME DATETIME"),
        QStringLiteral("DISTANCE DOUBLE"),
        QStringLiteral("ALTITUDE DOUBLE"),
        QStringLiteral("AVGSPEED DOUBLE"),
        QStringLiteral("MAXSPEED DOUBLE"),
    };
    for (int i = 1; i <= 28; ++i)
        columns << QStringLiteral("I_CUSTOM%1 INTEGER").arg(i);
    for (int i = 1; i <= 23; ++i)
        columns << QStringLiteral("D_CUSTOM%1 DOUBLE").arg(i);
    for (int i = 1; i <= 15; ++i)
        columns << QStringLiteral("T_CUSTOM%1 TEXT(255) COLLATE NOCASE").arg(i);
    columns << QStringLiteral("T_CUSTOM16 TEXT(25) COLLATE NOCASE");
    // Yes/no columns are never empty, as in the engine the logbook was written for.
    for (int i = 1; i <= 5; ++i)
        columns << QStringLiteral("B_CUSTOM%1 YESNO DEFAULT 0").arg(i);
    return QStringLiteral("CREATE TABLE ITEMS (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Every table that refers to an item does so with a cascading key, so deleting an item deletes its rows.
#define QZ_ITEM_REFERENCE " REFERENCES ITEMS (ITEMID) ON UPDATE CASCADE ON DELETE CASCADE"

const char *const kTrackpointsTable =
    "CREATE TABLE TRACKPOINTS (TRACKPOINTID INTEGER PRIMARY KEY AUTOINCREMENT, LOGID "
    "INTEGER" QZ_ITEM_REFERENCE
    ", SAMPLETIME INTEGER, POINTTIME DATETIME, ALTITUDE DOUBLE, TEMPERATURE DOUBLE, D_CUSTOM1 DOUBLE, "
    "D_CUSTOM2 DOUBLE, D_CUSTOM3 DOUBLE, NOTE TEXT(255) COLLATE NOCASE)";

const char *const kBookmarksTable =
    "CREATE TABLE Bookmarks (ItemID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, LogID "
    "INTEGER" QZ_ITEM_REFERENCE ", Type INTEGER, Altitude DOUBLE, Sampletime INTEGER, Oxygenmix INTEGER, "
    "Name TEXT(100) COLLATE NOCASE NULL)";

const char *const kGasChangesColumns = "GasChangeID, UserId, LogID, Divetime, Oxygenmix, Nitrogenmix, "
                                       "Heliummix, Neonmix, AvgDepth, StartPressure, "
                                       "EndPressure, WorkPressure, CylinderSize, CylinderUnits, Notes";
const char *const kGasChangesTable =
    "CREATE TABLE %1 (GasChangeID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, LogID "
    "INTEGER" QZ_ITEM_REFERENCE
    ", Divetime INTEGER, Oxygenmix INTEGER, Nitrogenmix INTEGER, Heliummix INTEGER, Neonmix INTEGER, "
    "AvgDepth DOUBLE, StartPressure INTEGER, EndPressure INTEGER, WorkPressure INTEGER, CylinderSize DOUBLE, "
    "CylinderUnits INTEGER, Notes TEXT(100) COLLATE NOCASE NULL)";

const char *const kCylindersColumns = "Id, Owner, Name, Capacity, Pressure, Liters";
const char *const kCylindersTable =
    "CREATE TABLE %1 (Id INTEGER PRIMARY KEY AUTOINCREMENT, Owner INTEGER" QZ_ITEM_REFERENCE
    ", Name TEXT(20) COLLATE NOCASE, Capacity DOUBLE, Pressure INTEGER, Liters INTEGER)";

const char *const kListsTable =
    "CREATE TABLE Lists (Id INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER" QZ_ITEM_REFERENCE
    ", Type INTEGER, Description TEXT(255) COLLATE NOCASE)";

const char *const kDivePlansTable = "CREATE TABLE DivePlans (LogID INTEGER PRIMARY KEY" QZ_ITEM_REFERENCE
                                    ", UserId INTEGER, PlanID INTEGER, FileName TEXT(255))";

#undef QZ_ITEM_REFERENCE

// Indexes of the item links: the cascading deletes and the per-log queries look rows up by them.
const char *const kItemsIndexes[] = {
    "CREATE INDEX IF NOT EXISTS Items_UserId_IXD ON ITEMS (USERID)",
    "CREATE INDEX IF NOT EXISTS Items_Parent_IXD ON ITEMS (PARENT)",
};
const char *const kTrackpointsIndex =
    "CREATE INDEX IF NOT EXISTS Trackpoints_LogId_IXD ON TRACKPOINTS (LOGID)";

bool Contains(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

QString Text(const char *sql)
{
    return QString::fromLatin1(sql);
}

} // namespace

// ------------------------------------------------------------------------------------------ new logbook

bool TNembo9Data::CreateLogbook(const QString &path, const QString &password, QString *error)
{
    if (!TADOData::CreateDatabaseFile(path, error))
        return false;
    QString failure;
    {
        TADOData db;
        db.SetErrorReporter([&failure](const QString &text) {
            if (failure.isEmpty())
                failure = text;
        });
        if (db.OpenDataBase(path, QString(), false)) {
            db.BeginTransaction();
            db.ExecQuery(ItemsTableStatement());
            for (const char *sql : kItemsIndexes)
                db.ExecQuery(Text(sql));
            db.ExecQuery(Text(kTrackpointsTable));
            db.ExecQuery(Text(kTrackpointsIndex));
            if (failure.isEmpty())
                db.CommitTransaction();
            else
                db.RollbackTransaction();
            if (failure.isEmpty() && !password.isEmpty())
                db.SetDatabasePassword(password);
        } else if (failure.isEmpty()) {
            failure = QStringLiteral("Cannot open the new logbook ") + path;
        }
    }
    if (failure.isEmpty())
        return true;
    QFile::remove(path);
    if (error != nullptr)
        *error = failure;
    return false;
}

// ------------------------------------------------------------------------------------------- upgrade

bool TNembo9Data::RunUpgradeStep(const std::function<bool()> &step)
{
    if (!BeginTransaction())
        return false;
    bool ok = false;
    try {
        ok = step();
    } catch (...) {
        RollbackTransaction();
        throw;
    }
    if (ok)
        ok = CommitTransaction();
    else
        RollbackTransaction();
    return ok;
}

void TNembo9Data::UpgradeDatabase()
{
    QStringList tables;
    GetTableNames(tables);
    if (!Contains(tables, QStringLiteral("ITEMS")) || !Contains(tables, QStringLiteral("TRACKPOINTS")))
        throw EDatabaseError(
            QStringLiteral("The database %1 holds no logbook (tables ITEMS and TRACKPOINTS).")
                .arg(DatabasePath()));
    bool complete = true;
    auto step = [&](const std::function<bool()> &body) { complete = RunUpgradeStep(body) && complete; };
    auto run = [this](const QString &sql) { return ExecQuery(sql) >= 0; };

    // The pick lists below read T_CUSTOM16, so the column comes first on files that lack it.
    QStringList itemFields;
    GetTableFieldNames(QStringLiteral("ITEMS"), itemFields);
    if (!Contains(itemFields, QStringLiteral("T_CUSTOM16")))
        step([&] {
            return run(QStringLiteral("ALTER TABLE ITEMS ADD COLUMN T_CUSTOM16 TEXT(25) COLLATE NOCASE"));
        });

    if (!Contains(tables, QStringLiteral("Bookmarks")))
        step([&] {
            if (!run(Text(kBookmarksTable)) ||
                !run(QStringLiteral("CREATE INDEX IF NOT EXISTS Bookmarks_LogId_IXD ON Bookmarks (LogID)")))
                return false;
            int copied = ExecQuery(QStringLiteral(
                "INSERT INTO BOOKMARKS (LogID, Userid, Type, Altitude, Sampletime, Oxygenmix, Name ) SELECT "
                "PARENT,USERID,I_CUSTOM1,ALTITUDE,I_CUSTOM2,I_CUSTOM3,NAME FROM ITEMS WHERE TYPE=77 AND "
                "PARENT IN "
                "(SELECT ItemID FROM Items WHERE TYPE=33)"));
            if (copied < 0)
                return false;
            // Old bookmark items are deleted only when none of them belonged to a dive log.
            if (copied == 0)
                return run(QStringLiteral("DELETE FROM ITEMS WHERE TYPE=77"));
            return true;
        });

    if (!Contains(tables, QStringLiteral("GasChanges")))
        step([&] {
            return run(Text(kGasChangesTable).arg(QStringLiteral("GasChanges"))) &&
                   run(QStringLiteral(
                       "CREATE INDEX IF NOT EXISTS GasChanges_LogId_IXD ON GasChanges (LogID)"));
        });

    if (!Contains(tables, QStringLiteral("Cylinders")))
        step([&] {
            return run(Text(kCylindersTable).arg(QStringLiteral("Cylinders"))) &&
                   run(QStringLiteral("CREATE INDEX IF NOT EXISTS Cylinders_Owner_IXD ON Cylinders (Owner)"));
        });

    if (!Contains(tables, QStringLiteral("Lists")))
        step([&] {
            if (!run(Text(kListsTable)) || !run(QStringLiteral("CREATE INDEX UserId_IXD on Lists(UserId);")))
                return false;
            PopulateLists(-1);
            return true;
        });

    if (!Contains(tables, QStringLiteral("DivePlans")))
        step([&] { return run(Text(kDivePlansTable)); });

    // Samples of a log go with it. Files whose TRACKPOINTS has no cascading key get a trigger that does the
    // same; both get the index the deletes look samples up by.
    step([&] {
        SqliteStatement keys(
            Connection().Handle(),
            QStringLiteral("SELECT count(*) FROM pragma_foreign_key_list('TRACKPOINTS') WHERE "
                           "\"table\" = 'ITEMS' COLLATE NOCASE AND on_delete = 'CASCADE'"));
        keys.Step();
        bool cascades = keys.Value(0).toInt() > 0;
        return run(Text(kTrackpointsIndex)) &&
               (cascades ||
                run(QStringLiteral("CREATE TRIGGER IF NOT EXISTS Trackpoints_LogDelete AFTER DELETE ON "
                                   "ITEMS BEGIN DELETE FROM TRACKPOINTS WHERE LOGID = old.ITEMID; END")));
    });

    // Cylinder pressures of old files were stored 10000 times too large; runs at every start.
    run(QStringLiteral("UPDATE TRACKPOINTS SET D_CUSTOM3 = D_CUSTOM3/10000 WHERE D_CUSTOM3>1000000"));

    // Cylinder sizes of old files were whole numbers. SQLite cannot change a column's type, so both tables
    // are rebuilt with the same rows and keys.
    bool integerSizes = false;
    GetTableNames(tables);
    if (Contains(tables, QStringLiteral("GasChanges")))
        for (const ColumnInfo &column : Connection().Columns(QStringLiteral("GasChanges")))
            if (column.name.compare(QLatin1String("cylindersize"), Qt::CaseInsensitive) == 0)
                integerSizes = IsIntegerType(column.type);
    if (integerSizes)
        step([&] {
            auto rebuild = [&](const QString &table, const char *create, const char *columns) {
                const QString temporary = table + QStringLiteral("_upgrade");
                const QString list = Text(columns);
                return run(Text(create).arg(temporary)) &&
                       run(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                               .arg(temporary, list, table)) &&
                       run(QStringLiteral("DROP TABLE %1").arg(table)) &&
                       run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(temporary, table));
            };
            return rebuild(QStringLiteral("GasChanges"), kGasChangesTable, kGasChangesColumns) &&
                   run(QStringLiteral(
                       "CREATE INDEX IF NOT EXISTS GasChanges_LogId_IXD ON GasChanges (LogID)")) &&
                   rebuild(QStringLiteral("Cylinders"), kCylindersTable, kCylindersColumns) &&
                   run(QStringLiteral("CREATE INDEX IF NOT EXISTS Cylinders_Owner_IXD ON Cylinders (Owner)"));
        });

    if (complete)
        run(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
}

// -------------------------------------------------------------------------------------- pick lists

int TNembo9Data::PopulateLists(int userId)
{
    struct Source {
        int type;
        const char *column;
        int kind;
    };
    static const Source sources[] = {
        {201, "T_CUSTOM12", ikDiveLog},
        {202, "T_CUSTOM13", ikDiveLog},
        {203, "T_CUSTOM14", ikDiveLog},
        {204, "T_CUSTOM15", ikDiveLog},
        {205, "T_CUSTOM16", ikDiveLog},
        {39, "T_CUSTOM11", ikDiveLog},
        {206, "T_CUSTOM10", ikDiveLog},
        {207, "T_CUSTOM9", ikDiveLog},
        {208, "T_CUSTOM8", ikDiveLog},
        {1, "T_CUSTOM6", ikDiveLog},
        {1, "NAME", ikBoat},
    };
    for (const Source &source : sources) {
        const QString column = QString::fromLatin1(source.column);
        QString sql =
            QStringLiteral("INSERT INTO Lists (Userid, Type, Description ) SELECT DISTINCT USERID,%1,%2 "
                           "FROM ITEMS WHERE TYPE=%3 AND %2>''")
                .arg(source.type)
                .arg(column)
                .arg(source.kind);
        QVariantList params;
        if (userId > 0) {
            sql += QStringLiteral(" AND USERID=?");
            params << userId;
        }
        ExecQuery(sql, params);
    }
    return 1;
}

// ----------------------------------------------------------------------------------------- users

int TNembo9Data::DeleteUserItems()
{
    try {
        ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE USERID = ? OR ITEMID = ?"),
                  {CurrentUserId, CurrentUserId});
        return 0;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::DeleteUserItems  :"), e);
        return -1;
    }
}

void TNembo9Data::ReplaceAll(QString &text, const QString &oldText, const QString &newText)
{
    if (!oldText.isEmpty())
        text.replace(oldText, newText, Qt::CaseSensitive);
}
