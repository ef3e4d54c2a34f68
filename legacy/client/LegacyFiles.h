// The files through which the older instruments' memory reaches the logbook: the memory image that the
// transfer writes and the dump that the translation makes of it and the panel's dump import reads. The
// libraries get them as absolute names in the per-user data folder.
#pragma once

#include <QString>

namespace download
{

// "PROFILE.CVN": the memory image of the last transfer or settings write.
QString ProfileImagePath();
// "varvikdevice.txt": the comma-separated dump of the last translation.
QString DeviceDumpPath();
// Creates the per-user data folder when it is missing, so that the libraries can write into it; false when
// it cannot be made.
bool MakeLegacyFileFolder();

} // namespace download
