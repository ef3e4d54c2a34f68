// The DL7 segments and the CSV profile, piece by piece as DAN's reader and spreadsheets take them.
#include "exchange/TExport.h"

#include "datastore/CountryLists.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "exchange/ExchangeClock.h"

#include <algorithm>
#include <cmath>

namespace
{

// Appends the DL7 segments and CSV rows to m_text, each closed by the lone CR defined here. The
// caller sets their order: ExportLogs writes the header segments first, then ZDH, the profile and
// the closing segments of a log. WriteProfile asks for the log's bookmarks by an event and passes
// each sample to the writer of the chosen format. Unit labels and the user id come from m_data,
// with metric units and id 0 when it is null. Free text passes through Dl7Text or CsvField, so
// that a typed separator cannot shift the fields after it.
const QChar CR(13);

// Seconds that are not asked for are cut, not rounded: 5 March 2024 07:09:58 gives 202403050709.
QString Stamp(const TDateTime &time, bool seconds)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    time.DecodeDate(year, month, day);
    time.DecodeTime(hour, minute, second, msec);
    QString text = QString::asprintf("%04d%02d%02d%02d%02d", year, month, day, hour, minute);
    if (seconds)
        text += QString::asprintf("%02d", second);
    return text;
}

QString DateOnly(const TDateTime &time)
{
    int year = 0, month = 0, day = 0;
    time.DecodeDate(year, month, day);
    return QString::asprintf("%04d%02d%02d", year, month, day);
}

// The record gives the country and state by name; DL7 carries their two-letter codes.
template <class List> QString CodeOfName(const QString &name)
{
    const List list;
    const int position = static_cast<int>(list.indexOf(name));
    if (position < 0)
        return QString();
    const QString code = list.Codes().value(position);
    // An entry with the code 0 gives the same empty answer as an unknown name; WriteZPA tells the
    // two apart.
    return code == QLatin1String("0") ? QString() : code;
}

} // namespace

QString TExport::DeviceCode(const QString &deviceModel)
{
    static const std::pair<int, const char *> table[] = {
        {14254, "VRV100"}, {14251, "VRV101"}, {14253, "VRV102"}, {14030, "VRV103"}};
    // The model is matched by its text, so it must equal what FixString returns at the time of the
    // call; an unmatched model gets the code after the loop.
    for (const auto &[text, code] : table)
        if (deviceModel == FixString(text))
            return QLatin1String(code);
    return QStringLiteral("VRV104");
}

QString TExport::TankVolume(const Nembo9Log &log, int userVolumeUnit)
{
    using UnitFactors::LitresPerCubicFootExport;
    const double start = log.cylinderStartPressure * 0.001;
    const double work = log.cylinderWorkPressure * 0.001;
    const double size = log.cylinderSize;
    // The data store keeps 1 and -1 for cubic feet and 0 for litres.
    const bool sizeInCubicFeet = log.cylinderUnits != 0;
    if (userVolumeUnit == 1) {
        // A size in cubic feet is the gas held at working pressure, so it is scaled by the share
        // filled: 200 of 250 with size 80 gives 64. Without a working pressure that share is
        // unknown and the field stays empty.
        if (sizeInCubicFeet)
            return work > 0 ? GeneralForm(start / work * size) : QString();
        return GeneralForm(start * size / LitresPerCubicFootExport);
    }
    // A size in litres is the volume of the tank itself, so pressure multiplies it: 200 bar in 12
    // litres gives 2400.
    if (!sizeInCubicFeet)
        return GeneralForm(start * size);
    if (!(work > 0))
        return QString();
    return GeneralForm(std::nearbyint(start / work * size * LitresPerCubicFootExport));
}

void TExport::WriteFSH(const QString &fileType, const QString &versionText)
{
    // One instant serves both the stamp and the offset, so the two agree, as in
    // 20240305140709+0100.
    const std::time_t now = exchange::Now();
    std::tm local{};
    localtime_r(&now, &local);
    const QString stamp =
        QString::asprintf("%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour, local.tm_min, local.tm_sec);
    // The characters announced here are among those that Dl7Text turns into blanks; a change to
    // this set needs the same change there.
    m_text += QStringLiteral("FSH|^~<>{}|") + GetApplicationId(versionText) + QLatin1Char('|') + fileType +
              QLatin1Char('|') + stamp + GetTimeZone(now) + QLatin1Char('|') + CR;
}

void TExport::WriteZRH(const Nembo9Log &log)
{
    const bool feet = m_data != nullptr && m_data->DepthUnit == 1;
    const bool psi = m_data != nullptr && m_data->PressureUnit == 3;
    const bool cubicFeet = m_data != nullptr && m_data->CylSizeUnit == 1;
    // Always Celsius: the temperatures are written as stored, and a stored 0 ("not recorded") must not
    // turn into 32.
    m_text += QStringLiteral("ZRH|^~<>{}|") + DeviceCode(log.deviceModel) + QLatin1Char('|') +
              Dl7Text(log.serialText) + QStringLiteral("|MSWG|") +
              (feet ? QStringLiteral("ThFt") : QStringLiteral("ThM")) + QStringLiteral("|C|") +
              (psi ? QStringLiteral("PSIA") : QStringLiteral("bar")) + QLatin1Char('|') +
              (cubicFeet ? QStringLiteral("CF") : QStringLiteral("L")) + QLatin1Char('|') + CR;
}

void TExport::WriteZPD(const UserHeaderInfos &user)
{
    const bool lbs = m_data != nullptr && m_data->WeightUnit == 1;
    const bool feet = m_data != nullptr && m_data->DepthUnit == 1;
    const int userId = m_data != nullptr ? m_data->CurrentUserId : 0;
    // Weight and height each carry a unit component, 1 for pounds or feet and 2 otherwise: a
    // weight of 80 without the pounds setting becomes 80^2.
    m_text += QStringLiteral("ZPD|") + Dl7Text(user.danId) + QLatin1Char('|') + QString::number(userId) +
              QLatin1Char('|') + Dl7Text(user.divingLicence) + QStringLiteral("^|") +
              Dl7Text(user.danMemberNumber) + QLatin1Char('|') + Dl7Text(user.lastName) + QLatin1Char('^') +
              Dl7Text(user.firstName) + QStringLiteral("^^^^|||") + DateOnly(user.dateOfBirth) +
              QStringLiteral("|^^|") + QString::number(user.sex) + QLatin1Char('|') +
              QString::number(user.weight) + QLatin1Char('^') + QLatin1Char(lbs ? '1' : '2') +
              QLatin1Char('|') + QString::number(user.height) + QLatin1Char('^') +
              QLatin1Char(feet ? '1' : '2') + QLatin1Char('|') + QStringLiteral("|||||||") + CR;
}

void TExport::WriteZPA(const UserHeaderInfos &user)
{
    // A user without a country (the lists' "0") is written as "0"; a record left empty stays empty. A
    // state belongs only to a user in the United States: a state position read for anyone else (an unset
    // column reads as the first state) is not written.
    QString country = CodeOfName<TCountry>(user.country);
    // An unknown country name also gives an empty code, so the record's own text decides whether 0
    // is written.
    if (country.isEmpty() && user.country == QLatin1String("0"))
        country = user.country;
    const QString state = country == QLatin1String("US") ? CodeOfName<TState>(user.state) : QString();
    m_text += QStringLiteral("ZPA|") + Dl7Text(user.street) + QStringLiteral("^^") + Dl7Text(user.city) +
              QLatin1Char('^') + Dl7Text(state) + QLatin1Char('^') + Dl7Text(user.postalCode) +
              QLatin1Char('^') + Dl7Text(country) +
              QStringLiteral("|^^") + Dl7Text(user.phone) + QStringLiteral("^^|^^^^|") + Dl7Text(user.email) +
              QStringLiteral("|||") + CR;
}

void TExport::WriteZAR()
{
    m_text += QStringLiteral("ZAR{}") + CR;
}

void TExport::WriteZDH(int sequence, const Nembo9Log &log)
{
    const int volumeUnit = m_data != nullptr ? m_data->CylSizeUnit : 0;
    // The sequence is the log's place among those loaded in this run and repeats in ZDT, ZDD and
    // ZSR, which ties them together. An interval of 10 is written Q10S, and an air temperature
    // below 1 leaves its field empty.
    m_text += QStringLiteral("ZDH|") + QString::number(sequence) + QLatin1Char('|') +
              QString::number(log.diveNumber) + QStringLiteral("|I|Q") + QString::number(log.sampleInterval) +
              QStringLiteral("S|") + Stamp(log.startTime, false) + QLatin1Char('|') +
              FormatNumber(log.airTemperature) + QLatin1Char('|') + TankVolume(log, volumeUnit) +
              QStringLiteral("||||") + CR;
}

void TExport::WriteProfile(std::uint8_t format, int logId, const Nembo9Log &log,
                           const std::vector<Nembo9Sample> &samples)
{
    std::vector<LogRequests::bookmark> bookmarks;
    LogRequests::GetBookmarkList request;
    request.bookmarks = &bookmarks;
    request.logId = logId;
    request.type = -1;
    // The request points at the local list, so the list has to be filled before raiseEvent
    // returns. If nothing fills it, the samples go out without bookmark text or flags.
    Varvik::SwToolkit::raiseEvent(GetBookmarkListEvent(request));
    // GetSampleAlarms keeps the last name at a given time; the stable sort leaves bookmarks of
    // equal time in the order received, so that order settles which name wins.
    std::stable_sort(bookmarks.begin(), bookmarks.end(),
                     [](const auto &a, const auto &b) { return a.sampleTime < b.sampleTime; });

    const bool csv = format == FormatCSV;
    // The column names must follow the order in which WriteCSVSample writes its values.
    m_text += csv ? QStringLiteral("SampleTime,Depth,Temperature,Pressure,Bookmark") : QStringLiteral("ZDP{");
    m_text += CR;
    for (const Nembo9Sample &sample : samples) {
        QString text;
        bool ascent = false;
        bool violation = false;
        GetSampleAlarms(bookmarks, sample.sampleTime, text, ascent, violation);
        if (csv)
            WriteCSVSample(sample, text);
        else
            WriteZDPSample(log, sample, ascent, violation);
    }
    if (!csv)
        m_text += QStringLiteral("ZDP}") + CR;
}

void TExport::WriteZDPSample(const Nembo9Log &log, const Nembo9Sample &sample, bool ascentWarning,
                             bool violation)
{
    QString gas;
    if (log.gasMode == 0)
        gas = QStringLiteral("1");
    else if (log.gasMode == 1)
        gas = QStringLiteral("2");
    // With 32 percent oxygen, mode 0 gives 1.32 and mode 1 gives 2.32. Another mode has no code,
    // so its field stays empty without a stray point and number.
    if (!gas.isEmpty() && log.o2Percent != 0)
        gas += QLatin1Char('.') + QString::number(log.o2Percent);
    // Time is given in minutes, divided by 60.0 to keep the fraction: 90 seconds at depth 18.25
    // start the line with |1.5|18.25|.
    m_text += QLatin1Char('|') + FormatDecimal(sample.sampleTime / 60.0) + QLatin1Char('|') +
              FormatDecimal(sample.depth) + QLatin1Char('|') + gas + QStringLiteral("||") +
              QLatin1Char(ascentWarning ? 'T' : 'F') + QLatin1Char('|') + QLatin1Char(violation ? 'T' : 'F') +
              QLatin1Char('|') + CR;
}

void TExport::WriteCSVSample(const Nembo9Sample &sample, const QString &bookmarkText)
{
    // Loaded without merged bookmarks, a sample's text is its stored note.
    const QString remark =
        bookmarkText.isEmpty() ? sample.text : bookmarkText + QLatin1Char(' ') + sample.text;
    // Time stays in seconds here. Only the remark needs CsvField, since the numbers have a point
    // and no grouping and so hold no comma.
    m_text += QString::number(sample.sampleTime) + QLatin1Char(',') + FormatDecimal(sample.depth) +
              QLatin1Char(',') + FormatDecimal(sample.temperature) + QLatin1Char(',') +
              FormatDecimal(sample.tankPressure) + QLatin1Char(',') + CsvField(remark) + CR;
}

void TExport::WriteZDT(int sequence, const Nembo9Log &log)
{
    // GeneralForm writes a water temperature of 0 as 0, whereas FormatNumber in ZDH leaves an air
    // temperature of 0 empty.
    m_text += QStringLiteral("ZDT|") + QString::number(sequence) + QLatin1Char('|') +
              QString::number(log.diveNumber) + QLatin1Char('|') + FormatDecimal(log.maxDepth) +
              QLatin1Char('|') + Stamp(log.endTime, false) + QLatin1Char('|') +
              GeneralForm(log.waterTempMaxDepth) + QLatin1Char('|') + CR;
}

void TExport::WriteZDD(int sequence, const Nembo9Log &log)
{
    // Any gas mode other than 1 is written as 1 here, while the sample lines leave modes other
    // than 0 and 1 empty. The last number is one more than the gas changes, so a dive without a
    // change gives 1 and two changes give 3.
    m_text += QStringLiteral("ZDD|") + QString::number(sequence) + QLatin1Char('|') +
              QString::number(log.diveNumber) + QStringLiteral("|9||8|9|1|9|5|6|6|") +
              QLatin1Char(log.gasMode == 1 ? '2' : '1') + QStringLiteral("|4|") +
              QString::number(log.GasChangeCount() + 1) + QStringLiteral("|||||") + CR;
}

void TExport::WriteZSR(int sequence, const Nembo9Log &log)
{
    // Only the sequence and the dive number vary; the separators keep the places of the empty
    // fields.
    m_text += QStringLiteral("ZSR|") + QString::number(sequence) + QLatin1Char('|') +
              QString::number(log.diveNumber) + QStringLiteral("|||||||1|1||10||||") + CR;
}
