// The download wizard against the instrument emulators: the search on the chosen port and through the
// port loop, the device information of page 2, the dive list with its stored marks, and the faults a
// download meets on the line.
#include "WizardFixture.h"

#include "FraTree.h"
#include "LogbookFixture.h"
#include "PortExists.h"
#include "TfrmDevProgress.h"
#include "datastore/helpers/FixString.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>

namespace
{

// The nodes of the log tree: item id (the dive's index), title and stored mark.
struct LogNode {
    // Taken from the tree record's ItemId, which here is the dive's position in LogIndex and not a
    // logbook id.
    int index;
    // Taken from the record's ImageIndex: 0 for a dive not in the logbook, 1 for one already
    // stored, ignored or not, and 2 when the duplicate test could not tell.
    int mark;
    // Lets EXPECT_EQ compare whole vectors of nodes.
    friend bool operator==(const LogNode &, const LogNode &) = default;
};

void PrintTo(const LogNode &node, std::ostream *os)
{
    *os << "{" << node.index << ", mark " << node.mark << "}";
}

// Reads the top level of the log tree and returns the nodes ordered by dive index, so that the
// expected lists do not depend on how the tree sorts its rows.
std::vector<LogNode> LogNodes(TfrmDownloadWizard &wizard)
{
    std::vector<LogNode> nodes;
    QStandardItem *root = wizard.treeLogs->Model()->invisibleRootItem();
    for (int r = 0; r < root->rowCount(); ++r) {
        const TTreeData *record = TfraTree::RecordOfItem(root->child(r));
        nodes.push_back({record->ItemId, record->ImageIndex});
    }
    std::sort(nodes.begin(), nodes.end(),
              [](const LogNode &a, const LogNode &b) { return a.index < b.index; });
    return nodes;
}

// A TDateTime is one number in which the date and the time of day are added together. The tests
// compare these numbers through Val().
TDateTime Start(int year, int month, int day, int hour, int minute, int second)
{
    return TDateTime(TDateTime::EncodeDate(year, month, day).Val() +
                     TDateTime::EncodeTime(hour, minute, second, 0).Val());
}

// --- the search

TEST_F(WizardTest, AnInstrumentOnALaterPortIsFoundWhenTheChosenPortIsSilent)
{
    // A link with no emulator behind it: the port can be opened, but nothing answers.
    ptylink::PtyLink silent(3);
    Register(silent);
    NemboInstrument nembo(14, devtest::nemboDives(2, 5), 5);
    Register(nembo.instrument.link());
    auto wizard = NewWizard();
    ASSERT_TRUE(Choose(*wizard, QStringLiteral("Varvik Nembo9"), 3));
    // Watching starts after the lists are set, so the first caption recorded is one set by the
    // search.
    WatchCaptions(*wizard);
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 2);
    EXPECT_EQ(wizard->FModelName, QStringLiteral("Nembo9"));
    // COM3 was chosen and stayed silent, so 5 can only come from the search going on to the other
    // ports.
    EXPECT_EQ(wizard->FFoundPort, 5);
    EXPECT_EQ(wizard->lblDeviceFoundInPort->text(), QStringLiteral("Device found on port 5"));
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Download wizard 1/6  - Nembo9 on port 5"));
    EXPECT_EQ(wizard->lblSelectedDeviceFoundIn->text(), QStringLiteral("Nembo9 on port 5"));
    // This caption is soon replaced by the result, so it can be checked only through the recorded
    // list. With an empty list, value(0) gives an empty string and the check fails without a
    // crash.
    EXPECT_EQ(m_captions.value(0), QStringLiteral("Download wizard 1/6  - Searching for device..."));
    // The silent port must not raise a message as long as another port answers.
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
}

struct SearchCase {
    const char *name;
    const char *entry;      // the model entry chosen
    const char *deviceName; // handed on: the facade's name of the model that answered
    std::uint8_t model;     // the emulated instrument
    bool olderFamily;
    bool chosenPortSilent; // the instrument is on a later port
};

void PrintTo(const SearchCase &c, std::ostream *os)
{
    *os << c.name;
}

class WizardSearch : public WizardTest, public testing::WithParamInterface<SearchCase>
{
};

// COM3 is silent in every case and the instrument sits on COM6. Choosing 6 tests the direct
// search, choosing 3 the way through the other ports; the outcome has to be the same.
TEST_P(WizardSearch, FindsTheInstrumentAndListsItsDives)
{
    const SearchCase &c = GetParam();
    ptylink::PtyLink silent(3);
    Register(silent);
    // One of the two is filled, depending on the family. Both are declared before the wizard, so
    // the wizard and its open port are gone before the emulator is.
    std::unique_ptr<NemboInstrument> nembo;
    std::unique_ptr<TarnInstrument> tarn;
    if (c.olderFamily) {
        tarn = std::make_unique<TarnInstrument>(c.model, 2, 6);
        Register(tarn->instrument.link());
    } else {
        nembo = std::make_unique<NemboInstrument>(c.model, devtest::nemboDives(2, 3), 6);
        Register(nembo->instrument.link());
    }
    auto wizard = NewWizard();
    ASSERT_TRUE(Choose(*wizard, QString::fromLatin1(c.entry), c.chosenPortSilent ? 3 : 6));
    wizard->OnNextClick();
    // The dialogs' messages are added to the failure text, because they say why the search stayed
    // on page 1.
    ASSERT_EQ(wizard->CurrentPage(), 2) << m_dialogs.Messages().join('|').toStdString();
    EXPECT_EQ(wizard->FModelName, QString::fromLatin1(c.deviceName));
    EXPECT_EQ(wizard->FFoundPort, 6);
    EXPECT_EQ(wizard->lblDeviceFoundInPort->text(), QStringLiteral("Device found on port 6"));
    // The index and the tree are filled separately, so both are counted.
    EXPECT_EQ(LogIndex.size(), 2u);
    EXPECT_EQ(LogNodes(*wizard).size(), 2u);
}

// The name handed on comes from the model that answers and not from the entry chosen: "Corvane
// Air" with model 19 gives Corvane3, and "Other Varvik DC" with model 14 gives Nembo9.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardSearch,
    testing::Values(SearchCase{"CorvaneAirIsHandedOnAsCorvane3", "Corvane Air", "Corvane3", 19, false, false},
                    SearchCase{"TessaneByItsName", "Tessane", "Tessane", 11, true, false},
                    SearchCase{"TessaneThroughThePortLoop", "Tessane", "Tessane", 11, true, true},
                    SearchCase{"OtherVarvikDcIsHandedOnAsTheModelThatAnswered", "Other Varvik DC", "Nembo9",
                               14, false, false},
                    SearchCase{"Nembo4ByItsName", "Varvik Nembo4", "Nembo4", 18, false, false}),
    [](const testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

TEST_F(WizardTest, NoInstrumentOnAnyPortSaysDeviceNotFoundAndStaysOnTheFirstPage)
{
    ptylink::PtyLink silent(3), other(4);
    Register(silent);
    Register(other);
    auto wizard = NewWizard();
    ASSERT_TRUE(Choose(*wizard, QStringLiteral("Varvik Nembo6"), 3));
    wizard->OnNextClick();
    EXPECT_EQ(wizard->CurrentPage(), 1);
    // The result stays in the caption on page 1, in place of the text shown while searching.
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Download wizard 1/6  - Device not found"));
    EXPECT_EQ(m_dialogs.Messages(), QStringList{QStringLiteral("Device not found")});
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    EXPECT_FALSE(wizard->Progress->isVisibleTo(wizard.get()));
    // The step has to be ended on this path too, since clicks made during a running step are held
    // back or dropped.
    EXPECT_FALSE(wizard->StepRunning());
}

// The model the wizard cannot read: refused by the facade, and, when the service-mode code lets the
// facade take it, by the wizard itself after the device information.
class WizardRefusedModel : public WizardTest, public testing::WithParamInterface<bool>
{
protected:
    // The code is set for the whole process. Resetting it in the destructor also covers a test
    // body that an ASSERT leaves early.
    ~WizardRefusedModel() override { Varvik::DiveComputer::setServiceModeCode(""); }
};

// The diver sees the same in both runs: a message, the caption and page 1. They differ in
// IsDeviceFound, which is true when the facade took the instrument and the wizard itself turned it
// down later.
TEST_P(WizardRefusedModel, IsDeviceNotFound)
{
    const bool facadeAccepts = GetParam();
    if (facadeAccepts)
        Varvik::DiveComputer::setServiceModeCode("Pellix");
    TarnInstrument lirrit(13, 1, 5);
    Register(lirrit.instrument.link());
    auto wizard = NewWizard();
    ASSERT_TRUE(Choose(*wizard, QStringLiteral("Pellix"), 5));
    wizard->OnNextClick();
    EXPECT_EQ(wizard->IsDeviceFound(), facadeAccepts);
    EXPECT_EQ(wizard->CurrentPage(), 1);
    EXPECT_EQ(m_dialogs.Messages(), QStringList{QStringLiteral("Device not found")});
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Download wizard 1/6  - Device not found"));
    // A refused instrument must leave no dives behind, even when the facade accepted it.
    EXPECT_TRUE(LogIndex.empty());
    EXPECT_FALSE(wizard->Progress->isVisibleTo(wizard.get()));
}

INSTANTIATE_TEST_SUITE_P(Ways, WizardRefusedModel, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? "ByTheWizardAfterTheFacadeTookIt" : "ByTheFacade";
                         });

// --- device information

TEST_F(WizardTest, TheFirstPageShowsWhatTheInstrumentReportsAboutItself)
{
    NemboInstrument nembo(14, devtest::nemboDives(3, 3), 5);
    auto wizard = WizardFor(nembo);
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 2);
    // The serial number is shown with its leading zero, whereas the records in LogIndex hold it as
    // the number 1020304.
    EXPECT_EQ(wizard->FSerialText, QStringLiteral("01020304"));
    EXPECT_EQ(wizard->txtSerial->text(), QStringLiteral("01020304"));
    EXPECT_EQ(wizard->txtVersion->text(), QStringLiteral("Nembo9 1.2.3"));
    EXPECT_EQ(wizard->txtPersonalInfo->text(), QStringLiteral("Ada Diver, +47 555 0100"));
    EXPECT_EQ(wizard->txtMaxDepth->text(), QStringLiteral("43.2 m"));
    EXPECT_EQ(wizard->txtTotDiveTime->text(), QStringLiteral("10:00:00"));
    // The count matches the three dives the emulated log was built with.
    EXPECT_EQ(wizard->txtTotDives->text(), QStringLiteral("3"));
    EXPECT_TRUE(wizard->panFreedive->isVisibleTo(wizard.get()));
    // The free-dive panel is shown for this model even though the instrument has no deepest dive
    // to report; dashes stand in its place.
    EXPECT_EQ(wizard->txtDeepest->text(), QStringLiteral("---"));
    wizard->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizard->grab().save(ShotPath(QStringLiteral("wizard_page2.png"))));
}

// What the free-dive part of page 2 should show for one model number.
struct FreeDiveCase {
    std::uint8_t model;
    bool panelShown;
    const char *deepest, *longest, *count, *freeMax, *freeTime;
};

void PrintTo(const FreeDiveCase &c, std::ostream *os)
{
    *os << "model " << int(c.model);
}

class WizardFreeDive : public WizardTest, public testing::WithParamInterface<FreeDiveCase>
{
};

// The texts are checked whether or not the panel is visible, so a model without a history must
// still end up with the neutral texts.
TEST_P(WizardFreeDive, ShowsTheFreeDiveHistoryWhereTheModelKeepsOne)
{
    const FreeDiveCase &c = GetParam();
    NemboInstrument nembo(c.model, devtest::nemboDives(1, 3), 5);
    Register(nembo.instrument.link());
    auto wizard = NewWizard();
    // This entry accepts whichever model answers, so one choice serves all the cases.
    ASSERT_TRUE(Choose(*wizard, QStringLiteral("Other Varvik DC"), 5));
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 2);
    EXPECT_EQ(wizard->panFreedive->isVisibleTo(wizard.get()), c.panelShown);
    EXPECT_EQ(wizard->txtDeepest->text(), QString::fromUtf8(c.deepest));
    EXPECT_EQ(wizard->txtLongest->text(), QString::fromUtf8(c.longest));
    EXPECT_EQ(wizard->txtFreeCount->text(), QString::fromUtf8(c.count));
    EXPECT_EQ(wizard->txtFreeMax->text(), QString::fromUtf8(c.freeMax));
    EXPECT_EQ(wizard->txtFreeTime->text(), QString::fromUtf8(c.freeTime));
    // One model is enough for the picture, and with a fixed file name the cases would overwrite
    // each other's.
    if (c.model == 18) {
        wizard->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(wizard->grab().save(ShotPath(QStringLiteral("wizard_page2_nembo4.png"))));
    }
}

// Model 15 shows the panel without any records: dashes for the dives, zero for the maximum and the
// time. Model 16 has the same texts, but its panel is hidden.
INSTANTIATE_TEST_SUITE_P(Models, WizardFreeDive,
                         testing::Values(FreeDiveCase{18, true, "100.0 m /00:01:30", "10.0 m /00:02:05", "12",
                                                      "100.0 m", "01:00:00"},
                                         FreeDiveCase{15, true, "---", "---", "---", "0.0 m", "00:00:00"},
                                         FreeDiveCase{16, false, "---", "---", "---", "0.0 m", "00:00:00"}));

// --- the dive list

class WizardDiveList : public WizardTest
{
protected:
    // Prepares five dives, of which 0, 3 and 4 have a valid date and 1 and 2 have none. Tests
    // change m_dives before they call Search, because the emulator's log is built from it there.
    WizardDiveList()
    {
        m_dives = devtest::nemboDives(5, 3);
        m_dives[1].day = 0;                        // no date: 1 October 2004 12:00:00
        m_dives[2].month = 2, m_dives[2].day = 30; // no such date: 1 October 2004 at its own time
        m_dives[2].hour = 9, m_dives[2].minute = 15, m_dives[2].second = 30;
    }
    // A dive of the instrument already in the logbook, as a download stored it.
    int Store(const devtest::NemboDive &dive, bool ignored)
    {
        // The dive goes to the fixture's own user, under the folder that holds all dives.
        const logbook::UserTree user{m_user, m_data->AllDivesFolderId};
        // Returns the new item's id, which the tests expect to find again in LogIndex. The start
        // time and the series number come from the same dive the emulator reports, and the serial
        // is written without its leading zero, as the records carry it.
        return logbook::AddDiveLog(
            *m_data, user, QStringLiteral("stored"), 7,
            Start(dive.year, dive.month, dive.day, dive.hour, dive.minute, dive.second).Val(), dive.series,
            {{QStringLiteral("T_CUSTOM5"), QStringLiteral("1020304")},
             {QStringLiteral("B_CUSTOM2"), ignored ? 1 : 0}});
    }
    // Builds the instrument from m_dives, searches on COM5 and returns the wizard on page 2. It
    // checks with EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<TfrmDownloadWizard> Search()
    {
        // Kept in a member, since the wizard still talks to the instrument after this function has
        // returned.
        m_instrument = std::make_unique<NemboInstrument>(14, m_dives, 5);
        Register(m_instrument->instrument.link());
        auto wizard = NewWizard();
        EXPECT_TRUE(Choose(*wizard, QStringLiteral("Varvik Nembo9"), 5));
        wizard->OnNextClick();
        EXPECT_EQ(wizard->CurrentPage(), 2);
        return wizard;
    }
    // Returns the text colour with which the wizard would draw a dive's title. Red goes in as a
    // marker, so red coming back means that the wizard left the colour alone.
    QColor TitleColour(TfrmDownloadWizard &wizard, int diveIndex, bool selected = false)
    {
        QStandardItem *root = wizard.treeLogs->Model()->invisibleRootItem();
        for (int r = 0; r < root->rowCount(); ++r) {
            // The rows may be sorted in any way, so the row is found by the dive index in its
            // record.
            if (TfraTree::RecordOfItem(root->child(r))->ItemId != diveIndex)
                continue;
            QStyleOptionViewItem option;
            option.palette.setColor(QPalette::Text, Qt::red);
            if (selected)
                option.state |= QStyle::State_Selected;
            wizard.DrawLogCell(root->child(r)->index(), option);
            return option.palette.color(QPalette::Text);
        }
        // A dive that is not in the tree gives an invalid colour, which equals none of the
        // expected ones.
        return QColor();
    }
    std::vector<devtest::NemboDive> m_dives;
    std::unique_ptr<NemboInstrument> m_instrument;
};

TEST_F(WizardDiveList, ListsTheDatedDivesWithTheirStoredMarksAndKeepsEveryDiveInTheIndex)
{
    // Both dives must be in the logbook before the search, as the marks are set while the list is
    // read.
    const int stored = Store(m_dives[3], false);
    const int ignored = Store(m_dives[4], true);
    auto wizard = Search();
    // Dives 1 and 2 have no valid date and are missing from the tree, yet the index below still
    // holds all five. The stored and the ignored dive share mark 1.
    EXPECT_EQ(LogNodes(*wizard), (std::vector<LogNode>{{0, 0}, {3, 1}, {4, 1}}));
    ASSERT_EQ(LogIndex.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const nodedata &record = *LogIndex.at(i);
        EXPECT_EQ(record.Type, 33);
        EXPECT_EQ(record.Index, i);
        // Each record points to its own position, which is also the ItemId of its tree node.
        EXPECT_EQ(record.Parent, i);
        EXPECT_EQ(record.DiveId, m_dives[i].series);
        EXPECT_EQ(record.Serial, 1020304);
    }
    EXPECT_EQ(LogIndex.at(0)->StartTime.Val(), Start(2024, 5, 1, 10, 42, 7).Val());
    EXPECT_EQ(LogIndex.at(1)->StartTime.Val(), Start(2004, 10, 1, 12, 0, 0).Val());
    EXPECT_EQ(LogIndex.at(2)->StartTime.Val(), Start(2004, 10, 1, 9, 15, 30).Val());
    EXPECT_EQ(LogIndex.at(3)->ItemId, stored);
    // The mark is the same for both stored dives; this flag is what tells the ignored one apart
    // and decides its colour.
    EXPECT_EQ(LogIndex.at(3)->Ignored, 0);
    EXPECT_EQ(LogIndex.at(4)->ItemId, ignored);
    EXPECT_EQ(LogIndex.at(4)->Ignored, 1);
    // Zero stands for a dive that is not in the logbook.
    EXPECT_EQ(LogIndex.at(0)->ItemId, 0);
    // The progress counts all five dives read and not just the three listed.
    EXPECT_EQ(wizard->Progress->maximum(), 5);
    EXPECT_FALSE(wizard->btnNext->isEnabled());
    // Ignored dives are drawn grey, the others black, a selected one as the selection draws it.
    EXPECT_EQ(TitleColour(*wizard, 4), QColor(Qt::gray));
    EXPECT_EQ(TitleColour(*wizard, 3), QColor(Qt::black));
    EXPECT_EQ(TitleColour(*wizard, 0), QColor(Qt::black));
    // Dive 4 is an ignored one, but when selected it keeps the colour it was given, so the grey
    // does not spoil the selection.
    EXPECT_EQ(TitleColour(*wizard, 4, true), QColor(Qt::red));
    wizard->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizard->grab().save(ShotPath(QStringLiteral("wizard_page2_dives.png"))));
    // Choosing a dive enables Next.
    TTreeList *list = wizard->treeLogs->GetTreeList();
    list->setCurrentIndex(list->model()->index(0, 0));
    list->selectAll();
    // The tree reports a changed selection from a timer. Calling its handler directly saves the
    // test from waiting for it.
    wizard->treeLogs->SelectionTimerTick();
    EXPECT_TRUE(wizard->btnNext->isEnabled());
}

// An instrument without dives is still a found instrument: Search expects page 2 here as well.
TEST_F(WizardDiveList, AnEmptyLogLeavesTheTreeEmptyAndNextDisabled)
{
    m_dives.clear();
    auto wizard = Search();
    EXPECT_TRUE(LogNodes(*wizard).empty());
    EXPECT_TRUE(LogIndex.empty());
    EXPECT_FALSE(wizard->btnNext->isEnabled());
}

TEST_F(WizardDiveList, ADiveWhoseDuplicateTestCouldNotTellCarriesTheThirdMark)
{
    // The duplicate test's query fails: the data store reports it, the dive is listed with mark 2.
    ASSERT_GE(
        m_data->ExecQuery(QStringLiteral("ALTER TABLE ITEMS RENAME COLUMN I_CUSTOM23 TO I_CUSTOM23_GONE")),
        0);
    // One dive is enough, and dive 0 has a valid date, so it must be listed.
    m_dives.resize(1);
    auto wizard = Search();
    EXPECT_EQ(LogNodes(*wizard), (std::vector<LogNode>{{0, 2}}));
    // The id is zero, just as for a dive that is not stored, so the mark alone shows that the
    // question stayed open.
    EXPECT_EQ(LogIndex.at(0)->ItemId, 0);
    EXPECT_FALSE(m_dialogs.Calls().empty()); // the data store's error
}

// The second search finds a shorter log on the same port. Records left over from the first would
// show as an index of five instead of two.
TEST_F(WizardDiveList, ANewSearchReadsTheListAnew)
{
    auto wizard = Search();
    ASSERT_EQ(LogIndex.size(), 5u);
    wizard->OnBackClick();
    // The old instrument has to go before the new one is made, because both use COM number 5.
    m_instrument.reset();
    m_dives.resize(2);
    m_instrument = std::make_unique<NemboInstrument>(14, m_dives, 5);
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 2);
    EXPECT_EQ(LogIndex.size(), 2u);
    EXPECT_EQ(LogNodes(*wizard), (std::vector<LogNode>{{0, 0}})); // the second has no date
}

// --- faults

TEST_F(WizardTest, AnInstrumentThatHangsUpDuringTheReadStillClosesTheProgressWindow)
{
    NemboInstrument nembo(14, devtest::nemboDives(4, 3), 5);
    Register(nembo.instrument.link());
    // What the search and the device information take of the line, counted on a twin of the instrument.
    std::size_t beforeTheWalk = 0;
    {
        // The twin has the same model and the same dives, so it needs the same number of
        // transactions. It gets its own port, and the counting leaves the real instrument
        // untouched.
        NemboInstrument twin(14, devtest::nemboDives(4, 3), 6);
        Varvik::DiveComputer computer(6, "Nembo9");
        Varvik::DeviceInfo info;
        Varvik::DiveHistory history;
        Varvik::PersonalInfo personal;
        // The same reads the wizard makes before it walks the log. If one of them failed, the
        // count would be too low and the fault would strike too early.
        ASSERT_TRUE(computer.getDeviceInfo(info) && computer.getDiveHistory(history) &&
                    computer.getPersonalInfo(personal));
        beforeTheWalk = twin.emulator.counters().transactions;
    }
    auto wizard = NewWizard();
    ASSERT_TRUE(Choose(*wizard, QStringLiteral("Varvik Nembo9"), 5));
    // The identification and the device information go through; the walk of the log stops part way.
    nembo.emulator.setFault(NemboTest::Fault::HangUp, std::numeric_limits<unsigned>::max(),
                            static_cast<unsigned>(beforeTheWalk + 2));
    // Next returns although the line drops inside it, and the checks below show in what state it
    // leaves the wizard.
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 2);
    // The step has to end even after a failed read, or later clicks would be ignored.
    EXPECT_FALSE(wizard->StepRunning());
    // The tree must agree with what the device itself reports as read. A negative result from a
    // failed read is taken as no dives.
    EXPECT_EQ(static_cast<int>(LogNodes(*wizard).size()), std::max(0, wizard->FDevice->readDiveHeaders()));
    EXPECT_EQ(wizard->FDevice->getStatus(), Varvik::DiveComputerAbs::StatusCommunication);
    // Page 2 opens in spite of the fault, but without a chosen dive there is no way on.
    EXPECT_FALSE(wizard->btnNext->isEnabled());
    EXPECT_TRUE(m_dialogs.Messages().contains(
        QStringLiteral("The dive list could not be read: the instrument stopped answering (status 4)")))
        << m_dialogs.Messages().join('|').toStdString();
}

// A port that is open cannot be opened a second time, so PortExists is false while the wizard
// holds it. The test uses this to follow who owns the port through Back, a second search and the
// wizard's end.
TEST_F(WizardTest, BackAndNextAgainReleaseTheOldInstrumentsPortBeforeTheNewSearch)
{
    NemboInstrument nembo(14, devtest::nemboDives(2, 3), 5);
    auto wizard = WizardFor(nembo);
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 2);
    wizard->OnBackClick();
    EXPECT_FALSE(PortExists(5)); // the found instrument still holds its port
    wizard->OnNextClick();       // the port is opened for one user at a time: found again only if released
    ASSERT_EQ(wizard->CurrentPage(), 2) << m_dialogs.Messages().join('|').toStdString();
    EXPECT_EQ(wizard->FFoundPort, 5);
    wizard.reset();
    EXPECT_TRUE(PortExists(5)); // and the wizard's end releases it
}

// --- clicks while a step runs

TEST_F(WizardTest, CancelDuringTheSearchTakesEffectAfterIt)
{
    NemboInstrument nembo(14, devtest::nemboDives(2, 3), 5);
    auto wizard = WizardFor(nembo);
    // A fresh dialog's result already equals Rejected, so another value is needed to see when
    // Cancel takes effect.
    wizard->setResult(-1);
    bool clickedWhileRunning = false;
    // A timer of zero fires as soon as events are processed, which here happens inside the running
    // search. With the wizard as its context, it cannot fire after the wizard is gone.
    QTimer::singleShot(0, wizard.get(), [&] {
        clickedWhileRunning = wizard->StepRunning();
        wizard->btnCancel->click();
        EXPECT_EQ(wizard->result(), -1); // not yet
    });
    wizard->OnNextClick();
    // Proves that the click came during the search; otherwise the test would pass without testing
    // anything.
    EXPECT_TRUE(clickedWhileRunning);
    EXPECT_EQ(wizard->CurrentPage(), 2); // the search ran to its end
    EXPECT_TRUE(wizard->IsDeviceFound());
    // The click was remembered and carried out once the step had ended.
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
}

// Next, Back and the Return key all arrive while the search runs. None of them may start a second
// search or change the page.
TEST_F(WizardTest, ASecondNextDuringTheSearchStartsNothing)
{
    NemboInstrument nembo(14, devtest::nemboDives(2, 3), 5);
    auto wizard = WizardFor(nembo);
    WatchCaptions(*wizard);
    int clicks = 0;
    QTimer::singleShot(0, wizard.get(), [&] {
        // Counts the visit only when a step is running, so the check for 1 below shows that the
        // clicks fell inside the search.
        if (wizard->StepRunning())
            ++clicks;
        wizard->btnNext->click();
        wizard->OnBackClick();
        // Return would press the default button. sendEvent delivers the key at once, while the
        // step is still running.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(wizard.get(), &enter);
    });
    wizard->OnNextClick();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(wizard->CurrentPage(), 2);
    // Each search sets this caption when it begins, so a single one means that a single search was
    // started.
    EXPECT_EQ(m_captions.count(QStringLiteral("Download wizard 1/6  - Searching for device...")), 1);
    EXPECT_TRUE(wizard->IsDeviceFound());
}

} // namespace
