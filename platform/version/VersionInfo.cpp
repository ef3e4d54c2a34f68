// Reads and formats the program's version (see the header).
#include "VersionInfo.h"

#include <cstdio>

#ifndef QZ_FILE_VERSION
#error "the build passes the program's four-part version as QZ_FILE_VERSION"
#endif

// Parses a dotted version text into four integers and joins chosen ones back into text; the
// default constructor hands the compiled-in text to the parsing one.
VersionInfo::VersionInfo() : VersionInfo(QZ_FILE_VERSION) {}

VersionInfo::VersionInfo(const char *fileVersion)
{
    // sscanf stops at the first part it cannot read: "3.2" sets major and minor and leaves the
    // other two at their initial 0.
    if (fileVersion != nullptr)
        std::sscanf(fileVersion, "%d.%d.%d.%d", &major, &minor, &release, &build);
}

QString VersionInfo::GetVersionText(bool withBuild, bool withRelease, bool withMinor, bool withMajor) const
{
    QString text;
    if (withMajor)
        text += QString::number(major);
    if (withMinor)
        text += QLatin1Char('.') + QString::number(minor);
    if (withRelease)
        text += QLatin1Char('.') + QString::number(release);
    if (withBuild)
        text += QLatin1Char('.') + QString::number(build);
    return text;
}
