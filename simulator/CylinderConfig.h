// The predefined cylinders of "config.xml": the picker and the options dialog read them, the options dialog
// writes them. The file keeps the layout that shipped lists rely on: an "<xml>" root that is never closed,
// "<CONFIG>", one CYLINDER line per cylinder with single-quoted attributes, CR LF, Windows-1252 text.
#pragma once

#include <QString>
#include <vector>

namespace sondrel
{

// The largest cylinder the simulator takes, in litres or cubic feet (the editor's three digits), and the
// highest fill or work pressure in bar; the files' and the editors' numbers are checked against them.
constexpr int MaxCylinderSize = 999;
constexpr int MaxCylinderPressure = 400;

// One CYLINDER element; size and press stay the text the user typed.
struct ConfigCylinder {
    QString name;
    QString size;
    QString units; // "liters", "cu ft", or empty (litres)
    QString press;

    bool operator==(const ConfigCylinder &) const = default;
};

// "config.xml" in the data folder (the program's folder, or the per-user data folder when the program's
// folder is not writable): where the writer puts it.
QString ConfigWritePath();
// The file the readers take: the user's file when there is one, else the one shipped in the program's
// folder.
QString ConfigReadPath();

// The CYLINDER children of CONFIG in document order; a missing or unreadable file gives an empty list.
// The text may be Windows-1252 or UTF-8, the root element unclosed.
std::vector<ConfigCylinder> ReadConfigCylinders(const QString &path);

// The whole file text in Windows-1252; a character the code page cannot hold stays as a character
// reference.
QByteArray ConfigFileText(const std::vector<ConfigCylinder> &cylinders);

enum class ConfigWriteResult { Written, ReadOnly, Failed };
// Writes the whole file or nothing (a temporary file renamed into place). A read-only file gets the
// "Cannot save settings:" message and stays; a failed write shows "Can't open then file ".
ConfigWriteResult WriteConfigCylinders(const QString &path, const std::vector<ConfigCylinder> &cylinders);

} // namespace sondrel
