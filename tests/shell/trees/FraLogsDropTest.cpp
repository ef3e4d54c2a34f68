// Drag and drop on the logbook tree: which selections may be dragged, which kinds go onto which, moving
// items with their subtrees (never into themselves), shortcuts to dive logs, gear links in dive kits,
// shortcuts to the stored copies of the device tree's logs, the community tree's "Download", and the whole
// road of a drag through Qt's drag events with the tree frames' MIME type.
#include "FraLogsFixture.h"

#include "FraTree.h"
#include "download/TfraNembo9.h"
#include "shell/NodeData.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QMenu>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTest>

#include <map>
#include <set>

namespace
{

class FraLogsDropTest : public FraLogsTest
{
protected:
    FraLogsDropTest()
        : m_device(nullptr, &m_sourceNotifier), m_community(nullptr, &m_sourceNotifier),
          m_elsewhere(nullptr, &m_sourceNotifier)
    {
        // Each row belongs to the same user as the rest of the logbook; only type, name, parent
        // and icon vary. The new row's id comes back and is kept for the tests.
        auto add = [&](int type, const QString &name, int parent, int icon) {
            return logbook::AddItem(*m_db, type, name, parent, m_user.user,
                                    {{QStringLiteral("ICONID"), icon}});
        };
        // With the next line this makes a chain three folders deep, the trip, "Day one" and
        // "Morning", which the tests on moving a subtree and on dropping into oneself depend on.
        m_day = add(ikFolder, QStringLiteral("Day one"), m_trip, 2);
        m_morning = add(ikFolder, QStringLiteral("Morning"), m_day, 2);
        m_caribbean = add(ikFolder, QStringLiteral("Caribbean"), m_user.myDives, 2);
        m_plans = add(ikFolder44, QStringLiteral("Plans"), m_user.user, 2);
        m_egypt = add(ikLocation, QStringLiteral("Egypt"), m_user.locations, 9);
        m_southReef = add(ikSite, QStringLiteral("South Reef"), m_user.locations, 8);
        m_kit = add(ikDiveKit, QStringLiteral("Warm water"), m_user.diveGear, 18);
        m_fins = add(ikGear, QStringLiteral("Fins"), m_user.diveGear, 5);
        // The drysuit comes with the base fixture, so its id has to be looked up by name; column 1
        // of its tree row holds the id. It was there before the fins, which fixes the order
        // expected of the gear links.
        m_drysuit = Node(QStringLiteral("Drysuit")).siblingAtColumn(1).data().toInt();
        Requery();

        // Runs inside DragDrop in place of the real menu, so whatever an entry does has already
        // happened when the drop returns.
        m_panel->RunDropMenu = [this](QMenu *menu, const QPoint &) {
            const QCursor *cursor = QApplication::overrideCursor();
            // With no override cursor set there is nothing to ask for a shape, so the plain arrow
            // is recorded, the same value as for an override that is itself an arrow.
            m_menuCursors.push_back(cursor != nullptr ? cursor->shape() : Qt::ArrowCursor);
            // Hidden entries are left out, so the lists the tests expect name just what the user
            // could pick.
            QStringList offered;
            for (QAction *action : menu->actions())
                if (action->isVisible())
                    offered << action->text();
            m_menus.push_back(offered);
            // Choosing comes after recording, so an entry that throws or changes the menu cannot
            // spoil the list. While m_choose names no visible entry, the menu closes without a
            // choice.
            for (QAction *action : menu->actions())
                if (action->isVisible() && action->text() == m_choose)
                    action->trigger();
        };
        // All three frames are of one class; the name given here is what marks one as the device
        // tree, one as the community tree and one as some other tree.
        m_device.SetTreeName(TreeName::DeviceTree);
        m_community.SetTreeName(TreeName::VSTree);
        m_elsewhere.SetTreeName(TreeName::TreeLogs);
        // Drops the notices gathered while the panel and its rows were set up, so that a test sees
        // just those its own drag caused.
        m_owner.calls.clear();
    }

    void Requery()
    {
        // Brings rows written straight to the database into the tree. Expanding afterwards matters
        // for the event tests, because visualRect gives an empty rectangle for a node under a
        // collapsed parent.
        m_db->RefreshDataSet1(m_db->TreeSlot);
        Tree().expandAll();
    }
    TTreeData *Record(int itemId) { return m_panel->LogbookTree->FilledRecord(Node(itemId)); }
    TTreeDataList Records(std::initializer_list<int> ids)
    {
        TTreeDataList list;
        for (int id : ids)
            list.push_back(Record(id));
        return list;
    }
    QObject *Local() { return m_panel->LogbookTree; }
    bool Over(QObject *source, TTreeDataList records, int target)
    {
        // Starts as accepted, so a false result can only be the panel's own refusal.
        bool accept = true;
        m_panel->DragOver(source, records, Record(target), accept);
        return accept;
    }
    void DropOn(QObject *source, TTreeDataList records, int target)
    {
        // Goes straight to the drop without asking DragOver first. That lets a test drop where
        // hovering was refused and show that the drop handler guards itself.
        m_panel->DragDrop(source, m_panel->LogbookTree, records, Record(target));
    }
    // Reads the row in the database, not the tree, so a move that only rearranged nodes on screen
    // would not pass.
    int Parent(int itemId) { return logbook::ItemValue(*m_db, itemId, QStringLiteral("PARENT")).toInt(); }
    int Rows() { return logbook::CountRows(*m_db, QStringLiteral("ITEMS")); }
    // The shortcuts in a folder as (target, name), in the order of their ids.
    std::vector<std::pair<int, QString>> Shortcuts(int folder)
    {
        std::vector<std::pair<int, QString>> result;
        // I_CUSTOM24 holds the id of the dive log a shortcut leads to. Ordering by ITEMID gives
        // the order in which the shortcuts were created, which is what the sorting of dragged logs
        // is checked by.
        const int slot = m_db->CreateDataSet(
            QStringLiteral(
                "SELECT I_CUSTOM24, NAME FROM ITEMS WHERE TYPE = 55 AND PARENT = ? ORDER BY ITEMID"),
            nullptr, QString(), QString(), clUseClient, ltPessimistic, 1000, ctKeyset, {folder});
        m_db->OpenDataSet(slot);
        for (TADODataSet *ds = m_db->GetDataSet(slot); !ds->Eof(); ds->Next())
            result.emplace_back(ds->Fields(0)->Value().toInt(), ds->Fields(1)->Value().toString());
        // The values are copied out by now; the slot belongs to this helper and has to be given
        // back before it returns.
        m_db->KillDataSet(slot);
        return result;
    }
    // Every row of the tree data set is a node of the tree, hung under the user.
    void ExpectEveryRowReachable()
    {
        // Counts all nodes below a parent by calling itself for each child, hence std::function: a
        // plain lambda could not name itself. For a user with two folders, one of which holds a
        // log, the result is 2 + 1 = 3.
        std::function<int(const QModelIndex &)> count = [&](const QModelIndex &parent) {
            int n = Model().rowCount(parent);
            for (int r = 0; r < Model().rowCount(parent); ++r)
                n += count(Model().index(r, 0, parent));
            return n;
        };
        // A folder moved into its own subtree would form a ring no longer joined to the user. Its
        // rows would still be in the data set but no walk from the top would meet them, so the
        // count would fall short.
        EXPECT_EQ(count({}), m_db->GetDataSetRecordCount(m_db->TreeSlot));
        EXPECT_EQ(Model().rowCount(), 1);
    }
    // The focused node's record, made from its row after a re-query.
    const TTreeData *Focused()
    {
        // The current index may stand in any column, while the record is asked for by the node's
        // first column.
        const QModelIndex focused = Tree().currentIndex().siblingAtColumn(0);
        return focused.isValid() ? m_panel->LogbookTree->FilledRecord(focused) : nullptr;
    }
    int FocusedId()
    {
        // Gives -1 when nothing is focused, so a comparison with a real id fails instead of
        // reading through a null pointer.
        const TTreeData *focused = Focused();
        return focused != nullptr ? focused->ItemId : -1;
    }
    std::vector<Notified> Downloads()
    {
        // Keeps only the download requests, in the order they came; a drop may send the main
        // window other notices that these tests do not care about.
        std::vector<Notified> result;
        for (const Notified &n : m_owner.calls)
            if (n.code == NotifyCode::DownloadDroppedItems)
                result.push_back(n);
        return result;
    }

    // Has to stay above the three frames: members are built in the order of their declaration and
    // destroyed in reverse, and the frames hold a pointer to it.
    RecordingNotifier m_sourceNotifier;
    TfraTree m_device, m_community, m_elsewhere;
    int m_day, m_morning, m_caribbean, m_plans, m_egypt, m_southReef, m_kit, m_fins, m_drysuit;
    std::vector<QStringList> m_menus;
    std::vector<Qt::CursorShape> m_menuCursors; // the cursor while each menu was open
    // The text of the menu entry to trigger. Left unset, a drop shows its menu and nothing is
    // chosen, which is how the tests look at the state between the offer and the command.
    QString m_choose;
};

// ------------------------------------------------------------------------------------ permissions

TEST(FraLogsCanDropOn, EveryDraggedTypeAgainstEveryTargetTypeInBothTables)
{
    // Nineteen types give 361 pairs, each asked twice. Types that appear in neither table as
    // dragged, such as 21 and 46, are there so that refusals are checked as strictly as
    // permissions.
    const std::vector<int> types{0, 1, 3, 21, 26, 27, 32, 33, 34, 35, 36, 37, 43, 44, 45, 46, 55, 96, 1112};
    // Keyed by the dragged type, with the targets it may go onto. The relation is not symmetric:
    // 36 may go onto 37, but 37 not onto 36. A type without an entry may be dropped nowhere.
    const std::map<int, std::set<int>> within{
        {3, {0, 3}},
        {55, {0, 3}},
        {26, {0, 3, 44, 45, 55}},
        {27, {0, 3, 44, 45, 55}},
        {96, {0, 3, 44, 45, 55}},
        {33, {0, 3, 44}},
        {34, {0, 3, 44}},
        {35, {0, 3, 44, 45, 55, 96}},
        {36, {0, 3, 37, 45, 55}},
        {37, {0, 3, 45, 55}},
    };
    // From another tree the target decides: folders take logs and travel reports, "All dives" logs and
    // community logs.
    const std::map<int, std::set<int>> fromOther{{3, {33, 32}}, {44, {33, 32}}, {43, {33, 1112}}};
    // Both tables are closed lists: a pair that CanDropOn starts to allow without an entry here
    // fails, just as one that it stops allowing.
    for (int dragged : types)
        for (int target : types) {
            // A missing key counts as an empty set, that is, as refused; find is used because a
            // const map has no operator[].
            auto in = [](const std::map<int, std::set<int>> &table, int key, int value) {
                auto it = table.find(key);
                return it != table.end() && it->second.count(value) > 0;
            };
            EXPECT_EQ(TfraLogs::CanDropOn(dragged, target, false), in(within, dragged, target))
                << dragged << " on " << target << " within the logbook";
            // The table for other trees is keyed by target, so key and value change places.
            // Dragged 1112 onto 43 looks up 43 and finds 1112; dragged 43 onto 1112 finds no key
            // and must be refused.
            EXPECT_EQ(TfraLogs::CanDropOn(dragged, target, true), in(fromOther, target, dragged))
                << dragged << " on " << target << " from another tree";
        }
}

TEST_F(FraLogsDropTest, ASelectionWithTheUserOrAllDivesCannotBeDragged)
{
    // One forbidden node spoils the whole selection: the trip may go alone but not together with
    // "All dives". In the mixed cases the forbidden node comes last, so checking only the first
    // record would not be enough.
    const struct {
        std::vector<int> ids;
        bool allowed;
    } cases[] = {
        {{m_log1, m_log2}, true},
        {{m_trip}, true},
        {{m_user.user}, false},
        {{m_user.allDives}, false},
        {{m_trip, m_user.allDives}, false},
        {{m_log1, m_user.user}, false},
    };
    for (const auto &c : cases) {
        TTreeDataList records;
        for (int id : c.ids)
            records.push_back(Record(id));
        // Reset for each case, because CanDrag is handed a flag that is already true and the test
        // wants to see it cleared.
        bool allow = true;
        m_panel->CanDrag(records, allow);
        EXPECT_EQ(allow, c.allowed) << c.ids.front();
    }
    // A refused selection is not switched back on by a later harmless one's answer: each asks anew.
    TTreeDataList none;
    bool allow = true;
    // An empty selection holds nothing forbidden, so the flag must come back as it went in.
    m_panel->CanDrag(none, allow);
    EXPECT_TRUE(allow);
}

// ---------------------------------------------------------------------------- moving in the logbook

TEST_F(FraLogsDropTest, AFolderMovesAtOnceWithItsSubtreeButNeverIntoItself)
{
    EXPECT_FALSE(Over(Local(), Records({m_day}), m_log1)) << "onto a dive log";
    EXPECT_TRUE(Over(Local(), Records({m_day}), m_caribbean));

    DropOn(Local(), Records({m_day}), m_caribbean);
    // Folders are moved by the drop itself, unlike dive logs, for which a menu is shown first.
    EXPECT_TRUE(m_menus.empty()) << "moved without a menu";
    EXPECT_EQ(Parent(m_day), m_caribbean);
    // The subtree follows because "Morning" still names "Day one" as its parent; only the dragged
    // folder's own row has to change.
    EXPECT_EQ(Parent(m_morning), m_day);
    EXPECT_EQ(ItemKind(logbook::ItemValue(*m_db, m_day, QStringLiteral("TYPE")).toInt()), ikFolder);
    Tree().expandAll();
    EXPECT_EQ(Children(m_caribbean), QStringLiteral("Day one[Morning]"));
    EXPECT_EQ(FocusedId(), m_day);
    ExpectEveryRowReachable();

    // Onto itself, onto a folder below it, and with a second folder dragged along: refused over the node,
    // and a drop there anyway leaves the folder where it is.
    for (int target : {m_day, m_morning}) {
        // "Day one" now lies in "Caribbean", so the targets are the dragged folder itself and its
        // child. In the next line both dragged folders stand above the target or are the target.
        EXPECT_FALSE(Over(Local(), Records({m_day}), target)) << target;
        EXPECT_FALSE(Over(Local(), Records({m_caribbean, m_day}), target)) << target;
        DropOn(Local(), Records({m_day}), target);
        EXPECT_EQ(Parent(m_day), m_caribbean);
        EXPECT_EQ(Parent(m_morning), m_day);
        // The tree is filled afresh from the rows, so a ring in the database would show here even
        // if the nodes on screen still looked right.
        Requery();
        ExpectEveryRowReachable();
    }
    // Of two folders only the one the target lies in stays; the other moves.
    DropOn(Local(), Records({m_trip, m_day}), m_morning);
    // The tree now runs Caribbean, "Day one", "Morning". "Day one" contains the target and stays;
    // the trip lost "Day one" in the first move, no longer lies above "Morning", and so may go
    // into it. Each dragged folder is judged on its own.
    EXPECT_EQ(Parent(m_day), m_caribbean);
    EXPECT_EQ(Parent(m_trip), m_morning);
    Requery();
    ExpectEveryRowReachable();
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
}

TEST_F(FraLogsDropTest, ASiteMovesUnderALocationButALocationNotUnderASite)
{
    EXPECT_TRUE(Over(Local(), Records({m_southReef}), m_egypt));
    DropOn(Local(), Records({m_southReef}), m_egypt);
    EXPECT_EQ(Parent(m_southReef), m_egypt);
    // Only the parent may change in a move; the site keeps its type and does not turn into a link.
    EXPECT_EQ(logbook::ItemValue(*m_db, m_southReef, QStringLiteral("TYPE")).toInt(), int(ikSite));
    Tree().expandAll();
    EXPECT_EQ(Children(m_egypt), QStringLiteral("South Reef"));

    // Allowing both directions would let a site and a location end up inside each other; the
    // permission table has 36 onto 37 but not the reverse.
    EXPECT_FALSE(Over(Local(), Records({m_egypt}), m_southReef));
    EXPECT_TRUE(m_menus.empty());
}

// --------------------------------------------------------------------------------------- shortcuts

TEST_F(FraLogsDropTest, DiveLogsOnAFolderOfferCreateShortcutWhichLinksThemInTheOrderOfTheirIds)
{
    // The later log is dragged first on purpose, so that the order of the shortcuts shows whether
    // the command sorts by id.
    EXPECT_TRUE(Over(Local(), Records({m_log3, m_log1}), m_caribbean));
    const int rows = Rows();
    DropOn(Local(), Records({m_log3, m_log1}), m_caribbean);
    // m_choose is not set here, so the menu was shown and closed. What follows checks what the
    // drop leaves behind for the command.
    ASSERT_EQ(m_menus, (std::vector<QStringList>{{QStringLiteral("Create shortcut")}}));
    EXPECT_EQ(m_menuCursors, std::vector<Qt::CursorShape>{Qt::ArrowCursor}) << "the arrow to choose with";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Rows(), rows) << "nothing before the choice";
    EXPECT_EQ(m_panel->DropTargetId, m_caribbean);
    EXPECT_EQ(m_panel->DropTargetType, int(ikFolder));
    // The lists still hold the order of the drag, with the third log first; sorting is left to the
    // command that uses them.
    EXPECT_EQ(m_panel->DraggedIds, (QStringList{QString::number(m_log3), QString::number(m_log1)}));
    EXPECT_EQ(m_panel->DraggedTitles, (QStringList{QStringLiteral("Wreck"), QStringLiteral("Blue Hole")}));

    // Called directly, as the menu entry would do. It gets its input from the target and the
    // dragged lists which the drop stored in the panel, so it depends on the drop having come
    // first.
    m_panel->mnuCreateShortCutClick();
    const std::vector<std::pair<int, QString>> made{{m_log1, QStringLiteral("Blue Hole")},
                                                    {m_log3, QStringLiteral("Wreck")}};
    EXPECT_EQ(Shortcuts(m_caribbean), made);
    EXPECT_EQ(Parent(m_log1), m_user.allDives) << "dive logs never move";
    const TTreeData *focused = Focused();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->Type, int(ikShortcut));
    // The focus ends on the shortcut made last. After sorting by id that is the one for the third
    // log, although it was dragged first.
    EXPECT_EQ(focused->LinkId, m_log3);

    // The same drop again, chosen from the menu: nothing new.
    m_choose = QStringLiteral("Create shortcut");
    // Both logs already have a shortcut in this folder, so neither gets a second one, whatever the
    // order of the drag.
    DropOn(Local(), Records({m_log1, m_log3}), m_caribbean);
    EXPECT_EQ(Shortcuts(m_caribbean), made);
    Requery();
    ExpectEveryRowReachable();
}

TEST_F(FraLogsDropTest, ADiveLogOnTheUserGetsItsShortcutDirectlyUnderTheUser)
{
    m_choose = QStringLiteral("Create shortcut");
    EXPECT_TRUE(Over(Local(), Records({m_log2}), m_user.user));
    // The log stays in "All dives"; what appears under the user is a row of its own that points
    // back to it.
    DropOn(Local(), Records({m_log2}), m_user.user);
    EXPECT_EQ(Shortcuts(m_user.user),
              (std::vector<std::pair<int, QString>>{{m_log2, QStringLiteral("Canyon")}}));
}

TEST_F(FraLogsDropTest, DropsThatOfferNoCommandChangeNothing)
{
    // A dive log on a type 44 folder is accepted, and gear anywhere but on a dive kit.
    const int rows = Rows();
    // Being accepted while hovering and having something to offer are separate questions: these
    // pairs stand in the permission table, yet the drop finds no command for them and opens no
    // menu.
    EXPECT_TRUE(Over(Local(), Records({m_log1}), m_plans));
    DropOn(Local(), Records({m_log1}), m_plans);
    EXPECT_TRUE(Over(Local(), Records({m_fins}), m_caribbean));
    DropOn(Local(), Records({m_fins}), m_caribbean);
    EXPECT_TRUE(m_menus.empty());
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(Parent(m_log1), m_user.allDives);
    EXPECT_EQ(Parent(m_fins), m_user.diveGear);
    // The target is noted all the same.
    EXPECT_EQ(m_panel->DropTargetId, m_caribbean);
}

TEST_F(FraLogsDropTest, GearOnADiveKitIsLinkedIntoItAndStaysWhereItWas)
{
    EXPECT_TRUE(Over(Local(), Records({m_fins, m_drysuit}), m_kit));
    DropOn(Local(), Records({m_fins, m_drysuit}), m_kit);
    ASSERT_EQ(m_menus, (std::vector<QStringList>{{QStringLiteral("Copy Here")}}));
    m_panel->mnuCopyHereClick();

    // Gear links are read from the table because they cannot be seen in the tree. They have type
    // 21 and the kit as parent, with the gear's id in I_CUSTOM24.
    const int slot = m_db->CreateDataSet(
        QStringLiteral("SELECT NAME, I_CUSTOM24, I_CUSTOM25, USERID, ICONID FROM ITEMS WHERE TYPE = 21 AND "
                       "PARENT = ? ORDER BY ITEMID"),
        nullptr, QString(), QString(), clUseClient, ltPessimistic, 1000, ctKeyset, {m_kit});
    m_db->OpenDataSet(slot);
    QStringList links;
    // Joins the five columns into one text per link, name, gear id, 35, user id and icon 5, so
    // that a mismatch prints the whole row and not a single field.
    for (TADODataSet *ds = m_db->GetDataSet(slot); !ds->Eof(); ds->Next())
        links << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(ds->Fields(0)->AsString(), ds->Fields(1)->AsString(), ds->Fields(2)->AsString(),
                          ds->Fields(3)->AsString(), ds->Fields(4)->AsString());
    m_db->KillDataSet(slot);
    // In the order of the gear's ids: the drysuit is older than the fins.
    EXPECT_EQ(links, (QStringList{QStringLiteral("Drysuit %1 35 %2 5").arg(m_drysuit).arg(m_user.user),
                                  QStringLiteral("Fins %1 35 %2 5").arg(m_fins).arg(m_user.user)}));
    EXPECT_EQ(Parent(m_fins), m_user.diveGear);
    EXPECT_EQ(Parent(m_drysuit), m_user.diveGear);
    // The links have no nodes that could take the focus, so it goes to the kit that received them.
    EXPECT_EQ(FocusedId(), m_kit);
    EXPECT_EQ(Model().rowCount(Node(m_kit)), 0) << "gear links are no nodes of the tree";
}

// --------------------------------------------------------------------------------- the other trees

TEST_F(FraLogsDropTest, ADeviceLogBecomesAShortcutToItsStoredCopy)
{
    // The item id is what ties a dive in the device tree to its row in the logbook; with it the
    // panel knows which stored log the shortcut should lead to.
    nodedata stored;
    stored.ItemId = m_log2;
    nodedata notStored; // a dive the device holds that was not downloaded: nothing to link to
    // The device's own node has type 3, the same as a logbook folder. Both dives hang under it
    // through its id, -100.
    m_device.AddNode(-100, 3, -100, QStringLiteral("Device 123"), 0, -1, nullptr);
    QStandardItem *log =
        m_device.AddNode(1, 33, -100, QStringLiteral("Dive 2 from the device"), 0, -1, &stored);
    QStandardItem *other = m_device.AddNode(2, 33, -100, QStringLiteral("Dive 9"), 0, -1, &notStored);
    TTreeDataList records{TfraTree::RecordOfItem(log)};
    bool accept = true;
    m_panel->DragOver(&m_device, records, Record(m_caribbean), accept);
    EXPECT_TRUE(accept);
    accept = true;
    // CanDropOn alone would let a type 33 log from another tree onto "All dives". For the device
    // tree the panel is stricter, since the log's stored copy is in the logbook already.
    m_panel->DragOver(&m_device, records, Record(m_user.allDives), accept);
    EXPECT_FALSE(accept) << "onto All dives";
    accept = true;
    // Type 3 may be moved within the logbook, but it is in none of the sets for other trees, so a
    // whole device cannot be dropped.
    TTreeDataList device{TfraTree::RecordOfItem(m_device.Model()->item(0))};
    m_panel->DragOver(&m_device, device, Record(m_caribbean), accept);
    EXPECT_FALSE(accept) << "the device's own node";

    // A mixed drop: the dive without a stored copy is skipped and must not keep the other from
    // being linked.
    TTreeDataList both{TfraTree::RecordOfItem(log), TfraTree::RecordOfItem(other)};
    m_panel->DragDrop(&m_device, m_panel->LogbookTree, both, Record(m_caribbean));
    EXPECT_TRUE(m_menus.empty());
    // One shortcut for two dragged dives. Its name is the text of the node in the device tree, not
    // "Canyon", the name of the stored log.
    EXPECT_EQ(Shortcuts(m_caribbean),
              (std::vector<std::pair<int, QString>>{{m_log2, QStringLiteral("Dive 2 from the device")}}));
    const TTreeData *focused = Focused();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->LinkId, m_log2);
    EXPECT_EQ(focused->ParentId, m_caribbean);
    // The new shortcut is selected as well as focused, as the two are kept separately in a Qt
    // view.
    EXPECT_TRUE(m_panel->LogbookTree->GetTreeList()->selectionModel()->isSelected(Node(focused->ItemId)));

    // On a type 44 folder the shortcut goes to that folder's parent.
    m_panel->DragDrop(&m_device, m_panel->LogbookTree, records, Record(m_plans));
    // "Plans" hangs directly under the user, so its parent is the user. The shortcut to the same
    // log in "Caribbean" does not stand in the way: duplicates matter only within one folder.
    EXPECT_EQ(Shortcuts(m_user.user).size(), 1u);
}

TEST_F(FraLogsDropTest, ACommunityLogOnAllDivesOffersDownloadWhichAsksTheMainWindow)
{
    QStandardItem *log = m_community.AddNode(5001, 1112, -98, QStringLiteral("Manta point"), 0, -1, nullptr);
    QStandardItem *report = m_community.AddNode(77, 32, -78, QStringLiteral("Egypt 2006"), 0, -1, nullptr);
    TTreeDataList logs{TfraTree::RecordOfItem(log)};
    TTreeDataList reports{TfraTree::RecordOfItem(report)};
    // Logs and reports go to opposite places: a community log only onto "All dives" and a travel
    // report only onto folders, including those of type 44.
    const struct {
        TTreeDataList *records;
        int target;
        bool accepted;
    } cases[] = {{&logs, m_user.allDives, true}, {&logs, m_caribbean, false},
                 {&logs, m_log1, false},         {&reports, m_caribbean, true},
                 {&reports, m_plans, true},      {&reports, m_user.allDives, false}};
    for (const auto &c : cases) {
        bool accept = true;
        m_panel->DragOver(&m_community, *c.records, Record(c.target), accept);
        EXPECT_EQ(accept, c.accepted) << c.records->front()->Type << " on " << c.target;
    }

    const int rows = Rows();
    // Dropped first without a choice, to show that opening the menu alone sends no request. The
    // menu list is checked before the second drop, which adds another entry to it.
    m_panel->DragDrop(&m_community, m_panel->LogbookTree, logs, Record(m_user.allDives));
    ASSERT_EQ(m_menus, (std::vector<QStringList>{{QStringLiteral("Download")}}));
    EXPECT_TRUE(Downloads().empty()) << "not before the choice";
    m_choose = QStringLiteral("Download");
    m_panel->DragDrop(&m_community, m_panel->LogbookTree, logs, Record(m_user.allDives));
    // The request names the target's id and type but none of the dragged logs. The panel itself
    // writes nothing, which is why the row count must stay the same.
    EXPECT_EQ(Downloads(), (std::vector<Notified>{{0, m_user.allDives, int(ikAllDivesFolder)}}));
    EXPECT_EQ(Rows(), rows) << "the community panel stores what it downloads";
}

TEST_F(FraLogsDropTest, ADropFromAnotherTreeOnlyRefillsTheDraggedLists)
{
    m_panel->DraggedIds = {QStringLiteral("1")};
    QStandardItem *node = m_elsewhere.AddNode(9, 33, 0, QStringLiteral("From the wizard"), 0, -1, nullptr);
    TTreeDataList records{TfraTree::RecordOfItem(node)};
    const int rows = Rows();
    // An id no item has; if it is still there afterwards, the drop ended before it noted its
    // target.
    m_panel->DropTargetId = -7;
    m_panel->DragDrop(&m_elsewhere, m_panel->LogbookTree, records, Record(m_caribbean));
    // The "1" set above is gone: the lists are refilled for each drop and not added to.
    EXPECT_EQ(m_panel->DraggedIds, QStringList{QStringLiteral("9")});
    EXPECT_EQ(m_panel->DraggedTypes, QStringList{QStringLiteral("33")});
    EXPECT_EQ(m_panel->DraggedTitles, QStringList{QStringLiteral("From the wizard")});
    EXPECT_EQ(m_panel->DropTargetId, -7);
    EXPECT_TRUE(m_menus.empty());
    EXPECT_EQ(Rows(), rows);
    EXPECT_TRUE(m_owner.calls.empty());
}

// ------------------------------------------------------------------------- sorting and the commands

TEST(FraLogsSortDraggedById, SortsTheThreeListsTogetherStablyAndOnlyWhenTheyMatch)
{
    // Reading "10,25" as a number depends on the decimal separator in force. Fixed settings keep
    // the result the same on every machine and end with the test.
    platform::ScopedRegional regional(platform::RegionalSettings{});
    // Ids are compared as numbers: as text "12" would come before "3". In the first case 12, 3 and
    // 7 carry t0, t1 and t2, so the sorted titles read t1, t2, t0.
    const struct {
        QStringList ids;
        QStringList sortedIds;
        QStringList sortedTitles;
    } cases[] = {
        {{"12", "3", "7"}, {"3", "7", "12"}, {"t1", "t2", "t0"}},
        {{"5", "2", "5", "2"}, {"2", "2", "5", "5"}, {"t1", "t3", "t0", "t2"}}, // equal ids keep their order
        {{"10.5", "10,25", "9"}, {"9", "10,25", "10.5"}, {"t2", "t1", "t0"}},   // either separator
        {{}, {}, {}},
    };
    for (const auto &c : cases) {
        // Titles and types are numbered by their starting place, so after sorting they tell which
        // entry went where.
        QStringList ids = c.ids, titles, types;
        for (int i = 0; i < ids.size(); ++i) {
            titles << QStringLiteral("t%1").arg(i);
            types << QStringLiteral("y%1").arg(i);
        }
        TfraLogs::SortDraggedById(types, ids, titles);
        EXPECT_EQ(ids, c.sortedIds) << c.ids.join(' ').toStdString();
        EXPECT_EQ(titles, c.sortedTitles) << c.ids.join(' ').toStdString();
        // The types must take the very same path as the titles, so the expected list is the title
        // list with another letter.
        QStringList expectedTypes = c.sortedTitles;
        expectedTypes.replaceInStrings(QStringLiteral("t"), QStringLiteral("y"));
        EXPECT_EQ(types, expectedTypes);
    }
    // Unequal counts: nothing moves.
    QStringList types{"33", "33"}, ids{"9", "2"}, titles{"a"};
    // With two ids but one title, sorting would pair entries that do not belong together, so all
    // lists stay as they were.
    TfraLogs::SortDraggedById(types, ids, titles);
    EXPECT_EQ(ids, (QStringList{"9", "2"}));
    EXPECT_EQ(titles, QStringList{"a"});
}

TEST_F(FraLogsDropTest, TheCommandsWithNothingDraggedDoNothing)
{
    const int rows = Rows();
    // A valid target is set on purpose, so that the empty dragged lists are the only reason for
    // the commands to do nothing.
    m_panel->DropTargetId = m_caribbean;
    m_panel->mnuCreateShortCutClick();
    m_panel->mnuCopyHereClick();
    m_panel->mnuCopyAsNewSimuClick();
    EXPECT_EQ(Rows(), rows);
}

TEST_F(FraLogsDropTest, CopyAsANewSimulationCopiesTheLogWithItsSamples)
{
    // No drop offers it; the command itself copies each dragged log as a simulation under the target.
    for (int t : {10, 20, 30})
        logbook::AddSample(*m_db, m_log1, t, t / 2.0);
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET I_CUSTOM4 = 10 WHERE ITEMID = ?"), {m_log1});
    // Filled by hand, in place of a drop. The three lists need equal lengths, as entry i of each
    // describes the same log.
    m_panel->DraggedIds = {QString::number(m_log1)};
    m_panel->DraggedTypes = {QStringLiteral("33")};
    m_panel->DraggedTitles = {QStringLiteral("Blue Hole")};
    m_panel->DropTargetId = m_user.simulations;
    m_panel->mnuCopyAsNewSimuClick();
    const TTreeData *focused = Focused();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->Type, int(ikSimulation));
    // The copy is a new item under the target; the focus moves to it, which is how the test learns
    // its id.
    EXPECT_EQ(focused->ParentId, m_user.simulations);
    EXPECT_EQ(logbook::ItemValue(*m_db, focused->ItemId, QStringLiteral("ICONID")).toInt(), 4);
    // The three samples at 10, 20 and 30 must exist again under the copy's own id; a copy that
    // merely pointed at the original's samples would count 0 here.
    EXPECT_EQ(logbook::CountRows(*m_db, QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ?"),
                                 {focused->ItemId}),
              3);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ------------------------------------------------------------------ the road through Qt's drag events

TEST_F(FraLogsDropTest, ADragFromTheCommunityTreeTravelsThroughQtsDragEvents)
{
    // The tree needs a size and has to be shown, or the click that selects the node would have no
    // place to land.
    m_community.resize(200, 120);
    m_community.show();
    m_community.AddNode(5001, 1112, 0, QStringLiteral("Manta point"), 0, -1, nullptr);
    Click(*m_community.GetTreeList(), m_community.Model()->index(0, 0));
    // Packs what is selected in the tree, so the click has to come first. The test owns the data
    // and keeps it alive until the last event that points to it.
    std::unique_ptr<QMimeData> data(m_community.MakeDragData());
    ASSERT_TRUE(data->hasFormat(QString::fromLatin1(TTreeFrameBase::MimeType)));
    // Qt delivers the drag events of an item view to its viewport, and visualRect gives positions
    // in the viewport's coordinates, so the two fit together.
    QWidget *viewport = Tree().viewport();
    auto at = [&](int id) { return Tree().visualRect(Node(id)).center(); };

    // Entering is accepted for the data's format, even above a dive log. If it were refused there,
    // Qt would send no move events and the drag could never reach a node that takes it.
    QDragEnterEvent enter(at(m_log1), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent overLog(at(m_log1), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &overLog);
    EXPECT_FALSE(overLog.isAccepted()) << "a dive log takes no community log";
    QDragMoveEvent overAll(at(m_user.allDives), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &overAll);
    EXPECT_TRUE(overAll.isAccepted());

    m_choose = QStringLiteral("Download");
    QDropEvent drop(at(m_user.allDives), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(m_menus, (std::vector<QStringList>{{QStringLiteral("Download")}}));
    EXPECT_EQ(Downloads(), (std::vector<Notified>{{0, m_user.allDives, int(ikAllDivesFolder)}}));
    // The title was read from the source tree's record, which shows that the drop found its way
    // back from the event to the dragged nodes.
    EXPECT_EQ(m_panel->DraggedTitles, QStringList{QStringLiteral("Manta point")});

    // Other data than a tree's reaches nobody.
    QMimeData foreign;
    // The same number as the community log's id, but as plain text: what counts is the MIME type,
    // not the content.
    foreign.setText(QStringLiteral("5001"));
    QDragEnterEvent strange(at(m_user.allDives), Qt::CopyAction, &foreign, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &strange);
    EXPECT_FALSE(strange.isAccepted());
}

TEST_F(FraLogsDropTest, ADiveOfTheRealDevicePanelDraggedOntoAFolderIsLinkedThere)
{
    // Has to happen before SetDB: the device panel is searched for this dive right afterwards, and
    // these two values mark the stored log as one downloaded from that device.
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET T_CUSTOM1 = ?, T_CUSTOM5 = ? WHERE ITEMID = ?"),
                    {QStringLiteral("Nembo 9"), QStringLiteral("1234"), m_log2});
    TfraNembo9 devicePanel;
    devicePanel.resize(240, 260);
    devicePanel.show();
    devicePanel.SetDB(m_db.get(), &m_owner);
    auto *deviceTree = devicePanel.findChild<TfraTree *>(TreeName::DeviceTree);
    ASSERT_NE(deviceTree, nullptr);
    deviceTree->GetTreeList()->expandAll();
    // Searches below the top node too, since the dive hangs under its device, and stops at the
    // first hit.
    const QModelIndexList dives =
        deviceTree->Model()->match(deviceTree->Model()->index(0, 0), Qt::DisplayRole,
                                   QStringLiteral("Canyon"), 1, Qt::MatchExactly | Qt::MatchRecursive);
    // Must be an ASSERT: the click below uses dives[0], which does not exist when nothing was
    // found.
    ASSERT_EQ(dives.size(), 1);
    TTreeList &deviceList = *deviceTree->GetTreeList();
    QTest::mouseClick(deviceList.viewport(), Qt::LeftButton, {}, deviceList.visualRect(dives[0]).center());
    // Called by hand because the test does not wait for the timer; it comes before MakeDragData so
    // that the click has been taken in by then.
    deviceTree->SelectionTimerTick();

    std::unique_ptr<QMimeData> data(deviceTree->MakeDragData());
    // Works out the position anew for each event, as the tree may have been refilled in between.
    // For a move the result tells whether it was accepted; for a drop it is always true and means
    // nothing.
    auto send = [&](QEvent::Type kind, int target) {
        const QPoint at = Tree().visualRect(Node(target)).center();
        if (kind == QEvent::DragMove) {
            QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
            QApplication::sendEvent(Tree().viewport(), &move);
            return move.isAccepted();
        }
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(Tree().viewport(), &drop);
        return true;
    };
    // Qt sends an enter event before the first move, and the test keeps to that order.
    QDragEnterEvent enter(Tree().visualRect(Node(m_caribbean)).center(), Qt::CopyAction, data.get(),
                          Qt::LeftButton, {});
    QApplication::sendEvent(Tree().viewport(), &enter);
    EXPECT_FALSE(send(QEvent::DragMove, m_user.allDives));
    EXPECT_TRUE(send(QEvent::DragMove, m_caribbean));
    send(QEvent::Drop, m_caribbean);
    // The node in the device panel bears the stored log's name, so here, unlike with the handmade
    // node, the shortcut is called "Canyon".
    EXPECT_EQ(Shortcuts(m_caribbean),
              (std::vector<std::pair<int, QString>>{{m_log2, QStringLiteral("Canyon")}}));
    const TTreeData *focused = Focused();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->LinkId, m_log2);
}

TEST_F(FraLogsDropTest, TheDropMenuIsDrawnWithItsOneOffer)
{
    QImage image;
    // Shows the real menu instead of recording it. popup returns at once, whereas exec would wait
    // for a user who is not there.
    m_panel->RunDropMenu = [&](QMenu *menu, const QPoint &) {
        menu->popup(m_panel->mapToGlobal(QPoint(40, 40)));
        // Lets the menu be laid out and painted before it is grabbed.
        QCoreApplication::processEvents();
        image = menu->grab().toImage();
        menu->hide();
    };
    DropOn(Local(), Records({m_log1}), m_caribbean);
    // The picture goes into the working directory and stays there for a person to look at; a
    // failing save ends the test with the path in the message.
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("logbook_drop_menu.png"));
    ASSERT_TRUE(image.save(file)) << file.toStdString();
    // One line: the offer alone, none of the hidden items' room.
    EXPECT_GT(image.width(), 60);
    EXPECT_LT(image.height(), 60);
}

TEST_F(FraLogsDropTest, AFailingDropEndsAtTheTreesEventBoundaryWithTheCursorBack)
{
    // Throws at the point where the real menu would be open, in the middle of the drop, when the
    // dragged lists are filled but nothing has been chosen.
    m_panel->RunDropMenu = [](QMenu *, const QPoint &) { throw std::runtime_error("menu broke"); };
    std::unique_ptr<QMimeData> data(m_panel->LogbookTree->MakeDragData());
    Click(Tree(), Node(m_log1));
    const QPoint onFolder = Tree().visualRect(Node(m_caribbean)).center();
    QDragEnterEvent enter(onFolder, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(Tree().viewport(), &enter);
    QDragMoveEvent move(onFolder, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(Tree().viewport(), &move);
    // Without an accepted move the drop would not count as one onto the folder, and the checks
    // below would say nothing about the failure.
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(onFolder, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(Tree().viewport(), &drop);
    // The exception leaves DragDrop early, so an override cursor has to be taken back on that path
    // too, or the whole application would keep it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The error stops in the tree's dropEvent and becomes one message that starts with the name of
    // that method. Qt does not support exceptions passing through its event delivery, so it must
    // not travel further.
    EXPECT_EQ(m_dialogs.Messages(), QStringList{QStringLiteral("TTreeList::dropEvent -> menu broke")});
    // The lists were filled before the menu opened, and the failure does not empty them.
    EXPECT_EQ(m_panel->DraggedIds, QStringList{QString::number(m_log1)});
    m_dialogs.Clear();
}

} // namespace
