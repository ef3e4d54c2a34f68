// Memory transfers from the older families against their emulators: the memory-image file holds exactly
// the instrument's image on success, and stays empty on every failure.
#include "TransferFixture.h"

#include "DCTransfer.h"
#include "FileError.h"
#include "OldInstruments.h"

#include <QApplication>
#include <QWidget>

#include <cstring>
#include <numeric>
#include <optional>

namespace transfertest
{
namespace
{

using oldfamilies::Bytes;
using oldfamilies::EchoInstrument;
using oldfamilies::Faults;
using oldfamilies::ImageInstrument;
using oldfamilies::PacketInstrument;

// The transfer block counts ports from zero while the emulators take the COM number, so each
// instrument is built on Port + 1.
constexpr int Port = 2; // COM3

// Byte i is seed + 7 * i modulo 256. Because 7 is odd, no value repeats within 256 bytes, so a
// lost, doubled or misplaced byte shows up in the comparison. pattern(5, 0x33) gives 33 3A 41 48
// 4F in hex.
Bytes pattern(std::size_t length, std::uint8_t seed)
{
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// One model inside each packet family's accepted range; every number other than 1 and 3 gets the
// value for family 4.
std::uint8_t acceptedModel(int family)
{
    return family == 1 ? 20 : family == 3 ? 11 : 4;
}

// An instrument with a filled memory and three dives: one of two packets, one of exactly two full
// packets (the PC asks for the next dive after a quiet period), and a short one.
void fill(PacketInstrument &instrument, int family)
{
    // Each block of 16 is seeded with its own address, so a read from the wrong block returns
    // other bytes. The filled range ends at 0x7F, which covers the last read of 30 bytes at 0x53
    // (up to 0x70).
    for (std::uint16_t address = 0; address < 0x80; address += 16)
        instrument.poke(address, pattern(16, static_cast<std::uint8_t>(address)));
    instrument.setModel(acceptedModel(family));
    Bytes first = pattern(40, 0x11);
    first[39] = 0x80;
    // At 32 data bytes to a packet the dives take 32 + 8, 32 + 32 and 5 bytes. A packet below 32
    // bytes marks the end of a dive by its length; the second dive has no such packet.
    instrument.setDives({first, pattern(64, 0x22), pattern(5, 0x33)});
}

class TransferTest : public TransferFixture
{
protected:
    // Runs one whole transfer through the exported call and keeps what the window showed, for
    // checks after the call. The defaults let the transfer run to its own end; tests of hanging
    // lines pass a stop so that a stuck transfer still returns.
    std::int32_t transfer(std::int32_t family, std::int32_t timeDelay = 40,
                          WindowDriver::Stop stop = WindowDriver::Stop::None, int stopAfterMs = 0)
    {
        // The driver has to exist before the call, because KVRTransferProMem returns only with the
        // final result and the window is gone from the caller's reach by then.
        WindowDriver driver(stop, stopAfterMs);
        const KVRTransferBlock block = transferBlock(family, Port, imagePath(), timeDelay);
        KVRTransferBlock copy;
        // Copied and later compared as raw bytes, so a write to any part of the block is caught,
        // padding included.
        std::memcpy(&copy, &block, sizeof copy);
        const std::int32_t result = KVRTransferProMem(&block);
        EXPECT_EQ(std::memcmp(&copy, &block, sizeof copy), 0) << "the caller's block was written";
        m_sawWindow = driver.sawWindow();
        m_percentText = driver.percentText();
        return result;
    }
    // Both members hold the findings of the latest transfer() call, whose driver no longer exists
    // when the test reads them.
    bool m_sawWindow = false;
    QString m_percentText;
};

// The parameter is the family number, which selects both the emulator's behaviour and the transfer
// under test.
class PacketFamilyTest : public TransferTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(PacketFamilyTest, WritesTheInstrumentsImage)
{
    PacketInstrument instrument(Port + 1, GetParam());
    fill(instrument, GetParam());
    EXPECT_EQ(transfer(GetParam()), 0);
    EXPECT_EQ(imageBytes(), instrument.expectedImage());
    EXPECT_EQ(m_percentText, "100%");
    // The cable echoed every command; the reply that followed was still read cleanly.
    EXPECT_EQ(instrument.commands().front(), (Bytes{0x05, 0x00, 0x24, 0x01, 0x05 ^ 0x24 ^ 0x01}));
}

TEST_P(PacketFamilyTest, RefusesAnotherModelWithoutWritingAnImage)
{
    PacketInstrument instrument(Port + 1, GetParam());
    fill(instrument, GetParam());
    // Ten above the accepted model gives 30, 21 and 14 for families 1, 3 and 4, each outside its
    // family's range.
    instrument.setModel(static_cast<std::uint8_t>(acceptedModel(GetParam()) + 10));
    EXPECT_EQ(transfer(GetParam()), kvrtrn32::WrongInstrument);
    EXPECT_TRUE(imageBytes().empty());
    EXPECT_EQ(instrument.commands().size(), 1u) << "nothing is read after the model check";
}

// Families 0 and 2 use other protocols and are tested with the echo and image emulators further
// down.
INSTANTIATE_TEST_SUITE_P(Families, PacketFamilyTest, ::testing::Values(1, 3, 4));

// Drives CheckModel directly on filled queues, with no port or window. The cases sit on the edges
// of the ranges: 10 to 12 for family 3 and 3 to 5 for family 4, while family 1 takes 20 but not
// 19.
TEST(PacketModelCheck, AcceptsEachFamilysModelsOnly)
{
    struct Case {
        int family;
        std::uint8_t model;
        bool accepted;
    } cases[] = {{1, 20, true},  {1, 19, false}, {1, 10, false}, {3, 10, true}, {3, 12, true},
                 {3, 13, false}, {3, 4, false},  {4, 3, true},   {4, 5, true},  {4, 6, false}};
    for (const Case &c : cases) {
        auto transfer = kvrtrn32::makeTransfer(c.family, false);
        transfer->PROFILEQ.add(c.model);
        // Gives the message queue an entry so the effect of the check is visible: it must be empty
        // after a refusal and still hold something after an acceptance.
        transfer->MESSAGEQ.add(1);
        EXPECT_EQ(transfer->CheckModel(), c.accepted) << c.family << " " << int(c.model);
        EXPECT_TRUE(transfer->PROFILEQ.empty()) << "the model byte is not part of the image";
        EXPECT_EQ(transfer->MESSAGEQ.empty(), !c.accepted);
    }
}

TEST_F(TransferTest, InstrumentWithoutDivesGivesTheHeaderAndTexts)
{
    PacketInstrument instrument(Port + 1, 3);
    fill(instrument, 3);
    instrument.setDives({});
    EXPECT_EQ(transfer(3), 0);
    EXPECT_EQ(imageBytes(), instrument.expectedImage());
    // The 14 header bytes, 32 bytes of customer text and 30 bytes at 0x53 make 76; the model byte
    // is checked but not stored.
    EXPECT_EQ(imageBytes().size(), 14u + 32u + 30u);
}

// Each fault ends the transfer with its code and leaves the memory-image file empty.
TEST_F(TransferTest, PacketFaultsLeaveAnEmptyImage)
{
    struct Case {
        const char *what;
        // Offsets count the bytes the instrument sends. The model reply takes 6, so 6 + 10 falls
        // in the 19-byte header reply; 6 + 19 + 37 + 35 ends the fixed reads, and 20 more stop
        // inside the first dive packet of 35.
        Faults faults;
        std::int32_t result;
    } cases[] = {
        {"one wrong bit in the header reply", Faults::flipBit(6 + 10), kvrtrn32::ChecksumError},
        {"the instrument stops in the middle of a dive", Faults::stopAfterBytes(6 + 19 + 37 + 35 + 20),
         kvrtrn32::TimedOut},
        {"the instrument never answers", Faults::silence(), kvrtrn32::TimedOut},
    };
    for (const Case &c : cases) {
        // Each case gets a new instrument, so neither a fault nor the count of bytes already sent
        // carries over to the next.
        PacketInstrument instrument(Port + 1, 3);
        fill(instrument, 3);
        instrument.line().setFaults(c.faults);
        EXPECT_EQ(transfer(3), c.result) << c.what;
        EXPECT_TRUE(imageBytes().empty()) << c.what;
    }
}

// A read whose reply is lost is sent again, four times at most; a reply that never comes times out with
// an empty image instead of leaving its bytes out of the image.
struct LostReplyCase {
    const char *what;
    int family;
    std::uint16_t address; // of the read whose replies are lost
    // How many replies to that read are dropped before one gets through; 100 is more than the
    // transfer ever asks for, so the read is never answered.
    std::size_t lost;
    std::int32_t result;
    // The first request plus its repeats: one lost reply gives 2, four give 5, and 5 is also where
    // the transfer gives up.
    std::size_t readsSent;
};

// GoogleTest finds this overload by argument lookup and names a failing case by its text instead
// of dumping the struct's bytes.
void PrintTo(const LostReplyCase &c, std::ostream *os)
{
    *os << c.what;
}

class LostReplyTest : public TransferTest, public ::testing::WithParamInterface<LostReplyCase>
{
};

TEST_P(LostReplyTest, IsAskedAgainOrTimesOut)
{
    const LostReplyCase &c = GetParam();
    PacketInstrument instrument(Port + 1, c.family);
    fill(instrument, c.family);
    const Bytes image = instrument.expectedImage();
    instrument.loseReadReplies(c.address, c.lost);
    // Cancel after 20 seconds is only a backstop: a transfer that hangs would return Cancelled,
    // which matches no expected result, so the test fails instead of blocking.
    EXPECT_EQ(transfer(c.family, 40, WindowDriver::Stop::CancelButton, 20000), c.result);
    EXPECT_EQ(imageBytes(), c.result == 0 ? image : Bytes());
    std::size_t reads = 0;
    // Adds one for each read command (0x05) to the case's address. Comparing the low address byte
    // is enough because the addresses in the table are below 0x100.
    for (const Bytes &command : instrument.commands())
        reads += command[0] == 0x05 && command[2] == c.address;
    EXPECT_EQ(reads, c.readsSent);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, LostReplyTest,
    ::testing::Values(LostReplyCase{"family 1, no header", 1, 0x16, 100, kvrtrn32::TimedOut, 5},
                      LostReplyCase{"family 3, no customer text", 3, 0x2C, 100, kvrtrn32::TimedOut, 5},
                      LostReplyCase{"family 4, no model", 4, 0x24, 100, kvrtrn32::TimedOut, 5},
                      LostReplyCase{"family 1, header lost once", 1, 0x16, 1, 0, 2},
                      LostReplyCase{"family 3, customer text lost four times", 3, 0x2C, 4, 0, 5},
                      LostReplyCase{"family 4, the bytes at 0x53 lost twice", 4, 0x53, 2, 0, 3}));

// An instrument that falls silent in the profile read is given up after the quiet periods, before the
// diver's Cancel; the next dive is not asked for in its place.
struct SilentProfileCase {
    const char *what;
    std::size_t stopAfter; // bytes the instrument sends
};

void PrintTo(const SilentProfileCase &c, std::ostream *os)
{
    *os << c.what;
}

class SilentProfileTest : public TransferTest, public ::testing::WithParamInterface<SilentProfileCase>
{
};

TEST_P(SilentProfileTest, TimesOutWithAnEmptyImage)
{
    // Each of these replies is five bytes longer than its data of 1, 14, 32 and 30 bytes; together
    // they are 97.
    constexpr std::size_t Texts = 6 + 19 + 37 + 35; // model, header, customer text, 30 bytes at 0x53
    PacketInstrument instrument(Port + 1, 3);
    fill(instrument, 3);
    instrument.line().setFaults(Faults::stopAfterBytes(Texts + GetParam().stopAfter));
    EXPECT_EQ(transfer(3, 40, WindowDriver::Stop::CancelButton, 20000), kvrtrn32::TimedOut);
    EXPECT_TRUE(imageBytes().empty());
}

// A dive packet is its data plus three bytes, so the first dive sends 35 + 11 and the second 35 +
// 35. In the last case 40 is one full packet and five bytes of the next.
INSTANTIATE_TEST_SUITE_P(
    Profiles, SilentProfileTest,
    ::testing::Values(SilentProfileCase{"before the first packet", 0},
                      SilentProfileCase{"after the first dive, which ends in a short packet", 35 + 11},
                      SilentProfileCase{"after the second dive, which ends in a full packet", 35 + 11 + 70},
                      SilentProfileCase{"inside a packet of the second dive", 35 + 11 + 40}));

TEST_F(TransferTest, ImageFamilyWritesTheWholeReplyWithItsSum)
{
    ImageInstrument instrument(Port + 1);
    instrument.setMemory(pattern(257 + 300, 0x40));
    EXPECT_EQ(transfer(2, 1), 0);
    // Unlike the model byte of the packet families, the closing sum is part of the image: 557
    // bytes of memory give a file of 558.
    EXPECT_EQ(imageBytes(), instrument.reply());
    EXPECT_EQ(imageBytes().size(), 258u + 300u);
}

TEST_F(TransferTest, ImageFamilyFaultsLeaveAnEmptyImage)
{
    struct Case {
        const char *what;
        Faults faults;
        std::int32_t result;
    } cases[] = {
        {"one wrong bit", Faults::flipBit(120), kvrtrn32::ChecksumError},
        {"the instrument stops after 100 bytes", Faults::stopAfterBytes(100), kvrtrn32::TimedOut},
    };
    // Damaged data and missing data must be told apart: a complete reply with a wrong bit is a
    // checksum error, a short one a time-out.
    for (const Case &c : cases) {
        ImageInstrument instrument(Port + 1);
        instrument.setMemory(pattern(257 + 300, 0x40));
        instrument.line().setFaults(c.faults);
        EXPECT_EQ(transfer(2, 1), c.result) << c.what;
        EXPECT_TRUE(imageBytes().empty()) << c.what;
    }
}

// An instrument of the image or the echo family that stops or hangs up is reported within about the
// time-out after its last byte, long before the diver would press Cancel, however much it sent before (at
// the logbook's per-byte allowance); one that sends slowly but steadily still completes.
struct StalledLineCase {
    const char *what;
    int family;
    Faults faults;
    std::int32_t result;
};

void PrintTo(const StalledLineCase &c, std::ostream *os)
{
    *os << "family " << c.family << ": " << c.what;
}

class StalledLineTest : public TransferTest, public ::testing::WithParamInterface<StalledLineCase>
{
};

TEST_P(StalledLineTest, IsReportedBeforeCancel)
{
    const StalledLineCase &c = GetParam();
    // Both emulators would sit on the same port, so only the one for the case's family is
    // constructed.
    std::optional<ImageInstrument> image;
    std::optional<EchoInstrument> echo;
    Bytes expected;
    if (c.family == 2) {
        image.emplace(Port + 1);
        // The reply is 3,258 bytes long, so even the case that stops after 3,000 is still
        // incomplete.
        image->setMemory(pattern(257 + 3000, 0x40));
        image->line().setFaults(c.faults);
        expected = image->reply();
    } else {
        echo.emplace(Port + 1);
        echo->setMemory(pattern(255, 0x05));
        echo->line().setFaults(c.faults);
        expected = echo->memory();
    }
    // A stall that lasted until the driver's Cancel at 10 seconds would come back as Cancelled and
    // fail the comparison with TimedOut.
    EXPECT_EQ(transfer(c.family, 40, WindowDriver::Stop::CancelButton, 10000), c.result);
    EXPECT_EQ(imageBytes(), c.result == 0 ? expected : Bytes());
}

using namespace std::chrono_literals;

INSTANTIATE_TEST_SUITE_P(
    ImageAndEcho, StalledLineTest,
    ::testing::Values(
        StalledLineCase{"stops after 600 bytes", 2, Faults::stopAfterBytes(600), kvrtrn32::TimedOut},
        StalledLineCase{"stops after 3,000 bytes", 2, Faults::stopAfterBytes(3000), kvrtrn32::TimedOut},
        StalledLineCase{"hangs up after 600 bytes", 2, Faults::hangUpAfterBytes(600), kvrtrn32::TimedOut},
        StalledLineCase{"slow but steady", 2, Faults::slowLine(1ms), 0},
        StalledLineCase{"stops after 200 bytes", 0, Faults::stopAfterBytes(200), kvrtrn32::TimedOut},
        StalledLineCase{"hangs up after 800 bytes", 0, Faults::hangUpAfterBytes(800), kvrtrn32::TimedOut},
        StalledLineCase{"slow but steady", 0, Faults::slowLine(3ms), 0}));

TEST_F(TransferTest, EchoFamilyHandshakesEveryByte)
{
    EchoInstrument instrument(Port + 1);
    instrument.setMemory(pattern(255, 0x05));
    EXPECT_EQ(transfer(0), 0);
    EXPECT_EQ(imageBytes(), instrument.memory());
    // One sequence answer is expected per memory byte, 1 to 255 in order, which just fits a byte
    // without wrapping.
    std::vector<std::uint8_t> sequences(255);
    std::iota(sequences.begin(), sequences.end(), std::uint8_t{1});
    EXPECT_EQ(instrument.sequenceAnswers(), sequences);
    EXPECT_EQ(instrument.closingAnswers(), std::vector<std::uint8_t>{7});
    EXPECT_TRUE(instrument.finished());
}

TEST_F(TransferTest, EchoFamilyThatNeverWakesTimesOut)
{
    EchoInstrument instrument(Port + 1);
    instrument.line().setFaults(Faults::silence());
    EXPECT_EQ(transfer(0), kvrtrn32::TimedOut);
    EXPECT_TRUE(imageBytes().empty());
}

// A transfer the user stops, with Cancel or by closing the window, is cancelled and leaves no image.
TEST_F(TransferTest, StoppingTheWindowCancels)
{
    // The instrument is healthy, so the transfer would succeed if left alone; the stop at 400 ms
    // has to arrive while it is still running.
    for (WindowDriver::Stop stop : {WindowDriver::Stop::CancelButton, WindowDriver::Stop::CloseWindow}) {
        PacketInstrument instrument(Port + 1, 1);
        fill(instrument, 1);
        EXPECT_EQ(transfer(1, 40, stop, 400), kvrtrn32::Cancelled);
        EXPECT_TRUE(imageBytes().empty());
    }
}

TEST_F(TransferTest, UnknownFamilyOpensNoWindowAndNoPort)
{
    // The instrument is attached only as a witness: an empty list of line changes shows that the
    // port was not touched.
    PacketInstrument instrument(Port + 1, 1);
    EXPECT_EQ(transfer(5), kvrtrn32::NothingToDo);
    EXPECT_FALSE(m_sawWindow);
    EXPECT_TRUE(instrument.line().lines().changes().empty());
    EXPECT_FALSE(std::filesystem::exists(imagePath()));
}

TEST_F(TransferTest, PortSetUpFailuresEndTheCallWithAnEmptyImage)
{
    // No device at COM3.
    EXPECT_EQ(transfer(1), 1);
    // The image file is created before the port is opened, so a port failure leaves it behind with
    // no content, whereas an unknown family creates none.
    EXPECT_TRUE(std::filesystem::exists(imagePath()));
    EXPECT_TRUE(imageBytes().empty());
}

TEST_F(TransferTest, ImageFileThatCannotBeCreatedEndsTheCallBeforeThePort)
{
    PacketInstrument instrument(Port + 1, 1);
    const KVRTransferBlock block = transferBlock(1, Port, (folder() / "missing" / "PROFILE.CVN").string());
    // File errors are reported as 900 plus the error's code, which keeps them apart from the port
    // set-up result of 1 above.
    EXPECT_EQ(KVRTransferProMem(&block), 900 + legacy::code(legacy::FileError::NotFound));
    EXPECT_TRUE(instrument.line().lines().changes().empty());
}

TEST_F(TransferTest, FileNameEndsAtItsFirstNul)
{
    ImageInstrument instrument(Port + 1);
    instrument.setMemory(pattern(257 + 10, 0x40));
    // The call is made directly here because transfer() builds its own block and this test has to
    // alter one first.
    WindowDriver driver;
    KVRTransferBlock block = transferBlock(2, Port, "PROFILE.CVN", 1);
    // The name has 11 characters and its terminator at index 11, so the extra bytes start right
    // behind it and must not become part of the file name.
    std::memcpy(block.FILENAME + 12, "other bytes", 11);
    EXPECT_EQ(KVRTransferProMem(&block), 0);
    EXPECT_EQ(imageBytes(), instrument.reply());
}

} // namespace
} // namespace transfertest
