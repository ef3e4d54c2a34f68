// The one way code below the forms hands a file to the desktop's default program for its kind ("open"
// shown normally). By default it is the desktop's URL handler of the running Qt application, given the
// path as a local-file URL, so the path is never read by a shell; tests install a RecordingFileOpener so
// that no program is ever started. Like every platform service it belongs to the main thread.
#pragma once

#include "platform/ReplaceableService.h"

#include <QString>
#include <QStringList>

namespace platform
{

class FileOpener
{
public:
    virtual ~FileOpener() = default;
    // Hands the file to the desktop; false when the desktop refused it.
    virtual bool Open(const QString &path) = 0;
};

template <> ServiceSlot<FileOpener> &SlotOf<FileOpener>();
using ScopedFileOpener = ScopedService<FileOpener>;

// Opens the file with the opener in force.
bool OpenFile(const QString &path);

// Test double: keeps the paths it was given and answers with accept.
class RecordingFileOpener : public FileOpener
{
public:
    bool Open(const QString &path) override
    {
        opened << path;
        return accept;
    }
    QStringList opened;
    bool accept = true;
};

} // namespace platform
