// The login dialog: the diver chooses a logbook user and proves it with the user's password, or creates a
// new user. One resident instance (frmLogin) serves the whole run; the main window hands it the data
// module, fills its list and runs it modally, and reads SelectedUserId after an OK result.
#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TDBLookupCombo;
class TNembo9Data;

class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    enum : int { mrOk = 1, mrCancel = 2 };

    explicit TfrmLogin(QWidget *owner = nullptr);
    ~TfrmLogin() override;

    // Keeps the data module (not owned), forgets the user list and the chosen user, and sets the remember
    // box from Settings/Remember.
    void SetDB(TNembo9Data *data);
    // (Re)loads the list of users ordered by name and chooses the given user (none for an id no user has).
    void GetUserList(int userItemId);

    // The user of the last successful login or the user created last; -1 until then.
    int SelectedUserId = -1;

    // The title, labels, check box and buttons of both pages in the language in force.
    void retranslateUi();

    QStackedWidget *PageControl1;
    QWidget *tabLogin;
    QWidget *tabNewUser;
    QLabel *lblUserName;
    TDBLookupCombo *dxUserName;
    QLabel *lblPassword;
    QLineEdit *txtPassword;
    QCheckBox *chkRememberUser;
    QFrame *Bevel1;
    QPushButton *btnNewUser;
    QPushButton *btnLogin;
    QPushButton *btnCancelLogin;
    QLabel *lblNewUser;
    QLineEdit *txtNewUser;
    QLabel *lblNewPassword;
    QLineEdit *txtNewPassword;
    QFrame *Bevel2;
    QPushButton *btnCreate;
    QPushButton *btnCancel;

    void btnLoginClick();
    void btnNewUserClick();
    void btnCreateClick();
    void btnCancelClick();
    void txtNewUserChange(const QString &text);

    // Escape: back to the login page from the new-user page, Cancel (modal result 2) on the login page.
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void FormShow();

private:
    void ShowLoginPage();
    // Whether the text is the installation's master password; false while none is configured.
    static bool IsMasterPassword(const QString &password);

    TNembo9Data *m_data = nullptr;
    int m_userListSlot = -1;
};

// The resident login dialog, created at start-up right after the main window.
extern TfrmLogin *frmLogin;
