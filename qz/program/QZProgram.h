// The logbook program QZ after its application object: the folders of this run, the start language,
// the screen dialogs, the pages and commands of the main window, the resident forms, and the start-up
// with its message loop. QZ's entry point calls it; so do the tests that drive the program as a diver
// does, on the application object of their own process.
#pragma once

// Runs QZ on the application object the caller created; returns the program's exit status (RunLogbook).
int RunQZProgram();
