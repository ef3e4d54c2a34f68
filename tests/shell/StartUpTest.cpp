// The logbook program's start-up: the splash with the four-part version comes first, the title carries
// three parts, the forms are created in their fixed order with the main window first, the loop runs until
// the main window closes, and a cancelled login ends the program. Without a database the program shows
// its message and ends with a failure status, its forms freed.
#include "ShellFixture.h"

#include "Application.h"
#include "Ask.h"
#include "Progress.h"
#include "Splash.h"
#include "StartUp.h"
#include "VersionInfo.h"
#include "WaitForm.h"
#include "datastore/TNembo9Data.h"

#include "Common/Include/Communication/Serial/PortTable.h"
#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "SystemTree.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

class StartUpTest : public ShellFixture
{
protected:
    // What the start-up had done when each step was reported.
    struct Seen {
        QString step;
        bool splashVisible = false;
        QString splashVersion;
        bool mainWindow = false;
        bool loginDialog = false;
    };

    TStartUpHooks Watch()
    {
        TStartUpHooks hooks;
        hooks.step = [this](const QString &step) {
            Seen seen;
            seen.step = step;
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *splash = qobject_cast<TfrmSplash *>(widget)) {
                    seen.splashVisible = splash->isVisible();
                    seen.splashVersion = splash->lblVersion->text();
                }
            seen.mainWindow = frmMain != nullptr;
            seen.loginDialog = frmLogin != nullptr;
            steps.push_back(seen);
        };
        return hooks;
    }

    QStringList StepNames() const
    {
        QStringList names;
        for (const Seen &seen : steps)
            names << seen.step;
        return names;
    }

    // Closes the main window once its first activation is over.
    void CloseWhenActivated()
    {
        auto poll = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = poll;
        QObject *context = answers.get();
        *poll = [this, self, context] {
            if (frmMain != nullptr && !frmMain->FirstActivation) {
                activatedUser = frmMain->DataModule->CurrentUserId;
                frmMain->close();
            } else if (auto next = self.lock()) {
                QTimer::singleShot(5, context, [next] { (*next)(); });
            }
        };
        QTimer::singleShot(0, context, [poll] { (*poll)(); });
    }

    // A user exists before the program starts, logs in when asked, and the main window closes once it
    // has been activated; the user's id.
    int StartWithUser()
    {
        int user = -1;
        {
            TNembo9Data data;
            EXPECT_TRUE(data.DatabaseReady());
            user = data.CreateNewUser(QStringLiteral("Anna"), QStringLiteral("reef"));
        }
        WhenLoginShown([user](TfrmLogin &dialog) { LogIn(dialog, user, QStringLiteral("reef")); });
        CloseWhenActivated();
        return user;
    }

    std::vector<Seen> steps;
    int activatedUser = -2;
    QString shownTitle;
};

TEST_F(StartUpTest, StepsRunInOrderAndTheLoopEndsWithTheMainWindow)
{
    const int user = StartWithUser();
    ASSERT_GT(user, 0);

    EXPECT_EQ(RunLogbook(Watch()), 0);

    EXPECT_EQ(StepNames(), (QStringList{"error log", "splash", "title", "help file", "frmMain", "frmLogin",
                                        "WaitForm", "frmProgress", "frmAsk", "splash closed", "loop ended"}));
    const VersionInfo version;
    ASSERT_GE(steps.size(), 5u);
    // The splash shows four version parts before the application's title is set and the forms exist.
    EXPECT_TRUE(steps[1].splashVisible);
    EXPECT_EQ(steps[1].splashVersion, version.GetVersionText(true, true, true, true));
    EXPECT_EQ(steps[1].splashVersion.count('.'), 3);
    EXPECT_FALSE(steps[1].mainWindow);
    // The main window is created first, before the login dialog.
    EXPECT_TRUE(steps[4].mainWindow);
    EXPECT_FALSE(steps[4].loginDialog);
    EXPECT_FALSE(steps[9].splashVisible);

    EXPECT_EQ(Application.Title,
              QStringLiteral("Varvik Abyssor ") + version.GetVersionText(false, true, true, true));
    EXPECT_EQ(Application.Title.count('.'), 2);
    EXPECT_EQ(Application.HelpFile, QStringLiteral("QZ.hlp"));
    EXPECT_EQ(activatedUser, user);
    // The device library's log is QZ.log in the data folder.
    Varvik::writeTrace("start-up test\n");
    QFile log(folder.filePath(QStringLiteral("QZ.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("start-up test"));
    // The application object freed its forms.
    EXPECT_EQ(frmMain, nullptr);
    EXPECT_EQ(frmLogin, nullptr);
    EXPECT_EQ(frmProgress, nullptr);
    EXPECT_EQ(WaitForm, nullptr);
    EXPECT_EQ(frmAsk.get(), nullptr);
}

TEST_F(StartUpTest, ResidentFormsOfThePagesFollowTheShellsDialogsAndAreFreed)
{
    StartWithUser();
    TStartUpHooks hooks = Watch();
    QPointer<QWidget> first, second;
    QWidget *firstOwner = nullptr;
    bool askExisted = false;
    hooks.residentForms = {
        {"frmFirst",
         [&](QWidget *main) {
             askExisted = frmAsk.get() != nullptr;
             firstOwner = main;
             return first = new QDialog(main);
         }},
        {"frmSecond", [&](QWidget *) { return second = new QWidget; }},
    };

    EXPECT_EQ(RunLogbook(hooks), 0);

    EXPECT_EQ(StepNames(),
              (QStringList{"error log", "splash", "title", "help file", "frmMain", "frmLogin", "WaitForm",
                           "frmProgress", "frmAsk", "frmFirst", "frmSecond", "splash closed", "loop ended"}));
    EXPECT_TRUE(askExisted);
    EXPECT_NE(firstOwner, nullptr) << "created with the main window";
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
}

TEST_F(StartUpTest, MainWindowTakesTheApplicationTitle)
{
    WhenLoginShown([this](TfrmLogin &dialog) {
        shownTitle = frmMain->windowTitle();
        dialog.btnCancelLogin->click();
    });
    RunLogbook();
    EXPECT_EQ(shownTitle, ApplicationTitle());
}

TEST_F(StartUpTest, CancelledLoginEndsTheProgramBeforeTheWindowIsActivated)
{
    bool activated = false;
    WhenLoginShown([&](TfrmLogin &dialog) {
        activated = !frmMain->FirstActivation;
        dialog.btnCancelLogin->click();
    });
    EXPECT_EQ(RunLogbook(Watch()), 0);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(StepNames().last(), QStringLiteral("loop ended"));
    EXPECT_FALSE(activated);
    // The close handler ran: the design layout was written.
    EXPECT_EQ(Ini().ReadInteger("FormSize", "PanelBottomHeight", -1), 320);
}

TEST_F(StartUpTest, PortNumbersAreWrittenToTheDataFolderWhenAPortFirstGetsOne)
{
    // The per-user folder apart from the data folder, as when a data folder is named for the program.
    QTemporaryDir elsewhere;
    platform::ProgramFolders apart = platform::Folders();
    apart.userDataFolder = elsewhere.path();
    const platform::ScopedFolders scoped(apart);
    WhenLoginShown([](TfrmLogin &dialog) { dialog.btnCancelLogin->click(); });
    RunLogbook();
    // Nothing was numbered: no file yet.
    const QString numbers = folder.filePath(QStringLiteral("ports.ini"));
    EXPECT_FALSE(QFile::exists(numbers));

    using Varvik::Communication::PortTable;
    support::SystemTree machine;
    machine.usbAcm("ttyACM0", "1-2", "166:0");
    PortTable::instance().setSystemRoots(machine.roots());
    const auto ports = PortTable::instance().ports();
    PortTable::instance().setSystemRoots({});
    PortTable::instance().setNumberFile("");
    ASSERT_EQ(ports.size(), 1u);
    QFile file(numbers);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << numbers.toStdString();
    // One "number<TAB>identity" line for the device.
    EXPECT_TRUE(file.readAll().startsWith(QByteArray::number(ports[0].number) + '\t'));
    EXPECT_FALSE(QFile::exists(QDir(elsewhere.path()).filePath(QStringLiteral("ports.ini"))));
}

QString DataAccessProblem()
{
    return QStringLiteral(
        "Data Access Problem - Please check your MDAC -drivers. More information from Varvik helpdesk");
}

TEST_F(StartUpTest, AReadOnlyLogbookIsNamedOnceAndTheStartWritesNothingToIt)
{
    const int user = StartWithUser();
    ASSERT_GT(user, 0);
    const QString logbook = folder.filePath(QStringLiteral("nembo9.mdb"));
    ASSERT_TRUE(QFile::exists(logbook));
    QFile file(logbook);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // For root no file is read-only: the start runs in a child process as "nobody" then.
    ::chmod(QFile::encodeName(folder.path()).constData(), 0777);
    ::chmod(QFile::encodeName(logbook).constData(), 0444);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        const int status = RunLogbook();
        const QStringList messages = dialogs.Messages();
        for (const QString &text : messages)
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
        const bool told = messages.size() == 1 &&
                          messages[0].startsWith(QStringLiteral("The logbook %1 is read-only").arg(logbook));
        ::_exit(status != 0 ? 1 : !told ? 2 : activatedUser != user ? 3 : 0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the start failed, 2: not said once, 3: the user did not log in";
    ::chmod(QFile::encodeName(logbook).constData(), 0644);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the start wrote nothing to the logbook";
}

TEST_F(StartUpTest, ADamagedLogbookIsNamedInTheOneMessageOfTheFailedStart)
{
    // A logbook that a crash or a full disk cut short; the file-open dialog it offers is cancelled.
    const QString logbook = folder.filePath(QStringLiteral("cut.mdb"));
    ASSERT_TRUE(TNembo9Data::CreateLogbook(logbook, QStringLiteral("tesmo")));
    QFile file(logbook);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    Ini().WriteString("Settings", "Database", logbook);

    EXPECT_EQ(RunLogbook(Watch()), StartFailedStatus);

    const QStringList messages = dialogs.Messages();
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("The logbook %1 is damaged").arg(logbook)))
        << messages[0].toStdString();
    EXPECT_EQ(frmMain, nullptr);
}

TEST_F(StartUpTest, WithoutADatabaseTheProgramShowsItsMessageAndEndsWithAFailureStatus)
{
    // A database named in the settings that is not there, and none at the common place.
    Ini().WriteString("Settings", "Database", folder.filePath(QStringLiteral("missing/nembo9.mdb")));
    bool loginShown = false;
    WhenLoginShown([&](TfrmLogin &dialog) {
        loginShown = true;
        dialog.btnCancelLogin->click();
    });

    EXPECT_EQ(RunLogbook(Watch()), StartFailedStatus);

    // The window's message once, after the data module's own; no message loop, no form after the main
    // window, and nothing left on the screen.
    const QStringList messages = dialogs.Messages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), DataAccessProblem()) << messages.join('\n').toStdString();
    EXPECT_EQ(messages.count(DataAccessProblem()), 1);
    EXPECT_EQ(StepNames(), (QStringList{"error log", "splash", "title", "help file"}));
    EXPECT_FALSE(loginShown);
    EXPECT_EQ(frmMain, nullptr);
    EXPECT_EQ(frmLogin, nullptr);
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_TRUE(qobject_cast<TfrmMain *>(widget) == nullptr &&
                    qobject_cast<TfrmSplash *>(widget) == nullptr)
            << widget->metaObject()->className();
}

TEST_F(StartUpTest, AnExceptionWhileTheFormsAreCreatedIsShownOnceAndEndsWithAFailureStatus)
{
    TStartUpHooks hooks = Watch();
    const auto watch = hooks.step;
    hooks.step = [watch](const QString &step) {
        watch(step);
        if (step == QStringLiteral("WaitForm"))
            throw std::runtime_error("no wait form today");
    };
    bool loginShown = false;
    WhenLoginShown([&](TfrmLogin &dialog) {
        loginShown = true;
        dialog.btnCancelLogin->click();
    });

    EXPECT_EQ(RunLogbook(hooks), StartFailedStatus);

    EXPECT_EQ(dialogs.Messages(), QStringList{QStringLiteral("no wait form today")});
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(StepNames().last(), QStringLiteral("WaitForm"));
    EXPECT_FALSE(loginShown);
    // The forms created so far were freed.
    EXPECT_EQ(frmMain, nullptr);
    EXPECT_EQ(frmLogin, nullptr);
    EXPECT_EQ(WaitForm, nullptr);
}

TEST_F(StartUpTest, MainWindowWithoutADatabaseTellsTheUserAndThrows)
{
    Ini().WriteString("Settings", "Database", folder.filePath(QStringLiteral("missing/nembo9.mdb")));
    EXPECT_THROW(TfrmMain(), TStartAborted);
    ASSERT_FALSE(dialogs.Messages().isEmpty());
    EXPECT_EQ(dialogs.Messages().last(), DataAccessProblem());
}

} // namespace
