// The language walk of the downloads: every page of the download wizard against the newer family's
// emulator, the dive-computer panel with its settings page after a download, and the device progress
// window, each switched to the pseudo-language while open and built in it: no text stays unmarked, none
// is cut, and the way back gives the English texts again.
#include "PanelFixture.h"
#include "PseudoLanguage.h"
#include "TfrmDevProgress.h"
#include "datastore/helpers/FixString.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{
using paneltest::PanelTest;

std::string Lines(const QStringList &problems)
{
    return problems.join(QLatin1Char('\n')).toStdString();
}

class WalkDownload : public PanelTest
{
protected:
    ~WalkDownload() override { pseudolang::SwitchBack(); }

    // The window as it is, switched to the pseudo-language and back: nothing unmarked or cut in between.
    // shot: a screenshot of the window in the pseudo-language under this name, when given.
    void CheckSwitched(QWidget *window, const char *where, const std::vector<QMenu *> &menus = {},
                       const char *shot = nullptr)
    {
        window->show();
        QCoreApplication::processEvents();
        pseudolang::SwitchTo(QStringLiteral("QZ"));
        QCoreApplication::processEvents();
        EXPECT_EQ(Lines(pseudolang::Problems(window)), "") << where;
        for (QMenu *menu : menus) {
            EXPECT_EQ(Lines(pseudolang::MenuProblems(menu)), "")
                << where << " " << menu->objectName().toStdString();
        }
        if (shot != nullptr) {
            EXPECT_TRUE(window->grab().save(ShotPath(QString::fromLatin1(shot))));
        }
        pseudolang::SwitchBack();
        QCoreApplication::processEvents();
    }
};

TEST_F(WalkDownload, EveryWizardPageSwitchesWithItsTextsAndComesBackInEnglish)
{
    NemboInstrument instrument(14, devtest::nemboDives(3, 3), 5);
    auto wizard = WizardFor(instrument);
    const std::vector<QMenu *> menus{wizard->popMenu, wizard->popLogsMenu};
    CheckSwitched(wizard.get(), "page 1", menus);

    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 2);
    CheckSwitched(wizard.get(), "page 2", menus, "walk_wizard_page2_pseudo.png");
    wizard->cbSelectAllLogs->click();

    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 3);
    CheckSwitched(wizard.get(), "page 3", menus);
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 4);
    CheckSwitched(wizard.get(), "page 4", menus);
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 5);
    CheckSwitched(wizard.get(), "page 5", menus);
    wizard->btnStart->click();
    ASSERT_EQ(wizard->CurrentPage(), 6);
    CheckSwitched(wizard.get(), "page 6", menus, "walk_wizard_page6_pseudo.png");

    // Back in English, the state texts are those of the state, not of the language before.
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Download wizard 6/6 "));
    EXPECT_EQ(wizard->lblDiveLogsDownloaded->text(), QStringLiteral("3/3 Dive logs downloaded."));
    EXPECT_EQ(wizard->btnFinish->text(), QStringLiteral("Finish"));
}

TEST_F(WalkDownload, AWizardBuiltInThePseudoLanguageHasEveryTextMarked)
{
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    auto wizard = NewWizard();
    wizard->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Lines(pseudolang::Problems(wizard.get())), "");
    EXPECT_TRUE(wizard->grab().save(ShotPath(QStringLiteral("walk_wizard_pseudo.png"))));
}

TEST_F(WalkDownload, ThePanelAndItsSettingsPageSwitchWithADownloadedInstrumentShown)
{
    NemboInstrument nembo(14, devtest::nemboDives(2, 3), 5);
    Register(nembo.instrument.link());
    LastGoodPort(5);
    Connect();
    m_panel->FModelCode = 14;
    m_panel->FModelName = QStringLiteral("Nembo9");
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Yes);
    m_panel->btnConnectClick(m_panel->btnConnect);
    ASSERT_EQ(m_page->lblSerial->text(), QStringLiteral("01020304"));

    CheckSwitched(m_panel.get(), "panel", {m_panel->popUpload}, "walk_panel_pseudo.png");
    CheckSwitched(m_page.get(), "settings page");
    // The page compares the model it shows with the catalogue's names: it shows the English name again.
    EXPECT_EQ(m_page->lblModel->text(), m_panel->FModelName);

    pseudolang::SwitchTo(QStringLiteral("QZ"));
    m_page->show();
    QCoreApplication::processEvents();
    // The page shows the model under the catalogue's name in force, which its update compares with.
    EXPECT_EQ(m_page->lblModel->text().toStdString(), FixString(14000 + 14).toStdString());
    EXPECT_TRUE(m_page->lblModel->text().contains(QStringLiteral("«")));
    EXPECT_TRUE(m_page->grab().save(ShotPath(QStringLiteral("walk_settings_page_pseudo.png"))));
}

TEST_F(WalkDownload, TheProgressWindowSwitchesAndIsBuiltInThePseudoLanguage)
{
    TfrmDevProgress window(nullptr, 13272, nullptr);
    CheckSwitched(&window, "progress window");
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    TfrmDevProgress built(nullptr, 13272, nullptr);
    built.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Lines(pseudolang::Problems(&built)), "");
}

} // namespace
