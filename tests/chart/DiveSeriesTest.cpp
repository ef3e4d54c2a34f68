// The dive series of the profile chart: the value rules of the pressure, temperature and SAC lines, the
// bookmarks and their pictures, two dives on the one shared samples slot, and the SAC re-calculation in psi.
#include "ChartSeriesFixture.h"
#include "TQZDive.h"

#include <QPixmap>

namespace
{

class DiveSeriesTest : public ChartLogbookTest
{
protected:
    // Draws the log as the chart frame does.
    TQZDive *Draw(int log)
    {
        auto *dive = new TQZDive(&m_chart);
        dive->SetDB(m_db.get());
        EXPECT_EQ(dive->CreateDataSet(log, m_bookmarkSlot), 0);
        EXPECT_GE(dive->Refresh(), 0);
        return dive;
    }

    platform::SeriesChart m_chart;
    int m_bookmarkSlot = -1;
};

TEST_F(DiveSeriesTest, ZeroOldAndNegativeValuesFollowTheLineRules)
{
    const int log = AddDive(QStringLiteral("Nembo3"), {{0, 0, 0, 0, 0},
                                                       {10, 5, 21, -3, 1500000},
                                                       {20, 9, 19, 14.5, 200000},
                                                       {30, 9, 19, 20000000, 190000}});
    SelectInTree(log);
    TQZDive *dive = Draw(log);
    ASSERT_EQ(dive->AirLine->Count(), 4);
    // Pressure: 0 is a gap, an old value above 1000000 is read divided by 10000.
    EXPECT_TRUE(dive->AirLine->NoLine(0));
    EXPECT_FALSE(dive->AirLine->NoLine(1));
    EXPECT_DOUBLE_EQ(dive->AirLine->YValue(1), 150);
    EXPECT_DOUBLE_EQ(dive->AirLine->YValue(2), 200000);
    // SAC: exactly 0 is a gap, a negative value a point at 0.
    EXPECT_TRUE(dive->SACLine->NoLine(0));
    EXPECT_FALSE(dive->SACLine->NoLine(1));
    EXPECT_DOUBLE_EQ(dive->SACLine->YValue(1), 0);
    EXPECT_DOUBLE_EQ(dive->SACLine->YValue(2), 14.5);
    EXPECT_DOUBLE_EQ(dive->SACLine->YValue(3), 2000);
    // The depth area holds every sample with its note.
    ASSERT_EQ(dive->Count(), 4);
    EXPECT_DOUBLE_EQ(dive->YValue(2), 9);
    EXPECT_EQ(dive->Label(1), QStringLiteral("n10"));
    EXPECT_EQ(dive->LogID, log);
    EXPECT_EQ(dive->SACLine->ShowInLegend(), false);
}

// The temperature-gap rule follows the model of the log selected in the tree, not the drawn log's own.
TEST_F(DiveSeriesTest, ZeroTemperatureIsAGapForOlderModelsOnly)
{
    struct Case {
        const char *selectedModel;
        bool gap;
    };
    const Case cases[] = {
        {"Nembo3", true}, {"Nembo9", false}, {"Corvane2", false}, {"nembo9", true}, {"", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selectedModel);
        const int drawn = AddDive(QStringLiteral("Nembo9"), {{0, 0, 0, 1, 1}, {10, 5, 20, 1, 1}});
        const int selected = AddDive(QLatin1String(c.selectedModel), {});
        SelectInTree(selected);
        TQZDive *dive = Draw(drawn);
        EXPECT_EQ(dive->TemperatureLine->NoLine(0), c.gap);
        EXPECT_FALSE(dive->TemperatureLine->NoLine(1));
        EXPECT_DOUBLE_EQ(dive->TemperatureLine->YValue(0), 0);
        EXPECT_EQ(dive->TemperatureLine->PointerVisible(), c.gap);
        if (c.gap) {
            EXPECT_EQ(dive->TemperatureLine->PointerSize(), 2);
        }
        delete dive;
    }
}

TEST_F(DiveSeriesTest, BookmarksOfType15AreLeftOutAndOthersTakeThePictureOfTheirType)
{
    const int log = AddDive(QStringLiteral("Nembo9"), {{0, 0, 20, 1, 1}, {60, 10, 20, 1, 1}});
    logbook::AddBookmark(*m_db, log, m_user.user, 15, QStringLiteral("hidden"), 10);
    logbook::AddBookmark(*m_db, log, m_user.user, 122, QStringLiteral("no picture"), 20);
    logbook::AddBookmark(*m_db, log, m_user.user, 124, QStringLiteral("mine"), 30);
    logbook::AddBookmark(*m_db, log, m_user.user, 123, QStringLiteral("violation"), 40);
    TQZDive *dive = Draw(log);
    TQZPicture *marks = dive->BookmarkSeries;
    QPixmap user(12, 14), alarm(9, 9);
    user.fill(Qt::green);
    alarm.fill(Qt::red);
    marks->Images[2] = &user;
    marks->Images[5] = &alarm;
    ASSERT_EQ(marks->Count(), 3);
    EXPECT_EQ(marks->Label(0), QStringLiteral("no picture"));
    EXPECT_TRUE(marks->ImageOf(0).isNull());
    EXPECT_EQ(marks->ImageOf(1).size(), QSize(12, 14));
    EXPECT_EQ(marks->PointerSize(), QSize(12, 14));
    EXPECT_EQ(marks->ImageOf(2).size(), QSize(9, 9));
    EXPECT_DOUBLE_EQ(marks->Feeder()->Samples()[1]->Value, 124);
    EXPECT_NE(m_bookmarkSlot, -1); // made on first use and kept by the caller
}

TEST_F(DiveSeriesTest, ClickingAPictureLocatesTheBookmarkAndHandsItsSampleOn)
{
    const int log = AddDive(QStringLiteral("Nembo9"), {{0, 0, 20, 1, 1}, {60, 10, 20, 1, 1}});
    logbook::AddBookmark(*m_db, log, m_user.user, 124, QStringLiteral("first"), 10);
    const int second = logbook::AddBookmark(*m_db, log, m_user.user, 135, QStringLiteral("gas"), 30);
    TQZDive *dive = Draw(log);
    TQZPicture *marks = dive->BookmarkSeries;
    int gotLog = 0;
    SeriesSample got;
    QPoint at;
    marks->FOnDblClickImage = [&](TQZPicture *sender, int logId, SeriesSample sample, int x, int y) {
        EXPECT_EQ(sender, marks);
        gotLog = logId;
        got = sample;
        at = {x, y};
    };
    marks->OnDblClick(1, Qt::LeftButton, QPoint(7, 8));
    EXPECT_EQ(gotLog, log);
    EXPECT_EQ(got.ID, second);
    EXPECT_EQ(got.Label, QStringLiteral("gas"));
    EXPECT_EQ(at, QPoint(7, 8));
    EXPECT_EQ(m_db->ReadField(m_bookmarkSlot, QStringLiteral("ITEMID")).toInt(), second);
    int entered = -1;
    bool left = false;
    marks->FOnMouseEnterImage = [&](TQZPicture *, int index, SeriesSample) { entered = index; };
    marks->FOnMouseExitImage = [&](TQZPicture *) { left = true; };
    marks->OnMouseEnter(0);
    marks->OnMouseLeave();
    EXPECT_EQ(entered, 0);
    EXPECT_TRUE(left);
}

TEST_F(DiveSeriesTest, ASecondDiveOnTheSharedSlotLeavesTheFirstDivesLinesIntact)
{
    const int first = AddDive(QStringLiteral("Nembo9"), {{0, 0, 20, 10, 200000}, {10, 5, 19, 12, 190000}});
    const int second = AddDive(QStringLiteral("Nembo9"),
                               {{0, 0, 25, 20, 210000}, {10, 6, 24, 22, 205000}, {20, 7, 23, 21, 200000}});
    TQZDive *a = Draw(first);
    const int slot = m_db->ChartSamplesSlot;
    TQZDive *b = Draw(second);
    EXPECT_EQ(m_db->ChartSamplesSlot, slot);
    ASSERT_EQ(a->AirLine->Count(), 2);
    EXPECT_DOUBLE_EQ(a->AirLine->YValue(1), 190000);
    EXPECT_DOUBLE_EQ(a->TemperatureLine->YValue(0), 20);
    EXPECT_DOUBLE_EQ(a->SACLine->YValue(1), 12);
    ASSERT_EQ(b->AirLine->Count(), 3);
    EXPECT_DOUBLE_EQ(b->AirLine->YValue(2), 200000);
    EXPECT_EQ(a->Count(), 2);
    EXPECT_EQ(b->Count(), 3);
}

TEST_F(DiveSeriesTest, SacRecalculationInPsiConvertsTheSacAndThePressureLine)
{
    const int log = AddDive(QStringLiteral("Nembo9"), {{0, 0, 20, 28.317, 200000}, {10, 5, 20, 0, 0}});
    TQZDive *dive = Draw(log);
    m_db->PressureUnit = divelines::PsiUnit;
    // What the chart frame's first drawing makes of the stored pressure in psi.
    const double firstDrawing = dive->AirLine->YValue(0) * divelines::PressureLineToPsi;
    dive->RefreshSeries_SAC();
    EXPECT_NEAR(dive->SACLine->YValue(0), 1.0, 1e-4);
    EXPECT_DOUBLE_EQ(dive->AirLine->YValue(0), firstDrawing);
    EXPECT_NEAR(dive->AirLine->YValue(0) / 1000, 2900.65, 0.01);
    EXPECT_TRUE(dive->AirLine->NoLine(1));
    EXPECT_TRUE(dive->SACLine->NoLine(1));
    // In bar the pressure line stays as stored.
    m_db->PressureUnit = 2;
    dive->RefreshSeries_SAC();
    EXPECT_DOUBLE_EQ(dive->AirLine->YValue(0), 200000);
    EXPECT_DOUBLE_EQ(dive->SACLine->YValue(0), 28.317);
}

TEST_F(DiveSeriesTest, WithoutADataModuleNothingIsQueried)
{
    TQZDive dive(&m_chart);
    int slot = -1;
    EXPECT_EQ(dive.CreateDataSet(1, slot), -1);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(dive.Refresh(), -1);
    dive.RefreshSeries_SAC();
    EXPECT_EQ(dive.AirLine->Count(), 0);
}

TEST_F(DiveSeriesTest, FSetActiveShowsAndHidesTheAreaWithItsBookmarksButNotTheLines)
{
    const int log = AddDive(QStringLiteral("Nembo9"), {{0, 0, 20, 1, 1}});
    TQZDive *dive = Draw(log);
    dive->FSetActive(false);
    EXPECT_FALSE(dive->Active());
    EXPECT_FALSE(dive->BookmarkSeries->Active());
    EXPECT_TRUE(dive->AirLine->Active());
    dive->FSetActive(true);
    EXPECT_TRUE(dive->BookmarkSeries->Active());
}

// The series a dive made go with it; the chart keeps the others.
TEST_F(DiveSeriesTest, DeletingADiveTakesItsLinesAndBookmarksOffTheChart)
{
    const int log = AddDive(QStringLiteral("Nembo9"), {{0, 0, 20, 1, 1}});
    TQZDive *kept = Draw(log);
    TQZDive *gone = Draw(log);
    EXPECT_EQ(m_chart.SeriesCount(), 10);
    delete gone;
    EXPECT_EQ(m_chart.SeriesCount(), 5);
    EXPECT_GE(m_chart.IndexOf(kept->AirLine), 0);
}

// Two dives of the logbook drawn on one chart: the depth areas, the lines with their gaps and the
// bookmark pictures land where their values say (the render is kept as a test artifact).
TEST_F(DiveSeriesTest, DrawnDivesShowTheirBookmarkPicturesAndLineGaps)
{
    std::vector<SampleRow> rows;
    for (int t = 0; t <= 600; t += 20) {
        const double depth = t == 0 || t == 600 ? 0 : std::min(t / 10.0, 25.0);
        rows.push_back({t, depth, t == 300 ? 0 : 18, 15, t >= 280 && t <= 320 ? 0 : 20000 - t * 10});
    }
    const int first = AddDive(QStringLiteral("Nembo3"), rows);
    for (SampleRow &r : rows)
        r.depth *= 0.6;
    const int second = AddDive(QStringLiteral("Nembo3"), rows);
    logbook::AddBookmark(*m_db, first, m_user.user, 124, QStringLiteral("turn"), 300);
    SelectInTree(first);
    TQZDive *a = Draw(first);
    TQZDive *b = Draw(second);
    a->SetColor(QColor(40, 90, 200));
    b->SetColor(QColor(200, 120, 40));
    a->SetSelected(false);
    b->SetSelected(true);
    QPixmap mark(11, 11);
    mark.fill(Qt::magenta);
    a->BookmarkSeries->Images[2] = &mark;
    // Pressure and temperature on axes of their own, as the chart frame puts them.
    m_chart.xAxis->setRange(0, 620);
    m_chart.yAxis->setRange(-1, 30);
    m_chart.yAxis->setRangeReversed(true);
    m_chart.resize(640, 360);
    for (TQZBaseLine *line : {a->AirLine, b->AirLine}) {
        line->Plottable()->setValueAxis(m_chart.yAxis2);
        line->SetColor(Qt::darkRed);
    }
    m_chart.yAxis2->setVisible(true);
    m_chart.yAxis2->setRange(0, 25000);
    const QImage image = m_chart.RenderImage(640, 360);
    image.save(QStringLiteral("drawn_dives.png"));
    const QPointF at = a->BookmarkSeries->Plottable()->coordsToPixels(300, 0);
    // Above and left of the centre: the temperature line starts at the same place and the selected dive's
    // area is drawn over the lower half.
    EXPECT_EQ(image.pixelColor(at.toPoint() + QPoint(-4, -3)), QColor(Qt::magenta));
    // The pressure line breaks over the samples without a reading: no segment leads to them (the one from
    // the last of them to the next reading is drawn, as the line rule says).
    const QPointF gap = a->AirLine->Plottable()->coordsToPixels(300, 0);
    const QPointF drawn = a->AirLine->Plottable()->coordsToPixels(100, 19000);
    auto darkRedNear = [&](QPointF p, int rows) {
        for (int dy = -rows; dy <= rows; ++dy) {
            const QColor c = image.pixelColor(p.toPoint() + QPoint(0, dy));
            if (c.red() > c.green() + 50 && std::abs(c.green() - c.blue()) < 20)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(darkRedNear(drawn, 2));
    EXPECT_FALSE(darkRedNear(QPointF(gap.x(), a->AirLine->Plottable()->coordsToPixels(300, 17000).y()), 60));
}

} // namespace
