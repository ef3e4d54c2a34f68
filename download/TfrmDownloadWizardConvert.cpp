// Download wizard: the gathering of the chosen dives on page 2's Next and the conversion of each dive's
// profile into a storable record, with the decompression model filling what the instrument does not
// give (simulated tank pressure, oxygen exposure, tissues after the surface interval, gas figures).
#include "TfrmDownloadWizard.h"

#include "DiveConversion.h"
#include "WaitCursor.h"

#include "DownloadFailures.h"
#include "FraTree.h"
#include "datastore/TNembo9Data.h"
#include "platform/RegionalSettings.h"
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>

#include <chrono>
#include <cstdio>
#include <future>

TDateTime TfrmDownloadWizard::DiveStart(const Varvik::DiveTime &time, bool &valid)
{
    TDateTime date = TDateTime::EncodeDate(2004, 10, 1);
    TDateTime clock = TDateTime::EncodeTime(12, 0, 0, 0);
    valid = false;
    if (time.day != 0) {
        const bool dateValid = TDateTime::TryEncodeDate(time.year, time.month, time.day, date);
        const bool timeValid = TDateTime::TryEncodeTime(time.hour, time.minute, time.second, 0, clock);
        if (!dateValid)
            date = TDateTime::EncodeDate(2004, 10, 1);
        if (!timeValid)
            clock = TDateTime::EncodeTime(12, 0, 0, 0);
        valid = dateValid && timeValid;
    }
    return TDateTime(date.Val() + clock.Val());
}

void TfrmDownloadWizard::ReadChosenDives()
{
    StepGuard step(*this);
    TWaitCursor hourglass;
    FDownloadedLogs.clear();

    // Copied at once: the tree's report list is refilled by its next report.
    struct Chosen {
        int index;
        int mark;
    };
    std::vector<Chosen> chosen;
    for (const TTreeData *record : treeLogs->GetSelectedData())
        if (record != nullptr && record->Type == 33)
            chosen.push_back({record->ItemId, record->ImageIndex});
    if (chosen.empty()) {
        platform::ShowMessage(tr("No dive logs selected!"));
        return;
    }

    Progress->show();
    Progress->setRange(0, static_cast<int>(chosen.size()));
    Progress->setValue(0);
    m_chosenCount = static_cast<int>(chosen.size());
    m_notReadCount = 0;
    m_readingDives = true;
    for (std::size_t n = 0; n < chosen.size() && !m_cancelPending; ++n) {
        auto found = LogIndex.find(chosen[n].index);
        const bool ignored = found != LogIndex.end() && found->second->Ignored;
        if (ReadDeviceLogs(chosen[n].index, chosen[n].mark, ignored, static_cast<int>(n)) != 0)
            ++m_notReadCount;
        Progress->setValue(Progress->value() + 1);
    }
    m_readingDives = false;
    Progress->setValue(0);
    Progress->hide();
    if (m_cancelPending)
        return; // the step's end closes the wizard; nothing was stored
    if (m_notReadCount > 0)
        platform::ShowMessage(DownloadFailures::DivesNotRead(m_notReadCount, m_chosenCount));
    pcPages->setCurrentIndex(2);
    SetPageCaption(3, QString());
}

const Varvik::DiveProfile *TfrmDownloadWizard::ReadProfile(int diveIndex)
{
    // The read runs on a thread of its own while this one keeps the window answering, so a Cancel is
    // seen at once. Nothing else touches the device meanwhile: Next and Back wait for the step's end.
    Varvik::DiveComputer *device = FDevice.get();
    auto reading =
        std::async(std::launch::async, [device, diveIndex] { return device->getProfile(diveIndex); });
    while (reading.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        reading.wait_for(std::chrono::milliseconds(10));
    }
    return reading.get();
}

int TfrmDownloadWizard::ReadDeviceLogs(int diveIndex, int storedMark, bool ignored, int sequence)
{
    if (FDevice == nullptr)
        return -1;
    const Varvik::DiveProfile *profile = ReadProfile(diveIndex);
    if (profile == nullptr)
        return -1;
    Varvik::DiveTime time;
    FDevice->getDiveTime(time, diveIndex);
    return ConvertProfile(*profile, time, m_deviceInfo, storedMark, ignored, sequence);
}

int TfrmDownloadWizard::ConvertProfile(const Varvik::DiveProfile &p, const Varvik::DiveTime &time,
                                       const Varvik::DeviceInfo &info, int storedMark, bool ignored,
                                       int sequence)
{
    // The instrument is asked again only where it was read from; a profile handed in has no line to lose.
    auto answering = [this] { return FDevice == nullptr || FDevice->isConnected(); };
    TSimulator &model = *FSimulator;

    char serial[16];
    std::snprintf(serial, sizeof serial, "%02d%02d%02d%02d", info.serial[0], info.serial[1], info.serial[2],
                  info.serial[3]);
    const int modelCode = info.version[0];

    // 2. The model afresh for the first dive of a gathering.
    if (sequence == 0) {
        FSimSample.ModelType = TSimulator::ModelTypeFromCode(modelCode);
        model.SimInit(FSimSample.ModelType);
        model.InitTissues(FSimSample);
        model.CNS = 0;
        model.OTU = 0;
    }

    // 3. The header's identity; the rest, the model's passes, the samples and the events are the shared
    // conversion's.
    auto record = std::make_unique<TDownloadedDiveLogs>();
    record->StoredMark = storedMark;
    download::ConvertedDive dive;
    Nembo9Log &log = dive.log;
    log.parentId = FData != nullptr ? FData->AllDivesFolderId : -1;
    log.itemType = 33;
    log.serialNumber = QString::fromLatin1(serial).toInt();
    log.serialText = QString::number(log.serialNumber);
    log.dcDiveNumber = p.seriesDiveNumber;
    bool valid = false;
    log.startTime = DiveStart(time, valid);
    log.ignored = ignored || !valid;
    log.manualLog = false;
    log.title = platform::DateTimeToStr(log.startTime);
    log.personalInfo = txtPersonalInfo->text();
    log.po2Max = 0;

    download::ConversionInput input;
    input.modelCode = modelCode;
    input.defaultCylinderSize = FData != nullptr ? FData->FDefaultCylinderSize : 0;
    input.defaultCylinderUnits = FData != nullptr ? FData->FDefaultCylinderUnits : 0;
    input.defaultWorkPressure = FData != nullptr ? FData->FDefaultWorkPressure : 0;
    input.pressureUnit = FData != nullptr ? FData->PressureUnit : 0;
    // 4. A surface step for a repetitive dive when a dive was converted before in this wizard; 7. a
    // repetitive dive keeps the loads of the dive before it.
    input.surfaceStep = p.seriesDiveNumber >= 2 && FSimSample.Interval != 0;
    input.continuesSeries = p.seriesDiveNumber > 1 && sequence != 0;
    input.model = &model;
    input.sample = &FSimSample;
    input.previousMaxDepthFt = &FPrevMaxDepthFt;
    download::ConversionRules rules = download::ConversionRules::Wizard();
    rules.answering = answering;
    download::ConvertDive(p, input, rules, dive);

    record->Log = std::move(dive.log);
    record->Samples = std::move(dive.samples);
    record->Bookmarks = std::move(dive.bookmarks);
    record->Ignored = record->Log.ignored;
    FDownloadedLogs.push_back(std::move(record));
    return 0;
}
