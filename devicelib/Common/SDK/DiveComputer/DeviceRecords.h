// Plain records that cross the dive-computer facade: dive start times, dive numbers, the instrument's
// identity, its owner text and lifetime totals, and the newer family's kept dive-log header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Varvik
{

// Start of a dive as the instrument's clock gave it; the older family always reports second 0.
struct DiveTime {
    std::int32_t year = 0; // four digits
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;

    friend bool operator==(const DiveTime &, const DiveTime &) = default;
};

// The download code recognises a dive it already stores by start time, this number and the serial.
struct DiveInfo : DiveTime {
    std::int32_t seriesDiveNumber = 0; // 1 for the first dive of a series of repetitive dives

    friend bool operator==(const DiveInfo &, const DiveInfo &) = default;
};

struct DeviceInfo {
    // Byte 0 is the model code; bytes 1 to 3 the firmware version (the older family fills byte 1 only).
    std::array<std::uint8_t, 4> version{};
    // The serial number as the instrument stores it; shown as four two-digit decimals in this order.
    std::array<std::uint8_t, 4> serial{};

    friend bool operator==(const DeviceInfo &, const DeviceInfo &) = default;
};

// The owner's personal text: at most 39 characters, always zero-terminated, the rest of the 40 bytes
// zero, so a device may write the whole block as it stands.
class PersonalInfo
{
public:
    static constexpr std::size_t Size = 40;

    PersonalInfo() = default;
    // Copies up to the first zero, at most 39 characters; a null text gives the empty text.
    explicit PersonalInfo(const char *text);

    const char *c_str() const { return m_text.data(); }
    // All Size bytes, for the device classes that store the block in the instrument.
    const std::array<char, Size> &bytes() const { return m_text; }

    friend bool operator==(const PersonalInfo &, const PersonalInfo &) = default;

private:
    std::array<char, Size> m_text{};
};

// The instrument's lifetime totals; fields a family does not have stay 0.
struct DiveHistory {
    double maxDepth = 0.0;     // metres
    std::int32_t diveTime = 0; // seconds
    std::int32_t diveCount = 0;
    double freeMaxDepth = 0.0;     // metres
    std::int32_t freeDiveTime = 0; // seconds
    std::int32_t freeDiveCount = 0;

    friend bool operator==(const DiveHistory &, const DiveHistory &) = default;
};

// The free-dive records of the one model that keeps them (model code 18).
struct FreeDiveHistory {
    double deepestDepth = 0.0;    // metres
    std::int32_t deepestTime = 0; // seconds
    double longestDepth = 0.0;    // metres
    std::int32_t longestTime = 0; // seconds
    std::int32_t totalTime = 0;   // seconds
    std::int32_t diveCount = 0;

    friend bool operator==(const FreeDiveHistory &, const FreeDiveHistory &) = default;
};

// Bits of resetFreeDiveHistory, as the device settings page sets them from its check boxes.
enum FreeDiveResetBits : int {
    ResetFreeDiveCount = 1,
    ResetFreeDiveTime = 2,
    ResetDeepestFreeDive = 4,
    ResetLongestFreeDive = 8,
};

// The newer family's record of one dive of the instrument's log, kept inside the device object in log
// order; the facade never hands it out.
struct DiveLogHeader {
    std::uint16_t index = 0;            // position in the instrument's log, 0 the oldest
    std::array<std::uint8_t, 60> raw{}; // the dive's header bytes in the instrument's own layout
    std::uint32_t alarms = 0;           // bit set of the dive's alarms

    friend bool operator==(const DiveLogHeader &, const DiveLogHeader &) = default;
};

} // namespace Varvik
