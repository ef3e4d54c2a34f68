// The simulator's instrument face: the drawn face, the labels and the page rules.
#include "simulator/widgets/TfraDiveComputer.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace sondrel
{

namespace
{

// The face: a dark case with a light display window, drawn rather than loaded.
class FacePicture : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(20, 20, 20), 2));
        p.setBrush(QColor(55, 60, 70));
        // The pen is 2 pixels wide and centred on its path, so the rectangle is drawn 1 pixel
        // inside the widget's edge; without the inset, half of the line would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 18, 18);
        p.setPen(QPen(QColor(90, 95, 80), 1));
        p.setBrush(QColor(196, 208, 176));
        p.drawRoundedRect(QRectF(20, 10, 127, 118), 8, 8);
    }
};

// The font size is in pixels rather than points, so the text fits its place on the fixed-size face
// whatever the screen's resolution setting. The translucent background lets the drawn face show
// through.
QLabel *MakeLabel(QWidget *parent, int x, int y, const QString &family, int pixels, const QString &text)
{
    auto *label = new QLabel(text, parent);
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(true);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// No layout manages these labels, so each one must be resized to its new text here; otherwise a
// longer text would be cut off at the old width.
void SetText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->adjustSize();
}

} // namespace

TfraDiveComputer::TfraDiveComputer(QWidget *owner) : QFrame(owner)
{
    setFixedSize(Width, Height);
    setCursor(Qt::PointingHandCursor);
    // The face is created before the labels because later siblings stack above earlier ones;
    // created after them, it would cover them.
    BG_image = new FacePicture(this);
    BG_image->setGeometry(0, 0, Width, Height);
    const QString tahoma = QStringLiteral("Tahoma");
    const QString small = QStringLiteral("Small Fonts");
    lblD1 = MakeLabel(this, 38, 15, tahoma, 16, QStringLiteral("- -"));
    lblDepth = MakeLabel(this, 98, 15, tahoma, 16, QStringLiteral("- - -"));
    lblTopLeft = MakeLabel(this, 28, 35, small, 9, QString());
    lblDepthFormat = MakeLabel(this, 83, 35, small, 9, QString());
    lblMain1 = MakeLabel(this, 45, 44, small, 8, QString());
    lblMain2 = MakeLabel(this, 45, 52, small, 8, QString());
    lblD3 = MakeLabel(this, 103, 50, tahoma, 21, QStringLiteral("---"));
    lblMain3 = MakeLabel(this, 66, 76, small, 8, QString());
    lblBottomLeft = MakeLabel(this, 28, 93, small, 9, QString());
    Label3 = MakeLabel(this, 86, 93, small, 9, QString());
    lblD2 = MakeLabel(this, 42, 102, tahoma, 16, QStringLiteral("- -"));
    lblDiveTime = MakeLabel(this, 99, 102, tahoma, 16, QStringLiteral("- - -"));
    int tag = 1;
    // The list holds the members' addresses, since the pointers have no value until this loop sets
    // them. Tags 1 to 3 put the markers at y 35, 65 and 95, and the tag is also the page number
    // that mode_1Click reads back.
    for (QLabel **marker : {&mode_1, &mode_2, &mode_3}) {
        *marker = MakeLabel(this, 8, 5 + 30 * tag, QString(), 11, QString::number(tag));
        (*marker)->setProperty("tag", tag);
        (*marker)->setVisible(false);
        (*marker)->installEventFilter(this);
        ++tag;
    }
    for (QWidget *w :
         std::initializer_list<QWidget *>{BG_image, lblTopLeft, lblD1, lblD2, lblD3, lblMain3, lblDepth,
                                          lblDepthFormat, lblBottomLeft, lblDiveTime, Label3})
        w->installEventFilter(this);
    // Both captions need their text before retranslateUi runs, as it writes depthcaption to the
    // face.
    depthcaption = tr("DEPTH m");
    pressurecaption = tr("BAR");
    retranslateUi();
}

void TfraDiveComputer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

// Once values have been shown, a language change goes through UpdateDisplay, so the current page
// keeps its figures and only the wording changes.
void TfraDiveComputer::retranslateUi()
{
    BG_image->setToolTip(tr("Click to change display mode"));
    SetText(Label3, tr("DIVE TIME"));
    if (m_updated) {
        UpdateDisplay();
        return;
    }
    // The face as it looks before the first update.
    SetText(lblTopLeft, tr("CEILING"));
    SetText(lblDepthFormat, depthcaption);
    SetText(lblMain3, tr("NO DEC TIME"));
    SetText(lblBottomLeft, tr("TEMP F"));
}

// A valid tag property tells a marker from the other watched widgets: a marker selects its own
// page, anything else turns to the next one. Returning true ends the handling of the release, so
// the clicked widget never sees it.
bool TfraDiveComputer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        auto *marker = qobject_cast<QLabel *>(watched);
        if (marker && marker->property("tag").isValid())
            mode_1Click(marker);
        else
            BG_imageClick();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TfraDiveComputer::UpdateDisplay()
{
    m_updated = true;
    SetText(lblMain1, QString());
    SetText(lblMain2, QString());
    SetText(lblDepthFormat, depthcaption);
    // The marker whose tag equals the page is bold and the other two are not, so this must run at
    // every page change.
    for (QLabel *marker : {mode_1, mode_2, mode_3}) {
        QFont font = marker->font();
        font.setUnderline(true);
        font.setBold(marker->property("tag").toInt() == page);
        marker->setFont(font);
    }
    const auto whole = [](int v) { return QString::number(v); };
    switch (page) {
    case 1:
        SetText(lblTopLeft, ceiling > 0 ? tr("CEILING") : QString());
        SetText(lblD1, ceiling > 0 ? QString::number(ceiling, 'f', 1) : QString());
        SetText(lblBottomLeft, QString());
        SetText(lblD2, QString());
        // The largest time shown is 99; from 100 on the field holds dashes, for an ascent time as
        // well as a no-decompression time.
        SetText(lblD3, time > 99 ? QStringLiteral("---") : whole(time));
        SetText(lblMain3, deco ? tr("ASC TIME") : tr("NO DEC TIME"));
        break;
    case 2:
        SetText(lblTopLeft, tr("PO2"));
        SetText(lblD1, QString::number(po2, 'f', 1));
        SetText(lblBottomLeft, tr("OLF"));
        SetText(lblD2, whole(olf));
        SetText(lblD3, whole(o2percent));
        SetText(lblMain3, tr("O2 %"));
        break;
    case 3:
        SetText(lblTopLeft, tr("SAC"));
        SetText(lblD1, QString::number(sacrate, 'f', 1));
        SetText(lblBottomLeft, pressurecaption);
        // A negative pressure is shown as dashes, whereas a negative air time is shown as 0.
        SetText(lblD2, tankpressure < 0 ? QStringLiteral("---") : whole(tankpressure));
        SetText(lblD3, whole(airtime < 0 ? 0 : airtime));
        SetText(lblMain3, tr("AIR TIME"));
        break;
    // A page outside 1 to 3 leaves the page fields as they were; depth and dive time are still
    // written below.
    default:
        break;
    }
    SetText(lblDepth, QString::number(depth, 'f', 1));
    // Integer division drops the started minute: 119 s shows as 1.
    SetText(lblDiveTime, whole(divetime / 60));
}

void TfraDiveComputer::Clear()
{
    depth = ceiling = po2 = sacrate = 0;
    time = airtime = olf = o2percent = divetime = tankpressure = 0;
    UpdateDisplay();
}

void TfraDiveComputer::BG_imageClick()
{
    // Cycles 1, 2, 3 and back to 1: page 3 gives 3 % 3 + 1 = 1.
    page = page % 3 + 1;
    UpdateDisplay();
}

void TfraDiveComputer::mode_1Click(QLabel *marker)
{
    page = marker->property("tag").toInt();
    UpdateDisplay();
}

} // namespace sondrel
