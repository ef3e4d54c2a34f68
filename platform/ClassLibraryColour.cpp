// The class library's colour names and numbers (see the header).
#include "platform/ClassLibraryColour.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform
{
namespace
{

// Turns a colour name or number as text into a QColor. The text is tried against the fixed
// colours, then against the names that stand for palette roles, and last as a number, so a name
// match ends the search before any number parsing. Fixed colours and numbers both go through
// ClassLibraryColour, which swaps the byte order; palette colours are QColor already.
struct NamedColour {
    const char *name;
    unsigned bgr;
};

// The standard colours by their 0x00BBGGRR numbers.
const NamedColour kStandard[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},       {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0},     {"clDkGray", 0x808080},
};

struct SystemColour {
    const char *name;
    QPalette::ColorRole role;
};

// The system colours, as the desktop's palette gives them.
const SystemColour kSystem[] = {
    {"clBtnFace", QPalette::Button},      {"clWindow", QPalette::Base},
    {"clWindowText", QPalette::Text},     {"clBtnText", QPalette::ButtonText},
    {"clHighlight", QPalette::Highlight}, {"clHighlightText", QPalette::HighlightedText},
    {"clBtnShadow", QPalette::Mid},       {"clBtnHighlight", QPalette::Light},
    {"clInfoBk", QPalette::ToolTipBase},  {"clInfoText", QPalette::ToolTipText},
    {"cl3DDkShadow", QPalette::Shadow},   {"cl3DLight", QPalette::Midlight},
};

} // namespace

std::optional<QColor> ClassLibraryColourFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const NamedColour &colour : kStandard)
        if (trimmed.compare(QLatin1String(colour.name), Qt::CaseInsensitive) == 0)
            return ClassLibraryColour(colour.bgr);
    // The palette is asked on each call, so the same name can give another colour after the
    // desktop's theme changes.
    for (const SystemColour &colour : kSystem)
        if (trimmed.compare(QLatin1String(colour.name), Qt::CaseInsensitive) == 0)
            return QGuiApplication::palette().color(colour.role);
    // Empty text matches no name and fails the number parse too, so it ends as nullopt.
    bool ok = false;
    qlonglong value = 0;
    if (trimmed.startsWith(QLatin1Char('$')))
        value = trimmed.mid(1).toLongLong(&ok, 16);
    else if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = trimmed.mid(2).toLongLong(&ok, 16);
    else
        value = trimmed.toLongLong(&ok, 10);
    // The 64-bit value lets "-1" and numbers above 32 bits be told apart and refused.
    if (!ok || value < 0 || value > 0xFFFFFFFFLL)
        return std::nullopt;
    // The top byte is dropped: "$FF0000FF" becomes 0x0000FF, which is red, as is decimal "255".
    return ClassLibraryColour(static_cast<unsigned>(value) & 0xFFFFFF);
}

} // namespace platform
