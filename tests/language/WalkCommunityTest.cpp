// The community panel and its pages in the pseudo-language against the loopback service: the panel
// connected (its fixed nodes, tool tip and popup menu), the travel report page on a new and on a fetched
// report, and the account page, opened in English and switched with them open; the travel report page
// made after the switch (its screenshot lands beside the test program).
#include "../community/CommunityFixture.h"

#include "PseudoLanguage.h"
#include "community/TfraActiveRadoraRirezi.h"
#include "community/TfraVSTravelReport.h"
#include "community/TfraVScom.h"
#include "shell/FraTree.h"
#include "shell/ItemTypeImages.h"

#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>

#include <gmock/gmock.h>

using loopback::ListDocument;
using testing::IsEmpty;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace
{
class WalkCommunityTest : public ConnectionTest
{
protected:
    class Owner : public MNotifier
    {
    public:
        void Notify(QObject *, unsigned, int, int) override {}
    };

    WalkCommunityTest()
    {
        m_images = MakeItemTypeImages();
        m_panel.SetImages(&m_images);
        m_panel.SetDB(m_data.get(), &m_owner);
        m_panel.OnTravelReport = [](QObject *, Nembo9TravelReport *, bool, bool) {};
        m_panel.ResetAllValuesFromTree();
        m_panel.resize(260, 420);
        m_report.Title = QStringLiteral("Raja Ampat 2024");
        m_report.OwnLogIds = {QStringLiteral("11")};
        m_report.OwnLogNames = {QStringLiteral("Cape Kri")};
        m_report.OwnLogDates = {QStringLiteral("2024-03-01")};
        m_reportPage.resize(760, 460);
        m_reportPage.SetDB(m_data.get());
        m_accountPage.resize(520, 160);
        m_accountPage.SetDB(m_data.get());
    }
    ~WalkCommunityTest() override { pseudolang::SwitchBack(); }

    void Connect()
    {
        Answer("VJB002A", ListDocument("VJB002A", {{"Wreck", "11", "01.05.2024", "YES"}}));
        Answer("VRV007A", ListDocument("VRV007A", {{"Reef Club", "7", "", "NO"}}));
        Answer("VRV011A", ListDocument("VRV011A", {{"Egypt 2006", "21", "", "YES"}}));
        Answer("VJB005A", ListDocument("VJB005A", {{"Wreck", "11", "01.05.2024", "YES"}}));
        Answer("VRV008A", ListDocument("VRV008A", {{"Club dive", "31", "03.05.2024", "YES"}}, "0", "OK",
                                       "<GROUPID>7</GROUPID>"));
        m_panel.btnConnectClick();
        m_panel.m_tree->GetTreeList()->expandAll();
    }
    // The titles of the root and of the groups under it.
    QStringList FixedTitles()
    {
        QStringList titles;
        QStandardItemModel *model = m_panel.m_tree->Model();
        const QModelIndex root = model->index(0, 0);
        titles << root.data().toString();
        for (int row = 0; row < model->rowCount(root); ++row)
            titles << model->index(row, 0, root).data().toString();
        return titles;
    }
    QStringList PanelProblems()
    {
        QStringList problems = pseudolang::Problems(&m_panel);
        problems << pseudolang::MenuProblems(m_panel.popMenu) << pseudolang::MenuProblems(m_panel.popConfirm);
        if (!m_panel.btnConnect->toolTip().contains(QStringLiteral("«")))
            problems << QStringLiteral("btnConnect tool tip: ") + m_panel.btnConnect->toolTip();
        return problems;
    }
    static QStringList Unmarked(const QStringList &titles)
    {
        QStringList unmarked;
        for (const QString &title : titles)
            if (!title.contains(QStringLiteral("«")))
                unmarked << title;
        return unmarked;
    }

    TImageList m_images;
    Owner m_owner;
    TfraVScom m_panel;
    Nembo9TravelReport m_report;
    TfraVSTravelReport m_reportPage;
    TfraActiveRadoraRirezi m_accountPage;
};
} // namespace

TEST_F(WalkCommunityTest, TheDisconnectedPanelTakesTheLanguageWhenItChanges)
{
    m_panel.show();
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    EXPECT_THAT(PanelProblems(), IsEmpty());
    EXPECT_THAT(Unmarked(FixedTitles()), IsEmpty());
}

TEST_F(WalkCommunityTest, TheConnectedPanelAndThePagesTakeTheLanguageWhenItChanges)
{
    Connect();
    m_panel.show();
    ASSERT_EQ(FixedTitles().size(), 5);
    m_reportPage.SetTravelReport(&m_report, true);
    m_reportPage.show();
    m_accountPage.show();

    pseudolang::SwitchTo(QStringLiteral("QZ"));

    EXPECT_THAT(PanelProblems(), IsEmpty());
    // The root names the service; the groups are the catalogue's.
    const QStringList titles = FixedTitles();
    EXPECT_EQ(titles.front(), TfraVScom::ServiceName());
    EXPECT_THAT(Unmarked(titles.mid(1)), IsEmpty());
    EXPECT_THAT(pseudolang::Problems(&m_reportPage), IsEmpty());
    EXPECT_THAT(pseudolang::Problems(&m_accountPage), IsEmpty());
    // A fetched report's save button says that it updates, in the language in force.
    m_report.VSID = 7;
    m_reportPage.SetTravelReport(&m_report, false);
    EXPECT_THAT(pseudolang::Problems(&m_reportPage), IsEmpty());
}

TEST_F(WalkCommunityTest, APageMadeAfterTheSwitchShowsTheLanguage)
{
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    TfraVSTravelReport page;
    page.resize(760, 460);
    page.SetDB(m_data.get());
    page.SetTravelReport(&m_report, true);
    page.show();
    EXPECT_THAT(pseudolang::Problems(&page), IsEmpty());
    EXPECT_TRUE(page.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_travel_report.png")));
}
