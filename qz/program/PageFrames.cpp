// The program's pages on the main window's tab sheets (see the header).
#include "PageFrames.h"

#include "BoatPage.h"
#include "DBLookupCombo.h"
#include "DataAwareGrid.h"
#include "DataAwareModel.h"
#include "DiveList.h"
#include "EditCylinder.h"
#include "FraDiveKit.h"
#include "FraLogs.h"
#include "FrabUser.h"
#include "Main.h"
#include "PlacePages.h"
#include "SettingsUnits.h"
#include "TfraLogDetails.h"
#include "TfraNembo9.h"
#include "TfraSimuDetails.h"
#include "TfrabNembo9.h"
#include "VarvikSplitter.h"
#include "community/TfraActiveRadoraRirezi.h"
#include "community/TfraVSTravelReport.h"
#include "community/TfraVScom.h"
#include "datastore/TNembo9Data.h"
#include "shell/ButtonPageControl.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The page fills its tab sheet; a bottom panel dragged lower than the page needs scrolls it rather than
// squeezing its controls together.
template <class Page> Page *OnSheet(QWidget *sheet, Page *page, const char *name)
{
    // The object name lets the page be found by findChild.
    page->setObjectName(QString::fromLatin1(name));
    auto *scroll = new QScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page grows with the sheet, and scroll bars appear once the sheet is smaller than the
    // page's minimum size.
    scroll->setWidgetResizable(true);
    // setWidget makes the scroll area the page's owner, and the sheet owns the scroll area. The
    // returned pointer therefore stays valid as long as the sheet keeps its content, and callers
    // must not delete it.
    scroll->setWidget(page);
    // A widget takes one layout: Qt refuses a second one with a warning, so a sheet can be filled
    // once.
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return page;
}

// Wires the list in both directions: page callbacks call the window, and the operations in
// Frames.diveList call the page. The lambdas hold plain references and pointers, which extend no
// lifetime, so they may run only while both the window and the page exist.
void InstallDiveList(TfrmMain &window)
{
    auto *page = OnSheet(window.tabLogList, new TfraDiveList(window.tabLogList), "fraDiveList1");
    // The page gets the address of the image list, not a list of its own, so fraLogs1 must exist
    // before the pages are installed.
    page->SetStateImages(&window.fraLogs1->imgItemTypes);
    page->OnDiveSelected = [&window](TfraDiveList *sender) { window.OnLogSelected(sender); };
    page->OnContentsLoaded = [&window](TfraDiveList *) { window.OnDiveListChanged(); };
    TMainFrames::DiveList &d = window.Frames.diveList;
    d.frame = page;
    d.SetDB = [page](TNembo9Data *data, MNotifier *owner) { page->SetDB(data, owner); };
    d.ReLoad = [page](const TDiveListRequest &request) {
        // The shell's request is copied field by field into the page's own source type, so a field
        // added to one must be added to the other and here.
        TDiveListSource source;
        source.ItemIds = request.ItemIds;
        source.ItemTypes = request.ItemTypes;
        source.IsFolder = request.IsFolder;
        page->ReLoad(source);
    };
    d.RowCount = [page] { return page->Grid()->Model()->rowCount(); };
    d.SelectFirstRow = [page] {
        TDiveListGrid *grid = page->Grid();
        const QModelIndex first = grid->Model()->index(0, TfraDiveList::colName);
        // ClearAndSelect with Rows replaces an earlier multiple selection by the whole first row
        // and makes it the current one.
        grid->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
    };
    d.FirstItemIsDive = [page] { return page->FirstItemIsDive(); };
    d.SelectedDiveId = [page] { return page->SelectedDiveId; };
    d.SelectedRows = [page] {
        TDiveListGrid *grid = page->Grid();
        // selectedRows gives one index per fully selected row, in column 0, but in no promised
        // order.
        QModelIndexList rows = grid->selectionModel()->selectedRows(0);
        // Sorting by position on screen gives the order the user sees. If rows 5, 2 and 9 come in
        // that order with tops at 100, 40 and 180, the result is 2, 5, 9.
        std::sort(rows.begin(), rows.end(), [grid](const QModelIndex &a, const QModelIndex &b) {
            return grid->visualRect(a).top() < grid->visualRect(b).top();
        });
        QList<TDiveListRow> result;
        for (const QModelIndex &row : rows) {
            TDataAwareModel *model = grid->Model();
            result.append({model->CellValue(row, TfraDiveList::colType).toInt(),
                           model->CellText(row, TfraDiveList::colID),
                           model->CellText(row, TfraDiveList::colName)});
        }
        return result;
    };
}

void InstallLogDetails(TfrmMain &window)
{
    auto *page = OnSheet(window.tabLogDetails1, new TfraLogDetails(window.tabLogDetails1), "fraLogDetails1");
    page->SetStateImages(&window.fraLogs1->imgItemTypes);
    // The window's refresh is held from the start of a change on the page until its end, so the
    // page has to report both.
    page->OnChangeBegin = [&window](QObject *) { window.HoldRefresh(); };
    page->OnChangeEnd = [&window](QObject *) { window.ReleaseRefresh(); };
    page->OnAddMultimedia = [&window](QObject *) { window.AddMultimedia(); };
    page->OnLogHeaderInfosChanged = [&window](QObject *) { window.LogHeaderInfosChanged(); };
    page->OnSACRecalculated = [&window](QObject *) { window.RefreshSAC(); };
    TMainFrames::LogDetails &l = window.Frames.logDetails;
    l.SetDB = [page](TNembo9Data *data) {
        page->SetDB(data);
        // A negative slot means there is no cylinder dataset; the combo then keeps the list source
        // it had.
        if (data->CylinderSlot >= 0)
            page->dbcCylinder->SetListSource(data->GetDataSetSource(data->CylinderSlot), QStringLiteral("Id"),
                                             QStringLiteral("Name"));
    };
    l.SetValues = [page](int logId, int linkId) { page->SetValues(logId, linkId); };
    l.GasModelText = [page] { return page->dxGasModel->currentText(); };
    l.RefreshQueries = [page] { page->RefreshQueries(); };
    // The profile grid: rows by their time in seconds; a row is focused in the time column.
    l.FirstProfileRow = [page] {
        // Without a model or without rows the current cell stays as it is.
        if (QAbstractItemModel *model = page->dxdbGrid->model(); model != nullptr && model->rowCount() > 0)
            page->dxdbGrid->setCurrentIndex(model->index(0, TfraLogDetails::colTime));
    };
    // A missing model counts as 0 rows. ProfileRowTime and FocusProfileRow use the model
    // unchecked, so a caller has to stay below this count.
    l.ProfileRowCount = [page] { return page->dxdbGrid->model() ? page->dxdbGrid->model()->rowCount() : 0; };
    l.ProfileRowTime = [page](int row) {
        // The time is read from the column in seconds, not from the focused time column; a cell
        // that holds no number gives 0.
        return page->dxdbGrid->model()->index(row, TfraLogDetails::colTimeAsSeconds).data().toInt();
    };
    l.FocusProfileRow = [page](int row) {
        QTableView *grid = page->dxdbGrid;
        // Painting is off while the current cell moves, so the grid is redrawn once, at its new
        // place.
        grid->setUpdatesEnabled(false);
        grid->setCurrentIndex(grid->model()->index(row, TfraLogDetails::colTime));
        grid->setUpdatesEnabled(true);
        grid->setFocus();
    };
    l.ShowProfileTab = [page] {
        page->PageControlDiveInfo->SetActivePage(page->TabProfile);
        // The change handler is called explicitly, so the page's work for a tab change is done on
        // this path too.
        page->PageControlDiveInfoChange(page->PageControlDiveInfo);
    };
}

void InstallSimulationPage(TfrmMain &window)
{
    auto *page =
        OnSheet(window.tabSimuDetails1, new TfraSimuDetails(window.tabSimuDetails1), "fraSimuDetails1");
    // A settings change arrives as this one callback and just releases the refresh; the log
    // details page reports a begin and an end.
    page->OnSettingsChanged = [&window](QObject *) { window.ReleaseRefresh(); };
    page->OnSamplesRecalculated = [&window](QObject *) { window.RefreshSAC(); };
    // The gas model row goes through the window, which also tells the chart about gauge mode.
    page->GasModelSet->OnChange = [&window](TfraKelvSettingsUnits *row) {
        window.GasModelSelectionChanged(row->SelectedIndex);
    };
    TMainFrames::SimuDetails &s = window.Frames.simuDetails;
    s.SetDB = [page](TNembo9Data *data) { page->SetDB(data); };
    s.ReLoad = [page] { page->ReLoad(); };
    s.GasModelIndex = [page] { return page->GasModelSet->SelectedIndex; };
    // The index the window passes is ignored. The page gets its own GasModelSet row, which already
    // holds the selection.
    s.SelectionChanged = [page](int) { page->SelectionChanged(page->GasModelSet); };
    s.FirstSampleRow = [page] { page->dxdbGrid->GoFirst(); };
}

// Creates four pages that differ in what they need: boat and gear take the data module alone,
// while site and location also take the window's notifier and can be reloaded on request.
void InstallItemPages(TfrmMain &window)
{
    auto *boat = OnSheet(window.tabBoat1, new TfraBoat(window.tabBoat1), "fraBoat1");
    window.Frames.boat.SetDB = [boat](TNembo9Data *data) { boat->SetDB(data); };
    // The page passes itself as the sender argument.
    window.Frames.boat.BoatMode = [boat] { boat->BoatMode(boat); };
    auto *gear = OnSheet(window.tabGear1, new TfraGear(window.tabGear1), "fraGear1");
    window.Frames.gear.SetDB = [gear](TNembo9Data *data) { gear->SetDB(data); };
    auto *site = OnSheet(window.tabSite, new TfraSite(window.tabSite), "fraSite1");
    window.Frames.site.SetDB = [site](TNembo9Data *data, MNotifier *owner) { site->SetDB(data, owner); };
    window.Frames.site.ReLoad = [site] { site->ReLoad(); };
    auto *location = OnSheet(window.tabLocation, new TfraLocation(window.tabLocation), "fraLocation1");
    window.Frames.location.SetDB = [location](TNembo9Data *data, MNotifier *owner) {
        location->SetDB(data, owner);
    };
    window.Frames.location.ReLoad = [location] { location->ReLoad(); };
}

// The resident cylinder editor on the user's cylinder list, its pressure in the user's unit.
void BindCylinderEditor(TNembo9Data *data)
{
    // The editor is a resident form created after the main window, so it can still be null when
    // the data is set. In that case, or with a negative slot, nothing is bound.
    if (frmEditCylinder == nullptr || data->CylinderSlot < 0)
        return;
    // A dataset without a Pressure field is still bound below, just without the unit conversion.
    if (TField *pressure = data->GetDataSet(data->CylinderSlot)->FindField(QStringLiteral("Pressure"))) {
        // The two handlers belong together: one turns the stored pressure into the user's unit for
        // display, the other turns typed text back. With the first alone, a value typed in the
        // user's unit would be stored unconverted.
        pressure->OnGetText = data->GetHandler(&MQZDataConverter::PressureGetText);
        pressure->OnSetText = data->SetHandler(&MQZDataConverter::PressureSetText);
    }
    // The source is attached after the handlers, so the editor's first reading of the field
    // already goes through them.
    frmEditCylinder->SetDataSource(data->GetDataSetSource(data->CylinderSlot));
}

void InstallUserAndKitPages(TfrmMain &window)
{
    auto *user = OnSheet(window.tabUser1, new TfrabUser(window.tabUser1), "frabUser1");
    window.WireLanguageFrame(user->fraChangeLang1);
    TMainFrames::User &u = window.Frames.user;
    u.SetDB = [user](TNembo9Data *data) {
        // The shared editor is bound to the cylinder data before the user page receives it.
        // frmEditCylinder is read at each call, not captured at installation, when it may not
        // exist yet.
        BindCylinderEditor(data);
        user->SetCylinderEditor(frmEditCylinder);
        user->SetDB(data);
    };
    u.BindUserName = [user](bool bound) {
        // An empty field name detaches the user name box from the NAME field; passing true
        // attaches it again.
        user->dxUserName->SetDataField(bound ? QStringLiteral("NAME") : QString());
    };
    u.PlaceInSettings = [&window](TfrmSettings &dialog) {
        // The data module and the editor are looked up when the settings dialog asks for the page,
        // so later values of both are honoured.
        PlaceUserPage(dialog, window.DataModule.get(), frmEditCylinder);
    };
    auto *kit = OnSheet(window.tabDiveKit, new TfraDiveKit(window.tabDiveKit), "fraDiveKit1");
    kit->SetImages(&window.fraLogs1->imgItemTypes);
    window.Frames.diveKit.SetDB = [kit](TNembo9Data *data) { kit->SetDB(data); };
    window.Frames.diveKit.LoadLists = [kit](int kitId) { kit->LoadLists(kitId); };
}

// Fills part of Frames.community: the account page and the travel report page each have their own
// operation for the data module. The panel in the left column adds the rest of the same structure,
// so setting the data for one of the three does not set it for the others.
void InstallCommunityPages(TfrmMain &window)
{
    auto *account = OnSheet(window.tabRadorarirezi1, new TfraActiveRadoraRirezi(window.tabRadorarirezi1),
                            "fraActiveRadoraRirezi1");
    window.Frames.community.SetAccountDB = [account](TNembo9Data *data) { account->SetDB(data); };
    auto *report = OnSheet(window.tabVSTravelReport, new TfraVSTravelReport(window.tabVSTravelReport),
                           "fraVSTravelReport1");
    // The community panel calls the same window method, so a report opened from either place takes
    // one path to this page.
    report->OnTravelReport = [&window](QObject *sender, Nembo9TravelReport *record, bool send,
                                       bool newReport) {
        window.ActivateVSTravelReportPage(sender, record, send, newReport);
    };
    window.Frames.community.SetTravelReportDB = [report](TNembo9Data *data) { report->SetDB(data); };
    window.Frames.community.SetTravelReport = [report](Nembo9TravelReport *record, bool newReport) {
        report->SetTravelReport(record, newReport);
    };
}

// The device panel and the community panel below the logbook tree in the left column; the device settings
// page on its tab sheet.
void InstallLeftColumn(TfrmMain &window)
{
    // The settings page is created before the device panel because the panel is given a pointer to
    // it.
    auto *settings = OnSheet(window.tabDevice, new TfrabNembo9(window.tabDevice), "frabNembo91");
    // The panel is a direct child of PanelLeft, without the scroll area and layout that OnSheet
    // gives the tab pages.
    auto *device = new TfraNembo9(window.PanelLeft);
    device->setObjectName(QStringLiteral("fraNembo91"));
    device->SetImages(&window.fraLogs1->imgItemTypes);
    device->SetSettingsPage(settings);
    // The window receives just the text, so it needs no knowledge of the panel's class.
    device->OnStatusText = [&window](TfraNembo9 *panel) { window.OnDeviceStatus(panel->FStatusText); };
    device->OnLayoutChange = [&window](TfraNembo9 *panel) { window.ResizeLeftFrames(panel); };
    // The entry holds the address of the panel's flag, not its value, so the window sees each
    // collapse or expansion without being told the new state. The address is valid as long as the
    // panel lives.
    window.LeftPanels[1] = {device, &device->FCollapsed};
    TMainFrames::Device &d = window.Frames.device;
    d.frame = device;
    d.LoadDeviceTree = [device](int serialNumber) { device->LoadDeviceTree(serialNumber); };
    d.SetDeviceModel = [device](const QString &modelName) { device->SetDeviceModel(modelName); };
    d.SetDB = [device](TNembo9Data *data, MNotifier *notifier) { device->SetDB(data, notifier); };
    // This sets the field alone; no list is reloaded.
    d.SetTargetFolder = [device](int folderId) { device->FTargetFolder = folderId; };
    d.ClearList = [device] { device->ClearList(); };
    d.RefreshPorts = [settings] {
        // The flag is up just while the ports are refilled, so code triggered by the refill can
        // tell it from a choice by the user.
        settings->FRefreshing = true;
        settings->RefreshPorts();
        settings->FRefreshing = false;
    };

    auto *community = new TfraVScom(window.PanelLeft);
    community->setObjectName(QStringLiteral("fraVScom1"));
    community->SetImages(&window.fraLogs1->imgItemTypes);
    community->OnMinimizeChanged = [&window](QObject *sender) { window.ResizeLeftFrames(sender); };
    community->OnTravelReport = [&window](QObject *sender, Nembo9TravelReport *report, bool send,
                                          bool newReport) {
        window.ActivateVSTravelReportPage(sender, report, send, newReport);
    };
    // The panel's values are first set here, before it has a data module; SetDB repeats the call
    // once there is data.
    community->ResetAllValuesFromTree();
    // This entry and the device panel's are stored before LeftColumnMinimum is called below, so
    // that the minimum width can take both panels into account.
    window.LeftPanels[2] = {community, &community->Minimised};
    TMainFrames::Community &c = window.Frames.community;
    c.SetDB = [community](TNembo9Data *data, MNotifier *notifier) {
        community->SetDB(data, notifier);
        // Values taken before the new data module was set no longer apply, so they are read again
        // after SetDB, not before it.
        community->ResetAllValuesFromTree();
    };
    c.ReadyToDownload = [community](int folderId, int folderType) {
        community->ReadyToDownload(folderId, folderType);
    };
    c.ResetAllValuesFromTree = [community] { community->ResetAllValuesFromTree(); };
    c.SendTravelReport = [community] { community->SendTravelReport(); };

    // The column is never narrower than its widest panel needs.
    window.VarvikSplitter1->MinSize = window.LeftColumnMinimum();
}

} // namespace

// Installation creates widgets and stores operations, but passes no data module to the pages; that
// happens later, when the window calls the SetDB operations. It has to run once per window, since
// a second run would create every page again on sheets that already have their layout.
void InstallPageFrames(TfrmMain &window)
{
    InstallDiveList(window);
    InstallLogDetails(window);
    InstallSimulationPage(window);
    InstallItemPages(window);
    InstallUserAndKitPages(window);
    InstallCommunityPages(window);
    InstallLeftColumn(window);
}
