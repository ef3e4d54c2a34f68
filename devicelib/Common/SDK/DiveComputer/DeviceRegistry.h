// The model registry behind DiveComputer: which device class serves which model name, the order in which
// the families are probed on a port, and which ports are probed. Internal to the device library.
#pragma once

#include "Common/SDK/DiveComputer/DiveComputerAbs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Varvik
{
namespace Registry
{

// Builds the device that answers on the port, or null with the status of the failed probe (or 3 for a
// model that the table does not hold or that is refused).
std::unique_ptr<DiveComputerAbs> createDevice(int port, std::uint8_t &status, const char *modelName,
                                              bool portNamed);

// Null becomes the empty text, the service-mode code (when one is set) the refused model's name.
std::string resolveModelName(const char *modelName);

// A port present in the list whose name does not mark it as a Bluetooth port.
bool isUsablePort(int port);
// The free ports that are not Bluetooth ports, in ascending number.
std::vector<int> listCandidatePorts();

void setServiceModeCode(const std::string &code);
std::string serviceModeCode();

} // namespace Registry
} // namespace Varvik
