// The record of one dive of an instrument, as the download wizard keeps it for each dive of the log it
// read and as the dive-computer panel keeps it behind each dive node of its device tree.
#pragma once

#include "platform/TDateTime.h"

#include <QString>

#include <cstdint>

struct nodedata {
    std::int32_t Type = 33;   // always a dive log
    std::int32_t Index = 0;   // the caller's row number (the wizard: the dive's index in the log)
    std::int32_t Parent = 0;  // the caller's parent number (the wizard: the same as Index)
    std::int32_t ItemId = 0;  // ITEMID of the stored dive log, when it is stored
    std::int32_t DiveId = 0;  // the instrument's own dive id (I_CUSTOM23)
    std::int32_t Series = 0;  // dive series number (I_CUSTOM5)
    std::int32_t Serial = 0;  // the instrument's serial number (T_CUSTOM5 read as a number)
    TDateTime StartTime;      // the dive's start (STARTTIME)
    QString Name;             // the dive's title
    std::uint8_t Ignored = 0; // the dive's ignored flag (B_CUSTOM2), read as a boolean
};
