// The client's blocks as the libraries receive them, its calling order and its exception rules, with the
// recording double in the libraries' place.
#include "LegacyFiles.h"
#include "RecordingLibraries.h"
#include "TKVR.h"
#include "datastore/helpers/FixString.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;
using platform::ScriptedDialogs;

// One field of a block: a 32-bit number, or a text of `width` bytes that ends with its zero.
struct Field {
    // Used only to label a failed expectation.
    const char *name;
    std::size_t offset;
    std::size_t width; // 0 for a number
    std::variant<std::int32_t, std::string> value;
};

// Copies the bytes out, which works at any alignment. The four bytes from the offset on must lie
// inside the block, as nothing checks that here.
std::int32_t NumberAt(const Bytes &block, std::size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

// The text before the field's first zero; no value when the field holds no zero at all.
std::optional<std::string> TextAt(const Bytes &block, std::size_t offset, std::size_t width)
{
    const auto begin = block.begin() + static_cast<long>(offset);
    const auto end = std::find(begin, begin + static_cast<long>(width), 0);
    // Keeps a field without its zero apart from an empty text, which comes back as an empty
    // string.
    if (end == begin + static_cast<long>(width))
        return std::nullopt;
    return std::string(begin, end);
}

// The type held in the value picks the comparison, so the width of a number is ignored. A text
// without its zero ends this helper and leaves the remaining fields unchecked, while the calling
// test goes on.
void ExpectFields(const Bytes &block, const std::vector<Field> &fields)
{
    for (const Field &f : fields) {
        if (const auto *number = std::get_if<std::int32_t>(&f.value)) {
            EXPECT_EQ(NumberAt(block, f.offset), *number) << f.name;
        } else {
            const std::optional<std::string> text = TextAt(block, f.offset, f.width);
            ASSERT_TRUE(text.has_value()) << f.name << ": no terminating zero inside the field";
            EXPECT_EQ(*text, std::get<std::string>(f.value)) << f.name;
        }
    }
}

// The transfer block's fields as the logbook fills them; the settings write moves every field from
// offset 24 on by 4 bytes for its sample rate.
std::vector<Field> TransferFields(std::int32_t family, std::int32_t action, std::int32_t port,
                                  std::int32_t delay, const std::string &image, const std::string &title,
                                  const std::string &line3, const std::string &start, std::size_t shift = 0)
{
    // The fields follow each other without gaps: ten numbers fill bytes 0 to 39, FONTNAME starts
    // at 40 and FILENAME at 40 + 41 = 81. The last text ends at 1546 + 21 = 1567, the size the
    // transfer test expects. With a shift of 4 the end is 1571, where the settings block's
    // personal text begins.
    return {{"DCTYPE", 0, 0, family},
            {"ACTION", 4, 0, action},
            {"XPOS", 8, 0, 50},
            {"YPOS", 12, 0, 50},
            {"COMPORTNUMBER", 16, 0, port},
            {"TIMEDELAY", 20, 0, delay},
            {"ICONNUMBER", 24 + shift, 0, 6},
            {"FONTSIZE", 28 + shift, 0, 8},
            {"FONTSTYLE", 32 + shift, 0, 0},
            {"FONTCHARSET", 36 + shift, 0, 0},
            {"FONTNAME", 40 + shift, 41, std::string("Tahoma")},
            {"FILENAME", 81 + shift, 256, image},
            {"HELPFILENAME", 337 + shift, 41, std::string("QZ.HLP")},
            {"HELPCONTEXTSTRING", 378 + shift, 41, std::string("myPellixTrans")},
            {"TITLE", 419 + shift, 256, title},
            {"LINE1", 675 + shift, 256, std::string("Make sure your dive computer is in its LNK-PC mode.")},
            {"LINE2", 931 + shift, 256, std::string("Connect the PC-Interface to your dive computer.")},
            {"LINE3", 1187 + shift, 256, line3},
            {"STARTBUTTONTEXT", 1443 + shift, 41, start},
            {"CANCELBUTTONTEXT", 1484 + shift, 41, std::string("&Cancel")},
            {"PCTMESSAGETEXT", 1525 + shift, 21, std::string("%")},
            {"PROGRESSTEXT", 1546 + shift, 21, std::string("Progress")}};
}

// Puts the client between a temporary program folder, scripted dialogs and the recording
// libraries, so a test sees both what reaches a library and what the user is shown.
class TKVRBlocks : public testing::Test
{
protected:
    // The recorder's state is global, so it is emptied here as well as in TearDown. When the
    // temporary folder is not valid, the fatal assertion keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folders = std::make_unique<platform::ScopedFolders>(
            platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ")));
        m_dialogs = std::make_unique<platform::ScopedDialogs>(m_scripted);
        recording::Reset();
    }
    void TearDown() override
    {
        recording::Reset();
        // Takes away a catalogue that a test has set; otherwise its texts would show up in the
        // blocks of later tests.
        SetLanguageCatalogue(nullptr);
    }

    std::string Image() const { return (m_dir.path() + "/PROFILE.CVN").toStdString(); }
    std::string Dump() const { return (m_dir.path() + "/varvikdevice.txt").toStdString(); }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const recording::Call &call : recording::Calls())
            names.push_back(call.entry);
        return names;
    }
    // Uses at(), so a call that was not made ends in an exception instead of a read past the list.
    const Bytes &Block(std::size_t i) const { return recording::Calls().at(i).block; }

    // The order of these members matters: the folder override is destroyed before the directory it
    // points into, and the dialog override before the scripted dialogs it was given.
    QTemporaryDir m_dir;
    ScriptedDialogs m_scripted;
    std::unique_ptr<platform::ScopedFolders> m_folders;
    std::unique_ptr<platform::ScopedDialogs> m_dialogs;
    TKVR m_kvr;
};

// The transfer has no script and so answers 0, which is what makes the client go on to the
// translation. The arguments are family, model name, port and delay: port 2 and delay 40 arrive
// unchanged in COMPORTNUMBER and TIMEDELAY.
TEST_F(TKVRBlocks, TransferAndTranslationBlocksHoldTheirTablesValues)
{
    recording::SetScript("KVRTranslateProfMem", recording::Returns(0));
    EXPECT_EQ(m_kvr.TransferProMem(3, QStringLiteral("Corvane"), 2, 40), 0);
    ASSERT_EQ(Entries(), (std::vector<std::string>{"KVRTransferProMem", "KVRTranslateProfMem"}));

    ASSERT_EQ(Block(0).size(), 1567u);
    ExpectFields(Block(0), TransferFields(3, 1, 2, 40, Image(), "Transfer from Corvane",
                                          "Click 'transfer' to begin.", "&Transfer"));
    ASSERT_EQ(Block(1).size(), 952u);
    // Again without gaps, up to 911 + 41 = 952. FILENAME is the image that the transfer block
    // named too, so the translation reads what the transfer was told to write. The help file's
    // name is in small letters here and in capitals in the transfer block, and the comparison is
    // exact.
    ExpectFields(Block(1), {{"DCTYPE", 0, 0, 3},
                            {"EXPORTMODE", 4, 0, 2},
                            {"FONTSIZE", 8, 0, 8},
                            {"FONTSTYLE", 12, 0, 0},
                            {"FONTCHARSET", 16, 0, 0},
                            {"FONTNAME", 20, 41, std::string("Tahoma")},
                            {"FILENAME", 61, 256, Image()},
                            {"EXPFILENAME", 317, 256, Dump()},
                            {"TITLE", 573, 256, std::string("Transfer profile")},
                            {"CANCELBUTTONTEXT", 829, 41, std::string("Cancel")},
                            {"HELPFILENAME", 870, 41, std::string("qz.hlp")},
                            {"HELPCONTEXTSTRING", 911, 41, std::string("translate")}});
    EXPECT_TRUE(m_scripted.Calls().empty());
}

// The personal text always fills its 31 bytes: at most 30 characters, then blanks. "Ann Diver!"
// has 10 characters and gets 21 blanks, and 45 letters are cut to 30 with one blank behind them.
TEST_F(TKVRBlocks, SettingsBlockCarriesActionRateAndTheBlankPaddedPersonalText)
{
    struct Case {
        std::string personal;
        std::string field; // the 31 bytes the instrument is sent from
    } cases[] = {
        {"", std::string(31, ' ')},
        {"Ann Diver!", "Ann Diver!" + std::string(21, ' ')},
        {std::string(30, 'Z'), std::string(30, 'Z') + " "},
        // Longer than the settings page allows: cut, and nothing beyond the field.
        {std::string(45, 'Q'), std::string(30, 'Q') + " "},
    };
    for (const Case &c : cases) {
        // Empties the list in each round, so that Block(0) is this round's call.
        recording::Reset();
        recording::SetScript("KVRWriteSettings", recording::Returns(0));
        // The arguments are action, family, text, sample rate, port and delay. TransferFields
        // takes the family before the action, so the first two change places below.
        EXPECT_EQ(m_kvr.WriteSettings(0x0A, 4, QString::fromStdString(c.personal), 30, 5, 60), 0);
        ASSERT_EQ(Entries(), std::vector<std::string>{"KVRWriteSettings"}) << c.personal;
        const Bytes &block = Block(0);
        ASSERT_EQ(block.size(), 1602u);
        std::vector<Field> fields =
            TransferFields(4, 0x0A, 5, 60, Image(), "Write settings", "Click 'Update settings' to begin.",
                           "&Update settings", 4);
        // The sample rate sits at offset 24, in the four bytes that the shift of 4 opens between
        // TIMEDELAY and ICONNUMBER.
        fields.push_back({"DCSAMPLERATE", 24, 0, 30});
        ExpectFields(block, fields);
        // Compared as a plain range and not through ExpectFields, because this field has no
        // terminating zero: 1602 - 1571 = 31 bytes.
        EXPECT_EQ(std::string(block.begin() + 1571, block.end()), c.field) << c.personal.size();
    }
    EXPECT_TRUE(m_scripted.Calls().empty());
}

// Negative answers of the probe and the export come back to the caller as they are.
TEST_F(TKVRBlocks, ProbeAndExportBlocks)
{
    recording::SetScript("KVRTestPCIF", recording::Returns(-10));
    EXPECT_EQ(m_kvr.TestPCIF(), -10);
    recording::SetScript("ExportLog", recording::Returns(-1000));
    EXPECT_EQ(m_kvr.ExportLog(QStringLiteral("/data/out/export.csv"), QStringLiteral("/data/old/DIVES.TPS")),
              -1000);
    ASSERT_EQ(Entries(), (std::vector<std::string>{"KVRTestPCIF", "ExportLog"}));
    // Two 32-bit numbers with the low byte first, 0 and 10.
    EXPECT_EQ(Block(0), (Bytes{0, 0, 0, 0, 10, 0, 0, 0}));
    ASSERT_EQ(Block(1).size(), 512u);
    // The block holds the names the other way round than the call: ExportLog takes the export file
    // first, the block the logbook first. Two different folders make a mix-up visible.
    ExpectFields(Block(1), {{"IMPORTFILENAME", 0, 256, std::string("/data/old/DIVES.TPS")},
                            {"EXPORTFILENAME", 256, 256, std::string("/data/out/export.csv")}});
}

TEST_F(TKVRBlocks, TextsAreCutInsideTheirFields)
{
    // A catalogue whose texts are longer than the transfer window's fields.
    const QString longLine(300, QLatin1Char('L'));
    // Replaces the built-in texts with just two entries, one that lands in LINE1 and one in
    // PROGRESSTEXT. LINE2 has no entry and comes out empty, while the start button keeps its text.
    SetLanguageCatalogue(std::make_shared<const TStringCatalogue>(TStringCatalogue::Parse(
        QStringLiteral("13250\t%1\n815\tProgress of the transfer so far\n").arg(longLine).toUtf8())));
    // Any failure would do: it stops the client before the translation, so a single block is left
    // to check.
    recording::SetScript("KVRTransferProMem", recording::Returns(99));
    m_kvr.TransferProMem(1, QString(300, QLatin1Char('M')), 0, 40);
    ASSERT_EQ(Entries(), std::vector<std::string>{"KVRTransferProMem"});
    // One byte of each field is kept for the zero. In 256 bytes the 14 characters of "Transfer
    // from " leave 255 - 14 = 241 for the model, and the 21 bytes of PROGRESSTEXT hold 20
    // characters.
    ExpectFields(Block(0), {{"TITLE", 419, 256, "Transfer from " + std::string(241, 'M')},
                            {"LINE1", 675, 256, std::string(255, 'L')},
                            {"PROGRESSTEXT", 1546, 21, std::string("Progress of the tran")},
                            // The field behind each cut text is whole.
                            {"LINE2", 931, 256, std::string()},
                            {"STARTBUTTONTEXT", 1443, 41, std::string("&Transfer")},
                            {"FILENAME", 81, 256, Image()}});
}

// The texts are sent in Windows-1252, one byte for each character: the u with diaeresis is FC and
// the euro sign 80. A character outside that page, such as the Greek capital omega, becomes a
// question mark. An empty model leaves the title's blank at the end.
TEST_F(TKVRBlocks, ModelNameTextsInTheLibrariesCodePage)
{
    struct Case {
        QString model;
        std::string title;
    } cases[] = {
        {QString(), "Transfer from "},
        {QStringLiteral("Pellix \u00fc\u20ac"), "Transfer from Pellix \xfc\x80"},
        {QStringLiteral("\u03a9mega"), "Transfer from ?mega"},
    };
    for (const Case &c : cases) {
        recording::Reset();
        // With 102 the client neither translates nor shows a message, so only the transfer block
        // matters here.
        recording::SetScript("KVRTransferProMem", recording::Returns(102));
        m_kvr.TransferProMem(0, c.model, 0, 40);
        ExpectFields(Block(0), {{"TITLE", 419, 256, c.title}});
    }
}

// A path that is too long is refused and not cut as the window texts are, since a cut path would
// name another file. The 250 letters and "/PROFILE.CVN" already make 262 characters, more than the
// 255 that fit before the zero.
TEST_F(TKVRBlocks, FileNamesThatDoNotFitReachNoLibrary)
{
    // A data folder whose path leaves no room for the file names in their 256-byte fields.
    const QString deep = m_dir.path() + QLatin1Char('/') + QString(250, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(deep));
    platform::ScopedFolders folders(platform::ProgramFolders::InFolder(deep, QStringLiteral("QZ")));

    // The code tells which call refused: 905 for the transfer and the settings write, 1005 for the
    // translation. The export answers -20 for the logbook's name and -10 for the export file's.
    EXPECT_EQ(m_kvr.TransferProMem(1, QStringLiteral("Pellix"), 0, 40), 905);
    EXPECT_EQ(m_kvr.TranslateProfMem(1), 1005);
    EXPECT_EQ(m_kvr.WriteSettings(2, 1, QStringLiteral("Ann"), 20, 0, 40), 905);
    const QString longName = QStringLiteral("/tmp/") + QString(260, QLatin1Char('n'));
    EXPECT_EQ(m_kvr.ExportLog(QStringLiteral("/tmp/export.csv"), longName), -20);
    EXPECT_EQ(m_kvr.ExportLog(longName, QStringLiteral("/tmp/DIVES.TPS")), -10);
    EXPECT_TRUE(recording::Calls().empty());
    // The transfer shows its failure as any other.
    EXPECT_EQ(m_scripted.Messages(), QStringList{QStringLiteral(" (905)")});
}

// Only a transfer result of 0 leads on to the translation, whose result then replaces it. Every
// other result in the table is returned as it is, and all but 102 are shown with the number in
// brackets; 905 has no text of its own, so only the number appears.
TEST_F(TKVRBlocks, TransferResultDecidesBetweenMessageAndTranslation)
{
    struct Case {
        std::int32_t transfer;
        std::int32_t result;
        bool translated;
        QStringList messages;
    } cases[] = {
        {0, 1046, true, {}}, // the translation's own failure comes back unshown
        {99, 99, false, {QStringLiteral("Operation timed out (99)")}},
        {102, 102, false, {}},
        {103, 103, false, {QStringLiteral("Invalid transfer action (103)")}},
        {1, 1, false, {QStringLiteral("No UART at this com port number (1)")}},
        {905, 905, false, {QStringLiteral(" (905)")}},
    };
    for (const Case &c : cases) {
        recording::Reset();
        // Messages pile up in the dialogs just as calls do in the recorder, so both are emptied
        // for each row.
        m_scripted.Clear();
        recording::SetScript("KVRTransferProMem", recording::Returns(c.transfer));
        // Set for every row and different from all the transfer results, so a returned 1046 can
        // only come from the translation.
        recording::SetScript("KVRTranslateProfMem", recording::Returns(1046));
        EXPECT_EQ(m_kvr.TransferProMem(2, QStringLiteral("Brontel"), 1, 40), c.result) << c.transfer;
        EXPECT_EQ(Entries().size(), c.translated ? 2u : 1u) << c.transfer;
        EXPECT_EQ(m_scripted.Messages(), c.messages) << c.transfer;
        for (const ScriptedDialogs::Call &call : m_scripted.Calls())
            EXPECT_EQ(call.icon, platform::MessageIcon::Information);
    }
}

// There are three ways to deal with a throwing library: the probe, the export and the settings
// write return -1 in silence, the translation shows the text and returns -1, and the transfer lets
// the exception out.
TEST_F(TKVRBlocks, ExceptionsOfTheLibraries)
{
    for (const char *entry :
         {"KVRTransferProMem", "KVRTranslateProfMem", "KVRTestPCIF", "ExportLog", "KVRWriteSettings"})
        recording::SetScript(entry, recording::Raises());

    EXPECT_EQ(m_kvr.TestPCIF(), -1);
    EXPECT_EQ(m_kvr.ExportLog(QStringLiteral("/tmp/e.csv"), QStringLiteral("/tmp/DIVES.TPS")), -1);
    EXPECT_EQ(m_kvr.WriteSettings(2, 1, QStringLiteral("Ann"), 20, 0, 40), -1);
    // Has to be checked before the translation is called, which adds the first message.
    EXPECT_TRUE(m_scripted.Calls().empty()) << "these fail silently";

    EXPECT_EQ(m_kvr.TranslateProfMem(1), -1);
    EXPECT_EQ(m_scripted.Messages(), QStringList{QStringLiteral("TKVR::ConnectToDC:library fault")});

    m_scripted.Clear();
    EXPECT_THROW(m_kvr.TransferProMem(1, QStringLiteral("Pellix"), 0, 40), std::runtime_error);
    EXPECT_TRUE(m_scripted.Calls().empty()) << "the transfer's caller handles it";
}

TEST_F(TKVRBlocks, AnOldDumpIsGoneBeforeTheTranslationRuns)
{
    const QString dump = QString::fromStdString(Dump());
    // The assertion inside leaves only the lambda, so a dump that could not be written does not
    // end the test.
    auto writeOldDump = [&] {
        QFile file(dump);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("10,old instrument\r\n");
    };
    writeOldDump();
    // Starts as true, so the test also fails when the translation's action is not run at all.
    bool sawOldDump = true;
    // Looks from inside the library call, the one moment that shows the old dump was removed
    // before the translation and not merely overwritten by it.
    recording::SetScript("KVRTranslateProfMem", recording::Runs([&] { sawOldDump = QFile::exists(dump); }));
    EXPECT_EQ(m_kvr.TransferProMem(1, QStringLiteral("Pellix"), 0, 40), 0);
    EXPECT_FALSE(sawOldDump);
    EXPECT_EQ(download::DeviceDumpPath(), dump) << "the panel's import reads the same file";

    // A failed transfer translates nothing, and the panel imports nothing after it either.
    writeOldDump();
    recording::SetScript("KVRTransferProMem", recording::Returns(99));
    EXPECT_EQ(m_kvr.TransferProMem(1, QStringLiteral("Pellix"), 0, 40), 99);
    // The list was not emptied after the first transfer, so its last entry is what counts: a
    // translation after the failure would stand there instead.
    EXPECT_EQ(Entries().back(), "KVRTransferProMem");
}

} // namespace
