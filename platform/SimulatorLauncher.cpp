// Starting the simulator (see the header).
#include "platform/SimulatorLauncher.h"

#include "platform/LocaleStore.h"
#include "platform/ProgramFolders.h"

#include <QProcess>

namespace platform
{

bool StartSimulator(int userId)
{
    // The simulator finds the logbook's data folder as the logbook does; a data folder the logbook was
    // pointed at through the environment reaches it the same way, since the child inherits it.
    return QProcess::startDetached(SimulatorProgramPath(), {QString::number(userId)},
                                   Folders().programFolder);
}

} // namespace platform
