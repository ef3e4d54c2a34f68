// Memory access of the instrument's own log and persistence modules, which run on the PC over the
// instrument's memory: process-wide read and write hooks (by default the memory-image file), the
// assertion hook through which their checks report, and the kind of the last failure.
#pragma once

#include <cstdint>

namespace Varvik
{
namespace NemboSeries
{

using PersReadHook = bool (*)(std::uint16_t address, std::uint8_t *destination, std::uint8_t count);
using PersWriteHook = bool (*)(std::uint16_t address, const std::uint8_t *source, std::uint8_t count);
// Gets the check's text, source file and line; its result is the check's value (0: take the failure path).
using PersAssertHook = int (*)(const char *expression, const char *file, int line);

// A null hook puts back the default: the memory-image file for reads and writes, VERIFY for checks.
void persSetReadHook(PersReadHook hook);
void persSetWriteHook(PersWriteHook hook);
void persSetAssertHook(PersAssertHook hook);

bool persMemRead(std::uint16_t address, std::uint8_t *destination, std::uint8_t count);
bool persMemWrite(std::uint16_t address, const std::uint8_t *source, std::uint8_t count);
bool persAssertFailed(const char *expression, const char *file, int line);

// Why the last ring, log or object operation failed. A caller tells a communication failure (memory
// could not be read, or what was read fails its sum) from a log that is merely not laid out as expected.
enum class PersError { None, CommFailure, BadLayout };
PersError persLastError();
void persSetLastError(PersError error);

} // namespace NemboSeries
} // namespace Varvik

// The modules' check: yields the expression's truth; a false one goes to the assertion hook.
#define PERS_CHECK(expression)                                                                               \
    (static_cast<bool>(expression)                                                                           \
         ? true                                                                                              \
         : ::Varvik::NemboSeries::persAssertFailed(#expression, __FILE__, __LINE__))
