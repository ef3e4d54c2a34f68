// The dive-log elements of the community's upload and download messages (see the header); the header
// elements come from one table in the upload's order, which the reader walks too.
#include "community/CommunityLogXml.h"

#include "community/CommunityXml.h"
#include "datastore/DiveLogXml.h"
#include "datastore/helpers/FixString.h"
#include "datastore/MQZDataConverter.h"
#include "datastore/TNembo9Data.h"
#include "datastore/ZyloDateTime.h"

#include <variant>

namespace community
{

namespace
{

using Member = std::variant<int Nembo9Log::*, double Nembo9Log::*, QString Nembo9Log::*, bool Nembo9Log::*>;

// Elements whose value does not come from one member of the log.
enum class Special { None, GroupId, Date, Time, GasMode, Public };

struct HeaderElement {
    const char *tag;
    Member member;
    int decimals = 2; // reals only
    Special special = Special::None;
    bool readBack = true; // false: the download does not read it
};

// The upload's header elements before the tissue pressures and the custom texts, in the order the service
// reads them.
const HeaderElement kHeaderElements[] = {
    {"GROUPID", {}, 0, Special::GroupId, false},
    {"ARMVELID", &Nembo9Log::serialNumber, 0, Special::None, false},
    {"DATE", {}, 0, Special::Date, false},
    {"TIME", {}, 0, Special::Time, false},
    {"MAXDEPTH", &Nembo9Log::maxDepth},
    {"MEANDEPTH", &Nembo9Log::meanDepth},
    {"SAMPLEINTERVAL", &Nembo9Log::sampleInterval},
    {"LOGTITLE", &Nembo9Log::title},
    {"LOGNOTES", &Nembo9Log::notes},
    {"FOLDER", &Nembo9Log::folderName},
    {"LOCATION", &Nembo9Log::location},
    {"SITE", &Nembo9Log::site},
    {"WEATHER", &Nembo9Log::weather},
    {"WATERVISIBILITY", &Nembo9Log::visibility},
    {"AIRTEMP", &Nembo9Log::airTemperature, 0},
    {"WATERTEMPMAXDEPTH", &Nembo9Log::waterTempMaxDepth},
    {"WATERTEMPATEND", &Nembo9Log::waterTempAtEnd},
    {"PARTNER", &Nembo9Log::partner},
    {"DIVEMASTER", &Nembo9Log::diveMaster},
    {"BOATNAME", &Nembo9Log::boatName},
    {"CYLINDERDESCRIPTION", &Nembo9Log::cylinderDescription},
    {"CYLINDERSIZE", &Nembo9Log::cylinderSize, 0},
    {"CYLINDERUNITS", &Nembo9Log::cylinderUnits},
    {"CYLINDERWORKPRESSURE", &Nembo9Log::cylinderWorkPressure, 0},
    {"CYLINDERSTARTPRESSURE", &Nembo9Log::cylinderStartPressure, 0},
    {"CYLINDERENDPRESSURE", &Nembo9Log::cylinderEndPressure, 0},
    {"DIVENUMBER", &Nembo9Log::diveNumber},
    {"DCDIVENUMBER", &Nembo9Log::dcDiveNumber},
    {"DIVESERIES", &Nembo9Log::diveSeries},
    {"DEVICEMODEL", &Nembo9Log::deviceModel},
    {"DIVETIMESEC", &Nembo9Log::diveTime},
    {"PERSONALINFO", &Nembo9Log::personalInfo},
    {"GASMODE", {}, 0, Special::GasMode, false},
    {"ALTMODE", &Nembo9Log::altitudeMode},
    {"PMODE", &Nembo9Log::personalMode},
    {"OLFPCT", &Nembo9Log::olfPercent},
    {"WATERVISIBILITYDESC", &Nembo9Log::visibilityText},
    {"SACRATE", &Nembo9Log::sacRate},
    {"WEIGTH", &Nembo9Log::weight},
    {"O2PCT", &Nembo9Log::o2Percent},
    // The service expects the oxygen limit fraction a second time here.
    {"OLFPCT", &Nembo9Log::olfPercent, 0, Special::None, false},
    {"O2PCT_2", &Nembo9Log::o2Percent2},
    {"O2PCT_3", &Nembo9Log::o2Percent3},
    {"PO2MAX", &Nembo9Log::po2Max},
    {"RGBMPCT", &Nembo9Log::rgbmPercent},
    {"PUBLIC", {}, 0, Special::Public, false},
    {"HPTRANSMITTER", &Nembo9Log::hpTransmitter},
    {"SURFACETIME", &Nembo9Log::surfaceTime},
    {"NOPROFILE", &Nembo9Log::noProfile},
};
constexpr int kTissuePressures = 9;
constexpr int kCustomTexts = 3; // the request carries neither CUSTOM4 nor CUSTOM5

std::string NumberedTag(const char *stem, int i)
{
    return stem + std::to_string(i + 1);
}

void AppendReal(pugi::xml_node parent, const char *tag, double value, int decimals)
{
    AppendText(parent, tag, DiveLogXml::RealText(value, decimals));
}

QString Flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The start of the dive: DATE (with its time of day, else TIME's), the current date and time when DATE is
// missing, empty or no date.
TDateTime StartOf(const pugi::xml_node &msg)
{
    QString text = TNembo9Data::GetXmlString(msg, "DATE", QString());
    if (text.isEmpty())
        return TDateTime::Now();
    if (!text.contains(QLatin1Char(':'))) {
        const QString time = TNembo9Data::GetXmlString(msg, "TIME", QString());
        if (!time.isEmpty())
            text += QLatin1Char(' ') + time;
    }
    bool ok = false;
    const TDateTime start = StrFiToDateTime(text, &ok);
    return ok ? start : TDateTime::Now();
}

} // namespace

QString DateText(TDateTime value)
{
    int year = 0, month = 0, day = 0;
    value.DecodeDate(year, month, day);
    return QString::asprintf("%02d.%02d.%04d", day, month, year);
}

QString TimeText(TDateTime value)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    value.DecodeTime(hour, minute, second, msec);
    return QString::asprintf("%02d:%02d:%02d", hour, minute, second);
}

QString DateTimeText(TDateTime value)
{
    return DateText(value) + QLatin1Char(' ') + TimeText(value);
}

QString GasModeText(int gasMode)
{
    if (gasMode < 0 || gasMode > 3)
        return QStringLiteral("0");
    return EnglishCatalogue().Text(12324 + gasMode).value_or(QStringLiteral("0"));
}

int GasModeOfText(const QString &text, const MQZDataConverter &converter)
{
    for (int mode = 0; mode <= 3; ++mode)
        if (text == EnglishCatalogue().Text(12324 + mode))
            return mode;
    return converter.StrToGasType(text);
}

void AppendLogUpload(pugi::xml_node msg, const Nembo9Log &log, const std::vector<Nembo9Sample> &rows,
                     int groupId, bool publish)
{
    for (const HeaderElement &e : kHeaderElements) {
        switch (e.special) {
        case Special::GroupId:
            AppendInteger(msg, e.tag, groupId);
            continue;
        case Special::Date:
            AppendText(msg, e.tag, DateText(log.startTime));
            continue;
        case Special::Time:
            AppendText(msg, e.tag, TimeText(log.startTime));
            continue;
        case Special::GasMode:
            AppendText(msg, e.tag, GasModeText(log.gasMode));
            continue;
        case Special::Public:
            AppendText(msg, e.tag, publish ? QStringLiteral("YES") : QStringLiteral("NO"));
            continue;
        case Special::None:
            break;
        }
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(log.*member)>;
                if constexpr (std::is_same_v<T, QString>)
                    AppendText(msg, e.tag, log.*member);
                else if constexpr (std::is_same_v<T, bool>)
                    AppendText(msg, e.tag, Flag(log.*member));
                else if constexpr (std::is_same_v<T, int>)
                    AppendInteger(msg, e.tag, log.*member);
                else
                    AppendReal(msg, e.tag, log.*member, e.decimals);
            },
            e.member);
    }
    for (int i = 0; i < kTissuePressures; ++i)
        AppendReal(msg, NumberedTag("PREVTPRESSURE_", i).c_str(), log.tissuePressures[i], 2);
    for (int i = 0; i < kCustomTexts; ++i)
        AppendText(msg, NumberedTag("CUSTOM", i).c_str(), log.customTexts[i]);

    for (int i = 0; i < log.GasChangeCount(); ++i) {
        pugi::xml_node change = msg.append_child("GASCHANGE");
        AppendInteger(change, "MIXTIME", log.gasChangeTimes[i]);
        AppendInteger(change, "MIXVALUE", log.gasChangeMixes[i]);
        AppendReal(change, "MIXDEPTH", log.gasChangeDepths[i], -1);
    }
    for (const Nembo9Sample &row : rows) {
        pugi::xml_node sample = msg.append_child("SAMPLE");
        AppendInteger(sample, "SAMPLETIME", row.sampleTime);
        AppendReal(sample, "DEPTH", row.depth, 2);
        AppendReal(sample, "PRESSURE", row.tankPressure, 0);
        AppendReal(sample, "TEMPERATURE", row.temperature, 2);
        AppendText(sample, "BOOKMARK", row.text);
        if (row.bookmarkType != -1)
            AppendInteger(sample, "BOOKMARKTYPE", row.bookmarkType);
        AppendReal(sample, "SACRATE", row.sacRate, 2);
        AppendReal(sample, "CYLPRESS", row.cylinderPressure, 2);
        if (row.oxygenPercent != -1)
            AppendReal(sample, "OXYGENPCT", row.oxygenPercent, 2);
    }
}

DownloadedLog ReadLogDownload(const pugi::xml_node &msg, const MQZDataConverter &converter)
{
    DownloadedLog d;
    Nembo9Log &log = d.log;
    for (const HeaderElement &e : kHeaderElements) {
        if (!e.readBack)
            continue;
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(log.*member)>;
                if constexpr (std::is_same_v<T, QString>)
                    log.*member = TNembo9Data::GetXmlString(msg, e.tag, QString());
                else if constexpr (std::is_same_v<T, bool>)
                    log.*member = TNembo9Data::GetXmlBoolean(msg, e.tag, false);
                else if constexpr (std::is_same_v<T, int>)
                    log.*member = TNembo9Data::GetXmlInteger(msg, e.tag, 0);
                else
                    log.*member = TNembo9Data::GetXmlDouble(msg, e.tag, 0);
            },
            e.member);
    }
    for (int i = 0; i < kTissuePressures; ++i)
        log.tissuePressures[i] = TNembo9Data::GetXmlDouble(msg, NumberedTag("PREVTPRESSURE_", i).c_str(), 0);
    for (int i = 0; i < kCustomTexts; ++i)
        log.customTexts[i] = TNembo9Data::GetXmlString(msg, NumberedTag("CUSTOM", i).c_str(), QString());
    log.title = TNembo9Data::GetXmlString(msg, "LOGTITLE", QStringLiteral("No name"));
    log.manualLog = TNembo9Data::GetXmlBoolean(msg, "MANUALLOG", false);
    log.gasMode = GasModeOfText(TNembo9Data::GetXmlString(msg, "GASMODE", QString()), converter);
    log.startTime = StartOf(msg);
    log.endTime = log.startTime + log.diveTime / 86400.0;

    // An explicit count of 0 says there are no samples; a missing count says nothing.
    const bool counted = !TNembo9Data::GetXmlString(msg, "SAMPLECNT", QString()).isEmpty();
    const int count = TNembo9Data::GetXmlInteger(msg, "SAMPLECNT", 0);
    if (!counted || count != 0) {
        for (const pugi::xpath_node &found : msg.select_nodes(".//SAMPLE")) {
            const pugi::xml_node row = found.node();
            const int type = TNembo9Data::GetXmlInteger(row, "BOOKMARKTYPE", -1);
            const int time = TNembo9Data::GetXmlInteger(row, "SAMPLETIME", 0);
            const double depth = TNembo9Data::GetXmlDouble(row, "DEPTH", 0);
            const int oxygen = TNembo9Data::GetXmlInteger(row, "OXYGENPCT", 0);
            if (type != -1) {
                d.bookmarks.push_back(
                    {time, type, depth, oxygen, TNembo9Data::GetXmlString(row, "BOOKMARK", QString())});
                continue;
            }
            Nembo9Sample s;
            s.sampleTime = time;
            s.depth = depth;
            s.tankPressure = TNembo9Data::GetXmlDouble(row, "PRESSURE", 0);
            s.temperature = TNembo9Data::GetXmlDouble(row, "TEMPERATURE", 0);
            s.sacRate = TNembo9Data::GetXmlDouble(row, "SACRATE", 0);
            s.cylinderPressure = TNembo9Data::GetXmlDouble(row, "CYLPRESS", 0);
            s.oxygenPercent = oxygen;
            d.samples.push_back(std::move(s));
        }
    }
    log.sampleCount = counted ? count : static_cast<int>(d.samples.size());
    return d;
}

} // namespace community
