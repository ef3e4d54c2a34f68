// TfrmLogin: choosing a user and proving it with the password, the Remember keys a login writes, and the
// new-user page that creates a user and comes back to the login page with it chosen.
#include "ShellFixture.h"

#include "DBLookupCombo.h"
#include "datastore/helpers/FixString.h"
#include "datastore/TNembo9Data.h"
#include "platform/PasswordHash.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace
{

// Tests drive the login dialog through its own widgets: they fill fields, click buttons and then
// read the result, SelectedUserId and the messages caught by dialogs. The constructor builds the
// forms, adds Anna with the password reef and Bert with an empty one, and hands the dialog its
// data module and user list, so a test starts with two users listed and nobody chosen. Settings
// that a login leaves behind are read back from the INI file.
class LoginTest : public ShellFixture
{
protected:
    LoginTest()
    {
        CreateForms();
        anna = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
        bert = AddUser(QStringLiteral("Bert"), QString());
        login->SetDB(window->DataModule.get());
        // The list is read after both users exist, and -1 matches no user, so nothing is
        // preselected.
        login->GetUserList(-1);
    }
    int anna = -1;
    int bert = -1;
};

TEST_F(LoginTest, ListsTheUsersByNameWithNoneChosen)
{
    ASSERT_EQ(login->dxUserName->count(), 2);
    EXPECT_EQ(login->dxUserName->itemText(0), QStringLiteral("Anna"));
    EXPECT_EQ(login->dxUserName->itemText(1), QStringLiteral("Bert"));
    EXPECT_TRUE(login->dxUserName->KeyValue().isNull());
    login->GetUserList(bert);
    EXPECT_EQ(login->dxUserName->KeyValue().toInt(), bert);
}

TEST_F(LoginTest, PasswordDecidesTheLogin)
{
    struct Case {
        const char *what;
        bool anna; // else Bert
        const char *typed;
        bool accepted;
    };
    const Case cases[] = {
        {"right password", true, "reef", true},
        {"blanks around it are not part of it", true, "  reef ", true},
        {"wrong password", true, "Reef", false},
        {"empty for a user with a password", true, "", false},
        {"empty stored password takes an empty field", false, "", true},
        {"only an empty field", false, "x", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.Clear();
        // One dialog serves the six cases, so the result and chosen id of an accepted case must be
        // wiped before the next; a stale mrOk would make a refused login look accepted.
        login->setResult(0);
        login->SelectedUserId = -1;
        login->dxUserName->SetKeyValue((c.anna ? anna : bert));
        login->txtPassword->setText(QString::fromLatin1(c.typed));
        login->btnLogin->click();
        if (c.accepted) {
            EXPECT_EQ(login->result(), TfrmLogin::mrOk);
            EXPECT_EQ(login->SelectedUserId, (c.anna ? anna : bert));
            EXPECT_TRUE(dialogs.Messages().isEmpty());
        } else {
            EXPECT_EQ(login->result(), 0);
            EXPECT_EQ(dialogs.Messages(), QStringList{FixString(871)});
            EXPECT_EQ(login->txtPassword->text(), QString::fromLatin1(c.typed));
        }
    }
}

TEST_F(LoginTest, LoginWithoutAChosenUserAsksForOne)
{
    login->btnLogin->click();
    EXPECT_EQ(dialogs.Messages(), QStringList{FixString(13100)});
    EXPECT_EQ(login->result(), 0);
}

TEST_F(LoginTest, SuccessfulLoginWritesTheRememberKeysAndAWrongOneNothing)
{
    LogIn(*login, anna, QStringLiteral("wrong"));
    // Existence is checked instead of a value, since a read with a default could not tell an
    // absent key from one holding the default.
    EXPECT_FALSE(Ini().ValueExists("Settings", "UserToRemember"));

    // Unchecked, the user is still written, so that the next start preselects him.
    LogIn(*login, anna, QStringLiteral("reef"));
    // The default is the opposite of the expected value, so a key that was not written fails here.
    EXPECT_FALSE(Ini().ReadBool("Settings", "Remember", true));
    EXPECT_EQ(Ini().ReadInteger("Settings", "UserToRemember", -1), anna);

    login->chkRememberUser->setChecked(true);
    LogIn(*login, bert, QString());
    EXPECT_TRUE(Ini().ReadBool("Settings", "Remember", false));
    EXPECT_EQ(Ini().ReadInteger("Settings", "UserToRemember", -1), bert);

    // The box shows the stored choice when the dialog gets its data module.
    login->chkRememberUser->setChecked(false);
    login->SetDB(window->DataModule.get());
    EXPECT_TRUE(login->chkRememberUser->isChecked());
    // SetDB also forgets the user of the previous login, here Bert.
    EXPECT_EQ(login->SelectedUserId, -1);
}

TEST_F(LoginTest, MasterPasswordOpensEveryUserOnlyWhenConfigured)
{
    LogIn(*login, anna, QStringLiteral("harbour"));
    EXPECT_EQ(login->result(), 0);

    // A value in the clear is no master password.
    Ini().WriteString("Settings", "MasterPassword", QStringLiteral("harbour"));
    LogIn(*login, anna, QStringLiteral("harbour"));
    EXPECT_EQ(login->result(), 0);

    // The typed word is the same in the three attempts. What changes is the stored setting:
    // absent, the plain word, then its hash, and the last lets Anna in although her own password
    // is reef.
    Ini().WriteString("Settings", "MasterPassword", platform::HashPassword(QStringLiteral("harbour")));
    LogIn(*login, anna, QStringLiteral("harbour"));
    EXPECT_EQ(login->result(), TfrmLogin::mrOk);
}

TEST_F(LoginTest, NewUserIsCreatedAndChosenOnTheLoginPage)
{
    login->btnNewUser->click();
    ASSERT_EQ(login->PageControl1->currentWidget(), login->tabNewUser);
    login->txtNewUser->setText(QStringLiteral("  Carla "));
    login->txtNewPassword->setText(QStringLiteral(" kelp "));
    // Left in the login field on purpose, to show that creating a user empties it.
    login->txtPassword->setText(QStringLiteral("left over"));
    login->btnCreate->click();

    EXPECT_EQ(login->PageControl1->currentWidget(), login->tabLogin);
    EXPECT_TRUE(window->DataModule->UserNameExists(QStringLiteral("Carla")));
    // The id is given at creation, so it is taken from the dialog and then compared with the
    // combo's key.
    const int carla = login->SelectedUserId;
    EXPECT_EQ(login->dxUserName->KeyValue().toInt(), carla);
    EXPECT_EQ(login->dxUserName->currentText(), QStringLiteral("Carla"));
    EXPECT_TRUE(login->txtPassword->text().isEmpty());
    EXPECT_EQ(login->result(), 0) << "the dialog stays open";

    // A second new user starts from an empty page.
    login->btnNewUser->click();
    EXPECT_TRUE(login->txtNewUser->text().isEmpty());
    EXPECT_TRUE(login->txtNewPassword->text().isEmpty());
    // With an empty name Enter must not create a user, although Carla's name made this button the
    // default before.
    EXPECT_FALSE(login->btnCreate->isDefault());
    login->btnCancel->click();

    // The new user then logs in with the password as typed, without its blanks.
    LogIn(*login, carla, QStringLiteral("kelp"));
    EXPECT_EQ(login->result(), TfrmLogin::mrOk);
}

TEST_F(LoginTest, NewUserNeedsANameThatIsNotTaken)
{
    struct Case {
        const char *name;
        int text;
    };
    // Three blanks count as no name and give text 13080; anna differs from the stored Anna in case
    // alone and is still taken, text 891.
    for (const Case &c : {Case{"   ", 13080}, Case{"Anna", 891}, Case{"anna", 891}}) {
        SCOPED_TRACE(c.name);
        dialogs.Clear();
        login->btnNewUser->click();
        login->txtNewUser->setText(QString::fromLatin1(c.name));
        login->btnCreate->click();
        EXPECT_EQ(dialogs.Messages(), QStringList{FixString(c.text)});
        EXPECT_EQ(login->PageControl1->currentWidget(), login->tabNewUser);
        login->btnCancel->click();
    }
    // Reading the list again shows what was stored: still two users, so none of the three attempts
    // added one.
    login->GetUserList(-1);
    EXPECT_EQ(login->dxUserName->count(), 2);
}

TEST_F(LoginTest, EnterCreatesAUserOnlyForANameOfTwoCharactersOrMore)
{
    login->btnNewUser->click();
    // The name counts as it will be stored, without its surrounding blanks.
    struct Case {
        const char *typed;
        bool enterCreates;
    };
    // Surrounding blanks do not count but inner ones do: " B" is one character long, while " B C "
    // becomes "B C" with three.
    const Case cases[] = {
        {"C", false}, {"Ca", true}, {" B", false}, {"B  ", false}, {"   ", false}, {" B C ", true},
    };
    for (const Case &c : cases) {
        login->txtNewUser->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(login->btnCreate->isDefault(), c.enterCreates) << '"' << c.typed << '"';
    }
    login->txtNewUser->setText(QStringLiteral("Ca"));
    EXPECT_TRUE(login->btnCreate->isDefault());

    // Back on the login page Enter logs in again.
    login->btnCancel->click();
    EXPECT_EQ(login->PageControl1->currentWidget(), login->tabLogin);
    EXPECT_TRUE(login->btnLogin->isDefault());
}

TEST_F(LoginTest, EscapeLeavesTheNewUserPageAndCancelsOnTheLoginPage)
{
    login->btnNewUser->click();
    // The same call acts by page: on the new-user page it steps back and leaves the result at 0,
    // on the login page it ends the dialog with mrCancel.
    login->reject();
    EXPECT_EQ(login->PageControl1->currentWidget(), login->tabLogin);
    EXPECT_EQ(login->result(), 0);
    login->reject();
    EXPECT_EQ(login->result(), TfrmLogin::mrCancel);
}

} // namespace
