// The Connect button and the model menu where no transfer runs: the road that "Other Varvik DC" and a
// newer model code choose, a second click during a connect, exceptions on the way, the dump already
// there at LastGoodPort 999, and the model list's choice kept for the next start.
#include "PanelFixture.h"

#include "LegacyFiles.h"
#include "datastore/TADODataSet.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include <functional>
#include <stdexcept>

using namespace paneltest;

namespace
{

// Dialogs that run a step of the test's when the connect's information box shows, then answer as the
// scripted ones do.
class InterruptingDialogs : public platform::ScriptedDialogs
{
public:
    // Used for one box only: ShowMessage clears it before it runs. Set it again for another
    // connect.
    std::function<void()> onInformation;
    void ShowMessage(const QString &text, platform::MessageIcon icon, const QString &caption) override
    {
        // Records the call before the step runs, so the box counts in Calls() and Messages() even
        // when the step throws.
        platform::ScriptedDialogs::ShowMessage(text, icon, caption);
        if (caption == QStringLiteral("Check connection") && onInformation) {
            // Moved out and cleared first. A step that clicks Connect again could bring up the
            // same box, which would otherwise run the step inside itself without end; after a
            // throw, too, no old step is left for the next connect.
            const auto step = std::move(onInformation);
            onInformation = nullptr;
            step();
        }
    }
};

class PanelConnect : public PanelTest
{
protected:
    // The members of PanelTest exist by now, so the logbook and the panel can be prepared here.
    // The model label is emptied because the status returns to its text after a connect, which is
    // why the tests expect an empty string.
    PanelConnect()
    {
        logbook::OpenUserTree(*m_data, m_user);
        m_panel->lblModel->clear();
    }
    int Count(const QString &table, const QString &condition = {}, const QVariantList &params = {})
    {
        return logbook::CountRows(*m_data, table, condition, params);
    }
    // The tree's data set, whose ControlsDisabled() tells whether a connect has left the views cut
    // off from their data.
    TADODataSet &TreeData() { return *m_data->GetDataSet(m_data->TreeSlot); }
    void ChooseOther()
    {
        m_panel->cmbPort->setCurrentIndex(m_panel->cmbPort->findText(QStringLiteral("Other Varvik DC")));
    }
    static void WriteDump(const QStringList &lines) { WriteDeviceDump(lines); }
    // A dump of two dives for one instrument. Its two lines starting with 20 give the dives, the
    // three with 30 the track points and the one with 40 the bookmark, which are the counts 2, 3
    // and 1 that the import test expects. The serial number 1234567 of the first line shows up in
    // the device node's title.
    static QStringList TwoDives()
    {
        return {QStringLiteral("10,11,1,1234567,Ann Diver"),
                QStringLiteral(
                    "20,0,0,1,20,0,0,0,3000,0,0,77,20010305,1407,100,0,42.50,66,59,68,1200,12,0,0,1800"),
                QStringLiteral("30,1,10"),
                QStringLiteral("30,2,20"),
                QStringLiteral("40,124,0"),
                QStringLiteral(
                    "20,0,1,2,20,0,0,0,3000,0,0,77,20010305,1607,100,0,30.00,40,59,68,1500,12,0,0,1200"),
                QStringLiteral("30,1,15")};
    }
    InterruptingDialogs m_interrupting;
    // Declared after m_interrupting, so it is built later and destroyed earlier: the dialogs in
    // force never refer to an object that is gone.
    platform::ScopedDialogs m_interruptingInForce{m_interrupting};
};

TEST_F(PanelConnect, TheModelMenuAtPort999ImportsTheDumpThereWithoutATransfer)
{
    Dive(QStringLiteral("Pellix"), QStringLiteral("555"), QStringLiteral("Reef"), Day(1));
    Connect();
    LastGoodPort(999);
    // Drops the notices of Connect(), so that the one looked for at the end must come from the
    // menu's connects.
    m_notifier.notices.clear();

    // No dump: nothing stored, the tree reloaded from the logbook.
    m_panel->mnuTessane->trigger();
    // The one dive is the one stored at the start of the test.
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 1);
    ASSERT_EQ(Tree().size(), 1u);
    EXPECT_EQ(Tree()[0].title, QStringLiteral("Pellix (555)"));
    EXPECT_FALSE(m_panel->FBusy);

    WriteDump(TwoDives());
    m_panel->mnuTessane->trigger();
    EXPECT_TRUE(m_interrupting.Calls().empty()) << "no transfer window, no message";
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33 AND T_CUSTOM1 = ?"),
                    {QStringLiteral("Tessane")}),
              2);
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 3);
    EXPECT_EQ(Count(QStringLiteral("Bookmarks")), 1);
    // Renumbered by their start, the dives carry their default names.
    const std::vector<Shown> tree = Tree();
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].title, QStringLiteral("Tessane (1234567)"));
    EXPECT_EQ(tree[0].children.size(), 2);
    EXPECT_EQ(tree[1].title, QStringLiteral("Pellix (555)"));
    EXPECT_EQ(m_panel->FModelCode, 11);
    EXPECT_EQ(m_panel->FTransferFamily, 3);
    EXPECT_EQ(m_panel->FStatusText, QString()) << "the status ends at the model label's text";
    EXPECT_FALSE(m_panel->FBusy);
    EXPECT_FALSE(TreeData().ControlsDisabled());
    // Qt keeps override cursors on a stack, so a null pointer here means that each one set during
    // the connect was taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Searches for the notice anywhere in the list, as other notices may come before or after it.
    EXPECT_NE(std::find(m_notifier.notices.begin(), m_notifier.notices.end(), Notice{3, 301}),
              m_notifier.notices.end());
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), 0), 999)
        << "an older model's search does not touch the port";
    // Every dive renumbered by its start: the two of 2001 come before the stored one.
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33 AND I_CUSTOM11 = 3")), 1);
}

TEST_F(PanelConnect, EveryEntryOfTheModelMenuConnectsItsModelInItsTransferFamily)
{
    // With 999 as the last good port and no dump written, each trigger goes through the choice of
    // model and family without an instrument.
    LastGoodPort(999);
    Connect();
    struct Case {
        QAction *TfraNembo9::*entry;
        int model;
        int family;
        QString name;
    } cases[] = {{&TfraNembo9::mnuTessane, 11, 3, QStringLiteral("Tessane")},
                 {&TfraNembo9::mnuPellix, 3, 4, QStringLiteral("Pellix")},
                 {&TfraNembo9::mnuFennick, 4, 4, QStringLiteral("Fennick")},
                 {&TfraNembo9::mnuNembo3, 5, 4, QStringLiteral("Nembo3")},
                 {&TfraNembo9::mnuCorvane, 10, 3, QStringLiteral("Corvane")},
                 {&TfraNembo9::mnuBrontel, 12, 3, QStringLiteral("Brontel")},
                 {&TfraNembo9::mnuOther, -1, 3, QString()}};
    // One panel serves all the cases in turn, so each entry also has to replace the code, family
    // and name left by the one before. The last case expects code -1 and an empty name after
    // Brontel's 12.
    for (const Case &c : cases) {
        (m_panel.get()->*c.entry)->trigger();
        EXPECT_EQ(m_panel->FModelCode, c.model) << c.name.toStdString();
        EXPECT_EQ(m_panel->FTransferFamily, c.family) << c.name.toStdString();
        EXPECT_EQ(m_panel->FModelName, c.name);
        EXPECT_EQ(m_panel->FSettingsPageCode, 301);
    }
    // "Other" takes the port it connects on as the last good one.
    EXPECT_EQ(m_panel->FPort, 999);
    EXPECT_TRUE(m_interrupting.Calls().empty());
}

TEST_F(PanelConnect, ASecondClickDuringAConnectChangesNothing)
{
    Connect();
    // The remembered code, not a name, has to choose the road here: SetDeviceModel gets an empty
    // name, and code 15 leads to the newer road with its question.
    m_panel->FModelCode = 15;
    m_panel->SetDeviceModel(QString());
    ChooseOther();
    QString statusThen;
    std::vector<Shown> treeThen, treeAfter;
    // Runs while the first btnConnectClick still waits in its information box, so the click inside
    // is a true re-entry. The captured locals stay valid, since the connect returns before the
    // test function does.
    m_interrupting.onInformation = [&] {
        statusThen = m_panel->FStatusText;
        treeThen = Tree();
        m_panel->btnConnectClick(m_panel->btnConnect);
        treeAfter = Tree();
        EXPECT_EQ(m_panel->FStatusText, statusThen);
        EXPECT_TRUE(m_panel->FBusy);
    };
    // The newer road's question, answered Cancel, ends the first connect.
    m_interrupting.AnswerQuestion(platform::DialogAnswer::Cancel);
    m_panel->btnConnectClick(m_panel->btnConnect);
    EXPECT_EQ(statusThen, QStringLiteral("Searching for device..."));
    EXPECT_EQ(treeThen, (std::vector<Shown>{{QStringLiteral("Searching for device..."), {}}}));
    EXPECT_EQ(treeAfter, treeThen);
    // A second click that got through would have added an information box of its own to the two
    // calls.
    EXPECT_EQ(m_interrupting.Calls().size(), 2u) << "one information box, one question";
    EXPECT_FALSE(TreeData().ControlsDisabled()) << "disabled once, enabled once";
    EXPECT_FALSE(m_panel->FBusy);
}

TEST_F(PanelConnect, AnExceptionOnTheWayLeavesTheViewsFollowingTheirDataAndThePanelFree)
{
    Dive(QStringLiteral("Pellix"), QStringLiteral("555"), QStringLiteral("Reef"), Day(1));
    Connect();
    m_panel->FModelCode = 30;
    m_panel->SetDeviceModel(QString());
    ChooseOther();
    // The exception leaves ShowMessage and passes into btnConnectClick, which has by then set the
    // panel busy and disabled the tree's controls. The checks below show that it catches the
    // exception and undoes both.
    m_interrupting.onInformation = [] { throw std::runtime_error("the cable came loose"); };
    m_panel->btnConnectClick(m_panel->btnConnect);
    EXPECT_FALSE(m_panel->FBusy);
    EXPECT_FALSE(TreeData().ControlsDisabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The information box was recorded first, so the report of the exception is the last message.
    // It joins the method's name and the exception's text.
    EXPECT_EQ(m_interrupting.Messages().back(),
              QStringLiteral("TfraNembo9::btnConnectClick: the cable came loose"));
    EXPECT_EQ(m_panel->FStatusText, QStringLiteral("the cable came loose"));
    EXPECT_EQ(Tree(), (std::vector<Shown>{{QStringLiteral("Pellix (555)"), {"Reef"}}}))
        << "the tree is reloaded";

    // The model menu's connect, failing while it stores.
    LastGoodPort(999);
    WriteDump(TwoDives());
    m_interrupting.Clear();
    // Throws only at the status "Translating...", so the later status with the error's text passes
    // through the same handler without a second throw.
    m_panel->OnStatusText = [](TfraNembo9 *panel) {
        if (panel->FStatusText == QStringLiteral("Translating..."))
            throw std::runtime_error("no room left");
    };
    m_panel->mnuPellix->trigger();
    // The menu's connect shows no information box, so the error is the only message. It names
    // btnConnectClick although the menu started it.
    EXPECT_EQ(m_interrupting.Messages(),
              QStringList{QStringLiteral("TfraNembo9::btnConnectClick: no room left")});
    EXPECT_FALSE(m_panel->FBusy);
    EXPECT_FALSE(TreeData().ControlsDisabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    m_panel->OnStatusText = nullptr;
    m_panel->mnuPellix->trigger();
    // One dive stored at the start and two from the dump, which is still in place for the second
    // try: 1 + 2 = 3.
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), 3) << "the panel connects again";
}

TEST_F(PanelConnect, OtherVarvikDcWithANewerModelRememberedShowsTheBoxAndTakesTheNewerRoad)
{
    // The emulated instrument has to be registered and its port made the last good one before the
    // connect, which then finds it there.
    NemboInstrument nembo(15, devtest::nemboDives(2, 5), 5);
    Register(nembo.instrument.link());
    LastGoodPort(5);
    Connect();
    m_panel->FModelCode = 15;
    m_panel->SetDeviceModel(QString());
    ChooseOther();
    m_interrupting.AnswerQuestion(platform::DialogAnswer::Yes);
    m_panel->btnConnectClick(m_panel->btnConnect);
    // Guards the reads of Calls()[0] and Calls()[1] below, the box and then the question.
    ASSERT_GE(m_interrupting.Calls().size(), 2u);
    const auto &box = m_interrupting.Calls()[0];
    EXPECT_EQ(box.caption, QStringLiteral("Check connection"));
    EXPECT_EQ(box.icon, platform::MessageIcon::Information);
    EXPECT_EQ(box.text,
              QStringLiteral("Make sure your dive computer is in its LNK-PC mode.\nConnect the PC-Interface "
                             "to your dive computer.\nClick 'Transfer' to begin from popup."));
    EXPECT_EQ(m_interrupting.Calls()[1].kind, platform::ScriptedDialogs::Kind::Question);
    // The name stored with the dives is Nembo6, which belongs to model code 15, even though the
    // panel was given an empty name.
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33 AND T_CUSTOM1 = ?"),
                    {QStringLiteral("Nembo6")}),
              2);
    EXPECT_EQ(m_panel->FStatusText, QString());
    ASSERT_EQ(Tree().size(), 1u);
    EXPECT_TRUE(Tree()[0].title.startsWith(QStringLiteral("Nembo6 (")));
    EXPECT_EQ(Tree()[0].children.size(), 2);
    EXPECT_FALSE(m_panel->FBusy);
    EXPECT_FALSE(TreeData().ControlsDisabled());
}

TEST_F(PanelConnect, TheModelPickedInTheListIsKeptForTheNextStart)
{
    m_panel->cmbPort->setCurrentIndex(4);
    // Calls the list's handler directly, so the test does not depend on whether a change of index
    // made in code would reach it.
    m_panel->cmbPortSelect();
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Settings"), QStringLiteral("SelectedDevice"), -1), 4);
    // A second panel on the same logbook plays the next start: it knows the choice only through
    // the settings file.
    auto next = std::make_unique<TfraNembo9>();
    next->SetDB(m_data.get(), &m_notifier);
    EXPECT_EQ(next->cmbPort->currentIndex(), 4);
    // A value outside the list leaves the first entry.
    Ini().WriteInteger(QStringLiteral("Settings"), QStringLiteral("SelectedDevice"), 40);
    auto another = std::make_unique<TfraNembo9>();
    another->SetDB(m_data.get(), &m_notifier);
    EXPECT_EQ(another->cmbPort->currentIndex(), 0);
}

} // namespace
