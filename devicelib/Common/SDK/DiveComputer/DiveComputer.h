// The one door to a dive computer for the download code: built for a COM port (or a scan of the free
// ports that are not Bluetooth ports) and a model name (or none: every family is tried), it finds the
// instrument and forwards every question to the device object behind it. No exception leaves it: a
// failure is a neutral result and a status code.
#pragma once

#include "Common/SDK/DiveComputer/DeviceRecords.h"
#include "Common/SDK/DiveComputer/DiveComputerAbs.h"
#include "Common/SDK/DiveComputer/DiveProfile.h"
#include "Common/SDK/DiveComputer/ProgressManager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Varvik
{

class DiveComputer
{
public:
    // portNumber > 0 names the port; 0 or less scans. A null or empty model name tries every family.
    DiveComputer(int portNumber, const char *modelName);
    ~DiveComputer();
    DiveComputer(const DiveComputer &) = delete;
    DiveComputer &operator=(const DiveComputer &) = delete;

    // The device's status byte, or the facade's own status while no device answered (codes of
    // DiveComputerAbs::Status; 5 here also means the named port is not usable).
    int getStatus() const;
    bool isConnected() const;
    // A library constant, the empty text without device; callers copy it.
    const char *getModelName() const;
    // The COM port on which the instrument answered; 0 when none did.
    int getPortNumber() const { return m_portNumber; }

    // Reads the dive list on the loading thread with progress to the observer; the caller makes no
    // other call until the observer was told that the read finished. False when no read was queued (no
    // device, or the loading thread cannot run): then the observer hears nothing and no progress window
    // may wait for it.
    bool startLoading(ProgressManager::IObserver *observer);
    int readDiveHeaders();
    bool getDiveTime(DiveTime &time, int index);
    bool getDiveInfo(DiveInfo &info, int index);
    // Owned by the device: valid until the facade is deleted.
    DiveProfile *getProfile(int index);
    bool getDeviceInfo(DeviceInfo &info);
    bool getPersonalInfo(PersonalInfo &info);
    bool setPersonalInfo(const PersonalInfo &info);
    bool getDiveHistory(DiveHistory &history);
    bool getFreeDiveHistory(FreeDiveHistory &history);
    bool resetMaxDepth();
    // bits: FreeDiveResetBits.
    bool resetFreeDiveHistory(int bits);

    // The service-mode access code, a setting of the library (empty: service mode is off). Passed as
    // the model name it stands for the one model that is otherwise refused.
    static void setServiceModeCode(const std::string &code);
    static std::string serviceModeCode();

private:
    template <class Result, class Call> Result guarded(const char *where, Result neutral, Call call);

    std::unique_ptr<DiveComputerAbs> m_device;
    std::uint8_t m_status = 0;
    std::int32_t m_portNumber = 0;
};

} // namespace Varvik
