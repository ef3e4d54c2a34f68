// The simulation details page on a logbook with simulations built in code: the settings rows and the
// columns they store, the nitrox tab, the samples' re-timing, temperatures and header depths, the surface
// interval, the SAC recalculation, and the guards against the page's own notifications.
#include "TfraSimuDetails.h"

#include "ButtonPageControl.h"
#include "DataAwareEditors.h"
#include "DataAwareGrid.h"
#include "DataAwareModel.h"
#include "LogbookFixture.h"
#include "SettingsUnits.h"
#include "SimulationItems.h"
#include "SimulationSac.h"

#include "datastore/TADODataSet.h"
#include "datastore/TNembo9Data.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

// GoogleTest finds this through QString's own namespace, so it has to stay global and outside the
// unnamed namespace below. It makes failed comparisons show the text in quotes.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{

using logbook::ItemValue;

// With the comma the thousand separator changes too, because the two must differ; without it the
// default settings stay as they are.
platform::RegionalSettings WithDecimalComma(bool comma)
{
    platform::RegionalSettings settings;
    if (comma) {
        settings.decimalSeparator = QLatin1Char(',');
        settings.thousandSeparator = QLatin1Char('.');
    }
    return settings;
}

// Every test starts with the page showing m_sim, whose four samples lie at 3, 10, 20 and 6 m,
// while m_other serves as the control that must not change. Tests work the page's widgets and then
// compare the tree's current row, the stored item and the samples.
class SimuDetailsTest : public ::testing::Test
{
protected:
    explicit SimuDetailsTest(bool decimalComma = false)
        : m_folders(platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ"))),
          m_installDialogs(m_dialogs), m_regional(WithDecimalComma(decimalComma))
    {
        m_db = std::make_unique<TNembo9Data>();
        // Errors are gathered here and judged in the destructor, so an unexpected report fails any
        // test.
        m_db->SetErrorReporter([this](const QString &text) { m_reports << text; });
        m_user = logbook::AddUserWithTree(*m_db, QStringLiteral("Anna"));
        m_sim = AddSimulation(QStringLiteral("Reef plan"), {});
        for (double depth : {3.0, 10.0, 20.0, 6.0})
            AddSample(m_sim, depth);
        // Another item's samples, which the page must leave alone.
        m_other = AddSimulation(QStringLiteral("Wall plan"), {{QStringLiteral("I_CUSTOM7"), 100}});
        AddSample(m_other, 12);
        // Runs once both simulations exist and before Show looks them up in the tree. It is an
        // EXPECT because GoogleTest's ASSERT macros cannot be used in a constructor.
        EXPECT_NE(m_db->CreateItems(m_user.user), -1);

        m_page = new TfraSimuDetails(&m_window);
        // A layout built with a widget as its parent installs itself there, which is why the next
        // line can fetch it with layout().
        new QVBoxLayout(&m_window);
        m_window.layout()->addWidget(m_page);
        m_window.resize(640, 480);
        m_page->SetDB(m_db.get());
        // Set before the first Show, so a notification sent while the page merely loads would be
        // counted too.
        m_page->OnSettingsChanged = [this](QObject *page) {
            EXPECT_EQ(page, m_page);
            ++m_settingsChanged;
        };
        Show(m_sim);
    }
    ~SimuDetailsTest() override
    {
        // A test that provokes an error on purpose has to clear both lists before it ends.
        EXPECT_TRUE(m_reports.isEmpty()) << m_reports.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(m_dialogs.Messages().isEmpty())
            << m_dialogs.Messages().join(QLatin1Char('\n')).toStdString();
    }

    int AddSimulation(const QString &name, const QVariantMap &more)
    {
        return simulations::AddSimulation(*m_db, m_user, name, more);
    }
    void AddSample(int logId, double depth) { simulations::AddSample(*m_db, logId, depth); }

    // Selects the item in the tree data set, as the logbook tree does, and lets the page show it.
    void Show(int itemId)
    {
        // ReLoad works from the tree's current record, so the cursor must move first. A failed
        // ASSERT leaves only this helper, without the reload, and the calling test runs on.
        ASSERT_TRUE(
            m_db->LocateDataSetRecord(m_db->TreeSlot, QStringLiteral("ITEMID"), itemId, false, false));
        m_page->ReLoad();
    }
    TADODataSet &Items() { return *m_db->GetDataSet(m_db->TreeSlot); }
    QVariant Field(const char *column) { return m_db->ReadField(m_db->TreeSlot, QLatin1String(column)); }
    // Reads by item ID, by default m_sim, and so does not depend on the tree's cursor; Field reads
    // whichever row the cursor is on.
    QVariant Stored(const char *column, int id = -1)
    {
        return ItemValue(*m_db, id == -1 ? m_sim : id, QLatin1String(column));
    }
    std::vector<double> SampleColumn(const char *column, int logId)
    {
        std::vector<double> values;
        // The column name is put into the text because SQL parameters can stand only for values.
        // Sorted by time, value i belongs to the ith sample added; a null reads as 0.
        int q = m_db->CreateDataSet(
            QStringLiteral("SELECT %1 FROM TRACKPOINTS WHERE LOGID = %2 ORDER BY SAMPLETIME")
                .arg(QLatin1String(column))
                .arg(logId));
        m_db->OpenDataSet(q);
        for (m_db->FirstDataSetRecord(q); !m_db->GetDataSet(q)->Eof(); m_db->NextDataSetRecord(q))
            values.push_back(m_db->ReadField(q, QLatin1String(column)).toDouble());
        m_db->KillDataSet(q);
        return values;
    }

    void ShowWindow()
    {
        // A widget reports focus only in the active window, so tests that enter or leave an editor
        // call this first.
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }
    void Focus(QWidget *w)
    {
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w->hasFocus());
    }
    // Leaves the focused editor for the page's buttons.
    void Leave() { Focus(m_page->PageControl1->PageButton(0)); }
    // A real mouse click runs the row's change callback, as a user's choice does.
    void Click(TfraKelvSettingsUnits *row, int index) { QTest::mouseClick(row->Item(index), Qt::LeftButton); }

    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders;
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_installDialogs;
    platform::ScopedRegional m_regional;
    std::unique_ptr<TNembo9Data> m_db;
    QStringList m_reports;
    logbook::UserTree m_user;
    int m_sim = -1;
    int m_other = -1;
    QWidget m_window;
    TfraSimuDetails *m_page = nullptr;
    int m_settingsChanged = 0;
};

TEST_F(SimuDetailsTest, ReLoadShowsTheItemsStoredSettings)
{
    EXPECT_EQ(m_page->ItemID, m_sim);
    EXPECT_EQ(m_page->GasModelSet->SelectedIndex, 0);
    EXPECT_EQ(m_page->altmodeSet->SelectedIndex, 1);
    EXPECT_EQ(m_page->pmodeSet->SelectedIndex, 2);
    EXPECT_EQ(m_page->RGBMSet->SelectedIndex, 1);
    EXPECT_EQ(m_page->HPSet->SelectedIndex, 0);
    EXPECT_EQ(m_page->HPSet->Item(1)->text(), QStringLiteral(" off "));
    for (TfraKelvSettingsUnits *row :
         {m_page->GasModelSet, m_page->altmodeSet, m_page->pmodeSet, m_page->RGBMSet, m_page->HPSet})
        EXPECT_EQ(row->width(), 300);
    // The text reads hours:minutes.seconds, so this is one hour.
    EXPECT_EQ(m_page->dxSurfaceTime->Text(), QStringLiteral("01:00.00"));
    EXPECT_EQ(m_page->dblblDiveNumber->text(), QStringLiteral("7"));
    EXPECT_EQ(m_page->dblblDuration->text(), QStringLiteral("00:04:00"));
    EXPECT_EQ(m_page->dbSimSampleRate->Text(), QStringLiteral("60 sec"));
    EXPECT_EQ(m_page->dxCylUnit->Text(), QStringLiteral("liters"));
    EXPECT_EQ(m_page->dxDCModel->Text(), QStringLiteral("Nembo9"));
    EXPECT_EQ(m_page->dxWaterTempMax->Text(), QStringLiteral("18 °C"));
    EXPECT_EQ(m_page->dxdbGrid->RowCount(), 4);
    EXPECT_EQ(m_page->dxdbGrid->CellText(2, QStringLiteral("colDepth")), QStringLiteral("20.0 m"));
    // The first sample lies one interval after the start, not at zero, so row 2 stands at 3 * 60
    // s.
    EXPECT_EQ(m_page->dxdbGrid->CellText(2, QStringLiteral("colTime")), QStringLiteral("00:03:00"));
    // The footer shows the deepest sample; a sum would be 39 and an average 9.75.
    EXPECT_EQ(m_page->dxdbGrid->FooterText(QStringLiteral("colDepth")), QStringLiteral("20.0 m"));
    EXPECT_EQ(m_page->PageControl1->ActivePage(), m_page->TabSheet2);
}

TEST_F(SimuDetailsTest, ReLoadNeitherWritesNorReportsWhileItChoosesTheRows)
{
    // The other simulation differs in every row; choosing them fires the rows' change callbacks.
    m_db->ExecQuery(
        QStringLiteral("UPDATE ITEMS SET I_CUSTOM1 = 2, I_CUSTOM2 = 0, I_CUSTOM3 = 0, B_CUSTOM1 = 1 "
                       "WHERE ITEMID = ?"),
        {m_other});
    // The UPDATE went past the tree's data set, which would otherwise still hold the old values
    // when Show reads them.
    m_db->RefreshDataSet1(m_db->TreeSlot);
    Show(m_other);
    EXPECT_EQ(m_page->GasModelSet->SelectedIndex, 2);
    EXPECT_EQ(m_page->HPSet->SelectedIndex, 1);
    EXPECT_EQ(m_settingsChanged, 0);
    // An edit left open by the row callbacks would show here as another state.
    EXPECT_EQ(Items().State(), dsBrowse);
    EXPECT_FALSE(m_page->Reloading);
    EXPECT_FALSE(m_page->Loading);
    EXPECT_FALSE(m_page->LoadingSamples);
    EXPECT_EQ(Stored("I_CUSTOM1", m_other).toInt(), 2);
    EXPECT_EQ(Stored("I_CUSTOM7", m_other).toInt(), 100);
    // While samples load, ReLoad does nothing.
    m_page->LoadingSamples = true;
    Show(m_sim);
    // The tree has moved to m_sim, but the page still carries the other item's ID, so the guard
    // stops the whole reload and not just the samples.
    EXPECT_EQ(m_page->ItemID, m_other);
}

TEST_F(SimuDetailsTest, AnRgbmValueWithoutAnItemChoosesNothingAndStaysStored)
{
    // Makes sure a row was chosen before, so the -1 below is a real change and not the initial
    // state.
    ASSERT_EQ(m_page->RGBMSet->SelectedIndex, 1);
    Show(m_other); // I_CUSTOM7 100, as dive logs store it
    EXPECT_EQ(m_page->RGBMSet->SelectedIndex, -1);
    EXPECT_FALSE(m_page->RGBMSet->Item(1)->font().bold());
    // Changing another row posts the item. The RGBM row has no choice then, and its -1 must not
    // replace the stored 100.
    Click(m_page->altmodeSet, 2);
    EXPECT_EQ(Stored("I_CUSTOM2", m_other).toInt(), 2);
    EXPECT_EQ(Stored("I_CUSTOM7", m_other).toInt(), 100);
}

TEST_F(SimuDetailsTest, EachSettingsRowStoresItsColumnAndHpOffIsTrue)
{
    // The column holds "off", not "on": index 1 stores true and index 0 is false.
    Click(m_page->HPSet, 1); // "off"
    EXPECT_EQ(Stored("B_CUSTOM1").toBool(), true);
    EXPECT_EQ(m_settingsChanged, 1);
    // Each click picks an index other than the current one (1 to 0, 2 to 1, 1 to 0), so the stored
    // numbers prove that a write took place.
    Click(m_page->altmodeSet, 0);
    Click(m_page->pmodeSet, 1);
    Click(m_page->RGBMSet, 0);
    EXPECT_EQ(Stored("I_CUSTOM2").toInt(), 0);
    EXPECT_EQ(Stored("I_CUSTOM3").toInt(), 1);
    EXPECT_EQ(Stored("I_CUSTOM7").toInt(), 0);
    EXPECT_EQ(Items().State(), dsBrowse); // posted
    Show(m_other);                        // "on"
    EXPECT_EQ(m_page->HPSet->SelectedIndex, 0);
    // Going to the other item and back makes the page choose its rows anew from the data instead
    // of keeping what was clicked.
    Show(m_sim);
    EXPECT_EQ(m_page->HPSet->SelectedIndex, 1); // "off" again
    EXPECT_EQ(m_page->altmodeSet->SelectedIndex, 0);
}

TEST_F(SimuDetailsTest, TheGasModelSwitchesTheNitroxTabAndComputesTheMixesAtOnce)
{
    Click(m_page->GasModelSet, 2); // Gauge
    EXPECT_FALSE(m_page->ScrollBox2->isEnabled());
    // isHidden is asked because the window is not shown here; isVisible would be false whatever
    // the page did.
    EXPECT_FALSE(m_page->lblNitroxWarn->isHidden());
    // Emptied first, so the text expected below must have been computed by the switch to nitrox.
    m_page->editMaxDepth1->clear();
    Click(m_page->GasModelSet, 1); // Nitrox
    EXPECT_TRUE(m_page->ScrollBox2->isEnabled());
    EXPECT_TRUE(m_page->lblNitroxWarn->isHidden());
    EXPECT_EQ(m_page->editMaxDepth1->text(), QStringLiteral("32.6 m")); // 32 % at 1.4 bar
    EXPECT_EQ(Stored("I_CUSTOM1").toInt(), 1);
    // ReLoad alone leaves the tab as the last change set it.
    Click(m_page->GasModelSet, 0);
    Show(m_other);
    Show(m_sim);
    EXPECT_FALSE(m_page->ScrollBox2->isEnabled());
}

TEST_F(SimuDetailsTest, MaxDepthTextCountsTheOxygenWithOnePercentMore)
{
    // The oxygen counts as one percent more, at 33 feet of water to the bar. For 32 % at 1.4 bar
    // that is 1.4 / 0.33 = 4.24 bar, less 1 for the surface, times 33 = 107 ft or 32.6 m. Zero or
    // less gives an empty text, although the added percent would still allow a division.
    struct Case {
        int oxygen;
        double po2;
        int depthUnit;
        const char *text;
    };
    const Case cases[] = {
        {32, 1.4, 0, "32.6 m"}, {32, 1.4, 1, "107 ft"}, {21, 1.6, 0, "63.1 m"},
        {99, 1.6, 0, "6.0 m"},  {0, 1.4, 0, ""},        {-5, 1.4, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.oxygen << " % " << c.po2 << " unit " << c.depthUnit);
        m_db->DepthUnit = static_cast<std::uint8_t>(c.depthUnit);
        EXPECT_EQ(m_page->MaxDepthText(c.oxygen, c.po2), QString::fromUtf8(c.text));
    }
}

TEST_F(SimuDetailsTest, UntickingAMixAndLeavingItsBoxClearsTheMix)
{
    ShowWindow();
    // Nitrox comes first because the tab is disabled under other gas models, and a disabled or
    // hidden box cannot take the focus.
    Click(m_page->GasModelSet, 1);
    m_page->PageControl1->SetActivePage(m_page->TabSheet6);
    EXPECT_EQ(m_page->editMaxDepth2->text(), QStringLiteral("21.5 m")); // 50 % at 1.6 bar
    ASSERT_TRUE(m_page->dxchkMix2->isChecked());
    // click() does not move the focus, and the mix is cleared on leaving the box, so the box must
    // hold the focus before Leave.
    Focus(m_page->dxchkMix2);
    m_page->dxchkMix2->click();
    Leave();
    EXPECT_EQ(Field("B_CUSTOM4").toBool(), false);
    EXPECT_EQ(Stored("B_CUSTOM4").toBool(), false);
    EXPECT_EQ(Field("I_CUSTOM9").toInt(), 0);
    EXPECT_EQ(Field("D_CUSTOM7").toDouble(), 0.0);
    EXPECT_EQ(Field("T_CUSTOM13").toString(), QString());
    // The oxygen is now 0, for which MaxDepthText gives an empty text.
    EXPECT_EQ(m_page->editMaxDepth2->text(), QString());
    EXPECT_FALSE(m_page->dxOxygen2->isEnabled());
    EXPECT_FALSE(m_page->dxTime2->isEnabled());
    // Mix 1 stays.
    EXPECT_EQ(Field("I_CUSTOM8").toInt(), 32);
    EXPECT_EQ(m_page->editMaxDepth1->text(), QStringLiteral("32.6 m"));
}

TEST_F(SimuDetailsTest, ASampleRateRetimesEverySampleFromOneInterval)
{
    const int item = m_page->dbSimSampleRate->findText(QStringLiteral("20 sec"));
    m_page->dbSimSampleRate->setCurrentIndex(item);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test emits it.
    emit m_page->dbSimSampleRate->activated(item);
    // Sample n, counted from 1, moves to n * 20 s; the first one is again a full interval after
    // the start.
    EXPECT_EQ(SampleColumn("SAMPLETIME", m_sim), (std::vector<double>{20, 40, 60, 80}));
    const std::vector<double> pointTimes = SampleColumn("POINTTIME", m_sim);
    ASSERT_EQ(pointTimes.size(), 4u);
    // POINTTIME is a fraction of a day, so 80 s is 80 / 86400; the division makes a tolerance
    // necessary.
    EXPECT_NEAR(pointTimes[3], 80.0 / 86400, 1e-12);
    EXPECT_EQ(Stored("I_CUSTOM4").toInt(), 20);
    EXPECT_EQ(SampleColumn("SAMPLETIME", m_other), std::vector<double>{60});
    EXPECT_EQ(m_settingsChanged, 1);
    EXPECT_EQ(m_page->dxdbGrid->CellText(0, QStringLiteral("colTime")), QStringLiteral("00:00:20"));
}

TEST_F(SimuDetailsTest, ASurfaceIntervalOutOfRangeBeepsAndSelectsTheWrongDigit)
{
    int beeps = 0;
    m_page->Beep = [&] { ++beeps; };
    struct Case {
        const char *typed; // from the start of the field
        int beeps;
        int selected; // -1 for no selection
    };
    // In hh:mm.ss the typed digits skip the separators. "017" puts its 7 at position 3, the tens
    // of the minutes, where 5 is the highest; "01307" puts its 7 at position 6, the tens of the
    // seconds. "016" fails on the lowest wrong digit and "013059" uses the highest valid seconds.
    for (const Case &c : {Case{"017", 1, 3}, Case{"01307", 1, 6}, Case{"013059", 0, -1}, Case{"016", 1, 3}}) {
        SCOPED_TRACE(c.typed);
        beeps = 0;
        // The case before may leave a wrong digit selected, so text and cursor are both reset.
        m_page->dxSurfaceTime->SetText(QStringLiteral("00:00.00"));
        m_page->dxSurfaceTime->setCursorPosition(0);
        QTest::keyClicks(m_page->dxSurfaceTime, QLatin1String(c.typed));
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(m_page->dxSurfaceTime->selectionStart(), c.selected);
        if (c.selected >= 0) {
            EXPECT_EQ(m_page->dxSurfaceTime->selectedText().size(), 1);
        }
    }
}

TEST_F(SimuDetailsTest, LeavingTheSurfaceIntervalStoresItsSecondsAndLeavingUntouchedKeepsThem)
{
    ShowWindow();
    m_page->PageControl1->SetActivePage(m_page->TabSheet5);
    Focus(m_page->dxSurfaceTime);
    m_page->dxSurfaceTime->SetText(QStringLiteral("01:30.00"));
    Leave();
    EXPECT_DOUBLE_EQ(Stored("D_CUSTOM1").toDouble(), 5400);
    // Storing the interval must leave the tree on the same item.
    EXPECT_EQ(Items().RecNo() > 0 && Field("ITEMID").toInt() == m_sim, true);
    // Blanks count as zeros.
    Focus(m_page->dxSurfaceTime);
    // " 5" counts as 05 and the empty seconds as 00, which gives 7500 s.
    m_page->dxSurfaceTime->SetText(QStringLiteral("02: 5.  "));
    Leave();
    EXPECT_DOUBLE_EQ(Stored("D_CUSTOM1").toDouble(), 2 * 3600 + 5 * 60);
    // A stored interval the mask cannot show exactly survives a visit.
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET D_CUSTOM1 = 5400.4 WHERE ITEMID = ?"), {m_sim});
    m_db->RefreshDataSet1(m_db->TreeSlot);
    Show(m_sim);
    // The mask shows whole seconds, so writing its text back on every exit would turn 5400.4 into
    // 5400. Only a changed text may be stored.
    Focus(m_page->dxSurfaceTime);
    Leave();
    EXPECT_DOUBLE_EQ(Stored("D_CUSTOM1").toDouble(), 5400.4);
}

TEST_F(SimuDetailsTest, LeavingTheWaterTemperatureSetsEverySampleOfTheSimulation)
{
    struct Case {
        int unit;
        const char *typed;
        double celsius;
    };
    // The typed number is in the user's unit but Celsius is stored: (77 - 32) * 5 / 9 = 25 and (50
    // - 32) * 5 / 9 = 10.
    for (const Case &c : {Case{0, "25", 25}, Case{1, "77", 25}, Case{1, "50", 10}}) {
        SCOPED_TRACE(c.typed);
        m_db->TemperatureUnit = static_cast<std::uint8_t>(c.unit);
        ShowWindow();
        m_page->PageControl1->SetActivePage(m_page->TabSheet4);
        Focus(m_page->dxWaterTempMax);
        // Selects the shown text, unit included, so that the typed digits replace it.
        m_page->dxWaterTempMax->selectAll();
        QTest::keyClicks(m_page->dxWaterTempMax, QLatin1String(c.typed));
        Leave();
        EXPECT_EQ(Stored("I_CUSTOM14").toInt(), c.celsius);
        EXPECT_EQ(SampleColumn("TEMPERATURE", m_sim), std::vector<double>(4, c.celsius));
        EXPECT_EQ(SampleColumn("TEMPERATURE", m_other), std::vector<double>{20});
    }
}

TEST_F(SimuDetailsTest, EnterPostsTheRowWithTheDiveTimesAsNumbers)
{
    ShowWindow();
    Click(m_page->GasModelSet, 1);
    m_page->PageControl1->SetActivePage(m_page->TabSheet6);
    Focus(m_page->dxTime1);
    m_page->dxTime1->selectAll();
    QTest::keyClicks(m_page->dxTime1, QStringLiteral("12 min"));
    // Typing alone stores nothing; the old 20 stays until Enter posts the row.
    EXPECT_EQ(Stored("T_CUSTOM12").toString(), QStringLiteral("20"));
    QTest::keyClick(m_page->dxTime1, Qt::Key_Return);
    // Enter cuts the typed "12 min" down to its number, in the editor as well as in the column.
    EXPECT_EQ(m_page->dxTime1->Text(), QStringLiteral("12"));
    EXPECT_EQ(Stored("T_CUSTOM12").toString(), QStringLiteral("12"));
    EXPECT_EQ(Items().State(), dsBrowse);
}

// The maximum and average depth follow the grid's depth texts, read in the user's unit; the texts carry a
// point whatever the regional decimal separator.
class HeaderDepthsTest : public SimuDetailsTest, public testing::WithParamInterface<std::tuple<int, bool>>
{
protected:
    // The decimal comma goes to the base constructor because the regional settings must be in
    // force before the page is built.
    HeaderDepthsTest() : SimuDetailsTest(std::get<1>(GetParam())) {}
};

TEST_P(HeaderDepthsTest, EditingADepthInTheGridUpdatesTheMaximumAndAverageInMetres)
{
    const bool feet = std::get<0>(GetParam()) == 1;
    m_db->DepthUnit = feet ? 1 : 0;
    ShowWindow();
    m_page->PageControl1->SetActivePage(m_page->TabSheet5);
    QTableView *view = m_page->dxdbGrid->View();
    const QModelIndex cell =
        m_page->dxdbGrid->Model()->index(1, m_page->dxdbGrid->ColumnIndex(QStringLiteral("colDepth")));
    // The editor opened by edit takes the focus, which is how the test gets hold of it two lines
    // on.
    view->setCurrentIndex(cell);
    view->edit(cell);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    // Selecting everything first makes the typed number replace the old depth text.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, feet ? QStringLiteral("50") : QStringLiteral("15.5"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Depths 3, 10, 20 and 6 m; the second one edited. In feet the texts are whole feet: 10, 50, 66, 20.
    const double maximum = feet ? 66 * 0.3048 : 20;
    // In feet the texts add up to 146, so the average is 36.5 ft or 11.1252 m, against 44.5 / 4 =
    // 11.125 in metres. The maximum becomes 66 ft = 20.1168 m although the sample is 20 m, because
    // the header follows the rounded texts.
    const double average = feet ? (10 + 50 + 66 + 20) / 4.0 * 0.3048 : (3 + 15.5 + 20 + 6) / 4.0;
    EXPECT_NEAR(SampleColumn("ALTITUDE", m_sim)[1], feet ? 50 * 0.3048 : 15.5, 1e-9);
    EXPECT_NEAR(Field("D_CUSTOM9").toDouble(), maximum, 1e-9);
    EXPECT_NEAR(Field("D_CUSTOM10").toDouble(), average, 1e-9);
    EXPECT_EQ(m_settingsChanged, 1);
    // The header needs the depths of all four rows, yet the focus has to stay on the edited one.
    EXPECT_EQ(m_page->dxdbGrid->FocusedRow(), 1);
}

INSTANTIATE_TEST_SUITE_P(UnitsAndSeparators, HeaderDepthsTest,
                         testing::Combine(testing::Values(0, 1), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>> &info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the parts are joined without a separator.
                             return std::string(std::get<0>(info.param) ? "Feet" : "Metres") +
                                    (std::get<1>(info.param) ? "DecimalComma" : "DecimalPoint");
                         });

TEST_F(SimuDetailsTest, ASelectedCellPaintedWithoutFocusRecalculatesTheHeaderAfterThePaint)
{
    ShowWindow();
    m_page->PageControl1->SetActivePage(m_page->TabSheet5);
    QTableView *view = m_page->dxdbGrid->View();
    // select() marks the cell without giving the grid the focus, and Leave then puts it on a page
    // button, so the next paint meets a selected cell without focus.
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select);
    Leave();
    ASSERT_DOUBLE_EQ(Field("D_CUSTOM9").toDouble(), 0);
    // repaint() paints before it returns, so the check after it sees the state before any queued
    // work has run.
    view->viewport()->repaint();
    EXPECT_DOUBLE_EQ(Field("D_CUSTOM9").toDouble(), 0); // not from inside the paint
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(Field("D_CUSTOM9").toDouble(), 20);
    // (3 + 10 + 20 + 6) / 4 = 9.75.
    EXPECT_DOUBLE_EQ(Field("D_CUSTOM10").toDouble(), 9.75);
    // After the tree moved to another item, a queued run writes nothing there.
    view->viewport()->repaint();
    // The cursor moves between the paint that queues the run and the run itself. Unless the run
    // notices that the tree is off the page's item, m_other would receive the 20 and 9.75 of
    // m_sim.
    ASSERT_TRUE(m_db->LocateDataSetRecord(m_db->TreeSlot, QStringLiteral("ITEMID"), m_other, false, false));
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(Field("D_CUSTOM9").toDouble(), 0);
}

TEST_F(SimuDetailsTest, RecalculateWritesEverySamplesPressureAndSacAndTellsTheOwnerOnce)
{
    int recalculated = 0;
    m_page->OnSamplesRecalculated = [&](QObject *page) {
        EXPECT_EQ(page, m_page);
        ++recalculated;
    };
    // The expected values come from the calculation function itself, so this test checks what the
    // page feeds it and where the results go, not the arithmetic. The input has to agree with the
    // item set up by the fixture, such as 60 s between samples and an average of 9.75 m.
    SimulationSacInput input;
    input.startPressure = 200000;
    input.workPressure = 200000;
    input.endPressure = 50000;
    input.cylinderSize = 12;
    input.cylinderUnits = 0;
    input.sampleInterval = 60;
    input.waterTemperature = 18;
    input.averageDepth = 9.75;
    for (double depth : {3.0, 10.0, 20.0, 6.0})
        input.samples.push_back({depth, 20});
    const std::vector<SimulationSacValue> expected = RecalculateSimulationSac(input);

    EXPECT_EQ(m_page->btnCalculate->text(), QStringLiteral("&Re-calculate"));
    EXPECT_EQ(m_page->btnCalculate->toolTip(), QStringLiteral("Re-calculate SAC Rate to graph"));
    m_page->btnCalculate->click();
    // One call for the whole run, not one for each of the four samples.
    EXPECT_EQ(recalculated, 1);
    EXPECT_TRUE(m_page->btnCalculate->isEnabled());
    const std::vector<double> sac = SampleColumn("D_CUSTOM2", m_sim);
    const std::vector<double> pressure = SampleColumn("D_CUSTOM3", m_sim);
    // An ASSERT, since the loop below indexes sac by the length of expected.
    ASSERT_EQ(sac.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(sac[i], expected[i].sac);
        EXPECT_DOUBLE_EQ(pressure[i], expected[i].pressureMbar);
    }
    EXPECT_EQ(sac[0], 0); // the dive starts under water
    EXPECT_GT(pressure[3], 0);
    EXPECT_EQ(SampleColumn("D_CUSTOM3", m_other), std::vector<double>{0});
    // The grid must show the new pressure without a further ReLoad.
    EXPECT_EQ(m_page->dxdbGrid->CellText(3, QStringLiteral("colAir")), QString::number(pressure[3]));
}

TEST_F(SimuDetailsTest, LoadSamplesClearsItsFlagsAlsoWhenItFails)
{
    m_page->SamplesSlot = 499; // a free slot: re-pointing it fails in the data module
    m_page->LoadSamples(m_sim);
    EXPECT_FALSE(m_page->Loading);
    // A flag left on would make every later ReLoad return without doing anything.
    EXPECT_FALSE(m_page->LoadingSamples);
    // The failure may show up as a report or as a dialog; one of the two is enough.
    EXPECT_FALSE(m_reports.isEmpty() && m_dialogs.Messages().isEmpty());
    // The messages were expected here, and the destructor would otherwise fail the test over them.
    m_reports.clear();
    m_dialogs.Clear();
}

TEST_F(SimuDetailsTest, Screenshots)
{
    // Nitrox enables its tab, and the two calls below fill the pressures and header depths, so the
    // pictures show pages with content.
    Click(m_page->GasModelSet, 1);
    m_page->btnCalculate->click();
    m_page->ReCalcAllHeaderValues();
    ShowWindow();
    const char *names[] = {"details", "cylinder", "profile", "nitrox"};
    // The names follow the order of the page indexes 0 to 3, so a reordered tab would be saved
    // under the wrong name.
    for (int i = 0; i < 4; ++i) {
        m_page->PageControl1->SetActivePageIndex(i);
        QCoreApplication::processEvents();
        const QImage shot = m_window.grab().toImage();
        EXPECT_TRUE(shot.save(
            QStringLiteral(QZ_TEST_OUTPUT_DIR "/simulation_page_%1.png").arg(QLatin1String(names[i]))));
    }
}

} // namespace
