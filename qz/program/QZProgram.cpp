// The logbook program QZ after its application object (see the header).
#include "QZProgram.h"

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

int RunQZProgram()
{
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
    const int status = RunLogbook(start);
    // The installers name this run's functions; a later run in the same process installs them again.
    TfrmMain::FrameInstaller = nullptr;
    TfrmMain::CommandInstaller = nullptr;
    return status;
}
