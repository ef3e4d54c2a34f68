// The database tree frame over a fixture logbook: the logbook's order in every sort mode, selection
// reports with their repeat suppression and the focus entry, type-anchored selection, in-place renaming
// that reaches the data set, the Delete key, drops from another tree and the strict reading of the id
// cells.
#include "FraDBTree.h"
#include "DataAwareModel.h"
#include "FraTree.h"
#include "TreeFixture.h"

#include "datastore/TADODataSet.h"

#include <QDragMoveEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

namespace
{
// The TYPE numbers in the order in which their kinds stand below a folder: 43 gives All dives
// first, then folders (3), dives (33), links (55), plans (34), Bay (37), Reef (36) and Fins (35)
// last. No row of the fixture has type 26 or 27. The frame gets the address of this list, which
// lives as long as the program.
const std::vector<int> kLogbookOrder{43, 3, 33, 55, 34, 37, 36, 26, 27, 35};
}

class FraDBTreeTest : public TreeTest
{
protected:
    // The rows are added in a mixed order, so that no sorted result below can come about by
    // chance. They must exist before the data set is opened, and the data set before the frame,
    // because Settings() asks for the source of m_slot.
    FraDBTreeTest()
    {
        m_user = Add(0, QStringLiteral("Diver"), -1);
        m_folder = Add(3, QStringLiteral("Trips"), m_user);
        Add(35, QStringLiteral("Fins"), m_folder);
        Add(36, QStringLiteral("Reef"), m_folder);
        Add(37, QStringLiteral("Bay"), m_folder);
        Add(34, QStringLiteral("Plan"), m_folder, 45000);
        Add(55, QStringLiteral("Link late"), m_folder, 45300, m_user);
        Add(55, QStringLiteral("Link early"), m_folder, 44000, m_user);
        // Dive 2 is added first but carries the later start, 45200 against 45100, so a sort by
        // date differs from the order of adding.
        m_log2 = Add(33, QStringLiteral("Dive 2"), m_folder, 45200);
        m_log1 = Add(33, QStringLiteral("Dive 1"), m_folder, 45100);
        Add(3, QStringLiteral("b folder"), m_folder);
        Add(3, QStringLiteral("A folder"), m_folder);
        Add(43, QStringLiteral("All dives"), m_folder);
        m_slot = OpenItems();
        m_frame = std::make_unique<TfraDBTree>(nullptr, Settings(), &m_notifier);
        m_frame->resize(300, 500);
        m_frame->show();
        // Nodes below a closed parent have no rectangle in the view and could not be clicked or
        // dropped on.
        m_frame->GetTreeList()->expandAll();
    }
    TDBTreeSettings Settings()
    {
        TDBTreeSettings s;
        s.DataSource = m_db->GetDataSetSource(m_slot);
        s.ParentField = QStringLiteral("PARENT");
        s.KeyField = QStringLiteral("ITEMID");
        s.StateIndexField = QStringLiteral("ICONID");
        s.TypeField = QStringLiteral("TYPE");
        s.ShortcutField = QStringLiteral("I_CUSTOM24");
        s.TitleField = QStringLiteral("NAME");
        s.DateField = QStringLiteral("STARTTIME");
        s.StateImages = &m_icons;
        return s;
    }
    TDataAwareModel &Model() { return *m_frame->Model(); }
    QModelIndex Node(const char *title) { return Find(Model(), QString::fromLatin1(title)); }
    TTreeList &Tree() { return *m_frame->GetTreeList(); }
    TADODataSet &DataSet() { return *m_db->GetDataSet(m_slot); }
    void Tick()
    {
        // Checks that a report is due and then runs the handler at once, so no test waits for the
        // interval. A failed ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_TRUE(m_frame->SelectionTimer().isActive());
        m_frame->SelectionTimerTick();
    }
    // Reads through a fresh data set that is closed again, so the answer comes from the database
    // and not from the tree's rows. An id without a row gives an empty string, which the delete
    // test uses.
    QString NameInDatabase(int id)
    {
        int check = m_db->CreateDataSet(QStringLiteral("SELECT NAME FROM ITEMS WHERE ITEMID = ?"), nullptr,
                                        {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, {id});
        m_db->OpenDataSet(check);
        QString name = m_db->ReadFieldAsString(check, QStringLiteral("NAME"));
        m_db->KillDataSet(check);
        return name;
    }

    int m_user, m_folder, m_log1, m_log2, m_slot;
    // Declared before the frame and so destroyed after it: the frame holds its address.
    RecordingNotifier m_notifier;
    std::unique_ptr<TfraDBTree> m_frame;
};

TEST_F(FraDBTreeTest, TheLogbookOrderSortsEachKindByItsOwnKeyInEveryMode)
{
    EXPECT_EQ(Outline(Model()), // unsorted until the first re-sort: the data set's order
              QStringLiteral("Diver[Trips[Bay,Reef,A folder,All dives,b folder,Dive 1,Dive 2,Plan,Fins,"
                             "Link early,Link late]]"));
    // The order of the kinds is the same in every mode. Even modes put dives and links in rising
    // date order, odd ones in falling order. A folder comes before b folder in modes 2, 4 and 6,
    // and after it in 0, 1, 3 and 5. Plan has one row, so its place shows nothing but the order of
    // the kinds.
    struct Case {
        unsigned char mode;
        const char *trips;
    } cases[] = {
        {4, "All dives,A folder,b folder,Dive 1,Dive 2,Link early,Link late,Plan,Bay,Reef,Fins"},
        {5, "All dives,b folder,A folder,Dive 2,Dive 1,Link late,Link early,Plan,Bay,Reef,Fins"},
        {0, "All dives,b folder,A folder,Dive 1,Dive 2,Link early,Link late,Plan,Bay,Reef,Fins"},
        {1, "All dives,b folder,A folder,Dive 2,Dive 1,Link late,Link early,Plan,Bay,Reef,Fins"},
        {2, "All dives,A folder,b folder,Dive 1,Dive 2,Link early,Link late,Plan,Bay,Reef,Fins"},
        {3, "All dives,b folder,A folder,Dive 2,Dive 1,Link late,Link early,Plan,Bay,Reef,Fins"},
        {6, "All dives,A folder,b folder,Dive 1,Dive 2,Link early,Link late,Plan,Bay,Reef,Fins"},
    };
    // One frame goes through the modes one after another, so a result must not depend on the order
    // that the mode before it left behind.
    for (const Case &c : cases) {
        m_frame->SetSortOrder(c.mode, &kLogbookOrder);
        m_frame->Resort();
        EXPECT_EQ(Outline(Model()), QStringLiteral("Diver[Trips[%1]]").arg(QString::fromLatin1(c.trips)))
            << "mode " << int(c.mode);
    }
    // Once sorted, the tree stays sorted when the data set changes.
    Add(33, QStringLiteral("Dive 0"), m_folder, 45000);
    m_db->RefreshDataSet1(m_slot);
    EXPECT_TRUE(Outline(Model()).contains(QStringLiteral("b folder,Dive 0,Dive 1,Dive 2")));
}

TEST_F(FraDBTreeTest, ASelectionIsReportedOnceUntilTheFocusedNodeOrTheCountChanges)
{
    EXPECT_EQ(m_frame->SelectionTimer().interval(), 200);
    Click(Tree(), Node("Dive 1"));
    Tick();
    // The second click starts the timer again, as Tick checks; the repeat is dropped when the
    // timer fires and not when the mouse is pressed.
    Click(Tree(), Node("Dive 1"));
    Tick(); // the same node again: nothing new
    // Both the focused node and the count change here, from one to two, so this one is reported.
    // The report lists both dives, not just the added one.
    Click(Tree(), Node("Dive 2"), Qt::ControlModifier);
    Tick();
    ASSERT_EQ(m_notifier.selections.size(), 2u);
    // A report entry is the row's ITEMID, its TYPE and its title.
    EXPECT_EQ(m_notifier.selections[0].records, (std::vector<Reported>{{m_log1, 33, "Dive 1"}}));
    EXPECT_EQ(m_notifier.selections[0].kind, SelectionKind::Click);
    EXPECT_EQ(m_notifier.selections[1].records,
              (std::vector<Reported>{{m_log1, 33, "Dive 1"}, {m_log2, 33, "Dive 2"}}));
    EXPECT_EQ(m_notifier.selections[1].kind, SelectionKind::Several);
    EXPECT_EQ(m_frame->GetSelectedCount(), 2);

    // The data set moving the focus reports the new node with the last mouse action.
    m_frame->SelectFocused(false);
    ASSERT_TRUE(m_db->LocateDataSetRecord(m_slot, QStringLiteral("ITEMID"), m_folder, false, false));
    // The tree follows the data set at once; the report about it still waits for the timer.
    EXPECT_EQ(Tree().currentIndex(), Node("Trips"));
    Tick();
    EXPECT_EQ(m_notifier.selections.back().records, (std::vector<Reported>{{m_folder, 3, "Trips"}}));
    EXPECT_EQ(m_frame->GetSelectedCount(), 1);
    EXPECT_EQ(m_frame->GetFocusedData()->ItemId, m_folder);
}

TEST_F(FraDBTreeTest, EnteringTheTreeReportsTheSelectionAsAClickOncePerEntry)
{
    Click(Tree(), Node("Dive 1"));
    Tick();
    m_frame->FocusOut();
    // Reports directly, without a tick, and although nothing changed since the last report:
    // entering the tree bypasses the repeat check.
    m_frame->FocusIn();
    m_frame->FocusIn(); // still inside: no second report
    ASSERT_EQ(m_notifier.selections.size(), 2u);
    EXPECT_EQ(m_notifier.selections[1].records, (std::vector<Reported>{{m_log1, 33, "Dive 1"}}));
    EXPECT_EQ(m_notifier.selections[1].kind, SelectionKind::Click);
    m_frame->FocusOut();
}

TEST_F(FraDBTreeTest, ANodeOfAnotherTypeIsRefusedAndTheFocusReturnsToTheFirstSelected)
{
    // Dive 2 is clicked first on purpose. Going back to the earliest click would end there, going
    // back to the first in tree order ends on Dive 1.
    Click(Tree(), Node("Dive 2"));
    Click(Tree(), Node("Dive 1"), Qt::ControlModifier);
    Click(Tree(), Node("Trips"), Qt::ControlModifier);
    EXPECT_FALSE(Tree().selectionModel()->isSelected(Node("Trips")));
    // The owner was asked about type 3, the folder, while two dives of type 33 were selected; its
    // answer keeps the folder out.
    EXPECT_EQ(m_notifier.askedTypes.back(), 3);
    EXPECT_EQ(Tree().currentIndex(), Node("Dive 1")); // first selected in tree order
    // The data set had moved to the folder's row or was about to; it must end on the same row as
    // the focus.
    EXPECT_EQ(DataSet().FieldByName(QStringLiteral("ITEMID"))->AsInteger(), m_log1);
}

TEST_F(FraDBTreeTest, AnOwnerThatFailsToAnswerIsReportedAndTheSelectionStaysAsItWas)
{
    Click(Tree(), Node("Dive 1"));
    // From here the notifier throws when it is asked whether a node may be selected. The mouse and
    // the keyboard both run into it, once each, which makes the two messages below.
    m_notifier.failSelect = QStringLiteral("no answer");
    Click(Tree(), Node("Dive 2"), Qt::ControlModifier);
    Key(Tree(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(m_dialogs.Messages(),
              (QStringList{QStringLiteral("TTreeSelectionModel::select -> no answer"),
                           QStringLiteral("TTreeSelectionModel::select -> no answer")}));
    // Neither attempt added Dive 2 nor dropped Dive 1: an error in the question leaves the
    // selection untouched.
    EXPECT_EQ(Tree().selectionModel()->selectedRows(0), QModelIndexList{Node("Dive 1")});

    // The tree goes on once the owner answers again.
    m_notifier.failSelect.clear();
    Click(Tree(), Node("Dive 2"), Qt::ControlModifier);
    Tick();
    ASSERT_FALSE(m_notifier.selections.empty());
    EXPECT_EQ(m_notifier.selections.back().records,
              (std::vector<Reported>{{m_log1, 33, "Dive 1"}, {m_log2, 33, "Dive 2"}}));
}

TEST_F(FraDBTreeTest, RenamingInPlacePostsTheTitleOrCancelsABlankOne)
{
    // The blank title comes first. It must leave Trips under its old name, or the second round
    // would not find the node again.
    for (const char *text : {"  ", "Holidays"}) {
        Tree().edit(Node("Trips"));
        // While a cell is being edited the view returns its editor as the index widget; null would
        // mean that no editor was opened.
        auto *editor = qobject_cast<QLineEdit *>(Tree().indexWidget(Node("Trips")));
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromLatin1(text));
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's item delegate commits and closes the editor through a queued call after Return, so
        // without this the data set would not have the text yet.
        QCoreApplication::processEvents();
        if (text[0] == ' ') {
            EXPECT_TRUE(m_notifier.edited.empty());
            // The blank title was cancelled and not left as a pending edit, which the next move of
            // the data set would try to post.
            EXPECT_EQ(DataSet().State(), dsBrowse);
        }
    }
    EXPECT_EQ(m_notifier.edited, (std::vector<Reported>{{m_folder, 3, "Holidays"}}));
    EXPECT_EQ(NameInDatabase(m_folder), QStringLiteral("Holidays"));
    EXPECT_TRUE(Node("Holidays").isValid());
}

TEST_F(FraDBTreeTest, TheDeleteKeyHandsOverCopiesAndDeletesTheRowsBelowTheSelection)
{
    // Mode 4 puts A folder above b folder. Clicking b folder first then makes the order of
    // selection differ from the order in the tree.
    m_frame->SetSortOrder(4, &kLogbookOrder);
    m_frame->Resort();
    Click(Tree(), Node("b folder"));
    Click(Tree(), Node("A folder"), Qt::ControlModifier);
    // The fixture does not keep the id of A folder, so Inner is added without a parent and moved
    // below it by name.
    int inner = Add(33, QStringLiteral("Inner"), 0);
    m_db->ExecQuery(
        QStringLiteral("UPDATE ITEMS SET PARENT = (SELECT ITEMID FROM ITEMS WHERE NAME = 'A folder') "
                       "WHERE ITEMID = ?"),
        {inner});
    // The two folders stay selected through this refresh, so the Delete key needs no new clicks.
    m_db->RefreshDataSet1(m_slot);
    Tree().expandAll();
    Key(Tree(), Qt::Key_Delete);
    ASSERT_EQ(m_notifier.deletes.size(), 1u);
    // The two selected folders are handed over; Inner, which only lies below one of them, is not
    // listed.
    EXPECT_EQ(m_notifier.deletes[0].size(), 2u);
    EXPECT_EQ(m_notifier.deletes[0][0].title, QStringLiteral("b folder")); // selection order
    EXPECT_TRUE(Node("A folder").isValid());                               // not confirmed

    m_notifier.confirmDelete = true;
    // The second press asks the owner again, so its answer is the entry deletes[1].
    Key(Tree(), Qt::Key_Delete);
    EXPECT_FALSE(Node("A folder").isValid());
    EXPECT_FALSE(Node("Inner").isValid());
    EXPECT_FALSE(Node("b folder").isValid());
    // Inner was never selected; its row is gone from the database too, not just from the view.
    EXPECT_EQ(NameInDatabase(inner), QString());
    ASSERT_EQ(m_notifier.deleted.size(), 1u);
    EXPECT_EQ(m_notifier.deleted[0], m_notifier.deletes[1]); // the copies outlive the rows
}

TEST_F(FraDBTreeTest, ACellThatIsNoNumberEndsTheReportWithAConversionError)
{
    // An empty link is no link; an empty parent or a link that is no number stops the report.
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET I_CUSTOM24 = NULL WHERE ITEMID = ?"), {m_log1});
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET I_CUSTOM24 = 'abc' WHERE ITEMID = ?"), {m_log2});
    m_db->RefreshDataSet1(m_slot);
    Click(Tree(), Node("Dive 1"));
    Tick();
    Click(Tree(), Node("Dive 2"));
    // This tick ends in the conversion error before the owner is told, so the list below still
    // holds the single report of Dive 1.
    Tick();
    ASSERT_EQ(m_notifier.selections.size(), 1u);
    EXPECT_EQ(m_notifier.selections[0].records, (std::vector<Reported>{{m_log1, 33, "Dive 1"}}));
    // The box names the handler that the error ended.
    EXPECT_EQ(m_dialogs.Messages(),
              QStringList{QStringLiteral("TTreeFrameBase::SelectionTimerTick -> 'abc' is "
                                         "not a valid integer value")});
}

TEST_F(FraDBTreeTest, AfterADropFromAnotherTreeSelectionsAreReportedAgain)
{
    // Qt sends no drag-leave after a drop: the drop itself ends the drag over this tree.
    RecordingNotifier sourceNotifier;
    TfraTree source(nullptr, &sourceNotifier);
    source.SetTreeName(TreeName::DeviceTree);
    source.resize(200, 100);
    source.show();
    source.AddNode(7, 33, 0, QStringLiteral("Downloaded"), 1, -1, nullptr);
    Click(*source.GetTreeList(), source.Model()->index(0, 0));
    // The test owns the data, since no real drag takes it over. It describes the node clicked just
    // before.
    std::unique_ptr<QMimeData> data(source.MakeDragData());

    // Both events use the middle of the Trips row, so the drop lands on the node that the move has
    // marked.
    const QPoint onTrips = Tree().visualRect(Node("Trips")).center();
    QDragMoveEvent move(onTrips, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    // The handlers are called directly, because a real drag would need the window system and its
    // own event loop.
    m_frame->DragMove(&move);
    EXPECT_TRUE(m_frame->DragMark());
    QDropEvent drop(onTrips, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    m_frame->Drop(&drop);
    // Still set, the mark would tell the frame that a drag is going on over it.
    EXPECT_FALSE(m_frame->DragMark());
    ASSERT_EQ(m_notifier.drops, (std::vector<std::vector<Reported>>{{{7, 33, "Downloaded"}}}));
    EXPECT_EQ(m_notifier.lastSource, TreeName::DeviceTree);

    Click(Tree(), Node("Dive 1"));
    Tick();
    ASSERT_EQ(m_notifier.selections.size(), 1u);
    EXPECT_EQ(m_notifier.selections[0].records, (std::vector<Reported>{{m_log1, 33, "Dive 1"}}));
}
