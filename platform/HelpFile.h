// The compiled help files of both programs, one per language: "<base>_<locale value>.chm" in the program
// folder, where the locale value is the program's own in the locale key (LocaleStore.h). There is no
// help viewer of our own: the chosen file goes to the desktop's file opener, and a missing file is
// reported in a message box, as the help viewer reported it.
//   platform::OpenHelpFile(platform::ChooseHelpFile(QStringLiteral("QZ"), QStringLiteral("QZ_EN.chm")));
#pragma once

#include <QString>

namespace platform
{

// The help file of the running program: the program folder and base, then "_", the program's locale
// value and ".chm" when the key holds a value for it, ".chm" when the key has none; when the key is
// missing the name stays without extension. When no file of that name exists, fallbackName in the program
// folder, whether that exists or not.
QString ChooseHelpFile(const QString &base, const QString &fallbackName);

// The text shown for a help file that does not exist.
QString MissingHelpFileText(const QString &file);

// Hands the file to the desktop's opener; a missing file is reported instead. False when nothing opened.
bool OpenHelpFile(const QString &file);

} // namespace platform
