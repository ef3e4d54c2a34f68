// TVarvikSplitter: the bars rendered into images and probed pixel by pixel: the hatching's double lines
// and their slope, the arrow's place in the working rectangle (with and without the bevel), the cleared
// background behind it, and a new arrow place that shows only at the next paint.
#include "VarvikSplitter.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

const QColor background(235, 235, 235);

enum class Ink { Background, Light, Dark, Arrow, Other };

Ink InkAt(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    if (c == background)
        return Ink::Background;
    if (c == TVarvikSplitter::LightColour)
        return Ink::Light;
    if (c == TVarvikSplitter::DarkColour)
        return Ink::Dark;
    if (c == TVarvikSplitter::ArrowColour)
        return Ink::Arrow;
    return Ink::Other;
}

struct Bar {
    TAlign align;
    QSize size;
    TArrowPlace place = apCenter;
    bool beveled = false;
    bool arrowBackgr = true;
};

// The bar as it paints itself, at one image pixel per bar pixel.
QImage Render(const Bar &bar)
{
    TVarvikSplitter splitter(nullptr, bar.align);
    QPalette colours = splitter.palette();
    colours.setColor(QPalette::Window, background);
    splitter.setPalette(colours);
    splitter.resize(bar.size);
    splitter.SetBeveled(bar.beveled);
    splitter.setArrowPlace(bar.place);
    splitter.setArrowBackGr(bar.arrowBackgr);
    QImage image(bar.size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    splitter.render(&image);
    return image;
}

// The slope of the hatching's light lines within the rows [from, to) of a left or right bar: how many
// steps from one row to the next move the line left, and how many move it right.
struct Slope {
    int leftward = 0;
    int rightward = 0;
};

Slope SlopeOfRows(const QImage &image, int from, int to)
{
    Slope slope;
    int previous = -1;
    for (int y = from; y < to; ++y) {
        int x = -1;
        for (int column = 0; column < image.width(); ++column)
            if (InkAt(image, column, y) == Ink::Light)
                x = column;
        // A step of one pixel is a line's; a longer one is the gap to the next line.
        if (x >= 0 && previous >= 0 && x == previous - 1)
            ++slope.leftward;
        else if (x >= 0 && previous >= 0 && x == previous + 1)
            ++slope.rightward;
        previous = x;
    }
    return slope;
}

// The same across the columns [from, to) of a top or bottom bar: "leftward" is a line that rises from one
// column to the next, "rightward" one that falls.
Slope SlopeOfColumns(const QImage &image, int from, int to)
{
    QImage transposed(image.height(), image.width(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            transposed.setPixelColor(y, x, image.pixelColor(x, y));
    return SlopeOfRows(transposed, from, to);
}

// The smallest rectangle around the pixels of the ink.
QRect Extent(const QImage &image, Ink ink)
{
    QRect extent;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (InkAt(image, x, y) == ink)
                extent |= QRect(x, y, 1, 1);
    return extent;
}

bool AnyHatching(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (InkAt(image, x, y) == Ink::Light || InkAt(image, x, y) == Ink::Dark)
                return true;
    return false;
}

TEST(VarvikSplitter, StartsEightPixelsThickWithTheArrowCentredOnAClearedBackground)
{
    TVarvikSplitter left(nullptr, alLeft);
    EXPECT_EQ(left.width(), 8);
    EXPECT_EQ(left.Thickness(), 8);
    EXPECT_EQ(left.cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(left.ArrowPlace(), apCenter);
    EXPECT_TRUE(left.ArrowBackgr());
    EXPECT_FALSE(left.Beveled());
    TVarvikSplitter bottom(nullptr, alBottom);
    EXPECT_EQ(bottom.height(), 8);
    EXPECT_EQ(bottom.cursor().shape(), Qt::SplitVCursor);
    // A bar turned to another side keeps its thickness across the new direction.
    left.resize(8, 300);
    left.SetAlign(alTop);
    EXPECT_EQ(left.height(), 8);
    EXPECT_EQ(left.cursor().shape(), Qt::SplitVCursor);
}

TEST(VarvikSplitter, CentredLeftBarHatchesEachHalfTowardsTheMiddle)
{
    const QImage image = Render({alLeft, QSize(6, 600)});
    // Above the arrow the lines run down to the left, below it down to the right.
    const Slope upper = SlopeOfRows(image, 0, 285);
    EXPECT_GT(upper.leftward, 100);
    EXPECT_EQ(upper.rightward, 0);
    const Slope lower = SlopeOfRows(image, 315, 600);
    EXPECT_GT(lower.rightward, 100);
    EXPECT_EQ(lower.leftward, 0);
    // Each light line of the hatching has its dark twin one pixel to the right, and nothing but the four
    // colours shows.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x + 1 < 6; ++x) {
            if (InkAt(image, x, y) == Ink::Light && (y < 285 || y >= 315)) {
                EXPECT_EQ(InkAt(image, x + 1, y), Ink::Dark) << x << "," << y;
            }
            EXPECT_NE(InkAt(image, x, y), Ink::Other) << x << "," << y;
        }
    // The arrow stands in rows 285 to 314 only.
    const QRect arrow = Extent(image, Ink::Arrow);
    ASSERT_FALSE(arrow.isEmpty());
    EXPECT_GE(arrow.top(), 285);
    EXPECT_LE(arrow.bottom(), 314);
}

TEST(VarvikSplitter, ArrowAtAnEndKeepsTheHatchingInOneDirection)
{
    struct Case {
        const char *name;
        Bar bar;
        bool byRows;
    };
    const Case cases[] = {
        {"left bar, arrow at the top", {alLeft, QSize(6, 600), apLeftOrTop}, true},
        {"right bar, arrow at the bottom", {alRight, QSize(6, 600), apRightOrBottom}, true},
        {"bottom bar, arrow at the right", {alBottom, QSize(400, 7), apRightOrBottom}, false},
        {"top bar, arrow at the left", {alTop, QSize(400, 7), apLeftOrTop}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = Render(c.bar);
        const int length = c.byRows ? 600 : 400;
        const Slope slope = c.byRows ? SlopeOfRows(image, 0, length) : SlopeOfColumns(image, 0, length);
        // Left and right bars slope down to the left all along; top and bottom bars rise to the right.
        EXPECT_GT(slope.leftward, 50);
        EXPECT_EQ(slope.rightward, 0);
    }
    // The centred bottom bar turns at its middle, as the left bar does.
    const QImage centred = Render({alBottom, QSize(400, 7)});
    EXPECT_GT(SlopeOfColumns(centred, 0, 185).leftward, 50);
    EXPECT_EQ(SlopeOfColumns(centred, 0, 185).rightward, 0);
    EXPECT_GT(SlopeOfColumns(centred, 215, 400).rightward, 50);
    EXPECT_EQ(SlopeOfColumns(centred, 215, 400).leftward, 0);
}

// Where the 30-pixel arrow lands: the rectangle its bitmap is copied into, and the triangle's tip.
struct ArrowCase {
    std::string name;
    Bar bar;
    QRect bitmap;
    QPoint tip;
};

void PrintTo(const ArrowCase &c, std::ostream *out)
{
    *out << c.name;
}

class ArrowPlacement : public testing::TestWithParam<ArrowCase>
{
};

TEST_P(ArrowPlacement, ArrowStandsInItsRectangleWithTheTipOutward)
{
    const ArrowCase &c = GetParam();
    const QImage image = Render(c.bar);
    const QRect arrow = Extent(image, Ink::Arrow);
    ASSERT_FALSE(arrow.isEmpty());
    EXPECT_TRUE(c.bitmap.contains(arrow))
        << arrow.x() << "," << arrow.y() << " " << arrow.width() << "x" << arrow.height();
    EXPECT_EQ(InkAt(image, c.tip.x(), c.tip.y()), Ink::Arrow);
    // The tip points left on a left or right bar and up on a top or bottom bar: nothing of the arrow
    // lies beyond it.
    const bool vertical = c.bar.align == alLeft || c.bar.align == alRight;
    EXPECT_EQ(vertical ? arrow.left() : arrow.top(), vertical ? c.tip.x() : c.tip.y());
    // The triangle is 7 pixels long, centred in the bitmap's length.
    EXPECT_EQ(vertical ? arrow.height() : arrow.width(), 7);
    EXPECT_EQ(vertical ? arrow.center().y() : arrow.center().x(), vertical ? c.tip.y() : c.tip.x());
    // The bitmap's edges: the light line above (or left of) the tip, the dark one below (or right).
    const QPoint light = vertical ? c.tip + QPoint(0, -1) : c.tip + QPoint(-1, 0);
    EXPECT_EQ(InkAt(image, light.x(), light.y()), Ink::Light);
}

// A left bar 6 x 600 has the working rectangle 0,0 6x600, beveled 4,2 to 2,598 (4 pixels off each side
// across, 2 along): the arrow's column stays at 0 by the arithmetic shift of (-2 - 5) / 2, its top moves 2
// down. A bottom bar 400 x 7 beveled works within 2,4 to 398,3: the arrow's top stays at 1, its right end
// moves 2 left.
INSTANTIATE_TEST_SUITE_P(
    VarvikSplitter, ArrowPlacement,
    testing::Values(
        ArrowCase{"LeftCentre", {alLeft, QSize(6, 600)}, QRect(0, 285, 5, 30), QPoint(1, 299)},
        ArrowCase{"LeftTop", {alLeft, QSize(6, 600), apLeftOrTop}, QRect(0, 0, 5, 30), QPoint(1, 14)},
        ArrowCase{
            "LeftBottom", {alLeft, QSize(6, 600), apRightOrBottom}, QRect(0, 570, 5, 30), QPoint(1, 584)},
        ArrowCase{
            "LeftTopBeveled", {alLeft, QSize(6, 600), apLeftOrTop, true}, QRect(0, 2, 5, 30), QPoint(1, 16)},
        ArrowCase{"RightCentreBeveled",
                  {alRight, QSize(6, 600), apCenter, true},
                  QRect(0, 285, 5, 30),
                  QPoint(1, 299)},
        ArrowCase{
            "BottomRight", {alBottom, QSize(400, 7), apRightOrBottom}, QRect(370, 1, 30, 5), QPoint(384, 2)},
        ArrowCase{"BottomRightBeveled",
                  {alBottom, QSize(400, 7), apRightOrBottom, true},
                  QRect(368, 1, 30, 5),
                  QPoint(382, 2)},
        ArrowCase{"TopCentre", {alTop, QSize(400, 7)}, QRect(185, 1, 30, 5), QPoint(199, 2)},
        ArrowCase{
            "TopLeftBeveled", {alTop, QSize(400, 7), apLeftOrTop, true}, QRect(2, 1, 30, 5), QPoint(16, 2)}),
    [](const testing::TestParamInfo<ArrowCase> &info) { return info.param.name; });

TEST(VarvikSplitter, ArrowBackgroundClearsTheBarAcrossTheArrowOrLetsTheHatchingShow)
{
    struct Case {
        const char *name;
        Bar bar;
        QRect beside; // the part of the arrow's band that its bitmap does not cover
        bool hatched;
    };
    const Case cases[] = {
        {"cleared", {alLeft, QSize(6, 600), apCenter, false, true}, QRect(5, 285, 1, 30), false},
        {"not cleared", {alLeft, QSize(6, 600), apCenter, false, false}, QRect(5, 285, 1, 30), true},
        // The bevel leaves the bar's working rectangle narrower than the arrow: the band to clear, from
        // 2 right of its left to its right, is empty.
        {"beveled", {alLeft, QSize(6, 600), apCenter, true, true}, QRect(5, 285, 1, 30), true},
        {"bottom bar cleared", {alBottom, QSize(400, 7), apCenter, false, true}, QRect(185, 0, 30, 1), false},
        {"bottom bar not cleared",
         {alBottom, QSize(400, 7), apCenter, false, false},
         QRect(185, 0, 30, 1),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = Render(c.bar);
        EXPECT_EQ(AnyHatching(image, c.beside), c.hatched);
    }
}

TEST(VarvikSplitter, OtherAlignmentsGetNoArrow)
{
    for (TAlign align : {alClient, alNone}) {
        const QImage image = Render({align, QSize(40, 40)});
        EXPECT_TRUE(Extent(image, Ink::Arrow).isEmpty()) << align;
        EXPECT_TRUE(Extent(image, Ink::Light).isEmpty()) << align;
    }
}

TEST(Splitter, DragSizesTheNeighbourOnTheBarsSideWithinTheMinimums)
{
    // A 400 x 300 parent with a 100-pixel neighbour on the bar's side; the rest of the parent is the
    // client control.
    struct Case {
        const char *name;
        TAlign align;
        QPoint by;
        int expected;
    };
    const Case cases[] = {
        {"left, moved right", alLeft, QPoint(30, 0), 130},
        {"right, moved left", alRight, QPoint(-30, 0), 130},
        {"right, moved right", alRight, QPoint(30, 0), 70},
        {"top, moved down", alTop, QPoint(0, 25), 125},
        {"bottom, moved down", alBottom, QPoint(0, 25), 75},
        {"below the minimum", alLeft, QPoint(-90, 0), 40},
        {"leaving less than the minimum", alLeft, QPoint(1000, 0), 400 - 5 - 40},
        {"bottom, leaving less than the minimum", alBottom, QPoint(0, -1000), 300 - 5 - 40},
        {"across the bar", alTop, QPoint(60, 0), 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(400, 300);
        TSplitter bar(&parent, c.align);
        bar.SetThickness(5);
        bar.MinSize = 40;
        int size = 100;
        int moved = 0;
        bar.ControlSize = [&] { return size; };
        bar.SetControlSize = [&](int newSize) { size = newSize; };
        bar.OnMoved = [&](TSplitter *sender) {
            EXPECT_EQ(sender, &bar);
            ++moved;
        };
        const QPoint from(2, 2);
        QTest::mousePress(&bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(&bar, from + c.by);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, from + c.by);
        EXPECT_EQ(size, c.expected);
        EXPECT_EQ(moved, c.expected != 100 ? 1 : 0);
        // Without a press the bar does not follow the mouse.
        QTest::mouseMove(&bar, from + QPoint(7, 7));
        EXPECT_EQ(size, c.expected);
    }
}

TEST(VarvikSplitter, NewArrowPlaceShowsOnlyAtTheNextPaint)
{
    TVarvikSplitter bar(nullptr, alLeft);
    bar.resize(6, 600);
    int paints = 0;
    TSplitter *painted = nullptr;
    bar.OnPaint = [&](TSplitter *sender) {
        ++paints;
        painted = sender;
        // OnPaint comes last: what it draws stays on top.
        sender->FillRect({0, 599, 1, 600}, Qt::blue);
    };
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints > 0; }));
    EXPECT_EQ(painted, &bar);
    QTest::qWait(20); // the first show's paints settle
    const int paintsBefore = paints;

    // The writer runs the events that are pending, and asks for no paint of its own.
    bool pendingRan = false;
    QTimer::singleShot(0, [&] { pendingRan = true; });
    bar.setArrowPlace(apLeftOrTop);
    EXPECT_TRUE(pendingRan);
    EXPECT_EQ(bar.ArrowPlace(), apLeftOrTop);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(paints, paintsBefore);
    bar.setArrowBackGr(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, paintsBefore);
    EXPECT_FALSE(bar.ArrowBackgr());

    // The next paint draws the arrow at the top.
    const QImage image = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(paints, paintsBefore);
    const QRect arrow = Extent(image, Ink::Arrow);
    EXPECT_TRUE(QRect(0, 0, 5, 30).contains(arrow));
    EXPECT_EQ(image.pixelColor(0, 599), QColor(Qt::blue));
}

} // namespace
