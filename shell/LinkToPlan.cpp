// The link-to-plan form (see the header).
#include "LinkToPlan.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TfrmLinkToPlan *frmLinkToPlan = nullptr;

TfrmLinkToPlan::TfrmLinkToPlan(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmLinkToPlan"));
    setWindowTitle(QStringLiteral("Link To Plan"));
    resize(511, 334);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    tabLinkToFile = new QWidget;
    tabLinkToFile->setObjectName(QStringLiteral("tabLinkToFile"));
    tabLinkToFile->setWindowTitle(QStringLiteral("Link to file"));
    auto *file = new QGridLayout(tabLinkToFile);
    lblLinkToPlan = new QLabel(QStringLiteral("&Link to plan in file:"), tabLinkToFile);
    edtFileName = new QLineEdit(tabLinkToFile);
    edtFileName->setEnabled(false);
    lblLinkToPlan->setBuddy(edtFileName);
    btnBrowse = new QPushButton(QStringLiteral("Browse..."), tabLinkToFile);
    lblChoosePlan = new QLabel(QStringLiteral("&Choose Plan #:"), tabLinkToFile);
    lstPlans = new QListWidget(tabLinkToFile);
    lblChoosePlan->setBuddy(lstPlans);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnLink = new QPushButton(QStringLiteral("Link"), tabLinkToFile);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), tabLinkToFile);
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
    tabLinkCompleted->setWindowTitle(QStringLiteral("Link Completed"));
    auto *done = new QVBoxLayout(tabLinkCompleted);
    lblResult = new QLabel(tabLinkCompleted);
    lblResult->setWordWrap(true);
    done->addWidget(lblResult, 1);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    btnClose = new QPushButton(QStringLiteral("&Close"), tabLinkCompleted);
    btnClose->setEnabled(false);
    closeRow->addWidget(btnClose);
    done->addLayout(closeRow);
    PageControl1->addWidget(tabLinkCompleted);
}

TfrmLinkToPlan::~TfrmLinkToPlan()
{
    if (frmLinkToPlan == this)
        frmLinkToPlan = nullptr;
}
