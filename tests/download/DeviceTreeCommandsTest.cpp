// The device tree's popup on a fixture logbook: the entries each kind of node offers, ignoring and
// un-ignoring a dive, deleting every dive of a serial, and numbering the dives by device.
#include "PanelFixture.h"

#include <QAction>
#include <QMenu>

using namespace paneltest;

namespace
{

// Works the tree's menu actions on a small logbook and checks the tables, the node records and the
// dialogs they leave. The constructor opens the user's tree; a test then stores its dives and
// calls Connect() to show them, in that order. After that it focuses a node by its title and
// triggers an action, which works on the focused node. Dive numbers are compared only where the
// test has had them assigned first.
class TreeCommands : public PanelTest
{
protected:
    TreeCommands() { logbook::OpenUserTree(*m_data, m_user); }
    int Count(const QString &table, const QString &condition = {}, const QVariantList &params = {})
    {
        return logbook::CountRows(*m_data, table, condition, params);
    }
    // The dive number is kept in I_CUSTOM11; an empty field reads as 0.
    int Number(int itemId)
    {
        return logbook::ItemValue(*m_data, itemId, QStringLiteral("I_CUSTOM11")).toInt();
    }
    // The entries the popup shows for the node with this title.
    QStringList Offered(const QString &title)
    {
        // The focus has to come first, because the popup handler sets the entries' visibility for
        // the focused node. The handler is called directly, so no menu needs to open.
        Focus(title);
        m_panel->popUploadPopup(m_panel->popUpload);
        QStringList shown;
        // The names come out in the order of this table, so the expected lists must follow it.
        // "Connect older" is a submenu, and its visibility is read from its menu action.
        const std::pair<QAction *, const char *> entries[] = {
            {m_panel->mnuUpload, "Upload"},         {m_panel->mnuIgnoreLog, "Ignore"},
            {m_panel->mnuUnIgnoreLog, "UnIgnore"},  {m_panel->mnuReadHistory, "Read history"},
            {m_panel->mnuConnectNembo9, "Connect"}, {m_panel->mnuConnect->menuAction(), "Connect older"},
            {m_panel->mnuDeleteLogs, "Delete"},     {m_panel->NumberingByDevice1, "Numbering"},
        };
        for (const auto &[action, name] : entries)
            if (action->isVisible())
                shown << QString::fromLatin1(name);
        return shown;
    }
};

TEST_F(TreeCommands, ThePopupOffersTheEntriesOfTheNodesKind)
{
    Dive(QStringLiteral("Pellix"), QStringLiteral("555"), QStringLiteral("Reef"), Day(1));
    // The last argument stores the dive as ignored, which is why "Wreck" is offered "UnIgnore"
    // below.
    Dive(QStringLiteral("Pellix"), QStringLiteral("555"), QStringLiteral("Wreck"), Day(2), true);
    Dive(QStringLiteral("Nembo9"), QStringLiteral("1020304"), QStringLiteral("Lake"), Day(3));
    Dive(QStringLiteral("Corvane Air"), QStringLiteral("77"), QStringLiteral("Bay"), Day(4));
    Connect();
    // The two lists differ in one entry: "Connect older" is offered for the Pellix and for neither
    // the Nembo9 nor the Corvane Air.
    const QStringList device{"Read history", "Connect", "Connect older", "Delete", "Numbering"};
    const QStringList newerDevice{"Read history", "Connect", "Delete", "Numbering"};
    struct Case {
        QString title;
        QStringList offered;
    } cases[] = {
        {QStringLiteral("Reef"), {"Ignore", "Numbering"}},
        {QStringLiteral("Wreck"), {"UnIgnore", "Numbering"}},
        {QStringLiteral("Pellix (555)"), device},
        {QStringLiteral("Nembo9 (1020304)"), newerDevice},
        {QStringLiteral("Corvane Air (77)"), newerDevice},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Offered(c.title), c.offered) << c.title.toStdString();

    // The placeholder of a model list choice.
    m_panel->cmbPortSelect();
    // The placeholder gets the full list of an older device, Delete and Numbering included,
    // although its title has no serial in brackets.
    EXPECT_EQ(Offered(QStringLiteral("Not connected")), device);
}

TEST_F(TreeCommands, IgnoringADiveRenumbersTheOthersAndUnIgnoringGivesItsNumberBack)
{
    const int first = Dive(QStringLiteral("Pellix"), QStringLiteral("555"), QStringLiteral("Reef"), Day(1));
    const int second = Dive(QStringLiteral("Pellix"), QStringLiteral("555"), QStringLiteral("Wreck"), Day(2));
    const int third = Dive(QStringLiteral("Pellix"), QStringLiteral("555"), QStringLiteral("Cave"), Day(3));
    // Assigns 1, 2 and 3 in a known state, so that the later shift of the third dive to 2 and back
    // to 3 can only come from the two actions.
    m_data->ReOrderDiveNumbers();
    Connect();
    ASSERT_EQ(Number(third), 3);

    Focus(QStringLiteral("Wreck"));
    m_panel->mnuIgnoreLog->trigger();
    // Compared with zero rather than one, so the test does not depend on how the database stores a
    // true value.
    EXPECT_NE(logbook::ItemValue(*m_data, second, QStringLiteral("B_CUSTOM2")).toInt(), 0);
    EXPECT_EQ(Number(first), 1);
    EXPECT_EQ(Number(third), 2) << "an ignored dive takes no number";
    // The node's record carries its own copy of the flag. The pointer is read again after the
    // un-ignore, so both actions have to update the record in place; rebuilding the nodes would
    // leave it dangling.
    const auto *record = static_cast<const nodedata *>(Record(QStringLiteral("Wreck"))->Data);
    EXPECT_EQ(record->Ignored, 1);
    // The test does not call the popup handler here, so the two entries must have swapped without
    // it.
    EXPECT_FALSE(m_panel->mnuIgnoreLog->isVisible());
    EXPECT_TRUE(m_panel->mnuUnIgnoreLog->isVisible());
    // The action leaves the tree without a current node, so the dive has to be focused again
    // before it can be un-ignored.
    EXPECT_FALSE(m_panel->FTree->GetTreeList()->currentIndex().isValid());

    Focus(QStringLiteral("Wreck"));
    m_panel->mnuUnIgnoreLog->trigger();
    EXPECT_EQ(logbook::ItemValue(*m_data, second, QStringLiteral("B_CUSTOM2")).toInt(), 0);
    EXPECT_EQ(Number(third), 3);
    EXPECT_EQ(record->Ignored, 0);

    // A device node is no dive: nothing changes.
    Focus(QStringLiteral("Pellix (555)"));
    m_panel->mnuIgnoreLog->trigger();
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33 AND B_CUSTOM2 <> 0")), 0);
    EXPECT_TRUE(m_dialogs.Calls().empty());
}

TEST_F(TreeCommands, TheSerialOfADeviceTitleIsItsLastNumberInBrackets)
{
    // The last pair of brackets counts, so "Odd (1) (77)" gives 77, and a blank after it does no
    // harm. Empty brackets and "12ab" are no number and give no serial.
    struct Case {
        const char *title;
        bool found;
        int serial;
    } cases[] = {{"Corvane Air (4321)", true, 4321}, {"Pellix (555) ", true, 555}, {"Odd (1) (77)", true, 77},
                 {"Corvane ()", false, 0},           {"Brontel (12ab)", false, 0}, {"Reef", false, 0}};
    for (const Case &c : cases) {
        int serial = 0;
        EXPECT_EQ(TfraNembo9::SerialOfTitle(QString::fromLatin1(c.title), serial), c.found) << c.title;
        // Without a serial only the return value is checked; the output argument then has no
        // agreed value.
        if (c.found) {
            EXPECT_EQ(serial, c.serial) << c.title;
        }
    }
}

TEST_F(TreeCommands, DeletingASerialRemovesItsDivesUnderEveryModelTextWithWhatHangsBelowThem)
{
    const int air1 =
        Dive(QStringLiteral("Corvane Air"), QStringLiteral("4321"), QStringLiteral("Bay"), Day(1));
    const int air2 =
        Dive(QStringLiteral("Corvane Air"), QStringLiteral("4321"), QStringLiteral("Pier"), Day(2));
    // The same serial under another model text. It is deleted together with the "Corvane Air"
    // node, which shows that the serial selects the dives and not the title.
    const int plain = Dive(QStringLiteral("Corvane"), QStringLiteral("4321"), QStringLiteral("Cove"), Day(3));
    const int keep1 = Dive(QStringLiteral("Pellix"), QStringLiteral("555"), QStringLiteral("Reef"), Day(4));
    const int keep2 = Dive(QStringLiteral("Pellix"), QStringLiteral("555"), QStringLiteral("Wreck"), Day(5));
    m_data->ReOrderDiveNumbers();
    ASSERT_EQ(Number(keep2), 5);
    const int folder = m_data->AddLogFolder(QStringLiteral("Trips"), m_data->AllDivesFolderId);
    // Items of types 26, 27 and 77 have a dive as their parent and must go with it.
    logbook::AddItem(*m_data, 26, QStringLiteral("shark.jpg"), air1, m_user);
    logbook::AddItem(*m_data, 27, QStringLiteral("bubbles.wav"), plain, m_user);
    logbook::AddItem(*m_data, 77, QStringLiteral("old mark"), air2, m_user);
    // This shortcut lies in a folder and names its dive in I_CUSTOM24, so deleting by parent alone
    // would leave it pointing to a dive that is gone.
    logbook::AddItem(*m_data, 55, QStringLiteral("Cove"), folder, m_user,
                     {{QStringLiteral("I_CUSTOM24"), plain}});
    const int kept = logbook::AddItem(*m_data, 55, QStringLiteral("Reef"), folder, m_user,
                                      {{QStringLiteral("I_CUSTOM24"), keep1}});
    // Also a child of a deleted dive, yet it has to stay: the item's type decides, not only its
    // parent.
    const int gear = logbook::AddItem(*m_data, 21, QStringLiteral("Fins"), air1, m_user);
    const int keptPicture = logbook::AddItem(*m_data, 26, QStringLiteral("reef.jpg"), keep1, m_user);
    logbook::AddSample(*m_data, air1, 20, 5.0);
    logbook::AddSample(*m_data, keep1, 20, 5.0);
    Connect();

    // Cancel, and a node whose title gives no serial, change nothing.
    Focus(QStringLiteral("Corvane Air (4321)"));
    // The answer is set before the trigger, because the question is asked while the action runs.
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Cancel);
    m_panel->mnuDeleteLogs->trigger();
    Focus(QStringLiteral("Bay"));
    // Answered with Ok, so that it is the missing serial in "Bay", and not a refusal, that keeps
    // the dives.
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
    m_panel->mnuDeleteLogs->trigger();
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 5);
    ASSERT_EQ(m_dialogs.Calls().size(), 2u);
    EXPECT_EQ(m_dialogs.Calls()[0].text, QStringLiteral("Delete selected folder and all items in it?"));
    // Drops the dialogs so far, so that the messages checked below belong to the real deletion.
    m_dialogs.Clear();

    Focus(QStringLiteral("Corvane Air (4321)"));
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
    m_panel->mnuDeleteLogs->trigger();
    EXPECT_EQ(m_dialogs.Messages(), QStringList{QStringLiteral("3 dive log(s) deleted")});
    for (int gone : {air1, air2, plain})
        EXPECT_FALSE(logbook::ItemValue(*m_data, gone, QStringLiteral("ITEMID")).isValid()) << gone;
    // Four such items were stored, three of them below deleted dives; the one left is reef.jpg.
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE IN (26, 27, 77)")), 1);
    EXPECT_TRUE(logbook::ItemValue(*m_data, keptPicture, QStringLiteral("ITEMID")).isValid());
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 55")), 1);
    EXPECT_TRUE(logbook::ItemValue(*m_data, kept, QStringLiteral("ITEMID")).isValid());
    EXPECT_TRUE(logbook::ItemValue(*m_data, gear, QStringLiteral("ITEMID")).isValid()) << "gear links stay";
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 1) << "the deleted dives' samples go with them";
    // With the three earlier dives gone, the kept ones move up from 4 and 5 to 1 and 2.
    EXPECT_EQ(Number(keep1), 1);
    EXPECT_EQ(Number(keep2), 2);
    // The renumbered dives got their default names.
    ASSERT_EQ(Tree().size(), 1u);
    EXPECT_EQ(Tree()[0].title, QStringLiteral("Pellix (555)"));
    EXPECT_EQ(Tree()[0].children.size(), 2);
}

TEST_F(TreeCommands, NumberingOnAndOffAgainRestoresThePlainTitles)
{
    Dive(QStringLiteral("Pellix"), QStringLiteral("555"), QStringLiteral("Reef"), Day(1));
    Dive(QStringLiteral("Pellix"), QStringLiteral("555"), QStringLiteral("Wreck"), Day(2));
    Connect();
    // The setting is kept per user, with the user's id in the key. The default of -1 tells a key
    // that was never written from a stored 0.
    const auto numbering = [&] {
        return Ini().ReadInteger(QStringLiteral("Settings"),
                                 QStringLiteral("NumberingByDevice%1").arg(m_user), -1);
    };
    m_panel->NumberingByDevice1->trigger();
    EXPECT_EQ(numbering(), 1);
    EXPECT_EQ(Tree(), (std::vector<Shown>{{QStringLiteral("Pellix (555)"), {"1. Reef", "2. Wreck"}}}));
    m_panel->NumberingByDevice1->trigger();
    EXPECT_EQ(numbering(), 0);
    // The renumbered dives got their default names.
    ASSERT_EQ(Tree().size(), 1u);
    EXPECT_EQ(Tree()[0].title, QStringLiteral("Pellix (555)"));
    EXPECT_EQ(Tree()[0].children.size(), 2);
}

} // namespace
