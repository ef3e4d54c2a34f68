// The log details page's cylinders offscreen on a fixture logbook: the tabs (adding, deleting, at most
// three), the oxygen edit, the older scaled forms, the figures of the cylinder on show, and "Re-calculate"
// with the gas changes it hands the SAC calculator and what it writes into the samples.
#include "LogDetailsFixture.h"
#include "LogDetailsGasChanges.h"

#include "ChartEvents.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "shell/DBLookupCombo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <tuple>

namespace
{

// Shared by Mark() and the Bookmarks row of the gas change test, so that both describe the same
// kind of bookmark.
constexpr int kGasChangeBookmark = 135;

// Counts the requests to recompute a log's cylinder infos, as the profile chart observes them.
class CylinderInfoObserver
{
public:
    // One log id per event in order of arrival, so a test can check both which log was meant and
    // how often.
    std::vector<int> logs;

private:
    void OnRecalculate(const RecalculateCylinderInfosEvent &event) { logs.push_back(event.value.LogId); }
    // Declared after logs, so it is destroyed first and no handler can run on a vector that is
    // already gone.
    Varvik::SwToolkit::TValueEventObserverProxy<CylinderInfoObserver, RecalculateCylinderInfosEvent> m_proxy{
        this, &CylinderInfoObserver::OnRecalculate};
};

// Fixture for the page's cylinder tab. Tests insert the dive and its cylinders first and then call
// Show, which loads them; Activate and the page's handlers then act on the cylinder on show, and
// the row helpers read the outcome from the GasChanges table.
class LogDetailsCylindersTest : public LogDetailsFixture
{
protected:
    // Adds a dive of 2700 s. ENDTIME counts in days, so it lies 2700 / 86400 = 0.03125 after the
    // start.
    int AddDive(const QVariantMap &columns = {})
    {
        QVariantMap more = {{QStringLiteral("DISTANCE"), 2700},
                            {QStringLiteral("ENDTIME"), kStart + 2700 / 86400.0},
                            {QStringLiteral("I_CUSTOM27"), 0}};
        // insert replaces an existing key, so the caller's columns win over the defaults above.
        for (auto it = columns.begin(); it != columns.end(); ++it)
            more.insert(it.key(), it.value());
        return logbook::AddDiveLog(*m_data, m_user, QStringLiteral("Reef"), 1, kStart, {}, more);
    }
    // Sets only the owner and the log by itself; every other column is the caller's choice.
    // Returns the GasChangeID, which CylinderValue takes.
    int AddCylinder(int log, const QVariantMap &columns)
    {
        QVariantMap row = {{QStringLiteral("UserId"), m_user.user}, {QStringLiteral("LogID"), log}};
        for (auto it = columns.begin(); it != columns.end(); ++it)
            row.insert(it.key(), it.value());
        return logbook::InsertRow(*m_data, QStringLiteral("GasChanges"), row, QStringLiteral("GasChangeID"));
    }
    // Counts the stored rows of the log whoever owns them, so it checks the table and not the
    // tabs.
    int Cylinders(int log)
    {
        return logbook::CountRows(*m_data, QStringLiteral("GasChanges"), QStringLiteral("LOGID = ?"), {log});
    }
    // A deleted row gives an invalid value, which the test with the other user's cylinder relies
    // on.
    QVariant CylinderValue(int id, const char *column)
    {
        return logbook::ValueOf(*m_data, QStringLiteral("GasChanges"), QString::fromLatin1(column),
                                QStringLiteral("GasChangeID"), id);
    }
    void Show(int log)
    {
        // The tree is read again first, because the test has just put the dive in behind the
        // page's back.
        ReadTree();
        m_page->SetValues(log, -1);
        // The air tab has to be the active one, or its controls would not count as visible.
        m_page->PageControlDiveInfo->SetActivePage(m_page->TabAir);
        QApplication::processEvents();
    }
    // Activates a tab as a click does.
    void Activate(int tab) { m_page->PageControl1->setCurrentIndex(tab); }
    QTabBar *Tabs() const { return m_page->PageControl1; }
    // The add tab is the last one and is hidden, not removed, so count() includes it even when it
    // cannot be seen.
    bool AddTabShown() const { return Tabs()->isTabVisible(Tabs()->count() - 1); }
};

// ------------------------------------------------------------------------------------------- tabs

TEST_F(LogDetailsCylindersTest, ThreeCylindersHideTheAddTabAndDeletingTheThirdBringsItBack)
{
    const int log = AddDive();
    for (int oxygen : {21, 32, 50})
        AddCylinder(log, {{QStringLiteral("Oxygenmix"), oxygen}});
    Show(log);
    // Three cylinders plus the hidden add tab.
    ASSERT_EQ(Tabs()->count(), 4);
    EXPECT_EQ(Tabs()->tabText(0), "Cylinder 1");
    EXPECT_EQ(Tabs()->tabText(2), "Cylinder 3");
    EXPECT_EQ(Tabs()->tabText(3), FixString(125));
    EXPECT_FALSE(AddTabShown());

    Activate(2);
    // The answer is set up before the click because the question is asked inside the handler.
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Yes);
    m_page->mnuDeleteClick(m_page->mnuDelete);
    EXPECT_EQ(Cylinders(log), 2);
    EXPECT_EQ(Tabs()->count(), 3);
    EXPECT_TRUE(AddTabShown());
    // Deleting the tab at index 2 moves to the one before it, index 1.
    EXPECT_EQ(Tabs()->currentIndex(), 1);
}

// One dive's gas settings and what adding a cylinder to it must give. gasModel goes into I_CUSTOM1
// and mix2 into I_CUSTOM9.
struct AddCase {
    const char *name;
    int gasModel;
    // 0 means that the log has no second mix; the new cylinder then gets 21.
    int mix2;
    int expectedOxygen;
    // Whether adding must also send the request to recompute the cylinder infos.
    bool published;
};

// GoogleTest finds this overload through the namespace of AddCase and prints the case's name
// instead of its bytes.
void PrintTo(const AddCase &c, std::ostream *out)
{
    *out << c.name;
}

// Joins the page fixture with GetParam(), so each case runs on its own fresh logbook page.
class AddCylinderTest : public LogDetailsCylindersTest, public ::testing::WithParamInterface<AddCase>
{
};

TEST_P(AddCylinderTest, AddStoresTheCylinderAtOnceWithTheLogsMix)
{
    const AddCase &c = GetParam();
    const int log = AddDive({{QStringLiteral("I_CUSTOM1"), c.gasModel},
                             {QStringLiteral("I_CUSTOM8"), 32},
                             {QStringLiteral("I_CUSTOM9"), c.mix2},
                             {QStringLiteral("I_CUSTOM10"), 0}});
    Show(log);
    // No cylinder was inserted: showing the dive creates the first one. That puts the add tab at
    // index 1.
    ASSERT_EQ(Cylinders(log), 1);
    // Created after Show, so only requests caused by the adding are counted.
    CylinderInfoObserver observer;
    Activate(1); // "Add "
    ASSERT_EQ(Cylinders(log), 2) << Messages();
    // The highest id comes first, so the fields read below are those of the cylinder just added.
    m_data->RefreshDataSet2(
        m_data->QuerySlot,
        QStringLiteral("SELECT Oxygenmix, Notes FROM GasChanges WHERE LOGID = ? ORDER BY GasChangeID DESC"),
        {log});
    EXPECT_EQ(m_data->ReadField(m_data->QuerySlot, QStringLiteral("Oxygenmix")).toInt(), c.expectedOxygen);
    EXPECT_EQ(m_data->ReadField(m_data->QuerySlot, QStringLiteral("Notes")).toString(), "-");
    EXPECT_EQ(observer.logs, c.published ? std::vector<int>{log} : std::vector<int>{});
    // Two cylinders and the add tab, which is now at index 2; the new cylinder has taken over
    // index 1 and stays current.
    EXPECT_EQ(Tabs()->count(), 3);
    EXPECT_EQ(Tabs()->tabText(1), "Cylinder 2");
    EXPECT_EQ(Tabs()->currentIndex(), 1);
    EXPECT_EQ(m_page->edtOxygen->text(), QString::number(c.expectedOxygen));
}

// With gas model 1 the second mix of 50 is taken, and a second mix of 0 falls back to 21. With
// model 0 the cylinder gets 21 as well, but no request is published. The lambda makes the case
// names part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Mixes, AddCylinderTest,
                         ::testing::Values(AddCase{"NitroxTakesMix2", 1, 50, 50, true},
                                           AddCase{"NitroxWithoutMix2Takes21", 1, 0, 21, true},
                                           AddCase{"AirTakes21AndPublishesNothing", 0, 0, 21, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LogDetailsCylindersTest, TheFirstCylinderIsNeverOfferedForDeleting)
{
    const int log = AddDive();
    for (int oxygen : {21, 32, 50})
        AddCylinder(log, {{QStringLiteral("Oxygenmix"), oxygen}});
    Show(log);
    Activate(0);
    // Called directly in place of opening the menu; the handler sets the visibility of the delete
    // entry for the current tab.
    m_page->popCylindersPopup(m_page->popCylinders);
    EXPECT_FALSE(m_page->mnuDelete->isVisible());
    // Even when run, it deletes nothing and asks nothing.
    m_page->mnuDeleteClick(m_page->mnuDelete);
    // No answer was set up for this call, as the first tab must not lead to a question.
    EXPECT_EQ(Cylinders(log), 3);

    Activate(1);
    m_page->popCylindersPopup(m_page->popCylinders);
    EXPECT_TRUE(m_page->mnuDelete->isVisible());
    // No keeps the cylinder.
    m_dialogs.AnswerQuestion(platform::DialogAnswer::No);
    m_page->mnuDeleteClick(m_page->mnuDelete);
    EXPECT_EQ(Cylinders(log), 3);

    m_dialogs.AnswerQuestion(platform::DialogAnswer::Yes);
    m_page->mnuDeleteClick(m_page->mnuDelete);
    EXPECT_EQ(Cylinders(log), 2);
    // As with the third tab, the page goes to the tab before the deleted one.
    EXPECT_EQ(Tabs()->currentIndex(), 0);
    // The remaining cylinders are 21 % and 50 %: the second tab now shows the former third.
    Activate(1);
    EXPECT_EQ(m_page->edtOxygen->text(), "50");
}

TEST_F(LogDetailsCylindersTest, AnotherUsersCylinderIsNotDeleted)
{
    const int log = AddDive();
    AddCylinder(log, {{QStringLiteral("Oxygenmix"), 21}});
    // Despite its name this is the current user's own second cylinder, since AddCylinder fills in
    // m_user. It is the one on tab 1 and the one that gets deleted.
    const int foreign = AddCylinder(log, {{QStringLiteral("Oxygenmix"), 32}});
    Show(log);
    // The other user's row is not on the page; forcing it current still deletes nothing of theirs.
    logbook::InsertRow(*m_data, QStringLiteral("GasChanges"),
                       {{QStringLiteral("UserId"), m_other.user}, {QStringLiteral("LogID"), log}});
    Activate(1);
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Yes);
    m_page->mnuDeleteClick(m_page->mnuDelete);
    // The own cylinder is gone, while the other user's single row is still counted below.
    EXPECT_FALSE(CylinderValue(foreign, "Oxygenmix").isValid());
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("GasChanges"), QStringLiteral("UserId = ?"),
                                 {m_other.user}),
              1);
}

// ------------------------------------------------------------------------------------------- oxygen

TEST_F(LogDetailsCylindersTest, OnlyAnOxygenFrom21To99IsStored)
{
    const int log = AddDive({{QStringLiteral("I_CUSTOM1"), 1}});
    Show(log);
    // The cylinder that Show created for the dive; its id stays the same through all the inputs.
    const int id = TfraLogDetails::ShownCylinderId();
    CylinderInfoObserver observer;
    // The inputs run in order on one row. 20, 100 and the empty text are refused and leave 21;
    // then 36, 99 and 21 are stored in turn. The last 21 is a real change, because 99 stands
    // before it.
    for (const auto &[typed, stored] : {std::pair{"20", 21}, std::pair{"100", 21}, std::pair{"", 21},
                                        std::pair{"36", 36}, std::pair{"99", 99}, std::pair{"21", 21}}) {
        m_page->edtOxygen->setText(QString::fromLatin1(typed));
        m_page->edtOxygenChange(m_page->edtOxygen);
        EXPECT_EQ(CylinderValue(id, "Oxygenmix").toInt(), stored) << typed;
    }
    // One publication per stored value.
    EXPECT_EQ(observer.logs.size(), 3u);
}

TEST_F(LogDetailsCylindersTest, ACylinderWhoseMixTheLogGivesShowsItDisabled)
{
    const int log = AddDive({{QStringLiteral("I_CUSTOM1"), 1},
                             {QStringLiteral("I_CUSTOM8"), 32},
                             {QStringLiteral("I_CUSTOM9"), 50}});
    AddCylinder(log, {{QStringLiteral("Oxygenmix"), 32}});
    // Stored as 28 on purpose: the page must show the log's second mix, 50, and not the row's own
    // value.
    AddCylinder(log, {{QStringLiteral("Oxygenmix"), 28}});
    Show(log);
    Activate(1);
    EXPECT_EQ(m_page->edtOxygen->text(), "50");
    EXPECT_FALSE(m_page->edtOxygen->isEnabled());
}

TEST_F(LogDetailsCylindersTest, ChoosingAPredefinedCylinderTakesItsSizePressureAndUnits)
{
    logbook::InsertRow(*m_data, QStringLiteral("Cylinders"),
                       {{QStringLiteral("Owner"), m_user.user},
                        {QStringLiteral("Name"), "AL80"},
                        {QStringLiteral("Capacity"), 80},
                        {QStringLiteral("Pressure"), 207000},
                        {QStringLiteral("Liters"), 0}},
                       QStringLiteral("Id"));
    // The second row differs in every column, so choosing it must replace all that the first
    // choice has written.
    logbook::InsertRow(*m_data, QStringLiteral("Cylinders"),
                       {{QStringLiteral("Owner"), m_user.user},
                        {QStringLiteral("Name"), "Steel 12"},
                        {QStringLiteral("Capacity"), 12},
                        {QStringLiteral("Pressure"), 232000},
                        {QStringLiteral("Liters"), 1}},
                       QStringLiteral("Id"));
    // The slot is used as an index right below, so the test stops here if it is not open.
    ASSERT_GE(m_data->CylinderSlot, 0);
    // Read again after the inserts; otherwise the combo's list would lack the two new cylinders.
    m_data->RefreshDataSet1(m_data->CylinderSlot);
    m_page->dbcCylinder->SetListSource(m_data->GetDataSetSource(m_data->CylinderSlot), QStringLiteral("Id"),
                                       QStringLiteral("Name"));
    const int log = AddDive();
    const int id = AddCylinder(log, {{QStringLiteral("Oxygenmix"), 21}});
    Show(log);
    // The units flag is the reverse of Liters: AL80 with Liters 0 gives CylinderUnits 1, and Steel
    // 12 with Liters 1 gives 0.
    for (const auto &[name, size, pressure, units] :
         {std::tuple{"AL80", 80.0, 207000, 1}, std::tuple{"Steel 12", 12.0, 232000, 0}}) {
        // Found by its text, so the test does not depend on the order of the list.
        m_page->dbcCylinder->setCurrentIndex(m_page->dbcCylinder->findText(QString::fromLatin1(name)));
        m_page->dbcCylinderChange(m_page->dbcCylinder);
        EXPECT_DOUBLE_EQ(CylinderValue(id, "CylinderSize").toDouble(), size) << name;
        EXPECT_EQ(CylinderValue(id, "WorkPressure").toInt(), pressure) << name;
        EXPECT_EQ(CylinderValue(id, "CylinderUnits").toInt(), units) << name;
        // The chosen cylinder is remembered by name in Notes, not by its id.
        EXPECT_EQ(CylinderValue(id, "Notes").toString(), name);
    }
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

// ------------------------------------------------------------------------------------------- figures

struct FigureCase {
    const char *name;
    // 2 shows bar and litres, 3 shows psi and cubic feet.
    int pressureUnit;
    // Variants, because the size is a fraction in one form and a large whole number in the older
    // one.
    QVariant start, end, size;
    // The full label texts with their units; rounding is part of what is checked.
    const char *pressureUsed, *rate;
};

void PrintTo(const FigureCase &c, std::ostream *out)
{
    *out << c.name;
}

// Runs the same checks for each unit and storage form; only the label texts and the inputs differ
// between the cases.
class FigureTest : public LogDetailsCylindersTest, public ::testing::WithParamInterface<FigureCase>
{
};

// 12 l from 200 to 50 bar over 45 minutes: 150 bar used, 150 / 45 = 3.3 bar a minute. In psi the start and
// end are 2900.65 and 725.16 (x 0.0145033), whole drop 2175, 2175 / 45 = 48.3 psi a minute.
TEST_P(FigureTest, TheFiguresOfTheCylinderOnShow)
{
    const FigureCase &c = GetParam();
    // Set before Show, because the labels are written in this unit while the page loads the
    // cylinder.
    m_data->PressureUnit = c.pressureUnit;
    const int log = AddDive({{QStringLiteral("I_CUSTOM14"), 20}});
    // Pressures are in thousandths of a bar: 200000 is 200 bar. Depth is in metres and the dive
    // time in seconds, 2700 for 45 minutes.
    AddCylinder(log, {{QStringLiteral("Oxygenmix"), 21},
                      {QStringLiteral("StartPressure"), c.start},
                      {QStringLiteral("EndPressure"), c.end},
                      {QStringLiteral("WorkPressure"), 200000},
                      {QStringLiteral("CylinderSize"), c.size},
                      {QStringLiteral("CylinderUnits"), 0},
                      {QStringLiteral("AvgDepth"), 18.0},
                      {QStringLiteral("Divetime"), 2700}});
    Show(log);
    EXPECT_EQ(m_page->lblPressureValue->text(), QString::fromLatin1(c.pressureUsed));
    EXPECT_EQ(m_page->lblRateValue->text(), QString::fromLatin1(c.rate));
    // These inputs of the calculation are the same in every case: the display unit must not change
    // them, and the older forms must already be scaled back.
    EXPECT_DOUBLE_EQ(m_page->FCylinderData.Size, 12.0);
    EXPECT_DOUBLE_EQ(m_page->FCylinderData.StartBar, 200.0);
    // The depth is handed on in feet: 18 m is about 59.06 ft.
    EXPECT_DOUBLE_EQ(m_page->FCylinderData.AvgDepthFt, 18.0 * 3.2808398950131231941);
    // From the 20 degrees Celsius in I_CUSTOM14: 20 x 9 / 5 + 32 = 68.
    EXPECT_DOUBLE_EQ(m_page->FCylinderData.WaterTempF, 68.0);
    const QString volume = c.pressureUnit == 2 ? FixString(12328) : FixString(12329);
    // Only the unit at the end is compared here, not the number before it.
    EXPECT_TRUE(m_page->lblTotGasValue->text().endsWith(volume))
        << m_page->lblTotGasValue->text().toStdString();
    EXPECT_TRUE(m_page->lblSACRateValue->text().endsWith(c.pressureUnit == 2 ? "SLM" : "SCFM"));
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

// The older forms carry larger factors: 2000000000 / 10000 = 200000, which is 200 bar, and 1200000
// / 100000 = 12 l. They must therefore show the same texts as the plain bar case.
INSTANTIATE_TEST_SUITE_P(
    Units, FigureTest,
    ::testing::Values(FigureCase{"Bar", 2, 200000, 50000, 12.0, "150 bar", "3.3 bar/min"},
                      FigureCase{"Psi", 3, 200000, 50000, 12.0, "2175 psi", "48.3 psi/min"},
                      FigureCase{"OlderScaledForms", 2, 2000000000, 500000000, 1200000, "150 bar",
                                 "3.3 bar/min"}),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------------------- re-calculate

LogRequests::cylinder Cyl(int oxygen, int start, int end, int work, double size, bool cubicFeet)
{
    // Pressures are in thousandths of a bar. The size is in cubic feet when the last argument is
    // true, otherwise in litres.
    LogRequests::cylinder c;
    c.oxygenMix = oxygen;
    c.startPressure = start;
    c.endPressure = end;
    c.workPressure = work;
    c.cylinderSize = size;
    c.cylinderUnits = cubicFeet;
    return c;
}

LogRequests::bookmark Mark(int oxygen, int time)
{
    // The time is in seconds from the start of the dive, and the type is fixed because
    // SacGasChanges is tested with gas changes only.
    LogRequests::bookmark b;
    b.oxygenMix = oxygen;
    b.sampleTime = time;
    b.type = kGasChangeBookmark;
    return b;
}

TEST(SacGasChangesTest, EntriesFollowTheBookmarksWhoseMixACylinderHolds)
{
    const auto changes =
        SacGasChanges({Cyl(21, 200000, 100000, 200000, 12, false), Cyl(50, 180000, 60000, 200000, 7, false)},
                      {Mark(50, 600), Mark(80, 900)});
    // The first cylinder always opens the list at time 0. The mark for 50 at 600 s adds the second
    // one; the mark for 80 has no cylinder with that mix and adds nothing.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].oxygen, 21);
    EXPECT_EQ(changes[0].time, 0);
    EXPECT_DOUBLE_EQ(changes[0].size, 12);
    EXPECT_EQ(changes[1].oxygen, 50);
    // The pressures come from the cylinder with the matching mix; the bookmark gives only the
    // time.
    EXPECT_EQ(changes[1].startPressure, 180000);
    EXPECT_EQ(changes[1].endPressure, 60000);
    EXPECT_DOUBLE_EQ(changes[1].size, 7);
    EXPECT_EQ(changes[1].time, 600);
    // Without a cylinder there is no opening entry either, whatever the bookmarks say.
    EXPECT_TRUE(SacGasChanges({}, {Mark(50, 600)}).empty());
}

TEST(SacGasChangesTest, CubicFeetBecomeLitresOfWaterForEveryEntry)
{
    // 80 cu ft at 207 bar: 80 x 28.317 / 207 = 10.94 l; the gas change is converted the same way.
    const auto changes =
        SacGasChanges({Cyl(21, 200000, 50000, 207000, 80, true), Cyl(32, 200000, 50000, 207000, 80, true)},
                      {Mark(32, 600)});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NEAR(changes[0].size, 80 * 28.317 / 207, 1e-9);
    EXPECT_DOUBLE_EQ(changes[1].size, changes[0].size);
    // Below one bar of working pressure the size is 0: nothing divides by zero.
    const auto low = SacGasChanges({Cyl(21, 200000, 50000, 900, 80, true)}, {});
    // The entry stays in the list with size 0; it is not dropped.
    ASSERT_EQ(low.size(), 1u);
    EXPECT_DOUBLE_EQ(low[0].size, 0);
}

// Adds a dive with samples and reads the sample columns back after "Re-calculate". D_CUSTOM3 holds
// the tank pressure of a sample and D_CUSTOM2 its SAC.
class RecalculateTest : public LogDetailsCylindersTest
{
protected:
    // A dive of 60 samples every 10 s down to 18 m, its tank pressures stored as 111 hPa.
    int AddProfiledDive(const QVariantMap &columns, const QVariantMap &cylinder)
    {
        // Defaults for a dive of 600 s; both maps given by the caller override them key by key.
        QVariantMap log = {{QStringLiteral("I_CUSTOM4"), 10},
                           {QStringLiteral("DISTANCE"), 600},
                           {QStringLiteral("D_CUSTOM10"), 15.0},
                           {QStringLiteral("I_CUSTOM14"), 20}};
        for (auto it = columns.begin(); it != columns.end(); ++it)
            log.insert(it.key(), it.value());
        const int id = AddDive(log);
        // One 12 l cylinder going from 200 to 50 bar in 600 s, used unless the caller's map says
        // otherwise.
        QVariantMap row = {{QStringLiteral("Oxygenmix"), 21},      {QStringLiteral("StartPressure"), 200000},
                           {QStringLiteral("EndPressure"), 50000}, {QStringLiteral("WorkPressure"), 200000},
                           {QStringLiteral("CylinderSize"), 12.0}, {QStringLiteral("CylinderUnits"), 0},
                           {QStringLiteral("AvgDepth"), 15.0},     {QStringLiteral("Divetime"), 600}};
        for (auto it = cylinder.begin(); it != cylinder.end(); ++it)
            row.insert(it.key(), it.value());
        AddCylinder(id, row);
        // Samples 0 to 4 go down by 3.6 m each (0, 3.6, 7.2, 10.8, 14.4); from sample 5 on the
        // depth stays at 18 m. The pressure of 111 lies far below the cylinder's range, so an
        // untouched sample can be told from a simulated one.
        for (int i = 0; i < 60; ++i)
            logbook::AddSample(*m_data, id, i * 10, i < 5 ? i * 3.6 : 18.0, 111);
        return id;
    }
    // Gives one value per sample in order of time, so index i is the sample at i x 10 s.
    std::vector<double> Column(int log, const char *column)
    {
        std::vector<double> values;
        // A column name cannot be a bound parameter, so it is put into the text; the log id is
        // bound.
        m_data->RefreshDataSet2(
            m_data->QuerySlot,
            QStringLiteral("SELECT %1 FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME")
                .arg(QString::fromLatin1(column)),
            {log});
        TADODataSet *rows = m_data->GetDataSet(m_data->QuerySlot);
        for (rows->First(); !rows->Eof(); rows->Next())
            values.push_back(rows->Fields(0)->AsFloat());
        return values;
    }
    static bool AllEqual(const std::vector<double> &values, double value)
    {
        // Exact comparison is enough because the values used, 111 and 0, have exact floating point
        // forms. For an empty list the result is true.
        return std::all_of(values.begin(), values.end(), [value](double v) { return v == value; });
    }
    // Counts the calls of OnSACRecalculated; each test has its own fixture object, so it starts at
    // 0.
    int m_recalculated = 0;
};

TEST_F(RecalculateTest, TransmitterDataOfAnotherModelAreKeptWithoutAsking)
{
    // With this pair of values no question is asked, so the test sets up no answer.
    const int log =
        AddProfiledDive({{QStringLiteral("B_CUSTOM1"), 1}, {QStringLiteral("T_CUSTOM1"), "Nembo6"}}, {});
    Show(log);
    m_page->OnSACRecalculated = [this](QObject *) { ++m_recalculated; };
    m_page->btnCalculateClick(m_page->btnCalculate);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
    // The measured pressures are kept; only the SAC is worked out from them.
    EXPECT_TRUE(AllEqual(Column(log, "D_CUSTOM3"), 111));
    // Keeping the pressures still counts as a finished calculation and is reported once.
    EXPECT_EQ(m_recalculated, 1);
    EXPECT_TRUE(m_page->btnCalculate->isEnabled());
    // No override cursor is left on the application's stack, so the busy cursor was taken off
    // again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RecalculateTest, NoToTheQuestionKeepsTheTankPressures)
{
    // With B_CUSTOM1 at 0 the question does come, unlike in the test above.
    const int log = AddProfiledDive({{QStringLiteral("B_CUSTOM1"), 0}}, {});
    Show(log);
    m_dialogs.AnswerQuestion(platform::DialogAnswer::No);
    m_page->btnCalculateClick(m_page->btnCalculate);
    EXPECT_TRUE(AllEqual(Column(log, "D_CUSTOM3"), 111));
}

TEST_F(RecalculateTest, YesWritesSimulatedPressuresAndTheirSac)
{
    // The flag is 1 as in the first test, yet with this T_CUSTOM1 the question is asked and a yes
    // replaces the pressures.
    const int log =
        AddProfiledDive({{QStringLiteral("B_CUSTOM1"), 1}, {QStringLiteral("T_CUSTOM1"), "Brontel"}}, {});
    Show(log);
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Yes);
    m_page->btnCalculateClick(m_page->btnCalculate);
    const std::vector<double> pressures = Column(log, "D_CUSTOM3");
    ASSERT_EQ(pressures.size(), 60u);
    // The simulation begins exactly at the cylinder's start pressure, falls over the dive and must
    // not go below the end pressure of 50000.
    EXPECT_DOUBLE_EQ(pressures.front(), 200000);
    EXPECT_LT(pressures.back(), pressures.front());
    EXPECT_GE(pressures.back(), 50000);
    const std::vector<double> sac = Column(log, "D_CUSTOM2");
    ASSERT_EQ(sac.size(), 60u);
    // One positive value is enough here; the exact figures are not compared.
    EXPECT_GT(*std::max_element(sac.begin(), sac.end()), 0);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

TEST_F(RecalculateTest, ACubicFeetCylinderBelowOneBarGivesSacZero)
{
    // 900 is 0.9 bar. Below one bar the cubic feet size turns into 0 litres, as in the
    // SacGasChanges test, so every sample must get SAC 0 and no message may appear.
    const int log =
        AddProfiledDive({{QStringLiteral("B_CUSTOM1"), 0}}, {{QStringLiteral("CylinderUnits"), 1},
                                                             {QStringLiteral("WorkPressure"), 900},
                                                             {QStringLiteral("CylinderSize"), 80.0}});
    Show(log);
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Yes);
    m_page->btnCalculateClick(m_page->btnCalculate);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
    const std::vector<double> sac = Column(log, "D_CUSTOM2");
    // Checked first, because AllEqual is also true for an empty list.
    ASSERT_EQ(sac.size(), 60u);
    EXPECT_TRUE(AllEqual(sac, 0));
    EXPECT_TRUE(m_page->btnCalculate->isEnabled());
}

TEST_F(RecalculateTest, ACubicFeetDiveHasNoJumpInSacAtItsGasChange)
{
    const int log = AddProfiledDive({{QStringLiteral("B_CUSTOM1"), 0}, {QStringLiteral("I_CUSTOM1"), 1}},
                                    {{QStringLiteral("CylinderUnits"), 1},
                                     {QStringLiteral("WorkPressure"), 207000},
                                     {QStringLiteral("CylinderSize"), 80.0}});
    // The second gas: the same cylinder, so the pressure falls at the same rate after the change.
    AddCylinder(log, {{QStringLiteral("Oxygenmix"), 32},
                      {QStringLiteral("StartPressure"), 200000},
                      {QStringLiteral("EndPressure"), 50000},
                      {QStringLiteral("WorkPressure"), 207000},
                      {QStringLiteral("CylinderSize"), 80.0},
                      {QStringLiteral("CylinderUnits"), 1}});
    // The mix of 32 must match the second cylinder, or the mark would add no gas change and there
    // would be nothing to test at 300 s.
    logbook::InsertRow(*m_data, QStringLiteral("Bookmarks"),
                       {{QStringLiteral("LogID"), log},
                        {QStringLiteral("UserId"), m_user.user},
                        {QStringLiteral("Type"), kGasChangeBookmark},
                        {QStringLiteral("Oxygenmix"), 32},
                        {QStringLiteral("Sampletime"), 300}},
                       QStringLiteral("ITEMID"));
    Show(log);
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Yes);
    m_page->btnCalculateClick(m_page->btnCalculate);
    const std::vector<double> sac = Column(log, "D_CUSTOM2");
    ASSERT_EQ(sac.size(), 60u);
    // Around the change at 300 s (sample 30) the depth is constant: the SAC stays within a tenth.
    const double before = sac[26], after = sac[34];
    // Stops the test before the division below when there is no SAC.
    ASSERT_GT(before, 0);
    EXPECT_NEAR(after / before, 1.0, 0.1) << before << " " << after;
}

TEST_F(RecalculateTest, YesOnAProfileWithoutSamplesWritesNothingAndTellsNothing)
{
    const int log = AddDive({{QStringLiteral("B_CUSTOM1"), 0}});
    AddCylinder(log, {{QStringLiteral("Oxygenmix"), 21}});
    Show(log);
    m_page->OnSACRecalculated = [this](QObject *) { ++m_recalculated; };
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Yes);
    m_page->btnCalculateClick(m_page->btnCalculate);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
    // Nothing was calculated, so the handler must not run, unlike in the test where the pressures
    // are kept.
    EXPECT_EQ(m_recalculated, 0);
    EXPECT_TRUE(m_page->btnCalculate->isEnabled());
    // The early end also has to take off the busy cursor and enable the button again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RecalculateTest, ALogWithoutSamplesWritesNothingAndEndsEnabled)
{
    // The same log values as in the first test of this group, so the path without a question is
    // taken, this time with no samples to work on.
    const int log = AddDive({{QStringLiteral("B_CUSTOM1"), 1}, {QStringLiteral("T_CUSTOM1"), "Nembo6"}});
    Show(log);
    m_page->btnCalculateClick(m_page->btnCalculate);
    EXPECT_TRUE(m_page->btnCalculate->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ------------------------------------------------------------------------------------------- the look

TEST_F(LogDetailsCylindersTest, Screenshot)
{
    // Fixed to bar so that the picture does not depend on the unit set by default.
    m_data->PressureUnit = 2;
    const int log = AddDive({{QStringLiteral("I_CUSTOM1"), 1},
                             {QStringLiteral("I_CUSTOM8"), 32},
                             {QStringLiteral("I_CUSTOM14"), 24}});
    AddCylinder(log, {{QStringLiteral("Oxygenmix"), 32},
                      {QStringLiteral("StartPressure"), 200000},
                      {QStringLiteral("EndPressure"), 50000},
                      {QStringLiteral("WorkPressure"), 200000},
                      {QStringLiteral("CylinderSize"), 12.0},
                      {QStringLiteral("AvgDepth"), 18.0},
                      {QStringLiteral("Divetime"), 2700},
                      {QStringLiteral("Notes"), "-"}});
    // A second cylinder, so that the picture shows two cylinder tabs and the add tab.
    AddCylinder(log, {{QStringLiteral("Oxygenmix"), 50}});
    Show(log);
    ASSERT_EQ(Tabs()->count(), 3);
    EXPECT_TRUE(Tabs()->isVisible());
    // Catches a tab bar that is visible but has collapsed to almost no height.
    EXPECT_GT(Tabs()->height(), 10);
    const QString folder = QStringLiteral(QZ_TEST_OUTPUT_DIR);
    EXPECT_TRUE(m_page->grab().toImage().save(QDir(folder).filePath("log_details_cylinders.png")));
}

} // namespace
