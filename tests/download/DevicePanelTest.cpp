// The dive-computer panel offscreen: the device tree built from a fixture logbook, the duplicate test,
// the device node upkeep, the tree's reports, the re-read of a device against the newer family's
// emulator, the device settings page's rules and the newer family's settings write.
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
#include <QTreeView>

namespace
{

struct Notice {
    unsigned int code;
    int value;
    friend bool operator==(const Notice &, const Notice &) = default;
};

void PrintTo(const Notice &n, std::ostream *os)
{
    *os << "{" << n.code << ", " << n.value << "}";
}

class RecordingNotifier : public MNotifier
{
public:
    void Notify(QObject *, const unsigned int code, const int a, const int) override
    {
        notices.push_back({code, a});
    }
    std::vector<Notice> notices;
};

TDateTime Day(int day, int hour = 10)
{
    return TDateTime(TDateTime::EncodeDate(2025, 6, day).Val() + TDateTime::EncodeTime(hour, 0, 0, 0).Val());
}

// One node of the tree as shown: title and the titles of its children.
struct Shown {
    QString title;
    QStringList children;
    friend bool operator==(const Shown &, const Shown &) = default;
};

void PrintTo(const Shown &s, std::ostream *os)
{
    *os << s.title.toStdString() << " [" << s.children.join(QStringLiteral(" | ")).toStdString() << "]";
}

class PanelTest : public WizardTest
{
protected:
    PanelTest()
    {
        m_data->CurrentUserId = m_user;
        m_tree = logbook::UserTree{m_user, m_data->AllDivesFolderId};
        m_panel = std::make_unique<TfraNembo9>();
        m_page = std::make_unique<TfrabNembo9>();
        m_panel->SetImages(&m_icons);
        m_panel->SetSettingsPage(m_page.get());
    }
    ~PanelTest() override
    {
        m_panel.reset();
        m_page.reset();
    }

    int Dive(const QString &model, const QString &serial, const QString &name, TDateTime start,
             bool ignored = false, int diveId = 1)
    {
        return logbook::AddDiveLog(*m_data, m_tree, name, 1, start.Val(), diveId,
                                   {{QStringLiteral("T_CUSTOM1"), model},
                                    {QStringLiteral("T_CUSTOM5"), serial},
                                    {QStringLiteral("B_CUSTOM2"), ignored ? 1 : 0}});
    }
    void Numbering(bool on)
    {
        Ini().WriteInteger(QStringLiteral("Settings"), QStringLiteral("NumberingByDevice%1").arg(m_user),
                           on ? 1 : 0);
    }
    void Connect() { m_panel->SetDB(m_data.get(), &m_notifier); }

    std::vector<Shown> Tree() const
    {
        std::vector<Shown> shown;
        QStandardItem *root = m_panel->FTree->Model()->invisibleRootItem();
        for (int r = 0; r < root->rowCount(); ++r) {
            Shown node{root->child(r)->text(), {}};
            for (int c = 0; c < root->child(r)->rowCount(); ++c)
                node.children << root->child(r)->child(c)->text();
            shown.push_back(node);
        }
        return shown;
    }
    QStandardItem *Node(const QString &title) const
    {
        const QList<QStandardItem *> found =
            m_panel->FTree->Model()->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    TTreeData *Record(const QString &title) const { return TfraTree::RecordOfItem(Node(title)); }
    void Focus(const QString &title)
    {
        QStandardItem *node = Node(title);
        ASSERT_NE(node, nullptr) << title.toStdString();
        m_panel->FTree->GetTreeList()->setCurrentIndex(node->index());
    }
    void LastGoodPort(int port)
    {
        Ini().WriteInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), port);
    }

    TImageList m_icons = MakeItemTypeImages();
    logbook::UserTree m_tree;
    RecordingNotifier m_notifier;
    std::unique_ptr<TfraNembo9> m_panel;
    std::unique_ptr<TfrabNembo9> m_page;
};

// --- the device tree

TEST_F(PanelTest, ALogbookWithoutDownloadedDivesGivesAnEmptyTreeWithNothingFocused)
{
    EXPECT_EQ(Tree(), (std::vector<Shown>{{QStringLiteral("Not connected"), {}}})) << "before the log-in";
    logbook::AddDiveLog(*m_data, m_tree, QStringLiteral("by hand"), 1, Day(1).Val(), {},
                        {{QStringLiteral("T_CUSTOM1"), QStringLiteral("0")}});
    logbook::AddDiveLog(*m_data, m_tree, QStringLiteral("no model"), 2, Day(2).Val());
    Connect();
    EXPECT_TRUE(Tree().empty());
    EXPECT_FALSE(m_panel->FTree->GetTreeList()->currentIndex().isValid());
    EXPECT_TRUE(m_notifier.notices.empty());
    EXPECT_TRUE(m_panel->FLogNodes.empty());
}

TEST_F(PanelTest, DevicesByModelTextAndSerialWithTheirDivesInOrder)
{
    Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Reef ~"), Day(3));
    Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Wreck ~ at dawn ~"), Day(5),
         true);
    Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Cave"), Day(4));
    // The same serial under another model text is another device.
    Dive(QStringLiteral("Nembo6"), QStringLiteral("1020304"), QStringLiteral("Lake"), Day(1));
    const int placeholder =
        Dive(QStringLiteral("Pellix"), QStringLiteral("555"), TfraNembo9::PlaceholderDiveName, Day(2), true);
    // Serials that are no number: still listed, the other devices too.
    Dive(QStringLiteral("Corvane"), QString(), QStringLiteral("Bay"), Day(6));
    Dive(QStringLiteral("Brontel"), QStringLiteral("12ab"), QStringLiteral("Pier"), Day(7));

    for (const bool numbering : {false, true}) {
        Numbering(numbering);
        m_notifier.notices.clear();
        Connect();
        const auto n = [&](const char *prefix, const char *title) {
            return QString::fromLatin1(numbering ? prefix : "") + QString::fromLatin1(title);
        };
        EXPECT_EQ(Tree(), (std::vector<Shown>{
                              {QStringLiteral("Nembo6 (1020304)"), {n("1. ", "Lake")}},
                              {QStringLiteral("Pellix (555)"), {}},
                              {QStringLiteral("Nembo9 (1020304)"),
                               {n("1. ", "Reef"), n("2. ", "Cave"), n("3. ", "Wreck at dawn")}},
                              {QStringLiteral("Corvane ()"), {n("1. ", "Bay")}},
                              {QStringLiteral("Brontel (12ab)"), {n("1. ", "Pier")}},
                          }))
            << "numbering " << numbering;
        EXPECT_TRUE(m_notifier.notices.empty());
        // Nothing asked: the first device is focused and selected.
        const QModelIndex current = m_panel->FTree->GetTreeList()->currentIndex();
        EXPECT_EQ(current.data().toString(), QStringLiteral("Nembo6 (1020304)"));
    }
    EXPECT_EQ(m_panel->FLogNodes.size(), 6u) << "the placeholder has no node";
    const auto *bay = static_cast<nodedata *>(Record(QStringLiteral("1. Bay"))->Data);
    const auto *pier = static_cast<nodedata *>(Record(QStringLiteral("1. Pier"))->Data);
    const auto *wreck = static_cast<nodedata *>(Record(QStringLiteral("3. Wreck at dawn"))->Data);
    EXPECT_EQ(bay->Serial, 0);
    EXPECT_EQ(pier->Serial, 0);
    EXPECT_EQ(wreck->Serial, 1020304);
    EXPECT_TRUE(wreck->Ignored);
    EXPECT_EQ(wreck->Index, wreck->Parent);
    EXPECT_NE(placeholder, -1);
}

TEST_F(PanelTest, ASerialToSelectFocusesItsDeviceAndShowsItsLatestDive)
{
    const int placeholder =
        Dive(QStringLiteral("Pellix"), QStringLiteral("555"), TfraNembo9::PlaceholderDiveName, Day(2), true);
    Dive(QStringLiteral("Nembo6"), QStringLiteral("1020304"), QStringLiteral("Lake"), Day(1));
    Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Reef"), Day(3));
    const int latest =
        Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Cave"), Day(4));
    Connect();

    struct Case {
        int serial;
        const char *focused;
        int itemId;
    } cases[] = {{555, "Pellix (555)", placeholder}, {1020304, "Nembo9 (1020304)", latest}};
    for (const Case &c : cases) {
        m_notifier.notices.clear();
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

    struct DragCase {
        std::vector<const char *> titles;
        bool allowed;
    } drags[] = {
        {{"Kept"}, true}, {{"Skipped"}, false}, {{"Kept", "Skipped"}, false}, {{"Nembo9 (7)"}, false}};
    for (const DragCase &d : drags) {
        TTreeDataList records;
        for (const char *title : d.titles)
            records.push_back(Record(QString::fromLatin1(title)));
        bool allow = true;
        m_panel->CanDrag(records, allow);
        EXPECT_EQ(allow, d.allowed) << d.titles.front();
    }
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
    const int stored =
        Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("a"), Day(1), true, 7);
    const int zero =
        Dive(QStringLiteral("Nembo9"), QStringLiteral("42"), QStringLiteral("b"), Day(2), false, 0);
    const int minus =
        Dive(QStringLiteral("Nembo9"), QStringLiteral("42"), QStringLiteral("c"), Day(3), false, -1);
    Connect();
    const TDateTime oneSecondLater(Day(1).Val() + 1.0 / 86400);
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
    EXPECT_EQ(m_panel->LogAlReadyExists(7, 1020304, Day(1)), E::CouldNotTell);
    EXPECT_FALSE(m_dialogs.Calls().empty());
}

// --- device nodes

TEST_F(PanelTest, MakeNodeKeyTwiceKeepsOneEntryAndOneNode)
{
    Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Reef"), Day(1));
    Connect();
    Varvik::DeviceInfo device;
    device.version = {14, 1, 2, 3};
    device.serial = {1, 2, 3, 4};
    Varvik::DiveHistory history;
    history.diveCount = 3;
    m_panel->SetDeviceData(QString(), history, Varvik::PersonalInfo("first"), device, {});
    history.diveCount = 4;
    m_panel->SetDeviceData(QString(), history, Varvik::PersonalInfo("second"), device, {});
    ASSERT_EQ(m_panel->FDevices.size(), 1u);
    const auto &entry = m_panel->FDevices.at(QStringLiteral("Nembo9 (1020304)"));
    EXPECT_EQ(entry.HistoryRec.diveCount, 4);
    EXPECT_STREQ(entry.PersonalRec.c_str(), "second");
    EXPECT_EQ(Tree().size(), 1u);
    EXPECT_EQ(m_panel->FocusedTitle(), QStringLiteral("Nembo9 (1020304)"));

    // A device read while only the placeholder shows hangs under it, also just once.
    m_panel->cmbPortSelect();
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

    m_panel->SelectionChanged(m_panel->FTree.get(), dive, SelectionKind::None);
    m_panel->SelectionChanged(m_panel->FTree.get(), dive, SelectionKind::DoubleClick);
    EXPECT_TRUE(m_notifier.notices.empty()) << "no mouse action yet, or a double click on a dive";

    m_panel->SelectionChanged(m_panel->FTree.get(), dive, SelectionKind::Click);
    EXPECT_EQ(m_notifier.notices, (std::vector<Notice>{{12, reef}}));

    m_notifier.notices.clear();
    m_panel->SelectionChanged(m_panel->FTree.get(), device, SelectionKind::Click);
    EXPECT_EQ(m_notifier.notices, (std::vector<Notice>{{3, 301}}));
    EXPECT_EQ(m_panel->FModelCode, 18);
    EXPECT_EQ(m_panel->FSettingsPageCode, 301);
    EXPECT_EQ(m_page->lblModel->text(), QStringLiteral("Nembo4"));

    // A double click on a device re-reads it: nothing answers on the last good port.
    m_notifier.notices.clear();
    LastGoodPort(9);
    Focus(QStringLiteral("Nembo4 (3)"));
    m_panel->SelectionChanged(m_panel->FTree.get(), device, SelectionKind::DoubleClick);
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("Device not found"));
    EXPECT_EQ(m_panel->FPort, 9);
    EXPECT_EQ(m_notifier.notices, (std::vector<Notice>{{3, 301}}));
}

// --- the re-read

TEST_F(PanelTest, TheModelNameForTheFacadeComesFromTheNodesTitle)
{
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
    NemboInstrument nembo(18, devtest::nemboDives(2, 3), 5);
    Register(nembo.instrument.link());
    LastGoodPort(5);
    Dive(QStringLiteral("Nembo4"), QStringLiteral("1020304"), QStringLiteral("Reef"), Day(1));
    Connect();
    Focus(QStringLiteral("Nembo4 (1020304)"));
    QStringList statuses;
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
    EXPECT_TRUE(m_page->panFreedive->isVisibleTo(m_page.get()));
    EXPECT_TRUE(m_page->chkResetFreeTotalDives->isEnabled());
    EXPECT_FALSE(m_page->chkChangeSampleRate->isEnabled());
    EXPECT_EQ(m_notifier.notices, (std::vector<Notice>{{3, 301}}));
    const Varvik::FreeDiveHistory model18 = m_panel->FFreeDiveHistory;
    EXPECT_EQ(model18.diveCount, 12);

    // A model that keeps no free-dive history leaves the last one read as it was.
    NemboInstrument nembo6(15, devtest::nemboDives(1, 3), 6);
    Register(nembo6.instrument.link());
    LastGoodPort(6);
    m_panel->SallowTreeClick(nullptr);
    EXPECT_EQ(m_panel->FModelCode, 15);
    EXPECT_EQ(m_panel->FFreeDiveHistory, model18);
    EXPECT_EQ(m_page->txtDeepest->text(), QStringLiteral("---"));
    EXPECT_TRUE(m_page->panFreedive->isVisibleTo(m_page.get()));
}

TEST_F(PanelTest, ACorvaneAirNodeIsReadAsCorvane3BehindTheSwitchedCable)
{
    NemboInstrument corvane(19, devtest::nemboDives(1, 2), 5);
    Register(corvane.instrument.link());
    LastGoodPort(5);
    Dive(QStringLiteral("Corvane Air"), QStringLiteral("1020304"), QStringLiteral("Reef"), Day(1));
    Connect();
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
    ptylink::PtyLink silent(5);
    Register(silent);
    LastGoodPort(5);
    Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Reef"), Day(1));
    Connect();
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
    NemboInstrument nembo(14, devtest::nemboDives(2, 3), 5);
    auto wizard = WizardFor(nembo);
    wizard->FDevicePanel = m_panel.get();
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 2);
    ASSERT_EQ(m_panel->FDevices.count(QStringLiteral("Nembo9 (1020304)")), 1u);
    EXPECT_STREQ(m_panel->FDevices.at(QStringLiteral("Nembo9 (1020304)")).PersonalRec.c_str(),
                 "Ada Diver, +47 555 0100");
    EXPECT_EQ(m_panel->FocusedTitle(), QStringLiteral("Nembo9 (1020304)"));
}

// --- the settings page

struct RuleCase {
    const char *name;
    const char *label;
    bool maxDepth, oldFreeDive, sampleRate, freeDiveHistory;
};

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
    m_page->lblModel->setText(QString::fromLatin1(c.label));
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
    m_page->RefreshPorts();
    m_page->chkResetMaxDepth->click();
    EXPECT_TRUE(m_page->btnUpdateNembo9->isEnabled());
    EXPECT_FALSE(m_page->txtPersonalInfo->isEnabled());
    m_page->chkChangePInfo->click();
    EXPECT_TRUE(m_page->txtPersonalInfo->isEnabled());
    m_page->chkResetMaxDepth->click();
    m_page->chkChangePInfo->click();
    EXPECT_FALSE(m_page->btnUpdateNembo9->isEnabled());
    EXPECT_FALSE(m_page->txtPersonalInfo->isEnabled());
}

TEST_F(PanelTest, ThePortListOffersNoBluetoothPortAndRemembersTheChosenPort)
{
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
    EXPECT_EQ(m_page->cmbPort->currentIndex(), -1);
    EXPECT_EQ(m_page->txtCOMDelay->value(), 25);
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), 0), 4)
        << "refreshing writes nothing";

    m_page->cmbPort->setCurrentIndex(1);
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), 0), 6);
    m_page->FRefreshing = true;
    m_page->cmbPort->setCurrentIndex(0);
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), 0), 6);
    m_page->FRefreshing = false;

    LastGoodPort(3);
    m_page->RefreshPorts();
    EXPECT_EQ(m_page->cmbPort->currentIndex(), 0);
}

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
    m_panel->FModelCode = static_cast<std::uint8_t>(c.startCode);
    m_panel->SetDeviceModel(QString::fromLatin1(c.name));
    EXPECT_EQ(m_panel->FModelCode, c.code);
    EXPECT_EQ(m_panel->FModelName, QString::fromLatin1(c.displayName));
    EXPECT_EQ(m_panel->FTransferFamily, c.family);
    EXPECT_EQ(m_page->FTransferFamily, c.family);
    EXPECT_EQ(m_page->lblModel->text(), QString::fromLatin1(c.displayName));
    EXPECT_EQ(m_panel->FSettingsPageCode, c.code == 14 || c.code == 15 || c.code == 18 ? 301 : 0);
}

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
    for (const char *focused : {"Reef", "Nembo4 (3)"}) {
        Focus(QString::fromLatin1(focused));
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
    device.version = {15, 1, 0, 0};
    device.serial = {0, 0, 0, 3};
    Varvik::DiveHistory history;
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
    void Prepare(NemboInstrument &instrument, const QString &label)
    {
        Register(instrument.instrument.link());
        m_panel->FPort = instrument.instrument.link().portNumber();
        m_page->lblModel->setText(label);
        m_page->RefreshPorts();
        m_page->lblModel->setText(label);
    }
    void Tick(QCheckBox *check) { check->click(); }
};

TEST_F(NewerFamilyWrite, ClearsTheMaximumDepthAndWritesThePersonalText)
{
    NemboInstrument nembo(14, devtest::nemboDives(2, 3), 5);
    Prepare(nembo, QStringLiteral("Nembo9"));
    Tick(m_page->chkResetMaxDepth);
    Tick(m_page->chkChangePInfo);
    m_page->txtPersonalInfo->setText(QStringLiteral("Bo Diver, +46 555 0199"));
    m_page->btnUpdateNembo9Click();
    EXPECT_EQ(m_dialogs.Messages(),
              QStringList{QStringLiteral("Max. depth resetted to zero\nPersonal info updated.")});
    EXPECT_EQ(m_panel->FDiveHistory.maxDepth, 0.0);
    EXPECT_STREQ(m_panel->FPersonalInfo.c_str(), "Bo Diver, +46 555 0199") << "read back from the instrument";
    EXPECT_EQ(m_page->lblmaxDepth->text(), QStringLiteral("0.0 m"));
    EXPECT_EQ(m_page->lblPersonalInfo->text(), QStringLiteral("Bo Diver, +46 555 0199"));
    EXPECT_FALSE(m_page->chkResetMaxDepth->isChecked());

    // The instrument's memory holds it: a fresh read finds it.
    Varvik::DiveComputer again(5, "Nembo9");
    Varvik::PersonalInfo personal;
    ASSERT_TRUE(again.getPersonalInfo(personal));
    EXPECT_STREQ(personal.c_str(), "Bo Diver, +46 555 0199");
}

TEST_F(NewerFamilyWrite, ResetsTheFreeDiveHistoryOfAModel18)
{
    NemboInstrument nembo(18, devtest::nemboDives(1, 3), 5);
    Prepare(nembo, QStringLiteral("Nembo4"));
    Tick(m_page->chkResetFreeTotalDives);
    Tick(m_page->chkResetFreeDeepestdive);
    m_page->btnUpdateNembo9Click();
    EXPECT_EQ(
        m_dialogs.Messages(),
        QStringList{QStringLiteral("\nFree dive history cleared.\n * Total free dives:\n * Deepest dive")});
    // The bits as the instrument received them, and its history read back afterwards.
    std::vector<std::uint8_t> masks;
    for (const NemboTest::Request &request : nembo.emulator.requests())
        if (request.command == 0x40)
            masks.push_back(request.payload.at(0));
    EXPECT_EQ(masks, (std::vector<std::uint8_t>{1 | 4}));
    EXPECT_EQ(m_panel->FFreeDiveHistory.deepestDepth, 0.0);
    EXPECT_EQ(m_page->txtDeepest->text(), QStringLiteral("0.0 m /00:00:00"));
}

TEST_F(NewerFamilyWrite, ARefusedSettingIsReportedAsNotWritten)
{
    NemboInstrument nembo(14, devtest::nemboDives(1, 3), 5);
    nembo.emulator.refuse(0x20); // the maximum-depth reset
    Prepare(nembo, QStringLiteral("Nembo9"));
    Tick(m_page->chkResetMaxDepth);
    Tick(m_page->chkChangePInfo);
    m_page->txtPersonalInfo->setText(QStringLiteral("Cy"));
    m_page->btnUpdateNembo9Click();
    EXPECT_EQ(m_dialogs.Messages(),
              QStringList{QStringLiteral("Max. depth was not reset: the dive computer refused "
                                         "it.\nPersonal info updated.")});
    EXPECT_NE(m_panel->FDiveHistory.maxDepth, 0.0);
}

TEST_F(NewerFamilyWrite, NoInstrumentWritesNothingButKeepsTheEditsText)
{
    ptylink::PtyLink silent(5);
    Register(silent);
    m_panel->FPort = 5;
    m_page->lblModel->setText(QStringLiteral("Nembo9"));
    Tick(m_page->chkChangePInfo);
    m_page->txtPersonalInfo->setText(QStringLiteral("Di"));
    m_page->btnUpdateNembo9Click();
    EXPECT_TRUE(m_dialogs.Calls().empty());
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
    m_panel->LoadDeviceTree(1020304);
    m_panel->SallowTreeClick(nullptr);

    QWidget window;
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    m_panel->setParent(&window);
    m_page->setParent(&window);
    m_panel->setFixedWidth(230);
    row->addWidget(m_panel.get());
    row->addWidget(m_page.get(), 1);
    window.resize(900, 430);
    window.show();
    m_panel->FTree->GetTreeList()->expandAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(ShotPath(QStringLiteral("device_panel_and_page.png"))));

    m_panel->lblTitleClick(nullptr);
    EXPECT_EQ(m_panel->FCollapsed, 1);
    EXPECT_FALSE(m_panel->imgRedRight->isVisibleTo(m_panel.get()));
    EXPECT_TRUE(m_panel->imgRedRightMinimized->isVisibleTo(m_panel.get()));
    m_panel->lblTitleClick(nullptr);
    EXPECT_EQ(m_panel->FCollapsed, 0);
    m_panel->setParent(nullptr);
    m_page->setParent(nullptr);
}

} // namespace
