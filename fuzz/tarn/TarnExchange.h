// The older family under the fuzzer. The input's first byte picks what it feeds:
//   even: a model code, then the instrument's replies to the download's exchange (the system data, the
//         profile stream until it ends, each profile parsed as the device does, then a write and sleep);
//   odd:  the header and end-block lengths, a model code and one profile in memory order for the parser.
#pragma once

#include "FuzzInput.h"

#include "Common/SDK/DiveComputer/DiveProfile.h"
#include "Common/SDK/DiveComputer/TarnDevice/TarnDevice.h"

#include <algorithm>
#include <vector>

namespace qzfuzz
{

inline void runTarnDownload(std::uint8_t modelCode, Varvik::Communication::IChannel &channel)
{
    using namespace Varvik;
    using namespace Varvik::Communication;
    TTarnProtocol<unsigned char> protocol(&channel);
    unsigned char sys[TarnMemory::SYS_DATA_LEN] = {};
    if (!protocol.readFrom(sys, TarnMemory::SYS_DATA_AT, TarnMemory::SYS_DATA_LEN))
        return;
    TarnSysData sysData;
    sysData.m_startProfileLen = sys[TarnMemory::SYS_START_PROFILE_LEN];
    sysData.m_endProfileLen = sys[TarnMemory::SYS_END_PROFILE_LEN];

    std::vector<std::uint8_t> buffer(TarnProtocol::PROFILE_BUFFER);
    int reason = 0;
    std::size_t length = protocol.readProfile(true, buffer.data(), buffer.size(), reason);
    while (length > 0) {
        std::reverse(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
        DiveProfile profile(0.3048, 1.0, 1.0);
        if (TarnDevice::parseProfile(buffer.data(), length, sysData, modelCode, profile) ==
            TarnDevice::Parse::NoEndMark)
            break;
        length = protocol.readProfile(false, buffer.data(), buffer.size(), reason);
    }
    protocol.flushInput(0);
    unsigned char personal[TarnMemory::PERS_DATA_LEN] = {'A', 'd', 'a'};
    protocol.writeTo(TarnMemory::PERS_DATA_AT, personal, sizeof personal);
    protocol.readFrom(personal, TarnMemory::PERS_DATA_AT, sizeof personal);
    protocol.sleep();
}

inline void runTarnParse(FuzzInput &in)
{
    using namespace Varvik;
    TarnSysData sysData;
    sysData.m_startProfileLen = in.byte();
    sysData.m_endProfileLen = in.byte();
    const std::uint8_t modelCode = in.byte();
    const auto rest = in.rest();
    // The parser gets exactly the profile's bytes, so a read past them shows.
    const std::vector<std::uint8_t> bytes(rest.begin(), rest.end());
    DiveProfile profile(0.3048, 1.0, 1.0);
    TarnDevice::parseProfile(bytes.data(), bytes.size(), sysData, modelCode, profile);
}

} // namespace qzfuzz
