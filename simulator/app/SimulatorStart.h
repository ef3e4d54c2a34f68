// The simulator's start-up: the application's tag from the command line (the logbook user whose unit
// choices the plan reads), the title, the language in the program's locale value, the main window and the
// program-wide dialogs in their fixed order, the message loop, and the display of an exception that
// reaches it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace sondrel
{

struct TSimulatorStartHooks {
    // Called after each step with its name: "tag", "title", "language", then each form's instance name
    // as it is created ("frmSimulator", "frmOptions", "frmInfo", "frmSetCylinder", "frmEditCylinder",
    // "frmDescent", "frmSelectDive"), "loop ended".
    std::function<void(const QString &step)> step;
    // Runs the message loop; by default the application's. Tests end it themselves.
    std::function<void()> loop;
};

constexpr int SimulatorStartFailed = 1;

// The class library's strict text-to-integer conversion of the command line after the program name:
// the whole text must be a decimal integer. Throws the conversion error "'<text>' is not a valid integer
// value" otherwise.
int StrToInt(const QString &text);

// Runs the program on the application object main created, with the arguments after the program name;
// 0 when the main window closed, SimulatorStartFailed when an exception ended the program (it was shown).
int RunSimulator(const QStringList &arguments, const TSimulatorStartHooks &hooks = {});

} // namespace sondrel
