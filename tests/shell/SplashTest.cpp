// TfrmSplash: the start-up picture carries the four-part version; a click on it closes it, and a closed
// splash frees itself, which a guarded pointer of the start-up code sees.
#include "Splash.h"

#include "ClickablePicture.h"
#include "VersionInfo.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

// Checks the splash's fixed layout and the two ways it ends. The first test keeps the splash on
// the stack and does not close it, while the other two allocate it and leave its deletion to the
// close, watching through a QPointer that turns null.
TEST(TfrmSplash, ShowsTheFourPartVersionOnThePicture)
{
    TfrmSplash splash;
    splash.lblVersion->setText(VersionInfo().GetVersionText(true, true, true, true));
    splash.show();
    splash.repaint();

    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.size(), QSize(640, 375));
    EXPECT_EQ(splash.imgSplash->geometry(), QRect(0, 0, 640, 375));
    EXPECT_EQ(splash.lblVersion->text().split('.').size(), 4);
    EXPECT_EQ(splash.lblVersion->text(), QZ_EXPECTED_VERSION);
    EXPECT_EQ(splash.lblVersion->pos(), QPoint(275, 88));
    EXPECT_TRUE(splash.lblVersion->font().bold());
    EXPECT_GT(splash.lblVersion->width(),
              splash.lblVersion->fontMetrics().horizontalAdvance(QZ_EXPECTED_VERSION));
    EXPECT_EQ(splash.Label1->geometry(), QRect(59, 232, 550, 105));
}

TEST(TfrmSplash, AClickOnThePictureClosesAndFreesIt)
{
    QPointer<TfrmSplash> splash = new TfrmSplash;
    splash->show();
    QTest::mouseClick(splash->imgSplash, Qt::LeftButton);
    // No event loop runs here, so the deletion that closing posted waits until it is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

TEST(TfrmSplash, ClosingItByCodeFreesItToo)
{
    QPointer<TfrmSplash> splash = new TfrmSplash;
    splash->show();
    splash->hide();
    // Hiding alone must not free the splash; the assertion stops the test before a null pointer is
    // used below.
    ASSERT_FALSE(splash.isNull());
    splash->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}
