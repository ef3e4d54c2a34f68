// What every column of a dive log's ITEMS row means: the one table that the save buffers from a
// Nembo9Log and the loads read back into one, so the two directions cannot drift apart.
#pragma once

#include "datastore/Nembo9Log.h"

class TADOData;

// Adds to the insert buffer's current record every column that a log's fields give directly: the ones
// the save and the loads share, T_CUSTOM5 (the serial number's decimal digits), I_CUSTOM16 (headerValue),
// I_CUSTOM17 (modelCarryOver) and B_CUSTOM2 (ignored). The caller adds the row's fixed columns, the dive
// number, PARENT, USERID and T_CUSTOM1.
void AddLogColumns(TADOData &db, const Nembo9Log &log);

// Reads the header fields of the current row of slot (title, times, depths, texts, modes, cylinder,
// mixes, tissues, custom texts, the serial and model texts as text and number, noProfile). Cylinder
// pressures over 1000000 are values of the old scale and read as 0. parentId, ignored, headerValue,
// itemType and modelCarryOver are left as they were.
void ReadLogColumns(TADOData &db, int slot, Nembo9Log &log);

// A stored text read as a number with the regional separator, whole part towards zero; 0 for no number.
int WholeNumberOfText(const QString &text);
