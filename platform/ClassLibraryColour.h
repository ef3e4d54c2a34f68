// Colours as the class library stored them in its forms: 0x00BBGGRR, red in the low byte and blue in the
// high one. The colour numbers the forms were designed with are kept as they are and turned into QColor here.
#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace platform
{

inline QColor ClassLibraryColour(unsigned bgr)
{
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

// The class library's text-to-colour conversion: a colour name ("clWhite", "clBtnFace", any letter case)
// or a number in 0x00BBGGRR form, decimal, "$" or "0x" hexadecimal. None when the text is neither.
std::optional<QColor> ClassLibraryColourFromText(const QString &text);

} // namespace platform
