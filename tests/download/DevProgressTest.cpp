// The device progress window: the loading thread's notices reach it as functors on the main thread, its
// bar never fills before the read ends, the finished notice closes it, and a functor that arrives after
// the window is gone does nothing.
#include "WizardFixture.h"

#include "FunctorReceiver.h"
#include "TfrmDevProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Notices as the loading thread sends them: from a thread of their own, then run on the main thread.
void Feed(TfrmDevProgress &window, int from, int to, bool finishedAtEnd)
{
    std::thread loading([&] {
        for (int count = from; count <= to; ++count)
            window.Notify({count, finishedAtEnd && count == to});
    });
    loading.join();
    QCoreApplication::processEvents();
}

class DevProgress : public testing::Test
{
protected:
    DevProgress() { m_receiver.Install(); }
    TFunctorReceiver m_receiver;
};

struct BarCase {
    int notices;
    int position;
    int maximum;
};

void PrintTo(const BarCase &c, std::ostream *os)
{
    *os << c.notices << " notices";
}

class DevProgressBar : public DevProgress, public testing::WithParamInterface<BarCase>
{
};

// Every 25 notices bring the bar half of the remaining way: the fraction stays at each doubling.
TEST_P(DevProgressBar, DoublesItsRangeWhenTwentyFiveStepsAreLeft)
{
    TfrmDevProgress window(nullptr, QStringLiteral("Reading"), nullptr);
    window.Timer1.stop();
    Feed(window, 1, GetParam().notices, false);
    EXPECT_EQ(window.progress->value(), GetParam().position);
    EXPECT_EQ(window.progress->maximum(), GetParam().maximum);
    EXPECT_EQ(window.lblCaption->text(), QStringLiteral("Reading #%1").arg(GetParam().notices));
}

INSTANTIATE_TEST_SUITE_P(Notices, DevProgressBar,
                         testing::Values(BarCase{1, 1, 50}, BarCase{24, 24, 50}, BarCase{25, 50, 100},
                                         BarCase{49, 74, 100}, BarCase{50, 150, 200}, BarCase{74, 174, 200},
                                         BarCase{75, 350, 400}, BarCase{100, 750, 800}));

TEST_F(DevProgress, StartsAtZeroOfFiftyWithTheCaption)
{
    TfrmDevProgress window(nullptr, QStringLiteral("Reading"), nullptr);
    EXPECT_EQ(window.progress->value(), 0);
    EXPECT_EQ(window.progress->maximum(), 50);
    EXPECT_EQ(window.lblCaption->text(), QStringLiteral("Reading"));
    EXPECT_FALSE(window.btnClose->isVisibleTo(&window));
    EXPECT_EQ(window.size(), QSize(477, 73));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.Timer1.interval(), 500);
    EXPECT_TRUE(window.Timer1.isActive());
    EXPECT_FALSE(window.LoadingStarted()); // no computer: no read
}

TEST_F(DevProgress, FinishedNoticeFillsTheBarClearsTheLabelAndEndsTheModalRun)
{
    TfrmDevProgress window(nullptr, QStringLiteral("Reading"), nullptr);
    window.Timer1.stop();
    Feed(window, 1, 3, false);
    std::thread([&] { window.Notify({3, true}); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.progress->value(), window.progress->maximum());
    EXPECT_TRUE(window.lblCaption->text().isEmpty());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(DevProgress, NoticesRunOnlyOnTheMainThreadNeverInsideNotify)
{
    TfrmDevProgress window(nullptr, QStringLiteral("Reading"), nullptr);
    window.Timer1.stop();
    std::thread([&] { window.Notify({1, false}); }).join();
    EXPECT_EQ(window.progress->value(), 0); // posted, not run yet
    QCoreApplication::processEvents();
    EXPECT_EQ(window.progress->value(), 1);
}

TEST_F(DevProgress, AFunctorForAWindowThatIsGoneDoesNothing)
{
    auto window = std::make_unique<TfrmDevProgress>(nullptr, QStringLiteral("Reading"), nullptr);
    std::thread([&] { window->Notify({1, false}); }).join();
    window.reset();
    // A new window may take the old one's address: the old notice must not reach it either.
    TfrmDevProgress next(nullptr, QStringLiteral("Reading"), nullptr);
    next.Timer1.stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(next.progress->value(), 0);
    EXPECT_EQ(next.lblCaption->text(), QStringLiteral("Reading"));
}

TEST_F(DevProgress, TheTimerClosesAWindowWhoseReadWasNotStartedOrHasFinished)
{
    TfrmDevProgress refused(nullptr, QStringLiteral("Reading"), nullptr);
    refused.Timer1.stop();
    refused.setResult(QDialog::Rejected);
    refused.Timer1Timer();
    EXPECT_EQ(refused.result(), QDialog::Accepted);
}

TEST_F(DevProgress, NeitherEscapeNorClosingEndsARunningRead)
{
    devtest::TimeScale fast{devtest::kFast};
    devtest::IsolatedPorts ports;
    NemboInstrument instrument(14, devtest::nemboDives(2, 5), 9);
    Varvik::DiveComputer computer(9, "Nembo9");
    ASSERT_TRUE(computer.isConnected());
    TfrmDevProgress window(nullptr, QStringLiteral("Reading"), &computer);
    ASSERT_TRUE(window.LoadingStarted());
    window.setResult(-1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &escape);
    EXPECT_FALSE(window.close());
    EXPECT_EQ(window.result(), -1);
    window.exec(); // ends with the read
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(computer.readDiveHeaders(), 2);
}

// A computer that has read its log already: the read comes from the cache, its one finished notice is
// the only step, and the bar is full at once.
TEST_F(DevProgress, ACachedReadClosesAfterOneStepWithAFullBar)
{
    devtest::TimeScale fast{devtest::kFast};
    devtest::IsolatedPorts ports;
    NemboInstrument instrument(14, devtest::nemboDives(3, 5), 9);
    Varvik::DiveComputer computer(9, "Nembo9");
    ASSERT_TRUE(computer.isConnected());
    {
        TfrmDevProgress first(nullptr, QStringLiteral("Reading"), &computer);
        first.exec();
    }
    TfrmDevProgress window(nullptr, QStringLiteral("Reading"), &computer);
    std::vector<int> positions;
    QObject::connect(window.progress, &QProgressBar::valueChanged,
                     [&](int value) { positions.push_back(value); });
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    EXPECT_EQ(positions, (std::vector<int>{1, 50}));
    EXPECT_EQ(window.progress->maximum(), 50);
    EXPECT_TRUE(window.lblCaption->text().isEmpty());
}

TEST_F(DevProgress, Screenshot)
{
    TfrmDevProgress window(nullptr, QStringLiteral("Reading"), nullptr);
    window.Timer1.stop();
    Feed(window, 1, 30, false);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(WizardTest::ShotPath(QStringLiteral("device_progress.png"))));
}

} // namespace
