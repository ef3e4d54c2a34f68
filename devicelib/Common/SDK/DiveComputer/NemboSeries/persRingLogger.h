// The instrument's dive-log ring as the PC reads it: the header at 400 with its sum, and the entries laid
// along the ring data area from 410 to 32765 with wrap-around, linked from the oldest to the newest.
// All 16-bit values in memory are stored low byte first.
#pragma once

#include <cstdint>

namespace Varvik
{
namespace NemboSeries
{

namespace PersRing
{
constexpr std::uint16_t HEADER = 400;
constexpr std::uint16_t LOW = 410;
constexpr std::uint16_t HIGH = 32765;
constexpr std::uint16_t SIZE = HIGH - LOW + 1;
} // namespace PersRing

struct PersRingHeader {
    std::uint16_t newestStart = PersRing::LOW; // ring offset of the newest entry
    std::uint16_t count = 0;                   // entries in the log
    std::uint16_t head = PersRing::LOW;        // where the next entry (or byte) will be written
    std::uint16_t tail = PersRing::LOW;        // ring offset of the oldest entry
};

// Loads the header. False, with an empty log and a communication failure, when it cannot be read or its
// sum does not match what was read.
bool persRingStartup();
const PersRingHeader &persRingHeader();
std::uint16_t persRingCount();
// The newest entry's index (count - 1); false when the log is empty.
bool persRingNewestIndex(std::uint16_t *index);

// Data start and end (just past the last byte) of entry n, counted from the oldest. The end of the
// newest entry while the instrument is still writing it is the head. A link that cannot be read fails
// with a communication failure; links that do not form a log fail with BadLayout.
bool persRingFindEntry(std::uint16_t n, std::uint16_t *dataStart, std::uint16_t *dataEnd);

// Reads count bytes along the ring, advancing the position.
bool persRingRead(std::uint16_t *position, std::uint8_t *destination, std::uint16_t count);

bool persRingLegalOffset(std::uint16_t offset);
std::uint16_t persRingAdvance(std::uint16_t position, int delta);
// Bytes from one ring offset forward to another.
std::uint16_t persRingSpan(std::uint16_t from, std::uint16_t to);
std::uint16_t persRingFreeSpace();

} // namespace NemboSeries
} // namespace Varvik
