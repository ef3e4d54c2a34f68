// The comma-separated dump "varvikdevice.txt" of a translation. Its reader (the logbook's import of the
// older families) splits each line at commas and blanks and takes the first field as the record type.
#include "ExportFile.h"
#include "TranslationWriters.h"

#include <map>
#include <string>
#include <vector>

namespace kvr
{
namespace
{

// Fields in decimal, no padding; texts as stored (the reader rejoins a text that held blanks or commas).
class DumpLine
{
public:
    explicit DumpLine(int type) { text_ = std::to_string(type); }
    DumpLine &operator<<(long long value)
    {
        text_ += ',';
        text_ += std::to_string(value);
        return *this;
    }
    DumpLine &operator<<(const std::string &value)
    {
        text_ += ',';
        text_ += value;
        return *this;
    }
    std::string end() const { return text_ + "\r\n"; }

private:
    std::string text_;
};

std::string meanDepthText(float feet)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(feet));
    return text;
}

std::string timeText(int32_t serial)
{
    const legacy::ClockTime t = clockOf(serial);
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d", t.hours, t.minutes);
    return text;
}

} // namespace

int32_t writeAsciiDump(const TranslateQueues &queues, const std::string &path,
                       const std::function<void(int)> &progress)
{
    if (queues.DLHQ.empty())
        return 0;
    ExportFile file;
    if (const legacy::FileError error = file.create(path); error != legacy::FileError::None)
        return exportFailure(error);

    std::map<uint16_t, std::vector<const KVRSampleRecord *>> samplesOfDive;
    for (const KVRSampleRecord &s : queues.DPQ)
        samplesOfDive[s.DHQSYSID].push_back(&s);
    std::map<uint16_t, std::vector<const KVREventRecord *>> eventsOfSample;
    for (const KVREventRecord &e : queues.DAQ)
        eventsOfSample[e.DPQSYSID].push_back(&e);

    const KVRDeviceRecord &device = queues.DLHQ.front();
    file.write((DumpLine(10) << device.DEVICEMODEL << device.DEVICEVERSION
                             << recordText(device.SERIALNUMBER, sizeof device.SERIALNUMBER)
                             << recordText(device.PERSONALDATA, sizeof device.PERSONALDATA))
                   .end());

    size_t done = 0;
    for (const KVRDiveRecord &dive : queues.DHQ) {
        if (progress)
            progress(static_cast<int>(++done * 100 / queues.DHQ.size()));
        const KVRStartOfDive &s = dive.STARTOFDIVE;
        const KVREndOfDive &e = dive.ENDOFDIVE;
        file.write((DumpLine(20) << s.SURFTIMEMIN << s.SURFTIMEHRS << s.DIVENUMBER << s.SAMPLERATE
                                 << s.ALTITUDEMODE << s.PERSONALSET << s.DEVICEMODE << s.CYLINDERPRESSUREPSI
                                 << s.O2PERCENT << s.RGBMDATA << s.TEMPF << dateDigits(s.DATE)
                                 << timeText(s.TIME) << s.RGBMADJPCT << s.HPTRANSMITTERENABLED
                                 << meanDepthText(dive.MEANDEPTHFEET) << dive.MAXDEPTHFEET
                                 << e.WATERTEMPATMAXDEPTHF << e.WATERTEMPATENDF << e.CYLINDERPRESSUREPSI
                                 << e.MAXOLF << e.CNSCRITICAL << e.VRNDIVETIMEADJBYTE << e.DIVETIMESEC)
                       .end());
        for (const KVRSampleRecord *sample : samplesOfDive[dive.SYSID]) {
            file.write((DumpLine(30) << sample->SEGMENTNUMBER << sample->DEPTHFEET).end());
            for (const KVREventRecord *event : eventsOfSample[sample->SYSID])
                file.write((DumpLine(40) << event->ALARM << (event->ALARM == 135 ? event->VALUE : 0)).end());
        }
    }

    // Every line is checked: a dump cut short must not pass for a complete one.
    return file.close();
}

} // namespace kvr
