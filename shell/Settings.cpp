// The settings dialog (see the header).
#include "Settings.h"

#include "GuardedCall.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a fixed-size dialog from an empty page area above a strip with one right-aligned button.
// The widgets are made without texts; retranslateUi writes them, once at the end of construction
// and again on a language change. A click runs through Button1Click to accept, so a modal caller
// gets the accepted result.
TfrmSettings::TfrmSettings(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSettings"));
    // A single border: the client area keeps its size.
    setFixedSize(663, 463);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    panUserPage = new QWidget(this);
    panUserPage->setObjectName(QStringLiteral("panUserPage"));
    auto *pageLayout = new QVBoxLayout(panUserPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the page area all the height the panel leaves: 463 - 38 = 425 pixels.
    layout->addWidget(panUserPage, 1);

    panBottom = new QWidget(this);
    panBottom->setObjectName(QStringLiteral("panBottom"));
    panBottom->setFixedHeight(38);
    auto *bottom = new QHBoxLayout(panBottom);
    bottom->setContentsMargins(8, 6, 8, 6);
    bottom->addStretch();
    Button1 = new QPushButton(panBottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    bottom->addWidget(Button1);
    layout->addWidget(panBottom);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    // Writes to Button1, so it must run after the button exists.
    retranslateUi();
}

void TfrmSettings::retranslateUi()
{
    setWindowTitle(tr("Settings"));
    Button1->setText(tr("&Close"));
}

void TfrmSettings::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmSettings::Button1Click(QObject *)
{
    GuardedCall("TfrmSettings::Button1Click -> ", [this] { accept(); });
}
