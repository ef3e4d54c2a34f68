// The default web browser service: the program of the browser command (see the header).
#include "platform/WebBrowser.h"

#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

#include <QProcess>

namespace platform
{

const char *const BrowserCommandSection = "Settings";
const char *const BrowserCommandKey = "BrowserCommand";
// In the form of a registered command, so that the rule of BrowserProgram finds the program in it.
const char *const DefaultBrowserCommand = "xdg-open \"%1\"";

template <> ServiceSlot<WebBrowser> &SlotOf<WebBrowser>()
{
    return SlotWithDefault<WebBrowser, CommandBrowser>();
}

bool OpenBrowser(const QString &url)
{
    return SlotOf<WebBrowser>().Current().Open(url);
}

QString BrowserProgram(const QString &command)
{
    if (command.startsWith(QLatin1Char('"'))) {
        const qsizetype end = command.indexOf(QLatin1Char('"'), 1);
        return end < 0 ? command.mid(1) : command.mid(1, end - 1);
    }
    const qsizetype blank = command.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : command.left(blank);
}

bool CommandBrowser::Open(const QString &url)
{
    const QString command =
        m_fixed ? m_command
                : TIniFile(IniFilePath())
                      .ReadString(QLatin1String(BrowserCommandSection), QLatin1String(BrowserCommandKey),
                                  QLatin1String(DefaultBrowserCommand));
    if (command.isEmpty())
        return false;
    const QString program = BrowserProgram(command);
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {url});
}

} // namespace platform
