// The shell's test fixture (see the header).
#include "ShellFixture.h"

#include "DBLookupCombo.h"
#include "datastore/TNembo9Data.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Drives the main window and the login dialog for tests. CreateForms must run before AddUser,
// ShowRemembering or CloseAndFree, which use the window unchecked. A test that meets the modal
// login calls WhenLoginShown first, for instance with LogIn as its answer, and then starts the
// code that opens the dialog.
ShellFixture::ShellFixture()
    : folders(platform::ProgramFolders::InFolder(folder.path(), QStringLiteral("QZ")))
{
}

ShellFixture::~ShellFixture()
{
    FreeForms();
}

void ShellFixture::CreateForms()
{
    window = std::make_unique<TfrmMain>();
    frmMain = window.get();
    login = std::make_unique<TfrmLogin>();
    frmLogin = login.get();
}

// Goes in the reverse of the creation order. Resetting an empty pointer does nothing, so the
// destructor may call this again after CloseAndFree.
void ShellFixture::FreeForms()
{
    login.reset();
    window.reset();
}

void ShellFixture::CloseAndFree()
{
    window->close();
    FreeForms();
}

int ShellFixture::AddUser(const QString &name, const QString &password)
{
    return window->DataModule->CreateNewUser(name, password);
}

void ShellFixture::ShowRemembering(int userId)
{
    TIniFile ini = Ini();
    ini.WriteBool(QStringLiteral("Settings"), QStringLiteral("Remember"), true);
    ini.WriteInteger(QStringLiteral("Settings"), QStringLiteral("UserToRemember"), userId);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->FirstActivation; }));
}

void ShellFixture::WhenLoginShown(std::function<void(TfrmLogin &)> answer)
{
    QObject *context = answers.get();
    auto poll = std::make_shared<std::function<void()>>();
    // The poll holds itself only weakly, so that it ends with its last pending timer.
    std::weak_ptr<std::function<void()>> self = poll;
    *poll = [answer, self, context] {
        // The dialog must be the active modal widget, not merely visible, before the answer runs;
        // until then the poll retries every 5 ms, and after one answer it sets no further timer.
        if (frmLogin != nullptr && frmLogin->isVisible() && QApplication::activeModalWidget() == frmLogin)
            answer(*frmLogin);
        else if (auto next = self.lock())
            QTimer::singleShot(5, context, [next] { (*next)(); });
    };
    QTimer::singleShot(0, context, [poll] { (*poll)(); });
}

void ShellFixture::LogIn(TfrmLogin &login, int userId, const QString &password)
{
    login.dxUserName->SetKeyValue(userId);
    login.txtPassword->setText(password);
    login.btnLogin->click();
}
