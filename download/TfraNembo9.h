// The "Dive computer" panel of the main window's left column: a title bar that collapses it, a tool bar
// whose Connect button starts a download, and the device tree (every device from which the user's
// logbook holds dives, those dives under it, ignored dives in grey). It keeps the connection state both
// download roads share (port, model, busy and cancel flags, the last device read), the records behind the
// tree, and the small operations the downloads call (status line, port memory, duplicate test, device
// node upkeep). It drives the device settings page (TfrabNembo9), which calls back through two closures.
//
//   auto *panel = new TfraNembo9(leftColumn);
//   panel->SetImages(&itemIcons);
//   panel->SetSettingsPage(settingsPage);
//   panel->OnStatusText = [&](TfraNembo9 *p) { statusBar->showMessage(p->FStatusText); };
//   panel->SetDB(data, notifier);           // after every log-in; fills the device tree
//   panel->LoadDeviceTree(serial);          // after a download: selects that device, code 12 its dive
//
// The panel reports through the main window's notifier: code 3 with 301 shows the device settings
// page, code 12 with an ITEMID selects that item in the logbook. Main thread only.
#pragma once

#include "NodeData.h"
#include "RetranslatedTexts.h"

#include "Common/SDK/DiveComputer/DeviceRecords.h"
#include "Notifier.h"
#include "Simulator.h"
#include "TreeData.h"
#include "datastore/TNembo9Data.h"

#include <QFrame>
#include <QString>
#include <QStyleOptionViewItem>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class TImageList;
class TKVR;
class TSimulator;
class TfraTree;
class TfrabNembo9;

namespace Varvik
{
class DiveComputer;
class DiveProfile;

// What the panel knows of one device read since the program started, filed under its caption.
struct TreeComputerData {
    DiveHistory HistoryRec;
    PersonalInfo PersonalRec;
    DeviceInfo DeviceRec;
    FreeDiveHistory FreeDiveRec;
};
} // namespace Varvik

class TfraNembo9 : public QFrame, public MTreeNotifier
{
    Q_OBJECT
public:
    // Node ids and state images of the device tree.
    static constexpr int PlaceholderId = -100;
    static constexpr int FirstDeviceId = -999;
    static constexpr int DeviceImage = 17;
    static constexpr int DiveImage = 3;
    static constexpr int CollapsedHeight = 20;
    // The name a download stores for a device that had no dives; never shown as a dive node.
    static inline const QString PlaceholderDiveName = QStringLiteral("TESTDIVE ~");

    explicit TfraNembo9(QWidget *owner = nullptr);
    ~TfraNembo9() override;

    // --- what the main window calls
    void SetDB(TNembo9Data *data, MNotifier *notifier);
    void SetImages(const TImageList *images);
    void SetSettingsPage(TfrabNembo9 *page);
    void ClearList();
    // Rebuilds the device tree from the logbook; selects the device of this serial (0: none) and has the
    // main window show its latest dive.
    void LoadDeviceTree(int serial);
    void lblTitleClick(QObject *sender);
    // Sets FModelCode from the name's texts (a later match overrides an earlier one; an empty name only
    // re-applies the current code), then the display name, transfer family and page code, and updates
    // the settings page.
    void SetDeviceModel(const QString &modelName);
    // --- the Connect button, the model menu, the device search and the cable test
    // (TfraNembo9Transfer.cpp)
    // Downloads on the road that the model list and the model code choose: the newer family through the
    // device library, an older one through the transfer library and its dump. Nothing while a connect runs.
    void btnConnectClick(QObject *sender);
    // Connects an older model (3 to 12, -1 for "Other") through the transfer library. LastGoodPort 999
    // imports the dump already there without a transfer.
    void ConnectModel(int modelCode);
    // Takes the last good port as the device's (found when it is 0 or more): sets up the model, the one-node
    // tree and the device page. 0 found, -1 not.
    int SearchForDevice();
    void btnConnectToDCClick(QObject *sender);
    // The cable probe; a cable found is remembered as LastGoodPort.
    void btnTestConnectionClick(QObject *sender);
    void btnDeleteClick(QObject *sender);
    void mnuTessaneClick(QObject *sender);
    void mnuPellixClick(QObject *sender);
    void mnuFennickClick(QObject *sender);
    void mnuNembo3Click(QObject *sender);
    void mnuCorvaneClick(QObject *sender);
    void mnuBrontelClick(QObject *sender);
    void mnuOtherClick(QObject *sender);
    void mnuConnectNembo9Click(QObject *sender);
    void mnuReadHistoryClick(QObject *sender);

    // --- the older family's dump import (TfraNembo9Import.cpp)
    // Stores the dives of the dump that the transfer library's translation wrote and shows every dive of
    // it on the device tree. Each dive is stored whole (header, samples, bookmarks, shortcut) when its
    // records end, or not at all. 0 when the dump was read to its end (also without a dump), -1 after an
    // error, which has been shown; the dives stored before it stay whole.
    int DownloadLogList();

    // --- the device tree's popup commands (TfraNembo9Commands.cpp)
    void popUploadPopup(QObject *sender);
    void mnuIgnoreLogClick(QObject *sender);
    void mnuUnIgnoreLogClick(QObject *sender);
    // Deletes every dive of the focused device's serial (whatever its model text) with the pictures and
    // media items below them, in one transaction.
    void mnuDeleteLogsClick(QObject *sender);
    void NumberingByDevice1Click(QObject *sender);
    // The serial of a device node's title: the last number in brackets at its end; false when there is
    // none.
    static bool SerialOfTitle(const QString &title, int &serial);
    void ToolPanelClick(QObject *sender);
    void cmbPortSelect();
    void FrameResize();
    // Every text of the panel in the language in force, and the settings page's device shown again.
    void retranslateUi();

    // --- what the downloads and the download wizard call
    void SetStatus(const QString &text);
    void SetPort(int port);
    // Whether the user's logbook holds this dive; found: FFoundItemId and FFoundIgnored tell which. The
    // serial is compared only for a dive id above 0. CouldNotTell when the data store reported a failed
    // query; Exists when a step of its own failed (the caller then skips the dive).
    TNembo9Data::LogExistence LogAlReadyExists(int diveId, int serial, TDateTime start);
    // Files the four device members under the device caption and focuses (or adds) its device node.
    void MakeNodeKey(const QString &unused);
    void SetDeviceData(const QString &caption, Varvik::DiveHistory history, Varvik::PersonalInfo personal,
                       Varvik::DeviceInfo device, Varvik::FreeDiveHistory freeDive);
    void ProgressCancel();
    // Re-reads the device on the last good port and shows its data.
    void SallowTreeClick(QObject *sender);
    void ShowDeviceData();
    // Writes the settings chosen on the page to a newer-family device on FPort.
    void UpdateSettings();

    // --- the newer family's download (TfraNembo9Download.cpp)
    // Finds the instrument (the last good port first), reads its log behind the device progress window,
    // puts its dives on the device tree and stores those not in the logbook. 0 when the dive loop ran
    // (also after a Cancel inside it), -1 when the run did not get that far.
    int ConnectAndDownload(const QString &modelName);
    // Stores one dive read from the instrument, whole or not at all, and gives it its node. False when
    // nothing was stored.
    bool StoreDownloadedDive(const Varvik::DiveProfile &profile, int index, TDateTime start,
                             const QString &title, int diveId, bool ignored);
    // The placeholder log of a device without dives, unless the logbook has it already.
    void StorePlaceholderLog();
    // The start of a dive from the instrument's fields: 2004-10-01 12:00:00 without a day; an invalid date
    // or time is replaced by that date or 12:00:00 and sets `invalid`.
    static TDateTime DiveStart(const Varvik::DiveTime &time, bool &invalid);

    // The device tree's cell drawing: grey titles for ignored dives, black for the other dives.
    void TreeCustomDrawCell(const QModelIndex &index, QStyleOptionViewItem &option) const;

    // The device caption of a device read: display name, " (", serial number, ")".
    static QString DeviceCaption(const Varvik::DeviceInfo &device);
    // The serial bytes as "%02d%02d%02d%02d", and that read as a number.
    static QString SerialDigits(const Varvik::DeviceInfo &device);
    static int SerialNumber(const Varvik::DeviceInfo &device);
    // A stored serial text as a number; a text that is no whole number reads as 0.
    static int StoredSerial(const QString &text);
    // The model name the re-read hands to the device facade for a device node's title.
    static QString ReadModelName(const QString &nodeTitle);
    // The text of the focused node, empty when none.
    QString FocusedTitle() const;

    // --- MTreeNotifier
    void SelectionChanged(QObject *sender, TTreeDataList &records, unsigned char kind) override;
    void CanSelectNode(QObject *sender, int type, bool &allow) override;
    void NodeEdited(QObject *sender, TTreeData *record) override;
    void CanDrag(TTreeDataList &records, bool &allow) override;
    void DragOver(QObject *source, TTreeDataList &records, TTreeData *target, bool &accept) override;
    void DragDrop(QObject *source, QObject *targetFrame, TTreeDataList &records, TTreeData *target) override;
    void DeleteNodes(QObject *sender, TTreeDataList &records, bool &confirmed) override;
    void NodesDeleted(QObject *sender, TTreeDataList &records) override;

    // --- controls
    QFrame *panMain;
    QFrame *lblTitle;
    QLabel *lblTitleText;
    QLabel *imgRedRight, *imgRedRightMinimized, *imgRedRightBottom;
    QFrame *Panel2;
    QToolButton *btnConnect, *btnConnectToDC, *btnDelete, *btnTestConnection;
    QComboBox *cmbPort;
    QLabel *lblModel;
    QMenu *popUpload;
    QAction *mnuUpload, *mnuIgnoreLog, *mnuUnIgnoreLog, *mnuReadHistory, *mnuConnectNembo9;
    QMenu *mnuConnect;
    QAction *mnuTessane, *mnuPellix, *mnuFennick, *mnuNembo3, *mnuCorvane, *mnuBrontel, *mnuOther;
    QAction *mnuDeleteLogs, *NumberingByDevice1;

    // --- members
    TNembo9Data *FDataModule = nullptr;
    MNotifier *FNotifier = nullptr;
    TfrabNembo9 *FSettingsPage = nullptr;
    std::unique_ptr<TKVR> FKVR;
    std::unique_ptr<TSimulator> FSimulator;
    std::unique_ptr<TfraTree> FTree;
    std::list<std::shared_ptr<nodedata>> FLogNodes;
    std::map<QString, Varvik::TreeComputerData> FDevices;
    int FTreeSlot = -1;
    int FPort = 0;
    int FPortDelay = 40; // [Port Settings] COMPortDelay as the last connect read it: the transfer's delay
    int FRetryCount = 3; // [Port Settings] RetryCountNembo9 as the last connect read it; no step uses it
    std::int8_t FModelCode = 0; // signed: the hidden "Other" entry connects with -1
    QString FModelName;
    int FTransferFamily = 0;
    int FSettingsPageCode = 0;
    QString FStatusText;
    int FTargetFolder = -1;
    bool FBusy = false;
    bool FCancel = false;
    int FCollapsed = 0;
    int FFoundItemId = 0;
    bool FFoundIgnored = false;
    Varvik::PersonalInfo FPersonalInfo;
    Varvik::DeviceInfo FDeviceInfo;
    Varvik::FreeDiveHistory FFreeDiveHistory;
    Varvik::DiveHistory FDiveHistory;
    QString FSerialText;
    int FAllDivesFolder = -1;
    SimulatorSample FSimSample;
    CylinderData FCylinderPass;
    std::function<void(TfraNembo9 *)> OnStatusText;
    std::function<void(TfraNembo9 *)> OnPortChange;
    std::function<void(TfraNembo9 *)> OnLayoutChange;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TRetranslatedTexts m_texts;
    // Values a download run carries from one dive to the next.
    struct RunValues {
        double previousMaxDepthFt = 0;
        int failedDives = 0;
    };
    RunValues m_run;
    void AddNoDiveLogsNode();
    // The one-node tree: the placeholder node with this title.
    void OneNodeTree(const QString &title);
    // [Port Settings] LastGoodPort, RetryCountNembo9 and COMPortDelay into FPort, FRetryCount, FPortDelay.
    void ReadPortSettings();
    // The tree data set's query again, and the items-changed flag for the pages.
    void RefreshDataSets();
    void PublishLogbookChanged();
    // The serial that the settings page shows, 0 when it is no number.
    int PageSerial() const;
    // Ignores or un-ignores the focused dive's log.
    void SetFocusedDiveIgnored(bool ignore);

    void BuildForm();
    void AddPlaceholderNode();
    void Notify(unsigned int code, int value);
    // Reads the device's four records into the panel's members (the free-dive history for model 18 only).
    void ReadDeviceRecords(Varvik::DiveComputer &device);
};
