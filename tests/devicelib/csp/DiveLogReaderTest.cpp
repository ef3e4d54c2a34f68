// The dive-log ring and its reader over images written the way the instrument writes them: the header
// and its sum, links and wrap-around, full and empty rings, every block type and the sample decoding.
#include "Common/SDK/DiveComputer/NemboSeries/diveLogReader.h"
#include "Common/SDK/DiveComputer/NemboSeries/diveLogEvents.h"
#include "Common/SDK/DiveComputer/NemboSeries/persRingLogger.h"

#include "NemboRingBuilder.h"
#include "RingImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using namespace Varvik::NemboSeries;
using NemboTest::NemboRingBuilder;
using NemboTest::Sample;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;
using Varvik::SwToolkit::TValueEventObserverProxy;

namespace
{

// Every event of a walk as a short text, in the order published.
struct Recorder {
    // Depth, pressure and temperature are recorded without their time, so for samples only values
    // and order can be checked; the other events carry their time after the "@".
    Strings events;

    void depth(const Varvik::DepthEvent &e) { events.push_back("d" + std::to_string(e.value.value)); }
    void pressure(const Varvik::PressureEvent &e) { events.push_back("h" + std::to_string(e.value.value)); }
    void temperature(const Varvik::TemperatureEvent &e)
    {
        events.push_back("t" + std::to_string(e.value.value));
    }
    void state(const Varvik::StateEvent &e) { events.push_back(text("state", e.value.value, e.value.time)); }
    void gas(const Varvik::GasEvent &e) { events.push_back(text("gas", e.value.value, e.value.time)); }
    void alarm(const Varvik::AlarmEvent &e) { events.push_back(text("alarm", e.value.value, e.value.time)); }
    void bookmark(const Varvik::BookMarkEvent &e)
    {
        // The heading is a floating-point value, which std::to_string writes with six decimals,
        // hence texts such as "mark 2 360.000000@13".
        events.push_back("mark " + std::to_string(e.value.type) + " " + std::to_string(e.value.heading) +
                         "@" + std::to_string(e.value.time));
    }
    static std::string text(const char *what, int value, int time)
    {
        return std::string(what) + " " + std::to_string(value) + "@" + std::to_string(time);
    }

    // Constructing the proxies is all it takes to receive events, as walk() makes no further call
    // to connect them. They hold the address of this object, so a Recorder must not be copied or
    // moved while in use.
    TValueEventObserverProxy<Recorder, Varvik::DepthEvent> d{this, &Recorder::depth};
    TValueEventObserverProxy<Recorder, Varvik::PressureEvent> h{this, &Recorder::pressure};
    TValueEventObserverProxy<Recorder, Varvik::TemperatureEvent> t{this, &Recorder::temperature};
    TValueEventObserverProxy<Recorder, Varvik::StateEvent> s{this, &Recorder::state};
    TValueEventObserverProxy<Recorder, Varvik::GasEvent> g{this, &Recorder::gas};
    TValueEventObserverProxy<Recorder, Varvik::AlarmEvent> a{this, &Recorder::alarm};
    TValueEventObserverProxy<Recorder, Varvik::BookMarkEvent> b{this, &Recorder::bookmark};
};

// Opens an entry and steps to its end; the events published on the way.
Strings walk(std::uint16_t index, bool *opened = nullptr)
{
    // Created before the entry is opened, so that it is listening from the first event on.
    Recorder recorder;
    // An entry that does not open gives an empty list, just as one without events would; a caller
    // that must tell them apart passes the flag. Stepping also ends with false both at the end of
    // the entry and on an error, and persLastError() tells which.
    const bool ok = diveLogOpenProfile(index);
    if (opened != nullptr)
        *opened = ok;
    if (ok)
        while (diveLogStep()) {
        }
    return recorder.events;
}

// A dive whose header byte 0 holds its number and whose samples show it as depth.
void dive(NemboRingBuilder &builder, std::uint8_t number, std::size_t samples = 3)
{
    builder.beginEntry();
    builder.headerBlock({number});
    // Each sample yields three events, so the default of three samples gives nine and a dive of 60
    // gives 180.
    builder.sampleBlock(1, std::vector<Sample>(samples, Sample{number, 0, 0}));
    builder.endEntry();
}

struct RingTest : ::testing::Test {
    // The expected magic and offset outlast a test, and one test here changes them, so they are
    // set again before each.
    void SetUp() override { diveLogSetModel(DIVELOG_MAGIC, 0); }
};

} // namespace

TEST_F(RingTest, HeaderWhoseSumDoesNotMatchIsACommunicationFailureAndNothingIsWritten)
{
    NemboRingBuilder builder(14);
    dive(builder, 1);
    builder.corruptHeaderSum(1);
    RingImage::Installed hooks(builder.image());

    EXPECT_FALSE(persRingStartup());
    EXPECT_EQ(persLastError(), PersError::CommFailure);
    EXPECT_EQ(persRingCount(), 0);
    // A sum that does not match must not lead startup to write to the instrument, for example to
    // put an empty header in place of the damaged one.
    EXPECT_THAT(RingImage::writes, IsEmpty());
    EXPECT_FALSE(diveLogOpenProfile(0));
}

TEST_F(RingTest, HeaderThatCannotBeReadIsACommunicationFailure)
{
    NemboRingBuilder builder(14);
    dive(builder, 1);
    // The count lies at 402 and the sum at 408, two bytes each. These addresses are their high
    // bytes, so one unreadable byte in either field must fail the whole startup.
    for (std::uint16_t address : {403, 409}) {
        SCOPED_TRACE(address);
        RingImage::Installed hooks(builder.image());
        RingImage::unreadable = {address};
        EXPECT_FALSE(persRingStartup());
        EXPECT_EQ(persLastError(), PersError::CommFailure);
        EXPECT_EQ(persRingCount(), 0);
    }
}

TEST_F(RingTest, EmptyRingHasNoEntries)
{
    NemboRingBuilder builder(14);
    EXPECT_EQ(builder.header().sum, 3693); // {410, 0, 410, 410}
    RingImage::Installed hooks(builder.image());
    ASSERT_TRUE(persRingStartup());
    EXPECT_EQ(diveLogCount(), 0);
    std::uint16_t newest = 99;
    EXPECT_FALSE(persRingNewestIndex(&newest));
    EXPECT_FALSE(diveLogOpenProfile(0));
    // Asking an empty ring for an entry is answered with false but is not an error.
    EXPECT_EQ(persLastError(), PersError::None);
}

TEST_F(RingTest, EveryBlockTypeIsPublishedInOrder)
{
    NemboRingBuilder builder(14);
    builder.beginEntry();
    builder.headerBlock();
    builder.stateBlock(3, 0);
    // Ticks 4 to 11: temperature is stored only on ticks 5 and 10 and repeats in between.
    builder.sampleBlock(4, {{100, 2000, 9},
                            {110, 2001, 21},
                            {120, 0xFFFF, 9},
                            {130, 1999, 9},
                            {0xFFFF, 1998, 9},
                            {150, 1997, 9},
                            {160, 1996, -3},
                            {170, 1995, 9}});
    builder.sampleBlock(12, {}); // announces no samples
    // Code 0x0E is published unchanged as 14, but 0x0F comes out as 23. The top bit is carried
    // through that change: 0x8F becomes 151, which is 23 + 128.
    builder.alarmBlock(0x0E, 10);
    builder.alarmBlock(0x0F, 11);
    builder.alarmBlock(0x8F, 12);
    // Headings are stored in half degrees, so 720 is published as 360. The next value, 721, is
    // beyond a full circle and comes out as -1.
    builder.bookmarkBlock(2, 13, 720);
    builder.bookmarkBlock(3, 14, 721);
    builder.gasBlock(32, 15);
    builder.endEntry();
    RingImage::Installed hooks(builder.image());
    ASSERT_TRUE(persRingStartup());
    ASSERT_EQ(diveLogCount(), 1);

    bool opened = false;
    const Strings events = walk(0, &opened);
    ASSERT_TRUE(opened);
    // The 9s given as temperature on ticks other than 5 and 10 must not turn up here. The empty
    // marks 0xFFFF are published as 0, and the sample block without samples leaves no trace
    // between the last sample and the first alarm.
    EXPECT_THAT(events, ElementsAre("state 3@0",            //
                                    "d100", "h2000", "t0",  // tick 4: no temperature read yet
                                    "d110", "h2001", "t21", // tick 5
                                    "d120", "h0", "t21",    // empty pressure mark
                                    "d130", "h1999", "t21", //
                                    "d0", "h1998", "t21",   // empty depth mark
                                    "d150", "h1997", "t21", //
                                    "d160", "h1996", "t-3", // tick 10, below zero
                                    "d170", "h1995", "t-3", //
                                    "alarm 14@10", "alarm 23@11", "alarm 151@12", "mark 2 360.000000@13",
                                    "mark 3 -1.000000@14", "gas 32@15"));
    EXPECT_THAT(RingImage::failedChecks, IsEmpty());
    EXPECT_EQ(diveProfileParamConfig.nrOfParameters, 3);
    EXPECT_EQ(diveProfileParamConfig.activeParamMask, 7);
}

TEST_F(RingTest, OnlyActiveParametersAreReadFromASample)
{
    NemboRingBuilder builder(14);
    builder.beginEntry();
    // The mask 0b101 leaves out the middle parameter, pressure, so its events carry 0 and not the
    // 7 given to the builder.
    builder.headerBlock({}, {{'d', 0, 0}, {'t', 0, 0}}, 0b101, DIVELOG_MAGIC);
    builder.sampleBlock(0, {{100, 7, 20}, {110, 7, 30}});
    builder.stateBlock(1, 2);
    builder.endEntry();
    RingImage::Installed hooks(builder.image());
    ASSERT_TRUE(persRingStartup());
    // Temperature is read on tick 0, a multiple of five, and repeated on tick 1, where the 30 is
    // ignored. The state event at the end shows that the reader skipped no byte too many or too
    // few: reading pressure as well would have put it out of step with the next block.
    EXPECT_THAT(walk(0), ElementsAre("d100", "h0", "t20", "d110", "h0", "t20", "state 1@2"));
}

TEST_F(RingTest, EntryWrappingPastTheRingsEndReadsWithoutABreak)
{
    NemboRingBuilder builder(14);
    builder.startAt(PersRing::HIGH - 30); // the 60-odd header bytes wrap to the ring's start
    builder.beginEntry();
    builder.headerBlock({0x42});
    builder.sampleBlock(0, {{1, 2, 3}, {4, 5, 6}});
    builder.gasBlock(21, 7);
    builder.endEntry();
    // A head below the start of the only entry proves that the entry really crosses the end of the
    // ring.
    ASSERT_LT(builder.header().head, builder.entryStarts()[0]);
    RingImage::Installed hooks(builder.image());
    ASSERT_TRUE(persRingStartup());
    EXPECT_THAT(walk(0), ElementsAre("d1", "h2", "t3", "d4", "h5", "t3", "gas 21@7"));

    std::uint8_t headerBytes[6];
    // Offsets count from the entry's first block, behind its four link bytes, and can still be
    // read after the walk has reached the end. The first byte is the block id 0, the next four are
    // the magic, and the sixth is the 0x42 given to headerBlock.
    ASSERT_TRUE(diveLogReadData(0, headerBytes, 6));
    EXPECT_THAT(headerBytes, ElementsAre(0, 0x61, 0x90, 0x62, 0x16, 0x42));
}

TEST_F(RingTest, FullRingDropsTheOldestDivesAndKeepsTheRestInOrder)
{
    NemboRingBuilder builder(14);
    std::uint8_t written = 0;
    // The two numbers stay equal as long as every dive written is still in the ring. The first
    // dive that pushes out an older one makes the list of starts fall behind and ends the loop.
    while (builder.entryStarts().size() == written) // until the ring first drops an entry
        dive(builder, ++written, 60);
    for (int more = 0; more < 20; ++more)
        dive(builder, ++written, 60);
    const std::uint16_t count = builder.header().count;
    RingImage::Installed hooks(builder.image());
    ASSERT_TRUE(persRingStartup());
    ASSERT_EQ(diveLogCount(), count);
    ASSERT_GT(builder.header().tail, builder.header().head); // the data runs across the ring's end

    // Dive numbers are single bytes and may wrap, so the arithmetic is cut to a byte here and in
    // the comparison below. With 200 dives written and 180 kept, the oldest would be number 21.
    const std::uint8_t oldest = static_cast<std::uint8_t>(written - count + 1);
    for (std::uint16_t i = 0; i < count; i += 7) {
        std::uint8_t number = 0;
        ASSERT_TRUE(diveLogOpenProfile(i));
        ASSERT_TRUE(diveLogReadData(5, &number, 1));
        EXPECT_EQ(number, static_cast<std::uint8_t>(oldest + i));
    }
    std::uint16_t newest = 0;
    ASSERT_TRUE(persRingNewestIndex(&newest));
    const Strings events = walk(newest);
    // The newest dive has 60 samples with three events each.
    ASSERT_EQ(events.size(), 180u);
    EXPECT_EQ(events.front(), "d" + std::to_string(written));
}

TEST_F(RingTest, UnfinishedNewestEntryEndsAtTheHead)
{
    NemboRingBuilder builder(14);
    dive(builder, 1);
    builder.beginEntry();
    builder.headerBlock({2});
    builder.append({1, 1, 0, 10, 0}); // from tick 1, a sample block that will hold ten samples
    // Each sample is four bytes, depth and then pressure, low byte first: 0x20 is depth 32 and
    // 0x30 is pressure 48. Ticks 1 and 2 store no temperature, so it is published as 0.
    builder.append({0x20, 0, 0x30, 0});
    builder.append({0x21, 0, 0x31, 0});
    // Bytes of an older dive still lie beyond the head; they must not be read as this dive's.
    builder.pokeRing(builder.header().head, {0x22, 0, 0x32, 0, 2, 9, 9, 2, 9, 9});
    RingImage::Installed hooks(builder.image());
    ASSERT_TRUE(persRingStartup());
    // The entry counts as soon as it is begun, although endEntry() was never called for it.
    ASSERT_EQ(diveLogCount(), 2);

    const Strings events = walk(1);
    EXPECT_THAT(events, ElementsAre("d32", "h48", "t0", "d33", "h49", "t0"));
    // The block announces ten samples and only two lie before the head. Both are published, then
    // the walk stops with a layout error and does not go on into the older bytes.
    EXPECT_EQ(persLastError(), PersError::BadLayout);
    std::uint8_t beyond[4];
    // The header block takes 60 bytes plus 3 for each of its three parameters, the start of the
    // sample block 5, and the two samples 8. That makes 82 bytes at offsets 0 to 81, so offset 82
    // is the head itself and must be refused.
    EXPECT_FALSE(diveLogReadData(60 + 9 + 5 + 8, beyond, 1));
    EXPECT_TRUE(diveLogReadData(60 + 9 + 5 + 7, beyond, 1));
}

TEST_F(RingTest, LinkThatCannotBeReadStopsTheWalkWithACommunicationFailure)
{
    NemboRingBuilder builder(14);
    for (std::uint8_t n = 1; n <= 4; ++n)
        dive(builder, n);
    RingImage::Installed hooks(builder.image());
    ASSERT_TRUE(persRingStartup());
    // Two bytes into an entry lies the low byte of its link to the next one.
    RingImage::unreadable = {static_cast<std::uint16_t>(builder.entryStarts()[1] + 2)};

    struct Case {
        std::uint16_t index;
        bool found;
        PersError error;
    };
    // Entry 0 is found through its own link alone. Entry 1 needs the unreadable link to know its
    // end, and entries 2 and 3 are reached only by passing through it, so all three fail alike.
    for (const Case c : {Case{0, true, PersError::None}, Case{1, false, PersError::CommFailure},
                         Case{2, false, PersError::CommFailure}, Case{3, false, PersError::CommFailure}}) {
        SCOPED_TRACE(c.index);
        std::uint16_t start = 0, end = 0;
        EXPECT_EQ(persRingFindEntry(c.index, &start, &end), c.found);
        EXPECT_EQ(persLastError(), c.error);
    }
}

TEST_F(RingTest, LinksThatDoNotFormALogAreRefused)
{
    NemboRingBuilder builder(14);
    for (std::uint8_t n = 1; n <= 3; ++n)
        dive(builder, n);
    const std::uint16_t first = builder.entryStarts()[0];
    const std::uint16_t second = builder.entryStarts()[1];
    // Still inside the ring, since advance wraps at its end, but beyond the last byte written.
    const std::uint16_t pastHead = NemboRingBuilder::advance(builder.header().head, 8);
    struct Case {
        const char *what;
        std::vector<std::uint8_t> link;
    };
    // Each link is four bytes, of which the last two name the next entry, low byte first. The
    // second case makes an entry name itself, a form that only the newest entry may have.
    const Case cases[] = {
        {"next outside the ring", {0, 0, 0x10, 0x00}},
        {"an older entry still being written",
         {0, 0, static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(second >> 8)}},
        // Found by fuzzing: a link back made the oldest dive come again as the third, and with a large
        // count the walk went round for hours.
        {"next back to the oldest entry",
         {0, 0, static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(first >> 8)}},
        {"next past the head",
         {0, 0, static_cast<std::uint8_t>(pastHead), static_cast<std::uint8_t>(pastHead >> 8)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so the links broken before do not add up.
        NemboRingBuilder broken = builder;
        broken.pokeRing(second, c.link);
        RingImage::Installed hooks(broken.image());
        ASSERT_TRUE(persRingStartup());
        // The oldest entry opens because its own link is intact; the third can be reached only
        // through the broken link of the second.
        EXPECT_TRUE(diveLogOpenProfile(0));
        EXPECT_FALSE(diveLogOpenProfile(2));
        EXPECT_EQ(persLastError(), PersError::BadLayout);
        EXPECT_FALSE(RingImage::failedChecks.empty());
    }
}

// A header that counts more entries than its links hold: behind the newest lie only bytes of older dives,
// never an entry, however much their link looks like one.
TEST_F(RingTest, CountBeyondTheNewestEntryFindsNoMoreEntries)
{
    NemboRingBuilder builder(14);
    for (std::uint8_t n = 1; n <= 3; ++n)
        dive(builder, n);
    const NemboTest::RingHeader h = builder.header();
    const std::uint16_t stale = NemboRingBuilder::advance(h.head, 20);
    // At the head, where a fourth entry would begin, this writes a plausible link: back to the
    // second entry and on to a place 20 bytes further.
    builder.pokeRing(h.head, {static_cast<std::uint8_t>(builder.entryStarts()[1]),
                              static_cast<std::uint8_t>(builder.entryStarts()[1] >> 8),
                              static_cast<std::uint8_t>(stale), static_cast<std::uint8_t>(stale >> 8)});
    const std::uint8_t count = 5;
    // The sum is taken over single bytes, so the two bytes of the old count are taken off and the
    // new one is added: going from 3 to 5 raises it by 2. Without this, startup would refuse the
    // header for its sum and the links would never be looked at.
    const auto sum = static_cast<std::uint16_t>(h.sum - (h.count & 0xFF) - (h.count >> 8) + count);
    builder.poke(402, {count, 0});
    builder.poke(408, {static_cast<std::uint8_t>(sum), static_cast<std::uint8_t>(sum >> 8)});
    RingImage::Installed hooks(builder.image());
    ASSERT_TRUE(persRingStartup());
    ASSERT_EQ(diveLogCount(), 5);

    // The real newest entry still opens; only the indexes behind it, which the count alone
    // promises, are refused.
    EXPECT_TRUE(diveLogOpenProfile(2));
    for (std::uint16_t index : {3, 4}) {
        SCOPED_TRACE(index);
        std::uint16_t start = 0, end = 0;
        EXPECT_FALSE(persRingFindEntry(index, &start, &end));
        EXPECT_EQ(persLastError(), PersError::BadLayout);
    }
}

TEST_F(RingTest, UnknownBlockIdEndsTheWalkKeepingWhatWasPublished)
{
    NemboRingBuilder builder(14);
    builder.beginEntry();
    builder.headerBlock();
    builder.stateBlock(1, 1);
    // The length of a block follows from its id, so the reader cannot step over an unknown one to
    // reach the state block behind it.
    builder.append({6, 1, 1});
    builder.stateBlock(2, 2);
    builder.endEntry();
    RingImage::Installed hooks(builder.image());
    ASSERT_TRUE(persRingStartup());
    EXPECT_THAT(walk(0), ElementsAre("state 1@1"));
    EXPECT_THAT(RingImage::failedChecks, ElementsAre("newIdBlock.idCode < BLOCKIDS"));
}

TEST_F(RingTest, EntryMustStartWithAHeaderBlockOfTheModelsMagic)
{
    struct Case {
        std::uint8_t model;
        std::uint32_t magicWritten;
        std::uint32_t magicExpected;
        std::uint8_t offset;
        bool opens;
    };
    // The second case has a magic that is valid for another model but not the one expected, and
    // must not open. The third accepts that same magic once it is the expected one, together with
    // an offset of 1.
    const Case cases[] = {
        {14, DIVELOG_MAGIC, DIVELOG_MAGIC, 0, true},
        {14, DIVELOG_MAGIC_NEMBO4, DIVELOG_MAGIC, 0, false},
        {18, DIVELOG_MAGIC_NEMBO4, DIVELOG_MAGIC_NEMBO4, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.magicWritten);
        NemboRingBuilder builder(c.model);
        builder.beginEntry();
        builder.headerBlock({}, {{'d', 0, 0}}, 1, c.magicWritten);
        builder.sampleBlock(0, {{77, 0, 0}});
        builder.endEntry();
        RingImage::Installed hooks(builder.image());
        // Replaces what SetUp() chose, and must come before the entry is opened, as the magic is
        // checked then.
        diveLogSetModel(c.magicExpected, c.offset);
        ASSERT_TRUE(persRingStartup());
        bool opened = false;
        const Strings events = walk(0, &opened);
        EXPECT_EQ(opened, c.opens);
        // The parameter settings are shared by all walks, so they are checked only when this entry
        // has opened and filled them.
        if (c.opens) {
            EXPECT_THAT(events, ElementsAre("d77", "h0", "t0"));
            EXPECT_EQ(diveProfileParamConfig.activeParamMask, 1);
        }
    }

    // An entry starting with another block.
    NemboRingBuilder builder(14);
    builder.beginEntry();
    builder.stateBlock(1, 1);
    builder.endEntry();
    RingImage::Installed hooks(builder.image());
    // The last case of the loop left the other magic and the offset 1 behind. With the usual ones
    // back, the entry is refused because it begins with a state block and not because of a wrong
    // model setting.
    diveLogSetModel(DIVELOG_MAGIC, 0);
    ASSERT_TRUE(persRingStartup());
    EXPECT_FALSE(diveLogOpenProfile(0));
}
