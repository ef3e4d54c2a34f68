// The older family's dive list: every stored profile is streamed once, turned into memory order and
// parsed; the list keeps the newest dive the instrument sent last at index 0.
#include "TarnDevice.h"

#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "Common/SDK/DiveComputer/LoadingManager.h"
#include "Common/SDK/DiveComputer/ProgressManager.h"

#include <algorithm>

namespace Varvik
{

using namespace TarnMemory;
using Communication::TarnProtocol::PROFILE_BUFFER;

namespace
{

// Bytes 0 to 13 of a profile are its header; the end block is the end mark and four bytes after it.
constexpr std::size_t HEADER_LEN = 14;
constexpr std::size_t END_BLOCK_LEN = 5;

constexpr std::uint8_t IGNORED_A = 0x79, IGNORED_B = 0x82;
constexpr std::uint8_t BOOKMARK = 0x7C;
constexpr std::uint8_t GAS_CHANGE = 0x87;
constexpr std::uint8_t GAUGE_OR_FREE_DIVE = 0x40;
constexpr std::uint8_t SETTING_BYTE_VALID = 0x10;

std::int32_t signedByte(std::uint8_t value)
{
    return static_cast<std::int8_t>(value);
}

std::int32_t gasModeOf(std::uint8_t modelCode, std::uint8_t flags, std::int32_t oxygenPercent)
{
    const bool gaugeOrFree = (flags & GAUGE_OR_FREE_DIVE) != 0;
    if (modelCode == 5)
        return gaugeOrFree ? 3 : 2;
    if (oxygenPercent != 0)
        return 1;
    if (modelCode == 3 || modelCode == 4)
        return gaugeOrFree ? 3 : 0;
    return gaugeOrFree ? 2 : 0;
}

} // namespace

// The download code asks for the dive list once the background read has ended, with that read's
// progress closed: reading again then could only end early with an empty list that looks like an
// instrument without dives. So after a failed read, a call from outside the loading thread answers the
// failure without going to the line; the next background read tries the instrument again.
int TarnDevice::readHeaders()
{
    if (!m_profilesRead) {
        if (m_failedReadStatus != StatusOk && !LoadingManager::onLoadingThread()) {
            setStatus(m_failedReadStatus);
        } else {
            setStatus(StatusOk); // what an earlier operation left is not this read's result
            m_profilesRead = readAllProfiles();
            if (m_profilesRead) {
                m_failedReadStatus = StatusOk;
            } else {
                m_profiles.clear();
                if (status() != StatusOk)
                    m_failedReadStatus = status();
                else
                    setStatus(m_failedReadStatus); // cancelled: an earlier failure still stands
            }
        }
    }
    if (m_profilesRead)
        setStatus(StatusOk);
    // The final notification hands the device back to the owner's thread: nothing of it is touched after.
    const std::size_t count = m_profiles.size();
    publishProgress(count, true);
    return static_cast<int>(count);
}

bool TarnDevice::readSysData(TarnSysData &sysData)
{
    unsigned char buf[SYS_DATA_LEN];
    if (!VERIFY(m_protocol.readFrom(buf, SYS_DATA_AT, SYS_DATA_LEN))) {
        setStatus(StatusCommunication);
        return false;
    }
    sysData.m_startProfileLen = buf[SYS_START_PROFILE_LEN];
    sysData.m_endProfileLen = buf[SYS_END_PROFILE_LEN];
    return true;
}

bool TarnDevice::readAllProfiles()
{
    m_profiles.clear();
    TarnSysData sysData;
    if (!VERIFY(readSysData(sysData)))
        return false;

    ProgressManager *progress = ProgressManager::instance();
    std::vector<std::uint8_t> buffer(PROFILE_BUFFER);
    int reason = 0;
    std::size_t length = m_protocol.readProfile(true, buffer.data(), buffer.size(), reason);
    while (length > 0 && !progress->isClosed()) {
        std::reverse(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
        auto profile = std::make_shared<DiveProfile>(0.3048, 1.0, 1.0);
        const Parse parsed = parseProfile(buffer.data(), length, sysData, m_modelCode, *profile);
        if (parsed == Parse::Accepted) {
            m_profiles.push_back(std::move(profile));
            publishProgress(m_profiles.size(), false);
        } else if (parsed == Parse::NoEndMark) {
            setStatus(StatusNoEndMark);
            reason = -1;
            break;
        }
        length = m_protocol.readProfile(false, buffer.data(), buffer.size(), reason);
    }
    if (reason != 0) {
        DebugTrace() << "Read Tarn profiles failed, reason: " << reason << "\n";
        // The next exchange must not meet the rest of this stream.
        m_protocol.flushInput(1000);
        setStatus(StatusCommunication);
        return false;
    }
    if (progress->isClosed())
        return false;
    std::reverse(m_profiles.begin(), m_profiles.end());
    return true;
}

TarnDevice::Parse TarnDevice::parseProfile(const std::uint8_t *profileData, std::size_t profileLen,
                                           const TarnSysData &sysData, std::uint8_t modelCode, DiveProfile &p)
{
    const std::size_t startLen = sysData.m_startProfileLen;
    const std::size_t endLen = sysData.m_endProfileLen;
    // The header, the samples from startLen and the end block must all lie inside the profile's bytes.
    if (!VERIFY(endLen >= END_BLOCK_LEN && profileLen >= std::max(startLen, HEADER_LEN) + endLen) ||
        !VERIFY(profileData[profileLen - endLen] == DIVE_END_MARK))
        return Parse::NoEndMark;
    const std::uint8_t *b = profileData;
    const std::size_t endMark = profileLen - endLen;
    const std::int32_t interval = b[3];

    p.startTime = DiveTime{b[9] < 90 ? 2000 + b[9] : 1900 + b[9], b[10], b[11], b[12], b[13], 0};
    p.seriesDiveNumber = b[2];

    p.depth.setValid();
    p.depth.setScale(0.3048);
    p.depth.setInterval(static_cast<unsigned>(interval));
    p.depth.add(0);

    std::int32_t depth = 0, maxDepth = 0, diveTime = 0, bookmarks = 0;
    for (std::size_t i = startLen; i < endMark && b[i] != DIVE_END_MARK; ++i) {
        const std::uint8_t c = b[i];
        const std::int32_t time = p.depth.size() * interval;
        if (c == IGNORED_A || c == IGNORED_B)
            continue;
        if (std::optional<std::int32_t> code = tarnAlarmCode(c)) {
            p.alarms.add({*code, time});
        } else if (c == BOOKMARK) {
            p.bookmarks.add({++bookmarks, -1.0, time});
        } else if (c == GAS_CHANGE) {
            // The mix byte follows the marker; one standing on the end mark would carry the walk past it.
            if (!VERIFY(i + 1 < endMark))
                return Parse::NoEndMark;
            p.gases.add({b[++i], time});
        } else {
            depth += signedByte(c);
            p.depth.add(depth);
            maxDepth = std::max(maxDepth, depth);
            if (depth > 0)
                diveTime += interval;
        }
    }

    const std::uint8_t *end = b + endMark;
    p.duration = p.depth.size() * interval;
    p.diveTime = diveTime;
    p.maxDepth = (maxDepth * 3048 + 50) / 100;
    p.sampleInterval = interval;
    p.surfaceInterval = b[0] * 60 + b[1] * 3600;
    p.startPressure = b[5] * 2;
    p.oxygenPercent = b[6];
    p.profileByte7 = b[7];
    p.airTemperature = signedByte(b[8]);
    p.maxDepthTemperature = signedByte(end[1]);
    p.endTemperature = signedByte(end[2]);
    p.endPressure = end[3] * 2;
    p.endOlfPercent = end[4] < 0x80 ? end[4] * 2 : -(end[4] & 0x7F) * 2;

    const std::uint8_t settings = b[4] & 15;
    p.altitudeMode = settings <= 8 ? settings % 3 : 0;
    p.personalMode = settings <= 8 ? settings / 3 : 0;
    p.gasMode = gasModeOf(modelCode, b[4], p.oxygenPercent);
    if (modelCode == 10 || modelCode == 11)
        p.profileByte7 = (b[4] & SETTING_BYTE_VALID) ? b[7] : 100;

    const DiveTime &t = p.startTime;
    const bool plausible = t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour >= 0 &&
                           t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && p.seriesDiveNumber >= 1 &&
                           p.seriesDiveNumber <= 121;
    return plausible ? Parse::Accepted : Parse::Refused;
}

} // namespace Varvik
