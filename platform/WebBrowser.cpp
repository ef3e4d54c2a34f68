// The default web browser service: the desktop's handler for web addresses.
#include "platform/WebBrowser.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform
{
namespace
{
class DesktopBrowser : public WebBrowser
{
public:
    bool Open(const QString &url) override { return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode)); }
};
} // namespace

template <> ServiceSlot<WebBrowser> &SlotOf<WebBrowser>()
{
    return SlotWithDefault<WebBrowser, DesktopBrowser>();
}

bool OpenBrowser(const QString &url)
{
    return SlotOf<WebBrowser>().Current().Open(url);
}

} // namespace platform
