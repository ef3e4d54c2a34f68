// The tab-separated summary of one dive log and its rows that "Copy to Clipboard" puts on the clipboard,
// so that pasting it into a spreadsheet gives label and value columns and a table of samples. Labels are
// texts of the current language; depths, temperatures and pressures are shown in the user's units.
#pragma once

#include "datastore/Nembo9Log.h"

#include <QString>
#include <vector>

class MQZDataConverter;

// Every line ends with a carriage return and a line feed, the last one too. rows are the log's samples
// with its bookmarks merged in, in ascending sample time.
QString DiveLogClipboardText(const Nembo9Log &log, const std::vector<Nembo9Sample> &rows,
                             const MQZDataConverter &units);
