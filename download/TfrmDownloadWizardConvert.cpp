// Download wizard: the gathering of the chosen dives on page 2's Next and the conversion of each dive's
// profile into a storable record, with the decompression model filling what the instrument does not
// give (simulated tank pressure, oxygen exposure, tissues after the surface interval, gas figures).
#include "TfrmDownloadWizard.h"

#include "CylinderPass.h"
#include "WaitCursor.h"

#include "AlarmNames.h"
#include "DownloadFailures.h"
#include "FraTree.h"
#include "SacSmoothing.h"
#include "TissueLoads.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/RegionalSettings.h"
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>

namespace
{
// The factors as the instruments' tools have always written them.
constexpr double FeetPerMetre = 3.2808398950131;
constexpr double MillibarPerPsi = 68.95;
constexpr double SurfaceBookmarkDepth = 1.2;
constexpr double FreeDiveSurfaceDepth = 0.5;
constexpr double HighestSac = 500;
constexpr int BelowFloorAlarm = 7;

bool IsNewerFamily(int model)
{
    return model >= 14 && model <= 20;
}

double Round2(double value)
{
    return static_cast<double>(RoundToDecimals(2, value));
}

} // namespace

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
        platform::ShowMessage(QStringLiteral("No dive logs selected!"));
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

    // 3. The header.
    auto record = std::make_unique<TDownloadedDiveLogs>();
    record->StoredMark = storedMark;
    Nembo9Log &log = record->Log;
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
    log.sampleInterval = p.sampleInterval;
    const int difference = p.duration - p.diveTime;
    log.diveTime = difference >= 61 && difference <= 299 ? p.duration : p.diveTime;
    log.endTime = TDateTime(log.startTime.Val() + log.diveTime / 86400.0);
    log.maxDepth = p.maxDepth * 0.01;
    log.modelCarryOver = FPrevMaxDepthFt;
    FPrevMaxDepthFt = log.maxDepth * FeetPerMetre;
    {
        double sum = 0;
        int count = 0;
        for (int i = 0; i < p.depth.size(); ++i) {
            const double depth = p.depth.value(i);
            if (depth >= 1.2 || modelCode < 14) {
                sum += depth;
                ++count;
            }
        }
        log.meanDepth = count > 0 ? Round2(sum / count) : 0;
    }
    log.airTemperature = p.airTemperature;
    log.waterTempMaxDepth = p.maxDepthTemperature;
    log.waterTempAtEnd = p.endTemperature;
    const int userSize = FData != nullptr ? FData->FDefaultCylinderSize : 0;
    log.cylinderSize = userSize < 1 ? 12 : userSize;
    log.cylinderUnits = FData != nullptr ? FData->FDefaultCylinderUnits : 0;
    const int userWork = FData != nullptr ? FData->FDefaultWorkPressure : 0;
    log.cylinderWorkPressure =
        userWork * (FData != nullptr && FData->PressureUnit == 2 ? 1000 : MillibarPerPsi);
    log.cylinderStartPressure = p.startPressure * 1000.0;
    log.cylinderEndPressure = p.endPressure * 1000.0;
    log.hpTransmitter = p.startPressure > 0;
    log.surfaceTime = p.surfaceInterval;
    log.rgbmPercent = modelCode > 13 || modelCode == 11 ? p.rgbmPercent : 100;
    log.headerValue = p.headerValue;
    log.o2Percent = p.gasCount >= 1 ? p.gasOxygen[0] : p.oxygenPercent;
    log.o2Percent2 = p.gasCount >= 2 ? p.gasOxygen[1] : 0;
    log.o2Percent3 = p.gasCount >= 3 ? p.gasOxygen[2] : 0;
    log.gasMode = p.gasMode;
    if (!IsNewerFamily(modelCode) && log.o2Percent != 0)
        log.gasMode = 1;
    log.altitudeMode = p.altitudeMode;
    log.personalMode = p.personalMode;
    log.olfPercent = p.olfPercent != 0 ? p.olfPercent : p.endOlfPercent;
    if (IsNewerFamily(modelCode))
        log.tissuePressures = InstrumentTissueLoads(p);
    log.modelCode = modelCode;
    log.personalInfo = txtPersonalInfo->text();
    log.po2Max = 0;

    // 4. The surface interval since the dive converted before, for a repetitive dive.
    if (p.seriesDiveNumber >= 2 && FSimSample.Interval != 0) {
        FSimSample.Depth = 0;
        FSimSample.Interval = p.surfaceInterval;
        model.PrevMaxDepth = log.modelCarryOver;
        model.RGBMFactor = log.rgbmPercent * 0.01;
        model.O2Percent = 21;
        model.ProcessSample(FSimSample);
        if (!IsNewerFamily(modelCode))
            for (int k = 0; k < 9; ++k)
                log.tissuePressures[k] = model.Load[k];
        log.otuPercent = static_cast<int>(std::lround(model.OTU));
        log.cnsPercent = static_cast<int>(std::lround(model.CNS));
    }

    // 5. Pressures from the series.
    const int samples = p.depth.size();
    if (p.pressure.value(0) > 0) {
        log.cylinderStartPressure = p.pressure.value(0) * 1000;
        log.cylinderEndPressure = p.pressure.value(samples - 1) * 1000;
    }

    // 6. The cylinder pass.
    const CylinderData cylinder = download::CylinderPassOf(log);
    model.SetCylinderData(cylinder);
    model.AltitudeMode = log.altitudeMode;
    model.PersonalMode = log.personalMode;
    model.O2Percent = log.o2Percent;
    model.PO2 = log.po2Max;
    model.StartPressure = static_cast<int>(cylinder.StartPsi);
    model.EndPressure = static_cast<int>(cylinder.EndPsi);
    model.WorkPressure = static_cast<int>(cylinder.WorkPsi);
    model.MeanDepth = cylinder.AvgDepthFt;
    model.DiveDuration = log.diveTime;
    model.RGBMFactor = log.rgbmPercent * 0.01;
    model.SACRate = QString::number(model.CalcStandardVolume(), 'g', 15).toDouble();

    // 7. The model's reset: a repetitive dive keeps the loads of the dive before it.
    if (log.dcDiveNumber > 1 && sequence != 0)
        model.NewDive();
    else
        model.InitTissues(FSimSample);
    FSimSample.Interval = log.sampleInterval;

    // 8. The samples.
    const bool temperatureValid = p.temperature.isValid();
    const double sacVolume = SacWaterVolume(log.cylinderSize, log.cylinderUnits, cylinder.WorkBar);
    double greatestDepth = 0;
    bool pressureSeen = false;
    double previousTank = -1;
    int elapsed = log.sampleInterval;
    double lastSac = 0;
    TSacSmoother smoothing;
    record->Samples.reserve(samples);
    for (int i = 0; i < samples && answering(); ++i) {
        Nembo9Sample sample;
        sample.sampleTime = i * log.sampleInterval;
        sample.depth = p.depth.value(i);
        sample.temperature = p.temperature.value(i);
        const double pressure = p.pressure.value(i);
        sample.cylinderPressure = pressure * 1000;
        sample.tankPressure = pressure * 1000;
        if (pressure > 0) {
            log.hpTransmitter = true;
            pressureSeen = true;
        } else if (pressureSeen) {
            sample.tankPressure = record->Samples.back().tankPressure;
        } else {
            sample.tankPressure = static_cast<int>(model.SimulatePressure(FSimSample.Depth)) * MillibarPerPsi;
        }

        if (temperatureValid) {
            log.waterTempAtEnd = sample.temperature;
            if (i == 0 && sample.temperature > 0)
                log.airTemperature = sample.temperature;
            if (sample.depth > greatestDepth) {
                greatestDepth = sample.depth;
                log.waterTempMaxDepth = sample.temperature;
            }
        } else if (i == 0) {
            sample.temperature = log.airTemperature;
        } else if (i == samples - 1) {
            sample.temperature = log.waterTempAtEnd;
        } else {
            sample.temperature = sample.depth <= log.maxDepth - 0.3 ? 0 : log.waterTempMaxDepth;
        }

        for (int g = 0; g < p.gases.size(); ++g)
            if (p.gases.get(g)->time < i * log.sampleInterval)
                model.O2Percent = p.gases.get(g)->value;

        FSimSample.Depth = sample.depth * FeetPerMetre;
        model.ProcessSample(FSimSample);

        const double stepDepth = i == 0 ? sample.depth * 0.5 : (p.depth.value(i - 1) + sample.depth) * 0.5;
        double sac;
        if (sample.tankPressure != previousTank && i != 0) {
            // The formula takes bar; the samples keep millibar.
            sac = model.CalcSAC(static_cast<int>(sacVolume), elapsed, previousTank * 0.001,
                                sample.tankPressure * 0.001, stepDepth, static_cast<int>(sample.temperature),
                                0, true);
            lastSac = sac;
            elapsed = log.sampleInterval;
        } else {
            sac = lastSac;
            elapsed += log.sampleInterval;
        }
        if (!(sac >= 0) || sac > HighestSac)
            sac = 0;
        sample.sacRate = smoothing.Next(i, sac, log.sampleInterval);
        previousTank = sample.tankPressure;
        record->Samples.push_back(std::move(sample));
    }
    log.sampleCount = static_cast<int>(record->Samples.size());

    // 9. The events.
    auto depthAt = [&p](int seconds) { return p.depth.valueAt(static_cast<unsigned>(std::max(seconds, 0))); };
    for (int b = 0; b < p.bookmarks.size() && answering(); ++b) {
        const auto &mark = *p.bookmarks.get(b);
        Nembo9Bookmark bookmark;
        bookmark.sampleTime = mark.time;
        bookmark.type = BookmarkType::Bookmark;
        bookmark.depth = depthAt(mark.time);
        if (mark.heading >= 0 && mark.heading <= 1000)
            bookmark.name = FixString(12395) + QStringLiteral(": ") +
                            QString::number(static_cast<int>(mark.heading)) + QChar(0x00B0);
        record->Bookmarks.push_back(std::move(bookmark));
    }
    for (int s = 0; s < p.states.size() && answering(); ++s) {
        const auto &state = *p.states.get(s);
        if ((state.value & 8 || state.value & 1) && state.time > 0) {
            Nembo9Bookmark bookmark;
            bookmark.sampleTime = state.time;
            bookmark.type = BookmarkType::Surface;
            bookmark.name = FixString(12372);
            bookmark.depth =
                modelCode == 18 && log.gasMode == 3 ? FreeDiveSurfaceDepth : SurfaceBookmarkDepth;
            record->Bookmarks.push_back(std::move(bookmark));
        }
    }
    for (int a = 0; a < p.alarms.size() && answering(); ++a) {
        const auto &alarm = *p.alarms.get(a);
        const int number = alarm.value & 0x7F;
        const bool ended = (alarm.value & Varvik::DiveProfile::AlarmEnds) != 0;
        if (number == 15 || number == 23 || (number == 18 && modelCode == 18))
            continue;
        if (ended || number == BelowFloorAlarm)
            continue;
        Nembo9Bookmark bookmark;
        bookmark.sampleTime = alarm.time;
        bookmark.type = number;
        bookmark.depth = depthAt(alarm.time);
        bookmark.name = AlarmNames::Name(number);
        record->Bookmarks.push_back(std::move(bookmark));
    }
    for (int g = 0; g < p.gases.size() && answering(); ++g) {
        const auto &gas = *p.gases.get(g);
        Nembo9Bookmark bookmark;
        bookmark.sampleTime = gas.time;
        bookmark.type = BookmarkType::GasChange;
        bookmark.depth = depthAt(gas.time);
        bookmark.oxygenMix = gas.value;
        bookmark.name =
            FixString(12345) + QStringLiteral(" ") + QString::number(gas.value) + QStringLiteral("%");
        record->Bookmarks.push_back(std::move(bookmark));
    }

    record->Ignored = log.ignored;
    FDownloadedLogs.push_back(std::move(record));
    return 0;
}
