// Backup and restore of the open logbook (see the header).
#include "datastore/DatabaseBackup.h"

#include "datastore/SqliteConnection.h"
#include "datastore/TADOData.h"
#include "datastore/TADODataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cstdio>

namespace datastore
{
namespace
{

// Copies a whole SQLite database between the open logbook connection and a file, in either
// direction, through one shared copy routine. A backup goes into a temporary file beside the
// target, which is closed and then renamed over it; a restore checks the file first and then
// copies it into the live connection. The TADOData methods at the end require an open connection
// and, before a restore, post the edits still pending in the data sets. A failure is returned as
// false, with its reason stored through an error pointer that may be null.
QString SqliteMessage(sqlite3 *db, int code)
{
    // The connection's own message is more specific, but it describes the last failed call on that
    // connection, so it is used only when its code matches; otherwise the general text of the code
    // is given.
    if (db != nullptr && sqlite3_errcode(db) == code)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(code));
}

// A raw connection of its own, closed with the object.
class RawDb
{
public:
    bool Open(const QString &path, int flags, QString *error)
    {
        // SQLite normally hands back a handle even when opening fails, so the message can be read
        // from it and the destructor still closes it. Open overwrites m_db, so an object that is
        // already open needs Close first.
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            if (error)
                *error = SqliteMessage(m_db, rc);
            return false;
        }
        return true;
    }
    ~RawDb() { Close(); }
    // The close result matters for the backup: a file that does not close cleanly is not trusted.
    bool Close()
    {
        // sqlite3_close accepts null and returns SQLITE_OK, so the destructor may run after an
        // explicit Close.
        const int rc = sqlite3_close(m_db);
        m_db = nullptr;
        return rc == SQLITE_OK;
    }
    sqlite3 *get() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

// One run of the backup API from source to destination; the reason on failure.
bool CopyDatabase(sqlite3 *destination, sqlite3 *source, QString *error)
{
    // When the start fails, SQLite stores the reason in the destination connection, not in the
    // source.
    sqlite3_backup *run = sqlite3_backup_init(destination, "main", source, "main");
    if (run == nullptr) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(destination));
        return false;
    }
    // -1 copies all remaining pages in one call. Success is SQLITE_DONE here, not SQLITE_OK.
    int rc = sqlite3_backup_step(run, -1);
    // The run must be finished after a failed step too, as this releases it and ends its
    // transaction on the destination.
    const int finish = sqlite3_backup_finish(run);
    if (rc == SQLITE_DONE)
        rc = finish;
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        if (error)
            *error = SqliteMessage(destination, rc);
        return false;
    }
    return true;
}

bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool BackupDatabase(SqliteConnection &connection, const QString &target, QString *error)
{
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return Fail(error, QStringLiteral("The folder %1 does not exist.").arg(folder.path()));
    QString temporaryPath;
    {
        // The temporary file lies in the target's folder so that the later rename stays within one
        // file system.
        QTemporaryFile temporary(folder.filePath(info.fileName() + QStringLiteral(".XXXXXX")));
        // The file must outlive this object, so each failure after this block has to remove it by
        // hand.
        temporary.setAutoRemove(false);
        if (!temporary.open())
            return Fail(error, temporary.errorString());
        temporaryPath = temporary.fileName();
    }
    auto removeTemporary = [&temporaryPath] { QFile::remove(temporaryPath); };
    {
        RawDb copy;
        if (!copy.Open(temporaryPath, SQLITE_OPEN_READWRITE, error)) {
            removeTemporary();
            return false;
        }
        if (!CopyDatabase(copy.get(), connection.Handle(), error)) {
            copy.Close();
            removeTemporary();
            return false;
        }
        if (!copy.Close()) {
            removeTemporary();
            return Fail(error, QStringLiteral("The backup file could not be closed."));
        }
    }
    // rename() replaces an existing file in one step, so the target is either the old file or the new one.
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(target).constData()) !=
        0) {
        removeTemporary();
        return Fail(error, QStringLiteral("The backup could not be written to %1.").arg(target));
    }
    return true;
}

bool IsLogbookDatabase(const QString &path, QString *error)
{
    // Turns away missing paths and folders before SQLite is asked.
    if (!QFileInfo(path).isFile())
        return Fail(error, QStringLiteral("%1 is not a file.").arg(path));
    RawDb db;
    if (!db.Open(path, SQLITE_OPEN_READONLY, error))
        return false;
    const QString notLogbook = QStringLiteral("%1 is not a logbook database.").arg(path);
    sqlite3_stmt *check = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &check, nullptr) != SQLITE_OK)
        return Fail(error, notLogbook);
    // An intact database gives the single row "ok", a damaged one gives rows describing the
    // damage, so the first row decides. Opening alone proves little, since SQLite reads the file's
    // content only when a statement needs it.
    bool ok = sqlite3_step(check) == SQLITE_ROW &&
              qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok") == 0;
    sqlite3_finalize(check);
    if (!ok)
        return Fail(error, notLogbook);
    sqlite3_stmt *tables = nullptr;
    if (sqlite3_prepare_v2(db.get(),
                           "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                           "(name = 'ITEMS' COLLATE NOCASE OR name = 'TRACKPOINTS' COLLATE NOCASE)",
                           -1, &tables, nullptr) != SQLITE_OK)
        return Fail(error, notLogbook);
    // Table names are unique without regard to case, so a count of 2 means that both tables exist.
    ok = sqlite3_step(tables) == SQLITE_ROW && sqlite3_column_int(tables, 0) == 2;
    sqlite3_finalize(tables);
    if (!ok)
        return Fail(error, notLogbook);
    return true;
}

bool RestoreDatabase(SqliteConnection &connection, const QString &source, QString *error)
{
    if (!IsLogbookDatabase(source, error))
        return false;
    RawDb db;
    if (!db.Open(source, SQLITE_OPEN_READONLY, error))
        return false;
    return CopyDatabase(connection.Handle(), db.get(), error);
}

} // namespace datastore

bool TADOData::BackupDatabase(const QString &target, QString *error)
{
    if (!m_connection || !m_connection->Connected()) {
        if (error)
            *error = QStringLiteral("No database is open.");
        return false;
    }
    return datastore::BackupDatabase(*m_connection, target, error);
}

bool TADOData::RestoreDatabase(const QString &source, QString *error)
{
    if (!m_connection || !m_connection->Connected()) {
        if (error)
            *error = QStringLiteral("No database is open.");
        return false;
    }
    // Checked before any posting, so a rejected file leaves the pending edits untouched.
    if (!datastore::IsLogbookDatabase(source, error))
        return false;
    for (const std::unique_ptr<TADODataSet> &dataSet : m_dataSets) {
        if (!dataSet)
            continue;
        // Pending edits are posted while the old content is still in place. Each data set has its
        // own try, so one that cannot post is reported and stops neither the others nor the
        // restore.
        try {
            if (dataSet->State() == dsEdit || dataSet->State() == dsInsert)
                dataSet->Post();
        } catch (...) {
            ReportCurrentError("TADOData::RestoreDatabase: ");
        }
    }
    return datastore::RestoreDatabase(*m_connection, source, error);
}
