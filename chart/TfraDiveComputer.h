// The instrument display beside the profile chart: a small frame that imitates a wrist dive computer's
// display for the sample under the chart's cursor, on three pages that a click on the display steps
// through (3 -> 1 -> 2 -> 3). It computes nothing: the chart frame writes the value labels, sets the
// two flags and the captions, and calls UpdateDisplay.
#pragma once

#include <QFrame>
#include <QLabel>

// A background picture that reports clicks.
class TDisplayImage : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class TfraDiveComputer : public QFrame
{
    Q_OBJECT
public:
    explicit TfraDiveComputer(QWidget *owner = nullptr);

    // Background pictures, exactly one visible: imgBG on page 3, imgBG2 on page 1, imgBG3 on page 2.
    TDisplayImage *imgBG;
    TDisplayImage *imgBG2;
    TDisplayImage *imgBG3;
    QFrame *LeftLine;
    QFrame *BottomLine;

    // Value labels.
    QLabel *lblCeiling;
    QLabel *lblPO2;
    QLabel *lblSACRate;
    QLabel *lblDepth;
    QLabel *lblDecTime;
    QLabel *lblAirTime;
    QLabel *lblFO;
    QLabel *lblGaugeTime;
    QLabel *lblTemperature;
    QLabel *lblOLF;
    QLabel *lblPressure;
    QLabel *lblDiveTime;
    // Caption labels.
    QLabel *lblTopLeft;
    QLabel *lblDepthFormat;
    QLabel *lblMain1;
    QLabel *lblMain2;
    QLabel *lblMain3;
    QLabel *lblBottomLeft;
    QLabel *Label3;

    int DisplayPage = 3;
    bool Decompression = false;
    bool FixedMode = false;
    QString TemperatureCaption;
    QString PressureCaption;

    void imgBGClick(QObject *sender = nullptr);
    void imgBG2Click(QObject *sender = nullptr);
    void imgBG3Click(QObject *sender = nullptr);
    void UpdateDisplay();

    // The background picture of a page (1, 2 or 3), 197 x 118, with the label areas left free.
    static QPixmap DrawBackground(int page);
    static constexpr int CaptionPixels = 8; // the captions' font size
    void retranslateUi();
    // Shrinks a left caption that would reach the right column; after a caption is set from outside.
    void FitCaptions();

protected:
    void changeEvent(QEvent *event) override;

private:
    static constexpr int RightColumn = 110; // x of lblDepthFormat and Label3
    bool m_pageShown = false; // a page was shown: its captions follow the page
    void SetCaption(QLabel *caption, const QString &text);
    void ShowOnly(TDisplayImage *image);
};
