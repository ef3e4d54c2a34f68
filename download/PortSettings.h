// The [Ports] section of the program's INI file: the device path of a COM number, for a diver's USB
// serial adapter or Bluetooth serial link whose path the program cannot know in advance.
//
//   [Ports]
//   COM5=/dev/serial/by-id/usb-FTDI_USB_Serial_A1B2C3-if00-port0
//
// Every port search (the wizard's and the settings page's lists, the panel's Connect) reads the section
// afresh, so an edit, or an adapter plugged in after the start, is found at the next search.
#pragma once

#include "Common/Communication/Serial/WIN32CommPort/PortInfo.h"

#include <vector>

class TIniFile;

namespace PortSettings
{
constexpr const char *Section = "Ports";

// Puts every COMn=path entry into the serial layer's port table. A path that does not exist is skipped
// with a line in the program log; a key that is no COM number (COM1 to COM256) is skipped likewise. A
// number whose port already has that device keeps its assignment as it stands. Returns the number of
// entries applied.
int Apply(const TIniFile &ini);
// The same with the program's INI file.
int Apply();
// The present ports after the section of this INI file was applied, in the serial layer's order.
std::vector<Varvik::Communication::PortInfo> PresentPorts(const TIniFile &ini);
} // namespace PortSettings
