// The item-kind icons of the logbook, indexed by the ITEMS column ICONID: 0 user, 1 "All dives" (and the
// new-folder command), 2 folder, 3 dive log, 4 simulation, 5 gear and gear link, 6 video or sound,
// 7 picture, 8 site, 9 location, 10 boat, 12 delete, 13 shortcut, 14 travel report, 15 published travel
// report, 16 published dive log (and a community's log), 17 dive computer, 18 dive kit, 20 compare; the other
// indexes are blank. Drawn in code, 16 by 16 pixels.
#pragma once

#include "ImageList.h"

TImageList MakeItemTypeImages();
