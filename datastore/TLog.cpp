// Appending, caching and rotation of the program log.
#include "datastore/TLog.h"

#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/UserDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <exception>

namespace
{

void ShowFailure(const char *where, const std::exception &e)
{
    platform::ShowMessage(QString::fromLatin1(where) + QString::fromUtf8(e.what()));
}

// Opens the log for appending, creating it when missing; false loses the line silently.
bool OpenForAppend(QFile &file)
{
    // ReadWrite keeps the existing content, and the seek to the end makes pos() after a write
    // equal the file size, which both writers compare with MaxFileSize.
    return file.open(QIODevice::ReadWrite) && file.seek(file.size());
}

} // namespace

TLog::TLog()
{
    try {
        InitMe();
    } catch (const std::exception &e) {
        ShowFailure("TLog::Constructor:\n", e);
    }
}

// Caching is still off after the delegated constructor, so the message is written at once, not at
// destruction.
TLog::TLog(const QString &message) : TLog()
{
    try {
        AddToLog(message);
    } catch (const std::exception &e) {
        ShowFailure("TLog::Constructor:\n", e);
    }
}

// The flush may call into the outside list, so a list that was set must outlive the log. An
// exception leaving a destructor would end the program, hence the catch.
TLog::~TLog()
{
    try {
        FetchCache();
    } catch (const std::exception &e) {
        ShowFailure("TLog::Destructor:", e);
    }
}

void TLog::InitMe()
{
    m_outside = nullptr;
    m_enabled = true;
    m_raw = false;
    m_cached = false;
    m_cache.clear();
    m_fileName = platform::ProgramDataFile(QStringLiteral(".log"));
}

void TLog::AddToLog(const QString &text)
{
    try {
        if (!m_enabled)
            return;
        // The stamp is taken before the cache is consulted, so a cached line carries the time it
        // was added, not the time it was flushed.
        QString line =
            m_raw ? text
                  : QString::asprintf("%8s %s", qUtf8Printable(platform::DateTimeToStr(TDateTime::Now())),
                                      qUtf8Printable(text));
        if (m_cached) {
            m_cache << line;
            return;
        }
        WriteToFile(line);
        WriteToWin(line);
    } catch (const std::exception &e) {
        ShowFailure("TLog::AddToLog ", e);
    }
}

void TLog::WriteToFile(const QString &line)
{
    try {
        if (m_fileName.isEmpty())
            return;
        QFile file(m_fileName);
        if (!OpenForAppend(file))
            return;
        file.write((line + QStringLiteral("\r\n")).toUtf8());
        qint64 size = file.pos();
        file.close();
        if (size <= MaxFileSize)
            return;
        QFileInfo info(m_fileName);
        QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        // Only the last suffix is split off: "a.b.log" gives the stem "a.b" and the extension
        // ".log", hence "a.b_0001.log".
        QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
        QString candidate;
        // Takes the first free number. Four digits are a minimum width, so 9999 is followed by
        // 10000.
        for (int n = 1;; ++n) {
            candidate = stem + QString::asprintf("_%04d", n) + ext;
            if (!QFileInfo::exists(candidate))
                break;
        }
        // The next write creates the log afresh. If the rename fails, the file keeps growing and
        // the next line tries again.
        QFile::rename(m_fileName, candidate);
    } catch (const std::exception &e) {
        ShowFailure("TLog::WriteToFile: ", e);
    }
}

void TLog::FetchCache()
{
    try {
        // Without a file name the cached lines go to the outside list alone.
        if (m_fileName.isEmpty()) {
            for (const QString &line : m_cache)
                WriteToWin(line);
            m_cache.clear();
            return;
        }
        QFile file(m_fileName);
        if (!OpenForAppend(file))
            return;
        for (const QString &line : m_cache) {
            file.write((line + QStringLiteral("\r\n")).toUtf8());
            WriteToWin(line);
        }
        qint64 size = file.pos();
        file.close();
        if (size > MaxFileSize) {
            QString old = m_fileName + QStringLiteral(".old");
            // QFile::rename does not overwrite, so the earlier ".old" file must go first; a flush
            // therefore keeps one old generation.
            QFile::remove(old);
            QFile::rename(m_fileName, old);
        }
        m_cache.clear();
    } catch (const std::exception &e) {
        ShowFailure("TLog::FetchCache ", e);
    }
}

void TLog::WriteToWin(const QString &line)
{
    try {
        if (m_outside == nullptr)
            return;
        m_outside->append(line);
        // A loop, because the caller's list may already hold more than MaxRows; the oldest rows go
        // first.
        while (m_outside->size() > MaxRows)
            m_outside->removeFirst();
    } catch (const std::exception &e) {
        ShowFailure("TLog::WriteToWin: ", e);
    }
}
