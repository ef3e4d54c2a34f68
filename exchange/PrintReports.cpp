// The print command's factories (see the header).
#include "PrintReports.h"

#include <QCoreApplication>

namespace exchange
{

// Makes each report form with its default constructor, and the selection dialog with the main
// window, and hands it over in a unique_ptr, so the caller owns the form and decides when it is
// destroyed.
std::unique_ptr<TfrmPrintSelection> CreatePrintSelection(QWidget *mainWindow)
{
    return std::make_unique<TfrmPrintSelection>(mainWindow);
}

std::unique_ptr<TfrmPrintDiveList> CreateDiveListReport()
{
    return std::make_unique<TfrmPrintDiveList>();
}

std::unique_ptr<TfrmPrintDives2> CreateDiveReport()
{
    return std::make_unique<TfrmPrintDives2>();
}

std::unique_ptr<TfrmPrintLocations> CreateLocationsReport()
{
    return std::make_unique<TfrmPrintLocations>();
}

std::unique_ptr<TfrmPrintDiveKit> CreateDiveKitReport()
{
    return std::make_unique<TfrmPrintDiveKit>();
}

std::unique_ptr<TfrmPrintDiveGear> CreateDiveGearReport()
{
    return std::make_unique<TfrmPrintDiveGear>();
}

QString ReportFailedText()
{
    // The translation is looked up at each call, so the text follows the translator installed at
    // that time.
    return QCoreApplication::translate("PrintReports", "The report could not be made. Nothing was printed.");
}

} // namespace exchange
