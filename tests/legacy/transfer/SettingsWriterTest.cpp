// The settings writer against the emulators: which commands reach the instrument for each ACTION bit, and
// what it holds afterwards.
#include "TransferFixture.h"

#include "CommandGuard.h"
#include "DCTransfer.h"
#include "OldInstruments.h"

#include <cstring>

namespace transfertest
{
namespace
{

using oldfamilies::Bytes;
using oldfamilies::ImageInstrument;
using oldfamilies::PacketInstrument;
using oldfamilies::xorOf;

// Runs KVRWriteSettings against emulated instruments and checks both what was sent and what the
// instrument holds afterwards. The fixture's write builds the block, lets a WindowDriver press the
// start button and makes the call; writesOf then turns the recorded commands into address and data
// pairs. Families 1, 3 and 4 get one unlocked write per setting, while family 2 gets short strings
// led by a letter and has its memory read back. The instrument has to exist, with an accepted
// model for the packet families, before write is called.
constexpr int Port = 4; // COM5
// At 23 characters it tests both widths: the packet families pad it with seven blanks to 30,
// family 2 cuts it to 20.
const std::string Personal = "JOHN DIVER, +1 555 0100";

std::uint8_t acceptedModel(int family)
{
    return family == 1 ? 20 : family == 3 ? 10 : 5;
}

struct Write {
    std::uint8_t address;
    Bytes data;
};

Bytes blankPadded(const std::string &text, std::size_t width)
{
    // The resize pads or cuts as needed: at width 30, 31 letters lose one and a 23-character text
    // gains seven blanks.
    Bytes bytes(text.begin(), text.end());
    bytes.resize(width, ' ');
    return bytes;
}

// The writes as the instrument received them: each one right behind an unlock with the guard byte.
std::vector<Write> writesOf(const std::vector<Bytes> &commands)
{
    std::vector<Write> writes;
    // A write starts with 0x06, has its address in byte 2 and its data from byte 4 up to, but
    // without, the final byte.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (commands[i][0] != 0x06)
            continue;
        // The unlock's last byte is the XOR of the two before it.
        const Bytes unlock{0x07, kvrtrn32::CommandGuardByte,
                           static_cast<std::uint8_t>(0x07 ^ kvrtrn32::CommandGuardByte)};
        // Testing i > 0 first keeps a write at the very start from indexing before the vector.
        EXPECT_TRUE(i > 0 && commands[i - 1] == unlock) << "write " << i << " without an unlock before it";
        writes.push_back(Write{commands[i][2], Bytes(commands[i].begin() + 4, commands[i].end() - 1)});
    }
    return writes;
}

class SettingsWriterTest : public TransferFixture
{
protected:
    std::int32_t write(std::int32_t family, std::int32_t action, const std::string &personal,
                       std::int32_t rate, std::int32_t timeDelay = 40)
    {
        // Has to exist before the call, which returns only when its window is done; the driver's
        // timer presses start from inside that window's event loop.
        WindowDriver driver;
        const KVRWriteSettingsBlock block =
            settingsBlock(family, action, Port, imagePath(), personal, rate, timeDelay);
        KVRWriteSettingsBlock copy;
        // Copied with memcpy because the later memcmp also compares padding bytes, which a plain
        // struct assignment need not carry over.
        std::memcpy(&copy, &block, sizeof copy);
        const std::int32_t result = KVRWriteSettings(&block);
        EXPECT_EQ(std::memcmp(&copy, &block, sizeof copy), 0) << "the caller's block was written";
        m_sawWindow = driver.sawWindow();
        return result;
    }
    // Tells of the latest write call only; the driver itself is gone when that call returns.
    bool m_sawWindow = false;
};

TEST_F(SettingsWriterTest, PacketFamiliesWriteWhatTheActionBitsSay)
{
    const Bytes zeros{0, 0};
    const std::string longText(31, 'X');
    // Writes are listed in the order they must arrive, which is not bit order. For family 4, 0x3E
    // is 0x02 + 0x04 + 0x08 + 0x10 + 0x20, yet the rate of 0x08 goes out before the zeros at 0x1E
    // of 0x04. The rate's address depends on the family: 0x24 in family 1, 0x53 in families 3 and
    // 4.
    struct Case {
        int family;
        std::int32_t action;
        std::string personal;
        std::vector<Write> writes;
    } cases[] = {
        {1, 0x02, Personal, {{0x2C, blankPadded(Personal, 30)}}},
        {1, 0x04, Personal, {{0x1E, zeros}}},
        // Once an accepted bit is there, family 1 also takes the sample-rate bit.
        {1, 0x0A, Personal, {{0x2C, blankPadded(Personal, 30)}, {0x24, {30}}}},
        {3, 0x08, Personal, {{0x53, {30}}}},
        {3, 0x02, longText, {{0x2C, blankPadded(longText, 30)}}},
        {4,
         0x3E,
         Personal,
         {{0x2C, blankPadded(Personal, 30)}, {0x53, {30}}, {0x1E, zeros}, {0x5C, zeros}, {0x5E, zeros}}},
        // 0x10 and 0x20 belong to family 4 alone.
        {3, 0x34, Personal, {{0x1E, zeros}}},
    };
    for (const Case &c : cases) {
        // A fresh instrument per row keeps memory and recorded commands of one row out of the
        // next.
        PacketInstrument instrument(Port + 1, c.family);
        instrument.setModel(acceptedModel(c.family));
        EXPECT_EQ(write(c.family, c.action, c.personal, 30), 0) << c.family << "/" << c.action;
        const std::vector<Write> writes = writesOf(instrument.commands());
        // Stops here on a wrong count, since the loop indexes both lists by the same i.
        ASSERT_EQ(writes.size(), c.writes.size()) << c.family << "/" << c.action;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            EXPECT_EQ(writes[i].address, c.writes[i].address) << c.family << "/" << c.action << " #" << i;
            EXPECT_EQ(writes[i].data, c.writes[i].data) << c.family << "/" << c.action << " #" << i;
            EXPECT_EQ(instrument.peek(c.writes[i].address, c.writes[i].data.size()), c.writes[i].data);
        }
        EXPECT_TRUE(imageBytes().empty()) << "no memory is read without bit 0x01";
    }
}

// With the memory read in the same call, the writes still go out after the last dive, also when the log
// holds none; the image is the memory as it was read before them.
TEST_F(SettingsWriterTest, ReadAndWriteInOneCall)
{
    // Bit 0x01 asks for the memory read, so 0x0B is a read plus text (0x02) and rate (0x08). The
    // dives value says how many of the three logs below are loaded.
    struct Case {
        int family;
        std::int32_t action;
        std::size_t dives;
        std::vector<Write> writes;
    } cases[] = {
        {1, 0x03, 0, {{0x2C, blankPadded(Personal, 30)}}},
        {3, 0x0B, 0, {{0x2C, blankPadded(Personal, 30)}, {0x53, {30}}}},
        {1, 0x07, 2, {{0x2C, blankPadded(Personal, 30)}, {0x1E, {0, 0}}}},
        {4, 0x03, 3, {{0x2C, blankPadded(Personal, 30)}}},
    };
    for (const Case &c : cases) {
        PacketInstrument instrument(Port + 1, c.family);
        // Fills 0x16 to 0x75, which covers the addresses written here, so an image read after the
        // writes would differ from the expected one.
        instrument.poke(0x16, Bytes(0x60, 0x41));
        instrument.setModel(acceptedModel(c.family));
        const std::vector<Bytes> dives{Bytes(40, 0x11), Bytes(64, 0x22), Bytes(5, 0x33)};
        instrument.setDives(std::vector<Bytes>(dives.begin(), dives.begin() + static_cast<long>(c.dives)));
        // Taken before the call, because the writes change the memory it is built from.
        const Bytes image = instrument.expectedImage();
        EXPECT_EQ(write(c.family, c.action, Personal, 30), 0) << c.family << "/" << c.action;
        const std::vector<Write> writes = writesOf(instrument.commands());
        ASSERT_EQ(writes.size(), c.writes.size()) << c.family << "/" << c.action;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            EXPECT_EQ(writes[i].address, c.writes[i].address) << c.family << "/" << c.action << " #" << i;
            EXPECT_EQ(instrument.peek(c.writes[i].address, c.writes[i].data.size()), c.writes[i].data);
        }
        EXPECT_EQ(imageBytes(), image) << c.family << "/" << c.action;
    }
}

TEST_F(SettingsWriterTest, RefusedModelWritesNothing)
{
    PacketInstrument instrument(Port + 1, 4);
    // Family 4 is given model 5 in the other tests; with 9 the call has to stop before any write,
    // though other commands may have gone out.
    instrument.setModel(9);
    EXPECT_EQ(write(4, 0x02, Personal, 30), kvrtrn32::WrongInstrument);
    EXPECT_TRUE(writesOf(instrument.commands()).empty());
}

TEST_F(SettingsWriterTest, NothingToDoReturnsAtOnce)
{
    // The read bit 0x01 does not start a run alone, although it is honoured next to a write bit,
    // as in 0x03.
    struct Case {
        int family;
        std::int32_t action;
        std::int32_t result;
    } cases[] = {
        {1, 0x08, kvrtrn32::NothingToDo}, // family 1 does not start on the sample rate alone
        {3, 0x01, kvrtrn32::NothingToDo},
        {2, 0x04, kvrtrn32::NothingToDo},
        {0, 0x02, 0}, // family 0 has no settings
        {5, 0x02, 0},
    };
    for (const Case &c : cases) {
        // An instrument sits at the port in each case so that an opening would show up as a
        // recorded line change.
        PacketInstrument instrument(Port + 1, 1);
        EXPECT_EQ(write(c.family, c.action, Personal, 30), c.result) << c.family << "/" << c.action;
        EXPECT_FALSE(m_sawWindow);
        EXPECT_TRUE(instrument.line().lines().changes().empty()) << "the port was opened";
    }
}

TEST_F(SettingsWriterTest, ImageFamilySendsTextAndRateThenReadsTheMemoryBack)
{
    ImageInstrument instrument(Port + 1);
    instrument.setMemory(Bytes(257 + 40, 0x21));
    EXPECT_EQ(write(2, 0x0A, Personal, 30, 1), 0);
    const Bytes text = blankPadded(Personal, 20);
    // The text travels as N and 20 bytes, then the rate as T and one byte, where 0x1E is 30.
    EXPECT_EQ(instrument.settingsReceived(),
              (std::vector<std::string>{"N" + std::string(text.begin(), text.end()), std::string("T\x1E")}));
    // The action 0x0A lacks bit 0x01, yet family 2 still delivers an image, unlike the packet
    // families.
    const Bytes image = imageBytes();
    ASSERT_EQ(image, instrument.reply());
    EXPECT_EQ(Bytes(image.begin() + ImageInstrument::PersonalOffset,
                    image.begin() + ImageInstrument::PersonalOffset + 20),
              text);
    EXPECT_EQ(image[ImageInstrument::SampleRateOffset], 30);
}

TEST_F(SettingsWriterTest, ImageFamilySkipsABlankTextAndAnUnknownRate)
{
    ImageInstrument instrument(Port + 1);
    instrument.setMemory(Bytes(257 + 40, 0x21));
    // An empty text becomes all blanks in the block. Neither it nor the rate 45 is sent, but the
    // call still succeeds and reads the memory.
    EXPECT_EQ(write(2, 0x0A, "", 45, 1), 0);
    EXPECT_TRUE(instrument.settingsReceived().empty());
    EXPECT_EQ(imageBytes(), instrument.reply());
}

TEST(PersonalText, IsCutAndPaddedToTheFamilysWidth)
{
    // The field itself already cuts 31 letters to 30; personalBytes then cuts to 20 or, for BOB,
    // adds 17 blanks to reach it.
    const legacy::FixedText<30> text(std::string(31, 'A'));
    EXPECT_EQ(kvrtrn32::personalBytes(text, 30), std::string(30, 'A'));
    EXPECT_EQ(kvrtrn32::personalBytes(text, 20), std::string(20, 'A'));
    EXPECT_EQ(kvrtrn32::personalBytes(legacy::FixedText<30>("BOB"), 20), "BOB" + std::string(17, ' '));
}

} // namespace
} // namespace transfertest
