// The dive-log reader's walk. The state is process-wide (one walk at a time). The cursor is kept as an
// offset into the open entry, so no read can leave the entry, also when it wraps around the ring's end.
#include "diveLogReader.h"

#include "diveLogEvents.h"
#include "persMemory.h"
#include "persRingLogger.h"

namespace Varvik
{
namespace NemboSeries
{

// Walks one ring entry as a chain of blocks, each an id byte followed by its data. Opening an
// entry resets the shared walk state, finds the entry's bounds in the ring and runs the first
// step, which must be the header block, since its parameter mask decides how later sample bytes
// are split. Each further step resumes a running sample block or reads the next id, and the
// handler chosen by that id decodes the bytes and raises events. The model settings have to be in
// place before an entry is opened.
DiveProfileParamConfig diveProfileParamConfig;

namespace
{

struct ParamDescriptor {
    char letter;
    std::uint8_t bytes;
    std::uint8_t divisor; // sampled on ticks divisible by it
    std::uint16_t emptyMark;
};

// Table order is sample order; a parameter's bit in activeParamMask is its position.
constexpr ParamDescriptor g_params[] = {
    {'d', 2, 1, 0xFFFF},
    {'h', 2, 1, 0xFFFF},
    {'t', 1, 5, 0x80},
};
constexpr int DEPTH = 0, PRESSURE = 1, TEMPERATURE = 2;

struct BlockId {
    std::uint8_t idCode = 0;
};

// Replaced as a whole when an entry is opened. The tick and the sample counters live here because
// a sample block is spread over many steps, one sample each.
struct BrowseInfo {
    std::uint16_t tick = 0;
    std::uint16_t sampleCount = 0;
    std::uint16_t samplesRead = 0;
    std::uint16_t entryStart = PersRing::LOW;
    std::uint16_t entryLength = 0;
    std::uint16_t cursor = 0; // offset from entryStart
    BlockId blockId;
    std::uint32_t magic = 0;
    bool sampleHeaderRead = false;
    bool blockInProgress = false;
    bool ended = false; // a read failed: the walk cannot go on
};

BrowseInfo browseInfo;
// The last value read per parameter. A parameter not sampled on a tick keeps its older value, so
// the temperature is published again on the ticks between its samples.
std::uint16_t g_values[3] = {0xFFFF, 0xFFFF, 0x80};
std::uint32_t g_expectedMagic = DIVELOG_MAGIC;
std::uint8_t g_nembo4Offset = 0;

// Returns false so that callers can return its result directly. None leaves the recorded error as
// it is, so the kind of failure set by a deeper read survives.
bool endWalk(PersError error)
{
    if (error != PersError::None)
        persSetLastError(error);
    browseInfo.ended = true;
    browseInfo.blockInProgress = false;
    return false;
}

bool readAt(std::uint16_t offset, std::uint8_t *destination, std::uint16_t count)
{
    // With an entry of 100 bytes, offset 98 and count 4, only 2 bytes remain, so the read fails
    // before the ring is touched.
    if (offset > browseInfo.entryLength || count > browseInfo.entryLength - offset) {
        persSetLastError(PersError::BadLayout);
        return false;
    }
    // The logical offset becomes a ring position only here; the rest of the walk never handles the
    // wrap.
    std::uint16_t position = persRingAdvance(browseInfo.entryStart, offset);
    return persRingRead(&position, destination, count);
}

// Reads at the cursor and moves it on; a failed read ends the walk.
bool readNext(std::uint8_t *destination, std::uint16_t count)
{
    if (!readAt(browseInfo.cursor, destination, count))
        return endWalk(PersError::None);
    browseInfo.cursor = static_cast<std::uint16_t>(browseInfo.cursor + count);
    return true;
}

std::uint16_t get16(const std::uint8_t *bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

bool headerBlock()
{
    std::uint8_t magic[4];
    if (!readNext(magic, 4))
        return false;
    browseInfo.magic = std::uint32_t(magic[0]) | std::uint32_t(magic[1]) << 8 |
                       std::uint32_t(magic[2]) << 16 | std::uint32_t(magic[3]) << 24;
    // The id byte and the magic take 5 bytes, so skipping 53 puts the cursor at 58. The two
    // settings bytes follow, and the parameter infos start at 60, or at 61 with an offset of 1.
    diveLogSkip(static_cast<std::uint16_t>(53 + g_nembo4Offset));
    std::uint8_t config[2];
    if (!readNext(config, 2))
        return false;
    diveProfileParamConfig.nrOfParameters = config[0];
    diveProfileParamConfig.activeParamMask = config[1];
    diveLogSkip(static_cast<std::uint16_t>(diveProfileParamConfig.nrOfParameters * 3));
    PERS_CHECK(diveProfileParamConfig.nrOfParameters <= 3 && diveProfileParamConfig.activeParamMask <= 7);
    return true;
}

// The empty mark is tested before the sign conversion: temperature byte 0x80 gives 0, not -128,
// while 0xFE gives -2. Depth and pressure stay unsigned.
std::int32_t published(int param)
{
    const std::uint16_t value = g_values[param];
    if (value == g_params[param].emptyMark)
        return 0;
    return param == TEMPERATURE ? static_cast<std::int8_t>(value) : value;
}

bool sampleBlock()
{
    if (!browseInfo.sampleHeaderRead) {
        std::uint8_t head[4];
        if (!readNext(head, 4))
            return false;
        browseInfo.tick = get16(head);
        browseInfo.sampleCount = get16(head + 2);
        browseInfo.samplesRead = 0;
        browseInfo.sampleHeaderRead = true;
    }
    // Reached on the call after the last sample. Clearing the flag lets the same step go on to the
    // next block id, so no step is spent on closing the block.
    if (browseInfo.samplesRead >= browseInfo.sampleCount) {
        browseInfo.blockInProgress = false;
        return true;
    }
    browseInfo.blockInProgress = true;
    ++browseInfo.samplesRead;
    for (int p = 0; p < 3; ++p) {
        // Only bytes that were stored may be consumed, or everything after them shifts. With mask
        // 7, tick 5 takes 2 + 2 + 1 bytes and tick 6 takes only 4.
        if (!(diveProfileParamConfig.activeParamMask & (1u << p)) ||
            browseInfo.tick % g_params[p].divisor != 0)
            continue;
        std::uint8_t bytes[2] = {0, 0};
        if (!readNext(bytes, g_params[p].bytes))
            return false;
        g_values[p] = g_params[p].bytes == 2 ? get16(bytes) : bytes[0];
    }
    // All three events are raised for each sample, also for parameters that are inactive or not
    // due on this tick; the records need to live only during the call.
    const DepthRecord depth{published(DEPTH), g_values[DEPTH] == g_params[DEPTH].emptyMark};
    SwToolkit::raiseEvent(DepthEvent(depth));
    const PressureRecord pressure{published(PRESSURE)};
    SwToolkit::raiseEvent(PressureEvent(pressure));
    const TemperatureRecord temperature{published(TEMPERATURE)};
    SwToolkit::raiseEvent(TemperatureEvent(temperature));
    ++browseInfo.tick;
    return true;
}

bool stateBlock()
{
    std::uint8_t b[2];
    if (!readNext(b, 2))
        return false;
    const DiveProfile::StateRecord record{b[0], b[1]};
    SwToolkit::raiseEvent(StateEvent(record));
    return true;
}

bool alarmBlock()
{
    std::uint8_t b[2];
    if (!readNext(b, 2))
        return false;
    // Codes above 14 are shifted by 8 into the range the profile model expects; bit 7 marks the end.
    const unsigned code = b[0] & 0x7F;
    // For example, 0x8F is code 15 with the end bit and becomes 0x97, code 23 with the end bit
    // kept; code 14 stays 14.
    const auto mapped = static_cast<std::uint8_t>((b[0] & 0x80) | (code > 14 ? code + 8 : code));
    const DiveProfile::AlarmRecord record{mapped, b[1]};
    SwToolkit::raiseEvent(AlarmEvent(record));
    return true;
}

bool bookmarkBlock()
{
    std::uint8_t b[4];
    if (!readNext(b, 4))
        return false;
    const std::uint16_t heading = get16(b + 2);
    // The heading is stored in half units: 181 gives 90.5 and 720 gives 360. Anything larger is
    // published as -1.
    const DiveProfile::BookMarkRecord record{b[0], heading > 720 ? -1.0 : heading * 0.5, b[1]};
    SwToolkit::raiseEvent(BookMarkEvent(record));
    return true;
}

bool gasBlock()
{
    std::uint8_t b[2];
    if (!readNext(b, 2))
        return false;
    SwToolkit::raiseEvent(GasEvent(DiveProfile::GasRecord{b[0], b[1]}));
    return true;
}

// Indexed by the block id, so the order is part of the log format. The header must stay at 0,
// which opening an entry relies on.
bool (*const g_handlers[BLOCKIDS])() = {headerBlock, sampleBlock,   stateBlock,
                                        alarmBlock,  bookmarkBlock, gasBlock};

bool runHandler()
{
    if (!PERS_CHECK(browseInfo.blockId.idCode < BLOCKIDS))
        return endWalk(PersError::BadLayout);
    return g_handlers[browseInfo.blockId.idCode]();
}

} // namespace

void diveLogSetModel(std::uint32_t expectedMagic, std::uint8_t nembo4Offset)
{
    g_expectedMagic = expectedMagic;
    g_nembo4Offset = nembo4Offset;
}

bool diveLogOkToRead()
{
    return true;
}

std::uint16_t diveLogCount()
{
    return persRingCount();
}

void diveLogSkip(std::uint16_t n)
{
    // Past the entry's end the next step finds the cursor outside and ends the walk.
    const unsigned cursor = browseInfo.cursor + n;
    browseInfo.cursor =
        static_cast<std::uint16_t>(cursor > browseInfo.entryLength ? browseInfo.entryLength + 1u : cursor);
}

bool diveLogOpenProfile(std::uint16_t index)
{
    if (!PERS_CHECK(diveLogOkToRead()))
        return false;
    persSetLastError(PersError::None);
    browseInfo = BrowseInfo{};
    // A failed search thus leaves a state in which further steps return false.
    browseInfo.ended = true; // until the entry is found
    std::uint16_t start = 0, end = 0;
    if (!persRingFindEntry(index, &start, &end))
        return false;
    browseInfo.ended = false;
    browseInfo.entryStart = start;
    browseInfo.entryLength = persRingSpan(start, end);
    diveProfileParamConfig.activeParamMask = 0xFF;
    for (int p = 0; p < 3; ++p)
        g_values[p] = g_params[p].emptyMark;

    // The first step reads the id and runs its handler, which fills in the magic tested below.
    if (!diveLogStep())
        return false;
    if (browseInfo.blockId.idCode != 0 || browseInfo.magic != g_expectedMagic) {
        return endWalk(PersError::BadLayout);
    }
    return true;
}

// Leaves the cursor and the ended flag alone, so a failure here does not stop the walk, but it
// does replace the last error.
bool diveLogReadData(std::uint16_t offset, std::uint8_t *destination, std::uint16_t count)
{
    if (!PERS_CHECK(diveLogOkToRead()))
        return false;
    persSetLastError(PersError::None);
    return readAt(offset, destination, count);
}

bool diveLogStep()
{
    if (!PERS_CHECK(diveLogOkToRead()) || browseInfo.ended)
        return false;
    // A running sample block has no new id byte, so its handler is called again directly. If it
    // only closes the block, control falls through to the next id.
    if (browseInfo.blockInProgress) {
        if (!runHandler())
            return false;
        if (browseInfo.blockInProgress)
            return true;
    }
    browseInfo.sampleHeaderRead = false;
    browseInfo.blockInProgress = false;
    // The regular end records no error, which lets a caller tell it from a failed read.
    if (browseInfo.cursor >= browseInfo.entryLength)
        return false;
    BlockId newIdBlock;
    if (!readNext(&newIdBlock.idCode, 1))
        return false;
    if (!PERS_CHECK(newIdBlock.idCode < BLOCKIDS))
        return endWalk(PersError::BadLayout);
    browseInfo.blockId = newIdBlock;
    return runHandler();
}

} // namespace NemboSeries
} // namespace Varvik
