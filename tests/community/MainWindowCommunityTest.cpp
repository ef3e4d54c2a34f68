// The community panel and the travel report page in the main window as the program builds it, against the
// loopback service: a diver connects from the left column, creates a travel report, edits and sends it.
#include "CommunityFixture.h"

#include "Login.h"
#include "Main.h"
#include "PageFrames.h"
#include "community/TfraVSTravelReport.h"
#include "community/TfraVScom.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

} // namespace
