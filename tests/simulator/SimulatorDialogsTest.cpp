// The options dialog's cylinder list editor and the descent dialog offscreen.
#include "simulator/widgets/SimulatorDialogs.h"
#include "simulator/widgets/TfrmInfo.h"

#include "platform/version/VersionInfo.h"

#include "datastore/helpers/FixString.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"
#include "simulator/CylinderConfig.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace sondrel
{
namespace
{

// Collects one row as name, size, units and pressure, so that a test compares the whole row in one
// expectation. The index must name an existing row: topLevelItem gives null outside the list, and
// the item is used unchecked.
QStringList Row(const QTreeWidget *list, int i)
{
    const QTreeWidgetItem *item = list->topLevelItem(i);
    return {item->text(0), item->text(1), item->text(2), item->text(3)};
}

// Gives each test its own folder holding a cylinder file, and a dialog loaded from that file.
// Members are initialised before the constructor body runs, so the folders already point into the
// temporary directory when the body writes the file. The dialog exists by then too, which is why
// the body calls LoadCylinders itself.
class TfrmOptionsTest : public ::testing::Test
{
protected:
    TfrmOptionsTest()
    {
        SetLanguageCatalogue(std::make_shared<const TStringCatalogue>(SimulatorEnglishCatalogue()));
        // The rows cover empty units, "cu ft" and a unit that is neither choice. Their names use
        // the numbers 1 and 3, which leaves 2 free for the add test.
        WriteConfigCylinders(
            ConfigWritePath(),
            {{QStringLiteral("Cylinder 1"), QStringLiteral("12"), QString(), QStringLiteral("200")},
             {QStringLiteral("Cylinder 3"), QStringLiteral("80"), QStringLiteral("cu ft"),
              QStringLiteral("207")},
             {QStringLiteral("Odd"), QStringLiteral("7"), QStringLiteral("gallons"), QStringLiteral("232")}});
        m_options.LoadCylinders(ConfigReadPath());
    }
    // The catalogue is set through a free function and is not held by the fixture, so it has to be
    // taken back here or it would stay set for later tests.
    ~TfrmOptionsTest() override { SetLanguageCatalogue(nullptr); }

    // Acts as a mouse click on a row. The click handler takes no argument, so the row has to be
    // made current before the call.
    void Click(int row)
    {
        m_options.lstCyl->setCurrentItem(m_options.lstCyl->topLevelItem(row));
        m_options.lstCylClick();
    }

    // Declaration order matters from here on: the folders need the directory's path and m_scoped
    // needs m_dialogs. Destruction runs the other way round, so the dialog goes first and the
    // directory is removed last.
    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders{
        platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("Sondrel"))};
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_scoped{m_dialogs};
    TfrmOptions m_options;
};

TEST_F(TfrmOptionsTest, LoadsRowsAsWrittenWithEmptyUnitsAsLiters)
{
    // Fatal on purpose, because Row would use a null item if the list were shorter.
    ASSERT_EQ(m_options.lstCyl->topLevelItemCount(), 3);
    EXPECT_EQ(Row(m_options.lstCyl, 0), (QStringList{"Cylinder 1", "12", "liters", "200"}));
    EXPECT_EQ(Row(m_options.lstCyl, 2), (QStringList{"Odd", "7", "gallons", "232"}));
    // Loading chooses no row: the unit box stays at -1, the name is empty and delete is disabled
    // until a click.
    EXPECT_EQ(m_options.cmbUnits->currentIndex(), -1);
    EXPECT_TRUE(m_options.txtName->text().isEmpty());
    EXPECT_FALSE(m_options.btnDEL->isEnabled());
    EXPECT_FALSE(m_options.pages->isTabVisible(1));
    EXPECT_FALSE(m_options.pages->isTabVisible(2));
    EXPECT_EQ(m_options.windowTitle(), QStringLiteral("Cylinders"));
}

TEST_F(TfrmOptionsTest, ClickFillsTheEntriesAndTypingEditsTheChosenRow)
{
    for (const auto &[row, unit] : {std::pair{0, 0}, {1, 1}, {2, 1}}) { // anything but "liters" is cu ft
        Click(row);
        EXPECT_EQ(m_options.cmbUnits->currentIndex(), unit) << row;
        EXPECT_TRUE(m_options.btnDEL->isEnabled());
    }
    // The loop ended on row 2, so row 1 is chosen again before the entries are compared and
    // edited.
    Click(1);
    EXPECT_EQ(m_options.txtName->text(), QStringLiteral("Cylinder 3"));
    EXPECT_EQ(m_options.txtPressure->text(), QStringLiteral("207"));
    // Changing an entry writes to the chosen row at once, with no step to apply it. The size "80"
    // and pressure "207" were not touched and must survive.
    m_options.txtName->setText(QStringLiteral("AL80"));
    m_options.cmbUnits->setCurrentIndex(0);
    EXPECT_EQ(Row(m_options.lstCyl, 1), (QStringList{"AL80", "80", "liters", "207"}));
}

TEST_F(TfrmOptionsTest, AddTakesTheSmallestFreeNumberAndDeleteStopsEditing)
{
    // No row is chosen yet, so these entries only supply the values of the row about to be added.
    m_options.txtSize->setText(QStringLiteral("10"));
    m_options.cmbUnits->setCurrentIndex(0);
    m_options.txtPressure->setText(QStringLiteral("300"));
    // The numbers 1 and 3 are taken, so the new row is named "Cylinder 2". It is appended at index
    // 3, not sorted in, and becomes the chosen row. The second add finds 1 to 3 taken and uses 4.
    m_options.btnADDClick();
    ASSERT_EQ(m_options.lstCyl->topLevelItemCount(), 4);
    EXPECT_EQ(Row(m_options.lstCyl, 3), (QStringList{"Cylinder 2", "10", "liters", "300"}));
    EXPECT_EQ(m_options.ChosenRow(), 3);
    EXPECT_TRUE(m_options.btnDEL->isEnabled());
    m_options.btnADDClick();
    EXPECT_EQ(m_options.lstCyl->topLevelItem(4)->text(0), QStringLiteral("Cylinder 4"));

    Click(0);
    // Five rows become four and no row is chosen. The former row 1 moves up to index 0, so an
    // editor still holding the old index would write the text typed below into the wrong cylinder.
    m_options.btnDELClick();
    ASSERT_EQ(m_options.lstCyl->topLevelItemCount(), 4);
    EXPECT_EQ(m_options.ChosenRow(), -1);
    m_options.txtName->setText(QStringLiteral("typed after delete"));
    m_options.cmbUnits->setCurrentIndex(1);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(m_options.lstCyl->topLevelItem(i)->text(0), QStringLiteral("typed after delete"));
    EXPECT_EQ(Row(m_options.lstCyl, 0), (QStringList{"Cylinder 3", "80", "cu ft", "207"}));
}

TEST_F(TfrmOptionsTest, OkWritesTheListAndShowingRereadsTheFile)
{
    Click(0);
    m_options.txtName->setText(QStringLiteral("Bob's 12"));
    m_options.btnCloseClick();
    const auto saved = ReadConfigCylinders(ConfigReadPath());
    ASSERT_EQ(saved.size(), 3u);
    // Row 0 was written to the file with empty units. It comes back as "liters" because saving
    // stores what the list shows. The apostrophe in the name must survive the round trip.
    EXPECT_EQ(saved[0], (ConfigCylinder{"Bob's 12", "12", "liters", "200"}));
    EXPECT_EQ(saved[2].units, QStringLiteral("gallons"));

    // Unsaved changes are gone once the dialog shows again: the list comes from the file.
    Click(1);
    m_options.txtName->setText(QStringLiteral("unsaved"));
    m_options.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_options.lstCyl->topLevelItem(1)->text(0), QStringLiteral("Cylinder 3"));
    // The assertion only proves that the picture could be written; its content is not compared.
    // The macro has to be a string literal, since it is joined with the file name at compile time.
    ASSERT_TRUE(m_options.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_options.png")));
    m_options.hide();
}

// One set of descent entries and the expected reaction. A bottom time above 200 is answered by a
// message box and no note, while the other refused entries show a note and no box.
struct DescentCase {
    const char *label;
    const char *depth;
    const char *bottom;
    const char *rate;
    bool feet;
    bool accepted;
    bool longestDiveMessage; // text 12220
    std::vector<int> notes;  // shown: 0 depth, 1 bottom time, 2 rate
};

TEST(TfrmDivePropertiesTest, TheSacRateTakesANumberFrom1To100)
{
    const struct {
        const char *text;
        bool accepted;
    } cases[] = {{"25", true}, {"18.5", true}, {"1", true},    {"100", true},  {"abc", false},
                 {"", false},  {"0", false},   {"-20", false}, {"101", false}, {"25abc", false}};
    // Each text gets a new dialog, because the result and the note of a refused entry would
    // otherwise carry over. Both ends, 1 and 100, are accepted, and "25abc" is refused as a whole
    // instead of being read as 25.
    for (const auto &c : cases) {
        TfrmDiveProperties properties;
        properties.txtSACRate->setText(QString::fromLatin1(c.text));
        properties.btnOKClick();
        EXPECT_EQ(properties.result() == QDialog::Accepted, c.accepted) << c.text;
        // The dialog is never shown, so isVisible would be false for the label in either case.
        // isHidden tells whether the label itself was hidden.
        EXPECT_EQ(properties.noteSACRate->isHidden(), c.accepted) << c.text;
    }
}

TEST(TfrmDescentTest, EachEntryTakesANumberInItsRangeAndSaysSoBesideItOtherwise)
{
    // This test has no fixture, so it installs the English texts itself for the message compared
    // below and clears them at its end.
    SetLanguageCatalogue(std::make_shared<const TStringCatalogue>(SimulatorEnglishCatalogue()));
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped(dialogs);
    const DescentCase cases[] = {
        {"the defaults", "30", "20", "7", false, true, false, {}},
        {"bottom time of 200", "30", "200", "7", false, true, false, {}},
        {"bottom time above 200", "30", "200.5", "7", false, false, true, {}},
        {"bottom time above 200 with a comma", "30", "200,5", "7", false, false, true, {}},
        {"letters for the bottom time", "30", "x", "7", false, false, false, {1}},
        {"letters everywhere", "abc", "def", "ghi", false, false, false, {0, 1, 2}},
        {"digits with letters", "30m", "20", "7", false, false, false, {0}},
        {"no depth", "", "20", "7", false, false, false, {0}},
        {"a depth beyond 200 m", "250", "20", "7", false, false, false, {0}},
        {"the same depth in feet", "250", "20", "25", true, true, false, {}},
        {"a rate of 0", "30", "20", "0", false, false, false, {2}},
        {"a negative bottom time", "30", "-5", "7", false, false, false, {1}},
    };
    for (const DescentCase &c : cases) {
        SCOPED_TRACE(c.label);
        TfrmDescent descent;
        // Drops the calls recorded for the previous case, so that the count below belongs to this
        // case alone.
        dialogs.Clear();
        // The unit decides the depth limit: 250 is refused in metres, but 250 ft is about 76 m and
        // passes.
        descent.SetFeet(c.feet);
        descent.txtMaxDepth->setText(QString::fromLatin1(c.depth));
        descent.txtBottomTime->setText(QString::fromLatin1(c.bottom));
        descent.txtDescRate->setText(QString::fromLatin1(c.rate));
        descent.btnOKClick();
        EXPECT_EQ(descent.result() == QDialog::Accepted, c.accepted);
        // Fatal on purpose, because the first call is read by index just below.
        ASSERT_EQ(dialogs.Calls().size(), c.longestDiveMessage ? 1u : 0u);
        if (c.longestDiveMessage) {
            EXPECT_EQ(dialogs.Calls()[0].text, QStringLiteral("Max simulated divetime 200 min!"));
        }
        // The array follows the numbering used in DescentCase::notes, and the loop collects in
        // rising order, so the two vectors compare directly.
        const QLabel *notes[] = {descent.noteMaxDepth, descent.noteBottomTime, descent.noteDescRate};
        std::vector<int> shown;
        for (int i = 0; i < 3; ++i)
            if (!notes[i]->isHidden())
                shown.push_back(i);
        EXPECT_EQ(shown, c.notes);
    }
    TfrmDescent refused;
    refused.txtBottomTime->setText(QStringLiteral("abc"));
    refused.btnOKClick();
    EXPECT_EQ(refused.noteBottomTime->text(), QStringLiteral("Bottom Time takes a number from 1 to 200."));
    refused.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(refused.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_descent_refused.png")));
    TfrmDescent shown;
    shown.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_descent.png")));
    SetLanguageCatalogue(nullptr);
}

} // namespace
} // namespace sondrel

namespace sondrel
{
namespace
{

TEST(TfrmInfoTest, VersionAndMemoryLinesFromTheMeminfoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meminfo"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("MemTotal:        1048576 kB\nMemFree:          100000 kB\nMemAvailable:     262144 kB\n");
    f.close();
    TfrmInfo info;
    // The path is replaced before the form is shown, so the figures come from the test's file and
    // not from the machine running the test.
    info.meminfoPath = path;
    info.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(info.PhysMem->text(), QStringLiteral("1,048,576 KB"));
    // FreeRes shows the share in use, counted from MemAvailable: 1 - 262144 / 1048576 = 75 %.
    // Counting from MemFree would give about 90 %.
    EXPECT_EQ(info.FreeRes->text(), QStringLiteral("75 %"));
    EXPECT_EQ(info.lblVer->text(), VersionInfo().GetVersionText(true, true, true, true));
    EXPECT_EQ(info.lblVer->text().count(QLatin1Char('.')), 3);
    ASSERT_TRUE(info.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_info.png")));

    struct Case {
        const char *what;
        QByteArray text;
        bool read;
        QString total;
        int load;
    };
    // Without MemAvailable the total is still read and the load is reported as 0. Without MemTotal
    // there is no result at all.
    const Case cases[] = {
        {"small machine", "MemTotal: 512 kB\nMemAvailable: 512 kB\n", true, QStringLiteral("512 KB"), 0},
        {"no MemAvailable", "MemTotal: 2048000 kB\n", true, QStringLiteral("2,048,000 KB"), 0},
        {"no MemTotal", "MemFree: 5 kB\n", false, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        const auto status = ReadMemoryStatus(path);
        ASSERT_EQ(status.has_value(), c.read);
        // The last case has no value, so its total and load must not be read.
        if (status) {
            EXPECT_EQ(TotalMemoryText(*status), c.total);
            EXPECT_EQ(status->loadPercent, c.load);
        }
    }
    EXPECT_FALSE(ReadMemoryStatus(dir.filePath(QStringLiteral("none"))).has_value());
}

} // namespace
} // namespace sondrel

namespace sondrel
{
namespace
{

// The plain forms as the main window finds them at first use.
TEST(PlainFormsTest, PropertiesAndDiveChooserStartAtTheirFirstItems)
{
    TfrmDiveProperties properties;
    EXPECT_EQ(properties.txtSACRate->text(), QStringLiteral("25"));
    // Index 0 means that an item is preselected; a box without a selection would report -1.
    for (QComboBox *box :
         {properties.cmbDeepStops, properties.cmbRGBM, properties.cmbPMode, properties.cmbAMode})
        EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(properties.cmbDeepStops->itemText(2), QStringLiteral("2 min"));
    EXPECT_EQ(properties.cmbRGBM->itemText(1), QStringLiteral("50%"));
    TfrmSelectDive chooser;
    // The tree widget takes ownership of an item constructed with it as parent, so nothing deletes
    // it here.
    new QTreeWidgetItem(chooser.lstDives,
                        {QStringLiteral("12.03.2024 09:05:00 Blue Hole of the Northern Reef")});
    properties.show();
    chooser.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(properties.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_properties.png")));
    ASSERT_TRUE(chooser.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_select_dive.png")));
}

} // namespace
} // namespace sondrel
