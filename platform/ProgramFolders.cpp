// Detection of the program's folders from the running executable and the standard locations.
#include "platform/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <optional>

#include <unistd.h>

namespace platform
{

namespace
{

// Works out where the program's files live and keeps one set of folders in force for the whole
// process. The set sits in a function-local static optional, which Folders() fills by detection on
// first use and SetFolders() replaces. The path helpers at the end read it on every call, so they
// follow a replacement at once. ForThisRun() only returns its result; the environment override
// takes effect once a caller hands that result to SetFolders().
std::optional<ProgramFolders> &Current()
{
    static std::optional<ProgramFolders> folders;
    return folders;
}

QString ExecutablePath()
{
    // applicationFilePath() needs the application object, so before one exists the path comes from
    // the kernel's link to the running binary.
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool IsWritableFolder(const QString &folder)
{
    // Creating a file in a directory takes both write and search permission, hence the two flags.
    return !folder.isEmpty() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

ProgramFolders ProgramFolders::Detect()
{
    ProgramFolders f;
    f.executablePath = ExecutablePath();
    QFileInfo exe(f.executablePath);
    // Only the last suffix is cut, so "a.b.c" gives "a.b".
    f.executableName = exe.completeBaseName();
    f.programFolder = exe.absolutePath();
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    f.userDataFolder = base + QStringLiteral("/Varvik/Abyssor");
    f.commonDataFolder = f.userDataFolder;
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    f.userConfigFolder = config + QStringLiteral("/Varvik/Abyssor");
    if (IsWritableFolder(f.programFolder)) {
        f.dataFolder = f.programFolder;
    } else {
        QDir().mkpath(f.userDataFolder);
        f.dataFolder = f.userDataFolder;
    }
    return f;
}

ProgramFolders ProgramFolders::ForThisRun()
{
    ProgramFolders folders = Detect();
    const QString named = qEnvironmentVariable("QZ_DATA_FOLDER");
    if (!named.isEmpty()) {
        folders.dataFolder = QDir::cleanPath(named);
        QDir().mkpath(folders.dataFolder);
    }
    return folders;
}

ProgramFolders ProgramFolders::InFolder(const QString &folder, const QString &executableName)
{
    ProgramFolders f;
    f.executableName = executableName;
    f.executablePath = folder + QLatin1Char('/') + executableName;
    f.programFolder = folder;
    f.userDataFolder = folder;
    f.userConfigFolder = folder;
    f.commonDataFolder = folder;
    f.dataFolder = folder;
    return f;
}

const ProgramFolders &Folders()
{
    auto &current = Current();
    if (!current)
        current = ProgramFolders::Detect();
    return *current;
}

void SetFolders(const ProgramFolders &folders)
{
    Current() = folders;
}

// Folders() detects when nothing was set yet, so the destructor has a complete set to restore.
// Nested scopes must end in reverse order, or an outer set comes back too early.
ScopedFolders::ScopedFolders(const ProgramFolders &folders) : m_previous(Folders())
{
    SetFolders(folders);
}

ScopedFolders::~ScopedFolders()
{
    SetFolders(m_previous);
}

QString IniFilePath()
{
    return Folders().dataFolder + QStringLiteral("/QZ.ini");
}

QString UserDataFile(const QString &name)
{
    return Folders().userDataFolder + QLatin1Char('/') + name;
}

QString ProgramDataFile(const QString &extension)
{
    const ProgramFolders &f = Folders();
    return f.dataFolder + QLatin1Char('/') + f.executableName + extension;
}

} // namespace platform
