// Fuzz target: the newer family's log as the device reads it. The input's first byte picks the model and
// the persistent objects' checksum, the rest is the instrument's memory from address 0 (erased beyond);
// the emulator serves it over CSP, so the ring reader, the entry walk and the device's dive list,
// profiles, identity and histories all read the fuzzer's bytes.
#include "FuzzInput.h"

#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "Common/SDK/DiveComputer/NemboSeries/NemboSeriesDevice.h"
#include "Common/SDK/DiveComputer/NemboSeries/persObj.h"

#include "EmulatorChannel.h"

#include <algorithm>
#include <memory>

namespace
{

// Walking every entry of a ring packed with tiny entries gives nothing a few hundred walks do not.
constexpr int MAX_PROFILES = 256;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Varvik::setErrorLogFile("/dev/null");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace Varvik;
    qzfuzz::FuzzInput in(data, size);
    const std::uint8_t choice = in.byte();
    const NemboModel &model = NEMBO_MODELS[choice % std::size(NEMBO_MODELS)];
    const bool plainCable = (choice & 0x80) == 0;
    NemboSeries::persObjSetChecksum(plainCable ? NemboSeries::persChecksumXor
                                               : NemboSeries::persChecksumXorCount);
    const auto image = in.take(0x8000);
    NemboTest::NemboEmulator emulator(static_cast<std::uint8_t>(model.code),
                                      std::vector<std::uint8_t>(image.begin(), image.end()));

    NemboSeriesDevice device(std::make_unique<NemboTest::EmulatorChannel>(emulator), 0, plainCable);
    if (!device.isOpen())
        return 0;
    const int count = std::min(device.readHeaders(), MAX_PROFILES);
    for (int i = 0; i < count; ++i) {
        DiveTime time;
        device.diveTime(time, i);
        DiveInfo info;
        device.diveInfo(info, i);
        device.profile(i);
    }
    DeviceInfo deviceInfo;
    device.deviceInfo(deviceInfo);
    PersonalInfo personal;
    device.readPersonalInfo(personal);
    DiveHistory history;
    device.diveHistory(history);
    FreeDiveHistory freeHistory;
    device.freeDiveHistory(freeHistory);
    return 0;
}
