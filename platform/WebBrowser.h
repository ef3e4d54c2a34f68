// The one way the program opens a web address in the user's web browser. The default starts the program
// of the browser command, a setting ([Settings] BrowserCommand of the INI file, `xdg-open "%1"` when
// unset) in the form of a registered command line: a program path, quoted when it holds blanks, then switches
// and placeholders that are not used. The program gets the address as its only argument, never through a
// shell. Tests install a RecordingBrowser so that no browser is started. Like every platform service it
// belongs to the main thread.
#pragma once

#include "platform/ReplaceableService.h"

#include <QString>
#include <QStringList>

namespace platform
{

class WebBrowser
{
public:
    virtual ~WebBrowser() = default;
    // Hands the address to the browser; false when it could not be started.
    virtual bool Open(const QString &url) = 0;
};

template <> ServiceSlot<WebBrowser> &SlotOf<WebBrowser>();
using ScopedWebBrowser = ScopedService<WebBrowser>;

// Opens the address with the browser in force; callers may ignore the result.
bool OpenBrowser(const QString &url);

// The INI key of the browser command and its default.
extern const char *const BrowserCommandSection;
extern const char *const BrowserCommandKey;
extern const char *const DefaultBrowserCommand;

// The program of a registered command line: the text between a leading double quote and the next one;
// otherwise the text before the first blank, which is empty for a command without any blank.
QString BrowserProgram(const QString &command);

// The default browser: the program of the command (the setting's when none is given), started detached.
class CommandBrowser : public WebBrowser
{
public:
    CommandBrowser() = default;
    explicit CommandBrowser(QString command) : m_command(std::move(command)), m_fixed(true) {}
    bool Open(const QString &url) override;

private:
    QString m_command;
    bool m_fixed = false;
};

// Test double: keeps the addresses it was given.
class RecordingBrowser : public WebBrowser
{
public:
    bool Open(const QString &url) override
    {
        opened << url;
        return true;
    }
    QStringList opened;
};

} // namespace platform
