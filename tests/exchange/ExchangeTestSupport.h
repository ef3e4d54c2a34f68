// Fixtures of the exchange tests: a logbook with a user whose personal data fill the DL7 diver segments,
// dive logs stored through the data module, a time zone chosen with TZ, and readers of the written files
// that share no code with the writers (a CSV reader after RFC 4180, a DL7 splitter).
#pragma once

#include "../datastore/divelogs/DiveLogbookTest.h"

#include "exchange/TExport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ctime>
#include <optional>
#include <ostream>
#include <vector>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// TZ set for the lifetime of the object.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *tz);
    ~ScopedTimeZone();

private:
    std::optional<std::string> m_previous;
};

// Seconds since 1970 of a UTC date and time.
std::time_t UtcInstant(int year, int month, int day, int hour, int minute, int second);

// Records the progress events while it lives.
class ProgressRecorder
{
public:
    ProgressRecorder() : m_proxy(this, &ProgressRecorder::OnProgress) {}
    void OnProgress(const ProgressbarNotifierEvent &event)
    {
        m_events.push_back({event.value.position, event.value.count, event.value.name});
    }
    std::vector<ProgressbarNotifier> m_events;

private:
    Varvik::SwToolkit::TValueEventObserverProxy<ProgressRecorder, ProgressbarNotifierEvent> m_proxy;
};

struct StoredSample {
    int time;
    double depth;
    double temperature = 0;
    double tankPressure = 0;
    QString note;
};

struct StoredBookmark {
    int time;
    int type;
    QString name;
};

class ExchangeTest : public LogbookTest
{
protected:
    ExchangeTest();
    // Fills the user row with the diver's data (last name Smith|Jones^x, DAN id DAN42, ...).
    void FillUser(const QString &lastName = QStringLiteral("Smith|Jones^x"),
                  const QString &danId = QStringLiteral("DAN42"));
    // Stores a log with the samples and bookmarks, then sets its dive number; its ITEMID.
    int StoreLog(Nembo9Log log, const std::vector<StoredSample> &samples,
                 const std::vector<StoredBookmark> &bookmarks, int diveNumber);
    // The nitrox dive of the DL7 tables: dive 7, 15 Mar 2007 09:05 to 09:45, three samples.
    int StoreNitroxDive();
    // The air dive: dive 8, 16 Mar 2007 10:00, an 80 cu ft cylinder at its rated 207 bar.
    int StoreAirDive();
    QByteArray ReadFile(const QString &path) const;
};

// The file's segments: the content without the closing CR LF, split at every CR (the last, empty piece
// after the final CR dropped). Fails the test when the file does not end in CR CR LF.
QStringList Dl7Segments(const QByteArray &file);

// RFC 4180 records of a CSV text whose records end with CR (as spreadsheets read it: CR, LF or CR LF).
std::vector<QStringList> ReadCsv(const QString &text);
