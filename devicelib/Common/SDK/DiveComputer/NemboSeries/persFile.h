// The memory-image file "Nembo9Eeprom.dat" in the per-user data folder, the default target of the log
// modules' memory hooks. It holds only bytes that were written to it: it is never pre-filled, and a read
// of bytes it does not hold fails.
#pragma once

#include <cstdint>
#include <string>

namespace Varvik
{
namespace NemboSeries
{

constexpr std::uint16_t PERS_FILE_SIZE = 0x8000;

// $XDG_DATA_HOME/Varvik/Abyssor/Nembo9Eeprom.dat, or ~/.local/share/... when the variable is unset.
std::string persFilePath();

// Positions the file for n bytes at offset; fails when they do not fit the file size.
bool persFileSeek(std::uint16_t offset, std::uint16_t n);
// Reads n bytes at the position; fails when the file does not exist or does not hold them all.
bool persFileRead(std::uint8_t *destination, std::uint16_t n);
// Writes n bytes at the position, creating the file (and its folder) when needed.
bool persFileWrite(const std::uint8_t *source, std::uint16_t n);
// Closes and removes the file.
void persFileDelete();

} // namespace NemboSeries
} // namespace Varvik
