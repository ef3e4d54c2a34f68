// The logbook user's unit choices, read from the logbook's own INI file: the simulator has no unit
// settings of its own and never writes the logbook's file.
#include "simulator/TSimulation.h"

#include "datastore/helpers/UnitKeys.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

namespace sondrel
{
namespace
{

int g_applicationTag = 1;

// The low byte, as the unit bytes have always held them.
std::uint8_t LowByte(int value)
{
    return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

} // namespace

int ApplicationTag()
{
    return g_applicationTag;
}

void SetApplicationTag(int userId)
{
    g_applicationTag = userId;
}

void TSimulation::ReadUnits()
{
    // A missing file, section or key gives the defaults: metres and bar.
    const TIniFile ini(platform::IniFilePath());
    const auto codes = ReadUnitCodes(ini, ApplicationTag());
    m_unitbytes.Distance = LowByte(codes[UnitDistance]);
    m_unitbytes.Speed = LowByte(codes[UnitSpeed]);
    m_unitbytes.Altitude = LowByte(codes[UnitAltitude]);
    m_unitbytes.Weight = LowByte(codes[UnitWeight]);
    m_unitbytes.Pressure = LowByte(codes[UnitPressure]);
    m_unitbytes.CylSize = LowByte(codes[UnitCylSize]);
    m_unitbytes.Temperature = LowByte(codes[UnitTemperature]);
}

} // namespace sondrel
