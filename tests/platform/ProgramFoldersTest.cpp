// The program's folders and the INI file's path.
#include "platform/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(ProgramFolders, TheRunningProgramsFolderHoldsItsDataWhenWritable)
{
    platform::ProgramFolders f = platform::ProgramFolders::Detect();
    EXPECT_EQ(f.executableName, QStringLiteral("test_platform"));
    EXPECT_TRUE(QFile::exists(f.programFolder + QStringLiteral("/test_platform")));
    EXPECT_EQ(f.dataFolder, f.programFolder); // the build folder is writable
    EXPECT_TRUE(f.userDataFolder.endsWith(QStringLiteral("/Varvik/Abyssor")));
}

TEST(ProgramFolders, TheIniFileAndLogsLiveInTheDataFolder)
{
    platform::ProgramFolders f =
        platform::ProgramFolders::InFolder(QStringLiteral("/opt/abyssor"), QStringLiteral("Sondrel"));
    f.dataFolder = QStringLiteral("/home/diver/.local/share/Varvik/Abyssor");
    platform::ScopedFolders scoped(f);
    // Both programs find the logbook's INI file by the same name.
    EXPECT_EQ(platform::IniFilePath(), QStringLiteral("/home/diver/.local/share/Varvik/Abyssor/QZ.ini"));
    EXPECT_EQ(platform::ProgramDataFile(QStringLiteral(".log")),
              QStringLiteral("/home/diver/.local/share/Varvik/Abyssor/Sondrel.log"));
}
