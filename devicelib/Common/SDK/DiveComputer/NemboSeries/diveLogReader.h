// Walks one entry of the instrument's dive log block by block: the dive header, sample blocks decoded
// per the header's active parameters, and the state, alarm, bookmark and gas-change blocks, publishing
// each as a typed event (diveLogEvents.h). All reads stay inside the open entry.
#pragma once

#include <cstdint>

namespace Varvik
{
namespace NemboSeries
{

constexpr std::uint8_t BLOCKIDS = 6;
constexpr std::uint16_t PARAMINFO_OFFSET = 60; // one more for model code 18
constexpr std::uint16_t PARAMINFO_SIZE = 9;
constexpr std::uint32_t DIVELOG_MAGIC = 0x16629061;
constexpr std::uint32_t DIVELOG_MAGIC_NEMBO4 = 0x1662A061;

struct DiveProfileParamConfig {
    std::uint8_t nrOfParameters = 0;
    std::uint8_t activeParamMask = 0;
};
// The open entry's parameter settings, as its header block gave them.
extern DiveProfileParamConfig diveProfileParamConfig;

// Model settings, chosen by the device once it knows the model: the expected magic of a dive header and
// the extra header byte of model code 18.
void diveLogSetModel(std::uint32_t expectedMagic, std::uint8_t nembo4Offset);

bool diveLogOkToRead();
// The ring's entry count, after ring start-up.
std::uint16_t diveLogCount();
// Opens entry index (0 = oldest) and reads its header block; false when the entry cannot be found or
// does not start with a header block carrying the expected magic.
bool diveLogOpenProfile(std::uint16_t index);
// Reads bytes at an offset from the open entry's start, without moving the walk.
bool diveLogReadData(std::uint16_t offset, std::uint8_t *destination, std::uint16_t count);
// Processes one sample, or one block without samples; false at the end of the entry or when the walk
// cannot go on (persLastError tells which).
bool diveLogStep();
void diveLogSkip(std::uint16_t n);

} // namespace NemboSeries
} // namespace Varvik
