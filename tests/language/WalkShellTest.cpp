// The shell's language walk: the logbook program's main window on a logbook with dives (its menu bar, the
// logbook tree's popup and drop menus, the bottom title), the log-in dialog on both of its pages and every
// other window of the shell, each open while the pseudo-language comes into force, and each opened again
// after the switch. A window of the shell that keeps an English text, or cuts a longer one, fails here.
#include "PseudoLanguage.h"

#include "../shell/ShellFixture.h"

#include "About.h"
#include "Ask.h"
#include "ChangeLang.h"
#include "FraDBTree.h"
#include "FraLogs.h"
#include "ImageViewer.h"
#include "LinkToPlan.h"
#include "LogbookFixture.h"
#include "PageControl.h"
#include "Progress.h"
#include "Search.h"
#include "Settings.h"
#include "Splash.h"
#include "TreeFrameBase.h"
#include "WaitForm.h"
#include "ZyxWizardTab.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <ostream>

namespace
{

std::string Lines(const QStringList &problems)
{
    return problems.join(QLatin1Char('\n')).toStdString();
}

class WalkShellTest : public ShellFixture
{
protected:
    ~WalkShellTest() override { pseudolang::SwitchBack(); }

    // The main window (without the program's pages, which their areas walk) on a logbook of one user
    // with two dives, logged in and shown.
    void OpenWithDives()
    {
        CreateForms();
        m_user = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
        TNembo9Data &db = *window->DataModule;
        for (const auto &[name, start] : {std::pair{"Blue Hole", 45000.4}, {"Shark Point", 45001.6}}) {
            const int dive =
                logbook::AddItem(db, ikDiveLog, QString::fromUtf8(name), db.NewUserAllDivesFolderId, m_user,
                                 {{"ICONID", 3}, {"STARTTIME", start}, {"D_CUSTOM9", 24.5}});
            for (int t = 0; t <= 600; t += 20)
                logbook::AddSample(db, dive, t, t < 300 ? t / 12.0 : (600 - t) / 12.0);
        }
        ShowRemembering(m_user);
        window->fraLogs1->LogbookTree->GetTreeList()->expandAll();
    }

    int m_user = -1;
};

TEST_F(WalkShellTest, TheMainWindowItsMenusAndTheTreesMenusShowEveryTextMarked)
{
    OpenWithDives();
    if (HasFatalFailure())
        return;
    // The bottom title is composed for the selected item, so the switch composes it again.
    window->fraLogs1->SelectUserNode();
    QCoreApplication::processEvents();
    const QString englishTitle = window->lblBottomTitle->text();

    pseudolang::SwitchTo(QStringLiteral("QZ"));

    const QStringList problems = pseudolang::Problems(window.get());
    EXPECT_TRUE(problems.isEmpty()) << Lines(problems);
    EXPECT_EQ(window->lblBottomTitle->text(), QStringLiteral("«%1»").arg(englishTitle));
    EXPECT_EQ(window->StatusPanels[1]->text(), QStringLiteral("«Not connected»"));
    // The menu bar's hidden items are set too: the search toggle and the printer set-up.
    for (QAction *hidden : {window->mnuSearch, window->mnuPrinterSetup})
        EXPECT_TRUE(hidden->text().startsWith(QStringLiteral("«"))) << hidden->text().toStdString();
    // Every item of the tree's popup and drop menus, whichever node would show it.
    for (QMenu *menu : {window->fraLogs1->mnuDBTree, window->fraLogs1->popDropOptions}) {
        for (QAction *action : menu->actions())
            action->setVisible(true);
        const QStringList menuProblems = pseudolang::MenuProblems(menu);
        EXPECT_TRUE(menuProblems.isEmpty()) << Lines(menuProblems);
    }
    ASSERT_TRUE(window->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_shell_main.png")));
    // Back in English, every text is English again.
    pseudolang::SwitchBack();
    EXPECT_EQ(window->lblBottomTitle->text(), englishTitle);
    EXPECT_EQ(window->MenuItem1->title(), QStringLiteral("&File"));
}

// A window of the shell as a test opens it: built on the main window's data module, shown. The question's
// caption and text are its caller's, given in the language in force when it asks; its own texts are its
// buttons.
struct ShellWindow {
    const char *name;
    std::function<std::unique_ptr<QWidget>(TfrmMain &main)> open;
    bool callersTexts = false;
    // Shown on the logged-in main window's logbook with dives, where it shows them.
    bool onDives = false;
};

void PrintTo(const ShellWindow &window, std::ostream *os)
{
    *os << window.name;
}

// A wizard form: a page control with one page of the shell's own wizard page.
std::unique_ptr<QWidget> WizardForm()
{
    auto form = std::make_unique<QWidget>();
    form->setObjectName(QStringLiteral("frmWizard"));
    form->resize(560, 350);
    auto *pages = new TPageControl(form.get());
    pages->setObjectName(QStringLiteral("pcWizard"));
    pages->setGeometry(form->rect());
    auto *page = new TZyxWizardTab(form.get());
    page->SetPageControl(pages);
    return form;
}

const ShellWindow kShellWindows[] = {
    {"LoginPage",
     [](TfrmMain &main) -> std::unique_ptr<QWidget> {
         auto login = std::make_unique<TfrmLogin>();
         login->SetDB(main.DataModule.get());
         login->GetUserList(-1);
         return login;
     },
     false, true},
    {"NewUserPage",
     [](TfrmMain &) -> std::unique_ptr<QWidget> {
         auto login = std::make_unique<TfrmLogin>();
         login->PageControl1->setCurrentWidget(login->tabNewUser);
         return login;
     }},
    {"Question",
     [](TfrmMain &) -> std::unique_ptr<QWidget> {
         // As YesNo fills it, without its modal loop.
         auto ask = std::make_unique<TfrmAsk>();
         ask->setWindowTitle(FixString(865));
         ask->lblMessage->setText(FixString(922));
         ask->lblMessage->adjustSize();
         ask->ButtonCaptions();
         ask->ShowButtons(ask->btnYes, ask->btnNo, nullptr, nullptr);
         ask->SetSize(ask->lblMessage);
         return ask;
     },
     true},
    {"Search",
     [](TfrmMain &main) -> std::unique_ptr<QWidget> {
         auto search = std::make_unique<TfrmSearch>();
         search->SetStateImages(&main.fraLogs1->imgItemTypes);
         search->SetDB(main.DataModule.get(), &main);
         search->btnSearchClick();
         return search;
     },
     false, true},
    {"Settings", [](TfrmMain &) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmSettings>(); }},
    {"LanguageFrame",
     [](TfrmMain &) -> std::unique_ptr<QWidget> { return std::make_unique<TfraChangeLang>(); }},
    {"About", [](TfrmMain &) -> std::unique_ptr<QWidget> { return std::make_unique<TAbout>(); }},
    {"Splash", [](TfrmMain &) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmSplash>(); }},
    {"Progress",
     [](TfrmMain &) -> std::unique_ptr<QWidget> {
         auto progress = std::make_unique<TfrmProgress>();
         progress->ShowCancelButton(true);
         return progress;
     }},
    {"Wait", [](TfrmMain &) -> std::unique_ptr<QWidget> { return std::make_unique<TWaitForm>(); }},
    {"ImageViewer",
     [](TfrmMain &) -> std::unique_ptr<QWidget> {
         auto viewer = std::make_unique<TfrmImageViewer>();
         QImage picture(320, 200, QImage::Format_RGB32);
         picture.fill(Qt::darkCyan);
         viewer->SetPicture(picture);
         return viewer;
     }},
    {"LinkToPlan", [](TfrmMain &) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmLinkToPlan>(); }},
    {"WizardPage", [](TfrmMain &) -> std::unique_ptr<QWidget> { return WizardForm(); }},
};

class WalkShellWindowTest : public WalkShellTest, public testing::WithParamInterface<ShellWindow>
{
protected:
    void Open()
    {
        if (GetParam().onDives)
            OpenWithDives();
        else
            CreateForms();
    }
    std::unique_ptr<QWidget> Show()
    {
        std::unique_ptr<QWidget> shown = GetParam().open(*window);
        shown->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        return shown;
    }
};

TEST_P(WalkShellWindowTest, OpenWhileTheLanguageChangesShowsEveryTextMarkedAndNoneCut)
{
    Open();
    const std::unique_ptr<QWidget> shown = Show();
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    if (GetParam().callersTexts) {
        for (const QPushButton *button : shown->findChildren<QPushButton *>()) {
            if (button->isVisibleTo(shown.get())) {
                EXPECT_TRUE(button->text().startsWith(QStringLiteral("«"))) << button->text().toStdString();
            }
        }
        return;
    }
    const QStringList problems = pseudolang::Problems(shown.get());
    EXPECT_TRUE(problems.isEmpty()) << Lines(problems);
    if (QLatin1String(GetParam().name) == QLatin1String("Search")) {
        ASSERT_TRUE(shown->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_shell_search.png")));
    }
}

TEST_P(WalkShellWindowTest, OpenedAfterTheSwitchShowsEveryTextMarkedAndNoneCut)
{
    Open();
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    const std::unique_ptr<QWidget> shown = Show();
    const QStringList problems = pseudolang::Problems(shown.get());
    EXPECT_TRUE(problems.isEmpty()) << Lines(problems);
    if (QLatin1String(GetParam().name) == QLatin1String("LoginPage")) {
        ASSERT_TRUE(shown->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_shell_login.png")));
    }
}

INSTANTIATE_TEST_SUITE_P(Shell, WalkShellWindowTest, testing::ValuesIn(kShellWindows),
                         [](const testing::TestParamInfo<ShellWindow> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
