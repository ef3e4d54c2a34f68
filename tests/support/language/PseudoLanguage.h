// The pseudo-language of the language tests: every text of a program's translation file and catalogue
// wrapped as «text», put in force like a real language, and the check that finds what a window shows
// outside it or cut.
#pragma once

#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace pseudolang
{
// Puts the program's pseudo-language in force ("QZ" or "Sondrel") the way the language frame does it
// (catalogue and translation file, then ReinitializeForms), and back to English.
void SwitchTo(const QString &program);
void SwitchBack();
// Every visible text of the window and everything shown in it (children, its menu bar's menus and their
// submenus, tab captions, header sections, group box titles, window title) that holds a letter but not
// the marker "«", and every label/button/check box narrower than its text: one line each naming the
// widget's object-name path, the text and what is wrong. Widgets with property showsData are skipped.
//
// What counts: label texts (the plain text of rich text), button and check box texts, group box titles,
// tab bar captions, line edit placeholders, the items of non-editable combo boxes, the actions of menu
// bars, tool bars and menus with their submenus, the header sections of item views (from the model) and
// the window title. A text counts when it holds a letter outside the product names "QZ" and "Sondrel"
// (which stand alone untranslated). Only the widget with showsData is skipped, not its children; a combo
// box whose items are data (a data-aware lookup) sets showsData too. Cut texts are looked for only in a
// shown window, where the layouts have given the widgets their sizes: a label without word wrap narrower
// than its minimum size hint, a button or check box narrower than its text, a column header narrower
// than its caption.
QStringList Problems(QWidget *window);
QStringList MenuProblems(QMenu *menu); // a popup menu and its submenus
} // namespace pseudolang
