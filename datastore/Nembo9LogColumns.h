// What every column of a dive log's ITEMS row means: the one table that the save buffers from a
// Nembo9Log and the loads read back into one, so the two directions cannot drift apart.
#pragma once

#include "datastore/Nembo9Log.h"
#include "datastore/TADOData.h"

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

// Calls body once per row of the slot's open data set, from the first row on; nothing for a slot that is
// not open (a query that failed, which the layer has reported).
template <typename Body> void ForEachRow(TADOData &db, int slot, Body body)
{
    if (slot < 0 || db.GetDataSetRecordCount(slot) <= 0)
        return;
    TADODataSet *ds = db.GetDataSet(slot);
    for (ds->First(); !ds->Eof(); ds->Next())
        body();
}
