// The login dialog (see the header).
#include "Login.h"

#include "DBLookupCombo.h"
#include "FormPlacement.h"
#include "GuardedCall.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/IniFile.h"
#include "platform/PasswordHash.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

// Signs a user in by password, or creates a new user, on two pages of one dialog. SetDB has to
// come first, since the user list, the password check and the creation all go through the data
// module it stores; GetUserList then opens the data set behind the name box. A successful login
// saves the choice in the INI file, sets SelectedUserId and closes the dialog with mrOk. Creating
// a user only leads back to the login page with that user chosen, and the dialog stays open for
// the login itself.
TfrmLogin *frmLogin = nullptr;

namespace
{

const QString kSettings = QStringLiteral("Settings");
const QString kRemember = QStringLiteral("Remember");
const QString kUserToRemember = QStringLiteral("UserToRemember");
// The installation's master password, kept as a password hash (never in the clear); no built-in value.
const QString kMasterPassword = QStringLiteral("MasterPassword");

// Returns the pointer in its own type, so a control can be created, named, positioned and assigned
// to its member in one expression.
template <class W> W *place(W *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// The texts of the labels and buttons are set by retranslateUi.
QLabel *label(QWidget *page, const char *name, int top)
{
    auto *l = place(new QLabel(page), name, 16, top, 200, 14);
    return l;
}

// The buttons share one row at top 140, below the bevel at 128. The width given here is only a
// starting value, which retranslateUi adjusts to the text.
QPushButton *button(QWidget *page, const char *name, int left, int width)
{
    auto *b = place(new QPushButton(page), name, left, 140, width, 25);
    // Only the form's default button answers Enter, as on the class library's forms.
    b->setAutoDefault(false);
    return b;
}

// The right end of the button row and the gap between two buttons, as the design places them.
constexpr int rowEnd = 348;
constexpr int buttonGap = 6;

QFrame *bevel(QWidget *page, const char *name)
{
    auto *line = place(new QFrame(page), name, 8, 128, 348, 2);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

TfrmLogin::TfrmLogin(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmLogin"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(235, 235, 235));
    setPalette(colours);
    setAutoFillBackground(true);
    setFixedSize(364, 193);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 0, 364, 193);

    tabLogin = new QWidget;
    tabLogin->setObjectName(QStringLiteral("tabLogin"));
    lblUserName = label(tabLogin, "lblUserName", 12);
    dxUserName = place(new TDBLookupCombo(tabLogin), "dxUserName", 16, 28, 332, 21);
    lblPassword = label(tabLogin, "lblPassword", 56);
    txtPassword = place(new QLineEdit(tabLogin), "txtPassword", 16, 72, 332, 21);
    txtPassword->setEchoMode(QLineEdit::Password);
    chkRememberUser = place(new QCheckBox(tabLogin), "chkRememberUser", 16, 102, 332, 17);
    Bevel1 = bevel(tabLogin, "Bevel1");
    btnNewUser = button(tabLogin, "btnNewUser", 16, 112);
    btnLogin = button(tabLogin, "btnLogin", 192, 75);
    btnCancelLogin = button(tabLogin, "btnCancelLogin", 273, 75);
    // Enter in a field of this page triggers the login. On the new-user page txtNewUserChange
    // gives this role to the create button, and ShowLoginPage gives it back.
    btnLogin->setDefault(true);
    PageControl1->addWidget(tabLogin);

    tabNewUser = new QWidget;
    tabNewUser->setObjectName(QStringLiteral("tabNewUser"));
    lblNewUser = label(tabNewUser, "lblNewUser", 12);
    txtNewUser = place(new QLineEdit(tabNewUser), "txtNewUser", 16, 28, 332, 21);
    lblNewPassword = label(tabNewUser, "lblNewPassword", 56);
    txtNewPassword = place(new QLineEdit(tabNewUser), "txtNewPassword", 16, 72, 332, 21);
    txtNewPassword->setEchoMode(QLineEdit::Password);
    Bevel2 = bevel(tabNewUser, "Bevel2");
    btnCreate = button(tabNewUser, "btnCreate", 192, 75);
    btnCancel = button(tabNewUser, "btnCancel", 273, 75);
    PageControl1->addWidget(tabNewUser);

    connect(btnLogin, &QPushButton::clicked, this, [this] { btnLoginClick(); });
    connect(btnCancelLogin, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnNewUser, &QPushButton::clicked, this, [this] { btnNewUserClick(); });
    connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(txtNewUser, &QLineEdit::textChanged, this,
            [this](const QString &text) { txtNewUserChange(text); });
    retranslateUi();
}

void TfrmLogin::retranslateUi()
{
    setWindowTitle(tr("Log in"));
    lblUserName->setText(tr("Username"));
    lblPassword->setText(tr("Password"));
    chkRememberUser->setText(tr("Remember this username and password"));
    btnNewUser->setText(tr("Create new user..."));
    btnLogin->setText(tr("&Login"));
    btnCancelLogin->setText(tr("Cancel"));
    lblNewUser->setText(tr("Username"));
    lblNewPassword->setText(tr("Password"));
    btnCreate->setText(tr("Create &user"));
    btnCancel->setText(tr("&Cancel"));
    // The buttons keep the design's places, right-aligned at the bevel's end, and grow where a language
    // needs more room; "Create new user..." keeps its left edge.
    btnNewUser->resize(ButtonWidthFor(btnNewUser, 112), btnNewUser->height());
    // The right button of each pair is placed first, because the left one is measured from its x.
    // With both widths at 75 they stand at 348 - 75 = 273 and 273 - 6 - 75 = 192; if the right one
    // needs 90, they move to 258 and 177.
    for (const auto &[first, second] : {std::pair{btnLogin, btnCancelLogin}, {btnCreate, btnCancel}}) {
        second->setGeometry(rowEnd - ButtonWidthFor(second, 75), second->y(), ButtonWidthFor(second, 75),
                            second->height());
        first->setGeometry(second->x() - buttonGap - ButtonWidthFor(first, 75), first->y(),
                           ButtonWidthFor(first, 75), first->height());
    }
}

void TfrmLogin::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

TfrmLogin::~TfrmLogin()
{
    if (frmLogin == this)
        frmLogin = nullptr;
}

void TfrmLogin::SetDB(TNembo9Data *data)
{
    GuardedCall("Login::SetDB -> ", [&] {
        m_data = data;
        // A slot number has a meaning only in the module that gave it out; -1 makes the next
        // GetUserList create a data set in the new module.
        m_userListSlot = -1;
        SelectedUserId = -1;
        dxUserName->SetListSource(nullptr, QString(), QString());
        chkRememberUser->setChecked(TIniFile(platform::IniFilePath()).ReadBool(kSettings, kRemember, false));
    });
}

// The first call creates the data set and keeps its slot, later calls run the query again in the
// same slot, so a user created in the meantime appears. Without a data module nothing changes.
void TfrmLogin::GetUserList(int userItemId)
{
    GuardedCall("Login::GetUserList -> ", [&] {
        if (m_data == nullptr)
            return;
        const QString sql = QStringLiteral("SELECT * FROM ITEMS WHERE TYPE = 0 ORDER BY NAME");
        if (m_userListSlot == -1)
            m_userListSlot = m_data->CreateDataSet(sql, nullptr, QString(), QString(), clUseClient,
                                                   ltPessimistic, 1000, ctKeyset);
        else
            m_data->RefreshDataSet2(m_userListSlot, sql);
        // Creation failed. The slot stays -1, so the next call tries to create the data set again.
        if (m_userListSlot == -1)
            return;
        m_data->OpenDataSet(m_userListSlot);
        dxUserName->SetListSource(m_data->GetDataSetSource(m_userListSlot), QStringLiteral("ITEMID"),
                                  QStringLiteral("NAME"));
        dxUserName->SetKeyValue(userItemId);
        // A password typed for the previous choice must not stay beside the new one.
        txtPassword->clear();
    });
}

// Each failed check shows its message and returns without closing the dialog, so the user can try
// again.
void TfrmLogin::btnLoginClick()
{
    GuardedCall("Login::btnLoginClick -> ", [&] {
        const QVariant chosen = dxUserName->KeyValue();
        if (chosen.isNull()) {
            platform::ShowMessage(FixString(13100));
            return;
        }
        // btnCreateClick trims the password in the same way, so " abc " is created and checked as
        // "abc".
        const QString password = txtPassword->text().trimmed();
        const int user = chosen.toInt();
        // The order matters: the null test keeps the call off a missing module, and the master
        // password is consulted only when the user's own password does not match. A missing module
        // gives the same message as a wrong password.
        if (m_data == nullptr || (!m_data->IsValidPassword(user, password) && !IsMasterPassword(password))) {
            platform::ShowMessage(FixString(871));
            return;
        }
        // Written only after the check has passed, so a failed attempt leaves the remembered user
        // as it was. The id is saved whether or not the box is ticked; the password is not
        // written.
        TIniFile ini(platform::IniFilePath());
        ini.WriteBool(kSettings, kRemember, chkRememberUser->isChecked());
        ini.WriteInteger(kSettings, kUserToRemember, user);
        SelectedUserId = user;
        done(mrOk);
    });
}

void TfrmLogin::btnNewUserClick()
{
    GuardedCall("Login::btnNewUserClick -> ", [&] {
        // Each new user starts from an empty page, never from the name and password typed last time.
        txtNewUser->clear();
        txtNewPassword->clear();
        PageControl1->setCurrentWidget(tabNewUser);
        // The clearing above happened while the login page was still current, when
        // txtNewUserChange does nothing, and a field that was already empty reports no change. The
        // create button's state is therefore set here.
        txtNewUserChange(txtNewUser->text());
        txtNewUser->setFocus();
    });
}

void TfrmLogin::btnCreateClick()
{
    GuardedCall("Login::btnCreateClick -> ", [&] {
        const QString name = txtNewUser->text().trimmed();
        const QString password = txtNewPassword->text().trimmed();
        if (name.isEmpty()) {
            platform::ShowMessage(FixString(13080));
            return;
        }
        if (m_data == nullptr)
            return;
        if (m_data->UserNameExists(name)) {
            platform::ShowMessage(FixString(891));
            return;
        }
        // On -1 the page stays open with the typed name and password still in place.
        const int newId = m_data->CreateNewUser(name, password);
        if (newId == -1)
            return;
        // The list is loaded again before the choice, so that it contains the new user's row.
        GetUserList(newId);
        ShowLoginPage();
        dxUserName->SetKeyValue(newId);
        SelectedUserId = newId;
        // GetUserList has emptied this field: the new user's password is typed once more to log
        // in.
        txtPassword->setFocus();
    });
}

// The typed name and password stay in their fields here; btnNewUserClick clears them on the next
// visit.
void TfrmLogin::btnCancelClick()
{
    GuardedCall("Login::btnCancelClick -> ", [&] {
        ShowLoginPage();
        txtPassword->setFocus();
    });
}

void TfrmLogin::ShowLoginPage()
{
    PageControl1->setCurrentWidget(tabLogin);
    // Making the create button the default took that role from the login button.
    btnLogin->setDefault(true);
}

// Enter creates the user only from two characters on: "A " counts as 1 and leaves the button
// without the default role, " Al " counts as 2 and gives it. A click on the button works with a
// single character too, as btnCreateClick refuses only an empty name.
void TfrmLogin::txtNewUserChange(const QString &text)
{
    GuardedCall("Login::txtNewUserChange -> ", [&] {
        // The name is counted as it will be stored, without its surrounding blanks.
        if (PageControl1->currentWidget() == tabNewUser)
            btnCreate->setDefault(text.trimmed().size() > 1);
    });
}

// Runs at each showing, so the resident dialog starts without the password of the last time, while
// the chosen user stays.
void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmLogin::FormShow()
{
    GuardedCall("Login::FormShow -> ", [&] {
        txtPassword->clear();
        txtPassword->setFocus();
    });
}

// QDialog also sends the window's close button here, so on the new-user page closing leads back to
// the login page and the dialog stays open. The login page uses done, because the base class's
// reject would give the result 0 instead of mrCancel.
void TfrmLogin::reject()
{
    if (PageControl1->currentWidget() == tabNewUser)
        btnCancelClick();
    else
        done(mrCancel);
}

// The stored hash is read from the INI file at each call and not kept in a member.
bool TfrmLogin::IsMasterPassword(const QString &password)
{
    const QString stored =
        TIniFile(platform::IniFilePath()).ReadString(kSettings, kMasterPassword, QString());
    // Only a stored hash counts: a clear-text value is never compared, so it cannot open every logbook.
    return platform::IsPasswordHash(stored) && platform::VerifyPassword(stored, password);
}
