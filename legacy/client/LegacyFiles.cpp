// The memory image and dump of the older-family road, in the per-user data folder.
#include "LegacyFiles.h"

#include "platform/ProgramFolders.h"

#include <QDir>

namespace download
{

QString ProfileImagePath()
{
    return platform::UserDataFile(QStringLiteral("PROFILE.CVN"));
}

QString DeviceDumpPath()
{
    return platform::UserDataFile(QStringLiteral("varvikdevice.txt"));
}

bool MakeLegacyFileFolder()
{
    return QDir().mkpath(platform::Folders().userDataFolder);
}

} // namespace download
