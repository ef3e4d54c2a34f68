// The newer family's dive list and profiles: the header walk over the instrument's log ring, the start
// times and dive numbers from the kept headers, and one entry's walk turned into a dive profile.
#include "NemboSeriesDevice.h"

#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "Common/SDK/DiveComputer/NemboSeries/diveLogReader.h"
#include "Common/SDK/DiveComputer/NemboSeries/persMemory.h"
#include "Common/SDK/DiveComputer/NemboSeries/persRingLogger.h"
#include "Common/SDK/DiveComputer/ProgressManager.h"

#include <cstring>

namespace Varvik
{

using namespace NemboSeries;

namespace
{

// Offsets in the 60 kept header bytes.
constexpr std::size_t ALARMS_AT = 55;
constexpr std::size_t TISSUES_AT = 37;
constexpr unsigned TISSUE_SHIFTS[9] = {3, 3, 3, 4, 4, 4, 5, 6, 6};
constexpr std::size_t NR_OF_PARAMETERS_AT = 58;
constexpr std::size_t STATE_AT = 57;
constexpr std::size_t DIVELOGPARAM_DIVISORS = 8;
constexpr std::int32_t DIVISORS[DIVELOGPARAM_DIVISORS] = {1, 2, 4, 5, 10, 50, 100, 1000};

std::int32_t le16(const std::uint8_t *bytes)
{
    return bytes[0] | bytes[1] << 8;
}

} // namespace

// Only a walk that reached the ring's last entry gives the dive list. A cancel, or a ring header or entry
// that could not be read, leaves no list: the next call asks the instrument again rather than answering
// an empty or shortened log as if it were the instrument's.
int NemboSeriesDevice::readHeaders()
{
    ProgressManager *progress = ProgressManager::instance();
    if (m_numProfiles == -1) {
        progress->open();
        setStatus(StatusOk); // what an earlier operation left is not this read's result
        m_headers.clear();
        m_profiles.clear();
        const Walk walk = walkHeaders();
        if (walk == Walk::Complete) {
            m_numProfiles = static_cast<std::int32_t>(m_headers.size());
        } else {
            if (walk == Walk::Failed)
                setStatus(StatusCommunication);
            m_headers.clear();
            m_profiles.clear();
        }
    }
    if (m_numProfiles != -1)
        setStatus(StatusOk);
    progress->open();
    // The final notification hands the device back to the owner's thread: nothing of it is touched after.
    const std::size_t count = m_headers.size();
    publishProgress(count, true);
    return static_cast<int>(count);
}

// Dives whose entry is not laid out as a dive are skipped; a read that fails ends the walk as failed.
NemboSeriesDevice::Walk NemboSeriesDevice::walkHeaders()
{
    ProgressManager *progress = ProgressManager::instance();
    const bool nembo4 = m_modelCode == NEMBO4_MODEL_CODE;
    if (!persRingStartup() && persLastError() == PersError::CommFailure)
        return Walk::Failed;
    const std::uint16_t count = diveLogCount();
    for (std::uint16_t i = 0; i < count; ++i) {
        if (progress->isClosed())
            return Walk::Cancelled;
        std::uint8_t block[61] = {};
        if (!diveLogOpenProfile(i) || !diveLogReadData(0, block, nembo4 ? 61 : 60)) {
            if (persLastError() == PersError::CommFailure)
                return Walk::Failed;
            continue;
        }
        DiveLogHeader header;
        header.index = i;
        header.alarms = static_cast<std::uint32_t>(block[ALARMS_AT] | block[ALARMS_AT + 1] << 8);
        if (nembo4) {
            // One more alarm byte; the bytes after it move down to the other models' places.
            header.alarms |= static_cast<std::uint32_t>(block[ALARMS_AT + 2]) << 16;
            std::memmove(block + 57, block + 58, 3);
        }
        for (std::size_t k = 0; k < 9; ++k) {
            std::uint8_t *value = block + TISSUES_AT + 2 * k;
            const std::int32_t shifted = le16(value) >> TISSUE_SHIFTS[k];
            value[0] = static_cast<std::uint8_t>(shifted);
            value[1] = static_cast<std::uint8_t>(shifted >> 8);
        }
        std::memcpy(header.raw.data(), block, header.raw.size());
        m_headers.push_back(header);
        m_profiles.emplace_back();
        publishProgress(m_headers.size(), false);
    }
    return Walk::Complete;
}

bool NemboSeriesDevice::validDive(int profileNumber) const
{
    return profileNumber >= 0 && profileNumber < m_numProfiles;
}

DiveTime NemboSeriesDevice::startTimeOf(const DiveLogHeader &header) const
{
    const std::uint8_t *b = header.raw.data();
    return DiveTime{le16(b + 20), b[22], b[23], b[17], b[18], b[19]};
}

bool NemboSeriesDevice::diveTime(DiveTime &time, int profileNumber)
{
    if (!VERIFY(validDive(profileNumber))) {
        setStatus(StatusBadIndex);
        return false;
    }
    time = startTimeOf(m_headers[profileNumber]);
    return true;
}

bool NemboSeriesDevice::diveInfo(DiveInfo &info, int profileNumber)
{
    if (!VERIFY(validDive(profileNumber))) {
        setStatus(StatusBadIndex);
        return false;
    }
    static_cast<DiveTime &>(info) = startTimeOf(m_headers[profileNumber]);
    info.seriesDiveNumber = m_headers[profileNumber].raw[26];
    return true;
}

DiveProfile *NemboSeriesDevice::profile(int profileNumber)
{
    if (!VERIFY(validDive(profileNumber))) {
        setStatus(StatusBadIndex);
        return nullptr;
    }
    std::shared_ptr<DiveProfile> &entry = m_profiles[profileNumber];
    if (!entry)
        entry = readProfile(m_headers[profileNumber]); // a failed read is tried again next time
    return entry.get();
}

std::shared_ptr<DiveProfile> NemboSeriesDevice::readProfile(const DiveLogHeader &header)
{
    const std::uint8_t nembo4Offset = m_modelCode == NEMBO4_MODEL_CODE ? 1 : 0;
    const std::uint8_t *b = header.raw.data();
    if (!VERIFY(diveLogOpenProfile(header.index)))
        return nullptr;
    std::uint8_t paramInfo[PARAMINFO_SIZE] = {};
    if (!VERIFY(diveLogReadData(PARAMINFO_OFFSET + nembo4Offset, (uint8_t *)&paramInfo[0], PARAMINFO_SIZE)))
        return nullptr;

    std::shared_ptr<DiveProfile> profileToRead = std::make_shared<DiveProfile>(0.01, 1.0, 0.25);
    if (!VERIFY(profileToRead))
        return nullptr;
    DiveProfile &p = *profileToRead;

    const std::size_t nrOfParameters = std::min<std::size_t>(b[NR_OF_PARAMETERS_AT], 3);
    for (std::size_t j = 0; j < nrOfParameters; ++j) {
        const std::uint8_t *param = paramInfo + 3 * j;
        DiveParameter *series = param[0] == 'd'   ? &p.depth
                                : param[0] == 't' ? &p.temperature
                                : param[0] == 'h' ? &p.pressure
                                                  : nullptr;
        if (!VERIFY(series != nullptr))
            continue;
        const unsigned index = (param[2] >> 2) & 0x1F;
        std::int32_t divisor = 1;
        if (VERIFY((size_t)index < DIVELOGPARAM_DIVISORS))
            divisor = DIVISORS[index];
        VERIFY(divisor > 0);
        series->setScale(1.0 / divisor);
        series->setValid();
        series->setInterval(b[24]);
    }

    p.duration = le16(b + 7);
    p.maxDepth = le16(b + 9);
    p.diveTime = m_modelCode == NEMBO4_MODEL_CODE ? le16(b + 11) : le16(b + 11) * 60;
    p.rawWord3 = le16(b + 13);
    p.olfPercent = b[15];
    p.startTime = startTimeOf(header);
    p.sampleInterval = b[24];
    p.gasMode = b[25];
    p.seriesDiveNumber = b[26];
    p.surfaceInterval = b[27] * 3600 + b[28] * 60;
    p.rgbmPercent = b[29];
    p.personalMode = b[30];
    p.altitudeMode = b[31];
    p.gasCount = b[32];
    for (std::size_t g = 0; g < 3; ++g)
        p.gasOxygen[g] = b[33 + g];
    p.headerValue = b[36];
    for (std::size_t k = 0; k < 9; ++k)
        p.tissueLoads[k] = le16(b + TISSUES_AT + 2 * k);

    p.states.add({b[STATE_AT], 0});
    for (std::int32_t bit = 0; bit < 32; ++bit) {
        if (header.alarms & (std::uint32_t(1) << bit))
            p.alarms.add({bit, 0});
    }

    m_currentProfile = &p;
    m_timeOffset = 0;
    m_interval = p.sampleInterval;
    m_lastDepth = 0;
    m_emptyDepths = 0;
    struct Clear {
        DiveProfile *&current;
        ~Clear() { current = nullptr; }
    } clear{m_currentProfile};
    using Self = NemboSeriesDevice;
    SwToolkit::TValueEventObserverProxy<Self, DepthEvent> depth(this, &Self::onDepth);
    SwToolkit::TValueEventObserverProxy<Self, TemperatureEvent> temperature(this, &Self::onTemperature);
    SwToolkit::TValueEventObserverProxy<Self, PressureEvent> pressure(this, &Self::onPressure);
    SwToolkit::TValueEventObserverProxy<Self, GasEvent> gas(this, &Self::onGas);
    SwToolkit::TValueEventObserverProxy<Self, StateEvent> state(this, &Self::onState);
    SwToolkit::TValueEventObserverProxy<Self, BookMarkEvent> bookmark(this, &Self::onBookMark);
    SwToolkit::TValueEventObserverProxy<Self, AlarmEvent> alarm(this, &Self::onAlarm);
    while (diveLogStep()) {
    }
    // A read that failed part way leaves a profile that lacks its end: none is given (readMemory has
    // set status 4), and the next request reads it again. An entry that merely ends in an unknown block
    // keeps what was read up to there.
    if (persLastError() == PersError::CommFailure)
        return nullptr;
    if (m_emptyDepths > 0)
        DebugTrace() << "Dive log " << header.index << ": " << m_emptyDepths
                     << " samples without a depth took the depth of the sample before\n";
    return profileToRead;
}

void NemboSeriesDevice::onDepth(const DepthEvent &event)
{
    if (m_currentProfile == nullptr)
        return;
    m_timeOffset = m_currentProfile->depth.size() * m_interval;
    // A sample without a depth is not a trip to the surface: it keeps the depth of the one before.
    if (event.value.empty)
        ++m_emptyDepths;
    else
        m_lastDepth = event.value.value;
    m_currentProfile->depth.add(m_lastDepth);
}

void NemboSeriesDevice::onTemperature(const TemperatureEvent &event)
{
    if (m_currentProfile != nullptr && m_currentProfile->temperature.isValid())
        m_currentProfile->temperature.add(event.value.value);
}

void NemboSeriesDevice::onPressure(const PressureEvent &event)
{
    if (m_currentProfile != nullptr && m_currentProfile->pressure.isValid())
        m_currentProfile->pressure.add(event.value.value);
}

void NemboSeriesDevice::onGas(const GasEvent &event)
{
    if (m_currentProfile != nullptr)
        m_currentProfile->gases.add({event.value.value, event.value.time + m_timeOffset});
}

void NemboSeriesDevice::onState(const StateEvent &event)
{
    if (m_currentProfile != nullptr)
        m_currentProfile->states.add({event.value.value, event.value.time + m_timeOffset});
}

void NemboSeriesDevice::onBookMark(const BookMarkEvent &event)
{
    if (m_currentProfile != nullptr)
        m_currentProfile->bookmarks.add(
            {event.value.type, event.value.heading, event.value.time + m_timeOffset});
}

void NemboSeriesDevice::onAlarm(const AlarmEvent &event)
{
    if (m_currentProfile != nullptr)
        m_currentProfile->alarms.add({event.value.value, event.value.time + m_timeOffset});
}

} // namespace Varvik
