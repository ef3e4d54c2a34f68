// The browser command: which program a registered command line names, and that the address reaches that
// program as its one argument whatever it holds, never through a shell; and the simulator's start with
// the user's item id.
#include "platform/WebBrowser.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/SimulatorLauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;

namespace
{

// Starts real processes to check how a command line becomes a running program. BrowserProgram
// picks the program out of the command, CommandBrowser starts it with the address, and
// StartSimulator starts a neighbouring program with an item id. The started program is a small
// shell script that leaves its arguments in a record file, for which Recorded waits and which it
// then removes, so one run cannot be taken for the next. A start that should fail is judged by the
// returned false.
TEST(BrowserProgram, TheProgramIsTheQuotedPathElseTheTextBeforeTheFirstBlank)
{
    struct Case {
        const char *command;
        const char *program;
    };
    const Case cases[] = {
        {R"("/opt/My Browser/browser" -osint -url "%1")", "/opt/My Browser/browser"},
        {R"("C:\Program Files\Web\web.exe" %1)", R"(C:\Program Files\Web\web.exe)"},
        {R"(/usr/bin/firefox -new-window "%1")", "/usr/bin/firefox"},
        {R"(xdg-open "%1")", "xdg-open"},
        {"/usr/bin/firefox", ""}, // no blank: nothing starts
        {"", ""},
        {R"("/opt/unclosed browser)", "/opt/unclosed browser"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BrowserProgram(QString::fromUtf8(c.command)), QString::fromUtf8(c.program)) << c.command;
}

class WebBrowserTest : public testing::Test
{
protected:
    WebBrowserTest() : folders(ProgramFolders::InFolder(folder.path(), QStringLiteral("QZ"))) {}

    // A stand-in browser that writes its argument count and each argument on a line of its own, then
    // "end", to the record file.
    QString MakeStandIn(const QString &subfolder, const QString &name = QStringLiteral("browser.sh"))
    {
        QDir(folder.path()).mkpath(subfolder);
        const QString path = QDir(folder.path()).filePath(subfolder + QLatin1Char('/') + name);
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // The script fills a .part file and renames it at the end, so once the record exists it is
        // complete. QString::arg replaces each of the %1 markers with the record's path.
        script.write(
            QStringLiteral("#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; "
                           "echo end; } > '%1.part' && mv '%1.part' '%1'\n")
                .arg(Record())
                .toUtf8());
        script.close();
        // Without the execute permission the system would refuse to start the script as a program.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString Record() const { return QDir(folder.path()).filePath(QStringLiteral("record.txt")); }
    // The lines the stand-in wrote, once it has run.
    QStringList Recorded()
    {
        // The started program runs on its own, so its record appears some time after Open returns.
        // After ten seconds without one the list is empty and the caller's comparison fails.
        if (!QTest::qWaitFor([this] { return QFile::exists(Record()); }, 10000))
            return {};
        QFile file(Record());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The text ends with a line break, so split yields an empty last element, which is
        // dropped.
        lines.removeLast();
        QFile::remove(Record());
        return lines;
    }

    // Declared before folders, because members are initialised in this order and the constructor
    // passes this folder's path on.
    QTemporaryDir folder;
    ScopedFolders folders;
};

TEST_F(WebBrowserTest, TheAddressArrivesAsTheOneArgumentOfTheCommandsProgram)
{
    const QString quoted = MakeStandIn(QStringLiteral("My Browser"));
    const QString plain = MakeStandIn(QStringLiteral("plain"));
    // Blanks, a semicolon, quotes and command substitutions would be split or run by a shell; here
    // they have to arrive unchanged.
    const QString addresses[] = {
        QStringLiteral("https://dan.org/"),
        QStringLiteral("https://example.test/a page?q=two words"),
        QStringLiteral("https://example.test/x;rm -rf ~"),
        QStringLiteral("https://example.test/\"quoted\" 'single' $(id) `id`"),
    };
    // The first program's path has a blank and so needs the quotes. The second ends at the first
    // blank, which requires a temporary folder whose own path has none.
    const QString commands[] = {
        QLatin1Char('"') + quoted + QStringLiteral("\" -osint -url \"%1\""),
        plain + QStringLiteral(" -new-window %1"),
    };
    for (const QString &command : commands) {
        for (const QString &address : addresses) {
            CommandBrowser browser(command);
            ASSERT_TRUE(browser.Open(address)) << command.toStdString();
            // The count of 1 shows that the address was not split and that options such as -osint
            // in the command are not passed on.
            EXPECT_EQ(Recorded(), (QStringList{QStringLiteral("1"), address, QStringLiteral("end")}))
                << command.toStdString() << " " << address.toStdString();
        }
    }
}

TEST_F(WebBrowserTest, TheSettingNamesTheCommandAndACommandWithoutProgramOpensNothing)
{
    const QString plain = MakeStandIn(QStringLiteral("plain"));
    TIniFile ini(IniFilePath());
    ASSERT_TRUE(ini.WriteString(QLatin1String(BrowserCommandSection), QLatin1String(BrowserCommandKey),
                                plain + QStringLiteral(" \"%1\"")));
    // Made without a command, the browser takes it from the setting written above.
    CommandBrowser fromSetting;
    ASSERT_TRUE(fromSetting.Open(QStringLiteral("https://dan.org/")));
    EXPECT_EQ(Recorded(),
              (QStringList{QStringLiteral("1"), QStringLiteral("https://dan.org/"), QStringLiteral("end")}));

    // The unquoted program alone, and an empty command, start nothing.
    for (const QString &command : {plain, QString()}) {
        ASSERT_TRUE(
            ini.WriteString(QLatin1String(BrowserCommandSection), QLatin1String(BrowserCommandKey), command));
        EXPECT_FALSE(CommandBrowser().Open(QStringLiteral("https://dan.org/"))) << command.toStdString();
    }
    // A program that does not exist is a failure, not a success.
    EXPECT_FALSE(CommandBrowser(QDir(folder.path()).filePath(QStringLiteral("none")) + QStringLiteral(" %1"))
                     .Open(QStringLiteral("https://dan.org/")));
    // Gives a program started by mistake time to leave its record before the absence is checked.
    // The record of the successful start is already gone, since Recorded removed it.
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(Record()));
}

TEST_F(WebBrowserTest, TheSimulatorBesideTheProgramGetsTheUsersItemIdAsItsOnlyArgument)
{
    MakeStandIn(QStringLiteral("."), QStringLiteral("Sondrel"));
    ASSERT_TRUE(StartSimulator(17));
    EXPECT_EQ(Recorded(), (QStringList{QStringLiteral("1"), QStringLiteral("17"), QStringLiteral("end")}));
    // With the program gone, the same call has to report failure.
    QFile::remove(QDir(folder.path()).filePath(QStringLiteral("Sondrel")));
    EXPECT_FALSE(StartSimulator(17));
}

TEST(WebBrowserDefault, WithoutASettingTheDesktopsOpenerIsTheProgram)
{
    EXPECT_EQ(BrowserProgram(QLatin1String(DefaultBrowserCommand)), QStringLiteral("xdg-open"));
}

} // namespace
