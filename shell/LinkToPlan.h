// The form that links a dive to a plan in a plan file: two pages whose tabs are hidden, the choice of
// file and plan, and the result. It is created at start-up and lives to the end of the program; nothing
// of the program shows it, and none of its controls acts.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

class TfrmLinkToPlan : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLinkToPlan(QWidget *owner = nullptr);
    ~TfrmLinkToPlan() override;

    // The form's texts in the language in force; the result is set by the link.
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;

public:
    QStackedWidget *PageControl1;
    QWidget *tabLinkToFile;
    QLabel *lblLinkToPlan;
    QLineEdit *edtFileName;
    QPushButton *btnBrowse;
    QLabel *lblChoosePlan;
    QListWidget *lstPlans;
    QPushButton *btnLink;
    QPushButton *btnCancel;
    QWidget *tabLinkCompleted;
    QLabel *lblResult;
    QPushButton *btnClose;
};

// The resident form, created at start-up.
extern TfrmLinkToPlan *frmLinkToPlan;
