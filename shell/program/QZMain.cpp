// The entry point of the logbook program QZ. It reads no command-line argument: the application object
// is created, the screen dialogs are put in place of the headless default, and the start-up runs.
#include "CustomizeColumns.h"
#include "GridReport.h"
#include "Search.h"
#include "StartUp.h"
#include "WidgetDialogs.h"

#include "platform/ProgramFolders.h"

#include <QApplication>
#include <QDir>

#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A data folder named in the environment takes the place of the detected one, so that a program
    // run from its build folder works on the per-user data folder like an installed one.
    platform::ProgramFolders folders = platform::ProgramFolders::Detect();
    if (const char *dataFolder = std::getenv("QZ_DATA_FOLDER");
        dataFolder != nullptr && *dataFolder != '\0') {
        folders.dataFolder = QDir::cleanPath(QString::fromLocal8Bit(dataFolder));
        QDir().mkpath(folders.dataFolder);
    }
    platform::SetFolders(folders);

    TWidgetDialogs dialogs;
    platform::ScopedDialogs onScreen(dialogs);
    // The pages' resident forms, in their places after the shell's dialogs.
    TStartUpHooks start;
    start.residentForms = {
        {"frmCustomizeColumns",
         [](QWidget *main) { return frmCustomizeColumns = new TfrmCustomizeColumns(main); }},
        {"frmGridReport", [](QWidget *) { return frmGridReport = new TfrmGridReport; }},
        // The search dialog is the last resident form.
        {"frmSearch", [](QWidget *main) { return frmSearch = new TfrmSearch(main); }},
    };
    return RunLogbook(start);
}
