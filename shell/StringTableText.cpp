// String-table lookup of the shell's forms (see the header).
#include "StringTableText.h"

QString StringTableText(int /*number*/, const char *english)
{
    return QString::fromUtf8(english);
}
