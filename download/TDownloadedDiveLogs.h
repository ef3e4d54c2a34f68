// One dive of the download wizard, converted from the instrument's profile into the records the data
// store takes, with the marks that decide how it is stored and counted.
#pragma once

#include "datastore/Nembo9Log.h"

#include <vector>

struct TDownloadedDiveLogs {
    Nembo9Log Log;
    std::vector<Nembo9Sample> Samples;
    std::vector<Nembo9Bookmark> Bookmarks;
    // 0 new, 1 already in the logbook, 2 the duplicate test could not tell (converted, never stored).
    int StoredMark = 0;
    bool Ignored = false;
};
