// SQLite connection set up with Jet's comparison, date functions and transaction nesting.
#include "datastore/SqliteConnection.h"

#include "datastore/TElapsedTimer.h"
#include "datastore/TLog.h"
#include "platform/FileDescriptor.h"
#include "platform/PasswordHash.h"
#include "platform/SecretBox.h"
#include "platform/TDateTime.h"
#include "platform/UserDialogs.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// ------------------------------------------------------------------------------------------ statement

namespace
{

// Reads the connection's latest error, so it has to be called before another SQLite call on the
// same connection replaces that message.
[[noreturn]] void ThrowSqlite(sqlite3 *db, const QString &context = QString())
{
    QString message = QString::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    throw EDatabaseError(context.isEmpty() ? message : context + QStringLiteral(": ") + message);
}

} // namespace

// Compiles exactly one statement after Jet's date literals and TOP have been translated. If this
// constructor throws, the destructor does not run, so each failing path must leave no compiled
// statement behind.
SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql) : m_db(db)
{
    QByteArray text = TranslateJetSql(sql).toUtf8();
    const char *tail = nullptr;
    // When compiling fails SQLite sets the statement to null, so there is nothing to finalize
    // before the throw.
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &m_stmt, &tail) != SQLITE_OK)
        ThrowSqlite(db);
    // A text that is empty or holds just a comment compiles without an error but yields no
    // statement.
    if (m_stmt == nullptr)
        throw EDatabaseError(QStringLiteral("Empty statement"));
    // SQLite compiles up to the end of the first statement and points tail at the rest. Without
    // this check the second half of "DELETE FROM a; DELETE FROM b" would be dropped silently. A
    // single leftover semicolon is accepted.
    if (tail != nullptr && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw EDatabaseError(QStringLiteral("Characters found after end of SQL statement."));
    }
}

// Finalizing a null statement does nothing.
SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

// Replaces all earlier bindings. A statement that has been stepped must be Reset first, as SQLite
// refuses new values while it is still running.
void SqliteStatement::Bind(const QVariantList &params)
{
    sqlite3_clear_bindings(m_stmt);
    int count = sqlite3_bind_parameter_count(m_stmt);
    // Too many values are an error; with too few, the remaining placeholders stay NULL because the
    // bindings were just cleared.
    if (params.size() > count)
        throw EDatabaseError(
            QStringLiteral("The statement takes %1 parameters, %2 were given").arg(count).arg(params.size()));
    // SQLite numbers its placeholders from 1, the list from 0.
    for (int i = 0; i < params.size(); ++i)
        BindValue(i + 1, params[i]);
}

// The frequent types are tested first and read straight from the variant's storage, which skips a
// conversion for each value; the switch below takes the rest.
void SqliteStatement::BindValue(int index, const QVariant &v)
{
    int rc = SQLITE_OK;
    const int type = v.metaType().id();
    // This test comes first, so a null variant is stored as NULL whatever type it was declared
    // with.
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else if (type == QMetaType::Double) { // most values of a dive's rows
        rc = sqlite3_bind_double(m_stmt, index, *static_cast<const double *>(v.constData()));
    } else if (type == QMetaType::Int) {
        rc = sqlite3_bind_int(m_stmt, index, *static_cast<const int *>(v.constData()));
    } else if (type == QMetaType::QString && static_cast<const QString *>(v.constData())->isEmpty()) {
        // In Qt 6 a variant holding a null QString is not itself null, so such a text ends up here
        // and is stored as empty text, not as NULL. The literal outlives the statement, hence
        // SQLITE_STATIC.
        rc = sqlite3_bind_text(m_stmt, index, "", 0, SQLITE_STATIC);
    } else if (v.metaType() == QMetaType::fromType<TDateTime>()) {
        // Date-times are stored as day numbers, the form that the SQL functions year, month and
        // day expect.
        rc = sqlite3_bind_double(m_stmt, index, v.value<TDateTime>().Val());
    } else {
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::ULong:
            rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
            break;
        case QMetaType::ULongLong:
            // SQLite has no unsigned 64-bit integer, so the value is handed over as a signed one.
            rc = sqlite3_bind_int64(m_stmt, index, static_cast<qint64>(v.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
            break;
        case QMetaType::QDateTime:
            rc = sqlite3_bind_double(m_stmt, index, TDateTime::FromQDateTime(v.toDateTime()).Val());
            break;
        case QMetaType::QDate:
            rc = sqlite3_bind_double(m_stmt, index, TDateTime::FromQDate(v.toDate()).Val());
            break;
        case QMetaType::QTime:
            rc = sqlite3_bind_double(m_stmt, index, TDateTime::FromQTime(v.toTime()).Val());
            break;
        case QMetaType::QByteArray: {
            QByteArray bytes = v.toByteArray();
            // The byte array ends with this block, before the statement is stepped, so
            // SQLITE_TRANSIENT makes SQLite take its own copy.
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(),
                                     static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // A type without a case of its own is stored as the text that QVariant makes of it;
            // this is also the path of every non-empty QString.
            QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(),
                                     static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        ThrowSqlite(m_db);
}

// Returns true while there is a row to read and false at the end. The values of a row can be read
// until the next Step or Reset.
bool SqliteStatement::Step()
{
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is copied before the reset, and the reset ends the failed run so that the
    // statement does not go on holding its locks.
    QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    throw EDatabaseError(message);
}

// Makes the statement ready to run again with the same bindings. The result is ignored because it
// repeats the error of the last step, which Step has already thrown.
void SqliteStatement::Reset()
{
    sqlite3_reset(m_stmt);
}

int SqliteStatement::ColumnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::ColumnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

// Empty for an expression such as count(*), since only a column taken directly from a table has a
// declared type.
QString SqliteStatement::DeclaredType(int i) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, i));
}

// Gives the real table behind an alias, and an empty text for an expression.
QString SqliteStatement::OriginTable(int i) const
{
    return QString::fromUtf8(sqlite3_column_table_name(m_stmt, i));
}

QString SqliteStatement::OriginColumn(int i) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, i));
}

QVariant SqliteStatement::Value(int i) const
{
    // One call into the connection per value: the value object is read at once, on the connection's
    // thread, before the next step.
    sqlite3_value *value = sqlite3_column_value(m_stmt, i);
    // The stored value's own type decides, not the column's declaration: SQLite may give an
    // integer in one row and a real number in the next for the same column.
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        // The text is fetched before its length, because fetching may convert the encoding and the
        // length must be that of the converted text.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return QVariant(QString::fromUtf8(text, sqlite3_value_bytes(value)));
    }
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_value_blob(value));
        return QVariant(QByteArray(bytes, sqlite3_value_bytes(value)));
    }
    // An SQL NULL becomes an invalid variant, which BindValue turns back into NULL.
    default:
        return QVariant();
    }
}

// ------------------------------------------------------------------------------- SQL functions

namespace
{

// SQLite converts a number to its text here, which lets LIKE work on numeric columns as well.
QString ArgText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Year, Month and Day of a day-number date-time; null for null or for a value that is no number.
void DatePartFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // A text that looks like a number counts as one, so '38500' is accepted while 'abc' gives
    // null.
    int type = sqlite3_value_numeric_type(argv[0]);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        sqlite3_result_null(ctx);
        return;
    }
    double days = sqlite3_value_double(argv[0]);
    // Keeps day numbers more than about 8200 years away from day 0 out of the date conversion.
    if (std::fabs(days) > 3.0e6) {
        sqlite3_result_null(ctx);
        return;
    }
    QDate date = TDateTime(days).Date();
    // The user data is no pointer but the small number given at registration: 0 for year, 1 for
    // month, 2 for day. For 4 July 2005 the three functions return 2005, 7 and 4.
    int part = static_cast<int>(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
    sqlite3_result_int(ctx, part == 0 ? date.year() : part == 1 ? date.month() : date.day());
}

// The texts are not zero-terminated, so the lengths count. Indexes on NOCASE columns are sorted by
// this order; changing it would make lookups in existing indexes miss rows.
int CompareNoCase(void *, int len1, const void *s1, int len2, const void *s2)
{
    QString a = QString::fromUtf8(static_cast<const char *>(s1), len1);
    QString b = QString::fromUtf8(static_cast<const char *>(s2), len2);
    int c = a.compare(b, Qt::CaseInsensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// LIKE with '%' and '_' that ignores case for every letter, not only ASCII ones.
bool LikeMatch(const QString &pattern, const QString &text, QChar escape)
{
    // p and t walk through pattern and text; starP is the last '%' seen and starT the text
    // position up to which it has been stretched. With "%ab" and "aab", 'a' matches, then 'b'
    // fails against the second 'a'; p returns to 1 and t moves to 1, and from there "ab" matches
    // to the end.
    int p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        bool escaped = false;
        QChar pc;
        int step = 1;
        if (p < pattern.size()) {
            pc = pattern[p];
            // An escape character at the very end of the pattern has nothing to escape and is
            // compared as an ordinary character.
            if (!escape.isNull() && pc == escape && p + 1 < pattern.size()) {
                pc = pattern[p + 1];
                escaped = true;
                step = 2;
            }
        }
        if (p < pattern.size() && !escaped && pc == QLatin1Char('%')) {
            // A '%' first stands for no characters at all; the fallback below lengthens it one
            // character at a time.
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && ((!escaped && pc == QLatin1Char('_')) || pc == text[t])) {
            // An escaped character takes up two places in the pattern but one in the text.
            p += step;
            ++t;
        } else if (starP >= 0) {
            // Going back to the latest '%' is enough: whatever an earlier one could take over, the
            // latest can take as well.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up, so the rest of the pattern fits just if it consists of '%', which may
    // stand for nothing; a remaining '_' still needs a character.
    while (p < pattern.size() && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

// SQLite calls like(pattern, text) for "text LIKE pattern", so the pattern is the first argument.
// As in standard SQL, NULL on either side gives NULL.
void LikeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar escape;
    if (argc == 3) {
        QString e = ArgText(argv[2]);
        // The size counts UTF-16 units, so a character that needs two of them is refused too.
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        // The pattern is case-folded as well; an escape letter left in upper case would no longer
        // be found in it.
        escape = e.at(0).toCaseFolded();
    }
    QString pattern = ArgText(argv[0]).toCaseFolded();
    QString text = ArgText(argv[1]).toCaseFolded();
    sqlite3_result_int(ctx, LikeMatch(pattern, text, escape) ? 1 : 0);
}

// Functions and collations belong to one connection, so this has to run on each new handle before
// the first statement that needs them.
void RegisterJetBehaviour(sqlite3 *db)
{
    // SQLITE_DETERMINISTIC promises that equal arguments give equal results, which lets SQLite
    // evaluate a call with constant arguments once. A function that depends on anything else must
    // not be registered with it.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "year", 1, flags, reinterpret_cast<void *>(intptr_t(0)), DatePartFunction,
                            nullptr, nullptr);
    sqlite3_create_function(db, "month", 1, flags, reinterpret_cast<void *>(intptr_t(1)), DatePartFunction,
                            nullptr, nullptr);
    sqlite3_create_function(db, "day", 1, flags, reinterpret_cast<void *>(intptr_t(2)), DatePartFunction,
                            nullptr, nullptr);
    sqlite3_create_function(db, "like", 2, flags, nullptr, LikeFunction, nullptr, nullptr);
    // The three-argument form serves LIKE with an ESCAPE clause, which TableNames uses.
    sqlite3_create_function(db, "like", 3, flags, nullptr, LikeFunction, nullptr, nullptr);
    // Replaces SQLite's ASCII-only NOCASE, so columns declared COLLATE NOCASE compare, sort and DISTINCT
    // without regard to case for every letter.
    sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, CompareNoCase);
}

} // namespace

// Gives a handle that was not opened through Open the same functions and collation; Open does its
// own registration.
void SqliteConnection::SetUpJetBehaviour(sqlite3 *db)
{
    RegisterJetBehaviour(db);
}

// ----------------------------------------------------------------------------------------- connection

namespace
{

// A wait for another program's lock is told once it is noticeable; the lock is tried this often.
constexpr int kLockNoticeMs = 1000;
constexpr int kLockPollMs = 20;

// Errors by which a lock file that does not exist cannot be made because the folder or the file system
// is read-only: a database there can only be read, and no compaction can replace it either.
bool ReadOnlyPlace(int error)
{
    return error == EROFS || error == EACCES || error == EPERM;
}

// Whether SQLite's last error on the connection says that the file is damaged or no database.
bool DamagedFile(sqlite3 *db)
{
    // Open switches on extended result codes, whose low byte is the basic code. Extended code 779,
    // for example, is a damaged index, and 779 & 0xFF is 11, SQLITE_CORRUPT.
    const int code = sqlite3_errcode(db) & 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

} // namespace

// Returns a descriptor that the caller must keep open as long as the database is in use, or
// kNoLockReadOnly where the database can just be read.
int SqliteConnection::TakeInUseLock(const QString &path)
{
    // Every open connection holds the lock file shared, so compaction (which needs it exclusively) never
    // renames a new file over a database that a connection still writes to: that connection's writes
    // would go to the unlinked old file and be lost. So without the shared lock there is no connection,
    // except where no lock file can be made at all (see ReadOnlyPlace).
    const QString lockPath = LockFilePath(path);
    const QByteArray lockName = QFile::encodeName(lockPath);
    // O_CLOEXEC keeps the descriptor out of started programs; a child that inherited it would hold
    // the lock even after this process had closed its own.
    int opened = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Saved at once, because the second open overwrites errno. Both errors are needed to tell a
    // read-only place without a lock file from a lock file that cannot be opened.
    const int createError = errno;
    if (opened < 0) // a lock file that exists but cannot be written to can still be locked shared
        opened = ::open(lockName.constData(), O_RDONLY | O_CLOEXEC);
    // Has a meaning only when no descriptor was obtained, which is why both tests below also check
    // the descriptor.
    const int openError = errno;
    platform::FileDescriptor fd(opened);
    if (fd.get() < 0 && ReadOnlyPlace(createError) && openError == ENOENT)
        return kNoLockReadOnly;
    if (fd.get() < 0)
        throw EDatabaseError(QStringLiteral("Cannot open the lock file '%1' that keeps compaction away from "
                                            "an open database (%2); the database was not opened.")
                                 .arg(lockPath, QString::fromLocal8Bit(std::strerror(openError))));
    // A compaction by another connection holds the lock only while it writes and checks its copy, which
    // takes seconds for a large logbook: the open waits as long as it takes.
    const int error = WaitForLock(
        fd.get(), LOCK_SH,
        QStringLiteral("Waiting for another program to finish compacting the logbook %1.").arg(path), -1);
    if (error != 0)
        throw EDatabaseError(QStringLiteral("Cannot lock '%1' to keep compaction away from the open "
                                            "database (%2); the database was not opened.")
                                 .arg(lockPath, QString::fromLocal8Bit(std::strerror(error))));
    // From here on the descriptor belongs to the caller. The shared lock lasts until it is closed,
    // which ReleaseLock does.
    return fd.release();
}

// Returns 0 once the lock is held, ETIMEDOUT after giveUpMs, or the errno of a failed flock. It
// polls without blocking so that it can tell the user and give up in between. A negative giveUpMs
// waits without limit.
int SqliteConnection::WaitForLock(int fd, int operation, const QString &reason, int giveUpMs)
{
    TElapsedTimer waited;
    waited.Start();
    bool told = false;
    int result = 0;
    while (::flock(fd, operation | LOCK_NB) != 0) {
        const int error = errno;
        // A signal interrupted the call, which says nothing about the lock, so it is tried again
        // at once.
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK) {
            result = error;
            break;
        }
        const int elapsed = waited.AnnaEro();
        // Tested after a failed try, so a giveUpMs of 0 still makes one attempt.
        if (giveUpMs >= 0 && elapsed >= giveUpMs) {
            result = ETIMEDOUT;
            break;
        }
        // A short wait passes unnoticed; a longer one is logged and shown once, not at every poll.
        if (!told && elapsed >= kLockNoticeMs) {
            TLog log(QStringLiteral("SqliteConnection::WaitForLock: ") + reason);
            platform::Dialogs().BeginWait(reason);
            told = true;
        }
        QThread::msleep(kLockPollMs);
    }
    // Each way out of the loop leads here, so a notice that was shown is also taken down.
    if (told)
        platform::Dialogs().EndWait();
    return result;
}

SqliteConnection::SqliteConnection() = default;

SqliteConnection::~SqliteConnection()
{
    Close();
}

// The lock has its own file beside the database, "dives.db-lock" for "dives.db". A lock on the
// database itself would stay with the old file once compaction renames a new one over it.
QString SqliteConnection::LockFilePath(const QString &databasePath)
{
    return databasePath + QStringLiteral("-lock");
}

// Takes the lock, opens the handle, registers the functions, then tests that the file is readable
// and the password right. A failure at any step throws and leaves the object closed.
void SqliteConnection::Open(const QString &path, const QString &password)
{
    // The previous database is closed even if opening the new one fails.
    Close();
    if (path.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("No database file given."));
    // Tested before the lock is taken, so that a mistyped path does not leave a lock file behind.
    if (!QFileInfo(path).isFile())
        throw EDatabaseError(QStringLiteral("Could not find file '%1'.").arg(path));

    // The lock comes before SQLite opens the file, so compaction cannot replace the database
    // between the two steps.
    const int lock = TakeInUseLock(path);
    // The read-only marker is no descriptor; it is stored as -1 so that ReleaseLock has nothing to
    // close.
    m_lockFd = lock >= 0 ? lock : -1;
    sqlite3 *db = nullptr;
    // Only the main thread uses a connection (the data store runs there), so SQLite's own lock around
    // every call on it is left out. Without a lock file the database is only read.
    const int access = lock == kNoLockReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, access | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        QString message = QString::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // SQLite usually returns a handle even when opening fails, and it has to be closed; the
        // message is copied from it first.
        sqlite3_close(db);
        ReleaseLock();
        throw EDatabaseError(QStringLiteral("Cannot open database '%1': %2").arg(path, message));
    }
    // Set before the checks below, because Execute gets its handle from this member.
    m_db = db;
    m_path = path;
    m_transactionLevel = 0;
    try {
        sqlite3_extended_result_codes(db, 1);
        // A statement that meets another program's lock keeps trying for up to 2 seconds before it
        // fails as busy.
        sqlite3_busy_timeout(db, 2000);
        RegisterJetBehaviour(db);
        try {
            // Opening does not yet read the file. This first query does, so a damaged file or one
            // that is no database shows up here.
            Execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            // SQLite leaves foreign keys unchecked unless each connection asks for it, and ignores
            // the request inside a transaction.
            Execute(QStringLiteral("PRAGMA foreign_keys=ON"));
            if (!PasswordMatches(db, password))
                throw EPasswordError(QStringLiteral("Not a valid password."));
        } catch (const EPasswordError &) {
            // A wrong password goes out unchanged, before the handler below looks for damage.
            throw;
        } catch (const EDatabaseError &e) {
            // Other errors, such as a locked database, keep their own message.
            if (!DamagedFile(db))
                throw;
            throw EDatabaseDamaged(
                QStringLiteral("The logbook %1 is damaged (%2) and cannot be opened. It was "
                               "left as it is; open a backup of it or another logbook file.")
                    .arg(path, e.Message()));
        }
        // SQLite opens a file it may not write to for reading only, without a word.
        m_readOnly = sqlite3_db_readonly(db, "main") == 1;
    } catch (...) {
        // Also frees the shared lock, so a failed open does not hold up a compaction.
        Close();
        throw;
    }
}

// Closing the descriptor frees the lock. The -1 afterwards makes a second call harmless, where
// closing the old number again could hit a file opened since.
void SqliteConnection::ReleaseLock()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

// Can be called on a closed connection. The lock is released after the database handle, so that
// compaction does not start while this connection still has the file open.
void SqliteConnection::Close()
{
    // The known columns are tied to the handle's address, which a later connection may be given
    // again; they must not outlive this one.
    m_columns.clear();
    if (m_db != nullptr) {
        // With statements still alive, sqlite3_close would refuse; the v2 form lets the handle go
        // once the last of them is finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    ReleaseLock();
    m_transactionLevel = 0;
    m_readOnly = false;
    m_path.clear();
}

sqlite3 *SqliteConnection::Handle() const
{
    if (m_db == nullptr)
        throw EDatabaseError(QStringLiteral("Operation is not allowed when the connection is closed."));
    return m_db;
}

// Runs the statement to its end, discards any rows and returns the number of rows changed. Use
// SqliteStatement directly to read results.
int SqliteConnection::Execute(const QString &sql, const QVariantList &params)
{
    sqlite3 *db = Handle();
    SqliteStatement statement(db, sql);
    statement.Bind(params);
    while (statement.Step()) {
    }
    // A query changes nothing, whatever the statement before it changed.
    return sqlite3_stmt_readonly(statement.Handle()) ? 0 : sqlite3_changes(db);
}

// Belongs to the connection, not to a statement: it has to be read before the next insert changes
// it.
qint64 SqliteConnection::LastInsertRowId() const
{
    return sqlite3_last_insert_rowid(Handle());
}

void SqliteConnection::BeginTrans()
{
    // The outermost level takes the write lock at once: a transaction that read first and then writes
    // cannot wait for another program's write lock (SQLite answers "busy" at once rather than risk a
    // deadlock), whereas BEGIN IMMEDIATE waits the busy time-out for it. Inner levels are savepoints.
    if (m_transactionLevel == 0)
        Execute(QStringLiteral("BEGIN IMMEDIATE"));
    else
        Execute(QStringLiteral("SAVEPOINT qz_level_%1").arg(m_transactionLevel + 1));
    // Counted after the statement succeeded, so a BEGIN that failed as busy leaves the level
    // unchanged and needs no rollback.
    ++m_transactionLevel;
}

// Ends the innermost level. With two levels open, the first call releases qz_level_2, whose
// changes then belong to the outer transaction; the second call commits, and only then are they
// kept for good.
void SqliteConnection::CommitTrans()
{
    if (m_transactionLevel <= 0)
        throw EDatabaseError(QStringLiteral("No transaction is active."));
    if (m_transactionLevel == 1)
        Execute(QStringLiteral("COMMIT"));
    else
        Execute(QStringLiteral("RELEASE qz_level_%1").arg(m_transactionLevel));
    // Lowered after success: if COMMIT fails, the level still stands and the caller can go on to
    // RollbackTrans, as SetPassword does.
    --m_transactionLevel;
}

void SqliteConnection::RollbackTrans()
{
    if (m_transactionLevel <= 0)
        throw EDatabaseError(QStringLiteral("No transaction is active."));
    // Lowered before anything is executed, so the level is given up even when the rollback itself
    // throws.
    const int level = m_transactionLevel--;
    if (level == 1) {
        // A failed statement may have ended the transaction already (SQLite rolls back on a full disk,
        // for one); then there is nothing left to undo.
        if (sqlite3_get_autocommit(Handle()) == 0)
            Execute(QStringLiteral("ROLLBACK"));
        return;
    }
    const QString name = QStringLiteral("qz_level_%1").arg(level);
    // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE after it removes
    // the savepoint, so that the next BeginTrans can use the name again.
    Execute(QStringLiteral("ROLLBACK TO ") + name);
    Execute(QStringLiteral("RELEASE ") + name);
}

QStringList SqliteConnection::TableNames() const
{
    // An underscore in LIKE stands for any character, so it is escaped to hide exactly the names
    // that begin with "sqlite_". The password table is left out as well.
    SqliteStatement s(Handle(),
                      QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT "
                                     "LIKE 'sqlite!_%' ESCAPE '!' AND name <> ? ORDER BY name"));
    s.Bind({QString::fromLatin1(kProtectionTable)});
    QStringList names;
    while (s.Step())
        names << s.Value(0).toString();
    return names;
}

// Keeps the columns of each table once read. SQLite raises schema_version at every change of the
// schema, also one made by another program, so an outdated entry is noticed and read again.
QList<ColumnInfo> SqliteConnection::Columns(const QString &table) const
{
    sqlite3 *db = Handle();
    SqliteStatement version(db, QStringLiteral("PRAGMA schema_version"));
    version.Step();
    const int schemaVersion = version.Value(0).toInt();
    auto known = m_columns.find(table);
    if (known != m_columns.end() && known->db == db && known->schemaVersion == schemaVersion)
        return known->columns;
    QList<ColumnInfo> columns = ReadColumns(table);
    // Replaces an outdated entry for the same table.
    m_columns.insert(table, KnownColumns{db, schemaVersion, columns});
    return columns;
}

QList<ColumnInfo> SqliteConnection::ReadColumns(const QString &table) const
{
    sqlite3 *db = Handle();
    SqliteStatement s(db, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"));
    s.Bind({table});
    QList<ColumnInfo> columns;
    int keyColumns = 0;
    while (s.Step()) {
        ColumnInfo c;
        c.name = s.Value(0).toString();
        c.declaredType = s.Value(1).toString();
        // pk is the column's place in the primary key, counted from 1, and 0 for a column outside
        // it.
        c.primaryKey = s.Value(2).toInt() > 0;
        keyColumns += c.primaryKey ? 1 : 0;
        columns << c;
    }
    // An unknown table gives no rows rather than an error, so it is recognised by the empty list.
    if (columns.isEmpty())
        throw EDatabaseError(QStringLiteral("The table '%1' does not exist.").arg(table));
    QByteArray tableName = table.toUtf8();
    // Needs a second pass because rowidAlias depends on the number of key columns, which is known
    // once all rows are read.
    for (ColumnInfo &c : columns) {
        int notNull = 0, pk = 0, autoinc = 0;
        const char *decl = nullptr, *coll = nullptr;
        // Called for the autoincrement flag, which table_info does not report. If the call fails,
        // the flag keeps its 0.
        sqlite3_table_column_metadata(db, nullptr, tableName.constData(), c.name.toUtf8().constData(), &decl,
                                      &coll, &notNull, &pk, &autoinc);
        c.autoIncrement = autoinc != 0;
        // SQLite makes a column another name for the rowid when it is the sole key column and
        // declared exactly INTEGER; a key declared INT or one of two key columns is not.
        c.rowidAlias = keyColumns == 1 && c.primaryKey &&
                       c.declaredType.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        c.type = FieldTypeFromDeclaration(c.declaredType, c.autoIncrement);
    }
    return columns;
}

// Accepts a name with or without Jet's brackets, so both [Dive Log] and Dive Log come back as
// "Dive Log" in double quotes. For names that have to be built into a statement because SQL cannot
// bind them.
QString SqliteConnection::QuoteIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_ ]*$"));
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
        n = n.mid(1, n.size() - 2);
    // A quote character inside the name is refused here, so none has to be doubled below.
    if (!plain.match(n).hasMatch())
        throw EDatabaseError(QStringLiteral("'%1' is not a valid name.").arg(name));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// ------------------------------------------------------------------------------------------ password

bool SqliteConnection::PasswordMatches(sqlite3 *db, const QString &password)
{
    // A file without the protection table has no password set, and whatever password is given
    // matches.
    SqliteStatement exists(
        db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"));
    exists.Bind({QString::fromLatin1(kProtectionTable)});
    exists.Step();
    if (exists.Value(0).toInt() == 0)
        return true;
    // A table name cannot be bound as a parameter; this one is a constant of the class.
    SqliteStatement s(db, QStringLiteral("SELECT Hash FROM \"%1\"").arg(QLatin1String(kProtectionTable)));
    if (!s.Step())
        return true;
    // The stored value is the password-hash text of platform::HashPassword.
    try {
        return platform::VerifyPassword(s.Value(0).toString(), password);
    } catch (const platform::ESecretError &) {
        return false; // no cryptography library: the file stays shut as for a wrong password
    }
}

// An empty password removes the protection by dropping the table; any other replaces the stored
// hash.
void SqliteConnection::SetPassword(const QString &password)
{
    QString table = QStringLiteral("\"%1\"").arg(QLatin1String(kProtectionTable));
    if (password.isEmpty()) {
        Execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        return;
    }
    QString hash;
    try {
        // Hashing takes place before the transaction, so a failure leaves nothing to undo and the
        // write lock is not held meanwhile.
        hash = platform::HashPassword(password);
    } catch (const platform::ESecretError &e) {
        throw EDatabaseError(e.Message());
    }
    BeginTrans();
    try {
        Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table + QStringLiteral(" (Hash TEXT)"));
        // PasswordMatches reads just the first row, so the old hash must go before the new one is
        // added. The transaction keeps the file from being left with the table emptied in between.
        Execute(QStringLiteral("DELETE FROM ") + table);
        Execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (Hash) VALUES (?)"), {hash});
        CommitTrans();
    } catch (...) {
        // Also right when CommitTrans threw, because the level is still counted then.
        RollbackTrans();
        throw;
    }
}

// Returns false on failure, with the reason in error unless that is null. The new file is closed
// again; Open has to be called to use it.
bool SqliteConnection::CreateDatabaseFile(const QString &path, QString *error)
{
    // SQLITE_OPEN_CREATE would simply open an existing file, and the statements below would then
    // run on it.
    if (QFileInfo::exists(path)) {
        if (error != nullptr)
            *error = QStringLiteral("The file '%1' exists already.").arg(path);
        return false;
    }
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The file is only written once something is stored; an empty schema change writes its header.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA user_version=0; CREATE TABLE qz_init(x); DROP TABLE qz_init;", nullptr,
                          nullptr, nullptr);
    if (rc != SQLITE_OK && error != nullptr)
        *error = QString::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // Comes after the message is read, since that belongs to the handle; closing a null handle
    // does nothing.
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// ------------------------------------------------------------------------------------ SQL translation

namespace
{

// Skips a quoted text or identifier, a bracketed identifier or a comment starting at i; returns the index
// after it, or i when none starts there.
int SkipQuoted(const QString &s, int i)
{
    QChar c = s[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
        int j = i + 1;
        while (j < s.size()) {
            if (s[j] == c) {
                // A doubled quote stands for one quote inside the text, so 'it''s' is skipped as a
                // whole.
                if (j + 1 < s.size() && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // A text that is never closed reaches to the end; SQLite will report it when compiling.
        return s.size();
    }
    if (c == QLatin1Char('[')) {
        int j = s.indexOf(QLatin1Char(']'), i + 1);
        return j < 0 ? s.size() : j + 1;
    }
    if (c == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
        int j = s.indexOf(QLatin1Char('\n'), i);
        return j < 0 ? s.size() : j + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*')) {
        int j = s.indexOf(QStringLiteral("*/"), i + 2);
        return j < 0 ? s.size() : j + 2;
    }
    return i;
}

// An Access date literal's inside ("07/04/2005 14.30.00", "2005-07-04", "07/04/2005") as a day number.
bool ParseAccessDate(const QString &inside, double &days)
{
    // With slashes the month comes first, whatever the regional settings: 07/04/2005 is 4 July.
    // The time may be written with dots or colons, and its seconds may be missing.
    static const QRegularExpression us(QStringLiteral(
        "^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{1,4})(?:\\s+(\\d{1,2})[.:](\\d{1,2})(?:[.:](\\d{1,2}))?)?\\s*$"));
    static const QRegularExpression iso(QStringLiteral(
        "^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:\\s+(\\d{1,2})[.:](\\d{1,2})(?:[.:](\\d{1,2}))?)?\\s*$"));
    int y = 0, m = 0, d = 0;
    QRegularExpressionMatch match = us.match(inside);
    if (match.hasMatch()) {
        m = match.captured(1).toInt();
        d = match.captured(2).toInt();
        y = match.captured(3).toInt();
    } else {
        match = iso.match(inside);
        if (!match.hasMatch())
            return false;
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
    }
    TDateTime date, time;
    if (!TDateTime::TryEncodeDate(y, m, d, date))
        return false;
    // Without a time the groups are empty and read as 0, which gives midnight.
    if (!TDateTime::TryEncodeTime(match.captured(4).toInt(), match.captured(5).toInt(),
                                  match.captured(6).toInt(), 0, time))
        return false;
    // In a negative day number the fraction still counts forward from midnight, away from zero:
    // 06:00 on day -2 is -2.25, not -1.75.
    days = date < 0 ? date - time : date + time;
    return true;
}

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// Copies the statement while replacing date literals, then turns a leading TOP into LIMIT: "SELECT
// TOP 5 NAME FROM ITEMS;" becomes "SELECT NAME FROM ITEMS LIMIT 5".
QString TranslateJetSql(const QString &sql)
{
    // Statements with neither a '#' nor the letters "top" are returned as they are, which saves
    // the scan for most of them.
    if (!sql.contains(QLatin1Char('#')) && !sql.contains(QLatin1String("top"), Qt::CaseInsensitive))
        return sql;
    QString out;
    out.reserve(sql.size() + 16);
    int i = 0;
    while (i < sql.size()) {
        // Quoted parts and comments are copied unchanged, so a '#' inside a text is not taken for
        // a date.
        int after = SkipQuoted(sql, i);
        if (after != i) {
            out += QStringView(sql).mid(i, after - i);
            i = after;
            continue;
        }
        if (sql[i] == QLatin1Char('#')) {
            int close = sql.indexOf(QLatin1Char('#'), i + 1);
            double days = 0;
            // If the part between the two signs is no valid date, the '#' is copied like any other
            // character and the scan goes on behind it.
            if (close > i && ParseAccessDate(sql.mid(i + 1, close - i - 1), days)) {
                // 17 significant digits are enough to give back exactly the same double, so
                // comparisons with stored date-times hold.
                out += QString::number(days, 'g', 17);
                i = close + 1;
                continue;
            }
        }
        out += sql[i++];
    }
    // SELECT [DISTINCT] TOP n ... at the start of the statement: LIMIT n at its end.
    static const QRegularExpression top(QStringLiteral("^(\\s*SELECT\\s+(?:DISTINCT\\s+)?)TOP\\s+(\\d+)\\s+"),
                                        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = top.match(out);
    if (m.hasMatch()) {
        QString rest = out.mid(m.capturedEnd());
        // LIMIT has to stand before the closing semicolon, or SqliteStatement would reject it as
        // text after the end of the statement.
        while (rest.endsWith(QLatin1Char(';')) || (!rest.isEmpty() && rest.back().isSpace()))
            rest.chop(1);
        out = m.captured(1) + rest + QStringLiteral(" LIMIT ") + m.captured(2);
    }
    return out;
}

// Looks for UNION, EXCEPT or INTERSECT outside parentheses and quoted parts. "SELECT a FROM
// (SELECT 1 UNION SELECT 2)" is therefore not compound, since its UNION stands at depth 1.
bool SqliteConnection::IsCompoundSelect(const QString &sql)
{
    int depth = 0;
    int i = 0;
    while (i < sql.size()) {
        int after = SkipQuoted(sql, i);
        if (after != i) {
            i = after;
            continue;
        }
        QChar c = sql[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && c.isLetter() && (i == 0 || !IsWordChar(sql[i - 1]))) {
            // Reads the whole word before comparing, so a name such as UNION_ID is not mistaken
            // for the keyword.
            int j = i;
            while (j < sql.size() && IsWordChar(sql[j]))
                ++j;
            QString word = sql.mid(i, j - i).toUpper();
            if (word == QLatin1String("UNION") || word == QLatin1String("EXCEPT") ||
                word == QLatin1String("INTERSECT"))
                return true;
            i = j;
            continue;
        }
        ++i;
    }
    return false;
}
