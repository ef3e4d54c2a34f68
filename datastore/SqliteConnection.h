// The one SQLite connection under the ADO layer, set up to behave as the Jet engine the logbook's SQL
// was written for: text compared and ordered without regard to case (Unicode NOCASE collation and LIKE),
// Year/Month/Day over day-number date-times, Access date literals (#07/04/2005 14.30.00#) and SELECT TOP n
// in statement texts, foreign keys enforced, transactions that nest (savepoints). Values from outside
// reach SQL only as bound parameters.
#pragma once

#include "datastore/TADOTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// A prepared statement; finalised with the object.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, const QString &sql); // throws EDatabaseError
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void Bind(const QVariantList &params); // binds 1..n; more placeholders than values stay null
    void BindValue(int index, const QVariant &value);
    bool Step(); // true when a row is ready; throws EDatabaseError on failure
    void Reset();

    int ColumnCount() const;
    QString ColumnName(int i) const;
    QString DeclaredType(int i) const;
    QString OriginTable(int i) const;
    QString OriginColumn(int i) const;
    // The value as stored: qlonglong, double, QString, QByteArray, or an invalid QVariant for null.
    QVariant Value(int i) const;

    sqlite3_stmt *Handle() const { return m_stmt; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

struct ColumnInfo {
    QString name;
    QString declaredType;
    TFieldType type = ftUnknown;
    bool primaryKey = false;    // part of the primary key
    bool rowidAlias = false;    // the INTEGER PRIMARY KEY that is the row's id
    bool autoIncrement = false; // numbered by the database, never reused
};

class SqliteConnection
{
public:
    SqliteConnection();
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Opens an existing database file (a missing one is an error, as with Jet). EPasswordError when the
    // file is protected by another password; EDatabaseDamaged, naming the file, when SQLite finds it
    // damaged; EDatabaseError for other failures, among them a lock file that cannot be held shared: a
    // connection never opens without it (see LockFilePath), waiting as long as a compaction holds it.
    // A file that may not be written, or one in a read-only place where no lock file can be made, is
    // opened for reading only (ReadOnly).
    void Open(const QString &path, const QString &password);
    void Close();
    bool Connected() const { return m_db != nullptr; }
    bool ReadOnly() const { return m_readOnly; }
    QString Path() const { return m_path; }
    sqlite3 *Handle() const; // throws EDatabaseError when not connected

    // Runs one statement; the number of rows it changed. Throws EDatabaseError.
    int Execute(const QString &sql, const QVariantList &params = {});
    qint64 LastInsertRowId() const;

    // Nesting transactions: the outermost starts the transaction, inner ones are savepoints.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int TransactionLevel() const { return m_transactionLevel; }

    QStringList TableNames() const; // user tables, no system or internal tables
    // The table's columns; kept per table until the schema changes (SQLite's schema version tells), as
    // every insert and data set asks for them.
    QList<ColumnInfo> Columns(const QString &table) const;

    // Protects the open database with a password (stored as a salted hash) or, with an empty one,
    // removes the protection.
    void SetPassword(const QString &password);

    // Our NOCASE collation, LIKE and date functions on a raw connection (compaction and its check use
    // them too, so that indexes over NOCASE columns are built in the same order).
    static void SetUpJetBehaviour(sqlite3 *db);
    // Whether the password opens a database: true for an unprotected one.
    static bool PasswordMatches(sqlite3 *db, const QString &password);

    // Creates an empty database file; false with the reason when it exists or cannot be made.
    static bool CreateDatabaseFile(const QString &path, QString *error);
    // Identifier for SQL text: the name in double quotes; throws for names that are not plain identifiers.
    static QString QuoteIdentifier(const QString &name);
    // Whether a statement text holds UNION, EXCEPT or INTERSECT outside brackets and quotes.
    static bool IsCompoundSelect(const QString &sql);

    // The lock file that every open connection holds shared and compaction takes exclusively, so that
    // compaction never replaces a file that a connection has open, in this process or another.
    static QString LockFilePath(const QString &databasePath);
    // Takes the lock (LOCK_SH or LOCK_EX) on an open lock file, waiting while another program holds it
    // and running no events meanwhile; once the wait has lasted a second the user is shown the reason
    // (the program log gets it too) until it ends. Gives up after giveUpMs, never when it is negative.
    // 0, or the errno that ended the wait (ETIMEDOUT when it gave up).
    static int WaitForLock(int fd, int operation, const QString &reason, int giveUpMs);

private:
    // Opens the database's lock file and takes it shared, waiting for a compaction by another connection
    // to finish; the descriptor, kNoLockReadOnly where no lock file can be made because the place is
    // read-only, or EDatabaseError saying why the database must stay shut.
    static constexpr int kNoLockReadOnly = -2;
    static int TakeInUseLock(const QString &databasePath);
    void ReleaseLock();

    QList<ColumnInfo> ReadColumns(const QString &table) const;

    sqlite3 *m_db = nullptr;
    QString m_path;
    struct KnownColumns {
        sqlite3 *db = nullptr;
        int schemaVersion = -1;
        QList<ColumnInfo> columns;
    };
    mutable QHash<QString, KnownColumns> m_columns;
    int m_lockFd = -1;
    int m_transactionLevel = 0;
    bool m_readOnly = false;
};

// Jet dialect in a statement text made SQLite's: Access date literals become day numbers, SELECT TOP n
// becomes LIMIT n. Quoted texts and identifiers are left alone.
QString TranslateJetSql(const QString &sql);

// The table name the password hash is kept in; hidden from table lists.
inline constexpr const char *kProtectionTable = "QzDatabaseProtection";
