// The "Send to DAN..." command: the steps from the selection to the mail program.
#include "exchange/SendToDAN.h"

#include "VersionInfo.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "exchange/ExchangeClock.h"
#include "exchange/TExport.h"
#include "exchange/TSendMail.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace exchange
{

// No submission address of DAN's is known to this build: the default reaches no one, and the DAN
// organisation's data-submission address is set as DAN / EmailAddress in the INI file.
const QString DefaultDanEmailAddress = QStringLiteral("dan-dive-data@example.org");

namespace
{

QString Today()
{
    const std::time_t now = Now();
    std::tm local{};
    localtime_r(&now, &local);
    return QString::asprintf("%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The hourglass while the file is written; the normal cursor before the mail program shows.
class WaitCursor
{
public:
    WaitCursor()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~WaitCursor() { Restore(); }
    void Restore()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
        m_set = false;
    }

private:
    bool m_set = false;
};

// Counts the logs that the writer reports, so the command knows whether it wrote a file at all.
class LoadedLogs
{
public:
    LoadedLogs() : m_proxy(this, &LoadedLogs::OnProgress) {}
    void OnProgress(const ProgressbarNotifierEvent &) { ++m_count; }
    int m_count = 0;

private:
    Varvik::SwToolkit::TValueEventObserverProxy<LoadedLogs, ProgressbarNotifierEvent> m_proxy;
};

void Tell(const QString &text, platform::MessageIcon icon)
{
    platform::Dialogs().ShowMessage(text, icon, QString());
}

} // namespace

QString DanFolder()
{
    return platform::Folders().dataFolder + QStringLiteral("/DAN/");
}

QString DanFileName(const QString &lastName, const QString &yyyymmdd)
{
    // The last name is typed by the user: it must never lead the file out of the DAN folder.
    QString part = lastName;
    for (QChar &c : part)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char('_');
    return QStringLiteral("VJB2_") + part + QLatin1Char('_') + yyyymmdd + QStringLiteral(".ZXL");
}

SendToDanOutcome SendToDAN(TNembo9Data &data, const DanSelection &selection)
{
    if (selection.ids.isEmpty())
        return SendToDanOutcome::NothingSelected;
    UserHeaderInfos user;
    data.GetUserHeaderInformation(user);
    if (selection.danId.isEmpty()) {
        platform::Dialogs().ShowMessage(FixString(13426), platform::MessageIcon::Warning, QString());
        return SendToDanOutcome::NoDanId;
    }
    if (platform::Dialogs().AskQuestion(FixString(13425), platform::DialogButtons::OkCancel,
                                        platform::MessageIcon::Question,
                                        QString()) != platform::DialogAnswer::Ok)
        return SendToDanOutcome::Cancelled;

    WaitCursor cursor;
    const QString today = Today();
    const QString folder = DanFolder();
    const QString fileName = DanFileName(user.lastName, today);
    const QString path = folder + fileName;
    QDir().mkpath(folder);

    std::vector<std::int32_t> ids;
    for (qsizetype i = 0; i < selection.ids.size(); ++i) {
        const int type = selection.types.value(i).toInt();
        if (type == ikDiveLog)
            ids.push_back(selection.ids[i].toInt());
        else if (type == ikShortcut)
            ids.push_back(selection.linkIds.value(i).toInt());
    }
    const QStringList paths(static_cast<qsizetype>(ids.size()), path);
    LoadedLogs loaded;
    TExport exporter;
    const QStringList failed = exporter.ExportLogs(ids, TExport::FormatZXL, &data, paths,
                                                   VersionInfo().GetVersionText(false, true, true, true));
    cursor.Restore();
    // No mail with a missing file, or with an older file of the same day.
    if (!failed.isEmpty()) {
        Tell(QCoreApplication::translate("SendToDAN",
                                         "The DL7 file %1 could not be written; no mail was sent.")
                 .arg(QDir::toNativeSeparators(path)),
             platform::MessageIcon::Error);
        return SendToDanOutcome::WriteFailed;
    }
    if (loaded.m_count == 0) {
        Tell(QCoreApplication::translate(
                 "SendToDAN",
                 "None of the selected items is a dive log that could be loaded; no mail was sent."),
             platform::MessageIcon::Warning);
        return SendToDanOutcome::NothingWritten;
    }

    const QString recipient =
        TIniFile(platform::IniFilePath())
            .ReadString(QStringLiteral("DAN"), QStringLiteral("EmailAddress"), DefaultDanEmailAddress);
    const int result = Varvik::SwToolkit::TSingleton<TSendMail>::instance()->SendMail(
        recipient, QString(), QCoreApplication::translate("SendToDAN", "Dive logs %1").arg(today),
        QCoreApplication::translate("SendToDAN", "Attachment: %1").arg(fileName), {{path, fileName}});
    if (result != TSendMail::Sent) {
        Tell(QCoreApplication::translate("SendToDAN",
                                         "The mail program could not be started or reported an error (%1). "
                                         "The DL7 file is %2; you can send it to %3 by hand.")
                 .arg(result)
                 .arg(QDir::toNativeSeparators(path), recipient),
             platform::MessageIcon::Warning);
        return SendToDanOutcome::MailFailed;
    }
    return SendToDanOutcome::Sent;
}

} // namespace exchange
