// Loading checksummed persistent objects through the read hook.
#include "persObj.h"

#include "persMemory.h"

namespace Varvik
{
namespace NemboSeries
{

// Objects are stored as their bytes followed by one checksum byte, and loading reads both through
// the memory hook and compares the sum.
const PersBlock persDiveHistory{390, 8};
const PersBlock persFreeDiveHistory{150, 17};

namespace
{
PersChecksum g_checksum = persChecksumXor;
}

std::uint8_t persChecksumXor(const std::uint8_t *bytes, std::size_t count)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum ^= bytes[i];
    return sum;
}

// Bytes 0x12 and 0x34 give 0x26, and the count 2 turns that into 0x24.
std::uint8_t persChecksumXorCount(const std::uint8_t *bytes, std::size_t count)
{
    return static_cast<std::uint8_t>(persChecksumXor(bytes, count) ^ static_cast<std::uint8_t>(count));
}

void persObjSetChecksum(PersChecksum checksum)
{
    g_checksum = checksum != nullptr ? checksum : persChecksumXor;
}

// The bytes go straight into the destination before the sum is tested, so its content counts only
// when the result is true. Null arguments and a size that does not fit return false with the last
// error left at None.
bool persObjLoad(void *destination, const PersBlock *block, std::size_t objSize)
{
    persSetLastError(PersError::None);
    if (block == nullptr || destination == nullptr)
        return false;
    // The object and its checksum byte must fit the block.
    if (!PERS_CHECK(objSize < block->size && objSize <= 255))
        return false;
    auto *bytes = static_cast<std::uint8_t *>(destination);
    std::uint8_t stored = 0;
    if (!persMemRead(block->address, bytes, static_cast<std::uint8_t>(objSize)) ||
        !persMemRead(static_cast<std::uint16_t>(block->address + objSize), &stored, 1)) {
        persSetLastError(PersError::CommFailure);
        return false;
    }
    if (g_checksum(bytes, objSize) != stored) {
        persSetLastError(PersError::BadLayout);
        return false;
    }
    return true;
}

} // namespace NemboSeries
} // namespace Varvik
