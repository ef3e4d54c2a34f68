// The plain tree frame: nodes arranged by parent id, the sort modes, selection reports through the timer,
// anchor-type selection, title edits, the Delete key and drag and drop within and between trees.
#include "FraTree.h"
#include "TreeFixture.h"

#include <QDragMoveEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTest>

class FraTreeTest : public ::testing::Test
{
protected:
    FraTreeTest() : m_frame(nullptr, &m_notifier)
    {
        m_frame.resize(300, 400);
        m_frame.show();
    }
    QStandardItemModel &Model() { return *m_frame.Model(); }
    QModelIndex Node(const char *title) { return Find(Model(), QString::fromLatin1(title)); }
    void Tick()
    {
        ASSERT_TRUE(m_frame.SelectionTimer().isActive());
        m_frame.SelectionTimerTick();
    }

    RecordingNotifier m_notifier;
    TfraTree m_frame;
};

TEST_F(FraTreeTest, NodesHangUnderTheNodeWhoseItemIdIsTheirParentWhateverTheOrderOfAdding)
{
    m_frame.BeginUpdate();
    m_frame.AddNode(2, 1, 1, QStringLiteral("child"), 0, -1, nullptr); // before its parent
    m_frame.AddNode(1, 1, -100, QStringLiteral("parent"), 0, -1, nullptr);
    m_frame.AddNode(-100, 1, -100, QStringLiteral("root"), 0, -1, nullptr);  // its own parent: stays
    m_frame.AddNode(3, 1, 77, QStringLiteral("orphan"), 0, -1, nullptr);     // parent not found: stays
    EXPECT_EQ(Outline(Model()), QStringLiteral("child,parent,root,orphan")); // nothing arranged yet
    m_frame.EndUpdate();
    EXPECT_EQ(Outline(Model()), QStringLiteral("orphan,root[parent[child]]"));

    // Outside a bulk update each node is arranged at once; a parent inside a collapsed branch is not
    // visited, so the new node stays at the root until that branch is open.
    m_frame.AddNode(4, 1, 2, QStringLiteral("grandchild"), 0, -1, nullptr);
    EXPECT_EQ(Outline(Model()), QStringLiteral("grandchild,orphan,root[parent[child]]"));
    m_frame.GetTreeList()->expandAll();
    m_frame.AddNode(5, 1, 3, QStringLiteral("late"), 0, -1, nullptr);
    EXPECT_EQ(Outline(Model()), QStringLiteral("orphan[late],root[parent[child[grandchild]]]"));

    m_frame.Clear();
    EXPECT_EQ(Model().rowCount(), 0);
}

TEST_F(FraTreeTest, SiblingsSortByTypeOrderThenByDateOrTitle)
{
    const std::vector<int> order{7, 5};
    struct Case {
        unsigned char mode;
        const std::vector<int> *typeOrder;
        const char *outline;
    } cases[] = {
        {0, nullptr, "b,  A ,a,c,d"}, // dates, earliest first
        {1, nullptr, "d,c,a,  A ,b"}, // latest first
        {2, nullptr, "a,  A ,b,c,d"}, // trimmed, upper-cased titles: equal ones keep their places
        {3, nullptr, "d,c,b,a,  A "}, // descending
        {2, &order, "c,d,a,  A ,b"},  // type 7, then type 5, then the rest by title
        {9, nullptr, "c,d,a,  A ,b"}, // no order of its own after the types: the last order stays
    };
    m_frame.BeginUpdate();
    m_frame.AddNode(1, 1, 0, QStringLiteral("a"), 3, -1, nullptr);
    m_frame.AddNode(2, 1, 0, QStringLiteral("b"), 1, -1, nullptr);
    m_frame.AddNode(3, 7, 0, QStringLiteral("c"), 4, -1, nullptr);
    m_frame.AddNode(4, 5, 0, QStringLiteral("d"), 5, -1, nullptr);
    m_frame.AddNode(5, 1, 0, QStringLiteral("  A "), 2, -1, nullptr);
    m_frame.EndUpdate();
    for (const Case &c : cases) {
        m_frame.SetSortOrder(c.mode, c.typeOrder);
        m_frame.Resort();
        EXPECT_EQ(Outline(Model()), QString::fromLatin1(c.outline)) << "mode " << int(c.mode);
    }
}

TEST_F(FraTreeTest, TheTimerReportsASettledSelectionOnceWithTheLastMouseAction)
{
    EXPECT_TRUE(m_frame.SelectionTimer().isActive()); // running from creation on
    EXPECT_EQ(m_frame.SelectionTimer().interval(), 150);
    m_frame.SelectionTimerTick();
    EXPECT_TRUE(m_notifier.selections.empty()); // an empty tree reports nothing

    m_frame.BeginUpdate();
    m_frame.AddNode(1, 3, 0, QStringLiteral("Folder"), 0, -1, nullptr);
    m_frame.AddNode(2, 33, 0, QStringLiteral("Log 1"), 1, -1, nullptr);
    m_frame.AddNode(3, 33, 0, QStringLiteral("Log 2"), 2, -1, nullptr);
    m_frame.EndUpdate();
    Click(*m_frame.GetTreeList(), Node("Log 1"));
    Tick();
    QTest::mouseDClick(m_frame.GetTreeList()->viewport(), Qt::LeftButton, {},
                       m_frame.GetTreeList()->visualRect(Node("Log 2")).center());
    Tick();
    // Arrow keys after a double click still report kind 2: the kind is the last mouse action.
    Key(*m_frame.GetTreeList(), Qt::Key_Up);
    Tick();
    Click(*m_frame.GetTreeList(), Node("Log 2"), Qt::ControlModifier); // same type: joins
    Tick();
    ASSERT_EQ(m_notifier.selections.size(), 4u);
    EXPECT_EQ(m_notifier.selections[0].records, (std::vector<Reported>{{2, 33, "Log 1"}}));
    EXPECT_EQ(m_notifier.selections[0].kind, SelectionKind::Click);
    EXPECT_EQ(m_notifier.selections[1].kind, SelectionKind::DoubleClick);
    EXPECT_EQ(m_notifier.selections[2].records, (std::vector<Reported>{{2, 33, "Log 1"}}));
    EXPECT_EQ(m_notifier.selections[2].kind, SelectionKind::DoubleClick);
    EXPECT_EQ(m_notifier.selections[3].records, (std::vector<Reported>{{2, 33, "Log 1"}, {3, 33, "Log 2"}}));
    EXPECT_EQ(m_notifier.selections[3].kind, SelectionKind::Several);
    EXPECT_EQ(m_frame.GetSelectedCount(), 2);
}

TEST_F(FraTreeTest, ANodeOfAnotherTypeThanTheAnchorJoinsOnlyWhenTheOwnerAllows)
{
    m_frame.BeginUpdate();
    m_frame.AddNode(1, 3, 0, QStringLiteral("Folder"), 0, -1, nullptr);
    m_frame.AddNode(2, 33, 0, QStringLiteral("Log"), 1, -1, nullptr);
    m_frame.AddNode(3, 36, 0, QStringLiteral("Site"), 1, -1, nullptr);
    m_frame.EndUpdate();
    TTreeList &tree = *m_frame.GetTreeList();
    Click(tree, Node("Log"));
    EXPECT_EQ(m_frame.AnchorType(), 33);
    Click(tree, Node("Folder"), Qt::ControlModifier);
    EXPECT_FALSE(tree.selectionModel()->isSelected(Node("Folder")));
    EXPECT_EQ(m_notifier.askedTypes, std::vector<int>{3});
    m_notifier.allowSelect = true;
    Click(tree, Node("Site"), Qt::ControlModifier);
    EXPECT_TRUE(tree.selectionModel()->isSelected(Node("Site")));
    EXPECT_EQ(m_frame.GetSelectedData().size(), 2u);
}

TEST_F(FraTreeTest, EditingATitleReportsTheNodeUnlessTheTextIsBlank)
{
    m_frame.AddNode(1, 3, 0, QStringLiteral("Folder"), 0, -1, nullptr);
    TTreeList &tree = *m_frame.GetTreeList();
    for (const char *text : {"   ", "Trips"}) {
        tree.edit(Node("Folder"));
        auto *editor = qobject_cast<QLineEdit *>(tree.indexWidget(Node("Folder")));
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromLatin1(text));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits from a queued call
    }
    ASSERT_EQ(m_notifier.edited.size(), 1u);
    EXPECT_EQ(m_notifier.edited[0].title, QStringLiteral("Folder")); // the record keeps the old title
    EXPECT_EQ(Outline(Model()), QStringLiteral("Trips"));            // the cell holds the new one
}

TEST_F(FraTreeTest, TheDeleteKeyDeletesTheSelectedNodesOnlyWhenTheOwnerConfirms)
{
    m_frame.BeginUpdate();
    m_frame.AddNode(1, 3, 0, QStringLiteral("Folder"), 0, -1, nullptr);
    m_frame.AddNode(2, 33, 1, QStringLiteral("Log 1"), 1, -1, nullptr);
    m_frame.AddNode(3, 33, 0, QStringLiteral("Log 2"), 2, -1, nullptr);
    m_frame.EndUpdate();
    TTreeList &tree = *m_frame.GetTreeList();
    Click(tree, Node("Folder"));
    Key(tree, Qt::Key_Delete);
    EXPECT_EQ(m_notifier.deletes.size(), 1u);
    EXPECT_TRUE(m_notifier.deleted.empty());
    EXPECT_EQ(Outline(Model()), QStringLiteral("Folder[Log 1],Log 2"));

    m_notifier.confirmDelete = true;
    Key(tree, Qt::Key_Delete);
    EXPECT_EQ(Outline(Model()), QStringLiteral("Log 2")); // with its children
    EXPECT_EQ(m_notifier.deleted, (std::vector<std::vector<Reported>>{{{1, 3, "Folder"}}}));

    // Only a focused node: nothing is deleted, the owner still hears of it.
    tree.selectionModel()->clearSelection();
    tree.selectionModel()->setCurrentIndex(Node("Log 2"), QItemSelectionModel::NoUpdate);
    Key(tree, Qt::Key_Delete);
    EXPECT_EQ(Outline(Model()), QStringLiteral("Log 2"));
    EXPECT_EQ(m_notifier.deleted.back(), (std::vector<Reported>{{3, 33, "Log 2"}}));
}

// Drags between the frames of a test: drag-move and drop events with a frame's drag data.
class FraTreeDragTest : public FraTreeTest
{
protected:
    FraTreeDragTest()
    {
        m_frame.SetTreeName(TreeName::DeviceTree);
        m_frame.BeginUpdate();
        m_frame.AddNode(1, 3, 0, QStringLiteral("Target"), 0, -1, nullptr);
        m_frame.AddNode(2, 33, 0, QStringLiteral("Log 1"), 1, -1, nullptr);
        m_frame.AddNode(3, 33, 0, QStringLiteral("Log 2"), 2, -1, nullptr);
        m_frame.EndUpdate();
    }
    QPoint At(const QModelIndex &node, int dx) const
    {
        QRect r = m_frame.GetTreeList()->visualRect(node);
        return QPoint(r.left() + dx, r.center().y());
    }
    bool Over(TfraTree &target, QPoint pos, QMimeData *data)
    {
        QDragMoveEvent event(pos, Qt::MoveAction, data, Qt::LeftButton, {});
        event.setAccepted(false);
        target.DragMove(&event);
        return event.isAccepted();
    }
    void Drop(TfraTree &target, QPoint pos, QMimeData *data)
    {
        QDropEvent event(pos, Qt::MoveAction, data, Qt::LeftButton, {});
        target.Drop(&event);
    }
    void SelectLogs()
    {
        Click(*m_frame.GetTreeList(), Node("Log 1"));
        Click(*m_frame.GetTreeList(), Node("Log 2"), Qt::ControlModifier);
    }
};

TEST_F(FraTreeDragTest, DroppingOnANodesTitleMovesTheSelectedNodesUnderIt)
{
    SelectLogs();
    std::unique_ptr<QMimeData> data(m_frame.MakeDragData());
    EXPECT_TRUE(Over(m_frame, At(Node("Target"), 20), data.get()));
    m_notifier.acceptDrop = false;
    EXPECT_FALSE(Over(m_frame, At(Node("Target"), 20), data.get()));
    EXPECT_FALSE(Over(m_frame, QPoint(20, 380), data.get())); // below the last node: nothing asked
    EXPECT_EQ(m_notifier.dragOvers.size(), 2u);
    EXPECT_EQ(m_notifier.lastSource, TreeName::DeviceTree);

    Drop(m_frame, At(Node("Target"), 20), data.get());
    EXPECT_EQ(Outline(Model()), QStringLiteral("Target[Log 1,Log 2]"));
    EXPECT_EQ(m_notifier.drops, (std::vector<std::vector<Reported>>{{{2, 33, "Log 1"}, {3, 33, "Log 2"}}}));
    // Moving changes nothing in the records; the owner updates parent ids when it needs them.
    EXPECT_EQ(TfraTree::RecordOfItem(Model().itemFromIndex(Node("Log 1")))->ParentId, 0);
}

TEST_F(FraTreeDragTest, DroppingOnTheIndentInsertsTheNodesBeforeTheTarget)
{
    m_frame.SetSortOrder(9, nullptr); // no order after the types: the moved nodes stay where they land
    m_frame.GetTreeList()->expandAll();
    m_frame.AddNode(5, 33, 1, QStringLiteral("Inner"), 3, -1, nullptr);
    m_frame.GetTreeList()->expandAll();
    SelectLogs();
    std::unique_ptr<QMimeData> data(m_frame.MakeDragData());
    Drop(m_frame, At(Node("Inner"), -m_frame.GetTreeList()->indentation() - 4), data.get());
    EXPECT_EQ(Outline(Model()), QStringLiteral("Target[Log 1,Log 2,Inner]"));
}

TEST_F(FraTreeDragTest, AnotherTreeFindsTheSourceByItsDragDataAndMovesNothing)
{
    RecordingNotifier otherNotifier;
    TfraTree other(nullptr, &otherNotifier);
    other.resize(300, 200);
    other.show();
    other.AddNode(10, 3, 0, QStringLiteral("Elsewhere"), 0, -1, nullptr);
    SelectLogs();
    std::unique_ptr<QMimeData> data(m_frame.MakeDragData());
    QPoint onNode = other.GetTreeList()->visualRect(other.Model()->index(0, 0)).center();
    Drop(other, onNode, data.get());
    EXPECT_EQ(otherNotifier.lastSource, TreeName::DeviceTree);
    EXPECT_EQ(otherNotifier.drops,
              (std::vector<std::vector<Reported>>{{{2, 33, "Log 1"}, {3, 33, "Log 2"}}}));
    EXPECT_EQ(Outline(*other.Model()), QStringLiteral("Elsewhere"));

    // Drag data that names no live frame reaches nobody.
    QMimeData foreign;
    foreign.setData(QString::fromLatin1(TTreeFrameBase::MimeType), "DeviceTree\n999999");
    EXPECT_FALSE(Over(other, onNode, &foreign));
    EXPECT_TRUE(otherNotifier.dragOvers.empty());
}

TEST_F(FraTreeDragTest, TheOwnersCanDragAnswerSwitchesDraggingOnAndOff)
{
    m_notifier.allowDrag = false;
    Click(*m_frame.GetTreeList(), Node("Log 1"));
    Tick();
    EXPECT_FALSE(m_frame.GetTreeList()->dragEnabled());
    m_notifier.allowDrag = true;
    Click(*m_frame.GetTreeList(), Node("Log 2"));
    Tick();
    EXPECT_TRUE(m_frame.GetTreeList()->dragEnabled());
}
