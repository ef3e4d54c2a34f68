// The community panel against the loopback service, offscreen, with a small owner that stands in for the
// main window and records what the panel asks of it.
#include "CommunityFixture.h"

#include "community/TfraVScom.h"
#include "shell/DataAwareModel.h"
#include "shell/FraDBTree.h"
#include "shell/FraLogs.h"
#include "shell/FraTree.h"
#include "shell/ItemTypeImages.h"
#include "shell/WaitForm.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gmock/gmock.h>

using loopback::ListDocument;
using testing::ElementsAre;
using testing::IsEmpty;

// The printer sits in the namespace of QString because GoogleTest looks PrintTo up by argument
// type. With it, a failed matcher on strings or string lists prints readable quoted text instead
// of the raw contents of the class.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace
{
// One Notify call without its sender. The tests compare whole lists of these, so an extra or
// repeated call fails them just as a missing one does.
struct Notification {
    unsigned code;
    int a;
    int b;
    // The defaulted comparison covers all three fields and is what ElementsAre uses to match an
    // expected Notification.
    bool operator==(const Notification &) const = default;
};

// The main window's side: notifications and both callbacks, recorded.
class RecordingOwner : public MNotifier
{
public:
    void Notify(QObject *, const unsigned int code, const int a, const int b) override
    {
        notifications.push_back({code, a, b});
    }
    std::vector<Notification> notifications;
    int minimizeChanges = 0;
    // The record pointer is not owned here and points at the record the panel handed over. The
    // other fields are copies taken during the callback, so they keep their values if the panel
    // changes that record afterwards.
    struct Report {
        Nembo9TravelReport *record;
        bool send;
        bool newReport;
        int vsid;
        QString title;
    };
    std::vector<Report> reports;
};

// The tree as lines: indentation by depth, title, [type/image].
QStringList Lines(const QStandardItem *parent, int depth = 0)
{
    // The walk adds a node first and then its children, so the list reads like the expanded tree
    // whatever is folded on screen. A group at depth 1 with type 36 and image 2 becomes "  My dive
    // logs [36/2]", with two leading spaces.
    QStringList lines;
    for (int row = 0; row < parent->rowCount(); ++row) {
        const QStandardItem *item = parent->child(row);
        const TTreeData *record = TfraTree::RecordOfItem(item);
        lines << QStringLiteral("%1%2 [%3/%4]")
                     .arg(QString(depth * 2, ' '), record->Title)
                     .arg(record->Type)
                     .arg(record->ImageIndex);
        lines << Lines(item, depth + 1);
    }
    return lines;
}

// The number the scripted community carries. The literal 7 in the scripted GROUPID, in the
// expected requests and in pending lines such as "/33/7" has to agree with it.
constexpr int kClub = 7;
} // namespace

// Fixture that puts a shown panel between the loopback service and the recording owner. The tests
// act through real mouse events, menu actions or direct calls, then check the requests received,
// the resulting tree and what the owner was told.
class PanelTest : public ConnectionTest
{
protected:
    // The panel gets its pictures, database and owner first, then both callbacks, and only then is
    // its tree reset and the window shown. It has to be shown with a real size because the tests
    // click at row positions and ask whether child widgets are visible.
    PanelTest()
    {
        m_images = MakeItemTypeImages();
        m_panel = std::make_unique<TfraVScom>();
        m_panel->SetImages(&m_images);
        m_panel->SetDB(m_data.get(), &m_owner);
        m_panel->OnMinimizeChanged = [this](QObject *sender) {
            EXPECT_EQ(sender, m_panel.get());
            ++m_owner.minimizeChanges;
        };
        // The number and title are read from the record at the moment of the call, so a test can
        // check what the owner would have seen then.
        m_panel->OnTravelReport = [this](QObject *, Nembo9TravelReport *record, bool send, bool newReport) {
            m_owner.reports.push_back({record, send, newReport, record->VSID, record->Title});
        };
        m_panel->ResetAllValuesFromTree();
        m_panel->resize(260, 420);
        m_panel->show();
    }

    // Two own logs (one published), a community, two travel reports and the published log.
    void ScriptLists()
    {
        // The entries are scripted out of alphabetical order on purpose: the tree is expected to
        // list "Blue hole" before "Wreck". The YES and NO flags show up as different images, 16
        // against 3 for own logs and 15 against 14 for travel reports.
        Answer("VJB002A", ListDocument("VJB002A", {{"Wreck", "11", "01.05.2024", "YES"},
                                                   {"Blue hole", "12", "02.05.2024", "NO"}}));
        Answer("VRV007A", ListDocument("VRV007A", {{"Reef Club", QString::number(kClub), "", "NO"}}));
        Answer("VRV011A",
               ListDocument("VRV011A", {{"Egypt 2006", "21", "", "YES"}, {"Bali", "22", "", "NO"}}));
        // The published list repeats log 11 from the own logs, so two nodes of type 33 are titled
        // "Wreck". Tests that mean the published one must use PublishedLog instead of Node.
        Answer("VJB005A", ListDocument("VJB005A", {{"Wreck", "11", "01.05.2024", "YES"}}));
        Answer("VRV008A", ListDocument("VRV008A", {{"Club dive", "31", "03.05.2024", "YES"}}, "0", "OK",
                                       "<GROUPID>7</GROUPID>"));
    }
    // Brings a test to its usual starting point. The replies must be scripted before the click,
    // which fetches at once. Connecting leaves the tree folded, so it is expanded for later
    // clicks, and the requests and notifications of the connect are dropped so that a test counts
    // only its own.
    void Connect()
    {
        ScriptLists();
        m_panel->btnConnectClick();
        Tree().GetTreeList()->expandAll();
        m_service.ClearRequests();
        m_owner.notifications.clear();
    }

    TfraTree &Tree() { return *m_panel->m_tree; }
    QStandardItemModel &Model() { return *Tree().Model(); }
    QStringList TreeLines() { return Lines(Model().invisibleRootItem()); }
    // Searches the whole tree for the exact title, without a limit on hits, and returns the first
    // hit of the wanted type. "Wreck" with type 33 therefore gives the own log, whose group comes
    // before the published one. A miss fails the test and yields an invalid index. The result is
    // not a persistent index, so look the node up again after a rebuild.
    QModelIndex Node(const QString &title, int type)
    {
        const QModelIndexList found = Model().match(Model().index(0, 0), Qt::DisplayRole, title, -1,
                                                    Qt::MatchExactly | Qt::MatchRecursive);
        for (const QModelIndex &index : found)
            if (TfraTree::RecordOfItem(Model().itemFromIndex(index))->Type == type)
                return index;
        ADD_FAILURE() << "no node " << title.toStdString() << " of type " << type;
        return {};
    }
    // The log under "Published dive logs", the root's fourth group.
    QModelIndex PublishedLog() { return Model().index(0, 0, Model().index(3, 0, Model().index(0, 0))); }
    // Selects the nodes in this order (the tree's own selection rules apply) and reports the selection.
    void Select(const std::vector<QModelIndex> &nodes)
    {
        // The current row is moved without touching the selection, then the nodes are added one by
        // one, so their order is kept. The list must not be empty because its first node is read
        // unconditionally. Unlike Click, this sends no mouse event and does not run the selection
        // timer's handler.
        QItemSelectionModel *selection = Tree().GetTreeList()->selectionModel();
        selection->clearSelection();
        selection->setCurrentIndex(nodes.front(), QItemSelectionModel::NoUpdate);
        for (const QModelIndex &node : nodes)
            selection->select(node, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The node's parents must be expanded, since a row inside a folded branch has no rectangle to
    // click. Calling the timer's handler directly delivers the selection at once, without waiting
    // for the timer.
    void Click(const QModelIndex &node)
    {
        TTreeList *list = Tree().GetTreeList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(node).center());
        Tree().SelectionTimerTick();
    }
    // As the window system delivers it: a click, then the second press, the double click and the release.
    void DoubleClick(const QModelIndex &node)
    {
        TTreeList *list = Tree().GetTreeList();
        const QPoint at = list->visualRect(node).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        Tree().SelectionTimerTick();
    }
    // A right-click on the node; true when the popup menu opened.
    bool RightClick(const QModelIndex &node)
    {
        TTreeList *list = Tree().GetTreeList();
        const QPoint at = list->visualRect(node).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        // The menu's state has to be read before it is hidden. Hiding it lets the next right-click
        // start from a closed menu, so an earlier menu cannot pass for a new one.
        const bool opened = m_panel->popMenu->isVisible();
        m_panel->popMenu->hide();
        return opened;
    }
    // Runs the handler that prepares the popup for the present selection, without opening the
    // menu, and returns the texts of the visible actions in menu order.
    QStringList OfferedItems()
    {
        m_panel->popMenuPopup();
        QStringList offered;
        for (QAction *action : m_panel->popMenu->actions())
            if (action->isVisible())
                offered << action->text();
        return offered;
    }
    // Stores a minimal log directly in the all-dives folder and returns the id that SaveLog writes
    // into its last argument. The drop tests use this id to recognise the log among the pending
    // uploads.
    int StoreLog(const QString &title)
    {
        Nembo9Log log;
        log.title = title;
        log.parentId = m_data->AllDivesFolderId;
        log.startTime = TDateTime(45000.5);
        log.diveTime = 1800;
        std::vector<Nembo9Bookmark> bookmarks;
        std::vector<QZCylinderInfo> cylinders;
        int id = -1;
        EXPECT_EQ(m_data->SaveLog(log, {}, bookmarks, cylinders, id), 0);
        // Saving gives the log the default name; the tests tell the uploads apart by their titles.
        EXPECT_EQ(
            m_data->ExecQuery(QStringLiteral("UPDATE ITEMS SET NAME = ? WHERE ITEMID = ?"), {title, id}), 1);
        return id;
    }

    // The order of these members matters. The panel holds pointers to the images and the owner,
    // and members are destroyed in reverse order, so the panel goes first while both still exist.
    TImageList m_images;
    RecordingOwner m_owner;
    std::unique_ptr<TfraVScom> m_panel;
};

TEST_F(PanelTest, WithoutACommunityAccountConnectOnlyAsksForTheAccountPage)
{
    // Each half of the account is missing once, first the name and then the password. Either gap
    // must stop the connect before any request leaves, while the owner still gets its one
    // notification.
    for (const auto &[name, password] : {std::pair{"", "Hammerhead#7"}, std::pair{"anna.reef", ""}}) {
        SetAccount(QString::fromUtf8(name), QString::fromUtf8(password));
        m_owner.notifications.clear();
        m_panel->btnConnectClick();
        EXPECT_THAT(m_owner.notifications, ElementsAre(Notification{1, -1, -1})) << name;
        EXPECT_THAT(TreeLines(), ElementsAre("Not connected [3/0]"));
        EXPECT_EQ(m_service.RequestCount(), 0);
    }
}

TEST_F(PanelTest, ConnectShowsTheFourListsInGroupOrderCollapsedWithTheRootSelected)
{
    ScriptLists();
    m_panel->btnConnectClick();
    // The lists are requested in the same order as the groups appear in the tree: own logs,
    // communities, travel reports, published logs.
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VJB002A", "VRV007A", "VRV011A", "VJB005A"));
    EXPECT_THAT(m_owner.notifications, ElementsAre(Notification{1, -1, -1}));
    EXPECT_THAT(TreeLines(), ElementsAre("Radorarirezi [3/0]",           //
                                         "  My dive logs [36/2]",        //
                                         "    Blue hole [33/3]",         //
                                         "    Wreck [33/16]",            //
                                         "  My communities [38/2]",      //
                                         "    Reef Club [92/2]",         //
                                         "  My travel reports [35/2]",   //
                                         "    Bali [32/14]",             //
                                         "    Egypt 2006 [32/15]",       //
                                         "  Published dive logs [37/2]", //
                                         "    Wreck [33/16]"));
    TTreeList *list = Tree().GetTreeList();
    const QModelIndex root = Model().index(0, 0);
    // Current row and selected row are separate things in Qt, so both are checked: the root has to
    // be the current index and also the only selected row.
    EXPECT_FALSE(list->isExpanded(root));
    EXPECT_EQ(list->currentIndex(), root);
    EXPECT_THAT(list->selectionModel()->selectedRows(), ElementsAre(root));

    // The display name is a setting; a blank one keeps the default.
    Set(QStringLiteral("ServiceName"), QStringLiteral("Reef Net"));
    // The fixture's panel was built before the setting changed, so a second one is built to pick
    // the name up. It needs no database or owner for that. The title carries two leading spaces,
    // the tooltip none.
    TfraVScom named;
    EXPECT_EQ(named.lblTitle->text(), QStringLiteral("  Reef Net"));
    EXPECT_EQ(named.btnConnect->toolTip(), QStringLiteral("Connect to Reef Net"));
    // A name made only of spaces counts as blank. The static call reads the setting again, so no
    // new panel is needed to see the default return.
    Set(QStringLiteral("ServiceName"), QStringLiteral("  "));
    EXPECT_EQ(TfraVScom::ServiceName(), QStringLiteral("Radorarirezi"));
}

TEST_F(PanelTest, AnErrorEntryIsShownAndAddsNoNodeAndAnUnknownListIsIgnored)
{
    Connect();
    const QStringList before = TreeLines();
    // Code -1 stands for an error entry and 5 for a list the panel does not know. Both return no
    // node, but only one message is expected for the two, so the unknown list has to pass
    // silently.
    for (int code : {-1, 5}) {
        auto entry = std::make_unique<DownloadedListItems>();
        entry->ListCode = code;
        entry->Name = QStringLiteral("x");
        entry->VSID = 99;
        // The entry is moved into the call, so the panel owns it from here on even when no node
        // comes of it.
        EXPECT_EQ(m_panel->AddItemToTree(std::move(entry)), nullptr);
    }
    EXPECT_THAT(m_dialogs.Messages(), ElementsAre("Errorx"));
    EXPECT_EQ(TreeLines(), before);
}

TEST_F(PanelTest, ACommunitysLogsAreFetchedOnItsFirstClickAndAgainByViewLogs)
{
    Connect();
    Click(Node("Reef Club", 92));
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VRV008A"));
    EXPECT_EQ(m_service.Requests()[0].Text("MSG/GROUPID"), QStringLiteral("7"));
    EXPECT_THAT(m_owner.notifications, ElementsAre(Notification{1, -1, -1}));
    EXPECT_THAT(Lines(Model().itemFromIndex(Node("Reef Club", 92))), ElementsAre("Club dive [1112/16]"));

    // The community now has a child, so a second click on it must not fetch again; the request
    // count stays at 1.
    Click(Node("Reef Club", 92));
    EXPECT_EQ(m_service.RequestCount(), 1);

    Select({Node("Reef Club", 92)});
    // The menu action fetches even though the logs are already there. The single "Club dive" line
    // afterwards shows that the old children are replaced and not doubled, and the community must
    // still be the current row.
    m_panel->mnuViewLogs->trigger();
    EXPECT_EQ(m_service.RequestCount(), 2);
    EXPECT_THAT(Lines(Model().itemFromIndex(Node("Reef Club", 92))), ElementsAre("Club dive [1112/16]"));
    EXPECT_EQ(Tree().GetTreeList()->currentIndex(), Node("Reef Club", 92));
    // View logs on anything but one community does nothing.
    Select({Node("Bali", 32)});
    // The method is called directly and not through the menu action, so the check for a single
    // selected community has to lie in ViewLogs itself.
    m_panel->ViewLogs();
    EXPECT_EQ(m_service.RequestCount(), 2);
}

TEST_F(PanelTest, ACommunityWithoutLogsIsAskedForOncePerClickHoweverLongItStaysSelected)
{
    Connect();
    // Replaces the scripted reply with an empty list. The community then stays without children,
    // so the absence of children alone cannot tell the panel whether it has already asked.
    Answer("VRV008A", ListDocument("VRV008A", {}));
    Click(Node("Reef Club", 92));
    // The tree reports the selection again after the panel's own changes; none of that is a click.
    QTest::qWait(1200);
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VRV008A"));
    EXPECT_THAT(Lines(Model().itemFromIndex(Node("Reef Club", 92))), IsEmpty());
    EXPECT_THAT(m_owner.notifications, ElementsAre(Notification{1, -1, -1}));
    // The diver's next click asks again, once.
    Click(Node("Reef Club", 92));
    // The wait runs the event loop again, giving the tree's timer time to report the same
    // selection repeatedly. The two names below are one request for each click, with none from the
    // timer.
    QTest::qWait(600);
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VRV008A", "VRV008A"));
}

TEST_F(PanelTest, ADoubleClickOnATravelReportDownloadsItAndBringsItUp)
{
    Connect();
    Answer("VRV012A", loopback::HeaderDocument("VRV012A", "0", "OK",
                                               "<MSG><VSID>22</VSID><TITLE>Bali</TITLE><REPORT>Manta</REPORT>"
                                               "<PUBLIC>NO</PUBLIC></MSG>"));
    // The gesture contains a plain click as well as the double click, yet it may lead to only one
    // download and one report to the owner.
    DoubleClick(Node("Bali", 32));
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VRV012A"));
    EXPECT_EQ(m_service.Requests()[0].Text("MSG/VSID"), QStringLiteral("22"));
    ASSERT_EQ(m_owner.reports.size(), 1u);
    // The owner receives the panel's own record and not a copy, so the page works on the same
    // object the panel later sends.
    EXPECT_EQ(m_owner.reports[0].record, m_panel->m_report.get());
    EXPECT_FALSE(m_owner.reports[0].send);
    EXPECT_FALSE(m_owner.reports[0].newReport);
    EXPECT_EQ(m_owner.reports[0].vsid, 22);
    EXPECT_EQ(m_panel->m_report->Report, QStringLiteral("Manta"));
    // The choice list of the page: every own log with its list date, in tree order.
    EXPECT_THAT(m_panel->m_report->OwnLogIds, ElementsAre("12", "11"));
    EXPECT_THAT(m_panel->m_report->OwnLogNames, ElementsAre("Blue hole", "Wreck"));
    EXPECT_THAT(m_panel->m_report->OwnLogDates, ElementsAre("02.05.2024", "01.05.2024"));
}

TEST_F(PanelTest, ATravelReportThatCannotBeFetchedIsNotBroughtUpWithTheOneBefore)
{
    struct Case {
        const char *name;
        loopback::Reply reply;
    };
    // The three ways a fetch can fail: no usable reply at all, a reply that reports success but
    // carries no report, and a refusal with result 4. The outcome has to be the same in each case.
    const Case cases[] = {
        {"the post fails", ServerError()},
        {"the reply has no MSG", loopback::DocumentReply(Error("VRV012A", "0", "OK"))},
        {"the service refuses", loopback::DocumentReply(Error("VRV012A", "4", "Not yours"))},
    };
    for (const Case &c : cases) {
        Connect();
        // The page shows report 21 from before.
        m_panel->m_report->VSID = 21;
        m_panel->m_report->Title = QStringLiteral("Egypt 2006");
        m_owner.reports.clear();
        m_dialogs.Clear();
        // Set after Connect, which scripts only the lists, so the failing reply applies just to
        // the fetch of the travel report. The record filled in above must survive it, because the
        // page may still be showing that report.
        m_service.SetReply("VRV012A", c.reply);
        Select({Node("Bali", 32)});
        m_panel->mnuEditTravelReport->trigger();
        EXPECT_THAT(m_owner.reports, IsEmpty()) << c.name;
        EXPECT_EQ(m_panel->m_report->VSID, 21) << c.name;
        EXPECT_EQ(m_panel->m_report->Title, QStringLiteral("Egypt 2006")) << c.name;
        // Looks for the sentence among all messages instead of comparing the list, so a case may
        // also show a message of its own about the cause.
        EXPECT_TRUE(
            m_dialogs.Messages().contains(QStringLiteral("The travel report \"Bali\" could not be fetched.")))
            << c.name << ": " << m_dialogs.Messages().join('|').toStdString();
    }
}

TEST_F(PanelTest, AddTravelReportHandsOverANewReportWithTheOwnLogs)
{
    Connect();
    // Values left from an earlier report. If the panel reused its record without emptying it,
    // report 21, its linked log or its country would turn up in the new one.
    m_panel->m_report->VSID = 21;
    m_panel->m_report->LogIds = QStringList{"11"};
    m_panel->m_report->Country = QStringLiteral("EG");
    Select({Node("My travel reports", 35)});
    m_panel->mnuAddTravelReport->trigger();
    ASSERT_EQ(m_owner.reports.size(), 1u);
    EXPECT_TRUE(m_owner.reports[0].newReport);
    // A new report has no number on the service yet, shown by -1. Nothing is requested either: the
    // own logs for the choice list come from the tree already loaded.
    EXPECT_EQ(m_owner.reports[0].vsid, -1);
    EXPECT_EQ(m_owner.reports[0].title, QStringLiteral("New travel report"));
    EXPECT_THAT(m_panel->m_report->LogIds, IsEmpty());
    EXPECT_TRUE(m_panel->m_report->Country.isEmpty());
    EXPECT_THAT(m_panel->m_report->OwnLogIds, ElementsAre("12", "11"));
    EXPECT_EQ(m_service.RequestCount(), 0);
}

TEST_F(PanelTest, ThePopupOffersWhatTheConcernedNodeAllows)
{
    Connect();
    struct Case {
        const char *name;
        std::vector<std::pair<QString, int>> nodes;
        QStringList offered;
    };
    // Each row gives the nodes to select and the exact menu texts in order. The two-node rows show
    // that a mixed selection, and also two own logs together, offer nothing, although a single own
    // log offers "Delete".
    const Case cases[] = {
        {"own log", {{"Blue hole", 33}}, {"Delete"}},
        {"published log", {{"Published dive logs", 37}, {"Wreck", 33}}, {}},
        {"community", {{"Reef Club", 92}}, {"View logs"}},
        {"travel report", {{"Bali", 32}}, {"Delete", "Add travel report", "Edit travel report"}},
        {"travel reports group", {{"My travel reports", 35}}, {"Add travel report"}},
        {"own logs group", {{"My dive logs", 36}}, {}},
        {"root", {{"Radorarirezi", 3}}, {}},
        {"a travel report and a dive log", {{"Bali", 32}, {"Blue hole", 33}}, {}},
        {"two own logs", {{"Blue hole", 33}, {"Wreck", 33}}, {}},
    };
    Click(Node("Reef Club", 92)); // the community's log for its row
    const std::vector<QModelIndex> published = {PublishedLog()};
    for (const Case &c : cases) {
        std::vector<QModelIndex> nodes;
        // This row cannot go through Node, because its title and type also fit the own log and
        // that one would be found first. The index is taken by position instead, and the row's
        // node list is not used.
        if (std::string(c.name) == "published log")
            nodes = published;
        else
            for (const auto &[title, type] : c.nodes)
                nodes.push_back(Node(title, type));
        Select(nodes);
        EXPECT_EQ(OfferedItems(), c.offered) << c.name;
        // A right-click opens the menu only when it offers something, and decides afresh each time.
        EXPECT_EQ(RightClick(nodes.back()), !c.offered.isEmpty()) << c.name;
    }
    // Checked outside the table. A log inside a community offers "Delete" just as an own log does,
    // although its type is 1112 and not 33.
    Select({Node("Club dive", 1112)});
    EXPECT_THAT(OfferedItems(), ElementsAre("Delete"));
    EXPECT_TRUE(RightClick(Node("Club dive", 1112)));
    EXPECT_EQ(m_service.RequestCount(), 1); // the community's logs, nothing more
}

TEST_F(PanelTest, OnlyServiceLogsCanBeDraggedAndOnlyLogsAndReportsJoinASelection)
{
    Connect();
    Click(Node("Reef Club", 92));
    struct Case {
        QModelIndex node;
        bool draggable;
        bool joins; // may join a selection after another node
    };
    // Dragging and joining are separate rules, and the travel report shows it: it may join a
    // selection but cannot be dragged. Communities, groups and the root may do neither.
    const Case cases[] = {
        {Node("Blue hole", 33), true, true},   {PublishedLog(), true, true}, // the published log
        {Node("Club dive", 1112), true, true}, {Node("Bali", 32), false, true},
        {Node("Reef Club", 92), false, false}, {Node("My dive logs", 36), false, false},
        {Model().index(0, 0), false, false},
    };
    for (const Case &c : cases) {
        TTreeDataList records{TfraTree::RecordOfItem(Model().itemFromIndex(c.node))};
        // The flag starts as the opposite of the expected answer, so a method that leaves it
        // untouched fails. The joins flag below is prepared the same way.
        bool allow = !c.draggable;
        m_panel->CanDrag(records, allow);
        EXPECT_EQ(allow, c.draggable) << records.front()->Title.toStdString();
        bool joins = !c.joins;
        m_panel->CanSelectNode(&Tree(), records.front()->Type, joins);
        EXPECT_EQ(joins, c.joins) << records.front()->Title.toStdString();
    }
    // A selection with a travel report cannot be dragged, in whichever order it was selected.
    TTreeData *report = TfraTree::RecordOfItem(Model().itemFromIndex(Node("Bali", 32)));
    TTreeData *communityLog = TfraTree::RecordOfItem(Model().itemFromIndex(Node("Club dive", 1112)));
    // Both orders are tried because a check of only the first or only the last record would let
    // one of them through. With the flag starting at true, the panel has to refuse actively.
    for (TTreeDataList records : {TTreeDataList{report, communityLog}, TTreeDataList{communityLog, report}}) {
        bool allow = true;
        m_panel->CanDrag(records, allow);
        EXPECT_FALSE(allow);
    }
}

TEST_F(PanelTest, TheDeleteKeyRemovesNothingAndDeleteRemovesOnTheServiceThenRebuilds)
{
    Connect();
    Click(Node("Reef Club", 92));
    const QStringList before = TreeLines();
    Select({Node("Club dive", 1112)});
    // The key goes straight to the list widget. Comparing all tree lines before and after shows
    // that it neither removes the node nor rebuilds the tree.
    QTest::keyClick(Tree().GetTreeList(), Qt::Key_Delete);
    EXPECT_EQ(TreeLines(), before);

    // Cancel leaves everything; OK deletes the community's log as a dive log.
    m_service.ClearRequests();
    // Cancelling must keep the selection as well, since the second trigger below acts on the same
    // node without selecting it again.
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Cancel);
    m_panel->mnuDelete->trigger();
    EXPECT_EQ(m_service.RequestCount(), 0);
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
    m_panel->mnuDelete->trigger();
    // An assertion is needed here because the next lines read the last call. At least two calls
    // mean that the question was asked again after the cancel.
    ASSERT_GE(m_dialogs.Calls().size(), 2u);
    EXPECT_EQ(m_dialogs.Calls().back().text, QStringLiteral("Delete selected and all items in it?"));
    EXPECT_EQ(m_dialogs.Calls().back().buttons, platform::DialogButtons::OkCancel);
    // The delete request comes first and the four lists follow, so the tree is rebuilt from the
    // service instead of having the node taken out locally. The id in the delete is 31, the
    // community log's own number.
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VJB004A", "VJB002A", "VRV007A", "VRV011A", "VJB005A"));
    EXPECT_EQ(m_service.Requests()[0].Text("MSG/VSID"), QStringLiteral("31"));
    const QModelIndex root = Model().index(0, 0);
    EXPECT_FALSE(Tree().GetTreeList()->isExpanded(root));
    EXPECT_EQ(Tree().GetTreeList()->currentIndex(), root);
}

// Adds a second tree that plays the logbook as drag source. It holds one dive, one shortcut to
// another dive and one folder, which covers the kinds of node a user may drop on the panel.
class PanelDropTest : public PanelTest
{
protected:
    PanelDropTest() : m_logbook(nullptr, &m_quiet)
    {
        m_logbook.SetTreeName(TreeName::LocalData);
        m_logbook.resize(200, 300);
        m_logbook.show();
        m_dive = StoreLog(QStringLiteral("Blue Corner"));
        m_linked = StoreLog(QStringLiteral("Canyon"));
        m_logbook.BeginUpdate();
        m_logbook.AddNode(m_dive, 33, 0, QStringLiteral("Blue Corner"), 0, -1, nullptr);
        m_logbook.AddNode(900, 55, 0, QStringLiteral("Canyon shortcut"), 0, -1, nullptr);
        m_logbook.AddNode(901, 3, 0, QStringLiteral("Red Sea"), 0, -1, nullptr);
        m_logbook.EndUpdate();
        // The shortcut's own id is 900, but its link names the stored log. The uploads must carry
        // the linked id, so the two are kept clearly different.
        TfraTree::RecordOfItem(LogbookNode("Canyon shortcut"))->LinkId = m_linked;
        Connect();
        // Loads the community's log so that it is there as a drop target; the request this causes
        // is cleared again below.
        Click(Node("Reef Club", 92));
        m_service.ClearRequests();
    }
    // Searches only the top level, which is enough because all three nodes are added there. An
    // unknown title gives a null pointer, and the callers use the result unchecked, so pass only
    // titles the constructor added.
    QStandardItem *LogbookNode(const QString &title) { return m_logbook.Model()->findItems(title).value(0); }
    void DragFromLogbook(const QStringList &titles)
    {
        QItemSelectionModel *selection = m_logbook.GetTreeList()->selectionModel();
        selection->clearSelection();
        for (const QString &title : titles)
            selection->select(LogbookNode(title)->index(), QItemSelectionModel::Select);
    }
    QPoint On(const QModelIndex &node) { return Tree().GetTreeList()->visualRect(node).center(); }
    // Tells whether the tree would take the logbook's present selection at this node. The event is
    // marked as not accepted beforehand, so a true result can only come from the tree's handler.
    bool Over(const QModelIndex &node)
    {
        std::unique_ptr<QMimeData> data(m_logbook.MakeDragData());
        QDragMoveEvent event(On(node), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        event.setAccepted(false);
        Tree().DragMove(&event);
        return event.isAccepted();
    }
    // Delivers the drop and closes the confirmation popup without choosing anything. The pending
    // uploads stay in the panel, and a test triggers miSend when it wants them to go out.
    void Drop(const QModelIndex &node)
    {
        std::unique_ptr<QMimeData> data(m_logbook.MakeDragData());
        QDropEvent event(On(node), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        Tree().Drop(&event);
        m_panel->popConfirm->hide();
    }
    // The panel keeps the pending uploads in three parallel lists, where one index stands for one
    // upload. They are joined here as id/type/community, so a dive dropped on the community reads
    // as its id followed by "/33/7".
    QStringList Pending() const
    {
        QStringList lines;
        for (int i = 0; i < m_panel->m_uploadIds.size(); ++i)
            lines << m_panel->m_uploadIds[i] + "/" + m_panel->m_uploadTypes[i] + "/" +
                         m_panel->m_uploadCommunities[i];
        return lines;
    }

    // Listener for the source tree. It lets any node be selected and leaves every other question
    // as it came, so it has no influence on the drag.
    struct QuietNotifier : MTreeNotifier {
        void SelectionChanged(QObject *, TTreeDataList &, unsigned char) override {}
        void CanSelectNode(QObject *, int, bool &allow) override { allow = true; }
        void NodeEdited(QObject *, TTreeData *) override {}
        void CanDrag(TTreeDataList &, bool &) override {}
        void DragOver(QObject *, TTreeDataList &, TTreeData *, bool &) override {}
        void DragDrop(QObject *, QObject *, TTreeDataList &, TTreeData *) override {}
        void DeleteNodes(QObject *, TTreeDataList &, bool &) override {}
        void NodesDeleted(QObject *, TTreeDataList &) override {}
    } m_quiet;
    // Declared after m_quiet because the tree is given a pointer to it: the listener must be built
    // before the tree and destroyed after it.
    TfraTree m_logbook;
    int m_dive = -1;
    int m_linked = -1;
};

TEST_F(PanelDropTest, DroppedDivesAndShortcutsGoToTheCommunityAndOnlyItIsReloaded)
{
    DragFromLogbook({"Blue Corner", "Canyon shortcut"});
    EXPECT_TRUE(Over(Node("Reef Club", 92)));
    Drop(Node("Reef Club", 92));
    // The order follows the selection in the logbook. The shortcut is listed with the id of the
    // log it links to, not with 900, but keeps its own type 55.
    EXPECT_THAT(Pending(),
                ElementsAre(QString::number(m_dive) + "/33/7", QString::number(m_linked) + "/55/7"));
    EXPECT_EQ(m_service.RequestCount(), 0);

    Select({Node("Bali", 32)}); // the community need not be the selected node
    m_panel->miSend->trigger();
    // Two uploads and then one request for the community's logs. The four main lists are not
    // fetched again, unlike after a drop outside a community.
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VJB001A", "VJB001A", "VRV008A"));
    const auto requests = m_service.Requests();
    EXPECT_EQ(requests[0].Text("MSG/LOGTITLE"), QStringLiteral("Blue Corner"));
    EXPECT_EQ(requests[1].Text("MSG/LOGTITLE"), QStringLiteral("Canyon"));
    for (int i : {0, 1}) {
        EXPECT_EQ(requests[i].Text("MSG/GROUPID"), QStringLiteral("7"));
        EXPECT_EQ(requests[i].Text("MSG/PUBLIC"), QStringLiteral("NO"));
    }
    EXPECT_EQ(requests[2].Text("MSG/GROUPID"), QStringLiteral("7"));
    EXPECT_THAT(Pending(), IsEmpty());
}

TEST_F(PanelDropTest, ADropElsewhereUploadsThenRebuildsAndAFolderIsRefused)
{
    DragFromLogbook({"Red Sea"});
    // The folder has to be refused twice: while hovering and again at the drop, since the drop is
    // delivered here even though the hover was not accepted.
    EXPECT_FALSE(Over(Node("My dive logs", 36)));
    Drop(Node("My dive logs", 36));
    EXPECT_THAT(Pending(), IsEmpty());

    DragFromLogbook({"Blue Corner"});
    Drop(Node("My dive logs", 36));
    m_panel->miSend->trigger();
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VJB001A", "VJB002A", "VRV007A", "VRV011A", "VJB005A"));
    // A drop outside any community is sent with community 0, and afterwards the four main lists
    // are fetched again.
    EXPECT_EQ(m_service.Requests()[0].Text("MSG/GROUPID"), QStringLiteral("0"));
}

TEST_F(PanelDropTest, ClosingThePopupWithoutSendUploadsNothingAndTheNextDropReplacesTheLines)
{
    DragFromLogbook({"Blue Corner", "Canyon shortcut"});
    Drop(Node("Reef Club", 92));
    DragFromLogbook({"Canyon shortcut"});
    Drop(Node("My dive logs", 36));
    EXPECT_EQ(m_service.RequestCount(), 0);
    // Only the shortcut from the second drop is left, now with community 0. Lines kept from the
    // first drop would have been sent to the community along with it.
    EXPECT_THAT(Pending(), ElementsAre(QString::number(m_linked) + "/55/0"));
}

TEST_F(PanelDropTest, DropsOnThePublishedGroupAndItsLogsPublish)
{
    const QModelIndex publishedGroup = Node("Published dive logs", 37);
    // The same kind of node gives different answers: the own "Wreck" does not publish while the
    // published one does, so the group decides and not the type. The indexes stay usable through
    // the loop because a drop alone does not rebuild the tree.
    const std::pair<QModelIndex, bool> cases[] = {
        {publishedGroup, true},       {PublishedLog(), true},         {Node("My dive logs", 36), false},
        {Node("Wreck", 33), false},   {Node("Reef Club", 92), false}, {Node("Club dive", 1112), false},
        {Model().index(0, 0), false},
    };
    DragFromLogbook({"Blue Corner"});
    for (const auto &[target, publish] : cases) {
        // Makes sure the point really hits the wanted row. A row scrolled out of view would
        // otherwise send the drop elsewhere and blame the wrong target.
        ASSERT_EQ(Tree().GetTreeList()->indexAt(On(target)), target)
            << target.data().toString().toStdString();
        // Starts from the opposite value, so each drop has to set the flag itself and cannot
        // inherit the right answer from the drop before.
        m_panel->m_publish = !publish;
        Drop(target);
        EXPECT_EQ(m_panel->m_publish, publish) << target.data().toString().toStdString();
    }
    // The last drop was on the root, so this upload is not public. Sending rebuilds and folds the
    // tree, which is why it is expanded again before the next drop.
    m_panel->miSend->trigger();
    EXPECT_EQ(m_service.Requests()[0].Text("MSG/PUBLIC"), QStringLiteral("NO"));
    m_service.ClearRequests();
    Tree().GetTreeList()->expandAll();
    Drop(Node("Published dive logs", 37));
    m_panel->miSend->trigger();
    EXPECT_EQ(m_service.Requests()[0].Text("MSG/PUBLIC"), QStringLiteral("YES"));
}

TEST_F(PanelDropTest, WhileARequestWaitsThePanelStartsNoOther)
{
    // The first list takes 600 ms to arrive and the timer fires after 300 ms. Its code therefore
    // runs inside the waiting btnConnectClick, the only time a second action could slip in.
    loopback::Reply slow = loopback::DocumentReply(ListDocument("VJB002A", {}));
    slow.delayMs = 600;
    m_service.SetReply("VJB002A", slow);
    bool acceptedDuringWait = true;
    QTimer::singleShot(300, [&] {
        m_panel->btnConnectClick();
        DragFromLogbook({"Blue Corner"});
        acceptedDuringWait = Over(Node("Radorarirezi", 3));
        // The drag is refused during the wait, so a pending upload is written straight into the
        // three lists. This way miSendClick has something to send and its own check is put to the
        // test.
        m_panel->m_uploadIds = QStringList{QString::number(m_dive)};
        m_panel->m_uploadTypes = QStringList{"33"};
        m_panel->m_uploadCommunities = QStringList{"0"};
        m_panel->miSendClick();
        m_panel->ReadyToDownload(m_data->AllDivesFolderId, 43);
    });
    m_panel->btnConnectClick();
    EXPECT_FALSE(acceptedDuringWait);
    // Exactly the four requests of the outer connect. A second connect, an upload or a download
    // started during the wait would add a name here.
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VJB002A", "VRV007A", "VRV011A", "VJB005A"));
}

TEST_F(PanelTest, ReadyToDownloadStoresEachSelectedLogInTheFolderAndSetsTheMarks)
{
    Connect();
    const int folder = m_data->AddLogFolder(QStringLiteral("Red Sea"), m_data->AllDivesFolderId);
    // The default reply answers the download message, which has no scripted reply of its own. Its
    // 400 ms delay is twice the peek interval, so the progress text is seen at least once for each
    // log.
    m_service.SetDefaultReply([] {
        loopback::Reply reply = loopback::DocumentReply(loopback::HeaderDocument(
            "VJB003A", "0", "OK", "<MSG><LOGTITLE>Fetched</LOGTITLE><GASMODE>0</GASMODE></MSG>"));
        reply.delayMs = 400;
        return reply;
    }());
    QStringList shown;
    // The form exists only while the panel is busy, hence the null check. Only the first line of
    // its text is kept, since that holds the counter and the title.
    auto look = [&] {
        if (TWaitForm *form = m_panel->m_connection.ProgressForm())
            shown << form->lblMessage->text().section('\n', 0, 0);
    };
    QTimer peek;
    peek.setInterval(200);
    QObject::connect(&peek, &QTimer::timeout, look);
    peek.start();
    Select({Node("Blue hole", 33), Node("Wreck", 33)});
    // Both marks are cleared first, so finding them set afterwards proves that this download set
    // them.
    m_data->ItemsChanged = false;
    m_data->MediaChanged = false;
    m_panel->ReadyToDownload(folder, 3);
    peek.stop();
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VJB003A", "VJB003A"));
    const auto requests = m_service.Requests();
    EXPECT_EQ(requests[0].Text("MSG/VSID"), QStringLiteral("12"));
    EXPECT_EQ(requests[1].Text("MSG/VSID"), QStringLiteral("11"));
    // The timer can see the same text several times. Without repeats, the list shows one text per
    // log, with the counter running from (1/2) to (2/2) in selection order.
    shown.removeDuplicates();
    EXPECT_THAT(shown, ElementsAre("(1/2) Blue hole", "(2/2) Wreck"));
    EXPECT_TRUE(m_data->ItemsChanged);
    EXPECT_TRUE(m_data->MediaChanged);
    // Counts the items of type 55 directly below the chosen folder: two downloads have to leave
    // two of them there, not in the all-dives folder.
    EXPECT_EQ(m_data->RefreshDataSet2(
                  m_data->QuerySlot,
                  QStringLiteral("SELECT ITEMID FROM ITEMS WHERE PARENT = ? AND TYPE = 55"), {folder}),
              2);
}

TEST_F(PanelTest, CancelDuringADownloadStopsTheBatchAndStoresNothing)
{
    Connect();
    loopback::Reply silent;
    // The service accepts the request but never answers, so the download can end only through the
    // cancel.
    silent.fault = loopback::Fault::NoAnswer;
    m_service.SetReply("VJB003A", silent);
    const auto logCount = [this] {
        return m_data->RefreshDataSet2(m_data->QuerySlot,
                                       QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE IN (33, 55)"));
    };
    const int before = logCount();
    Select({Node("Blue hole", 33), Node("Wreck", 33)});
    {
        // Presses cancel once the service has received one request. The inner block limits how
        // long this helper lives, and its counter is read before it goes.
        CancelWhenReceived cancel(m_panel->m_connection, m_service, 1);
        m_panel->ReadyToDownload(m_data->AllDivesFolderId, 43);
        EXPECT_EQ(cancel.clicks, 1);
    }
    // The second selected log is never asked for, so cancelling ends the whole batch and not just
    // the current download. It also ends quietly: no question, no message and no progress form
    // left open.
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VJB003A"));
    EXPECT_EQ(logCount(), before);
    EXPECT_THAT(m_asks.texts, IsEmpty());
    EXPECT_THAT(m_dialogs.Messages(), IsEmpty());
    EXPECT_EQ(m_panel->m_connection.ProgressForm(), nullptr);
}

TEST_F(PanelTest, FoldingSwapsTheFlagTheTitleColourAndTheCornerPictures)
{
    struct State {
        int flag;
        const char *colour;
        bool openPicture;
    };
    // The same picture is clicked twice. The first click folds the panel and sets the flag to 1,
    // the second unfolds it and sets it back to 0, and exactly one of the two corner pictures is
    // visible in each state.
    const State states[] = {{1, "#c8c4be", false}, {0, "#ffffff", true}};
    int changes = 0;
    for (const State &s : states) {
        m_panel->imgRedRightBottom->click();
        EXPECT_EQ(m_panel->Minimised, s.flag);
        EXPECT_EQ(m_owner.minimizeChanges, ++changes);
        EXPECT_TRUE(m_panel->lblTitle->styleSheet().contains(QString::fromLatin1(s.colour)))
            << m_panel->lblTitle->styleSheet().toStdString();
        EXPECT_EQ(m_panel->imgRedRight->isVisible(), s.openPicture);
        EXPECT_EQ(m_panel->imgRedRightMinimized->isVisible(), !s.openPicture);
    }
    // The two corner pictures fold and unfold as well: two changes from the loop and one from each
    // of these clicks make 4.
    m_panel->imgRedRight->click();
    m_panel->imgRedRightMinimized->click();
    EXPECT_EQ(m_owner.minimizeChanges, 4);
    // A folded panel is its title bar: the owner gives it 20 pixels and the corner picture sits at the
    // right edge.
    m_panel->resize(240, 20);
    // Lets the resize reach the child widgets before their positions are read. The right edge of a
    // QRect is its last pixel column, so it is compared with the width minus one.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_panel->imgRedRight->geometry().right(), m_panel->lblTitle->width() - 1);
    // Clicks on the title ask for the account page.
    m_owner.notifications.clear();
    QTest::mouseClick(m_panel->lblTitle, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_THAT(m_owner.notifications, ElementsAre(Notification{1, -1, -1}));
}

TEST_F(PanelTest, SendTravelReportSendsThePanelsRecordThenRebuilds)
{
    // There is no connect before this, so only the replies are scripted. The rebuild after sending
    // has to work from a tree that was never filled.
    ScriptLists();
    m_panel->m_report->VSID = 22;
    m_panel->m_report->Title = QStringLiteral("Bali");
    m_panel->SendTravelReport();
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VRV003A", "VJB002A", "VRV007A", "VRV011A", "VJB005A"));
    EXPECT_EQ(m_service.Requests()[0].Text("MSG/VSID"), QStringLiteral("22"));
}

TEST_F(PanelTest, SendingATravelReportRebuildsTheTreeWithoutAskingForTheAccountPage)
{
    // The diver clicked the report before editing it: the tree's last mouse action is a click, which the
    // rebuild's selection of the root would otherwise be reported as.
    Connect();
    Click(Node("Bali", 32));
    EXPECT_THAT(m_owner.notifications, ElementsAre(Notification{1, -1, -1})) << "a click asks for it";
    m_owner.notifications.clear();
    m_panel->SendTravelReport();
    EXPECT_TRUE(m_service.MessageNames().contains(QStringLiteral("VJB002A"))) << "the tree is rebuilt";
    EXPECT_EQ(Tree().GetSelectedData().size(), 1u);
    EXPECT_EQ(Tree().GetSelectedData().front()->ItemId, TfraVScom::RootId);
    // Forces any selection report that is still waiting to come out now, so the empty list below
    // means that none is coming and not merely that it is late.
    Tree().SelectionTimerTick();
    EXPECT_THAT(m_owner.notifications, IsEmpty());

    // The connect button and the diver's own clicks still ask for it, the root included.
    m_panel->btnConnectClick();
    // The connect button has already notified the owner once. Running the timer's handler must not
    // add a second notification for the root that the rebuild selected.
    Tree().SelectionTimerTick();
    EXPECT_THAT(m_owner.notifications, ElementsAre(Notification{1, -1, -1}));
    m_owner.notifications.clear();
    Click(Model().index(0, 0));
    EXPECT_THAT(m_owner.notifications, ElementsAre(Notification{1, -1, -1}));
}

// The left column as the main window will hold it: the logbook tree panel above the community panel.
class LeftColumnTest : public PanelTest
{
protected:
    LeftColumnTest()
    {
        // The log is stored before the tree's data set is read below, so that it appears in the
        // logbook tree. The test's own steps later look it up by this id.
        m_dive = StoreLog(QStringLiteral("Blue Corner"));
        m_column.resize(260, 720);
        auto *layout = new QVBoxLayout(&m_column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_logs = new TfraLogs(&m_column);
        m_panel->setParent(&m_column);
        layout->addWidget(m_logs, 1);
        layout->addWidget(m_panel.get(), 1);
        m_column.show();
        m_data->RefreshDataSet1(m_data->TreeSlot);
        m_logs->SetDB(m_data.get(), &m_owner);
        m_logs->LogbookTree->GetTreeList()->expandAll();
    }
    // The panel has two owners here: the column as its parent and the fixture's smart pointer. The
    // column is destroyed before the base class members and would delete the panel first, so the
    // panel is detached and released beforehand. The logbook panel belongs to the column alone.
    ~LeftColumnTest() override
    {
        m_panel->setParent(nullptr);
        m_panel.reset();
    }
    QWidget m_column;
    TfraLogs *m_logs = nullptr;
    int m_dive = -1;
};

TEST_F(LeftColumnTest, ADiveDraggedFromTheLogbookTreeUploadsAndTheColumnIsPhotographed)
{
    Connect();
    Click(Node("Reef Club", 92));
    Tree().GetTreeList()->expandAll();
    m_service.ClearRequests();

    TfraDBTree &logbook = *m_logs->LogbookTree;
    // Finds the row by the stored item id, so the test does not depend on where the dive sits in
    // the tree.
    const QModelIndex dive = logbook.Model()->IndexOfKey(m_dive);
    ASSERT_TRUE(dive.isValid());
    logbook.GetTreeList()->selectionModel()->setCurrentIndex(dive, QItemSelectionModel::ClearAndSelect |
                                                                       QItemSelectionModel::Rows);
    // The drag data is built from the selection, so this confirms that the dive alone would travel
    // before the events are made.
    ASSERT_EQ(logbook.DraggedRecords().size(), 1u);
    std::unique_ptr<QMimeData> data(logbook.MakeDragData());
    const QPoint on = Tree().GetTreeList()->visualRect(Node("My dive logs", 36)).center();
    QDragMoveEvent over(on, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    over.setAccepted(false);
    Tree().DragMove(&over);
    EXPECT_TRUE(over.isAccepted());
    QDropEvent drop(on, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    Tree().Drop(&drop);
    m_panel->miSend->trigger();
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VJB001A", "VJB002A", "VRV007A", "VRV011A", "VJB005A"));
    EXPECT_EQ(m_service.Requests()[0].Text("MSG/LOGTITLE"), QStringLiteral("Blue Corner"));

    // The upload has rebuilt the tree, which leaves it folded and the community without its logs.
    // Both are brought back so that the picture shows a filled panel.
    Tree().GetTreeList()->expandAll();
    Click(Node("Reef Club", 92));
    Select({Node("Blue hole", 33)});
    QCoreApplication::processEvents();
    const QString path = QStringLiteral(QZ_TEST_OUTPUT_DIR "/community_left_column.png");
    ASSERT_TRUE(m_column.grab().save(path));
}

TEST_F(PanelTest, ABrokenListReplyIsReportedAndTheTreeKeepsWhatArrived)
{
    ScriptLists();
    // The community number is not numeric, so reading this second list fails after the first has
    // already been put into the tree.
    Answer("VRV007A", ListDocument("VRV007A", {{"Reef Club", "seven", "", "NO"}}));
    m_panel->btnConnectClick();
    // The refresh stops at the broken list: travel reports and published logs are not requested
    // any more.
    EXPECT_THAT(m_service.MessageNames(), ElementsAre("VJB002A", "VRV007A"));
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_TRUE(m_dialogs.Messages()[0].startsWith(QStringLiteral("TfraRadoraRirezi::RefreshList :")))
        << m_dialogs.Messages()[0].toStdString();
    // All four groups are present although three are empty, and the own logs from the first reply
    // stay. An error midway therefore leaves a usable tree, still folded, with the progress form
    // closed.
    EXPECT_THAT(TreeLines(),
                ElementsAre("Radorarirezi [3/0]", "  My dive logs [36/2]", "    Blue hole [33/3]",
                            "    Wreck [33/16]", "  My communities [38/2]", "  My travel reports [35/2]",
                            "  Published dive logs [37/2]"));
    EXPECT_FALSE(Tree().GetTreeList()->isExpanded(Model().index(0, 0)));
    EXPECT_EQ(m_panel->m_connection.ProgressForm(), nullptr);
}

TEST_F(PanelTest, ScreenshotConnectedToTheTestService)
{
    Connect();
    // Fetches the community's logs so that they are in the picture too; the tree is expanded again
    // afterwards to show them.
    Click(Node("Reef Club", 92));
    Tree().GetTreeList()->expandAll();
    Select({Node("Blue hole", 33)});
    // Handles the outstanding layout and paint events before the panel is drawn into the image.
    QCoreApplication::processEvents();
    const QString path = QStringLiteral(QZ_TEST_OUTPUT_DIR "/community_panel.png");
    ASSERT_TRUE(m_panel->grab().save(path));
}
