// One downloaded dive as the device classes build it and the download code reads it: forty header words,
// the depth, temperature and pressure series, and the timed state, gas, alarm and bookmark records.
#pragma once

#include "Common/SDK/DiveComputer/DeviceRecords.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Varvik
{

class DiveParameterImp;

// One sampled series. Raw samples are kept as the instrument gave them; the scale turns them into the
// series' unit (metres, degrees Celsius, bar). When the implementation cannot be allocated the series
// behaves as an empty one, so a profile stays readable under memory pressure.
class DiveParameter
{
public:
    explicit DiveParameter(double scale);
    ~DiveParameter();
    DiveParameter(const DiveParameter &) = delete;
    DiveParameter &operator=(const DiveParameter &) = delete;

    void add(std::int32_t raw);
    void setScale(double scale);
    void setInterval(unsigned interval); // seconds between two samples
    void setValid();                     // the instrument delivered this series; never cleared again

    int size() const;
    // Raw sample times scale; 0 for an index outside the series.
    double value(int index) const;
    // The value at a time in seconds from the start, interpolated linearly between the neighbouring
    // samples; beyond the last sample it stays at the last value and never extrapolates.
    double valueAt(unsigned time) const;
    bool isValid() const;

private:
    std::unique_ptr<DiveParameterImp> m_imp;
};

template <class Record> class RecordListImp;

// A growable list of timed records. A pointer from get stays valid until the next add on the same list.
template <class Record> class RecordList
{
public:
    RecordList();
    ~RecordList();
    RecordList(const RecordList &) = delete;
    RecordList &operator=(const RecordList &) = delete;

    int size() const;
    // Null for an index outside the list.
    Record *get(int index);
    const Record *get(int index) const;
    void add(const Record &record);

private:
    std::unique_ptr<RecordListImp<Record>> m_imp;
};

// The header block: forty signed 32-bit words, all 0 when a profile is built; words a family does not
// fill stay 0. The download code reads them by these names.
struct DiveProfileHeader {
    std::int32_t duration = 0;   // length of the recorded profile, seconds
    std::int32_t maxDepth = 0;   // centimetres
    std::int32_t diveTime = 0;   // seconds
    std::int32_t rawWord3 = 0;   // kept from the newer family's header, read by nobody
    std::int32_t olfPercent = 0; // oxygen limit fraction, percent
    DiveTime startTime;
    std::int32_t sampleInterval = 0;   // seconds between two samples of every series
    std::int32_t gasMode = 0;          // 0 air, 1 nitrox, 2 gauge, 3 free dive
    std::int32_t seriesDiveNumber = 0; // 1 for the first dive of a series
    std::int32_t surfaceInterval = 0;  // seconds before the dive
    std::int32_t rgbmPercent = 0;
    std::int32_t personalMode = 0; // conservatism 0 to 2
    std::int32_t altitudeMode = 0; // 0 to 2
    std::int32_t gasCount = 0;     // mixes listed in gasOxygen
    std::int32_t gasOxygen[3] = {};
    std::int32_t headerValue = 0; // stored by the logbook as it comes
    std::int32_t tissueLoads[9] = {};
    std::int32_t startPressure = 0;       // bar
    std::int32_t oxygenPercent = 0;       // of the single gas, 0 air
    std::int32_t profileByte7 = 0;        // kept from the older family's profile, read by nobody
    std::int32_t airTemperature = 0;      // degrees Celsius at the start
    std::int32_t maxDepthTemperature = 0; // degrees Celsius
    std::int32_t endTemperature = 0;      // degrees Celsius
    std::int32_t endPressure = 0;         // bar
    std::int32_t endOlfPercent = 0;       // percent

    friend bool operator==(const DiveProfileHeader &, const DiveProfileHeader &) = default;
};
static_assert(sizeof(DiveProfileHeader) == 40 * sizeof(std::int32_t), "the header block is forty words");

class DiveProfile : public DiveProfileHeader
{
public:
    struct StateRecord {
        std::int32_t value = 0; // a state byte of the instrument
        std::int32_t time = 0;  // seconds from the start of the dive
    };
    struct GasRecord {
        std::int32_t value = 0; // oxygen percentage of the new mix
        std::int32_t time = 0;
    };
    struct AlarmRecord {
        std::int32_t value = 0; // bits 0 to 6 the alarm code, bit 7 set when the alarm ends
        std::int32_t time = 0;
    };
    struct BookMarkRecord {
        std::int32_t type = 0;
        double heading = -1.0; // compass degrees; -1 when the instrument recorded none
        std::int32_t time = 0;
    };

    using StateRecordList = RecordList<StateRecord>;
    using GasRecordList = RecordList<GasRecord>;
    using AlarmRecordList = RecordList<AlarmRecord>;
    using BookMarkList = RecordList<BookMarkRecord>;

    // Bit 7 of an alarm record's value: the alarm ends here.
    static constexpr std::int32_t AlarmEnds = 0x80;

    // The families build their profiles with their own raw-sample scales.
    explicit DiveProfile(double depthScale = 1.0, double temperatureScale = 1.0, double pressureScale = 1.0);
    DiveProfile(const DiveProfile &) = delete;
    DiveProfile &operator=(const DiveProfile &) = delete;

    DiveParameter depth;
    DiveParameter temperature;
    DiveParameter pressure;
    StateRecordList states;
    GasRecordList gases;
    AlarmRecordList alarms;
    BookMarkList bookmarks;
};

using StateRecordListImp = RecordListImp<DiveProfile::StateRecord>;
using GasRecordListImp = RecordListImp<DiveProfile::GasRecord>;
using AlarmRecordListImp = RecordListImp<DiveProfile::AlarmRecord>;
using BookMarkListImp = RecordListImp<DiveProfile::BookMarkRecord>;

// The older family's alarm markers in a profile byte stream and the alarm codes they stand for; no
// value for a byte that is not an alarm marker.
std::optional<std::int32_t> tarnAlarmCode(std::uint8_t marker);

} // namespace Varvik
