// Compaction of the database file: a compacted copy is written beside it and then atomically renamed
// over it, so the database is never gone while the copy is not safely in place; the file is left alone
// while any connection holds it open (their shared lock on the lock file). An open compacts only a file
// whose deleted rows left enough free pages to be worth a copy of the whole file.
#include "datastore/TADOData.h"

#include "datastore/SqliteConnection.h"
#include "platform/FileDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using Fd = platform::FileDescriptor;

class Db
{
public:
    Db(const QString &path, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        SqliteConnection::SetUpJetBehaviour(m_db);
    }
    ~Db() { sqlite3_close(m_db); }
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;
    sqlite3 *get() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

bool SyncFile(const QString &path, bool directory)
{
    Fd fd(::open(QFile::encodeName(path).constData(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

bool IntegrityOk(const QString &path)
{
    Db db(path, SQLITE_OPEN_READONLY);
    if (db.get() == nullptr)
        return false;
    try {
        SqliteStatement check(db.get(), QStringLiteral("PRAGMA integrity_check"));
        return check.Step() && check.Value(0).toString() == QLatin1String("ok");
    } catch (const Exception &) {
        return false;
    }
}

// Free pages of a file as a share of all its pages, from SQLite's own counts (no page is read beyond the
// header); no value when the file cannot be read as a database.
std::optional<double> FreeShare(const QString &path)
{
    Db db(path, SQLITE_OPEN_READONLY);
    if (db.get() == nullptr)
        return std::nullopt;
    try {
        SqliteStatement pages(db.get(), QStringLiteral("PRAGMA page_count"));
        SqliteStatement free(db.get(), QStringLiteral("PRAGMA freelist_count"));
        if (!pages.Step() || !free.Step())
            return std::nullopt;
        const qint64 total = pages.Value(0).toLongLong();
        return total > 0 ? std::optional<double>(double(free.Value(0).toLongLong()) / double(total))
                         : std::nullopt;
    } catch (const Exception &) {
        return std::nullopt;
    }
}

void Compact(const QString &path, const QString &password)
{
    QFileInfo info(path);
    // A file the user may not write to is not replaced by a copy either, though its folder would allow it.
    if (!info.isFile() || ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return;
    Fd lock(::open(QFile::encodeName(SqliteConnection::LockFilePath(path)).constData(),
                   O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (lock.get() < 0 || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
        return; // in use, or no way to know that it is not
    // A journal left by a crash belongs to the file; the next connection rolls it back first.
    if (QFileInfo::exists(path + QStringLiteral("-journal")) ||
        QFileInfo::exists(path + QStringLiteral("-wal")))
        return;

    const QString temp =
        info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_compacted.sdb");
    QFile::remove(temp);
    if (QFileInfo::exists(temp))
        return;
    bool written = false;
    {
        Db source(path, SQLITE_OPEN_READONLY);
        if (source.get() == nullptr)
            return;
        try {
            if (!SqliteConnection::PasswordMatches(source.get(), password))
                return;
            SqliteStatement vacuum(source.get(), QStringLiteral("VACUUM INTO ?"));
            vacuum.Bind({temp});
            vacuum.Step();
            written = true;
        } catch (const Exception &) {
        }
    }
    struct stat st {
    };
    if (!written || !IntegrityOk(temp) || ::stat(QFile::encodeName(path).constData(), &st) != 0 ||
        ::chmod(QFile::encodeName(temp).constData(), st.st_mode & 07777) != 0 || !SyncFile(temp, false) ||
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return;
    }
    SyncFile(info.absolutePath(), true);
}

} // namespace

bool TADOData::CompactionWorthwhile(const QString &path)
{
    try {
        const std::optional<double> share = FreeShare(path);
        return share && *share >= kCompactionFreeShare;
    } catch (...) {
        return false;
    }
}

void TADOData::CompactDatabase(const QString &path, const QString &password)
{
    try {
        Compact(path, password);
    } catch (...) {
        // Compaction is an optimisation: the database opens uncompacted.
    }
}
