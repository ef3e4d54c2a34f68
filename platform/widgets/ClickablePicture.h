// A picture that reports a click: the splash and the about box close when their picture is clicked.
// The pictures are drawn here in code, in the program's colours, with the product name.
#pragma once

#include <QLabel>

#include <functional>

class ClickablePicture : public QLabel
{
    Q_OBJECT
public:
    // A picture of the given size with the product name on it.
    ClickablePicture(QWidget *parent, const QSize &size);

    // Gives a form of the product pictures (the splash, the about box) its look, "Tahoma" 8 point on teal,
    // the form's transparent colour, and fills it with a picture of the given size that reports clicks.
    // The product picture itself; the dive index prints it as its logo.
    static QPixmap ProductPicture(const QSize &size);

    static ClickablePicture *FillForm(QWidget *form, const char *name, const QSize &size,
                                      std::function<void()> onClick);

    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
