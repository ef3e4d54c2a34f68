// The about box (see the header).
#include "About.h"

#include "ClickablePicture.h"
#include "FormPlacement.h"
#include "GuardedCall.h"
#include "VersionInfo.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include <memory>

// Builds a frameless dialog whose picture and button both lead to btnCloseClick, which accepts the
// box. The constructor creates the children first, then fills in the version once, sets the
// translated texts and centres the result. A later language change arrives through changeEvent,
// which runs retranslateUi again and leaves the version as it is.
TAbout::TAbout(QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("About"));
    imgBG = ClickablePicture::FillForm(this, "imgBG", QSize(321, 313), [this] { btnCloseClick(); });

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->move(24, 88);
    // The label lies over the picture, so the mouse must reach what is beneath it; otherwise a
    // click on the text would not close the box.
    lblVersion->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblVersion->setProperty("showsData", true);

    lblNotice = new QLabel(this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->move(24, 120);
    lblNotice->setAttribute(Qt::WA_TransparentForMouseEvents);

    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(120, 184, 81, 25);
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    GuardedCall("TAbout::TAbout -> ", [this] {
        const auto version = std::make_unique<VersionInfo>();
        lblVersion->setText(version->GetVersionText(true, true, true, true));
        lblVersion->adjustSize();
    });
    // Needs lblNotice and btnClose to exist, and sizes both to their texts.
    retranslateUi();
    CentreOnScreen(this);
}

void TAbout::retranslateUi()
{
    lblNotice->setText(tr("Copyright (C) Varvik. All rights reserved."));
    lblNotice->adjustSize();
    btnClose->setText(tr("&Close"));
    // The design's width, or the text's where a language needs more.
    btnClose->resize(ButtonWidthFor(btnClose, 81), btnClose->height());
}

void TAbout::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TAbout::btnCloseClick()
{
    GuardedCall("TAbout::btnCloseClick -> ", [this] { accept(); });
}
