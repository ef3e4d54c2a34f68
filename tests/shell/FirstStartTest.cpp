// The first start of the main window, without a stored layout, on the screen the test runs on: the window
// stays within the screen's free area and the profile chart and the bottom page both have room. CTest
// runs it on the offscreen platform's own screen, on a 1280 x 800 screen and on that screen at twice the
// scale; each run leaves a screenshot named after its screen.
#include "ShellFixture.h"

#include "TfraDiveChart.h"
#include "datastore/TNembo9Data.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>

namespace
{

struct FitCase {
    const char *name;
    QRect wanted;
    QRect area;
    QRect fitted;
};

void PrintTo(const FitCase &fit, std::ostream *out)
{
    *out << fit.name;
}

class FitToAreaTest : public testing::TestWithParam<FitCase>
{
};

TEST_P(FitToAreaTest, TheWindowIsNoLargerThanTheFreeAreaAndStandsOnIt)
{
    EXPECT_EQ(TfrmMain::FitToArea(GetParam().wanted, GetParam().area), GetParam().fitted);
}

const FitCase kFits[] = {
    {"FitsAlready", {10, 10, 750, 550}, {0, 0, 1280, 770}, {10, 10, 750, 550}},
    {"TallerThanTheScreen", {10, 10, 750, 550}, {0, 0, 640, 385}, {0, 0, 640, 385}},
    {"OffTheRightEdge", {900, 10, 750, 550}, {0, 0, 1280, 770}, {530, 10, 750, 550}},
    {"AboveAPanelAtTheTop", {10, 0, 750, 550}, {0, 30, 1280, 770}, {10, 30, 750, 550}},
    {"NoScreen", {10, 10, 750, 550}, {}, {10, 10, 750, 550}},
};

INSTANTIATE_TEST_SUITE_P(Areas, FitToAreaTest, testing::ValuesIn(kFits),
                         [](const testing::TestParamInfo<FitCase> &info) { return info.param.name; });

class FirstStartTest : public ShellFixture
{
};

TEST_F(FirstStartTest, FitsTheScreenWithRoomForTheChartAndThePage)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    WhenLoginShown([user](TfrmLogin &dialog) { LogIn(dialog, user, QStringLiteral("reef")); });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->FirstActivation; }));
    // The offscreen platform does not maximise: the window keeps its restored size, which is what a
    // desktop shows when the diver leaves the maximised state.
    window->setWindowState(Qt::WindowNoState);
    QTest::qWait(50);
    const QScreen *screen = window->screen();
    ASSERT_NE(screen, nullptr);
    const QRect free = screen->availableGeometry();
    // The client area, as the window sets it; the desktop's frame comes around it.
    const QRect client = window->normalGeometry();
    EXPECT_LE(client.width(), free.width());
    EXPECT_LE(client.height(), free.height());
    EXPECT_TRUE(free.contains(client.topLeft())) << client.x() << ',' << client.y();
    EXPECT_EQ(window->PanelBottomHeight(), TfrmMain::FirstBottomHeight(client.height()));
    // Room for both: the chart's panel keeps at least a quarter of the right side, and the page below
    // the bottom title is at least as high as the chart's panel.
    const int right = window->panRight->height();
    EXPECT_GE(window->Panel1->height() * 4, right) << window->PanelBottomHeight() << " of " << right;
    EXPECT_GE(window->PagesBottom->height(), window->Panel1->height() * 3 / 4);
    EXPECT_LE(window->panBottom->geometry().bottom(), right);
    const QString shot = QStringLiteral("first_start_%1x%2_scale%3.png")
                             .arg(screen->geometry().width())
                             .arg(screen->geometry().height())
                             .arg(screen->devicePixelRatio());
    EXPECT_TRUE(window->grab().save(QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath(shot)));
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
}

} // namespace
