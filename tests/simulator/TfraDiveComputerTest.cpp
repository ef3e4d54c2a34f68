// The simulator's instrument face and tissue frame offscreen: the page rules, the page turns, clearing, and
// the tissue bars drawn over one another on the fixed axis.
#include "simulator/widgets/TfraDiveComputer.h"
#include "simulator/widgets/TfraTissue.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace sondrel
{
namespace
{

// Checks the instrument face and the tissue chart by setting their public values and reading back
// labels, series and pixels. Fill gives a face known values, UpdateDisplay turns them into texts
// by the rules of the current page, and Shown with ExpectFace compares the six labels that change
// from page to page. Setting a field draws nothing, so tests call UpdateDisplay afterwards, while
// clicks and Clear are expected to redraw by themselves. The tissue tests hand nine compartment
// values to ShowCompartments and look at the two bar series it fills.
struct Face {
    QString topLeft, d1, bottomLeft, d2, d3, main3;
};

Face Shown(const TfraDiveComputer &f)
{
    return {f.lblTopLeft->text(), f.lblD1->text(), f.lblBottomLeft->text(),
            f.lblD2->text(),      f.lblD3->text(), f.lblMain3->text()};
}

// Compares label by label without stopping, so one run reports each label that is wrong.
void ExpectFace(const TfraDiveComputer &f, const Face &e)
{
    const Face s = Shown(f);
    EXPECT_EQ(s.topLeft, e.topLeft);
    EXPECT_EQ(s.d1, e.d1);
    EXPECT_EQ(s.bottomLeft, e.bottomLeft);
    EXPECT_EQ(s.d2, e.d2);
    EXPECT_EQ(s.d3, e.d3);
    EXPECT_EQ(s.main3, e.main3);
}

// Values of a decompression dive in feet and psi.
void Fill(TfraDiveComputer &f)
{
    // Several values are chosen to show rounding: 27.46 appears as 27.5, 1.27 as 1.3 and 19.96 as
    // 20.0.
    f.depth = 27.46;
    f.ceiling = 6;
    f.po2 = 1.27;
    f.sacrate = 19.96;
    f.time = 99;
    f.airtime = 31;
    f.olf = 42;
    f.o2percent = 32;
    f.divetime = 3599;
    f.tankpressure = 118;
    f.pressurecaption = QStringLiteral("PSI");
    f.depthcaption = QStringLiteral("DEPTH ft");
}

class TfraDiveComputerTest : public ::testing::Test
{
protected:
    // Fills the fields but does not draw, so the labels do not show these values until a test
    // calls UpdateDisplay, clicks or clears.
    TfraDiveComputerTest() { Fill(m_face); }
    TfraDiveComputer m_face;
};

TEST_F(TfraDiveComputerTest, EachPageFollowsItsRules)
{
    struct Case {
        const char *what;
        int page;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*change)(TfraDiveComputer &);
        Face expected;
    };
    // Covers the limits of each page. A time of 99 is shown and 100 becomes dashes, a ceiling of 0
    // blanks both caption and value, and deco switches the caption from NO DEC TIME to ASC TIME.
    // Below zero the two page 3 values differ: tank pressure turns into dashes, air time into 0.
    const Case cases[] = {
        {"page 1 with a stop", 1, [](TfraDiveComputer &) {}, {"CEILING", "6.0", "", "", "99", "NO DEC TIME"}},
        {"page 1, no stop and 100 min, ascent time",
         1,
         [](TfraDiveComputer &f) {
             f.ceiling = 0;
             f.time = 100;
             f.deco = true;
         },
         {"", "", "", "", "---", "ASC TIME"}},
        {"page 2", 2, [](TfraDiveComputer &) {}, {"PO2", "1.3", "OLF", "42", "32", "O2 %"}},
        {"page 3", 3, [](TfraDiveComputer &) {}, {"SAC", "20.0", "PSI", "118", "31", "AIR TIME"}},
        {"page 3 with pressure and air time used up",
         3,
         [](TfraDiveComputer &f) {
             f.tankpressure = -3;
             f.airtime = -2;
         },
         {"SAC", "20.0", "PSI", "---", "0", "AIR TIME"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new face for each case, so that a text left by the case before cannot satisfy a check.
        TfraDiveComputer f;
        Fill(f);
        f.page = c.page;
        c.change(f);
        f.UpdateDisplay();
        ExpectFace(f, c.expected);
        EXPECT_EQ(f.lblDepth->text(), QStringLiteral("27.5"));
        EXPECT_EQ(f.lblDiveTime->text(), QStringLiteral("59"));
        EXPECT_EQ(f.lblDepthFormat->text(), QStringLiteral("DEPTH ft"));
        EXPECT_TRUE(f.lblMain1->text().isEmpty());
        EXPECT_TRUE(f.lblMain2->text().isEmpty());
        for (QLabel *marker : {f.mode_1, f.mode_2, f.mode_3}) {
            EXPECT_TRUE(marker->font().underline());
            // The marker's own text is its page number, so exactly the marker of the current page
            // has to be bold.
            EXPECT_EQ(marker->font().bold(), marker->text() == QString::number(c.page));
        }
    }
}

TEST_F(TfraDiveComputerTest, DiveTimeIsWholeMinutes)
{
    // Seconds are divided by 60 and the rest is dropped, not rounded: 59 gives 0 and 3599 gives
    // 59.
    for (const auto &[seconds, shown] : {std::pair{59, "0"}, {60, "1"}, {3599, "59"}, {0, "0"}}) {
        m_face.divetime = seconds;
        m_face.UpdateDisplay();
        EXPECT_EQ(m_face.lblDiveTime->text(), QString::fromLatin1(shown)) << seconds;
    }
}

TEST_F(TfraDiveComputerTest, ClicksTurnThePagesAndMarkersChooseOne)
{
    EXPECT_EQ(m_face.page, 1);
    // Clicks on the picture and on a value label both turn the page.
    QTest::mouseClick(m_face.BG_image, Qt::LeftButton);
    EXPECT_EQ(m_face.page, 2);
    // Nothing here calls UpdateDisplay, so the new caption shows that the click itself redrew the
    // face.
    EXPECT_EQ(m_face.lblMain3->text(), QStringLiteral("O2 %"));
    QTest::mouseClick(m_face.lblD3, Qt::LeftButton);
    EXPECT_EQ(m_face.page, 3);
    // From page 3 the next turn wraps to page 1. The marker click that follows jumps straight from
    // 1 to 3 and must not count as a turn.
    QTest::mouseClick(m_face.Label3, Qt::LeftButton);
    EXPECT_EQ(m_face.page, 1);
    QTest::mouseClick(m_face.mode_3, Qt::LeftButton);
    EXPECT_EQ(m_face.page, 3);
    EXPECT_EQ(m_face.lblMain3->text(), QStringLiteral("AIR TIME"));
    EXPECT_TRUE(m_face.mode_3->font().bold());
}

TEST_F(TfraDiveComputerTest, ClearZeroesTheValuesAndKeepsPageFlagAndCaptions)
{
    m_face.deco = true;
    // Three turns go through pages 2 and 3 and back to 1.
    m_face.BG_imageClick();
    m_face.BG_imageClick();
    m_face.BG_imageClick();
    m_face.Clear();
    EXPECT_EQ(m_face.page, 1);
    EXPECT_TRUE(m_face.deco);
    EXPECT_EQ(m_face.pressurecaption, QStringLiteral("PSI"));
    // A ceiling of 0 leaves its caption and value blank, a time of 0 is still a number, and the
    // deco flag that Clear keeps selects the ascent caption.
    ExpectFace(m_face, {"", "", "", "", "0", "ASC TIME"});
    EXPECT_EQ(m_face.lblDepth->text(), QStringLiteral("0.0"));
    EXPECT_EQ(m_face.lblDiveTime->text(), QStringLiteral("0"));
    EXPECT_EQ(m_face.lblDepthFormat->text(), QStringLiteral("DEPTH ft"));
}

TEST(TfraTissueTest, RedShowsOnlyAboveAFullGreenBarOnAFixedAxis)
{
    TfraTissue frame;
    EXPECT_EQ(frame.BarSeries1->Count(), 0);
    EXPECT_EQ(frame.BarSeries2->Count(), 0);
    EXPECT_EQ(frame.chart_tissue->IndexOf(frame.BarSeries1), 0); // the green is drawn over the red
    EXPECT_EQ(frame.chart_tissue->IndexOf(frame.BarSeries2), 1);
    // The first series takes each value as it is, the second the smaller of the value and 100. So
    // 150 gives red 150 under green 100, and 40 gives two equal bars of which only the green is
    // seen.
    frame.ShowCompartments({100, 150, 40, 250, 0, 1, 2, 3, 4});
    const std::pair<int, int> expected[] = {{100, 100}, {150, 100}, {40, 40}, {250, 100}, {0, 0},
                                            {1, 1},     {2, 2},     {3, 3},   {4, 4}};
    ASSERT_EQ(frame.BarSeries1->Count(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(frame.BarSeries1->YValue(i), expected[i].first) << i;
        EXPECT_EQ(frame.BarSeries2->YValue(i), expected[i].second) << i;
        // Both bars of a compartment need the same span, or red would show beside the green
        // instead of only above it.
        EXPECT_EQ(frame.BarSeries1->BarSpan(i), frame.BarSeries2->BarSpan(i)) << i;
    }
    EXPECT_EQ(frame.BarSeries1->BarWidthPercent(), 80);
    EXPECT_EQ(frame.BarSeries1->Color(), QColor(Qt::red));
    EXPECT_EQ(frame.BarSeries2->Color(), QColor(0x81, 0xb8, 0x58));
    EXPECT_EQ(frame.chart_tissue->yAxis->range().lower, 0);
    // The axis keeps its end at 200 although one value is 250; the series still holds 250.
    EXPECT_EQ(frame.chart_tissue->yAxis->range().upper, 200);

    // Where a bar ends shows in the drawing: at 150 red from 100 up to 150, at 100 no red at all.
    const QImage img = frame.chart_tissue->RenderImage(TfraTissue::Width, TfraTissue::Height);
    const QRect plot = frame.chart_tissue->axisRect()->rect();
    // Finds the colour at a bar's middle and a height in axis units. Axis pixels are used directly
    // as image pixels, so the image has to be drawn at the size the axes are laid out for.
    const auto pixelAt = [&](int bar, double value) {
        const double x = frame.chart_tissue->xAxis->coordToPixel(bar);
        const double y = frame.chart_tissue->yAxis->coordToPixel(value);
        return img.pixelColor(static_cast<int>(x), static_cast<int>(y));
    };
    ASSERT_TRUE(plot.isValid());
    // Bar 1 stands at 150, so 125 lies in its red part and 50 in the green. Bar 0 stands at
    // exactly 100 and is probed 2 units above and below its top, where a red edge would show.
    EXPECT_EQ(pixelAt(1, 125), QColor(Qt::red));
    EXPECT_EQ(pixelAt(1, 50), QColor(0x81, 0xb8, 0x58));
    EXPECT_NE(pixelAt(0, 102), QColor(Qt::red));
    EXPECT_EQ(pixelAt(0, 98), QColor(0x81, 0xb8, 0x58));
}

TEST(TfraFacesScreenshot, FaceAndTissueFrame)
{
    QWidget window;
    window.resize(TfraDiveComputer::Width + TfraTissue::Width + 12, TfraTissue::Height + 8);
    auto *face = new TfraDiveComputer(&window);
    auto *tissue = new TfraTissue(&window);
    face->move(4, 4);
    tissue->move(TfraDiveComputer::Width + 8, 4);
    face->depth = 27.4;
    face->ceiling = 3;
    face->time = 7;
    face->deco = true;
    // 1710 seconds are 28.5 minutes, shown as 28.
    face->divetime = 1710;
    face->UpdateDisplay();
    // The first three values lie above 100, so the picture has bars with and without a red part.
    tissue->ShowCompartments({160, 140, 120, 95, 80, 60, 45, 30, 20});
    window.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_face_tissue.png")));
}

} // namespace
} // namespace sondrel
