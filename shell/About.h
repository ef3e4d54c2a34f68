// The about box of the Help menu: the product picture, the four-part version and the legal notice. The
// main window creates it per use, runs it modally and frees it.
#pragma once

#include <QDialog>

class ClickablePicture;
class QLabel;
class QPushButton;

class TAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TAbout(QWidget *owner = nullptr);

    ClickablePicture *imgBG;
    QLabel *lblVersion;
    QLabel *lblNotice;
    QPushButton *btnClose;

    // Closes the box; the handler of both the Close button and the picture.
    void btnCloseClick();
    // The notice and the button in the language in force; the version is a figure.
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;
};
