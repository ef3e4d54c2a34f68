// The desktop's opener of files (the shell's "open" verb): the file is handed to the desktop's handler
// for its type as one path, never as part of a command line. Tests install a RecordingFileOpener so that
// nothing is started. Like every platform service it belongs to the main thread.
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
    // False when the desktop refused the file.
    virtual bool Open(const QString &path) = 0;
};

template <> ServiceSlot<FileOpener> &SlotOf<FileOpener>();
using ScopedFileOpener = ScopedService<FileOpener>;

// Opens the file with the opener in force.
bool OpenFileWithDesktop(const QString &path);

// Test double: keeps the paths it was given.
class RecordingFileOpener : public FileOpener
{
public:
    bool Open(const QString &path) override
    {
        opened << path;
        return answer;
    }
    QStringList opened;
    bool answer = true;
};

} // namespace platform
