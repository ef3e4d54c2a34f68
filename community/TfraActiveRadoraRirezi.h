// The community account page of the main window's bottom area: the current user's user name and password
// on the community service, and a picture that opens the service's web site in the browser.
//
// The owner moves the data module's item data set (TreeSlot) to the current user's row before it shows
// the page and calls SetDB when it hands the data module out. The user name is the row's T_CUSTOM2, posted
// as soon as the field is left. The password field never holds the clear password: it shows one "*" per
// character of the stored one; a typed password goes to the data module, which keeps it sealed, and a
// field left as it was stores nothing.
#pragma once

#include <QFrame>

class QGroupBox;
class QLabel;
class QLineEdit;
class TNembo9Data;

class TfraActiveRadoraRirezi : public QFrame
{
    Q_OBJECT
public:
    // The fields' colour, the class library's value (0x00BBGGRR): red, green and blue 248.
    static constexpr unsigned FieldColour = 16316664;

    explicit TfraActiveRadoraRirezi(QWidget *owner = nullptr);

    // The service's web address, the group box's caption and what the picture opens: the INI file's
    // community section, key "WebAddress".
    static QString WebAddress();

    void SetDB(TNembo9Data *db);

    // Published handlers.
    void dxVScomUNameExit();
    void dxVScomPwdExit();
    void imgOpenRadoraRireziClick();
    void imgOpenRadoraRireziMouseDown();
    void imgOpenRadoraRireziMouseUp();

    TNembo9Data *m_db = nullptr;

    // Controls.
    QFrame *tabRadorarirezi1 = nullptr;
    QGroupBox *grpRadoraRirezi = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *dxVScomUName = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *dxVScomPwd = nullptr;
    QFrame *Bevel1 = nullptr;
    QLabel *imgOpenRadoraRirezi = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The owner moves the item data set to the user's row before it shows the page: read it again.
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    // Reads the user name and the password's length from the user row into the fields.
    void LoadFields();
    void UserNameEdited(const QString &text);

    bool m_bound = false;
    bool m_passwordTyped = false;
};
