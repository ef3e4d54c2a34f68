// Whether a COM port can be had right now: the test that the download wizard's port loop and the
// dive-computer panel make before they try a port.
#pragma once

// True for a negative number. Otherwise true when the device of COM`portNumber` in the serial layer's
// port table can be opened for reading and writing for this process alone; it is closed again at once.
// False for a number the table does not hold and for a device that cannot be opened (in use, gone).
bool PortExists(int portNumber);
