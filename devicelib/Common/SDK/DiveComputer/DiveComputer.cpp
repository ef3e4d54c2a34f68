// The facade's probing and its forwarding to the device; every call is guarded so that nothing a device
// or the serial layer throws reaches the download code.
#include "Common/SDK/DiveComputer/DiveComputer.h"

#include "Common/SDK/DiveComputer/DeviceGuard.h"
#include "Common/SDK/DiveComputer/DeviceRegistry.h"
#include "Common/SDK/DiveComputer/LoadingManager.h"

namespace Varvik
{

// Construction settles which device, if any, answers, and m_device is not reassigned afterwards.
// Later operations go to that device through guarded(), which clears the device status, runs the
// operation and turns an escaped exception into the neutral result. A caller must therefore read
// getStatus() before the next such operation wipes the code. Only getModelName() and
// startLoading() reach the device without that clearing.
DiveComputer::DiveComputer(int portNumber, const char *modelName)
{
    // On an exception the object keeps what was assigned so far.
    deviceGuarded(
        "DiveComputer::DiveComputer", false,
        [&] {
            // A named port is the only one tried: when it fails, no scan follows, and m_status
            // keeps the reason.
            if (portNumber > 0) {
                if (!Registry::isUsablePort(portNumber)) {
                    m_status = DiveComputerAbs::StatusBadIndex;
                    return false;
                }
                m_device = Registry::createDevice(portNumber, m_status, modelName, true);
                m_portNumber = m_device ? portNumber : 0;
                return m_device != nullptr;
            }
            // Each failed candidate overwrites m_status, so after a fruitless scan the code comes
            // from the last port tried.
            for (int candidate : Registry::listCandidatePorts()) {
                m_device = Registry::createDevice(candidate, m_status, modelName, false);
                if (m_device) {
                    m_portNumber = candidate;
                    return true;
                }
            }
            return false;
        },
        [this] {
            // Runs only when the probing threw. A code left by an earlier failed candidate, say 1,
            // is kept; 0 becomes 2, so the failure does not read as success.
            if (!m_device && m_status == DiveComputerAbs::StatusOk)
                m_status = DiveComputerAbs::StatusNoInstrument;
        });
}

DiveComputer::~DiveComputer() = default;

// Every operation but startLoading starts with a cleared device status. An operation stopped by an
// exception answers neutral with a failure status, also when the device had set none.
template <class Result, class Call> Result DiveComputer::guarded(const char *where, Result neutral, Call call)
{
    // The neutral answer leaves m_status alone, so getStatus() still reports why the probing
    // failed.
    if (!m_device)
        return neutral;
    DiveComputerAbs &device = *m_device;
    // Must come before the call: markFailedByException() replaces only StatusOk, so an old 5 from
    // a bad index would otherwise pass for this operation's failure.
    device.setStatus(DiveComputerAbs::StatusOk);
    return deviceGuarded(
        where, neutral, [&] { return call(device); }, [&device] { markFailedByException(device); });
}

int DiveComputer::getStatus() const
{
    // m_status may be stale once a device exists: if one scanned port fails with 2 and the next
    // answers, it still holds 2, while the device has its own status.
    return m_device ? m_device->status() : m_status;
}

bool DiveComputer::isConnected() const
{
    return m_device != nullptr;
}

const char *DiveComputer::getModelName() const
{
    // Bypasses guarded() so that asking for the name does not erase the status of the last
    // operation.
    if (!m_device)
        return "";
    return deviceGuarded(
        "DiveComputer::getModelName", "", [this] { return m_device->modelName(); }, [] {});
}

bool DiveComputer::startLoading(ProgressManager::IObserver *observer)
{
    if (!m_device)
        return false;
    // The manager gets a plain pointer; ownership stays with m_device. An exception here gives
    // false and leaves the device status as it was.
    return deviceGuarded(
        "DiveComputer::startLoading", false,
        [&] { return LoadingManager::instance()->load(m_device.get(), observer); }, [] {});
}

int DiveComputer::readDiveHeaders()
{
    // 0 can mean an empty dive list or a stopped read; the status tells them apart.
    return guarded("DiveComputer::readDiveHeaders", 0,
                   [](DiveComputerAbs &device) { return device.readHeaders(); });
}

bool DiveComputer::getDiveTime(DiveTime &time, int index)
{
    // Cleared outside guarded(), so without a device the caller gets zeros too, not the values of
    // a previous dive.
    time = DiveTime{};
    return guarded("DiveComputer::getDiveTime", false,
                   [&](DiveComputerAbs &device) { return device.diveTime(time, index); });
}

bool DiveComputer::getDiveInfo(DiveInfo &info, int index)
{
    info = DiveInfo{};
    return guarded("DiveComputer::getDiveInfo", false,
                   [&](DiveComputerAbs &device) { return device.diveInfo(info, index); });
}

DiveProfile *DiveComputer::getProfile(int index)
{
    // The cast fixes Result as DiveProfile *; a bare nullptr would deduce std::nullptr_t, to which
    // the device's pointer does not convert.
    return guarded("DiveComputer::getProfile", static_cast<DiveProfile *>(nullptr),
                   [index](DiveComputerAbs &device) { return device.profile(index); });
}

bool DiveComputer::getDeviceInfo(DeviceInfo &info)
{
    info = DeviceInfo{};
    return guarded("DiveComputer::getDeviceInfo", false,
                   [&](DiveComputerAbs &device) { return device.deviceInfo(info); });
}

bool DiveComputer::getPersonalInfo(PersonalInfo &info)
{
    info = PersonalInfo{};
    return guarded("DiveComputer::getPersonalInfo", false,
                   [&](DiveComputerAbs &device) { return device.readPersonalInfo(info); });
}

bool DiveComputer::setPersonalInfo(const PersonalInfo &info)
{
    return guarded("DiveComputer::setPersonalInfo", false,
                   [&](DiveComputerAbs &device) { return device.writePersonalInfo(info); });
}

bool DiveComputer::getDiveHistory(DiveHistory &history)
{
    history = DiveHistory{};
    return guarded("DiveComputer::getDiveHistory", false,
                   [&](DiveComputerAbs &device) { return device.diveHistory(history); });
}

bool DiveComputer::getFreeDiveHistory(FreeDiveHistory &history)
{
    history = FreeDiveHistory{};
    return guarded("DiveComputer::getFreeDiveHistory", false,
                   [&](DiveComputerAbs &device) { return device.freeDiveHistory(history); });
}

bool DiveComputer::resetMaxDepth()
{
    return guarded("DiveComputer::resetMaxDepth", false,
                   [](DiveComputerAbs &device) { return device.resetMaxDepth(); });
}

bool DiveComputer::resetFreeDiveHistory(int bits)
{
    // Bits combine: 5 asks for the count (1) and the deepest dive (4).
    return guarded("DiveComputer::resetFreeDiveHistory", false,
                   [bits](DiveComputerAbs &device) { return device.resetFreeDiveHistory(bits); });
}

void DiveComputer::setServiceModeCode(const std::string &code)
{
    // Shared by all facades and consulted while a device is being created, so it has to be set
    // before the constructor runs.
    Registry::setServiceModeCode(code);
}

std::string DiveComputer::serviceModeCode()
{
    return Registry::serviceModeCode();
}

} // namespace Varvik
