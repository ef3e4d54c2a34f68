// The logbook tree's popup menu on the data module: the items offered on each kind of node, adding,
// deleting with its questions and clean-up, renaming in place, and the commands on dive logs and files.
#include "FraLogsFixture.h"

#include "platform/Clipboard.h"
#include "platform/FileOpener.h"
#include "platform/TDateTime.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <optional>

namespace
{
// Returns the raw captions in menu order, so comparing two results checks order as well as
// content. Mnemonic ampersands stay in, which is why the expected lists spell "Add &location" and
// "&Compare logs".
QStringList Visible(QMenu &menu)
{
    QStringList captions;
    for (QAction *action : menu.actions())
        if (action->isVisible())
            captions << action->text();
    return captions;
}
} // namespace

class FraLogsEditTest : public FraLogsTest
{
protected:
    // Focuses the first node and selects them all, as a click and Ctrl+clicks leave the tree.
    void Select(const std::vector<int> &ids)
    {
        // The list must not be empty, because front() is read unconditionally. A failed ASSERT
        // here only leaves this helper; the calling test runs on with the old focus.
        ASSERT_TRUE(
            m_db->LocateDataSetRecord(m_db->TreeSlot, QStringLiteral("ITEMID"), ids.front(), false, false));
        // Nothing later in this helper clears a selection, so tests that call it in a loop rely on
        // the locate and this step to drop the nodes of the previous case.
        m_panel->SelectFocusedNode();
        // The Select flag adds rows without clearing, so the nodes pile up into a multiple
        // selection. Selecting the first one again changes nothing.
        for (int id : ids)
            Tree().selectionModel()->select(Node(id),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Runs the popup handler directly instead of opening the menu. The handler decides which
    // actions are visible, and Visible then reads the outcome.
    QStringList Popup(const std::vector<int> &ids)
    {
        Select(ids);
        m_panel->mnuDBTreePopup();
        return Visible(*m_panel->mnuDBTree);
    }
    // The focus is read from the current record of the tree's dataset, not from the view, so a
    // check on it also shows that the dataset followed the tree.
    int FocusedId() { return m_db->ReadField(m_db->TreeSlot, QStringLiteral("ITEMID")).toInt(); }
    QString Name(int id) { return logbook::ItemValue(*m_db, id, QStringLiteral("NAME")).toString(); }
    // Reads the id back through the id itself: an invalid variant means there is no such row.
    bool Exists(int id) { return logbook::ItemValue(*m_db, id, QStringLiteral("ITEMID")).isValid(); }
    // The parameters fill the question marks in order. An empty condition counts the rows of both
    // users, which makes it a cheap check that nothing at all was added or deleted.
    int Count(const QString &condition, const QVariantList &params = {})
    {
        return logbook::CountRows(*m_db, QStringLiteral("ITEMS"), condition, params);
    }
    // Three states matter: true and false write the key, while an empty optional removes it, so
    // the behaviour without any setting can be tested too.
    void SetAdminMode(std::optional<bool> on)
    {
        TIniFile ini(platform::IniFilePath());
        if (on)
            ini.WriteBool(QStringLiteral("Settings"), QStringLiteral("AdminMode"), *on);
        else
            ini.DeleteKey(QStringLiteral("Settings"), QStringLiteral("AdminMode"));
    }
    // Opens the file anew for each read and falls back to an empty string, so a key that was never
    // written compares unequal to any real path.
    QString Ini(const QString &key)
    {
        return TIniFile(platform::IniFilePath()).ReadString(QStringLiteral("Settings"), key, QString());
    }
    // I_CUSTOM24 holds the id of the log the shortcut points to. The row goes straight into the
    // database, so the caller has to refresh the tree's dataset before working with the nodes.
    int AddShortcut(int folder, int log, const QString &name)
    {
        return logbook::AddItem(*m_db, ikShortcut, name, folder, m_user.user,
                                {{QStringLiteral("ICONID"), 13}, {QStringLiteral("I_CUSTOM24"), log}});
    }
    // The search starts below the folder because the log itself has the same title under "All
    // dives". The id returned is the shortcut's own, not that of its log.
    int ShortcutIn(int folder, const QString &title)
    {
        return m_panel->LogbookTree->FilledRecord(Node(title, Node(folder)))->ItemId;
    }
};

TEST_F(FraLogsEditTest, ThePopupOffersTheCommandsOfTheSelectedNodes)
{
    const int folder44 = logbook::AddItem(*m_db, ikFolder44, QStringLiteral("Imported"), m_user.user,
                                          m_user.user, {{QStringLiteral("ICONID"), 2}});
    const int video = logbook::AddItem(*m_db, ikVideoOrSound, QStringLiteral("Shark.avi"), m_log2,
                                       m_user.user, {{QStringLiteral("ICONID"), 6}});
    // Rows added behind the panel's back become nodes only after this refresh, and the nodes are
    // needed before Select can find them.
    m_db->RefreshDataSet1(m_db->TreeSlot);
    Tree().expandAll();
    const int tripShortcut = ShortcutIn(m_trip, QStringLiteral("Blue Hole"));
    struct Case {
        const char *what;
        std::vector<int> nodes;
        std::optional<bool> adminMode;
        QStringList expected;
    };
    const QString del = QStringLiteral("Delete"), print = QStringLiteral("Print");
    // Each list is complete and in menu order, so a new, hidden or moved menu item has to be
    // entered here. "Export to simulator" needs a single dive log and admin mode set to true: the
    // shortcut case runs in admin mode as well and still goes without it.
    const std::vector<Case> cases{
        {"the user",
         {m_user.user},
         {},
         {"Add folder", "Add site", "Add &location", "Add multimedia", "Add boat", "Add divekit", "Add item",
          "Import...", del}},
        {"All dives", {m_user.allDives}, {}, {"Add divelog", print}},
        {"a folder of type 44", {folder44}, {}, {}},
        {"a folder",
         {m_trip},
         {},
         {"Add folder", "Add divelog", "Add site", "Add &location", "Add multimedia", "Add boat",
          "Add divekit", "Add item", "Import...", print, del}},
        {"two folders", {m_user.myDives, m_user.locations}, {}, {print, del}},
        {"a dive log in admin mode",
         {m_log1},
         true,
         {"Add multimedia", "Copy to Clipboard", "Export to simulator", print, del}},
        {"a dive log, admin mode off", {m_log1}, false, {"Add multimedia", "Copy to Clipboard", print, del}},
        {"a dive log, no admin key", {m_log1}, {}, {"Add multimedia", "Copy to Clipboard", print, del}},
        {"two dive logs", {m_log1, m_log2}, true, {"&Compare logs", "Combine logs", print, del}},
        {"a shortcut", {tripShortcut}, true, {"Add multimedia", "Copy to Clipboard", print, del}},
        {"a picture", {m_picture}, {}, {del}},
        {"a video", {video}, {}, {"Open video on default player", del}},
    };
    for (const Case &c : cases) {
        // The setting is written before each popup, since the three cases on the same log differ
        // in nothing else.
        SetAdminMode(c.adminMode);
        EXPECT_EQ(Popup(c.nodes), c.expected) << c.what;
        // The flag is set by the popup handler's view of the selection: one node gives false, two
        // give true.
        EXPECT_EQ(m_panel->SeveralSelected, c.nodes.size() > 1) << c.what;
    }
}

TEST_F(FraLogsEditTest, WhileTheMainWindowHoldsTheTreeThePopupShowsWhatItShowedLast)
{
    const QStringList onUser = Popup({m_user.user});
    m_panel->RefreshHold = true;
    // With the hold set, the selection moves to a dive log but the captions remain those of the
    // user's node.
    EXPECT_EQ(Popup({m_log1}), onUser);
    m_panel->RefreshHold = false;
    // Proves that the two nodes really have different menus; without it the equality above could
    // hold by accident.
    EXPECT_NE(Popup({m_log1}), onUser);
}

TEST_F(FraLogsEditTest, AddingADiveLogOnAFolderMakesTheLogUnderAllDivesAndAShortcutInTheFolder)
{
    struct Case {
        const char *what;
        int on;
        int shortcutsInFolder;
    };
    // Both passes work on the same database, so the second one starts with the log and the
    // shortcut of the first. That is why the checks compare with counts taken before the command
    // or accept one or more.
    for (const Case &c : {Case{"on a folder", m_trip, 1}, Case{"on All dives", m_user.allDives, 0}}) {
        const int before = Count(QStringLiteral("TYPE = 33"));
        const int shortcutsBefore = Count(QStringLiteral("TYPE = 55 AND PARENT = ?"), {c.on});
        Select({c.on});
        // Taken before the command runs, so the start time of the new rows can only be the same or
        // slightly later.
        const TDateTime pressed = TDateTime::Now();
        m_panel->mnuAddDive->trigger();
        EXPECT_EQ(Count(QStringLiteral("TYPE = 33")), before + 1) << c.what;
        // A dive added by hand starts when it was added, the log and its shortcut alike.
        const double oneMinute = 1.0 / (24 * 60);
        // Covers logs (33) and shortcuts (55) alike. The first pass finds two rows, the second
        // three, and all of them must lie within a minute, 1/1440 of a day, of the latest press.
        // The rows of the first pass are measured again, so the whole loop has to finish within
        // that minute.
        const QString added = QStringLiteral("TYPE IN (33, 55) AND NAME = 'New dive log'");
        EXPECT_GE(Count(added), 1) << c.what;
        EXPECT_EQ(Count(added + QStringLiteral(" AND ABS(STARTTIME - ?) < ?"), {pressed.Val(), oneMinute}),
                  Count(added))
            << c.what;
        // This is a number of rows, not the id of a log. It is 1 in the first pass and 2 in the
        // second.
        const int log = logbook::CountRows(*m_db, QStringLiteral("ITEMS"),
                                           QStringLiteral("TYPE = 33 AND PARENT = ? AND NAME = ?"),
                                           {m_user.allDives, QStringLiteral("New dive log")});
        EXPECT_GE(log, 1) << c.what;
        EXPECT_EQ(Count(QStringLiteral("TYPE = 55 AND PARENT = ? AND NAME = ?"),
                        {c.on, QStringLiteral("New dive log")}),
                  c.shortcutsInFolder)
            << c.what;
        // Counts shortcuts of any name, so a stray one would show. The trip folder goes from two
        // to three, while "All dives" stays at none.
        EXPECT_EQ(Count(QStringLiteral("TYPE = 55 AND PARENT = ?"), {c.on}),
                  shortcutsBefore + c.shortcutsInFolder)
            << c.what;
        // The new item is focused and selected.
        EXPECT_EQ(Name(FocusedId()), QStringLiteral("New dive log")) << c.what;
        EXPECT_TRUE(m_panel->IsFocusedSelected()) << c.what;
    }
}

TEST_F(FraLogsEditTest, TheAddCommandsNameTheNewItemAndPutItUnderTheFocusedNode)
{
    const int simulation = logbook::AddItem(*m_db, ikSimulation, QStringLiteral("Deep plan"),
                                            m_user.simulations, m_user.user, {{QStringLiteral("ICONID"), 4}});
    m_db->RefreshDataSet1(m_db->TreeSlot);
    struct Case {
        const char *what;
        int on;
        QAction *TfraLogs::*command;
        int type;
        QString name;
        // An invalid variant skips the check of NOTES, as for the folder. A null QString is still
        // a valid variant and demands empty notes; gear is expected to hold a single space.
        QVariant notes;
        bool gearChanged;
    };
    const std::vector<Case> cases{
        {"folder on the user", m_user.user, &TfraLogs::mnuAddFolder, ikFolder, "New folder", {}, false},
        {"site on a folder", m_trip, &TfraLogs::mnuAddSite, ikSite, "New site", QString(), false},
        {"location on the user", m_user.user, &TfraLogs::mnuAddLocation, ikLocation, "New location",
         QString(), false},
        {"boat on the user", m_user.user, &TfraLogs::mnuAddboat, ikBoat, "Boat", QString(), false},
        {"dive kit on a simulation", simulation, &TfraLogs::mnuAddDiveKit, ikDiveKit, "New divekit",
         QString(), true},
        {"gear on a simulation", simulation, &TfraLogs::mnuAddItem, ikGear, "New dive item", " ", true},
    };
    for (const Case &c : cases) {
        // Reset for every case so that a true left by the dive kit cannot pass for the effect of
        // the next command. Just the dive kit and the gear are expected to set it.
        m_db->GearChanged = false;
        Select({c.on});
        (m_panel.get()->*c.command)->trigger();
        // The add command moves the focus to the new item, which is how the test learns its id. If
        // the focus stayed put, the ASSERT below stops the test before it inspects the parent by
        // mistake.
        const int added = FocusedId();
        ASSERT_NE(added, c.on) << c.what;
        EXPECT_EQ(logbook::ItemValue(*m_db, added, QStringLiteral("PARENT")).toInt(), c.on) << c.what;
        EXPECT_EQ(logbook::ItemValue(*m_db, added, QStringLiteral("TYPE")).toInt(), c.type) << c.what;
        EXPECT_EQ(Name(added), c.name) << c.what;
        if (c.notes.isValid()) {
            EXPECT_EQ(logbook::ItemValue(*m_db, added, QStringLiteral("NOTES")).toString(),
                      c.notes.toString())
                << c.what;
        }
        EXPECT_EQ(m_db->GearChanged, c.gearChanged) << c.what;
        EXPECT_TRUE(m_panel->IsFocusedSelected()) << c.what;
    }
}

TEST_F(FraLogsEditTest, AddingMultimediaStoresTheChosenFileUnderTheLogAndRemembersItsFolder)
{
    QDir(m_dir.path()).mkdir(QStringLiteral("media"));
    const QString picture = m_dir.path() + QStringLiteral("/media/reef.jpg");
    // The temporary QFile creates an empty file and closes it at the end of the statement. The
    // file has to exist, because a missing one adds nothing.
    QFile(picture).open(QIODevice::WriteOnly);
    // On the shortcut the file goes to the log it points to; a file that is gone adds nothing.
    const int shortcut = ShortcutIn(m_trip, QStringLiteral("Blue Hole"));
    Select({shortcut});
    // The answer has to be queued before the command, which asks for the file while it runs.
    m_dialogs.AnswerOpenFile(picture);
    m_panel->AddMMedia();
    ASSERT_EQ(m_dialogs.Calls().size(), 1u);
    EXPECT_EQ(m_dialogs.Calls()[0].file.title, QStringLiteral("Add picture or movie"));
    // No media folder has been remembered yet, so the dialog starts in the program folder.
    EXPECT_EQ(m_dialogs.Calls()[0].file.initialFolder, platform::Folders().programFolder);
    EXPECT_TRUE(m_dialogs.Calls()[0].file.filter.startsWith(
        QStringLiteral("Picture files (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;")));
    // The picture's row keeps the full path in NOTES, and its parent is the log, not the shortcut
    // that was selected.
    EXPECT_EQ(Count(QStringLiteral("TYPE = 26 AND PARENT = ? AND NOTES = ?"), {m_log1, picture}), 1);
    EXPECT_EQ(Ini(QStringLiteral("LastMediaFolder")), m_dir.path() + QStringLiteral("/media"));
    // Unlike the other add commands, this one leaves the focus where it was.
    EXPECT_EQ(FocusedId(), shortcut);

    m_dialogs.Clear();
    m_dialogs.AnswerOpenFile(m_dir.path() + QStringLiteral("/gone.jpg"));
    Select({m_log2});
    m_panel->AddMMedia();
    // The folder stored by the first call is where the second dialog starts, even though another
    // log is selected.
    EXPECT_EQ(m_dialogs.Calls()[0].file.initialFolder, m_dir.path() + QStringLiteral("/media"));
    EXPECT_EQ(Count(QStringLiteral("TYPE = 26 AND PARENT = ?"), {m_log2}), 0);
}

TEST_F(FraLogsEditTest, DeletingWithAllDivesAmongTheSelectedNodesDoesNothing)
{
    const int items = Count({});
    Select({m_user.allDives});
    m_panel->mnuDelete->trigger();
    // No answer is queued: the command has to give up before asking anything.
    EXPECT_TRUE(m_dialogs.Calls().empty());
    EXPECT_EQ(Count({}), items);
}

TEST_F(FraLogsEditTest, DeletingTheUsersNodeAsksTheWarningAndOnlyTellsTheMainWindow)
{
    const int items = Count({});
    // Both answers run on the same data, which works because neither removes a row here. Dialogs
    // and notifications are cleared in each pass so the counts start from nothing.
    for (platform::DialogAnswer answer : {platform::DialogAnswer::No, platform::DialogAnswer::Yes}) {
        m_dialogs.Clear();
        m_owner.calls.clear();
        m_dialogs.AnswerQuestion(answer);
        Select({m_user.user});
        m_panel->mnuDelete->trigger();
        ASSERT_EQ(m_dialogs.Calls().size(), 1u);
        EXPECT_EQ(m_dialogs.Calls()[0].text,
                  QStringLiteral("! WARNING !\nDeleting user will delete all items inside that profile.\n"
                                 "Deleting can not be canceled after pressing 'Yes'."));
        EXPECT_EQ(m_dialogs.Calls()[0].buttons, platform::DialogButtons::YesNo);
        EXPECT_EQ(m_dialogs.Calls()[0].icon, platform::MessageIcon::Warning);
        // Only Yes produces a notification. The row count stays the same after Yes too, since the
        // panel leaves the actual deletion to its owner.
        const std::vector<Notified> expected = answer == platform::DialogAnswer::Yes
                                                   ? std::vector<Notified>{{NotifyCode::UserDeleted, -1, -1}}
                                                   : std::vector<Notified>{};
        EXPECT_EQ(m_owner.calls, expected);
        EXPECT_EQ(Count({}), items);
    }
}

TEST_F(FraLogsEditTest, EachKindOfDeletionAsksItsQuestion)
{
    struct Case {
        const char *what;
        std::vector<int> nodes;
        QString question;
    };
    // The number of nodes is looked at before their kind: two logs get the general question, a
    // single one gets the question for a log.
    const std::vector<Case> cases{
        {"two logs", {m_log1, m_log2}, "Delete selected and all items in it?"},
        {"a folder", {m_trip}, "Delete selected folder and all items in it?"},
        {"a log", {m_log3}, "Delete selected log?"},
        {"a picture", {m_picture}, "Delete selected item?"},
    };
    const int items = Count({});
    for (const Case &c : cases) {
        m_dialogs.Clear();
        // Cancelling keeps the rows, so every case can start from the same logbook.
        m_dialogs.AnswerQuestion(platform::DialogAnswer::Cancel);
        Select(c.nodes);
        m_panel->mnuDelete->trigger();
        ASSERT_EQ(m_dialogs.Calls().size(), 1u) << c.what;
        EXPECT_EQ(m_dialogs.Calls()[0].text, c.question) << c.what;
        EXPECT_EQ(m_dialogs.Calls()[0].buttons, platform::DialogButtons::OkCancel) << c.what;
        EXPECT_EQ(Count({}), items) << c.what; // Cancel deletes nothing
    }
}

TEST_F(FraLogsEditTest, DeletingTwoLogsRenumbersTheRestAndRemovesTheirShortcutsAndBookmarks)
{
    const int otherShortcut = AddShortcut(m_user.myDives, m_log1, QStringLiteral("Blue Hole"));
    const int wreckShortcut = AddShortcut(m_user.myDives, m_log3, QStringLiteral("Wreck"));
    const int oldMark = logbook::AddItem(*m_db, ikOldBookmark, QStringLiteral("mark"), m_log1, m_user.user);
    const int keptMark = logbook::AddItem(*m_db, ikOldBookmark, QStringLiteral("mark"), m_log3, m_user.user);
    // Another user's rows are no business of this deletion.
    const int foreignShortcut = logbook::AddItem(*m_db, ikShortcut, QStringLiteral("x"), m_other.myDives,
                                                 m_other.user, {{QStringLiteral("I_CUSTOM24"), 999999}});
    m_db->RefreshDataSet1(m_db->TreeSlot);
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
    // Dives 1 and 2 go, and the clean-up must tell their shortcuts and bookmarks from those of
    // dive 3, which stay.
    Select({m_log1, m_log2});
    m_panel->mnuDelete->trigger();
    EXPECT_FALSE(Exists(m_log1));
    EXPECT_FALSE(Exists(m_log2));
    EXPECT_FALSE(Exists(otherShortcut));
    // Both shortcuts in the trip folder pointed to the deleted logs, so the folder ends up empty
    // although it was not selected itself.
    EXPECT_EQ(Count(QStringLiteral("TYPE = 55 AND PARENT = ?"), {m_trip}), 0);
    EXPECT_FALSE(Exists(oldMark));
    EXPECT_TRUE(Exists(keptMark));
    EXPECT_TRUE(Exists(wreckShortcut));
    EXPECT_TRUE(Exists(foreignShortcut));
    // I_CUSTOM11 is the dive number. "Wreck" was number 3 and becomes 1, as the only numbered log
    // left.
    EXPECT_EQ(logbook::ItemValue(*m_db, m_log3, QStringLiteral("I_CUSTOM11")).toInt(), 1);
    EXPECT_EQ(m_owner.calls, (std::vector<Notified>{{NotifyCode::ItemsDeleted, -1, -1}}));
    // The focused node is gone, so the focus falls back to the user's node, which must also be
    // selected.
    EXPECT_EQ(FocusedId(), m_user.user);
    EXPECT_TRUE(m_panel->IsFocusedSelected());
    EXPECT_EQ(Children(m_trip), QString());
}

TEST_F(FraLogsEditTest, DeletingAFolderDeletesWhatIsInItButNotTheLogsItPointsTo)
{
    // A folder in the folder with a site inside it shows that the deletion goes down more than one
    // level.
    const int inner = logbook::AddItem(*m_db, ikFolder, QStringLiteral("Day 1"), m_trip, m_user.user,
                                       {{QStringLiteral("ICONID"), 2}});
    const int site = logbook::AddItem(*m_db, ikSite, QStringLiteral("Reef"), inner, m_user.user,
                                      {{QStringLiteral("ICONID"), 8}});
    m_db->RefreshDataSet1(m_db->TreeSlot);
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
    Select({m_trip});
    m_panel->mnuDelete->trigger();
    for (int gone : {m_trip, inner, site})
        EXPECT_FALSE(Exists(gone)) << gone;
    // The user's only shortcuts were the two in the trip folder. They are deleted as its content,
    // while the logs they point to live under "All dives" and stay.
    EXPECT_EQ(Count(QStringLiteral("TYPE = 55 AND USERID = ?"), {m_user.user}), 0);
    EXPECT_TRUE(Exists(m_log1));
    EXPECT_TRUE(Exists(m_log2));
    EXPECT_EQ(FocusedId(), m_user.user);
}

TEST_F(FraLogsEditTest, TheDeleteKeyDeletesLikeTheMenuButLeavesAnOpenTitleEditorAlone)
{
    Select({m_picture});
    Tree().setFocus();
    Tree().edit(Node(m_picture));
    ASSERT_TRUE(Tree().IsEditing());
    auto *editor = qobject_cast<QLineEdit *>(Tree().indexWidget(Node(m_picture)));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_Delete);
    // End and Backspace take the last letter of "Turtle.jpg", Home and Delete the first. The
    // Delete key therefore edited the text and did not reach the tree.
    EXPECT_EQ(editor->text(), QStringLiteral("urtle.jp"));
    bool confirmed = true;
    // Calls the deletion directly while the editor is open. The flag goes in as true and must come
    // back false, with no question asked.
    m_panel->DeleteNodes(m_panel->LogbookTree, m_panel->LogbookTree->GetSelectedData(), confirmed);
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(m_dialogs.Calls().empty());
    EXPECT_TRUE(Exists(m_picture));
    // Drops the edited title and closes the editor; as long as it is open, the deletion below
    // would be refused.
    QTest::keyClick(editor, Qt::Key_Escape);

    m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
    Select({m_picture});
    Key(Tree(), Qt::Key_Delete);
    EXPECT_EQ(m_dialogs.Calls().size(), 1u);
    EXPECT_FALSE(Exists(m_picture));
    EXPECT_EQ(FocusedId(), m_user.user);

    // "All dives" by the key: not even a question.
    m_dialogs.Clear();
    Select({m_user.allDives});
    Key(Tree(), Qt::Key_Delete);
    EXPECT_TRUE(m_dialogs.Calls().empty());
}

TEST_F(FraLogsEditTest, RenamingInPlaceMarksALogNameAsTheDiversOwn)
{
    struct Case {
        const char *what;
        int node;
        std::optional<QString> typed; // none: the editor is left with the title as shown
        QString expected;             // empty: the log's default name
    };
    // The cases build on each other and must keep their order. "a folder cleared" expects "Egypt"
    // because the case before stored it: a blank title leaves a folder's name alone, whereas a
    // cleared log goes back to its default name.
    const std::vector<Case> cases{
        {"a log left as shown", m_log1, std::nullopt, {}},
        {"a log", m_log1, "  My reef ", "My reef ~"},
        {"a log again", m_log1, "Reef", "Reef ~"},
        {"a folder", m_trip, "Egypt", "Egypt"},
        {"a folder cleared", m_trip, "   ", "Egypt"},
        {"a log cleared", m_log1, "", {}},
        {"a log left as shown again", m_log1, std::nullopt, {}},
        {"a folder left as shown", m_trip, std::nullopt, "Egypt"},
    };
    for (const Case &c : cases) {
        Tree().setCurrentIndex(Node(c.node));
        Tree().edit(Node(c.node));
        auto *editor = qobject_cast<QLineEdit *>(Tree().indexWidget(Node(c.node)));
        ASSERT_NE(editor, nullptr) << c.what;
        if (c.typed)
            editor->setText(*c.typed);
        // Return commits even when nothing was typed, which must not turn a default name into the
        // diver's own.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits by a queued call
        const QString name = Name(c.node);
        // The wording of the default name is left open; it only has to be there and lack the mark.
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(name.endsWith(QStringLiteral(" ~"))) << c.what;
            EXPECT_FALSE(name.trimmed().isEmpty()) << c.what;
        } else
            EXPECT_EQ(name, c.expected) << c.what;
        // Works on a copy because remove changes the string in place. The tree shows the name
        // without the mark: "Reef ~" appears as "Reef".
        QString shown = name;
        EXPECT_EQ(Node(c.node).data().toString(), shown.remove(QStringLiteral(" ~"))) << c.what;
        EXPECT_EQ(FocusedId(), c.node) << c.what;
    }
}

TEST_F(FraLogsEditTest, TheNumbersKeyFilterDropsEveryOtherKey)
{
    for (QChar key :
         {QChar('0'), QChar('7'), QChar('9'), QChar(8), QChar('a'), QChar('-'), QChar('.'), QChar(' ')}) {
        QChar filtered = key;
        // The key is passed by reference, and a rejected one comes back as character 0. Digits and
        // backspace (8) pass; minus and point do not, so only whole numbers without a sign can be
        // typed.
        m_panel->edtAcceptOnlyNumbersKeyPress(nullptr, filtered);
        const bool kept = key.isDigit() || key == QChar(8);
        EXPECT_EQ(filtered, kept ? key : QChar(0)) << int(key.unicode());
    }
}

TEST_F(FraLogsEditTest, ThePopupIsDrawnWithItsPictures)
{
    struct Case {
        const char *file;
        int node;
    };
    SetAdminMode(true);
    for (const Case &c : {Case{"logbook_popup_user.png", m_user.user}, Case{"logbook_popup_log.png", m_log1},
                          Case{"logbook_popup_folder.png", m_trip}}) {
        Select({c.node});
        QMenu &menu = *m_panel->mnuDBTree;
        // popup returns at once, unlike exec, so the test can go on; the events processed next let
        // the menu appear before it is grabbed.
        menu.popup(m_panel->mapToGlobal(QPoint(40, 60)));
        QCoreApplication::processEvents();
        const QImage image = menu.grab().toImage();
        // The pictures are written to the current directory and stay there after the test.
        const QString file = QDir::current().absoluteFilePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(image.save(file)) << file.toStdString();
        // Every offered item has its row: nothing is cut off at the bottom.
        EXPECT_GE(image.height(), Visible(menu).size() * 15) << c.file;
        menu.hide();
    }
}
