// Logbooks built in code for tests: an older file as earlier releases left it (for the upgrade), rows
// written straight into the tables (users with their default folders, dive logs, samples, bookmarks), the
// user's tree data set as the log-in opens it, and row counts.
#pragma once

#include "datastore/TNembo9Data.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace logbook
{

// What an older logbook file holds beside ITEMS (without T_CUSTOM16) and TRACKPOINTS (without a key to
// ITEMS).
struct OldLogbookShape {
    bool withTCustom16 = false;
    // GasChanges and Cylinders with whole-number cylinder sizes, as the first release made them.
    bool integerCylinderTables = false;
};

// Creates the file; false with the reason on failure. The password protects it when not empty.
bool CreateOldLogbook(const QString &path, const OldLogbookShape &shape, const QString &password,
                      QString *error = nullptr);

// A user row with the default folders below it.
struct UserTree {
    int user = -1;
    int allDives = -1;
    int myDives = -1;
    int locations = -1;
    int diveGear = -1;
    int simulations = -1;
};

// Inserts one row into a table; the new key of keyColumn (empty: none), -1 on failure.
int InsertRow(TADOData &db, const QString &table, const QVariantMap &columns, const QString &keyColumn = {});
// One ITEMS row: TYPE, NAME, PARENT and USERID plus further columns; the new ITEMID.
int AddItem(TADOData &db, int type, const QString &name, int parent, int userId,
            const QVariantMap &more = {});
UserTree AddUserWithTree(TADOData &db, const QString &name);
// A dive log under the parent with dive number (I_CUSTOM11), start time and number within its series
// (I_CUSTOM23); an invalid QVariant leaves a column empty.
int AddDiveLog(TADOData &db, const UserTree &user, const QString &name, const QVariant &number,
               const QVariant &startTime, const QVariant &seriesNumber = {}, const QVariantMap &more = {});
int AddSample(TADOData &db, int logId, int sampleTime, double depth, const QVariant &tankPressure = {});
int AddBookmark(TADOData &db, int logId, int userId, int type, const QVariant &name, int sampleTime = 0);

// Opens the user's tree data set into db.TreeSlot as the log-in does (no gear links, no old bookmarks, no
// ignored logs or their shortcuts) and makes the user the current one.
void OpenUserTree(TNembo9Data &db, int userId);

// Rows of the table that meet the condition (SQL with '?' for params); -1 on failure.
int CountRows(TADOData &db, const QString &table, const QString &condition = {},
              const QVariantList &params = {});
// The value of one column of the row with that key column value; invalid when there is no such row.
QVariant ValueOf(TADOData &db, const QString &table, const QString &column, const QString &keyColumn,
                 int key);
inline QVariant ItemValue(TADOData &db, int itemId, const QString &column)
{
    return ValueOf(db, QStringLiteral("ITEMS"), column, QStringLiteral("ITEMID"), itemId);
}

} // namespace logbook
