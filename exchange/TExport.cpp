// The CSV and DAN DL7 writer: the run over the chosen logs and the number, time and text forms that the
// segments share. The segments themselves are in TExportSegments.cpp.
#include "exchange/TExport.h"

#include "datastore/CountryLists.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/TextEncoding.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>

// Runs an export from log ids to finished files. ExportLogs loads one log at a time, announces it,
// and lets the segment writers append to the shared buffer m_text, which WriteToFile then encodes
// and saves. For ZXL the buffer grows over all logs and is saved once to the first path; for CSV
// and ZXU it is cleared for each log and saved to the path at that log's index. The static
// functions keep no state and give the segments their number, time and text forms.
QString TExport::GetApplicationId(const QString &versionText)
{
    QString digits = versionText;
    digits.remove(QLatin1Char('.'));
    return QStringLiteral("VRVa03^") + digits + QStringLiteral("^C");
}

QString TExport::FormatDecimal(double value)
{
    // QString::number ignores the locale, so the decimal mark is always the point DAN's reader expects.
    QString text = QString::number(static_cast<double>(RoundToDecimals(2, value)), 'f', 2);
    // Only one zero goes, so at least one decimal is left: 12.34 stays, 12.30 becomes 12.3 and
    // 12.00 becomes 12.0.
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    // A small negative value such as -0.001 rounds to zero but can keep its sign.
    if (text == QLatin1String("-0.0"))
        text = QStringLiteral("0.0");
    return text;
}

QString TExport::GeneralForm(double value)
{
    return QString::number(value, 'g', 15);
}

QString TExport::FormatNumber(double value)
{
    if (value < 1)
        return QString();
    return GeneralForm(static_cast<double>(RoundToDecimals(2, value)));
}

QString TExport::GetTimeZone(std::time_t instant)
{
    std::tm local{};
    std::tm utc{};
    localtime_r(&instant, &local);
    gmtime_r(&instant, &utc);
    // The calendar dates may differ by a day (00:30 local is 22:30 UTC the day before at UTC+2).
    int dayDifference = 0;
    // The day of the year starts again at 0 on 1 January, so across a year end the year has to
    // tell the direction. Local 00:30 on 1 January against UTC 22:30 on 31 December gives 1 day,
    // and then 1440 - 22 * 60 + 0 = 120 minutes, written +0200.
    if (local.tm_year != utc.tm_year)
        dayDifference = local.tm_year < utc.tm_year ? -1 : 1;
    else
        dayDifference = local.tm_yday - utc.tm_yday;
    const int minutes =
        dayDifference * 1440 + (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
    // The sign is written apart from the digits, since an offset of -30 minutes has 0 whole hours
    // and would lose it there; it becomes -0030.
    const int magnitude = std::abs(minutes);
    return QStringLiteral("%1%2%3")
        .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

QString TExport::Dl7Text(const QString &text)
{
    static const QString separators = QStringLiteral("|^~<>{}\r\n");
    QString safe = text;
    for (QChar &c : safe)
        if (separators.contains(c))
            c = QLatin1Char(' ');
    return safe;
}

QString TExport::CsvField(const QString &text)
{
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!quote)
        return text;
    QString inner = text;
    // Doubling comes before the outer quotes are added, so those stay single: 5" deep becomes "5""
    // deep".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

void TExport::GetSampleAlarms(const std::vector<LogRequests::bookmark> &bookmarks, int sampleTime,
                              QString &bookmarkText, bool &ascentWarning, bool &violation)
{
    ascentWarning = false;
    violation = false;
    bookmarkText.clear();
    // Only an exact match of the sample time counts. The flags gather over all matching bookmarks
    // while each one overwrites the text, so a later plain name does not clear a warning.
    for (const LogRequests::bookmark &b : bookmarks) {
        if (b.sampleTime != sampleTime)
            continue;
        const QString name = QString::fromStdString(b.name);
        bookmarkText = name;
        if (name.contains(QLatin1String("ASC flag")))
            ascentWarning = true;
        if (name.contains(QLatin1String("Violation")))
            violation = true;
    }
}

bool TExport::WriteToFile(const QString &path)
{
    // This changes the buffer itself, so it must be cleared before it serves another file, as
    // ExportLogs does.
    m_text += QStringLiteral("\r\n");
    const std::optional<QByteArray> bytes =
        platform::EncodeFromUtf8(m_text.toUtf8(), CodePage, [](char32_t) { return QByteArrayLiteral("?"); });
    if (!bytes)
        return false;
    // QSaveFile writes beside the target and renames over it only after a complete write, so a full disk
    // or a read-only folder never leaves a truncated file where an earlier export was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(*bytes) != bytes->size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

QStringList TExport::ExportLogs(const std::vector<std::int32_t> &logIds, std::uint8_t format,
                                TNembo9Data *data, const QStringList &paths, const QString &versionText)
{
    m_data = data;
    m_text.clear();
    QStringList failed;
    if (m_data == nullptr)
        return failed;
    const int count = static_cast<int>(logIds.size());
    int sequence = 1;
    bool headerWritten = false;

    for (int index = 0; index < count; ++index) {
        const int logId = logIds[static_cast<std::size_t>(index)];
        Nembo9Log log;
        std::vector<Nembo9Sample> samples;
        // A skipped log does not advance sequence but does use up its index: if the second of
        // three ids fails to load, the third gets sequence 2 and still paths[2].
        if (m_data->LoadLog(logId, log, false, samples) != 0)
            continue;

        ProgressbarNotifier progress{sequence, count, log.title};
        Varvik::SwToolkit::raiseEvent(ProgressbarNotifierEvent(progress));

        if (format == FormatZXL) {
            // The first log that loads supplies the one header, so ZRH carries that log's device
            // for the whole file.
            if (!headerWritten) {
                UserHeaderInfos user;
                m_data->GetUserHeaderInformation(user);
                WriteFSH(QStringLiteral("ZXL"), versionText);
                WriteZRH(log);
                WriteZPD(user);
                WriteZPA(user);
                WriteZAR();
                headerWritten = true;
            }
            WriteZDH(sequence, log);
            WriteProfile(format, logId, log, samples);
            WriteZDT(sequence, log);
            WriteZDD(sequence, log);
            WriteZSR(sequence, log);
        } else if (format == FormatCSV || format == FormatZXU) {
            // Each per-log file starts empty, also after a log whose path was empty, so that no file
            // carries the log before it.
            m_text.clear();
            if (format == FormatCSV) {
                WriteProfile(format, logId, log, samples);
            } else {
                UserHeaderInfos user;
                m_data->GetUserHeaderInformation(user);
                WriteFSH(QStringLiteral("ZXU"), versionText);
                WriteZRH(log);
                WriteZPD(user);
                WriteZPA(user);
                WriteZAR();
                WriteZDH(sequence, log);
                WriteProfile(format, logId, log, samples);
                WriteZDT(sequence, log);
            }
            // A path list shorter than the id list gives an empty path here, and that log is built
            // but not written.
            const QString path = index < paths.size() ? paths[index] : QString();
            if (!m_text.isEmpty() && !path.isEmpty()) {
                if (!WriteToFile(path))
                    failed << path;
                m_text.clear();
            }
        }
        ++sequence;
    }

    // If no log loaded, the buffer is empty and no file is made or replaced.
    if (format == FormatZXL && !m_text.isEmpty() && !paths.isEmpty() && !paths.first().isEmpty()) {
        if (!WriteToFile(paths.first()))
            failed << paths.first();
    }
    m_text.clear();
    return failed;
}
