// The abstract dive computer behind the facade: one object per serial port and instrument, implemented
// once per family. Operations answer with a boolean, count or pointer and leave a status code; they
// never throw on purpose (the facade catches whatever escapes).
#pragma once

#include "Common/SDK/DiveComputer/DeviceRecords.h"
#include "Common/SDK/DiveComputer/DiveProfile.h"

#include <cstdint>

namespace Varvik
{

class DiveComputerAbs
{
public:
    // Values of the status byte, as DiveComputer::getStatus reports them to the download code.
    enum Status : std::uint8_t {
        StatusOk = 0,
        StatusPortNotOpened = 1, // the serial port did not open
        StatusNoInstrument = 2,  // no answer, or a model code the device class does not list
        StatusModelRefused = 3,  // model not in the registry, or refused
        StatusCommunication = 4, // communication failed during an operation
        StatusBadIndex = 5,      // dive index not below the number of dives (facade: port not usable)
        StatusNoEndMark = 6,     // an older-family profile lacks its end mark
        StatusNotSupported = 7,  // the model does not offer the operation
    };

    virtual ~DiveComputerAbs();

    // True when the constructor identified the instrument and its model is known.
    virtual bool isOpen() const = 0;
    // A text constant of the library; never null, empty when the model is unknown.
    virtual const char *modelName() const = 0;
    // Reads the dive list once and keeps it; publishes progress and stops early when the progress
    // manager is closed. Returns the number of dives.
    virtual int readHeaders() = 0;
    // Dive indexes count from 0 up to readHeaders() - 1.
    virtual bool diveTime(DiveTime &time, int index) = 0;
    virtual bool diveInfo(DiveInfo &info, int index) = 0;
    // Owned by the device and valid as long as it lives; null on failure.
    virtual DiveProfile *profile(int index) = 0;
    virtual bool deviceInfo(DeviceInfo &info) = 0;
    virtual bool readPersonalInfo(PersonalInfo &info) = 0;
    virtual bool writePersonalInfo(const PersonalInfo &info) = 0;
    virtual bool diveHistory(DiveHistory &history) = 0;
    // Only the newer family keeps free-dive records; the base refuses with StatusNotSupported.
    virtual bool freeDiveHistory(FreeDiveHistory &history);
    virtual bool resetMaxDepth() = 0;
    // bits: FreeDiveResetBits. The base refuses with StatusNotSupported.
    virtual bool resetFreeDiveHistory(int bits);
    virtual bool sleep() = 0;

    // The code of the last failure; the facade clears it before each operation.
    std::uint8_t status() const { return m_status; }
    void setStatus(std::uint8_t status) { m_status = status; }

protected:
    DiveComputerAbs() = default;
    DiveComputerAbs(const DiveComputerAbs &) = delete;
    DiveComputerAbs &operator=(const DiveComputerAbs &) = delete;

    // Shared refusal of a dive index outside 0 .. count - 1: logs the failed check and sets
    // StatusBadIndex. Returns true when the index may be used.
    bool checkDiveIndex(int index, int count);

private:
    // Like every member of a device, used by one thread at a time: the loading thread during a background
    // read, the owner's thread otherwise. The read's final progress notification is the hand-over.
    std::uint8_t m_status = StatusOk;
};

} // namespace Varvik
