// Process-wide hooks of the log and persistence modules. Only one walk runs at a time, so the hooks and
// the last failure are plain process-wide state.
#include "persMemory.h"

#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "persFile.h"

namespace Varvik
{
namespace NemboSeries
{

namespace
{

// Every memory access and failed check of the modules goes through one of three replaceable
// function pointers, which start out on the defaults here. The file defaults seek first because
// the file's read and write work at the position the seek stored; a range outside the file size
// fails there.
bool fileRead(std::uint16_t address, std::uint8_t *destination, std::uint8_t count)
{
    return persFileSeek(address, count) && persFileRead(destination, count);
}

bool fileWrite(std::uint16_t address, const std::uint8_t *source, std::uint8_t count)
{
    return persFileSeek(address, count) && persFileWrite(source, count);
}

int verifyHook(const char *expression, const char *file, int line)
{
    return ::Varvik::verifyFailed(expression, file, line) ? 1 : 0;
}

PersReadHook g_readHook = fileRead;
PersWriteHook g_writeHook = fileWrite;
PersAssertHook g_assertHook = verifyHook;
PersError g_lastError = PersError::None;

} // namespace

// Falling back to the default keeps the pointer non-null, so persMemRead can call it without a
// test.
void persSetReadHook(PersReadHook hook)
{
    g_readHook = hook != nullptr ? hook : fileRead;
}

void persSetWriteHook(PersWriteHook hook)
{
    g_writeHook = hook != nullptr ? hook : fileWrite;
}

void persSetAssertHook(PersAssertHook hook)
{
    g_assertHook = hook != nullptr ? hook : verifyHook;
}

bool persMemRead(std::uint16_t address, std::uint8_t *destination, std::uint8_t count)
{
    return g_readHook(address, destination, count);
}

bool persMemWrite(std::uint16_t address, const std::uint8_t *source, std::uint8_t count)
{
    return g_writeHook(address, source, count);
}

// The hook's result becomes the value of PERS_CHECK: a nonzero result lets the caller carry on as
// if the check had held.
bool persAssertFailed(const char *expression, const char *file, int line)
{
    return g_assertHook(expression, file, line) != 0;
}

PersError persLastError()
{
    return g_lastError;
}

void persSetLastError(PersError error)
{
    g_lastError = error;
}

} // namespace NemboSeries
} // namespace Varvik
