// The clickable product picture of the splash and the about box (see the header).
#include "ClickablePicture.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

// Paints the product picture and offers it as a label that reports left clicks through a callback.
// FillForm colours a form, puts such a label in it and fixes both to the same size, so the picture
// covers the form exactly. The picture can also be taken alone, without any widget.
QPixmap ClickablePicture::ProductPicture(const QSize &size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient sea(0, 0, 0, size.height());
    sea.setColorAt(0.0, QColor(0, 96, 160));
    sea.setColorAt(1.0, QColor(0, 24, 56));
    painter.fillRect(picture.rect(), sea);
    painter.setPen(QColor(235, 235, 235));
    QFont title(QStringLiteral("Tahoma"));
    // The title scales with the height: at 360 pixels the letters are 40 high, in a band 60 high
    // that starts 18 from the top.
    title.setPixelSize(size.height() / 9);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, size.height() / 20, size.width(), size.height() / 6), Qt::AlignCenter,
                     QStringLiteral("Varvik Abyssor"));
    return picture;
}

ClickablePicture::ClickablePicture(QWidget *parent, const QSize &size) : QLabel(parent)
{
    setPixmap(ProductPicture(size));
    setFixedSize(size);
}

ClickablePicture *ClickablePicture::FillForm(QWidget *form, const char *name, const QSize &size,
                                             std::function<void()> onClick)
{
    form->setFont(QFont(QStringLiteral("Tahoma"), 8));
    QPalette colours = form->palette();
    colours.setColor(QPalette::Window, QColor(0, 128, 128));
    colours.setColor(QPalette::WindowText, Qt::white);
    form->setPalette(colours);
    form->setAutoFillBackground(true);

    // The form is the parent and so deletes the picture; the returned pointer is not the caller's
    // to delete.
    auto *picture = new ClickablePicture(form, size);
    picture->setObjectName(QString::fromLatin1(name));
    picture->OnClick = std::move(onClick);
    form->setFixedSize(size);
    return picture;
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Qt sends the release to the widget that was pressed, even when the mouse has left it, so
    // dragging off the picture before letting go cancels the click. An empty OnClick is skipped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
}
