// The program's folders. Where the program's own folder is not writable (an installed program), the
// per-user data folder (~/.local/share/Varvik/Abyssor) takes its place for the INI file, the logs and the
// database. QZ and Sondrel both find the logbook's INI file through IniFilePath(). The folders in force
// belong to the main thread: they are set at start (or by a test's ScopedFolders) and read there.
#pragma once

#include <QString>

namespace platform
{

struct ProgramFolders {
    QString executablePath;   // the running program's file
    QString executableName;   // its base name without extension ("QZ")
    QString programFolder;    // the folder of the executable
    QString userDataFolder;   // the per-user data folder
    QString userConfigFolder; // the per-user configuration folder (~/.config/Varvik/Abyssor): the key file
    QString commonDataFolder; // the common application-data folder; on Linux the per-user data folder
    QString dataFolder;       // where the INI file, the logs and the database live

    // The folders of the running program, with the data folder chosen by whether the program folder is
    // writable; the per-user folder is created when it is chosen.
    static ProgramFolders Detect();
    // Detect, with the data folder named by the environment variable QZ_DATA_FOLDER in place of the
    // detected one (created when missing): QZ and Sondrel started from a build folder then share the
    // per-user data folder, and with it the logbook's INI file, like installed programs.
    static ProgramFolders ForThisRun();
    // Every folder set to one directory (tests and portable set-ups), the program named executableName.
    static ProgramFolders InFolder(const QString &folder, const QString &executableName);
};

const ProgramFolders &Folders();
void SetFolders(const ProgramFolders &folders);

class ScopedFolders
{
public:
    explicit ScopedFolders(const ProgramFolders &folders);
    ~ScopedFolders();
    ScopedFolders(const ScopedFolders &) = delete;
    ScopedFolders &operator=(const ScopedFolders &) = delete;

private:
    ProgramFolders m_previous;
};

// The logbook program's INI file: "QZ.ini" in the data folder.
QString IniFilePath();
// A file that the program names without a folder (the older instruments' memory image and dump): it lives
// in the per-user data folder, which stays writable whatever folder the program was started from. The
// device library keeps its own memory-image file in the same folder (without Qt, from $XDG_DATA_HOME).
QString UserDataFile(const QString &name);
// A file named after the running program with the given extension in the data folder ("QZ.log").
QString ProgramDataFile(const QString &extension);

} // namespace platform
