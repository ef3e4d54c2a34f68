// The series feeder and the base series: what a load gives for empty and wrongly named data sets, the
// time filter, record location by point, the data set going away, and the selected dive's look.
#include "ChartSeriesFixture.h"
#include "TZyloBaseSeries.h"

#include <QPixmap>

namespace
{

// Each test builds its own dive, opens a slot over that dive's samples and ties it to an area
// through Feed; it then drives the area's feeder and reads back points, samples and the cursor.
// The areas are locals of the test bodies while the chart is a member, so every area is gone
// before the chart it was built on.
class SeriesFeederTest : public ChartLogbookTest
{
protected:
    // A slot over the log's samples in time order.
    int SamplesSlot(int log)
    {
        // The sort by SAMPLETIME makes point n the nth sample in time, which the click tests rely
        // on when they expect a time from an index.
        const int slot = m_db->CreateDataSet(
            QStringLiteral("SELECT * FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME"), nullptr, {}, {},
            clUseClient, ltPessimistic, 1000, ctKeyset, {log});
        m_db->OpenDataSet(slot);
        return slot;
    }
    // Names every field except ValueField, and uses SAMPLETIME both as X and as the filter's time.
    // The test calls LoadSamples itself, so it can spoil a name or set a filter in between.
    void Feed(TZyloBaseArea &area, int slot)
    {
        TZyloSeriesFeeder *f = area.Feeder();
        f->SetDataSet(m_db->GetDataSet(slot));
        f->IDField = QStringLiteral("TRACKPOINTID");
        f->XField = QStringLiteral("SAMPLETIME");
        f->YField = QStringLiteral("ALTITUDE");
        f->LabelField = QStringLiteral("NOTE");
        f->TimeField = QStringLiteral("SAMPLETIME");
    }

    platform::SeriesChart m_chart;
};

TEST_F(SeriesFeederTest, AnEmptyDataSetEmptiesTheSeriesAndGivesZero)
{
    const int slot = SamplesSlot(AddDive(QStringLiteral("Nembo9"), {}));
    TZyloBaseArea area(&m_chart);
    // Without a point already in the series, the zero count below would also pass if the load
    // never cleared anything.
    area.AddXY(1, 2);
    Feed(area, slot);
    // An empty data set is a successful load of nothing, so the result is 0; -1 is kept for a load
    // that could not run.
    EXPECT_EQ(area.Feeder()->LoadSamples(), 0);
    EXPECT_EQ(area.Count(), 0);
}

TEST_F(SeriesFeederTest, LoadFeedsEverySampleAsOnePointWithItsLabel)
{
    const int log =
        AddDive(QStringLiteral("Nembo9"), {{0, 0, 20, {}, {}}, {10, 4.5, 20, {}, {}}, {20, 9, 19, {}, {}}});
    TZyloBaseArea area(&m_chart);
    Feed(area, SamplesSlot(log));
    ASSERT_EQ(area.Feeder()->LoadSamples(), 3);
    ASSERT_EQ(area.Count(), 3);
    EXPECT_DOUBLE_EQ(area.XValue(2), 20);
    EXPECT_DOUBLE_EQ(area.YValue(1), 4.5);
    EXPECT_EQ(area.Label(1), QStringLiteral("n10"));
    const SeriesSample &second = *area.Feeder()->Samples()[1];
    EXPECT_DOUBLE_EQ(second.Time, 10);
    EXPECT_DOUBLE_EQ(second.Value, 0); // no value field named
}

// A blank ID name or a named field that the data set lacks fails before any record is read: the series is
// empty, no sample reached the series and the cursor stands where it stood.
TEST_F(SeriesFeederTest, BadFieldNamesGiveMinusOneWithoutReadingARecord)
{
    // The member pointer lets each row overwrite one name after Feed has set good ones, so a
    // failure can come from that name alone.
    struct Case {
        const char *what;
        QString TZyloSeriesFeeder::*field;
        QString name;
    };
    // A name made of blanks counts as no name, which only the ID field forbids here. A value field
    // left unnamed loads well, as the test above shows, but one that is named must exist.
    const Case cases[] = {
        {"blank ID field", &TZyloSeriesFeeder::IDField, QStringLiteral("   ")},
        {"missing ID field", &TZyloSeriesFeeder::IDField, QStringLiteral("NOSUCH")},
        {"missing X field", &TZyloSeriesFeeder::XField, QStringLiteral("NOSUCH")},
        {"missing label field", &TZyloSeriesFeeder::LabelField, QStringLiteral("NOSUCH")},
        {"missing value field", &TZyloSeriesFeeder::ValueField, QStringLiteral("NOSUCH")},
    };
    const int slot = SamplesSlot(
        AddDive(QStringLiteral("Nembo9"), {{0, 0, {}, {}, {}}, {10, 5, {}, {}, {}}, {20, 6, {}, {}, {}}}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TZyloBaseArea area(&m_chart);
        // A leftover point, to show that a failed load still empties the series.
        area.AddXY(1, 1);
        Feed(area, slot);
        area.Feeder()->*c.field = c.name;
        int fed = 0;
        area.Feeder()->OnSampleLoaded = [&](const SeriesSample &) { ++fed; };
        // Record 2 of 3 is neither end, so a load that rewound the cursor or ran it to the end
        // would show in RecNo.
        m_db->GetDataSet(slot)->SetRecNo(2);
        EXPECT_EQ(area.Feeder()->LoadSamples(), -1);
        EXPECT_EQ(area.Count(), 0);
        EXPECT_EQ(fed, 0);
        EXPECT_EQ(m_db->GetDataSet(slot)->RecNo(), 2);
    }
}

TEST_F(SeriesFeederTest, SamplesUntilKeepsTheSamplesUpToTheBound)
{
    const int slot = SamplesSlot(AddDive(
        QStringLiteral("Nembo9"),
        {{0, 0, {}, {}, {}}, {30000, 5, {}, {}, {}}, {60000, 3, {}, {}, {}}, {60001, 1, {}, {}, {}}}));
    TZyloBaseArea area(&m_chart);
    Feed(area, slot);
    // The bound is inclusive: 60000 stays and 60001 goes, which leaves three of the four samples.
    // The 0 means that the filter was set, not how many samples passed.
    ASSERT_EQ(area.Feeder()->SamplesUntil(60000), 0);
    EXPECT_EQ(area.Feeder()->LoadSamples(), 3);
    EXPECT_DOUBLE_EQ(area.XValue(area.Count() - 1), 60000);
    // No time field or no data set: nothing to filter.
    area.Feeder()->TimeField = QStringLiteral("  ");
    EXPECT_EQ(area.Feeder()->SamplesUntil(10), -1);
    // This feeder has a time field but no data set, the reverse of the case above, so each missing
    // part is checked alone.
    TZyloSeriesFeeder bare;
    bare.TimeField = QStringLiteral("SAMPLETIME");
    EXPECT_EQ(bare.SamplesUntil(10), -1);
}

TEST_F(SeriesFeederTest, LocateIndexOutsideTheListLeavesTheDataSetWhereItWas)
{
    const int slot = SamplesSlot(
        AddDive(QStringLiteral("Nembo9"), {{0, 0, {}, {}, {}}, {10, 5, {}, {}, {}}, {20, 6, {}, {}, {}}}));
    TZyloBaseArea area(&m_chart);
    Feed(area, slot);
    ASSERT_EQ(area.Feeder()->LoadSamples(), 3);
    m_db->GetDataSet(slot)->SetRecNo(2);
    // The nearest indexes on either side of the valid range 0 to 2.
    for (int index : {-1, 3}) {
        EXPECT_EQ(area.Feeder()->LocateIndex(index), -1) << index;
        EXPECT_EQ(m_db->GetDataSet(slot)->RecNo(), 2) << index;
    }
}

TEST_F(SeriesFeederTest, ClickingTheNthPointLeavesTheDataSetOnTheNthSample)
{
    const int slot = SamplesSlot(
        AddDive(QStringLiteral("Nembo9"),
                {{0, 0, {}, {}, {}}, {10, 5, {}, {}, {}}, {20, 6, {}, {}, {}}, {30, 2, {}, {}, {}}}));
    TZyloBaseArea area(&m_chart);
    Feed(area, slot);
    ASSERT_EQ(area.Feeder()->LoadSamples(), 4);
    TADODataSet *ds = m_db->GetDataSet(slot);
    // The order goes back as well as forward, so a search that only ran on from the current record
    // would miss sample 0.
    for (int n : {2, 0, 3}) {
        // The test never sets this callback; it must already be in place once the area is fed.
        // Calling it directly skips the chart's hit testing, which the next test covers.
        ASSERT_TRUE(area.OnClickPointer);
        area.OnClickPointer(n, Qt::LeftButton, {});
        EXPECT_EQ(ds->FieldByName(QStringLiteral("TRACKPOINTID"))->AsInteger(),
                  area.Feeder()->Samples()[n]->ID);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("SAMPLETIME"))->AsInteger(), n * 10);
    }
}

// A real click on the drawn chart goes through the chart library to the point's record.
TEST_F(SeriesFeederTest, AMouseClickOnAPointLocatesItsRecord)
{
    const int slot = SamplesSlot(
        AddDive(QStringLiteral("Nembo9"), {{0, 0, {}, {}, {}}, {50, 5, {}, {}, {}}, {100, 5, {}, {}, {}}}));
    TZyloBaseArea area(&m_chart);
    Feed(area, slot);
    ASSERT_EQ(area.Feeder()->LoadSamples(), 3);
    // The pixel of a point depends on the widget's size, the axis ranges and the layout done by
    // replot, so all three come before coordsToPixels.
    m_chart.resize(300, 200);
    m_chart.xAxis->setRange(0, 100);
    m_chart.yAxis->setRange(0, 10);
    m_chart.replot();
    // Starts the cursor at time 0, so that the 50 read at the end can only come from the click.
    m_db->GetDataSet(slot)->First();
    const QPointF at = area.Plottable()->coordsToPixels(50, 5);
    // Press and release share one position, because the chart library takes a move in between for
    // a drag. sendEvent delivers both at once, so the window need not be shown.
    QMouseEvent press(QEvent::MouseButtonPress, at, m_chart.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, m_chart.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&m_chart, &press);
    QCoreApplication::sendEvent(&m_chart, &release);
    EXPECT_EQ(m_db->GetDataSet(slot)->FieldByName(QStringLiteral("SAMPLETIME"))->AsInteger(), 50);
}

TEST_F(SeriesFeederTest, ADataSetFreedUnderTheFeederIsForgotten)
{
    const int slot = SamplesSlot(AddDive(QStringLiteral("Nembo9"), {{0, 0, {}, {}, {}}}));
    TZyloBaseArea area(&m_chart);
    Feed(area, slot);
    ASSERT_NE(area.Feeder()->FGetDataSet(), nullptr);
    // The feeder still refers to the data set when it is destroyed. It has to drop the reference,
    // or the load and the lookup below would use a dead object instead of giving -1.
    m_db->KillDataSet(slot);
    EXPECT_EQ(area.Feeder()->FGetDataSet(), nullptr);
    EXPECT_EQ(area.Feeder()->LoadSamples(), -1);
    EXPECT_EQ(area.Feeder()->LocateID(1), -1);
}

// Three dives side by side; the middle one selected.
class SelectedDiveTest : public ::testing::Test
{
protected:
    SelectedDiveTest()
    {
        m_chart.xAxis->setRange(0, 90);
        m_chart.yAxis->setRange(0, 10);
        const QColor colours[] = {Qt::blue, Qt::red, Qt::darkGreen};
        for (int d = 0; d < 3; ++d) {
            m_dives[d] = new TZyloDive(&m_chart);
            m_dives[d]->SetColor(colours[d]);
            m_dives[d]->SetSelected(false);
            // Each dive is a flat-topped shape in its own stretch of 30. Dive 1 has its corners at
            // x 32, 33, 57 and 58 with y 0, 6, 6 and 0, so neighbours never overlap and a probed
            // pixel belongs to one dive.
            const double x0 = d * 30 + 2;
            for (double x : {x0, x0 + 1, x0 + 25, x0 + 26})
                m_dives[d]->AddXY(x, x == x0 || x == x0 + 26 ? 0 : 6);
        }
        // The middle dive was created second, so it can stand last in the drawing order only
        // because it was selected.
        m_dives[1]->SetSelected(true);
    }
    platform::SeriesChart m_chart;
    TZyloDive *m_dives[3];
};

TEST_F(SelectedDiveTest, TheSelectedDiveIsDrawnLastSolidWithABlackOnePixelLine)
{
    EXPECT_EQ(m_chart.IndexOf(m_dives[1]), m_chart.SeriesCount() - 1);
    EXPECT_TRUE(m_dives[1]->SolidBrush());
    EXPECT_EQ(m_dives[1]->PenWidth(), 1);
    EXPECT_EQ(m_dives[1]->PenColor(), QColor(Qt::black));
    EXPECT_EQ(m_dives[1]->Transparency(), 60);
    for (int d : {0, 2}) {
        EXPECT_FALSE(m_dives[d]->SolidBrush());
        EXPECT_EQ(m_dives[d]->PenWidth(), 2);
        EXPECT_EQ(m_dives[d]->PenColor(), m_dives[d]->Color());
    }
}

TEST_F(SelectedDiveTest, PixelsShowTheSelectedFillAndTheOthersOutlinesOnly)
{
    const QImage image = m_chart.RenderImage(460, 260);
    image.save(QStringLiteral("selected_dive.png"));
    // Turns chart coordinates into a pixel of the image, which holds only while the plottable's
    // geometry matches the rendered size.
    auto probe = [&](TZyloDive *dive, double x, double y) {
        const QPointF at = dive->Plottable()->coordsToPixels(x, y);
        return image.pixelColor(at.toPoint());
    };
    // Inside the selected dive: its colour at 40 % over white.
    const QColor fill = probe(m_dives[1], 45, 3);
    // Red at 40 % over white keeps red at 255 and brings green and blue down to 0.6 * 255 = 153,
    // hence the limits and the near equality of the two.
    EXPECT_GT(fill.red(), 200);
    EXPECT_LT(fill.green(), 200);
    EXPECT_NEAR(fill.green(), fill.blue(), 10);
    // Inside an unselected dive: the background shows through.
    for (int d : {0, 2}) {
        const QColor inside = probe(m_dives[d], d * 30 + 15, 3);
        EXPECT_GT(inside.lightness(), 240) << d;
    }
    // On the top edge of an unselected dive its own colour; on the selected one's black.
    auto darkestNear = [&](TZyloDive *dive, double x, double y) {
        // Takes the darkest of five pixels in a column, since rounding and smoothing can shift the
        // line a little from the computed row.
        const QPoint at = dive->Plottable()->coordsToPixels(x, y).toPoint();
        QColor darkest = Qt::white;
        for (int dy = -2; dy <= 2; ++dy)
            if (image.pixelColor(at.x(), at.y() + dy).lightness() < darkest.lightness())
                darkest = image.pixelColor(at.x(), at.y() + dy);
        return darkest;
    };
    const QColor blueEdge = darkestNear(m_dives[0], 15, 6);
    EXPECT_GT(blueEdge.blue(), 150);
    EXPECT_LT(blueEdge.red(), 80);
    const QColor blackEdge = darkestNear(m_dives[1], 45, 6);
    // Pure red has a lightness of about 127, so a limit of 60 tells the black line from one in the
    // dive's own colour.
    EXPECT_LT(blackEdge.lightness(), 60);
}

} // namespace
