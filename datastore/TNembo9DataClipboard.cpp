// "Copy to Clipboard" of a dive log: its summary and rows as tab-separated text on the clipboard.
#include "datastore/TNembo9Data.h"

#include "datastore/DiveLogClipboardText.h"
#include "platform/Clipboard.h"

int TNembo9Data::CopyLogToClipBoard(int logId)
{
    try {
        Nembo9Log log;
        std::vector<Nembo9Sample> rows;
        // A log that cannot be read gives the summary of an empty record, as the menu has always shown it.
        LoadLog(logId, log, true, rows);
        platform::SystemClipboard().SetText(DiveLogClipboardText(log, rows, *this));
        return 0;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::CopyLogToClipBoard :"), e);
        return -1;
    }
}
