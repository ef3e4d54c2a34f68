// The data-access layer under the logbook data module: one connection to the logbook's SQLite file,
// 500 numbered data-set slots that callers address by number, one-shot statements, table and column
// lists, an insert buffer written in one transaction, SQL texts for numbers and times, and compaction.
// Every failure is caught here (one guard, TADOGuard.h: the layer's own errors, any std::exception, and
// anything else), reported as a text through one replaceable error reporter, and answered with a neutral
// result; no exception leaves a method. The layer belongs to the main thread: it is made, used and
// destroyed there and takes no lock.
//
// Using it:
//   int slot = db.CreateDataSet("SELECT * FROM ITEMS WHERE USERID = ?", nullptr, "", "", clUseClient,
//                               ltPessimistic, 1000, ctKeyset, {userId});
//   db.OpenDataSet(slot);
//   for (db.FirstDataSetRecord(slot); !db.GetDataSet(slot)->Eof(); db.NextDataSetRecord(slot))
//       name = db.ReadFieldAsString(slot, "NAME");
//   db.EditDataSetField(slot, "NAME", "Reef"); db.GetDataSet(slot)->Post();
//   db.KillDataSet(slot);
// The data sets (TADODataSet.h) are copies of their rows that post every change back to their table by
// key; a detail data set is made by passing the master's GetDataSetSource(slot) with the field names.
//
// Inserting: ClearRecords, then per row AddRecord and AddField for each column, then
// InsertRecords(table, keyColumn, true): all rows in one transaction, stored whole or not at all, and the
// new key of the last row back (an auto-increment key is numbered by the database and never reused; a
// plain integer key column named as key gets the current maximum + 1). Buffered values are converted for
// their columns by the same rules as values set on a data set's fields (FieldValue.h).
//
// What the layer gives of Jet over SQLite (SqliteConnection.h): text columns declared COLLATE NOCASE
// compare, sort and DISTINCT without regard to case; Year(), Month(), Day() over day-number date-times
// (REAL); Access date literals as SQLTimeStamp writes them and SELECT TOP n inside statement texts;
// cascading foreign keys; BeginTransaction nests. Values from outside go into SQL only as the parameter
// lists of ExecQuery, CreateDataSet and RefreshDataSet2 ('?' placeholders), never into the text.
//
// Differences callers rely on: ExecQuery returns -1 for a failed statement and 0 for one that changed no
// row. A database password is a salted hash stored in the file that the layer checks at connect (SQLite
// has no encryption: the password keeps the program's prompt and refusal, not the file's secrecy).
#pragma once

#include "datastore/TADODataSet.h"
#include "datastore/TADOGuard.h"
#include "datastore/TADOTypes.h"
#include "platform/TDateTime.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <array>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class SqliteConnection;

// One buffered field of the insert buffer.
struct DBField {
    QString name;
    QVariant value;
};

class TADOData
{
public:
    using ErrorReporter = std::function<void(const QString &text)>;
    static constexpr int MaxDataSets = 500;

    TADOData();
    virtual ~TADOData();
    TADOData(const TADOData &) = delete;
    TADOData &operator=(const TADOData &) = delete;

    // ----- connection
    void SetDatabase(const QString &path, const QString &password);
    bool OpenDataBase(const QString &path, const QString &password, bool compact);
    void CloseDataBase();
    bool Connected() const;
    // Whether the open database can only be read: the file may not be written, or it lies where no lock
    // file can be made (a read-only folder or file system).
    bool ReadOnly() const;
    // Whether the last OpenDataBase failed because the file is damaged; its message said so.
    bool OpenFoundDamage() const { return m_openFoundDamage; }
    QString DatabasePath() const { return m_databasePath; }
    // Compacts the file into a fresh copy that replaces it atomically; skipped while the file is in use
    // (another connection holds it open), when it may not be written, and whenever anything fails. Never
    // reports.
    void CompactDatabase(const QString &path, const QString &password);
    // Whether the file's free pages (the space deleted rows left) are at least kCompactionFreeShare of
    // its pages, so that OpenDataBase's compaction pays for copying the whole file; SQLite's page and
    // freelist counts tell it without reading the rows. False when the file cannot be read.
    static bool CompactionWorthwhile(const QString &path);
    static constexpr double kCompactionFreeShare = 0.1;
    void ShowError(const QString &text); // the default reporter: a message box
    void SetErrorReporter(ErrorReporter reporter);
    // Creates an empty database file (the shipped file and tests start from one).
    static bool CreateDatabaseFile(const QString &path, QString *error = nullptr);
    // Protects the connected file with a password, or removes the protection with an empty one.
    bool SetDatabasePassword(const QString &password);

    // ----- transactions (nesting; inner levels are savepoints)
    bool BeginTransaction();
    bool CommitTransaction();
    bool RollbackTransaction();

    // ----- slots
    int CreateDataSet(const QString &sql, TDataSource *masterSource = nullptr,
                      const QString &indexFieldNames = {}, const QString &masterFields = {},
                      TCursorLocation cursorLocation = clUseClient, TLockType lockType = ltPessimistic,
                      int cacheSize = 1000, TCursorType cursorType = ctKeyset,
                      const QVariantList &params = {});
    void OpenDataSet(int slot);
    int RefreshDataSet1(int slot);
    int RefreshDataSet2(int slot, const QString &sql, const QVariantList &params = {});
    void KillDataSet(int slot);
    void KillAllDataSets();
    TADODataSet *GetDataSet(int slot);
    TDataSource *GetDataSetSource(int slot);
    int GetDataSetRecordCount(int slot);
    bool LocateDataSetRecord(int slot, const QString &keyFields, const QVariant &keyValues, bool partialKey,
                             bool caseInsensitive);
    void NextDataSetRecord(int slot);
    void PrevDataSetRecord(int slot);
    void FirstDataSetRecord(int slot);
    QVariant ReadField(int slot, const QString &fieldName);
    QString ReadFieldAsString(int slot, const QString &fieldName);
    void EditDataSetField(int slot, const QString &fieldName, const QVariant &value);
    void FilterDataSet(int slot, const QString &filter);

    // ----- statements and schema
    int ExecQuery(const QString &sql, const QVariantList &params = {}); // rows changed; -1 on failure
    void GetTableNames(QStringList &list);
    void GetTableFieldNames(const QString &table, QStringList &list);
    int FindLargestValue(const QString &table, const QString &column);

    // ----- insert buffer
    bool ClearRecords();
    bool AddRecord();
    bool AddField(const QString &fieldName, const QVariant &value);
    int InsertRecords(const QString &table, const QString &keyField, bool clearAfter);
    int BufferedRecordCount() const { return static_cast<int>(m_records.size()); }

    // ----- backup and restore of the open database over SQLite's backup API (DatabaseBackup.h)
    bool BackupDatabase(const QString &target, QString *error);
    // Posts the pending edits of every data set first; a file refused or a failed run leaves the
    // database as it was.
    bool RestoreDatabase(const QString &source, QString *error);

    // ----- SQL texts
    QVariant FormatValue(TFieldType fieldType, const QVariant &value);
    QString SQLDecimalValue(double number);
    QString SQLTimeStamp(TDateTime time);

protected:
    SqliteConnection &Connection() { return *m_connection; }
    // Hands the text to the installed error reporter (by default the message box of ShowError).
    void Report(const QString &text);
    // The failure handler of GuardData (TADOGuard.h) that reports prefix + the exception's message.
    auto ReportWith(const char *prefix)
    {
        return [this, prefix](const QString &message) { Report(QString::fromUtf8(prefix) + message); };
    }
    // To be called inside a catch block: reports prefix + CurrentDataError() and never throws. A prefix
    // that must be put together is given as a function that makes it, so making it is guarded too.
    template <class Prefix> void ReportCurrentError(const Prefix &prefix) noexcept
    {
        try {
            if constexpr (std::is_invocable_v<const Prefix &>)
                Report(prefix() + CurrentDataError());
            else
                Report(QString(prefix) + CurrentDataError());
        } catch (...) {
        }
    }

private:
    TADODataSet &SlotDataSet(int slot); // throws for a free or invalid slot
    bool TransactionStep(void (SqliteConnection::*step)(), const char *prefix);
    // A failed refresh is reported twice: the failure, then the statement of the slot's data set.
    auto ReportWithCommandText(const char *prefix, const char *sqlPrefix, int slot)
    {
        return [this, prefix, sqlPrefix, slot](const QString &message) {
            Report(QString::fromUtf8(prefix) + message);
            if (slot >= 0 && slot < MaxDataSets && m_dataSets[slot])
                Report(QString::fromUtf8(sqlPrefix) + m_dataSets[slot]->CommandText());
        };
    }

    QString m_databasePath;
    QString m_password;
    bool m_openFoundDamage = false;
    std::shared_ptr<SqliteConnection> m_connection;
    std::array<std::unique_ptr<TADODataSet>, MaxDataSets> m_dataSets;
    std::vector<std::vector<DBField>> m_records;
    ErrorReporter m_reporter;
    QString m_insertTable;
};
