// The mail sender over xdg-email.
#include "exchange/TSendMail.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

int TSendMail::SendMail(const QString &address, const QString &displayName, const QString &subject,
                        const QString &body, const std::vector<AttachedFile> &files) const
{
    if (address.trimmed().isEmpty())
        return NoRecipient;
    const QString program = QStandardPaths::findExecutable(QLatin1String(MailProgram));
    if (program.isEmpty())
        return NoMailProgram;
    QStringList arguments{QStringLiteral("--subject"), subject, QStringLiteral("--body"), body};
    for (const AttachedFile &file : files)
        arguments << QStringLiteral("--attach") << file.path;
    // xdg-email knows no "--"; a recipient that starts with "-" is refused as an unknown option, which
    // ends in MailFailed and never runs anything else.
    const QString recipient =
        displayName.isEmpty() ? address : displayName + QStringLiteral(" <") + address + QLatin1Char('>');
    arguments << recipient;

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return NoMailProgram;
    // xdg-email returns once the mail program has the message; like the compose dialog it replaces,
    // this blocks the caller until then.
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return MailFailed;
    return Sent;
}
