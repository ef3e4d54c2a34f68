// The dive reader of the previous version's CSV set: every dive line rebuilt as a dive log of the current
// user, its profile replayed through the decompression model for the gas figures, and stored whole (header,
// samples, gear, bookmarks and shortcut in one transaction) or not at all.
#include "exchange/TImport.h"

#include "datastore/Nembo9Log.h"
#include "datastore/TADODataSet.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/RegionalSettings.h"

#include <QCoreApplication>
#include <QHash>

#include <cmath>
#include <map>
#include <unordered_set>
#include <vector>

namespace
{

using exchange::CsvBoolean;
using exchange::CsvField;
using exchange::CsvInteger;
using exchange::CsvNumber;
using exchange::ImportFailure;

// The old files' imperial units into the logbook's metric ones, and back for the model.
using UnitFactors::BarPerPsi;
using UnitFactors::CelsiusPerFahrenheit;
using UnitFactors::FahrenheitAtZeroCelsius;
using UnitFactors::FahrenheitPerCelsius;
using UnitFactors::FeetPerMetre;
using UnitFactors::KilogramsPerPound;
using UnitFactors::LitresPerCubicFoot;
using UnitFactors::MetresPerFoot;
using UnitFactors::MillibarPerPsi;
using UnitFactors::PsiPerMillibar;

constexpr double DefaultStartPsi = 2900;
constexpr double DefaultCylinderSize = 12;
constexpr int OldCubicFeetUnits = 2; // CYLINDERUNITSCDE of a cylinder sized in cubic feet

// Fields of a dive line ("export.CSV") and of a profile line ("export$PRO.CSV").
enum DiveField {
    fDiveSysId = 0,
    fDiveNumber = 1,
    fDiveDate = 2,
    fTimeOfDay = 3,
    fSeries = 4,
    fDcDiveNumber = 5,
    fDiveTime = 6,
    fSurfaceInterval = 7,
    fMaxDepth = 8,
    fMeanDepth = 9,
    fDeviceModel = 10,
    fSerialNumber = 11,
    fPersonalData = 12,
    fSampleRate = 13,
    fAltitudeMode = 14,
    fPersonalMode = 15,
    fLocation = 18,
    fSite = 19,
    fWeather = 20,
    fVisibility = 21,
    fAirTemp = 22,
    fWaterTemp = 23,
    fWaterTempAtEnd = 24,
    fBuddy = 25,
    fDiveMaster = 26,
    fBoat = 27,
    fCylinderDesc = 28,
    fCylinderSize = 29,
    fCylinderUnits = 30,
    fWorkPressure = 31,
    fStartPressure = 32,
    fEndPressure = 33,
    fUserField1 = 36,
    fWeight = 41,
    fO2Percent = 42,
    fOlfPercent = 43,
    fOtuFlag = 44,
    fPrevTissue1 = 45,
    fPrevDecompress = 63,
    fPrevMaxDepth = 65,
    fNoProfile = 69,
    fPO2Max = 70,
    fFreeDive = 71,
    fRgbmPercent = 72,
    fTransmitter = 73,
    fDeviceMode = 74,
};

enum ProfileField { pDiveSysId = 0, pDepth = 2, pGasO2 = 45 };
constexpr int ProfileLineFields = 46;

struct FlagBookmark {
    int field;
    int type;
    int text;
};
const FlagBookmark FlagBookmarks[] = {
    {3, BookmarkType::Deco, 12369},       {4, BookmarkType::Slow, 12370},
    {5, BookmarkType::Ceiling, 12371},    {6, BookmarkType::Surface, 12372},
    {7, BookmarkType::Violation, 12373},  {8, BookmarkType::Bookmark, 12374},
    {9, BookmarkType::SafetyStop, 12375}, {10, BookmarkType::Error, 88},
};
constexpr int TextGasChange = 12345;

double Fahrenheit(double celsius)
{
    return celsius * FahrenheitPerCelsius + FahrenheitAtZeroCelsius;
}

// What an integer column keeps of a number: the layer rounds halves to even.
double StoredWhole(double value)
{
    return std::nearbyint(value);
}

// DIVEDATE and TIMEOFDAY with every blank read as a zero: "dd/mm/yyyy" by position, else the whole text
// in the regional date form; "hh:mm".
TDateTime StartTime(const QString &dateText, const QString &timeText)
{
    TDateTime date;
    bool okDay = false, okMonth = false, okYear = false;
    const int day = dateText.mid(0, 2).toInt(&okDay);
    const int month = dateText.mid(3, 2).toInt(&okMonth);
    const int year = dateText.mid(6, 4).toInt(&okYear);
    if (!(okDay && okMonth && okYear && TDateTime::TryEncodeDate(year, month, day, date)) &&
        !platform::TryStrToDateTime(dateText, date))
        throw ImportFailure(QCoreApplication::translate("TImport", "'%1' is not a valid date").arg(dateText));
    bool okHour = false, okMinute = false;
    const int hour = timeText.mid(0, 2).toInt(&okHour);
    const int minute = timeText.mid(3, 2).toInt(&okMinute);
    TDateTime time;
    if (!okHour || !okMinute || !TDateTime::TryEncodeTime(hour, minute, 0, 0, time))
        throw ImportFailure(
            QCoreApplication::translate("TImport", "'%1' is not a valid time of day").arg(timeText));
    return TDateTime(date.Val() + time.Val());
}

QString BlanksAsZeros(QString text)
{
    return text.replace(QLatin1Char(' '), QLatin1Char('0'));
}

} // namespace

// One dive line read into the header it gives, with what the reader needs besides.
struct TImport::DiveLine {
    Nembo9Log header;
    int diveSysId = 0;
    double startPsi = 0;
    double endPsi = 0;
    double workPsi = 0;
    std::vector<Nembo9Sample> samples;
    std::vector<Nembo9Bookmark> bookmarks;
};

// The companion files of the dive file, each read and split once: the profile lines in file order, the
// notes joined per dive, the gear rows per dive.
struct TImport::DiveSet {
    std::vector<QStringList> profile;
    QHash<QString, QString> notes; // by the text of DIVESYSID
    std::map<double, std::vector<QStringList>> gear;
};

int TImport::ModelTypeFromDeviceModel(int code)
{
    switch (code) {
    case 3:
    case 4:
    case 5:
        return 4;
    case 10:
    case 11:
    case 12:
        return 3;
    case 30:
        return 1;
    case 251:
        return 2;
    case 252:
    case 253:
    case 254:
        return 0;
    default:
        return -1;
    }
}

int TImport::AddDiveLogs(const QString &path)
{
    LeftOutDives.clear();
    Cancelled = false;
    try {
        const int stored = ReadDiveLogs(path);
        m_model.reset();
        return stored;
    } catch (const std::exception &e) {
        m_model.reset();
        ShowFailure("AddDiveLogs", QString::fromStdString(e.what()));
        return m_storedDives;
    }
}

namespace
{

// The batch of dives in one transaction: committed every TImport::DivesPerBatch dives and when the reader
// ends however it ends, so that the dives stored so far stay. A commit that fails takes its batch's dives
// back out of the count.
class DiveBatch
{
public:
    DiveBatch(TNembo9Data &data, int &stored) : m_data(data), m_stored(stored) {}
    // The reader stops: the dives of the open batch stay stored.
    ~DiveBatch()
    {
        if (m_open && !m_data.CommitTransaction()) {
            m_data.RollbackTransaction();
            m_stored -= m_inBatch;
        }
    }
    DiveBatch(const DiveBatch &) = delete;
    DiveBatch &operator=(const DiveBatch &) = delete;

    void Begin()
    {
        if (m_open)
            return;
        if (!m_data.BeginTransaction())
            throw ImportFailure(QCoreApplication::translate("TImport", "The dives could not be stored."));
        m_open = true;
        m_inBatch = 0;
    }
    void Stored()
    {
        ++m_stored;
        if (++m_inBatch >= TImport::DivesPerBatch)
            Commit();
    }
    void Commit()
    {
        if (!m_open)
            return;
        m_open = false;
        if (!m_data.CommitTransaction()) {
            m_data.RollbackTransaction();
            m_stored -= m_inBatch;
            throw ImportFailure(
                QCoreApplication::translate("TImport", "The last %1 dives could not be stored.")
                    .arg(m_inBatch));
        }
    }

private:
    TNembo9Data &m_data;
    int &m_stored;
    bool m_open = false;
    int m_inBatch = 0;
};

// I_CUSTOM23 of every dive log of the current user (a missing number as 0).
std::unordered_set<int> StoredDiveNumbers(TNembo9Data &data)
{
    const int slot = data.CreateDataSet(
        QStringLiteral("SELECT DISTINCT I_CUSTOM23 FROM ITEMS WHERE TYPE = ? AND USERID = ?"), nullptr,
        QString(), QString(), clUseClient, ltPessimistic, 1000, ctKeyset,
        {int(ikDiveLog), data.CurrentUserId});
    TADODataSet *numbers = slot >= 0 ? data.GetDataSet(slot) : nullptr;
    if (numbers == nullptr)
        throw ImportFailure(QCoreApplication::translate(
            "TImport", "Whether the dives are stored already could not be told."));
    std::unordered_set<int> found;
    try {
        data.OpenDataSet(slot);
        for (numbers->First(); !numbers->Eof(); numbers->Next())
            found.insert(numbers->FieldByName(QStringLiteral("I_CUSTOM23"))->AsInteger());
    } catch (...) {
        data.KillDataSet(slot);
        throw;
    }
    data.KillDataSet(slot);
    return found;
}

} // namespace

int TImport::ReadDiveLogs(const QString &path)
{
    TNembo9Data &data = Data();
    m_model = std::make_unique<TSimulator>();
    m_sample = SimulatorSample{};
    m_modelSetUp = false;
    m_lastSeries = -1;
    m_storedDives = 0;
    m_profilePosition = 0;
    m_noteRow = 0;

    const QStringList lines = exchange::LoadCsvLines(path);
    ProgressMaximum(static_cast<int>(lines.size()));
    if (lines.isEmpty())
        return 0;

    // The companions are read once, into rows by dive: searching them again for every dive made the
    // import's time grow with the square of the dives.
    DiveSet set;
    const QStringList profile = exchange::LoadCsvLines(ProgramFolder + QStringLiteral("export$PRO.CSV"));
    set.profile.reserve(static_cast<std::size_t>(profile.size()));
    for (const QString &line : profile)
        set.profile.push_back(exchange::SplitCsvRow(line));
    const QStringList notes = exchange::LoadCsvLines(ProgramFolder + QStringLiteral("export$NOT.CSV"));
    for (m_noteRow = 0; m_noteRow < notes.size(); ++m_noteRow) {
        const QStringList note = exchange::SplitCsvRow(notes[m_noteRow]);
        if (!note.isEmpty())
            set.notes[note[0]] += note.value(1);
    }
    for (const QString &line : exchange::LoadCsvLines(ProgramFolder + QStringLiteral("export$DGE.CSV"))) {
        QStringList row = exchange::SplitCsvRow(line);
        set.gear[MakeDouble(row.value(0), false)].push_back(std::move(row));
    }

    // The dive computer numbers of the user's stored dives, read once: the data module's duplicate test
    // looks at every dive of the user, so it is asked only for a dive whose number is among these.
    std::unordered_set<int> storedNumbers;
    if (!ImportDuplicated)
        storedNumbers = StoredDiveNumbers(data);

    DiveBatch batch(data, m_storedDives);
    for (m_diveRow = 0; m_diveRow < lines.size(); ++m_diveRow) {
        Progress(m_diveRow + 1);
        if (CancelRequested && CancelRequested()) {
            Cancelled = true;
            break;
        }
        const QStringList row = exchange::SplitCsvRow(lines[m_diveRow]);
        const auto leaveOut = [&](const ImportFailure &e) {
            LeftOutDives << QCoreApplication::translate("TImport", "Dive %1 (line %2): %3")
                                .arg(row.value(fDiveNumber).trimmed(), QString::number(m_diveRow + 1),
                                     e.Text());
        };
        DiveLine dive;
        try {
            dive = ReadDiveLine(row, set);
        } catch (const ImportFailure &e) {
            // The line cannot be read: the dive is left out whole, and its profile lines with it.
            TakeProfileLines(set, MakeDouble(row.value(fDiveSysId), false));
            leaveOut(e);
            continue;
        }
        Nembo9Log &h = dive.header;
        PrepareModel(dive);

        // The duplicate test.
        bool skipped = false;
        if (!ImportDuplicated && storedNumbers.count(h.dcDiveNumber) > 0) {
            int existingId = 0;
            bool ignored = false;
            switch (data.LogAlReadyExists(h.dcDiveNumber, h.serialNumber, existingId, ignored, h.startTime)) {
            case TNembo9Data::LogExistence::Exists:
                skipped = true;
                break;
            case TNembo9Data::LogExistence::CouldNotTell:
                // The database fails: the reader stops rather than leave every dive out.
                throw ImportFailure(
                    QCoreApplication::translate("TImport",
                                                "Whether the dive '%1' is stored already could not be told.")
                        .arg(h.title));
            case TNembo9Data::LogExistence::DoesNotExist:
                break;
            }
        }

        // The dive's profile lines follow each other; the position moves past them also for a skipped dive.
        const int first = m_profilePosition;
        const int count = TakeProfileLines(set, dive.diveSysId);
        if (skipped)
            continue;
        if (count > 0 && h.sampleInterval <= 0) {
            // Every sample would lie at time 0; the model reads a 0 interval as a minute as well.
            h.sampleInterval = FallbackSampleInterval;
            m_sample.Interval = FallbackSampleInterval;
        }
        try {
            ReplayProfile(dive, set, first, count);
        } catch (const ImportFailure &e) {
            leaveOut(e);
            continue;
        }
        batch.Begin();
        StoreDive(dive, set);
        batch.Stored();
        storedNumbers.insert(h.dcDiveNumber);
    }
    batch.Commit();
    return m_storedDives;
}

TImport::DiveLine TImport::ReadDiveLine(const QStringList &row, const DiveSet &set)
{
    TNembo9Data &data = Data();
    DiveLine dive;
    Nembo9Log &h = dive.header;

    // Every conversion, so that a malformed field fails before anything is stored.
    dive.diveSysId = CsvInteger(row, fDiveSysId);
    CsvInteger(row, fDiveNumber);
    const QString dateText = BlanksAsZeros(CsvField(row, fDiveDate));
    h.startTime = StartTime(dateText, BlanksAsZeros(CsvField(row, fTimeOfDay)));
    h.title = CsvField(row, fDiveNumber) + QStringLiteral(". ") + dateText;
    h.diveSeries = CsvInteger(row, fSeries);
    h.dcDiveNumber = CsvInteger(row, fDcDiveNumber);
    h.diveTime = CsvInteger(row, fDiveTime);
    h.endTime = TDateTime(h.startTime.Val() + h.diveTime / 86400.0);
    h.surfaceTime = CsvInteger(row, fSurfaceInterval);
    h.maxDepth = CsvNumber(row, fMaxDepth) * MetresPerFoot;
    h.meanDepth = CsvNumber(row, fMeanDepth) * MetresPerFoot;
    h.modelCode = CsvInteger(row, fDeviceModel);
    h.serialNumber = CsvInteger(row, fSerialNumber);
    h.personalInfo = CsvField(row, fPersonalData);
    h.sampleInterval = CsvInteger(row, fSampleRate);
    h.altitudeMode = CsvInteger(row, fAltitudeMode);
    h.personalMode = CsvInteger(row, fPersonalMode);
    h.location = CsvField(row, fLocation);
    h.site = CsvField(row, fSite);
    h.weather = CsvField(row, fWeather);
    h.visibilityText = CsvField(row, fVisibility);
    h.airTemperature = (CsvNumber(row, fAirTemp) - FahrenheitAtZeroCelsius) * CelsiusPerFahrenheit;
    h.waterTempMaxDepth = (CsvNumber(row, fWaterTemp) - FahrenheitAtZeroCelsius) * CelsiusPerFahrenheit;
    h.waterTempAtEnd = (CsvNumber(row, fWaterTempAtEnd) - FahrenheitAtZeroCelsius) * CelsiusPerFahrenheit;
    h.partner = CsvField(row, fBuddy);
    h.diveMaster = CsvField(row, fDiveMaster);
    h.boatName = CsvField(row, fBoat);
    h.cylinderDescription = CsvField(row, fCylinderDesc);
    h.cylinderSize = CsvNumber(row, fCylinderSize);
    h.cylinderUnits = CsvInteger(row, fCylinderUnits) == OldCubicFeetUnits ? 1 : 0;
    h.cylinderWorkPressure = CsvNumber(row, fWorkPressure) * MillibarPerPsi;
    h.cylinderStartPressure = CsvNumber(row, fStartPressure) * MillibarPerPsi;
    h.cylinderEndPressure = CsvNumber(row, fEndPressure) * MillibarPerPsi;
    for (int i = 0; i < 5; ++i)
        h.customTexts[static_cast<std::size_t>(i)] = CsvField(row, fUserField1 + i);
    h.weight = CsvNumber(row, fWeight) * KilogramsPerPound;
    h.o2Percent = CsvInteger(row, fO2Percent);
    h.olfPercent = CsvInteger(row, fOlfPercent);
    CsvInteger(row, fOtuFlag);
    for (int i = 0; i < 9; ++i)
        h.tissuePressures[static_cast<std::size_t>(i)] = CsvNumber(row, fPrevTissue1 + i);
    CsvInteger(row, fPrevDecompress);
    // The model's carry-over is kept in feet, as every other writer and the reports' model keep it.
    h.modelCarryOver = CsvNumber(row, fPrevMaxDepth);
    CsvBoolean(row, fNoProfile);
    h.po2Max = CsvNumber(row, fPO2Max);
    CsvBoolean(row, fFreeDive);
    h.rgbmPercent = CsvInteger(row, fRgbmPercent);
    h.hpTransmitter = CsvBoolean(row, fTransmitter);
    h.gasMode = CsvInteger(row, fDeviceMode);
    h.parentId = data.AllDivesFolderId;
    // The dive's notes: its pieces joined as they are (the last one without its trailing blanks); two
    // blanks stand for a line break.
    if (const auto found = set.notes.constFind(CsvField(row, fDiveSysId)); found != set.notes.cend()) {
        QString text = *found;
        qsizetype end = text.size();
        while (end > 0 && text[end - 1] == QLatin1Char(' '))
            --end;
        text.truncate(end);
        h.notes = text.replace(QStringLiteral("  "), QStringLiteral("\n"));
    }
    // The gear lines must hold their names before anything of the dive is stored.
    if (const auto gear = set.gear.find(dive.diveSysId); gear != set.gear.end())
        for (const QStringList &item : gear->second)
            CsvField(item, 1);

    // The site moved under its location (also for a dive that is not stored).
    if (!h.location.isEmpty() && !h.site.isEmpty()) {
        const int locationId = FindItem(h.location, {ikLocation});
        if (locationId > 0 && FindItem(h.site, {ikSite}) > 0) {
            data.EditDataSetField(data.TreeSlot, QStringLiteral("PARENT"), locationId);
            data.GetDataSet(data.TreeSlot)->Post();
        }
    }
    return dive;
}

void TImport::PrepareModel(DiveLine &dive)
{
    Nembo9Log &h = dive.header;
    // The dive's cylinder, through the stored hectopascals.
    dive.startPsi = h.cylinderStartPressure * PsiPerMillibar;
    if (dive.startPsi == 0)
        dive.startPsi = DefaultStartPsi;
    dive.endPsi = h.cylinderEndPressure * PsiPerMillibar;
    dive.workPsi = h.cylinderWorkPressure * PsiPerMillibar;
    m_cylinder.SampleInterval = h.sampleInterval;
    m_cylinder.StartPsi = dive.startPsi;
    m_cylinder.EndPsi = dive.endPsi;
    m_cylinder.Size = h.cylinderSize == 0 ? DefaultCylinderSize : h.cylinderSize;
    m_cylinder.SizeUnits = h.cylinderUnits;
    m_cylinder.WorkPsi = dive.workPsi;
    m_cylinder.WaterTempF = Fahrenheit(StoredWhole(h.waterTempMaxDepth));
    m_cylinder.AvgDepthFt = h.meanDepth * FeetPerMetre;
    m_cylinder.DiveTimeSec = h.diveTime;
    m_cylinder.StartBar = m_cylinder.StartPsi * BarPerPsi;
    m_cylinder.EndBar = m_cylinder.EndPsi * BarPerPsi;
    m_cylinder.WorkBar = m_cylinder.WorkPsi * BarPerPsi;
    m_model->SetCylinderData(m_cylinder);
    m_model->GetCylinderInfo(m_summary, 2);
    h.sacRate = m_model->CalcStandardVolume() * LitresPerCubicFoot;

    // The model: set up from the first dive line (the first that can be read), reset when the series
    // changes.
    if (!m_modelSetUp) {
        const int type = ModelTypeFromDeviceModel(h.modelCode);
        m_model->SimInit(type);
        m_sample.ModelType = type;
        m_modelSetUp = true;
    }
    m_model->AltitudeMode = h.altitudeMode;
    m_model->PersonalMode = h.personalMode;
    m_model->O2Percent = h.o2Percent;
    m_model->PO2Limit = h.po2Max;
    m_model->StartPressure = static_cast<int>(std::lround(m_cylinder.StartPsi));
    m_model->EndPressure = static_cast<int>(std::lround(m_cylinder.EndPsi));
    m_model->WorkPressure = static_cast<int>(std::lround(m_cylinder.WorkPsi));
    m_model->MeanDepth = m_cylinder.AvgDepthFt;
    m_model->DiveDuration = h.diveTime;
    m_model->RGBMFactor = h.rgbmPercent * 0.01;
    m_model->SACRate = m_model->CalcStandardVolume();
    if (h.diveSeries == m_lastSeries) {
        m_model->NewDive();
    } else {
        m_lastSeries = h.diveSeries;
        m_model->InitTissues(m_sample);
    }
    m_sample.Interval = h.sampleInterval;
}

int TImport::TakeProfileLines(const DiveSet &set, double diveSysId)
{
    const int first = m_profilePosition;
    const int lines = static_cast<int>(set.profile.size());
    while (m_profilePosition < lines &&
           MakeDouble(set.profile[static_cast<std::size_t>(m_profilePosition)].value(pDiveSysId), false) ==
               diveSysId)
        ++m_profilePosition;
    return m_profilePosition - first;
}

void TImport::ReplayProfile(DiveLine &dive, const DiveSet &set, int firstProfile, int profileCount)
{
    const Nembo9Log &header = dive.header;
    const int interval = header.sampleInterval;
    const int drop =
        profileCount > 0
            ? RoundToStep(1, (header.cylinderStartPressure - header.cylinderEndPressure) / profileCount)
            : 0;
    const double sac = static_cast<double>(RoundToDecimals(1, header.sacRate));

    dive.samples.reserve(static_cast<std::size_t>(profileCount));
    if (DiveReplayStarting)
        DiveReplayStarting(*m_model);
    double previousDepth = 0;
    double previousPsi = dive.startPsi;
    for (int k = 0; k < profileCount; ++k) {
        const QStringList &line = set.profile[static_cast<std::size_t>(firstProfile + k)];
        const double depth = MakeDouble(CsvField(line, pDepth), false) * MetresPerFoot;
        m_sample.Depth = depth * FeetPerMetre;
        m_cylinder.AvgDepthFt = (previousDepth + depth) / 2 * FeetPerMetre;
        m_cylinder.DiveTimeSec = interval;
        previousDepth = depth;
        m_model->ProcessSample(m_sample);
        m_cylinder.EndPsi = m_model->AirPressure;
        m_cylinder.StartPsi = previousPsi;
        m_cylinder.StartBar = m_cylinder.StartPsi * BarPerPsi;
        m_cylinder.EndBar = m_cylinder.EndPsi * BarPerPsi;
        previousPsi = m_cylinder.EndPsi;
        m_model->SetCylinderData(m_cylinder);
        m_model->GetCylinderInfo(m_summary, 2);

        Nembo9Sample sample;
        sample.sampleTime = (k + 1) * interval;
        sample.depth = depth;
        sample.tankPressure = header.cylinderStartPressure - static_cast<double>(k) * drop;
        // The measured cylinder pressure: the old files hold none (the gas used is no pressure).
        sample.cylinderPressure = 0;
        sample.sacRate = sac;
        dive.samples.push_back(sample);

        for (const FlagBookmark &flag : FlagBookmarks)
            if (CsvField(line, flag.field).trimmed() == QLatin1String("1"))
                dive.bookmarks.push_back(
                    {sample.sampleTime, flag.type,
                     flag.type == BookmarkType::Surface ? MaxSurfaceBookmarkDepth : depth, 0,
                     FixString(flag.text)});
        if (line.size() == ProfileLineFields && line[pGasO2] != QLatin1String("0")) {
            const int oxygen = static_cast<int>(std::lround(MakeDouble(line[pGasO2], true)));
            dive.bookmarks.push_back(
                {sample.sampleTime, BookmarkType::GasChange, depth, oxygen,
                 FixString(TextGasChange) + QLatin1Char(' ') + line[pGasO2] + QLatin1Char('%')});
        }
    }
}

void TImport::StoreDive(const DiveLine &dive, const DiveSet &set)
{
    TNembo9Data &data = Data();
    Nembo9Log header = dive.header;

    // The shortcut's folder: the selected folder, or the folder of the selected item.
    const int target = (SelectedItemType == ikFolder || SelectedItemType == ikAllDivesFolder)
                           ? SelectedItemId
                           : SelectedParentId;

    const auto failed = [&](const char *what) {
        return ImportFailure(QString::fromLatin1(what).arg(header.title));
    };
    if (!data.BeginTransaction())
        throw failed("The dive '%1' could not be stored.");
    try {
        int itemId = -1;
        if (data.SaveLogHeader(header, itemId) != 0 || itemId <= 0)
            throw failed("The dive '%1' could not be stored.");
        if (!data.SaveLogSamples(dive.samples, itemId))
            throw failed("The samples of the dive '%1' could not be stored.");
        const auto gear = set.gear.find(dive.diveSysId);
        StoreDiveGear(gear != set.gear.end() ? gear->second : std::vector<QStringList>(), itemId);
        for (const Nembo9Bookmark &b : dive.bookmarks)
            if (data.AddBookmarkToChart(itemId, b.name, b.sampleTime, b.depth, b.type, false, b.oxygenMix) <
                0)
                throw failed("The bookmarks of the dive '%1' could not be stored.");
        // Added without selecting it: a re-query of the tree per dive would move the row that the pages
        // edit, and the main window re-queries the tree after the import.
        if (target != data.AllDivesFolderId && target != -1 &&
            data.AddDiveLog(header.title, itemId, target, false) <= 0)
            throw failed("The shortcut to the dive '%1' could not be stored.");
        if (!data.CommitTransaction())
            throw failed("The dive '%1' could not be stored.");
    } catch (...) {
        data.RollbackTransaction();
        // Rows of the rolled-back dive (new gear) may stand in the tree data set.
        data.RefreshDataSet1(data.TreeSlot);
        throw;
    }
}
