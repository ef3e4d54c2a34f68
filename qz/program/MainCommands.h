// The logbook program's dialogs behind the main window's menu commands: the import and export wizards,
// Send to DAN, the print choice and the report forms, the pick-list editor, the free-dive history and the
// download wizard. They stand on the shell, so the program fills the window's command operations
// (TMainCommands) here.
#pragma once

class TfrmMain;

// Installed as TfrmMain::CommandInstaller by the program's entry point.
void InstallMainCommands(TfrmMain &window);
