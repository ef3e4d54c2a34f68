// The dive-computer panel offscreen: the device tree built from a fixture logbook, the duplicate test,
// the device node upkeep, the tree's reports, the re-read of a device against the newer family's
// emulator, the device settings page's rules and the newer family's settings write.
#include "PanelFixture.h"

#include "Common/Include/Communication/Serial/PortTable.h"
#include "WizardFixture.h"

#include "ItemTypeImages.h"
#include "LogbookFixture.h"
#include "TfraNembo9.h"
#include "TfrabNembo9.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

#include <limits>

using namespace paneltest;

namespace
{

// --- the device tree

TEST_F(PanelTest, ALogbookWithoutDownloadedDivesGivesAnEmptyTreeWithNothingFocused)
{
    // Before the log-in the tree holds one stand-alone node with no children. Tree() returns the
    // top nodes as pairs of a title and the titles of the nodes below it.
    EXPECT_EQ(Tree(), (std::vector<Shown>{{QStringLiteral("Not connected"), {}}})) << "before the log-in";
    // Two kinds of dive that belong to no device: a model text of "0" here and no model text at
    // all in the next one. Neither may produce a device node.
    logbook::AddDiveLog(*m_data, m_tree, QStringLiteral("by hand"), 1, Day(1).Val(), {},
                        {{QStringLiteral("T_CUSTOM1"), QStringLiteral("0")}});
    logbook::AddDiveLog(*m_data, m_tree, QStringLiteral("no model"), 2, Day(2).Val());
    Connect();
    EXPECT_TRUE(Tree().empty());
    // With no node to focus there is no current index, so the load must not report a dive to show
    // either.
    EXPECT_FALSE(m_panel->FTree->GetTreeList()->currentIndex().isValid());
    EXPECT_TRUE(m_notifier.notices.empty());
    EXPECT_TRUE(m_panel->FLogNodes.empty());
}

TEST_F(PanelTest, DevicesByModelTextAndSerialWithTheirDivesInOrder)
{
    // The dives are stored out of date order (days 3, 5, 4), so the expected order Reef, Cave,
    // Wreck shows that the tree sorts them by start. The "~" marks and the blanks they leave
    // behind must be gone from the titles: "Wreck ~ at dawn ~" becomes "Wreck at dawn".
    Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Reef ~"), Day(3));
    Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Wreck ~ at dawn ~"), Day(5),
         true);
    Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Cave"), Day(4));
    // The same serial under another model text is another device.
    Dive(QStringLiteral("Nembo6"), QStringLiteral("1020304"), QStringLiteral("Lake"), Day(1));
    // A dive under the placeholder name makes its device appear but gets no node of its own, which
    // is why Pellix is expected with an empty list of children.
    const int placeholder =
        Dive(QStringLiteral("Pellix"), QStringLiteral("555"), TfraNembo9::PlaceholderDiveName, Day(2), true);
    // Serials that are no number: still listed, the other devices too.
    Dive(QStringLiteral("Corvane"), QString(), QStringLiteral("Bay"), Day(6));
    Dive(QStringLiteral("Brontel"), QStringLiteral("12ab"), QStringLiteral("Pier"), Day(7));

    // Both numbering settings run over the same logbook. The lambda n adds the number when
    // numbering is on, and the count starts again at 1 under each device.
    for (const bool numbering : {false, true}) {
        Numbering(numbering);
        m_notifier.notices.clear();
        Connect();
        const auto n = [&](const char *prefix, const char *title) {
            return QString::fromLatin1(numbering ? prefix : "") + QString::fromLatin1(title);
        };
        // Devices stand in the order of their earliest dive: Nembo6 on day 1, Pellix on day 2,
        // Nembo9 on day 3, Corvane on day 6 and Brontel on day 7. The Nembo9 group comes before
        // Corvane although its last dive was stored with a flag and on day 5.
        EXPECT_EQ(Tree(), (std::vector<Shown>{
                              {QStringLiteral("Nembo6 (1020304)"), {n("1. ", "Lake")}},
                              {QStringLiteral("Pellix (555)"), {}},
                              {QStringLiteral("Nembo9 (1020304)"),
                               {n("1. ", "Reef"), n("2. ", "Cave"), n("3. ", "Wreck at dawn")}},
                              {QStringLiteral("Corvane ()"), {n("1. ", "Bay")}},
                              {QStringLiteral("Brontel (12ab)"), {n("1. ", "Pier")}},
                          }))
            << "numbering " << numbering;
        // Focusing the first device after a load is silent. A notice here would switch the page
        // the diver is looking at.
        EXPECT_TRUE(m_notifier.notices.empty());
        // Nothing asked: the first device is focused and selected.
        const QModelIndex current = m_panel->FTree->GetTreeList()->currentIndex();
        EXPECT_EQ(current.data().toString(), QStringLiteral("Nembo6 (1020304)"));
    }
    // Seven dives were stored: three on Nembo9 and one each on Nembo6, Pellix, Corvane and
    // Brontel. Without the Pellix placeholder six nodes are left.
    EXPECT_EQ(m_panel->FLogNodes.size(), 6u) << "the placeholder has no node";
    // The look-up goes by the shown title, so these need the "1. " and "3. " prefixes that the
    // loop's last pass, with numbering on, left in the tree.
    const auto *bay = static_cast<nodedata *>(Record(QStringLiteral("1. Bay"))->Data);
    const auto *pier = static_cast<nodedata *>(Record(QStringLiteral("1. Pier"))->Data);
    const auto *wreck = static_cast<nodedata *>(Record(QStringLiteral("3. Wreck at dawn"))->Data);
    // A serial that is not wholly a number becomes 0 in the node's data: the empty text as well as
    // "12ab", which is not cut down to 12. The device's title still shows the text as stored.
    EXPECT_EQ(bay->Serial, 0);
    EXPECT_EQ(pier->Serial, 0);
    EXPECT_EQ(wreck->Serial, 1020304);
    EXPECT_TRUE(wreck->Ignored);
    EXPECT_EQ(wreck->Index, wreck->Parent);
    EXPECT_NE(placeholder, -1);
}

TEST_F(PanelTest, ASerialToSelectFocusesItsDeviceAndShowsItsLatestDive)
{
    // Pellix owns nothing but a placeholder. It has no dive node to focus, yet selecting its
    // serial must still report the placeholder's item id.
    const int placeholder =
        Dive(QStringLiteral("Pellix"), QStringLiteral("555"), TfraNembo9::PlaceholderDiveName, Day(2), true);
    Dive(QStringLiteral("Nembo6"), QStringLiteral("1020304"), QStringLiteral("Lake"), Day(1));
    Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Reef"), Day(3));
    const int latest =
        Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Cave"), Day(4));
    Connect();

    // Nembo6 and Nembo9 share the serial 1020304, so the serial alone is ambiguous. The focus is
    // expected on Nembo9, whose dive of day 4 is later than the Nembo6 dive of day 1.
    struct Case {
        int serial;
        const char *focused;
        int itemId;
    } cases[] = {{555, "Pellix (555)", placeholder}, {1020304, "Nembo9 (1020304)", latest}};
    for (const Case &c : cases) {
        m_notifier.notices.clear();
        // Passing a serial differs from the plain load in Connect: the device is focused and
        // expanded, and one notice goes out with the id of its latest dive.
        m_panel->LoadDeviceTree(c.serial);
        EXPECT_EQ(m_panel->FocusedTitle(), QString::fromLatin1(c.focused)) << c.serial;
        EXPECT_EQ(m_notifier.notices, (std::vector<Notice>{{12, c.itemId}})) << c.serial;
        EXPECT_TRUE(m_panel->FTree->GetTreeList()->isExpanded(Node(QString::fromLatin1(c.focused))->index()));
    }
}

TEST_F(PanelTest, IgnoredDivesAreDrawnGreyAndOnlyOtherDivesCanBeDragged)
{
    Dive(QStringLiteral("Nembo9"), QStringLiteral("7"), QStringLiteral("Kept"), Day(1));
    Dive(QStringLiteral("Nembo9"), QStringLiteral("7"), QStringLiteral("Skipped"), Day(2), true);
    Connect();
    // The text colour starts as red, which the handler never sets in these cases. Red afterwards
    // therefore means that the cell was left alone, while black or grey means that the handler
    // chose the colour.
    const auto colour = [&](const QString &title, bool selected) {
        QStyleOptionViewItem option;
        option.palette.setColor(QPalette::Text, Qt::red);
        if (selected)
            option.state |= QStyle::State_Selected;
        m_panel->TreeCustomDrawCell(Node(title)->index(), option);
        return option.palette.color(QPalette::Text);
    };
    EXPECT_EQ(colour(QStringLiteral("Skipped"), false), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(colour(QStringLiteral("Kept"), false), QColor(Qt::black));
    EXPECT_EQ(colour(QStringLiteral("Skipped"), true), QColor(Qt::red))
        << "a selected cell keeps its colours";
    EXPECT_EQ(colour(QStringLiteral("Nembo9 (7)"), false), QColor(Qt::red)) << "device nodes as usual";

    // A drag is judged as a whole: one ignored dive among the records, or a device node, refuses
    // it, even when a dive that could be dragged is in the same selection.
    struct DragCase {
        std::vector<const char *> titles;
        bool allowed;
    } drags[] = {
        {{"Kept"}, true}, {{"Skipped"}, false}, {{"Kept", "Skipped"}, false}, {{"Nembo9 (7)"}, false}};
    for (const DragCase &d : drags) {
        TTreeDataList records;
        for (const char *title : d.titles)
            records.push_back(Record(QString::fromLatin1(title)));
        // The flag starts as true, so the refused cases pass only if CanDrag clears it.
        bool allow = true;
        m_panel->CanDrag(records, allow);
        EXPECT_EQ(allow, d.allowed) << d.titles.front();
    }
    // Even a dive that may be dragged out cannot be dropped inside this tree. The accept flag
    // starts as true and has to be cleared by DragOver, while DeleteNodes must leave confirmed as
    // false.
    TTreeDataList kept{Record(QStringLiteral("Kept"))};
    bool accept = true, confirmed = false;
    m_panel->DragOver(nullptr, kept, Record(QStringLiteral("Nembo9 (7)")), accept);
    m_panel->DeleteNodes(m_panel->FTree.get(), kept, confirmed);
    EXPECT_FALSE(accept);
    EXPECT_FALSE(confirmed) << "the Delete key removes nothing";
}

// --- the duplicate test

TEST_F(PanelTest, LogAlreadyExistsComparesTheSerialOnlyForADiveIdAboveZero)
{
    using E = TNembo9Data::LogExistence;
    // The last two arguments are the ignored flag and the dive id. The three stored dives have the
    // ids 7, 0 and -1, one above zero and two that are not, because the serial counts for the
    // first kind only.
    const int stored =
        Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("a"), Day(1), true, 7);
    const int zero =
        Dive(QStringLiteral("Nembo9"), QStringLiteral("42"), QStringLiteral("b"), Day(2), false, 0);
    const int minus =
        Dive(QStringLiteral("Nembo9"), QStringLiteral("42"), QStringLiteral("c"), Day(3), false, -1);
    Connect();
    // A TDateTime counts in days, so one second is 1/86400. The look-up must tell two starts apart
    // that differ by this little.
    const TDateTime oneSecondLater(Day(1).Val() + 1.0 / 86400);
    // The rows vary one key at a time. With id 7, another serial, a start one second later or
    // another id means a different dive. With id 0 or -1 the serial 999 still finds the dive
    // stored under 42, because id and start decide alone.
    struct Case {
        int diveId;
        int serial;
        TDateTime start;
        E answer;
        int itemId;
        bool ignored;
    } cases[] = {
        {7, 1020304, Day(1), E::Exists, stored, true},
        {7, 999, Day(1), E::DoesNotExist, 0, false},
        {7, 1020304, oneSecondLater, E::DoesNotExist, 0, false},
        {8, 1020304, Day(1), E::DoesNotExist, 0, false},
        {0, 999, Day(2), E::Exists, zero, false},
        {-1, 999, Day(3), E::Exists, minus, false},
    };
    for (const Case &c : cases) {
        // Both result fields are spoiled before the call. FFoundIgnored gets the opposite of the
        // expected value, so the check below proves that the look-up writes it, also when it finds
        // nothing.
        m_panel->FFoundItemId = 0;
        m_panel->FFoundIgnored = !c.ignored;
        EXPECT_EQ(m_panel->LogAlReadyExists(c.diveId, c.serial, c.start), c.answer)
            << c.diveId << " " << c.serial;
        if (c.answer == E::Exists) {
            EXPECT_EQ(m_panel->FFoundItemId, c.itemId) << c.diveId;
        }
        EXPECT_EQ(m_panel->FFoundIgnored, c.ignored) << c.diveId;
    }
    EXPECT_TRUE(m_dialogs.Calls().empty());

    // The data store cannot run the query: it reports it, and the panel cannot tell.
    ASSERT_GE(
        m_data->ExecQuery(QStringLiteral("ALTER TABLE ITEMS RENAME COLUMN I_CUSTOM23 TO I_CUSTOM23_GONE")),
        0);
    // The failed query has an answer of its own. If it came back as DoesNotExist, a caller could
    // not tell it from a new dive and might store a duplicate.
    EXPECT_EQ(m_panel->LogAlReadyExists(7, 1020304, Day(1)), E::CouldNotTell);
    EXPECT_FALSE(m_dialogs.Calls().empty());
}

// --- device nodes

TEST_F(PanelTest, MakeNodeKeyTwiceKeepsOneEntryAndOneNode)
{
    Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Reef"), Day(1));
    Connect();
    // Version byte 14 stands for the Nembo9 and the serial bytes 1, 2, 3, 4 read as 1020304. The
    // device therefore gets the caption of the node that the logbook's dive has already made, and
    // no second node may appear.
    Varvik::DeviceInfo device;
    device.version = {14, 1, 2, 3};
    device.serial = {1, 2, 3, 4};
    Varvik::DiveHistory history;
    history.diveCount = 3;
    m_panel->SetDeviceData(QString(), history, Varvik::PersonalInfo("first"), device, {});
    history.diveCount = 4;
    m_panel->SetDeviceData(QString(), history, Varvik::PersonalInfo("second"), device, {});
    // The caption is the key of FDevices, so the second call overwrites the first entry: the dive
    // count is 4 and the personal text is "second".
    ASSERT_EQ(m_panel->FDevices.size(), 1u);
    const auto &entry = m_panel->FDevices.at(QStringLiteral("Nembo9 (1020304)"));
    EXPECT_EQ(entry.HistoryRec.diveCount, 4);
    EXPECT_STREQ(entry.PersonalRec.c_str(), "second");
    EXPECT_EQ(Tree().size(), 1u);
    EXPECT_EQ(m_panel->FocusedTitle(), QStringLiteral("Nembo9 (1020304)"));

    // A device read while only the placeholder shows hangs under it, also just once.
    m_panel->cmbPortSelect();
    // The serial bytes 0, 0, 0, 9 give the caption number 9 without leading zeros. The same number
    // is kept as the node's ItemId, which is checked at the end.
    device.serial = {0, 0, 0, 9};
    m_panel->SetDeviceData(QString(), history, {}, device, {});
    m_panel->SetDeviceData(QString(), history, {}, device, {});
    EXPECT_EQ(Tree(),
              (std::vector<Shown>{{QStringLiteral("Not connected"), {QStringLiteral("Nembo9 (9)")}}}));
    EXPECT_EQ(Record(QStringLiteral("Nembo9 (9)"))->ItemId, 9);
}

// --- the tree's reports

TEST_F(PanelTest, AClickOnADiveShowsItAndOnADeviceShowsTheSettingsPage)
{
    const int reef = Dive(QStringLiteral("Nembo4"), QStringLiteral("3"), QStringLiteral("Reef"), Day(1));
    Connect();
    m_notifier.notices.clear();
    TTreeDataList dive{Record(QStringLiteral("Reef"))};
    TTreeDataList device{Record(QStringLiteral("Nembo4 (3)"))};

    // SelectionChanged acts on the kind of mouse action and not on the new selection alone. A
    // change without a click, such as one made by code or by the keyboard, must not switch pages.
    m_panel->SelectionChanged(m_panel->FTree.get(), dive, SelectionKind::None);
    m_panel->SelectionChanged(m_panel->FTree.get(), dive, SelectionKind::DoubleClick);
    EXPECT_TRUE(m_notifier.notices.empty()) << "no mouse action yet, or a double click on a dive";

    m_panel->SelectionChanged(m_panel->FTree.get(), dive, SelectionKind::Click);
    EXPECT_EQ(m_notifier.notices, (std::vector<Notice>{{12, reef}}));

    m_notifier.notices.clear();
    m_panel->SelectionChanged(m_panel->FTree.get(), device, SelectionKind::Click);
    // A device click reports the settings page's code, 301, which the panel also keeps in
    // FSettingsPageCode. The model comes from the node's title: "Nembo4 (3)" gives code 18.
    EXPECT_EQ(m_notifier.notices, (std::vector<Notice>{{3, 301}}));
    EXPECT_EQ(m_panel->FModelCode, 18);
    EXPECT_EQ(m_panel->FSettingsPageCode, 301);
    EXPECT_EQ(m_page->lblModel->text(), QStringLiteral("Nembo4"));

    // A double click on a device re-reads it: nothing answers on the last good port.
    m_notifier.notices.clear();
    // No link is registered for port 9, so the read has to fail. FPort is 9 afterwards, which
    // shows that the re-read takes its port from the stored LastGoodPort setting.
    LastGoodPort(9);
    // The records handed to SelectionChanged do not move the tree's focus. The test sets it by
    // hand, as a real double click would have done.
    Focus(QStringLiteral("Nembo4 (3)"));
    m_panel->SelectionChanged(m_panel->FTree.get(), device, SelectionKind::DoubleClick);
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Device not found"));
    EXPECT_EQ(m_panel->FPort, 9);
    // The settings page is shown even though the device was not found, and the notice goes out
    // once for the whole double click.
    EXPECT_EQ(m_notifier.notices, (std::vector<Notice>{{3, 301}}));
}

// --- the re-read

TEST_F(PanelTest, TheModelNameForTheFacadeComesFromTheNodesTitle)
{
    // The name is the text before the bracket with the outer blanks removed. "Corvane Air" is
    // translated to "Corvane3", the name that the facade knows, and a long name is cut to 19
    // characters, so "AVeryLongModelNameBeyondNineteen" ends at "AVeryLongModelNameB".
    const std::pair<const char *, const char *> cases[] = {
        {"Nembo9 (1020304)", "Nembo9"},
        {"Corvane Air (1020304)", "Corvane3"},
        {"  Brontel2   (5)", "Brontel2"},
        {"AVeryLongModelNameBeyondNineteen (1)", "AVeryLongModelNameB"},
        {"", ""},
    };
    for (const auto &[title, name] : cases)
        EXPECT_EQ(TfraNembo9::ReadModelName(QString::fromLatin1(title)), QString::fromLatin1(name)) << title;
}

TEST_F(PanelTest, ReReadFilesTheDeviceUnderItsCaptionAndShowsItsData)
{
    // The emulated instrument is a model 18 on port 5 with two dives of three samples. Its serial
    // is the one used for the logbook's dive below, so the read device and the device node must
    // meet under one caption.
    NemboInstrument nembo(18, devtest::nemboDives(2, 3), 5);
    Register(nembo.instrument.link());
    LastGoodPort(5);
    Dive(QStringLiteral("Nembo4"), QStringLiteral("1020304"), QStringLiteral("Reef"), Day(1));
    Connect();
    Focus(QStringLiteral("Nembo4 (1020304)"));
    QStringList statuses;
    // The panel overwrites FStatusText at each step. Collecting it in the callback is the way to
    // check the whole sequence and not just the last text.
    m_panel->OnStatusText = [&](TfraNembo9 *panel) { statuses << panel->FStatusText; };
    m_notifier.notices.clear();

    m_panel->SallowTreeClick(nullptr);
    EXPECT_EQ(statuses,
              (QStringList{QStringLiteral("Searching for device..."),
                           QStringLiteral("Loading version info..."), QStringLiteral("Download finished")}));
    ASSERT_EQ(m_panel->FDevices.count(QStringLiteral("Nembo4 (1020304)")), 1u);
    EXPECT_EQ(Tree().size(), 1u) << "filed under the logbook's device node";
    EXPECT_EQ(m_panel->FModelCode, 18);
    EXPECT_EQ(m_page->lblModel->text(), QStringLiteral("Nembo4"));
    // The page shows the serial padded to eight digits, while the key of FDevices and the node's
    // caption use 1020304 without the leading zero.
    EXPECT_EQ(m_page->lblSerial->text(), QStringLiteral("01020304"));
    EXPECT_EQ(m_page->lblVersion->text(), QStringLiteral("1.2.3"));
    EXPECT_EQ(m_page->lblPersonalInfo->text(), QStringLiteral("Ada Diver, +47 555 0100"));
    EXPECT_EQ(m_page->lbltotalDives->text(), QStringLiteral("2"));
    EXPECT_EQ(m_page->lblmaxDepth->text(), QStringLiteral("43.2 m"));
    EXPECT_EQ(m_page->lbltotalDiveTime->text(), QStringLiteral("10:00:00"));
    EXPECT_EQ(m_page->txtDeepest->text(), QStringLiteral("100.0 m /00:01:30"));
    EXPECT_EQ(m_page->txtLongest->text(), QStringLiteral("10.0 m /00:02:05"));
    EXPECT_EQ(m_page->txtFreeCount->text(), QStringLiteral("12"));
    EXPECT_EQ(m_page->txtFreeMax->text(), QStringLiteral("100.0 m"));
    EXPECT_EQ(m_page->txtFreeTime->text(), QStringLiteral("01:00:00"));
    // What the page offers depends on the model just read. Model 18 has free-dive resets and shows
    // the free-dive panel, but its sample rate cannot be changed.
    EXPECT_TRUE(m_page->panFreedive->isVisibleTo(m_page.get()));
    EXPECT_TRUE(m_page->chkResetFreeTotalDives->isEnabled());
    EXPECT_FALSE(m_page->chkChangeSampleRate->isEnabled());
    EXPECT_EQ(m_notifier.notices, (std::vector<Notice>{{3, 301}}));
    // This copy is taken before the next read so that the field can be compared as a whole
    // afterwards.
    const Varvik::FreeDiveHistory model18 = m_panel->FFreeDiveHistory;
    EXPECT_EQ(model18.diveCount, 12);

    // A model that keeps no free-dive history leaves the last one read as it was.
    NemboInstrument nembo6(15, devtest::nemboDives(1, 3), 6);
    // The second instrument is a model 15 on another port. The focus is not moved by the test, so
    // the changed model code has to come from what the instrument answered and not from the old
    // node.
    Register(nembo6.instrument.link());
    LastGoodPort(6);
    m_panel->SallowTreeClick(nullptr);
    EXPECT_EQ(m_panel->FModelCode, 15);
    EXPECT_EQ(m_panel->FFreeDiveHistory, model18);
    // The history that was kept is not displayed: the page shows dashes while FFreeDiveHistory
    // still holds the numbers of model 18. The field alone does not tell which device it belongs
    // to.
    EXPECT_EQ(m_page->txtDeepest->text(), QStringLiteral("---"));
    EXPECT_TRUE(m_page->panFreedive->isVisibleTo(m_page.get()));
}

TEST_F(PanelTest, ACorvaneAirNodeIsReadAsCorvane3BehindTheSwitchedCable)
{
    // Two names are in play here: the node and the logbook say "Corvane Air", while the facade is
    // asked for "Corvane3". The result must be filed and shown under the first name.
    NemboInstrument corvane(19, devtest::nemboDives(1, 2), 5);
    Register(corvane.instrument.link());
    LastGoodPort(5);
    Dive(QStringLiteral("Corvane Air"), QStringLiteral("1020304"), QStringLiteral("Reef"), Day(1));
    Connect();
    // Loading with the serial focuses the device node, and the re-read that follows takes its
    // model name from that node's title.
    m_panel->LoadDeviceTree(1020304);
    ASSERT_EQ(m_panel->FocusedTitle(), QStringLiteral("Corvane Air (1020304)"));
    m_panel->SallowTreeClick(nullptr);
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Download finished"));
    EXPECT_EQ(m_panel->FModelCode, 19);
    EXPECT_EQ(m_panel->FDevices.count(QStringLiteral("Corvane Air (1020304)")), 1u);
    EXPECT_EQ(m_page->lblModel->text(), QStringLiteral("Corvane Air"));
    EXPECT_FALSE(m_page->panFreedive->isVisibleTo(m_page.get()));
}

TEST_F(PanelTest, NoInstrumentSaysDeviceNotFoundAndChangesNothing)
{
    // The port exists and can be opened, but nobody answers on it. This is a different failure
    // from a port that is not registered at all, and it must end in the same status text.
    ptylink::PtyLink silent(5);
    Register(silent);
    LastGoodPort(5);
    Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Reef"), Day(1));
    Connect();
    // The model is set before the attempt so that code 14 has something to survive, and the text
    // "kept" does the same for the page. A failed read must overwrite neither.
    m_panel->SetDeviceModel(QStringLiteral("Nembo9"));
    m_page->lblSerial->setText(QStringLiteral("kept"));
    m_notifier.notices.clear();
    m_panel->SallowTreeClick(nullptr);
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Device not found"));
    EXPECT_TRUE(m_panel->FDevices.empty());
    EXPECT_EQ(m_panel->FDeviceInfo, Varvik::DeviceInfo{});
    EXPECT_EQ(m_panel->FModelCode, 14);
    EXPECT_EQ(m_page->lblSerial->text(), QStringLiteral("kept"));
    EXPECT_EQ(m_notifier.notices, (std::vector<Notice>{{3, 301}}));
}

TEST_F(PanelTest, TheWizardHandsEveryDeviceItReadsToThePanel)
{
    // No dive is stored and the panel's tree is not loaded here, so an entry in FDevices can only
    // have come from the wizard's own read.
    NemboInstrument nembo(14, devtest::nemboDives(2, 3), 5);
    auto wizard = WizardFor(nembo);
    wizard->FDevicePanel = m_panel.get();
    // One click on Next takes the wizard through the search and the read to page 2. The device
    // must be in the panel by then, together with its personal text and with its node focused.
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 2);
    ASSERT_EQ(m_panel->FDevices.count(QStringLiteral("Nembo9 (1020304)")), 1u);
    EXPECT_STREQ(m_panel->FDevices.at(QStringLiteral("Nembo9 (1020304)")).PersonalRec.c_str(),
                 "Ada Diver, +47 555 0100");
    EXPECT_EQ(m_panel->FocusedTitle(), QStringLiteral("Nembo9 (1020304)"));
}

// --- the settings page

struct RuleCase {
    // The label is the text put on the page. Each flag stands for a group of controls: oldFreeDive
    // for the two older resets, sampleRate for the check box, its list and its unit label, and
    // freeDiveHistory for the four resets of the separate free-dive history.
    const char *name;
    const char *label;
    bool maxDepth, oldFreeDive, sampleRate, freeDiveHistory;
};

// GoogleTest finds this function by argument-dependent look-up and prints the case's name in a
// failure instead of the struct's raw bytes.
void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name;
}

class PageRules : public PanelTest, public testing::WithParamInterface<RuleCase>
{
};

TEST_P(PageRules, EnableTheSettingsTheShownModelAccepts)
{
    const RuleCase &c = GetParam();
    // The rules are taken from the label's text and not from the panel's model code, so the label
    // has to be set before RefreshPorts runs.
    m_page->lblModel->setText(QString::fromLatin1(c.label));
    // The boxes are ticked first so that the refresh has something to clear. Without this the
    // check for an unticked chkChangePInfo would pass on a page that was never touched.
    for (QCheckBox *check : {m_page->chkResetMaxDepth, m_page->chkChangeSampleRate, m_page->chkChangePInfo})
        check->setChecked(true);
    m_page->RefreshPorts();
    EXPECT_EQ(m_page->chkResetMaxDepth->isEnabled(), c.maxDepth);
    EXPECT_EQ(m_page->chkResetFreeDive->isEnabled(), c.oldFreeDive);
    EXPECT_EQ(m_page->chkResetDiveTime->isEnabled(), c.oldFreeDive);
    EXPECT_EQ(m_page->chkChangeSampleRate->isEnabled(), c.sampleRate);
    EXPECT_EQ(m_page->cmbSampleRate->isEnabled(), c.sampleRate);
    EXPECT_EQ(m_page->lblsec->isEnabled(), c.sampleRate);
    for (QCheckBox *check : {m_page->chkResetFreeTotalDives, m_page->chkResetFreeDiveTime,
                             m_page->chkResetFreeDeepestdive, m_page->chkResetFreeLongestdive})
        EXPECT_EQ(check->isEnabled(), c.freeDiveHistory) << check->text().toStdString();
    EXPECT_FALSE(m_page->chkChangePInfo->isChecked()) << "every refresh unticks the settings";
    EXPECT_FALSE(m_page->btnUpdateNembo9->isEnabled());
    EXPECT_FALSE(m_page->txtPersonalInfo->isEnabled());
}

// "Varvik Nembo4" follows the same rules as "Nembo4", so the name may stand anywhere in the label.
// An empty label still allows the depth reset and the sample rate, while Tavi, an exception among
// these models, refuses the depth reset.
INSTANTIATE_TEST_SUITE_P(
    Models, PageRules,
    testing::Values(RuleCase{"Empty", "", true, false, true, false},
                    RuleCase{"Nembo4", "Nembo4", true, false, false, true},
                    RuleCase{"Nembo4LongName", "Varvik Nembo4", true, false, false, true},
                    RuleCase{"Nembo9", "Nembo9", true, false, false, false},
                    RuleCase{"Nembo6", "Varvik Nembo6", true, false, false, false},
                    RuleCase{"Corvane2", "Corvane2", true, false, false, false},
                    RuleCase{"Brontel2", "Brontel2", true, false, false, false},
                    RuleCase{"Brontel3", "Brontel3", true, false, false, false},
                    RuleCase{"CorvaneAir", "Corvane Air", true, false, false, false},
                    RuleCase{"Pellix", "Pellix", true, true, true, false},
                    RuleCase{"Nembo3", "Nembo3", true, true, true, false},
                    RuleCase{"Tavi", "Tavi", false, false, true, false}),
    [](const testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

TEST_F(PanelTest, TheCheckBoxesEnableTheButtonAndThePersonalText)
{
    // The refresh unticks the boxes and disables the button, which gives the clicks below a known
    // start.
    m_page->RefreshPorts();
    m_page->chkResetMaxDepth->click();
    EXPECT_TRUE(m_page->btnUpdateNembo9->isEnabled());
    EXPECT_FALSE(m_page->txtPersonalInfo->isEnabled());
    m_page->chkChangePInfo->click();
    EXPECT_TRUE(m_page->txtPersonalInfo->isEnabled());
    // The second click on both boxes takes the ticks away again. The button follows the number of
    // ticked boxes, whereas the text field follows its own box and ignores the other one.
    m_page->chkResetMaxDepth->click();
    m_page->chkChangePInfo->click();
    EXPECT_FALSE(m_page->btnUpdateNembo9->isEnabled());
    EXPECT_FALSE(m_page->txtPersonalInfo->isEnabled());
}

TEST_F(PanelTest, ThePortListOffersNoBluetoothPortAndRemembersTheChosenPort)
{
    // Ports 3 and 6 are to be listed and port 4 is to be left out. The filter works on the
    // description, and the mixed spelling "BlueTooth" shows that the letter case does not matter.
    ptylink::PtyLink usb(3), bluetooth(4), other(6);
    Register(usb);
    Register(bluetooth, "Standard Serial over BlueTooth link");
    Register(other, "Prolific USB-to-Serial");
    Ini().WriteInteger(QStringLiteral("Port Settings"), QStringLiteral("COMPortDelay"), 25);
    LastGoodPort(4); // the Bluetooth port: not listed, so nothing is selected
    m_page->RefreshPorts();
    QStringList entries;
    for (int i = 0; i < m_page->cmbPort->count(); ++i)
        entries << m_page->cmbPort->itemText(i);
    ASSERT_EQ(entries.size(), 2) << entries.join('|').toStdString();
    EXPECT_TRUE(entries[0].startsWith(QStringLiteral("COM3 USB Serial Port")));
    EXPECT_TRUE(entries[1].startsWith(QStringLiteral("COM6 Prolific USB-to-Serial")));
    // The stored port 4 has no entry in the list. The list must then select nothing, because
    // falling back to COM3 would show a port that the diver never chose.
    EXPECT_EQ(m_page->cmbPort->currentIndex(), -1);
    EXPECT_EQ(m_page->txtCOMDelay->value(), 25);
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), 0), 4)
        << "refreshing writes nothing";

    // A choice in the list is stored at once: index 1 is COM6, so LastGoodPort changes from 4 to
    // 6.
    m_page->cmbPort->setCurrentIndex(1);
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), 0), 6);
    // While FRefreshing is set, a change of the index is not taken for the diver's choice. Index 0
    // is COM3, yet the stored port stays 6. This guard lets the page refill its list without
    // overwriting the setting.
    m_page->FRefreshing = true;
    m_page->cmbPort->setCurrentIndex(0);
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), 0), 6);
    m_page->FRefreshing = false;

    LastGoodPort(3);
    m_page->RefreshPorts();
    EXPECT_EQ(m_page->cmbPort->currentIndex(), 0);
}

// The start code is the panel's model code before the call. It matters when the name matches no
// known text, because the old code is then kept and its table row supplies the display name and
// the family.
struct ModelCase {
    const char *name;
    int startCode;
    int code;
    const char *displayName;
    int family;
};

void PrintTo(const ModelCase &c, std::ostream *os)
{
    *os << "'" << c.name << "' from " << c.startCode;
}

class SetDeviceModel : public PanelTest, public testing::WithParamInterface<ModelCase>
{
};

TEST_P(SetDeviceModel, TakesTheLastMatchingTextAndItsCodeTableRow)
{
    const ModelCase &c = GetParam();
    // "Unknown thing" started from 12 stays at 12 and shows "Brontel". "Corvane Air (1)" started
    // from 0 becomes 19.
    m_panel->FModelCode = static_cast<std::uint8_t>(c.startCode);
    m_panel->SetDeviceModel(QString::fromLatin1(c.name));
    EXPECT_EQ(m_panel->FModelCode, c.code);
    EXPECT_EQ(m_panel->FModelName, QString::fromLatin1(c.displayName));
    EXPECT_EQ(m_panel->FTransferFamily, c.family);
    // The page keeps its own copy of the transfer family. The two must agree, since both are set
    // by this one call.
    EXPECT_EQ(m_page->FTransferFamily, c.family);
    EXPECT_EQ(m_page->lblModel->text(), QString::fromLatin1(c.displayName));
    // Codes 14, 15 and 18 lead to settings page 301. The other codes give 0, among them 3, 5 and
    // 30, which do have a display name.
    EXPECT_EQ(m_panel->FSettingsPageCode, c.code == 14 || c.code == 15 || c.code == 18 ? 301 : 0);
}

// "Corvane Air" and "Corvane2" must win over the shorter name that they contain, which is why the
// last matching text counts. Codes 13 and 21 are kept as they are but have no display name.
INSTANTIATE_TEST_SUITE_P(
    Names, SetDeviceModel,
    testing::Values(ModelCase{"Corvane Air (1)", 0, 19, "Corvane Air", 3},
                    ModelCase{"Corvane2", 0, 16, "Corvane2", 3}, ModelCase{"Brontel3", 0, 20, "Brontel3", 3},
                    ModelCase{"Varvik Nembo6", 0, 15, "Nembo6", 4},
                    ModelCase{"Nembo4 (12)", 0, 18, "Nembo4", 4}, ModelCase{"Sparrel", 0, 30, "Sparrel", 1},
                    ModelCase{"Pellix", 0, 3, "Pellix", 4}, ModelCase{"Unknown thing", 12, 12, "Brontel", 3},
                    ModelCase{"", 5, 5, "Nembo3", 4}, ModelCase{"", 13, 13, "", 3},
                    ModelCase{"", 21, 21, "", 3}));

TEST_F(PanelTest, AFocusedDiveOrAnUnreadDeviceShowsDashes)
{
    Dive(QStringLiteral("Nembo4"), QStringLiteral("3"), QStringLiteral("Reef"), Day(1));
    Connect();
    // Neither node has an entry in FDevices: one is a dive, and the other is a device known from
    // the logbook only. Both must clear the page's values in the same way.
    for (const char *focused : {"Reef", "Nembo4 (3)"}) {
        Focus(QString::fromLatin1(focused));
        // The label and the free-dive panel are set to a state that the call has to deal with: the
        // model text must survive, while the visible panel must be hidden.
        m_page->lblModel->setText(QStringLiteral("kept"));
        m_page->panFreedive->show();
        m_panel->ShowDeviceData();
        EXPECT_EQ(m_page->lblSerial->text(), QString()) << focused;
        EXPECT_EQ(m_page->lblmaxDepth->text(), QStringLiteral("---"));
        EXPECT_EQ(m_page->txtFreeCount->text(), QStringLiteral("---"));
        EXPECT_EQ(m_page->lblModel->text(), QStringLiteral("kept"));
        EXPECT_FALSE(m_page->panFreedive->isVisibleTo(m_page.get()));
    }
    // A history without free dives: dashes for the free-dive maximum and time.
    Varvik::DeviceInfo device;
    // Version byte 15 makes this a Nembo6, so it does not fall under the "Nembo4 (3)" node
    // although the serial is 3 as well.
    device.version = {15, 1, 0, 0};
    device.serial = {0, 0, 0, 3};
    Varvik::DiveHistory history;
    // A value of -1 marks a figure that the instrument does not have. The page must turn it into
    // dashes and not format it as a depth or a time.
    history.freeDiveCount = -1;
    history.freeMaxDepth = -1;
    m_panel->SetDeviceData(QString(), history, {}, device, {});
    m_panel->ShowDeviceData();
    EXPECT_EQ(m_page->txtFreeMax->text(), QStringLiteral("---"));
    EXPECT_EQ(m_page->txtFreeTime->text(), QStringLiteral("---"));
    EXPECT_EQ(m_page->lblSerial->text(), QStringLiteral("00000003"));
}

// --- the newer family's settings write

class NewerFamilyWrite : public PanelTest
{
protected:
    // This stands in for the search: the port is given to the panel directly. The label is set
    // before RefreshPorts, which enables the boxes by it, and once more afterwards, so that the
    // write finds this model text whatever the refresh did to it.
    void Prepare(NemboInstrument &instrument, const QString &label)
    {
        Register(instrument.instrument.link());
        m_panel->FPort = instrument.instrument.link().portNumber();
        m_page->lblModel->setText(label);
        m_page->RefreshPorts();
        m_page->lblModel->setText(label);
    }
    // A click, unlike setChecked, runs the handlers for a clicked box, and Qt ignores it on a
    // disabled one. Prepare therefore has to come first, or a setting that the model allows might
    // stay unticked.
    void Tick(QCheckBox *check) { check->click(); }
};

TEST_F(NewerFamilyWrite, ClearsTheMaximumDepthAndWritesThePersonalText)
{
    NemboInstrument nembo(14, devtest::nemboDives(2, 3), 5);
    Prepare(nembo, QStringLiteral("Nembo9"));
    Tick(m_page->chkResetMaxDepth);
    Tick(m_page->chkChangePInfo);
    m_page->txtPersonalInfo->setText(QStringLiteral("Bo Diver, +46 555 0199"));
    // One click on the button writes both ticked settings and gathers their results in a single
    // message, one line for each.
    m_page->btnUpdateNembo9Click();
    EXPECT_EQ(m_dialogs.Messages(),
              QStringList{QStringLiteral("Max. depth resetted to zero\nPersonal info updated.")});
    // The panel's own copy and the page must follow the write. The depth becomes 0.0, which the
    // page shows as "0.0 m" and not as dashes, because zero is a real value here.
    EXPECT_EQ(m_panel->FDiveHistory.maxDepth, 0.0);
    EXPECT_STREQ(m_panel->FPersonalInfo.c_str(), "Bo Diver, +46 555 0199") << "read back from the instrument";
    EXPECT_EQ(m_page->lblmaxDepth->text(), QStringLiteral("0.0 m"));
    EXPECT_EQ(m_page->lblPersonalInfo->text(), QStringLiteral("Bo Diver, +46 555 0199"));
    EXPECT_FALSE(m_page->chkResetMaxDepth->isChecked());

    // The instrument's memory holds it: a fresh read finds it.
    Varvik::DiveComputer again(5, "Nembo9");
    Varvik::PersonalInfo personal;
    // The check goes through a new facade object, so neither the panel's fields nor the page's
    // labels can supply the answer.
    ASSERT_TRUE(again.getPersonalInfo(personal));
    EXPECT_STREQ(personal.c_str(), "Bo Diver, +46 555 0199");
}

TEST_F(NewerFamilyWrite, ResetsTheFreeDiveHistoryOfAModel18)
{
    NemboInstrument nembo(18, devtest::nemboDives(1, 3), 5);
    Prepare(nembo, QStringLiteral("Nembo4"));
    // The two ticked boxes are not neighbours in the instrument's bit mask: total dives is bit 1
    // and deepest dive is bit 4.
    Tick(m_page->chkResetFreeTotalDives);
    Tick(m_page->chkResetFreeDeepestdive);
    m_page->btnUpdateNembo9Click();
    EXPECT_EQ(
        m_dialogs.Messages(),
        QStringList{QStringLiteral("\nFree dive history cleared.\n * Total free dives:\n * Deepest dive")});
    // The bits as the instrument received them, and its history read back afterwards.
    std::vector<std::uint8_t> masks;
    // The emulator logs the whole conversation, the reads too, so the list is reduced to the reset
    // command. The at call throws on an empty payload and makes the test fail there.
    for (const NemboTest::Request &request : nembo.emulator.requests())
        if (request.command == 0x40)
            masks.push_back(request.payload.at(0));
    // The two resets travel together in one request with the mask 1 | 4 = 5. Two requests with 1
    // and 4 would fail this check.
    EXPECT_EQ(masks, (std::vector<std::uint8_t>{1 | 4}));
    EXPECT_EQ(m_panel->FFreeDiveHistory.deepestDepth, 0.0);
    EXPECT_EQ(m_page->txtDeepest->text(), QStringLiteral("0.0 m /00:00:00"));
}

TEST_F(NewerFamilyWrite, ARefusedSettingIsReportedAsNotWritten)
{
    NemboInstrument nembo(14, devtest::nemboDives(1, 3), 5);
    // One setting is refused and the other accepted. The refusal must not stop the personal text
    // from being written, and the message has to name both outcomes.
    nembo.emulator.refuse(0x20); // the maximum-depth reset
    Prepare(nembo, QStringLiteral("Nembo9"));
    Tick(m_page->chkResetMaxDepth);
    Tick(m_page->chkChangePInfo);
    m_page->txtPersonalInfo->setText(QStringLiteral("Cy"));
    m_page->btnUpdateNembo9Click();
    EXPECT_EQ(m_dialogs.Messages(),
              QStringList{QStringLiteral("Max. depth was not reset: the dive computer refused "
                                         "it.\nPersonal info updated.")});
    // After a refusal the depth must keep the value read from the instrument. Showing zero would
    // claim a reset that did not happen.
    EXPECT_NE(m_panel->FDiveHistory.maxDepth, 0.0);
}

TEST_F(NewerFamilyWrite, NoInstrumentWritesNothingButKeepsTheEditsText)
{
    // Prepare is not used because there is no instrument. The port opens but stays silent, so the
    // write ends before it has any result to report, and no message appears.
    ptylink::PtyLink silent(5);
    Register(silent);
    m_panel->FPort = 5;
    m_page->lblModel->setText(QStringLiteral("Nembo9"));
    Tick(m_page->chkChangePInfo);
    m_page->txtPersonalInfo->setText(QStringLiteral("Di"));
    m_page->btnUpdateNembo9Click();
    EXPECT_TRUE(m_dialogs.Calls().empty());
    // The edit's text reaches the panel's field before the write is tried. The field alone is thus
    // no proof that the instrument holds this text.
    EXPECT_STREQ(m_panel->FPersonalInfo.c_str(), "Di");
    EXPECT_TRUE(m_panel->FDevices.empty());
}

// --- what the diver sees

TEST_F(PanelTest, ScreenshotOfThePanelBesideTheSettingsPage)
{
    NemboInstrument nembo(18, devtest::nemboDives(2, 3), 5);
    Register(nembo.instrument.link());
    LastGoodPort(5);
    Dive(QStringLiteral("Nembo4"), QStringLiteral("1020304"), QStringLiteral("Blue hole ~"), Day(1));
    Dive(QStringLiteral("Nembo4"), QStringLiteral("1020304"), QStringLiteral("Night dive ~"), Day(2), true);
    Dive(QStringLiteral("Nembo4"), QStringLiteral("1020304"), QStringLiteral("Wall"), Day(3));
    Dive(QStringLiteral("Tessane"), QStringLiteral("880011"), QStringLiteral("Lake"), Day(4));
    Numbering(true);
    Connect();
    // The device must be focused before the re-read, which works on the focused node and fills the
    // page that is photographed.
    m_panel->LoadDeviceTree(1020304);
    m_panel->SallowTreeClick(nullptr);

    QWidget window;
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    // Both widgets belong to the fixture and are lent to the window just for the picture. They
    // have to be taken back at the end of the test.
    m_panel->setParent(&window);
    m_page->setParent(&window);
    m_panel->setFixedWidth(230);
    row->addWidget(m_panel.get());
    row->addWidget(m_page.get(), 1);
    window.resize(900, 430);
    window.show();
    m_panel->FTree->GetTreeList()->expandAll();
    // Layout and painting wait in the event queue, so the events must run before the picture is
    // taken.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(ShotPath(QStringLiteral("device_panel_and_page.png"))));

    // A click on the title toggles the panel: the first one collapses it and swaps the arrow
    // image, and the second one opens it again.
    m_panel->lblTitleClick(nullptr);
    EXPECT_EQ(m_panel->FCollapsed, 1);
    EXPECT_FALSE(m_panel->imgRedRight->isVisibleTo(m_panel.get()));
    EXPECT_TRUE(m_panel->imgRedRightMinimized->isVisibleTo(m_panel.get()));
    m_panel->lblTitleClick(nullptr);
    EXPECT_EQ(m_panel->FCollapsed, 0);
    // A QWidget deletes its children. Without this step the local window would destroy the panel
    // and the page at the end of the test, and the fixture would then delete them a second time.
    m_panel->setParent(nullptr);
    m_page->setParent(nullptr);
}

} // namespace

namespace
{
// --- the newer family's download

class PanelDownload : public PanelTest
{
protected:
    int Rows(const QString &table, const QString &condition = {}, const QVariantList &params = {})
    {
        return logbook::CountRows(*m_data, table, condition, params);
    }
    // The stop flag has to be cleared first, because a finished download leaves it set and the
    // next run would stop at once. Tests that pass a model name queue an answer to the panel's
    // question beforehand. The result is 0 after a download and -1 when none took place.
    int Download(const QString &model = QString())
    {
        m_panel->FCancel = false;
        return m_panel->ConnectAndDownload(model);
    }
    // The titles of the dives under all top nodes are joined into one list, so its size is the
    // number of dives shown on the tree.
    QStringList DiveNodes() const
    {
        QStringList titles;
        for (const Shown &node : Tree())
            titles << node.children;
        return titles;
    }
};

TEST_F(PanelDownload, DiveStartsReplaceWhatTheInstrumentGotWrong)
{
    // The fields run from year to second. February 31 loses its date but keeps 10:15, and hour 25
    // becomes noon but keeps its date; both count as invalid. The last row is a proper time and
    // passes unchanged.
    struct Case {
        Varvik::DiveTime time;
        TDateTime start;
        bool invalid;
    } cases[] = {
        {{2006, 5, 0, 9, 0, 0}, TDateTime(), false},
        {{2006, 2, 31, 10, 15, 0},
         TDateTime(TDateTime::EncodeDate(2004, 10, 1).Val() + TDateTime::EncodeTime(10, 15, 0, 0).Val()),
         true},
        {{2006, 5, 4, 25, 10, 0},
         TDateTime(TDateTime::EncodeDate(2006, 5, 4).Val() + TDateTime::EncodeTime(12, 0, 0, 0).Val()),
         true},
        {{2006, 5, 4, 9, 30, 5},
         TDateTime(TDateTime::EncodeDate(2006, 5, 4).Val() + TDateTime::EncodeTime(9, 30, 5, 0).Val()),
         false},
    };
    // Day 0 is treated apart: the date becomes October 1, 2004 and the time becomes noon, although
    // 9:00 would have been usable. Unlike February 31, it is not reported as invalid.
    cases[0].start =
        TDateTime(TDateTime::EncodeDate(2004, 10, 1).Val() + TDateTime::EncodeTime(12, 0, 0, 0).Val());
    for (const Case &c : cases) {
        // The flag starts as the opposite of the expected value, so DiveStart has to write it in
        // both directions.
        bool invalid = !c.invalid;
        EXPECT_DOUBLE_EQ(TfraNembo9::DiveStart(c.time, invalid).Val(), c.start.Val()) << c.time.day;
        EXPECT_EQ(invalid, c.invalid) << c.time.day << " " << c.time.hour;
    }
}

TEST_F(PanelDownload, StoresTheInstrumentsDivesAndShowsThemOnTheDeviceTree)
{
    NemboInstrument nembo(14, devtest::nemboDives(3, 5), 5);
    Register(nembo.instrument.link());
    Connect();
    // The search begins at the port in FPort, so the test puts the instrument's own port there.
    m_panel->FPort = 5;
    EXPECT_EQ(Download(), 0);
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Download finished"));
    // The rows of type 33 are the dives. The serial is stored without its leading zero, and the
    // duplicate test relies on the stored key being the same after each download.
    EXPECT_EQ(Rows(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33 AND T_CUSTOM5 = ?"),
                   {QStringLiteral("1020304")}),
              3);
    EXPECT_EQ(Rows(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33 AND T_CUSTOM1 = ?"),
                   {QStringLiteral("Nembo9")}),
              3);
    // Three dives with five samples each make 15 track points.
    EXPECT_EQ(Rows(QStringLiteral("TRACKPOINTS")), 15);
    ASSERT_EQ(Tree().size(), 1u);
    // The node made by a download carries the padded serial 01020304. After a reload from the
    // logbook the caption is built from the stored text and has no leading zero.
    EXPECT_EQ(Tree()[0].title, QStringLiteral("Nembo9 (01020304)"));
    EXPECT_EQ(DiveNodes().size(), 3);
    EXPECT_TRUE(m_panel->FCancel) << "a completed run leaves the stop flag set";

    // Everything is stored already: nodes only, nothing new.
    EXPECT_EQ(Download(), 0);
    EXPECT_EQ(Rows(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 3);
    EXPECT_EQ(Rows(QStringLiteral("TRACKPOINTS")), 15);
    EXPECT_EQ(DiveNodes().size(), 3);
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Download finished"));
}

TEST_F(PanelDownload, ADeviceWithoutDivesStoresOnePlaceholderTheFirstTime)
{
    NemboInstrument nembo(15, {}, 5);
    Register(nembo.instrument.link());
    Connect();
    // Two runs show that the placeholder is stored once. The second download must find it, or an
    // instrument without dives would add a row each time it is connected.
    for (int run = 0; run < 2; ++run) {
        m_panel->FPort = 5;
        EXPECT_EQ(Download(), 0) << run;
        EXPECT_EQ(Rows(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33 AND NAME = ? AND B_CUSTOM2 <> 0"),
                       {TfraNembo9::PlaceholderDiveName}),
                  1)
            << run;
    }
    EXPECT_EQ(Rows(QStringLiteral("TRACKPOINTS")), 0);
    // The placeholder's purpose shows after a reload: its row carries the model and the serial, so
    // the device stays in the tree although it has no dive to list.
    m_panel->LoadDeviceTree(1020304);
    EXPECT_EQ(Tree(), (std::vector<Shown>{{QStringLiteral("Nembo6 (1020304)"), {}}}));
}

TEST_F(PanelDownload, ARefusedHeaderLeavesNothingOfThatDiveAndNoSampleOnAnother)
{
    NemboInstrument nembo(14, devtest::nemboDives(3, 4), 5);
    Register(nembo.instrument.link());
    Connect();
    // The trigger makes SQLite refuse one insert, that of the dive whose I_CUSTOM23 is 2. This
    // gives a failure in the middle of the run, with one dive before it and one after it.
    ASSERT_GE(m_data->ExecQuery(QStringLiteral("CREATE TRIGGER refuse_second BEFORE INSERT ON ITEMS "
                                               "WHEN NEW.TYPE = 33 AND NEW.I_CUSTOM23 = 2 "
                                               "BEGIN SELECT RAISE(ABORT, 'refused'); END")),
              0);
    m_panel->FPort = 5;
    EXPECT_EQ(Download(), 0);
    EXPECT_EQ(Rows(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 2);
    // Two stored dives with four samples each give 8. A count of 12 would mean that the refused
    // dive's samples were written under some other id.
    EXPECT_EQ(Rows(QStringLiteral("TRACKPOINTS")), 8) << "the two stored dives' samples only";
    // This looks for samples whose dive does not exist, which the plain count would not tell apart
    // from proper ones.
    EXPECT_EQ(Rows(QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID NOT IN (SELECT ITEMID FROM ITEMS)")),
              0);
    EXPECT_EQ(DiveNodes().size(), 2);
    // One failed dive does not make the download fail: the result is 0, and the loss is told in
    // the status text.
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Download finished (1 dives could not be stored)"));
}

TEST_F(PanelDownload, ThePortsAreTriedFromTheLastGoodOneAndBluetoothNever)
{
    ptylink::PtyLink com1(1), com2(2), com3(3), com4(4);
    Register(com1);
    Register(com2, "Serial over bluetooth");
    Register(com3);
    Register(com4);
    NemboInstrument nembo(14, devtest::nemboDives(1, 3), 5);
    Register(nembo.instrument.link());
    Connect();
    // The start at port 4 gives the order 4, 3, 1 among the silent ports: downwards from the last
    // good one, leaving out port 2 for its description. The instrument on port 5 is found after
    // these.
    m_panel->FPort = 4;
    EXPECT_EQ(Download(), 0);
    EXPECT_EQ(m_panel->FPort, 5);
    EXPECT_TRUE(com2.received().empty()) << "a Bluetooth port is never opened";
    std::vector<std::pair<ptylink::Clock::time_point, int>> first;
    // The order is taken from the time at which each silent link got its first byte. The emptiness
    // check must come before front, which is undefined on an empty list.
    for (auto [link, number] : {std::pair{&com1, 1}, std::pair{&com3, 3}, std::pair{&com4, 4}}) {
        const auto bytes = link->receivedWithTimes();
        ASSERT_FALSE(bytes.empty()) << number;
        first.emplace_back(bytes.front().at, number);
    }
    // Pairs compare by their first member, so this sorts the ports by time.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first[0].second, 4);
    EXPECT_EQ(first[1].second, 3);
    EXPECT_EQ(first[2].second, 1);
    // The port that answered becomes the stored last good port, so the next search starts there.
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), 0), 5);
}

TEST_F(PanelDownload, TheQuestionAndADeviceThatIsNotFound)
{
    Connect();
    // Cancel ends the matter before any search: the result is -1 and the question itself is the
    // one dialog shown.
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Cancel);
    m_panel->FPort = 5;
    EXPECT_EQ(Download(QStringLiteral("Corvane Air")), -1);
    ASSERT_EQ(m_dialogs.Calls().size(), 1u);
    EXPECT_EQ(m_dialogs.Calls()[0].text,
              QStringLiteral("Connect to Corvane Air?\nTo search other model, press 'No'"));

    ptylink::PtyLink silent(5);
    Register(silent);
    // With No the panel goes on to look for other models. The silent link gives no answer, so this
    // run ends with a message, unlike the cancelled one.
    m_dialogs.AnswerQuestion(platform::DialogAnswer::No);
    EXPECT_EQ(Download(QStringLiteral("Nembo9")), -1);
    EXPECT_EQ(m_dialogs.Messages().back(), QStringLiteral("Device not found"));
    EXPECT_EQ(Tree(), (std::vector<Shown>{{QStringLiteral("no dive logs"), {}}}));
}

TEST_F(PanelDownload, CorvaneAirAnsweredYesFindsTheModel19)
{
    NemboInstrument corvane(19, devtest::nemboDives(1, 2), 5);
    Register(corvane.instrument.link());
    Connect();
    // Yes keeps the search to the model in the question. The name "Corvane Air" must lead to a
    // model 19 and must also be the text that is stored with the dive.
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Yes);
    m_panel->FPort = 5;
    EXPECT_EQ(Download(QStringLiteral("Corvane Air")), 0);
    EXPECT_EQ(m_panel->FModelCode, 19);
    EXPECT_EQ(Rows(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33 AND T_CUSTOM1 = ?"),
                   {QStringLiteral("Corvane Air")}),
              1);
}
} // namespace

namespace
{
// --- one dive stored from a profile built in code

struct StoreCase {
    // The two times are what the profile's header claims, and storedTime is the one expected in
    // the logbook. The series flags choose between measured samples and values that the panel has
    // to make up.
    const char *name;
    int duration, diveTime; // header words 0 and 8
    bool pressureSeries, temperatureSeries;
    int interval;
    int storedTime;
};

void PrintTo(const StoreCase &c, std::ostream *os)
{
    *os << c.name;
}

class StoreDive : public PanelTest, public testing::WithParamInterface<StoreCase>
{
public:
    // Depths 0.5, 10, 20, 20, 10, 0.8 m; pressures 200 falling by 5 bar a sample; temperatures 25, 20, 18 ...
    static std::unique_ptr<Varvik::DiveProfile> Profile(const StoreCase &c)
    {
        // The first scale is 0.01, so the raw depths count centimetres: 50 is 0.5 m and 2000 is 20
        // m. Temperature and pressure are taken as they are.
        auto p = std::make_unique<Varvik::DiveProfile>(0.01, 1.0, 1.0);
        p->duration = c.duration;
        p->diveTime = c.diveTime;
        p->maxDepth = 2000;
        p->sampleInterval = c.interval;
        p->seriesDiveNumber = 1;
        // These header temperatures and pressures are used when a series is missing. They differ
        // from the sampled values in places, so the test can tell which source was taken.
        p->airTemperature = 26;
        p->maxDepthTemperature = 17;
        p->endTemperature = 19;
        p->startPressure = 200;
        p->endPressure = 170;
        const int depths[] = {50, 1000, 2000, 2000, 1000, 80};
        const int temperatures[] = {25, 20, 18, 17, 18, 19};
        // A missing series still gets its six entries, filled with zeros, so the three series keep
        // the same length and index.
        for (int j = 0; j < 6; ++j) {
            p->depth.add(depths[j]);
            p->temperature.add(c.temperatureSeries ? temperatures[j] : 0);
            p->pressure.add(c.pressureSeries ? 200 - 5 * j : 0);
        }
        for (Varvik::DiveParameter *series : {&p->depth, &p->temperature, &p->pressure})
            series->setInterval(static_cast<unsigned>(c.interval));
        // The valid mark, not the content, tells that a series was measured. Without it the zeros
        // added above would count as real samples.
        p->depth.setValid();
        if (c.temperatureSeries)
            p->temperature.setValid();
        if (c.pressureSeries)
            p->pressure.setValid();
        p->alarms.add({7, 10});            // "Below Floor": no bookmark
        p->alarms.add({3 | 0x80, 12});     // an alarm that ends: none
        p->alarms.add({3, 14});            // a stored one
        p->bookmarks.add({1, 1500.0, 20}); // a heading out of range: an empty name
        return p;
    }
};

TEST_P(StoreDive, StoresTheHeaderSamplesAndMarks)
{
    const StoreCase &c = GetParam();
    Connect();
    // A download sets these three fields before it stores its first dive. The test calls
    // StoreDownloadedDive directly and must fill them itself.
    m_panel->FModelCode = 14;
    m_panel->FSerialText = QStringLiteral("01020304");
    m_panel->FAllDivesFolder = m_data->AllDivesFolderId;
    const auto profile = Profile(c);
    const TDateTime start = Day(9);
    ASSERT_TRUE(m_panel->StoreDownloadedDive(*profile, 0, start, QStringLiteral("dive"), 1, false));
    // After a successful store FFoundItemId holds the new dive's id, the same field in which the
    // duplicate test reports a dive that it found.
    const int id = m_panel->FFoundItemId;
    EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("DISTANCE")).toInt(), c.storedTime);
    EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("T_CUSTOM1")).toString(),
              QStringLiteral("Nembo9"));
    EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("T_CUSTOM5")).toString(),
              QStringLiteral("1020304"));
    // The depths 10, 20, 20 and 10 m give 60 / 4 = 15. The first and the last sample, 0.5 and 0.8
    // m, are too shallow to count; with them the mean would be about 10.2.
    EXPECT_DOUBLE_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("D_CUSTOM10")).toDouble(), 15.0)
        << "the mean of the samples of 1.2 m or more";

    m_data->RefreshDataSet2(
        m_data->QuerySlot,
        QStringLiteral("SELECT SAMPLETIME, TEMPERATURE, D_CUSTOM1, D_CUSTOM3 FROM TRACKPOINTS "
                       "WHERE LOGID = ? ORDER BY SAMPLETIME"),
        {id});
    std::vector<double> temperatures, pressures;
    m_data->FirstDataSetRecord(m_data->QuerySlot);
    for (int j = 0; j < 6; ++j) {
        // The rows come sorted by time, so sample j must lie at j times the interval, beginning at
        // 0.
        EXPECT_EQ(m_data->ReadField(m_data->QuerySlot, QStringLiteral("SAMPLETIME")).toInt(), j * c.interval);
        temperatures.push_back(
            m_data->ReadField(m_data->QuerySlot, QStringLiteral("TEMPERATURE")).toDouble());
        pressures.push_back(m_data->ReadField(m_data->QuerySlot, QStringLiteral("D_CUSTOM3")).toDouble());
        m_data->NextDataSetRecord(m_data->QuerySlot);
    }
    if (c.temperatureSeries) {
        EXPECT_EQ(temperatures, (std::vector<double>{25, 20, 18, 17, 18, 19}));
        // The depth of 20 m is reached by the samples with 18 and 17 degrees. The first of them is
        // taken, and the 17 in the header is not used as long as there is a series.
        EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("I_CUSTOM14")).toInt(), 18)
            << "at the maximum";
        EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("I_CUSTOM15")).toInt(), 19);
    } else {
        // Air at the start, the end temperature last, the maximum-depth one within 0.3 m of it, 0 between.
        EXPECT_EQ(temperatures, (std::vector<double>{26, 0, 17, 17, 0, 19}));
    }
    // Measured pressures are stored in thousandths of a bar: 200 bar becomes 200000. Without a
    // series the values are simulated in whole psi, and one psi is 68.95 of these units.
    for (int j = 0; j < 6; ++j) {
        if (c.pressureSeries) {
            EXPECT_DOUBLE_EQ(pressures[j], (200 - 5 * j) * 1000.0) << j;
        } else {
            const double psi = pressures[j] / 68.95;
            EXPECT_NEAR(psi, std::round(psi), 1e-6) << "whole psi x 68.95 at " << j;
        }
    }
    // Three alarms and one bookmark went in and two marks are stored: the alarm of type 3 at 14
    // and the heading. The next check finds the heading by its empty name.
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("Bookmarks"), QStringLiteral("LogID = ?"), {id}), 2);
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("Bookmarks"),
                                 QStringLiteral("LogID = ? AND Type = 124 AND "
                                                "(Name IS NULL OR Name = '')"),
                                 {id}),
              1);
    EXPECT_EQ(DiveNodesOf(*m_panel), QStringList{QStringLiteral("dive")});
}

// The first word wins when it is more than 60 but less than 300 seconds longer than the other.
// 2100 against 2000 differs by 100 and is taken; 2060 differs by exactly 60 and 2300 by exactly
// 300, so both of these keep 2000.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreDive,
    testing::Values(StoreCase{"WordZeroTakenWhenItIsOneToFiveMinutesLonger", 2100, 2000, true, true, 4, 2100},
                    StoreCase{"WordZeroOnlySixtySecondsLonger", 2060, 2000, true, true, 5, 2000},
                    StoreCase{"WordZeroFiveMinutesLonger", 2300, 2000, true, true, 5, 2000},
                    StoreCase{"NoPressureSeries", 2000, 2000, false, true, 5, 2000},
                    StoreCase{"NoTemperatureSeries", 2000, 2000, true, false, 4, 2000}),
    [](const testing::TestParamInfo<StoreCase> &info) { return std::string(info.param.name); });

TEST_F(PanelTest, TheSecondDiveOfARunGetsTheSameSacAsWhenStoredAlone)
{
    Connect();
    m_panel->FModelCode = 14;
    m_panel->FSerialText = QStringLiteral("5");
    m_panel->FAllDivesFolder = m_data->AllDivesFolderId;
    // Simulated pressures: a pressure carried over from the dive before would give the first steps a SAC.
    const StoreCase c{"", 2000, 2000, false, true, 5, 2000};
    const auto sacOf = [&](int id) {
        std::vector<double> sac;
        m_data->RefreshDataSet2(
            m_data->QuerySlot,
            QStringLiteral("SELECT D_CUSTOM2 FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME"), {id});
        m_data->FirstDataSetRecord(m_data->QuerySlot);
        // The record is advanced in the loop's step, so the reading stays in line with j and ends
        // after the profile's six samples.
        for (int j = 0; j < 6; ++j, m_data->NextDataSetRecord(m_data->QuerySlot))
            sac.push_back(m_data->ReadField(m_data->QuerySlot, QStringLiteral("D_CUSTOM2")).toDouble());
        return sac;
    };
    const auto first = StoreDive::Profile(c);
    ASSERT_TRUE(m_panel->StoreDownloadedDive(*first, 0, Day(10), QStringLiteral("a"), 1, false));
    // This dive is the first one the panel stores, so nothing can have been carried over into its
    // values. They serve as the reference.
    const std::vector<double> alone = sacOf(m_panel->FFoundItemId);
    // A different dive before it ends at another depth and pressure; the second starts afresh.
    ASSERT_TRUE(m_panel->StoreDownloadedDive(*first, 0, Day(11), QStringLiteral("b"), 1, false));
    // The three dives come from the same profile and differ in start and name. Any difference
    // between the first and the third can therefore only come from state left in the panel.
    ASSERT_TRUE(m_panel->StoreDownloadedDive(*first, 0, Day(12), QStringLiteral("c"), 1, false));
    EXPECT_EQ(sacOf(m_panel->FFoundItemId), alone);
}
} // namespace

namespace
{
TEST_F(PanelDownload, CancelWhileStoringKeepsTheDivesStoredSoFar)
{
    NemboInstrument nembo(14, devtest::nemboDives(3, 3), 5);
    Register(nembo.instrument.link());
    Connect();
    // The callback runs inside the download, at the moment the first "Saving log" text is set.
    // This makes the cancel land at a fixed point without a second thread.
    m_panel->OnStatusText = [](TfraNembo9 *panel) {
        if (panel->FStatusText.startsWith(QStringLiteral("Saving log ")))
            panel->FCancel = true; // as the progress window's Cancel does
    };
    m_panel->FPort = 5;
    EXPECT_EQ(Download(), 0);
    // The flag is set while the first dive is being saved. That dive is still completed, and the
    // stop takes effect before the next one, so one row and one node remain.
    EXPECT_EQ(Rows(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 1);
    EXPECT_EQ(DiveNodes().size(), 1);
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Download finished"));
}

TEST_F(PanelDownload, AnInstrumentThatHangsUpDuringTheReadLeavesTheErrorAndNoPlaceholder)
{
    NemboInstrument nembo(14, devtest::nemboDives(4, 3), 5);
    Register(nembo.instrument.link());
    // What the search and the device information take of the line, counted on a twin of the instrument.
    std::size_t beforeTheWalk = 0;
    {
        NemboInstrument twin(14, devtest::nemboDives(4, 3), 6);
        Varvik::DiveComputer computer(6, "");
        Varvik::DeviceInfo info;
        Varvik::DiveHistory history;
        Varvik::PersonalInfo personal;
        // The calls repeat what the panel asks for before it reads the dive list, so the twin's
        // counter gives the number of transactions that must still succeed.
        ASSERT_TRUE(computer.getDeviceInfo(info) && computer.getPersonalInfo(personal) &&
                    computer.getDiveHistory(history));
        beforeTheWalk = twin.emulator.counters().transactions;
    }
    // The line goes dead two transactions after that point, inside the walk over the dive list,
    // and it stays dead because the fault's count is the largest possible.
    nembo.emulator.setFault(NemboTest::Fault::HangUp, std::numeric_limits<unsigned>::max(),
                            static_cast<unsigned>(beforeTheWalk + 2));
    Connect();
    m_panel->FPort = 5;
    EXPECT_EQ(Download(), 0);
    EXPECT_TRUE(m_panel->FStatusText.startsWith(QStringLiteral("Error=  ")))
        << m_panel->FStatusText.toStdString();
    // A list that could not be read is not an empty list. A placeholder stored here would record
    // the instrument as one without dives, though it holds four.
    EXPECT_EQ(Rows(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33 AND NAME = ?"),
                   {TfraNembo9::PlaceholderDiveName}),
              0);
    EXPECT_TRUE(m_dialogs.Messages().contains(
        QStringLiteral("The dive list could not be read: the instrument stopped answering (status 4)")))
        << m_dialogs.Messages().join('|').toStdString();
}

TEST_F(PanelDownload, ProfilesThatCannotBeReadAreSaidAndTheNextDownloadStoresThem)
{
    const std::vector<devtest::NemboDive> dives = devtest::nemboDives(4, 400);
    // What the walk and one profile take of the line, counted on a twin of the instrument.
    std::size_t throughTheWalk = 0, perProfile = 0;
    {
        NemboInstrument twin(14, dives, 6);
        Varvik::DiveComputer computer(6, "");
        Varvik::DeviceInfo info;
        Varvik::DiveHistory history;
        Varvik::PersonalInfo personal;
        ASSERT_TRUE(computer.getDeviceInfo(info) && computer.getPersonalInfo(personal) &&
                    computer.getDiveHistory(history));
        // The walk has to be finished before the counter is read, so that the difference taken
        // below covers one profile and nothing else.
        ASSERT_EQ(computer.readDiveHeaders(), 4);
        throughTheWalk = twin.emulator.counters().transactions;
        ASSERT_NE(computer.getProfile(0), nullptr);
        perProfile = twin.emulator.counters().transactions - throughTheWalk;
    }
    Connect();
    int stored = 0;
    {
        NemboInstrument nembo(14, dives, 5);
        Register(nembo.instrument.link());
        // The fault is set one and a half profiles after the walk: the first dive is read in full
        // and the second breaks off in the middle.
        nembo.emulator.setFault(NemboTest::Fault::HangUp, std::numeric_limits<unsigned>::max(),
                                static_cast<unsigned>(throughTheWalk + perProfile + perProfile / 2));
        m_panel->FPort = 5;
        EXPECT_EQ(Download(), 0);
        stored = Rows(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33"));
        // The exact number is left open between 1 and 3, and the message is then checked against
        // it: with one dive stored it must speak of 3 of 4.
        ASSERT_GE(stored, 1);
        ASSERT_LE(stored, 3);
        EXPECT_EQ(m_dialogs.Messages().back(),
                  QStringLiteral("%1 of 4 dives could not be read and were not stored").arg(4 - stored))
            << m_dialogs.Messages().join('|').toStdString();
    }
    NemboInstrument nembo(14, dives, 5);
    m_panel->FPort = 5;
    EXPECT_EQ(Download(), 0);
    // Four rows in total mean that the second download added what was missing and did not store
    // the earlier dives again.
    EXPECT_EQ(Rows(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 4);
    EXPECT_EQ(Rows(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33 AND T_CUSTOM5 <> '1020304'")), 0);
}

// With the wizard off at start-up no port list was filled: Connect reads the [Ports] section itself and
// tries the port it names, and after the download the settings page shows the instrument just read. (The
// emulator's own number, 7, keeps the pseudo-terminal's line control, which the serial layer finds by path.)
TEST_F(PanelDownload, ConnectTakesThePortNamedInThePortsSectionAndThePageShowsTheInstrument)
{
    NemboInstrument nembo(14, devtest::nemboDives(2, 3), 7);
    // The section maps the name COM5 to the link's device path. The link's own number is 7, so
    // finding the instrument as port 5 proves that this entry was used.
    Ini().WriteString(QStringLiteral("Ports"), QStringLiteral("COM5"),
                      QString::fromStdString(nembo.instrument.link().devicePath()));
    Ini().WriteInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), 5);
    Varvik::Communication::PortEntry entry;
    // The port must be unknown before the click. If an earlier test had left it in the table, the
    // download would succeed without reading the section.
    ASSERT_FALSE(Varvik::Communication::PortTable::instance().find(5, entry));
    Connect();
    // The Connect button offers the panel's current model in its question, so the model is set
    // first and the answer Yes is queued for it.
    m_panel->FModelCode = 14;
    m_panel->FModelName = QStringLiteral("Nembo9");
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Yes);
    m_panel->btnConnectClick(m_panel->btnConnect);
    EXPECT_EQ(m_panel->FPort, 5) << m_dialogs.Messages().join('|').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33 AND T_CUSTOM5 = '1020304'")), 2);
    EXPECT_EQ(m_page->lblSerial->text(), QStringLiteral("01020304"));
    EXPECT_FALSE(m_page->lblVersion->text().isEmpty());
    m_panel->show();
    m_page->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_page->grab().save(ShotPath(QStringLiteral("settings_page_after_connect.png"))));
    // The port table is a single object for the whole process. The entry made by Connect has to be
    // removed, or later tests would find a port 5 whose link is gone.
    Varvik::Communication::PortTable::instance().unassign(5);
}
} // namespace

namespace
{
TEST_F(PanelDownload, AnOlderModelThatTheFacadeReadsIsStoredToo)
{
    // This is an instrument of the older kind, model 11, with two dives on port 5. It goes through
    // the same download and ends in the same tables as the newer family.
    TarnInstrument tessane(11, 2, 5);
    Register(tessane.instrument.link());
    Connect();
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Yes);
    m_panel->FPort = 5;
    EXPECT_EQ(Download(QStringLiteral("Tessane")), 0);
    EXPECT_EQ(m_panel->FModelCode, 11);
    EXPECT_EQ(Rows(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33 AND T_CUSTOM1 = ?"),
                   {QStringLiteral("Tessane")}),
              2);
    // The test asks for some samples and not for a fixed number, since it does not set how many
    // the emulated dives have.
    EXPECT_GT(Rows(QStringLiteral("TRACKPOINTS")), 0);
    EXPECT_EQ(DiveNodes().size(), 2);
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Download finished"));
}
} // namespace

namespace
{
class PanelRefusedModel : public PanelDownload
{
protected:
    // The code is static in the facade and would outlast the test. Resetting it in the destructor
    // also works when an ASSERT leaves the test early.
    ~PanelRefusedModel() override { Varvik::DiveComputer::setServiceModeCode(""); }
};

TEST_F(PanelRefusedModel, AModel13InstrumentIsDeviceNotFoundAndStoresNothing)
{
    // The service-mode code lets the facade take the instrument; the download refuses it itself.
    Varvik::DiveComputer::setServiceModeCode("Pellix");
    TarnInstrument lirrit(13, 1, 5);
    Register(lirrit.instrument.link());
    Connect();
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Yes);
    m_panel->FPort = 5;
    // The instrument does answer, so the refusal has to come after it was identified and before
    // anything is written: the result is -1, the tree stays empty of devices and no row is stored.
    EXPECT_EQ(Download(QStringLiteral("Pellix")), -1);
    EXPECT_EQ(m_dialogs.Messages(), QStringList{QStringLiteral("Device not found")});
    EXPECT_EQ(Tree(), (std::vector<Shown>{{QStringLiteral("no dive logs"), {}}}));
    EXPECT_EQ(Rows(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 0);
}
} // namespace
