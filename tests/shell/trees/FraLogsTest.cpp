// The logbook tree panel on the data module: loading a user's tree, storing the active node, the sort
// buttons, re-sorting on the logbook-action event, selection reports to the main window,
// the parent of an attached file, folding, and a picture of the panel as drawn.
#include "FraLogsFixture.h"


// Drives the panel through its real controls and events, then compares the model, the current
// data-set record, the settings file and the calls made to the owner. A test places the data set
// on a record, and SelectFocusedNode makes that record's node the focused one; selection reports
// are collected after Tick. Expected trees are strings with siblings joined by commas and children
// in brackets, so order and nesting are checked together. The panel and the database are shared by
// the steps of a test, so each step starts from the sort order, selection and focus the previous
// one left.
TEST_F(FraLogsTest, ThePanelShowsTheUsersTreeInTheLogbookOrder)
{
    EXPECT_EQ(m_panel->LogbookTree->TreeName(), TreeName::LocalData);
    EXPECT_EQ(Model().rowCount(), 1); // the user's item is the root
    EXPECT_EQ(Node(m_user.user).data().toString(), QStringLiteral("Anna"));
    EXPECT_FALSE(Node(QStringLiteral("Not mine")).isValid());
    EXPECT_FALSE(Node(QStringLiteral("Ignored")).isValid());
    // "All dives" first, then the folders by title; dive logs from the oldest.
    QStringList below;
    for (int r = 0; r < Model().rowCount(Node(m_user.user)); ++r)
        below << Model().index(r, 0, Node(m_user.user)).data().toString();
    ASSERT_FALSE(below.isEmpty());
    EXPECT_EQ(below.first(), Node(m_user.allDives).data().toString());
    QStringList folders = below.mid(1);
    QStringList sorted = folders;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.toUpper() < b.toUpper(); });
    EXPECT_EQ(folders, sorted);
    EXPECT_EQ(Children(m_user.allDives), QStringLiteral("Blue Hole,Canyon,Wreck[Turtle.jpg]"));
    EXPECT_EQ(Children(m_trip), QStringLiteral("Blue Hole,Canyon"));
    EXPECT_EQ(Node(m_log1).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
              m_panel->imgItemTypes.Icon(3).cacheKey());
}

TEST_F(FraLogsTest, TheFocusedNodeIsStoredAsTheActiveNodeAndNothingIsStoredWithoutOne)
{
    // The main window reads it at the next start (its own test runs the round trip).
    ASSERT_TRUE(m_db->LocateDataSetRecord(m_db->TreeSlot, QStringLiteral("ITEMID"), m_log2, false, false));
    // The record has to be located first: the panel takes its focused node from the data set's
    // current record, here m_log2.
    m_panel->SelectFocusedNode();
    Tick();
    m_panel->SaveActiveNode();
    EXPECT_EQ(TIniFile(platform::IniFilePath())
                  .ReadString(QStringLiteral("Settings"), QStringLiteral("ActiveNode"), {}),
              QString::number(m_log2));

    // Closing with nothing focused keeps the stored node.
    m_db->RefreshDataSet2(m_db->TreeSlot, QStringLiteral("SELECT * FROM ITEMS WHERE ITEMID = -5"));
    // The query above matches no record, so the panel has no focused node when it saves.
    m_panel->SaveActiveNode();
    // The default of -1 tells a missing entry from the kept one, so erasing the setting would fail
    // here as well as overwriting it.
    EXPECT_EQ(TIniFile(platform::IniFilePath())
                  .ReadInteger(QStringLiteral("Settings"), QStringLiteral("ActiveNode"), -1),
              m_log2);
}

TEST_F(FraLogsTest, TheSortButtonsSwapAndTurnTheOrderOfDatedItems)
{
    // Just one of the two buttons shows at a time, and it offers the opposite of the present
    // order: the tree starts with the oldest log first, so the down button is visible.
    EXPECT_TRUE(m_panel->btnSortDown->isVisible());
    EXPECT_FALSE(m_panel->btnSortUp->isVisible());
    m_panel->btnSortDown->click();
    // Turtle.jpg moves along with Wreck, because a sort reorders siblings and leaves each node
    // under its parent.
    EXPECT_EQ(Children(m_user.allDives), QStringLiteral("Wreck[Turtle.jpg],Canyon,Blue Hole"));
    EXPECT_EQ(Children(m_trip), QStringLiteral("Canyon,Blue Hole"));
    EXPECT_FALSE(m_panel->btnSortDown->isVisible());
    EXPECT_TRUE(m_panel->btnSortUp->isVisible());
    m_panel->btnSortUp->click();
    EXPECT_EQ(Children(m_user.allDives), QStringLiteral("Blue Hole,Canyon,Wreck[Turtle.jpg]"));
    EXPECT_TRUE(m_panel->btnSortDown->isVisible());
}

TEST_F(FraLogsTest, ASortThatFailsIsReportedAndLeavesTheTreeWhole)
{
    // Enough siblings that the sort merges runs; the titles fail part way through it.
    for (int i = 0; i < 30; ++i)
        logbook::AddDiveLog(*m_db, m_user, QStringLiteral("Log %1").arg(i, 2, 10, QLatin1Char('0')), 10 + i,
                            Day(10 + i));
    // The new rows reach the tree with this refresh; the outline below must include them, as it is
    // the state each round has to return to.
    m_db->RefreshDataSet1(m_db->TreeSlot);
    const QString before = Outline(Model());
    // Every node's title, in no order.
    std::function<void(QStringList &, const QModelIndex &)> collect = [&](QStringList &titles,
                                                                          const QModelIndex &parent) {
        for (int r = 0; r < Model().rowCount(parent); ++r) {
            titles << Model().index(r, 0, parent).data().toString();
            collect(titles, Model().index(r, 0, parent));
        }
    };
    auto titles = [&] {
        QStringList all;
        collect(all, {});
        // Sorting the titles removes the tree's order from the comparison, so two lists differ
        // only when a node was lost, doubled or renamed.
        all.sort();
        return all;
    };
    const QStringList nodes = titles();
    TField *name = m_db->GetDataSet(m_db->TreeSlot)->FieldByName(QStringLiteral("NAME"));
    // Each limit stops the sort at another depth: 0 fails on the first title read, 40 on the 41st
    // and 120 on the 121st. An error is expected in each round, so the sort has to read more than
    // 120 titles; with far fewer logs the last round could finish without one.
    for (const int failAfter : {0, 40, 120}) {
        int calls = 0;
        name->OnGetText = [&calls, failAfter](TField *field, QString &text, bool) {
            if (++calls > failAfter)
                throw EConvertError(QStringLiteral("no title"));
            text = field->AsString();
        };
        m_panel->btnSortDown->click();
        // The handler refers to the local counter and would throw again when titles() reads the
        // nodes, so it is removed before anything else touches the tree.
        name->OnGetText = nullptr;
        // The exception does not leave click(): the panel turns it into one message made of the
        // handler's name and the error text.
        EXPECT_EQ(m_dialogs.Messages(), QStringList{QStringLiteral("TfraLogs::btnSortDownClick -> no title")})
            << failAfter;
        m_dialogs.Clear();
        EXPECT_EQ(titles(), nodes) << failAfter; // every node once, wherever the sort stopped
        // The panel goes on.
        m_panel->btnSortUp->click();
        // The up sort has to rebuild the exact starting outline from whatever partial order the
        // failed sort left, which also readies the tree for the next limit.
        EXPECT_EQ(Outline(Model()), before) << failAfter;
        EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << failAfter;
    }
}

TEST_F(FraLogsTest, TheLogbookActionEventReSortsOnActionOneOnly)
{
    m_panel->LogbookTree->SetSortOrder(5, nullptr); // takes effect with the next re-sort only
    // The newest-first order is already set but not applied, so a re-sort wrongly started by
    // action 2 would show in the next line.
    Publish(2);
    EXPECT_EQ(Children(m_user.allDives), QStringLiteral("Blue Hole,Canyon,Wreck[Turtle.jpg]"));
    Publish(QZAction::LogbookChanged);
    EXPECT_EQ(Children(m_user.allDives), QStringLiteral("Wreck[Turtle.jpg],Canyon,Blue Hole"));
    m_panel->LogbookTree->SetSortOrder(4, nullptr);
    Publish(QZAction::LogbookChanged); // each publication re-sorts again
    EXPECT_EQ(Children(m_user.allDives), QStringLiteral("Blue Hole,Canyon,Wreck[Turtle.jpg]"));
    m_panel.reset();
    Publish(QZAction::LogbookChanged); // reaches no destroyed panel
}

TEST_F(FraLogsTest, SelectionsAreReportedAndSeveralLogsAreDrawnTogether)
{
    // One selection and the calls the owner must receive for it, in order. In the expected
    // selection report the last number is 0 for a single node and 1 for several.
    struct Case {
        const char *what;
        std::vector<int> nodes;
        std::vector<Notified> expected;
    };
    std::vector<int> manyLogs;
    // Three logs are drawn together and 21 are not, so the upper limit lies somewhere from 3 to
    // 20; this case guards that there is one.
    for (int i = 0; i < 21; ++i)
        manyLogs.push_back(
            logbook::AddDiveLog(*m_db, m_user, QStringLiteral("Log %1").arg(i), 10 + i, Day(10 + i)));
    m_db->RefreshDataSet1(m_db->TreeSlot);
    const std::vector<Case> cases{
        {"one log", {m_log1}, {{NotifyCode::SelectionChanged, ikDiveLog, 0}}},
        {"three logs",
         {m_log1, m_log2, m_log3},
         {{NotifyCode::SelectionChanged, ikDiveLog, 1}, {NotifyCode::DrawSelectedLogs, -1, -1}}},
        {"21 logs", manyLogs, {{NotifyCode::SelectionChanged, ikDiveLog, 1}}},
        {"two folders", {m_user.myDives, m_user.locations}, {{NotifyCode::SelectionChanged, ikFolder, 1}}},
    };
    for (const Case &c : cases) {
        m_owner.calls.clear();
        Tree().selectionModel()->clearSelection();
        // NoUpdate moves the current index without selecting it, so the loop below builds the
        // selection node by node from an empty one.
        Tree().selectionModel()->setCurrentIndex(Node(c.nodes.front()), QItemSelectionModel::NoUpdate);
        for (int id : c.nodes)
            Tree().selectionModel()->select(Node(id),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The timer runs after the whole selection is made, so the owner gets one report for the
        // set and not one for each added node.
        Tick();
        EXPECT_EQ(m_owner.calls, c.expected) << c.what;
        EXPECT_EQ(m_panel->SeveralSelected, c.nodes.size() > 1) << c.what;
    }
}

TEST_F(FraLogsTest, OpeningAnAttachedFileMovesTheFocusToItsParent)
{
    SelectParentNodeFromTree payload;
    auto publish = [&] {
        GetSelectParentPublisherLock();
        GetSelectParentPublisher()->update(TSelectParentEvent(payload));
    };
    // The picture hangs under m_log3, the Wreck log, so that log is where the focus must arrive.
    ASSERT_TRUE(m_db->LocateDataSetRecord(m_db->TreeSlot, QStringLiteral("ITEMID"), m_picture, false, false));
    m_panel->SelectFocusedNode();
    publish();
    EXPECT_EQ(Tree().currentIndex(), Node(m_log3));
    // Focus, selection and the data set's current record must move together; a selection still
    // holding the picture would fail here although the current index is right.
    EXPECT_EQ(Tree().selectionModel()->selectedRows(0), QModelIndexList{Node(m_log3)});
    EXPECT_EQ(m_db->ReadField(m_db->TreeSlot, QStringLiteral("ITEMID")).toInt(), m_log3);

    m_panel->SelectUserNode();
    publish(); // the user's node has no parent: nothing changes
    EXPECT_EQ(Tree().currentIndex(), Node(m_user.user));
    EXPECT_TRUE(m_panel->IsFocusedSelected());
}

TEST_F(FraLogsTest, TheArrowsFoldAndUnfoldThePanel)
{
    int resized = 0;
    m_panel->ResizeCallback = [&](QObject *sender) {
        EXPECT_EQ(sender, m_panel.get());
        ++resized;
    };
    m_panel->lblTitleClick();
    EXPECT_EQ(m_panel->Minimised, 1);
    EXPECT_TRUE(m_panel->lblTitle->styleSheet().contains(QStringLiteral("#c8c4be")));
    EXPECT_TRUE(m_panel->imgRedRightMinimized->isVisible());
    EXPECT_FALSE(m_panel->imgRedRight->isVisible());
    m_panel->lblTitleClick();
    EXPECT_EQ(m_panel->Minimised, 0);
    EXPECT_TRUE(m_panel->lblTitle->styleSheet().contains(QStringLiteral("#ffffff")));
    EXPECT_TRUE(m_panel->imgRedRight->isVisible());
    // Folding and unfolding each run the callback once, so two clicks give two.
    EXPECT_EQ(resized, 2);
    EXPECT_EQ(m_owner.calls, (std::vector<Notified>{{NotifyCode::FoldArrowClicked, -1, -1},
                                                    {NotifyCode::FoldArrowClicked, -1, -1}}));
}

TEST_F(FraLogsTest, ThePanelIsDrawnWithTheUsersTree)
{
    ASSERT_TRUE(m_db->LocateDataSetRecord(m_db->TreeSlot, QStringLiteral("ITEMID"), m_log2, false, false));
    m_panel->SelectFocusedNode();
    // Lets pending layout and paint events run before the panel is grabbed.
    QCoreApplication::processEvents();
    QImage image = m_panel->grab().toImage();
    // The picture goes to the working directory and stays there after the test, so it can be
    // looked at.
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("logbook_tree.png"));
    ASSERT_TRUE(image.save(file)) << file.toStdString();
    EXPECT_EQ(image.size(), QSize(260, 420));
    // The title bar in the panel's colour, and the selected row highlighted.
    EXPECT_EQ(image.pixelColor(100, 10), QColor(148, 144, 139));
    const QRect row = Tree().visualRect(Node(m_log2));
    // visualRect answers in viewport coordinates, while the image covers the whole panel, so the
    // point is mapped first. It lies 4 pixels inside the row's right edge, away from the title
    // text, whose pixels would not have the highlight colour.
    const QPoint inPanel = Tree().viewport()->mapTo(m_panel.get(), QPoint(row.right() - 4, row.center().y()));
    EXPECT_EQ(image.pixelColor(inPanel), Tree().palette().color(QPalette::Highlight));
}
