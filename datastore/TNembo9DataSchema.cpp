// The logbook's schema: a new logbook file built whole beside its place, the upgrade of older files as a
// list of versioned steps, the pick lists filled from stored logs, and the deletion of a user.
#include "datastore/TNembo9Data.h"

#include "datastore/SqliteConnection.h"
#include "platform/FileDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <iterator>
#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

namespace
{

// Text columns compare without regard to case, as the logbook's queries expect. Every text column is
// declared with a type name that gives SQLite's text affinity (TEXT, or LONGTEXT for the long texts that
// the layer reads as memos): under a name such as MEMO, SQLite would store "00123" as the number 123.
QString ItemsTableStatement()
{
    QStringList columns = {
        QStringLiteral("ITEMID INTEGER PRIMARY KEY AUTOINCREMENT"),
        QStringLiteral("USERID INTEGER"),
        QStringLiteral("PARENT INTEGER"),
        QStringLiteral("TYPE INTEGER"),
        QStringLiteral("ICONID INTEGER"),
        QStringLiteral("NAME TEXT(255) COLLATE NOCASE"),
        QStringLiteral("MEMO LONGTEXT COLLATE NOCASE"),
        QStringLiteral("NOTES LONGTEXT COLLATE NOCASE"),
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

// Only the rows of old-scale pressures: the rescan at every start reads this index and not every sample.
const char *const kOldPressureIndex = "CREATE INDEX IF NOT EXISTS Trackpoints_OldPressure_IXD ON TRACKPOINTS "
                                      "(D_CUSTOM3) WHERE D_CUSTOM3>1000000";

bool Contains(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

QString Text(const char *sql)
{
    return QString::fromLatin1(sql);
}

// The pick-list texts of the stored logs and boats into Lists (see PopulateLists).
void FillLists(TADOData &db, int userId)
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
        db.ExecQuery(sql, params);
    }
}

// The upgrade's view of a database: the data module's own connection at every start, or the new file that
// a first start builds. A failing statement of Run is reported by the layer and answers false; Scalar and
// the connection's lists throw EDatabaseError.
struct SchemaDb {
    TADOData &db;
    SqliteConnection &connection;
    std::function<void(const QString &)> report;

    bool Run(const QString &sql, const QVariantList &params = {}) { return db.ExecQuery(sql, params) >= 0; }
    // The first column of the first row; invalid when there is none.
    QVariant Scalar(const QString &sql, const QVariantList &params = {}) const
    {
        SqliteStatement statement(connection.Handle(), sql);
        statement.Bind(params);
        return statement.Step() ? statement.Value(0) : QVariant();
    }
    // The first column of every row, as texts.
    QStringList Texts(const QString &sql, const QVariantList &params = {}) const
    {
        SqliteStatement statement(connection.Handle(), sql);
        statement.Bind(params);
        QStringList texts;
        while (statement.Step())
            texts << statement.Value(0).toString();
        return texts;
    }
    bool HasTable(const QString &name) const { return Contains(connection.TableNames(), name); }
    int StoredVersion() const { return Scalar(QStringLiteral("PRAGMA user_version")).toInt(); }
};

// ------------------------------------------------------------------------------------- table rebuild

// Replaces the table with a copy made by createTemporary (a table named <table>_upgrade) into which the
// columns are copied: every row with its key, the table's indexes and triggers, and the auto-increment
// counter, so that keys of deleted rows are not handed out again. SQLite cannot change a column's type in
// place, hence the copy. Other tables refer to the table by its name and find the copy under it.
bool ReplaceTable(SchemaDb &s, const QString &table, const QString &createTemporary, const QString &columns)
{
    const QString quoted = SqliteConnection::QuoteIdentifier(table);
    const QString temporary = SqliteConnection::QuoteIdentifier(table + QStringLiteral("_upgrade"));
    const QStringList dependents =
        s.Texts(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE AND type IN "
                               "('index', 'trigger') AND sql IS NOT NULL"),
                {table});
    const bool counted =
        s.Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'"))
            .toInt() > 0;
    const QVariant counter =
        counted ? s.Scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"),
                           {table})
                : QVariant();
    const QString countRows = QStringLiteral("SELECT count(*) FROM %1");
    const qlonglong rows = s.Scalar(countRows.arg(quoted)).toLongLong();

    if (!s.Run(createTemporary) ||
        !s.Run(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(temporary, columns, quoted)))
        return false;
    if (s.Scalar(countRows.arg(temporary)).toLongLong() != rows) {
        s.report(QStringLiteral("The table %1 could not be copied whole; it stays as it was.").arg(table));
        return false;
    }
    // The triggers of other tables may name this one; the rename must not check them while it is gone.
    const QVariant legacy = s.Scalar(QStringLiteral("PRAGMA legacy_alter_table"));
    bool ok = s.Run(QStringLiteral("DROP TABLE %1").arg(quoted)) &&
              s.Run(QStringLiteral("PRAGMA legacy_alter_table=ON")) &&
              s.Run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(temporary, quoted));
    s.Run(QStringLiteral("PRAGMA legacy_alter_table=%1").arg(legacy.toInt() != 0 ? 1 : 0));
    if (ok && counter.isValid())
        ok = s.Run(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"),
                   {counter, table, counter}) &&
             s.Run(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? WHERE NOT EXISTS "
                                  "(SELECT 1 FROM sqlite_sequence WHERE name = ?)"),
                   {table, counter, table});
    for (const QString &sql : dependents)
        ok = ok && s.Run(sql);
    return ok;
}

// The file's own names of the table's stored columns, quoted and separated by commas.
QString StoredColumns(SchemaDb &s, const QString &table)
{
    QStringList names;
    for (const QString &name :
         s.Texts(QStringLiteral("SELECT name FROM pragma_table_xinfo(?) WHERE hidden = 0"), {table}))
        names << SqliteConnection::QuoteIdentifier(name);
    return names.join(QStringLiteral(", "));
}

// ------------------------------------------------------------------------- version 1: unversioned files

// The previous program never wrote a version: what its files hold is found by looking, so every step of
// version 1 looks before it adds, and a file that has part of it gets the rest. The steps do not depend
// on each other, except that T_CUSTOM16 comes before the pick lists, which read it.

bool AddTCustom16(SchemaDb &s)
{
    for (const ColumnInfo &column : s.connection.Columns(QStringLiteral("ITEMS")))
        if (column.name.compare(QLatin1String("T_CUSTOM16"), Qt::CaseInsensitive) == 0)
            return true;
    return s.Run(QStringLiteral("ALTER TABLE ITEMS ADD COLUMN T_CUSTOM16 TEXT(25) COLLATE NOCASE"));
}

bool CreateBookmarks(SchemaDb &s)
{
    if (s.HasTable(QStringLiteral("Bookmarks")))
        return true;
    if (!s.Run(Text(kBookmarksTable)) ||
        !s.Run(QStringLiteral("CREATE INDEX IF NOT EXISTS Bookmarks_LogId_IXD ON Bookmarks (LogID)")))
        return false;
    const int copied = s.db.ExecQuery(
        QStringLiteral(
            "INSERT INTO BOOKMARKS (LogID, Userid, Type, Altitude, Sampletime, Oxygenmix, Name ) SELECT "
            "PARENT,USERID,I_CUSTOM1,ALTITUDE,I_CUSTOM2,I_CUSTOM3,NAME FROM ITEMS WHERE TYPE=%1 AND PARENT "
            "IN "
            "(SELECT ItemID FROM Items WHERE TYPE=%2)")
            .arg(int(ikOldBookmark))
            .arg(int(ikDiveLog)));
    if (copied < 0)
        return false;
    // Old bookmark items are deleted only when none of them belonged to a dive log.
    return copied > 0 || s.Run(QStringLiteral("DELETE FROM ITEMS WHERE TYPE=%1").arg(int(ikOldBookmark)));
}

bool CreateGasChanges(SchemaDb &s)
{
    return s.HasTable(QStringLiteral("GasChanges")) ||
           (s.Run(Text(kGasChangesTable).arg(QStringLiteral("GasChanges"))) &&
            s.Run(QStringLiteral("CREATE INDEX IF NOT EXISTS GasChanges_LogId_IXD ON GasChanges (LogID)")));
}

bool CreateCylinders(SchemaDb &s)
{
    return s.HasTable(QStringLiteral("Cylinders")) ||
           (s.Run(Text(kCylindersTable).arg(QStringLiteral("Cylinders"))) &&
            s.Run(QStringLiteral("CREATE INDEX IF NOT EXISTS Cylinders_Owner_IXD ON Cylinders (Owner)")));
}

bool CreateLists(SchemaDb &s)
{
    if (s.HasTable(QStringLiteral("Lists")))
        return true;
    if (!s.Run(Text(kListsTable)) || !s.Run(QStringLiteral("CREATE INDEX UserId_IXD on Lists(UserId);")))
        return false;
    FillLists(s.db, -1);
    return true;
}

bool CreateDivePlans(SchemaDb &s)
{
    return s.HasTable(QStringLiteral("DivePlans")) || s.Run(Text(kDivePlansTable));
}

// Samples of a log go with it. Files whose TRACKPOINTS has no cascading key get a trigger that does the
// same; both get the index the deletes look samples up by.
bool CascadeSamples(SchemaDb &s)
{
    const bool cascades =
        s.Scalar(QStringLiteral("SELECT count(*) FROM pragma_foreign_key_list('TRACKPOINTS') WHERE "
                                "\"table\" = 'ITEMS' COLLATE NOCASE AND on_delete = 'CASCADE'"))
            .toInt() > 0;
    return s.Run(Text(kTrackpointsIndex)) &&
           (cascades ||
            s.Run(QStringLiteral("CREATE TRIGGER IF NOT EXISTS Trackpoints_LogDelete AFTER DELETE ON "
                                 "ITEMS BEGIN DELETE FROM TRACKPOINTS WHERE LOGID = old.ITEMID; END")));
}

// Cylinder sizes of old files were whole numbers: both tables are rebuilt as the logbook declares them.
bool RealCylinderSizes(SchemaDb &s)
{
    if (!s.HasTable(QStringLiteral("GasChanges")))
        return true;
    bool integerSizes = false;
    for (const ColumnInfo &column : s.connection.Columns(QStringLiteral("GasChanges")))
        if (column.name.compare(QLatin1String("cylindersize"), Qt::CaseInsensitive) == 0)
            integerSizes = IsIntegerType(column.type);
    if (!integerSizes)
        return true;
    auto rebuild = [&](const QString &table, const char *create, const char *columns) {
        return ReplaceTable(s, table, Text(create).arg(table + QStringLiteral("_upgrade")), Text(columns));
    };
    return rebuild(QStringLiteral("GasChanges"), kGasChangesTable, kGasChangesColumns) &&
           s.Run(QStringLiteral("CREATE INDEX IF NOT EXISTS GasChanges_LogId_IXD ON GasChanges (LogID)")) &&
           rebuild(QStringLiteral("Cylinders"), kCylindersTable, kCylindersColumns) &&
           s.Run(QStringLiteral("CREATE INDEX IF NOT EXISTS Cylinders_Owner_IXD ON Cylinders (Owner)"));
}

// ------------------------------------------------------------------ version 2: text columns keep text

// SQLite's affinity rule: a type name with INT is an integer column, else one with CHAR, CLOB or TEXT a
// text column; any other (MEMO, STRING, NOTE ...) stores texts that look like numbers as numbers.
bool HasTextAffinity(const QString &declaredType)
{
    const QString type = declaredType.toUpper();
    return !type.contains(QLatin1String("INT")) &&
           (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
            type.contains(QLatin1String("TEXT")));
}

struct Retype {
    QString column;
    QString declaredType; // as the file declares it
    QString textType;     // the same kind for the layer, with text affinity
};

Retype TextRetype(const ColumnInfo &column)
{
    const int size = column.declaredType.indexOf(QLatin1Char('('));
    const QString type = column.type == ftMemo ? QStringLiteral("LONGTEXT")
                                               : QStringLiteral("TEXT") +
                                                     (size >= 0 ? column.declaredType.mid(size) : QString());
    return {column.name, column.declaredType, type};
}

// The table's CREATE statement naming temporary, with the types of the columns replaced and every other
// word of it kept (keys, defaults, collations, references). None when a column's definition is not found
// exactly once.
std::optional<QString> RetypedStatement(const QString &create, const QString &temporary,
                                        const QList<Retype> &retypes)
{
    const int open = create.indexOf(QLatin1Char('('));
    if (open < 0)
        return std::nullopt;
    QString body = create.mid(open);
    for (const Retype &r : retypes) {
        const QString name = QRegularExpression::escape(r.column);
        const QRegularExpression definition(
            QStringLiteral("[(,]\\s*(?:\"%1\"|`%1`|\\[%1\\]|%1)\\s+(?<type>%2)(?![A-Za-z0-9_])")
                .arg(name, QRegularExpression::escape(r.declaredType)),
            QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatchIterator matches = definition.globalMatch(body);
        if (!matches.hasNext())
            return std::nullopt;
        const QRegularExpressionMatch match = matches.next();
        if (matches.hasNext())
            return std::nullopt;
        body.replace(match.capturedStart(QStringLiteral("type")),
                     match.capturedLength(QStringLiteral("type")), r.textType);
    }
    return QStringLiteral("CREATE TABLE %1 ").arg(SqliteConnection::QuoteIdentifier(temporary)) + body;
}

// Every logbook table whose text columns lack text affinity (MEMO and NOTES of earlier builds' ITEMS, and
// any such declaration in older files) is rebuilt with them declared as text. Values that SQLite already
// turned into numbers cannot be told from numbers that were typed; they are copied as they are.
bool TextColumnsKeepText(SchemaDb &s)
{
    // The logbook's own tables; a table that another program keeps in the file is not ours to rebuild.
    static const QStringList logbookTables = {QStringLiteral("ITEMS"),     QStringLiteral("TRACKPOINTS"),
                                              QStringLiteral("Bookmarks"), QStringLiteral("GasChanges"),
                                              QStringLiteral("Cylinders"), QStringLiteral("Lists"),
                                              QStringLiteral("DivePlans")};
    for (const QString &table : s.connection.TableNames()) {
        if (!Contains(logbookTables, table))
            continue;
        QList<Retype> retypes;
        for (const ColumnInfo &column : s.connection.Columns(table))
            if (IsStringType(column.type) && !HasTextAffinity(column.declaredType))
                retypes << TextRetype(column);
        if (retypes.isEmpty())
            continue;
        // Names that are no plain identifiers cannot be written into the statements (QuoteIdentifier
        // throws); such a table is left alone like one whose definition is not understood.
        try {
            const QString create =
                s.Scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
                         {table})
                    .toString();
            const std::optional<QString> retyped =
                RetypedStatement(create, table + QStringLiteral("_upgrade"), retypes);
            if (!retyped)
                throw EDatabaseError(QStringLiteral("its definition is not understood"));
            if (!ReplaceTable(s, table, *retyped, StoredColumns(s, table)))
                return false;
        } catch (const EDatabaseError &e) {
            s.report(QStringLiteral("The text columns of the table %1 cannot be declared as text (%2); the "
                                    "table stays as it is.")
                         .arg(table, e.Message()));
            return false;
        }
    }
    return true;
}

// ----------------------------------------------------------------------- version 3 and every start

bool CreateOldPressureIndex(SchemaDb &s)
{
    return s.Run(Text(kOldPressureIndex));
}

// Cylinder pressures of old files were stored 10000 times too large, and an import can still bring such
// values, so the rescan runs at every start; the partial index finds them without reading every sample.
bool RescanOldPressures(SchemaDb &s)
{
    return s.Run(Text(TNembo9Data::OldPressureRescan));
}

// ----------------------------------------------------------------------------------------- version 4

// The log-in reads the user's rows in the tree's order (ICONID, STARTTIME, NAME, see the user items
// query); with this index SQLite hands them over in that order instead of sorting every wide row first.
bool CreateTreeOrderIndex(SchemaDb &s)
{
    return s.Run(
        QStringLiteral("CREATE INDEX IF NOT EXISTS Items_TreeOrder_IXD ON ITEMS (ICONID, STARTTIME, NAME)"));
}

// Every save of a dive asks for the user's highest dive number and renames the user's logs and their
// shortcuts (kind and user); with only the user index each of those read all of the user's rows, so an
// import of thousands of dives slowed down with every dive already stored.
bool CreateUserKindIndex(SchemaDb &s)
{
    return s.Run(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS Items_UserKind_IXD ON ITEMS (USERID, TYPE, I_CUSTOM11)"));
}

// ------------------------------------------------------------------------------------- the step list

constexpr int kEveryStart = 0;

struct UpgradeStep {
    int version;             // the schema version the step belongs to; kEveryStart: run at every start
    bool withoutForeignKeys; // rebuilds a table that others refer to (see RunStep)
    bool (*run)(SchemaDb &);
};

// In order; the steps of one version stand together, and the every-start steps come last.
// clang-format off
constexpr UpgradeStep kUpgradeSteps[] = {
    {1, false, AddTCustom16},
    {1, false, CreateBookmarks},
    {1, false, CreateGasChanges},
    {1, false, CreateCylinders},
    {1, false, CreateLists},
    {1, false, CreateDivePlans},
    {1, false, CascadeSamples},
    {1, false, RealCylinderSizes},
    {2, true, TextColumnsKeepText},
    {3, false, CreateOldPressureIndex},
    {4, false, CreateTreeOrderIndex},
    {5, false, CreateUserKindIndex},
    {kEveryStart, false, RescanOldPressures},
};
// clang-format on
constexpr int HighestVersion()
{
    int highest = 0;
    for (const UpgradeStep &step : kUpgradeSteps)
        highest = step.version > highest ? step.version : highest;
    return highest;
}
static_assert(HighestVersion() == TNembo9Data::SchemaVersion, "the last step gives the schema version");

// Dropping a table that others refer to would, with the foreign keys on, delete every row that refers to
// it; the keys are off while such a step runs. SQLite cannot switch them inside a transaction, so a step
// that finds them still on is not run.
class ForeignKeysOff
{
public:
    explicit ForeignKeysOff(SchemaDb &s) : m_s(s) { m_s.Run(QStringLiteral("PRAGMA foreign_keys=OFF")); }
    ~ForeignKeysOff() { m_s.Run(QStringLiteral("PRAGMA foreign_keys=ON")); }
    ForeignKeysOff(const ForeignKeysOff &) = delete;
    ForeignKeysOff &operator=(const ForeignKeysOff &) = delete;
    bool Off() const { return m_s.Scalar(QStringLiteral("PRAGMA foreign_keys")).toInt() == 0; }

private:
    SchemaDb &m_s;
};

// One step in its own transaction, undone when one of its statements fails (it is tried again at the
// next start). The step that completes a version records it in the same transaction, so a file never
// claims a version whose steps it lacks.
bool RunStep(SchemaDb &s, const UpgradeStep &step, int recordVersion)
{
    std::optional<ForeignKeysOff> keysOff;
    if (step.withoutForeignKeys) {
        keysOff.emplace(s);
        if (!keysOff->Off()) {
            s.report(QStringLiteral("The logbook's tables cannot be rebuilt inside a transaction."));
            return false;
        }
    }
    if (!s.db.BeginTransaction())
        return false;
    bool ok = false;
    try {
        ok = step.run(s) &&
             (recordVersion == 0 || s.Run(QStringLiteral("PRAGMA user_version = %1").arg(recordVersion)));
    } catch (...) {
        s.db.RollbackTransaction();
        throw;
    }
    if (ok)
        ok = s.db.CommitTransaction();
    else
        s.db.RollbackTransaction();
    return ok;
}

// Runs the steps of every version above the stored one, in order. The steps of one version are
// independent, so all of them run even when one fails; a later version needs every earlier one whole and
// waits for the next start.
void RequireLogbookTables(SchemaDb &s)
{
    if (!s.HasTable(QStringLiteral("ITEMS")) || !s.HasTable(QStringLiteral("TRACKPOINTS")))
        throw EDatabaseError(
            QStringLiteral("The database %1 holds no logbook (tables ITEMS and TRACKPOINTS).")
                .arg(s.connection.Path()));
}

void Upgrade(SchemaDb &s)
{
    RequireLogbookTables(s);
    const int stored = s.StoredVersion();
    bool earlierWhole = true;
    bool versionWhole = true;
    const size_t count = std::size(kUpgradeSteps);
    for (size_t i = 0; i < count; ++i) {
        const UpgradeStep &step = kUpgradeSteps[i];
        if (step.version == kEveryStart) {
            RunStep(s, step, 0);
            continue;
        }
        if (step.version <= stored || !earlierWhole)
            continue;
        if (i == 0 || kUpgradeSteps[i - 1].version != step.version)
            versionWhole = true;
        const bool last = i + 1 == count || kUpgradeSteps[i + 1].version != step.version;
        versionWhole = RunStep(s, step, last && versionWhole ? step.version : 0) && versionWhole;
        if (last)
            earlierWhole = versionWhole;
    }
}

// The data module's connection to the file that a first start builds.
class NewLogbook : public TADOData
{
public:
    using TADOData::Connection;
    using TADOData::Report;
};

void RemoveDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm", "-lock"})
        QFile::remove(path + QLatin1String(suffix));
}

// The lock file's lock taken exclusively, waiting for another start that builds the logbook. Bounded: a
// program that still holds a logbook deleted under it keeps the lock.
bool LockExclusively(int fd, const QString &path)
{
    return SqliteConnection::WaitForLock(
               fd, LOCK_EX,
               QStringLiteral("Waiting for another program to finish creating the logbook %1.").arg(path),
               30000) == 0;
}

// The whole logbook in the file at path: the two tables a shipped file holds, every upgrade step (which
// records the schema version) and the password table. The failure's text; empty when built.
QString BuildLogbook(const QString &path, const QString &password)
{
    QString failure;
    if (!TADOData::CreateDatabaseFile(path, &failure))
        return failure;
    NewLogbook db;
    db.SetErrorReporter([&failure](const QString &text) {
        if (failure.isEmpty())
            failure = text;
    });
    if (!db.OpenDataBase(path, QString(), false))
        return failure.isEmpty() ? QStringLiteral("Cannot open the new logbook ") + path : failure;
    SchemaDb s{db, db.Connection(), [&db](const QString &text) { db.Report(text); }};
    // The file is no logbook until it is renamed into place, and is synced once before: its many small
    // transactions need neither a journal file nor a sync each (a failed step still rolls back).
    db.ExecQuery(QStringLiteral("PRAGMA synchronous=OFF"));
    db.ExecQuery(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    try {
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
        if (failure.isEmpty())
            Upgrade(s);
        if (failure.isEmpty() && s.StoredVersion() != TNembo9Data::SchemaVersion)
            failure = QStringLiteral("The new logbook %1 did not get every table.").arg(path);
    } catch (const Exception &e) {
        if (failure.isEmpty())
            failure = e.Message();
    }
    if (failure.isEmpty() && !password.isEmpty())
        db.SetDatabasePassword(password);
    db.CloseDataBase();
    return failure;
}

} // namespace

// ------------------------------------------------------------------------------------------ new logbook

bool TNembo9Data::CreateLogbook(const QString &path, const QString &password, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    // Connections hold this lock shared: held exclusively, it keeps them away until the file is in place,
    // and a second first start waits for this one and then finds the file.
    platform::FileDescriptor lock(::open(QFile::encodeName(SqliteConnection::LockFilePath(path)).constData(),
                                         O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (lock.get() < 0)
        return fail(QStringLiteral("Cannot create the logbook %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!LockExclusively(lock.get(), path))
        return fail(QStringLiteral("Another program is using the logbook %1.").arg(path));
    // Also when another start built it while this one waited for the lock: the caller opens it then.
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("The file '%1' exists already.").arg(path));

    // Built whole in a file beside its place and renamed over in one step, so that the logbook file either
    // does not exist or is whole: a start killed while building leaves only the temporary file, which the
    // next first start replaces. Beside it, so that the rename stays on one file system.
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString temporary =
        folder + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_new.sdb");
    RemoveDatabaseFiles(temporary);
    QString failure = BuildLogbook(temporary, password);
    if (failure.isEmpty() && !platform::SyncPath(QFile::encodeName(temporary).constData(), false))
        failure = QStringLiteral("Cannot write the new logbook %1: %2")
                      .arg(temporary, QString::fromLocal8Bit(std::strerror(errno)));
    if (failure.isEmpty() &&
        ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        failure = QStringLiteral("Cannot put the new logbook in place as %1: %2")
                      .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    RemoveDatabaseFiles(temporary);
    if (!failure.isEmpty())
        return fail(failure);
    platform::SyncPath(QFile::encodeName(folder).constData(), true);
    return true;
}

// ------------------------------------------------------------------------------------------- upgrade

void TNembo9Data::UpgradeDatabase()
{
    SchemaDb s{*this, Connection(), [this](const QString &text) { Report(text); }};
    // A file that can only be read is used as it is: no step can be stored in it.
    if (ReadOnly())
        RequireLogbookTables(s);
    else
        Upgrade(s);
}

// -------------------------------------------------------------------------------------- pick lists

int TNembo9Data::PopulateLists(int userId)
{
    FillLists(*this, userId);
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
