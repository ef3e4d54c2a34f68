// What the print command of the main window makes: the print choice dialog and the report forms, one
// factory each, so that the command's tests can put doubles in their place. Each form is made for one
// print, its print operation called once, and freed; a print operation that answers -1 showed nothing,
// and the command tells the diver with ReportFailedText().
#pragma once

#include "exchange/TfrmPrintDiveList.h"
#include "exchange/TfrmPrintDives2.h"
#include "exchange/TfrmPrintLists.h"
#include "exchange/TfrmPrintSelection.h"

#include <QString>
#include <memory>

class QWidget;

namespace exchange
{

std::unique_ptr<TfrmPrintSelection> CreatePrintSelection(QWidget *mainWindow);
std::unique_ptr<TfrmPrintDiveList> CreateDiveListReport();
std::unique_ptr<TfrmPrintDives2> CreateDiveReport();
std::unique_ptr<TfrmPrintLocations> CreateLocationsReport();
std::unique_ptr<TfrmPrintDiveKit> CreateDiveKitReport();
std::unique_ptr<TfrmPrintDiveGear> CreateDiveGearReport();

// The message for a report that answered -1.
QString ReportFailedText();

} // namespace exchange
