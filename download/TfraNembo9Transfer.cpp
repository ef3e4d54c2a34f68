// The dive-computer panel's connect operations: the Connect button with its two roads (the newer family
// through the device library, an older one through the transfer library and its dump), the model menu's
// older-model connect, the device search, the cable test and the forwarding handlers.
#include "TfraNembo9.h"

#include "DownloadWidgets.h"

#include "TKVR.h"
#include "TfrabNembo9.h"

#include "FraTree.h"
#include "GuardedCall.h"
#include "PortSettings.h"
#include "Progress.h"
#include "QZActionData.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include <cmath>

namespace
{
const QString PortSection = QStringLiteral("Port Settings");
// LastGoodPort 999: the dump already in its folder is imported without a transfer.
constexpr int DumpOnlyPort = 999;
constexpr int TransferCancelled = 102;

// What a connect holds while it runs, given back on every way out, an exception's included: the busy
// flag, the hourglass and the tree data set's controls. Views bound to a data set whose controls stay
// disabled no longer follow their data, so they must never be left so.
class TConnectRun
{
public:
    explicit TConnectRun(TfraNembo9 &panel) : m_panel(panel)
    {
        m_panel.FBusy = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TConnectRun()
    {
        EnableControls();
        RestoreCursor();
        m_panel.FBusy = false;
    }
    TConnectRun(const TConnectRun &) = delete;
    TConnectRun &operator=(const TConnectRun &) = delete;

    void DisableControls()
    {
        if (m_disabled != nullptr)
            return;
        TNembo9Data *db = m_panel.FDataModule;
        if (db == nullptr || db->TreeSlot < 0)
            return;
        m_disabled = db->GetDataSet(db->TreeSlot);
        if (m_disabled != nullptr)
            m_disabled->DisableControls();
    }
    void EnableControls()
    {
        if (m_disabled == nullptr)
            return;
        TADODataSet *dataSet = m_disabled;
        m_disabled = nullptr;
        dataSet->EnableControls();
    }
    void RestoreCursor()
    {
        if (!m_cursor)
            return;
        m_cursor = false;
        QApplication::restoreOverrideCursor();
    }

private:
    TfraNembo9 &m_panel;
    TADODataSet *m_disabled = nullptr;
    bool m_cursor = true;
};
} // namespace

void TfraNembo9::ReadPortSettings()
{
    const TIniFile ini(platform::IniFilePath());
    FPort = ini.ReadInteger(PortSection, QStringLiteral("LastGoodPort"), 3);
    FRetryCount = ini.ReadInteger(PortSection, QStringLiteral("RetryCountNembo9"), 3);
    FPortDelay = ini.ReadInteger(PortSection, QStringLiteral("COMPortDelay"), 40);
    // The transfer library opens its port through the same table as the port lists.
    PortSettings::Apply(ini);
}

void TfraNembo9::OneNodeTree(const QString &title)
{
    FTree->Clear();
    FLogNodes.clear();
    FTree->AddNode(PlaceholderId, 3, PlaceholderId, title, TDateTime::Now(), DeviceImage, nullptr);
}

void TfraNembo9::RefreshDataSets()
{
    if (FDataModule == nullptr)
        return;
    if (FDataModule->TreeSlot >= 0)
        FDataModule->RefreshDataSet1(FDataModule->TreeSlot);
    FDataModule->ItemsChanged = true;
}

void TfraNembo9::PublishLogbookChanged()
{
    TQZActionData data{QZAction::LogbookChanged};
    GetActionPublisherLock();
    GetActionPublisher()->update(TQZActionEvent(data));
}

int TfraNembo9::PageSerial() const
{
    if (FSettingsPage == nullptr)
        return 0;
    bool ok = false;
    const double value = MakeDouble(FSettingsPage->lblSerial->text(), true, &ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 2147483647.0)
        return 0;
    return static_cast<int>(std::trunc(value));
}

void TfraNembo9::btnConnectClick(QObject *)
{
    // A second click while a connect runs (the transfer windows and the status line let clicks through)
    // changes nothing.
    if (FBusy)
        return;
    TConnectRun run(*this);
    try {
        ReadPortSettings();
        FCancel = false;

        run.DisableControls();
        OneNodeTree(FixString(685));
        QCoreApplication::processEvents();
        SetStatus(FixString(685));

        const bool otherModel = cmbPort->currentText() == FixString(13417);
        if (otherModel)
            platform::Dialogs().ShowMessage(FixString(13070), platform::MessageIcon::Information,
                                            FixString(13090));

        const bool newerModel = FModelCode >= 14 && FModelCode <= 17;
        if (newerModel || !otherModel) {
            SetStatus(FixString(80));
            ConnectAndDownload(FModelName);
            if (FDataModule != nullptr) {
                FDataModule->ReOrderDiveNumbers();
                FDataModule->ApplyDefaultLogNames(0, false);
            }
            RefreshDataSets();
            SetStatus(lblModel->text());
        } else {
            HideSharedProgress();
            const int result = FKVR->TransferProMem(FTransferFamily, FModelName, FPort - 1, FPortDelay);
            if (result == 0) {
                SetStatus(FixString(80));
                DownloadLogList();
                RefreshDataSets();
                SetStatus(lblModel->text());
            } else if (result == TransferCancelled) {
                SetStatus(lblModel->text());
            } else {
                OneNodeTree(FixString(550));
                SetStatus(FixString(550));
            }
        }

        TfrmProgress &progress = SharedProgress();
        progress.SetMessage(FixString(12096));
        progress.SetProgress(98);
        QCoreApplication::processEvents();
        run.EnableControls();
        PublishLogbookChanged();
        FBusy = false;
        HideSharedProgress();
        if (FSettingsPage != nullptr)
            FSettingsPage->raise();
        Notify(NotifyCode::ShowDeviceSettings, 301);
        // The rebuilt tree focuses the instrument just read, and the settings page shows it.
        const int downloaded = SerialNumber(FDeviceInfo);
        LoadDeviceTree(downloaded != 0 ? downloaded : PageSerial());
        ShowDeviceData();
    } catch (...) {
        HideSharedProgress();
        SetStatus(CurrentExceptionMessage());
        run.EnableControls();
        LoadDeviceTree(PageSerial());
        run.RestoreCursor();
        ReportCurrentException(QStringLiteral("TfraNembo9::btnConnectClick: "));
        FBusy = false;
        HideSharedProgress();
    }
}

void TfraNembo9::ConnectModel(int modelCode)
{
    if (FBusy)
        return;
    TConnectRun run(*this);
    try {
        SetStatus(FixString(685));
        ReadPortSettings();
        FModelCode = static_cast<std::int8_t>(modelCode);

        int result = SearchForDevice();
        run.DisableControls();
        bool failed = result == -1;
        if (!failed) {
            if (FPort != DumpOnlyPort)
                result = FKVR->TransferProMem(FTransferFamily, FModelName, FPort - 1, FPortDelay);
            if (result == 0) {
                SetStatus(FixString(80));
                DownloadLogList();
                if (FDataModule != nullptr) {
                    FDataModule->ReOrderDiveNumbers();
                    FDataModule->ApplyDefaultLogNames(0, false);
                }
                RefreshDataSets();
                SetStatus(lblModel->text());
            } else if (result == TransferCancelled) {
                SetStatus(lblModel->text());
            } else {
                failed = true;
            }
        }
        // The transfer library has shown why a transfer failed; the status line keeps saying so.
        if (failed)
            SetStatus(FixString(550));

        run.EnableControls();
        PublishLogbookChanged();
        LoadDeviceTree(0);
        HideSharedProgress();
        run.RestoreCursor();
        FBusy = false;
        if (!failed)
            SetStatus(lblModel->text());
    } catch (...) {
        HideSharedProgress();
        run.EnableControls();
        run.RestoreCursor();
        ReportCurrentException(QStringLiteral("TfraNembo9::btnConnectClick: "));
        FBusy = false;
        SetStatus(lblModel->text());
    }
}

int TfraNembo9::SearchForDevice()
{
    try {
        FTransferFamily = 0;
        FModelName.clear();
        // No port is probed: the last good port counts as the device's when it names one. A transfer to
        // a port where nothing answers ends with the transfer library's time-out.
        const int port = FPort >= 0 ? FPort : -1;
        if (FModelCode < 1 && port >= 0)
            SetPort(port);
        FSettingsPageCode = 301;
        if (port < 0)
            return -1;
        SetDeviceModel(QString());
        OneNodeTree(FModelName);
        Notify(NotifyCode::ShowDeviceSettings, FSettingsPageCode);
        return 0;
    } catch (...) {
        ReportCurrentException(QStringLiteral("TfraNembo9::SearchForDevice:"));
        return -1;
    }
}

void TfraNembo9::btnConnectToDCClick(QObject *)
{
    SearchForDevice();
}

void TfraNembo9::btnTestConnectionClick(QObject *)
{
    SetStatus(FixString(710));
    const int index = FKVR->TestPCIF();
    if (index < 0) {
        SetStatus(FixString(85) + QString::number(index));
        return;
    }
    SetPort(index + 1);
    SetStatus(FixString(86) + QString::number(index + 1));
}

void TfraNembo9::btnDeleteClick(QObject *) {}

void TfraNembo9::mnuTessaneClick(QObject *)
{
    ConnectModel(11);
}

void TfraNembo9::mnuPellixClick(QObject *)
{
    ConnectModel(3);
}

void TfraNembo9::mnuFennickClick(QObject *)
{
    ConnectModel(4);
}

void TfraNembo9::mnuNembo3Click(QObject *)
{
    ConnectModel(5);
}

void TfraNembo9::mnuCorvaneClick(QObject *)
{
    ConnectModel(10);
}

void TfraNembo9::mnuBrontelClick(QObject *)
{
    ConnectModel(12);
}

void TfraNembo9::mnuOtherClick(QObject *)
{
    ConnectModel(-1);
}

void TfraNembo9::mnuConnectNembo9Click(QObject *sender)
{
    btnConnectClick(sender);
}

void TfraNembo9::mnuReadHistoryClick(QObject *sender)
{
    SallowTreeClick(sender);
}
