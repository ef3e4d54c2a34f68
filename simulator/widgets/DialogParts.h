// What the simulator's dialogs share: the program-wide instance, the OK and Cancel row, and the range
// marking of an entry while typing.
#pragma once

#include "platform/ClassLibraryColour.h"

#include <QColor>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace sondrel
{

// The dialog created on first use and reused for every call, as long as the program runs.
template <class Dialog> Dialog &ProgramWide()
{
    static Dialog *instance = new Dialog;
    return *instance;
}

// "&OK" and "&Cancel" at the right; Cancel closes with Cancel, OK is left to the dialog.
QHBoxLayout *OkCancelRow(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel);

// The class library's colour 8421631 (0x00BBGGRR): light red.
inline constexpr unsigned kOutOfRangeColour = 8421631;
using platform::ClassLibraryColour;

// In range the entry takes the window colour and OK is enabled; outside it turns light red and OK is
// disabled. The number is read with MakeDouble; O2 21 to 100, PO2 0.5 to 1.6.
void MarkO2Range(QLineEdit *entry, QPushButton *ok);
void MarkPO2Range(QLineEdit *entry, QPushButton *ok);

} // namespace sondrel
