// Reading side of the ring logger. The header copy is process-wide: one walk runs at a time.
#include "persRingLogger.h"

#include "persMemory.h"

namespace Varvik
{
namespace NemboSeries
{

using namespace PersRing;

namespace
{

PersRingHeader g_header;

std::uint16_t get16(const std::uint8_t *bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

bool fail(PersError error)
{
    persSetLastError(error);
    return false;
}

} // namespace

bool persRingLegalOffset(std::uint16_t offset)
{
    return LOW <= offset && offset <= HIGH;
}

std::uint16_t persRingAdvance(std::uint16_t position, int delta)
{
    const int relative = ((position - LOW + delta) % SIZE + SIZE) % SIZE;
    return static_cast<std::uint16_t>(LOW + relative);
}

std::uint16_t persRingSpan(std::uint16_t from, std::uint16_t to)
{
    return static_cast<std::uint16_t>(((to - from) % SIZE + SIZE) % SIZE);
}

std::uint16_t persRingFreeSpace()
{
    const PersRingHeader &h = g_header;
    if (h.tail > h.head)
        return static_cast<std::uint16_t>(h.tail - h.head - 1);
    return static_cast<std::uint16_t>(SIZE - (h.head - h.tail) - 1);
}

bool persRingStartup()
{
    persSetLastError(PersError::None);
    g_header = PersRingHeader{};
    std::uint8_t bytes[8];
    std::uint16_t sum = 0;
    for (std::uint16_t i = 0; i < 8; ++i) {
        if (!persMemRead(static_cast<std::uint16_t>(HEADER + i), &bytes[i], 1))
            return fail(PersError::CommFailure);
        sum = static_cast<std::uint16_t>(sum + HEADER + i + bytes[i]);
    }
    std::uint8_t stored[2];
    if (!persMemRead(HEADER + 8, stored, 2))
        return fail(PersError::CommFailure);
    // A header that does not match its sum was not read as the instrument wrote it: that is a failed
    // read, not an empty log (and nothing is written back to the instrument's memory).
    if (!PERS_CHECK(sum == get16(stored)))
        return fail(PersError::CommFailure);
    const PersRingHeader read{get16(bytes), get16(bytes + 2), get16(bytes + 4), get16(bytes + 6)};
    if (read.count != 0 &&
        (!PERS_CHECK(persRingLegalOffset(read.tail)) || !PERS_CHECK(persRingLegalOffset(read.head)) ||
         !PERS_CHECK(persRingLegalOffset(read.newestStart))))
        return fail(PersError::BadLayout);
    g_header = read;
    return true;
}

const PersRingHeader &persRingHeader()
{
    return g_header;
}

std::uint16_t persRingCount()
{
    return g_header.count;
}

bool persRingNewestIndex(std::uint16_t *index)
{
    if (g_header.count == 0)
        return false;
    *index = static_cast<std::uint16_t>(g_header.count - 1);
    return true;
}

bool persRingRead(std::uint16_t *position, std::uint8_t *destination, std::uint16_t count)
{
    if (SIZE - persRingFreeSpace() < count || !PERS_CHECK(persRingLegalOffset(*position)))
        return fail(PersError::BadLayout);
    for (std::uint16_t i = 0; i < count; ++i) {
        if (!persMemRead(*position, destination + i, 1))
            return fail(PersError::CommFailure);
        *position = persRingAdvance(*position, 1);
    }
    return true;
}

bool persRingFindEntry(std::uint16_t n, std::uint16_t *dataStart, std::uint16_t *dataEnd)
{
    persSetLastError(PersError::None);
    if (n >= g_header.count)
        return false;
    std::uint16_t at = g_header.tail;
    for (std::uint16_t i = 0;; ++i) {
        const std::uint16_t own = at;
        std::uint8_t link[4];
        // A link that cannot be read ends the search: counting past it would shift every later index.
        if (!persRingRead(&at, link, 4))
            return false;
        const std::uint16_t previous = get16(link);
        const std::uint16_t next = get16(link + 2);
        if (!PERS_CHECK(persRingLegalOffset(next)))
            return fail(PersError::BadLayout);
        // Entries follow each other from the tail towards the head. A link back, or past the head, would
        // walk the same entries again and again or read bytes never written as a dive.
        const std::uint16_t reach = persRingSpan(g_header.tail, next);
        if (next != own && (!PERS_CHECK(reach > persRingSpan(g_header.tail, own)) ||
                            !PERS_CHECK(reach <= persRingSpan(g_header.tail, g_header.head))))
            return fail(PersError::BadLayout);
        if (i == n) {
            *dataStart = at;
            // The newest entry links to itself while it is still being written; its data ends where the
            // instrument writes next, not at whatever older bytes lie beyond.
            if (next == own && !PERS_CHECK(own == g_header.newestStart))
                return fail(PersError::BadLayout);
            *dataEnd = next == own ? g_header.head : next;
            return true;
        }
        // An entry that ends at the head is the newest: a count beyond it has no entries behind it.
        if (!PERS_CHECK(next != own) || !PERS_CHECK(previous != g_header.newestStart) ||
            !PERS_CHECK(next != g_header.head))
            return fail(PersError::BadLayout);
        at = next;
    }
}

} // namespace NemboSeries
} // namespace Varvik
