// Sondrel in its pseudo-language: the main window with a plan, its menus and every dialog of the program
// show no text outside the pseudo-language and none cut, switched while they are open and made after the
// switch.
#include "PseudoLanguage.h"

#include "datastore/helpers/FixString.h"
#include "datastore/helpers/LanguageResources.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"
#include "simulator/CylinderConfig.h"
#include "simulator/app/ProfileGridModel.h"
#include "simulator/app/TfrmSimulator.h"
#include "simulator/widgets/CylinderDialogs.h"
#include "simulator/widgets/SimulatorDialogs.h"
#include "simulator/widgets/TfraCylinder.h"
#include "simulator/widgets/TfrmInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

using sondrel::TfrmSimulator;

// A dialog of the program, made and filled the way its command shows it.
struct DialogCase {
    const char *name;
    std::function<std::unique_ptr<QDialog>()> make;
};

// An entry's name labels its failures and, with blanks turned into underscores, names its saved
// picture, so two entries must not share one. The factories capture nothing and build a new dialog
// on each call, so several tests can run through the same table.
const DialogCase kDialogs[] = {
    {"cylinder list", [] { return std::make_unique<sondrel::TfrmOptions>(); }},
    {"descent", [] {
         auto dialog = std::make_unique<sondrel::TfrmDescent>();
         dialog->SetFeet(true);
         return dialog;
     }},
    {"dive properties", [] { return std::make_unique<sondrel::TfrmDiveProperties>(); }},
    {"dive chooser", [] {
         auto dialog = std::make_unique<sondrel::TfrmSelectDive>();
         // The item puts itself into lstDives and is owned by it, so the bare new needs no delete.
         // Without a row the list's contents would not be part of the check.
         new QTreeWidgetItem(dialog->lstDives, {QStringLiteral("12.06.2026 10:04 Blue Hole")});
         return dialog;
     }},
    {"cylinder picker", [] {
         auto dialog = std::make_unique<sondrel::TfrmSetCylinder>();
         dialog->Prepare(true);
         dialog->AddRow(QStringLiteral("AL80"), 80, QStringLiteral("cu ft"), 207);
         return dialog;
     }},
    {"cylinder editor", [] {
         auto dialog = std::make_unique<sondrel::TfrmEditCylinder>();
         dialog->SetPressureUnit(true);
         return dialog;
     }},
    {"about", [] { return std::make_unique<sondrel::TfrmInfo>(); }},
};

QString Lines(const QStringList &problems)
{
    return problems.join(QLatin1Char('\n'));
}

class WalkSondrelTest : public testing::Test
{
protected:
    // The members are initialised before this body runs, so the scoped folders are already in
    // force when ConfigWritePath is asked and the list goes into this test's temporary folder.
    WalkSondrelTest()
    {
        SetProgramEnglishCatalogue(&SimulatorEnglishCatalogue());
        LoadNewResourceDll(platform::EnglishUnitedStates);
        // The cylinder list reads its rows from the data folder's list when it shows.
        sondrel::WriteConfigCylinders(sondrel::ConfigWritePath(),
                                      {{QStringLiteral("Steel 12"), QStringLiteral("12"), QStringLiteral("liters"),
                                        QStringLiteral("200")},
                                       {QStringLiteral("AL80"), QStringLiteral("80"), QStringLiteral("cu ft"),
                                        QStringLiteral("207")}});
    }
    ~WalkSondrelTest() override
    {
        // The language goes back while the window still exists, so the window sees this switch as
        // well.
        pseudolang::SwitchBack();
        // The member would be destroyed after this body, when both catalogues are already unset.
        // Resetting it here ends the window while they are still in place.
        window.reset();
        SetLanguageCatalogue(nullptr);
        SetProgramEnglishCatalogue(nullptr);
    }
    // The main window at 1280 x 800 with a plan to 25 m for twenty minutes and a second cylinder in use.
    void OpenWithPlan()
    {
        window = std::make_unique<TfrmSimulator>();
        sondrel::frmSimulator = window.get();
        window->resize(1280, 800);
        // Times are in seconds and depths in metres: at 25 m by 120, still there at 1200, which is
        // twenty minutes, and at the surface by 1500.
        window->Plan().AddPlanPoint(120, 25, true, QString());
        window->Plan().AddPlanPoint(1200, 25, true, QString());
        window->Plan().AddPlanPoint(1500, 0, true, QString());
        // click() acts as the user does and emits clicked, which setChecked() would not. Index 1
        // is the second cylinder.
        window->fraCylinders[1]->chkActive->click();
        // The points went straight into the plan object, so the list, the grid and the panel are
        // brought up to date by explicit calls. The state shown, at 600 s, lies on the level part
        // of the plan between 120 and 1200.
        window->RebuildCylinderList();
        window->FillProfileGrid();
        window->RefreshDivePanel();
        window->ShowStateAt(600);
        window->show();
        QApplication::processEvents();
    }
    // The window's problems and those of every menu of its menu bar, hidden ones too: their keys work.
    QStringList WindowAndMenus() const
    {
        QStringList problems = pseudolang::Problems(window.get());
        for (QMenu *menu : {window->mnuFile, window->mnuEdit, window->mnuView, window->mnuSimulation,
                            window->mnuTools, window->mnuHelp})
            problems << pseudolang::MenuProblems(menu);
        return problems;
    }

    // The order of these members matters: the folder must exist before the scope that points into
    // it, and the dialogs before the scope that refers to them. Destruction runs the other way
    // round, so each scope ends before the object it uses.
    QTemporaryDir folder;
    platform::ScopedFolders folders{platform::ProgramFolders::InFolder(folder.path(), QStringLiteral("Sondrel"))};
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scopedDialogs{dialogs};
    std::unique_ptr<TfrmSimulator> window;
};

TEST_F(WalkSondrelTest, TheMainWindowWithAPlanFollowsASwitchWhileOpenAndBack)
{
    OpenWithPlan();
    const QString englishTitle = window->windowTitle();
    // The caption is asked of the model and not of a widget, so the test notices a model that
    // keeps a caption from before the switch.
    const QString englishCaption = window->ProfileModel().headerData(0, Qt::Horizontal).toString();
    pseudolang::SwitchTo(QStringLiteral("Sondrel"));
    const QStringList problems = WindowAndMenus();
    EXPECT_TRUE(problems.isEmpty()) << Lines(problems).toStdString();
    ASSERT_TRUE(window->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_sondrel_main.png")));
    // The untitled document keeps asking for a name after the switch: Save As, never a file "«[Untitled]»".
    EXPECT_EQ(window->DocumentFileName(), FixString(12100));

    // Equal texts after the way back show that the title and the caption are looked up again, not
    // left in the pseudo-language.
    pseudolang::SwitchBack();
    EXPECT_EQ(window->windowTitle(), englishTitle);
    EXPECT_EQ(window->ProfileModel().headerData(0, Qt::Horizontal).toString(), englishCaption);
}

// With the order reversed, the window takes its texts for the first time under the
// pseudo-language. This finds a text set right by the switch but wrong when the window is built,
// which the test above cannot see.
TEST_F(WalkSondrelTest, TheMainWindowMadeAfterTheSwitch)
{
    pseudolang::SwitchTo(QStringLiteral("Sondrel"));
    OpenWithPlan();
    const QStringList problems = WindowAndMenus();
    EXPECT_TRUE(problems.isEmpty()) << Lines(problems).toStdString();
}

TEST_F(WalkSondrelTest, EveryDialogFollowsASwitchWhileOpen)
{
    // All dialogs stay open together, so one switch has to reach each of them. The pointers lead
    // into the static table and stay valid, and the dialogs end with this vector, before the
    // fixture's destructor runs.
    std::vector<std::pair<const DialogCase *, std::unique_ptr<QDialog>>> open;
    for (const DialogCase &c : kDialogs) {
        open.emplace_back(&c, c.make());
        open.back().second->show();
    }
    pseudolang::SwitchTo(QStringLiteral("Sondrel"));
    for (const auto &[c, dialog] : open) {
        const QStringList problems = pseudolang::Problems(dialog.get());
        EXPECT_TRUE(problems.isEmpty()) << c->name << ":\n" << Lines(problems).toStdString();
    }
    for (const auto &[c, dialog] : open) {
        // For example, "cylinder list" is saved as walk_sondrel_cylinder_list.png.
        const QString name = QString::fromLatin1(c->name).replace(QLatin1Char(' '), QLatin1Char('_'));
        EXPECT_TRUE(dialog->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_sondrel_%1.png").arg(name)));
    }
}

TEST_F(WalkSondrelTest, EveryDialogMadeAfterTheSwitch)
{
    pseudolang::SwitchTo(QStringLiteral("Sondrel"));
    for (const DialogCase &c : kDialogs) {
        // The dialog is destroyed at the end of each pass, so a problem found here belongs to the
        // one dialog named in the message.
        const std::unique_ptr<QDialog> dialog = c.make();
        dialog->show();
        const QStringList problems = pseudolang::Problems(dialog.get());
        EXPECT_TRUE(problems.isEmpty()) << c.name << ":\n" << Lines(problems).toStdString();
    }
}

TEST_F(WalkSondrelTest, TheCylinderListShowsItsUnitsTranslatedAndWritesThemAsTheFileNamesThem)
{
    sondrel::TfrmOptions options;
    options.show(); // reads the list
    pseudolang::SwitchTo(QStringLiteral("Sondrel"));
    // Column 2 holds the units. Row 0 is the fixture's "Steel 12" in liters and row 1 its "AL80"
    // in cu ft, in the same order as the entries of the units box.
    EXPECT_EQ(options.lstCyl->topLevelItem(0)->text(2), options.cmbUnits->itemText(0));
    EXPECT_EQ(options.lstCyl->topLevelItem(1)->text(2), options.cmbUnits->itemText(1));
    // 0x00AB is the opening mark «. Without this check the two comparisons above would also pass
    // if the list and the box had both stayed English.
    EXPECT_TRUE(options.cmbUnits->itemText(1).contains(QChar(0x00AB)));
    // This overwrites the file the fixture wrote, so the rows read back below come from the dialog
    // while it shows translated units.
    ASSERT_TRUE(options.SaveCylinders(sondrel::ConfigWritePath()));
    const std::vector<sondrel::ConfigCylinder> saved = sondrel::ReadConfigCylinders(sondrel::ConfigWritePath());
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].units, QStringLiteral("liters"));
    EXPECT_EQ(saved[1].units, QStringLiteral("cu ft"));
}

} // namespace
