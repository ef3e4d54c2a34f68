// The default file opener: the desktop's xdg-open, started on its own with the path as its one argument.
#include "platform/FileOpener.h"

#include <QProcess>

namespace platform
{
namespace
{
class DesktopFileOpener : public FileOpener
{
public:
    bool Open(const QString &path) override
    {
        return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{path});
    }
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
