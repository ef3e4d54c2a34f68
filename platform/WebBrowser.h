// The one way code below the forms opens a web address in the user's default web browser. By default it
// is the desktop's URL handler of the running Qt application; tests install a RecordingBrowser so that no
// browser is ever started. Like every platform service it belongs to the main thread.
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
    // Hands the address to the browser; false when the desktop refused it.
    virtual bool Open(const QString &url) = 0;
};

template <> ServiceSlot<WebBrowser> &SlotOf<WebBrowser>();
using ScopedWebBrowser = ScopedService<WebBrowser>;

// Opens the address with the browser in force.
bool OpenBrowser(const QString &url);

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
