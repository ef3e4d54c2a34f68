// The CSV and DAN DL7 writer: stored dive logs turned into a CSV profile per log, one ".ZXL" file for all
// logs or one ".ZXU" file per log. DAN's reader relies on every segment exactly as written here: the
// literal codes, empty components, trailing separators, a lone CR after each segment and line, CR LF at
// the end of the file, and numbers with a point whatever the user's locale.
//
// One object per run, on the caller's stack:
//     TExport exporter;
//     const QStringList failed = exporter.ExportLogs(ids, TExport::FormatZXL, &data, paths, "1.4.2");
// While it runs it publishes one ProgressbarNotifierEvent per log that loads, before that log's segments
// are built, synchronously on the caller's thread.
#pragma once

#include "Common/SDK/DiveComputer/SwToolkit.h"
#include "datastore/LogRequestEvents.h"
#include "datastore/Nembo9Log.h"
#include "datastore/UserHeaderInfos.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <ctime>
#include <vector>

class TNembo9Data;

// The payload of one progress notification; owned by the publishing run for the notification's length.
struct ProgressbarNotifier {
    int position = 0; // 1-based, counts only logs that loaded
    int count = 0;    // number of log ids handed to the run
    QString name;     // the log's title
};

using ProgressbarNotifierEvent =
    Varvik::SwToolkit::TValueEvent<ProgressbarNotifier &, Varvik::SwToolkit::NullType>;

// The process-wide publisher, built on first use.
inline auto *ProgressbarNotifierPublisher()
{
    return Varvik::SwToolkit::getPublisher<ProgressbarNotifierEvent>();
}

class TExport
{
public:
    // The format codes equal the export dialog's filter index.
    static constexpr std::uint8_t FormatCSV = 2;
    static constexpr std::uint8_t FormatZXL = 3;
    static constexpr std::uint8_t FormatZXU = 4;

    // The code page the files are written in; a character it cannot hold becomes "?".
    static constexpr const char *CodePage = "WINDOWS-1252";

    // Runs one export. Logs that do not load are skipped (the data store reports them). The answer lists
    // the paths whose file could not be written; the run goes on with the next file after a failure.
    QStringList ExportLogs(const std::vector<std::int32_t> &logIds, std::uint8_t format, TNembo9Data *data,
                           const QStringList &paths, const QString &versionText);

    // Building blocks; each appends to the text being built.
    void WriteFSH(const QString &fileType, const QString &versionText);
    void WriteZRH(const Nembo9Log &log);
    void WriteZPD(const UserHeaderInfos &user);
    void WriteZPA(const UserHeaderInfos &user);
    void WriteZAR();
    void WriteZDH(int sequence, const Nembo9Log &log);
    // DL7 form for the DL7 formats, CSV form for FormatCSV.
    void WriteProfile(std::uint8_t format, int logId, const Nembo9Log &log,
                      const std::vector<Nembo9Sample> &samples);
    void WriteZDPSample(const Nembo9Log &log, const Nembo9Sample &sample, bool ascentWarning, bool violation);
    void WriteCSVSample(const Nembo9Sample &sample, const QString &bookmarkText);
    void WriteZDT(int sequence, const Nembo9Log &log);
    void WriteZDD(int sequence, const Nembo9Log &log);
    void WriteZSR(int sequence, const Nembo9Log &log);

    // "VRVa03^" + version without its points + "^C".
    static QString GetApplicationId(const QString &versionText);
    // Two decimals, halves away from zero, one trailing "0" dropped, always a point: 12 -> "12.0".
    static QString FormatDecimal(double value);
    // The offset of local time from UTC at that instant as "+hhmm" or "-hhmm".
    static QString GetTimeZone(std::time_t instant);
    // Values of 1 or more rounded to two decimals in general form; below 1 the empty text.
    static QString FormatNumber(double value);
    // The bookmark text and alarm flags of the bookmarks at that sample time (the last one's name wins).
    static void GetSampleAlarms(const std::vector<LogRequests::bookmark> &bookmarks, int sampleTime,
                                QString &bookmarkText, bool &ascentWarning, bool &violation);
    // Appends CR LF and writes the text to the path through a temporary file renamed into place, so an
    // earlier file stays whole when the write fails. False when it failed.
    bool WriteToFile(const QString &path);

    // Shortest text with up to 15 significant digits, with a point and no grouping.
    static QString GeneralForm(double value);
    // A user's text made safe for a DL7 field: the separators, the escape set and CR/LF become blanks.
    static QString Dl7Text(const QString &text);
    // A CSV field, quoted (inner quotes doubled) only when it holds a comma, a quote, CR or LF.
    static QString CsvField(const QString &text);
    // The device code of ZRH for a device model text.
    static QString DeviceCode(const QString &deviceModel);
    // The tank volume of ZDH in the volume unit of the user (0 litres, 1 cubic feet).
    static QString TankVolume(const Nembo9Log &log, int userVolumeUnit);

    const QString &Text() const { return m_text; }

private:
    TNembo9Data *m_data = nullptr;
    QString m_text;
};
