// The simulator's instrument face: a wrist computer's face drawn by the frame, with depth and dive time
// always and one of three pages of further values; a click on the face turns the page. The main window
// writes the values and asks for an update; the frame computes nothing of the dive.
#pragma once

#include <QFrame>

class QLabel;

namespace sondrel
{

class TfraDiveComputer : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Width = 167;
    static constexpr int Height = 146;

    explicit TfraDiveComputer(QWidget *owner = nullptr);

    QWidget *BG_image;
    QLabel *lblD1;
    QLabel *lblDepth;
    QLabel *lblTopLeft;
    QLabel *lblDepthFormat;
    QLabel *lblMain1;
    QLabel *lblMain2;
    QLabel *lblD3;
    QLabel *lblMain3;
    QLabel *lblBottomLeft;
    QLabel *Label3;
    QLabel *lblD2;
    QLabel *lblDiveTime;
    QLabel *mode_1;
    QLabel *mode_2;
    QLabel *mode_3;

    // ----- the stored values, written by the main window before an update
    int page = 1;
    double depth = 0;   // user's distance unit
    double ceiling = 0; // user's distance unit, 0 without a stop
    double po2 = 0;
    double sacrate = 0;
    int time = 0;    // no-decompression or ascent time, min
    int airtime = 0; // min, may be negative
    int olf = 0;
    int o2percent = 0;
    int divetime = 0;     // s
    int tankpressure = 0; // user's pressure unit, may be negative
    bool deco = false;    // the time is an ascent time
    QString depthcaption; // "DEPTH m"
    QString pressurecaption; // "BAR"

    void UpdateDisplay();
    // Every value from depth to tank pressure 0 (page, flag and captions stay), then an update.
    void Clear();
    void BG_imageClick();
    void mode_1Click(QLabel *marker);
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_updated = false; // the face shows the values once it was updated
};

} // namespace sondrel
