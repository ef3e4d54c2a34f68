// The newer family's device: identification by model code over CSP, the dive list from a walk over the
// instrument's log ring, profiles built from one entry's walk, personal text and the histories, and the
// reset commands. Only one instance works at a time: the log reader reaches memory through one
// process-wide read hook.
#pragma once

#include "Common/Include/Communication/IChannel.h"
#include "Common/SDK/DiveComputer/DiveComputerAbs.h"
#include "Common/SDK/DiveComputer/NemboSeries/TCachingCspProtocol.h"
#include "Common/SDK/DiveComputer/NemboSeries/diveLogEvents.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Varvik
{

struct NemboModel {
    std::int32_t code; // byte 0 of the identification reply
    const char *name;
};

// The family's model-name table; the registry lists these same texts.
inline constexpr NemboModel NEMBO_MODELS[] = {
    {14, "Nembo9"}, {15, "Nembo6"},   {16, "Corvane2"}, {17, "Brontel2"},
    {18, "Nembo4"}, {19, "Corvane3"}, {20, "Brontel3"},
};

// The one model with a free-dive history and a one byte longer dive header.
constexpr std::int32_t NEMBO4_MODEL_CODE = 18;

class NemboSeriesDevice : public DiveComputerAbs
{
public:
    // plainCable: the Nembo models' single-wire cable; otherwise the older family's RTS-switched cable.
    NemboSeriesDevice(int portNumber, unsigned char unused, bool plainCable);
    // The same over a channel of the caller's (an instrument emulator, a fuzzer's peer); portNumber only
    // names the port in the error log.
    NemboSeriesDevice(std::unique_ptr<Communication::IChannel> channel, int portNumber, bool plainCable);
    ~NemboSeriesDevice() override;

    bool isOpen() const override { return m_modelName != nullptr; }
    const char *modelName() const override { return m_modelName ? m_modelName : ""; }
    int readHeaders() override;
    bool diveTime(DiveTime &time, int index) override;
    bool diveInfo(DiveInfo &info, int index) override;
    DiveProfile *profile(int index) override;
    bool deviceInfo(DeviceInfo &info) override;
    bool readPersonalInfo(PersonalInfo &info) override;
    bool writePersonalInfo(const PersonalInfo &info) override;
    bool diveHistory(DiveHistory &history) override;
    bool freeDiveHistory(FreeDiveHistory &history) override;
    bool resetMaxDepth() override;
    bool resetFreeDiveHistory(int bits) override;
    bool sleep() override;

    // Device memory for the log reader. A failure sets status 4 and answers false; the reader then ends
    // the running walk and keeps the communication failure as its last error (persLastError).
    bool readMemory(std::uint16_t offset, std::uint8_t *target, std::uint8_t size);
    static bool readMemoryHook(std::uint16_t offset, std::uint8_t *target, std::uint8_t size);

    std::int32_t modelCode() const { return m_modelCode; }
    std::uint32_t cspErrorCount() const { return m_cspErrorCount; }

private:
    enum class Walk { Complete, Cancelled, Failed };
    Walk walkHeaders();
    bool validDive(int index) const;
    DiveTime startTimeOf(const DiveLogHeader &header) const;
    std::shared_ptr<DiveProfile> readProfile(const DiveLogHeader &header);
    bool resetCommand(unsigned char code, const unsigned char *payload, std::size_t payloadLength,
                      std::size_t replyLength);

    // The log reader's notifications while a profile is built.
    void onDepth(const DepthEvent &event);
    void onTemperature(const TemperatureEvent &event);
    void onPressure(const PressureEvent &event);
    void onGas(const GasEvent &event);
    void onState(const StateEvent &event);
    void onBookMark(const BookMarkEvent &event);
    void onAlarm(const AlarmEvent &event);

    // Every member, the log reader's process-wide state included, is used by one thread at a time: the
    // loading thread while a background read runs, the owner's thread otherwise (DiveComputerAbs).
    std::unique_ptr<Communication::IChannel> m_channel;
    Communication::TCachingCspProtocol<unsigned char> m_protocol;
    const char *m_modelName = nullptr;
    std::uint32_t m_cspErrorCount = 0;
    std::int32_t m_numProfiles = -1;
    std::vector<DiveLogHeader> m_headers;
    std::vector<std::shared_ptr<DiveProfile>> m_profiles;
    DiveProfile *m_currentProfile = nullptr;
    std::int32_t m_timeOffset = 0;
    std::int32_t m_interval = 0;
    // The raw depth of the last sample of the profile being read, and the samples whose depth was the
    // empty-value mark (they take that depth instead of 0 m).
    std::int32_t m_lastDepth = 0;
    std::size_t m_emptyDepths = 0;
    std::int32_t m_modelCode = 0;

    // Set and cleared by construction and destruction on the owner's thread, read by the read hook on
    // the thread of the running walk; no walk runs while a device is built or destroyed.
    static NemboSeriesDevice *s_this;
};

} // namespace Varvik
