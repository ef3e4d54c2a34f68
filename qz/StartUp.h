// The logbook program's start-up: the splash with the four-part version, the device library's error log,
// the application's title and help file, the main window and the resident dialogs in their fixed order,
// the message loop until the main window closes, and the display of an exception that reaches it.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

struct TStartUpHooks {
    // Called after each step with its name: "splash", "error log", "title", "help file", then the instance
    // name of each form as it is created ("frmMain", "frmLogin", "WaitForm", "frmProgress", "frmAsk"),
    // "splash closed" and "loop ended".
    std::function<void(const QString &step)> step;
    // The resident forms of the folders above the shell, created after "frmAsk" in this order, owned and
    // freed like the shell's own and reported to step by their names. create gets the main window.
    struct ResidentForm {
        const char *name;
        std::function<QWidget *(QWidget *mainWindow)> create;
    };
    std::vector<ResidentForm> residentForms;
};

// The exit status of a program that could not start or was ended by an exception.
constexpr int StartFailedStatus = 1;

// Runs the program on the application object that main created; returns its exit status: 0 when the
// main window closed, StartFailedStatus when the logbook could not be opened or an exception ended the
// program. Either way the forms it created are freed before it returns.
int RunLogbook(const TStartUpHooks &hooks = {});

// The application's title: "Varvik Abyssor " and the three-part version.
QString ApplicationTitle();
