// The opener of the files that logbook items name; the checks it makes are in its header.
#include "FileExecuter.h"

#include "datastore/TNembo9Data.h"
#include "platform/FileOpener.h"
#include "platform/UserDialogs.h"

#include <QFileInfo>

bool FileExecuter::IsOpenable(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo info(path);
    // exists() and isFile() follow a symbolic link, so a link is judged by what it points at; the
    // extension is the one of the name the logbook keeps.
    return info.exists() && info.isFile() && TNembo9Data::MediaKindOfFile(path) >= 0;
}

bool FileExecuter::Execute(const QString &path)
{
    if (IsOpenable(path) && platform::OpenFile(QFileInfo(path).absoluteFilePath()))
        return true;
    platform::ShowMessage(tr("Could not open file!"));
    return false;
}
