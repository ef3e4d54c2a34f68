// The help of both programs: one HTML page per language beside the program, "<base>_<locale value>.html"
// in the program folder, where the locale value is the program's own in the locale key (LocaleStore.h);
// the build puts the pages there. There is no help viewer of our own: the chosen page goes to the
// desktop's file opener, and a page that is not there is reported in a message box naming it.
//   platform::OpenHelpFile(platform::ChooseHelpFile(QStringLiteral("QZ"), QStringLiteral("QZ_EN.html")));
#pragma once

#include <QString>

namespace platform
{

// The extension of the help pages: ".html".
QString HelpFileExtension();

// The help file of the running program: the program folder and base, then "_", the program's locale
// value and the help extension when the key holds a value for it, else the help extension alone. When
// no file of that name exists, fallbackName in the program folder, whether that exists or not; its
// extension, whatever it was ("QZ_EN.chm"), becomes the help extension. The name chosen always ends in
// the help extension, so it never names the program itself.
QString ChooseHelpFile(const QString &base, const QString &fallbackName);

// The text shown for a help file that does not exist.
QString MissingHelpFileText(const QString &file);

// Hands the file to the desktop's opener when it is a help page: an existing file with the help
// extension that is no executable. Anything else is reported, naming the file, and not opened. False
// when nothing opened.
bool OpenHelpFile(const QString &file);

} // namespace platform
