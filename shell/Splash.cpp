// The start-up splash (see the header).
#include "Splash.h"

#include "ClickablePicture.h"
#include "FormPlacement.h"
#include "GuardedCall.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>

// Lays two labels over a clickable picture in a frameless window that stays on top, and centres it
// on the screen. A click leads through imgSplashClick to close, whose close event reaches
// FormClose and schedules the deletion, so closing from code ends the same way. The window must
// therefore be created with new.
TfrmSplash::TfrmSplash(QWidget *owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    imgSplash = ClickablePicture::FillForm(this, "imgSplash", QSize(640, 375), [this] { imgSplashClick(); });

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont bold = font();
    bold.setBold(true);
    lblVersion->setFont(bold);
    lblVersion->setGeometry(275, 88, 300, 16); // wide enough for any version text
    // Without this the label, which lies over the picture, would take the click meant to close the
    // window.
    lblVersion->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblVersion->setProperty("showsData", true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setGeometry(59, 232, 550, 105);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);

    retranslateUi();
    CentreOnScreen(this);
}

void TfrmSplash::retranslateUi()
{
    Label1->setText(
        tr("Varvik Abyssor is a trademark of Varvik. This program is protected by copyright law and "
           "international treaties. Unauthorized reproduction or distribution of this program, or "
           "any portion of it, may result in severe civil and criminal penalties."));
}

void TfrmSplash::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void TfrmSplash::imgSplashClick()
{
    GuardedCall("TfrmSplash::imgSplashClick -> ", [this] { close(); });
}

void TfrmSplash::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    FormClose();
}

void TfrmSplash::FormClose()
{
    // Deletion waits for the event loop, because closeEvent, close and perhaps the picture's click
    // handler are still running on this object.
    GuardedCall("TfrmSplash::FormClose -> ", [this] { deleteLater(); });
}
