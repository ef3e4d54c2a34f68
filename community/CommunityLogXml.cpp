// The dive-log elements of the community's upload and download messages (see the header): the upload's
// order of the header elements with its own elements added, the rest written and read as the dive-log
// message writes and reads it.
#include "community/CommunityLogXml.h"

#include "community/CommunityXml.h"
#include "datastore/DiveLogXml.h"
#include "datastore/helpers/FixString.h"
#include "datastore/MQZDataConverter.h"
#include "datastore/TNembo9Data.h"
#include "datastore/ZyloDateTime.h"

#include <string_view>

namespace community
{

namespace
{

// Elements whose value does not come from one member of the log.
enum class Special { None, GroupId, Date, Time, GasMode, Public };

struct UploadElement {
    const char *tag;
    Special special = Special::None;
    bool readBack = true; // false: the download does not read it
};

// The upload's header elements before the tissue pressures and the custom texts, in the order the service
// reads them; the plain ones are written and read as the dive-log message's table has them.
const UploadElement kUploadElements[] = {
    {"GROUPID", Special::GroupId, false},
    {"ARMVELID", Special::None, false},
    {"DATE", Special::Date, false},
    {"TIME", Special::Time, false},
    {"MAXDEPTH"},
    {"MEANDEPTH"},
    {"SAMPLEINTERVAL"},
    {"LOGTITLE"},
    {"LOGNOTES"},
    {"FOLDER"},
    {"LOCATION"},
    {"SITE"},
    {"WEATHER"},
    {"WATERVISIBILITY"},
    {"AIRTEMP"},
    {"WATERTEMPMAXDEPTH"},
    {"WATERTEMPATEND"},
    {"PARTNER"},
    {"DIVEMASTER"},
    {"BOATNAME"},
    {"CYLINDERDESCRIPTION"},
    {"CYLINDERSIZE"},
    {"CYLINDERUNITS"},
    {"CYLINDERWORKPRESSURE"},
    {"CYLINDERSTARTPRESSURE"},
    {"CYLINDERENDPRESSURE"},
    {"DIVENUMBER"},
    {"DCDIVENUMBER"},
    {"DIVESERIES"},
    {"DEVICEMODEL"},
    {"DIVETIMESEC"},
    {"PERSONALINFO"},
    {"GASMODE", Special::GasMode, false},
    {"ALTMODE"},
    {"PMODE"},
    {"OLFPCT"},
    {"WATERVISIBILITYDESC"},
    {"SACRATE"},
    {"WEIGTH"},
    {"O2PCT"},
    // The service expects the oxygen limit fraction a second time here.
    {"OLFPCT", Special::None, false},
    {"O2PCT_2"},
    {"O2PCT_3"},
    {"PO2MAX"},
    {"RGBMPCT"},
    {"PUBLIC", Special::Public, false},
    {"HPTRANSMITTER"},
    {"SURFACETIME"},
    {"NOPROFILE"},
};
constexpr int kCustomTexts = 3; // the request carries neither CUSTOM4 nor CUSTOM5

// ARMVELID is a header element of its own in the dive-log message, written before its table.
const DiveLogXml::HeaderElement kSerialNumber = {"ARMVELID", &Nembo9Log::serialNumber, 0};

// The dive-log message's element for a plain upload element.
const DiveLogXml::HeaderElement &LogElement(const UploadElement &e)
{
    if (std::string_view(e.tag) == kSerialNumber.tag)
        return kSerialNumber;
    const DiveLogXml::HeaderElement *found = DiveLogXml::FindHeaderElement(e.tag);
    Q_ASSERT(found != nullptr);
    return *found;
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
    for (const UploadElement &e : kUploadElements) {
        switch (e.special) {
        case Special::GroupId:
            AppendInteger(msg, e.tag, groupId);
            break;
        case Special::Date:
            AppendText(msg, e.tag, DateText(log.startTime));
            break;
        case Special::Time:
            AppendText(msg, e.tag, TimeText(log.startTime));
            break;
        case Special::GasMode:
            AppendText(msg, e.tag, GasModeText(log.gasMode));
            break;
        case Special::Public:
            AppendText(msg, e.tag, publish ? QStringLiteral("YES") : QStringLiteral("NO"));
            break;
        case Special::None:
            DiveLogXml::AppendHeaderElement(msg, log, LogElement(e));
            break;
        }
    }
    DiveLogXml::AppendTissuesAndCustomTexts(msg, log, kCustomTexts);
    DiveLogXml::AppendGasChangesAndSamples(msg, log, rows);
}

DownloadedLog ReadLogDownload(const pugi::xml_node &msg, const MQZDataConverter &converter)
{
    DownloadedLog d;
    Nembo9Log &log = d.log;
    for (const UploadElement &e : kUploadElements)
        if (e.readBack)
            DiveLogXml::ReadHeaderElement(msg, log, LogElement(e));
    DiveLogXml::ReadTissuesAndCustomTexts(msg, log, kCustomTexts);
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
