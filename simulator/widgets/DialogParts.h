// What the simulator's dialogs share: the program-wide instance, the OK and Cancel row, and the range
// marking of an entry while typing.
#pragma once

#include "platform/ClassLibraryColour.h"

#include <QColor>
#include <QString>

#include <optional>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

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
// The row's texts in the language in force, from the dialog's retranslateUi.
void RetranslateOkCancel(QPushButton *ok, QPushButton *cancel);
// Widens the list's columns that are narrower than their caption.
void FitHeaderCaptions(QTreeWidget *list);

// The class library's colour 8421631 (0x00BBGGRR): light red.
inline constexpr unsigned kOutOfRangeColour = 8421631;
using platform::ClassLibraryColour;

// In range the entry takes the window colour and OK is enabled; outside it turns light red and OK is
// disabled. The number is read with MakeDouble; O2 21 to 100, PO2 0.5 to 1.6.
void MarkO2Range(QLineEdit *entry, QPushButton *ok);
void MarkPO2Range(QLineEdit *entry, QPushButton *ok);

// A number field's note: a hidden label in red, placed beside the field, that says what the field takes
// once it refused a text.
QLabel *FieldNote(QWidget *parent);
// The entry's number when its text is one (no letters; read with MakeDouble) from min to max. Otherwise
// nothing, and the note shows "<caption> takes a number from <min> to <max>."; in range the note hides.
std::optional<double> CheckedNumber(const QLineEdit *entry, QLabel *note, const QString &caption, double min,
                                    double max);

} // namespace sondrel
