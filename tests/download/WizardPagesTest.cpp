// The download wizard's form: the model and port lists with their INI keys, the [Ports] setting, the
// caption, the navigation through the six pages, Cancel and Escape on every page, and help.
#include "WizardFixture.h"

#include "Common/Include/Communication/Serial/PortTable.h"
#include "PortExists.h"
#include "PortSettings.h"
#include "datastore/helpers/FixString.h"
#include "platform/FileOpener.h"
#include "platform/LocaleStore.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace
{

// Checks the wizard's form from outside: what it shows when built, which ports and models it lists
// and remembers, and how Next, Back, Escape and Help behave. The tests put INI values and ports in
// place first and call NewWizard afterwards, because the lists and the remembered choices are
// taken from them. Tests that go beyond page 1 also need an emulated instrument, since Next on
// that page searches for one. Entries returns a combo box's texts in list order, so a whole list
// can be compared at once.
QStringList Entries(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

TEST_F(WizardTest, TheFormIsBuiltAsTheDiverFirstSeesIt)
{
    auto wizard = NewWizard();
    EXPECT_EQ(wizard->size(), QSize(529, 392));
    EXPECT_EQ(wizard->pcPages->count(), 6);
    EXPECT_EQ(wizard->CurrentPage(), 1);
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Download wizard 1/6 "));
    EXPECT_EQ(wizard->FCaptionFormat, QStringLiteral("Download wizard %d/6 %s"));
    EXPECT_EQ(wizard->FDeviceFoundFormat, QStringLiteral("Device found on port %d"));
    EXPECT_EQ(wizard->FDeviceOnPortFormat, QStringLiteral("%s on port %d"));
    EXPECT_EQ(wizard->FLogsCountFormat, QStringLiteral("%d Dive logs selected"));
    // The fresh INI file remembers neither a model nor a port, so nothing is preselected and Next
    // has to stay off.
    EXPECT_FALSE(wizard->btnNext->isEnabled());
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    EXPECT_FALSE(wizard->btnStart->isVisibleTo(wizard.get()));
    EXPECT_FALSE(wizard->btnFinish->isVisibleTo(wizard.get()));
    EXPECT_FALSE(wizard->Progress->isVisibleTo(wizard.get()));
    EXPECT_FALSE(wizard->cbNoShortCuts->isVisibleTo(wizard.get()));
    EXPECT_TRUE(wizard->cbAutoStart->isChecked());
    EXPECT_EQ(wizard->FTargetFolderId, m_data->AllDivesFolderId);
    EXPECT_EQ(wizard->FPrevMaxDepthFt, 0);
    // The order matters as much as the texts: LastLookedDevice stores the position in this list,
    // so moving an entry would make a remembered number mean another model.
    EXPECT_EQ(Entries(wizard->cmbDCModel),
              (QStringList{"Varvik Nembo9", "Varvik Nembo6", "Varvik Nembo4", "Tessane", "Pellix", "Fennick",
                           "Nembo3", "Corvane", "Corvane2", "Corvane Air", "Brontel", "Brontel2", "Brontel3",
                           "Other Varvik DC"}));
    EXPECT_EQ(wizard->cmbDCModel->currentIndex(), -1);
    EXPECT_EQ(wizard->cmbDCModel->maxVisibleItems(), 16);
    EXPECT_EQ(wizard->treeLogs->TreeName(), QStringLiteral("treeLogs"));
    EXPECT_EQ(wizard->treeShortcuts->TreeName(), QStringLiteral("treeShortcuts"));
    EXPECT_EQ(wizard->treeLocations->TreeName(), QStringLiteral("treeLocations"));
    EXPECT_EQ(wizard->treeLogs->SortMode(), 0);
    EXPECT_EQ(wizard->treeShortcuts->SortMode(), 2);
    EXPECT_EQ(wizard->treeLogs->TypeOrder(), (std::vector<int>{-1, 0, 43, 3, 37, 36}));
    EXPECT_EQ(wizard->treeLogs->parentWidget(), wizard->panLogs);
    EXPECT_EQ(wizard->treeShortcuts->parentWidget(), wizard->panShortcuts);
    EXPECT_EQ(wizard->treeLocations->parentWidget(), wizard->panLocations);
}

TEST_F(WizardTest, ShowingTheFormTakesTheStartUpChoiceFromTheIniFile)
{
    // The box is ticked by default, as the test above shows, so only a stored false can prove that
    // the key is read.
    Ini().WriteBool(QStringLiteral("DownloadWizard"), QStringLiteral("ShowWizardOnStartup"), false);
    auto wizard = NewWizard();
    wizard->show();
    EXPECT_FALSE(wizard->cbAutoStart->isChecked());
}

// The folder tree holds "[Not selected]" and the user's folders, the location tree the places.
TEST_F(WizardTest, TheFolderAndLocationTreesHoldTheUsersFoldersAndPlaces)
{
    // The returned id is the parent of the next item, which puts Elphinstone one level below Red
    // Sea.
    const int location =
        m_data->AddItem(37, 9, QStringLiteral("Red Sea"), QString(), m_data->LocationFolderId, false, false);
    m_data->AddItem(36, 8, QStringLiteral("Elphinstone"), QString(), location, false, false);
    auto wizard = NewWizard();
    // Collects the titles of all levels, parent before children. The walk is a std::function
    // captured by reference because a lambda held in an auto variable cannot name itself in its
    // own body.
    auto titles = [](TfraTree &tree) {
        QStringList out;
        std::function<void(QStandardItem *)> walk = [&](QStandardItem *item) {
            for (int r = 0; r < item->rowCount(); ++r) {
                out << item->child(r)->text();
                walk(item->child(r));
            }
        };
        walk(tree.Model()->invisibleRootItem());
        return out;
    };
    const QStringList folders = titles(*wizard->treeShortcuts);
    EXPECT_TRUE(folders.contains(QStringLiteral("[Not selected]")));
    EXPECT_TRUE(folders.contains(QStringLiteral("Anna")));
    // Places must stay out of the folder tree, although both kinds come from the same logbook.
    EXPECT_FALSE(folders.contains(QStringLiteral("Red Sea")));
    const QStringList places = titles(*wizard->treeLocations);
    EXPECT_TRUE(places.contains(QStringLiteral("[Not selected]")));
    EXPECT_TRUE(places.contains(QStringLiteral("Red Sea")));
    EXPECT_TRUE(places.contains(QStringLiteral("Elphinstone")));
    EXPECT_TRUE(wizard->cbNoShortCuts->isChecked());
}

// One start-up situation: the ports that are present, the two remembered INI values, and what the
// lists should then show. The model fields are positions in the model list, the port fields are
// COM numbers.
struct PortListCase {
    const char *name;
    std::vector<std::pair<int, std::string>> ports; // COM number, friendly name
    int lastGoodPort;
    int lastLookedDevice;
    // Compared in order, so the entries must follow the port numbers as the cases give them.
    std::vector<int> listed;
    int selectedPort; // -1: none
    int selectedModel;
    bool nextEnabled;
};

// googletest finds this by the argument's type and prints the case name on a failure instead of
// the raw bytes of the struct.
void PrintTo(const PortListCase &c, std::ostream *os)
{
    *os << c.name;
}

class WizardPortList : public WizardTest, public testing::WithParamInterface<PortListCase>
{
};

TEST_P(WizardPortList, ListsThePresentPortsButBluetoothAndSelectsTheRememberedOnes)
{
    // The links are kept until the test ends, so the ports are still present while the wizard is
    // examined.
    std::vector<std::unique_ptr<ptylink::PtyLink>> links;
    for (const auto &[number, name] : GetParam().ports) {
        links.push_back(std::make_unique<ptylink::PtyLink>(number));
        Register(*links.back(), name);
    }
    // Both values must be written before NewWizard, which makes its selection from them.
    Ini().WriteInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"),
                       GetParam().lastGoodPort);
    Ini().WriteInteger(QStringLiteral("DownloadWizard"), QStringLiteral("LastLookedDevice"),
                       GetParam().lastLookedDevice);
    auto wizard = NewWizard();
    // The entries are reduced to their COM numbers, because their texts also contain device
    // details that differ from run to run.
    std::vector<int> listed;
    for (const QString &entry : Entries(wizard->cmbComPort))
        listed.push_back(TfrmDownloadWizard::PortNumberOf(entry));
    EXPECT_EQ(listed, GetParam().listed);
    EXPECT_EQ(TfrmDownloadWizard::PortNumberOf(wizard->cmbComPort->currentText()), GetParam().selectedPort);
    EXPECT_EQ(wizard->cmbDCModel->currentIndex(), GetParam().selectedModel);
    EXPECT_EQ(wizard->btnNext->isEnabled(), GetParam().nextEnabled);
    // Filling the lists writes nothing back.
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), -9),
              GetParam().lastGoodPort);
}

// In BluetoothBeforeTheLastGoodPort, COM3 is dropped, so ports 3, 6 and 8 give the list {6, 8}.
// The remembered port 6 then sits at position 0, which shows that the selection goes by number and
// not by place. "Bluetooth" is matched in any case of letters and anywhere in the name. In
// RememberedModelOutsideTheList, the 14 entries have positions 0 to 13, so the stored 14 selects
// nothing. Next is on in the one case where both a model and a port are selected.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardPortList,
    testing::Values(PortListCase{"OnlyBluetoothPorts",
                                 {{3, "Bluetooth Link"}, {4, "Standard Serial over BLUETOOTH link"}},
                                 3,
                                 0,
                                 {},
                                 -1,
                                 0,
                                 false},
                    PortListCase{"BluetoothBeforeTheLastGoodPort",
                                 {{3, "bluetooth serial"}, {6, "USB Serial Port"}, {8, "FT232R"}},
                                 6,
                                 -1,
                                 {6, 8},
                                 6,
                                 -1,
                                 false},
                    PortListCase{"ModelAndPortRemembered", {{5, "USB Serial Port"}}, 5, 9, {5}, 5, 9, true},
                    PortListCase{"ModelRememberedButNoPort",
                                 {{5, "USB Serial Port"}, {7, "USB Serial Port"}},
                                 -1,
                                 2,
                                 {5, 7},
                                 -1,
                                 2,
                                 false},
                    PortListCase{"LastGoodPortGone", {{5, "USB Serial Port"}}, 12, 0, {5}, -1, 0, false},
                    PortListCase{
                        "RememberedModelOutsideTheList", {{5, "USB Serial Port"}}, 5, 14, {5}, 5, -1, false}),
    [](const testing::TestParamInfo<PortListCase> &info) { return std::string(info.param.name); });

// Neither choice is stored on its own. The INI file gets both values once the pair is complete,
// and from then on each change of the port is written at once.
TEST_F(WizardTest, ChoosingModelAndPortEnablesNextAndRemembersBoth)
{
    ptylink::PtyLink com5(5), com7(7);
    Register(com5);
    Register(com7);
    auto wizard = NewWizard();
    wizard->cmbDCModel->setCurrentIndex(9); // "Corvane Air"
    EXPECT_FALSE(wizard->btnNext->isEnabled());
    // The value -9 is the default handed to ReadInteger, so getting it back means that the key
    // does not exist yet.
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("DownloadWizard"), QStringLiteral("LastLookedDevice"), -9),
              -9);
    // Position 1 in the port list is COM7, and 7 is what must be stored, not the position.
    wizard->cmbComPort->setCurrentIndex(1);
    EXPECT_TRUE(wizard->btnNext->isEnabled());
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), -9), 7);
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("DownloadWizard"), QStringLiteral("LastLookedDevice"), -9), 9);
    wizard->cmbComPort->setCurrentIndex(0);
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), -9), 5);
}

// A diver's adapter named in [Ports] is listed at its number with its device path; a path that is not
// there is skipped with a line in the program log.
TEST_F(WizardTest, ThePortsSettingPutsADevicePathAtACOMNumberAndShowsThePath)
{
    ptylink::PtyLink adapter(9);
    const std::string path = adapter.devicePath();
    Varvik::Communication::PortTable::instance().unassign(9); // known only through the setting now
    Ini().WriteString(QStringLiteral("Ports"), QStringLiteral("COM12"), QString::fromStdString(path));
    Ini().WriteString(QStringLiteral("Ports"), QStringLiteral("COM13"),
                      QStringLiteral("/dev/serial/by-id/gone"));
    // A key that is not a COM number, though its path exists, to show that the key is judged
    // separately from the path.
    Ini().WriteString(QStringLiteral("Ports"), QStringLiteral("Printer"), QString::fromStdString(path));
    auto wizard = NewWizard();
    const QStringList entries = Entries(wizard->cmbComPort);
    // Of the candidates, COM12 alone remains: COM9 was unassigned, the path of COM13 is missing
    // and Printer has no number.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].startsWith(QStringLiteral("COM12 "))) << entries[0].toStdString();
    EXPECT_TRUE(entries[0].contains(QString::fromStdString(path))) << entries[0].toStdString();
    EXPECT_TRUE(PortExists(12));
    EXPECT_FALSE(PortExists(13));
    // The log can be read only after NewWizard, since the lines are written while the setting is
    // applied.
    QFile log(platform::ProgramDataFile(QStringLiteral(".log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(lines.contains(QStringLiteral("COM13: /dev/serial/by-id/gone does not exist")))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Printer is no COM port number")));
    // The table is a single instance for the process, and this entry came from the setting and not
    // from a link of the test, so the test removes it itself.
    Varvik::Communication::PortTable::instance().unassign(12);
}

// Port 6 has a link and port 7 has none, so the two answers differ by presence alone.
TEST_F(WizardTest, PortExistsOnlyForAPortThatCanBeHadNow)
{
    ptylink::PtyLink link(6);
    EXPECT_TRUE(PortExists(-1));
    EXPECT_TRUE(PortExists(6));
    EXPECT_FALSE(PortExists(7));
    Varvik::Communication::PortEntry entry;
    ASSERT_TRUE(Varvik::Communication::PortTable::instance().find(6, entry));
    Varvik::DiveComputer holder(6, "Nembo9"); // nothing answers, and the port is free again
    EXPECT_TRUE(PortExists(6));
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int fd = ::open(entry.path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(PortExists(6)); // closed at once: the port can be opened again
}

// Escape and Cancel end the wizard with Cancel on every page.
class WizardEscape : public WizardTest, public testing::WithParamInterface<int>
{
};

// The parameter is the page on which Escape is pressed. The loop first walks there with Next, and
// for page 1 it does not run at all.
TEST_P(WizardEscape, EndsTheWizardWithCancel)
{
    NemboInstrument nembo(14, devtest::nemboDives(2, 5), 5);
    auto wizard = WizardFor(nembo);
    // QDialog starts with result 0, which equals Rejected. Without another value here the final
    // check would pass even if Escape did nothing.
    wizard->setResult(-1);
    while (wizard->CurrentPage() < GetParam()) {
        const int before = wizard->CurrentPage();
        // Page 2 refuses to go on until a dive is chosen.
        if (before == 2)
            wizard->cbSelectAllLogs->click();
        wizard->OnNextClick();
        // Besides checking the step, this ends the test when a page does not advance; otherwise
        // the loop would run for ever.
        ASSERT_EQ(wizard->CurrentPage(), before + 1);
    }
    QTest::keyClick(wizard.get(), Qt::Key_Escape);
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
}

// Range leaves out its end value, so this gives the pages 1 to 6.
INSTANTIATE_TEST_SUITE_P(Pages, WizardEscape, testing::Range(1, 7));

TEST_F(WizardTest, NextAndBackWalkThePagesWithTheirButtonsAndCaptions)
{
    NemboInstrument nembo(14, devtest::nemboDives(2, 5), 5);
    auto wizard = WizardFor(nembo);
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 2);
    // The caption set by the search stays when page 2 opens, so it still reads 1/6 with the device
    // behind it; pages 3 and 4 below show their own number.
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Download wizard 1/6  - Nembo9 on port 5"));
    EXPECT_TRUE(wizard->btnBack->isEnabled());
    EXPECT_FALSE(wizard->btnNext->isEnabled()); // until a dive is chosen
    EXPECT_FALSE(wizard->Progress->isVisibleTo(wizard.get()));
    // The handler is called directly and so gets past the disabled button. It has to check the
    // selection itself, report it and stay on the page.
    wizard->OnNextClick(); // no dive chosen
    EXPECT_EQ(wizard->CurrentPage(), 2);
    EXPECT_EQ(m_dialogs.Messages(), QStringList{QStringLiteral("No dive logs selected!")});
    wizard->cbSelectAllLogs->click();
    EXPECT_TRUE(wizard->btnNext->isEnabled());
    wizard->OnNextClick();
    EXPECT_EQ(wizard->CurrentPage(), 3);
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Download wizard 3/6 "));
    wizard->OnNextClick();
    wizard->OnNextClick();
    EXPECT_EQ(wizard->CurrentPage(), 5);
    // On page 5 Start takes the place of Next as the visible and default button, and Back to page
    // 4 must swap them again.
    EXPECT_TRUE(wizard->btnStart->isVisibleTo(wizard.get()));
    EXPECT_TRUE(wizard->btnStart->isDefault());
    EXPECT_FALSE(wizard->btnNext->isVisibleTo(wizard.get()));
    wizard->OnBackClick();
    EXPECT_EQ(wizard->CurrentPage(), 4);
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Download wizard 4/6 "));
    EXPECT_TRUE(wizard->btnNext->isVisibleTo(wizard.get()));
    EXPECT_TRUE(wizard->btnNext->isDefault());
    EXPECT_FALSE(wizard->btnStart->isVisibleTo(wizard.get()));
    // The first call goes from page 4 to 5 and the second from 5 to 6, although Next is hidden on
    // page 5.
    wizard->OnNextClick();
    wizard->OnNextClick();
    EXPECT_EQ(wizard->CurrentPage(), 6);
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    EXPECT_TRUE(wizard->btnFinish->isVisibleTo(wizard.get()));
    EXPECT_TRUE(wizard->btnFinish->isDefault());
    wizard->OnNextClick(); // nothing on page 6: Finish closes through its modal result
    EXPECT_EQ(wizard->CurrentPage(), 6);
}

TEST_F(WizardTest, BackToTheFirstPageDisablesBackAndEnablesNext)
{
    NemboInstrument nembo(14, devtest::nemboDives(2, 5), 5);
    auto wizard = WizardFor(nembo);
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 2);
    wizard->OnBackClick();
    EXPECT_EQ(wizard->CurrentPage(), 1);
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Download wizard 1/6 "));
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    // The remembered model and port are still selected, so the diver can search again without
    // choosing anew.
    EXPECT_TRUE(wizard->btnNext->isEnabled());
    EXPECT_TRUE(wizard->IsDeviceFound()); // Back undoes nothing
}

// One state of the locale store and of the program folder, with the help file that should be
// opened.
struct HelpCase {
    const char *name;
    bool storeAvailable;
    // Empty means that the store holds no value for this program, which is not the same as a store
    // that cannot be read.
    std::optional<QString> value;
    QStringList filesPresent;
    // Null means that nothing may be opened.
    const char *opened;
};

void PrintTo(const HelpCase &c, std::ostream *os)
{
    *os << c.name;
}

class WizardHelp : public WizardTest, public testing::WithParamInterface<HelpCase>
{
};

// The store and the file opener are replaced by stand-alone objects in memory, so the test decides
// which language is found and reads back which path would have been opened.
TEST_P(WizardHelp, OpensTheHelpFileOfTheLanguageBesideTheProgramElseTheEnglishOne)
{
    platform::MemoryLocaleStore locales;
    locales.keyExists = GetParam().storeAvailable;
    // The values are keyed by the path of the executable, so the wizard finds one only under its
    // own program's path.
    if (GetParam().value)
        locales.values.insert(platform::Folders().executablePath, *GetParam().value);
    platform::ScopedLocaleStore scopedLocales(locales);
    platform::RecordingFileOpener opener;
    platform::ScopedFileOpener scopedOpener(opener);
    for (const QString &name : GetParam().filesPresent) {
        QFile file(platform::Folders().programFolder + QStringLiteral("/") + name);
        // Opening for writing creates an empty file, which is enough because the opener just
        // records the path.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto wizard = NewWizard();
    wizard->btnHelp->click();
    if (GetParam().opened == nullptr) {
        EXPECT_TRUE(opener.opened.isEmpty()) << "no page, nothing handed to the desktop";
        return;
    }
    EXPECT_EQ(opener.opened, QStringList{platform::Folders().programFolder + QStringLiteral("/") +
                                         QString::fromLatin1(GetParam().opened)});
}

// With DE and only QZ_EN.html present, QZ_DE.html is missing and the English page is opened.
// Without a value the name has no language part, hence QZ.html. When the store cannot be read, the
// English page is opened even though QZ_DE.html is there.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardHelp,
    testing::Values(HelpCase{"LanguageFileMissing", true, QStringLiteral("DE"), {"QZ_EN.html"}, "QZ_EN.html"},
                    HelpCase{"LanguageFilePresent", true, QStringLiteral("DE"), {"QZ_DE.html"}, "QZ_DE.html"},
                    HelpCase{"NoValueForTheProgram", true, std::nullopt, {"QZ.html"}, "QZ.html"},
                    HelpCase{"NoValueAndNoFile", true, std::nullopt, {}, nullptr},
                    HelpCase{"StoreCannotBeRead", false, QStringLiteral("DE"), {"QZ_DE.html", "QZ_EN.html"}, "QZ_EN.html"}),
    [](const testing::TestParamInfo<HelpCase> &info) { return std::string(info.param.name); });

TEST_F(WizardTest, ScreenshotOfTheFirstPage)
{
    ptylink::PtyLink com5(5), com7(7);
    Register(com5, "USB Serial Port");
    Register(com7, "FT232R USB UART");
    Ini().WriteInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), 5);
    Ini().WriteInteger(QStringLiteral("DownloadWizard"), QStringLiteral("LastLookedDevice"), 0);
    auto wizard = NewWizard();
    wizard->show();
    // Pending show and layout events are handled first, so that the picture has the finished form.
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizard->grab().save(ShotPath(QStringLiteral("wizard_page1.png"))));
    wizard->cmbDCModel->showPopup();
    QCoreApplication::processEvents();
    // The popup is a top-level window of its own and would not be part of a picture of the wizard.
    QWidget *popup = wizard->cmbDCModel->view()->window();
    EXPECT_TRUE(popup->grab().save(ShotPath(QStringLiteral("wizard_models.png"))));
    wizard->cmbDCModel->hidePopup();
}

} // namespace
