// Colours as the class library stored them in its forms: 0x00BBGGRR, red in the low byte and blue in the
// high one. The colour numbers the forms were designed with are kept as they are and turned into QColor here.
#pragma once

#include <QColor>

namespace platform
{

inline QColor ClassLibraryColour(unsigned bgr)
{
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

} // namespace platform
