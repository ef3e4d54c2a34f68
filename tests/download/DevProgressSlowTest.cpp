// The device progress window's own timer at real time: a finished notice handled before the modal loop
// began, and a read that could not start, both close the window at the next tick.
#include "WizardFixture.h"

#include "FunctorReceiver.h"
#include "TfrmDevProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace
{

TEST(DevProgressTimer, AFinishedNoticeBeforeTheModalLoopStillClosesTheWindowAtTheNextTick)
{
    TFunctorReceiver receiver;
    receiver.Install();
    TfrmDevProgress window(nullptr, QStringLiteral("Reading"), nullptr);
    std::thread([&] { window.Notify({4, true}); }).join();
    QCoreApplication::processEvents(); // the notice ends a modal run that has not begun
    ASSERT_TRUE(window.lblCaption->text().isEmpty());
    QTimer::singleShot(3000, &window, [&] { window.done(QDialog::Rejected); }); // a window left hanging
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    EXPECT_LE(clock.elapsed(), 1500);
}

TEST(DevProgressTimer, AReadThatDidNotStartClosesTheWindowAtTheFirstTick)
{
    devtest::IsolatedPorts ports;
    Varvik::DiveComputer nothing(9, "Nembo9"); // no port 9: no device, no read
    ASSERT_FALSE(nothing.isConnected());
    TfrmDevProgress window(nullptr, QStringLiteral("Reading"), &nothing);
    EXPECT_FALSE(window.LoadingStarted());
    QTimer::singleShot(3000, &window, [&] { window.done(QDialog::Rejected); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    EXPECT_LE(clock.elapsed(), 1500);
    EXPECT_EQ(window.lblCaption->text(), QStringLiteral("Reading"));
}

} // namespace
