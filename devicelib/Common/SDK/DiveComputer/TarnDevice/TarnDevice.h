// The older wrist-instrument family's device: identity from a fixed memory area, every stored profile
// read in one go over the profile stream and parsed into dive profiles, personal text and histories.
#pragma once

#include "Common/Include/Communication/ChannelTools/TarnPort.h"
#include "Common/SDK/DiveComputer/DiveComputerAbs.h"
#include "Common/SDK/DiveComputer/TarnDevice/TTarnProtocol.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Varvik
{

struct TarnModel {
    std::uint8_t code; // memory byte 36
    const char *name;
};

// The family's model-name table; the registry lists these same texts.
inline constexpr TarnModel TARN_MODELS[] = {
    {1, "Sparrel"},  {2, "Pemba"},    {3, "Pellix"},   {4, "Fennick"}, {5, "Nembo3"},
    {10, "Corvane"}, {11, "Tessane"}, {12, "Brontel"}, {13, "Lirrit"},
};

// Instrument memory areas (big-endian words).
namespace TarnMemory
{
constexpr std::uint32_t HISTORY_AT = 30, HISTORY_LEN = 6;
constexpr std::uint32_t MODEL_CODE_AT = 36;
constexpr std::uint32_t DEV_INFO_AT = 36, DEV_INFO_LEN = 6;
constexpr std::uint32_t PERS_DATA_AT = 44, PERS_DATA_LEN = 30;
constexpr std::uint32_t SYS_DATA_AT = 81, SYS_DATA_LEN = 11;
constexpr std::uint32_t FREE_HISTORY_AT = 92, FREE_HISTORY_LEN = 4;
// Bytes of the system data that give the profile's header and end-block lengths.
constexpr std::size_t SYS_START_PROFILE_LEN = 4, SYS_END_PROFILE_LEN = 5;
} // namespace TarnMemory

// The byte that ends a profile's samples; the end block follows it.
constexpr std::uint8_t DIVE_END_MARK = 0x80;

struct TarnSysData {
    std::uint8_t m_startProfileLen = 0; // S: bytes before the first sample
    std::uint8_t m_endProfileLen = 0;   // E: the end mark and the bytes after it
};

class TarnDevice : public DiveComputerAbs
{
public:
    enum class Parse { Accepted, NoEndMark, Refused };

    // Opens the port and reads the model code; the port-named flag of the registry is not used.
    explicit TarnDevice(int portNumber, bool portNamed = false);
    ~TarnDevice() override;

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
    bool resetMaxDepth() override;
    bool sleep() override;

    std::uint8_t modelCode() const { return m_modelCode; }

    // Parses one profile, already turned into memory order (first byte first), into profile. NoEndMark
    // also covers a profile whose layout would make the parser read outside its bytes; Refused is a dive
    // with an impossible date or series number.
    static Parse parseProfile(const std::uint8_t *bytes, std::size_t length, const TarnSysData &sysData,
                              std::uint8_t modelCode, DiveProfile &profile);

private:
    bool readSysData(TarnSysData &sysData);
    bool readAllProfiles();

    // Used by one thread at a time: the loading thread while a background read runs, the owner's thread
    // otherwise (DiveComputerAbs).
    const char *m_modelName = nullptr;
    Communication::TarnPort m_port;
    Communication::TTarnProtocol<unsigned char> m_protocol;
    std::vector<std::shared_ptr<DiveProfile>> m_profiles;
    bool m_profilesRead = false;
    // The status the last failed dive-list read ended with; StatusOk once a read succeeded.
    std::uint8_t m_failedReadStatus = StatusOk;
    std::uint8_t m_modelCode = 0;
};

} // namespace Varvik
