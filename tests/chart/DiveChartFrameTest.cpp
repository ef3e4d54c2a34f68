// The profile chart frame: drawing dive logs with their five series, the order and the compare list, the
// stacking of the axis bands by the show buttons, the units of the first drawing, the temperature axis,
// the empty chart, the chart's two events, and a drawn dive rendered and probed pixel by pixel.
#include "BookmarkMarkers.h"
#include "ChartSeriesFixture.h"
#include "TfraDiveChart.h"
#include "datastore/helpers/FixString.h"
#include "platform/ObjectClassNameIs.h"

#include <QCheckBox>
#include <QDir>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>

namespace
{

// One sample of a test dive, in seconds, metres, degrees Celsius, litres per minute and hPa.
// AddLog turns a row into one TRACKPOINTS record, so the field order must match the brace lists in
// the tests: {20, 10, 16, 1, 1} is 10 m and 16 °C at 20 s.
struct DiveRow {
    int time;
    double depth;
    double temperature;
    double sac;
    double pressure; // hPa
};

// Shared ground of the frame tests: AddLog puts a dive into the logbook database, Draw has the
// frame read it back by ID, and the tests then inspect the frame's public widgets, axes and
// series. The frame is not shown by the fixture, so visibility is asked relative to the frame.
class DiveChartFrameTest : public ChartLogbookTest
{
protected:
    // The frame gets the fixture's database before a test body runs; the fixture keeps the
    // ownership of it.
    DiveChartFrameTest() { m_frame.SetDB(m_db.get()); }

    // A dive log of the newer family with header columns and samples; its ITEMID.
    int AddLog(const QString &name, const std::vector<DiveRow> &rows, const QVariantMap &header = {})
    {
        // Defaults for a log: a newer model, which draws a reading of 0 instead of leaving a gap,
        // and a sample interval of 20 s. The interval matters for the closing point, which the
        // chart puts one interval after the last sample.
        QVariantMap columns{{QStringLiteral("T_CUSTOM1"), QStringLiteral("Nembo9")},
                            {QStringLiteral("I_CUSTOM4"), 20},
                            {QStringLiteral("B_CUSTOM1"), 1}};
        // The caller's columns go in last because insert replaces an existing key. A header with
        // T_CUSTOM1 = "Corvane" thus turns the default newer model into an older one.
        for (auto it = header.begin(); it != header.end(); ++it)
            columns.insert(it.key(), it.value());
        // Stepping the counter first gives each log of a fixture its own number, and with it its
        // own value above 45000.
        ++m_number;
        const int log = logbook::AddDiveLog(*m_db, m_user, name, m_number, 45000.0 + m_number, {}, columns);
        // EXPECT is used and not ASSERT because an ASSERT returns without a value and this method
        // must return the ID. A failed insert is therefore reported, and the remaining rows are
        // still tried.
        for (const DiveRow &r : rows)
            EXPECT_GT(logbook::InsertRow(*m_db, QStringLiteral("TRACKPOINTS"),
                                         {{QStringLiteral("LOGID"), log},
                                          {QStringLiteral("SAMPLETIME"), r.time},
                                          {QStringLiteral("ALTITUDE"), r.depth},
                                          {QStringLiteral("TEMPERATURE"), r.temperature},
                                          {QStringLiteral("D_CUSTOM2"), r.sac},
                                          {QStringLiteral("D_CUSTOM3"), r.pressure}},
                                         QStringLiteral("TRACKPOINTID")),
                      0);
        return log;
    }
    // A square dive to 20 m every 20 s for ten minutes, 200 bar falling to 100 bar.
    static std::vector<DiveRow> SquareDive()
    {
        // Gives 31 rows, 0 s to 600 s. Both ends are handled apart so that the dive starts and
        // finishes exactly at the surface.
        std::vector<DiveRow> rows;
        for (int t = 0; t <= 600; t += 20) {
            // Going down the depth is t / 3, so 6.7 m at 20 s and 13.3 m at 40 s, then 20 m from
            // 60 s to 540 s, and the same steps back up: at 560 s (600 - 560) / 3 = 13.3 m.
            const double depth = t == 0 || t == 600 ? 0 : t < 60 ? t / 3.0 : t > 540 ? (600 - t) / 3.0 : 20;
            // The temperature falls from 24 °C at the surface to 24 - 20 / 4 = 19 °C at the
            // bottom. The SAC cycles through 12, 13 and 14, and the pressure ends at 200000 - 600
            // * 1000 / 6 = 100000 hPa, which is 100 bar.
            rows.push_back({t, depth, 24 - depth / 4, 12 + (t % 60) / 20.0, 200000 - t * 1000.0 / 6});
        }
        return rows;
    }
    // Draws stored logs in the given order. Building both lists in one loop keeps them equally
    // long, which DrawLogs needs to draw at all; the names are read back from the database, so
    // they are the stored ones.
    void Draw(const std::vector<int> &logs)
    {
        QStringList ids, names;
        for (int log : logs) {
            ids << QString::number(log);
            names << logbook::ItemValue(*m_db, log, QStringLiteral("NAME")).toString();
        }
        m_frame.DrawLogs(ids, names);
    }
    // The series in the chart's own order, as pointers. Comparing two such lists shows both a
    // changed order and a replaced series object.
    std::vector<platform::ChartSeries *> SeriesList()
    {
        std::vector<platform::ChartSeries *> list;
        for (int i = 0; i < m_frame.ChartDiveLog->SeriesCount(); ++i)
            list.push_back(m_frame.ChartDiveLog->Series(i));
        return list;
    }
    // The five series of one drawn dive for loops that treat them alike. The order here is not the
    // chart's order, where the depth series comes fourth.
    static std::vector<platform::ChartSeries *> FiveOf(const TfraDiveChart::DrawnDive &d)
    {
        return {d.Dive, d.Air(), d.Temperature(), d.SAC(), d.Bookmarks()};
    }
    // Sets the button states without a click: setChecked does not emit clicked. A test that wants
    // the bands laid out afterwards calls ShowDepth, ShowTemp or ShowAir itself.
    void SetButtons(bool depth, bool temperature, bool pressure)
    {
        m_frame.btnShowDepth->setChecked(depth);
        m_frame.btnShowTemp->setChecked(temperature);
        m_frame.btnShowAir->setChecked(pressure);
    }
    // Start and end of an axis band in percent of the plot height, counted from the top: {0, 56}
    // is the upper part of the plot. The ends are compared exactly, as the layout uses whole
    // numbers.
    std::pair<double, double> BandOf(int axis) const
    {
        return {m_frame.ChartDiveLog->Axis(axis).StartPosition(),
                m_frame.ChartDiveLog->Axis(axis).EndPosition()};
    }

    // A member of the derived fixture, so it is destroyed before the members of the base fixture
    // and does not outlive the database it points to.
    TfraDiveChart m_frame;
};

using Band = std::pair<double, double>;

TEST_F(DiveChartFrameTest, ListsOfDifferentLengthsChangeNothing)
{
    const int log = AddLog(QStringLiteral("Reef"), SquareDive());
    Draw({log});
    // The state is recorded after a valid drawing, so the rejected call has something to destroy.
    // Equal pointers show that the series were neither rebuilt nor reordered.
    const std::vector<platform::ChartSeries *> before = SeriesList();
    const double firstDepth = m_frame.DrawnDives().front().Dive->YValue(1);
    // Two IDs against one name. The first pair would be drawable by itself, so this also shows
    // that the lists are refused as a whole and not drawn up to the shorter length.
    m_frame.DrawLogs({QString::number(log), QStringLiteral("999")}, {QStringLiteral("Reef")});
    EXPECT_EQ(SeriesList(), before);
    EXPECT_EQ(m_frame.DrawnLogIds, QStringList{QString::number(log)});
    EXPECT_EQ(m_frame.DrawnCount, 1);
    EXPECT_EQ(m_frame.DrawnDives().front().Dive->YValue(1), firstDepth);
}

TEST_F(DiveChartFrameTest, OneLogStandsAsPressureTemperatureSacDepthBookmarksWithTheCompareListHidden)
{
    const int log = AddLog(QStringLiteral("Reef"), SquareDive());
    Draw({log});
    ASSERT_EQ(m_frame.DrawnDives().size(), 1u);
    const TfraDiveChart::DrawnDive &d = m_frame.DrawnDives().front();
    // The chart's order for a single log. The two positions checked below are indices into this
    // list: the pressure at 0 and the depth at 3.
    const std::vector<platform::ChartSeries *> expected{d.Air(), d.Temperature(), d.SAC(), d.Dive,
                                                        d.Bookmarks()};
    EXPECT_EQ(SeriesList(), expected);
    // isHidden asks for the widget's own hidden state. isVisible would be false here in either
    // case, because the frame itself is not shown.
    EXPECT_TRUE(m_frame.grdDrawnItems->isHidden());
    EXPECT_EQ(m_frame.DepthSeriesPos, 3);
    EXPECT_EQ(m_frame.PressureSeriesPos, 0);
    // The titles and the depth series' plain name.
    EXPECT_EQ(d.Dive->Title(), QStringLiteral("Reef"));
    // The other four titles are a three-letter prefix joined to the log's name without a space;
    // only the depth series has the bare name.
    EXPECT_EQ(d.Air()->Title(), QStringLiteral("AIRReef"));
    EXPECT_EQ(d.Temperature()->Title(), QStringLiteral("TEMReef"));
    EXPECT_EQ(d.SAC()->Title(), QStringLiteral("SACReef"));
    EXPECT_EQ(d.Bookmarks()->Title(), QStringLiteral("BKMReef"));
    // Selecting the log again keeps the order.
    m_frame.SelectLog(log);
    EXPECT_EQ(SeriesList(), expected);
    // The lookup must return the element of DrawnDives itself and not a copy, hence the comparison
    // of addresses. An ID that is not drawn gives a null pointer.
    EXPECT_EQ(m_frame.FindDrawnDive(log), &d);
    EXPECT_EQ(m_frame.FindDrawnDive(log + 100), nullptr);
}

// Six compared dives start switched on. A seventh is drawn and listed like the others, but its row
// is unchecked and its series are inactive, so it can be switched on later without drawing again.
TEST_F(DiveChartFrameTest, TheSeventhComparedLogStartsUncheckedWithItsFiveSeriesInactive)
{
    std::vector<int> logs;
    for (int i = 0; i < 7; ++i)
        logs.push_back(AddLog(QStringLiteral("Dive %1").arg(i + 1), SquareDive()));
    Draw(logs);
    ASSERT_EQ(m_frame.DrawnDives().size(), 7u);
    EXPECT_FALSE(m_frame.grdDrawnItems->isHidden());
    ASSERT_EQ(m_frame.grdDrawnItems->RowCount(), 7);
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(m_frame.grdDrawnItems->Value(row, TfraDiveChart::colActivityID),
                  QString::number(logs[row]));
        // The check column holds the texts "True" and "False" and not a boolean, so comparisons
        // must use exactly these spellings.
        EXPECT_EQ(m_frame.grdDrawnItems->Value(row, TfraDiveChart::colCheckBox),
                  row < 6 ? QStringLiteral("True") : QStringLiteral("False"));
        EXPECT_EQ(m_frame.grdDrawnItems->Value(row, TfraDiveChart::colActivityName),
                  QStringLiteral("Dive %1").arg(row + 1));
        const TfraDiveChart::DrawnDive *d = m_frame.FindDrawnDive(logs[row]);
        // ASSERT stops the test here, since the next loop dereferences the pointer.
        ASSERT_NE(d, nullptr);
        for (platform::ChartSeries *s : FiveOf(*d))
            EXPECT_EQ(s->Active(), row < 6) << row << " " << s->Title().toStdString();
    }
    // Every series of the chart belongs to one drawn dive.
    EXPECT_EQ(m_frame.ChartDiveLog->SeriesCount(), 35);
}

TEST_F(DiveChartFrameTest, TheCheckColumnSwitchesAllFiveSeriesOfItsRow)
{
    const std::vector<int> logs{AddLog(QStringLiteral("A"), SquareDive()),
                                AddLog(QStringLiteral("B"), SquareDive()),
                                AddLog(QStringLiteral("C"), SquareDive())};
    Draw(logs);
    // The pointer is kept across both toggles: switching a row changes the activity of the
    // existing series and does not redraw the dives.
    const TfraDiveChart::DrawnDive *b = m_frame.FindDrawnDive(logs[1]);
    ASSERT_NE(b, nullptr);
    m_frame.grdDrawnItems->ToggleRow(1); // a click on the second row's check cell
    EXPECT_EQ(m_frame.grdDrawnItems->Value(1, TfraDiveChart::colCheckBox), QStringLiteral("False"));
    for (platform::ChartSeries *s : FiveOf(*b))
        EXPECT_FALSE(s->Active()) << s->Title().toStdString();
    // The neighbours on both sides stay active, which catches a toggle that takes the wrong row or
    // reaches across dives.
    for (int other : {logs[0], logs[2]})
        for (platform::ChartSeries *s : FiveOf(*m_frame.FindDrawnDive(other)))
            EXPECT_TRUE(s->Active()) << s->Title().toStdString();
    m_frame.grdDrawnItems->ToggleRow(1);
    EXPECT_EQ(m_frame.grdDrawnItems->Value(1, TfraDiveChart::colCheckBox), QStringLiteral("True"));
    for (platform::ChartSeries *s : FiveOf(*b))
        EXPECT_TRUE(s->Active()) << s->Title().toStdString();
    // The focus followed the click and the focused log's header was loaded.
    EXPECT_EQ(m_frame.FocusedLogId, logs[1]);
}

// One combination of the three show buttons with the bands it must lead to, as percent of the plot
// height. The name becomes part of the test's name, so it must be unique and hold nothing but
// letters, digits and underscores.
struct BandCase {
    const char *name;
    bool depth, temperature, pressure;
    // There is no separate band for the SAC axis, as it shares the pressure band. With everything
    // shown the bands are 0 to 56, 60 to 76 and 83 to 99, and the gaps between them keep the
    // curves apart.
    Band depthBand, temperatureBand, pressureBand;
    bool chartShown;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages.
// Without it the parameter would come out as raw bytes.
void PrintTo(const BandCase &c, std::ostream *os)
{
    *os << c.name;
}

// The start of a band that is switched off keeps what it had (11 here); only its end becomes 0.
const BandCase bandCases[] = {
    {"all", true, true, true, {0, 56}, {60, 76}, {83, 99}, true},
    {"depth_temperature", true, true, false, {0, 76}, {83, 99}, {11, 0}, true},
    {"depth_pressure", true, false, true, {0, 76}, {11, 0}, {83, 99}, true},
    {"depth", true, false, false, {0, 99}, {11, 0}, {11, 0}, true},
    {"temperature_pressure", false, true, true, {11, 0}, {0, 48}, {52, 99}, true},
    {"temperature", false, true, false, {11, 0}, {0, 99}, {11, 0}, true},
    {"pressure", false, false, true, {11, 0}, {11, 0}, {0, 99}, true},
    {"none", false, false, false, {11, 22}, {11, 22}, {11, 22}, false},
};

// WithParamInterface and not TestWithParam, because the fixture already derives from the
// GoogleTest base class through DiveChartFrameTest.
class AxisBandTest : public DiveChartFrameTest, public ::testing::WithParamInterface<BandCase>
{
};

TEST_P(AxisBandTest, TheShowButtonsStackTheBands)
{
    const BandCase &c = GetParam();
    // Drawing has to come before the positions and buttons are set, because a drawing can press
    // the buttons down again and lay out the bands itself.
    Draw({AddLog(QStringLiteral("Reef"), SquareDive())});
    // 11 and 22 do not occur among the layout's own numbers. A value that is still 11 or 22
    // afterwards was therefore left untouched, which is how the table tells a kept start from a
    // written one.
    for (int axis = 0; axis < 4; ++axis)
        m_frame.ChartDiveLog->Axis(axis).SetPositions(11, 22);
    // Which operation is called matters, because turning on a kind alone sets just its own band.
    // For "depth_pressure" ShowTemp is called with its button up: depth becomes 0 to 76, pressure
    // 83 to 99, and the temperature band keeps its start of 11 and gets the end 0. With all three
    // down, ShowDepth leaves 11 and 22 everywhere.
    SetButtons(c.depth, c.temperature, c.pressure);
    // An operation whose kind is off: it lays every band out by the table.
    if (!c.depth)
        m_frame.ShowDepth();
    else if (!c.temperature)
        m_frame.ShowTemp();
    else if (!c.pressure)
        m_frame.ShowAir();
    else
        m_frame.ShowTemp();
    EXPECT_EQ(BandOf(TfraDiveChart::DepthAxis), c.depthBand);
    EXPECT_EQ(BandOf(TfraDiveChart::TemperatureAxis), c.temperatureBand);
    EXPECT_EQ(BandOf(TfraDiveChart::PressureAxis), c.pressureBand);
    // The SAC axis follows the pressure button, so both bands must agree in every case, also when
    // they are switched off.
    EXPECT_EQ(BandOf(TfraDiveChart::SacAxis), c.pressureBand);
    // isVisibleTo answers whether the widget would be seen if the frame were shown, so the test
    // works without opening a window. The zoom group and the depth scale group come and go with
    // the chart.
    EXPECT_EQ(m_frame.ChartDiveLog->isVisibleTo(&m_frame), c.chartShown);
    EXPECT_EQ(m_frame.grpZoom->isVisibleTo(&m_frame), c.chartShown);
    EXPECT_EQ(m_frame.GroupBoxDepthScale->isVisibleTo(&m_frame), c.chartShown);
}

// The last argument names the cases, so a failure reads
// ButtonStates/AxisBandTest.TheShowButtonsStackTheBands/depth instead of ending in an index.
INSTANTIATE_TEST_SUITE_P(ButtonStates, AxisBandTest, ::testing::ValuesIn(bandCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Covers the steps between button states, which the table does not: what a band holds depends on
// what was laid out before.
TEST_F(DiveChartFrameTest, AKindTurnedOnAloneSetsOnlyItsOwnBand)
{
    Draw({AddLog(QStringLiteral("Reef"), SquareDive())});
    SetButtons(true, false, false);
    // The temperature button is up, so this lays out the whole table row for depth alone and also
    // sets the ends of the temperature and pressure bands to 0. The last band check of this test
    // relies on that 0.
    m_frame.ShowTemp(); // depth alone: 0 .. 99
    SetButtons(false, false, false);
    m_frame.ShowDepth(); // nothing shown: the chart goes, the bands stay
    EXPECT_FALSE(m_frame.ChartDiveLog->isVisibleTo(&m_frame));
    EXPECT_EQ(BandOf(TfraDiveChart::DepthAxis), Band(0, 99));
    // From nothing shown to temperature alone: the temperature takes 0 to 99, while the depth axis
    // still reports its old 0 to 99. The two do not collide on screen, as the depth is switched
    // off.
    SetButtons(false, true, false);
    m_frame.ShowTemp();
    EXPECT_TRUE(m_frame.ChartDiveLog->isVisibleTo(&m_frame));
    EXPECT_EQ(BandOf(TfraDiveChart::TemperatureAxis), Band(0, 99));
    EXPECT_EQ(BandOf(TfraDiveChart::DepthAxis), Band(0, 99));
    EXPECT_EQ(BandOf(TfraDiveChart::PressureAxis).second, 0);
    // The temperature lines follow their button, the depth area its own.
    EXPECT_TRUE(m_frame.DrawnDives().front().Temperature()->Active());
}

// With no kind selected a drawing would show nothing, so DrawLogs presses all three buttons down
// again and gives the same layout as the "all" row of the band table.
TEST_F(DiveChartFrameTest, AllShowButtonsUpBeforeDrawingComeBackDownWithTheWholeLayout)
{
    const int log = AddLog(QStringLiteral("Reef"), SquareDive());
    SetButtons(false, false, false);
    Draw({log});
    EXPECT_TRUE(m_frame.btnShowDepth->isChecked());
    EXPECT_TRUE(m_frame.btnShowTemp->isChecked());
    EXPECT_TRUE(m_frame.btnShowAir->isChecked());
    EXPECT_EQ(BandOf(TfraDiveChart::DepthAxis), Band(0, 56));
    EXPECT_EQ(BandOf(TfraDiveChart::TemperatureAxis), Band(60, 76));
    EXPECT_EQ(BandOf(TfraDiveChart::PressureAxis), Band(83, 99));
    EXPECT_EQ(BandOf(TfraDiveChart::SacAxis), Band(83, 99));
    EXPECT_TRUE(m_frame.ChartDiveLog->isVisibleTo(&m_frame));
    // The activity is checked as well as the bands, since a series could stay switched off from
    // the earlier button state although its band has room again.
    for (platform::ChartSeries *s : FiveOf(m_frame.DrawnDives().front()))
        EXPECT_TRUE(s->Active()) << s->Title().toStdString();
}

// What one setting of the user's pressure unit must produce on the chart, for the pressure and the
// SAC together.
struct PressureUnitCase {
    const char *name;
    int unit;
    double drawn;     // the stored 200 000 hPa as drawn
    // The axis draws thousandths of the labelled unit and rounds in the label: 200000 becomes
    // "200", and 2900652.64 becomes "2901". A change to the drawn scale must therefore be matched
    // in the label handler.
    QString label;    // its label on the pressure axis
    QString airTitle; // pressure axis title
    QString sacTitle; // SAC axis title
    // In psi the SAC is turned into cubic feet, 20 * 0.0353144754 = about 0.706; in the other
    // units the stored litres are drawn as they are.
    double drawnSac;  // a stored SAC of 20 l/min
};

void PrintTo(const PressureUnitCase &c, std::ostream *os)
{
    *os << c.name;
}

class PressureUnitTest : public DiveChartFrameTest, public ::testing::WithParamInterface<PressureUnitCase>
{
};

TEST_P(PressureUnitTest, PressuresAndSacAreDrawnAndTitledInTheUnit)
{
    const PressureUnitCase &c = GetParam();
    // The unit is set before drawing, because the values are converted when the series are filled.
    m_db->PressureUnit = static_cast<std::uint8_t>(c.unit);
    // Pressure and SAC are round numbers at 0 s, so the expected values in the table can be worked
    // out by hand.
    const int log = AddLog(QStringLiteral("Reef"), {{0, 0, 20, 20, 200000}, {20, 10, 20, 20, 190000}});
    Draw({log});
    const TfraDiveChart::DrawnDive &d = m_frame.DrawnDives().front();
    // Point 0 is the leading point of the first drawing, point 1 the first sample.
    EXPECT_NEAR(d.Air()->YValue(1), c.drawn, 0.01);
    // The label is asked for the drawn value and not for the expected one, so drawing and
    // labelling are tested as a pair.
    EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::PressureAxis).LabelText(d.Air()->YValue(1)), c.label);
    EXPECT_NEAR(d.SAC()->YValue(1), c.drawnSac, 1e-9);
    EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::PressureAxis).Title(), c.airTitle);
    EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::SacAxis).Title(), c.sacTitle);
    // The display's caption is BAR for hPa and inHg too, in line with the axis title. For psi this
    // test checks no caption.
    if (c.unit != divelines::PsiUnit) {
        EXPECT_EQ(m_frame.fraDiveComputer1->PressureCaption, QStringLiteral("BAR"));
    }
}

const PressureUnitCase pressureCases[] = {
    {"psi", 3, 2900652.64, "2901", "Air (psi)", "SAC (SCFM)", 20 * 0.0353144754},
    {"bar", 2, 200000, "200", "Air (bar)", "SAC (SLM)", 20},
    // Drawn unconverted: titled in the units the values are in.
    {"hPa", 0, 200000, "200", "Air (bar)", "SAC (SLM)", 20},
    {"inHg", 1, 200000, "200", "Air (bar)", "SAC (SLM)", 20},
};

INSTANTIATE_TEST_SUITE_P(Units, PressureUnitTest, ::testing::ValuesIn(pressureCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Two logs are needed here: a conversion that runs over the whole chart after each dive would
// convert the first one twice. 10 m is 32.8 ft, and converted again it would be 107.6.
TEST_F(DiveChartFrameTest, InFeetEachDepthAndBookmarkOfTwoDrawnLogsIsConvertedOnce)
{
    m_db->DepthUnit = 1;
    const std::vector<DiveRow> first{{0, 0, 20, 1, 1}, {20, 10, 20, 1, 1}, {40, 0, 20, 1, 1}};
    const std::vector<DiveRow> second{{0, 0, 20, 1, 1}, {20, 30, 20, 1, 1}, {40, 0, 20, 1, 1}};
    const int a = AddLog(QStringLiteral("A"), first);
    const int b = AddLog(QStringLiteral("B"), second);
    // Inserted as a raw row so that the bookmark has its own ALTITUDE, the value to be converted.
    // Its 10 m equals the depth of the sample at the same time.
    logbook::InsertRow(*m_db, QStringLiteral("Bookmarks"),
                       {{QStringLiteral("LogId"), a},
                        {QStringLiteral("USERID"), m_user.user},
                        {QStringLiteral("TYPE"), 150},
                        {QStringLiteral("Sampletime"), 20},
                        {QStringLiteral("ALTITUDE"), 10}});
    logbook::InsertRow(*m_db, QStringLiteral("Bookmarks"),
                       {{QStringLiteral("LogId"), b},
                        {QStringLiteral("USERID"), m_user.user},
                        {QStringLiteral("TYPE"), 150},
                        {QStringLiteral("Sampletime"), 20},
                        {QStringLiteral("ALTITUDE"), 30}});
    // A second bookmark on the other log, at the surface, for the lower limit checked further
    // down.
    logbook::InsertRow(*m_db, QStringLiteral("Bookmarks"),
                       {{QStringLiteral("LogId"), b},
                        {QStringLiteral("USERID"), m_user.user},
                        {QStringLiteral("TYPE"), 150},
                        {QStringLiteral("Sampletime"), 40},
                        {QStringLiteral("ALTITUDE"), 0}});
    Draw({a, b});
    const double ft = 3.2808398950131;
    const TfraDiveChart::DrawnDive &da = *m_frame.FindDrawnDive(a);
    const TfraDiveChart::DrawnDive &db = *m_frame.FindDrawnDive(b);
    // Index 2 is the sample at 20 s: point 0 is the leading point that the drawing adds, and point
    // 1 is the sample at 0 s.
    EXPECT_NEAR(da.Dive->YValue(2), 10 * ft, 1e-9);
    EXPECT_NEAR(db.Dive->YValue(2), 30 * ft, 1e-9);
    // The counts are asserted first, because the indices used below would otherwise be out of
    // range.
    ASSERT_EQ(da.Bookmarks()->Count(), 1);
    ASSERT_EQ(db.Bookmarks()->Count(), 2);
    EXPECT_NEAR(da.Bookmarks()->YValue(0), 10 * ft, 1e-9);
    EXPECT_NEAR(db.Bookmarks()->YValue(0), 30 * ft, 1e-9);
    // A bookmark at the surface is drawn at 1.
    EXPECT_EQ(db.Bookmarks()->YValue(1), 1);
    EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).Title(), QStringLiteral("Depth (ft)"));
}

// A temperature of 0 stands for a missing reading here. The three header values fill the places
// where the chart needs one: the start, the deepest sample and the end.
TEST_F(DiveChartFrameTest, ZeroTemperaturesAtTheEndsTakeTheHeadersAndTheAxisRunsAroundTheLine)
{
    struct Case {
        const char *name;
        int unit;
        double lowest;  // axis minimum
        double highest; // axis maximum
        double atDeepest;
    };
    // Celsius to Fahrenheit: 18 gives 64.4, 19 gives 66.2 and 25 gives 77.
    const auto f = [](double c) { return c * 1.8 + 32; };
    // The axis gets a margin of 2 degrees in the shown unit: 18 - 2 = 16 and 25 + 2 = 27 in
    // Celsius, 64.4 - 2 = 62.4 and 77 + 2 = 79 in Fahrenheit. The margin is added after the
    // conversion; converted with the values it would be 3.6 degrees.
    for (const Case &c : {Case{"celsius", 0, 16, 27, 18}, Case{"fahrenheit", 1, f(18) - 2, f(25) + 2, f(18)}}) {
        m_db->TemperatureUnit = static_cast<std::uint8_t>(c.unit);
        // The deepest sample is the one at 40 s with 20 m and no reading, so it must take the 18
        // of I_CUSTOM14. The sample at 20 s has a reading of its own.
        const int log = AddLog(QStringLiteral("Cold"),
                               {{0, 0, 0, 1, 1}, {20, 10, 16, 1, 1}, {40, 20, 0, 1, 1}, {60, 5, 0, 1, 1}},
                               {{QStringLiteral("I_CUSTOM13"), 25},
                                {QStringLiteral("I_CUSTOM14"), 18},
                                {QStringLiteral("I_CUSTOM15"), 19}});
        Draw({log});
        const platform::ChartValueAxis &axis = m_frame.ChartDiveLog->Axis(TfraDiveChart::TemperatureAxis);
        // The limits are set by the drawing. On an automatic axis the chart would choose them
        // itself and the two checks below could not hold reliably.
        EXPECT_FALSE(axis.Automatic()) << c.name;
        EXPECT_NEAR(axis.Minimum(), c.lowest, 1e-9) << c.name;
        EXPECT_NEAR(axis.Maximum(), c.highest, 1e-9) << c.name;
        const TQZBaseLine *temperature = m_frame.DrawnDives().front().Temperature();
        // The first point takes the air temperature, the last the water's at the end, and a point at
        // the deepest sample the water's at maximum depth.
        ASSERT_GT(temperature->Count(), 0) << c.name;
        EXPECT_NEAR(temperature->YValue(0), c.unit ? f(25) : 25, 1e-9) << c.name;
        EXPECT_NEAR(temperature->YValue(temperature->Count() - 1), c.unit ? f(19) : 19, 1e-9) << c.name;
        // The point is looked up by its time of 40 s and not by an index, so the test does not
        // depend on how many points the line has before it.
        bool found = false;
        for (int i = 0; i < temperature->Count(); ++i)
            found = found ||
                    (temperature->XValue(i) == 40 && std::abs(temperature->YValue(i) - c.atDeepest) < 1e-9);
        EXPECT_TRUE(found) << c.name;
        EXPECT_EQ(axis.Title(), c.unit ? QStringLiteral("Temp (°F)") : QStringLiteral("Temp (°C)"));
    }
}

// The labels an axis shows over its current range.
QStringList AxisLabels(TfraDiveChart &frame, int axis)
{
    // Asks the axis's label handler directly, so the labels can be checked without painting the
    // chart.
    const platform::ChartValueAxis &a = frame.ChartDiveLog->Axis(axis);
    QStringList labels;
    // Five values at the quarters of the range, for 0 to 10 these are 0, 2.5, 5, 7.5 and 10. The
    // difference is a double and is multiplied before the division by 4, so nothing is cut off to
    // whole numbers.
    for (int i = 0; i <= 4; ++i) {
        // The text is filled with the number beforehand, as the handler changes it in place. A
        // handler that leaves it alone gives a number, and one that hides the labels gives an
        // empty text.
        QString text = QString::number(a.Minimum() + (a.Maximum() - a.Minimum()) * i / 4);
        a.OnGetLabel(a.Minimum() + (a.Maximum() - a.Minimum()) * i / 4, text);
        labels << text;
    }
    return labels;
}

// The header temperatures fill gaps in a line that has readings, but they must not create a line
// by themselves. Both model families are tried, because they treat a reading of 0 differently.
TEST_F(DiveChartFrameTest, ADiveWithoutTemperaturesHasNoTemperatureLineAndNoTemperatureLabels)
{
    // A combined log carries no sample temperatures, but its header still holds the first dive's.
    const QVariantMap header{{QStringLiteral("I_CUSTOM13"), 25},
                             {QStringLiteral("I_CUSTOM14"), 18},
                             {QStringLiteral("I_CUSTOM15"), 19}};
    struct Case {
        const char *name;
        const char *model; // newer models draw a 0 reading, older ones leave a gap
        int unit;
    };
    for (const Case &c : {Case{"newer model", "Nembo9", 0}, Case{"older model", "Corvane", 0},
                          Case{"fahrenheit", "Nembo9", 1}}) {
        m_db->TemperatureUnit = static_cast<std::uint8_t>(c.unit);
        QVariantMap columns = header;
        // Replaces nothing in the shared header, as columns is a fresh copy in each pass; inside
        // AddLog it then overrides the default model.
        columns.insert(QStringLiteral("T_CUSTOM1"), QLatin1String(c.model));
        std::vector<DiveRow> rows = SquareDive();
        for (DiveRow &r : rows)
            r.temperature = 0;
        const int log = AddLog(QStringLiteral("Combined"), rows, columns);
        SelectInTree(log);
        Draw({log});
        const TfraDiveChart::DrawnDive &d = m_frame.DrawnDives().front();
        // The count of the depth series is checked beside it, so an empty temperature line cannot
        // come from a drawing that failed altogether.
        EXPECT_EQ(d.Temperature()->Count(), 0) << c.name;
        EXPECT_GT(d.Dive->Count(), 0) << c.name;
        // Five empty texts, one for each value AxisLabels asks for. A null and an empty QString
        // compare equal, so either way of blanking a label passes.
        EXPECT_EQ(AxisLabels(m_frame, TfraDiveChart::TemperatureAxis), QStringList(5, QString())) << c.name;
        // The other bands keep their values.
        EXPECT_NE(AxisLabels(m_frame, TfraDiveChart::PressureAxis), QStringList(5, QString())) << c.name;
        // The display shows no temperature at any time of the dive.
        m_frame.CursorIndex = 10;
        // The cursor index is set by hand in place of a mouse move, and CalcSimu then brings the
        // display up to date for that point.
        m_frame.CalcSimu();
        EXPECT_EQ(m_frame.fraDiveComputer1->lblTemperature->text(), QStringLiteral("---")) << c.name;
    }
    // The picture is written for looking at and is not compared with anything. It shows the last
    // case of the loop, the one in Fahrenheit.
    m_frame.resize(1000, 560);
    m_frame.show();
    m_frame.grab().save(
        QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath(QStringLiteral("dive_chart_no_temperature.png")));
}

TEST_F(DiveChartFrameTest, TheChartBeforeAnyDrawingShowsTheEmptyScalesAndTheUsersUnits)
{
    // A frame as the main window makes it: depth 0 to 10 and no numbers on the value bands that nothing
    // fills, whatever the bands' ranges.
    TfraDiveChart fresh;
    // This frame has no database yet, so the scales and captions checked here must come from its
    // construction and cannot depend on a user's settings.
    EXPECT_EQ(fresh.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).Minimum(), 0);
    EXPECT_EQ(fresh.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).Maximum(), 10);
    for (int axis : {int(TfraDiveChart::TemperatureAxis), int(TfraDiveChart::PressureAxis),
                     int(TfraDiveChart::SacAxis)})
        EXPECT_EQ(AxisLabels(fresh, axis), QStringList(5, QString())) << axis;
    EXPECT_EQ(fresh.fraDiveComputer1->lblBottomLeft->text(), QStringLiteral("TEMP (°C)"));
    fresh.resize(1000, 560);
    fresh.show();
    fresh.grab().save(QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath(QStringLiteral("dive_chart_empty.png")));

    // The log-in's empty chart takes the user's units for the display's captions.
    struct Case {
        int temperatureUnit;
        int depthUnit;
        const char *temperature;
        const char *depth;
    };
    // Both passes use the same frame, so the second also shows that the captions of the first are
    // replaced.
    for (const Case &c : {Case{0, 0, "TEMP (°C)", "DEPTH m"}, Case{1, 1, "TEMP (°F)", "DEPTH ft"}}) {
        m_db->TemperatureUnit = static_cast<std::uint8_t>(c.temperatureUnit);
        m_db->DepthUnit = static_cast<std::uint8_t>(c.depthUnit);
        // SetEmptyChart reads the units at the moment it is called, so the units and the database
        // have to be in place first.
        fresh.SetDB(m_db.get());
        fresh.SetEmptyChart();
        // The caption holds a degree sign in UTF-8, which takes two bytes and would come out wrong
        // if read as Latin-1. The depth caption is plain ASCII, where QLatin1String is enough.
        EXPECT_EQ(fresh.fraDiveComputer1->lblBottomLeft->text(), QString::fromUtf8(c.temperature));
        EXPECT_EQ(fresh.fraDiveComputer1->lblDepthFormat->text(), QLatin1String(c.depth));
        EXPECT_EQ(fresh.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).Maximum(), 10);
        EXPECT_EQ(AxisLabels(fresh, TfraDiveChart::TemperatureAxis), QStringList(5, QString()));
    }
}

TEST_F(DiveChartFrameTest, ComparedDivesEachEndAtTheirOwnLastSample)
{
    // Samples every 20 s from 20 s on: each profile closes at the surface 20 s after its last sample.
    const auto dive = [](int last, double depth) {
        // The rows start at 20 s and stay at one depth, except the last, which is at the surface.
        // A last time of 300 gives 15 samples, 14 at depth and one at 0 m.
        std::vector<DiveRow> rows;
        for (int t = 20; t <= last; t += 20)
            rows.push_back({t, t == last ? 0.0 : depth, 20, 10, 150000});
        return rows;
    };
    const int longLog = AddLog(QStringLiteral("Long"), dive(600, 20));
    const int shortLog = AddLog(QStringLiteral("Short"), dive(300, 8));
    m_frame.ItemType = ikDiveLog;
    // Both orders are needed: with the long dive first, an end time of 600 s carried over to the
    // next dive would stretch the short one, and with the short dive first the long one could be
    // cut at 300 s.
    for (const std::vector<int> &order : {std::vector<int>{longLog, shortLog}, {shortLog, longLog}}) {
        Draw(order);
        ASSERT_EQ(m_frame.DrawnDives().size(), 2u);
        for (const TfraDiveChart::DrawnDive &d : m_frame.DrawnDives()) {
            // The expected end comes from the dive's own ID, so the check holds in either order.
            const double ownLast = d.LogId == shortLog ? 300 : 600;
            // The closing point one sample interval after the dive's own last sample, at the surface.
            ASSERT_GT(d.Dive->Count(), 2);
            EXPECT_EQ(d.Dive->XValue(d.Dive->Count() - 1), ownLast + 20) << d.LogId;
            EXPECT_EQ(d.Dive->YValue(d.Dive->Count() - 1), 0) << d.LogId;
            // The point before the closing one is the last real sample. For the short dive the
            // profile thus ends with 300 and 320 s, for the long one with 600 and 620 s.
            EXPECT_EQ(d.Dive->XValue(d.Dive->Count() - 2), ownLast) << d.LogId;
            for (platform::ChartSeries *line :
                 std::initializer_list<platform::ChartSeries *>{d.Air(), d.Temperature(), d.SAC()}) {
                ASSERT_GT(line->Count(), 0) << line->Title().toStdString();
                // An upper limit and not an exact time: these lines may end with the last sample
                // or with the closing point, but must not run on into the longer dive's time.
                EXPECT_LE(line->XValue(line->Count() - 1), ownLast + 20) << line->Title().toStdString();
            }
        }
        // The time axis still reaches to the end of the longest dive.
        EXPECT_EQ(m_frame.ChartDiveLog->BottomAxis().Maximum(), 620);
    }
    m_frame.resize(1000, 560);
    m_frame.show();
    m_frame.grab().save(
        QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath(QStringLiteral("dive_chart_compare_short.png")));
}

// Needs neither frame nor database, as the colour depends on the index alone. Compared dives past
// the tenth get their colours from the formula.
TEST(DiveChartColours, IndexColorPickerGivesTheTenColoursAndThenTheFormula)
{
    struct Case {
        int index;
        QColor colour;
    };
    // The expected colours are written as red, green, blue, while the formula's number holds blue
    // in its highest byte. Index 10 gives 1 x 0x330000 + 2 x 0x3300 + 0 + 0x660000 = 0x996600,
    // which is blue 0x99, green 0x66 and red 0. For -1 the remainder is -1 and both divisions give
    // 0, as C++ rounds towards zero.
    const Case cases[] = {
        {0, QColor(0x00, 0x00, 0xFF)},
        {1, QColor(0x00, 0x00, 0x80)},
        {2, QColor(0x00, 0x80, 0x00)},
        {3, QColor(0x00, 0xFF, 0x00)},
        {4, QColor(0xFF, 0xFF, 0x00)},
        {5, QColor(0xFF, 0x00, 0x00)},
        {6, QColor(0xFF, 0x00, 0xFF)},
        {7, QColor(0x80, 0x80, 0x80)},
        {8, QColor(0x00, 0xFF, 0xFF)},
        {9, QColor(0x80, 0x00, 0x00)},
        // 0x00BBGGRR = (i mod 3) x 0x330000 + ((i div 5) mod 5) x 0x3300 + ((i div 15) mod 5) x 51 + 0x660000
        {10, QColor(0x00, 0x66, 0x99)}, // 0x996600
        {11, QColor(0x00, 0x66, 0xCC)}, // 0xCC6600
        {17, QColor(0x33, 0x99, 0xCC)}, // 2 x 0x330000 + 3 x 0x3300 + 1 x 51 + 0x660000 = 0xCC9933
        {-1, QColor(0x00, 0x00, 0x33)}, // -0x330000 + 0x660000 = 0x330000
    };
    for (const Case &c : cases)
        EXPECT_EQ(TfraDiveChart::IndexColorPicker(c.index), c.colour) << c.index;
}

TEST_F(DiveChartFrameTest, TheClassNameTestTellsTheDiveSeriesApart)
{
    Draw({AddLog(QStringLiteral("Reef"), SquareDive())});
    const TfraDiveChart::DrawnDive &d = m_frame.DrawnDives().front();
    // The comparison ignores upper and lower case, so callers may write the class name either way.
    EXPECT_TRUE(ObjectClassNameIs(d.Dive, "tqzdive"));
    EXPECT_TRUE(ObjectClassNameIs(d.Bookmarks(), "TQZPICTURE"));
    EXPECT_TRUE(ObjectClassNameIs(d.Air(), "TQZBaseLine"));
    EXPECT_FALSE(ObjectClassNameIs(d.Air(), "tqzdive"));
    EXPECT_FALSE(ObjectClassNameIs(d.Bookmarks(), "tqzdive"));
    // The whole name has to match; a beginning of it is not enough.
    EXPECT_FALSE(ObjectClassNameIs(d.Dive, "tqzdiv"));
}

// A simulation gets a wider time axis than a dive log and a cursor that follows the mouse. Without
// samples there is nothing to derive a range from, so fixed starting ranges are shown.
TEST_F(DiveChartFrameTest, ASimulationIsShownToItsLastTimeAndAHalfIntervalMore)
{
    struct Case {
        const char *name;
        bool withSamples;
    };
    for (const Case &c : {Case{"with samples", true}, Case{"without samples", false}}) {
        // The sample interval is 60 s here, matching the samples added below. It enters the
        // expected end of the time axis.
        const int log = logbook::AddItem(*m_db, ikSimulation, QStringLiteral("Plan"), m_user.simulations,
                                         m_user.user, {{QStringLiteral("I_CUSTOM4"), 60}});
        if (c.withSamples)
            for (int t : {60, 120, 180, 240})
                logbook::AddSample(*m_db, log, t, t == 240 ? 0 : 30);
        // Set before drawing, because the frame chooses the time range and the cursor's behaviour
        // by the item type.
        m_frame.ItemType = ikSimulation;
        Draw({log});
        const platform::ChartTimeAxis &bottom = m_frame.ChartDiveLog->BottomAxis();
        const platform::ChartValueAxis &depth = m_frame.ChartDiveLog->Axis(TfraDiveChart::DepthAxis);
        if (c.withSamples) {
            EXPECT_NEAR(bottom.Minimum(), -0.1, 1e-9) << c.name;
            // 240 * 1.1 + 60 = 324 s: a tenth more than the last time, and one interval on top.
            EXPECT_NEAR(bottom.Maximum(), 240 * 1.1 + 60, 1e-9) << c.name;
            EXPECT_TRUE(m_frame.ChartTool1->FollowMouse()) << c.name;
            EXPECT_TRUE(m_frame.ChartTool2->Active()) << c.name;
        } else {
            // The time runs from 0 to 60 and the depth from 0 to 50. There is no leading point
            // either, so the axis starts at 0 and not at -0.1.
            EXPECT_EQ(bottom.Minimum(), 0) << c.name;
            EXPECT_EQ(bottom.Maximum(), 60) << c.name;
            EXPECT_EQ(depth.Minimum(), 0) << c.name;
            EXPECT_EQ(depth.Maximum(), 50) << c.name;
        }
    }
}

TEST_F(DiveChartFrameTest, ADiveLogIsShownFromItsFirstTimeToItsLastWithTheProfileClosedAtTheSurface)
{
    // The samples start at 20 s and end at 8 m, so neither end is at the surface and both added
    // points can be told from real samples.
    const int log =
        AddLog(QStringLiteral("Reef"), {{20, 5, 20, 1, 1}, {40, 12, 20, 1, 1}, {60, 8, 20, 1, 1}});
    m_frame.ItemType = ikDiveLog;
    Draw({log});
    const TQZDive *dive = m_frame.DrawnDives().front().Dive;
    // -0.1 at the surface first, the samples, then back at the surface one sample time after the last.
    ASSERT_EQ(dive->Count(), 5);
    // The leading point lies just before zero, so it stays in front of a sample at 0 s and the
    // area still begins at the surface.
    EXPECT_NEAR(dive->XValue(0), -0.1, 1e-9);
    EXPECT_EQ(dive->YValue(0), 0);
    EXPECT_EQ(dive->XValue(4), 60 + 20);
    EXPECT_EQ(dive->YValue(4), 0);
    EXPECT_NEAR(m_frame.ChartDiveLog->BottomAxis().Minimum(), -0.1, 1e-9);
    EXPECT_EQ(m_frame.ChartDiveLog->BottomAxis().Maximum(), m_frame.LastSampleTime());
    EXPECT_EQ(m_frame.LastSampleTime(), 80);
    // Two different ends: LastTime is the last stored sample at 60 s, and LastSampleTime() is the
    // closing point one interval later at 80 s. The time axis uses the second.
    EXPECT_EQ(m_frame.LastTime, 60);
    // Unlike in a simulation, the cursor of a dive log does not follow the mouse. It is tied to
    // the depth series and starts on its first point.
    EXPECT_FALSE(m_frame.ChartTool1->FollowMouse());
    EXPECT_EQ(m_frame.ChartTool1->Series(), dive);
    EXPECT_NEAR(m_frame.ChartTool1->XValue(), -0.1, 1e-9);
    // The automatic depth scale shows the deepest sample in the spin edit.
    EXPECT_EQ(m_frame.DepthSpinEdit->value(), 12);
    EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).Maximum(), 12);
}

TEST_F(DiveChartFrameTest, TheEmptyChartHasItsTitlesWithoutUnitsAndAnEmptyDisplay)
{
    // A dive is drawn first, so that the empty chart has to clear titles, series, rows and display
    // values and does not merely start out empty.
    Draw({AddLog(QStringLiteral("Reef"), SquareDive())});
    m_frame.SetEmptyChart();
    EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).Title(), QStringLiteral("DEPTH (m)"));
    EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::PressureAxis).Title(), QStringLiteral("AIR"));
    EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::SacAxis).Title(), QStringLiteral("SAC"));
    EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::TemperatureAxis).Title(), QStringLiteral("TEMP"));
    EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).Maximum(), 10);
    EXPECT_EQ(m_frame.ChartDiveLog->BottomAxis().Maximum(), 0);
    EXPECT_FALSE(m_frame.ChartTool1->Active());
    EXPECT_EQ(m_frame.grdDrawnItems->RowCount(), 0);
    // The check holds both when the drawn dives are kept with emptied series and when they are
    // dropped from the list.
    for (const TfraDiveChart::DrawnDive &d : m_frame.DrawnDives())
        for (platform::ChartSeries *s : FiveOf(d))
            EXPECT_EQ(s->Count(), 0) << s->Title().toStdString();
    EXPECT_EQ(m_frame.fraDiveComputer1->lblDepth->text(), QStringLiteral("0.0"));
    EXPECT_EQ(m_frame.fraDiveComputer1->lblDiveTime->text(), QStringLiteral("0"));
    EXPECT_EQ(m_frame.fraDiveComputer1->lblPressure->text(), QStringLiteral("---"));
    EXPECT_EQ(m_frame.fraDiveComputer1->lblTemperature->text(), QStringLiteral("---"));
    // A changed unit does not reach the title by itself; it appears with the next call of
    // SetEmptyChart.
    m_db->DepthUnit = 1;
    m_frame.SetEmptyChart();
    EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).Title(), QStringLiteral("DEPTH (ft)"));
}

TEST_F(DiveChartFrameTest, EveryBookmarkTypeShowsThePictureOfTheSharedTable)
{
    // Type and the marker it must show (0: no picture), as the printed report shows it too.
    const std::pair<int, int> expected[] = {{125, 1}, {127, 2}, {126, 3}, {120, 4}, {129, 4}, {121, 5},
                                            {123, 5}, {135, 6}, {124, 7}, {150, 8}, {122, 0}, {999, 0}};
    // The eight markers are told apart, so a picture found is the one meant.
    for (int a = 1; a <= 8; ++a)
        for (int b = a + 1; b <= 8; ++b)
            EXPECT_NE(bookmarks::MarkerPicture(a).toImage(), bookmarks::MarkerPicture(b).toImage()) << a << b;
    const int log = AddLog(QStringLiteral("Marks"), SquareDive());
    // The bookmarks are put 20 s apart in the order of the table, from 20 s to 240 s, so point i
    // of the series belongs to entry i of the table.
    int time = 20;
    for (const auto &[type, marker] : expected) {
        logbook::AddBookmark(*m_db, log, m_user.user, type, QStringLiteral("mark %1").arg(type), time);
        time += 20;
    }
    Draw({log});
    TQZPicture *marks = m_frame.DrawnDives().front().Bookmarks();
    // Types without a picture count as well: 122 and 999 still have a point in the series, just
    // with nothing to show.
    ASSERT_EQ(marks->Count(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < marks->Count(); ++i) {
        const auto [type, marker] = expected[i];
        const QPixmap drawn = marks->ImageOf(i);
        if (marker == 0) {
            // Either form of an empty picture is accepted, a null pixmap or one without width. The
            // loop then moves on, as there is no marker to compare with.
            EXPECT_TRUE(drawn.isNull() || drawn.width() == 0) << type;
            continue;
        }
        // QPixmap has no comparison of its own, so the pictures are compared as images, pixel by
        // pixel.
        EXPECT_EQ(drawn.toImage(), bookmarks::MarkerPicture(marker).toImage()) << type;
        EXPECT_EQ(bookmarks::MarkerOfType(type), marker) << type;
    }
}

// ------------------------------------------------------------------ events

struct RecordingObserver : Varvik::SwToolkit::IObserver<const RefreshViewEvent &> {
    // Keeps a reference to the test's vector so that several observers write into one list and
    // their order can be read from it. The vector must outlive the observer.
    RecordingObserver(std::vector<int> &log, int tag) : m_log(log), m_tag(tag) {}
    void update(const RefreshViewEvent &event) override
    {
        // The tag goes in as it is for a refresh and negated otherwise, so one number records both
        // who was called and what the event carried.
        m_log.push_back(event.value.Refresh ? m_tag : -m_tag);
    }
    std::vector<int> &m_log;
    int m_tag;
};

TEST(ChartEvents, PublishingReachesEveryAttachedObserverOnceBeforeItReturns)
{
    // Without observers: nothing happens and the payload stays.
    RefreshView payload{true};
    RefreshViewPublisherLock();
    // The publisher is shared by the whole process, so this step also relies on observers of
    // earlier tests having been detached.
    RefreshViewPublisher()->update(RefreshViewEvent(payload));
    EXPECT_TRUE(payload.Refresh);

    std::vector<int> log;
    RecordingObserver first(log, 1), second(log, 2);
    RefreshViewPublisher()->attach(&first);
    RefreshViewPublisher()->attach(&second);
    RefreshViewPublisher()->update(RefreshViewEvent(payload));
    // The toolkit's publishers call the observer attached last first.
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    // The observers are local variables. Left attached, the shared publisher would keep pointers
    // to them after the test has ended.
    RefreshViewPublisher()->detach(&first);
    RefreshViewPublisher()->detach(&second);
    RefreshViewPublisher()->update(RefreshViewEvent(payload));
    // Still two entries, so the third publishing reached neither observer.
    EXPECT_EQ(log.size(), 2u);
    // One process-wide instance of each.
    EXPECT_EQ(RefreshViewPublisher(), Varvik::SwToolkit::getPublisher<RefreshViewEvent>());
    EXPECT_EQ(SharedCylinderInfoCalculator(),
              Varvik::SwToolkit::TSingleton<CylinderInfoCalculator>::instance());
}

// Helpers for the event that has a frame recalculate the gas figures of the log it shows and store
// them in GasChanges.
class CylinderRecalculationTest : public DiveChartFrameTest
{
protected:
    // A nitrox dive with cylinders of 21 % and 50 % and a change to 50 % at 300 s.
    int AddNitroxDive()
    {
        // 20 m up to 280 s and 6 m from 300 s on, so the change of gas falls together with the
        // change of depth and both gases have a share of the dive.
        std::vector<DiveRow> rows;
        for (int t = 0; t <= 600; t += 20)
            rows.push_back({t, t < 300 ? 20.0 : 6.0, 20, 1, 1});
        const int log = AddLog(QStringLiteral("Nitrox"), rows, {{QStringLiteral("I_CUSTOM1"), 1}});
        // Dive time and average depth start at 0, so a dive time above 0 later on proves that the
        // recalculation has written the row. No ID column is named in this insert, and the check
        // is just that the result is not negative.
        for (int mix : {21, 50})
            EXPECT_GT(logbook::InsertRow(*m_db, QStringLiteral("GasChanges"),
                                         {{QStringLiteral("UserId"), m_user.user},
                                          {QStringLiteral("LogID"), log},
                                          {QStringLiteral("Oxygenmix"), mix},
                                          {QStringLiteral("Divetime"), 0},
                                          {QStringLiteral("AvgDepth"), 0}}),
                      -1);
        // The change of gas is a bookmark of type 135 that carries the new mix. Without it the 50
        // % cylinder would have no time of its own.
        logbook::InsertRow(*m_db, QStringLiteral("Bookmarks"),
                           {{QStringLiteral("LogId"), log},
                            {QStringLiteral("USERID"), m_user.user},
                            {QStringLiteral("TYPE"), 135},
                            {QStringLiteral("Sampletime"), 300},
                            {QStringLiteral("OXYGENMIX"), 50},
                            {QStringLiteral("ALTITUDE"), 6}});
        return log;
    }
    // Counts the rows of this mix that have a dive time and does not return the time itself: 1
    // once the figure is written, 0 before.
    int DiveTimeOf(int log, int mix)
    {
        return logbook::CountRows(*m_db, QStringLiteral("GasChanges"),
                                  QStringLiteral("LogID = ? AND Oxygenmix = ? AND Divetime > 0"), {log, mix});
    }
    // Publishes the way the program does. The payload is a local variable, which is enough because
    // the observers are called before update returns.
    static void Publish(int logId)
    {
        RecalculateCylinderInfos payload{logId};
        RecalculateCylinderInfosPublisherLock();
        RecalculateCylinderInfosPublisher()->update(RecalculateCylinderInfosEvent(payload));
    }
};

TEST_F(CylinderRecalculationTest, TheShownLogsGasFiguresAreWrittenBeforeThePublishingReturns)
{
    logbook::OpenUserTree(*m_db, m_user.user);
    // Two dives with the same content, so that the log's ID is what decides which one is
    // recalculated.
    const int other = AddNitroxDive();
    const int shown = AddNitroxDive();
    Draw({shown});
    // Asking for a log that is not shown must change neither dive: not the one asked for, and not
    // the one on display.
    Publish(other);
    EXPECT_EQ(DiveTimeOf(other, 21) + DiveTimeOf(other, 50), 0);
    EXPECT_EQ(DiveTimeOf(shown, 21) + DiveTimeOf(shown, 50), 0);
    Publish(shown);
    // Read straight after publishing, with no event loop run in between. A recalculation that was
    // queued instead of done at once would fail here.
    EXPECT_EQ(DiveTimeOf(shown, 21), 1);
    EXPECT_EQ(DiveTimeOf(shown, 50), 1);
    EXPECT_EQ(DiveTimeOf(other, 21) + DiveTimeOf(other, 50), 0);
}

TEST_F(CylinderRecalculationTest, AFrameNoLongerAnswersOnceItIsDestroyed)
{
    logbook::OpenUserTree(*m_db, m_user.user);
    const int log = AddNitroxDive();
    {
        // The inner block ends this frame's life before the event is published. If its destructor
        // left it attached, the publisher would call an object that no longer exists.
        TfraDiveChart second;
        second.SetDB(m_db.get());
        second.DrawLogs({QString::number(log)}, {QStringLiteral("Nitrox")});
    }
    // The frame of the fixture shows nothing: only a frame still attached and showing the log would
    // write the figures.
    Publish(log);
    EXPECT_EQ(DiveTimeOf(log, 21) + DiveTimeOf(log, 50), 0);
}

// ------------------------------------------------------------------ rendering

TEST_F(DiveChartFrameTest, ADrawnDiveStandsInItsBands)
{
    // The header's temperature at depth is 19 °C, the same as the dive's readings at the bottom,
    // so it does not widen the temperature range.
    const int log = AddLog(QStringLiteral("Reef"), SquareDive(), {{QStringLiteral("I_CUSTOM14"), 19}});
    logbook::AddBookmark(*m_db, log, m_user.user, 150, QStringLiteral("turn"), 300);
    logbook::InsertRow(*m_db, QStringLiteral("Bookmarks"),
                       {{QStringLiteral("LogId"), log},
                        {QStringLiteral("USERID"), m_user.user},
                        {QStringLiteral("TYPE"), 124},
                        {QStringLiteral("Sampletime"), 540},
                        {QStringLiteral("ALTITUDE"), 20}});
    // Sized and shown before drawing, so the chart has its real measures when the plot is
    // rendered.
    m_frame.resize(1000, 560);
    m_frame.show();
    Draw({log});
    m_frame.grab().save(
        QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath(QStringLiteral("dive_chart_frame.png")));
    platform::ProfileChart *chart = m_frame.ChartDiveLog;
    // Rendered at the widget's own size, so the plot rectangle asked for below fits the image
    // without scaling. RGB32 has no transparency, so the colours read are the ones seen.
    const QImage image =
        chart->RenderImage(chart->width(), chart->height()).convertToFormat(QImage::Format_RGB32);
    image.save(QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath(QStringLiteral("dive_chart.png")));
    const QRect plot = chart->axisRect()->rect();
    // The tolerance used below is 1 % of the height. On a plot of 100 rows or fewer that would be
    // no more than a single row.
    ASSERT_GT(plot.height(), 100);
    // The rows (as fractions of the plot height) that hold the depth area's fill (its colour at 40 % over
    // white) or the pure blue of the dive's lines.
    const auto rowsOf = [&](auto isColour, int atLeast) {
        std::vector<double> rows;
        for (int y = plot.top(); y <= plot.bottom(); ++y) {
            int count = 0;
            // Two pixels are left out at either side to keep the plot's frame and the axis lines
            // out of the count.
            for (int x = plot.left() + 2; x < plot.right() - 2; ++x)
                count += isColour(image.pixelColor(x, y)) ? 1 : 0;
            // The minimum decides how much of a row must have the colour: 20 pixels for the filled
            // area, and a single one for thin lines.
            if (count >= atLeast)
                rows.push_back((y - plot.top()) / double(plot.height()));
        }
        return rows;
    };
    const std::vector<double> depthRows = rowsOf(
        [](QColor c) {
            // Blue at 40 % over white: red and green become 255 * 0.6 = 153, while blue stays at
            // 255. The tolerance takes up rounding in the blending.
            return std::abs(c.red() - 153) < 8 && std::abs(c.green() - 153) < 8 && c.blue() > 245;
        },
        20);
    ASSERT_FALSE(depthRows.empty());
    EXPECT_GE(depthRows.front(), 0.0);
    // The band ends at 56 % of the height, with one percent allowed for rounding and line width.
    EXPECT_LE(depthRows.back(), 0.56 + 0.01);
    EXPECT_GT(depthRows.back(), 0.4); // the area reaches down to 20 m, near the band's bottom
    // Below the depth band the blue lines are the temperature (60-76 %) and the pressure (83-99 %).
    int pressureRows = 0;
    for (double row : rowsOf([](QColor c) { return c.red() < 40 && c.green() < 40 && c.blue() > 215; }, 1)) {
        // Blue rows inside the depth band belong to the depth series and are covered by the checks
        // above.
        if (row <= 0.57)
            continue;
        // 0.80 lies in the gap between the temperature band, which ends at 0.76, and the pressure
        // band, which starts at 0.83. A line that strays into the gap is given to the nearer band
        // and fails its limits.
        if (row < 0.80) {
            EXPECT_GE(row, 0.60 - 0.01);
            EXPECT_LE(row, 0.76 + 0.01);
        } else {
            ++pressureRows;
            EXPECT_GE(row, 0.83 - 0.01);
            EXPECT_LE(row, 0.99 + 0.01);
        }
    }
    // A flat line would fill just the few rows of its own thickness. More than three rows show
    // that the pressure really falls across the band.
    EXPECT_GT(pressureRows, 3); // 200 bar falling to 100 bar over the band
}

} // namespace
