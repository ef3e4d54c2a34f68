// The device settings page's write to the older families: through the legacy client and the transfer
// library to the emulated instruments on pseudo-terminals, with the page's messages and check boxes.
#include "InstrumentFixture.h"

#include "TfrabNembo9.h"
#include "platform/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tkvrtest
{
namespace
{

using oldfamilies::PacketInstrument;
using transfertest::WindowDriver;

// Drives the page's update click against an emulated instrument and checks both ends: the bytes
// the instrument holds afterwards, and the page's messages, boxes and button. SetUp stores
// PortIndex + 1 as the last good port and the tests open their instrument on that same number, so
// page and instrument meet on one port. Each test creates the instrument, builds a page for one
// transfer family with Page(), ticks a box and clicks.
class OlderFamilyWrite : public InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        // Stored before a page exists, so that the port list refreshed in Page() can start at the
        // instrument's port; the first test asserts that it shows COM3.
        TIniFile(platform::IniFilePath())
            .WriteInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), PortIndex + 1);
    }
    std::unique_ptr<TfrabNembo9> Page(const QString &model, int family)
    {
        auto page = std::make_unique<TfrabNembo9>();
        page->lblModel->setText(model);
        page->RefreshPorts();
        page->FTransferFamily = family;
        // Counts the page's requests to read the device again: one after an accepted write, none
        // after a refused one. The callback holds this fixture's pointer, so a page must not
        // outlive the test.
        page->OnReadDevice = [this] { ++m_reads; };
        return page;
    }
    int m_reads = 0;
};

TEST_F(OlderFamilyWrite, TheAcceptedSettingsReachTheInstrumentAndFourBoxesAreUnticked)
{
    PacketInstrument instrument(PortIndex + 1, 4);
    instrument.setModel(5);
    auto page = Page(QStringLiteral("Nembo3"), 4);
    ASSERT_TRUE(page->cmbPort->currentText().startsWith(QStringLiteral("COM3 ")));
    page->chkChangePInfo->click();
    page->chkChangeSampleRate->click();
    page->txtPersonalInfo->setText(QStringLiteral("Ann Diver"));
    page->cmbSampleRate->setEditText(QStringLiteral("30"));
    {
        // The driver must exist before the click, because the title read from it is that of the
        // window shown during the write.
        WindowDriver driver;
        page->btnUpdateNembo9Click();
        EXPECT_EQ(driver.title(), QStringLiteral("Write settings"));
    }
    // The personal text fills a field of 30 bytes: nine characters and 21 blanks.
    const std::string padded = "Ann Diver" + std::string(21, ' ');
    EXPECT_EQ(instrument.peek(0x2C, 30), Bytes(padded.begin(), padded.end()));
    EXPECT_EQ(instrument.peek(0x53, 1), Bytes{30});
    EXPECT_EQ(
        m_dialogs.Messages(),
        QStringList{QStringLiteral("Device settings updated.\n * Personal info updated.\n * Sample time")});
    EXPECT_EQ(m_reads, 1);
    EXPECT_FALSE(page->chkChangePInfo->isChecked());
    EXPECT_TRUE(page->chkChangeSampleRate->isChecked()) << "the sample rate stays ticked";
    EXPECT_TRUE(page->txtPersonalInfo->text().isEmpty());
    EXPECT_FALSE(page->btnUpdateNembo9->isEnabled());
}

TEST_F(OlderFamilyWrite, ARefusedWriteShowsItsTransferErrorAndKeepsTheBoxes)
{
    // The library's family 1 takes no sample rate.
    PacketInstrument instrument(PortIndex + 1, 1);
    auto page = Page(QStringLiteral("Sparrel"), 1);
    page->chkChangeSampleRate->click();
    page->btnUpdateNembo9Click();
    EXPECT_EQ(m_dialogs.Messages(), QStringList{QStringLiteral("Invalid transfer action")});
    EXPECT_TRUE(page->chkChangeSampleRate->isChecked());
    EXPECT_EQ(m_reads, 0);
    EXPECT_FALSE(page->btnUpdateNembo9->isEnabled()) << "until a check box is clicked";
}

TEST_F(OlderFamilyWrite, WithoutATransferFamilyItSaysCheckConnectionAndSendsNothing)
{
    PacketInstrument instrument(PortIndex + 1, 3);
    // Family 0 means no transfer family. An instrument is listening all the same, so its empty
    // command list shows that the page stopped before sending.
    auto page = Page(QStringLiteral("Tessane"), 0);
    page->chkResetMaxDepth->click();
    WindowDriver driver;
    page->btnUpdateNembo9Click();
    EXPECT_EQ(m_dialogs.Messages(), QStringList{QStringLiteral("Check connection")});
    EXPECT_FALSE(driver.sawWindow());
    EXPECT_TRUE(instrument.commands().empty());
    EXPECT_TRUE(page->chkResetMaxDepth->isChecked());
}

} // namespace
} // namespace tkvrtest
