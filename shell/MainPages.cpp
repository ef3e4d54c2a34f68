// The main window's notifications and page selection: the codes the pages and panels report, the page of
// the item selected in the logbook tree, the hand-out of the data module, the refresh hold, the re-login
// after the current user deleted their own item, and the callbacks of the frames.
#include "Main.h"

#include "FileExecuter.h"
#include "FraLogs.h"
#include "GuardedCall.h"
#include "Login.h"
#include "community/CommunityRecords.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QAction>
#include <QLabel>

namespace
{

// The all-dives folder is not among these kinds: ShowSelectedNode gives it a case of its own,
// because its dives come from a query and not from the folder's id.
bool IsFolderKind(int type)
{
    switch (type) {
    case ikFolder:
    case ikFolder44:
    case ikFolder45:
    case ikFolder46:
    case ikFolder61:
    case ikFolder62:
    case ikFolder63:
        return true;
    default:
        return false;
    }
}

// Calls a frame's operation when the window holds that frame.
template <class F, class... Args> void Call(const F &operation, Args &&...args)
{
    // An operation that tests false is skipped without any report, so a sequence of calls goes on
    // past a frame the window does not hold.
    if (operation)
        operation(std::forward<Args>(args)...);
}

// The fallback also fixes the result type. Ask(..., 0) returns an int and Ask(..., 0.0) a double,
// whatever the operation itself returns.
template <class R, class F> R Ask(const F &operation, R fallback)
{
    return operation ? operation() : fallback;
}

} // namespace

// The meaning of a and b depends on the code: a is an item id for the two select codes and a panel
// code for ShowDeviceSettings, and most codes use neither. A code without a case is ignored.
void TfrmMain::Notify(QObject *sender, const unsigned int code, const int a, const int b)
{
    GuardedCall("TfrmMain::Notify -> ", [&] {
        switch (code) {
        case NotifyCode::DownloadDroppedItems:
            Call(Frames.community.ReadyToDownload, a, b);
            break;
        case NotifyCode::ShowCommunityAccount:
            SetBottomPanelForVScom();
            break;
        case NotifyCode::FoldArrowClicked:
            break;
        case NotifyCode::ShowDeviceSettings:
            SetBottomPanel(sender, a);
            break;
        case NotifyCode::UserDeleted:
            OnUserDeletion();
            break;
        case NotifyCode::ItemsDeleted:
            Call(Frames.chart.RefreshDrawnLogs);
            break;
        case NotifyCode::DrawSelectedLogs:
            // The selection is read afresh here, so the four Selected lists change even when
            // nothing gets drawn. The first item's type decides for the whole selection whether
            // the items themselves or the dives they link to are drawn.
            fraLogs1->GetSelectedItems(SelectedIds, SelectedTypes, SelectedLinkIds, SelectedTitles);
            if (!SelectedIds.isEmpty()) {
                const bool shortcut = SelectedTypes.value(0).toInt() == ikShortcut;
                Call(Frames.chart.DrawLogs, shortcut ? SelectedLinkIds : SelectedIds, SelectedTitles);
                Call(Frames.chart.SetVisible, true);
            }
            break;
        case NotifyCode::SelectionChanged:
            ShowSelectedNode();
            break;
        case NotifyCode::CheckSearchMenu:
            mnuSearch->setChecked(true);
            break;
        case NotifyCode::UncheckSearchMenu:
            mnuSearch->setChecked(false);
            break;
        case NotifyCode::RunImport:
            Call(ImportCommand);
            break;
        case NotifyCode::SelectUserNode:
            fraLogs1->SelectUserNode();
            break;
        case NotifyCode::SelectDeviceItem:
        case NotifyCode::SelectItem:
            SelectItem(a);
            break;
        case NotifyCode::RunPrint:
            Call(PrintCommand);
            break;
        default:
            break;
        }
    });
}

// Selects an item by its id in two steps: the tree's data set is moved to the record, then the
// tree selects the node it is focused on. SelectFocusedNode is given no id, so the locate has to
// come first. A negative slot means there is no tree data set to search.
void TfrmMain::SelectItem(int itemId)
{
    if (DataModule->TreeSlot < 0)
        return;
    DataModule->LocateDataSetRecord(DataModule->TreeSlot, QStringLiteral("ITEMID"), itemId, false, false);
    fraLogs1->SelectFocusedNode();
}

// Gives the frames one shared data module as a plain pointer, while DataModule keeps holding it.
// It runs again after a re-login, so each SetDB here must stand being called more than once. The
// logbook tree is called directly and must exist; the other frames may be absent.
void TfrmMain::SetDBs()
{
    GuardedCall("TChartWin::SetDBs -> ", [this] {
        TNembo9Data *data = DataModule.get();
        Call(Frames.community.SetTravelReportDB, data);
        Call(Frames.diveList.SetDB, data, this);
        Call(Frames.chart.SetDB, data);
        fraLogs1->SetDB(data, this);
        Call(Frames.community.SetDB, data, this);
        Call(Frames.community.SetAccountDB, data);
        Call(Frames.user.SetDB, data);
        Call(Frames.logDetails.SetDB, data);
        Call(Frames.simuDetails.SetDB, data);
        Call(Frames.location.SetDB, data, this);
        Call(Frames.site.SetDB, data, this);
        Call(Frames.gear.SetDB, data);
        Call(Frames.boat.SetDB, data);
        Call(Frames.device.SetDB, data, this);
        Call(Frames.diveKit.SetDB, data);
    });
}

// Sets all three menu items at once, so a selection leaves nothing enabled from the one before it.
void TfrmMain::SetFileItems(bool exportOn, bool danOn, bool printOn)
{
    mnuImportExport->setEnabled(exportOn);
    mnuSendToDAN->setEnabled(danOn);
    mnuPrint->setEnabled(printOn);
}

// Keeps the function that composes the title, not just its text, so the title can be composed
// again later. The function must therefore capture values and not references, and it must not be
// empty, as it is called at once.
void TfrmMain::ShowTitle(std::function<QString()> compose, bool onlyData)
{
    m_bottomTitle = std::move(compose);
    lblBottomTitle->setProperty("showsData", onlyData);
    lblBottomTitle->setText(m_bottomTitle());
}

// A user or folder passes its own id with isFolder true and no types. A site or location passes
// its own id and type with isFolder false, and a selection of several items passes their ids in
// the same way.
void TfrmMain::ListDives(const QStringList &ids, const QStringList &types, bool isFolder)
{
    TDiveListRequest request;
    request.ItemIds = ids;
    request.ItemTypes = types;
    request.IsFolder = isFolder;
    Call(Frames.diveList.ReLoad, request);
}

// Turns the tree's selection into a page: read the selection, drop the cases that must not change
// the page, let the first item's type choose, and fall back to the dive list for several items.
// The type cases rely on the tree's data set standing on the selected item, since names and ids
// are read from its current record.
void TfrmMain::ShowSelectedNode()
{
    GuardedCall("TfrmMain::ShowSelectedNode -> ", [this] {
        // 1.
        fraLogs1->GetSelectedItems(SelectedIds, SelectedTypes, SelectedLinkIds, SelectedTitles);
        // The lists are already refreshed when a hold ends the call here. SetRefreshHold(false)
        // runs this method again, which shows the selection that is current by then.
        if (SelectedIds.isEmpty() || fraLogs1->RefreshHold)
            return;
        // 2.
        const bool several = SelectedIds.size() > 1;
        // A single item counts only when the focused node is the selected one; several selected
        // items pass whatever has the focus.
        if (!fraLogs1->IsFocusedSelected() && !several)
            return;
        // 3.
        const int type = SelectedTypes.value(0).toInt();
        // A missing or non-numeric link becomes 0, which OpenDive treats as no link.
        const int link = SelectedLinkIds.value(0).toInt();
        Call(Frames.chart.SetItemType, type);
        // Each selection that gets this far drops the device's target folder. Only an ikFolder
        // sets it again below, so the other folder kinds leave it at -1.
        Call(Frames.device.SetTargetFolder, -1);
        // Stays false when a case leaves the page to step 5. With three dives selected, the dive
        // case enables the menu items and breaks before OpenDive, and step 5 lists the three.
        bool pageChosen = false;
        const int slot = DataModule->TreeSlot;
        auto name = [&] { return DataModule->ReadFieldAsString(slot, QStringLiteral("NAME")); };

        // 4.
        switch (type) {
        // The user page is opened without setting pageChosen, so when several items are selected
        // step 5 replaces it with the dive list.
        case ikUser:
            SetFileItems(false, false, false);
            ShowTitle([] { return FixString(220); });
            ListDives(SelectedIds, {}, true);
            SetActivePage(tabUser1);
            break;
        case ikBoat:
            SetFileItems(false, false, false);
            if (several)
                break;
            ShowTitle([] { return FixString(240); });
            Call(Frames.boat.BoatMode);
            SetActivePage(tabBoat1);
            pageChosen = true;
            break;
        case ikPicture:
        case ikVideoOrSound:
            SetFileItems(false, false, false);
            if (several)
                break;
            // A file item whose path is empty ends the selection here: nothing else changes.
            if (TField *notes = DataModule->GetDataSet(slot)->FindField(QStringLiteral("NOTES"));
                notes == nullptr || notes->IsNull())
                return;
            // The file is opened with the current page and title left as they are.
            OpenFile();
            break;
        case ikDiveLog:
        case ikShortcut:
            // The menu items are set before the test for several items, so that a group of dives
            // can be exported, sent and printed too.
            SetFileItems(true, true, true);
            if (several)
                break;
            OpenDive(type, link);
            pageChosen = true;
            break;
        case ikSimulation:
            SetFileItems(false, false, true);
            if (several)
                break;
            OpenSimulation();
            pageChosen = true;
            break;
        case ikGear:
            SetFileItems(false, false, true);
            if (several)
                break;
            // The name is read now and captured by value, so the title stays right after the data
            // set has moved to another record.
            ShowTitle([gear = name()] { return FixString(242) + QStringLiteral(": ") + gear; });
            SetActivePage(tabGear1);
            pageChosen = true;
            break;
        case ikSite:
        case ikLocation:
            SetFileItems(false, false, true);
            if (several)
                break;
            ShowTitle([text = type == ikSite ? 239 : 238, place = name()] {
                return FixString(text) + QStringLiteral(": ") + place;
            });
            ListDives(SelectedIds, SelectedTypes, false);
            Call(type == ikSite ? Frames.site.ReLoad : Frames.location.ReLoad);
            SetActivePage(type == ikSite ? tabSite : tabLocation);
            pageChosen = true;
            break;
        case ikNoPage:
            // A single item of this kind keeps the page that is open; several of them still go to
            // the dive list in step 5.
            SetFileItems(false, false, false);
            break;
        case ikAllDivesFolder:
            SetFileItems(false, false, true);
            ListAllDives(several);
            pageChosen = true;
            break;
        case ikDiveKit:
            SetFileItems(false, false, true);
            if (several)
                break;
            ShowTitle([kit = name()] { return kit; }, true);
            // The kit is loaded by the ITEMID of the tree's current record, not by the selected
            // id.
            Call(Frames.diveKit.LoadLists, DataModule->ReadField(slot, QStringLiteral("ITEMID")).toInt());
            SetActivePage(tabDiveKit);
            pageChosen = true;
            break;
        default:
            if (IsFolderKind(type)) {
                SetFileItems(false, false, true);
                ShowTitle([] { return FixString(12050); });
                ListDives(SelectedIds, {}, true);
                SetActivePage(tabLogList);
                pageChosen = true;
                // OnLogSelected draws the dives selected in the list only while the chart reports
                // at most one drawn log, so the count is reset whenever a folder's list opens.
                Call(Frames.chart.SetDrawnCount, 0);
                if (type == ikFolder)
                    Call(Frames.device.SetTargetFolder, SelectedIds.value(0).toInt());
            }
            break;
        }

        // 5.
        if (several && !pageChosen) {
            // Reached by several items whose case chose no page. For shortcuts the linked dives
            // are listed, since a shortcut's own id is not that of a dive.
            ShowTitle([] { return FixString(12050); });
            ListDives(type == ikShortcut ? SelectedLinkIds : SelectedIds, SelectedTypes, false);
            SetActivePage(tabLogList);
        }
    });
}

// Opens a dive either directly or through a shortcut. Dive 12 gives SetValues(12, -1), while
// shortcut 57 linking to dive 12 gives SetValues(12, 57). A shortcut whose link is 0 or less loads
// no values.
void TfrmMain::OpenDive(int type, int link)
{
    ShowTitle([dive = SelectedTitles.value(0)] { return FixString(12120) + dive; });
    if (type == ikDiveLog)
        Call(Frames.logDetails.SetValues, SelectedIds.value(0).toInt(), -1);
    else if (link > 0)
        Call(Frames.logDetails.SetValues, link, SelectedIds.value(0).toInt());
    SetActivePage(tabLogDetails1);
    Call(Frames.chart.SetVisible, true);
    // Read after SetValues, so that the text belongs to the dive just loaded. Without the details
    // frame it is empty and both chart modes are switched off. The two searches are
    // case-sensitive.
    const QString gasModel = Ask(Frames.logDetails.GasModelText, QString());
    Call(Frames.chart.SetNitrox, gasModel.contains(QStringLiteral("Nitrox")));
    Call(Frames.chart.SetGaugeMode, gasModel.contains(QStringLiteral("Gauge")));
    // The chart's modes are set before the logs are drawn, and the calculation follows the
    // drawing.
    Call(Frames.chart.DrawLogs, type == ikShortcut ? SelectedLinkIds : SelectedIds, SelectedTitles);
    Call(Frames.chart.CalcSimu);
    Call(Frames.logDetails.FirstProfileRow);
    // Cleared last, so that changes flagged while the dive was loading are dropped as well.
    DataModule->ItemsChanged = false;
    DataModule->MediaChanged = false;
}

void TfrmMain::OpenSimulation()
{
    ShowTitle([] { return FixString(237); });
    SetActivePage(tabSimuDetails1);
    Call(Frames.simuDetails.ReLoad);
    // Index 2 is the one that turns gauge mode on. It is read after ReLoad so that it belongs to
    // the selected simulation, and the fallback of -1 leaves the mode off.
    Call(Frames.chart.SetGaugeMode, Ask(Frames.simuDetails.GasModelIndex, -1) == 2);
    Call(Frames.chart.SetVisible, true);
    Call(Frames.chart.DrawLogs, SelectedIds, SelectedTitles);
    Call(Frames.chart.CalcSimu);
    Call(Frames.simuDetails.FirstSampleRow);
    DataModule->ItemsChanged = false;
    DataModule->MediaChanged = false;
}

void TfrmMain::OpenFile()
{
    // The path is read before the subscribers are told, so it stays right even if one of them
    // moves the tree's record.
    const QString path = DataModule->ReadFieldAsString(DataModule->TreeSlot, QStringLiteral("NOTES"));
    SelectParentNodeFromTree payload;
    GetSelectParentPublisherLock();
    GetSelectParentPublisher()->update(TSelectParentEvent(payload));
    // The opener refuses what is not an existing media file and says so.
    Varvik::SwToolkit::TSingleton<FileExecuter>::instance()->Execute(path);
}

// With one folder selected, the Selected lists are refilled with the current user's dives and no
// longer name the folder. With several items selected, the lists are used as they stand.
void TfrmMain::ListAllDives(bool several)
{
    if (!several) {
        SelectedIds.clear();
        SelectedTypes.clear();
        SelectedTitles.clear();
        // The query runs in its own slot, which leaves the tree's data set and its current record
        // alone.
        const int slot = DataModule->QuerySlot;
        const int rows = DataModule->RefreshDataSet2(
            slot,
            QStringLiteral("SELECT ITEMID, TYPE, NAME FROM ITEMS WHERE TYPE = ? AND USERID = ? AND "
                           "(B_CUSTOM2 IS NULL OR B_CUSTOM2 = 0)"),
            {ikDiveLog, DataModule->CurrentUserId});
        // Without rows the lists stay empty, and the list page opens with no ids to load.
        if (rows > 0) {
            for (DataModule->FirstDataSetRecord(slot); !DataModule->GetDataSet(slot)->Eof();
                 DataModule->NextDataSetRecord(slot)) {
                SelectedIds << DataModule->ReadFieldAsString(slot, QStringLiteral("ITEMID"));
                SelectedTypes << DataModule->ReadFieldAsString(slot, QStringLiteral("TYPE"));
                SelectedTitles << DataModule->ReadFieldAsString(slot, QStringLiteral("NAME"));
            }
        }
    }
    ShowTitle([] { return FixString(12112); });
    ListDives(SelectedIds, {}, false);
    // The first row is selected only when the list has one; a missing list frame counts as empty.
    if (Ask(Frames.diveList.RowCount, 0) > 0)
        Call(Frames.diveList.SelectFirstRow);
    SetActivePage(tabLogList);
    Call(Frames.chart.SetDrawnCount, 0);
}

void TfrmMain::SetBottomPanel(QObject *, int code)
{
    GuardedCall("TMain::SetBottomPanel -> ", [&] {
        // When the panel's page is already open nothing is done, so the title is not composed
        // again and the ports are not read again.
        if ((code == 300 && ActivePage() == tabOldDiveComputer1) ||
            (code == 301 && ActivePage() == tabDevice))
            return;
        if (code == 300) {
            ShowTitle([] { return FixString(12055); });
        } else if (code == 301) {
            ShowTitle([] { return FixString(12055); });
            SetActivePage(tabDevice);
            Call(Frames.device.RefreshPorts);
        }
    });
}

void TfrmMain::SetBottomPanelForVScom()
{
    GuardedCall("TMain::SetBottomPanelForVScom -> ", [this] {
        if (ActivePage() == tabRadorarirezi1)
            return;
        // The current user's id is also the ITEMID of the user's own item, so this moves the
        // tree's data set to that item before the account page opens.
        if (DataModule->TreeSlot >= 0)
            DataModule->LocateDataSetRecord(DataModule->TreeSlot, QStringLiteral("ITEMID"),
                                            DataModule->CurrentUserId, false, false);
        ShowTitle([] { return FixString(12070); });
        SetActivePage(tabRadorarirezi1);
    });
}

// The argument is the reverse of the hold: true releases it and shows the selection, false sets
// it.
void TfrmMain::OnRefreshView(bool refresh)
{
    SetRefreshHold(!refresh);
}

// The hold is a plain flag and not a count: after two holds, the first release ends both. A
// release shows the current selection at once, even if no hold was set.
void TfrmMain::SetRefreshHold(bool hold)
{
    fraLogs1->RefreshHold = hold;
    if (!hold)
        ShowSelectedNode();
}

bool TfrmMain::RefreshHeld() const
{
    return fraLogs1->RefreshHold;
}

// Removes the user's items with the tree's refresh held, then asks for a new login with the window
// hidden. A successful login rebuilds the tree for the chosen user and shows the window again; any
// other result closes it.
void TfrmMain::OnUserDeletion()
{
    GuardedCall("TfrmMain::OnUserDeletion :", [this] {
        // 1.
        TIniFile ini(platform::IniFilePath());
        ini.DeleteKey(QStringLiteral("Settings"), QStringLiteral("UserToRemember"));
        ini.DeleteKey(QStringLiteral("Settings"), QStringLiteral("Remember"));
        // 2.
        fraLogs1->RefreshHold = true;
        // The hold is set before the deletion, so selection changes reported while items disappear
        // do not open pages for them.
        DataModule->DeleteUserItems();
        Call(Frames.user.BindUserName, false);
        Call(Frames.community.ResetAllValuesFromTree);
        Call(Frames.device.ClearList);
        // 3.
        if (frmLogin == nullptr)
            return;
        frmLogin->SetDB(DataModule.get());
        frmLogin->GetUserList(-1);
        hide();
        ReLoginActive = true;
        if (frmLogin->exec() == TfrmLogin::mrOk) {
            // 4.
            Call(Frames.user.BindUserName, true);
            const int user = frmLogin->SelectedUserId;
            TADODataSet *tree =
                DataModule->TreeSlot >= 0 ? DataModule->GetDataSet(DataModule->TreeSlot) : nullptr;
            // Views bound to the data set stop following it while its records are replaced. After
            // CreateItems this pointer is only compared with null, and the data set is fetched
            // from the slot again.
            if (tree != nullptr)
                tree->DisableControls();
            // CreateItems re-opens the tree's data set in the same slot: the controls are enabled again on
            // whatever data set the slot then holds.
            try {
                if (DataModule->TreeSlot >= 0)
                    DataModule->LocateDataSetRecord(DataModule->TreeSlot, QStringLiteral("ITEMID"), user,
                                                    false, false);
                // The new id is stored before SetDBs and CreateItems, so whatever reads
                // CurrentUserId during those calls finds the new user.
                DataModule->CurrentUserId = user;
                SetDBs();
                // A result of -1 is reported to the user, and the re-login then goes on.
                if (DataModule->CreateItems(user) == -1)
                    platform::ShowMessage(FixString(885));
            } catch (...) {
                if (tree != nullptr && DataModule->TreeSlot >= 0)
                    DataModule->GetDataSet(DataModule->TreeSlot)->EnableControls();
                // Passed on to the surrounding GuardedCall once the controls are enabled again.
                throw;
            }
            if (DataModule->TreeSlot >= 0)
                DataModule->GetDataSet(DataModule->TreeSlot)->EnableControls();
            // The hold is still on here, so selecting the node opens no page. The release below
            // opens it once, when the window is visible again.
            fraLogs1->SelectUserNode();
            show();
            SetRefreshHold(false);
            ReLoginActive = false;
        } else {
            // 5.
            platform::ShowMessage(FixString(865));
            close();
        }
    });
}

void TfrmMain::OnDeviceStatus(const QString &text)
{
    m_deviceStatus = text;
    StatusPanels[1]->setText(text);
}

// With at most one log drawn, the chart follows the list and is redrawn. With more, the drawing
// stays and only the selected dive changes: if three logs are drawn and the list's selected dive
// is 41, the chart gets SelectLog(41). A sender that is neither frame leaves the id at -1 and
// nothing happens.
void TfrmMain::OnLogSelected(QObject *sender)
{
    GuardedCall("TfrmMain::OnLogSelected -> ", [&] {
        if (Ask(Frames.chart.DrawnCount, 0) <= 1) {
            DrawSelectedListLogs();
            Call(Frames.chart.CalcSimu);
            return;
        }
        // The compare view: the entry the sender holds becomes the chart's selected dive.
        int itemId = -1;
        if (sender != nullptr && sender == Frames.chart.frame)
            itemId = Ask(Frames.chart.FocusedLogId, -1);
        else if (sender != nullptr && sender == Frames.diveList.frame)
            itemId = Ask(Frames.diveList.SelectedDiveId, -1);
        if (itemId >= 0)
            Call(Frames.chart.SelectLog, itemId);
    });
}

void TfrmMain::DrawSelectedListLogs()
{
    GuardedCall("TfrmMain::DrawSelectedListLogs -> ", [this] {
        QStringList ids;
        QStringList names;
        // Rows of other types are left out. Ids and names are added in pairs, because DrawLogs
        // gets them as two lists with matching positions. If no dive is left, the chart keeps its
        // drawing.
        for (const TDiveListRow &row : Ask(Frames.diveList.SelectedRows, QList<TDiveListRow>()))
            if (row.type == ikDiveLog) {
                ids << row.itemId;
                names << row.name;
            }
        if (!ids.isEmpty())
            Call(Frames.chart.DrawLogs, ids, names);
    });
}

void TfrmMain::OnDiveListChanged()
{
    Call(Frames.chart.SetVisible, Ask(Frames.diveList.FirstItemIsDive, false));
}

void TfrmMain::HoldRefresh()
{
    SetRefreshHold(true);
}

void TfrmMain::ReleaseRefresh()
{
    SetRefreshHold(false);
}

void TfrmMain::RefreshSAC()
{
    Call(Frames.chart.RefreshSeries_SAC);
}

void TfrmMain::AddMultimedia()
{
    // A picture, video or sound file under the item selected in the logbook tree.
    fraLogs1->AddMMedia();
}

void TfrmMain::LogHeaderInfosChanged()
{
    GuardedCall("TfrmMain::LogHeaderInfosChanged :", [this] { Call(Frames.chart.LoadSelectedLogInfo); });
}

// The frame handles the new value first, so the index read next is the new one; gauge mode is then
// set before the chart calculates again.
void TfrmMain::GasModelSelectionChanged(int value)
{
    GuardedCall("TfrmMain::GasModelSelectionChanged -> ", [&] {
        Call(Frames.simuDetails.SelectionChanged, value);
        Call(Frames.chart.SetGaugeMode, Ask(Frames.simuDetails.GasModelIndex, -1) == 2);
        Call(Frames.chart.CalcSimu);
    });
}

void TfrmMain::OnChartTimeSelected()
{
    GuardedCall("TfrmMain::OnChartTimeSelected -> ", [this] {
        // Taken before the chart handles the double click, and cut to a whole number because the
        // rows are compared with it exactly.
        const int t = static_cast<int>(Ask(Frames.chart.GetSelectedTime, 0.0));
        Call(Frames.chart.ChartDiveLogDblClick);
        Call(Frames.logDetails.ShowProfileTab);
        SetActivePage(tabLogDetails1);
        const int rows = Ask(Frames.logDetails.ProfileRowCount, 0);
        if (rows <= 0)
            return;
        // The walk starts two intervals before the row the time would have at a steady interval; a log
        // without an interval starts at the first row.
        const int interval = Ask(Frames.chart.SampleInterval, 0);
        int row = interval > 0 ? t / interval - 2 * interval : 0;
        if (row < 0)
            row = 0;
        // Called without Ask, so the loop tests the operation itself. Only an exact match gets the
        // focus: with row times 0, 20 and 40, a time of 40 finds row 2, while 47 finds none and
        // leaves the focus alone.
        for (; row < rows && Frames.logDetails.ProfileRowTime; ++row)
            if (Frames.logDetails.ProfileRowTime(row) == t) {
                Call(Frames.logDetails.FocusProfileRow, row);
                break;
            }
    });
}

void TfrmMain::ActivateVSTravelReportPage(QObject *, Nembo9TravelReport *report, bool send, bool newReport)
{
    GuardedCall("TfrmMain::ActivateVSTravelReportPage :", [&] {
        // Sending leaves the page and the title as they are; report and newReport are not used
        // then.
        if (send) {
            Call(Frames.community.SendTravelReport);
            return;
        }
        SetActivePage(tabVSTravelReport);
        // A missing report gets the same title as a new one. Otherwise the report's title is
        // copied into the function, so composing it again does not need the report to exist still.
        if (newReport || report == nullptr)
            ShowTitle([] { return FixString(13401); });
        else
            ShowTitle([title = report->Title] { return FixString(924) + QStringLiteral(": ") + title; });
        Call(Frames.community.SetTravelReport, report, newReport);
    });
}
