// TAbout: the about box shows the four-part version; Close and a click on the picture end it.
#include "About.h"

#include "ClickablePicture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Checks the about box both at rest and while it runs: first the version text and the fixed
// positions and sizes of its controls, then that the button and the picture each end exec and hide
// the box.
TEST(TAbout, ShowsTheFourPartVersion)
{
    TAbout about;
    EXPECT_EQ(about.lblVersion->text(), QZ_EXPECTED_VERSION);
    EXPECT_EQ(about.lblVersion->pos(), QPoint(24, 88));
    EXPECT_EQ(about.size(), QSize(321, 313));
    EXPECT_EQ(about.btnClose->text(), "&Close");
    EXPECT_EQ(about.btnClose->geometry(), QRect(120, 184, 81, 25));
}

TEST(TAbout, CloseButtonAndPictureEndTheModalBox)
{
    const std::pair<const char *, std::function<void(TAbout &)>> ways[] = {
        {"Close", [](TAbout &about) { about.btnClose->click(); }},
        {"picture",
         [](TAbout &about) { QTest::mouseClick(about.imgBG, Qt::LeftButton, {}, QPoint(10, 300)); }},
    };
    for (const auto &[what, close] : ways) {
        SCOPED_TRACE(what);
        TAbout about;
        bool shown = false;
        // Queued before exec, which returns only once the box is closed; the timer fires inside
        // exec's event loop, when the box should be visible.
        QTimer::singleShot(0, &about, [&] {
            shown = about.isVisible();
            close(about);
        });
        about.exec();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(about.isVisible());
    }
}
