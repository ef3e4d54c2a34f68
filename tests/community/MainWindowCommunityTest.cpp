// The community panel and the travel report page in the main window as the program builds it, against the
// loopback service: a diver connects from the left column, creates a travel report, edits and sends it.
#include "CommunityFixture.h"

#include "DataAwareModel.h"
#include "FraDBTree.h"
#include "FraLogs.h"
#include "FraTree.h"
#include "Login.h"
#include "Main.h"
#include "PageFrames.h"
#include "TreeDrag.h"
#include "community/TfraVSTravelReport.h"
#include "community/TfraVScom.h"
#include "datastore/helpers/FixString.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

namespace
{

class MainWindowCommunityTest : public CommunityTest
{
protected:
    MainWindowCommunityTest()
    {
        TfrmMain::FrameInstaller = InstallPageFrames;
        m_window = std::make_unique<TfrmMain>();
        frmMain = m_window.get();
        TNembo9Data &data = *m_window->DataModule;
        m_user = data.CreateNewUser(QStringLiteral("Anna"), QString());
        EXPECT_EQ(data.ExecQuery(QStringLiteral("UPDATE ITEMS SET T_CUSTOM2 = ? WHERE ITEMID = ?"),
                                 {QStringLiteral("anna.reef"), m_user}),
                  1);
        EXPECT_TRUE(data.SetUserPassword(QStringLiteral("Hammerhead#7")));
        // Remembered, so the window logs her in without the login dialog.
        TIniFile ini = Ini();
        ini.WriteBool(QStringLiteral("Settings"), QStringLiteral("Remember"), true);
        ini.WriteInteger(QStringLiteral("Settings"), QStringLiteral("UserToRemember"), m_user);
        ini.WriteInteger(QStringLiteral("FormSize"), QStringLiteral("State"), 0);
    }
    ~MainWindowCommunityTest() override
    {
        m_window.reset();
        TfrmMain::FrameInstaller = nullptr;
    }
    void Answer(const QString &message, const QByteArray &document)
    {
        m_service.SetReply(message, loopback::DocumentReply(document));
    }

    // Shows the window, logs Anna in and connects the panel to the service with one own log on it.
    TfraVScom *ShowAndConnect()
    {
        m_window->resize(1100, 800);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_window->FirstActivation; }));
        auto *panel = m_window->findChild<TfraVScom *>(QStringLiteral("fraVScom1"));
        if (panel == nullptr)
            return nullptr;
        Answer("VJB002A", loopback::ListDocument("VJB002A", {{"Wreck", "11", "01.05.2024", "NO"}}));
        Answer("VRV007A", loopback::ListDocument("VRV007A", {}));
        Answer("VRV011A", loopback::ListDocument("VRV011A", {{"Egypt 2006", "21", "", "YES"}}));
        Answer("VJB005A", loopback::ListDocument("VJB005A", {}));
        panel->btnConnectClick();
        panel->m_tree->GetTreeList()->expandAll();
        // The start-up's selection reports of both trees settle first.
        EXPECT_TRUE(SettleSelections(*panel));
        return panel;
    }
    // Waits until neither tree has a selection report pending.
    bool SettleSelections(TfraVScom &panel)
    {
        return QTest::qWaitFor([&] {
            return !panel.m_tree->SelectionTimer().isActive() &&
                   !m_window->fraLogs1->LogbookTree->SelectionTimer().isActive();
        });
    }
    QModelIndex ServiceNode(TfraVScom &panel, const QString &title)
    {
        QStandardItemModel &model = *panel.m_tree->Model();
        const QModelIndexList found =
            model.match(model.index(0, 0), Qt::DisplayRole, title, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }
    int FolderId(int kind, int textId)
    {
        TNembo9Data &data = *m_window->DataModule;
        data.RefreshDataSet2(
            data.QuerySlot,
            QStringLiteral("SELECT ITEMID FROM ITEMS WHERE PARENT = ? AND TYPE = ? AND NAME = ?"),
            {m_user, kind, QVariant(FixString(textId))});
        return data.ReadField(data.QuerySlot, QStringLiteral("ITEMID")).toInt();
    }
    std::unique_ptr<TfrmMain> m_window;
    int m_user = -1;
};

TEST_F(MainWindowCommunityTest, ATravelReportIsCreatedEditedAndSentFromTheMainWindow)
{
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->FirstActivation; }));
    ASSERT_EQ(m_window->DataModule->CurrentUserId, m_user);

    auto *panel = m_window->findChild<TfraVScom *>(QStringLiteral("fraVScom1"));
    auto *page = m_window->findChild<TfraVSTravelReport *>(QStringLiteral("fraVSTravelReport1"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(panel->parentWidget(), m_window->PanelLeft);

    Answer("VJB002A", loopback::ListDocument("VJB002A", {{"Wreck", "11", "01.05.2024", "YES"}}));
    Answer("VRV007A", loopback::ListDocument("VRV007A", {}));
    Answer("VRV011A", loopback::ListDocument("VRV011A", {{"Egypt 2006", "21", "", "YES"}}));
    Answer("VJB005A", loopback::ListDocument("VJB005A", {}));
    panel->btnConnectClick();
    EXPECT_TRUE(m_service.MessageNames().contains(QStringLiteral("VRV011A")));

    // A new report: the page comes up in the bottom panel under its title.
    panel->mnuAddTravelReportClick();
    EXPECT_EQ(m_window->ActivePage(), m_window->tabVSTravelReport);
    EXPECT_EQ(m_window->lblBottomTitle->text(), QStringLiteral("New travel report"));

    m_window->resize(1100, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_window->grab().save(
        QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath("main_window_travel_report.png")));

    // Edited and saved twice: each save goes through the window to the panel and to the service.
    m_service.ClearRequests();
    page->dxReportName->setText(QStringLiteral("Komodo week"));
    page->btnSave->click();
    page->dxReportName->setText(QStringLiteral("Komodo week, day two"));
    page->btnSave->click();
    const QStringList sent = m_service.MessageNames().filter(QStringLiteral("VRV003A"));
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(panel->m_report->Title, QStringLiteral("Komodo week, day two"));
    EXPECT_TRUE(m_window->grab().save(
        QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath("main_window_travel_report.png")));
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << m_dialogs.Messages().join('\n').toStdString();
}

TEST_F(MainWindowCommunityTest,
       AServiceLogDraggedOntoMyDivesIsDownloadedAndALogbookDiveDroppedOnThePanelUploaded)
{
    TfraVScom *panel = ShowAndConnect();
    ASSERT_NE(panel, nullptr);
    TNembo9Data &data = *m_window->DataModule;
    TfraLogs &logs = *m_window->fraLogs1;
    const int myDives = FolderId(ikFolder, 12113);
    ASSERT_GT(myDives, 0);

    // The diver picks her log on the service and drags it onto "My dives"; the drop menu offers
    // "Download" alone, and choosing it goes through the main window to the panel.
    const QModelIndex wreck = ServiceNode(*panel, QStringLiteral("Wreck"));
    ASSERT_TRUE(wreck.isValid());
    TTreeList &serviceTree = *panel->m_tree->GetTreeList();
    QTest::mouseClick(serviceTree.viewport(), Qt::LeftButton, {}, serviceTree.visualRect(wreck).center());
    panel->m_tree->SelectionTimerTick();
    QStringList offered;
    logs.RunDropMenu = ChooseInDropMenu(offered, QStringLiteral("Download"));
    Answer("VJB003A", loopback::HeaderDocument(
                          "VJB003A", "0", "OK",
                          "<MSG><LOGTITLE>Wreck of the Thistle</LOGTITLE><GASMODE>0</GASMODE></MSG>"));
    m_service.ClearRequests();
    TTreeList &logbookTree = *logs.LogbookTree->GetTreeList();
    logbookTree.expandAll();
    const QModelIndex myDivesNode = logs.LogbookTree->Model()->IndexOfKey(myDives);
    ASSERT_TRUE(myDivesNode.isValid());
    ASSERT_TRUE(DragOnto(*panel->m_tree, logbookTree, logbookTree.visualRect(myDivesNode).center()));
    EXPECT_EQ(offered, QStringList{QStringLiteral("Download")});
    EXPECT_EQ(m_service.MessageNames(), QStringList{QStringLiteral("VJB003A")});
    EXPECT_EQ(m_service.Requests().at(0).Text("MSG/VSID"), QStringLiteral("11"));

    // Stored in the logbook under its default name: the log itself, and its shortcut in "My dives",
    // which the tree shows.
    EXPECT_EQ(data.RefreshDataSet2(
                  data.QuerySlot,
                  QStringLiteral("SELECT ITEMID, NAME FROM ITEMS WHERE USERID = ? AND TYPE = 33"), {m_user}),
              1);
    const int stored = data.ReadField(data.QuerySlot, QStringLiteral("ITEMID")).toInt();
    const QString name = data.ReadFieldAsString(data.QuerySlot, QStringLiteral("NAME"));
    EXPECT_EQ(
        data.RefreshDataSet2(data.QuerySlot,
                             QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 55 AND PARENT = ? AND "
                                            "I_CUSTOM24 = ?"),
                             {myDives, stored}),
        1);
    logbookTree.expandAll();
    QCoreApplication::processEvents();
    const QModelIndex shortcut =
        logs.LogbookTree->Model()->index(0, 0, logs.LogbookTree->Model()->IndexOfKey(myDives));
    EXPECT_EQ(shortcut.data().toString(), name);
    EXPECT_TRUE(logs.LogbookTree->Model()->IndexOfKey(stored).isValid()) << "in All dives";
    EXPECT_TRUE(m_window->PanelLeft->grab().save(
        QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath("left_column_after_download.png")));

    // The other way: the stored dive dragged from the logbook onto the panel's own logs is uploaded
    // after "Send".
    ASSERT_TRUE(data.LocateDataSetRecord(data.TreeSlot, QStringLiteral("ITEMID"), stored, false, false));
    logs.SelectFocusedNode();
    Answer("VJB001A", loopback::HeaderDocument("VJB001A", "0", "OK"));
    m_service.ClearRequests();
    const QModelIndex ownLogs = ServiceNode(*panel, QStringLiteral("My dive logs"));
    ASSERT_TRUE(ownLogs.isValid());
    ASSERT_TRUE(DragOnto(*logs.LogbookTree, serviceTree, serviceTree.visualRect(ownLogs).center()));
    EXPECT_TRUE(m_service.MessageNames().isEmpty()) << "nothing before Send";
    panel->miSend->trigger();
    panel->popConfirm->hide();
    ASSERT_FALSE(m_service.MessageNames().isEmpty());
    EXPECT_EQ(m_service.MessageNames().first(), QStringLiteral("VJB001A"));
    EXPECT_EQ(m_service.Requests().front().Text("MSG/LOGTITLE"), name);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << m_dialogs.Messages().join('\n').toStdString();
}

TEST_F(MainWindowCommunityTest, AfterSendingATravelReportTheDiverStaysOnIt)
{
    TfraVScom *panel = ShowAndConnect();
    ASSERT_NE(panel, nullptr);
    auto *page = m_window->findChild<TfraVSTravelReport *>(QStringLiteral("fraVSTravelReport1"));
    ASSERT_NE(page, nullptr);
    // A click on the report brings up the account page, as every click in the panel does; the report is
    // then opened from the panel's menu.
    const QModelIndex report = ServiceNode(*panel, QStringLiteral("Egypt 2006"));
    ASSERT_TRUE(report.isValid());
    TTreeList &serviceTree = *panel->m_tree->GetTreeList();
    QTest::mouseClick(serviceTree.viewport(), Qt::LeftButton, {}, serviceTree.visualRect(report).center());
    panel->m_tree->SelectionTimerTick();
    EXPECT_EQ(m_window->ActivePage(), m_window->tabRadorarirezi1);
    Answer("VRV012A", loopback::HeaderDocument("VRV012A", "0", "OK",
                                               "<MSG><VSID>21</VSID><TITLE>Egypt 2006</TITLE></MSG>"));
    panel->mnuEditTravelReportClick();
    ASSERT_EQ(m_window->ActivePage(), m_window->tabVSTravelReport);
    const QString title = m_window->lblBottomTitle->text();

    page->btnSave->click();
    EXPECT_TRUE(m_service.MessageNames().contains(QStringLiteral("VRV003A")));
    // The panel rebuilds its tree and reports its selection of the root a moment later.
    ASSERT_TRUE(SettleSelections(*panel));
    EXPECT_EQ(m_window->ActivePage(), m_window->tabVSTravelReport);
    EXPECT_EQ(m_window->lblBottomTitle->text(), title);
}

} // namespace
