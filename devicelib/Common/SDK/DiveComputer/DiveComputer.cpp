// The facade's probing and its forwarding to the device; every call is guarded so that nothing a device
// or the serial layer throws reaches the download code.
#include "Common/SDK/DiveComputer/DiveComputer.h"

#include "Common/SDK/DiveComputer/DeviceRegistry.h"
#include "Common/SDK/DiveComputer/LoadingManager.h"

namespace Varvik
{

DiveComputer::DiveComputer(int portNumber, const char *modelName)
{
    try {
        if (portNumber > 0) {
            if (!Registry::isUsablePort(portNumber)) {
                m_status = DiveComputerAbs::StatusBadIndex;
                return;
            }
            m_device = Registry::createDevice(portNumber, m_status, modelName, true);
            m_portNumber = m_device ? portNumber : 0;
            return;
        }
        for (int candidate : Registry::listCandidatePorts()) {
            m_device = Registry::createDevice(candidate, m_status, modelName, false);
            if (m_device) {
                m_portNumber = candidate;
                return;
            }
        }
    } catch (...) {
        // The object keeps what was assigned so far.
    }
}

DiveComputer::~DiveComputer() = default;

// Every operation but startLoading starts with a cleared device status.
template <class Result, class Call> Result DiveComputer::guarded(Result neutral, Call call)
{
    if (!m_device)
        return neutral;
    try {
        m_device->setStatus(DiveComputerAbs::StatusOk);
        return call(*m_device);
    } catch (...) {
        return neutral; // the device set its status before it threw
    }
}

int DiveComputer::getStatus() const
{
    return m_device ? m_device->status() : m_status;
}

bool DiveComputer::isConnected() const
{
    return m_device != nullptr;
}

const char *DiveComputer::getModelName() const
{
    if (!m_device)
        return "";
    try {
        return m_device->modelName();
    } catch (...) {
        return "";
    }
}

bool DiveComputer::startLoading(ProgressManager::IObserver *observer)
{
    if (!m_device)
        return false;
    try {
        return LoadingManager::instance()->load(m_device.get(), observer);
    } catch (...) {
        return false;
    }
}

int DiveComputer::readDiveHeaders()
{
    return guarded(0, [](DiveComputerAbs &device) { return device.readHeaders(); });
}

bool DiveComputer::getDiveTime(DiveTime &time, int index)
{
    time = DiveTime{};
    return guarded(false, [&](DiveComputerAbs &device) { return device.diveTime(time, index); });
}

bool DiveComputer::getDiveInfo(DiveInfo &info, int index)
{
    info = DiveInfo{};
    return guarded(false, [&](DiveComputerAbs &device) { return device.diveInfo(info, index); });
}

DiveProfile *DiveComputer::getProfile(int index)
{
    return guarded(static_cast<DiveProfile *>(nullptr),
                   [index](DiveComputerAbs &device) { return device.profile(index); });
}

bool DiveComputer::getDeviceInfo(DeviceInfo &info)
{
    info = DeviceInfo{};
    return guarded(false, [&](DiveComputerAbs &device) { return device.deviceInfo(info); });
}

bool DiveComputer::getPersonalInfo(PersonalInfo &info)
{
    info = PersonalInfo{};
    return guarded(false, [&](DiveComputerAbs &device) { return device.readPersonalInfo(info); });
}

bool DiveComputer::setPersonalInfo(const PersonalInfo &info)
{
    return guarded(false, [&](DiveComputerAbs &device) { return device.writePersonalInfo(info); });
}

bool DiveComputer::getDiveHistory(DiveHistory &history)
{
    history = DiveHistory{};
    return guarded(false, [&](DiveComputerAbs &device) { return device.diveHistory(history); });
}

bool DiveComputer::getFreeDiveHistory(FreeDiveHistory &history)
{
    history = FreeDiveHistory{};
    return guarded(false, [&](DiveComputerAbs &device) { return device.freeDiveHistory(history); });
}

bool DiveComputer::resetMaxDepth()
{
    return guarded(false, [](DiveComputerAbs &device) { return device.resetMaxDepth(); });
}

bool DiveComputer::resetFreeDiveHistory(int bits)
{
    return guarded(false, [bits](DiveComputerAbs &device) { return device.resetFreeDiveHistory(bits); });
}

void DiveComputer::setServiceModeCode(const std::string &code)
{
    Registry::setServiceModeCode(code);
}

std::string DiveComputer::serviceModeCode()
{
    return Registry::serviceModeCode();
}

} // namespace Varvik
