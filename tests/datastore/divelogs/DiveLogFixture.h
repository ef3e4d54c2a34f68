// A fixture dive built in code: a nitrox dive of 20 minutes with samples every 20 s, three cylinders, two
// gas changes, an alarm and an annotation, and texts that need more than ASCII.
#pragma once

#include "datastore/Nembo9Log.h"

#include <vector>

struct FixtureDive {
    Nembo9Log log;
    std::vector<Nembo9Sample> samples;
    std::vector<Nembo9Bookmark> bookmarks;
    std::vector<QZCylinderInfo> cylinders;
};

// sampleCount samples at interval seconds from one interval on.
FixtureDive MakeFixtureDive(int sampleCount = 60, int interval = 20);

// The dive's samples and bookmarks merged in ascending sample time as a load with bookmarks gives them.
std::vector<Nembo9Sample> MergedRows(const FixtureDive &dive);
