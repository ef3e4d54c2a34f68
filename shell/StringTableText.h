// The shell's one way to a string-table text by number. Every user-visible text of the shell's forms that
// the string table holds is asked for here, so that the forms follow the current language.
#pragma once

#include <QString>

// The text with that number in the current language. Until the string table is wired in, the English
// text given beside the number is returned; it is the catalogue's English entry for that number.
QString StringTableText(int number, const char *english);
