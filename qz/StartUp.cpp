// The logbook program's start-up (see the header).
#include "StartUp.h"

#include "Application.h"
#include "Ask.h"
#include "GuardedCall.h"
#include "Login.h"
#include "Main.h"
#include "Progress.h"
#include "Splash.h"
#include "VersionInfo.h"
#include "WaitForm.h"

#include "Common/Include/Communication/Serial/PortTable.h"
#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>

#include <memory>
#include <vector>

namespace
{

void Report(const TStartUpHooks &hooks, const char *step)
{
    if (hooks.step)
        hooks.step(QString::fromLatin1(step));
}

// The application object's standard exception display: a box with the message.
void ShowException(const QString &message)
{
    platform::Dialogs().ShowMessage(message, platform::MessageIcon::Error, Application.Title);
}

} // namespace

QString ApplicationTitle()
{
    return QStringLiteral("Varvik Abyssor ") + VersionInfo().GetVersionText(false, true, true, true);
}

int RunLogbook(const TStartUpHooks &hooks)
{
    // The forms the application object owns, freed after the loop, the last created first.
    std::vector<std::unique_ptr<QWidget>> forms;
    QPointer<TfrmSplash> frmSplash;
    int status = 0;
    try {
        // 1.
        frmSplash = new TfrmSplash;
        // 2. The log lands in the data folder, beside the INI file and the database.
        Varvik::setErrorLogFile(platform::ProgramDataFile(QStringLiteral(".log")).toLocal8Bit().constData());
        Report(hooks, "error log");
        // The serial layer remembers which device had which COM number across starts, in the data folder
        // beside the INI file and the log; it writes the file when it first gives a device a number.
        const QString dataFolder = platform::Folders().dataFolder;
        QDir().mkpath(dataFolder);
        Varvik::Communication::PortTable::instance().setNumberFile(
            QDir(dataFolder).filePath(QStringLiteral("ports.ini")).toLocal8Bit().toStdString());
        // 3.
        {
            const VersionInfo version;
            frmSplash->lblVersion->setText(version.GetVersionText(true, true, true, true));
        }
        // 4.
        frmSplash->show();
        frmSplash->repaint();
        QCoreApplication::processEvents();
        Report(hooks, "splash");
        // 5. The main window's close ends the program, not the last window closed.
        QApplication::setQuitOnLastWindowClosed(false);
        // 6, 7.
        Application.Title = ApplicationTitle();
        Report(hooks, "title");
        // 8.
        Application.HelpFile = QStringLiteral("QZ.hlp");
        Report(hooks, "help file");
        // 9. The main window first, so that it is the application's main form.
        // The application object owns each form; its global instance pointer names it.
        const auto createForm = [&](auto &instance, auto *form, const char *name) {
            forms.emplace_back(form);
            instance = form;
            Report(hooks, name);
        };
        createForm(frmMain, new TfrmMain, "frmMain");
        createForm(frmLogin, new TfrmLogin, "frmLogin");
        createForm(WaitForm, new TWaitForm, "WaitForm");
        createForm(frmProgress, new TfrmProgress, "frmProgress");
        createForm(frmAsk, new TfrmAsk, "frmAsk");
        for (const TStartUpHooks::ResidentForm &resident : hooks.residentForms) {
            forms.emplace_back(resident.create(frmMain));
            Report(hooks, resident.name);
        }
        // 10. A splash the user closed by clicking it has freed itself already.
        if (frmSplash != nullptr) {
            frmSplash->hide();
            delete frmSplash.data();
        }
        Report(hooks, "splash closed");
        // 11.
        frmMain->show();
        QApplication::exec();
        Report(hooks, "loop ended");
    } catch (const TStartAborted &) {
        // The main window has told the user why; the program ends without its message loop.
        status = StartFailedStatus;
    } catch (...) {
        // No exception ends the program unexplained: its message is shown once, then the program ends,
        // and its exit status says that it failed.
        ShowException(CurrentExceptionMessage());
        status = StartFailedStatus;
    }
    delete frmSplash.data();
    // The application object frees its forms: the resident dialogs, then the main window, whose
    // destructor deletes the data module.
    while (!forms.empty())
        forms.pop_back();
    frmProgress = nullptr;
    WaitForm = nullptr;
    return status;
}
