// The entry point of the logbook program QZ. It reads no command-line argument: the application object
// is created, the screen dialogs are put in place of the headless default, and the start-up runs.
#include "CustomizeColumns.h"
#include "DiveHistory.h"
#include "EditCylinder.h"
#include "GridReport.h"
#include "LinkToPlan.h"
#include "Main.h"
#include "MainCommands.h"
#include "PageFrames.h"
#include "Search.h"
#include "StartUp.h"
#include "WidgetDialogs.h"

#include "datastore/helpers/LanguageResources.h"
#include "platform/ProgramFolders.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A data folder named in the environment takes the place of the detected one, so that a program
    // run from its build folder works on the per-user data folder like an installed one.
    const platform::ProgramFolders folders = platform::ProgramFolders::ForThisRun();
    platform::SetFolders(folders);
    // The language stored at the last change, before the first form takes its texts.
    LoadStartLanguage();

    TWidgetDialogs dialogs;
    platform::ScopedDialogs onScreen(dialogs);
    // The pages on the main window's tab sheets, and the pages' resident forms in their places after the
    // shell's dialogs.
    TfrmMain::FrameInstaller = InstallPageFrames;
    TfrmMain::CommandInstaller = InstallMainCommands;
    TStartUpHooks start;
    start.residentForms = {
        {"frmCustomizeColumns",
         [](QWidget *main) { return frmCustomizeColumns = new TfrmCustomizeColumns(main); }},
        {"frmEditCylinder", [](QWidget *main) { return frmEditCylinder = new TfrmEditCylinder(main); }},
        {"frmGridReport", [](QWidget *) { return frmGridReport = new TfrmGridReport; }},
        {"frmDiveHistory", [](QWidget *main) { return frmDiveHistory = new TfrmDiveHistory(main); }},
        {"frmLinkToPlan", [](QWidget *) { return frmLinkToPlan = new TfrmLinkToPlan; }},
        // The search dialog is the last resident form.
        {"frmSearch", [](QWidget *main) { return frmSearch = new TfrmSearch(main); }},
    };
    return RunLogbook(start);
}
