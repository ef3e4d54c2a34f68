// The window shown while the logbook program starts: the product picture with the four-part version,
// which the start-up code writes into lblVersion. A click on the picture closes it, and a closed splash
// frees itself, so the start-up code keeps a guarded pointer and leaves a splash alone that is gone.
#pragma once

#include <QWidget>

class ClickablePicture;
class QLabel;

class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *owner = nullptr);

    ClickablePicture *imgSplash;
    QLabel *lblVersion;
    QLabel *Label1;

    void imgSplashClick();
    // The legal notice in the language in force; the version is the product's name and a figure.
    void retranslateUi();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void FormClose();
};
