// The simulator's plan chart and profile grid, offscreen: the series and rows a refill builds from the
// plan, the selected point, the state shown for a time, the cylinder gauges and the clipboard copy.
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/LanguageResources.h"
#include "platform/Clipboard.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SeriesChart.h"
#include "simulator/app/TfrmSimulator.h"
#include "simulator/widgets/SimulatorDialogs.h"
#include "simulator/widgets/TfraCylinder.h"
#include "simulator/widgets/TfraDiveComputer.h"
#include "simulator/widgets/TfraTissue.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{

using sondrel::TfrmSimulator;

class SondrelProfileTest : public testing::Test
{
protected:
    SondrelProfileTest()
    {
        SetProgramEnglishCatalogue(&SimulatorEnglishCatalogue());
        LoadNewResourceDll(platform::EnglishUnitedStates);
        window = std::make_unique<TfrmSimulator>();
        sondrel::frmSimulator = window.get();
        window->resize(1000, 700);
    }
    ~SondrelProfileTest() override
    {
        window.reset();
        SetLanguageCatalogue(nullptr);
        SetProgramEnglishCatalogue(nullptr);
    }
    sondrel::TSimulation &Plan() { return window->Plan(); }
    QString Cell(int row, int column) const
    {
        const QTableWidgetItem *item = window->dxProfile->item(row, column);
        return item ? item->text() : QString();
    }
    int Rows() const { return window->dxProfile->rowCount(); }

    // Fills the descent dialog once it shows and presses OK; an empty depth presses Cancel.
    void AnswerDescent(const QString &depth, const QString &rate, const QString &bottom)
    {
        auto poll = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = poll;
        *poll = [=, this] {
            if (auto *dialog = qobject_cast<sondrel::TfrmDescent *>(QApplication::activeModalWidget())) {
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
                dialog->btnOKClick();
            } else if (auto next = self.lock()) {
                QTimer::singleShot(5, &context, [next] { (*next)(); });
            }
        };
        QTimer::singleShot(0, &context, [poll] { (*poll)(); });
    }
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
    platform::ScopedFolders folders{
        platform::ProgramFolders::InFolder(folder.path(), QStringLiteral("Sondrel"))};
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scopedDialogs{dialogs};
    std::unique_ptr<TfrmSimulator> window;
};

TEST_F(SondrelProfileTest, RuntimesReadAsMinutesAndSeconds)
{
    const struct {
        int seconds;
        const char *text;
    } cases[] = {{0, "00:00"}, {9, "00:09"}, {61, "01:01"}, {270, "04:30"}, {600, "10:00"}, {7500, "125:00"}};
    for (const auto &c : cases)
        EXPECT_EQ(TfrmSimulator::FormatMinSec(c.seconds), QLatin1String(c.text)) << c.seconds;
}

TEST_F(SondrelProfileTest, APlanBackAtTheSurfaceFillsAndOneEndingDeepShowsALine)
{
    Plan().AddPlanPoint(120, 20, true, QString());
    Plan().AddPlanPoint(900, 20, true, QString());
    Plan().AddPlanPoint(1200, 0, true, QString());
    window->FillProfileGrid();
    EXPECT_TRUE(window->serProfile->Active());
    EXPECT_EQ(window->serProfileReal->PenStyle(), Qt::NoPen);
    EXPECT_EQ(window->serProfileReal->Count(), 4);
    EXPECT_EQ(window->serProfile->Count(), 4);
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
    Plan().cylinders.clear();
    Plan().AddCylinder(nitrox);
    Plan().AddCylinder(deco);
    Plan().AddPlanPoint(120, 25, true, QString());
    Plan().AddPlanPoint(1200, 25, true, QString());
    Plan().AddPlanPoint(1260, 20, false, QString()); // unlisted: no row
    Plan().AddPlanPoint(1500, 12, true, QString());
    Plan().AddPlanPoint(1800, 0, true, QString());
    Plan().AddGasChange(1500, 50, 1.6);
    Plan().Simulate(sondrel::TSimulation::Step);
    // A deco alarm at 12:30, as a run would raise it.
    Plan().alarms.insert(Plan().alarms.begin(), {750, sondrel::alarm::Deco});
    window->FillProfileGrid();

    QStringList times;
    for (int r = 0; r < Rows(); ++r)
        times << Cell(r, TfrmSimulator::dx_col12);
    QStringList sorted = times;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(times, sorted);
    ASSERT_GE(Rows(), 6);
    EXPECT_EQ(Cell(0, TfrmSimulator::dx_col01), QStringLiteral("00:00"));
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
    window->dxProfile->setCurrentCell(decoRow, 0);
    window->dxProfileClick();
    EXPECT_EQ(window->SelectedPointIndex, -1);
    EXPECT_EQ(window->fraDiveComputer1->divetime, 750);
    window->dxProfile->setCurrentCell(1, 0);
    window->dxProfileClick();
    EXPECT_EQ(window->SelectedPointIndex, 1);
    EXPECT_EQ(window->serSelectedPoint->Count(), 1);
    EXPECT_EQ(window->lblMessage->text(), QStringLiteral("Time: 02:00 Depth: 25 m"));
}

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
    window->Chart1->RenderImage(600, 400);
    const QVector<double> ticks = window->Chart1->yAxis->tickVector();
    const QVector<QString> labels = window->Chart1->yAxis->tickVectorLabels();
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
    sondrel::samplepoint &sample = Plan().samples.at(20); // 10 minutes
    sample.tissue[0] = 134.7;
    sample.tissue[1] = 99.9;
    sample.gasused = 800;
    sample.ceiling = 1.5;
    window->ShowStateAt(600);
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
    window->ShowStateAt(99999);
    EXPECT_EQ(window->fraDiveComputer1->divetime, Plan().GetDiveTime());

    // A plan without points clears display and bars.
    Plan().Clear();
    window->ShowStateAt(600);
    EXPECT_EQ(window->fraTissue1->BarSeries1->Count(), 0);
}

TEST_F(SondrelProfileTest, TheCopyPutsTheVisibleColumnsOnTheClipboard)
{
    platform::MemoryClipboard clipboard;
    platform::ScopedClipboard scoped(clipboard);
    Plan().AddPlanPoint(120, 10, true, QString());
    Plan().AddPlanPoint(600, 0, true, QString());
    window->FillProfileGrid();
    window->Copy1Click();
    const QStringList lines = clipboard.Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + Rows());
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
    EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {240, 30}, {1800, 30}}));
    EXPECT_EQ(window->Chart1->yAxis->range().upper, 35);
    EXPECT_EQ(window->Chart1->xAxis->range().upper, 35);
    EXPECT_FALSE(window->tbSimuDescent->isEnabled());
    EXPECT_TRUE(window->tbSimuAscent->isEnabled());
    EXPECT_TRUE(Plan().GetModified());
    EXPECT_EQ(window->SelectedPointIndex, 2);

    // The ascent from the selected point reaches the surface and greys the button until the next edit.
    window->SimuAscentClick();
    EXPECT_EQ(Plan().plan.back().depth, 0);
    EXPECT_GT(Plan().GetDiveTime(), 1800);
    EXPECT_FALSE(window->tbSimuAscent->isEnabled());
    EXPECT_EQ(Plan().GetSelPoint(), 2);
    EXPECT_EQ(window->Chart1->xAxis->range().upper, Plan().GetDiveTime() / 60 + 5);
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
    const TIniFile ini(TfrmSimulator::SettingsFileName());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Settings"), QStringLiteral("DefaultMaxDepth"), 0), 30);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Settings"), QStringLiteral("DefaultDescRate"), 0), 9);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Settings"), QStringLiteral("DefaultBottomtime"), 0), 20);
}

TEST_F(SondrelProfileTest, CancelledDescentAndAscentWithoutAPointChangeNothing)
{
    AnswerDescent(QString(), QString(), QString());
    window->SimuDescentClick();
    EXPECT_TRUE(Plan().plan.empty());
    EXPECT_TRUE(window->tbSimuDescent->isEnabled());
    window->SimuAscentClick();
    EXPECT_EQ(dialogs.Messages(), QStringList{QStringLiteral("Select Starting point")});
    EXPECT_TRUE(Plan().plan.empty());
}

class SondrelEditingTest : public SondrelProfileTest
{
protected:
    SondrelEditingTest()
    {
        window->show();
        QApplication::processEvents();
        window->Chart1->replot();
    }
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
        window->tbEdit->setChecked(on);
        window->tbEditClick();
    }
    void Click(QPointF pos)
    {
        window->Chart1MouseDown(Qt::LeftButton, pos);
        window->Chart1MouseUp(pos);
    }
    void Drag(double fromMinutes, double fromDepth, double toMinutes, double toDepth)
    {
        window->Chart1MouseDown(Qt::LeftButton, At(fromMinutes, fromDepth));
        window->Chart1MouseMove(At(toMinutes, toDepth));
        window->Chart1MouseUp(At(toMinutes, toDepth));
    }
    void Fresh()
    {
        Plan().Clear();
        Plan().SetModified(false);
        window->FillProfileGrid();
    }
    void Reef()
    {
        Plan().AddPlanPoint(120, 20, true, QString());
        Plan().AddPlanPoint(600, 20, true, QString());
        Plan().AddPlanPoint(900, 5, true, QString());
        Plan().AddPlanPoint(1200, 0, true, QString());
        window->FillProfileGrid();
    }
};

TEST_F(SondrelEditingTest, AClickOnAnEmptyPlaceAddsAPointSnappedToTheSampleRate)
{
    Axes(9, 11);
    Edit(true);
    const struct {
        double minutes;
        int time;
    } cases[] = {{10 + 14 / 60.0, 600}, {10 + 16 / 60.0, 630}};
    for (const auto &c : cases) {
        Fresh();
        Click(At(c.minutes, 12));
        EXPECT_EQ(Plan().plan.size(), 0u) << "the point comes with the next movement";
        window->Chart1MouseMove(At(c.minutes, 12));
        EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {c.time, 12}})) << c.minutes;
        EXPECT_EQ(window->SelectedPointIndex, 1);
    }
    // A click near the surface stores the surface.
    Fresh();
    Click(At(10, 0.6));
    window->Chart1MouseMove(At(10, 0.6));
    ASSERT_EQ(Plan().plan.size(), 2u);
    EXPECT_EQ(Plan().plan[1].depth, 0);
    // Outside edit mode a click adds nothing.
    Fresh();
    Edit(false);
    Click(At(10, 12));
    window->Chart1MouseMove(At(10, 12));
    EXPECT_TRUE(Plan().plan.empty());
}

TEST_F(SondrelEditingTest, ADraggedPointSnapsTo30SecondsAndRemovesThePointsItOvertook)
{
    Reef();
    Axes(0, 30);
    Edit(true);
    Drag(10, 20, 12 + 14 / 60.0, 20);
    EXPECT_EQ(Points(),
              (std::vector<std::pair<int, double>>{{0, 0}, {120, 20}, {720, 20}, {900, 5}, {1200, 0}}));
    // The moved point is selected again: its grid row names it.
    EXPECT_EQ(window->SelectedPointIndex, 2);
    EXPECT_EQ(window->lblMessage->text(), QStringLiteral("Time: 12:00 Depth: 20 m"));
    Drag(12, 20, 12 + 15 / 60.0, 20);
    EXPECT_EQ(Plan().plan[2].time, 750);
    // Past its right neighbour: the neighbour goes.
    Drag(12.5, 20, 16, 10);
    EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {120, 20}, {960, 10}, {1200, 0}}));
    // Onto the neighbour's time: one point stays, the later of the two in the line.
    Drag(16, 10, 20, 3);
    EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {120, 20}, {1200, 0}}));
}

TEST_F(SondrelEditingTest, DeleteRemovesThePointNearestTheMouseButNeverTheFirst)
{
    Reef();
    Axes(0, 30);
    window->Chart1MouseMove(At(10, 20));
    window->FormKeyDown(Qt::Key_Delete);
    EXPECT_EQ(window->lblMessage->text(), QStringLiteral("Change to edit mode first!"));
    EXPECT_EQ(Plan().plan.size(), 5u);
    Edit(true);
    window->Chart1MouseMove(At(10.2, 19));
    window->FormKeyDown(Qt::Key_Delete);
    EXPECT_EQ(Points(), (std::vector<std::pair<int, double>>{{0, 0}, {120, 20}, {900, 5}, {1200, 0}}));
    window->Chart1MouseMove(At(0.1, 0.5));
    window->FormKeyDown(Qt::Key_Delete);
    EXPECT_EQ(Plan().plan.size(), 4u);
}

TEST_F(SondrelEditingTest, ArrowKeysMoveTheCursorByAMinuteWithinTheDive)
{
    Reef();
    Axes(0, 30);
    window->Chart1MouseMove(At(0.5, 0));
    window->Chart1KeyDown(Qt::Key_Left);
    EXPECT_DOUBLE_EQ(window->CursorMinutes(), -0.5);
    window->Chart1KeyDown(Qt::Key_Left);
    EXPECT_DOUBLE_EQ(window->CursorMinutes(), -1);
    window->Chart1KeyDown(Qt::Key_Left);
    EXPECT_DOUBLE_EQ(window->CursorMinutes(), -1); // no further
    for (int i = 0; i < 30; ++i)
        window->Chart1KeyDown(Qt::Key_Right);
    EXPECT_DOUBLE_EQ(window->CursorMinutes(), 21); // the dive time in whole minutes + 1
    EXPECT_EQ(window->fraDiveComputer1->divetime, Plan().GetDiveTime());
}

TEST_F(SondrelProfileTest, ScreenshotOfTheChartAndGrid)
{
    window->show();
    AnswerDescent(QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("25"));
    window->SimuDescentClick();
    window->SimuAscentClick();
    window->dxProfile->setCurrentCell(2, 0);
    window->dxProfileClick();
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_profile.png")));
}

} // namespace
