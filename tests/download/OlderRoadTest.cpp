// The older family's whole road from the dive-computer panel over pseudo-terminals: the Connect button
// with "Other Varvik DC" and the model menu's older models, through the transfer library and the
// translation into the dump, into the logbook and onto the device tree; Cancel in the transfer window;
// and the cable test. Screenshots of the panel after a connect, of the tree's popup and of the cable
// test's result land in the build folder.
#include "OlderRoadFixture.h"

#include "TKVR.h"
#include "datastore/helpers/FixString.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace tkvrtest
{
namespace
{

using oldfamilies::ProbePeer;
using transfertest::WindowDriver;

QString ShotPath(const QString &name)
{
    return QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath(name);
}

// The panel shown in a window of the test's for a screenshot, and given back to the fixture, which owns
// it, however the test ends.
class Shown
{
public:
    // The window takes the panel as its child for as long as this object lives. The panel must
    // outlive this object, which keeps a reference to it.
    explicit Shown(TfraNembo9 &panel) : m_panel(panel)
    {
        m_layout = new QVBoxLayout(&window);
        m_panel.setParent(&window);
        m_layout->addWidget(&m_panel);
    }
    // Runs before the member window is destroyed. A QWidget deletes its children, so a panel still
    // in it would be deleted there and once more by the fixture's unique_ptr.
    ~Shown() { m_panel.setParent(nullptr); }
    void add(QWidget *widget) { m_layout->addWidget(widget); }
    QWidget window;

private:
    TfraNembo9 &m_panel;
    QVBoxLayout *m_layout;
};

struct MenuCase {
    const char *name;
    // A pointer to member, so that the case can be built before any panel exists; the test applies
    // it to its own panel with ->*.
    QAction *TfraNembo9::*entry;
    int family;
    int model; // the model code the menu entry connects
};

// GoogleTest finds this by argument lookup and prints the entry's name for a parameter instead of
// the bytes of the struct.
void PrintTo(const MenuCase &c, std::ostream *os)
{
    *os << c.name;
}

class ModelMenu : public OlderRoad, public testing::WithParamInterface<MenuCase>
{
};

// Each case puts an emulator of the entry's family on the port, triggers the menu entry and then
// reads the result from the logbook's tables, the device tree and the panel's state.
TEST_P(ModelMenu, EachOlderModelOfTheMenuTransfersItsFamilyAndStoresTheDives)
{
    const MenuCase &c = GetParam();
    // Created before the entry is triggered, so that the instrument is already at its port when
    // the transfer starts.
    EmulatedInstrument instrument(c.family, ImageWithEvent(c.family));
    {
        WindowDriver driver;
        (m_panel.get()->*c.entry)->trigger();
        EXPECT_TRUE(driver.sawWindow());
        EXPECT_EQ(driver.title(), QStringLiteral("Transfer from ") + m_panel->FModelName);
    }
    // The menu's road shows no information box, unlike the Connect button's, which shows text
    // 13070 first.
    EXPECT_TRUE(m_dialogs.Calls().empty());
    EXPECT_EQ(m_panel->FModelCode, c.model);
    EXPECT_EQ(m_panel->FTransferFamily, c.family);
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 2);
    // The image's dives have 4 and 3 samples, and each sample becomes one track point: 4 + 3 = 7.
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 7);
    // The type is the event code that ImageWithEvent put in: 0x87 is 135 for families 3 and 4,
    // 0x7F is 127 for the lower ones.
    EXPECT_EQ(Count(QStringLiteral("Bookmarks"), QStringLiteral("Type = ?"), {c.family >= 3 ? 135 : 127}), 1);
    const auto devices = Devices();
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].second, 2);
    EXPECT_FALSE(m_panel->FBusy);
    EXPECT_EQ(m_panel->FStatusText, QString());
}

// One model of each family here; every entry's model and family, without a transfer, in the panel's
// connect tests.
INSTANTIATE_TEST_SUITE_P(Entries, ModelMenu,
                         testing::Values(MenuCase{"Tessane", &TfraNembo9::mnuTessane, 3, 11},
                                         MenuCase{"Pellix", &TfraNembo9::mnuPellix, 4, 3}),
                         [](const testing::TestParamInfo<MenuCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(OlderRoad, TheConnectButtonWithOtherVarvikDcTransfersTheModelsFamilyAndShowsTheDives)
{
    EmulatedInstrument instrument(1, ImageWithEvent(1));
    m_panel->SetDeviceModel(QStringLiteral("Sparrel"));
    // Stops the test here if the model name gives another family, since the emulator on the port
    // speaks only family 1.
    ASSERT_EQ(m_panel->FTransferFamily, 1);
    // findText gives -1 for a missing entry, which would leave the list without a choice, so the
    // text has to match the panel's entry exactly.
    m_panel->cmbPort->setCurrentIndex(m_panel->cmbPort->findText(QStringLiteral("Other Varvik DC")));
    {
        WindowDriver driver;
        m_panel->btnConnect->click();
        EXPECT_EQ(driver.title(), QStringLiteral("Transfer from Sparrel"));
    }
    EXPECT_EQ(m_dialogs.Messages(), QStringList{FixString(13070)}) << "the information box only";
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 2);
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 7);
    EXPECT_EQ(Count(QStringLiteral("Bookmarks")), 1);
    const auto devices = Devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].second, 2);
    EXPECT_EQ(m_panel->FStatusText, QString());
    EXPECT_FALSE(m_panel->FBusy);

    // The panel as the diver sees it, beside its settings page.
    Shown shown(*m_panel);
    QWidget &window = shown.window;
    window.resize(260, 360);
    window.show();
    m_panel->FTree->GetTreeList()->expandAll();
    // Lets the pending layout and paint events run, so that the picture shows the panel at its new
    // size with the tree expanded.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(ShotPath(QStringLiteral("device_panel_after_connect.png"))));
}

TEST_F(OlderRoad, CancelInTheTransferWindowLeavesTheStatusAtTheModelLabelAndShowsNothing)
{
    EmulatedInstrument instrument(3, ImageWithEvent(3));
    // With no answer from the instrument the transfer cannot finish by itself before the driver
    // presses Cancel.
    instrument.line().setFaults(Silent());
    m_panel->SetDeviceModel(QStringLiteral("Tessane"));
    m_panel->cmbPort->setCurrentIndex(m_panel->cmbPort->findText(QStringLiteral("Other Varvik DC")));
    // SetUp cleared the label. A text of its own shows that the status goes back to the label and
    // is not merely emptied.
    m_panel->lblModel->setText(QStringLiteral("ready"));
    {
        WindowDriver driver(WindowDriver::Stop::CancelButton, 100);
        m_panel->btnConnectClick(m_panel->btnConnect);
        EXPECT_TRUE(driver.sawWindow());
    }
    EXPECT_EQ(m_dialogs.Messages(), QStringList{FixString(13070)}) << "no transfer error";
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("ready"));
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 0);
    EXPECT_FALSE(m_panel->FBusy);

    // The model menu's connect, cancelled likewise.
    m_dialogs.Clear();
    {
        WindowDriver driver(WindowDriver::Stop::CancelButton, 100);
        m_panel->mnuCorvane->trigger();
        EXPECT_TRUE(driver.sawWindow());
    }
    EXPECT_TRUE(m_dialogs.Calls().empty());
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("ready"));
}

TEST_F(OlderRoad, TheCableTestNamesThePortOfTheCableOrWhatItFoundInstead)
{
    Shown shown(*m_panel);
    QWidget &window = shown.window;
    auto *status = new QLabel(&window);
    shown.add(status);
    // The handler keeps a bare pointer to the label, which the window owns. It has to be detached
    // before the window goes, as the last line of the test does.
    m_panel->OnStatusText = [status](TfraNembo9 *panel) { status->setText(panel->FStatusText); };
    {
        // The cable sits at COM3 while the settings say 7. The 3 read back afterwards can
        // therefore only come from the test finding the cable and storing its port, not from the
        // value that SetUp wrote.
        ProbePeer cable(PortIndex + 1, ProbePeer::Kind::Cable);
        TIniFile(platform::IniFilePath())
            .WriteInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), 7);
        m_panel->btnTestConnectionClick(m_panel->btnTestConnection);
        EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Cable in COM3"));
        EXPECT_EQ(m_panel->FPort, 3);
        EXPECT_EQ(TIniFile(platform::IniFilePath())
                      .ReadInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), 0),
                  3);
    }
    // The diver's logbook holds dives of an older instrument.
    logbook::UserTree tree{m_user, m_data->AllDivesFolderId};
    // Both dives carry the model Pellix and the serial number 555, so LoadDeviceTree(555) has an
    // older instrument's node to show, and child(0) below exists.
    for (int day = 1; day <= 2; ++day)
        logbook::AddDiveLog(*m_data, tree, QStringLiteral("Reef %1").arg(day), day,
                            TDateTime::EncodeDate(2025, 6, day).Val(), day,
                            {{QStringLiteral("T_CUSTOM1"), QStringLiteral("Pellix")},
                             {QStringLiteral("T_CUSTOM5"), QStringLiteral("555")}});
    m_panel->LoadDeviceTree(555);
    window.resize(260, 300);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(ShotPath(QStringLiteral("device_panel_cable_test.png"))));

    // The popup of the older instrument's node.
    QStandardItem *device = m_panel->FTree->Model()->invisibleRootItem()->child(0);
    m_panel->FTree->GetTreeList()->setCurrentIndex(device->index());
    // popup() returns at once, where exec() would block, so the test can look at the open menu and
    // hide it itself.
    m_panel->popUpload->popup(window.mapToGlobal(QPoint(60, 80)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_panel->mnuConnect->menuAction()->isVisible()) << "an older model's node";
    EXPECT_TRUE(m_panel->popUpload->grab().save(ShotPath(QStringLiteral("device_tree_popup.png"))));
    m_panel->popUpload->hide();
    {
        // The cable's peer ended with its block, which leaves the modem at COM8 as the test's only
        // peer. It answers without being a cable and gives -10, where ports with silent peers give
        // -11.
        ProbePeer modem(8, ProbePeer::Kind::Modem);
        m_panel->btnTestConnectionClick(m_panel->btnTestConnection);
        EXPECT_EQ(m_panel->FStatusText, QStringLiteral("No cable found. -10"));
    }
    EXPECT_TRUE(m_dialogs.Calls().empty());
    m_panel->OnStatusText = nullptr;
}

// The same silent instrument as in the cancel test, but here the driver is given no stop, so the
// transfer runs into its time-out. That ends in an error message and the status "Device not
// found", whereas a cancel shows no error and restores the label's text.
TEST_F(OlderRoad, ASilentInstrumentShowsTheTimeOutAndDeviceNotFound)
{
    EmulatedInstrument instrument(1, ImageWithEvent(1));
    instrument.line().setFaults(Silent());
    m_panel->SetDeviceModel(QStringLiteral("Sparrel"));
    m_panel->cmbPort->setCurrentIndex(m_panel->cmbPort->findText(QStringLiteral("Other Varvik DC")));
    {
        WindowDriver driver;
        m_panel->btnConnectClick(m_panel->btnConnect);
    }
    // The lists are compared in order: the information box comes first and the error after it,
    // with nothing else between or behind.
    EXPECT_EQ(m_dialogs.Messages(),
              (QStringList{FixString(13070), QStringLiteral("Operation timed out (99)")}));
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Device not found"));
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 0);
    EXPECT_FALSE(m_panel->FBusy);
}

TEST_F(OlderRoad, ACableTestThatMeetsOnlySilentPortsSaysSo)
{
    // The vector keeps the peers alive until the test ends; a peer local to the loop would be gone
    // before the cable test starts.
    std::vector<std::unique_ptr<ProbePeer>> silent;
    for (int com = 1; com <= 8; ++com)
        silent.push_back(std::make_unique<ProbePeer>(com, ProbePeer::Kind::Silent));
    m_panel->btnTestConnectionClick(m_panel->btnTestConnection);
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("No cable found. -11"));
    // SetUp stored 3, so reading 3 back shows that a search without a result does not overwrite
    // the port.
    EXPECT_EQ(TIniFile(platform::IniFilePath())
                  .ReadInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), 0),
              PortIndex + 1)
        << "the last good port stays";
}

} // namespace
} // namespace tkvrtest
