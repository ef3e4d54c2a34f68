// The dive list page on real logbooks: what a folder, the "All dives" folder and a selection list, the
// layouts, statistics and footers, the selection rules with the mouse and the arrow keys, the column
// order and layout kept in the INI file, copy and print.
#include "DiveList.h"

#include "ChartEditor.h"
#include "CustomizeColumns.h"

#include "DataAwareModel.h"
#include "DiveListFixture.h"
#include "ImageList.h"
#include "PageEditors.h"
#include "PdfText.h"
#include "SectionStrip.h"

#include "datastore/helpers/FixString.h"
#include "platform/ChartPoints.h"
#include "platform/Clipboard.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace
{

// Fixture for the tests below. The base class supplies the logbook, the user, the dialogs and the
// reports; this class adds a page wired to recorders. A test adds rows, loads them into the page
// with LoadFolder or ReLoad, acts on the page, then compares the grid, the texts and the
// recorders. Rows must be in the logbook before the load that is to list them.
class DiveListTest : public LogbookPageTest
{
protected:
    // The callbacks go in before SetDB, so no event of the page is missed. They capture the
    // fixture, so a page must not outlive the test; the tests hold it in a local variable. The
    // page is really shown because isVisible() is false for a child of a hidden window, and
    // because clicks need cells with a geometry.
    std::unique_ptr<TfraDiveList> MakePage()
    {
        auto page = std::make_unique<TfraDiveList>();
        // Stores the Id the page holds at the moment of the call, so the vector gives both the
        // number of selection events and the dive each one was about.
        page->OnDiveSelected = [this](TfraDiveList *p) { m_selected.push_back(p->SelectedDiveId); };
        page->OnContentsLoaded = [this](TfraDiveList *p) {
            ++m_loaded;
            // The hook is empty in most tests, and calling an empty std::function throws, hence
            // the check.
            if (m_onLoaded)
                m_onLoaded(p);
        };
        page->SetDB(m_data.get(), &m_owner);
        page->resize(1100, 500);
        page->show();
        return page;
    }
    // One Id with one type, and the third member set to true, which Items() leaves at its default.
    // That flag is how the two kinds of source differ besides their type codes.
    static TDiveListSource Folder(int id) { return {{QString::number(id)}, {QStringLiteral("3")}, true}; }
    // Builds ItemIds and ItemTypes in step, one type for one Id. The type is the same for any item
    // passed in, so a shortcut or a simulation in the list goes in under the code used for a dive.
    // An empty list gives a source without items.
    static TDiveListSource Items(const QList<int> &ids)
    {
        TDiveListSource source;
        for (int id : ids) {
            source.ItemIds << QString::number(id);
            source.ItemTypes << QStringLiteral("33");
        }
        return source;
    }
    // Tree selection and list source name the same folder here, with the tree set first. Tests
    // that need the two to differ call SelectInTree and ReLoad themselves.
    void LoadFolder(TfraDiveList &page, int folder)
    {
        SelectInTree(folder);
        page.ReLoad(Folder(folder));
    }
    // The Name column's texts in the grid's order.
    static QStringList Names(const TfraDiveList &page)
    {
        QStringList names;
        // Reads through the model's row order, so the result follows the current sort. CellText
        // takes the column as its own argument; column 0 of the index serves just to name the row.
        TDataAwareModel *model = page.Grid()->Model();
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->CellText(model->index(r, 0), TfraDiveList::colName);
        return names;
    }
    // For tests that ask which rows are listed and not in what order, so that a change of the
    // default sort does not break them.
    static QStringList SortedNames(const TfraDiveList &page)
    {
        QStringList names = Names(page);
        names.sort();
        return names;
    }
    // Walks the positions from left to right and turns each into its column, so a moved column
    // shows up at its new place. Walking the column numbers instead would hide a wrong order.
    static QStringList VisibleCaptions(const TfraDiveList &page)
    {
        QStringList captions;
        const TDBColumnList *grid = page.Grid();
        for (int position = 0; position < grid->ColumnCount(); ++position) {
            const int column = grid->ColumnAt(position);
            if (grid->IsVisible(column))
                captions << grid->Caption(column);
        }
        return captions;
    }
    // Clicks the middle of the Name cell with a real mouse event, so the page's own selection
    // handling runs. Setting the selection in the model would go round the mouse path that the
    // tests are about. The Name column must be visible and the row inside the viewport.
    static void SelectRow(TfraDiveList &page, int row)
    {
        TDiveListGrid *grid = page.Grid();
        const QModelIndex index = grid->Model()->index(row, TfraDiveList::colName);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
    // Gives -1 for a name that is not listed. Callers pass the result on to index(), so the name
    // must be there. The row holds until the next sort or load; look it up again after either.
    static int RowOf(const TfraDiveList &page, const QString &name)
    {
        return static_cast<int>(Names(page).indexOf(name));
    }
    // The day is a day of May 2007 and must be 1 to 31. The mean depth is half the maximum, and
    // gas mode 0 is the one the statistics count as air. Tests that care about the order or the
    // totals pass their own day, seconds and depth.
    DiveRow Dive(const QString &name, int day, int seconds = 1800, double depth = 12, int gas = 0)
    {
        DiveRow dive;
        dive.name = name;
        dive.start = At(2007, 5, day);
        dive.seconds = seconds;
        dive.maxDepth = depth;
        dive.meanDepth = depth / 2;
        dive.gasMode = gas;
        return dive;
    }

    RecordingOwner m_owner;
    std::vector<int> m_selected;
    // Counts over the whole test and over every page made in it, so a test with several pages has
    // to set it back itself.
    int m_loaded = 0;
    // Runs inside the page's load, while Loading() is still true. That makes it the place to try
    // out what happens when a load is interrupted by another call.
    std::function<void(TfraDiveList *)> m_onLoaded;
};

// ------------------------------------------------------------------------------------------ what is listed

TEST_F(DiveListTest, AnEmptySourceHidesTheGridAndLeavesEverythingElseAsItWas)
{
    const int folder = AddFolder(QStringLiteral("Red Sea"));
    const int reef = AddDive(Dive(QStringLiteral("Reef"), 3), folder);
    auto page = MakePage();
    LoadFolder(*page, folder);
    // The baseline for the check after the empty source: were the grid hidden already, finding it
    // hidden later would prove nothing.
    ASSERT_TRUE(page->Grid()->isVisible());
    // No caption of the list is cut ("Icor" for "Icon").
    for (int c = 0; c < page->Grid()->header()->count(); ++c) {
        // Hidden sections are skipped because Qt reports a size of 0 for them, which would fail
        // the comparison with the width of their caption.
        if (!page->Grid()->header()->isSectionHidden(c)) {
            EXPECT_GE(page->Grid()->header()->sectionSize(c),
                      page->Grid()->header()->fontMetrics().horizontalAdvance(
                          page->Grid()->model()->headerData(c, Qt::Horizontal).toString()))
                << page->Grid()->model()->headerData(c, Qt::Horizontal).toString().toStdString();
        }
    }
    // Query, load count and selection count are taken before the second ReLoad. If the empty
    // source started a load after all, at least one of them should move.
    const QString query = m_data->GetDataSet(page->ListSlot())->CommandText();
    const int loads = m_loaded;
    const size_t selections = m_selected.size();

    // A source without any item is not the same as a folder without rows: here no query runs and
    // no load is reported, so the statistics still show the 1 dive of the folder before. Just the
    // grid goes away.
    page->ReLoad(TDiveListSource{});

    EXPECT_FALSE(page->Grid()->isVisible());
    EXPECT_EQ(m_data->GetDataSet(page->ListSlot())->CommandText(), query);
    EXPECT_EQ(page->SelectedDiveId, reef);
    EXPECT_EQ(page->StatisticText(QStringLiteral("Number of dives: ")), QStringLiteral("1"));
    EXPECT_EQ(m_loaded, loads);
    EXPECT_EQ(m_selected.size(), selections);
}

// The counterpart of the empty source: the folder exists and has no rows, so the load does run,
// reports itself once and replaces the statistics with zeros. The two times differ in form: the
// sum is hh:mm:ss, the average h:mm.ss.
TEST_F(DiveListTest, ALoadWithoutRowsHidesTheGridAndShowsZeroStatisticsInTheUsersDepthUnit)
{
    struct Case {
        int depthUnit;
        const char *maxDepth;
    };
    for (const Case &c : {Case{0, "0 m"}, Case{1, "0 ft"}}) {
        SCOPED_TRACE(c.maxDepth);
        m_data->DepthUnit = c.depthUnit;
        const int empty = AddFolder(QStringLiteral("Empty %1").arg(c.depthUnit));
        auto page = MakePage();
        LoadFolder(*page, empty);
        EXPECT_FALSE(page->Grid()->isVisible());
        EXPECT_EQ(page->StatisticText(QStringLiteral("Number of dives: ")), QStringLiteral("0"));
        EXPECT_EQ(page->StatisticText(QStringLiteral("Current dive time:")), QStringLiteral("00:00:00"));
        EXPECT_EQ(page->StatisticText(QStringLiteral("Avg. dive time:")), QStringLiteral("0:00.00"));
        EXPECT_EQ(page->StatisticText(QStringLiteral("Max depth:")), QString::fromLatin1(c.maxDepth));
        EXPECT_EQ(m_loaded, 1);
        // The counter belongs to the fixture and lives through both passes; without this the
        // second pass would see 2.
        m_loaded = 0;
    }
}

TEST_F(DiveListTest, WhichRowsAFolderTheAllDivesFolderAndASelectionList)
{
    const int folder = AddFolder(QStringLiteral("Trip"));
    const int other = AddFolder(QStringLiteral("Other"));
    DiveRow ignored = Dive(QStringLiteral("Ignored child"), 1);
    ignored.ignored = true;
    // This dive appears in one case and not in another: its own folder lists it although it is
    // ignored, while a selection naming it by Id leaves it out.
    const int ignoredChild = AddDive(ignored, folder);
    AddDive(Dive(QStringLiteral("Child"), 2), folder);
    DiveRow ignoredTarget = Dive(QStringLiteral("Ignored target"), 3);
    ignoredTarget.ignored = true;
    const int hiddenTarget = AddDive(ignoredTarget, other);
    const int target = AddDive(Dive(QStringLiteral("Target"), 4), other);
    // Two shortcuts in the same folder, one to an ignored dive and one to a normal one. Both
    // targets live in the other folder, so they can reach this folder's list through the shortcuts
    // alone.
    AddShortcut(hiddenTarget, folder);
    AddShortcut(target, folder);
    AddDive(Dive(QStringLiteral("Elsewhere"), 5), other);

    struct Case {
        const char *name;
        TDiveListSource source;
        // The item selected in the tree, kept apart from the source because the selection case
        // loads two dives while their folder stays selected.
        int treeItem;
        QStringList names;
    };
    const std::vector<Case> cases = {
        {"a folder lists its children, ignored ones too, and the targets of its shortcuts that are not "
         "ignored",
         Folder(folder),
         folder,
         {QStringLiteral("Child"), QStringLiteral("Ignored child"), QStringLiteral("Target")}},
        {"the All dives folder lists every dive that is not ignored",
         Folder(m_user.allDives),
         m_user.allDives,
         {QStringLiteral("Child"), QStringLiteral("Elsewhere"), QStringLiteral("Target")}},
        {"a selection lists its items without the ignored ones",
         Items({ignoredChild, target}),
         folder,
         {QStringLiteral("Target")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case, so that no rows or layout of the case before can make this one
        // pass.
        auto page = MakePage();
        SelectInTree(c.treeItem);
        page->ReLoad(c.source);
        EXPECT_EQ(SortedNames(*page), c.names);
        EXPECT_TRUE(page->DiveLayout());
    }
}

TEST_F(DiveListTest, TheAllDivesFolderIsKnownByItsIdInEveryLanguageAndAFolderOfThatNameListsItsOwnRows)
{
    AddDive(Dive(QStringLiteral("In all dives"), 1));
    const int trip = AddFolder(QStringLiteral("Trip"));
    AddDive(Dive(QStringLiteral("On the trip"), 2), trip);
    // An ordinary folder that bears the text the program uses for the All dives folder. A page
    // that went by the name would list the whole logbook for it.
    const int namedLikeIt = AddFolder(FixString(12112));
    AddDive(Dive(QStringLiteral("In the look-alike"), 3), namedLikeIt);

    // Another language: the user's folder keeps the name it was created with.
    auto german = std::make_shared<TStringCatalogue>(TStringCatalogue::Parse("12112\tAlle Tauchgänge\n"));
    // Now text 12112 no longer matches the name stored for the user's All dives folder. A
    // comparison of names would miss the folder; the Id in m_user.allDives still finds it, and the
    // three dives from three places are listed.
    SetLanguageCatalogue(german);
    auto page = MakePage();
    LoadFolder(*page, m_user.allDives);
    EXPECT_EQ(SortedNames(*page),
              (QStringList{QStringLiteral("In all dives"), QStringLiteral("In the look-alike"),
                           QStringLiteral("On the trip")}));
    // The catalogue is shared by the whole program, so it has to be taken out again. It also sets
    // up the second half: with the German text gone, the look-alike folder's name equals text
    // 12112 again, and its list must still be its own single dive.
    SetLanguageCatalogue(nullptr);

    LoadFolder(*page, namedLikeIt);
    EXPECT_EQ(Names(*page), QStringList{QStringLiteral("In the look-alike")});
}

TEST_F(DiveListTest, AFolderOfFoldersAndGearTakesThePlainLayoutWhoseDeleteRemovesOnlyAGearLink)
{
    const int kit = AddFolder(QStringLiteral("Kit"));
    AddFolder(QStringLiteral("Spare parts"), kit);
    const int fins = AddItem(ikGearLink, QStringLiteral("Fins"), kit, {{QStringLiteral("ICONID"), 5}});
    auto page = MakePage();
    LoadFolder(*page, kit);

    EXPECT_FALSE(page->DiveLayout());
    EXPECT_EQ(VisibleCaptions(*page),
              (QStringList{QStringLiteral("Icon"), QStringLiteral("Name"), QStringLiteral("Notes")}));
    // Checked in three states: nothing clicked, a folder clicked, a gear link clicked. Delete
    // shows up in the last one alone, so its visibility depends on the type of the selected row
    // and not just on the plain layout.
    EXPECT_FALSE(page->Delete1()->isVisible());
    SelectRow(*page, RowOf(*page, QStringLiteral("Spare parts")));
    EXPECT_FALSE(page->Delete1()->isVisible());
    SelectRow(*page, RowOf(*page, QStringLiteral("Fins")));
    EXPECT_TRUE(page->Delete1()->isVisible());
    // Neither click was on a dive, so OnDiveSelected must have stayed silent although the selected
    // row changed twice.
    EXPECT_TRUE(m_selected.empty());

    // Works on the row selected last, the fins. The test does no reload afterwards: the names
    // checked below show that the page takes the deleted row out of the grid on its own.
    page->Delete1Click();
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("ITEMS"), QStringLiteral("ITEMID = ?"), {fins}), 0);
    EXPECT_EQ(Names(*page), QStringList{QStringLiteral("Spare parts")});
    EXPECT_TRUE(m_dialogs.Calls().empty()) << "deleting a gear link asks nothing";

    // The next dive folder brings the dive columns back, though no layout was ever stored.
    const int dives = AddFolder(QStringLiteral("Dives"));
    AddDive(Dive(QStringLiteral("Reef"), 1), dives);
    LoadFolder(*page, dives);
    EXPECT_TRUE(page->DiveLayout());
    EXPECT_TRUE(VisibleCaptions(*page).contains(QStringLiteral("Max. depth")));
    EXPECT_TRUE(VisibleCaptions(*page).contains(QStringLiteral("Dive time")));
}

TEST_F(DiveListTest, DeleteLeavesEverythingButAGearLinkInPlace)
{
    const int kit = AddFolder(QStringLiteral("Kit"));
    const int spare = AddFolder(QStringLiteral("Spare parts"), kit);
    auto page = MakePage();
    LoadFolder(*page, kit);
    SelectRow(*page, RowOf(*page, QStringLiteral("Spare parts")));
    // The handler is called directly, past the menu, where Delete is hidden for a folder. So the
    // type check has to be in the handler too, and the folder's row must still be counted once.
    page->Delete1Click();
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("ITEMS"), QStringLiteral("ITEMID = ?"), {spare}), 1);
}

// ------------------------------------------------------------------------------------------ statistics

TEST_F(DiveListTest, StatisticsCountDivesByGasModeAndAverageOverEveryRowWhoseTimeWasSummed)
{
    // The five texts follow two different rules. Gas mode 4 is left out of the number of dives,
    // yet its time goes into the sum and its row into the divisor of the average.
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> dives; // gas mode, seconds
        const char *number, *current, *average, *air, *nitrox;
    };
    // First case: 1200 + 1800 + 2400 + 3000 = 8400 s, which is 02:20:00; divided by 4 rows it is
    // 2100 s, 0:35.00, though the number of dives is 2. Second case: 3030 s over 2 rows is 1515 s,
    // 0:25.15, with 0 dives counted. Third case: mode 3 counts as a dive but neither as air nor as
    // nitrox.
    const std::vector<Case> cases = {
        {"air, nitrox and two mixed-air dives",
         {{0, 1200}, {1, 1800}, {4, 2400}, {4, 3000}},
         "2",
         "02:20:00",
         "0:35.00",
         "1",
         "1"},
        {"mixed-air dives only", {{4, 1500}, {4, 1530}}, "0", "00:50:30", "0:25.15", "0", "0"},
        {"one free dive of 61 s", {{3, 61}}, "1", "00:01:01", "0:01.01", "0", "0"},
    };
    // Runs on over the cases, seven dives in all, so each has its own date and name in the one
    // logbook they share.
    int day = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int folder = AddFolder(QString::fromLatin1(c.name));
        // The comma operator raises the day after AddDive has returned, so the name and the date
        // of a dive use the same number.
        for (const auto &[gas, seconds] : c.dives)
            AddDive(Dive(QStringLiteral("Dive %1").arg(day), day, seconds, 10, gas), folder), ++day;
        auto page = MakePage();
        LoadFolder(*page, folder);
        EXPECT_EQ(page->StatisticText(QStringLiteral("Number of dives: ")), QString::fromLatin1(c.number));
        EXPECT_EQ(page->StatisticText(QStringLiteral("Current dive time:")), QString::fromLatin1(c.current));
        EXPECT_EQ(page->StatisticText(QStringLiteral("Avg. dive time:")), QString::fromLatin1(c.average));
        EXPECT_EQ(page->StatisticText(QStringLiteral("Air dives:")), QString::fromLatin1(c.air));
        EXPECT_EQ(page->StatisticText(QStringLiteral("Nitrox dives:")), QString::fromLatin1(c.nitrox));
    }
}

TEST_F(DiveListTest, SimulationsAreListedWithTheirDiveColumnsButLeftOutOfTheStatisticsWhileShortcutsCount)
{
    const int folder = AddFolder(QStringLiteral("Plans"));
    // The simulation is longer and deeper than the real dive on purpose: 3600 s against 1200 s and
    // 40 m against 15 m. If it slipped into the statistics, the number, the sum and the maximum
    // would all change.
    const int simulation =
        AddItem(ikSimulation, QStringLiteral("Plan"), folder,
                {{QStringLiteral("ICONID"), 4},
                 {QStringLiteral("STARTTIME"), TDateTime::FromQDateTime(At(2007, 5, 1)).Val()},
                 {QStringLiteral("DISTANCE"), 3600},
                 {QStringLiteral("D_CUSTOM9"), 40.0}});
    AddDive(Dive(QStringLiteral("Real"), 2, 1200, 15), folder);
    auto page = MakePage();
    LoadFolder(*page, folder);
    ASSERT_EQ(SortedNames(*page), (QStringList{QStringLiteral("Plan"), QStringLiteral("Real")}));
    EXPECT_EQ(page->StatisticText(QStringLiteral("Number of dives: ")), QStringLiteral("1"));
    EXPECT_EQ(page->StatisticText(QStringLiteral("Current dive time:")), QStringLiteral("00:20:00"));
    EXPECT_EQ(page->StatisticText(QStringLiteral("Max depth:")), QStringLiteral("15 m"));
    // The pointer is used again after the second ReLoad below, so the grid has to keep its model
    // object from one load to the next. The indexes are not kept; they are looked up anew after
    // that load.
    TDataAwareModel *model = page->Grid()->Model();
    const QModelIndex plan = model->index(RowOf(*page, QStringLiteral("Plan")), 0);
    // Asks for the text the cell would be painted with. The method gets the column, the record
    // number behind the sorted row and the raw cell text; for the simulation's 3600 s it answers
    // 01:00:00, so simulations are drawn like dives in this column.
    EXPECT_EQ(page->gridItemsCustomDrawCell(TfraDiveList::colDuration, model->RecNoOf(plan),
                                            model->CellText(plan, TfraDiveList::colDuration)),
              QStringLiteral("01:00:00"));

    // A shortcut listed as itself (a selection holding it) counts with its own values.
    const int target = AddDive(Dive(QStringLiteral("Target"), 3, 600, 8));
    const int shortcut = AddItem(ikShortcut, QStringLiteral("Link"), folder,
                                 {{QStringLiteral("I_CUSTOM24"), target},
                                  {QStringLiteral("DISTANCE"), 600},
                                  {QStringLiteral("D_CUSTOM9"), 8.0}});
    // Lists the shortcut row itself, where a folder would list its target. Of the two rows the
    // shortcut counts and the simulation does not, which gives 1 counted row and 600 s, 00:10:00.
    page->ReLoad(Items({shortcut, simulation}));
    EXPECT_EQ(page->Statistics().countedRows, 1);
    EXPECT_EQ(page->StatisticText(QStringLiteral("Current dive time:")), QStringLiteral("00:10:00"));
    // Rows that are no dive show a blank in the dive-only columns.
    const QModelIndex link = model->index(RowOf(*page, QStringLiteral("Link")), 0);
    // The blank is one space, not an empty string. The comparison is exact, so the two are not
    // interchangeable here.
    EXPECT_EQ(page->gridItemsCustomDrawCell(TfraDiveList::colDuration, model->RecNoOf(link),
                                            model->CellText(link, TfraDiveList::colDuration)),
              QStringLiteral(" "));
    // The name column is the counter-check: blanking must be limited to the dive columns, and the
    // text passed in comes back as it was.
    EXPECT_EQ(
        page->gridItemsCustomDrawCell(TfraDiveList::colName, model->RecNoOf(link), QStringLiteral("Link")),
        QStringLiteral("Link"));
}

TEST_F(DiveListTest, StatisticsPanelAddsTheTimeLoggedBeforeAndShowsTheDeepestDiveInFeet)
{
    // 37800 s, shown as 10:30:00. The two dives add 2 x 2700 = 5400 s, an hour and a half, which
    // makes the total of 12:00:00.
    m_data->PreviousDiveTime = 10 * 3600 + 30 * 60;
    m_data->DepthUnit = 1;
    const int folder = AddFolder(QStringLiteral("Deep"));
    AddDive(Dive(QStringLiteral("A"), 1, 2700, 30.4), folder);
    AddDive(Dive(QStringLiteral("B"), 2, 2700, 41.6), folder);
    auto page = MakePage();
    LoadFolder(*page, folder);
    EXPECT_EQ(page->StatisticText(QStringLiteral("Start dive time:")), QStringLiteral("10:30:00"));
    EXPECT_EQ(page->StatisticText(QStringLiteral("Total dive time:")), QStringLiteral("12:00:00"));
    // 41.6 m rounds to 42 m, which is 137.79 ft.
    EXPECT_EQ(page->StatisticText(QStringLiteral("Max depth:")), QStringLiteral("137 ft"));
}

TEST_F(DiveListTest, StatisticsChartDrawsItsThreeSeriesAndLabelsItsAxes)
{
    const int folder = AddFolder(QStringLiteral("Season"));
    // Time and depth both rise with the day: day 1 has 1320 s and 10 m, day 8 has 2160 s and 24 m.
    // The points are spread out, so the markers do not cover one another completely.
    for (int day = 1; day <= 8; ++day)
        AddDive(Dive(QStringLiteral("Dive %1").arg(day), day, 1200 + day * 120, 8 + day * 2), folder);
    auto page = MakePage();
    LoadFolder(*page, folder);
    platform::SeriesChart *chart = page->ChartStatistics();
    ASSERT_EQ(chart->SeriesCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chart->Series(i)->Count(), 8);
    // The days 1 to 8 add up to 36, so the sum is 9600 + 4320 = 13920 s. The last point of a
    // running total holds every dive, so the value does not depend on the order in which the rows
    // are added.
    EXPECT_EQ(chart->Series(2)->YValue(7), double(8 * 1200 + 120 * 36)) << "the cumulative time";

    // Brings the chart's tab to the front and lets the pending layout events run, so that the
    // picture and the screenshot are taken of a chart that has its size.
    page->PageControl()->setCurrentIndex(3);
    QApplication::processEvents();
    const QImage image = chart->RenderImage(700, 400);
    image.save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/dive_list_statistics_chart.png"));
    // Counts pixels that have exactly the series' colour. Smoothed edges are mixed with the
    // background and do not match, which is why the limits below lie well under the full area of
    // the markers.
    int red = 0, blue = 0, depthColour = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c == QColor(Qt::red);
            blue += c == QColor(Qt::blue);
            depthColour += c == QColor(0, 128, 192);
        }
    // Eight points each: squares of 4 by 4 pixels, diamonds and triangles with fewer whole pixels.
    EXPECT_GT(red, 8 * 4);
    EXPECT_GT(blue, 8 * 2);
    EXPECT_GT(depthColour, 8);
    const QImage shot = page->grab().toImage();
    shot.save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/dive_list_statistics_tab.png"));

    struct Case {
        QCPAxis *axis;
        double value;
        int depthUnit;
        const char *label;
    };
    // The running total has a second axis rect of its own; its left axis is a different object
    // from chart->yAxis, and the label method tells them apart by the pointer.
    QCPAxis *custom = chart->axisRects().at(1)->axis(QCPAxis::atLeft);
    // The labels cut and do not round: 1500.9 s is 25 minutes and a bit, shown as 0:25, and 10 m
    // is 32.8 ft, shown as 32. 7260 s is 2:01 and 36000 s is 10:00. The last two cases use the
    // same axis and value, so the unit alone makes the difference.
    for (const Case &c : {Case{chart->yAxis, 1500.9, 0, "0:25"}, Case{chart->yAxis, 7260, 0, "2:01"},
                          Case{custom, 36000, 0, "10:00"}, Case{chart->yAxis2, 10, 1, "32"},
                          Case{chart->yAxis2, 10, 0, "10"}}) {
        SCOPED_TRACE(c.label);
        // Set after the load on purpose: the label follows the unit in force when it is asked for,
        // with no new load in between.
        m_data->DepthUnit = c.depthUnit;
        EXPECT_EQ(page->ChartStatisticsGetAxisLabel(c.axis, c.value), QString::fromLatin1(c.label));
    }
}

// ------------------------------------------------------------------------------------------ footers

TEST_F(DiveListTest, FootersCountTheRowsSumTheTimeAndKeepTheDeepestSeenUntilTheNextLoad)
{
    const int folder = AddFolder(QStringLiteral("Trip"));
    AddDive(Dive(QStringLiteral("Shallow"), 1, 1800, 10), folder);
    // 25.04 m shows that the footer keeps one decimal: it reads 25.0 m. The times add up to 1800 +
    // 2400 = 4200 s, which is 01:10:00. The footer's time text starts with a space, and the
    // comparisons include it.
    const int deep = AddDive(Dive(QStringLiteral("Deep"), 2, 2400, 25.04), folder);
    auto page = MakePage();
    LoadFolder(*page, folder);
    TSectionStrip *footer = page->Footer();
    EXPECT_EQ(footer->CellText(TfraDiveList::colName), QStringLiteral("2"));
    EXPECT_EQ(footer->CellText(TfraDiveList::colMaxDepth), QStringLiteral("Max: 25.0 m"));
    EXPECT_EQ(footer->CellText(TfraDiveList::colDuration), QStringLiteral(" 01:10:00"));

    // The deepest dive leaves the list without a new load: its depth stays in the footer.
    m_data->ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE ITEMID = ?"), {deep});
    // A refresh of the data set is not a load. The row count and the time are worked out again
    // from the one row left, 1800 s, while the maximum only grows and keeps the 25.0 m of the
    // deleted dive.
    m_data->RefreshDataSet1(page->ListSlot());
    EXPECT_EQ(footer->CellText(TfraDiveList::colName), QStringLiteral("1"));
    EXPECT_EQ(footer->CellText(TfraDiveList::colMaxDepth), QStringLiteral("Max: 25.0 m"));
    EXPECT_EQ(footer->CellText(TfraDiveList::colDuration), QStringLiteral(" 00:30:00"));

    // ReLoad is what starts the maximum afresh; now the remaining dive's 10.0 m is the deepest.
    LoadFolder(*page, folder);
    EXPECT_EQ(footer->CellText(TfraDiveList::colMaxDepth), QStringLiteral("Max: 10.0 m"));

    // Numbers of 0 leave both footers blank.
    const int flat = AddFolder(QStringLiteral("Pool"));
    AddDive(Dive(QStringLiteral("Pool"), 3, 0, 0), flat);
    LoadFolder(*page, flat);
    EXPECT_EQ(footer->CellText(TfraDiveList::colMaxDepth), QString());
    EXPECT_EQ(footer->CellText(TfraDiveList::colDuration), QString());
    // The maximum went back from the 10 m of the load before to 0, so the blank footer comes from
    // the value and not from a text left out by chance.
    EXPECT_DOUBLE_EQ(page->RunningMaxDepth(), 0.0);
}

// ------------------------------------------------------------------------------------------ selection

TEST_F(DiveListTest, ClickingADiveSelectsItAndTheFirstRowAfterALoadIsTheSelectedDive)
{
    const int folder = AddFolder(QStringLiteral("Trip"));
    const int a = AddDive(Dive(QStringLiteral("Alpha"), 1), folder);
    const int b = AddDive(Dive(QStringLiteral("Bravo"), 2), folder);
    auto page = MakePage();
    LoadFolder(*page, folder);
    // The Name column sorts descending.
    ASSERT_EQ(Names(*page), (QStringList{QStringLiteral("Bravo"), QStringLiteral("Alpha")}));
    // After a load the page takes the first row of the grid as its selected dive without raising
    // OnDiveSelected. With the descending sort that is Bravo, the dive added last.
    EXPECT_EQ(page->SelectedDiveId, b);
    EXPECT_TRUE(page->FirstItemIsDive());
    EXPECT_TRUE(m_selected.empty()) << "a load selects no dive";

    SelectRow(*page, 1);
    EXPECT_EQ(m_selected, std::vector<int>{a});
    EXPECT_EQ(page->SelectedDiveId, a);

    // Two selected rows select no dive.
    TDiveListGrid *grid = page->Grid();
    // Ctrl adds row 0 to the selected row 1. No event comes for the pair, so m_selected still ends
    // with the dive that was clicked alone.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      grid->visualRect(grid->Model()->index(0, TfraDiveList::colName)).center());
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(m_selected, std::vector<int>{a});
}

TEST_F(DiveListTest, HoldingTheDownArrowOverTenDivesSelectsOnlyTheRowReachedOnRelease)
{
    const int folder = AddFolder(QStringLiteral("Ten"));
    // The number is padded to two digits because names sort as text: without the zero, Dive 10
    // would come between Dive 1 and Dive 2. Descending, row 0 is Dive 10 and row 9 is Dive 01.
    for (int day = 1; day <= 10; ++day)
        AddDive(Dive(QStringLiteral("Dive %1").arg(day, 2, 10, QLatin1Char('0')), day), folder);
    auto page = MakePage();
    LoadFolder(*page, folder);
    SelectRow(*page, 0);
    // The click on row 0 has recorded a dive of its own; it is dropped here so that the vector
    // holds what the keys cause and nothing else.
    m_selected.clear();
    TDiveListGrid *grid = page->Grid();
    grid->setFocus();
    // Nine presses with no release in between, as when the key is held and repeats. They lead from
    // row 0 to row 9. Were the selection raised on each press, the vector would hold nine entries
    // before the release.
    for (int step = 0; step < 9; ++step)
        QTest::keyPress(grid, Qt::Key_Down);
    EXPECT_TRUE(m_selected.empty());
    EXPECT_TRUE(page->ArrowKeyHeld());
    // The release does two things: it raises the one delayed selection, for the row the key has
    // reached, and it ends the held state.
    QTest::keyRelease(grid, Qt::Key_Down);
    ASSERT_EQ(m_selected.size(), 1u);
    TDataAwareModel *model = grid->Model();
    EXPECT_EQ(m_selected.front(), model->CellValue(model->index(9, 0), TfraDiveList::colID).toInt());
    EXPECT_EQ(Names(*page).at(9), QStringLiteral("Dive 01"));
    EXPECT_FALSE(page->ArrowKeyHeld());
}

TEST_F(DiveListTest, ARowWhoseIdIsZeroChangesNothing)
{
    const int kit = AddFolder(QStringLiteral("Kit"));
    AddItem(ikGearLink, QStringLiteral("Mask"), kit);
    // Written with SQL because the row needs the fixed Id 0, and AddItem takes no Id but returns
    // the one it used.
    m_data->ExecQuery(
        QStringLiteral("INSERT INTO ITEMS (ITEMID, TYPE, NAME, PARENT, USERID) VALUES (0, ?, ?, ?, ?)"),
        {int(ikGearLink), QStringLiteral("Zero"), kit, m_user.user});
    auto page = MakePage();
    LoadFolder(*page, kit);
    // The gear link is clicked first to make Delete visible. Just then can the next click show
    // that the row with Id 0 leaves the menu alone and does not merely find it hidden.
    SelectRow(*page, RowOf(*page, QStringLiteral("Mask")));
    ASSERT_TRUE(page->Delete1()->isVisible());
    SelectRow(*page, RowOf(*page, QStringLiteral("Zero")));
    EXPECT_TRUE(page->Delete1()->isVisible()) << "the Id 0 row left the menu as it was";

    const int dives = AddFolder(QStringLiteral("Dives"));
    AddDive(Dive(QStringLiteral("Real"), 1), dives);
    // Turns the same row into a dive and moves it to the dive folder. Its name sorts after Real in
    // descending order, so the first row of the load, and with it SelectedDiveId, is the dive with
    // a proper Id.
    m_data->ExecQuery(QStringLiteral("UPDATE ITEMS SET PARENT = ?, TYPE = ?, NAME = ? WHERE ITEMID = 0"),
                      {dives, int(ikDiveLog), QStringLiteral("A zero dive")});
    LoadFolder(*page, dives);
    const int before = page->SelectedDiveId;
    // Starts from an empty record, so that any entry found below can come from the click on the
    // row with Id 0 alone.
    m_selected.clear();
    SelectRow(*page, RowOf(*page, QStringLiteral("A zero dive")));
    EXPECT_TRUE(m_selected.empty());
    EXPECT_EQ(page->SelectedDiveId, before);
}

TEST_F(DiveListTest, ADoubleClickOnADiveAsksTheOwnerToSelectItAndOnAnythingElseDoesNothing)
{
    const int folder = AddFolder(QStringLiteral("Trip"));
    const int dive = AddDive(Dive(QStringLiteral("Reef"), 1), folder);
    AddItem(ikSimulation, QStringLiteral("Plan"), folder);
    auto page = MakePage();
    LoadFolder(*page, folder);
    TDiveListGrid *grid = page->Grid();
    // The simulation goes first and the dive second. Both get the same click and double click, so
    // the single notification found afterwards, which carries the dive's Id, shows that the
    // simulation sent none.
    for (const QString &name : {QStringLiteral("Plan"), QStringLiteral("Reef")}) {
        const QPoint at =
            grid->visualRect(grid->Model()->index(RowOf(*page, name), TfraDiveList::colName)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    ASSERT_EQ(m_owner.notifications.size(), 1u);
    EXPECT_EQ(m_owner.notifications[0].code, NotifyCode::SelectItem);
    EXPECT_EQ(m_owner.notifications[0].a, dive);
    EXPECT_EQ(m_owner.notifications[0].b, -1);
}

TEST_F(DiveListTest, AReLoadIssuedWhileALoadRunsIsDropped)
{
    const int first = AddFolder(QStringLiteral("First"));
    AddDive(Dive(QStringLiteral("One"), 1), first);
    const int second = AddFolder(QStringLiteral("Second"));
    AddDive(Dive(QStringLiteral("Two"), 2), second);
    auto page = MakePage();
    // Keeps the hook from asking for a load again and again should a nested load ever run: the
    // test would then fail on its counts and not recurse without end.
    bool inner = false;
    m_onLoaded = [&](TfraDiveList *p) {
        EXPECT_TRUE(p->Loading());
        EXPECT_TRUE(p->FirstItemIsDive());
        if (!inner) {
            inner = true;
            p->ReLoad(Folder(second));
        }
    };
    LoadFolder(*page, first);
    // One report for two requests: the nested ReLoad was dropped, neither run at once nor kept for
    // later, and the grid shows the first folder.
    EXPECT_EQ(m_loaded, 1);
    EXPECT_EQ(Names(*page), QStringList{QStringLiteral("One")});
    EXPECT_FALSE(page->Loading());
    // The same request goes through once the first load is over, so the guard is released at the
    // end of a load. The hook runs here as well, but its flag is already set and it asks for
    // nothing.
    LoadFolder(*page, second);
    EXPECT_EQ(Names(*page), QStringList{QStringLiteral("Two")});
}

TEST_F(DiveListTest, WithoutAFreeDataSetSlotTheLoadStopsQuietlyAndTheNextOneTriesAgain)
{
    const int folder = AddFolder(QStringLiteral("Trip"));
    AddDive(Dive(QStringLiteral("Reef"), 1), folder);
    std::vector<int> taken;
    // Takes slots until CreateDataSet returns a negative number. The page is loaded after this, so
    // it finds none free. The last, failing call is the one that leaves the first of the two
    // reports counted below.
    for (int slot = m_data->CreateDataSet(QStringLiteral("SELECT 1")); slot >= 0;
         slot = m_data->CreateDataSet(QStringLiteral("SELECT 1")))
        taken.push_back(slot);
    auto page = MakePage();
    LoadFolder(*page, folder);
    EXPECT_EQ(page->ListSlot(), -1);
    EXPECT_FALSE(page->Grid()->isVisible());
    EXPECT_FALSE(page->Loading());
    EXPECT_TRUE(m_dialogs.Calls().empty()) << "the page adds no message of its own";
    // The layer itself tells of the full slots (its own rule), once for the filling and once for the load.
    ASSERT_EQ(m_reports.size(), 2);
    for (const QString &report : m_reports)
        EXPECT_TRUE(report.contains(QLatin1String("slots are in use"))) << report.toStdString();
    m_reports.clear();
    // Frees exactly one slot, which is enough for the list. The same page is then loaded again, so
    // the failed attempt must not have left it stuck in the loading state.
    m_data->KillDataSet(taken.back());
    LoadFolder(*page, folder);
    EXPECT_GE(page->ListSlot(), 0);
    EXPECT_EQ(Names(*page), QStringList{QStringLiteral("Reef")});
    // This slot was given back above, and the page may have got that very number for its list.
    // Leaving it in the vector would close the page's own data set in the loop below.
    taken.pop_back();
    for (int slot : taken)
        m_data->KillDataSet(slot);
}

// ------------------------------------------------------------------------------------------ details tab

TEST_F(DiveListTest, TheDetailsTabEditsTheNameAndDescriptionOfTheItemSelectedInTheTree)
{
    const int folder = AddFolder(QStringLiteral("Trip"));
    auto page = MakePage();
    // The editors react to focus, and Qt gives focus events to the active window. The test
    // therefore waits until the window is active and stops if that never happens, since the checks
    // below would then fail for the wrong reason.
    QApplication::setActiveWindow(page.get());
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    LoadFolder(*page, folder);
    EXPECT_EQ(page->NameEdit()->text(), QStringLiteral("Trip"));
    page->PageControl()->setCurrentIndex(0);
    page->NameEdit()->setFocus();
    // Selects the old name so that the typed text replaces it; otherwise the keys would be added
    // to Trip.
    page->NameEdit()->selectAll();
    QTest::keyClicks(page->NameEdit(), QStringLiteral("Egypt"));
    QTest::keyClick(page->NameEdit(), Qt::Key_Return);
    EXPECT_EQ(logbook::ItemValue(*m_data, folder, QStringLiteral("NAME")).toString(),
              QStringLiteral("Egypt"));

    page->DescriptionEdit()->setFocus();
    // The two fields store at different moments: the name is posted by Return, the description
    // when the focus leaves it. The check before the focus moves finds the logbook still without
    // the text, the one after it finds Liveaboard.
    QTest::keyClicks(page->DescriptionEdit(), QStringLiteral("Liveaboard"));
    EXPECT_EQ(logbook::ItemValue(*m_data, folder, QStringLiteral("NOTES")).toString(), QString())
        << "posted when the editor is left";
    page->NameEdit()->setFocus();
    EXPECT_EQ(logbook::ItemValue(*m_data, folder, QStringLiteral("NOTES")).toString(),
              QStringLiteral("Liveaboard"));

    // Another item selected in the tree shows its own texts.
    const int other = AddFolder(QStringLiteral("Norway"));
    // There is no ReLoad here: the editors follow the item selected in the tree by themselves, and
    // the description of the item before must not stay behind.
    SelectInTree(other);
    EXPECT_EQ(page->NameEdit()->text(), QStringLiteral("Norway"));
    EXPECT_EQ(page->DescriptionEdit()->toPlainText(), QString());
    page->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/dive_list_details_tab.png"));
}

// ------------------------------------------------------------------------------------------ columns

TEST_F(DiveListTest, ColumnPositionsComeFromTheIniFileWithALaterKeyPushingAnEarlierColumn)
{
    // Each case writes some keys, builds a page and lists the positions to expect. A column
    // without a key starts from its default place and may still end up elsewhere when another
    // column pushes it.
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, int>> keys;
        std::vector<std::pair<int, int>> positions; // column, position
    };
    const std::vector<Case> cases = {
        {"defaults",
         {},
         {{TfraDiveList::colStateImage, 3},
          {TfraDiveList::colDiveNumber, 4},
          {TfraDiveList::colName, 5},
          {TfraDiveList::colDCNumber, 16}}},
        // The name goes to 3 and pushes the icon to 4; the dive number, read last but two, takes 4.
        {"the name before the icon",
         {{"Name", 3}},
         {{TfraDiveList::colName, 3}, {TfraDiveList::colDiveNumber, 4}, {TfraDiveList::colStateImage, 5}}},
        {"two columns swapped",
         {{"Location", 8}, {"Site", 7}},
         {{TfraDiveList::colSite, 7}, {TfraDiveList::colLocation, 8}, {TfraDiveList::colMaxDepth, 9}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TIniFile ini(platform::IniFilePath());
        // Starts each case from an empty section. Pages store their column positions when they are
        // destroyed, and the page of this loop is destroyed after the last statement of the body,
        // so keys of the case before may be there again.
        ini.EraseSection(QString::fromLatin1(TfraDiveList::Section));
        for (const auto &[key, position] : c.keys)
            ini.WriteInteger(QString::fromLatin1(TfraDiveList::Section), QString::fromLatin1(key), position);
        // Built without MakePage: no logbook is set and nothing is loaded, so the positions
        // checked are those the constructor alone has read from the INI file.
        TfraDiveList page;
        for (const auto &[column, position] : c.positions)
            EXPECT_EQ(page.Grid()->PositionOf(column), position) << "column " << column;
        ini.EraseSection(QString::fromLatin1(TfraDiveList::Section));
    }
}

TEST_F(DiveListTest, TheDiveLayoutStoredByTheDestructorComesBackInTheNextPage)
{
    const int folder = AddFolder(QStringLiteral("Trip"));
    AddDive(Dive(QStringLiteral("Reef"), 1), folder);
    {
        // The page lives in a block of its own because the layout is stored by the destructor.
        // Without the block the INI file would be read while the page is still open.
        auto page = MakePage();
        LoadFolder(*page, folder);
        page->Grid()->SetVisible(TfraDiveList::colNotes, false);
        page->Grid()->SetVisible(TfraDiveList::colPartner, true);
        page->Grid()->SetWidth(TfraDiveList::colName, 233);
        page->Grid()->MoveColumn(TfraDiveList::colSite, 7);
    }
    const TIniFile ini(platform::IniFilePath());
    // The default of -1 is no possible position, so a key that was never written cannot pass for a
    // right one.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("DiveList"), QStringLiteral("Site"), -1), 7);
    auto page = MakePage();
    // The position is there before any load, whereas visibility and width are checked after a
    // folder with a dive has put the dive layout in place.
    EXPECT_EQ(page->Grid()->PositionOf(TfraDiveList::colSite), 7);
    LoadFolder(*page, folder);
    EXPECT_FALSE(page->Grid()->IsVisible(TfraDiveList::colNotes));
    EXPECT_TRUE(page->Grid()->IsVisible(TfraDiveList::colPartner));
    EXPECT_EQ(page->Grid()->Width(TfraDiveList::colName), 233);
    EXPECT_EQ(page->Grid()->PositionOf(TfraDiveList::colSite), 7);
}

TEST_F(DiveListTest, APageClosedInThePlainLayoutStoresNoGridLayout)
{
    const int kit = AddFolder(QStringLiteral("Kit"));
    AddItem(ikGearLink, QStringLiteral("Fins"), kit);
    {
        auto page = MakePage();
        LoadFolder(*page, kit);
        ASSERT_FALSE(page->DiveLayout());
    }
    const TIniFile ini(platform::IniFilePath());
    // A page closed in the plain layout writes no key with the layout prefix, so the three plain
    // columns cannot replace the diver's dive layout. The plain positions are still written: Name
    // is at its default place, 5.
    for (const QString &key : ini.ReadSection(QStringLiteral("DiveList")))
        EXPECT_FALSE(key.startsWith(QLatin1String(TDBColumnList::LayoutKeyPrefix))) << key.toStdString();
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("DiveList"), QStringLiteral("Name"), -1), 5);
}

TEST_F(DiveListTest, CustomColumnsTakeTheirCaptionsFromTheSettings)
{
    TIniFile ini(platform::IniFilePath());
    // One caption is written before the page exists and another, CUSTOM3, after it. Both must be
    // shown after LoadFolder, so a load has to read the captions again. CUSTOM1 is never written
    // and falls back to Custom 1.
    ini.WriteString(QStringLiteral("Settings"), QStringLiteral("CUSTOM2"), QStringLiteral("Camera"));
    const int folder = AddFolder(QStringLiteral("Trip"));
    AddDive(Dive(QStringLiteral("Reef"), 1), folder);
    auto page = MakePage();
    page->Grid()->MoveColumn(TfraDiveList::colCustom2, 6);
    page->Grid()->SetVisible(TfraDiveList::colCustom2, true);
    ini.WriteString(QStringLiteral("Settings"), QStringLiteral("CUSTOM3"), QStringLiteral("Lamp"));
    LoadFolder(*page, folder);
    EXPECT_EQ(page->Grid()->Caption(TfraDiveList::colCustom1), QStringLiteral("Custom 1"));
    EXPECT_EQ(page->Grid()->Caption(TfraDiveList::colCustom2), QStringLiteral("Camera"));
    EXPECT_EQ(page->Grid()->Caption(TfraDiveList::colCustom3), QStringLiteral("Lamp"));
    EXPECT_EQ(page->Grid()->PositionOf(TfraDiveList::colCustom2), 6)
        << "a new caption keeps the column's place";
    EXPECT_TRUE(page->Grid()->IsVisible(TfraDiveList::colCustom2));
    // The caption is kept in the grid's column and also given out by the model as header data; the
    // two have to change together.
    EXPECT_EQ(page->Grid()->Model()->headerData(TfraDiveList::colCustom3, Qt::Horizontal).toString(),
              QStringLiteral("Lamp"));
}

TEST_F(DiveListTest, ALanguageChangeSetsEveryCaptionAgainAndKeepsTheRowsTheSortAndTheSelection)
{
    TIniFile ini(platform::IniFilePath());
    ini.WriteString(QStringLiteral("Settings"), QStringLiteral("CUSTOM2"), QStringLiteral("Camera"));
    const int folder = AddFolder(QStringLiteral("Trip"));
    AddDive(Dive(QStringLiteral("Alpha"), 3, 1200, 30), folder);
    AddDive(Dive(QStringLiteral("Bravo"), 1, 1800, 10), folder);
    auto page = MakePage();
    LoadFolder(*page, folder);
    page->Grid()->MoveColumn(TfraDiveList::colSite, 5);
    QHeaderView *header = page->Grid()->header();
    // Clicks six pixels inside the left edge of the header section, since a press right on the
    // border between two sections would take hold of the column's width.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(TfraDiveList::colMaxDepth) + 6, header->height() / 2));
    // The order is the same as under the default sort by name, descending: Bravo also has the
    // smaller depth, 10 m against 30 m. So the rows alone do not prove the sort; the check of the
    // sort indicator further down does.
    ASSERT_EQ(Names(*page), (QStringList{QStringLiteral("Bravo"), QStringLiteral("Alpha")}));
    SelectRow(*page, RowOf(*page, QStringLiteral("Bravo")));
    const QStringList names = Names(*page);
    ASSERT_EQ(page->Grid()->selectionModel()->selectedRows().size(), 1);

    WrappingTranslator translator;
    // Installing a translator makes Qt send language change events. The page redoes its texts in
    // answer to them, so events are processed before anything is checked. The translator puts its
    // texts in angle brackets, which shows which captions were really translated.
    QCoreApplication::installTranslator(&translator);
    QApplication::processEvents();

    EXPECT_EQ(page->Grid()->Caption(TfraDiveList::colMaxDepth), QStringLiteral("<Max. depth>"));
    EXPECT_EQ(page->Grid()->Model()->headerData(TfraDiveList::colName, Qt::Horizontal).toString(),
              QStringLiteral("<Name>"));
    EXPECT_EQ(page->Grid()->Caption(TfraDiveList::colCustom2), QStringLiteral("Camera"))
        << "a caption the diver chose is no text of the program";
    // The tab is found through the grid's parent widget and not by a fixed number, so the check
    // holds if the tabs are put in another order.
    EXPECT_EQ(page->PageControl()->tabText(page->PageControl()->indexOf(page->Grid()->parentWidget())),
              QStringLiteral("<Contents>"));
    EXPECT_EQ(page->Customizecolumns1()->text(), QStringLiteral("<Customize columns>"));
    EXPECT_EQ(page->Footer()->CellText(TfraDiveList::colMaxDepth), QStringLiteral("<Max: %1>").arg("30.0 m"))
        << "the footer's caption is made again with its value";
    // The translated footer is longer than the one the column was sized for, so the width has to
    // be worked out again after the language change.
    EXPECT_GE(
        page->Grid()->Width(TfraDiveList::colMaxDepth),
        page->Footer()->fontMetrics().horizontalAdvance(page->Footer()->CellText(TfraDiveList::colMaxDepth)))
        << "the longer footer is not cut";
    EXPECT_EQ(page->StatisticText(QStringLiteral("Number of dives: ")), QStringLiteral("2"));
    // The list did not reload: the rows, their order, the selection, the column's place and the sort stay.
    EXPECT_EQ(Names(*page), names);
    const QModelIndexList selected = page->Grid()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(page->Grid()->Model()->CellText(selected.first(), TfraDiveList::colName),
              QStringLiteral("Bravo"));
    EXPECT_EQ(page->Grid()->PositionOf(TfraDiveList::colSite), 5);
    EXPECT_EQ(page->Grid()->header()->sortIndicatorSection(), int(TfraDiveList::colMaxDepth));
    for (int c = 0; c < page->Grid()->ColumnCount(); ++c) {
        if (!page->Grid()->IsVisible(c))
            continue;
        EXPECT_GE(page->Grid()->Width(c), page->Grid()->CaptionWidth(c))
            << page->Grid()->Caption(c).toStdString();
    }

    // Has to come out before the variable goes out of scope. It also tests the way back: the
    // captions return to the plain texts, so they are made from the source text and not from the
    // translated one.
    QCoreApplication::removeTranslator(&translator);
    QApplication::processEvents();
    EXPECT_EQ(page->Grid()->Caption(TfraDiveList::colMaxDepth), QStringLiteral("Max. depth"));
    EXPECT_EQ(page->Footer()->CellText(TfraDiveList::colMaxDepth), QStringLiteral("Max: 30.0 m"));
}

// ------------------------------------------------------------------------------------------ copy and print

TEST_F(DiveListTest, CopyPutsTheRowsOnTheClipboardAsTabSeparatedTextInTheGridsColumnOrder)
{
    platform::MemoryClipboard clipboard;
    // Puts the memory clipboard in place of the real one for the length of the test, so the text
    // can be read back and the clipboard of the desktop is left alone.
    platform::ScopedClipboard installed(clipboard);
    const int folder = AddFolder(QStringLiteral("Trip"));
    // A tab inside a name would split one cell into two and shift the columns after it. The copy
    // is expected to turn it into a space, Wreck night.
    DiveRow tabbed = Dive(QStringLiteral("Wreck\tnight"), 1, 2400, 31.2, 1);
    AddDive(tabbed, folder);
    AddDive(Dive(QStringLiteral("Reef"), 2, 1800, 12.0, 0), folder);
    AddDive(Dive(QStringLiteral("Drift"), 3, 3000, 18.5, 4), folder);
    auto page = MakePage();
    LoadFolder(*page, folder);
    page->Grid()->MoveColumn(TfraDiveList::colDuration, 5);

    // Empty lines are dropped, but empty cells between tabs are kept. Dropping those as well would
    // make a row with a blank field shorter than the captions and move its later values.
    auto parse = [&] {
        std::vector<QStringList> rows;
        for (const QString &line : clipboard.Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            rows.push_back(line.split(QLatin1Char('\t')));
        return rows;
    };
    // No row has been clicked, so the whole list is copied: one line of captions and three dives.
    page->Copy1Click();
    std::vector<QStringList> rows = parse();
    ASSERT_EQ(rows.size(), 4u);
    // The expected captions come from the grid as it stands, after the move, less the two columns
    // that are not copied. The cells are then found by caption, so the test does not depend on
    // fixed column numbers.
    QStringList captions = VisibleCaptions(*page);
    captions.removeAll(QStringLiteral("Icon"));
    captions.removeAll(QStringLiteral("Annotations"));
    EXPECT_EQ(rows[0], captions);
    const int name = static_cast<int>(captions.indexOf(QStringLiteral("Name")));
    const int time = static_cast<int>(captions.indexOf(QStringLiteral("Dive time")));
    const int depth = static_cast<int>(captions.indexOf(QStringLiteral("Max. depth")));
    const int gas = static_cast<int>(captions.indexOf(QStringLiteral("Gas mode")));
    EXPECT_LT(time, name) << "the dive time was moved before the name";
    QStringList names;
    for (size_t r = 1; r < rows.size(); ++r) {
        // Stops the test at a row of the wrong length, because the lines below index into the rows
        // by the places found in the captions.
        ASSERT_EQ(rows[r].size(), captions.size()) << rows[r].join(QLatin1Char('|')).toStdString();
        names << rows[r][name];
    }
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Wreck night"), QStringLiteral("Reef"), QStringLiteral("Drift")}));
    EXPECT_EQ(rows[1][time], QStringLiteral("00:40:00"));
    EXPECT_EQ(rows[1][depth], QStringLiteral("31.2 m"));
    EXPECT_EQ(rows[1][gas], QStringLiteral("Nitrox"));
    EXPECT_EQ(rows[3][gas], QStringLiteral("Mixed Air"));

    // Two selected rows copy only those.
    SelectRow(*page, 0);
    TDiveListGrid *grid = page->Grid();
    // Selects rows 0 and 2 and leaves out the middle one, so the copy cannot pass by taking the
    // whole range between them. Three lines are the captions and the two dives.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      grid->visualRect(grid->Model()->index(2, TfraDiveList::colName)).center());
    page->Copy1Click();
    rows = parse();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][name], QStringLiteral("Wreck night"));
    EXPECT_EQ(rows[2][name], QStringLiteral("Drift"));
}

TEST_F(DiveListTest, PrintWritesTheListThroughTheGridReport)
{
    const int folder = AddFolder(QStringLiteral("Trip"));
    AddDive(Dive(QStringLiteral("Blue Hole"), 1, 2400, 31.2), folder);
    AddDive(Dive(QStringLiteral("Canyon"), 2, 1800, 22.0), folder);
    auto page = MakePage();
    LoadFolder(*page, folder);
    const QString pdf = Path(QStringLiteral("list.pdf"));
    // Sends the report to a file, so the test can read the pages back as text. The last check
    // makes sure that no dialog was raised on the way.
    page->SetPrintOutput(pdf);
    page->Print1Click();
    ASSERT_EQ(pdftext::PageCount(pdf), 1);
    const QString text = pdftext::LayoutText(pdf);
    for (const char *expected : {"Name", "Blue Hole", "Canyon", "31.2 m", "00:40:00", "List"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(m_dialogs.Calls().empty());
}

TEST_F(DiveListTest, ScreenshotOfAFolderWithItsDives)
{
    const int folder = AddFolder(QStringLiteral("Red Sea 2007"));
    const char *sites[] = {"Ras Mohammed", "Thistlegorm", "Jackfish Alley", "Shark Reef", "Yolanda"};
    // Five dives of growing length and depth, from 2580 s and 17.3 m to 3300 s and 30.5 m, with
    // odd days on gas mode 1 and even days on 0, so that the picture shows different values in
    // each row.
    for (int day = 1; day <= 5; ++day) {
        DiveRow dive =
            Dive(QString::fromLatin1(sites[day - 1]), day, 2400 + day * 180, 14 + day * 3.3, day % 2);
        const int id = AddDive(dive, folder);
        // Fills columns that Dive() does not set, by a direct update of the row just added.
        m_data->ExecQuery(QStringLiteral("UPDATE ITEMS SET T_CUSTOM3 = ?, T_CUSTOM4 = ?, I_CUSTOM11 = ?, "
                                         "T_CUSTOM1 = ?, I_CUSTOM23 = ?, MEMO = ? WHERE ITEMID = ?"),
                          {QStringLiteral("Egypt"), QString::fromLatin1(sites[day - 1]), day,
                           QStringLiteral("Nembo9"), day, QStringLiteral("Good visibility"), id});
    }
    auto page = MakePage();
    TImageList icons;
    // Twenty plain squares stand in for the real icons. Number 3 has a colour of its own, so the
    // picture shows which index a row has drawn.
    for (int i = 0; i < 20; ++i) {
        QPixmap pixmap(16, 16);
        pixmap.fill(i == 3 ? Qt::darkBlue : Qt::gray);
        icons.Add(QIcon(pixmap));
    }
    page->SetStateImages(&icons);
    LoadFolder(*page, folder);
    QApplication::processEvents();
    const QImage shot = page->grab().toImage();
    ASSERT_TRUE(shot.save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/dive_list_contents.png")));
    // The footer's depth cell lies under the depth column.
    const QRect cell = page->Footer()->CellRect(TfraDiveList::colMaxDepth);
    const QRect header = page->Grid()->header()->geometry();
    EXPECT_FALSE(cell.isEmpty());
    // Footer and header are separate widgets with their own coordinates, so both left edges are
    // mapped to the page before they are compared.
    EXPECT_EQ(
        page->Footer()->mapTo(page.get(), cell.topLeft()).x(),
        page->Grid()
            ->header()
            ->mapTo(page.get(),
                    QPoint(page->Grid()->header()->sectionViewportPosition(TfraDiveList::colMaxDepth), 0))
            .x());
    (void)header;
}

TEST_F(DiveListTest, AClickedHeaderSortsTheRowsAndAPictureColumnDoesNot)
{
    const int folder = AddFolder(QStringLiteral("Trip"));
    AddDive(Dive(QStringLiteral("Alpha"), 3, 1200, 30), folder);
    AddDive(Dive(QStringLiteral("Bravo"), 1, 1800, 10), folder);
    AddDive(Dive(QStringLiteral("Charlie"), 2, 600, 20), folder);
    auto page = MakePage();
    LoadFolder(*page, folder);
    QHeaderView *header = page->Grid()->header();
    auto click = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 6, header->height() / 2));
    };
    // The depths are 30, 10 and 20 m. The first click sorts ascending, Bravo, Charlie, Alpha; the
    // second click on the same header turns the order round.
    click(TfraDiveList::colMaxDepth);
    EXPECT_EQ(Names(*page),
              (QStringList{QStringLiteral("Bravo"), QStringLiteral("Charlie"), QStringLiteral("Alpha")}));
    click(TfraDiveList::colMaxDepth);
    EXPECT_EQ(Names(*page),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Charlie"), QStringLiteral("Bravo")}));
    // The click on the icon column must leave the order as it is and also keep the sort indicator
    // on the depth, or the header would point at a column the rows are not sorted by.
    click(TfraDiveList::colStateImage);
    EXPECT_EQ(Names(*page),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Charlie"), QStringLiteral("Bravo")}));
    EXPECT_EQ(header->sortIndicatorSection(), int(TfraDiveList::colMaxDepth));
    // A newly clicked column starts ascending even though the depth was last sorted descending:
    // days 1, 2 and 3 are Bravo, Charlie and Alpha.
    click(TfraDiveList::colDate);
    EXPECT_EQ(Names(*page),
              (QStringList{QStringLiteral("Bravo"), QStringLiteral("Charlie"), QStringLiteral("Alpha")}));
}

TEST_F(DiveListTest, TheChartEditorHidesSeriesAndFixesAxisRanges)
{
    const int folder = AddFolder(QStringLiteral("Trip"));
    AddDive(Dive(QStringLiteral("Alpha"), 1, 1200, 30), folder);
    AddDive(Dive(QStringLiteral("Bravo"), 2, 1800, 10), folder);
    auto page = MakePage();
    LoadFolder(*page, folder);
    platform::SeriesChart *chart = page->ChartStatistics();
    TfrmChartEditor editor(chart, page.get());
    ASSERT_EQ(editor.SeriesBoxes().size(), 3);
    EXPECT_EQ(editor.SeriesBoxes()[1]->text(), QStringLiteral("Max depth"));
    editor.SeriesBoxes()[1]->setChecked(false);
    // Looks the row up by its axis pointer, as the chart has several axes and their order in the
    // editor is not part of what is tested. The check for end() must come before the row is used.
    const auto row = std::find_if(editor.AxisRows().begin(), editor.AxisRows().end(),
                                  [&](const TfrmChartEditor::AxisRow &r) { return r.axis == chart->yAxis; });
    ASSERT_NE(row, editor.AxisRows().end());
    // The automatic range is switched off first, so that the two values typed in count as fixed
    // limits. The editor's settings are then handed to the chart by Apply(), which covers the
    // hidden series and the range together.
    row->automatic->setChecked(false);
    row->minimum->setValue(0);
    row->maximum->setValue(3600);
    editor.Apply();
    EXPECT_FALSE(chart->Series(1)->Active());
    EXPECT_TRUE(chart->Series(0)->Active());
    EXPECT_EQ(chart->yAxis->range().lower, 0);
    EXPECT_EQ(chart->yAxis->range().upper, 3600);
}

TEST_F(DiveListTest, CustomizeColumnsHandsTheGridToTheCustomizer)
{
    const int folder = AddFolder(QStringLiteral("Trip"));
    AddDive(Dive(QStringLiteral("Alpha"), 1), folder);
    auto page = MakePage();
    LoadFolder(*page, folder);
    QStringList offered;
    // The dialog is modal, so the click below does not return while it is open. The timer is
    // therefore set up beforehand; it fires in the dialog's own event loop, reads the list and
    // closes the dialog with reject().
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TfrmCustomizeColumns *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (int i = 0; i < dialog->lbColumns()->count(); ++i)
            offered << dialog->lbColumns()->item(i)->text();
        dialog->reject();
    });
    page->Customizecolumns1Click();
    // The icon column has no entry to switch off, while ordinary columns are offered.
    EXPECT_FALSE(offered.contains(QStringLiteral("Icon")));
    EXPECT_TRUE(offered.contains(QStringLiteral("Max. depth")));
    EXPECT_TRUE(offered.contains(QStringLiteral("Partner")));
}

} // namespace
