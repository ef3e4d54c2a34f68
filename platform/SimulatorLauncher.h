// How the logbook starts the simulator: the program beside it (SimulatorProgramPath), with the logbook
// user's item id in decimal as its only argument, started on its own so that it outlives no state of
// the logbook's. The simulator picks that user's unit choices out of the logbook's INI file.
#pragma once

#include <QString>

namespace platform
{

// False when the program could not be started.
bool StartSimulator(int userId);

} // namespace platform
