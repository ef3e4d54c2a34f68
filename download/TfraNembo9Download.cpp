// The dive-computer panel's download of the instruments the device library reads: the port search, the
// device data, the background read, the dive loop with its device tree nodes, and the storing of one dive
// with its samples, the decompression model's values, the SAC pass and the bookmarks.
#include "TfraNembo9.h"

#include "DiveConversion.h"
#include "TfrmDevProgress.h"

#include "Common/Communication/Serial/WIN32CommPort/PortInfo.h"
#include "Common/SDK/DiveComputer/DiveComputer.h"
#include "Common/SDK/DiveComputer/NemboSeries/persFile.h"
#include "DownloadFailures.h"
#include "DownloadWidgets.h"
#include "FraTree.h"
#include "PortSettings.h"
#include "Progress.h"
#include "datastore/helpers/FixString.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <filesystem>
#include <memory>

namespace
{
// A text of our own: how many dives of the run could not be stored.
constexpr int DivesNotStoredText = 13282;

// Handles waiting events, so that a click on Cancel gets through while the port search occupies
// the main thread. Other handlers can run during this call too, so members such as FCancel may
// change across it.
void Pump()
{
    QCoreApplication::processEvents();
}

} // namespace

// Date and clock are checked apart, so one bad half does not cost the other: 31 February at 14:30
// becomes 2004-10-01 14:30 with invalid set. Day 0 skips both checks and gives 2004-10-01 12:00
// with invalid still false.
TDateTime TfraNembo9::DiveStart(const Varvik::DiveTime &time, bool &invalid)
{
    TDateTime date = TDateTime::EncodeDate(2004, 10, 1);
    TDateTime clock = TDateTime::EncodeTime(12, 0, 0, 0);
    invalid = false;
    if (time.day != 0) {
        // The default is assigned again after a failed encode, so the result does not depend on
        // what the failed call left in the variable.
        if (!TDateTime::TryEncodeDate(time.year, time.month, time.day, date)) {
            date = TDateTime::EncodeDate(2004, 10, 1);
            invalid = true;
        }
        if (!TDateTime::TryEncodeTime(time.hour, time.minute, time.second, 0, clock)) {
            clock = TDateTime::EncodeTime(12, 0, 0, 0);
            invalid = true;
        }
    }
    // A date counts whole days and a clock time is a fraction of a day, so noon adds 0.5.
    return TDateTime(date.Val() + clock.Val());
}

// Shared ending for runs that find no usable instrument. The progress window is hidden before the
// message box appears, and the tree is emptied before its single node is added.
void TfraNembo9::AddNoDiveLogsNode()
{
    SharedProgress().hide();
    ClearList();
    FTree->AddNode(PlaceholderId, 3, PlaceholderId, FixString(12090), TDateTime::Now(), DeviceImage, nullptr);
    platform::ShowMessage(FixString(550));
}

// FCancel must be false on entry: this method reads it between steps but does not clear it, so a
// leftover true would end the run early. FPort holds the last good port at the start and serves as
// the search's working value afterwards.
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
        // No keeps the search going without a model: the device object gets an empty name and the
        // progress text leaves the model out. Cancel gives up before any port is touched.
        if (answer == platform::DialogAnswer::No) {
            modelKnown = false;
            modelText.clear();
        }
    }

    // 3, 4.
    FAllDivesFolder = FDataModule != nullptr ? FDataModule->AllDivesFolderId : -1;
    // The previous depth and the failure count belong to one run and must not leak in from the one
    // before.
    m_run = RunValues{};
    SetStatus(FixString(685));
    std::error_code ec;
    // The search is given up only if both hold: the file is absent and FPort is -1. The error_code
    // overload does not throw for file system errors; a failed check counts as absent.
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
    // If FPort is not among the ports present, last stays 0 and the list is tried in its own
    // order.
    for (int k = 0; k < count; ++k)
        if (ports[k].m_portNumber == FPort)
            last = k;
    std::shared_ptr<Varvik::DiveComputer> device;
    const QByteArray model = modelText.toLatin1();
    bool found = false;
    for (int i = 0; i < count; ++i) {
        Pump();
        // Swaps the last good port with the first entry, so that no port is tried twice or left
        // out. With four ports and last = 2 the order is 2, 1, 0, 3.
        const int position = i == 0 ? last : (i == last && last > 0 ? 0 : i);
        const Varvik::Communication::PortInfo &port = ports[position];
        FPort = port.m_portNumber;
        // Bluetooth ports are passed over. FPort goes back to 0 so that a search ending on such a
        // port does not leave its number behind as a result.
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
        // The previous attempt's object is released before the next is built; otherwise both would
        // exist during the new construction.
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
        // Both tests are needed to get here correctly: with no ports at all the loop does not run,
        // and FPort still holds its old value while found is false.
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
    // The identity is read into a local first, so a failed read leaves FDeviceInfo as it was.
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
    // Serial bytes 1, 2, 3, 4 give "01020304", which is read as the number 1020304 when dives are
    // stored.
    FSerialText = SerialDigits(FDeviceInfo);
    // 10.
    if (FDeviceInfo.version[0] == 13) {
        // Model 13 stops here, after the device members were filled but before FModelCode is
        // changed or any dive header is read.
        AddNoDiveLogsNode();
        return -1;
    }
    // 11.
    FModelCode = FDeviceInfo.version[0];
    // The caption ends with the serial in brackets, the shape from which SerialOfTitle later takes
    // it back.
    const QString caption =
        FixString(14000 + FModelCode) + QStringLiteral(" (") + FSerialText + QStringLiteral(")");
    MakeNodeKey(QString());
    // The tree is cleared before FLogNodes because its nodes hold plain pointers to the records
    // that list owns; the other order would leave nodes pointing at freed records.
    FTree->Clear();
    FLogNodes.clear();
    // The device node takes PlaceholderId as its id, and the dive nodes added later name that id
    // as their parent, so it has to exist before the dive loop.
    FTree->AddNode(PlaceholderId, 3, PlaceholderId, caption, TDateTime::Now(), DeviceImage, nullptr);
    if (FCancel)
        return -1;

    // 12. The background read.
    SetDeviceModel(QString());
    progress.hide();
    SetStatus(QString());
    {
        // The window gets a plain pointer to the device, which is valid because exec blocks here
        // and the shared pointer outlives the window's block.
        auto window = std::make_shared<TfrmDevProgress>(this, 13272, device.get());
        window->exec();
    }
    const int status = device->getStatus();
    // A failed read is reported but does not end the run: the headers that can still be had are
    // worked through below, and the error text is put back in the status line at the end.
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
    // With 0 or a negative count the bar keeps its range, and the loop below does not run.
    if (dives > 0)
        progress.SetStepMax(dives);

    // 14. The model afresh for the run.
    FSimSample.ModelType = TSimulator::ModelTypeFromCode(FModelCode);
    // The order counts: the model is initialised for this device's type before the tissues are set
    // up from the sample. The state is then handed from one stored dive to the next.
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
    // Dives already in the logbook just get a node, those that cannot be checked count as failed,
    // and the rest are read and stored. The order of the dives must be kept, because tissue state
    // and previous depth carry over between them.
    for (int i = 0; i < dives; ++i) {
        if (FCancel) {
            // A cancelled loop fills the bar and still goes on to the closing status below, so the
            // method returns 0 and the dives stored so far remain.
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

        // Asked before the profile is fetched, so a known dive costs no profile read. A hit also
        // sets FFoundItemId and FFoundIgnored, which the node record takes over before the next
        // lookup can change them.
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
            // The node receives a plain pointer; the local shared pointer keeps the record alive
            // until FLogNodes takes its share, and it must stay there as long as the node exists.
            FTree->AddNode(i, 33, PlaceholderId, title, start, DiveImage, record.get());
            FTree->EndUpdate();
            FLogNodes.push_back(record);
            continue;
        }
        // The logbook could not say whether it has the dive: storing it could make a second copy.
        if (existence == TNembo9Data::LogExistence::CouldNotTell) {
            // Counted as failed but not in toRead, since no profile was asked for.
            ++m_run.failedDives;
            continue;
        }
        ++toRead;
        Varvik::DiveProfile *profile = device->getProfile(i);
        if (profile == nullptr) {
            ++notRead;
            continue;
        }
        // The invalid mark goes in as the ignored argument: a dive whose date or time had to be
        // replaced is stored as an ignored dive.
        if (!StoreDownloadedDive(*profile, i, start, title, diveId, invalid))
            ++m_run.failedDives;
    }

    // 17.
    progress.hide();
    // A read error outranks the count of failed dives. Without one, two failed dives give text
    // 12087 followed by text 13282 with a 2, in brackets.
    if (status != 0)
        SetStatus(QStringLiteral("Error=  ") + QString::number(status));
    else if (m_run.failedDives > 0)
        SetStatus(FixString(12087) + QStringLiteral(" (") + FixString(DivesNotStoredText, m_run.failedDives) +
                  QStringLiteral(")"));
    else
        SetStatus(FixString(12087));
    // Dives already known are left out of the total: of ten dives with six in the logbook and one
    // missing profile, the message is given 1 of 4.
    if (notRead > 0)
        platform::ShowMessage(DownloadFailures::DivesNotRead(notRead, toRead));
    // A finished run leaves the flag set, so it has to be cleared before the next one starts.
    FCancel = true;
    return 0;
}

void TfraNembo9::StorePlaceholderLog()
{
    if (FDataModule == nullptr)
        return;
    const TDateTime start(TDateTime::EncodeDate(1900, 1, 1).Val() + TDateTime::EncodeTime(12, 0, 0, 0).Val());
    const int serial = FSerialText.toInt();
    // An unanswered query is treated like a hit, so that doubt does not add a second placeholder.
    if (LogAlReadyExists(-1, serial, start) != TNembo9Data::LogExistence::DoesNotExist)
        return;
    Nembo9Log log;
    log.title = PlaceholderDiveName;
    log.startTime = start;
    // The number -1 and the fixed start in 1900 are the same values the lookup above used, so a
    // later run can find this entry again. They must be changed together.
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

// Works in three stages: conversion in memory, one transaction for the database rows, and the tree
// node once that has succeeded. On failure the tree is left alone.
bool TfraNembo9::StoreDownloadedDive(const Varvik::DiveProfile &p, int index, TDateTime start,
                                     const QString &title, int diveId, bool ignored)
{
    if (FDataModule == nullptr)
        return false;
    TNembo9Data &db = *FDataModule;
    const int serial = FSerialText.toInt();

    // 3. The status before the dive's work.
    SetStatus(FixString(12089) + platform::DateTimeToStr(start) + QStringLiteral("..."));

    // 1. The header's identity; the rest, the model's passes, the samples and the bookmarks are the shared
    // conversion's.
    download::ConvertedDive dive;
    // A reference into dive, so the identity set here and the values the conversion adds end up in
    // the same header.
    Nembo9Log &log = dive.log;
    log.title = title;
    log.parentId = FAllDivesFolder;
    log.startTime = start;
    log.personalInfo = QString::fromLatin1(FPersonalInfo.c_str());
    log.serialNumber = serial;
    log.serialText = QString::number(serial);
    log.dcDiveNumber = diveId;
    log.ignored = ignored;
    log.diveSeries = p.seriesDiveNumber;

    download::ConversionInput input;
    input.modelCode = FModelCode;
    input.defaultCylinderSize = db.FDefaultCylinderSize;
    input.defaultCylinderUnits = db.FDefaultCylinderUnits;
    input.defaultWorkPressure = db.FDefaultWorkPressure;
    input.pressureUnit = db.PressureUnit;
    // 2. The surface step of a repetitive dive; 11. fresh tissues for the device's first dive or the run's.
    input.surfaceStep = p.seriesDiveNumber > 1 && index > 0;
    // Index 0 or dive number 1 starts with fresh tissues; dive number 5 at index 3 builds on the
    // dive before it. The surface step above likewise needs an earlier dive in this run, so number
    // 2 at index 0 gets none.
    input.continuesSeries = !(diveId == 1 || index == 0);
    // The conversion works on the panel's own model, sample and previous depth through pointers,
    // which is how one dive's end state reaches the next. The panel keeps ownership.
    input.model = FSimulator.get();
    input.sample = &FSimSample;
    input.previousMaxDepthFt = &m_run.previousMaxDepthFt;
    download::ConvertDive(p, input, download::ConversionRules::Panel(), dive);
    FCylinderPass = dive.cylinder;
    std::vector<Nembo9Sample> &rows = dive.samples;
    std::vector<Nembo9Bookmark> &marks = dive.bookmarks;

    // 5, 14, 15, 7. Header, samples, final update, bookmarks and shortcut together or not at all: a
    // failed header must not leave samples on another dive.
    const bool inTransaction = db.BeginTransaction();
    // The header counts as saved only with result 0 and a positive id, because the samples, the
    // update and the bookmarks below are tied to that id.
    int newItemId = -1;
    bool stored = db.SaveLogHeader(log, newItemId) == 0 && newItemId > 0;
    // A dive without samples is not a failure; the step is skipped and the header is still stored.
    if (stored && !rows.empty())
        stored = db.SaveLogSamples(rows, newItemId);
    // Exactly one row must change, otherwise the whole dive is rolled back. The casts to int drop
    // any fraction of the temperatures.
    if (stored)
        stored =
            db.ExecQuery(QStringLiteral("UPDATE ITEMS SET B_CUSTOM1 = ?, I_CUSTOM14 = ?, I_CUSTOM15 = ?, "
                                        "I_CUSTOM13 = ?, D_CUSTOM10 = ? WHERE ITEMID = ?"),
                         {log.hpTransmitter ? 1 : 0, static_cast<int>(log.waterTempMaxDepth),
                          static_cast<int>(log.waterTempAtEnd), static_cast<int>(log.airTemperature),
                          log.meanDepth, newItemId}) == 1;
    if (stored && !marks.empty())
        stored = db.SaveLogBookmarks(marks, newItemId);
    // The dive already lies in the all-dives folder, so a shortcut is added only if a different
    // target folder is set; -1 means there is none.
    if (stored && FTargetFolder != -1 && FTargetFolder != FAllDivesFolder)
        stored = db.AddDiveLog(title, newItemId, FTargetFolder, false) > 0;
    // A failed commit also makes stored false, so no node appears for a dive the logbook did not
    // keep.
    if (inTransaction) {
        if (stored)
            stored = db.CommitTransaction();
        else
            db.RollbackTransaction();
    }
    if (!stored)
        return false;
    // From here the member names the new dive instead of the last one found by the lookup.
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
