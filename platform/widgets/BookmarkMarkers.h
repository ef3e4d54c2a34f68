// The one table of bookmark type to picture, and the eight marker pictures, drawn in code: a coloured tile
// with a white or light symbol and a transparent border, 16 by 16 pixels. The profile chart, the printed
// dive report and the log details page all take a bookmark's picture from here.
#pragma once

#include <QPixmap>

namespace bookmarks
{

// The profile chart's bookmark series keeps its pictures in nine slots, one per group of types:
// 150 1, 124 2, 135 (gas change) 3, 120 4, 121 and 123 5, 129 6, 126 7, 127 8, 125 9; any other type
// none (0).
int SlotOfType(int bookmarkType);
// The marker picture of each slot: 8, 7, 6, 4, 5, 4, 3, 2, 1; 0 for any other slot.
int MarkerOfSlot(int slot);
// Marker of a stored type through its slot: 125 1, 127 2, 126 3, 120 and 129 4, 121 and 123 5, 135 6,
// 124 7, 150 8; any other type none (0).
int MarkerOfType(int bookmarkType);
// Marker 1..8; a null picture for any other number. Monochrome gives the picture in shades of grey.
QPixmap MarkerPicture(int marker, bool monochrome = false);
// The picture of a stored type (null for a type without one).
QPixmap PictureOfType(int bookmarkType, bool monochrome = false);

} // namespace bookmarks
