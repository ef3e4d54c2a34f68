// The program's dialogs behind the main window's menu commands (see the header).
#include "MainCommands.h"

#include "DiveHistory.h"
#include "EditLists.h"
#include "FraLogs.h"
#include "Main.h"
#include "datastore/TNembo9Data.h"
#include "download/TfraNembo9.h"
#include "download/TfrmDownloadWizard.h"
#include "exchange/PrintReports.h"
#include "exchange/SendToDAN.h"
#include "exchange/TfrmExport.h"
#include "exchange/TfrmImport.h"

#include <QApplication>
#include <QCheckBox>

// Fills window.Commands with lambdas that build their dialog or report anew when the command is
// called. They capture the window by pointer and read its DataModule at call time, so the data
// module current at that moment is used. Modal dialogs run through exec inside the lambda, and
// what the user chose goes back to the shell as plain values rather than as the dialog.
void InstallMainCommands(TfrmMain &window)
{
    TMainCommands &c = window.Commands;
    TfrmMain *w = &window;
    // The wizards take the window as owner, whose colour they get.
    c.Import = [w](int parentId, int itemId, int itemType) {
        std::unique_ptr<TfrmImport> wizard =
            exchange::CreateImportDialog(w, w->DataModule.get(), parentId, itemId, itemType);
        wizard->exec();
    };
    c.Export = [w](const QStringList &ids, const QStringList &types, const QStringList &titles,
                   const QStringList &linkIds) {
        std::unique_ptr<TfrmExport> wizard =
            exchange::CreateExportDialog(w, w->DataModule.get(), ids, types, titles, linkIds);
        wizard->exec();
    };
    c.SendToDAN = [w](const QStringList &ids, const QStringList &types, const QStringList &linkIds,
                      const QString &danId) {
        // The data module is dereferenced here, not passed as a pointer, so it must exist before
        // this command can run.
        exchange::SendToDAN(*w->DataModule, {ids, types, linkIds, danId});
    };
    c.PrintChoice = [w]() -> std::optional<TPrintChoice> {
        std::unique_ptr<TfrmPrintSelection> choice = exchange::CreatePrintSelection(w);
        // Any result other than mrOk gives an empty optional, so the caller can tell a cancelled
        // choice from one with default values.
        if (choice->exec() != TfrmPrintSelection::mrOk)
            return std::nullopt;
        // Output is a number reduced to a yes or no: 0 gives false, 1 or 2 gives true.
        return TPrintChoice{choice->PrintMethod, choice->DivesToPrint, choice->Output != 0};
    };
    c.PrintGear = [w](bool preview) {
        return exchange::CreateDiveGearReport()->PrintReport(preview, w->DataModule.get(), ikGear);
    };
    c.PrintLocations = [w](bool preview) {
        return exchange::CreateLocationsReport()->PrintReport(preview, 0, w->DataModule.get());
    };
    c.PrintDiveKit = [w](bool preview) {
        return exchange::CreateDiveKitReport()->PrintReport(preview, w->DataModule.get(), ikDiveKit);
    };
    c.PrintDiveIndex = [w](bool preview, const QStringList &ids) {
        return exchange::CreateDiveListReport()->PrintReport(preview, ids, w->DataModule.get());
    };
    c.PrintDives = [w](const QStringList &ids, bool preview) {
        // The argument order differs between the reports: here the data module comes first and
        // preview last, in the dive index preview comes first.
        return exchange::CreateDiveReport()->PrintReport(w->DataModule.get(), ids, preview);
    };
    c.ReportFailedText = [] { return exchange::ReportFailedText(); };
    c.EditLists = [w] {
        TfrmEditLists lists(w);
        lists.SetDB(w->DataModule.get());
        lists.exec();
    };
    c.FreeDiveHistory = [w] { ShowFreeDiveHistory(w->DataModule.get(), w); };
    c.DownloadWizard = [w] {
        TDownloadOutcome outcome;
        auto wizard = std::make_unique<TfrmDownloadWizard>(w);
        wizard->SetDB(w->DataModule.get());
        wizard->SetImages(&w->fraLogs1->imgItemTypes);
        // The cast gives null when no device frame is set or it is of another class.
        wizard->FDevicePanel = qobject_cast<TfraNembo9 *>(w->Frames.device.frame);
        const int result = wizard->exec();
        wizard->hide();
        // Waiting events, repaints among them, are handled before the caller goes on with the
        // outcome.
        QApplication::processEvents();
        // The other fields are filled after a cancel too, so the auto-start tick still reaches the
        // caller.
        outcome.cancelled = result == QDialog::Rejected;
        outcome.modelName = wizard->FModelName;
        outcome.serialText = wizard->FSerialText;
        outcome.targetFolderId = wizard->FTargetFolderId;
        outcome.showOnStartup = wizard->cbAutoStart->isChecked();
        return outcome;
    };
}
