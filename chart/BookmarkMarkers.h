// The eight marker pictures of bookmarks on the profile charts, drawn in code: a coloured tile with a
// white or light symbol and a transparent border, 16 by 16 pixels. Which marker a stored bookmark type
// gets: 125 1, 127 2, 126 3, 120 and 129 4, 121 and 123 5, 135 (gas change) 6, 124 7, 150 8; any other
// type none (0).
#pragma once

#include <QPixmap>

namespace bookmarks
{

int MarkerOfType(int bookmarkType);
// Marker 1..8; a null picture for any other number. Monochrome gives the picture in shades of grey.
QPixmap MarkerPicture(int marker, bool monochrome = false);

} // namespace bookmarks
