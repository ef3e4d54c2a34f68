// The simulator's plan chart and profile grid, offscreen: the series and rows a refill builds from the
// plan, the selected point, the state shown for a time, the cylinder gauges and the clipboard copy.
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/LanguageResources.h"
#include "platform/ChartTools.h"
#include "platform/Clipboard.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SeriesChart.h"
#include "simulator/app/ProfileGridModel.h"
#include "simulator/app/TfrmSimulator.h"
#include "simulator/widgets/SimulatorDialogs.h"
#include "simulator/widgets/TfraCylinder.h"
#include "simulator/widgets/TfraDiveComputer.h"
#include "simulator/widgets/TfraTissue.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{

using sondrel::TfrmSimulator;

// Fixture that gives each test its own simulator window, a temporary program folder, scripted
// answers in place of message boxes, and helpers that read the plan and the grid. Members are
// destroyed in reverse order of declaration, so a scoped override has to stand after the object it
// refers to.
class SondrelProfileTest : public testing::Test
{
protected:
    SondrelProfileTest()
    {
        // The language is set before the window is built, because the tests compare captions and
        // messages with their English text.
        SetProgramEnglishCatalogue(&SimulatorEnglishCatalogue());
        LoadNewResourceDll(platform::EnglishUnitedStates);
        window = std::make_unique<TfrmSimulator>();
        sondrel::frmSimulator = window.get();
        // A fixed size gives every test the same starting layout, which matters where columns or
        // pixel positions are measured.
        window->resize(1000, 700);
    }
    ~SondrelProfileTest() override
    {
        // The window has to go while the catalogues are still set; as a member it would otherwise
        // outlive this destructor body and be destroyed after both had been taken away.
        window.reset();
        SetLanguageCatalogue(nullptr);
        SetProgramEnglishCatalogue(nullptr);
    }
    // Gives the window's live plan, not a copy. A change made through it does not by itself redraw
    // anything, so tests call FillProfileGrid before they look at the rows or series.
    sondrel::TSimulation &Plan() { return window->Plan(); }
    QString Cell(int row, int column) const { return window->ProfileModel().Text(row, column); }
    int Rows() const { return window->ProfileModel().rowCount(); }
    // Moves the current cell only. The reaction to a click is a separate call to dxProfileClick,
    // which a test makes afterwards.
    void FocusRow(int row)
    {
        window->dxProfile->setCurrentIndex(window->ProfileModel().index(row, TfrmSimulator::dx_col01));
    }

    // Fills the descent dialog once it shows and presses OK; an empty depth presses Cancel.
    void AnswerDescent(const QString &depth, const QString &rate, const QString &bottom)
    {
        // Polls from a timer because SimuDescentClick blocks inside the modal dialog. A test
        // therefore calls this helper before the click, and the answer arrives through the
        // dialog's own event loop.
        auto poll = std::make_shared<std::function<void()>>();
        // The function refers to itself through a weak pointer, since a strong one stored inside
        // it would form a cycle and never be freed. The pending timer holds the strong reference
        // that keeps it alive between two tries.
        std::weak_ptr<std::function<void()>> self = poll;
        *poll = [=, this] {
            // While no descent dialog is up, the cast gives null and the other branch tries again.
            if (auto *dialog = qobject_cast<sondrel::TfrmDescent *>(QApplication::activeModalWidget())) {
                // The texts are read before they are overwritten, so the shown values are what the
                // dialog offered by default, in the user's unit.
                shownDepth = dialog->txtMaxDepth->text();
                shownRate = dialog->txtDescRate->text();
                shownUnit = dialog->lblDepthUnit->text();
                if (depth.isEmpty()) {
                    dialog->reject();
                    return;
                }
                dialog->txtMaxDepth->setText(depth);
                dialog->txtDescRate->setText(rate);
                dialog->txtBottomTime->setText(bottom);
                // Calls the OK handler directly after the fields are filled, so the dialog takes
                // its values from the texts just set.
                dialog->btnOKClick();
            } else if (auto next = self.lock()) {
                // Tries again after 5 ms. With context as the receiver, Qt drops a pending timer
                // when the fixture is destroyed, so the captured this is not used after its end.
                QTimer::singleShot(5, &context, [next] { (*next)(); });
            }
        };
        // Even a zero delay waits until events are processed, which here happens once the dialog
        // runs its loop.
        QTimer::singleShot(0, &context, [poll] { (*poll)(); });
    }
    // Lists the plan as pairs of seconds and metres for comparison in one line. Unlisted points
    // are included; texts and the listed flag are left out.
    std::vector<std::pair<int, double>> Points()
    {
        std::vector<std::pair<int, double>> points;
        for (const auto &p : Plan().plan)
            points.emplace_back(p.time, p.depth);
        return points;
    }

    QString shownDepth, shownRate, shownUnit;
    QObject context;
    QTemporaryDir folder;
    // Needs the path of the temporary folder, so it is declared after it. Settings that a test
    // writes end with that folder and cannot reach the next test.
    platform::ScopedFolders folders{
        platform::ProgramFolders::InFolder(folder.path(), QStringLiteral("Sondrel"))};
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scopedDialogs{dialogs};
    // Filled in the constructor body, when the folders and the scripted dialogs are already in
    // force, so the window starts with both.
    std::unique_ptr<TfrmSimulator> window;
};

// Minutes are not carried into hours: 7500 s is 125 x 60 and reads 125:00, while 270 s is 4 x 60 +
// 30 and reads 04:30.
TEST_F(SondrelProfileTest, RuntimesReadAsMinutesAndSeconds)
{
    const struct {
        int seconds;
        const char *text;
    } cases[] = {{0, "00:00"}, {9, "00:09"}, {61, "01:01"}, {270, "04:30"}, {600, "10:00"}, {7500, "125:00"}};
    for (const auto &c : cases)
        EXPECT_EQ(TfrmSimulator::FormatMinSec(c.seconds), QLatin1String(c.text)) << c.seconds;
}

// The last point decides how the profile is drawn. At depth 0 the filled series is active and the
// line has no pen; at any other depth, as with 40 m here, the fill is off and the line is solid.
TEST_F(SondrelProfileTest, APlanBackAtTheSurfaceFillsAndOneEndingDeepShowsALine)
{
    Plan().AddPlanPoint(120, 20, true, QString());
    Plan().AddPlanPoint(900, 20, true, QString());
    Plan().AddPlanPoint(1200, 0, true, QString());
    window->FillProfileGrid();
    EXPECT_TRUE(window->serProfile->Active());
    EXPECT_EQ(window->serProfileReal->PenStyle(), Qt::NoPen);
    // Three points were added but four are counted, because the plan puts a start point at 0 s and
    // 0 m before the first one.
    EXPECT_EQ(window->serProfileReal->Count(), 4);
    EXPECT_EQ(window->serProfile->Count(), 4);
    // The series hold minutes while the plan holds seconds: point 2 is at 900 s, so 900 / 60 = 15.
    EXPECT_DOUBLE_EQ(window->serProfileReal->XValue(2), 15.0);

    Plan().AddPlanPoint(1500, 40, true, QString());
    window->FillProfileGrid();
    EXPECT_FALSE(window->serProfile->Active());
    EXPECT_EQ(window->serProfileReal->PenStyle(), Qt::SolidLine);
}

TEST_F(SondrelProfileTest, RowsShowThePointsSamplesInTimeOrderWithDecoAlarms)
{
    sondrel::cylinder nitrox{32, 1.4, QStringLiteral("EAN32"), 12, 0, 200, 200};
    sondrel::cylinder deco{50, 1.6, QStringLiteral("EAN50"), 7, 0, 200, 200};
    // Empties the list first, so that the two cylinders below are the ones the run and the grid
    // can choose from.
    Plan().cylinders.clear();
    Plan().AddCylinder(nitrox);
    Plan().AddCylinder(deco);
    Plan().AddPlanPoint(120, 25, true, QString());
    Plan().AddPlanPoint(1200, 25, true, QString());
    Plan().AddPlanPoint(1260, 20, false, QString()); // unlisted: no row
    Plan().AddPlanPoint(1500, 12, true, QString());
    Plan().AddPlanPoint(1800, 0, true, QString());
    // The change falls on the plan point at 1500 s, so both have to share one row, which is
    // checked further down.
    Plan().AddGasChange(1500, 50, 1.6);
    // The run comes before the alarm is put in by hand, and the refill after it, so the row can
    // only appear if the refill reads the alarms as they stand.
    Plan().Simulate(sondrel::TSimulation::Step);
    // A deco alarm at 12:30, as a run would raise it.
    Plan().alarms.insert(Plan().alarms.begin(), {750, sondrel::alarm::Deco});
    window->FillProfileGrid();

    QStringList times;
    // dx_col12 holds the time of the row in plain seconds, which makes it the column to check the
    // order with.
    for (int r = 0; r < Rows(); ++r)
        times << Cell(r, TfrmSimulator::dx_col12);
    // Sorted as numbers, because as text 1200 would come before 750.
    QStringList sorted = times;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(times, sorted);
    // The start, four listed points and the deco alarm make six rows. More are allowed, since the
    // run may raise alarms of its own.
    ASSERT_GE(Rows(), 6);
    EXPECT_EQ(Cell(0, TfrmSimulator::dx_col01), QStringLiteral("00:00"));
    // Row 0 is the start, so row 1 is the point at 120 s. The plan depth is shown without decimals
    // here, whereas dx_col08 gives its 25.0 m with one.
    EXPECT_EQ(Cell(1, TfrmSimulator::dx_col02), QStringLiteral("25 m"));
    EXPECT_EQ(Cell(1, TfrmSimulator::dx_col03), QStringLiteral("Nitrox"));
    EXPECT_EQ(Cell(1, TfrmSimulator::dx_col06), QStringLiteral("32%"));
    EXPECT_EQ(Cell(1, TfrmSimulator::dx_col08), QStringLiteral("25.0 m"));
    // The deco row: 12:30, the plan depth, no gas.
    int decoRow = -1;
    for (int r = 0; r < Rows(); ++r)
        if (Cell(r, TfrmSimulator::dx_col11) == QStringLiteral("DECO"))
            decoRow = r;
    ASSERT_GE(decoRow, 0);
    EXPECT_EQ(Cell(decoRow, TfrmSimulator::dx_col01), QStringLiteral("12:30"));
    // The alarm at 750 s lies between the points at 120 s and 1200 s, both at 25 m, so the depth
    // on the line between them is 25 m as well.
    EXPECT_EQ(Cell(decoRow, TfrmSimulator::dx_col02), QStringLiteral("25 m"));
    EXPECT_TRUE(Cell(decoRow, TfrmSimulator::dx_col03).isEmpty());
    ASSERT_GE(window->serDeco->Count(), 1);
    EXPECT_DOUBLE_EQ(window->serDeco->XValue(0), 12.5);
    // The row at the gas change starts with "GAS CHANGED".
    int changeRow = -1;
    for (int r = 0; r < Rows(); ++r)
        if (Cell(r, TfrmSimulator::dx_col12) == QStringLiteral("1500"))
            changeRow = r;
    ASSERT_GE(changeRow, 0);
    EXPECT_TRUE(Cell(changeRow, TfrmSimulator::dx_col11).startsWith(QStringLiteral("GAS CHANGED ")))
        << Cell(changeRow, TfrmSimulator::dx_col11).toStdString();
    EXPECT_EQ(Cell(changeRow, TfrmSimulator::dx_col06), QStringLiteral("50%"));
    ASSERT_EQ(window->serGasChanges->Count(), 1);
    EXPECT_EQ(window->serGasChanges->Label(0), QStringLiteral("50%"));

    // A click on the deco row moves the display but selects no point; a point row selects its point.
    window->SelectPoint(-1);
    FocusRow(decoRow);
    window->dxProfileClick();
    EXPECT_EQ(window->SelectedPointIndex, -1);
    EXPECT_EQ(window->fraDiveComputer1->divetime, 750);
    FocusRow(1);
    window->dxProfileClick();
    EXPECT_EQ(window->SelectedPointIndex, 1);
    EXPECT_EQ(window->serSelectedPoint->Count(), 1);
    EXPECT_EQ(window->lblMessage->text(), QStringLiteral("Time: 02:00 Depth: 25 m"));
}

// Altitude set to 1 puts depths in feet. The grid ignores this and stays in metres, while the
// labels of the depth axis follow it.
TEST_F(SondrelProfileTest, AirBelow22PercentAndTheGridInMetresForAUserInFeet)
{
    sondrel::UnitBytes feet;
    feet.Altitude = 1;
    Plan().SetUnits(feet);
    Plan().AddPlanPoint(120, 10, true, QString());
    Plan().AddPlanPoint(600, 0, true, QString());
    window->FillProfileGrid();
    EXPECT_EQ(Cell(1, TfrmSimulator::dx_col03), QStringLiteral("Air"));
    EXPECT_EQ(Cell(1, TfrmSimulator::dx_col02), QStringLiteral("10 m"));
    window->Chart1->yAxis->setRange(0, 40);
    // Ticks and labels are worked out while the chart is drawn, so it is rendered before they are
    // read.
    window->Chart1->RenderImage(600, 400);
    const QVector<double> ticks = window->Chart1->yAxis->tickVector();
    const QVector<QString> labels = window->Chart1->yAxis->tickVectorLabels();
    // The tick itself stays at 10 in metres and only its label is converted: 10 m is 32.8 ft,
    // shown as 33. A result of -1 would mean there is no such tick.
    const int ten = static_cast<int>(ticks.indexOf(10));
    ASSERT_GE(ten, 0);
    EXPECT_EQ(labels[ten], QStringLiteral("33"));
}

TEST_F(SondrelProfileTest, TheStateAtATimeFillsBarsDisplayAndGauges)
{
    Plan().AddPlanPoint(120, 18, true, QString());
    Plan().AddPlanPoint(1800, 18, true, QString());
    Plan().AddPlanPoint(2100, 0, true, QString());
    window->FillProfileGrid();
    // Samples lie 30 s apart, so index 20 is 20 x 30 = 600 s. The values are written after the
    // refill, so the expected numbers do not hang on what the run computed.
    sondrel::samplepoint &sample = Plan().samples.at(20); // 10 minutes
    sample.tissue[0] = 134.7;
    sample.tissue[1] = 99.9;
    sample.gasused = 800;
    sample.ceiling = 1.5;
    window->ShowStateAt(600);
    // Both series drop the fraction and the second also stops at 100: 134.7 gives 134 and 100, and
    // 99.9 gives 99 in both.
    EXPECT_EQ(window->fraTissue1->BarSeries1->YValue(0), 134);
    EXPECT_EQ(window->fraTissue1->BarSeries2->YValue(0), 100);
    EXPECT_EQ(window->fraTissue1->BarSeries1->YValue(1), 99);
    EXPECT_EQ(window->fraTissue1->BarSeries2->YValue(1), 99);
    EXPECT_DOUBLE_EQ(window->fraDiveComputer1->depth, 18);
    EXPECT_DOUBLE_EQ(window->fraDiveComputer1->ceiling, 3); // a stop above 3 m shows as 3 m
    EXPECT_EQ(window->fraDiveComputer1->divetime, 600);
    // Frame 1: 12 litres at 200 bar, air, no gas change: 1600 of 2400.
    const sondrel::TfraCylinder &first = *window->fraCylinders[0];
    EXPECT_EQ(first.prgSize->maximum(), 2400);
    EXPECT_EQ(first.prgSize->value(), 1600);
    // Before the first minute every gauge is full; beyond the dive the last sample counts.
    window->ShowStateAt(30);
    EXPECT_EQ(first.prgSize->value(), 2400);
    // 99999 s lies far beyond the end at 2100 s, and the display then names the dive time instead
    // of the time asked for.
    window->ShowStateAt(99999);
    EXPECT_EQ(window->fraDiveComputer1->divetime, Plan().GetDiveTime());

    // A plan without points clears display and bars.
    Plan().Clear();
    window->ShowStateAt(600);
    EXPECT_EQ(window->fraTissue1->BarSeries1->Count(), 0);
}

// The display converts the sample's pressure from bar: 137 bar x 14.504 is about 1987 psi. An
// empty cylinder still shows 0, and dashes appear only below zero, when more gas was used than
// there was.
TEST_F(SondrelProfileTest, PageThreeShowsTheCylinderPressureInTheUsersUnit)
{
    struct Case {
        const char *label;
        std::uint8_t pressureUnit;
        int barLeft;
        const char *shown;
    };
    const Case cases[] = {
        {"bar", 0, 137, "137"},
        {"psi", 3, 137, "1987"},
        {"psi, the cylinder empty", 3, 0, "0"},
        {"psi, over-used", 3, -5, "---"},
    };
    Plan().AddPlanPoint(120, 18, true, QString());
    Plan().AddPlanPoint(1800, 18, true, QString());
    Plan().AddPlanPoint(2100, 0, true, QString());
    window->FillProfileGrid();
    // The page is set directly on the display and stays while the cases change the unit and the
    // sample.
    window->fraDiveComputer1->page = 3;
    for (const Case &c : cases) {
        sondrel::UnitBytes units;
        units.Pressure = c.pressureUnit;
        Plan().SetUnits(units);
        // The pressure goes straight into the sample at 600 s, the same time ShowStateAt is asked
        // for below.
        Plan().samples.at(20).pressure = c.barLeft;
        window->ShowStateAt(600);
        EXPECT_EQ(window->fraDiveComputer1->lblD2->text(), QLatin1String(c.shown)) << c.label;
    }
}

TEST_F(SondrelProfileTest, TheCeilingColumnShowsADeepCeilingWhole)
{
    // The window is shown and its events are handled first, so that font, style and column widths
    // are settled when they are measured.
    window->show();
    QApplication::processEvents();
    const int column = TfrmSimulator::dx_col04;
    // The width has to hold the text plus the style's margin on both sides, taken from the running
    // style so that the check holds with other fonts and themes.
    const int needed = window->dxProfile->fontMetrics().horizontalAdvance(QStringLiteral("113.5 m")) +
                       2 * window->dxProfile->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 6;
    EXPECT_GE(window->dxProfile->columnWidth(column), needed);
}

TEST_F(SondrelProfileTest, TheCopyPutsTheVisibleColumnsOnTheClipboard)
{
    // The copy goes into memory, so the test neither needs nor overwrites the desktop's clipboard.
    platform::MemoryClipboard clipboard;
    platform::ScopedClipboard scoped(clipboard);
    Plan().AddPlanPoint(120, 10, true, QString());
    Plan().AddPlanPoint(600, 0, true, QString());
    window->FillProfileGrid();
    window->Copy1Click();
    // Lines end in CR LF. Empty parts are skipped, so a line end after the last row does not count
    // as a further line.
    const QStringList lines = clipboard.Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + Rows());
    // The hidden seconds column is missing from the captions, because the copy takes visible
    // columns.
    EXPECT_EQ(lines[0], QStringLiteral("Runtime\tDepth\tCeiling\tGas\tO2 %\tPO2\tOTU\tCNS\tAlarms"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("02:00\t10 m\t"))) << lines[2].toStdString();
    EXPECT_EQ(window->lblMessage->text(), QStringLiteral("Copied to clipboard"));
}

TEST_F(SondrelProfileTest, ADescentFromTheDialogBuildsThePlanAndKeepsItsSettings)
{
    AnswerDescent(QStringLiteral("30"), QStringLiteral("8"), QStringLiteral("30"));
    window->SimuDescentClick();
    EXPECT_EQ(shownDepth, QStringLiteral("30")); // the defaults
    EXPECT_EQ(shownUnit, QStringLiteral("m"));
    // 30 m at 8 m/min takes 225 s, which is brought up to the 30 s step at 240. The bottom time
    // counts from the start of the dive and includes the descent, so the last point is at 30 x 60
    // = 1800 s.
    EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {240, 30}, {1800, 30}}));
    // Both scales are set 5 above what the plan needs: 30 m gives 35 and 30 minutes give 35.
    EXPECT_EQ(window->UpDown2->value(), 35);
    EXPECT_EQ(window->UpDown1->value(), 35);
    EXPECT_EQ(window->Chart1->yAxis->range().upper, 35);
    EXPECT_FALSE(window->tbSimuDescent->isEnabled());
    EXPECT_TRUE(window->tbSimuAscent->isEnabled());
    EXPECT_TRUE(Plan().GetModified());
    // The descent leaves its last point selected, which is why the ascent can follow without a
    // click on the chart.
    EXPECT_EQ(window->SelectedPointIndex, 2);

    // The ascent from the selected point reaches the surface and greys the button until the next edit.
    window->SimuAscentClick();
    EXPECT_EQ(Plan().plan.back().depth, 0);
    EXPECT_GT(Plan().GetDiveTime(), 1800);
    EXPECT_FALSE(window->tbSimuAscent->isEnabled());
    // The plan remembers the index the ascent started from, even though points were added behind
    // it.
    EXPECT_EQ(Plan().GetSelPoint(), 2);
    // The integer division drops the seconds of the dive time before the margin of 5 minutes is
    // added.
    EXPECT_EQ(window->UpDown1->value(), Plan().GetDiveTime() / 60 + 5);
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
}

TEST_F(SondrelProfileTest, ADescentInFeetIsStoredInMetres)
{
    sondrel::UnitBytes feet;
    feet.Altitude = 1;
    Plan().SetUnits(feet);
    AnswerDescent(QStringLiteral("100"), QStringLiteral("30"), QStringLiteral("20"));
    window->SimuDescentClick();
    EXPECT_EQ(shownDepth, QStringLiteral("98")); // 30 m
    EXPECT_EQ(shownRate, QStringLiteral("26"));  // 8 m/min
    EXPECT_EQ(shownUnit, QStringLiteral("ft"));
    ASSERT_EQ(Plan().plan.size(), 3u);
    EXPECT_EQ(Plan().plan[1].depth, 30);
    // Read after OK has been pressed, when the dialog's values have been written as the new
    // defaults. The fallback of 0 differs from all three expected values, so a missing entry
    // fails.
    const TIniFile ini(TfrmSimulator::SettingsFileName());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Settings"), QStringLiteral("DefaultMaxDepth"), 0), 30);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Settings"), QStringLiteral("DefaultDescRate"), 0), 9);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Settings"), QStringLiteral("DefaultBottomtime"), 0), 20);
}

TEST_F(SondrelProfileTest, CancelledDescentAndAscentWithoutAPointChangeNothing)
{
    AnswerDescent(QString(), QString(), QString());
    window->SimuDescentClick();
    // Not even the start point at 0 s may be left behind by a cancelled dialog.
    EXPECT_TRUE(Plan().plan.empty());
    EXPECT_TRUE(window->tbSimuDescent->isEnabled());
    window->SimuAscentClick();
    EXPECT_EQ(dialogs.Messages(), QStringList{QStringLiteral("Select Starting point")});
    EXPECT_TRUE(Plan().plan.empty());
}

// Adds a shown window and a mouse that is steered in minutes and metres. The helpers turn those
// into pixels with the axes as they are at that moment, so a test sets its axes first and computes
// its positions afterwards.
class SondrelEditingTest : public SondrelProfileTest
{
protected:
    SondrelEditingTest()
    {
        // The chart gets its real size by being shown, and the replot brings the axes in line with
        // it; before that, At would give pixels of another layout.
        window->show();
        QApplication::processEvents();
        window->Chart1->replot();
    }
    // Fixes both ranges and draws at once, so that positions from At and the chart's own search
    // for the point under the mouse use the same scale.
    void Axes(double fromMinutes, double toMinutes)
    {
        window->Chart1->xAxis->setRange(fromMinutes, toMinutes);
        window->Chart1->yAxis->setRange(0, 40);
        window->Chart1->replot();
    }
    QPointF At(double minutes, double depth) const
    {
        return {window->Chart1->xAxis->coordToPixel(minutes), window->Chart1->yAxis->coordToPixel(depth)};
    }
    void Edit(bool on)
    {
        // setChecked does not emit clicked, so the handler is called by hand after the state is
        // set. Tests that want the button's real connection use tbEdit->click() instead.
        window->tbEdit->setChecked(on);
        window->tbEditClick();
    }
    // Mouse events as the chart gets them, at fractional pixels so that seconds can be hit.
    void Send(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, pos, window->Chart1->mapToGlobal(pos), button, held, Qt::NoModifier);
        // sendEvent returns after the chart has handled the event, so the result can be checked on
        // the next line without running an event loop.
        QCoreApplication::sendEvent(window->Chart1, &event);
    }
    void Move(QPointF pos, Qt::MouseButtons held = Qt::NoButton)
    {
        // A move has no button of its own in Qt; a button that is down during the move is given in
        // the held set.
        Send(QEvent::MouseMove, pos, Qt::NoButton, held);
    }
    void Press(QPointF pos) { Send(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton); }
    // At a release the button is already up, so the held set is empty while the event still names
    // the left button.
    void Release(QPointF pos) { Send(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton); }
    void Click(QPointF pos)
    {
        Press(pos);
        Release(pos);
    }
    // Plays a whole drag: the first move brings the mouse onto the point before the press, then
    // two moves with the button down pass through the midpoint to the target, and the release ends
    // it there.
    void Drag(double fromMinutes, double fromDepth, double toMinutes, double toDepth)
    {
        Move(At(fromMinutes, fromDepth));
        Press(At(fromMinutes, fromDepth));
        Move(At((fromMinutes + toMinutes) / 2, (fromDepth + toDepth) / 2), Qt::LeftButton);
        Move(At(toMinutes, toDepth), Qt::LeftButton);
        Release(At(toMinutes, toDepth));
    }
    // Leaves an empty, unmodified plan and refills, so that the chart and grid do not keep points
    // of the case before.
    void Fresh()
    {
        Plan().Clear();
        Plan().SetModified(false);
        window->FillProfileGrid();
    }
    // The standard plan of these tests: index 0 is the automatic start, 1 is 20 m at 2 min, 2 is
    // 20 m at 10 min, 3 is 5 m at 15 min and 4 is the surface at 20 min.
    void Reef()
    {
        Plan().AddPlanPoint(120, 20, true, QString());
        Plan().AddPlanPoint(600, 20, true, QString());
        Plan().AddPlanPoint(900, 5, true, QString());
        Plan().AddPlanPoint(1200, 0, true, QString());
        window->FillProfileGrid();
    }
    void SampleRate(int rate)
    {
        // The rate goes through the settings file and ReadSettings, the way the window itself
        // takes it over.
        TIniFile ini(TfrmSimulator::SettingsFileName());
        ini.WriteInteger(QStringLiteral("Settings"), QStringLiteral("Samplerate"), rate);
        window->ReadSettings();
        // In a helper this assertion leaves the helper alone, not the test that called it, which
        // would go on with the old rate.
        ASSERT_EQ(window->SampleRate(), rate);
    }
};

TEST_F(SondrelEditingTest, AClickOnAnEmptyPlaceAddsAPointSnappedToTheSampleRate)
{
    // Two minutes across the whole chart make single seconds large enough to be told apart by the
    // mouse.
    Axes(9, 11);
    Edit(true);
    // With a step of 30 s, 14 s fall back to 600 and 16 s go on to 630. With 20 s, exactly half a
    // step stays at 600 and 11 s go on to 620.
    const struct {
        int rate;
        int clickSeconds; // after 10 minutes
        int time;
    } cases[] = {{30, 14, 600}, {30, 16, 630}, {20, 10, 600}, {20, 11, 620}};
    for (const auto &c : cases) {
        SampleRate(c.rate);
        Fresh();
        const double minutes = 10 + c.clickSeconds / 60.0;
        Click(At(minutes, 12));
        // Adding takes two stages: the click sets AddPointState, and the next mouse move creates
        // the point and clears the state. That is why the plan is still empty here.
        EXPECT_EQ(Plan().plan.size(), 0u) << "the point comes with the next movement";
        Move(At(minutes, 12));
        EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {c.time, 12}}))
            << c.rate << " " << c.clickSeconds;
        EXPECT_EQ(window->SelectedPointIndex, 1);
        EXPECT_FALSE(window->AddPointState);
        // One point per click: the next movement adds nothing.
        Move(At(minutes + 0.5, 20));
        EXPECT_EQ(Plan().plan.size(), 2u);
    }
    SampleRate(30);
    // A click near the surface stores the surface.
    Fresh();
    Click(At(10, 0.6));
    Move(At(10, 0.6));
    ASSERT_EQ(Plan().plan.size(), 2u);
    // 0.6 m is close enough to the surface to be stored as 0, so the plan can end there although
    // the mouse rarely hits the exact line.
    EXPECT_EQ(Plan().plan[1].depth, 0);
    // A click at the time of a point changes its depth.
    Click(At(10, 15));
    // The move ends 5 s later than the click, but 605 s snaps back to 600, the time of the
    // existing point. Its depth goes from 0 to 15 and no second point appears.
    Move(At(10 + 5 / 60.0, 15));
    EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {600, 15}}));
    // Outside edit mode a click adds nothing, and the message line keeps what it said.
    Fresh();
    Edit(false);
    window->lblMessage->setText(QStringLiteral("before"));
    Click(At(10, 12));
    Move(At(10, 12));
    EXPECT_TRUE(Plan().plan.empty());
    EXPECT_EQ(window->lblMessage->text(), QStringLiteral("before"));
}

TEST_F(SondrelEditingTest, AfterNewAPlanDrawnByHandUsesTheFramesCylinderAndSavesIt)
{
    Reef();
    // A selected point and a shown state are set up first, so that there is a marker and a display
    // for New to clear.
    window->SelectPoint(2);
    window->ShowStateAt(600);
    Plan().SetModified(false);
    window->FileNewClick();
    // Nothing of the plan before stays: no marker, no values on the display.
    EXPECT_EQ(window->serSelectedPoint->Count(), 0);
    EXPECT_EQ(window->SelectedPointIndex, -1);
    EXPECT_DOUBLE_EQ(window->fraDiveComputer1->depth, 0);
    EXPECT_EQ(window->fraDiveComputer1->divetime, 0);
    EXPECT_EQ(window->lblDiveTime->text(), QStringLiteral("0 min"));

    // Clicks the button itself, so the connection from button to edit mode is tested as well.
    window->tbEdit->click();
    window->UpDown1->setValue(30);
    window->UpDown2->setValue(40);
    // The scale bars have changed the axes, and the replot makes them current before At computes
    // pixels from them.
    window->Chart1->replot();
    for (const auto &[minutes, depth] : std::vector<std::pair<double, double>>{{2, 20}, {20, 20}, {25, 0}}) {
        Move(At(minutes, depth));
        Click(At(minutes, depth));
        // One pixel to the right is the movement that creates the clicked point. It is less than
        // half a time step on this scale, so the times still snap to 120, 1200 and 1500 s.
        Move(At(minutes, depth) + QPointF(1, 0));
    }
    ASSERT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {120, 20}, {1200, 20}, {1500, 0}}));
    // The plan takes the cylinder the first frame shows: 12 l of air at 200 bar, and draws on it.
    ASSERT_EQ(Plan().cylinders.size(), 1u);
    EXPECT_EQ(Plan().cylinders[0].o2, 21);
    EXPECT_EQ(Plan().cylinders[0].size, 12);
    EXPECT_EQ(Plan().cylinders[0].pressure, 200);
    // Index 20 is 600 s into the dive. Gas has been used by then, so the pressure lies between
    // empty and the initial 200 bar.
    const sondrel::samplepoint &tenMinutes = Plan().samples.at(20);
    EXPECT_GT(tenMinutes.pressure, 0);
    EXPECT_LT(tenMinutes.pressure, 200);
    EXPECT_GT(tenMinutes.gastime, 0);

    const QString file = QDir(folder.path()).filePath(QStringLiteral("drawn.VQB"));
    // The answer is queued before the save dialog is asked for, since the click handler runs
    // through to the end.
    dialogs.AnswerSaveFile(platform::FileSaveAnswer{file, 1});
    window->FileSaveAsClick();
    QFile saved(file);
    // Opened without text mode, so that the CR LF line ends in the file reach the comparison
    // unchanged.
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("\r\n  <C o2='21' d='1.6' name='' size='12' sizeunit='0' po2='1.6' "
                                         "pressure='200' wpressure='200'></C>\r\n"));
}

TEST_F(SondrelEditingTest, AfterADeleteOrADragTheDisplayShowsThePlanAsItNowIs)
{
    Axes(0, 25);
    Reef();
    Edit(true);
    Move(At(15, 5));
    ASSERT_DOUBLE_EQ(window->fraDiveComputer1->depth, 5);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &del);
    ASSERT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {120, 20}, {600, 20}, {1200, 0}}));
    // 15 minutes now lie halfway up from 20 m, with no move of the mouse.
    EXPECT_DOUBLE_EQ(window->fraDiveComputer1->depth, 10);

    Axes(0, 25);
    // The time stays the same and just the depth moves, so the point is changed in place and no
    // neighbour is overtaken.
    Drag(10, 20, 10, 30);
    ASSERT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {120, 20}, {600, 30}, {1200, 0}}));
    window->ShowStateAt(900);
    Plan().AddPlanPoint(900, 2, true, QString());
    // ShowStateAt set the shown time to 900 s. The refill has to show that time again from the
    // changed plan, since nothing else is called after the point is added.
    window->FillProfileGrid();
    EXPECT_DOUBLE_EQ(window->fraDiveComputer1->depth, 2);
}

TEST_F(SondrelEditingTest, TheCursorLineShowsTimeAndDepthInTheUsersUnitInEditMode)
{
    Axes(0, 30);
    Edit(true);
    // The message gives whole minutes and tenths of a metre, so 12.7 min reads 12:00 and 18.26 m
    // reads 18.3 m. CursorMinutes keeps the fraction, within the error of the way through pixels.
    Move(At(12.7, 18.26));
    EXPECT_EQ(window->lblMessage->text(), QStringLiteral("Time: 12:00 Depth: 18.3 m"));
    EXPECT_NEAR(window->CursorMinutes(), 12.7, 0.01);
    sondrel::UnitBytes feet;
    feet.Altitude = 1;
    Plan().SetUnits(feet);
    // The new unit is used from the next mouse move on: 10 m is 32.8 ft.
    Move(At(3.2, 10));
    EXPECT_EQ(window->lblMessage->text(), QStringLiteral("Time: 03:00 Depth: 32.8 ft"));
}

TEST_F(SondrelEditingTest, ADraggedPointSnapsTo30SecondsAndRemovesThePointsItOvertook)
{
    Reef();
    Axes(0, 30);
    Edit(true);
    // 12:14 is 734 s and snaps back to 720, whereas 12:15 in the next drag is exactly half a step
    // and goes on to 750.
    Drag(10, 20, 12 + 14 / 60.0, 20);
    EXPECT_EQ(Points(),
              (std::vector<std::pair<int, double>>{{0, 0}, {120, 20}, {720, 20}, {900, 5}, {1200, 0}}));
    // The moved point is selected again: its grid row names it.
    EXPECT_EQ(window->SelectedPointIndex, 2);
    // The release has to put this back to -1, which stands for no drag under way.
    EXPECT_EQ(window->DraggedPointIndex, -1);
    EXPECT_EQ(window->lblMessage->text(), QStringLiteral("Time: 12:00 Depth: 20 m"));
    EXPECT_TRUE(Plan().GetModified());
    Drag(12, 20, 12 + 15 / 60.0, 20);
    EXPECT_EQ(Plan().plan[2].time, 750);
    // Past its right neighbour: the neighbour goes.
    Drag(12.5, 20, 16, 10);
    EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {120, 20}, {960, 10}, {1200, 0}}));
    // Back past its left neighbour, to a depth in tenths.
    Drag(16, 10, 1.5, 7.44);
    EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {90, 7.4}, {1200, 0}}));
    EXPECT_EQ(window->SelectedPointIndex, 1);
    // Onto the neighbour's time: one point stays, the later of the two in the line.
    Drag(1.5, 7.4, 20, 3);
    EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {1200, 0}}));
    EXPECT_EQ(window->serProfileReal->Count(), 2);
}

TEST_F(SondrelEditingTest, ARebuildFromTheChartKeepsEverySecondAndOnlyTheListedPoints)
{
    // Seconds whose minutes come back a hair short from the chart's doubles.
    Plan().AddPlanPoint(123, 10, true, QStringLiteral("note"));
    // The false flag keeps this point off the line. A rebuild reads the line, so the point is gone
    // afterwards.
    Plan().AddPlanPoint(500, 12.25, false, QString());
    Plan().AddPlanPoint(980, 12.35, true, QString());
    Plan().AddPlanPoint(1003, 6, true, QString());
    Plan().AddPlanPoint(1800, 0, true, QString());
    window->FillProfileGrid();
    window->RebuildPlanFromChart();
    EXPECT_EQ(Points(),
              (std::vector<std::pair<int, double>>{{0, 0}, {123, 10}, {980, 12.4}, {1003, 6}, {1800, 0}}));
    // The series carry time and depth alone, so the text of a point does not survive a rebuild.
    // Depths are brought to tenths, which turns 12.35 into 12.4.
    EXPECT_TRUE(Plan().plan[1].text.isEmpty());
    // The conversion forgives a rounding error but does not round to the nearest second: 123 / 60
    // comes back as 123, while 10.999 min is 659.94 s and gives 659.
    EXPECT_EQ(TfrmSimulator::ChartSeconds(123 / 60.0), 123);
    EXPECT_EQ(TfrmSimulator::ChartSeconds(10.999), 659);
}

TEST_F(SondrelEditingTest, ASecondAscentStartsAtTheSelectedPointOfTheLine)
{
    AnswerDescent(QStringLiteral("40"), QStringLiteral("20"), QStringLiteral("25"));
    window->SimuDescentClick();
    window->SimuAscentClick();
    // The ascent leaves points off the line; the line's index is what selects.
    ASSERT_LT(window->serProfileReal->Count(), static_cast<int>(Plan().plan.size()));
    // Indices 0 to 2 are the start, the end of the descent and the end of the bottom time, so
    // index 4 lies within the first ascent.
    const int pick = 4;
    ASSERT_LT(pick, window->serProfileReal->Count());
    // Time and depth are noted before the second ascent, because it replaces the line they are
    // read from.
    const int time = TfrmSimulator::ChartSeconds(window->serProfileReal->XValue(pick));
    const double depth = window->serProfileReal->YValue(pick);
    window->SelectPoint(pick);
    window->SimuAscentClick();
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
    // The point is looked up by its time, since unlisted points make its index in the plan differ
    // from its index on the line.
    const int at = Plan().IndexOfPoint(time);
    ASSERT_GE(at, 0);
    EXPECT_DOUBLE_EQ(Plan().plan[static_cast<std::size_t>(at)].depth, depth);
    EXPECT_EQ(Plan().plan.back().depth, 0);
    EXPECT_EQ(Plan().GetSelPoint(), pick);
}

TEST_F(SondrelEditingTest, PointsAreDraggedInEditModeOnlyAndAClickWithoutAMoveOnlySelects)
{
    Reef();
    Axes(0, 30);
    const auto before = Points();
    Drag(10, 20, 12, 30);
    EXPECT_EQ(Points(), before) << "browse mode";
    EXPECT_DOUBLE_EQ(window->serProfileReal->XValue(2), 10);
    // The drag ended at 12 min and 30 m, away from every point, so its release selects nothing
    // either.
    EXPECT_EQ(window->SelectedPointIndex, -1);
    Click(At(10, 20));
    EXPECT_EQ(window->SelectedPointIndex, 2) << "a release on a point selects it in browse mode too";
    Edit(true);
    // Press and release in the same place are no drag, even in edit mode: the point is selected
    // and the plan stays as it was.
    Click(At(15, 5));
    EXPECT_EQ(Points(), before);
    EXPECT_EQ(window->SelectedPointIndex, 3);
    EXPECT_FALSE(window->AddPointState) << "a click on a point adds nothing";
    EXPECT_EQ(window->lblMessage->text(), QStringLiteral("Time: 15:00 Depth: 5 m"));
}

TEST_F(SondrelEditingTest, TheSelectedPointsMarkerDragsThatPoint)
{
    Reef();
    Axes(0, 30);
    Edit(true);
    // Selecting the point puts the marker on top of it, which the drag below takes hold of.
    Click(At(10, 20));
    ASSERT_EQ(window->SelectedPointIndex, 2);
    // Only the marker's tool picks the press up: the move completes for the selected point, not for the
    // marker's own single point.
    window->MoveProfilePoint->SetActive(false);
    // 11:20 is 680 s and snaps to 690. The marker has to follow to the snapped time, 690 / 60 =
    // 11.5 min, not to where the mouse let go.
    Drag(10, 20, 11 + 20 / 60.0, 25);
    EXPECT_EQ(Points(),
              (std::vector<std::pair<int, double>>{{0, 0}, {120, 20}, {690, 25}, {900, 5}, {1200, 0}}));
    EXPECT_EQ(window->SelectedPointIndex, 2);
    EXPECT_DOUBLE_EQ(window->serSelectedPoint->XValue(0), 11.5);
}

TEST_F(SondrelEditingTest, DeleteRemovesThePointNearestTheMouseButNeverTheFirst)
{
    Reef();
    Axes(0, 30);
    // In browse mode the key leaves the plan alone and answers with a hint, although the mouse is
    // over a point that could be deleted.
    Move(At(10, 20));
    window->FormKeyDown(Qt::Key_Delete);
    EXPECT_EQ(window->lblMessage->text(), QStringLiteral("Change to edit mode first!"));
    EXPECT_EQ(Plan().plan.size(), 5u);
    Edit(true);
    // Another point than the one under the mouse is selected, so the result tells which of the two
    // the key works on.
    window->SelectPoint(3);
    // The point nearest the mouse goes, not the selected one; the selection is emptied.
    Move(At(10.2, 19));
    EXPECT_EQ(window->ChartTool1->Point(), 2);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Sent to the grid, to show that Delete also reaches the form when a child widget receives the
    // key.
    QCoreApplication::sendEvent(window->dxProfile, &del);
    EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {120, 20}, {900, 5}, {1200, 0}}));
    EXPECT_EQ(window->SelectedPointIndex, -1);
    EXPECT_EQ(window->serSelectedPoint->Count(), 0);
    Move(At(0.1, 0.5));
    // Emptied here, so that any message from the keys below would be noticed.
    window->lblMessage->clear();
    window->FormKeyDown(Qt::Key_Delete);
    EXPECT_EQ(Plan().plan.size(), 4u);
    Edit(false);
    window->FormKeyDown(Qt::Key_Delete);
    EXPECT_TRUE(window->lblMessage->text().isEmpty()) << "the first point asks for nothing";
    window->FormKeyDown(Qt::Key_Backspace);
    EXPECT_EQ(Plan().plan.size(), 4u);
}

TEST_F(SondrelEditingTest, ArrowKeysMoveTheCursorByAMinuteWithinTheDive)
{
    Reef();
    Axes(0, 30);
    Move(At(0.5, 0));
    window->Chart1KeyDown(Qt::Key_Left);
    EXPECT_NEAR(window->CursorMinutes(), -0.5, 1e-6);
    window->Chart1KeyDown(Qt::Key_Left);
    // One step from -0.5 would give -1.5, but the cursor stops at -1. That limit is exact, so from
    // here on the positions can be compared without a tolerance.
    EXPECT_DOUBLE_EQ(window->CursorMinutes(), -1);
    window->Chart1KeyDown(Qt::Key_Left);
    EXPECT_DOUBLE_EQ(window->CursorMinutes(), -1); // no further
    EXPECT_EQ(window->fraDiveComputer1->divetime, 0);
    // Three steps from -1 lead over 0 and 1 to 2 minutes, which is the plan point at 120 s.
    window->Chart1KeyDown(Qt::Key_Right);
    window->Chart1KeyDown(Qt::Key_Right);
    window->Chart1KeyDown(Qt::Key_Right);
    EXPECT_DOUBLE_EQ(window->CursorMinutes(), 2);
    EXPECT_EQ(window->fraDiveComputer1->divetime, 120);
    EXPECT_DOUBLE_EQ(window->fraDiveComputer1->depth, 20);
    // Thirty steps from 2 would reach 32; the dive is 20 minutes long, so the cursor stops at 21.
    for (int i = 0; i < 30; ++i)
        window->Chart1KeyDown(Qt::Key_Right);
    EXPECT_DOUBLE_EQ(window->CursorMinutes(), 21); // the dive time in whole minutes + 1
    EXPECT_EQ(window->fraDiveComputer1->divetime, Plan().GetDiveTime());
    // Through the window with the chart focused, as a click on the chart gives it.
    Move(At(5, 35));
    Click(At(5, 35));
    // Without an active window the focus cannot be relied on, so a missing focus is accepted in
    // that case and set by hand below.
    ASSERT_TRUE(window->Chart1->hasFocus() || !window->isActiveWindow());
    window->Chart1->setFocus();
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(window->Chart1, &left);
    EXPECT_DOUBLE_EQ(window->CursorMinutes(), 4);
}

TEST_F(SondrelEditingTest, HoveringPointsAndGasChangeMarks)
{
    sondrel::cylinder deco{50, 1.6, QStringLiteral("EAN50"), 7, 0, 200, 200};
    Plan().AddCylinder(deco);
    Reef();
    Plan().AddGasChange(900, 50, 1.6);
    // Reef has already refilled, but the gas change came after it, so a second refill is needed
    // before its mark is on the chart.
    window->FillProfileGrid();
    Axes(0, 30);
    Edit(true);
    // Over a plan point the cursor line stands still and the hand shows.
    Move(At(10, 20));
    // The cursor tool is switched off while the mouse is over a point and comes back once it
    // leaves.
    EXPECT_FALSE(window->toolAddSample->Active());
    EXPECT_EQ(window->Chart1->cursor().shape(), Qt::PointingHandCursor);
    Move(At(10, 35));
    EXPECT_TRUE(window->toolAddSample->Active());
    EXPECT_EQ(window->Chart1->cursor().shape(), Qt::ArrowCursor);
    // Over a gas-change mark: the hand and the invitation; away again: the default cursor.
    Move(At(15, 5) + QPointF(6, 0)); // beside the point, still on the 16-pixel mark
    EXPECT_EQ(window->lblMessage->text(), QStringLiteral("Move Gas Change by dragging it to a new place"));
    EXPECT_EQ(window->Chart1->cursor().shape(), Qt::PointingHandCursor);
    Move(At(25, 35));
    EXPECT_EQ(window->Chart1->cursor().shape(), Qt::ArrowCursor);
    // Entering the filled profile in browse mode empties the message line.
    Edit(false);
    window->lblMessage->setText(QStringLiteral("Copied to clipboard"));
    // At 5 min the profile is at 20 m, so 15 m lies inside the filled area.
    Move(At(5, 15));
    EXPECT_TRUE(window->lblMessage->text().isEmpty());
}

TEST_F(SondrelEditingTest, AReleaseOnAGasChangeMarkReadsTheMarksBackOntoTheProfile)
{
    sondrel::cylinder deco{50, 1.6, QStringLiteral("EAN50"), 7, 0, 200, 200};
    Plan().AddCylinder(deco);
    Reef();
    // 1050 s is 17:30, halfway between 5 m at 900 s and the surface at 1200 s, so the mark belongs
    // at 2.5 m. It is added with a PO2 of 1.4 while the cylinder has 1.6.
    Plan().AddGasChange(1050, 50, 1.4);
    window->FillProfileGrid();
    Axes(0, 30);
    Edit(true);
    ASSERT_EQ(window->serGasChanges->Count(), 1);
    // The mark stands off the profile, as a moved mark would; the release puts it back.
    window->serGasChanges->SetYValue(0, 30);
    // Drawn again, so that the mark is at its new place when the click looks for it.
    window->Chart1->replot();
    const long long runs = Plan().RunCount();
    Click(At(17.5, 30));
    EXPECT_EQ(window->lblMessage->text(), QStringLiteral("Gas change moved: New time: 17:30 Depth: 2.5"));
    ASSERT_EQ(Plan().gaschanges.size(), 1u);
    EXPECT_EQ(Plan().gaschanges[0].time, 1050);
    EXPECT_EQ(Plan().gaschanges[0].o2, 50);
    // Reading the marks back gives the change the 1.6 of the EAN50 cylinder in place of the 1.4 it
    // was added with.
    EXPECT_EQ(Plan().gaschanges[0].po2, 1.6);
    EXPECT_DOUBLE_EQ(window->serGasChanges->YValue(0), 2.5);
    // Compared with the count taken before the click: putting the mark back must not start a
    // simulation.
    EXPECT_EQ(Plan().RunCount(), runs) << "no run";
    EXPECT_FALSE(window->AddPointState);
    EXPECT_EQ(Plan().plan.size(), 5u);
    EXPECT_FALSE(window->MoveGasChange->Active());
}

TEST_F(SondrelEditingTest, APointAddedPastTheLongestDiveIsRefusedAndSaid)
{
    Edit(true);
    const size_t points = Plan().plan.size();
    struct Case {
        double minutes;
        bool said;
    };
    // 210 minutes are beyond the limit of 200 and are refused with a message that names it. A time
    // before the start, as with -5, is refused silently.
    for (const Case c : {Case{210, true}, Case{-5, false}}) {
        dialogs.Clear();
        // These two flags are the state a click leaves behind, and the call below stands for the
        // mouse move that follows it.
        window->LeftButtonState = true;
        window->AddPointState = true;
        window->toolAddSampleChange(c.minutes, 10);
        EXPECT_EQ(Plan().plan.size(), points) << c.minutes;
        // The state is cleared on a refusal too; otherwise every further move would try to add the
        // point again.
        EXPECT_FALSE(window->AddPointState) << c.minutes;
        EXPECT_EQ(dialogs.Messages().size(), c.said ? 1 : 0) << c.minutes;
        if (c.said) {
            EXPECT_TRUE(dialogs.Messages().front().contains(QStringLiteral("200"))) << c.minutes;
        }
    }
}

TEST_F(SondrelEditingTest, EditModeSwitchesTheDragToolsAndTheBackWall)
{
    EXPECT_FALSE(window->EditMode());
    EXPECT_FALSE(window->MoveProfilePoint->Active());
    EXPECT_EQ(window->Chart1->axisRect()->backgroundBrush().style(), Qt::NoBrush);
    Edit(true);
    EXPECT_TRUE(window->MoveProfilePoint->Active());
    EXPECT_TRUE(window->MoveSelectedPoint->Active());
    EXPECT_TRUE(window->toolAddSample->Active());
    EXPECT_EQ(window->Chart1->axisRect()->backgroundBrush().color(), QColor(0xE0, 0xE2, 0xE1));
    // Set as if the button were still down, so that leaving edit mode has something to reset.
    window->LeftButtonState = true;
    Edit(false);
    EXPECT_FALSE(window->LeftButtonState);
    EXPECT_FALSE(window->MoveSelectedPoint->Active());
    // This tool also carries the cursor line, so it stays on in browse mode while the marker's
    // drag tool is off.
    EXPECT_TRUE(window->toolAddSample->Active());
}

TEST_F(SondrelEditingTest, TheScaleBarsSetTheAxesWithFivePixelOffsetsOnTheTimeAxis)
{
    EXPECT_EQ(window->UpDown2->value(), 25); // at start
    EXPECT_EQ(window->UpDown1->value(), 44);
    EXPECT_EQ(window->Chart1->yAxis->range().upper, 25);
    const struct {
        int set, position;
    } timeCases[] = {{60, 60}, {2, 5}, {500, 200}};
    // The time bar holds values from 5 to 200: 2 becomes 5 and 500 becomes 200. The axis follows
    // the position the bar took, not the value that was asked for.
    for (const auto &c : timeCases) {
        window->UpDown1->setValue(c.set);
        EXPECT_EQ(window->UpDown1->value(), c.position);
        window->Chart1->replot();
        const QCPAxisRect *rect = window->Chart1->axisRect();
        // Minute 0 lies 5 pixels inside the left edge and the largest minute 5 pixels inside the
        // right one, so the axis range itself is a little wider than 0 to the position.
        EXPECT_NEAR(window->Chart1->xAxis->coordToPixel(0), rect->left() + 5, 0.01) << c.set;
        EXPECT_NEAR(window->Chart1->xAxis->coordToPixel(c.position), rect->left() + rect->width() - 5, 0.01)
            << c.set;
    }
    const struct {
        int set, position;
    } depthCases[] = {{40, 40}, {3, 9}, {999, 200}};
    for (const auto &c : depthCases) {
        window->UpDown2->setValue(c.set);
        // The depth axis has no such offset: it starts at 0 and ends exactly at the bar's
        // position, which is kept between 9 and 200.
        EXPECT_EQ(window->Chart1->yAxis->range().lower, 0);
        EXPECT_EQ(window->Chart1->yAxis->range().upper, c.position);
    }
    EXPECT_EQ(window->UpDown1->toolTip(), QStringLiteral("Change the time scale"));
    EXPECT_EQ(window->UpDown2->toolTip(), QStringLiteral("Change the depth scale"));
}

TEST_F(SondrelEditingTest, OnlyTheSecondsColumnSortsAndTheRefillPutsRowsInTimeOrder)
{
    Reef();
    // Refills in any order of insertion give rows in time order and no sort mark.
    Plan().alarms.push_back({450, sondrel::alarm::Deco});
    window->FillProfileGrid();
    QStringList times;
    for (int r = 0; r < Rows(); ++r)
        times << Cell(r, TfrmSimulator::dx_col12);
    EXPECT_EQ(times, (QStringList{"0", "120", "450", "600", "900", "1200"}));
    EXPECT_FALSE(window->dxProfile->horizontalHeader()->isSortIndicatorShown());
    for (int c = 0; c < TfrmSimulator::ProfileColumnCount; ++c)
        EXPECT_EQ(window->dxProfileColumnSorting(c), c == TfrmSimulator::dx_col12) << c;
    // A click on a shown header sorts nothing.
    QTest::mouseClick(
        window->dxProfile->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(window->dxProfile->horizontalHeader()->sectionViewportPosition(TfrmSimulator::dx_col02) + 5,
               5));
    EXPECT_EQ(Cell(0, TfrmSimulator::dx_col12), QStringLiteral("0"));
    // The compare: by seconds while "seconds" or "Runtime" is sorted, an empty cell as 0.
    window->ProfileModel().SetText(0, TfrmSimulator::dx_col12, QString());
    // Rows 1 to 3 stand at 120, 450 and 600 s. A descending order turns the sign around, equal
    // rows give 0, and the Runtime column is compared by seconds and not by its text.
    const struct {
        int a, b, column;
        Qt::SortOrder order;
        int result;
    } cases[] = {
        {1, 2, TfrmSimulator::dx_col12, Qt::AscendingOrder, -1},
        {1, 2, TfrmSimulator::dx_col12, Qt::DescendingOrder, 1},
        {2, 1, TfrmSimulator::dx_col01, Qt::AscendingOrder, 1},
        {3, 3, TfrmSimulator::dx_col12, Qt::AscendingOrder, 0},
        {0, 1, TfrmSimulator::dx_col12, Qt::AscendingOrder, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(window->dxProfileCompare(c.a, c.b, c.column, c.order), c.result) << c.a << " " << c.b;
    // Put back before the sort, so that the last check finds the start row with its own value.
    window->ProfileModel().SetText(0, TfrmSimulator::dx_col12, QStringLiteral("0"));
    window->SortProfileGrid(TfrmSimulator::dx_col12, Qt::DescendingOrder);
    EXPECT_EQ(Cell(0, TfrmSimulator::dx_col12), QStringLiteral("1200"));
    EXPECT_EQ(Cell(0, TfrmSimulator::dx_col01), QStringLiteral("20:00")) << "whole rows move";
    EXPECT_EQ(Cell(5, TfrmSimulator::dx_col12), QStringLiteral("0"));
}

TEST_F(SondrelProfileTest, ScreenshotOfTheChartAndGrid)
{
    window->show();
    AnswerDescent(QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("25"));
    window->SimuDescentClick();
    window->SimuAscentClick();
    FocusRow(2);
    window->dxProfileClick();
    QApplication::processEvents();
    // The check is that the picture can be written; what it shows is left to the eye.
    // QZ_TEST_OUTPUT_DIR has to be a string literal, because it is joined to the file name by the
    // compiler.
    EXPECT_TRUE(window->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_profile.png")));
}

TEST_F(SondrelEditingTest, ScreenshotOfADescentAndAnAscentWithAGasChangeInEditMode)
{
    sondrel::TfraCylinder &second = *window->fraCylinders[1];
    // The second frame offers 50% oxygen, so that the ascent has a gas to change to. The fields
    // are set first and Refresh is called once they are complete.
    second.active = true;
    second.o2percent = 50;
    second.size = 7;
    second.name = QStringLiteral("EAN50");
    second.Refresh();
    AnswerDescent(QStringLiteral("40"), QStringLiteral("20"), QStringLiteral("25"));
    window->SimuDescentClick();
    window->SimuAscentClick();
    ASSERT_GE(window->serGasChanges->Count(), 1);
    EXPECT_EQ(window->serGasChanges->Label(0), QStringLiteral("50%"));
    Edit(true);
    // The label boxes are read from the chart after this draw, so it has to come before LabelRect.
    window->Chart1->replot();
    // The label box stands above its mark, inside the chart.
    const QRectF box = window->serGasChanges->LabelRect(0);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(QRectF(window->Chart1->rect()).contains(box)) << box.x() << "," << box.y();
    Move(At(30, 12));
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_profile_edit.png")));
}

// A plan drawn as a new user would: edit mode from its button, points clicked in, one dragged, one
// deleted with the mouse over it, then the ascent from the selected point.
TEST_F(SondrelEditingTest, APlanIsDrawnMovedTrimmedAndAscendedOnTheChart)
{
    window->tbEdit->click();
    ASSERT_TRUE(window->EditMode());
    window->UpDown1->setValue(30);
    window->UpDown2->setValue(40);
    window->Chart1->replot();
    for (const auto &[minutes, depth] : std::vector<std::pair<double, double>>{{3, 20}, {20, 20}, {25, 0}}) {
        Move(At(minutes, depth));
        Click(At(minutes, depth));
        Move(At(minutes, depth) + QPointF(1, 0));
    }
    EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {180, 20}, {1200, 20}, {1500, 0}}));
    EXPECT_TRUE(window->serProfile->Active()) << "back at the surface: the filled profile";
    // The end of the bottom time moves from 1200 to 1320 s and from 20 to 25 m, short of the
    // surface point at 1500 s, so no point is removed.
    Drag(20, 20, 22, 25);
    EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {180, 20}, {1320, 25}, {1500, 0}}));
    EXPECT_TRUE(window->lblMessage->text().startsWith(QStringLiteral("Time: 22:00"))) << "selected again";
    // The mouse rests near the point at 3 min and 20 m without touching it, which is enough for
    // Delete to choose it.
    Move(At(3.3, 19));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &del);
    EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {1320, 25}, {1500, 0}}));
    Move(At(22, 25));
    Click(At(22, 25));
    // With the point at 180 s gone, the one at 1320 s has moved up to index 1. The ascent needs it
    // selected as its starting point.
    ASSERT_EQ(window->SelectedPointIndex, 1);
    ASSERT_TRUE(window->tbSimuAscent->isEnabled()) << "every edit gives the Ascent button back";
    window->tbSimuAscent->click();
    ASSERT_GE(Plan().plan.size(), 3u);
    EXPECT_EQ(Plan().plan[1].time, 1320);
    EXPECT_EQ(Plan().plan.back().depth, 0);
    EXPECT_GT(Plan().GetDiveTime(), 1320);
    EXPECT_FALSE(window->tbSimuAscent->isEnabled());
    EXPECT_EQ(window->UpDown1->value(), Plan().GetDiveTime() / 60 + 5);
    EXPECT_TRUE(Plan().GetModified());
    // Neighbouring rows may share a second, so the times must not fall but need not rise.
    for (int r = 1; r < Rows(); ++r)
        EXPECT_LE(Cell(r - 1, TfrmSimulator::dx_col12).toInt(), Cell(r, TfrmSimulator::dx_col12).toInt());
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
}

TEST_F(SondrelProfileTest, TheGridsModelKeepsTheViewsColumnsAndFocusAndTakesEditsUntilTheRefill)
{
    Plan().AddPlanPoint(120, 20, true, QString());
    Plan().AddPlanPoint(600, 20, true, QString());
    Plan().AddPlanPoint(900, 0, true, QString());
    // Set before the refill and compared after it, as a width that a user has dragged would be.
    window->dxProfile->setColumnWidth(TfrmSimulator::dx_col02, 90);
    window->FillProfileGrid();
    sondrel::ProfileGridModel &model = window->ProfileModel();
    // Headers: caption, centred numeric header, name.
    EXPECT_EQ(model.headerData(TfrmSimulator::dx_col02, Qt::Horizontal).toString(), QStringLiteral("Depth"));
    EXPECT_EQ(model.headerData(TfrmSimulator::dx_col02, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignCenter));
    EXPECT_EQ(model.headerData(TfrmSimulator::dx_col12, Qt::Horizontal, Qt::UserRole + 1).toString(),
              QStringLiteral("dx_col12"));
    // The mask leaves out the vertical part of the alignment, which is not the matter of this
    // check.
    EXPECT_EQ(model.data(model.index(1, TfrmSimulator::dx_col02), Qt::TextAlignmentRole).toInt() &
                  Qt::AlignHorizontal_Mask,
              int(Qt::AlignRight));
    // A refill keeps what the user did to the columns.
    EXPECT_EQ(window->dxProfile->columnWidth(TfrmSimulator::dx_col02), 90);
    EXPECT_TRUE(window->dxProfile->isColumnHidden(TfrmSimulator::dx_col12));
    EXPECT_EQ(window->dxProfile->verticalHeader()->defaultSectionSize(), 20);
    // A sort keeps the focused row on its data.
    window->dxProfile->setCurrentIndex(model.index(1, TfrmSimulator::dx_col01));
    window->SortProfileGrid(TfrmSimulator::dx_col12, Qt::DescendingOrder);
    const int focused = window->dxProfile->currentIndex().row();
    EXPECT_EQ(focused, 2);
    EXPECT_EQ(Cell(focused, TfrmSimulator::dx_col12), QStringLiteral("120"));
    // Cells take edits; the next refill replaces them.
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.setData(model.index(0, TfrmSimulator::dx_col11), QStringLiteral("my note")));
    EXPECT_EQ(Cell(0, TfrmSimulator::dx_col11), QStringLiteral("my note"));
    window->FillProfileGrid();
    for (int r = 0; r < Rows(); ++r)
        EXPECT_NE(Cell(r, TfrmSimulator::dx_col11), QStringLiteral("my note"));
    // A row beyond the end gives an empty text and no error, so Cell can be asked for any row.
    EXPECT_EQ(Cell(99, 0), QString());
}

TEST_F(SondrelProfileTest, GaugesFollowTheGasInUseAndACubicFootCylinderTakesItsGasVolume)
{
    // Frame 1: 80 cu ft at its working pressure; frame 2: 7 litres of EAN50 at 200 bar.
    sondrel::TfraCylinder &first = *window->fraCylinders[0];
    first.sizeunit = 1;
    first.size = 80;
    first.pressure = 207;
    first.wpressure = 207;
    first.Refresh();
    sondrel::TfraCylinder &second = *window->fraCylinders[1];
    second.active = true;
    second.o2percent = 50;
    second.size = 7;
    second.pressure = 200;
    second.Refresh();
    // The frames were changed directly, and this hands their cylinders to the plan before the
    // refill works with them.
    window->RebuildCylinderList();
    Plan().AddPlanPoint(120, 30, true, QString());
    Plan().AddPlanPoint(1200, 30, true, QString());
    Plan().AddPlanPoint(1500, 20, true, QString());
    Plan().AddPlanPoint(2400, 0, true, QString());
    Plan().gaschanges.clear();
    Plan().AddGasChange(1500, 50, 1.6);
    window->FillProfileGrid();
    ASSERT_GT(first.gasvolume, 0);
    // Read after the refresh, and used as the full mark of frame 1 in the cases below instead of a
    // fixed number.
    const int cubicFull = first.gasvolume; // not pressure x size, which would be 207 x 80
    ASSERT_NE(cubicFull, 207 * 80);
    // The order of the cases matters: the last one expects frame 1 at the full value the case
    // before it left. Frame 2 is full at 7 x 200 = 1400 and, after the change at 1500 s, drops by
    // the 300 used to 1100.
    const struct {
        int time, used, first, second;
    } cases[] = {
        {30, 900, cubicFull, 1400},        // the first minute: every gauge full
        {600, 800, cubicFull - 800, 1400}, // air in use: frame 1 drops
        {600, 0, cubicFull, 1400},         // nothing used yet: full
        {1800, 300, cubicFull, 1100},      // EAN50 in use: frame 2 drops, frame 1 keeps what it showed
    };
    for (const auto &c : cases) {
        window->UpdateCylinderGauges(c.time, c.used);
        EXPECT_EQ(first.prgSize->value(), c.first) << c.time << " " << c.used;
        EXPECT_EQ(second.prgSize->value(), c.second) << c.time << " " << c.used;
    }
}

} // namespace
