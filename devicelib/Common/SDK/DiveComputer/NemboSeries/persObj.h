// The instrument's small persistent records: an object's bytes at a fixed address followed by one
// checksum byte. The checksum differs between the plain cable's and the RTS-switched cable's models.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Varvik
{
namespace NemboSeries
{

struct PersBlock {
    std::uint16_t address;
    std::uint16_t size; // the object and its checksum byte
};

extern const PersBlock persDiveHistory;     // {390, 8}: 6-byte dive history
extern const PersBlock persFreeDiveHistory; // {150, 17}: 16-byte free-dive history

using PersChecksum = std::uint8_t (*)(const std::uint8_t *bytes, std::size_t count);

// XOR of the bytes from 0 (plain cable models) and from the count (RTS-switched cable models).
std::uint8_t persChecksumXor(const std::uint8_t *bytes, std::size_t count);
std::uint8_t persChecksumXorCount(const std::uint8_t *bytes, std::size_t count);

// Chosen by the device registry before a device is built; starts as the plain XOR. Null restores it.
void persObjSetChecksum(PersChecksum checksum);

// Reads the object and its checksum byte; true when both were read and the checksum matches. A read
// failure leaves persLastError at CommFailure, a wrong checksum at BadLayout.
bool persObjLoad(void *destination, const PersBlock *block, std::size_t objSize);

} // namespace NemboSeries
} // namespace Varvik
