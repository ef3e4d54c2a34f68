// The logbook tree's commands on dive logs and attached files: drawing logs together in the profile
// chart, import and print handed to the main window, the clipboard report, combining logs, opening a
// video, the simulator's depth file and the link to a saved dive plan. On a shortcut they act on the dive
// log it points to.
#include "DepthExport.h"
#include "FileExecuter.h"
#include "FraLogs.h"
#include "GuardedCall.h"
#include "WaitCursor.h"

#include "datastore/TADODataSet.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QAction>
#include <QFileInfo>

// Runs for larger selections from SelectionChanged as well. The notification carries no ids, so
// the receiver has to get the selection from the panel. Afterwards the popup offers removing from
// the chart in place of comparing; HideItem swaps the two back.
void TfraLogs::DrawItem()
{
    GuardedCall("TfraLogs::DrawItem -> ", [&] {
        Notify(NotifyCode::DrawSelectedLogs);
        mnuDraw->setVisible(false);
        mnuRemoveFromChart->setVisible(true);
    });
}

void TfraLogs::HideItem()
{
    GuardedCall("TfraLogs::DrawItem -> ", [&] {
        // FocusedRecord makes a missing record from the row, so null means that no node has the
        // focus; the menu then stays as it is.
        const TTreeData *focused = FocusedRecord();
        if (focused == nullptr)
            return;
        if (focused->Type == ikDiveLog)
            Notify(NotifyCode::DrawSelectedLogs);
        mnuDraw->setVisible(true);
        mnuRemoveFromChart->setVisible(false);
    });
}

void TfraLogs::mnuImportClick()
{
    Notify(NotifyCode::RunImport);
}

void TfraLogs::mnuPrintClick()
{
    Notify(NotifyCode::RunPrint);
}

void TfraLogs::mnuCopyToClipboardClick()
{
    // On a shortcut this is the id of the log it points to. Without a focused record it is -1,
    // which the test below turns away.
    const int target = FocusedTarget();
    if (target < 0 || m_data == nullptr)
        return;
    if (m_data->CopyLogToClipBoard(target) == 0)
        platform::ShowMessage(FixString(13379));
}

void TfraLogs::mnuCombineClick()
{
    if (m_data == nullptr)
        return;
    // Every answer except Ok, closing the dialog included, leaves the logs untouched.
    if (platform::Dialogs().AskQuestion(FixString(620), platform::DialogButtons::OkCancel,
                                        platform::MessageIcon::Question,
                                        QString()) != platform::DialogAnswer::Ok)
        return;
    TWaitCursor wait;
    // The ids are copied out as numbers, because the records belong to the tree and the steps
    // below change and re-query the rows behind them.
    QList<int> ids;
    for (const TTreeData *record : LogbookTree->GetSelectedData())
        ids << record->ItemId;
    m_data->CombineLogs(ids);
    m_data->ReOrderDiveNumbers();
    m_data->ApplyDefaultLogNames(0, false);
    // The re-query comes after combining, renumbering and naming, so it picks up all three. It
    // must also precede RefreshLogsList, which only repaints.
    m_data->RefreshDataSet1(m_data->TreeSlot);
    RefreshLogsList();
}

void TfraLogs::mnuViewVideoClick()
{
    if (m_data == nullptr)
        return;
    // The path comes from the data set's current row, not from the focused record, so the row must
    // be that of the node the user means.
    const QVariant path = m_data->ReadField(m_data->TreeSlot, QStringLiteral("NOTES"));
    if (path.isNull())
        return;
    // The opener refuses what is not an existing media file: a logbook from elsewhere can name a
    // script here.
    Varvik::SwToolkit::TSingleton<FileExecuter>::instance()->Execute(path.toString());
}

void TfraLogs::mnuExportToSimulatorClick()
{
    const TTreeData *focused = FocusedRecord();
    if (focused == nullptr || focused->Type != ikDiveLog || m_data == nullptr)
        return;
    // The id is copied before the dialog opens, and the tree's record is not touched after that.
    const int logId = focused->ItemId;
    platform::FileSaveRequest request;
    request.fileName = QStringLiteral("SimulatorData.txt");
    request.filter = tr("All files|*.*");
    request.defaultExtension = QStringLiteral("txt");
    const std::optional<platform::FileSaveAnswer> answer = platform::Dialogs().SaveFileName(request);
    if (!answer || answer->fileName.isEmpty())
        return;
    TWaitCursor wait;
    // All samples are collected before the file is written, so a failed query or a log without
    // samples leaves an existing file of that name as it was.
    std::vector<DepthSample> samples;
    if (m_data->RefreshDataSet2(m_data->QuerySlot,
                                QStringLiteral("SELECT ALTITUDE, SAMPLETIME FROM TRACKPOINTS WHERE LOGID = ? "
                                               "ORDER BY SAMPLETIME"),
                                {logId}) < 0)
        return; // reported by the data module
    // The samples are read through the query slot, so this loop does not move the tree data set's
    // current row.
    TADODataSet *ds = m_data->GetDataSet(m_data->QuerySlot);
    for (ds->First(); !ds->Eof(); ds->Next())
        samples.push_back({ds->FieldByName(QStringLiteral("SAMPLETIME"))->AsInteger(),
                           ds->FieldByName(QStringLiteral("ALTITUDE"))->AsFloat()});
    if (samples.empty())
        return; // a dive without samples gives no file
    WriteDepthExport(answer->fileName, DepthExportLines(samples));
}

void TfraLogs::mnuLinkToPlanClick()
{
    GuardedCall("TfraLogs::LinkToPlan :", [&] {
        const TTreeData *focused = FocusedRecord();
        if (focused == nullptr || m_data == nullptr)
            return;
        TIniFile ini(platform::IniFilePath());
        // The two ids differ on a shortcut: for shortcut 40 pointing to log 12, the plan is linked
        // to 12, while row 40 is the one made current again afterwards.
        const int target = FocusedTarget();
        const int focusedId = focused->ItemId;
        platform::FileOpenRequest request;
        request.title = tr("Link to Plan");
        request.initialFolder =
            ini.ReadString(QStringLiteral("Settings"), QStringLiteral("LastDivePlanFolder"),
                           platform::Folders().programFolder);
        request.filter = tr("Dive Simulation (*.vqb)|*.vqb");
        request.defaultExtension = QStringLiteral("*.vqb");
        const std::optional<QString> path = platform::Dialogs().OpenFileName(request);
        if (!path || path->isEmpty())
            return;
        TADODataSet *ds = m_data->GetDataSet(m_data->TreeSlot);
        // The bound controls are held still while the linking and the search may move the current
        // row. Each way out must enable them again, hence the catch block, which does so and
        // passes the exception on.
        ds->DisableControls();
        try {
            // A chosen name that does not exist links nothing and leaves the remembered folder
            // alone. The folder is stored only after LinkDivePlan returns, so an exception there
            // skips it too.
            if (QFileInfo::exists(*path)) {
                m_data->LinkDivePlan(*path, target, 1);
                ini.WriteString(QStringLiteral("Settings"), QStringLiteral("LastDivePlanFolder"),
                                QFileInfo(*path).absolutePath());
            }
            m_data->LocateDataSetRecord(m_data->TreeSlot, QStringLiteral("ITEMID"), focusedId, false, false);
        } catch (...) {
            ds->EnableControls();
            throw;
        }
        ds->EnableControls();
        // The node is selected only after the controls are enabled, when the tree can follow the
        // restored row again.
        LogbookTree->SelectFocused(true);
    });
}
