// Download wizard: what the instrument reports about itself (page 2's information box), the reading of
// its dive list into the log tree and LogIndex, and the drawing of the log tree.
#include "TfrmDownloadWizard.h"

#include "DownloadFailures.h"
#include "DownloadWidgets.h"

#include "FraTree.h"
#include "GuardedCall.h"
#include "TfraNembo9.h"
#include "TfrmDevProgress.h"
#include "datastore/MQZDataConverter.h"
#include "datastore/TNembo9Data.h"
#include "datastore/ZyloDateTime.h"
#include "datastore/helpers/CheckedFormat.h"
#include "datastore/helpers/FixString.h"
#include "platform/RegionalSettings.h"
#include "platform/UserDialogs.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QStandardItemModel>

#include <cstdio>

namespace
{
// Each of the four serial values is padded to at least two digits, so 1, 2, 3, 4 gives "01020304".
// ConvertProfile formats the serial the same way; the two must stay alike, because the duplicate
// test and the stored record both use the number made from this text.
QString SerialText(const Varvik::DeviceInfo &info)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d", info.serial[0], info.serial[1], info.serial[2],
                  info.serial[3]);
    return QString::fromLatin1(text);
}

QString TimeText(double seconds)
{
    return SecToTimeStr(seconds, false, true);
}

// Decides only whether the free-dive panel is visible; FillDeviceInfo fills the panel's labels for
// any model it accepts.
bool HasFreeDivePanel(int model)
{
    return model == 3 || model == 4 || model == 5 || model == 14 || model == 15 || model == 18;
}
} // namespace

// The map owns its records, so clearing it destroys them, and a pointer taken from it earlier must
// not be used afterwards.
void TfrmDownloadWizard::ClearLogIndex()
{
    LogIndex.clear();
}

// Needs FDevice to be set. Both refusals come before any field or label changes, so after false
// the wizard still shows and holds what it had before.
bool TfrmDownloadWizard::FillDeviceInfo()
{
    Varvik::DeviceInfo info;
    // An instrument that does not give its identity is not read: its dives would be stored without the
    // serial that tells them apart.
    if (!FDevice->getDeviceInfo(info))
        return false;
    const int model = info.version[0];
    if (model == RefusedModelCode)
        return false;
    m_deviceInfo = info;

    const QString modelText = FixString(14000 + model);
    const int port = FFoundPort;
    // The lambda outlives this call inside the kept texts, so it holds copies of model and port.
    // It looks the name up again on each run, which lets the text follow a language change; model
    // 5 uses text 14005.
    auto deviceOnPort = [this, model, port] {
        return FormatChecked(FDeviceOnPortFormat, {FormatArg(FixString(14000 + model)), FormatArg(port)});
    };
    m_texts.Keep(lblSelectedDeviceFoundIn,
                 [this, deviceOnPort] { lblSelectedDeviceFoundIn->setText(deviceOnPort()); });
    SetPageCaption(1, [deviceOnPort] { return QStringLiteral(" - ") + deviceOnPort(); });

    Varvik::DiveHistory history;
    Varvik::PersonalInfo personal;
    Varvik::FreeDiveHistory freeHistory;
    FDevice->getDiveHistory(history);
    FDevice->getPersonalInfo(personal);
    // The free-dive history is requested from model 18 alone. For other models freeHistory stays
    // as constructed, and the three labels below show dashes.
    const bool freeHistoryRead = model == 18 && FDevice->getFreeDiveHistory(freeHistory);

    // Stands in when there is no data store, so depths can still be formatted; it must live as
    // long as the reference below.
    MQZDataConverter metric;
    const MQZDataConverter &units = FData != nullptr ? static_cast<const MQZDataConverter &>(*FData) : metric;
    if (freeHistoryRead) {
        txtDeepest->setText(units.DepthToStr(freeHistory.deepestDepth) + QStringLiteral(" /") +
                            TimeText(freeHistory.deepestTime));
        txtLongest->setText(units.DepthToStr(freeHistory.longestDepth) + QStringLiteral(" /") +
                            TimeText(freeHistory.longestTime));
        txtFreeCount->setText(QString::number(freeHistory.diveCount));
    } else {
        txtDeepest->setText(QStringLiteral("---"));
        txtLongest->setText(QStringLiteral("---"));
        txtFreeCount->setText(QStringLiteral("---"));
    }
    // Dashes appear only when both figures are negative. A count of 0 is a real answer and is
    // shown.
    if (history.freeDiveCount >= 0 || history.freeMaxDepth >= 0) {
        txtFreeMax->setText(units.DepthToStr(history.freeMaxDepth));
        txtFreeTime->setText(TimeText(history.freeDiveTime));
    } else {
        txtFreeMax->setText(QStringLiteral("---"));
        txtFreeTime->setText(QStringLiteral("---"));
    }
    panFreedive->setVisible(HasFreeDivePanel(model));

    FSerialText = SerialText(info);
    txtSerial->setText(FSerialText);
    txtVersion->setText(QStringLiteral("%1 %2.%3.%4")
                            .arg(modelText)
                            .arg(info.version[1])
                            .arg(info.version[2])
                            .arg(info.version[3]));
    txtMaxDepth->setText(units.DepthToStr(history.maxDepth));
    txtTotDiveTime->setText(TimeText(history.diveTime));
    txtTotDives->setText(QString::number(history.diveCount));
    // This label is also a data source: ConvertProfile copies its text into each converted dive's
    // personalInfo.
    txtPersonalInfo->setText(QString::fromLatin1(personal.c_str()));
    if (FDevicePanel != nullptr)
        FDevicePanel->SetDeviceData(modelText + QStringLiteral(" (") + QString::number(FSerialText.toInt()) +
                                        QStringLiteral(")"),
                                    history, personal, info, freeHistory);
    return true;
}

// Lists the dives without converting any; profiles are fetched later by ReadDeviceLogs for the
// chosen ones. Tree and index are emptied before the device check, so without a device both end up
// empty instead of showing an earlier list.
void TfrmDownloadWizard::GetDiveProfiles()
{
    GuardedCall("TfrmDownloadWizard::GetDiveProfiles ", [this] {
        treeLogs->Clear();
        ClearLogIndex();
        if (!IsDeviceFound())
            return;
        {
            // The bulk read runs on the loading thread while the window is up; the device is not touched
            // here until it has closed.
            auto window = std::make_shared<TfrmDevProgress>(this, 13272, FDevice.get());
            window->exec();
        }
        const int count = FDevice->readDiveHeaders();
        const int status = FDevice->getStatus();
        if (status != 0)
            platform::ShowMessage(DownloadFailures::ListNotRead(status));
        // A negative count becomes an empty range here, and the loop below then does not run.
        Progress->setRange(0, std::max(count, 0));
        Progress->setValue(0);

        // The identity read with the list is the one every dive of this download is stored under; when
        // that read fails, the one read on finding the instrument stands.
        Varvik::DeviceInfo info;
        // Read into a local first, so a failed read cannot disturb the identity already held.
        if (FDevice->getDeviceInfo(info))
            m_deviceInfo = info;
        const int serial = SerialText(m_deviceInfo).toInt();

        treeLogs->BeginUpdate();
        for (int i = 0; i < count; ++i) {
            // Checked before each dive: if the device is gone, the dives listed so far stay, and
            // EndUpdate is still reached.
            if (!IsDeviceFound())
                break;
            Progress->setValue(Progress->value() + 1);
            Varvik::DiveTime time;
            FDevice->getDiveTime(time, i);

            bool listed = false;
            // For 31 February at 09:30 start becomes 1 October 2004 09:30 and listed is false;
            // with day 0 the time falls back to 12:00 as well.
            const TDateTime start = DiveStart(time, listed);
            const QString name = platform::DateTimeToStr(start);

            Varvik::DiveInfo diveInfo;
            FDevice->getDiveInfo(diveInfo, i);
            auto record = std::make_unique<nodedata>();
            record->Type = 33;
            record->Index = i;
            record->Parent = i;
            record->DiveId = diveInfo.seriesDiveNumber;
            record->Serial = serial;
            record->StartTime = start;
            record->Name = name;

            // Stored mark: 1 in the logbook, 0 new, 2 when the test could not tell (the data store has
            // shown why): such a dive is converted but never stored, nor counted as already there.
            int mark = 0;
            if (FData != nullptr) {
                int itemId = 0;
                bool ignored = false;
                switch (FData->LogAlReadyExists(record->DiveId, serial, itemId, ignored, start)) {
                case TNembo9Data::LogExistence::Exists:
                    mark = 1;
                    // This is the logbook's item id, unlike the tree node's ItemId, which is the
                    // dive's index in the instrument.
                    record->ItemId = itemId;
                    record->Ignored = ignored ? 1 : 0;
                    break;
                case TNembo9Data::LogExistence::CouldNotTell:
                    mark = 2;
                    break;
                case TNembo9Data::LogExistence::DoesNotExist:
                    break;
                }
            }
            // Dives without a valid start are indexed but get no tree node, so they cannot be
            // chosen: with three dives and a bad date on dive 1, LogIndex holds 0, 1 and 2, the
            // tree 0 and 2. ReadChosenDives reads i and mark back from the node as ItemId and
            // ImageIndex.
            LogIndex[i] = std::move(record);
            if (listed)
                treeLogs->AddNode(i, 33, -1, name, start, mark, nullptr);
        }
        treeLogs->EndUpdate();
    });
}

// Without a record for the cell, the option keeps the colours it came with.
void TfrmDownloadWizard::DrawLogCell(const QModelIndex &index, QStyleOptionViewItem &option) const
{
    const TTreeData *record = UnselectedDiveTitleRecord(index, option);
    if (record == nullptr)
        return;
    // Uses find because operator[] would insert an empty entry for an unknown dive; such a dive is
    // drawn black.
    auto found = LogIndex.find(record->ItemId);
    const bool ignored = found != LogIndex.end() && found->second->Ignored;
    option.palette.setColor(QPalette::Text, ignored ? QColor(Qt::gray) : QColor(Qt::black));
}
