// The program log: time-stamped lines appended to a file named after the executable with ".log" (QZ.log
// in the data folder), each ended by CR LF, continued in a new file once the log passes 500 KB (the full
// one is renamed QZ_0001.log, QZ_0002.log, ...). One object, one line:  TLog log("message");
// Like the rest of the data store the log belongs to the main thread: it takes no lock, and the size check
// and rotation of two threads writing at once would race.
#pragma once

#include <QString>
#include <QStringList>

class TLog
{
public:
    TLog();
    explicit TLog(const QString &message);
    ~TLog();
    TLog(const TLog &) = delete;
    TLog &operator=(const TLog &) = delete;

    void AddToLog(const QString &text);

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) { m_fileName = fileName; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void SetRaw(bool raw) { m_raw = raw; }             // lines without the time stamp
    void SetCached(bool cached) { m_cached = cached; } // collect lines until destruction
    // An outside list that receives every line too, trimmed to the maximum rows; not owned.
    void SetOutsideList(QStringList *list) { m_outside = list; }

    static constexpr int MaxRows = 500;
    static constexpr qint64 MaxFileSize = 500 * 1024;

private:
    void InitMe();
    void WriteToFile(const QString &line);
    void FetchCache();
    void WriteToWin(const QString &line);

    QStringList *m_outside = nullptr;
    QString m_fileName;
    bool m_enabled = true;
    bool m_raw = false;
    bool m_cached = false;
    QStringList m_cache;
};
