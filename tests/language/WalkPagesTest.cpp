// The pseudo-language walk of the logbook's pages and their dialogs: each is opened on a logbook with
// dives, the pseudo-language is put in force while it is open (the language change path) and every text it
// shows must then be marked and none cut; one page is also built after the switch.
#include "PseudoLanguage.h"

#include "../pages/DiveListFixture.h"
#include "BoatPage.h"
#include "ChartEditor.h"
#include "CustomizeColumns.h"
#include "DiveHistory.h"
#include "DiveList.h"
#include "EditCylinder.h"
#include "EditLists.h"
#include "FraDiveKit.h"
#include "PlacePages.h"

#include "platform/SeriesChart.h"

#include <QApplication>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <ostream>

namespace
{

// Declared ahead because each needs the other: WalkCase holds a function taking the fixture by
// reference, for which an incomplete type is enough, while the fixture's base class is built on
// WalkCase.
class WalkPagesTest;

// One window of the walk: how it is made and shown on the fixture's logbook.
struct WalkCase {
    const char *name;
    // Called in the test body, so no widget is created while the static table is being
    // initialised, before a QApplication could exist. The window comes back already shown, and the
    // caller owns it.
    std::function<std::unique_ptr<QWidget>(WalkPagesTest &)> open;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name for the
// parameter; without it a failure would show the struct's raw bytes.
void PrintTo(const WalkCase &c, std::ostream *out)
{
    *out << c.name;
}

class WalkPagesTest : public LogbookPageTest, public ::testing::WithParamInterface<WalkCase>
{
public:
    // Stores one row for each kind of page and keeps the ids, which the cases later hand to
    // OpenPage as the item to select. The base fixture is already constructed here, so its logbook
    // and user can be used.
    WalkPagesTest()
    {
        m_folder = AddFolder(QStringLiteral("Red Sea"));
        DiveRow reef;
        reef.name = QStringLiteral("Reef");
        reef.start = At(2007, 5, 3);
        reef.seconds = 2400;
        reef.maxDepth = 18;
        reef.meanDepth = 9;
        AddDive(reef, m_folder);
        // A copy, so the second dive keeps the depths 18 and 9; name, start, length and gas mode
        // are replaced. The two dives fall on different days.
        DiveRow apnea = reef;
        apnea.name = QStringLiteral("Apnea");
        apnea.start = At(2007, 5, 4);
        apnea.seconds = 90;
        apnea.gasMode = 3;
        AddDive(apnea, m_folder);
        m_boat = AddItem(ikBoat, QStringLiteral("Sea Star"), m_user.user, {{QStringLiteral("ICONID"), 10}});
        m_gear = AddItem(ikGear, QStringLiteral("Fins"), m_user.diveGear, {{QStringLiteral("ICONID"), 5}});
        m_site =
            AddItem(ikSite, QStringLiteral("Elphinstone"), m_user.locations, {{QStringLiteral("ICONID"), 8}});
        m_location = AddItem(ikLocation, QStringLiteral("Marsa Alam"), m_user.locations,
                             {{QStringLiteral("ICONID"), 9}});
        m_kit = AddItem(ikDiveKit, QStringLiteral("Warm water kit"), m_user.diveGear,
                        {{QStringLiteral("ICONID"), 18}});
    }
    // Runs after a failed assertion too, so the next test starts in English. Windows local to a
    // test body are gone by then and do not see this second switch.
    ~WalkPagesTest() override { pseudolang::SwitchBack(); }
    // For the table's cases.
    using LogbookPageTest::m_data;
    using LogbookPageTest::SelectInTree;

    // Shows the window at a diver's size, as it is shown in the program.
    static void Show(QWidget &window, QSize size = QSize(1100, 600))
    {
        window.resize(size);
        window.show();
        QApplication::processEvents();
    }
    static void ExpectNoProblems(QWidget *window)
    {
        // New texts leave layout requests in the event queue. They have to be delivered before the
        // check, or texts would be measured against the geometry of the English ones.
        QApplication::processEvents();
        const QStringList problems = pseudolang::Problems(window);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
    // The page or window made, bound by bind with the tree standing on the item, and shown (at its own
    // size when size is empty).
    template <class Window, class Bind> std::unique_ptr<QWidget> OpenPage(int item, QSize size, Bind bind)
    {
        // The order matters: the item is selected before bind, so that whatever bind loads finds
        // the tree on it, and bind comes before sizeHint, so that the hint can reflect what was
        // filled in.
        auto window = std::make_unique<Window>();
        SelectInTree(item);
        bind(*window);
        // A size passed as {} is QSize(-1, -1), which counts as empty, as does any size with a
        // width or height of zero or less.
        if (size.isEmpty())
            size = window->sizeHint();
        Show(*window, size);
        return window;
    }
    // The dive list on the folder of dives, its tab chosen (-1: the one it opens with).
    std::unique_ptr<TfraDiveList> DiveList(int tab = -1)
    {
        // Unlike in OpenPage, the page is shown before its dives are loaded. Events that the load
        // or the tab change posts stay queued until ExpectNoProblems processes them.
        auto page = std::make_unique<TfraDiveList>();
        page->SetDB(m_data.get(), &m_owner);
        SelectInTree(m_folder);
        Show(*page);
        page->ReLoad({{QString::number(m_folder)}, {QStringLiteral("3")}, true});
        // 0 is a real tab, the one DiveListDetails asks for, so only negative values leave the
        // opening tab alone.
        if (tab >= 0)
            page->PageControl()->setCurrentIndex(tab);
        return page;
    }

    // Pages are given this object's address. As a fixture member it outlives the windows, which
    // are locals of the test bodies.
    RecordingOwner m_owner;
    int m_folder, m_boat, m_gear, m_site, m_location, m_kit;
};

// A row added here becomes a test of its own. The outer functions capture nothing and reach the
// logbook through t, which is why the fixture's members are public.
const WalkCase kWalk[] = {
    {"DiveListOnAFolderOfDives", [](WalkPagesTest &t) -> std::unique_ptr<QWidget> { return t.DiveList(); }},
    {"DiveListStatistics", [](WalkPagesTest &t) -> std::unique_ptr<QWidget> { return t.DiveList(3); }},
    {"DiveListDetails", [](WalkPagesTest &t) -> std::unique_ptr<QWidget> { return t.DiveList(0); }},
    {"BoatPage",
     [](WalkPagesTest &t) {
         return t.OpenPage<TfraBoat>(t.m_boat, {700, 400}, [&](TfraBoat &page) {
             page.SetDB(t.m_data.get());
             page.BoatMode(nullptr);
         });
     }},
    {"GearPage",
     [](WalkPagesTest &t) {
         return t.OpenPage<TfraGear>(t.m_gear, {700, 500},
                                     [&](TfraGear &page) { page.SetDB(t.m_data.get()); });
     }},
    {"LocationPage",
     [](WalkPagesTest &t) {
         return t.OpenPage<TfraLocation>(t.m_location, {800, 400}, [&](TfraLocation &page) {
             page.SetDB(t.m_data.get(), &t.m_owner);
             page.ReLoad();
         });
     }},
    {"SitePage",
     [](WalkPagesTest &t) {
         return t.OpenPage<TfraSite>(t.m_site, {800, 400},
                                     [&](TfraSite &page) { page.SetDB(t.m_data.get(), &t.m_owner); });
     }},
    {"DiveKitPage",
     [](WalkPagesTest &t) {
         return t.OpenPage<TfraDiveKit>(t.m_kit, {800, 400}, [&](TfraDiveKit &page) {
             page.SetDB(t.m_data.get());
             page.LoadLists(t.m_kit);
         });
     }},
    {"DiveHistoryWithADay",
     [](WalkPagesTest &t) {
         return t.OpenPage<TfrmDiveHistory>(t.m_folder, {900, 600}, [&](TfrmDiveHistory &window) {
             window.SetDB(t.m_data.get());
             window.LoadHistory(3);
             // LoadHistory has to come first: on an empty list topLevelItem(0) is null and no day
             // would become current for the click that follows.
             window.DayList()->setCurrentItem(window.DayList()->topLevelItem(0));
             window.dxProfileClick();
         });
     }},
    {"ListsEditor",
     [](WalkPagesTest &t) {
         return t.OpenPage<TfrmEditLists>(t.m_folder, {720, 480},
                                          [&](TfrmEditLists &window) { window.SetDB(t.m_data.get()); });
     }},
    {"ListsEditorGear",
     [](WalkPagesTest &t) {
         auto window = t.OpenPage<TfrmEditLists>(t.m_folder, {720, 480},
                                                 [&](TfrmEditLists &lists) { lists.SetDB(t.m_data.get()); });
         // The cast holds because OpenPage built exactly this type. The tab is changed after the
         // window is shown, and still before the language switch.
         static_cast<TfrmEditLists &>(*window).MainTabs()->setCurrentIndex(2);
         return window;
     }},
    {"CylinderEditor",
     [](WalkPagesTest &t) {
         // Nothing to bind, and the empty size lets the editor open at its own size hint.
         return t.OpenPage<TfrmEditCylinder>(t.m_folder, {}, [](TfrmEditCylinder &) {});
     }},
};

INSTANTIATE_TEST_SUITE_P(Pages, WalkPagesTest, ::testing::ValuesIn(kWalk),
                         [](const ::testing::TestParamInfo<WalkCase> &info) {
                             // GoogleTest accepts only unique names of letters, digits and
                             // underscores here. "BoatPage" runs as
                             // Pages/WalkPagesTest.EveryTextIsMarkedAndNoneIsCutAfterTheSwitch/BoatPage.
                             return std::string(info.param.name);
                         });

TEST_P(WalkPagesTest, EveryTextIsMarkedAndNoneIsCutAfterTheSwitch)
{
    // Opened before the switch, so the texts must arrive through the language change and not
    // through construction.
    const std::unique_ptr<QWidget> window = GetParam().open(*this);
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    ExpectNoProblems(window.get());
}

// The dialogs the dive list opens from its menu and its chart, open beside it while the language changes.
class WalkPageDialogsTest : public WalkPagesTest
{
};

// A plain TEST_F: the parameter interface is inherited but no parameter is set, so GetParam must
// not be called here.
TEST_F(WalkPageDialogsTest, TheDiveListsMenusCustomizerAndChartEditorFollowTheSwitch)
{
    auto page = DiveList();
    // Both dialogs are declared after the page they are given, so they are destroyed before it; a
    // stack dialog still parented to a dying page would be deleted twice.
    TfrmCustomizeColumns customizer(page.get());
    customizer.SetGrid(page->Grid());
    customizer.show();
    TfrmChartEditor editor(page->ChartStatistics(), page.get());
    editor.show();
    QApplication::processEvents();
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    ExpectNoProblems(&customizer);
    ExpectNoProblems(&editor);
    // The menus are checked without being opened.
    for (QMenu *menu : {page->DiveMenu(), page->PlainMenu()}) {
        const QStringList problems = pseudolang::MenuProblems(menu);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(WalkPageDialogsTest, PagesBuiltInThePseudoLanguageShowItAndLookRight)
{
    // Switched before anything is built, so the constructors and loading code themselves must
    // produce the marked texts.
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    auto page = DiveList();
    ExpectNoProblems(page.get());
    page->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_dive_list.png"));
    // The same tab as the DiveListStatistics case, which checks its texts; here it is only
    // pictured.
    page->PageControl()->setCurrentIndex(3);
    QApplication::processEvents();
    page->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_dive_list_statistics.png"));
    const auto gear = OpenPage<TfraGear>(m_gear, {700, 500}, [&](TfraGear &p) { p.SetDB(m_data.get()); });
    ExpectNoProblems(gear.get());
    gear->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_gear.png"));
    const auto lists =
        OpenPage<TfrmEditLists>(m_folder, {720, 480}, [&](TfrmEditLists &w) { w.SetDB(m_data.get()); });
    ExpectNoProblems(lists.get());
    lists->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_lists.png"));
    const auto history = OpenPage<TfrmDiveHistory>(m_folder, {900, 600}, [&](TfrmDiveHistory &w) {
        w.SetDB(m_data.get());
        w.LoadHistory(3);
        w.DayList()->setCurrentItem(w.DayList()->topLevelItem(0));
        w.dxProfileClick();
    });
    // isVisible also needs every parent to be shown, which OpenPage has done by now. With the
    // panel hidden, the check below could pass without covering the chart.
    EXPECT_TRUE(static_cast<TfrmDiveHistory &>(*history).ChartPanel()->isVisible())
        << "the day's chart is walked too";
    ExpectNoProblems(history.get());
    history->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_dive_history.png"));
}

} // namespace
