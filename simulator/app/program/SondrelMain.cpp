// The entry point of the simulator Sondrel: the logbook starts it with the logbook user's item id as its
// one argument. The program's folders are found as the logbook finds them, so both read the same QZ.ini.
#include "WidgetDialogs.h"
#include "platform/ProgramFolders.h"
#include "simulator/app/SimulatorStart.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::SetFolders(platform::ProgramFolders::ForThisRun());
    TWidgetDialogs dialogs;
    platform::ScopedDialogs onScreen(dialogs);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return sondrel::RunSimulator(arguments);
}
