// The picture viewer (see the header).
#include "ImageViewer.h"

#include "GuardedCall.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

// Shows one picture in a modal dialog, either scaled down to the window or at its own size with
// scroll bars. ShowImageViewer builds the dialog on the stack and hands the picture to SetPicture,
// which checks the box and runs the same handler as a click. That handler switches the scroll area
// and the image widget together, since the widget's size decides the rectangle in which paintEvent
// draws.
TfrmImageViewer *frmImageViewer = nullptr;

TViewerImage::TViewerImage(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("Image3"));
    setCursor(Qt::PointingHandCursor);
}

void TViewerImage::SetPicture(const QImage &picture)
{
    m_picture = picture;
    updateGeometry();
    update();
}

void TViewerImage::SetProportional(bool proportional)
{
    m_proportional = proportional;
    update();
}

QSize TViewerImage::sizeHint() const
{
    return m_picture.size();
}

QRect TViewerImage::PictureRect() const
{
    // An 800 x 600 picture in a 400 x 400 widget becomes 400 x 300 and is drawn at left 0, top 50.
    // A 100 x 100 one is not enlarged and starts at 150, 150.
    QSize size = m_picture.size();
    if (m_proportional && (size.width() > width() || size.height() > height()))
        size.scale(this->size(), Qt::KeepAspectRatio);
    // Centred; a picture larger than the image starts at its top left corner.
    const int left = std::max(0, (width() - size.width()) / 2);
    const int top = std::max(0, (height() - size.height()) / 2);
    return QRect(QPoint(left, top), size);
}

void TViewerImage::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PictureRect(), m_picture);
}

TfrmImageViewer::TfrmImageViewer(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmImageViewer"));
    resize(386, 343);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(20);
    auto *top = new QHBoxLayout(Panel1);
    top->setContentsMargins(6, 0, 6, 0);
    chkFit = new QCheckBox(Panel1);
    chkFit->setObjectName(QStringLiteral("chkFit"));
    top->addWidget(chkFit);
    top->addStretch();
    layout->addWidget(Panel1);

    imgPanel = new QScrollArea(this);
    imgPanel->setObjectName(QStringLiteral("imgPanel"));
    imgPanel->setFrameShape(QFrame::NoFrame);
    imgPanel->setAlignment(Qt::AlignCenter);
    // Created without an owner because setWidget makes the scroll area its parent, which then
    // frees it.
    Image3 = new TViewerImage;
    imgPanel->setWidget(Image3);
    layout->addWidget(imgPanel, 1);

    connect(chkFit, &QCheckBox::clicked, this, [this] { chkFitClick(chkFit); });
    retranslateUi();

    // Centred on the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TfrmImageViewer::retranslateUi()
{
    setWindowTitle(tr("Image viewer"));
    chkFit->setText(tr("Fit to page"));
}

void TfrmImageViewer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmImageViewer::SetPicture(const QImage &picture)
{
    GuardedCall("TfrmImageViewer::SetPicture -> ", [&] {
        Image3->SetPicture(picture);
        m_naturalWidth = picture.width();
        m_naturalHeight = picture.height();
        Image3->SetProportional(false);
        chkFit->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand; otherwise the new
        // picture would keep the mode set before.
        chkFitClick(chkFit);
    });
}

void TfrmImageViewer::chkFitClick(QObject *)
{
    GuardedCall("TfrmImageViewer::chkFitClick -> ", [this] {
        if (chkFit->isChecked()) {
            // The image takes the scroll box's whole client area and scales the picture into it.
            imgPanel->setWidgetResizable(true);
            Image3->SetProportional(true);
            imgPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            imgPanel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        } else {
            // Resizing by the scroll area must be off before the image gets its natural size, or
            // the area would fit it to the viewport again.
            imgPanel->setWidgetResizable(false);
            Image3->SetProportional(false);
            Image3->resize(m_naturalWidth, m_naturalHeight);
            imgPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            imgPanel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        }
    });
}

void ShowImageViewer(QWidget *owner, const QString &caption, const QImage &picture)
{
    GuardedCall("ShowImageViewer -> ", [&] {
        TfrmImageViewer viewer(owner != nullptr ? owner->window() : nullptr);
        frmImageViewer = &viewer;
        viewer.setWindowTitle(caption);
        viewer.SetPicture(picture);
        viewer.exec();
        frmImageViewer = nullptr;
    });
    // Repeated outside the guarded body, because an exception there skips the reset inside and
    // would leave the pointer on a viewer that is gone.
    frmImageViewer = nullptr;
}
