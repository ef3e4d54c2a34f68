// The client's whole road against the emulated older instruments: transfer and translation into the dump,
// the messages of a failed transfer, Cancel in either window, settings writes and the cable probe.
#include "InstrumentFixture.h"

#include "KvrTranslateExports.h"
#include "LegacyFiles.h"
#include "LegacyLogbookBuilder.h"
#include "TranslateTestSupport.h"

#include <QFile>

namespace tkvrtest
{
namespace
{

using oldfamilies::ImageInstrument;
using oldfamilies::PacketInstrument;
using oldfamilies::ProbePeer;
using transfertest::WindowDriver;

// Runs the same test once for each family number given to the instantiation below.
class EveryFamily : public InstrumentFixture, public testing::WithParamInterface<int>
{
};

// Gets the expected text by calling the translation library directly on the instrument's memory,
// so no dump has to be stored for each family. The client's dump must match it byte for byte.
TEST_P(EveryFamily, TransferLeavesTheDumpThatTheTranslationOfTheInstrumentsMemoryWrites)
{
    const int family = GetParam();
    EmulatedInstrument instrument(family, ImageWithDives(family));
    // Lines left over from this old dump would make the final comparison fail.
    WriteOldDump();
    {
        WindowDriver driver;
        EXPECT_EQ(m_kvr.TransferProMem(family, QStringLiteral("Pellix"), PortIndex, 40), 0);
        EXPECT_EQ(driver.title(), QStringLiteral("Transfer from Pellix"));
    }
    EXPECT_TRUE(m_dialogs.Calls().empty());

    // The translation on its own, of what the instrument holds, into a file of the test's.
    const std::filesystem::path image = folder() / "instrument.CVN";
    {
        const Bytes bytes = instrument.image();
        // The stream is a temporary and closes at the end of the statement, so the image is
        // complete on disk before the translation reads it.
        std::ofstream(image, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const KVRTranslateBlock block = translate_test::blockFor(family, 2, image, folder() / "expected.txt");
    ASSERT_EQ(KVRTranslateProfMem(&block), 0);
    const std::string expected = translate_test::readFile(folder() / "expected.txt");
    // Without this check two dumps without dives would also compare equal and prove nothing.
    EXPECT_NE(expected.find("\r\n20,"), std::string::npos) << "the dump holds dives";
    EXPECT_EQ(DumpText(), expected);
}

INSTANTIATE_TEST_SUITE_P(Families, EveryFamily, testing::Values(0, 1, 2, 3, 4));

TEST_F(InstrumentFixture, UnknownFamilyShowsItsTextAndTranslatesNothing)
{
    // The old dump serves as a witness: a translation would have removed it first, so finding it
    // afterwards means that none was started.
    WriteOldDump();
    WindowDriver driver;
    EXPECT_EQ(m_kvr.TransferProMem(5, QStringLiteral("Lirrit"), PortIndex, 40), 103);
    EXPECT_FALSE(driver.sawWindow());
    EXPECT_EQ(m_dialogs.Messages(), QStringList{QStringLiteral("Invalid transfer action (103)")});
    EXPECT_EQ(m_dialogs.Calls().front().icon, platform::MessageIcon::Information);
    EXPECT_TRUE(DumpExists()) << "no translation ran";
}

TEST_F(InstrumentFixture, CancelInTheTransferWindowShowsNothing)
{
    EmulatedInstrument instrument(1, ImageWithDives(1));
    // Set before the transfer begins, so that it cannot finish before Cancel is pressed.
    instrument.line().setFaults(Silent());
    WindowDriver driver(WindowDriver::Stop::CancelButton, 100);
    EXPECT_EQ(m_kvr.TransferProMem(1, QStringLiteral("Pellix"), PortIndex, 40), 102);
    EXPECT_TRUE(driver.sawWindow());
    EXPECT_TRUE(m_dialogs.Calls().empty());
    EXPECT_FALSE(DumpExists());
}

// The transfer itself succeeds here and 102 comes from the translation. The round with an old dump
// matters because the panel would otherwise import the lines of an earlier transfer.
TEST_F(InstrumentFixture, CancelInTheTranslateWindowLeavesNoDumpAlsoWhenAnOldOneWasThere)
{
    for (const bool oldDump : {false, true}) {
        EmulatedInstrument instrument(3, ImageWithDives(3));
        if (oldDump)
            WriteOldDump();
        WindowDriver driver;
        // Both helpers must exist before the call, which returns only when the transfer and the
        // translation are over.
        TranslateCanceller canceller;
        EXPECT_EQ(m_kvr.TransferProMem(3, QStringLiteral("Tessane"), PortIndex, 40), 102) << oldDump;
        EXPECT_TRUE(canceller.pressed());
        EXPECT_FALSE(DumpExists()) << oldDump;
        EXPECT_TRUE(m_dialogs.Calls().empty()) << "a translation's result is the caller's to show";
    }
}

// What the instrument holds after the write, for each family and the ACTION bits it accepts.
TEST_F(InstrumentFixture, SettingsWriteReachesTheInstrumentWithTheBlankPaddedText)
{
    const QString personal = QStringLiteral("Ann Diver, +1 555 0100");
    // The text has 22 characters and gets 8 blanks. It must not be longer than 30, or the unsigned
    // count would wrap round.
    const std::string padded30 = personal.toStdString() + std::string(30 - personal.size(), ' ');
    const Bytes text30(padded30.begin(), padded30.end());
    struct Case {
        int family;
        int action;
        std::uint8_t model;
        std::uint16_t rateAddress;
    } cases[] = {{1, 0x0A, 20, 0x24}, {3, 0x0A, 10, 0x53}, {4, 0x0A, 5, 0x53}};
    for (const Case &c : cases) {
        // The client counts ports from 0 and the emulated instruments from 1, hence the added one.
        PacketInstrument instrument(PortIndex + 1, c.family);
        instrument.setModel(c.model);
        WindowDriver driver;
        EXPECT_EQ(m_kvr.WriteSettings(c.action, c.family, personal, 30, PortIndex, 40), 0) << c.family;
        EXPECT_EQ(driver.title(), QStringLiteral("Write settings"));
        EXPECT_EQ(instrument.peek(0x2C, 30), text30) << c.family;
        // The braces make a list of one byte with the value 30; parentheses would make 30 zero
        // bytes.
        EXPECT_EQ(instrument.peek(c.rateAddress, 1), Bytes{30}) << c.family;
    }

    ImageInstrument image(PortIndex + 1);
    image.setMemory(Bytes(257 + 40, 0x21));
    {
        WindowDriver driver;
        EXPECT_EQ(m_kvr.WriteSettings(0x0A, 2, personal, 30, PortIndex, 1), 0);
    }
    // Family 2 gets its settings as messages: N with the first 20 characters of the text, here
    // "Ann Diver, +1 555 01", and T with the rate as one byte, 1E in hexadecimal being 30.
    EXPECT_EQ(image.settingsReceived(),
              (std::vector<std::string>{"N" + padded30.substr(0, 20), std::string("T\x1E")}));

    // Nothing that the family accepts.
    for (const auto &[family, action] : {std::pair{1, 0x08}, std::pair{2, 0x04}, std::pair{3, 0x01}}) {
        PacketInstrument instrument(PortIndex + 1, family == 2 ? 1 : family);
        // What counts is whether an accepted bit is left: family 1 refuses 0x08 alone but takes
        // 0x0A above, which is 0x02 and 0x08 together.
        EXPECT_EQ(m_kvr.WriteSettings(action, family, personal, 30, PortIndex, 40), 103) << family;
    }
    EXPECT_TRUE(m_dialogs.Calls().empty()) << "the settings page shows the result";
}

// A cable is reported by its port index and a modem by -10. Each peer lives in its own block, so
// the first has left its port before the second probe.
TEST_F(InstrumentFixture, ProbeFindsTheCableOrTheModem)
{
    {
        ProbePeer cable(PortIndex + 1, ProbePeer::Kind::Cable);
        EXPECT_EQ(m_kvr.TestPCIF(), PortIndex);
    }
    {
        // The last port probed, index 7, answers as a modem.
        ProbePeer modem(8, ProbePeer::Kind::Modem);
        EXPECT_EQ(m_kvr.TestPCIF(), -10);
    }
}

// The export library as the program loads it, on a logbook of the previous version.
TEST_F(InstrumentFixture, ExportOfThePreviousVersionsLogbook)
{
    tpstest::LegacyLogbookBuilder builder("2.0");
    builder.dive(1).set("DIVENUMBER", 4321);
    const std::filesystem::path database = folder() / "old logbook" / "DIVES.TPS";
    std::filesystem::create_directories(database.parent_path());
    builder.save(database.string());
    const QString exportName = QString::fromStdString((folder() / "export.csv").string());

    // The extension of the given name is replaced: export.csv leads to export.CSV and, for the
    // other tables, to names such as export$PRO.CSV.
    EXPECT_EQ(m_kvr.ExportLog(exportName, QString::fromStdString(database.string())), 0);
    for (const char *suffix : {".CSV", "$PRO.CSV", "$DGE.CSV", "$NOT.CSV", "$BOAT.CSV", "$LOC.CSV",
                               "$SITE.CSV", "$BUD.CSV", "$KIT.CSV", "$KIT2.CSV"})
        EXPECT_TRUE(std::filesystem::exists(folder() / (std::string("export") + suffix))) << suffix;
    EXPECT_NE(translate_test::readFile(folder() / "export.CSV").find("4321"), std::string::npos);

    // A logbook that does not exist gives -20, and the client returns it without a message.
    EXPECT_EQ(m_kvr.ExportLog(exportName, QString::fromStdString((folder() / "missing.TPS").string())), -20);
    EXPECT_TRUE(m_dialogs.Calls().empty());
}

} // namespace
} // namespace tkvrtest
