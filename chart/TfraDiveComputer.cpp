// The instrument display's layout, its three drawn background pictures and the page switches with their
// captions and labels.
#include "TfraDiveComputer.h"

#include "datastore/helpers/FixString.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

// Stacks three painted pictures and a set of text labels in one small frame and shows one of three
// pages at a time. A left press on the visible picture emits clicked, and the connected handler
// swaps the picture, sets the captions and shows or hides the value labels for the next page.
// DisplayPage keeps the page, and UpdateDisplay runs the handler that leads to it once more, so
// changed flags and caption strings take effect. A language change redraws the pictures and takes
// the same path once a page handler has run.
void TDisplayImage::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

namespace
{
// The pictures start at the frame's top left corner. The frame is 198 x 138, so one column on the
// right and 20 rows below them stay uncovered.
constexpr int PictureWidth = 197;
constexpr int PictureHeight = 118;
const QColor LcdInk(24, 32, 28);

QLabel *ValueLabel(QWidget *parent, const char *name, int left, int top, int width, int fontHeight,
                   const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    font.setPixelSize(fontHeight);
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, LcdInk);
    label->setPalette(p);
    // Right-justified labels grow to the left as their texts get longer: the right edge is the place
    // that stays, so the label reaches out to the left of its design place by up to a third of the frame.
    const int reach = std::min(left - 40, 24);
    // For the places used here, with left at 65 or more, the reach is 24: lblDepth at 116 with
    // width 74 becomes x 92 and width 98, and its right edge stays at 190. Below 64 the other
    // bound takes over and stops the label at x 40, where the glass begins.
    label->setGeometry(left - reach, top, width + reach, fontHeight + 4);
    return label;
}

// Makes a caption just as large as its text. A later text therefore needs adjustSize again, which
// SetCaption does.
QLabel *CaptionLabel(QWidget *parent, const char *name, int left, int top, const QString &text,
                     bool centred = false)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Small Fonts"));
    font.setBold(true);
    font.setPixelSize(TfraDiveComputer::CaptionPixels);
    label->setFont(font);
    label->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, LcdInk);
    label->setPalette(p);
    label->move(left, top);
    // Comes after the font and the text, because the size is worked out from both.
    label->adjustSize();
    return label;
}
} // namespace

// Paints the whole picture anew on each call. The translated word MODE is part of the bitmap, so a
// new language needs a new picture; the page number decides only which dot is lit.
QPixmap TfraDiveComputer::DrawBackground(int page)
{
    QPixmap picture(PictureWidth, PictureHeight);
    picture.fill(QColor(70, 74, 82));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The case around the glass.
    QLinearGradient body(0, 0, 0, PictureHeight);
    body.setColorAt(0, QColor(96, 100, 110));
    body.setColorAt(1, QColor(44, 46, 52));
    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(0.5, 0.5, PictureWidth - 1, PictureHeight - 1), 10, 10);
    // The liquid-crystal glass under the labels: from x 40 to the right edge, over the whole height.
    const QRectF glass(40, 2, PictureWidth - 43, PictureHeight - 4);
    QLinearGradient lcd(glass.topLeft(), glass.bottomLeft());
    lcd.setColorAt(0, QColor(196, 212, 188));
    lcd.setColorAt(1, QColor(170, 190, 160));
    painter.setBrush(lcd);
    painter.setPen(QPen(QColor(30, 34, 36), 1));
    painter.drawRoundedRect(glass, 5, 5);
    // Dividers between the display's fields, clear of the label places.
    painter.setPen(QPen(QColor(120, 140, 116), 1));
    // The half coordinates put a line one pixel wide exactly on one row or column. On whole
    // coordinates antialiasing would spread it over two paler ones.
    painter.drawLine(QPointF(44, 36.5), QPointF(PictureWidth - 7, 36.5));
    painter.drawLine(QPointF(44, 74.5), QPointF(PictureWidth - 7, 74.5));
    painter.drawLine(QPointF(108.5, 77), QPointF(108.5, PictureHeight - 6));
    painter.drawLine(QPointF(108.5, 4), QPointF(108.5, 34));
    // On the case left of the glass: the instrument's buttons and which of the three pages is shown.
    painter.setPen(QPen(QColor(30, 30, 34), 1));
    for (int i = 0; i < 2; ++i) {
        painter.setBrush(QColor(150, 154, 162));
        painter.drawEllipse(QPointF(20, 24 + i * 30), 7, 7);
    }
    for (int i = 1; i <= 3; ++i) {
        // The dots stand at x 9, 20 and 31 for pages 1, 2 and 3; for page 2 the one at x 20 is
        // lit.
        painter.setBrush(i == page ? QColor(250, 190, 40) : QColor(60, 62, 68));
        painter.drawEllipse(QPointF(9 + (i - 1) * 11, 98), 4, 4);
    }
    painter.setPen(QColor(220, 220, 224));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(8);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(2, 104, 36, 12), Qt::AlignCenter, tr("MODE"));
    return picture;
}

// Sibling widgets are stacked in the order they are created, so the pictures must be made before
// the labels or they would cover them. The start page is put together here without its handler, so
// m_pageShown stays false.
TfraDiveComputer::TfraDiveComputer(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("fraDiveComputer"));
    setFixedSize(198, 138);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    auto image = [this](const char *name, int page, bool visible) {
        auto *img = new TDisplayImage(this);
        img->setObjectName(QLatin1String(name));
        img->setGeometry(0, 0, PictureWidth, PictureHeight);
        img->setAlignment(Qt::AlignCenter);
        // retranslateUi reads this number back to know which page's picture to draw.
        img->setProperty("page", page);
        img->setVisible(visible);
        return img;
    };
    imgBG = image("imgBG", 3, true);
    imgBG3 = image("imgBG3", 2, false);
    imgBG2 = image("imgBG2", 1, false);
    // Each handler is named after the picture that was clicked, not the one it brings up: a click
    // on imgBG, the picture of page 3, leads to page 1.
    connect(imgBG, &TDisplayImage::clicked, this, [this] { imgBGClick(imgBG); });
    connect(imgBG2, &TDisplayImage::clicked, this, [this] { imgBG2Click(imgBG2); });
    connect(imgBG3, &TDisplayImage::clicked, this, [this] { imgBG3Click(imgBG3); });

    LeftLine = new QFrame(this);
    LeftLine->setFrameShape(QFrame::VLine);
    LeftLine->setFrameShadow(QFrame::Sunken);
    LeftLine->setGeometry(0, 0, 2, PictureHeight + 2);
    BottomLine = new QFrame(this);
    BottomLine->setFrameShape(QFrame::HLine);
    BottomLine->setFrameShadow(QFrame::Sunken);
    BottomLine->setGeometry(0, PictureHeight, 198, 2);

    // The top row stands a little below the form's -1: the fallback for Tahoma has taller digits, whose
    // tops would be cut by the glass' edge.
    constexpr int TopRow = 2;
    // Labels on the same place are alternatives, and each page handler shows one of them:
    // lblCeiling, lblPO2 or lblSACRate here, and likewise in the middle and at the bottom left.
    // Only lblDepth and lblDiveTime belong to all the pages.
    lblCeiling = ValueLabel(this, "lblCeiling", 73, TopRow, 34, 16, QStringLiteral("- -"));
    lblPO2 = ValueLabel(this, "lblPO2", 73, TopRow, 34, 16, QStringLiteral("- -"));
    lblSACRate = ValueLabel(this, "lblSACRate", 73, TopRow, 34, 16, QStringLiteral("- -"));
    lblDepth = ValueLabel(this, "lblDepth", 116, TopRow, 74, 16, QStringLiteral("- - -"));
    lblDecTime = ValueLabel(this, "lblDecTime", 123, 39, 67, 19, QStringLiteral("--"));
    lblAirTime = ValueLabel(this, "lblAirTime", 123, 39, 67, 19, QStringLiteral("--"));
    lblFO = ValueLabel(this, "lblFO", 124, 39, 66, 19, QStringLiteral("--"));
    lblGaugeTime = ValueLabel(this, "lblGaugeTime", 121, 39, 69, 19, QStringLiteral("--"));
    lblTemperature = ValueLabel(this, "lblTemperature", 68, 86, 38, 16, QStringLiteral("---"));
    lblOLF = ValueLabel(this, "lblOLF", 68, 86, 38, 16, QStringLiteral("---"));
    lblPressure = ValueLabel(this, "lblPressure", 65, 86, 41, 16, QStringLiteral("---"));
    lblDiveTime = ValueLabel(this, "lblDiveTime", 117, 86, 73, 16, QStringLiteral("- -"));

    lblTopLeft = CaptionLabel(this, "lblTopLeft", 52, 19, QString());
    // The units' captions are the owner's (the chart frame sets them for the user's units).
    lblDepthFormat = CaptionLabel(this, "lblDepthFormat", 110, 19, tr("DEPTH m"));
    lblMain1 = CaptionLabel(this, "lblMain1", 45, 44, QStringLiteral(" "));
    lblMain2 = CaptionLabel(this, "lblMain2", 45, 52, QStringLiteral(" "));
    lblMain3 = CaptionLabel(this, "lblMain3", 84, 60, QString());
    lblBottomLeft = CaptionLabel(this, "lblBottomLeft", 44, 77, tr("TEMP F"), true);
    Label3 = CaptionLabel(this, "Label3", 110, 77, QString(), true);

    // The labels of page 3, the page at start.
    for (QLabel *l : {lblPO2, lblSACRate, lblAirTime, lblFO, lblGaugeTime, lblOLF, lblPressure})
        l->hide();
    // Comes last because it uses the pictures and captions made above. It also draws the pictures
    // for the first time.
    retranslateUi();
}

void TfraDiveComputer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

void TfraDiveComputer::retranslateUi()
{
    for (TDisplayImage *img : {imgBG, imgBG2, imgBG3}) {
        img->setPixmap(DrawBackground(img->property("page").toInt()));
        img->setToolTip(tr("Click to change display mode"));
    }
    SetCaption(Label3, tr("DIVE TIME"));
    // After a page handler has run, the captions belong to that page. Running it again fetches
    // them in the new language, while the start captions below would be wrong on pages 1 and 2.
    if (m_pageShown) {
        UpdateDisplay();
        return;
    }
    // The face before its first page: the start page's captions.
    SetCaption(lblTopLeft, tr("CEILING"));
    SetCaption(lblMain3, tr("NO DEC TIME"));
}

// Use this for caption changes inside the class: a new text needs a new label size and may need
// another font size.
void TfraDiveComputer::SetCaption(QLabel *caption, const QString &text)
{
    caption->setText(text);
    caption->adjustSize();
    FitCaptions();
}

// Starts again from CaptionPixels on each call, so a caption that was shrunk for a long text grows
// back for a short one.
void TfraDiveComputer::FitCaptions()
{
    // The left captions end before the right column's (lblDepthFormat, Label3): a longer caption of
    // another language is drawn smaller instead of over its neighbour.
    for (QLabel *caption : {lblTopLeft, lblBottomLeft}) {
        if (caption == nullptr)
            continue;
        // For lblTopLeft at x 52 this leaves 110 - 2 - 52 = 56 pixels, for lblBottomLeft at x 44
        // it leaves 64.
        const int room = RightColumn - 2 - caption->x();
        QFont font = caption->font();
        font.setPixelSize(CaptionPixels);
        // Tries 8, 7, 6 and 5 pixels in turn and stays at 5 even if the text is still too wide.
        while (font.pixelSize() > 5 && QFontMetrics(font).horizontalAdvance(caption->text()) > room)
            font.setPixelSize(font.pixelSize() - 1);
        caption->setFont(font);
        caption->adjustSize();
    }
}

// The image must be one of the three pictures and not null, since it is lowered after the loop.
void TfraDiveComputer::ShowOnly(TDisplayImage *image)
{
    for (TDisplayImage *img : {imgBG, imgBG2, imgBG3})
        img->setVisible(img == image);
    // The labels stay above the picture that was shown.
    image->lower();
}

// Brings up page 1. Like the other two handlers it sets the visibility of all value labels except
// lblDiveTime, so it gives the same result from whatever page it is called. In FixedMode it leaves
// before anything has changed.
void TfraDiveComputer::imgBGClick(QObject *)
{
    if (FixedMode)
        return;
    DisplayPage = 1;
    m_pageShown = true;
    ShowOnly(imgBG2);
    SetCaption(lblTopLeft, tr("PO2"));
    lblPO2->show();
    SetCaption(lblMain1, QString());
    SetCaption(lblMain2, QString());
    SetCaption(lblMain3, tr("O2 %"));
    lblFO->show();
    SetCaption(lblBottomLeft, tr("OLF %"));
    lblOLF->show();
    lblDepth->show();
    for (QLabel *l :
         {lblCeiling, lblSACRate, lblGaugeTime, lblDecTime, lblAirTime, lblPressure, lblTemperature})
        l->hide();
    for (QLabel *l : {lblOLF, lblFO, lblPO2})
        l->update();
}

// Brings up page 2, where the rate, the air time and the pressure take the three shared places.
void TfraDiveComputer::imgBG2Click(QObject *)
{
    if (FixedMode)
        return;
    DisplayPage = 2;
    m_pageShown = true;
    ShowOnly(imgBG3);
    SetCaption(lblTopLeft, FixString(12353).toUpper());
    lblSACRate->show();
    SetCaption(lblMain1, QString());
    SetCaption(lblMain2, QString());
    SetCaption(lblMain3, FixString(12389).toUpper());
    lblAirTime->show();
    // This text comes from outside and is read at the time of the call, so a new one shows only
    // after the handler has run again.
    SetCaption(lblBottomLeft, PressureCaption);
    lblPressure->show();
    lblDepth->show();
    for (QLabel *l : {lblCeiling, lblPO2, lblGaugeTime, lblDecTime, lblFO, lblOLF, lblTemperature})
        l->hide();
    for (QLabel *l : {lblPressure, lblSACRate, lblAirTime})
        l->update();
}

// Brings up page 3. It is the one handler without a FixedMode check, because UpdateDisplay uses it
// as the page for that mode.
void TfraDiveComputer::imgBG3Click(QObject *)
{
    DisplayPage = 3;
    m_pageShown = true;
    ShowOnly(imgBG);
    // No ceiling shown, no caption for it.
    auto ceilingCaption = [this] {
        // Looks at the label's present text, so the ceiling value has to be written before
        // UpdateDisplay is called for the caption to match it.
        SetCaption(lblTopLeft, lblCeiling->text().isEmpty() ? QString() : FixString(13383).toUpper());
    };
    ceilingCaption();
    lblPO2->hide();
    lblSACRate->hide();
    lblDecTime->show();
    lblGaugeTime->hide();
    SetCaption(lblMain1, QString());
    SetCaption(lblMain2, QString());
    lblCeiling->show();
    // In this mode lblGaugeTime takes the place of lblDecTime, which was shown a few lines above.
    if (FixedMode) {
        lblDecTime->hide();
        lblGaugeTime->show();
        SetCaption(lblMain3, FixString(13386).toUpper());
        ceilingCaption();
    } else {
        // Both cases use lblDecTime for the number; only the caption tells them apart.
        SetCaption(lblMain3, FixString(Decompression ? 13384 : 13385).toUpper());
    }
    for (QLabel *l : {lblFO, lblAirTime, lblOLF, lblPressure})
        l->hide();
    lblDepth->show();
    lblTemperature->show();
    SetCaption(lblBottomLeft, TemperatureCaption);
    for (QLabel *l : {lblCeiling, lblDecTime, lblTemperature})
        l->update();
}

// FixedMode comes before the page number. The handler it calls also sets DisplayPage to 3, so the
// display stays on page 3 when the mode is switched off later. With a page number other than 1, 2
// or 3 nothing but the repaint below happens.
void TfraDiveComputer::UpdateDisplay()
{
    if (FixedMode)
        imgBG3Click(this);
    else if (DisplayPage == 1)
        imgBGClick(this);
    else if (DisplayPage == 2)
        imgBG2Click(this);
    else if (DisplayPage == 3)
        imgBG3Click(this);
    for (QLabel *l : {lblMain1, lblMain2, lblMain3, lblDepth, lblDiveTime})
        l->update();
}
