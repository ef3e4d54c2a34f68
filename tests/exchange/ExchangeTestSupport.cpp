// The exchange tests' fixtures and independent readers.
#include "ExchangeTestSupport.h"

#include "LogbookFixture.h"
#include "datastore/CountryLists.h"

#include <QFile>
#include <cstdlib>

// A test's dive goes from StoreNitroxDive or StoreAirDive into StoreLog, which turns it into a
// FixtureDive, saves it and returns the row's ITEMID. Columns that are not set through the store
// are written afterwards with plain UPDATE statements, so the row must exist first. In the other
// direction, ReadFile returns a written file's raw bytes, Dl7Segments splits such bytes and
// ReadCsv parses decoded text. ScopedTimeZone changes TZ for the whole process, so its objects
// must be destroyed in reverse order of creation.
ScopedTimeZone::ScopedTimeZone(const char *tz)
{
    // Copied before setenv runs, because the pointer from getenv may not survive a change of the
    // environment. An unset TZ leaves m_previous empty, which differs from a TZ set to an empty
    // string.
    if (const char *old = std::getenv("TZ"))
        m_previous = old;
    setenv("TZ", tz, 1);
    // The C library keeps its own copy of the zone rules; without this call some time functions
    // could go on using the old zone.
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    // A TZ that was unset is removed again rather than set to an empty string, which would not
    // mean the system's default zone.
    if (m_previous)
        setenv("TZ", m_previous->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

std::time_t UtcInstant(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    // struct tm counts years from 1900 and months from 0, so 15 March 2007 becomes 107, 2, 15.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // timegm reads the fields as UTC, so the result stays the same under any ScopedTimeZone;
    // mktime would apply the local offset.
    return timegm(&t);
}

ExchangeTest::ExchangeTest()
{
    KeepGivenLogNames();
    // The units are pinned here so that expected values do not depend on what the base class left
    // in m_data.
    m_data->DepthUnit = 0;
    m_data->PressureUnit = 2;
    m_data->TemperatureUnit = 0;
    m_data->WeightUnit = 0;
    m_data->CylSizeUnit = 0;
}

void ExchangeTest::FillUser(const QString &lastName, const QString &danId)
{
    const TCountry countries;
    const TState states;
    // The row holds the position in the code list, not the code itself, so it is looked up here; a
    // code missing from the list would be stored as -1.
    const int country = static_cast<int>(countries.Codes().indexOf(QStringLiteral("US")));
    const int state = static_cast<int>(states.Codes().indexOf(QStringLiteral("FL")));
    // The fourteen values are bound by position, and the columns are not in numeric order
    // (T_CUSTOM7 comes before T_CUSTOM6), so a new column needs its value at the same place in the
    // list.
    Exec(QStringLiteral("UPDATE ITEMS SET T_CUSTOM4 = ?, T_CUSTOM5 = ?, T_CUSTOM7 = ?, T_CUSTOM6 = ?, "
                        "T_CUSTOM10 = ?, T_CUSTOM12 = ?, T_CUSTOM11 = ?, I_CUSTOM9 = ?, I_CUSTOM8 = ?, "
                        "ENDTIME = ?, B_CUSTOM2 = 0, T_CUSTOM8 = ?, T_CUSTOM9 = ?, I_CUSTOM2 = 70, "
                        "I_CUSTOM1 = 180, T_CUSTOM14 = ? WHERE ITEMID = ?"),
         {QStringLiteral("Ann"), lastName, QStringLiteral("ann@example.org"), QStringLiteral("555 1234"),
          QStringLiteral("1 Reef Road"), QStringLiteral("33101"), QStringLiteral("Miami"), country, state,
          static_cast<double>(TDateTime::EncodeDate(1970, 1, 2)), QStringLiteral("LIC7"),
          QStringLiteral("M99"), danId, m_userId});
}

int ExchangeTest::StoreLog(Nembo9Log log, const std::vector<StoredSample> &samples,
                           const std::vector<StoredBookmark> &bookmarks, int diveNumber)
{
    FixtureDive dive;
    dive.log = log;
    for (const StoredSample &s : samples) {
        Nembo9Sample sample;
        sample.sampleTime = s.time;
        sample.depth = s.depth;
        sample.temperature = s.temperature;
        sample.tankPressure = s.tankPressure;
        sample.note = s.note;
        // The one note of a StoredSample fills both text fields of the stored sample.
        sample.text = s.note;
        dive.samples.push_back(sample);
    }
    for (const StoredBookmark &b : bookmarks)
        dive.bookmarks.push_back({b.time, b.type, 0, 0, b.name});
    const int id = SaveDive(dive);
    // The number goes straight into the saved row, replacing whatever the store put there.
    Exec(QStringLiteral("UPDATE ITEMS SET I_CUSTOM11 = ? WHERE ITEMID = ?"), {diveNumber, id});
    return id;
}

int ExchangeTest::StoreNitroxDive()
{
    Nembo9Log log;
    log.title = QStringLiteral("Blue Hole: 2nd dive");
    log.serialText = QStringLiteral("A|1");
    log.serialNumber = 0;
    log.deviceModel = QStringLiteral("Verrin Alpha");
    log.startTime = TDateTime::EncodeDate(2007, 3, 15) + TDateTime::EncodeTime(9, 5, 0, 0);
    log.endTime = TDateTime::EncodeDate(2007, 3, 15) + TDateTime::EncodeTime(9, 45, 0, 0);
    log.sampleInterval = 20;
    // Deeper than any sample below (the deepest is 12), so a test can tell the log's own maximum
    // from one computed from the profile.
    log.maxDepth = 18.456;
    log.gasMode = 1;
    log.o2Percent = 32;
    log.airTemperature = 23; // the store keeps whole degrees
    log.waterTempMaxDepth = 12;
    log.cylinderSize = 12;
    log.cylinderUnits = 0;
    log.cylinderWorkPressure = 232000;
    log.cylinderStartPressure = 200000;
    // The comma in "a, b" and the quotes around "deco" force CSV quoting, two bookmarks share time
    // 40, and the last sample has no note.
    const int id = StoreLog(log,
                            {{20, 5.0, 14.25, 200000, QStringLiteral("down")},
                             {40, 10.25, 13.5, 190000, QStringLiteral("a, b")},
                             {60, 12, 13, 180000, QString()}},
                            {{40, BookmarkType::SlowAscent, QStringLiteral("ASC flag")},
                             {40, BookmarkType::Annotation, QStringLiteral("Depth")},
                             {60, BookmarkType::Violation, QStringLiteral("Violation \"deco\"")}},
                            7);
    // The store derives the serial text from the number; a row of an import holds any text, which must
    // not split a field of the file.
    Exec(QStringLiteral("UPDATE ITEMS SET T_CUSTOM5 = 'A|1' WHERE ITEMID = ?"), {id});
    return id;
}

int ExchangeTest::StoreAirDive()
{
    Nembo9Log log;
    log.title = QStringLiteral("Dive 1");
    // Model, oxygen, air temperature and tank pressure are blank or zero here, where the nitrox
    // dive fills them.
    log.deviceModel = QString();
    log.startTime = TDateTime::EncodeDate(2007, 3, 16) + TDateTime::EncodeTime(10, 0, 0, 0);
    log.endTime = TDateTime::EncodeDate(2007, 3, 16) + TDateTime::EncodeTime(10, 30, 0, 0);
    log.sampleInterval = 30;
    log.maxDepth = 12;
    log.gasMode = 0;
    log.o2Percent = 0;
    log.airTemperature = 0;
    log.waterTempMaxDepth = 21;
    log.cylinderSize = 80;
    log.cylinderUnits = 1;
    log.cylinderWorkPressure = 207000;
    log.cylinderStartPressure = 207000;
    return StoreLog(log, {{30, 12, 21, 0, QString()}}, {}, 8);
}

QByteArray ExchangeTest::ReadFile(const QString &path) const
{
    // Opened without the Text flag, so CR and LF arrive unchanged for the DL7 check. A file that
    // cannot be opened reads as empty.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QStringList Dl7Segments(const QByteArray &file)
{
    // A failed expectation does not stop the function; the splitting still runs.
    EXPECT_TRUE(file.endsWith("\r\r\n")) << "every segment ends with CR, the file with CR LF";
    QString text = QString::fromLatin1(file);
    // Latin-1 gives one character per byte, so this drops exactly the closing CR LF: "A\rB\r\r\n"
    // becomes "A\rB\r", which splits into A, B and an empty piece.
    text.chop(2);
    QStringList segments = text.split(QLatin1Char('\r'));
    if (!segments.isEmpty() && segments.last().isEmpty())
        segments.removeLast();
    return segments;
}

std::vector<QStringList> ReadCsv(const QString &text)
{
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    // True once the current record has begun, so a blank line yields no record while a lone ""
    // yields one with an empty field.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one: "Violation ""deco""" reads as Violation "deco".
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Commas and line breaks inside quotes are plain text.
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at its start; later in an unquoted field it is kept as
        // a character.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one record end.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            if (any || !field.isEmpty()) {
                record << field;
                records.push_back(record);
            }
            record.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // Keeps a last record that has no line end.
    if (any || !field.isEmpty()) {
        record << field;
        records.push_back(record);
    }
    return records;
}
