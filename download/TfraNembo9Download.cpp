// The dive-computer panel's download of the instruments the device library reads: the port search, the
// device data, the background read, the dive loop with its device tree nodes, and the storing of one dive
// with its samples, the decompression model's values, the SAC pass and the bookmarks.
#include "TfraNembo9.h"

#include "AlarmNames.h"
#include "CylinderPass.h"
#include "TfrmDevProgress.h"

#include "Common/Communication/Serial/WIN32CommPort/PortInfo.h"
#include "Common/SDK/DiveComputer/DiveComputer.h"
#include "Common/SDK/DiveComputer/NemboSeries/persFile.h"
#include "DownloadFailures.h"
#include "DownloadWidgets.h"
#include "FraTree.h"
#include "PortSettings.h"
#include "Progress.h"
#include "SacSmoothing.h"
#include "TissueLoads.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <filesystem>
#include <memory>

namespace
{
constexpr double FeetPerMetre = 3.2808398950131;
constexpr double MillibarPerPsi = 68.95;
constexpr double HighestSac = 500;
constexpr int BelowFloorAlarm = 7;
// A text of our own: how many dives of the run could not be stored.
constexpr int DivesNotStoredText = 13282;

bool IsNewerFamily(int model)
{
    return model >= 14 && model <= 20;
}

double Round2(double value)
{
    return static_cast<double>(RoundToDecimals(2, value));
}

void Pump()
{
    QCoreApplication::processEvents();
}

} // namespace

TDateTime TfraNembo9::DiveStart(const Varvik::DiveTime &time, bool &invalid)
{
    TDateTime date = TDateTime::EncodeDate(2004, 10, 1);
    TDateTime clock = TDateTime::EncodeTime(12, 0, 0, 0);
    invalid = false;
    if (time.day != 0) {
        if (!TDateTime::TryEncodeDate(time.year, time.month, time.day, date)) {
            date = TDateTime::EncodeDate(2004, 10, 1);
            invalid = true;
        }
        if (!TDateTime::TryEncodeTime(time.hour, time.minute, time.second, 0, clock)) {
            clock = TDateTime::EncodeTime(12, 0, 0, 0);
            invalid = true;
        }
    }
    return TDateTime(date.Val() + clock.Val());
}

void TfraNembo9::AddNoDiveLogsNode()
{
    SharedProgress().hide();
    ClearList();
    FTree->AddNode(PlaceholderId, 3, PlaceholderId, FixString(12090), TDateTime::Now(), DeviceImage, nullptr);
    platform::ShowMessage(FixString(550));
}

int TfraNembo9::ConnectAndDownload(const QString &modelName)
{
    // 1, 2. The model and the question.
    QString modelText = modelName == FixString(14019) ? QStringLiteral("Corvane3") : modelName;
    bool modelKnown = !modelName.isEmpty();
    if (modelKnown) {
        const platform::DialogAnswer answer = platform::Dialogs().AskQuestion(
            FixString(12398, modelName) + QStringLiteral("\n") + FixString(12400),
            platform::DialogButtons::YesNoCancel, platform::MessageIcon::Question, QString());
        if (answer == platform::DialogAnswer::Cancel)
            return -1;
        if (answer == platform::DialogAnswer::No) {
            modelKnown = false;
            modelText.clear();
        }
    }

    // 3, 4.
    FAllDivesFolder = FDataModule != nullptr ? FDataModule->AllDivesFolderId : -1;
    m_run = RunValues{};
    SetStatus(FixString(685));
    std::error_code ec;
    if (!std::filesystem::exists(Varvik::NemboSeries::persFilePath(), ec) && FPort == -1) {
        SetStatus(FixString(16001));
        return -1;
    }

    // 5. The progress dialog.
    TfrmProgress &progress = SharedProgress();
    progress.ShowCancelButton(true);
    progress.OnCancel = [this](QObject *) { ProgressCancel(); };
    progress.Reset();
    progress.SetMessage(FixString(685));
    progress.SetProgress(5);

    // 6. The ports: the last good one first, its place taken by the first entry.
    const std::vector<Varvik::Communication::PortInfo> ports =
        PortSettings::PresentPorts(TIniFile(platform::IniFilePath()));
    const int count = static_cast<int>(ports.size());
    int last = 0;
    for (int k = 0; k < count; ++k)
        if (ports[k].m_portNumber == FPort)
            last = k;
    std::shared_ptr<Varvik::DiveComputer> device;
    const QByteArray model = modelText.toLatin1();
    bool found = false;
    for (int i = 0; i < count; ++i) {
        Pump();
        const int position = i == 0 ? last : (i == last && last > 0 ? 0 : i);
        const Varvik::Communication::PortInfo &port = ports[position];
        FPort = port.m_portNumber;
        if (IsBluetoothPort(QString::fromStdString(port.m_name))) {
            FPort = 0;
            if (FCancel)
                return -1;
            continue;
        }
        QString message = FixString(685);
        if (modelKnown)
            message += QStringLiteral(" ") + modelName;
        message += QStringLiteral(" (COM%1)").arg(FPort);
        progress.SetMessage(message);
        progress.SetProgress(progress.GetPosition() + 1);
        Pump();
        device.reset();
        device = std::make_shared<Varvik::DiveComputer>(FPort, model.constData());
        if (device->isConnected()) {
            found = true;
            break;
        }
        FPort = 0;
        if (FCancel)
            return -1;
    }
    // 7.
    if (!found || FPort == 0) {
        AddNoDiveLogsNode();
        return -1;
    }
    // 8.
    SetPort(FPort);
    if (FCancel)
        return -1;

    // 9. The device data. An instrument that does not give its identity is not read: its dives would be
    // stored under serial 0 and stored again by a later good read.
    progress.SetMessage(FixString(12094));
    SetStatus(FixString(12094));
    progress.SetProgress(10);
    Varvik::DeviceInfo info;
    if (!device->getDeviceInfo(info)) {
        AddNoDiveLogsNode();
        return -1;
    }
    FDeviceInfo = info;
    device->getPersonalInfo(FPersonalInfo);
    device->getDiveHistory(FDiveHistory);
    if (FDeviceInfo.version[0] == 18)
        device->getFreeDiveHistory(FFreeDiveHistory);
    FSerialText = SerialDigits(FDeviceInfo);
    // 10.
    if (FDeviceInfo.version[0] == 13) {
        AddNoDiveLogsNode();
        return -1;
    }
    // 11.
    FModelCode = FDeviceInfo.version[0];
    const QString caption =
        FixString(14000 + FModelCode) + QStringLiteral(" (") + FSerialText + QStringLiteral(")");
    MakeNodeKey(QString());
    FTree->Clear();
    FLogNodes.clear();
    FTree->AddNode(PlaceholderId, 3, PlaceholderId, caption, TDateTime::Now(), DeviceImage, nullptr);
    if (FCancel)
        return -1;

    // 12. The background read.
    SetDeviceModel(QString());
    progress.hide();
    SetStatus(QString());
    {
        auto window = std::make_shared<TfrmDevProgress>(this, FixString(13272), device.get());
        window->exec();
    }
    const int status = device->getStatus();
    if (status != 0) {
        SetStatus(QStringLiteral("Error=  ") + QString::number(status));
        platform::ShowMessage(DownloadFailures::ListNotRead(status));
    }

    // 13.
    progress.Reset();
    progress.SetMessage(FixString(13271));
    progress.SetProgress(20);
    if (status == 0)
        SetStatus(FixString(13271));
    const int dives = device->readDiveHeaders();
    if (FCancel)
        return -1;
    if (dives > 0)
        progress.SetStepMax(dives);

    // 14. The model afresh for the run.
    FSimSample.ModelType = TSimulator::ModelTypeFromCode(FModelCode);
    FSimulator->SimInit(FSimSample.ModelType);
    FSimulator->InitTissues(FSimSample);
    FSimulator->OTU = 0;
    FSimulator->CNS = 0;

    // 15. A device without dives; a read that failed says nothing about the device's log.
    if (dives == 0 && status == 0)
        StorePlaceholderLog();

    // 16. The dive loop.
    const int serial = FSerialText.toInt();
    int counter = 1;
    // The dives that had to be read from the instrument, and those of them whose profile did not come.
    int toRead = 0, notRead = 0;
    for (int i = 0; i < dives; ++i) {
        if (FCancel) {
            progress.SetProgress(dives);
            break;
        }
        Varvik::DiveTime time;
        Varvik::DiveInfo diveInfo;
        device->getDiveTime(time, i);
        device->getDiveInfo(diveInfo, i);
        bool invalid = false;
        const TDateTime start = DiveStart(time, invalid);
        const QString title = platform::DateTimeToStr(start);
        const int diveId = diveInfo.seriesDiveNumber;
        progress.SetMessage(FixString(13272) + QStringLiteral(" ") + title);
        progress.SetProgress(counter);
        ++counter;

        const TNembo9Data::LogExistence existence = LogAlReadyExists(diveId, serial, start);
        if (existence == TNembo9Data::LogExistence::Exists) {
            SetStatus(FixString(13273) + QStringLiteral(" ") + title + QStringLiteral("..."));
            auto record = std::make_shared<nodedata>();
            record->Type = 33;
            record->Index = record->Parent = i;
            record->ItemId = FFoundItemId;
            record->DiveId = diveId;
            record->Serial = serial;
            record->StartTime = start;
            record->Name = title;
            record->Ignored = FFoundIgnored ? 1 : 0;
            FTree->BeginUpdate();
            FTree->AddNode(i, 33, PlaceholderId, title, start, DiveImage, record.get());
            FTree->EndUpdate();
            FLogNodes.push_back(record);
            continue;
        }
        // The logbook could not say whether it has the dive: storing it could make a second copy.
        if (existence == TNembo9Data::LogExistence::CouldNotTell) {
            ++m_run.failedDives;
            continue;
        }
        ++toRead;
        Varvik::DiveProfile *profile = device->getProfile(i);
        if (profile == nullptr) {
            ++notRead;
            continue;
        }
        if (!StoreDownloadedDive(*profile, i, start, title, diveId, invalid))
            ++m_run.failedDives;
    }

    // 17.
    progress.hide();
    if (status != 0)
        SetStatus(QStringLiteral("Error=  ") + QString::number(status));
    else if (m_run.failedDives > 0)
        SetStatus(FixString(12087) + QStringLiteral(" (") + FixString(DivesNotStoredText, m_run.failedDives) +
                  QStringLiteral(")"));
    else
        SetStatus(FixString(12087));
    if (notRead > 0)
        platform::ShowMessage(DownloadFailures::DivesNotRead(notRead, toRead));
    FCancel = true;
    return 0;
}

void TfraNembo9::StorePlaceholderLog()
{
    if (FDataModule == nullptr)
        return;
    const TDateTime start(TDateTime::EncodeDate(1900, 1, 1).Val() + TDateTime::EncodeTime(12, 0, 0, 0).Val());
    const int serial = FSerialText.toInt();
    if (LogAlReadyExists(-1, serial, start) != TNembo9Data::LogExistence::DoesNotExist)
        return;
    Nembo9Log log;
    log.title = PlaceholderDiveName;
    log.startTime = start;
    log.dcDiveNumber = -1;
    log.parentId = FAllDivesFolder;
    log.serialNumber = serial;
    log.serialText = QString::number(serial);
    log.modelCode = FModelCode;
    log.personalInfo = QString::fromLatin1(FPersonalInfo.c_str());
    log.ignored = true;
    int itemId = -1;
    FDataModule->SaveLogHeader(log, itemId);
}

bool TfraNembo9::StoreDownloadedDive(const Varvik::DiveProfile &p, int index, TDateTime start,
                                     const QString &title, int diveId, bool ignored)
{
    if (FDataModule == nullptr)
        return false;
    TNembo9Data &db = *FDataModule;
    TSimulator &model = *FSimulator;
    const int modelCode = FModelCode;
    const int serial = FSerialText.toInt();

    // 1. The header.
    Nembo9Log log;
    log.title = title;
    log.parentId = FAllDivesFolder;
    log.startTime = start;
    const int difference = p.duration - p.diveTime;
    log.diveTime = difference > 60 && difference < 300 ? p.duration : p.diveTime;
    log.endTime = TDateTime(start.Val() + log.diveTime / 86400.0);
    log.personalInfo = QString::fromLatin1(FPersonalInfo.c_str());
    log.serialNumber = serial;
    log.serialText = QString::number(serial);
    log.dcDiveNumber = diveId;
    log.ignored = ignored;
    log.sampleInterval = p.sampleInterval;
    log.diveSeries = p.seriesDiveNumber;
    log.surfaceTime = p.surfaceInterval;
    log.maxDepth = p.maxDepth * 0.01;
    log.meanDepth = 0;
    log.modelCarryOver = m_run.previousMaxDepthFt;
    log.airTemperature = p.airTemperature;
    log.waterTempMaxDepth = p.maxDepthTemperature;
    log.waterTempAtEnd = p.endTemperature;
    log.cylinderSize = db.FDefaultCylinderSize >= 1 ? db.FDefaultCylinderSize : 12;
    log.cylinderUnits = db.FDefaultCylinderUnits;
    log.cylinderWorkPressure = db.FDefaultWorkPressure * (db.PressureUnit == 2 ? 1000 : MillibarPerPsi);
    log.cylinderStartPressure = p.startPressure * 1000.0;
    log.cylinderEndPressure = p.endPressure * 1000.0;
    const int samples = p.depth.size();
    if (p.pressure.value(0) > 0) {
        log.cylinderStartPressure = p.pressure.value(0) * 1000;
        log.cylinderEndPressure = p.pressure.value(samples - 1) * 1000;
    }
    log.hpTransmitter = log.cylinderStartPressure > 0;
    log.o2Percent = p.gasCount > 0 ? p.gasOxygen[0] : p.oxygenPercent;
    log.o2Percent2 = p.gasCount > 1 ? p.gasOxygen[1] : 0;
    log.o2Percent3 = p.gasCount > 2 ? p.gasOxygen[2] : 0;
    log.gasMode = p.gasMode;
    if (!IsNewerFamily(modelCode) && log.o2Percent != 0)
        log.gasMode = 1;
    log.altitudeMode = p.altitudeMode;
    log.personalMode = p.personalMode;
    log.rgbmPercent = p.rgbmPercent;
    log.olfPercent = p.olfPercent != 0 ? p.olfPercent : p.endOlfPercent;
    log.headerValue = p.headerValue;
    log.modelCode = modelCode;
    if (IsNewerFamily(modelCode))
        log.tissuePressures = InstrumentTissueLoads(p);
    m_run.previousMaxDepthFt = log.maxDepth * FeetPerMetre;

    // 2. The surface step of a repetitive dive.
    if (p.seriesDiveNumber > 1 && index > 0) {
        FSimSample.Depth = 0;
        FSimSample.Interval = p.surfaceInterval;
        model.PrevMaxDepth = log.modelCarryOver;
        model.RGBMFactor = p.rgbmPercent * 0.01;
        model.O2Percent = 21;
        model.ProcessSample(FSimSample);
        if (!IsNewerFamily(modelCode))
            for (int k = 0; k < 9; ++k)
                log.tissuePressures[k] = model.Load[k];
        log.otuPercent = static_cast<int>(std::lround(model.OTU));
        log.cnsPercent = static_cast<int>(std::lround(model.CNS));
    }

    // 3, 4.
    SetStatus(FixString(12089) + platform::DateTimeToStr(start) + QStringLiteral("..."));
    log.sampleCount = samples;

    // 8. The mean depth over the samples of 1.2 m or more.
    {
        double sum = 0;
        int counted = 0;
        for (int j = 0; j < samples; ++j)
            if (p.depth.value(j) >= 1.2) {
                sum += p.depth.value(j);
                ++counted;
            }
        log.meanDepth = counted > 0 ? Round2(sum / counted) : 0;
    }

    // 9, 10. The cylinder pass and the model inputs.
    FCylinderPass = download::CylinderPassOf(log);
    const CylinderData &cylinder = FCylinderPass;
    model.SetCylinderData(cylinder);
    model.AltitudeMode = log.altitudeMode;
    model.PersonalMode = log.personalMode;
    model.O2Percent = log.o2Percent;
    model.PO2 = 0;
    model.StartPressure = static_cast<int>(cylinder.StartPsi);
    model.EndPressure = static_cast<int>(cylinder.EndPsi);
    model.WorkPressure = static_cast<int>(cylinder.WorkPsi);
    model.MeanDepth = cylinder.AvgDepthFt;
    model.DiveDuration = log.diveTime;
    model.RGBMFactor = p.rgbmPercent * 0.01;
    model.SACRate = QString::number(model.CalcStandardVolume(), 'g', 15).toDouble();

    // 11.
    if (diveId == 1 || index == 0)
        model.InitTissues(FSimSample);
    else
        model.NewDive();
    FSimSample.Interval = log.sampleInterval;

    // 12, 13. The samples. The previous depth and pressure start afresh with every dive: the SAC of a
    // dive's first steps must not use the end of the dive before it.
    const bool temperatureValid = p.temperature.isValid();
    const bool pressureValid = p.pressure.isValid();
    const double sacVolume = SacWaterVolume(log.cylinderSize, log.cylinderUnits, cylinder.WorkBar);
    double lastSac = 0;
    int wholeTemperature = 0;
    int elapsed = log.sampleInterval;
    double runningMax = 0;
    double previousDepth = 0;
    double previousBar = -1;
    TSacSmoother smoothing;
    std::vector<Nembo9Sample> rows;
    rows.reserve(samples);
    for (int j = 0; j < samples; ++j) {
        const double depth = p.depth.value(j);
        for (int g = 0; g < p.gases.size(); ++g)
            if (p.gases.get(g)->time < j * log.sampleInterval)
                model.O2Percent = p.gases.get(g)->value;
        FSimSample.Depth = depth * FeetPerMetre;
        model.ProcessSample(FSimSample);

        double bar;
        double stored;
        const double measured = p.pressure.value(j);
        if (measured > 0) {
            log.hpTransmitter = true;
            bar = measured;
            stored = measured * 1000;
        } else {
            stored = static_cast<int>(model.SimulatePressure(FSimSample.Depth)) * MillibarPerPsi;
            bar = stored * 0.001; // the SAC formula takes bar
        }
        if (pressureValid && measured <= 0)
            stored = measured * 1000;
        if (j == 0)
            previousBar = bar;

        const double temperature = p.temperature.value(j);
        if (temperature > 0) {
            wholeTemperature = static_cast<int>(temperature);
            if (j == 0)
                log.airTemperature = temperature;
        }
        const double stepDepth = (depth + previousDepth) * 0.5;
        double sac;
        if (previousBar == bar) {
            sac = lastSac;
            elapsed += log.sampleInterval;
        } else {
            sac = model.CalcSAC(static_cast<int>(sacVolume), elapsed, previousBar, bar, stepDepth,
                                wholeTemperature, 0, true);
            lastSac = sac;
            elapsed = log.sampleInterval;
        }
        if (!(sac >= 0) || sac > HighestSac)
            sac = 0;
        const double smoothed = smoothing.Next(j, sac, log.sampleInterval);
        previousDepth = depth;
        previousBar = bar;

        Nembo9Sample row;
        row.sampleTime = j * log.sampleInterval;
        row.depth = depth;
        row.sacRate = smoothed;
        row.cylinderPressure = stored;
        row.tankPressure = stored;
        if (temperatureValid)
            row.temperature = temperature;
        else if (j == 0)
            row.temperature = log.airTemperature;
        else if (j == samples - 1)
            row.temperature = log.waterTempAtEnd;
        else
            row.temperature = depth > log.maxDepth - 0.3 ? log.waterTempMaxDepth : 0;
        rows.push_back(row);

        if (depth > runningMax) {
            runningMax = depth;
            if (temperatureValid)
                log.waterTempMaxDepth = temperature;
        }
        if (temperatureValid)
            log.waterTempAtEnd = temperature;
    }

    // 16 to 19. The bookmarks.
    std::vector<Nembo9Bookmark> marks;
    const auto depthAt = [&p](int seconds) {
        return p.depth.valueAt(static_cast<unsigned>(std::max(seconds, 0)));
    };
    for (int a = 0; a < p.alarms.size(); ++a) {
        const auto &alarm = *p.alarms.get(a);
        const int code = alarm.value & 0x7F;
        if (code == 15 || code == 23 || (code == 18 && modelCode == 18))
            continue;
        if ((alarm.value & Varvik::DiveProfile::AlarmEnds) != 0 || code == BelowFloorAlarm)
            continue;
        Nembo9Bookmark mark;
        mark.sampleTime = alarm.time;
        mark.type = code;
        mark.depth = depthAt(alarm.time);
        mark.name = AlarmNames::Name(code);
        marks.push_back(mark);
    }
    for (int g = 0; g < p.gases.size(); ++g) {
        const auto &gas = *p.gases.get(g);
        Nembo9Bookmark mark;
        mark.sampleTime = gas.time;
        mark.type = BookmarkType::GasChange;
        mark.depth = depthAt(gas.time);
        mark.oxygenMix = gas.value;
        mark.name = FixString(12345) + QStringLiteral(" ") + QString::number(gas.value) + QStringLiteral("%");
        marks.push_back(mark);
    }
    for (int s = 0; s < p.states.size(); ++s) {
        const auto &state = *p.states.get(s);
        if (!((state.value & 8) || (state.value & 1)) || state.time <= 0)
            continue;
        Nembo9Bookmark mark;
        mark.sampleTime = state.time;
        mark.type = BookmarkType::Surface;
        mark.name = FixString(12372);
        mark.depth = modelCode == 18 && log.gasMode == 3 ? 0.5 : 1.2;
        marks.push_back(mark);
    }
    for (int b = 0; b < p.bookmarks.size(); ++b) {
        const auto &bookmark = *p.bookmarks.get(b);
        Nembo9Bookmark mark;
        mark.sampleTime = bookmark.time;
        mark.type = BookmarkType::Bookmark;
        mark.depth = depthAt(bookmark.time);
        if (bookmark.heading >= 0 && bookmark.heading <= 1000)
            mark.name = FixString(12395) + QStringLiteral(": ") +
                        QString::number(static_cast<int>(bookmark.heading)) + QChar(0x00B0);
        marks.push_back(mark);
    }

    // 5, 14, 15, 7. Header, samples, final update, bookmarks and shortcut together or not at all: a
    // failed header must not leave samples on another dive.
    const bool inTransaction = db.BeginTransaction();
    int newItemId = -1;
    bool stored = db.SaveLogHeader(log, newItemId) == 0 && newItemId > 0;
    if (stored && !rows.empty())
        stored = db.SaveLogSamples(rows, newItemId);
    if (stored)
        stored =
            db.ExecQuery(QStringLiteral("UPDATE ITEMS SET B_CUSTOM1 = ?, I_CUSTOM14 = ?, I_CUSTOM15 = ?, "
                                        "I_CUSTOM13 = ?, D_CUSTOM10 = ? WHERE ITEMID = ?"),
                         {log.hpTransmitter ? 1 : 0, static_cast<int>(log.waterTempMaxDepth),
                          static_cast<int>(log.waterTempAtEnd), static_cast<int>(log.airTemperature),
                          log.meanDepth, newItemId}) == 1;
    if (stored && !marks.empty())
        stored = db.SaveLogBookmarks(marks, newItemId);
    if (stored && FTargetFolder != -1 && FTargetFolder != FAllDivesFolder)
        stored = db.AddDiveLog(title, newItemId, FTargetFolder, false) > 0;
    if (inTransaction) {
        if (stored)
            stored = db.CommitTransaction();
        else
            db.RollbackTransaction();
    }
    if (!stored)
        return false;
    FFoundItemId = newItemId;

    // 6. The node.
    auto record = std::make_shared<nodedata>();
    record->Type = 33;
    record->Index = record->Parent = index;
    record->ItemId = newItemId;
    record->DiveId = diveId;
    record->Serial = serial;
    record->StartTime = start;
    record->Name = title;
    record->Ignored = FFoundIgnored ? 1 : 0;
    FTree->BeginUpdate();
    FTree->AddNode(index, 33, PlaceholderId, title, start, DiveImage, record.get());
    FTree->EndUpdate();
    FLogNodes.push_back(record);
    return true;
}
