// The dive-computer panel's import of the older family's dump: the records of the dump read in order, each
// dive run through the decompression model for its tissue loads, simulated tank pressure and smoothed SAC,
// stored whole when its records end, and shown on the device tree with the dives that were already stored.
#include "TfraNembo9.h"

#include "CylinderPass.h"
#include "DeviceDump.h"
#include "LegacyFiles.h"

#include "FraTree.h"
#include "GuardedCall.h"
#include "SacSmoothing.h"
#include "datastore/MQZDataConverter.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/ClassLibraryErrors.h"
#include "platform/RegionalSettings.h"

#include <QCoreApplication>

#include <cmath>
#include <optional>

namespace
{
using UnitFactors::MetresPerFoot;
using UnitFactors::MillibarPerPsi;
// A raw SAC above this enters the smoothing as 0; exactly 500 still passes.
constexpr double HighestSac = 500;
// A text of our own: how many dives of the run could not be stored.
constexpr int DivesNotStoredText = 13282;

// Field 0 of a line holds one of these. Run passes over any other number, but a first field that
// is no integer ends the whole run with the conversion error.
enum Record { DeviceRecord = 10, DiveRecord = 20, ProfileRecord = 30, AlarmRecord = 40 };

// The class library's StrToInt: a whole decimal number, or the conversion error.
int StrictInteger(const QString &text)
{
    // Blanks around the number are accepted; an empty text or a value beyond the int range leaves
    // ok false.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// A number of the dump multiplied as a variant: a text that is no number is the conversion error.
double StrictNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw EConvertError(QStringLiteral("Could not convert variant of type (String) into type (Double)"));
    return value;
}

// Cut towards zero into the 32-bit range; what is no number is 0.
int Whole(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Truncating before the range test lets 2147483647.9 through as 2147483647. Anything further
    // out becomes 0 instead of the nearest limit, because casting it to int would be undefined.
    value = std::trunc(value);
    if (value > 2147483647.0 || value < -2147483648.0)
        return 0;
    return static_cast<int>(value);
}

// A number passed through its text, as the model's consumption figures are stored.
double ThroughText(double value)
{
    // Fifteen significant digits drop the rounding noise of a double: 0.1 + 0.2 is passed on as
    // "0.3".
    return MakeDouble(QString::number(value, 'g', 15), true);
}

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "dd.mm.yyyy hh:mm", the title a dive of the dump gets.
QString DiveTitle(TDateTime start)
{
    // The seconds are decoded only because the call wants them; two dives starting within one
    // minute get the same title.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    start.DecodeDate(year, month, day);
    start.DecodeTime(hour, minute, second, msec);
    return TwoDigits(day) + QChar('.') + TwoDigits(month) + QChar('.') +
           QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')) + QChar(' ') + TwoDigits(hour) +
           QChar(':') + TwoDigits(minute);
}

QString AlarmName(int code)
{
    // Codes 120 and 122 share a text. An unlisted code, 128 among them, gets an empty name, and
    // its bookmark is still stored with the code as type.
    switch (code) {
    case 120:
    case 122:
        return FixString(12370);
    case 121:
        return FixString(88);
    case 123:
        return FixString(12373);
    case 124:
        return FixString(12374);
    case 125:
        return FixString(12372);
    case 126:
        return FixString(12369);
    case 127:
        return FixString(12371);
    case 129:
        return FixString(12375);
    default:
        return QString();
    }
}

// One run of the import over one dump.
class TDumpImport
{
    // Gives this class, which is no QObject, the tr() its error texts use.
    Q_DECLARE_TR_FUNCTIONS(TDumpImport)

public:
    // The data module is dereferenced here, so it must not be null; DownloadLogList tests that
    // before it builds the object.
    explicit TDumpImport(TfraNembo9 &panel) : m_panel(panel), m_db(*panel.FDataModule) {}

    // Works line by line, with the members carrying state from one record to the next. No record
    // marks the end of a dive: the next device or dive record closes it, or the end of the dump.
    // An exception leaves the loop at once, and the dive in hand is then dropped unstored.
    void Run()
    {
        m_panel.FAllDivesFolder = m_db.AllDivesFolderId;
        m_panel.SetStatus(FixString(90));
        const QStringList lines = download::ReadDumpLines(download::DeviceDumpPath());
        for (m_line = 0; m_line < lines.size(); ++m_line) {
            m_fields = download::SplitCommaText(lines[m_line]);
            // A line without any field holds no record.
            if (m_fields.isEmpty())
                continue;
            switch (StrictInteger(m_fields[0])) {
            case DeviceRecord:
                Device();
                break;
            case DiveRecord:
                Dive();
                break;
            case ProfileRecord:
                ProfileRow();
                break;
            case AlarmRecord:
                Alarm();
                break;
            default:
                break;
            }
        }
        // The last dive has no record after it to close it. It must be stored before the refresh
        // and before the failures are counted for the status line.
        StoreDiveInHand();
        if (!lines.isEmpty() && m_db.TreeSlot >= 0)
            m_db.RefreshDataSet1(m_db.TreeSlot);
        if (m_notStored > 0)
            m_panel.SetStatus(FixString(12087) + QStringLiteral(" (") +
                              FixString(DivesNotStoredText, m_notStored) + QStringLiteral(")"));
        else
            m_panel.SetStatus(FixString(12087));
    }

private:
    // The dive whose records are being read; stored when they end.
    struct DiveInHand {
        Nembo9Log log;
        std::vector<Nembo9Sample> samples;
        std::vector<Nembo9Bookmark> marks;
        QString title;
        // Position among the dive records of the dump, from 1; it also serves as the id of the
        // tree node.
        int counter = 0;
        int line = 0;
        bool store = false; // not in the logbook yet
        // The SAC pass.
        int elapsed = 0;
        double previousBar = 0;
        double previousDepth = 0;
        // The last raw reading, before the range check; rows without a pressure change reuse it.
        double lastSac = 0;
        double sacVolume = 0;
        // Lives in the dive, so each dive starts its smoothing without values from the one before.
        TSacSmoother smoothing;
        // Time and depth of the latest profile row. Alarm records carry neither, so their
        // bookmarks take them from here.
        int lastTime = 0;
        double lastDepth = 0;
    };

    QString Field(int i) const
    {
        // Turns a record that is too short into an error naming the place. The line is counted
        // from 1 in the text, the field from 0 as in the code.
        if (i >= m_fields.size())
            throw EConvertError(
                tr("Record %1 of line %2 has no field %3").arg(m_fields.value(0)).arg(m_line + 1).arg(i));
        return m_fields[i];
    }
    double Number(int i) const { return MakeDouble(Field(i), true); }
    int WholeNumber(int i) const { return Whole(Number(i)); }

    void Device()
    {
        // The dive still in hand belongs to the device before this record and already carries that
        // device's model and serial number.
        StoreDiveInHand();
        m_model = StrictInteger(Field(1));
        m_serialText = Field(3);
        // The writer leaves out the field of an empty personal text; the pieces of a text that held
        // blanks or commas are joined again by one blank.
        m_personal = m_fields.mid(4).join(QChar(' '));
        // From here until the next dive record there is no dive in hand, so a profile or alarm
        // record in between raises the error of DiveOfRecord.
        m_haveDevice = true;
        m_skip = false;
    }

    void Dive()
    {
        // Must come before emplace, which would destroy the previous dive unsaved.
        StoreDiveInHand();
        if (!m_haveDevice)
            throw EConvertError(tr("The dump has a dive before its device record (line %1)").arg(m_line + 1));
        ++m_counter;
        m_dive.emplace();
        DiveInHand &dive = *m_dive;
        dive.counter = m_counter;
        dive.line = m_line;
        Nembo9Log &log = dive.log;
        TSimulator &model = *m_panel.FSimulator;
        // The sample belongs to the panel and keeps its values between calls, so every field that
        // changes meaning, such as Interval, has to be set again before the model uses it.
        SimulatorSample &sample = m_panel.FSimSample;

        // The header.
        QString time = Field(13).trimmed();
        // Hours below 10 may come without their leading zero, midnight's minutes without any hour.
        while (time.size() < 4)
            time.prepend(QChar('0'));
        // By now the time has at least four digits: "930" has become "0930", and "5" has become
        // "0005", five minutes past midnight.
        const TDateTime start =
            MQZDataConverter::CompactStrToDateTime(Field(12).trimmed() + QChar(' ') + time);
        const int diveNumber = WholeNumber(3);
        const int rgbm = WholeNumber(14);
        dive.title = DiveTitle(start);
        log.title = dive.title;
        log.parentId = m_panel.FAllDivesFolder;
        log.startTime = start;
        log.diveTime = WholeNumber(24);
        // A TDateTime counts days, so the seconds are divided by 86400: a dive of 2700 seconds
        // adds 0.03125.
        log.endTime = TDateTime(start.Val() + log.diveTime / 86400.0);
        log.sampleInterval = WholeNumber(4);
        log.diveSeries = WholeNumber(2);
        log.dcDiveNumber = diveNumber;
        log.serialNumber = Whole(MakeDouble(m_serialText, true));
        log.serialText = QString::number(log.serialNumber);
        log.modelCode = m_model;
        log.personalInfo = m_personal;
        log.ignored = false;
        log.manualLog = false;
        // Kept in feet as well, because the model takes the previous maximum depth in feet while
        // the log stores metres.
        const double maxDepthFeet = StrictNumber(Field(17));
        log.maxDepth = maxDepthFeet * MetresPerFoot;
        log.meanDepth = Number(16) * MetresPerFoot;
        // Has to be read before m_previousMaxDepthFeet is overwritten below; it is 0 for the first
        // dive of the dump.
        log.modelCarryOver = m_previousMaxDepthFeet;
        log.visibility = 0;
        // Fahrenheit to whole degrees Celsius, cut towards zero: 45 gives 7.2 and is stored as 7,
        // 20 gives -6.7 and is stored as -6.
        log.airTemperature = Whole((Number(11) - 32) * 5 / 9);
        log.waterTempMaxDepth = Whole((Number(18) - 32) * 5 / 9);
        log.waterTempAtEnd = Whole((Number(19) - 32) * 5 / 9);
        log.cylinderSize = m_db.FDefaultCylinderSize >= 1 ? m_db.FDefaultCylinderSize : 12;
        log.cylinderUnits = m_db.FDefaultCylinderUnits;
        // The default is in bar when PressureUnit is 2 and otherwise taken as psi; both end up in
        // millibar, so 200 bar become 200000.
        log.cylinderWorkPressure =
            m_db.FDefaultWorkPressure * (m_db.PressureUnit == 2 ? 1000 : MillibarPerPsi);
        log.cylinderStartPressure = Number(8) * MillibarPerPsi;
        log.cylinderEndPressure = Number(20) * MillibarPerPsi;
        log.weight = 0;
        log.po2Max = 0;
        log.o2Percent = WholeNumber(9);
        log.o2Percent2 = 0;
        log.o2Percent3 = 0;
        log.headerValue = WholeNumber(10);
        log.rgbmPercent = rgbm;
        log.hpTransmitter = Number(15) != 0;
        log.surfaceTime = Whole(Number(2) * 3600 + Number(1) * 60);
        log.altitudeMode = WholeNumber(5);
        log.personalMode = WholeNumber(6);
        const int mode = WholeNumber(7);
        // Value 1 is kept for dives with an oxygen percentage, so the dump's mode 1 moves to 2.
        // With mode 1, an oxygen field of 0 gives 2 and one of 32 gives 1.
        log.gasMode = mode == 0 ? 0 : (mode == 1 ? 2 : mode);
        if (log.o2Percent != 0)
            log.gasMode = 1;
        log.olfPercent = WholeNumber(21);
        m_previousMaxDepthFeet = maxDepthFeet;

        // The surface step of a repetitive dive.
        const bool repetitive = diveNumber > 1 && m_counter > 1;
        if (repetitive) {
            // The whole surface interval is run as a single sample at depth 0. It has to happen
            // before the set-up below, while the model still holds the state the last dive left.
            sample.Depth = 0;
            sample.Interval = log.surfaceTime;
            model.PrevMaxDepth = log.modelCarryOver;
            model.RGBMFactor = rgbm * 0.01;
            model.ProcessSample(sample);
            // These are the loads at the start of the dive, so they are copied before any profile
            // row changes them.
            for (int k = 0; k < TSimulator::Compartments; ++k)
                log.tissuePressures[k] = model.Load[k];
            log.otuPercent = Whole(model.OTU);
            log.cnsPercent = Whole(model.CNS);
        }

        // The cylinder pass.
        m_panel.FCylinderPass = download::CylinderPassOf(log);
        const CylinderData &cylinder = m_panel.FCylinderPass;
        model.SetCylinderData(cylinder);

        // The model set-up: the dump's model on its first dive, a fresh series at every dive number 1.
        if (m_counter == 1) {
            sample.ModelType = TSimulator::ModelTypeFromCode(m_model);
            model.SimInit(sample.ModelType);
        }
        model.AltitudeMode = log.altitudeMode;
        model.PersonalMode = log.personalMode;
        model.O2Percent = log.o2Percent;
        model.PO2 = 0;
        model.StartPressure = Whole(cylinder.StartPsi);
        model.EndPressure = Whole(cylinder.EndPsi);
        model.WorkPressure = Whole(cylinder.WorkPsi);
        model.MeanDepth = cylinder.AvgDepthFt;
        model.DiveDuration = log.diveTime;
        model.RGBMFactor = rgbm * 0.01;
        // CalcStandardVolume takes no arguments and works from what the model holds, so the
        // cylinder, depth and duration figures have to be set first.
        model.SACRate = ThroughText(model.CalcStandardVolume());
        if (repetitive)
            model.NewDive();
        else
            model.InitTissues(sample);
        // For a repetitive dive Interval still holds the surface time; without this line every
        // profile row would count as that long.
        sample.Interval = log.sampleInterval;
        log.sacRate = ThroughText(model.CalcStandardVolume());

        // The duplicate test. A dive the logbook holds, or of which it could not tell, is skipped.
        const QString when = platform::DateTimeToStr(start) + QStringLiteral("...");
        // Reached only after the model set-up, so skipped dives pass through that as well. A dive
        // already stored gets its tree node here with the id found; one that could not be looked
        // up gets no node and counts as not stored.
        switch (m_panel.LogAlReadyExists(log.dcDiveNumber, log.serialNumber, start)) {
        case TNembo9Data::LogExistence::Exists:
            m_panel.SetStatus(FixString(12088) + when);
            m_skip = true;
            AddNode(dive, m_panel.FFoundItemId, m_panel.FFoundIgnored);
            break;
        case TNembo9Data::LogExistence::CouldNotTell:
            m_skip = true;
            ++m_notStored;
            break;
        case TNembo9Data::LogExistence::DoesNotExist:
            m_skip = false;
            dive.store = true;
            m_panel.SetStatus(FixString(12089) + when);
            break;
        }

        // The SAC pass starts afresh.
        dive.elapsed = log.sampleInterval;
        dive.previousBar = cylinder.StartBar;
        dive.previousDepth = 0;
        dive.lastSac = 0;
        dive.sacVolume = SacWaterVolume(log.cylinderSize, log.cylinderUnits, cylinder.WorkBar);
    }

    // Also returns a dive that is being skipped, so callers test m_skip themselves. The reference
    // is good until the next StoreDiveInHand empties m_dive.
    DiveInHand &DiveOfRecord()
    {
        if (!m_dive)
            throw EConvertError(
                tr("The dump has a profile record before any dive (line %1)").arg(m_line + 1));
        return *m_dive;
    }

    void ProfileRow()
    {
        DiveInHand &dive = DiveOfRecord();
        if (m_skip)
            return;
        TSimulator &model = *m_panel.FSimulator;
        SimulatorSample &sample = m_panel.FSimSample;
        const int interval = dive.log.sampleInterval;
        const int row = WholeNumber(1);
        const double depthFeet = Number(2);
        // Rows count from 1: row 3 at an interval of 20 seconds lies at 60 seconds.
        const int sampleTime = row * interval;
        const double depth = depthFeet * MetresPerFoot;

        sample.Depth = depthFeet;
        // The model has to take in the row before it is asked for the pressure. That pressure is
        // simulated; the record supplies only row number and depth.
        model.ProcessSample(sample);
        const int psi = Whole(model.SimulatePressure(depthFeet));
        // Cutting to whole psi and then whole millibar makes rows with the same psi give exactly
        // the same bar value, which the equality test below relies on.
        const int millibar = Whole(psi * MillibarPerPsi);
        const double bar = millibar * 0.001;
        const double stepDepth = (dive.previousDepth + depth) * 0.5;

        double sac;
        // While the pressure stands still the time adds up. With 20-second rows, two unchanged
        // rows and then a drop give 20 + 20 + 20, so CalcSAC spreads the drop over 60 seconds and
        // not over the last 20.
        if (dive.previousBar == bar) {
            sac = dive.lastSac;
            dive.elapsed += interval;
        } else {
            sac = model.CalcSAC(Whole(dive.sacVolume), dive.elapsed, dive.previousBar, bar, stepDepth, 0, 0,
                                true);
            dive.lastSac = sac;
            dive.elapsed = interval;
        }
        // Written as a negation so that a value that is no number fails too. A row whose
        // predecessor was at depth 0, the first row included, gets no reading. lastSac keeps the
        // raw value.
        if (!(sac >= 0) || sac > HighestSac || dive.previousDepth == 0)
            sac = 0;
        const double smoothed = dive.smoothing.Next(row - 1, sac, interval);

        // Only now may the previous values move on, since the step depth, the SAC and the check
        // above needed the old ones.
        dive.previousDepth = depth;
        dive.previousBar = bar;
        dive.lastTime = sampleTime;
        dive.lastDepth = depth;

        Nembo9Sample stored;
        stored.sampleTime = sampleTime;
        stored.depth = depth;
        stored.cylinderPressure = millibar;
        stored.tankPressure = millibar;
        stored.sacRate = smoothed;
        dive.samples.push_back(stored);
    }

    void Alarm()
    {
        DiveInHand &dive = DiveOfRecord();
        if (m_skip)
            return;
        const int code = StrictInteger(Field(1));
        Nembo9Bookmark mark;
        // An alarm that comes before the first profile row lands at time 0 and depth 0.
        mark.sampleTime = dive.lastTime;
        mark.depth = dive.lastDepth;
        mark.type = code;
        // Only this code needs a field 2: a "32" there ends the name in " 32%" and sets oxygenMix
        // to 32.
        if (code == 135) {
            mark.name = FixString(12345) + QChar(' ') + Field(2) + QChar('%');
            mark.oxygenMix = WholeNumber(2);
        } else {
            mark.name = AlarmName(code);
        }
        dive.marks.push_back(mark);
    }

    // Header, samples, bookmarks and shortcut of the dive in hand together or not at all.
    void StoreDiveInHand()
    {
        // Taking the dive out of m_dive first means it cannot be stored a second time, whatever
        // happens below.
        std::optional<DiveInHand> ending;
        ending.swap(m_dive);
        if (!ending || !ending->store)
            return;
        DiveInHand &dive = *ending;
        // When this is false no transaction was opened here, so none is committed or rolled back
        // below.
        const bool inTransaction = m_db.BeginTransaction();
        int itemId = -1;
        bool stored = m_db.SaveLogHeader(dive.log, itemId) == 0 && itemId > 0;
        if (stored)
            stored = m_db.SaveLogSamples(dive.samples, itemId);
        if (stored)
            stored = m_db.SaveLogBookmarks(dive.marks, itemId);
        // The header already has the all-dives folder as its parent, so a shortcut is added only
        // for a different target; -1 means no target.
        const int target = m_panel.FTargetFolder;
        if (stored && target != -1 && target != m_panel.FAllDivesFolder)
            stored = m_db.AddDiveLog(dive.log.title, itemId, target, false) > 0;
        if (inTransaction) {
            // A commit that fails turns stored false as well, so the dive is counted as not stored
            // and gets no node.
            if (stored)
                stored = m_db.CommitTransaction();
            else
                m_db.RollbackTransaction();
        }
        if (!stored) {
            ++m_notStored;
            return;
        }
        m_panel.FFoundItemId = itemId;
        AddNode(dive, itemId, false);
    }

    void AddNode(const DiveInHand &dive, int itemId, bool ignored)
    {
        // The tree receives only a raw pointer; FLogNodes holds the owning one. The tree must
        // therefore be cleared before that list, as OneNodeTree does.
        auto record = std::make_shared<nodedata>();
        record->Type = 33;
        record->Index = dive.line;
        record->Parent = dive.counter;
        record->ItemId = itemId;
        record->DiveId = dive.log.dcDiveNumber;
        record->Series = dive.log.diveSeries;
        record->Serial = dive.log.serialNumber;
        record->StartTime = dive.log.startTime;
        record->Name = dive.title;
        record->Ignored = ignored ? 1 : 0;
        TfraTree &tree = *m_panel.FTree;
        tree.BeginUpdate();
        tree.AddNode(dive.counter, 33, TfraNembo9::PlaceholderId, dive.title, dive.log.startTime,
                     TfraNembo9::DiveImage, record.get());
        tree.EndUpdate();
        m_panel.FLogNodes.push_back(record);
    }

    TfraNembo9 &m_panel;
    TNembo9Data &m_db;
    QStringList m_fields;
    int m_line = 0;
    int m_counter = 0;
    // Counts dives whose saving failed and dives the duplicate test could not decide, but not
    // those already in the logbook.
    int m_notStored = 0;
    bool m_haveDevice = false;
    // Makes the profile and alarm records of a dive that will not be stored pass without effect.
    bool m_skip = false;
    int m_model = 0;
    QString m_serialText;
    QString m_personal;
    double m_previousMaxDepthFeet = 0;
    // Empty before the first dive record and again after each device record.
    std::optional<DiveInHand> m_dive;
};
} // namespace

// Returns 0 when the dump was read to its end, even if some dives could not be stored; those show
// only in the status line. Without a data module, or after an exception, which is reported here,
// it returns -1.
int TfraNembo9::DownloadLogList()
{
    if (FDataModule == nullptr)
        return -1;
    try {
        TDumpImport(*this).Run();
        return 0;
    } catch (...) {
        ReportCurrentException(QStringLiteral("TfraNembo9:DownloadLogList: "));
        return -1;
    }
}
