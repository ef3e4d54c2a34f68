// The picture viewer: a new picture opens fitted into the window keeping its aspect ratio, "Fit to page"
// switches between fitted and the picture's own size with scroll bars.
#include "ImageViewer.h"
#include "LinkToPlan.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// A picture with a frame and a cross, so a screenshot shows whether it is whole.
QImage Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 110, 170));
    QPainter painter(&image);
    // The line grows with the picture so that it survives scaling down: 2000 pixels wide gives a
    // pen of 20, while 120 / 100 is 1 and is raised to 2.
    painter.setPen(QPen(Qt::yellow, std::max(2, width / 100)));
    painter.drawRect(image.rect().adjusted(2, 2, -3, -3));
    painter.drawLine(0, 0, width, height);
    painter.drawLine(0, height, width, 0);
    return image;
}

TEST(ImageViewer, IsBuiltAsTheFormSays)
{
    TfrmImageViewer viewer;
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Image viewer"));
    EXPECT_EQ(viewer.size(), QSize(386, 343));
    EXPECT_EQ(viewer.Panel1->height(), 20);
    EXPECT_EQ(viewer.chkFit->text(), QStringLiteral("Fit to page"));
    EXPECT_EQ(viewer.Image3->cursor().shape(), Qt::PointingHandCursor);
}

TEST(ImageViewer, APictureOpensFittedAndFitToPageSwitchesToItsOwnSizeAndBack)
{
    TfrmImageViewer viewer;
    viewer.show();
    // Viewport sizes are compared below, so the window has to be laid out and on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    struct Case {
        QSize picture;
        bool scaled; // larger than the window
    };
    // One picture wider than high, one higher than wide and one smaller than the viewport, so that
    // either edge can be the limit and the unscaled branch is used too.
    for (const Case &c : {Case{{2000, 1500}, true}, Case{{1500, 2000}, true}, Case{{120, 80}, false}}) {
        const std::string label =
            std::to_string(c.picture.width()) + "x" + std::to_string(c.picture.height());
        // A viewer that was left unfitted still opens the next picture fitted.
        viewer.chkFit->setChecked(false);
        // setChecked() does not emit clicked(), so the handler is called by hand to bring the
        // viewer into its unfitted state.
        viewer.chkFitClick(viewer.chkFit);
        viewer.SetPicture(Picture(c.picture.width(), c.picture.height()));
        // Lets pending layout and resize events run before sizes are read.
        QApplication::processEvents();
        EXPECT_TRUE(viewer.chkFit->isChecked()) << label;
        EXPECT_EQ(viewer.NaturalWidth(), c.picture.width()) << label;
        EXPECT_EQ(viewer.NaturalHeight(), c.picture.height()) << label;
        const QSize viewport = viewer.imgPanel->viewport()->size();
        // When fitted, the widget fills the viewport and the picture is placed inside it;
        // PictureRect() gives that inner rectangle.
        EXPECT_EQ(viewer.Image3->size(), viewport) << label;
        const QRect fitted = viewer.Image3->PictureRect();
        EXPECT_TRUE(viewer.Image3->rect().contains(fitted)) << label;
        // The expected ratios are 2000 / 1500 = 1.333 and 1500 / 2000 = 0.75. The tolerance of
        // 0.02 is there because the fitted sides are whole pixels.
        if (c.scaled) {
            // Scaled down, keeping the aspect ratio, touching two opposite edges.
            EXPECT_NEAR(double(fitted.width()) / fitted.height(),
                        double(c.picture.width()) / c.picture.height(), 0.02)
                << label;
            EXPECT_TRUE(fitted.width() == viewport.width() || fitted.height() == viewport.height()) << label;
        } else {
            // A picture that fits already is not enlarged: 120x80 stays 120x80.
            EXPECT_EQ(fitted.size(), c.picture) << label;
            const QPoint offset = fitted.center() - viewer.Image3->rect().center();
            EXPECT_LE(offset.manhattanLength(), 2) << label; // centred, within rounding
        }
        // Fitted means nothing to scroll, and a scroll bar with maximum 0 has no range.
        EXPECT_EQ(viewer.imgPanel->horizontalScrollBar()->maximum(), 0) << label;

        // A real click this time, so the connection from the check box to the handler is tested
        // along with the handler.
        QTest::mouseClick(viewer.chkFit, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(viewer.chkFit->isChecked()) << label;
        // Unfitted, the widget takes the picture's size instead of the viewport's, and the scroll
        // area does the rest. The picture then starts at the widget's origin, without centring.
        EXPECT_EQ(viewer.Image3->size(), c.picture) << label;
        EXPECT_EQ(viewer.Image3->PictureRect(), QRect(QPoint(0, 0), c.picture)) << label;
        if (c.scaled) {
            EXPECT_TRUE(viewer.imgPanel->horizontalScrollBar()->isVisible() ||
                        viewer.imgPanel->verticalScrollBar()->isVisible())
                << label;
            EXPECT_GT(std::max(viewer.imgPanel->horizontalScrollBar()->maximum(),
                               viewer.imgPanel->verticalScrollBar()->maximum()),
                      0)
                << label;
        }
        if (c.picture == QSize(2000, 1500)) {
            // The range is the part that does not fit: a viewport 370 pixels wide, for example,
            // would give 2000 - 370 = 1630.
            EXPECT_EQ(viewer.imgPanel->horizontalScrollBar()->maximum(),
                      2000 - viewer.imgPanel->viewport()->width());
            EXPECT_TRUE(viewer.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/image_viewer_own_size.png")));
        }

        QTest::mouseClick(viewer.chkFit, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(viewer.chkFit->isChecked()) << label;
        EXPECT_EQ(viewer.Image3->size(), viewer.imgPanel->viewport()->size()) << label;
        // The window was not resized in between, so fitting again has to give the very rectangle
        // measured before the first click.
        EXPECT_EQ(viewer.Image3->PictureRect(), fitted) << label;
        if (c.picture == QSize(2000, 1500)) {
            EXPECT_TRUE(viewer.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/image_viewer_fitted.png")));
        }
    }
}

TEST(ImageViewer, ShowImageViewerHoldsTheViewerWhileItIsShownAndFreesItAfter)
{
    QWidget owner;
    // A QPointer turns null when its object is deleted, which lets the test look at the viewer's
    // end without touching freed memory.
    QPointer<TfrmImageViewer> seen;
    QString caption;
    bool fitted = false;
    // Has to be armed before the call below, which does not return until the viewer is closed; the
    // timer fires in the event loop that runs meanwhile.
    QTimer::singleShot(0, [&] {
        seen = frmImageViewer;
        // If the global were not set, the expectations below would report it instead of a crash
        // here. The viewer would then stay open, as nothing accepts it.
        if (seen != nullptr) {
            // Copied now, because the viewer no longer exists when the call returns.
            caption = seen->windowTitle();
            fitted = seen->chkFit->isChecked();
            seen->accept();
        }
    });
    ShowImageViewer(&owner, QStringLiteral("Blue Hole"), Picture(640, 480));
    EXPECT_EQ(caption, QStringLiteral("Blue Hole"));
    EXPECT_TRUE(fitted);
    EXPECT_TRUE(seen.isNull());
    EXPECT_EQ(frmImageViewer, nullptr);
}

TEST(LinkToPlan, ShowsTheFilePageOfItsTwoPagesWhoseTabsAreHidden)
{
    TfrmLinkToPlan form;
    frmLinkToPlan = &form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Link To Plan"));
    EXPECT_EQ(form.size(), QSize(511, 334));
    EXPECT_EQ(form.PageControl1->count(), 2);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.tabLinkToFile);
    EXPECT_FALSE(form.edtFileName->isEnabled());
    EXPECT_FALSE(form.btnClose->isEnabled());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/link_to_plan.png")));
    // The tabs are hidden, so a user cannot reach the second page by clicking; the program has to
    // switch to it.
    form.PageControl1->setCurrentWidget(form.tabLinkCompleted);
    EXPECT_TRUE(form.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/link_to_plan_completed.png")));
}

TEST(LinkToPlan, TheGlobalForgetsAFreedForm)
{
    {
        TfrmLinkToPlan form;
        // The form lives on the stack and the test sets the global itself, so the null seen after
        // the block comes from the form's own destruction.
        frmLinkToPlan = &form;
    }
    EXPECT_EQ(frmLinkToPlan, nullptr);
}

} // namespace
