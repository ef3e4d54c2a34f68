// The link-to-plan form (see the header).
#include "LinkToPlan.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Builds a two-page dialog in code: one page with a file name, a plan list and its buttons, the
// other with a result text and a close button. The constructor creates the widgets and leaves
// their fixed texts to retranslateUi, which runs at its end and again when changeEvent sees a
// language change. The stack shows the page added first until another is made current.
TfrmLinkToPlan *frmLinkToPlan = nullptr;

TfrmLinkToPlan::TfrmLinkToPlan(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmLinkToPlan"));
    resize(511, 334);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    // Created without a parent: addWidget further down hands the page to the stack, which then
    // owns it and the controls on it.
    tabLinkToFile = new QWidget;
    tabLinkToFile->setObjectName(QStringLiteral("tabLinkToFile"));
    auto *file = new QGridLayout(tabLinkToFile);
    lblLinkToPlan = new QLabel(tabLinkToFile);
    edtFileName = new QLineEdit(tabLinkToFile);
    edtFileName->setEnabled(false);
    lblLinkToPlan->setBuddy(edtFileName);
    btnBrowse = new QPushButton(tabLinkToFile);
    lblChoosePlan = new QLabel(tabLinkToFile);
    lstPlans = new QListWidget(tabLinkToFile);
    // The buddy gives the ampersand in the label's text its effect: with "&Choose Plan #:" Alt+C
    // moves the focus to the list.
    lblChoosePlan->setBuddy(lstPlans);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnLink = new QPushButton(tabLinkToFile);
    btnCancel = new QPushButton(tabLinkToFile);
    buttons->addWidget(btnLink);
    buttons->addWidget(btnCancel);
    file->addWidget(lblLinkToPlan, 0, 0, 1, 2);
    file->addWidget(edtFileName, 1, 0);
    file->addWidget(btnBrowse, 1, 1);
    file->addWidget(lblChoosePlan, 2, 0, 1, 2);
    file->addWidget(lstPlans, 3, 0, 1, 2);
    file->addLayout(buttons, 4, 0, 1, 2);
    PageControl1->addWidget(tabLinkToFile);

    tabLinkCompleted = new QWidget;
    tabLinkCompleted->setObjectName(QStringLiteral("tabLinkCompleted"));
    auto *done = new QVBoxLayout(tabLinkCompleted);
    lblResult = new QLabel(tabLinkCompleted);
    lblResult->setWordWrap(true);
    // The stretch of 1 gives the label the spare height and keeps the button row at the bottom
    // edge.
    done->addWidget(lblResult, 1);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    btnClose = new QPushButton(tabLinkCompleted);
    btnClose->setEnabled(false);
    closeRow->addWidget(btnClose);
    done->addLayout(closeRow);
    PageControl1->addWidget(tabLinkCompleted);
    // Has to come last, because it uses labels and buttons of both pages.
    retranslateUi();
}

void TfrmLinkToPlan::retranslateUi()
{
    setWindowTitle(tr("Link To Plan"));
    tabLinkToFile->setWindowTitle(tr("Link to file"));
    lblLinkToPlan->setText(tr("&Link to plan in file:"));
    btnBrowse->setText(tr("Browse..."));
    lblChoosePlan->setText(tr("&Choose Plan #:"));
    btnLink->setText(tr("Link"));
    btnCancel->setText(tr("Cancel"));
    tabLinkCompleted->setWindowTitle(tr("Link Completed"));
    btnClose->setText(tr("&Close"));
}

void TfrmLinkToPlan::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

TfrmLinkToPlan::~TfrmLinkToPlan()
{
    // Destroying some other instance must leave the global pointer to the resident form alone.
    if (frmLinkToPlan == this)
        frmLinkToPlan = nullptr;
}
