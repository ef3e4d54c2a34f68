// The one way code below the forms hands a file to the desktop to be opened (the shell's open verb, the
// help viewer): the path travels as one argument, never through a command line that a shell would split.
// By default it is xdg-open; tests install a RecordingFileOpener so that nothing is started. Like every
// platform service it belongs to the main thread.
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
    // Hands the file to the desktop's opener; false when the opener could not be started.
    virtual bool Open(const QString &path) = 0;
};

template <> ServiceSlot<FileOpener> &SlotOf<FileOpener>();
using ScopedFileOpener = ScopedService<FileOpener>;

// Opens the file with the opener in force.
bool OpenFile(const QString &path);

// Test double: keeps the paths it was given.
class RecordingFileOpener : public FileOpener
{
public:
    bool Open(const QString &path) override
    {
        opened << path;
        return true;
    }
    QStringList opened;
};

} // namespace platform
