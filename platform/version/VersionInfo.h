// The program's four-part file version (major.minor.release.build) and its text. The version is the one
// the build compiled into the program; the splash and the about box show four parts, the title three.
#pragma once

#include <QString>

class VersionInfo
{
public:
    // The version compiled into the program.
    VersionInfo();
    // The version read from a file-version text of the form "%d.%d.%d.%d"; parts that are missing or
    // unreadable stay 0, and a null text gives 0.0.0.0 (a program without version information).
    explicit VersionInfo(const char *fileVersion);
    ~VersionInfo() = default;

    // Concatenates, in this order, major, "." minor, "." release and "." build, each part only when its
    // flag is set; the dot belongs to the part after it, so without major the text begins with a dot.
    QString GetVersionText(bool build, bool release, bool minor, bool major) const;

    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
};
