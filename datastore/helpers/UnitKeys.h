// The per-user unit keys of section "Units" of the logbook's INI file: "Distance_", "Speed_", "Altitude_",
// "Pressure_", "CylSize_", "Temperature_" and "Weight_" followed by the user's item id, each a decimal
// integer. The logbook writes them; the logbook and the simulator read them through this one table.
#pragma once

#include "platform/IniFile.h"

#include <array>

enum UnitKey {
    UnitDistance,
    UnitSpeed,
    UnitAltitude,
    UnitPressure,
    UnitCylSize,
    UnitTemperature,
    UnitWeight
};
constexpr int UnitKeyCount = 7;

// The section of the unit keys.
QString UnitsSection();
// The key of one unit for one user ("Pressure_7").
QString UnitKeyName(UnitKey key, int userId);
// The code that a missing or unreadable key stands for (km, km/h, m, bar, cylinder size 0, Celsius, kg).
int UnitKeyDefault(UnitKey key);
// The integers as stored, indexed by UnitKey; a missing key or a value that is no integer gives its default.
std::array<int, UnitKeyCount> ReadUnitCodes(const TIniFile &ini, int userId);
