// The instrument display: the page cycle on clicks, the fixed page of gauge dives, the ceiling and
// decompression captions, and a screenshot of a filled display.
#include "TfraDiveComputer.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace
{

// Drives a shown display the way a user does and reads the result back from widget visibility,
// label texts and rendered pixels. ClickDisplay sends a mouse press to the visible picture, and
// ShownPage works out the page from what is on screen, so DisplayPage can be checked against an
// independent reading. Clicks lead from page 3 to 1, then 2, then back to 3. The tests set public
// fields and label texts first, then click or call UpdateDisplay before checking captions.
class DiveComputerDisplayTest : public ::testing::Test
{
protected:
    // Child widgets report isVisible() as false until their window is shown, so ShownPage and
    // ClickDisplay both depend on this call.
    DiveComputerDisplayTest() { m_frame.show(); }

    // The page the display shows, read from the visible picture and labels.
    int ShownPage() const
    {
        // lblDecTime is left out of this condition on purpose: a gauge dive hides it in favour of
        // lblGaugeTime and must still read as page 3.
        if (m_frame.imgBG->isVisible() && !m_frame.imgBG2->isVisible() && !m_frame.imgBG3->isVisible() &&
            m_frame.lblTemperature->isVisible() && !m_frame.lblPO2->isVisible() &&
            !m_frame.lblSACRate->isVisible())
            return 3;
        if (m_frame.imgBG2->isVisible() && !m_frame.imgBG->isVisible() && !m_frame.imgBG3->isVisible() &&
            m_frame.lblPO2->isVisible() && m_frame.lblFO->isVisible() && m_frame.lblOLF->isVisible() &&
            !m_frame.lblCeiling->isVisible() && !m_frame.lblTemperature->isVisible())
            return 1;
        if (m_frame.imgBG3->isVisible() && !m_frame.imgBG->isVisible() && !m_frame.imgBG2->isVisible() &&
            m_frame.lblSACRate->isVisible() && m_frame.lblAirTime->isVisible() &&
            m_frame.lblPressure->isVisible() && !m_frame.lblCeiling->isVisible() &&
            !m_frame.lblDecTime->isVisible())
            return 2;
        // A mixture of two pages matches none of the patterns, and 0 then fails a comparison with
        // any page from 1 to 3.
        return 0;
    }
    // A left click on the picture that is visible, as the user gives it.
    void ClickDisplay()
    {
        for (QLabel *img : {m_frame.imgBG, m_frame.imgBG2, m_frame.imgBG3})
            if (img->isVisible()) {
                const QPointF at(100, 60);
                QMouseEvent press(QEvent::MouseButtonPress, at, img->mapToGlobal(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                // sendEvent delivers synchronously, so the page has already changed when the call
                // returns and the event can live on the stack.
                QCoreApplication::sendEvent(img, &press);
                // Stop after one press. The click makes another picture visible, and the loop
                // would reach it next: from page 3, a single call would press imgBG, imgBG2 and
                // imgBG3 and end on page 3 again.
                return;
            }
    }

    TfraDiveComputer m_frame;
};

TEST_F(DiveComputerDisplayTest, ThreeClicksFromPage3ReturnThroughPages1And2)
{
    EXPECT_EQ(m_frame.size(), QSize(198, 138));
    EXPECT_EQ(m_frame.DisplayPage, 3);
    EXPECT_EQ(ShownPage(), 3);
    // No UpdateDisplay follows; the page change itself has to write these captions into
    // lblBottomLeft on pages 2 and 3.
    m_frame.PressureCaption = QStringLiteral("BAR");
    m_frame.TemperatureCaption = QStringLiteral("TEMP (°C)");
    // The rows are in click order starting from page 3, so the last one proves that the cycle
    // closes.
    const struct {
        int page;
        const char *topLeft;
        const char *main;
        const char *bottomLeft;
    } steps[] = {{1, "PO2", "O2 %", "OLF %"},
                 {2, "SAC RATE", "AIR TIME", "BAR"},
                 {3, "CEILING", "NO DEC TIME", "TEMP (°C)"}};
    for (const auto &step : steps) {
        ClickDisplay();
        SCOPED_TRACE(step.page);
        EXPECT_EQ(m_frame.DisplayPage, step.page);
        EXPECT_EQ(ShownPage(), step.page);
        EXPECT_EQ(m_frame.lblTopLeft->text(), QString::fromUtf8(step.topLeft));
        EXPECT_EQ(m_frame.lblMain3->text(), QString::fromUtf8(step.main));
        EXPECT_EQ(m_frame.lblBottomLeft->text(), QString::fromUtf8(step.bottomLeft));
        EXPECT_TRUE(m_frame.lblMain1->text().isEmpty());
        EXPECT_TRUE(m_frame.lblDepth->isVisible());
        EXPECT_TRUE(m_frame.lblDiveTime->isVisible());
    }
}

TEST_F(DiveComputerDisplayTest, AGaugeDiveStaysOnPage3WithItsElapsedTime)
{
    m_frame.FixedMode = true;
    m_frame.imgBG3Click();
    for (int click = 0; click < 3; ++click) {
        // The handlers are called directly because ClickDisplay reaches only the visible picture;
        // fixed mode has to hold even when a hidden picture's handler runs.
        m_frame.imgBGClick();
        m_frame.imgBG2Click();
        ClickDisplay();
        m_frame.UpdateDisplay();
        EXPECT_EQ(ShownPage(), 3);
        EXPECT_EQ(m_frame.DisplayPage, 3);
        EXPECT_TRUE(m_frame.lblGaugeTime->isVisible());
        EXPECT_FALSE(m_frame.lblDecTime->isVisible());
        EXPECT_EQ(m_frame.lblMain3->text(), QStringLiteral("TIME"));
    }
    // Back in normal mode the display cycles again from the page it shows.
    m_frame.FixedMode = false;
    m_frame.UpdateDisplay();
    EXPECT_TRUE(m_frame.lblDecTime->isVisible());
    EXPECT_FALSE(m_frame.lblGaugeTime->isVisible());
    ClickDisplay();
    EXPECT_EQ(ShownPage(), 1);
}

TEST_F(DiveComputerDisplayTest, TheCeilingCaptionFollowsTheCeilingLabel)
{
    m_frame.lblCeiling->setText(QString());
    m_frame.UpdateDisplay();
    EXPECT_TRUE(m_frame.lblTopLeft->text().isEmpty());
    EXPECT_EQ(m_frame.lblMain3->text(), QStringLiteral("NO DEC TIME"));
    m_frame.lblCeiling->setText(QStringLiteral("6"));
    // This flag switches the main caption from NO DEC TIME to ASC TIME.
    m_frame.Decompression = true;
    m_frame.UpdateDisplay();
    EXPECT_EQ(m_frame.lblTopLeft->text(), QStringLiteral("CEILING"));
    EXPECT_EQ(m_frame.lblMain3->text(), QStringLiteral("ASC TIME"));
    // Gauge dives keep the rule for the ceiling's caption.
    m_frame.FixedMode = true;
    // Decompression is still true here, so it is the empty label text that removes the caption.
    m_frame.lblCeiling->setText(QString());
    m_frame.UpdateDisplay();
    EXPECT_TRUE(m_frame.lblTopLeft->text().isEmpty());
}

TEST_F(DiveComputerDisplayTest, TheBackgroundPicturesAreDrawnAtTheirSize)
{
    for (int page = 1; page <= 3; ++page) {
        const QPixmap picture = TfraDiveComputer::DrawBackground(page);
        EXPECT_EQ(picture.size(), QSize(197, 118)) << page;
    }
    // The pages differ (their page marks), the label areas are the same glass.
    const QImage one = TfraDiveComputer::DrawBackground(1).toImage();
    const QImage three = TfraDiveComputer::DrawBackground(3).toImage();
    EXPECT_NE(one, three);
    EXPECT_EQ(one.pixelColor(90, 95), three.pixelColor(90, 95));
}

TEST_F(DiveComputerDisplayTest, TheTopRowsDigitsStandWholeOnTheGlassAboveTheirCaptions)
{
    // The digit 8 fills the full height of its cell, so clipping at the top or bottom would show.
    m_frame.lblDepth->setText(QStringLiteral("88.8"));
    m_frame.lblCeiling->setText(QStringLiteral("8.8"));
    m_frame.UpdateDisplay();
    QApplication::processEvents();
    // Label positions are used directly as pixel positions below, which holds at a device pixel
    // ratio of 1.
    const QImage image = m_frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QLabel *label : {m_frame.lblDepth, m_frame.lblCeiling}) {
        // The rows with the labels' dark ink, within the label's columns, inside the glass' dark edge at
        // row 2.
        int first = -1, last = -1;
        const int caption = m_frame.lblTopLeft->y();
        for (int y = 3; y < caption; ++y)
            for (int x = std::max(0, label->x()); x < std::min(image.width(), label->x() + label->width()); ++x)
                if (qGray(image.pixel(x, y)) < 80) {
                    // The first inked row is kept while the last is overwritten: ink in rows 5 to
                    // 30 gives first = 5 and last = 30.
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
        // Without ink both stay -1, and the check on last would pass for an empty label; the
        // assertion ends the test before that.
        ASSERT_GE(first, 0) << label->objectName().toStdString();
        // A clear row of glass over the digits shows their tops whole; their feet clear the caption.
        EXPECT_GT(first, 3) << label->objectName().toStdString();
        EXPECT_LT(last, caption - 1) << label->objectName().toStdString();
    }
}

TEST_F(DiveComputerDisplayTest, AFilledDisplayIsSavedAsAScreenshot)
{
    m_frame.lblDepth->setText(QStringLiteral("18.4"));
    m_frame.lblDiveTime->setText(QStringLiteral("23"));
    m_frame.lblTemperature->setText(QStringLiteral("17"));
    m_frame.lblDecTime->setText(QStringLiteral("12"));
    m_frame.lblCeiling->setText(QString());
    m_frame.TemperatureCaption = QStringLiteral("TEMP (°C)");
    m_frame.lblDepthFormat->setText(QStringLiteral("DEPTH m"));
    m_frame.UpdateDisplay();
    QApplication::processEvents();
    // save() returns false when the file can't be written. The relative name puts the picture in
    // the working directory of the test run.
    EXPECT_TRUE(m_frame.grab().save(QStringLiteral("dive_computer_page3.png")));
    // Page 1's labels are filled while page 3 is still shown, so the click brings up a complete
    // page.
    m_frame.lblPO2->setText(QStringLiteral("1.21"));
    m_frame.lblFO->setText(QStringLiteral("32"));
    m_frame.lblOLF->setText(QStringLiteral("14"));
    ClickDisplay();
    QApplication::processEvents();
    EXPECT_TRUE(m_frame.grab().save(QStringLiteral("dive_computer_page1.png")));
    m_frame.lblSACRate->setText(QStringLiteral("14.2"));
    m_frame.lblAirTime->setText(QStringLiteral("41"));
    m_frame.lblPressure->setText(QStringLiteral("128"));
    // Set before the click, since changing to page 2 is what copies it into the caption.
    m_frame.PressureCaption = QStringLiteral("BAR");
    ClickDisplay();
    QApplication::processEvents();
    EXPECT_TRUE(m_frame.grab().save(QStringLiteral("dive_computer_page2.png")));
}

} // namespace
