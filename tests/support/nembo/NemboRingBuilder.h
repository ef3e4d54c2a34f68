// Writes a newer-family instrument's memory image the way the instrument fills it: the dive-log ring with
// its header and sum, entries with their links, the blocks of a dive, and the checksummed persistent
// objects. Tests build the images their emulators serve with it; it can also break what it built.
#pragma once

#include "Common/SDK/DiveComputer/NemboSeries/diveLogReader.h"
#include "Common/SDK/DiveComputer/NemboSeries/persRingLogger.h"
#include "NemboEmulator.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace NemboTest
{

// The ring's place in memory and the dive-header magics are the library's own constants.
namespace Ring
{
using namespace Varvik::NemboSeries::PersRing;
constexpr std::uint32_t MAGIC = Varvik::NemboSeries::DIVELOG_MAGIC;
constexpr std::uint32_t MAGIC_18 = Varvik::NemboSeries::DIVELOG_MAGIC_NEMBO4;
} // namespace Ring

constexpr std::uint16_t SERNO_ADDR = 35;
constexpr std::uint16_t FREEDIVE_HISTORY_ADDR = 150;
constexpr std::uint16_t PERSONAL_INFO_ADDR = 350;
constexpr std::uint16_t DIVE_HISTORY_ADDR = 390;

// Checksum byte of a persistent object: XOR of its bytes, starting from 0 on the plain cable's models and
// from the object's size on the RTS-switched cable's models.
std::uint8_t persChecksum(Cable cable, const std::uint8_t *bytes, std::size_t count);

// One sample as the instrument measured it; which of its values go into memory depends on the dive's
// active parameter mask and the tick.
struct Sample {
    std::uint16_t depth = 0;
    std::uint16_t pressure = 0;
    std::int8_t temperature = 0;
};

// Parameter information of a dive header: letter, a byte the reader skips, divisor index in bits 2-6.
using ParamInfo = std::array<std::uint8_t, 3>;

struct RingHeader {
    std::uint16_t newest = 0;
    std::uint16_t count = 0;
    std::uint16_t head = 0;
    std::uint16_t tail = 0;
    std::uint16_t sum = 0;
};

class NemboRingBuilder
{
public:
    explicit NemboRingBuilder(std::uint8_t modelCode);

    // Puts head and tail of an empty log at an offset other than the ring's first, so that a test can
    // wrap an entry around the ring's end without writing the whole ring first.
    void startAt(std::uint16_t offset);

    // Entry writing as the instrument does it. beginEntry drops the oldest entry when the ring is full;
    // append drops the oldest entry (once per attempt, two attempts) to make room and answers false when
    // there was none; endEntry writes the entry's next link (leaving it open keeps the entry unfinished).
    void beginEntry();
    bool append(const std::vector<std::uint8_t> &bytes);
    void endEntry();

    // Blocks of the open entry. The header's length follows the model (54 bytes for code 18); a short
    // header byte vector is padded with zeros. Samples are written per the last header's mask.
    void headerBlock(const std::vector<std::uint8_t> &headerBytes, const std::vector<ParamInfo> &params,
                     std::uint8_t activeMask, std::uint32_t magic);
    void headerBlock(const std::vector<std::uint8_t> &headerBytes = {});
    void sampleBlock(std::uint16_t firstTick, const std::vector<Sample> &samples);
    void stateBlock(std::uint8_t value, std::uint8_t time);
    void alarmBlock(std::uint8_t code, std::uint8_t time);
    void bookmarkBlock(std::uint8_t type, std::uint8_t time, std::uint16_t heading);
    void gasBlock(std::uint8_t value, std::uint8_t time);

    // Memory outside the ring.
    void serialNumber(std::uint32_t number);
    void personalInfo(const std::string &text);
    void diveHistory(std::uint16_t maxDepthCm, std::uint16_t totalMinutes, std::uint16_t dives);
    void freeDiveHistory(const std::array<std::uint8_t, 16> &object);
    // Stores an object and its checksum byte per the model's cable.
    void persObject(std::uint16_t address, const std::vector<std::uint8_t> &object);

    // Breaking things.
    void corruptHeaderSum(int delta = 1);
    void poke(std::uint16_t address, const std::vector<std::uint8_t> &bytes);
    void pokeRing(std::uint16_t offset, const std::vector<std::uint8_t> &bytes);

    RingHeader header() const;
    // Ring offset of every entry's link, oldest first, as the builder wrote them.
    const std::vector<std::uint16_t> &entryStarts() const { return m_starts; }
    std::uint16_t freeSpace() const;
    const std::vector<std::uint8_t> &image() const { return m_image; }
    std::uint8_t modelCode() const { return m_model; }

    static std::uint16_t advance(std::uint16_t offset, int delta);

private:
    std::uint16_t get16(std::uint16_t address) const;
    void put16(std::uint16_t address, std::uint16_t value);
    void writeHeader(std::uint16_t newest, std::uint16_t count, std::uint16_t head, std::uint16_t tail);
    void writeRing(std::uint16_t offset, const std::vector<std::uint8_t> &bytes);
    void dropOldest();

    std::uint8_t m_model;
    std::vector<std::uint8_t> m_image;
    std::vector<std::uint16_t> m_starts;
    std::uint8_t m_mask = 0;
    std::uint16_t m_open = 0;
    bool m_entryOpen = false;
};

} // namespace NemboTest
