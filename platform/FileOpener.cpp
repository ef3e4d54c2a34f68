// The default file opener: the desktop's handler for local files.
#include "platform/FileOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform
{
namespace
{
class DesktopFileOpener : public FileOpener
{
public:
    bool Open(const QString &path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};
} // namespace

template <> ServiceSlot<FileOpener> &SlotOf<FileOpener>()
{
    return SlotWithDefault<FileOpener, DesktopFileOpener>();
}

bool OpenFile(const QString &path)
{
    return SlotOf<FileOpener>().Current().Open(path);
}

} // namespace platform
