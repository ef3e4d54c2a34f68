// The DAN DL7 dive log of a translation: a message header, the device and a note, then per dive its
// header, its profile in minutes and feet, and its end. Lines end with a single CR.
#include "ExportFile.h"
#include "TranslationWriters.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

namespace kvr
{
namespace
{

// Turns the translation queues into one DL7 text file in a single pass. The samples are first
// grouped by dive and the alarms by sample, so each dive can then be written whole from the ids of
// its records. Formatting helpers turn model numbers, oxygen settings and date and time serials
// into field texts. The caller supplies the moment of export, and its zone is put on the dive
// times as well as on the message time. Write errors are not looked at until the file is closed,
// whose result is returned.
constexpr const char *AppId = "VRVa03";
constexpr int SecondsPerDay = 86400;

const char *deviceCode(int model)
{
    // A model outside this list gets an empty text, which leaves the device field of the ZRH line
    // blank.
    switch (model) {
    case 254:
        return "VRV100";
    case 251:
        return "VRV101";
    case 253:
        return "VRV102";
    case 20:
        return "VRV103";
    case 252:
        return "VRV104";
    case 10:
        return "VRV105";
    case 11:
        return "VRV106";
    case 12:
        return "VRV107";
    case 3:
        return "VRV108";
    case 4:
        return "VRV109";
    case 5:
        return "VRV110";
    default:
        return "";
    }
}

bool carriesNitrox(int model)
{
    return model == 252 || model == 10 || model == 11 || model == 12 || model == 3 || model == 4;
}

std::string gasText(int model, int o2)
{
    // A model without nitrox is written as 1.21 whatever its oxygen field holds, and so is a
    // setting of 0 or 21. On model 252 a setting of 32 gives 2.32, and 99 gives 2.99 through the
    // limit below.
    if (!carriesNitrox(model) || o2 == 0 || o2 == 21)
        return "1.21";
    if (o2 > 50)
        return "2.99";
    return "2." + std::to_string(o2);
}

// yyyymmddhhmmss and the zone, from a date serial and seconds after midnight (whole days carried).
std::string timestamp(int64_t dateSerial, int64_t seconds, const std::string &zone)
{
    // The day is carried before the clock is split: a start of 85800 s (23:50) plus a 1200 s dive
    // is 87000 s, so the date moves on by one and the clock reads 001000.
    dateSerial += seconds / SecondsPerDay;
    seconds %= SecondsPerDay;
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d%02d%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return dateDigits(dateSerial) + clock + zone;
}

int64_t secondsOf(int64_t timeSerial)
{
    const legacy::ClockTime t = clockOf(timeSerial);
    return (t.hours * 60 + t.minutes) * 60 + t.seconds;
}

std::string minutesText(double minutes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", minutes);
    return text;
}

} // namespace

Dl7Moment Dl7Moment::now()
{
    // A single clock reading feeds both date and time, so the pair cannot straddle midnight.
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    Dl7Moment m;
    m.dateSerial = legacy::serialFromDate({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
    m.timeSerial = legacy::serialFromTime({local.tm_hour, local.tm_min, local.tm_sec, 0});
    m.zoneBiasMinutes = systemZoneBiasMinutes();
    return m;
}

// The number is in hundredths of an hour: a bias of 300 minutes gives 500 and the text -0500. The
// sign is printed apart, so the digits take the absolute value.
std::string dl7Zone(int biasMinutes)
{
    // A positive bias lies west of Greenwich: local time is behind, hence the minus sign.
    const int value = biasMinutes * 100 / 60;
    char text[16];
    std::snprintf(text, sizeof text, "%c%04d", biasMinutes >= 0 ? '-' : '+', std::abs(value));
    return text;
}

int32_t writeDl7(const TranslateQueues &queues, const std::string &path, const Dl7Moment &moment,
                 const std::function<void(int)> &progress)
{
    // Without a device record a zeroed one stands in, and the header lines are still written, with
    // empty model and serial fields.
    const KVRDeviceRecord device = queues.DLHQ.empty() ? KVRDeviceRecord{} : queues.DLHQ.front();
    const std::string zone = dl7Zone(moment.zoneBiasMinutes);
    const int model = device.DEVICEMODEL;
    const std::string serial = recordText(device.SERIALNUMBER, sizeof device.SERIALNUMBER);

    ExportFile file;
    if (const legacy::FileError error = file.create(path); error != legacy::FileError::None)
        return exportFailure(error);
    auto line = [&](const std::string &text) { file.write(text + "\r"); };

    // The pointers refer into queues.DPQ, which must stay unchanged until the dives are written.
    // Samples keep their queue order within a dive.
    std::map<uint16_t, std::vector<const KVRSampleRecord *>> samplesOfDive;
    for (const KVRSampleRecord &s : queues.DPQ)
        samplesOfDive[s.DHQSYSID].push_back(&s);
    std::map<uint16_t, std::vector<uint8_t>> eventsOfSample;
    for (const KVREventRecord &e : queues.DAQ)
        eventsOfSample[e.DPQSYSID].push_back(e.ALARM);

    // Only the last six characters of the serial number go here, so 12345678 gives 345678; a
    // shorter one goes in whole. The ZRH line carries it in full.
    line("FSH|^~<>{}|" + std::string(AppId) + "^" + serial.substr(serial.size() > 6 ? serial.size() - 6 : 0) +
         "^A|ZXU|" + timestamp(moment.dateSerial, secondsOf(moment.timeSerial), zone) + "|");
    line("ZRH|^~<>{}|" + std::string(deviceCode(model)) + "|" + serial + "|FSWG|FSWG|F|PSIA||");
    line(std::string("ZAR|Note: Time Zone Bias is that reported by Windows for this PC") +
         (model == 252 ? ", VERRIN Nitrox O2% of 99=User didn't set value" : "") + "|");

    int i = 0;
    size_t done = 0;
    for (const KVRDiveRecord &dive : queues.DHQ) {
        if (progress)
            progress(static_cast<int>(++done * 100 / queues.DHQ.size()));
        ++i;
        const KVRStartOfDive &s = dive.STARTOFDIVE;
        const KVREndOfDive &e = dive.ENDOFDIVE;
        const int64_t start = secondsOf(s.TIME);
        line("ZDH|" + std::to_string(i) + "|" + std::to_string(s.DIVENUMBER) + "|U|Q" +
             std::to_string(s.SAMPLERATE) + "S|" + timestamp(s.DATE, start, zone) + "|||");
        line("ZDP{");
        // A dive of at most one sample with minutes in the adjustment byte lasts its dive time.
        const bool shortDive = (e.VRNDIVETIMEADJBYTE & 0xF0) != 0 && e.DIVETIMESEC <= s.SAMPLERATE;
        std::string gas = gasText(model, s.O2PERCENT);
        for (const KVRSampleRecord *sample : samplesOfDive[dive.SYSID]) {
            // Segment 3 at a 15 s sample rate lies at 0.75 minutes.
            const double minutes =
                shortDive ? e.DIVETIMESEC / 60.0 : sample->SEGMENTNUMBER * s.SAMPLERATE / 60.0;
            bool safetyStop = false;
            bool ceiling = false;
            // A sample can have several events, so each flag stays set once its alarm has been
            // seen. Other alarms leave no mark in the profile.
            for (uint8_t alarm : eventsOfSample[sample->SYSID]) {
                safetyStop = safetyStop || alarm == 129;
                ceiling = ceiling || alarm == 127;
            }
            line("|" + minutesText(minutes) + "|" + std::to_string(sample->DEPTHFEET) + "|" + gas + "||" +
                 (safetyStop ? "T" : "") + "|" + (ceiling ? "T" : "") + "|");
            gas.clear(); // the gas is named on the first sample only
        }
        line("ZDP}");
        line("ZDT|" + std::to_string(i) + "|" + std::to_string(s.DIVENUMBER) + "|" +
             std::to_string(dive.MAXDEPTHFEET) + "|" + timestamp(s.DATE, start + e.DIVETIMESEC, zone) + "|" +
             std::to_string(e.WATERTEMPATMAXDEPTHF) + "||");
    }

    // Returns 0 or the first error that any line met, since the writes above report nothing
    // themselves.
    return file.close();
}

} // namespace kvr
