// The instrument's writing side of its memory layout: 16-bit values low byte first, the ring header's
// sum over address plus byte, entries linked along the ring with wrap-around.
#include "NemboRingBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace NemboTest
{

using namespace Ring;

// For the bytes 01 02 the plain cable gives 03, the other one 2 ^ 03 = 01. The start value keeps
// only the low 8 bits of the size.
std::uint8_t persChecksum(Cable cable, const std::uint8_t *bytes, std::size_t count)
{
    auto sum = static_cast<std::uint8_t>(cable == Cable::Plain ? 0 : count);
    for (std::size_t i = 0; i < count; ++i)
        sum ^= bytes[i];
    return sum;
}

// The image starts out erased (0xFF) with a valid header for an empty log, so it can be served
// before an entry is written.
NemboRingBuilder::NemboRingBuilder(std::uint8_t modelCode) : m_model(modelCode), m_image(0x8000, 0xFF)
{
    writeHeader(LOW, 0, LOW, LOW);
}

std::uint16_t NemboRingBuilder::advance(std::uint16_t offset, int delta)
{
    // SIZE is added before the second remainder because C++ gives a negative remainder for a
    // negative value: LOW moved by -1 becomes LOW + SIZE - 1.
    const int relative = ((offset - LOW + delta) % SIZE + SIZE) % SIZE;
    return static_cast<std::uint16_t>(LOW + relative);
}

std::uint16_t NemboRingBuilder::get16(std::uint16_t address) const
{
    return static_cast<std::uint16_t>(m_image[address] | m_image[address + 1] << 8);
}

// Does not wrap, so it suits the header but not links in the ring, which go through writeRing.
void NemboRingBuilder::put16(std::uint16_t address, std::uint16_t value)
{
    m_image[address] = static_cast<std::uint8_t>(value);
    m_image[address + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Header changes go through here so that the sum stays right. The sum reads the bytes back from
// the image, so it has to come after the four values.
void NemboRingBuilder::writeHeader(std::uint16_t newest, std::uint16_t count, std::uint16_t head,
                                   std::uint16_t tail)
{
    put16(HEADER, newest);
    put16(HEADER + 2, count);
    put16(HEADER + 4, head);
    put16(HEADER + 6, tail);
    std::uint16_t sum = 0;
    for (int i = 0; i < 8; ++i)
        sum = static_cast<std::uint16_t>(sum + HEADER + i + m_image[HEADER + i]);
    put16(HEADER + 8, sum);
}

RingHeader NemboRingBuilder::header() const
{
    return {get16(HEADER), get16(HEADER + 2), get16(HEADER + 4), get16(HEADER + 6), get16(HEADER + 8)};
}

// Must come before the first beginEntry, which takes its start from the head set here.
void NemboRingBuilder::startAt(std::uint16_t offset)
{
    if (header().count != 0 || offset < LOW || offset > HIGH)
        throw std::logic_error("startAt needs an empty log and a ring offset");
    writeHeader(offset, 0, offset, offset);
}

// One byte is kept back so that head equal to tail can only mean an empty ring: that gives SIZE -
// 1. With the tail 10 bytes ahead of the head, 9 are free.
std::uint16_t NemboRingBuilder::freeSpace() const
{
    const RingHeader h = header();
    if (h.tail > h.head)
        return static_cast<std::uint16_t>(h.tail - h.head - 1);
    return static_cast<std::uint16_t>(SIZE - (h.head - h.tail) - 1);
}

// Wraps byte by byte and leaves the header alone; moving the head is up to the caller.
void NemboRingBuilder::writeRing(std::uint16_t offset, const std::vector<std::uint8_t> &bytes)
{
    for (std::uint8_t b : bytes) {
        m_image[offset] = b;
        offset = advance(offset, 1);
    }
}

void NemboRingBuilder::pokeRing(std::uint16_t offset, const std::vector<std::uint8_t> &bytes)
{
    writeRing(offset, bytes);
}

// Follows the oldest entry's next link to find the new tail, so that entry must have been closed
// by endEntry. Entry data stays in the ring until it is overwritten.
void NemboRingBuilder::dropOldest()
{
    RingHeader h = header();
    // The two link bytes are located separately because the link may straddle the ring's end.
    const std::uint16_t next =
        static_cast<std::uint16_t>(m_image[advance(h.tail, 2)] | m_image[advance(h.tail, 3)] << 8);
    writeHeader(h.newest, static_cast<std::uint16_t>(h.count - 1), h.head, next);
    m_starts.erase(m_starts.begin());
    // The new oldest entry points back at itself.
    writeRing(next, {static_cast<std::uint8_t>(next), static_cast<std::uint8_t>(next >> 8)});
}

// Writes the entry's four link bytes: the previous entry's offset, then its own offset as a
// placeholder for the next link until endEntry fills it in.
void NemboRingBuilder::beginEntry()
{
    if (m_entryOpen)
        throw std::logic_error("an entry is already open");
    RingHeader h = header();
    if (h.count == 0) {
        // The instrument starts an empty log at the ring's first offset; startAt may have moved it.
        h.tail = h.head;
        // Makes the first entry's back link point at itself, the same mark dropOldest gives a new
        // oldest entry.
        h.newest = h.head;
    } else if (freeSpace() <= 4) {
        dropOldest();
        // Read again because dropOldest changed tail and count; writing the old copy back would
        // undo the drop.
        h = header();
    }
    const std::uint16_t own = h.head;
    writeRing(own, {static_cast<std::uint8_t>(h.newest), static_cast<std::uint8_t>(h.newest >> 8),
                    static_cast<std::uint8_t>(own), static_cast<std::uint8_t>(own >> 8)});
    writeHeader(own, static_cast<std::uint16_t>(h.count + 1), advance(own, 4), h.tail);
    m_starts.push_back(own);
    m_open = own;
    m_entryOpen = true;
}

// Stores the bytes whole or not at all. When it returns false, up to two old entries may still
// have been dropped.
bool NemboRingBuilder::append(const std::vector<std::uint8_t> &bytes)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Strictly greater, so a block needs one byte more than its own size: 5 bytes go in when
        // at least 6 are free.
        if (freeSpace() > bytes.size()) {
            const RingHeader h = header();
            writeRing(h.head, bytes);
            writeHeader(h.newest, h.count, advance(h.head, static_cast<int>(bytes.size())), h.tail);
            return true;
        }
        // The last remaining entry is the one being written, so it must not be dropped to make
        // room for itself.
        if (header().count > 1)
            dropOldest();
    }
    return false;
}

// The next link gets the current head, where the following entry will begin. It can only be
// written now, since the entry's length was unknown until its last block.
void NemboRingBuilder::endEntry()
{
    if (!m_entryOpen)
        throw std::logic_error("no open entry");
    const std::uint16_t head = header().head;
    writeRing(advance(m_open, 2), {static_cast<std::uint8_t>(head), static_cast<std::uint8_t>(head >> 8)});
    m_entryOpen = false;
}

static void push16(std::vector<std::uint8_t> &out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Must precede sampleBlock, which goes by the mask kept here. The block is one append, so it is
// not stored in part. With three parameters it takes 1 + 4 + 54 + 2 + 9 = 70 bytes for model 18
// and 69 for the others.
void NemboRingBuilder::headerBlock(const std::vector<std::uint8_t> &headerBytes,
                                   const std::vector<ParamInfo> &params, std::uint8_t activeMask,
                                   std::uint32_t magic)
{
    std::vector<std::uint8_t> block{0};
    for (int i = 0; i < 4; ++i)
        block.push_back(static_cast<std::uint8_t>(magic >> (8 * i)));
    const std::size_t length = m_model == 18 ? 54 : 53;
    std::vector<std::uint8_t> bytes = headerBytes;
    // Also cuts off header bytes beyond the model's length, which keeps the parameter count at a
    // fixed place.
    bytes.resize(length, 0);
    block.insert(block.end(), bytes.begin(), bytes.end());
    block.push_back(static_cast<std::uint8_t>(params.size()));
    block.push_back(activeMask);
    for (const ParamInfo &p : params)
        block.insert(block.end(), p.begin(), p.end());
    m_mask = activeMask;
    append(block);
}

void NemboRingBuilder::headerBlock(const std::vector<std::uint8_t> &headerBytes)
{
    // Mask 7 switches on depth, pressure and temperature, the three bits sampleBlock tests.
    headerBlock(headerBytes, {{'d', 0, 0}, {'h', 0, 0}, {'t', 0, 0}}, 7, m_model == 18 ? MAGIC_18 : MAGIC);
}

void NemboRingBuilder::sampleBlock(std::uint16_t firstTick, const std::vector<Sample> &samples)
{
    std::vector<std::uint8_t> head{1};
    push16(head, firstTick);
    push16(head, static_cast<std::uint16_t>(samples.size()));
    append(head);
    std::uint16_t tick = firstTick;
    // One append per sample, as the instrument records them one at a time.
    for (const Sample &s : samples) {
        std::vector<std::uint8_t> bytes;
        if (m_mask & 1)
            push16(bytes, s.depth);
        if (m_mask & 2)
            push16(bytes, s.pressure);
        // Depends on the tick itself, not on the position in the block. With mask 7 and four
        // samples from tick 3, tick 5 takes 5 bytes and the others 4, so 17 bytes follow the
        // 5-byte block head.
        if ((m_mask & 4) && tick % 5 == 0)
            bytes.push_back(static_cast<std::uint8_t>(s.temperature));
        append(bytes);
        ++tick;
    }
}

void NemboRingBuilder::stateBlock(std::uint8_t value, std::uint8_t time)
{
    append({2, value, time});
}

void NemboRingBuilder::alarmBlock(std::uint8_t code, std::uint8_t time)
{
    append({3, code, time});
}

// The heading goes low byte first: 300 is stored as 2C 01.
void NemboRingBuilder::bookmarkBlock(std::uint8_t type, std::uint8_t time, std::uint16_t heading)
{
    append({4, type, time, static_cast<std::uint8_t>(heading), static_cast<std::uint8_t>(heading >> 8)});
}

void NemboRingBuilder::gasBlock(std::uint8_t value, std::uint8_t time)
{
    append({5, value, time});
}

void NemboRingBuilder::serialNumber(std::uint32_t number)
{
    for (int i = 0; i < 4; ++i)
        m_image[SERNO_ADDR + i] = static_cast<std::uint8_t>(number >> (8 * i));
}

// Fills all 40 bytes, so a shorter text leaves nothing of an earlier one. At most 39 characters
// are copied, which keeps a zero at the end.
void NemboRingBuilder::personalInfo(const std::string &text)
{
    std::vector<std::uint8_t> bytes(40, 0);
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 39), bytes.begin());
    poke(PERSONAL_INFO_ADDR, bytes);
}

// Takes one byte more than the object's size, which matters when placing objects next to each
// other.
void NemboRingBuilder::persObject(std::uint16_t address, const std::vector<std::uint8_t> &object)
{
    std::vector<std::uint8_t> bytes = object;
    bytes.push_back(persChecksum(cableOf(m_model), object.data(), object.size()));
    poke(address, bytes);
}

// Six bytes at 390 and the checksum at 396, the layout that the emulator's 0x20 reset relies on.
void NemboRingBuilder::diveHistory(std::uint16_t maxDepthCm, std::uint16_t totalMinutes, std::uint16_t dives)
{
    std::vector<std::uint8_t> object;
    push16(object, maxDepthCm);
    push16(object, totalMinutes);
    push16(object, dives);
    persObject(DIVE_HISTORY_ADDR, object);
}

void NemboRingBuilder::freeDiveHistory(const std::array<std::uint8_t, 16> &object)
{
    persObject(FREEDIVE_HISTORY_ADDR, {object.begin(), object.end()});
}

// Call it last: startAt, beginEntry and append rewrite the header and with it a correct sum.
void NemboRingBuilder::corruptHeaderSum(int delta)
{
    put16(HEADER + 8, static_cast<std::uint16_t>(get16(HEADER + 8) + delta));
}

// Updates no checksum, so changing a byte inside a persistent object or the ring header leaves its
// old sum in place.
void NemboRingBuilder::poke(std::uint16_t address, const std::vector<std::uint8_t> &bytes)
{
    std::copy(bytes.begin(), bytes.end(), m_image.begin() + address);
}

} // namespace NemboTest
