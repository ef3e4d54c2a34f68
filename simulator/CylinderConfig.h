// The predefined cylinders of "config.xml": the picker and the options dialog read them, the options dialog
// writes them. The file keeps the layout that shipped lists rely on: an "<xml>" root that is never closed,
// "<CONFIG>", one CYLINDER line per cylinder with single-quoted attributes, CR LF, Windows-1252 text.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace sondrel
{

// The largest cylinder the simulator takes, in litres or cubic feet (the editor's three digits), and the
// highest fill or work pressure in bar; the files' and the editors' numbers are checked against them.
constexpr int MaxCylinderSize = 999;
constexpr int MaxCylinderPressure = 400;
// The bound of a pressure read from a file: bar, but a cubic-foot cylinder's working pressure may come
// as its psi figure (3000); it still refuses what no int or cylinder can hold.
constexpr int MaxFilePressure = 10000;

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

// The whole numbers of a cylinder of the file as the lists take them: size (0 to MaxCylinderSize) and
// press (0 to MaxFilePressure), the whole parts of MakeDouble's numbers (a missing or non-numeric text
// 0). No value when one is out of range; *problem then says which cylinder and which value.
struct ConfigCylinderNumbers {
    int size = 0;
    int press = 0;
};
std::optional<ConfigCylinderNumbers> CylinderNumbers(const ConfigCylinder &cylinder, QString *problem);

// The whole file text in Windows-1252; a character the code page cannot hold stays as a character
// reference.
QByteArray ConfigFileText(const std::vector<ConfigCylinder> &cylinders);

enum class ConfigWriteResult { Written, ReadOnly, Failed };
// Writes the whole file or nothing (a temporary file renamed into place). A read-only file gets the
// "Cannot save settings:" message and stays; a failed write shows "Can't open then file ".
ConfigWriteResult WriteConfigCylinders(const QString &path, const std::vector<ConfigCylinder> &cylinders);

} // namespace sondrel
