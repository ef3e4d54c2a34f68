// A simulation's profile drawn and edited on the profile chart: the first sample of an empty simulation,
// appends beyond the end in every unit, the hit test and its limit, deleting a sample (the last one
// through the data module), dragging a sample, and dive logs that are never edited.
#include "ChartSeriesFixture.h"
#include "TfraDiveChart.h"

#include <QApplication>
#include <QMouseEvent>
#include <cmath>

namespace
{

// One TRACKPOINTS row as the tests write and read it: seconds, metres, degrees C and l/min. The
// defaults let a test name only time and depth; the rest is then stored and compared as 0, so
// {240, 25} also demands no temperature, SAC or pressure.
struct SimRow {
    int time;
    double depth;
    double temperature = 0;
    double sac = 0;
    double pressure = 0; // hPa
};

// The time must match exactly. The other values may differ by less than 1e-9, enough for
// floating-point noise but not for rounded unit factors, which is why the append test with
// converted values compares field by field instead.
bool operator==(const SimRow &a, const SimRow &b)
{
    return a.time == b.time && std::abs(a.depth - b.depth) < 1e-9 &&
           std::abs(a.temperature - b.temperature) < 1e-9 && std::abs(a.sac - b.sac) < 1e-9 &&
           std::abs(a.pressure - b.pressure) < 1e-9;
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// SimRow; without it a failed comparison prints raw bytes.
void PrintTo(const SimRow &r, std::ostream *os)
{
    *os << "{" << r.time << " s, " << r.depth << " m, " << r.temperature << " C, " << r.sac << " l/min, "
        << r.pressure << " hPa}";
}

// The tests add an item, draw it, click or drag on the chart and then compare two views of the
// result: Rows() reads what the database holds, Depth() what the chart shows. An edit has to leave
// both in agreement.
class SimulationEditTest : public ChartLogbookTest
{
protected:
    SimulationEditTest()
    {
        logbook::OpenUserTree(*m_db, m_user.user);
        m_frame.SetDB(m_db.get());
        m_frame.resize(1000, 560);
        m_frame.show();
        // Counts the reports that the profile has changed. Draw() sets the counter back, so a test
        // sees just those caused by its own clicks.
        m_frame.OnDataChanged = [this](QObject *sender) {
            EXPECT_EQ(sender, &m_frame);
            ++m_dataChanged;
        };
    }

    // Writes the samples straight to the table, past the chart, and returns the item's id for
    // Draw() and Rows(). An empty list gives a simulation without samples.
    int AddSimulation(int interval, const std::vector<SimRow> &rows)
    {
        // I_CUSTOM4 holds the sample interval in seconds; the tests expect an appended sample
        // exactly this long after the last one.
        const int sim =
            logbook::AddItem(*m_db, ikSimulation, QStringLiteral("Plan %1").arg(++m_number),
                             m_user.simulations, m_user.user, {{QStringLiteral("I_CUSTOM4"), interval}});
        for (const SimRow &r : rows)
            logbook::InsertRow(*m_db, QStringLiteral("TRACKPOINTS"),
                               {{QStringLiteral("LOGID"), sim},
                                {QStringLiteral("SAMPLETIME"), r.time},
                                {QStringLiteral("ALTITUDE"), r.depth},
                                {QStringLiteral("TEMPERATURE"), r.temperature},
                                {QStringLiteral("D_CUSTOM2"), r.sac},
                                {QStringLiteral("D_CUSTOM3"), r.pressure}},
                               QStringLiteral("TRACKPOINTID"));
        return sim;
    }
    // Starts at one interval, not at 0, as a profile clicked on the chart does: Flat(5, 60, 30)
    // gives 60, 120, 180, 240 and 300 s at 30 m.
    static std::vector<SimRow> Flat(int count, int interval, double depth)
    {
        std::vector<SimRow> rows;
        for (int i = 1; i <= count; ++i)
            rows.push_back({i * interval, depth});
        return rows;
    }
    // Selects the item in the tree, as the main window does, and draws it.
    void Draw(int item, int itemType = ikSimulation)
    {
        // The tree is opened again because the item was usually added after the last opening;
        // otherwise the search below could not find its record.
        logbook::OpenUserTree(*m_db, m_user.user);
        ASSERT_TRUE(m_db->LocateDataSetRecord(m_db->TreeSlot, QStringLiteral("ITEMID"), item, false, false));
        // Set before DrawLogs, so that the item is drawn and later clicked as the right kind:
        // simulations are edited, dive logs are not.
        m_frame.ItemType = itemType;
        m_frame.DrawLogs({QString::number(item)},
                         {logbook::ItemValue(*m_db, item, QStringLiteral("NAME")).toString()});
        m_frame.ChartDiveLog->replot();
        // Comes last, so that reports made while drawing are not counted as results of a click.
        m_dataChanged = 0;
    }
    // Queries the table anew instead of asking the chart, so a change that reached just the screen
    // shows up as a difference. Sorting by time makes the result independent of the order of
    // insertion. The query replaces whatever QuerySlot held.
    std::vector<SimRow> Rows(int item)
    {
        std::vector<SimRow> rows;
        const int slot = m_db->QuerySlot;
        m_db->RefreshDataSet2(
            slot, QStringLiteral("SELECT * FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME"), {item});
        for (m_db->FirstDataSetRecord(slot); !m_db->GetDataSet(slot)->Eof(); m_db->NextDataSetRecord(slot))
            rows.push_back({m_db->ReadField(slot, QStringLiteral("SAMPLETIME")).toInt(),
                            m_db->ReadField(slot, QStringLiteral("ALTITUDE")).toDouble(),
                            m_db->ReadField(slot, QStringLiteral("TEMPERATURE")).toDouble(),
                            m_db->ReadField(slot, QStringLiteral("D_CUSTOM2")).toDouble(),
                            m_db->ReadField(slot, QStringLiteral("D_CUSTOM3")).toDouble()});
        return rows;
    }
    // Needs a drawn dive: front() on an empty list is undefined. Point 0 is the drawing point
    // before the first sample, so sample n of a drawn profile is point n.
    platform::ChartSeries *Depth() const { return m_frame.DrawnDives().front().Dive; }
    std::vector<double> Times(const platform::ChartSeries *s) const
    {
        std::vector<double> times;
        for (int i = 0; i < s->Count(); ++i)
            times.push_back(s->XValue(i));
        return times;
    }
    // A click with the mouse resting at time and depth (display unit) next to the point `nearest`.
    void ClickAt(double time, double depth, int nearest, Qt::MouseButton button = Qt::LeftButton)
    {
        // Nearest point and mouse position are set directly, without pixels, so a test can choose
        // exact seconds and metres. -1 stands for no nearest point, as on an empty profile.
        m_frame.ChartTool2->SetPoint(nearest);
        m_frame.ChartTool1->Follow(time, depth);
        // The three handlers run in the order of a real click; the release has to come last
        // because it clears EditPending.
        m_frame.ChartDiveLogMouseDown(button, {});
        m_frame.ChartDiveLogClickBackground(button);
        m_frame.ChartDiveLogMouseUp(button, {});
        // The right button's popup offers nothing on a simulation; close whatever opened.
        m_frame.PopupMenuChart->hide();
    }

    // Real mouse events on the chart at pixels of the depth axis.
    QPoint PixelOf(double time, double depth) const
    {
        // Valid for the axis ranges of the moment, so ask again after an edit or a replot.
        // Rounding to whole pixels shifts the depth slightly, hence the tolerances of 0.2 and 0.3
        // m in the mouse tests.
        const QPointF p = Depth()->Plottable()->coordsToPixels(time, depth);
        return p.toPoint();
    }
    // sendEvent delivers at once, so the chart has handled the event on return. `button` is the
    // one that caused the event, `buttons` those held afterwards: a drag move has NoButton and
    // LeftButton, a release LeftButton and NoButton.
    void Send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(pos), QPointF(m_frame.ChartDiveLog->mapToGlobal(pos)), button,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(m_frame.ChartDiveLog, &event);
    }
    // Presses at the first place, moves through the others in small steps and lets go at the last.
    void Drag(const std::vector<QPoint> &path)
    {
        // A move without a button first, so that the chart already knows the mouse position when
        // the press arrives.
        Send(QEvent::MouseMove, path.front(), Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, path.front(), Qt::LeftButton, Qt::LeftButton);
        // The last step of a leg lands exactly on its end: with 40 pixels to go the mouse moves 5
        // at a time and i = 8 gives the full 40.
        const int steps = 8;
        for (size_t leg = 1; leg < path.size(); ++leg)
            for (int i = 1; i <= steps; ++i)
                Send(QEvent::MouseMove, path[leg - 1] + (path[leg] - path[leg - 1]) * i / steps, Qt::NoButton,
                     Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, path.back(), Qt::LeftButton, Qt::NoButton);
    }
    void MouseClick(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, at, button, button);
        Send(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
        // A right click may open the popup, which would stay in the way of the next event.
        m_frame.PopupMenuChart->hide();
        // Brings the axes up to date after an edit, so that the next PixelOf() matches what is
        // shown.
        m_frame.ChartDiveLog->replot();
    }

    // As a member of the derived class it is destroyed before the members of the base, so the
    // frame is gone before the database it points to.
    TfraDiveChart m_frame;
    int m_dataChanged = 0;
};

// ------------------------------------------------------------------ clicks

TEST_F(SimulationEditTest, TheFirstLeftClickOnAnEmptySimulationStoresItsFirstSampleInBothTemperatureUnits)
{
    for (int temperatureUnit : {0, 1}) {
        m_db->TemperatureUnit = static_cast<std::uint8_t>(temperatureUnit);
        const int sim = AddSimulation(60, {});
        Draw(sim);
        ASSERT_EQ(Depth()->Count(), 0);
        // The click is at 20 s, but the sample is stored at 60 s: the interval sets the time and
        // the click gives just the depth.
        ClickAt(20, 12, -1);
        EXPECT_EQ(Rows(sim), (std::vector<SimRow>{{60, 12}})) << temperatureUnit;
        EXPECT_EQ(m_dataChanged, 1) << temperatureUnit;
        // -0.1 is the drawing point put before the first sample; it has no row in the table.
        EXPECT_EQ(Times(Depth()), (std::vector<double>{-0.1, 60})) << temperatureUnit;
        EXPECT_DOUBLE_EQ(Depth()->YValue(1), 12) << temperatureUnit;
        // Two intervals stay free after the last sample: 60 + 120 = 180 s. That leaves room for
        // the next click, here at 150 s.
        EXPECT_NEAR(m_frame.ChartDiveLog->BottomAxis().Maximum(), 60 + 2 * 60, 1e-9) << temperatureUnit;
        EXPECT_EQ(m_frame.ZoomLimit, 2) << temperatureUnit;
        // The next click beyond it appends the second sample one interval later, not a second first one.
        ClickAt(150, 18, 1);
        EXPECT_EQ(Rows(sim), (std::vector<SimRow>{{60, 12}, {120, 18}})) << temperatureUnit;
        // Still 1: the first sample of an empty simulation is reported, an append to an existing
        // profile is not.
        EXPECT_EQ(m_dataChanged, 1) << temperatureUnit;
        // A right click on an empty simulation does nothing.
        const int empty = AddSimulation(60, {});
        Draw(empty);
        ClickAt(20, 12, -1, Qt::RightButton);
        EXPECT_TRUE(Rows(empty).empty());
        EXPECT_EQ(m_dataChanged, 0);
    }
}

// The cases enclose the limit from both sides. With 10 points it lies between 1 and 3 s after the
// last sample, with 11 points between 19 and 21 s. A hit leaves the profile alone, a miss beyond
// the end appends a sample.
TEST_F(SimulationEditTest, TheHitTestReachesJustBeyondTheLastSampleByTheLengthOfTheProfile)
{
    struct Case {
        const char *name;
        int samples;  // the series has one point more: the drawing point before the first sample
        double after; // seconds after the last sample
        // Added to the 15 m of the flat profile; -29 puts the mouse at -14 m, above the surface,
        // and still hits with 11 points.
        double depthOffset;
        bool hits;
    };
    const Case cases[] = {
        {"10 points, 1 s after", 9, 1, 5, true},
        {"10 points, 3 s after", 9, 3, 5, false},
        {"10 points, 1 s after but 30 m off", 9, 1, 30, false},
        {"11 points, 3 s after", 10, 3, 5, true},
        {"11 points, 19 s after", 10, 19, -29, true},
        {"11 points, 21 s after", 10, 21, 5, false},
    };
    for (const Case &c : cases) {
        const int sim = AddSimulation(20, Flat(c.samples, 20, 15));
        Draw(sim);
        ASSERT_EQ(Depth()->Count(), c.samples + 1) << c.name;
        const double last = c.samples * 20.0;
        // The nearest point is the last one in all cases, so the distance alone decides between
        // hit and miss.
        ClickAt(last + c.after, 15 + c.depthOffset, Depth()->Count() - 1);
        EXPECT_EQ(m_frame.EditPending, false) << c.name; // cleared by the release
        const std::vector<SimRow> rows = Rows(sim);
        if (c.hits) {
            EXPECT_EQ(rows.size(), static_cast<size_t>(c.samples)) << c.name;
        } else {
            ASSERT_EQ(rows.size(), static_cast<size_t>(c.samples + 1)) << c.name;
            // The new time is one interval after the last sample whatever the click's own time: a
            // click at 183 s is stored at 200 s.
            EXPECT_EQ(rows.back(), (SimRow{static_cast<int>(last) + 20, 15 + c.depthOffset})) << c.name;
            EXPECT_EQ(Depth()->XValue(Depth()->Count() - 1), last + 20) << c.name;
        }
        EXPECT_EQ(m_dataChanged, 0) << c.name;
        EXPECT_EQ(m_frame.ZoomLimit, Depth()->Count()) << c.name;
    }
}

TEST_F(SimulationEditTest, ALeftClickBeforeTheLastSampleThatHitsNothingAddsNothing)
{
    const int sim = AddSimulation(60, Flat(5, 60, 30));
    Draw(sim);
    const std::vector<SimRow> before = Rows(sim);
    // Beside the second sample, 30 m above it: no hit, and not beyond the end.
    ClickAt(125, 0, 2);
    EXPECT_EQ(Rows(sim), before);
    // Five samples and the drawing point, as before the click.
    EXPECT_EQ(Depth()->Count(), 6);
    EXPECT_EQ(m_dataChanged, 0);
}

TEST_F(SimulationEditTest, ARightClickDeletesTheHitSamplesRowAndNoOther)
{
    struct Case {
        const char *name;
        // Equals the sample's place in the rows counted from 1; 0 is the drawing point, which has
        // no row to delete.
        int point;   // the clicked point of the depth series
        int deleted; // the sample time whose row goes, 0 for none
    };
    const Case cases[] = {
        {"the first sample", 1, 60},
        {"a middle sample", 3, 180},
        {"the last sample", 4, 240},
        {"the drawing point before the first sample", 0, 0},
    };
    for (const Case &c : cases) {
        // SAC and pressure differ from row to row, so deleting the wrong one or mixing up values
        // shows in the comparison.
        std::vector<SimRow> rows{{60, 10, 0, 15, 190000},
                                 {120, 20, 0, 16, 180000},
                                 {180, 20, 0, 17, 170000},
                                 {240, 5, 0, 18, 160000}};
        const int sim = AddSimulation(60, rows);
        Draw(sim);
        // This reference is used again after the click, so a deletion must change the drawn dive
        // in place and not rebuild the list.
        const TfraDiveChart::DrawnDive &drawn = m_frame.DrawnDives().front();
        // Read before the click: afterwards the same index belongs to the following sample, or to
        // none.
        const double time = Depth()->XValue(c.point);
        // 2 m below the point, to show that a click need not be exact to hit.
        ClickAt(time, Depth()->YValue(c.point) + 2, c.point, Qt::RightButton);
        std::vector<SimRow> expected;
        for (const SimRow &r : rows)
            if (r.time != c.deleted)
                expected.push_back(r);
        EXPECT_EQ(Rows(sim), expected) << c.name;
        EXPECT_EQ(m_dataChanged, 0) << c.name;
        if (c.deleted > 0) {
            EXPECT_EQ(Depth()->Count(), 4) << c.name;
            // The lines lose the point of the same sample, the others stay.
            for (const platform::ChartSeries *line : std::initializer_list<const platform::ChartSeries *>{
                     drawn.Air(), drawn.SAC(), drawn.Temperature()}) {
                const std::vector<double> times = Times(line);
                EXPECT_EQ(std::count(times.begin(), times.end(), time), 0) << c.name;
            }
            EXPECT_EQ(Times(drawn.Air()).size(), 4u) << c.name;
        } else {
            EXPECT_EQ(Depth()->Count(), 5) << c.name;
        }
        // The data set and the rows still agree: a second deletion takes the next sample it hits.
        if (c.deleted == 60) {
            // Point 1 is now the sample at 120 s. Were the deleted record still counted, this
            // click would remove the wrong row; the samples at 180 and 240 s have to remain.
            ClickAt(Depth()->XValue(1), Depth()->YValue(1), 1, Qt::RightButton);
            EXPECT_EQ(Rows(sim).size(), 2u) << c.name;
            EXPECT_EQ(Rows(sim).front().time, 180) << c.name;
        }
    }
}

TEST_F(SimulationEditTest, ARightClickOnTheOnlySampleRemovesItThroughTheDataModuleAndReportsTheChange)
{
    const int sim = AddSimulation(60, {{60, 25}});
    // A second simulation with an identical sample shows that the deletion is limited to the drawn
    // item.
    const int other = AddSimulation(60, {{60, 25}});
    Draw(sim);
    // Lowered first, so that finding it raised below proves that the click did it.
    m_db->SamplesChanged = false;
    ClickAt(60, 24, 1, Qt::RightButton);
    EXPECT_TRUE(Rows(sim).empty());
    EXPECT_EQ(Rows(other).size(), 1u);
    EXPECT_EQ(m_dataChanged, 1);
    EXPECT_TRUE(m_db->SamplesChanged);
    // The drawing point goes with the last sample; the series is truly empty, and the next click
    // counts as the first one again.
    EXPECT_EQ(Depth()->Count(), 0);
    EXPECT_EQ(m_frame.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).Maximum(), 50);
    EXPECT_EQ(m_frame.ChartDiveLog->BottomAxis().Maximum(), 60);
    // The profile starts again with its first sample.
    ClickAt(30, 8, -1);
    EXPECT_EQ(Rows(sim), (std::vector<SimRow>{{60, 8}}));
}

// An append takes its depth from the click and the other values from the nearest sample. These
// pass through the display units and back, so a wrong or missing conversion would change what is
// stored.
TEST_F(SimulationEditTest, AnAppendStoresTheCopiedValuesInTheStoredUnits)
{
    struct Case {
        const char *name;
        int depthUnit, pressureUnit, temperatureUnit;
        double clickedDepth; // display unit
        SimRow stored;
    };
    // The nearest sample: 20 degrees C, 15 l/min, 200 bar.
    const Case cases[] = {
        {"metric", 0, 2, 0, 21.5, {120, 21.5, 20, 15, 200000}},
        {"33 ft", 1, 2, 0, 33, {120, 10.0584, 20, 15, 200000}},
        {"psi and Fahrenheit", 0, 3, 1, 21.5, {120, 21.5, 20, 15, 200000}},
    };
    for (const Case &c : cases) {
        // The units are set before Draw(), so the chart shows the profile in them and the clicked
        // depth is read in them. 33 ft are stored as 33 x 0.3048 = 10.0584 m.
        m_db->DepthUnit = static_cast<std::uint8_t>(c.depthUnit);
        m_db->PressureUnit = static_cast<std::uint8_t>(c.pressureUnit);
        m_db->TemperatureUnit = static_cast<std::uint8_t>(c.temperatureUnit);
        const int sim = AddSimulation(60, {{60, 20, 20, 15, 200000}});
        Draw(sim);
        ClickAt(100, c.clickedDepth, 1);
        const std::vector<SimRow> rows = Rows(sim);
        ASSERT_EQ(rows.size(), 2u) << c.name;
        const SimRow &got = rows.back();
        EXPECT_EQ(got.time, c.stored.time) << c.name;
        EXPECT_NEAR(got.depth, c.stored.depth, 1e-9) << c.name;
        // The conversion factors round: within a hundredth of a per cent.
        EXPECT_NEAR(got.temperature, c.stored.temperature, 1e-6) << c.name;
        EXPECT_NEAR(got.sac, c.stored.sac, c.stored.sac * 1e-4) << c.name;
        EXPECT_NEAR(got.pressure, c.stored.pressure, c.stored.pressure * 1e-4) << c.name;
        // The chart keeps the display unit while the row holds metres: 33 on the depth axis,
        // 10.0584 in the table.
        EXPECT_DOUBLE_EQ(Depth()->YValue(Depth()->Count() - 1), c.clickedDepth) << c.name;
    }
}

TEST_F(SimulationEditTest, AnEditTheDatabaseRefusesIsShownAndLeavesTheProfileAsStored)
{
    const int sim = AddSimulation(60, Flat(3, 60, 20));
    Draw(sim);
    // RAISE(ABORT) makes SQLite fail the statement and undo its changes. The triggers are created
    // after the samples are added, since AddSimulation() inserts rows too.
    for (const char *statement : {"CREATE TRIGGER no_insert BEFORE INSERT ON TRACKPOINTS BEGIN "
                                  "SELECT RAISE(ABORT, 'the disk is full'); END",
                                  "CREATE TRIGGER no_delete BEFORE DELETE ON TRACKPOINTS BEGIN "
                                  "SELECT RAISE(ABORT, 'the disk is full'); END"})
        ASSERT_NE(m_db->ExecQuery(QLatin1String(statement)), -1) << statement;
    const std::vector<SimRow> rows = Rows(sim);
    const std::vector<double> times = Times(Depth());
    // An append beyond 180 s, then the deletion of the sample at 120 s; both are refused and give
    // one message each.
    ClickAt(400, 25, 3);
    ClickAt(120, 20, 2, Qt::RightButton);
    EXPECT_EQ(Rows(sim), rows);
    EXPECT_EQ(Times(Depth()), times);
    EXPECT_EQ(Times(m_frame.DrawnDives().front().Air()).size(), times.size());
    ASSERT_EQ(m_dialogs.Messages().size(), 2);
    for (const QString &message : m_dialogs.Messages())
        EXPECT_TRUE(message.startsWith(QStringLiteral("TfraDiveChart::DiveLogClickEdit()-> ")))
            << message.toStdString();
    // A null pointer means no override cursor is left, so a failed edit has restored it as well.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Once the database takes rows again, the next append stores one row and nothing refused before.
    for (const char *statement : {"DROP TRIGGER no_insert", "DROP TRIGGER no_delete"})
        ASSERT_NE(m_db->ExecQuery(QLatin1String(statement)), -1) << statement;
    // The same click as the refused one: exactly one new row, at 180 + 60 = 240 s, shows that no
    // pending insert was left behind.
    ClickAt(400, 25, 3);
    EXPECT_EQ(Rows(sim).size(), rows.size() + 1);
    EXPECT_EQ(Rows(sim).back(), (SimRow{240, 25}));
    EXPECT_EQ(m_dialogs.Messages().size(), 2);
}

TEST_F(SimulationEditTest, ClickingADiveLogEditsNothing)
{
    const int log = logbook::AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 1, 45000.0, {},
                                        {{QStringLiteral("I_CUSTOM4"), 20}});
    for (int t = 20; t <= 200; t += 20)
        logbook::AddSample(*m_db, log, t, 18);
    Draw(log, ikDiveLog);
    const std::vector<SimRow> before = Rows(log);
    // On a simulation the first click would append a sample and the second delete the one at 100
    // s.
    ClickAt(400, 18, 10);
    ClickAt(100, 18, 5, Qt::RightButton);
    // Called directly as well, so that the handler itself has to refuse a dive log and not just
    // the mouse events leading to it.
    m_frame.DiveLogClickEdit(Depth(), 0);
    EXPECT_EQ(Rows(log), before);
    EXPECT_EQ(m_dataChanged, 0);
}

// ------------------------------------------------------------------ the mouse on the chart

TEST_F(SimulationEditTest, DraggingASampleUpStoresItsNewDepthInItsRowOnly)
{
    const int sim = AddSimulation(60, Flat(5, 60, 20));
    Draw(sim);
    // Automatic scaling is off and the range fixed, so that a metre keeps its size in pixels
    // during the drag. This has to precede PixelOf().
    m_frame.DepthScaleCheckBox->setChecked(false);
    m_frame.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).SetMinMax(0, 40);
    m_frame.ChartDiveLog->replot();
    // With 40 m on the axis, half a pixel of rounding stays within the 0.2 m allowed below as long
    // as the axis is over 100 pixels high: 40 / 100 / 2 = 0.2.
    const QPoint from = PixelOf(180, 20);
    const QPoint to = PixelOf(180, 15);
    Drag({from, to});
    const std::vector<SimRow> rows = Rows(sim);
    ASSERT_EQ(rows.size(), 5u);
    for (const SimRow &r : rows) {
        if (r.time == 180)
            EXPECT_NEAR(r.depth, 15, 0.2);
        else
            EXPECT_EQ(r, (SimRow{r.time, 20})) << r.time;
    }
    EXPECT_NEAR(Depth()->YValue(3), 15, 0.2);
    // The release ends the drag; a flag left set would let later mouse moves go on editing.
    EXPECT_FALSE(m_frame.EditDrag);
    EXPECT_FALSE(m_frame.EditPending);
    // A click on a sample without moving writes nothing, even a few metres beside it.
    const std::vector<SimRow> after = Rows(sim);
    MouseClick(PixelOf(120, 22));
    EXPECT_EQ(Rows(sim), after);
    // Exactly 20, not the 22 m of the click: without a move the sample does not jump to the mouse.
    EXPECT_EQ(Depth()->YValue(2), 20);
}

TEST_F(SimulationEditTest, WhenTheMouseReachesAnotherSampleTheDraggedOneKeepsItsOwnNewDepth)
{
    const int sim = AddSimulation(60, Flat(5, 60, 20));
    Draw(sim);
    m_frame.DepthScaleCheckBox->setChecked(false);
    m_frame.ChartDiveLog->Axis(TfraDiveChart::DepthAxis).SetMinMax(0, 40);
    m_frame.ChartDiveLog->replot();
    // Up by 5 m at 3:00, then across to the sample at 4:00 at the new depth.
    Drag({PixelOf(180, 20), PixelOf(180, 15), PixelOf(240, 15)});
    // Makes sure the mouse did reach the sample at 240 s; otherwise the checks below would pass
    // without testing the change of sample.
    ASSERT_EQ(m_frame.ChartTool2->Point(), 4);
    for (const SimRow &r : Rows(sim)) {
        if (r.time == 180)
            EXPECT_NEAR(r.depth, 15, 0.2);
        else
            EXPECT_EQ(r, (SimRow{r.time, 20})) << r.time;
    }
    EXPECT_NEAR(Depth()->YValue(3), 15, 0.2);
    EXPECT_EQ(Depth()->YValue(4), 20);
}

TEST_F(SimulationEditTest, DraggingOverADiveLogWritesNothing)
{
    const int log = logbook::AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 1, 45000.0, {},
                                        {{QStringLiteral("I_CUSTOM4"), 20}});
    for (int t = 20; t <= 200; t += 20)
        logbook::AddSample(*m_db, log, t, 18);
    Draw(log, ikDiveLog);
    const std::vector<SimRow> before = Rows(log);
    // Copied before the drag, since the chart could show a moved point even where no row was
    // written.
    std::vector<double> depths;
    for (int i = 0; i < Depth()->Count(); ++i)
        depths.push_back(Depth()->YValue(i));
    Drag({PixelOf(100, 18), PixelOf(100, 8)});
    EXPECT_EQ(Rows(log), before);
    for (int i = 0; i < Depth()->Count(); ++i)
        EXPECT_EQ(Depth()->YValue(i), depths[i]) << i;
}

TEST_F(SimulationEditTest, ASimulationIsDrawnByClicksBeyondItsEnd)
{
    const int sim = AddSimulation(60, {});
    Draw(sim);
    // Each click appends one interval after the last sample, at the clicked depth.
    const double depths[] = {10, 25, 30, 30, 18, 5};
    for (double depth : depths) {
        const platform::ChartTimeAxis &bottom = m_frame.ChartDiveLog->BottomAxis();
        // One second inside the right edge and so beyond the last sample. On the empty chart this
        // is 59 s and stores 60; the axis then ends at 180, and a click at 179 s stores 120.
        const double right = bottom.Maximum() - 1;
        MouseClick(PixelOf(right, depth));
    }
    const std::vector<SimRow> rows = Rows(sim);
    ASSERT_EQ(rows.size(), std::size(depths));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].time, static_cast<int>(i + 1) * 60) << i;
        EXPECT_NEAR(rows[i].depth, depths[i], 0.3) << i;
    }
    // Six samples, one report: the first click alone turns an empty simulation into one with a
    // profile.
    EXPECT_EQ(m_dataChanged, 1);
    m_frame.ChartDiveLog->replot();
    QCoreApplication::processEvents();
    // Saves a picture of the finished profile for viewing; its content is not compared, but the
    // test fails if the file cannot be written.
    ASSERT_TRUE(m_frame.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/dive_chart_simulation_drawn.png")));
}

} // namespace
