// Logbooks built in code for tests.
#include "LogbookFixture.h"

#include "datastore/helpers/FixString.h"

namespace logbook
{

namespace
{

// Builds logbook databases for tests and reads single results back. CreateOldLogbook makes a file
// with an older table layout, while the other functions work on a database the caller has opened.
// Rows pass from AddDiveLog through AddItem to InsertRow, each step adding its columns to the
// caller's map. Keys tie the calls together: AddUserWithTree returns those AddDiveLog needs, and a
// log's key goes into AddSample and AddBookmark. The ITEMS statement here has 16 fixed columns and
// 71 or 72 numbered ones, depending on T_CUSTOM16.
QString OldItemsStatement(bool withTCustom16)
{
    QStringList columns = {QStringLiteral("ITEMID INTEGER PRIMARY KEY AUTOINCREMENT"),
                           QStringLiteral("USERID INTEGER"),
                           QStringLiteral("PARENT INTEGER"),
                           QStringLiteral("TYPE INTEGER"),
                           QStringLiteral("ICONID INTEGER"),
                           QStringLiteral("NAME TEXT(50) COLLATE NOCASE"),
                           QStringLiteral("MEMO MEMO"),
                           QStringLiteral("NOTES MEMO"),
                           QStringLiteral("ALLOWMOVE YESNO"),
                           QStringLiteral("ALLOWDELETE YESNO"),
                           QStringLiteral("STARTTIME DATETIME"),
                           QStringLiteral("ENDTIME DATETIME"),
                           QStringLiteral("DISTANCE DOUBLE"),
                           QStringLiteral("ALTITUDE DOUBLE"),
                           QStringLiteral("AVGSPEED DOUBLE"),
                           QStringLiteral("MAXSPEED DOUBLE")};
    for (int i = 1; i <= 28; ++i)
        columns << QStringLiteral("I_CUSTOM%1 INTEGER").arg(i);
    for (int i = 1; i <= 23; ++i)
        columns << QStringLiteral("D_CUSTOM%1 DOUBLE").arg(i);
    for (int i = 1; i <= (withTCustom16 ? 16 : 15); ++i)
        columns << QStringLiteral("T_CUSTOM%1 TEXT(50) COLLATE NOCASE").arg(i);
    for (int i = 1; i <= 5; ++i)
        columns << QStringLiteral("B_CUSTOM%1 YESNO").arg(i);
    return QStringLiteral("CREATE TABLE ITEMS (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// Returns true only if no error text was gathered. The file is created and filled without a
// password, which is set at the very end.
bool CreateOldLogbook(const QString &path, const OldLogbookShape &shape, const QString &password,
                      QString *error)
{
    if (!TADOData::CreateDatabaseFile(path, error))
        return false;
    TADOData db;
    QString failure;
    // The texts of all failing calls are joined here, and this string alone decides the outcome:
    // the statement loop does not look at results and runs on after an error.
    db.SetErrorReporter([&failure](const QString &text) { failure += text; });
    if (!db.OpenDataBase(path, QString(), false)) {
        if (error != nullptr)
            *error = failure;
        return false;
    }
    QStringList statements = {
        OldItemsStatement(shape.withTCustom16),
        QStringLiteral(
            "CREATE TABLE TRACKPOINTS (TRACKPOINTID INTEGER PRIMARY KEY AUTOINCREMENT, LOGID INTEGER, "
            "SAMPLETIME INTEGER, POINTTIME DATETIME, ALTITUDE DOUBLE, TEMPERATURE DOUBLE, D_CUSTOM1 DOUBLE, "
            "D_CUSTOM2 DOUBLE, D_CUSTOM3 DOUBLE, NOTE TEXT(50))"),
    };
    // Both tables refer to ITEMS by its key and lose their rows with the item, so their statements
    // follow the one that creates it.
    if (shape.integerCylinderTables)
        statements
            << QStringLiteral(
                   "CREATE TABLE GasChanges (GasChangeID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, "
                   "LogID INTEGER REFERENCES ITEMS (ITEMID) ON DELETE CASCADE, Divetime INTEGER, "
                   "Oxygenmix INTEGER, Nitrogenmix INTEGER, Heliummix INTEGER, Neonmix INTEGER, AvgDepth "
                   "DOUBLE, StartPressure INTEGER, EndPressure INTEGER, WorkPressure INTEGER, CylinderSize "
                   "INTEGER, CylinderUnits INTEGER, Notes TEXT(100))")
            << QStringLiteral(
                   "CREATE TABLE Cylinders (Id INTEGER PRIMARY KEY AUTOINCREMENT, Owner INTEGER REFERENCES "
                   "ITEMS (ITEMID) ON DELETE CASCADE, Name TEXT(20), Capacity INTEGER, Pressure INTEGER, "
                   "Liters INTEGER)");
    for (const QString &sql : statements)
        db.ExecQuery(sql);
    // Skipped after an error, so a half-built file stays without a password.
    if (failure.isEmpty() && !password.isEmpty())
        db.SetDatabasePassword(password);
    // Also written on success, when it empties whatever text the caller's string held.
    if (error != nullptr)
        *error = failure;
    return failure.isEmpty();
}

// Inserts one record and returns what InsertRecords gives, which the callers use as the key of the
// new row. Records are cleared first, so nothing queued earlier on this connection goes in with
// it.
int InsertRow(TADOData &db, const QString &table, const QVariantMap &columns, const QString &keyColumn)
{
    db.ClearRecords();
    db.AddRecord();
    for (auto it = columns.begin(); it != columns.end(); ++it)
        db.AddField(it.key(), it.value());
    return db.InsertRecords(table, keyColumn, true);
}

// The named arguments win over the map: insert() replaces an entry, so a NAME in more is
// overwritten by name. A negative userId adds no USERID and leaves one given in more as it is.
int AddItem(TADOData &db, int type, const QString &name, int parent, int userId, const QVariantMap &more)
{
    QVariantMap columns = more;
    columns.insert(QStringLiteral("TYPE"), type);
    columns.insert(QStringLiteral("NAME"), name);
    columns.insert(QStringLiteral("PARENT"), parent);
    if (userId >= 0)
        columns.insert(QStringLiteral("USERID"), userId);
    return InsertRow(db, QStringLiteral("ITEMS"), columns, QStringLiteral("ITEMID"));
}

UserTree AddUserWithTree(TADOData &db, const QString &name)
{
    UserTree tree;
    // The user's own key is unknown until the row exists, so it is stored without USERID and with
    // parent -1. OpenUserTree finds it by ITEMID instead.
    tree.user = AddItem(db, ikUser, name, -1, -1, {{QStringLiteral("ICONID"), 0}});
    // Each folder hangs below the user and also belongs to it, so the user row has to be inserted
    // first. The name is looked up by number through FixString and not spelled out here.
    auto folder = [&](int kind, int text, int icon) {
        return AddItem(db, kind, FixString(text), tree.user, tree.user,
                       {{QStringLiteral("ICONID"), icon},
                        {QStringLiteral("ALLOWMOVE"), false},
                        {QStringLiteral("ALLOWDELETE"), false}});
    };
    tree.allDives = folder(ikAllDivesFolder, 12112, 1);
    tree.myDives = folder(ikFolder, 12113, 2);
    tree.locations = folder(ikFolder, 12115, 2);
    tree.diveGear = folder(ikFolder, 12117, 2);
    tree.simulations = folder(ikFolder, 12118, 2);
    return tree;
}

// Puts the log under the user's allDives folder. An invalid variant leaves its column out of the
// insert, whereas a valid 0 is stored, so tests can tell a missing number from zero. ICONID is set
// to 3 even if more holds another value.
int AddDiveLog(TADOData &db, const UserTree &user, const QString &name, const QVariant &number,
               const QVariant &startTime, const QVariant &seriesNumber, const QVariantMap &more)
{
    QVariantMap columns = more;
    columns.insert(QStringLiteral("ICONID"), 3);
    if (number.isValid())
        columns.insert(QStringLiteral("I_CUSTOM11"), number);
    if (startTime.isValid())
        columns.insert(QStringLiteral("STARTTIME"), startTime);
    if (seriesNumber.isValid())
        columns.insert(QStringLiteral("I_CUSTOM23"), seriesNumber);
    return AddItem(db, ikDiveLog, name, user.allDives, user.user, columns);
}

// The depth goes into the ALTITUDE column and the tank pressure into D_CUSTOM3, which is left out
// if the variant is invalid.
int AddSample(TADOData &db, int logId, int sampleTime, double depth, const QVariant &tankPressure)
{
    QVariantMap columns = {{QStringLiteral("LOGID"), logId},
                           {QStringLiteral("SAMPLETIME"), sampleTime},
                           {QStringLiteral("ALTITUDE"), depth}};
    if (tankPressure.isValid())
        columns.insert(QStringLiteral("D_CUSTOM3"), tankPressure);
    return InsertRow(db, QStringLiteral("TRACKPOINTS"), columns, QStringLiteral("TRACKPOINTID"));
}

// The name is passed on even as an invalid variant, unlike the optional values of AddDiveLog. The
// key column is ITEMID here too, though the table is Bookmarks.
int AddBookmark(TADOData &db, int logId, int userId, int type, const QVariant &name, int sampleTime)
{
    return InsertRow(db, QStringLiteral("Bookmarks"),
                     {{QStringLiteral("LogID"), logId},
                      {QStringLiteral("UserId"), userId},
                      {QStringLiteral("Type"), type},
                      {QStringLiteral("Name"), name},
                      {QStringLiteral("Sampletime"), sampleTime}},
                     QStringLiteral("ITEMID"));
}

void OpenUserTree(TNembo9Data &db, int userId)
{
    db.CurrentUserId = userId;
    // COALESCE keeps rows of types 33 and 55 whose B_CUSTOM2 is NULL: without it the comparison
    // and its NOT would both yield NULL and the row would drop out. Sorting by ICONID puts the
    // rows made above in the order user 0, allDives 1, other folders 2, logs 3, so parents come
    // before their children.
    const QString sql = QStringLiteral("SELECT * FROM ITEMS WHERE (USERID = ? OR ITEMID = ?) AND TYPE NOT IN "
                                       "(77, 21) AND NOT (TYPE IN (33, 55) "
                                       "AND COALESCE(B_CUSTOM2, 0) <> 0) ORDER BY ICONID, STARTTIME, NAME");
    // The first call creates the data set and keeps its slot; later calls run the query again in
    // that slot. The user is bound twice, once for each placeholder.
    if (db.TreeSlot < 0) {
        db.TreeSlot = db.CreateDataSet(sql, nullptr, QString(), QString(), clUseClient, ltPessimistic, 1000,
                                       ctKeyset, {userId, userId});
        db.OpenDataSet(db.TreeSlot);
    } else {
        db.RefreshDataSet2(db.TreeSlot, sql, {userId, userId});
    }
}

// Returns -1 if the query could not be run, which differs from 0 for no matching rows. Table and
// condition are pasted into the SQL as they are; values belong in params, in the order of the
// question marks.
int CountRows(TADOData &db, const QString &table, const QString &condition, const QVariantList &params)
{
    QString sql = QStringLiteral("SELECT count(*) AS N FROM ") + table;
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    int slot = db.CreateDataSet(sql, nullptr, QString(), QString(), clUseClient, ltPessimistic, 1000,
                                ctKeyset, params);
    if (slot < 0)
        return -1;
    db.OpenDataSet(slot);
    TADODataSet *ds = db.GetDataSet(slot);
    // count(*) without grouping yields exactly one row even for an empty table, so no check for an
    // empty result is needed.
    int count = ds != nullptr && ds->Active() ? ds->FieldByName(QStringLiteral("N"))->AsInteger() : -1;
    db.KillDataSet(slot);
    return count;
}

// Gives the column from the first row with that key, or an invalid variant if the query fails or
// finds no row. Names cannot be bound as parameters and are pasted in; only the key is bound.
QVariant ValueOf(TADOData &db, const QString &table, const QString &column, const QString &keyColumn, int key)
{
    int slot =
        db.CreateDataSet(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, keyColumn),
                         nullptr, QString(), QString(), clUseClient, ltPessimistic, 1000, ctKeyset, {key});
    if (slot < 0)
        return {};
    db.OpenDataSet(slot);
    TADODataSet *ds = db.GetDataSet(slot);
    QVariant value;
    // The value is taken out before KillDataSet, since the field belongs to the data set in that
    // slot.
    if (ds != nullptr && ds->Active() && !ds->IsEmpty())
        value = ds->Fields(0)->Value();
    db.KillDataSet(slot);
    return value;
}

} // namespace logbook
