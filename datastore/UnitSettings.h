// The per-user unit choices in the section "Units" of the logbook's INI file: one key per unit, named
// "Distance_", "Speed_", "Altitude_", "Pressure_", "CylSize_", "Temperature_" and "Weight_" followed by
// the user's item id, each a decimal integer. QZ and Sondrel both read them here.
#pragma once

#include "datastore/MQZDataConverter.h"
#include "platform/IniFile.h"

// Reads the seven codes of the user into the converter; a missing or unreadable key gives its default
// (km, km/h, m, bar, cylinder size 0, degrees Celsius, kg).
void ReadUnitSettings(const TIniFile &ini, int userId, MQZDataConverter &units);
// Writes the seven codes in the order of the keys above; stops at the first key that cannot be written
// and answers its name (empty when all were written).
QString WriteUnitSettings(TIniFile &ini, int userId, const MQZDataConverter &units);
