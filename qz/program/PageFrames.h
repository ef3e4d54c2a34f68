// The logbook program's pages on the main window's tab sheets: the dive list, log details, simulation,
// boat, gear, site and location pages and the community account and travel report pages. They stand on
// the shell, so the program creates them here, once, when the main window is built, and fills the
// window's frame operations (TMainFrames) with theirs.
#pragma once

class TfrmMain;

// Creates the pages on the window's tab sheets, wires their callbacks to the window and fills
// window.Frames. Installed as TfrmMain::FrameInstaller by the program's entry point.
void InstallPageFrames(TfrmMain &window);
