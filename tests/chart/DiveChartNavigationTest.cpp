// Moving through the profile chart and the cursor simulation: zoom and scroll in growing pixel steps, the
// enabled states, the time labels, the tips, the depth scale, the bookmark popup, double clicks, the model
// run at the cursor with its tissue bars and display, the player and the arrow keys.
#include "ChartSeriesFixture.h"
#include "Simulator.h"
#include "TfraDiveChart.h"
#include "datastore/helpers/FixString.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace
{

struct Row {
    int time;
    double depth;
};

class DiveChartNavigationTest : public ChartLogbookTest
{
protected:
    DiveChartNavigationTest()
    {
        logbook::OpenUserTree(*m_db, m_user.user);
        m_frame.SetDB(m_db.get());
        m_frame.resize(1000, 560);
        m_frame.show();
    }

    int AddLog(const std::vector<Row> &rows, const QVariantMap &header = {})
    {
        QVariantMap columns{{QStringLiteral("T_CUSTOM1"), QStringLiteral("Nembo9")},
                            {QStringLiteral("I_CUSTOM4"), 20},
                            {QStringLiteral("B_CUSTOM1"), 1},
                            {QStringLiteral("I_CUSTOM14"), 20}};
        int last = 0;
        for (const Row &r : rows)
            last = std::max(last, r.time);
        columns.insert(QStringLiteral("DISTANCE"), last);
        for (auto it = header.begin(); it != header.end(); ++it)
            columns.insert(it.key(), it.value());
        ++m_number;
        const int log = logbook::AddDiveLog(*m_db, m_user, QStringLiteral("Dive %1").arg(m_number), m_number,
                                            45000.0 + m_number, {}, columns);
        for (const Row &r : rows)
            logbook::InsertRow(*m_db, QStringLiteral("TRACKPOINTS"),
                               {{QStringLiteral("LOGID"), log},
                                {QStringLiteral("SAMPLETIME"), r.time},
                                {QStringLiteral("ALTITUDE"), r.depth},
                                {QStringLiteral("TEMPERATURE"), 20},
                                {QStringLiteral("D_CUSTOM2"), 14},
                                {QStringLiteral("D_CUSTOM3"), 200000 - r.time * 20.0}},
                               QStringLiteral("TRACKPOINTID"));
        return log;
    }
    // Down to 20 m, 40 minutes there, up again; a sample every 20 s.
    static std::vector<Row> SquareDive(int minutes = 44)
    {
        std::vector<Row> rows;
        const int end = minutes * 60;
        for (int t = 0; t <= end; t += 20)
            rows.push_back({t, t == 0 || t == end ? 0.0
                               : t < 120          ? t / 6.0
                               : t > end - 120    ? (end - t) / 6.0
                                                  : 20.0});
        return rows;
    }
    void Draw(const std::vector<int> &logs)
    {
        QStringList ids, names;
        for (int log : logs) {
            ids << QString::number(log);
            names << logbook::ItemValue(*m_db, log, QStringLiteral("NAME")).toString();
        }
        m_frame.DrawLogs(ids, names);
        m_frame.ChartDiveLog->replot();
    }
    std::pair<int, int> Offsets() const
    {
        return {m_frame.ChartDiveLog->BottomAxis().MinimumOffset(),
                m_frame.ChartDiveLog->BottomAxis().MaximumOffset()};
    }
    void SetOffsets(int min, int max)
    {
        m_frame.ChartDiveLog->BottomAxis().SetMinimumOffset(min);
        m_frame.ChartDiveLog->BottomAxis().SetMaximumOffset(max);
    }
    const TQZDive *Depth() const { return m_frame.DrawnDives().front().Dive; }
    std::vector<double> Bars() const
    {
        std::vector<double> bars;
        for (int i = 0; i < m_frame.fraTissue1->BarSeries1->Count(); ++i)
            bars.push_back(m_frame.fraTissue1->BarSeries1->YValue(i));
        return bars;
    }

    TfraDiveChart m_frame;
};

using Offset = std::pair<int, int>;

TEST_F(DiveChartNavigationTest, ZoomInGrowsItsStepPerOffsetUntilTheLimit)
{
    Draw({AddLog(SquareDive())});
    EXPECT_EQ(m_frame.ZoomLimit, 5);
    const Offset expected[] = {{0, -1}, {-2, -4}, {-6, -9}};
    for (const Offset &e : expected) {
        m_frame.btnZoomInClick();
        EXPECT_EQ(Offsets(), e);
    }
    m_frame.btnZoomInMouseUp();
    EXPECT_EQ(m_frame.StepCounter, 0);
    // |min + max| at 100 x the zoom limit: no further zoom.
    SetOffsets(-300, -200);
    m_frame.btnZoomInClick();
    EXPECT_EQ(Offsets(), Offset(-300, -200));
    SetOffsets(-300, -199);
    m_frame.btnZoomInClick();
    EXPECT_NE(Offsets(), Offset(-300, -199));
}

TEST_F(DiveChartNavigationTest, ZoomOutResetAndScrollMoveTheOffsets)
{
    Draw({AddLog(SquareDive())});
    struct Case {
        const char *name;
        Offset before;
        void (TfraDiveChart::*click)(QObject *);
        Offset after;
    };
    const Case cases[] = {
        // Step 0 leaves min; step 1 moves max one pixel back: -9 - 1 x ((-9 - 100) div 100).
        {"zoom out", {-6, -9}, &TfraDiveChart::btnZoomOutClick, {-6, -8}},
        {"zoom out at the whole view", {0, 0}, &TfraDiveChart::btnZoomOutClick, {0, 0}},
        {"reset", {-40, -25}, &TfraDiveChart::btnResetClick, {0, 0}},
        {"scroll left at the start", {0, -50}, &TfraDiveChart::btnScrollLeftClick, {0, -50}},
        // The step 0 check, then min + step 1 and max - step 2.
        {"scroll left", {-30, -20}, &TfraDiveChart::btnScrollLeftClick, {-29, -22}},
        {"scroll right at the end", {-50, 0}, &TfraDiveChart::btnScrollRightClick, {-50, 0}},
        {"scroll right", {-30, -20}, &TfraDiveChart::btnScrollRightClick, {-31, -18}},
    };
    for (const Case &c : cases) {
        m_frame.ResetStep(0);
        SetOffsets(c.before.first, c.before.second);
        (m_frame.*c.click)(nullptr);
        EXPECT_EQ(Offsets(), c.after) << c.name;
    }
}

TEST_F(DiveChartNavigationTest, AfterDrawingTheButtonsAreEnabledByTheOffsetsAndTheKindOfItem)
{
    Draw({AddLog(SquareDive())});
    struct Case {
        Offset offsets;
        bool left, right, zoomOut;
    };
    for (const Case &c : {Case{{0, 0}, false, false, false}, Case{{-6, -9}, true, true, true},
                          Case{{-20, 20}, true, true, false}, Case{{0, -10}, false, true, true}}) {
        SetOffsets(c.offsets.first, c.offsets.second);
        m_frame.ChartDiveLogAfterDraw();
        EXPECT_EQ(m_frame.btnScrollLeft->isEnabled(), c.left) << c.offsets.first << "/" << c.offsets.second;
        EXPECT_EQ(m_frame.btnScrollRight->isEnabled(), c.right) << c.offsets.first << "/" << c.offsets.second;
        EXPECT_EQ(m_frame.btnZoomOut->isEnabled(), c.zoomOut) << c.offsets.first << "/" << c.offsets.second;
        EXPECT_EQ(m_frame.btnReset->isEnabled(), c.zoomOut);
    }
    // A dive log: the player can start.
    EXPECT_TRUE(m_frame.btnPlay->isEnabled());
    EXPECT_FALSE(m_frame.btnToBeginning->isEnabled());
    EXPECT_FALSE(m_frame.btnStop->isEnabled());
    EXPECT_TRUE(m_frame.btnToEnd->isEnabled());
    EXPECT_TRUE(m_frame.btnPause->isHidden());
    // A simulation: the player stays off.
    m_frame.ItemType = ikSimulation;
    m_frame.ChartDiveLogAfterDraw();
    for (QToolButton *b : {m_frame.btnToBeginning, m_frame.btnPlay, m_frame.btnStop, m_frame.btnToEnd})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

TEST(DiveChartLabels, TheTimeAxisIncrementFollowsTheVisibleSpan)
{
    struct Case {
        double span;
        int increment;
        int minor;
    };
    const Case cases[] = {{100, 5, 1},    {299, 5, 1},    {300, 60, 1},    {599, 60, 1},
                          {600, 120, 1},  {899, 120, 1},  {900, 300, 4},   {2999, 300, 4},
                          {3000, 600, 9}, {5999, 600, 9}, {6000, 1500, 4}, {20000, 1500, 4}};
    for (const Case &c : cases) {
        EXPECT_EQ(TfraDiveChart::TimeAxisIncrement(c.span), c.increment) << c.span;
        EXPECT_EQ(TfraDiveChart::TimeAxisMinorTicks(c.increment), c.minor) << c.span;
    }
}

TEST_F(DiveChartNavigationTest, TimeLabelsShowWholeMinutesOfAWholeDiveAndSecondsWhenZoomed)
{
    Draw({AddLog(SquareDive(45))});
    struct Case {
        const char *name;
        Offset offsets;
        double value;
        const char *text;
    };
    const Case cases[] = {
        {"whole", {0, 0}, 600, "  10  "},
        {"whole", {0, 0}, 2400, "  40  "},
        {"whole", {0, 0}, 630, ""},
        {"whole", {0, 0}, 0, "  0  "},
        {"zoomed", {-10, -5}, 630, "10:30"},
        {"zoomed", {-10, -5}, 65, "1:05"},
        {"scrolled", {-10, 10}, 600, "  10  "},
    };
    for (const Case &c : cases) {
        SetOffsets(c.offsets.first, c.offsets.second);
        EXPECT_EQ(m_frame.TimeAxisLabelText(c.value), QString::fromLatin1(c.text))
            << c.name << " " << c.value;
    }
    // A dive under a minute, or a free dive under 599 s, labels every tick.
    SetOffsets(0, 0);
    m_frame.LastTime = 50;
    EXPECT_EQ(m_frame.TimeAxisLabelText(30), QStringLiteral("0:30"));
    m_frame.LastTime = 500;
    EXPECT_EQ(m_frame.TimeAxisLabelText(30), QString());
    m_frame.FreeDive = true;
    EXPECT_EQ(m_frame.TimeAxisLabelText(30), QStringLiteral("0:30"));
}

TEST_F(DiveChartNavigationTest, TipsGiveTheDepthInTheUsersUnit)
{
    struct Case {
        const char *name;
        int unit;
        const char *depthTip;
        const char *markValue;
        const char *markTip;
    };
    for (const Case &c : {Case{"metres", 0, "Depth: 20.0 m", "12.34", "12.3 m"},
                          Case{"feet", 1, "Depth: 66 ft", "40.6", "41 ft"}}) {
        m_db->DepthUnit = static_cast<std::uint8_t>(c.unit);
        Draw({AddLog(SquareDive())});
        m_frame.MouseTime = 125;
        const QString tip = m_frame.ChartTool3GetText(10);
        EXPECT_EQ(tip, QStringLiteral("Dive time: 2 min 5 s\n") + QLatin1String(c.depthTip)) << c.name;
        QString mark = QString::fromLatin1(c.markValue);
        m_frame.ChartTool4->Tag = 1;
        m_frame.ChartTool4GetText(mark);
        EXPECT_EQ(mark, QLatin1String(c.markTip)) << c.name;
        QString named = QStringLiteral("Turtle");
        m_frame.ChartTool4->Tag = 0;
        m_frame.ChartTool4GetText(named);
        EXPECT_EQ(named, QStringLiteral("Turtle"));
    }
}

TEST_F(DiveChartNavigationTest, MouseOverABookmarkShowsItsLabelOrItsDepth)
{
    Draw({AddLog(SquareDive())});
    TQZPicture *marks = m_frame.DrawnDives().front().Bookmarks();
    SeriesSample named;
    named.Label = QStringLiteral("Turtle");
    m_frame.MouseIn(marks, 0, named);
    EXPECT_EQ(m_frame.ChartDiveLog->Hint(), QStringLiteral("Turtle"));
    EXPECT_EQ(m_frame.ChartTool4->Tag, 0);
    EXPECT_TRUE(m_frame.ChartTool4->Active());
    EXPECT_FALSE(m_frame.ChartTool3->Active());
    EXPECT_EQ(m_frame.ChartDiveLog->toolTip(), QStringLiteral("Turtle"));
    SeriesSample plain;
    plain.Label.clear();
    plain.Y = 12.5;
    m_frame.MouseIn(marks, 0, plain);
    EXPECT_EQ(m_frame.ChartDiveLog->Hint(), m_db->DepthToStr(12.5));
    EXPECT_EQ(m_frame.ChartTool4->Tag, 1);
    m_frame.MouseOut(marks);
    EXPECT_EQ(m_frame.ChartDiveLog->Hint(), QString());
    EXPECT_FALSE(m_frame.ChartTool4->Active());
    EXPECT_TRUE(m_frame.ChartTool3->Active());
    EXPECT_FALSE(m_frame.ChartDiveLog->ShowHint());
}

TEST_F(DiveChartNavigationTest, TheDepthSpinEditTakesOnlyAScaleThatKeepsTheDeepestPointInView)
{
    Draw({AddLog(SquareDive())});
    m_frame.DepthScaleCheckBox->setChecked(false);
    struct Case {
        bool temperature, pressure;
        int value;
        bool taken;
    };
    // The deepest point is 20 m: with both lines shown a scale above 12 m, with one above 16, else 20.
    const Case cases[] = {{true, true, 12, false}, {true, true, 13, true},    {true, false, 16, false},
                          {false, true, 17, true}, {false, false, 20, false}, {false, false, 21, true}};
    for (const Case &c : cases) {
        m_frame.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).SetMinMax(0, 99);
        m_frame.btnShowTemp->setChecked(c.temperature);
        m_frame.btnShowAir->setChecked(c.pressure);
        m_frame.DepthSpinEdit->setValue(c.value);
        m_frame.DepthSpinEditChange();
        EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).Maximum(), c.taken ? c.value : 99)
            << c.temperature << c.pressure << " " << c.value;
    }
    m_frame.DepthSpinEdit->setValue(1001);
    m_frame.DepthSpinEditChange();
    EXPECT_EQ(m_frame.DepthSpinEdit->value(), 1000);
    EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).Maximum(), 1000);
    // Auto: the scale goes back to the deepest point.
    m_frame.DepthScaleCheckBox->setChecked(true);
    m_frame.DepthScaleCheckBoxClick();
    EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).Maximum(), 20);
    EXPECT_FALSE(m_frame.DepthSpinEdit->isEnabled());
}

TEST_F(DiveChartNavigationTest, RightClickingAUserBookmarkOfASingleLogOffersItsDeletion)
{
    const int log = AddLog(SquareDive());
    const int other = AddLog(SquareDive());
    for (int type : {150, 124})
        logbook::InsertRow(*m_db, QStringLiteral("Bookmarks"),
                           {{QStringLiteral("LogId"), log},
                            {QStringLiteral("USERID"), m_user.user},
                            {QStringLiteral("TYPE"), type},
                            {QStringLiteral("Sampletime"), type == 150 ? 600 : 900},
                            {QStringLiteral("ALTITUDE"), 20}});
    const auto rightClick = [this](int type, double time) {
        SeriesSample s;
        s.X = time;
        s.Time = time;
        s.Y = 20;
        s.Value = type;
        m_frame.OnImgClicked(nullptr, 0, s, Qt::RightButton);
        m_frame.PopupMenuChartPopup();
        return m_frame.DeleteBookmark->isVisible();
    };
    Draw({log});
    EXPECT_FALSE(rightClick(124, 900));
    EXPECT_TRUE(rightClick(150, 600));
    const int before =
        logbook::CountRows(*m_db, QStringLiteral("Bookmarks"), QStringLiteral("LogId = ?"), {log});
    m_frame.DeleteBookmarkClick();
    EXPECT_EQ(logbook::CountRows(*m_db, QStringLiteral("Bookmarks"), QStringLiteral("LogId = ?"), {log}),
              before - 1);
    EXPECT_EQ(logbook::CountRows(*m_db, QStringLiteral("Bookmarks"),
                                 QStringLiteral("LogId = ? AND TYPE = 150"), {log}),
              0);
    EXPECT_FALSE(TfraDiveChart::PopupFlag);
    // Two logs drawn: no deletion from the chart.
    Draw({log, other});
    EXPECT_FALSE(rightClick(150, 600));
}

TEST_F(DiveChartNavigationTest, AddGasChangeIsOfferedOnlyForANitroxLogAloneWithAHoveredPoint)
{
    const int nitrox =
        AddLog(SquareDive(), {{QStringLiteral("I_CUSTOM1"), 1}, {QStringLiteral("I_CUSTOM8"), 32}});
    const int air = AddLog(SquareDive());
    struct Case {
        const char *name;
        std::vector<int> logs;
        int hoveredTime;
        double hoveredDepth;
        bool offered;
    };
    const Case cases[] = {{"nitrox", {nitrox}, 600, 20, true},
                          {"no hovered time", {nitrox}, 0, 20, false},
                          {"no hovered depth", {nitrox}, 600, 0, false},
                          {"air", {air}, 600, 20, false},
                          {"compared", {nitrox, air}, 600, 20, false}};
    for (const Case &c : cases) {
        Draw(c.logs);
        TfraDiveChart::HoveredTime = c.hoveredTime;
        TfraDiveChart::HoveredDepth = c.hoveredDepth;
        m_frame.PopupMenuChartPopup();
        EXPECT_EQ(m_frame.mnuAddgaschange->isVisible(), c.offered) << c.name;
    }
}

TEST_F(DiveChartNavigationTest, DoubleClickingADivePointHandsItsTimeToTheMainWindowButNotForASimulation)
{
    Draw({AddLog(SquareDive())});
    int calls = 0;
    m_frame.SetOnTimeSelected([&calls](QObject *) { ++calls; });
    m_frame.On2Click(m_frame.DrawnDives().front().Dive, 10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_frame.GetSelectedTime(), Depth()->XValue(10));
    m_frame.ItemType = ikSimulation;
    m_frame.On2Click(m_frame.DrawnDives().front().Dive, 12);
    EXPECT_EQ(calls, 1);
}

// ------------------------------------------------------------------ cursor simulation

TEST_F(DiveChartNavigationTest, TheFirstSampleShowsTheStoredTissuesAndALaterOneTheSimulatedLoads)
{
    QVariantMap header{{QStringLiteral("D_CUSTOM15"), 2.5e17}};
    for (int k = 1; k < 9; ++k)
        header.insert(QStringLiteral("D_CUSTOM%1").arg(15 + k), 10 + 2 * k);
    Draw({AddLog(SquareDive(), header)});
    TSimulator reference;
    reference.SimInit(TSimulator::ModelTypeFromName("Nembo9"));
    SimulatorSample start;
    start.ModelType = TSimulator::ModelTypeFromName("Nembo9");
    reference.InitTissues(start);
    std::vector<double> stored;
    for (int k = 0; k < 9; ++k)
        stored.push_back(reference.TissuePercent(static_cast<short>(k), k == 0 ? 25 : 10 + 2 * k));
    m_frame.CursorIndex = 0;
    m_frame.CalcSimu();
    EXPECT_EQ(Bars(), stored);
    // An old log's pressure stored 1e16 times too large is used as 25.
    EXPECT_DOUBLE_EQ(m_frame.Header.tissuePressures[0], 25);
    m_frame.CursorIndex = 60;
    m_frame.CalcSimu();
    EXPECT_NE(Bars(), stored);
    EXPECT_EQ(Bars().size(), 9u);
    EXPECT_EQ(m_frame.fraDiveComputer1->lblDepth->text(), QStringLiteral("20.0"));
    EXPECT_EQ(m_frame.fraDiveComputer1->lblDiveTime->text(),
              QString::number(static_cast<int>(Depth()->XValue(60) / 60)));
    EXPECT_EQ(m_frame.fraDiveComputer1->lblTemperature->text(), QStringLiteral("20"));
    EXPECT_EQ(m_frame.fraDiveComputer1->lblPressure->text(),
              QString::number(std::llround((200000 - Depth()->XValue(60) * 20) * 0.001)));
}

TEST_F(DiveChartNavigationTest, AGaugeDiveShowsNoBarsAndStaysOnItsPage)
{
    Draw({AddLog(SquareDive(), {{QStringLiteral("I_CUSTOM1"), 2}})});
    EXPECT_TRUE(m_frame.Gauge);
    m_frame.CursorIndex = 40;
    m_frame.CalcSimu();
    EXPECT_EQ(m_frame.fraTissue1->BarSeries1->Count(), 0);
    EXPECT_EQ(m_frame.fraTissue1->chart_tissue->xAxis->label(), QStringLiteral("Gauge"));
    EXPECT_EQ(m_frame.fraDiveComputer1->DisplayPage, 3);
    EXPECT_TRUE(m_frame.fraDiveComputer1->FixedMode);
}

TEST_F(DiveChartNavigationTest, ARepetitiveDiveStartsWithItsOxygenExposureUnlessTheOlfIsLower)
{
    struct Case {
        int olf;
        double cns, otu;
    };
    for (const Case &c : {Case{40, 35, 50}, Case{30, 0, 0}}) {
        Draw({AddLog({{0, 0}, {20, 0.5}, {40, 0}}, {{QStringLiteral("I_CUSTOM23"), 2},
                                                    {QStringLiteral("I_CUSTOM12"), c.olf},
                                                    {QStringLiteral("I_CUSTOM19"), 35},
                                                    {QStringLiteral("I_CUSTOM18"), 50},
                                                    {QStringLiteral("D_CUSTOM1"), 3600}})});
        m_frame.CursorIndex = 0;
        m_frame.CalcSimu();
        EXPECT_NEAR(m_frame.Simulator->CNS, c.cns, 0.5) << c.olf;
        EXPECT_NEAR(m_frame.Simulator->OTU, c.otu, 0.5) << c.olf;
    }
}

TEST_F(DiveChartNavigationTest, ANitroxDiveBreathesItsNextGasAfterTheGasChange)
{
    const int log = AddLog(SquareDive(), {{QStringLiteral("I_CUSTOM1"), 1},
                                          {QStringLiteral("I_CUSTOM8"), 32},
                                          {QStringLiteral("D_CUSTOM6"), 1.4}});
    logbook::InsertRow(*m_db, QStringLiteral("Bookmarks"),
                       {{QStringLiteral("LogId"), log},
                        {QStringLiteral("USERID"), m_user.user},
                        {QStringLiteral("TYPE"), 135},
                        {QStringLiteral("Sampletime"), 1800},
                        {QStringLiteral("OXYGENMIX"), 50},
                        {QStringLiteral("ALTITUDE"), 20}});
    Draw({log});
    const auto indexAt = [this](int time) {
        for (int i = 0; i < Depth()->Count(); ++i)
            if (Depth()->XValue(i) == time)
                return i;
        return -1;
    };
    struct Case {
        int time;
        int oxygen;
    };
    for (const Case &c : {Case{1700, 32}, Case{1800, 32}, Case{1820, 50}, Case{2000, 50}}) {
        m_frame.CursorIndex = indexAt(c.time);
        ASSERT_GE(m_frame.CursorIndex, 0) << c.time;
        m_frame.CalcSimu();
        EXPECT_EQ(m_frame.Simulator->O2Percent, c.oxygen) << c.time;
        EXPECT_EQ(m_frame.fraDiveComputer1->lblFO->text(), QString::number(c.oxygen) + QStringLiteral(".0"));
    }
}

TEST(DiveChartLabels, LabelDesFormatWritesOneDecimalWithAPoint)
{
    struct Case {
        double value;
        const char *text;
    };
    for (const Case &c : {Case{12.34, "12.3"}, Case{0, "0.0"}, Case{7, "7.0"}, Case{99.96, "100.0"}})
        EXPECT_EQ(TfraDiveChart::LabelDesFormat(c.value), QLatin1String(c.text)) << c.value;
}

// ------------------------------------------------------------------ player and keys

TEST_F(DiveChartNavigationTest, ThePlayerStepsThroughTheSamplesAtItsSpeed)
{
    Draw({AddLog(SquareDive(10))});
    struct Case {
        int speed; // list index
        int interval;
    };
    for (const Case &c : {Case{0, 20000}, Case{1, 10000}, Case{2, 5000}, Case{3, 2500}}) {
        m_frame.cmbPlayerSpeed->setCurrentIndex(c.speed);
        m_frame.ChartPlayerHandler(m_frame.cmbPlayerSpeed);
        EXPECT_EQ(m_frame.PlayerTimer->interval(), c.interval) << c.speed;
    }
    m_frame.cmbPlayerSpeed->setCurrentIndex(2);
    m_frame.ChartPlayerHandler(m_frame.btnPlay);
    EXPECT_TRUE(m_frame.PlayerTimer->isActive());
    EXPECT_EQ(m_frame.PlayerTimer->interval(), 5000);
    EXPECT_TRUE(m_frame.btnPlay->isHidden());
    EXPECT_FALSE(m_frame.btnPause->isHidden());
    EXPECT_TRUE(m_frame.btnStop->isEnabled());
    // Ticks move the cursor sample by sample to the last one, then the player stops.
    const int last = Depth()->Count() - 1;
    for (int tick = 0; tick < last + 5 && m_frame.PlayerTimer->isActive(); ++tick)
        m_frame.ChartPlayerHandler(m_frame.PlayerTimer);
    EXPECT_FALSE(m_frame.PlayerTimer->isActive());
    EXPECT_EQ(m_frame.CursorIndex, last);
    EXPECT_NEAR(m_frame.ChartTool1->XValue(), Depth()->XValue(m_frame.CursorIndex), 1e-9);
    EXPECT_FALSE(m_frame.btnStop->isEnabled());
    EXPECT_FALSE(m_frame.btnPlay->isHidden());
    EXPECT_TRUE(m_frame.btnToBeginning->isEnabled());
    EXPECT_FALSE(m_frame.btnToEnd->isEnabled());
    // Play on the last sample starts again at the first.
    m_frame.ChartPlayerHandler(m_frame.btnToEnd);
    EXPECT_EQ(m_frame.CursorIndex, last);
    m_frame.ChartPlayerHandler(m_frame.btnPlay);
    EXPECT_EQ(m_frame.CursorIndex, 0);
    // Pause, then Stop.
    m_frame.ChartPlayerHandler(m_frame.btnPause);
    EXPECT_FALSE(m_frame.PlayerTimer->isActive());
    EXPECT_TRUE(m_frame.btnStop->isEnabled());
    EXPECT_FALSE(m_frame.btnToBeginning->isEnabled());
    EXPECT_FALSE(m_frame.btnToEnd->isEnabled());
    m_frame.CursorIndex = 7;
    m_frame.ChartPlayerHandler(m_frame.btnStop);
    EXPECT_EQ(m_frame.CursorIndex, 0);
    EXPECT_FALSE(m_frame.btnStop->isEnabled());
    EXPECT_FALSE(m_frame.btnToBeginning->isEnabled());
    EXPECT_TRUE(m_frame.btnToEnd->isEnabled());
    // With nothing drawn the player does nothing.
    m_frame.ResetAll();
    m_frame.DrawnCount = 0;
    m_frame.ChartPlayerHandler(m_frame.btnPlay);
    EXPECT_FALSE(m_frame.Playing);
}

TEST_F(DiveChartNavigationTest, ArrowKeysMoveTheCursorAndScrollAZoomedViewAtItsEdge)
{
    Draw({AddLog(SquareDive())});
    m_frame.CursorIndex = 5;
    m_frame.ChartDiveLogKeyDown(39);
    EXPECT_EQ(m_frame.CursorIndex, 6);
    m_frame.ChartDiveLogKeyDown(37);
    m_frame.ChartDiveLogKeyDown(37);
    EXPECT_EQ(m_frame.CursorIndex, 4);
    m_frame.CursorIndex = 0;
    m_frame.ChartDiveLogKeyDown(37);
    EXPECT_EQ(m_frame.CursorIndex, 0);
    // Zoomed in to the first part of the dive: the right arrow at the last visible sample scrolls.
    SetOffsets(0, -4000);
    m_frame.ChartDiveLog->UpdateRanges();
    const platform::ChartTimeAxis &axis = m_frame.ChartDiveLog->BottomAxis();
    int lastVisible = 0;
    for (int i = 0; i < Depth()->Count(); ++i)
        if (axis.CalcPosValue(Depth()->XValue(i)) <= axis.IEndPos())
            lastVisible = i;
    ASSERT_LT(lastVisible, Depth()->Count() - 1);
    m_frame.CursorIndex = lastVisible;
    m_frame.ChartDiveLogKeyDown(39);
    EXPECT_LT(Offsets().first, 0);
    EXPECT_GT(Offsets().second, -4000);
    EXPECT_EQ(m_frame.CursorIndex, lastVisible + 1);
    EXPECT_NEAR(m_frame.ChartTool1->XValue(), Depth()->XValue(lastVisible + 1), 1e-9);
}

} // namespace

namespace
{

TEST_F(DiveChartNavigationTest, ScreenshotsOfAReplayedDiveAndOfThreeComparedOnes)
{
    const int first =
        AddLog(SquareDive(), {{QStringLiteral("I_CUSTOM13"), 26}, {QStringLiteral("I_CUSTOM15"), 24}});
    Draw({first});
    m_frame.CursorIndex = 60;
    m_frame.ChartTool1->SetXValue(Depth()->XValue(60));
    m_frame.CalcSimu();
    m_frame.ChartDiveLog->replot();
    QCoreApplication::processEvents();
    const QString folder = QStringLiteral(QZ_TEST_OUTPUT_DIR);
    ASSERT_TRUE(m_frame.grab().save(folder + QStringLiteral("/dive_chart_replay.png")));
    EXPECT_EQ(m_frame.fraTissue1->BarSeries1->Count(), 9);

    std::vector<Row> shallow, deep;
    for (int t = 0; t <= 1800; t += 20) {
        shallow.push_back({t, t == 0 || t == 1800 ? 0.0 : 12 + 3 * std::sin(t / 200.0)});
        deep.push_back({t, t == 0 || t == 1800 ? 0.0 : t < 900 ? t / 30.0 : (1800 - t) / 30.0});
    }
    Draw({first, AddLog(shallow), AddLog(deep)});
    m_frame.ChartDiveLog->replot();
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_frame.grab().save(folder + QStringLiteral("/dive_chart_compare.png")));
    EXPECT_FALSE(m_frame.grdDrawnItems->isHidden());
    EXPECT_EQ(m_frame.grdDrawnItems->RowCount(), 3);
}

} // namespace

namespace
{

TEST_F(DiveChartNavigationTest, TwoComparedLogsOfOneNameEachReplayTheirOwnProfile)
{
    std::vector<Row> shallow, deep;
    for (int t = 0; t <= 1200; t += 20) {
        shallow.push_back({t, t == 0 || t == 1200 ? 0.0 : 8});
        deep.push_back({t, t == 0 || t == 1200 ? 0.0 : 30});
    }
    const int a = AddLog(shallow);
    const int b = AddLog(deep);
    m_frame.DrawLogs({QString::number(a), QString::number(b)},
                     {QStringLiteral("New dive log"), QStringLiteral("New dive log")});
    for (const auto &[row, depth] : {std::pair{1, "30.0"}, std::pair{0, "8.0"}}) {
        m_frame.grdDrawnItems->SetFocusedRow(row);
        m_frame.SelectLog(m_frame.FocusedLogId);
        m_frame.CursorIndex = 20;
        m_frame.CalcSimu();
        EXPECT_EQ(m_frame.fraDiveComputer1->lblDepth->text(), QLatin1String(depth)) << row;
    }
}

TEST_F(DiveChartNavigationTest, TheDisplayShowsNoDecoTimeCeilingAndOxygenLoadInTheirForms)
{
    // Forty minutes at 40 m: decompression with a ceiling near the end of the bottom time.
    std::vector<Row> rows;
    for (int t = 0; t <= 2640; t += 20)
        rows.push_back({t, t == 0 || t == 2640 ? 0.0
                           : t < 120           ? t / 3.0
                           : t > 2520          ? (2640 - t) / 3.0
                                               : 40.0});
    struct Case {
        const char *name;
        int unit;
    };
    for (const Case &c : {Case{"metres", 0}, Case{"feet", 1}}) {
        m_db->DepthUnit = static_cast<std::uint8_t>(c.unit);
        Draw({AddLog(rows, {{QStringLiteral("I_CUSTOM12"), 250}})});
        // At the start: no decompression, the time read as "--" above 200 minutes or a number.
        m_frame.CursorIndex = 1;
        m_frame.CalcSimu();
        const QString start = m_frame.fraDiveComputer1->lblDecTime->text();
        EXPECT_TRUE(start == QStringLiteral("--") || start.toInt() > 0) << c.name;
        EXPECT_EQ(m_frame.fraDiveComputer1->lblCeiling->text(), QString()) << c.name;
        // Deep in the bottom time: decompression with a ceiling in the user's unit.
        m_frame.CursorIndex = 120;
        m_frame.CalcSimu();
        ASSERT_TRUE(m_frame.Sample.DecoRequired) << c.name;
        const double ceilingFt = m_frame.Simulator->CeilingDepth(m_frame.Sample);
        EXPECT_EQ(m_frame.fraDiveComputer1->lblCeiling->text(),
                  TfraDiveChart::LabelDesFormat(c.unit ? ceilingFt : ceilingFt * 0.3048))
            << c.name;
        EXPECT_TRUE(m_frame.fraDiveComputer1->Decompression);
        // The stored OLF at the last sample: above 200 reads "---".
        m_frame.CursorIndex = Depth()->Count() - 1;
        m_frame.CalcSimu();
        EXPECT_EQ(m_frame.fraDiveComputer1->lblOLF->text(), QStringLiteral("---")) << c.name;
    }
}

TEST(DiveChartLabels, LabelDesFormatWritesAPointUnderACommaLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TfraDiveChart::LabelDesFormat(3.25), QStringLiteral("3.3"));
    EXPECT_EQ(TfraDiveChart::LabelDesFormat(1.5), QStringLiteral("1.5"));
    QLocale::setDefault(before);
}

} // namespace
