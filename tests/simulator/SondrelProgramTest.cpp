// The simulator program: its start from the logbook's command line, its main window with the settings
// file Sondrel.INI, and its document commands, help and language chooser, offscreen.
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/LanguageResources.h"
#include "platform/FileOpener.h"
#include "platform/HelpFile.h"
#include "platform/IniFile.h"
#include "platform/LocaleStore.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"
#include "simulator/app/SimulatorStart.h"
#include "simulator/app/TfrmSimulator.h"
#include "simulator/widgets/SimulatorDialogs.h"
#include "simulator/widgets/TfraDiveComputer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

using sondrel::TfrmSimulator;
using Kind = platform::ScriptedDialogs::Kind;

class SondrelTest : public testing::Test
{
protected:
    // The body runs before the members are destroyed, so resetting the window here makes it go
    // while the scripted dialogs and the folder still exist. The tag and both catalogues are
    // process-wide and would otherwise carry over into the next test.
    ~SondrelTest() override
    {
        window.reset();
        sondrel::SetApplicationTag(1);
        SetLanguageCatalogue(nullptr);
        SetProgramEnglishCatalogue(nullptr);
    }
    void SetUp() override
    {
        SetProgramEnglishCatalogue(&SimulatorEnglishCatalogue());
        LoadNewResourceDll(platform::EnglishUnitedStates);
    }
    // The program's own folders are built from the same path, so a help page or language file
    // written under this name is where the program looks for it.
    QString InFolder(const QString &name) const { return QDir(folder.path()).filePath(name); }
    // Opening for writing truncates a file left by an earlier call, and the content is flushed
    // when the QFile goes out of scope. A failed assertion returns from this helper only; the
    // calling test runs on.
    void Write(const QString &name, const QByteArray &content)
    {
        QFile file(InFolder(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    TIniFile Settings() const { return TIniFile(TfrmSimulator::SettingsFileName()); }
    // The new window is constructed before the assignment destroys the previous one, so both exist
    // for a moment. The global pointer is set last, after the old window's destructor has run.
    void Open()
    {
        window = std::make_unique<TfrmSimulator>();
        sondrel::frmSimulator = window.get();
    }
    // Runs the answer on the modal dialog of the class once it is shown.
    template <class Dialog> void WhenShown(std::function<void(Dialog &)> answer)
    {
        // The polling function lives on the heap because it outlasts this call: each pending timer
        // holds a strong reference to it. Once the answer has been given no further timer is
        // started, and the function is freed.
        auto poll = std::make_shared<std::function<void()>>();
        // The function refers to itself weakly; a strong reference would make it own itself and
        // never be released.
        std::weak_ptr<std::function<void()>> self = poll;
        *poll = [answer, self, this] {
            // The cast gives null both when no modal dialog is up and when the active one is of
            // another class. Either way it looks again after 5 ms, so the answer runs once, on the
            // first matching dialog.
            if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget()))
                answer(*dialog);
            else if (auto next = self.lock())
                QTimer::singleShot(5, &context, [next] { (*next)(); });
        };
        // Arm this before the call that opens the dialog: a modal dialog blocks its caller, and
        // the timer then fires from the dialog's own event loop.
        QTimer::singleShot(0, &context, [poll] { (*poll)(); });
    }
    // Counts over the whole recorded list, so the numbers in a test build up: a cancelled Save as
    // followed by a completed one gives 2.
    int Count(Kind kind) const
    {
        int n = 0;
        for (const auto &call : dialogs.Calls())
            n += call.kind == kind ? 1 : 0;
        return n;
    }

    QTemporaryDir folder;
    platform::ScopedFolders folders{
        platform::ProgramFolders::InFolder(folder.path(), QStringLiteral("Sondrel"))};
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scopedDialogs{dialogs};
    platform::MemoryLocaleStore key;
    platform::ScopedLocaleStore scopedKey{key};
    platform::RecordingFileOpener opener;
    platform::ScopedFileOpener scopedOpener{opener};
    // Receiver for the timers and signal connections of a test. Qt drops a pending single shot
    // when its context object is destroyed, so a poll that never found its dialog cannot run after
    // the test.
    QObject context;
    std::unique_ptr<TfrmSimulator> window;
};

TEST_F(SondrelTest, TheCommandLineChoosesTheLogbookUserWhoseUnitsThePlanShows)
{
    TIniFile logbook(platform::IniFilePath());
    // The unit keys end in the user number. Only user 17 gets entries here, so the runs for users
    // 1 and 5 show the fallback to metres and bar.
    logbook.WriteString(QStringLiteral("Units"), QStringLiteral("Altitude_17"), QStringLiteral("1"));
    logbook.WriteString(QStringLiteral("Units"), QStringLiteral("Pressure_17"), QStringLiteral("3"));
    struct Case {
        QStringList arguments;
        int tag;
        const char *depth;
        const char *pressure;
    };
    // No argument gives tag 1. The argument 17 finds Altitude_17=1 and Pressure_17=3 and so shows
    // feet and PSI, while 5 is accepted as a tag although it has no entries.
    const Case cases[] = {
        {{}, 1, "DEPTH m", "BAR"},
        {{QStringLiteral("17")}, 17, "DEPTH ft", "PSI"},
        {{QStringLiteral("5")}, 5, "DEPTH m", "BAR"},
    };
    for (const Case &c : cases) {
        QStringList steps;
        QString title, depth, pressure;
        bool ascentGreyed = false;
        sondrel::TSimulatorStartHooks hooks;
        hooks.step = [&](const QString &step) { steps << step; };
        // Takes the place of the event loop. The captions are copied here, while the main window
        // is known to be up, and the window is closed so that the run ends as it would for a user.
        hooks.loop = [&] {
            title = sondrel::frmSimulator->windowTitle();
            depth = sondrel::frmSimulator->fraDiveComputer1->depthcaption;
            pressure = sondrel::frmSimulator->fraDiveComputer1->pressurecaption;
            ascentGreyed = !sondrel::frmSimulator->tbSimuAscent->isEnabled();
            sondrel::frmSimulator->close();
        };
        EXPECT_EQ(sondrel::RunSimulator(c.arguments, hooks), 0);
        EXPECT_EQ(sondrel::ApplicationTag(), c.tag);
        EXPECT_EQ(title, QStringLiteral("Varvik Duzi Vizadader - [Untitled]"));
        EXPECT_EQ(depth, QLatin1String(c.depth)) << c.tag;
        EXPECT_EQ(pressure, QLatin1String(c.pressure)) << c.tag;
        EXPECT_TRUE(ascentGreyed);
        // The exact list fixes the order: tag, title and language come before the first form, and
        // the main form comes before the secondary ones.
        EXPECT_EQ(steps, (QStringList{"tag", "title", "language", "frmSimulator", "frmOptions", "frmInfo",
                                      "frmSetCylinder", "frmEditCylinder", "frmDescent", "frmSelectDive",
                                      "loop ended"}));
        EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
    }
}

TEST_F(SondrelTest, AnArgumentThatIsNoWholeNumberEndsTheProgramBeforeAnyWindow)
{
    // The whole text has to be a number: trailing letters, a fraction and even a leading blank are
    // refused, not trimmed or cut down to 17.
    for (const char *argument : {"abc", "17x", "1.5", " 17"}) {
        // The messages are compared as a complete list, so those of the previous argument must go
        // first.
        dialogs.Clear();
        QStringList steps;
        sondrel::TSimulatorStartHooks hooks;
        hooks.step = [&](const QString &step) { steps << step; };
        hooks.loop = [] { ADD_FAILURE() << "the loop ran"; };
        EXPECT_EQ(sondrel::RunSimulator({QString::fromLatin1(argument)}, hooks),
                  sondrel::SimulatorStartFailed);
        EXPECT_EQ(
            dialogs.Messages(),
            QStringList{QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(argument))});
        EXPECT_FALSE(steps.contains(QStringLiteral("frmSimulator"))) << argument;
        EXPECT_EQ(sondrel::frmSimulator, nullptr);
    }
}

TEST_F(SondrelTest, TheStartTakesTheLanguageOfTheLocaleValueByItsWholeAbbreviationOrItsFirstTwoLetters)
{
    // One entry per line: a number, a tab and the text. This one replaces [Untitled], which makes
    // the window title show whether the file was loaded.
    Write(QStringLiteral("Sondrel.DE"), "12100\t[Unbenannt]\n");
    // Only the extension DE exists. The value DE matches it whole, while DEU has no file of its
    // own and gets there by its first two letters.
    for (const char *value : {"DE", "DEU"}) {
        key.values.insert(platform::Folders().executablePath, QString::fromLatin1(value));
        QString title;
        sondrel::TSimulatorStartHooks hooks;
        hooks.loop = [&] {
            title = sondrel::frmSimulator->windowTitle();
            sondrel::frmSimulator->close();
        };
        sondrel::RunSimulator({}, hooks);
        EXPECT_EQ(title, QStringLiteral("Varvik Duzi Vizadader - [Unbenannt]")) << value;
    }
}

TEST_F(SondrelTest, TheLayoutOfTheSettingsFileIsRestoredAndWrittenInTheNormalStateOnly)
{
    Open();
    window->close();
    // With no settings file yet, the first close writes the defaults: width 905, left panel 200
    // and state 0 for a normal window.
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("Window"), QStringLiteral("Width"), -1), 905);
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("Window"), QStringLiteral("Panel_Left_Width"), -1), 200);
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("Window"), QStringLiteral("State"), -1), 0);

    TIniFile ini = Settings();
    ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Width"), 700);
    ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Height"), 520);
    ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Left"), 30);
    ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Top"), 40);
    ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("State"), 2);
    // Deliberately below the least width of 200, so that the value in use (200) and the value in
    // the file (120) can be told apart after closing.
    ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Panel_Left_Width"), 120);
    ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Panel_Bottom_Height"), 180);
    Open();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->PanelLeftWidth(), 200); // raised to the least width
    EXPECT_EQ(window->PanelBottomHeight(), 180);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->close();
    // Maximised: only the state is written; the normal size stays for the next start.
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("Window"), QStringLiteral("State"), -1), 2);
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("Window"), QStringLiteral("Width"), -1), 700);
    // Still the 120 from the file: the raised 200 was used on screen but not written, because the
    // window closed maximised.
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("Window"), QStringLiteral("Panel_Left_Width"), -1), 120);

    Open();
    // The file still says state 2, so this window opens maximised. It has to be set back to normal
    // before closing, or the new geometry would not be written.
    window->setWindowState(Qt::WindowNoState);
    window->setGeometry(60, 70, 810, 640);
    window->close();
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("Window"), QStringLiteral("State"), -1), 0);
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("Window"), QStringLiteral("Width"), -1), 810);
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("Window"), QStringLiteral("Left"), -1), 60);
    // Closing in the normal state writes the panel width in use, so the raised 200 now replaces
    // the 120.
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("Window"), QStringLiteral("Panel_Left_Width"), -1), 200);
}

TEST_F(SondrelTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheWindowStillCloses)
{
    Open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // A folder in the file's place: no write can succeed, whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(TfrmSimulator::SettingsFileName()));
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(dialogs.Messages(), QStringList{QStringLiteral("Cannot write to ini-file")});
}

TEST_F(SondrelTest, ACommandThatThrowsIsShownAndTheProgramGoesOn)
{
    Open();
    // The exception starts inside the print command and must be caught before it leaves the
    // triggered action; its what() text becomes the whole message.
    window->Document.PrintReport = [](const QString &) { throw std::runtime_error("printer gone"); };
    window->FilePrint->trigger();
    EXPECT_EQ(dialogs.Messages(), QStringList{QStringLiteral("printer gone")});
}

TEST_F(SondrelTest, TheWindowsColourAndSampleRateComeFromTheSettingsAndAJunkColourGivesTheDefault)
{
    struct Case {
        const char *text;
        QColor colour;
    };
    // Numbers hold red in the lowest byte: $000000FF is red, 0x00FF0000 is blue, and 65280, which
    // is 0xFF00, is green. Names ignore case. 0x1FFFFFFFF needs more than 32 bits and gives the
    // default, as unreadable text does.
    const Case cases[] = {
        {nullptr, QColor(0xF8, 0xF8, 0xF8)},
        {"clWhite", Qt::white},
        {"CLRED", QColor(255, 0, 0)},
        {"$000000FF", QColor(255, 0, 0)},
        {"0x00FF0000", QColor(0, 0, 255)},
        {"65280", QColor(0, 255, 0)},
        {"not a colour", TfrmSimulator::DefaultColour()},
        {"0x1FFFFFFFF", TfrmSimulator::DefaultColour()},
    };
    for (const Case &c : cases) {
        TIniFile ini = Settings();
        // The null case leaves the key unwritten and has to stay first, since the later cases
        // leave their value in the same file.
        if (c.text != nullptr)
            ini.WriteString(QStringLiteral("Settings"), QStringLiteral("BGColor"),
                            QString::fromLatin1(c.text));
        Open();
        EXPECT_EQ(window->Colour(), c.colour) << (c.text ? c.text : "none");
        EXPECT_EQ(window->palette().color(QPalette::Window), c.colour) << (c.text ? c.text : "none");
    }
    EXPECT_EQ(window->SampleRate(), 30);
    Settings().WriteInteger(QStringLiteral("Settings"), QStringLiteral("Samplerate"), 10);
    Open();
    EXPECT_EQ(window->SampleRate(), 10);
}

TEST_F(SondrelTest, SaveOfAnUntitledPlanRunsSaveAsAndACancelledSaveAsLeavesThePlanModified)
{
    Open();
    window->Plan().SetModified(true);
    // An empty optional stands for a cancelled dialog.
    dialogs.AnswerSaveFile(std::nullopt);
    window->FileSaveClick();
    EXPECT_EQ(Count(Kind::SaveFile), 1);
    EXPECT_EQ(dialogs.Calls().back().save.filter, QStringLiteral("Varvik Dive Simulation (*.VQB)|*.VQB"));
    EXPECT_EQ(dialogs.Calls().back().save.defaultExtension, QStringLiteral("VQB"));
    EXPECT_TRUE(window->Plan().GetModified());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varvik Duzi Vizadader - [Untitled]"));

    // A chosen name titles the window; the plan is clean only once it has been written.
    QStringList written;
    // Stands in for the writer. Its return value decides whether the plan is marked clean, and the
    // recorded names show which file Save chose.
    window->Document.SaveToFile = [&](const sondrel::TSimulation &, const QString &file) {
        written << file;
        return true;
    };
    dialogs.AnswerSaveFile(platform::FileSaveAnswer{InFolder(QStringLiteral("reef.VQB")), 1});
    window->FileSaveClick();
    EXPECT_EQ(written, QStringList{InFolder(QStringLiteral("reef.VQB"))});
    EXPECT_FALSE(window->Plan().GetModified());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varvik Duzi Vizadader - reef.VQB"));
    // The next Save goes to that file without a dialog.
    window->Plan().SetModified(true);
    window->FileSaveClick();
    // Two dialogs in all, the cancelled one and the named one; the third Save added none.
    EXPECT_EQ(Count(Kind::SaveFile), 2);
    EXPECT_EQ(written.size(), 2);
    // A write that fails keeps the plan modified and says so.
    window->Document.SaveToFile = [](const sondrel::TSimulation &, const QString &) { return false; };
    window->Plan().SetModified(true);
    window->FileSaveClick();
    EXPECT_TRUE(window->Plan().GetModified());
    // The only message of the whole test: neither the cancelled dialog nor the successful saves
    // produced one.
    EXPECT_EQ(dialogs.Messages().size(), 1);
}

TEST_F(SondrelTest, APlanFromAWriteProtectedFileIsReadOnlyAndSaveOffersACopy)
{
    Open();
    window->Document.LoadSimulation = [](sondrel::TSimulation &, const QString &) { return true; };
    Write(QStringLiteral("locked.vqb"), "plan");
    // Taking away the write permission is what makes the plan read-only; the hook above reports
    // success without looking at the file.
    QFile::setPermissions(InFolder(QStringLiteral("locked.vqb")), QFile::ReadOwner | QFile::ReadUser);
    dialogs.AnswerOpenFile(InFolder(QStringLiteral("locked.vqb")));
    window->FileOpenClick();
    EXPECT_EQ(
        dialogs.Calls().back().file.filter,
        QStringLiteral("Varvik Dive Simulations  (*.VQB)|*.VQB|Varvik Dive Exports file (*.VKB)|*.VKB"));
    EXPECT_TRUE(window->Plan().GetReadOnly());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varvik Duzi Vizadader - locked.vqb [Read-Only]"));
    EXPECT_FALSE(window->Plan().GetModified());

    window->Plan().SetModified(true);
    dialogs.AnswerSaveFile(std::nullopt);
    window->FileSaveClick();
    EXPECT_EQ(dialogs.Messages(), QStringList{QStringLiteral(
                                      "locked.vqb is read-only. Click OK to save a copy with a new name.")});
    EXPECT_EQ(Count(Kind::SaveFile), 1);
    EXPECT_TRUE(window->Plan().GetModified());

    // A writable file opens for editing.
    Write(QStringLiteral("open.VQB"), "plan");
    // The plan is still modified after the cancelled copy, so opening another file first asks
    // about saving. No discards the change and lets the open go on.
    dialogs.AnswerQuestion(platform::DialogAnswer::No);
    dialogs.AnswerOpenFile(InFolder(QStringLiteral("open.VQB")));
    window->FileOpenClick();
    EXPECT_FALSE(window->Plan().GetReadOnly());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varvik Duzi Vizadader - open.VQB"));
}

TEST_F(SondrelTest, AnArchiveOpensReadOnlyWithTheImportedDivesTitle)
{
    Open();
    // The title handed back through the reference becomes the extra caption, shown in brackets
    // between the file name and the read-only mark.
    window->Document.ImportFromArchive = [](sondrel::TSimulation &, const QString &, QString &title) {
        title = QStringLiteral("Blue Hole");
        return true;
    };
    Write(QStringLiteral("dives.VKB"), "zip");
    dialogs.AnswerOpenFile(InFolder(QStringLiteral("dives.VKB")));
    window->FileOpenClick();
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Varvik Duzi Vizadader - dives.VKB (Blue Hole) [Read-Only]"));
    EXPECT_EQ(window->ExtraCaption(), QStringLiteral("Blue Hole"));
}

TEST_F(SondrelTest, NewAsksAboutAnEditedPlanOnlyAndCancelKeepsPlanAndTitle)
{
    Open();
    window->Document.LoadSimulation = [](sondrel::TSimulation &plan, const QString &) {
        plan.AddPlanPoint(0, 0, true, QString());
        plan.AddPlanPoint(300, 18, true, QString());
        return true;
    };
    Write(QStringLiteral("reef.VQB"), "plan");
    dialogs.AnswerOpenFile(InFolder(QStringLiteral("reef.VQB")));
    window->FileOpenClick();
    window->FileNewClick();
    // A freshly loaded plan counts as unedited even though the hook has just added points to it,
    // so New asks nothing.
    EXPECT_EQ(Count(Kind::Question), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varvik Duzi Vizadader - [Untitled]"));

    dialogs.AnswerOpenFile(InFolder(QStringLiteral("reef.VQB")));
    window->FileOpenClick();
    window->Plan().SetModified(true);
    dialogs.AnswerQuestion(platform::DialogAnswer::Cancel);
    window->FileNewClick();
    ASSERT_EQ(Count(Kind::Question), 1);
    EXPECT_EQ(dialogs.Calls().back().text, QStringLiteral("Save Changes?"));
    EXPECT_EQ(dialogs.Calls().back().caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(dialogs.Calls().back().buttons, platform::DialogButtons::YesNoCancel);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varvik Duzi Vizadader - reef.VQB"));
    // Both loaded points survive the cancel; New must not clear anything before the answer is
    // known.
    EXPECT_EQ(window->Plan().plan.size(), 2u);
    EXPECT_TRUE(window->Plan().GetModified());

    dialogs.AnswerQuestion(platform::DialogAnswer::No);
    window->FileNewClick();
    EXPECT_TRUE(window->Plan().plan.empty());
    EXPECT_FALSE(window->Plan().GetModified());
}

TEST_F(SondrelTest, ClosingWithUnsavedChangesAsksAndCancelKeepsTheWindowOpen)
{
    Open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->Plan().SetModified(true);
    dialogs.AnswerQuestion(platform::DialogAnswer::Cancel);
    window->Exit1Click();
    EXPECT_TRUE(window->isVisible());
    // Yes with a Save as that is cancelled keeps it open too: nothing is lost.
    dialogs.AnswerQuestion(platform::DialogAnswer::Yes);
    dialogs.AnswerSaveFile(std::nullopt);
    window->close();
    EXPECT_TRUE(window->isVisible());
    dialogs.AnswerQuestion(platform::DialogAnswer::No);
    window->close();
    EXPECT_FALSE(window->isVisible());
    // One question for each attempt to close: Cancel, Yes and No. An attempt that was called off
    // does not silence the next one.
    EXPECT_EQ(Count(Kind::Question), 3);
}

TEST_F(SondrelTest, PropertiesRunTheSimulationAndMarkThePlanModified)
{
    Open();
    window->Plan().AddPlanPoint(0, 0, true, QString());
    window->Plan().AddPlanPoint(600, 20, true, QString());
    const long long runs = window->Plan().RunCount();
    WhenShown<sondrel::TfrmDiveProperties>([](sondrel::TfrmDiveProperties &dialog) {
        dialog.cmbDeepStops->setCurrentIndex(2);
        dialog.cmbPMode->setCurrentIndex(1);
        // A decimal comma must not keep OK from accepting the dialog; the resulting rate itself is
        // not checked here.
        dialog.txtSACRate->setText(QStringLiteral("18,5"));
        dialog.btnOK->click();
    });
    window->FilePropertiesClick();
    // Compared with the count taken before the dialog, so the test needs at least one new run and
    // not an exact number.
    EXPECT_GT(window->Plan().RunCount(), runs);
    EXPECT_TRUE(window->Plan().GetModified());
    EXPECT_TRUE(window->tbSimuAscent->isEnabled());
    EXPECT_EQ(window->Plan().GetDeepStop(), 2);
    EXPECT_EQ(window->Plan().GetPMode(), 1);
    EXPECT_EQ(window->lblDeepStops->text(), QStringLiteral("2 min"));
    EXPECT_EQ(window->lblMode->text(), QStringLiteral("P1 : A0"));

    // Cancel changes nothing.
    window->Plan().SetModified(false);
    WhenShown<sondrel::TfrmDiveProperties>([](sondrel::TfrmDiveProperties &dialog) { dialog.reject(); });
    window->FilePropertiesClick();
    EXPECT_FALSE(window->Plan().GetModified());
}

TEST_F(SondrelTest, ShortcutsOfHiddenEntriesStillWork)
{
    Open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_FALSE(window->mnuTools->menuAction()->isVisible());
    bool optionsShown = false;
    WhenShown<sondrel::TfrmOptions>([&](sondrel::TfrmOptions &dialog) {
        optionsShown = true;
        dialog.reject();
    });
    // The Tools menu is hidden, so the options dialog can only come from the shortcut, which must
    // work without a visible entry.
    QTest::keyClick(window.get(), Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return optionsShown; }, 3000));
    // F11: the first entry that carries it, the tissue saturations, which have no command.
    int tissues = 0;
    QObject::connect(window->ViewTissues, &QAction::triggered, &context, [&] { ++tissues; });
    // The options dialog took the activation. The main window needs it back before the next key,
    // as Qt matches window shortcuts against the active window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F11);
    EXPECT_EQ(tissues, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SondrelTest, HelpOpensThePageOfTheLocaleValueElseSondrelsPageAndNeverTheProgram)
{
    Open();
    // A fresh machine: no locale key, the program itself in the folder, no help page yet.
    Write(QStringLiteral("Sondrel"), "\x7f"
                                     "ELF");
    key.keyExists = false;
    window->HelpContentsClick();
    EXPECT_TRUE(opener.opened.isEmpty());
    // The message names the missing page, although a file called just Sondrel, the program, lies
    // in the same folder and must not be opened instead.
    EXPECT_EQ(dialogs.Messages(),
              QStringList{platform::MissingHelpFileText(InFolder(QStringLiteral("Sondrel.html")))});

    Write(QStringLiteral("Sondrel.html"), "help");
    window->HelpContentsClick();
    key.keyExists = true;
    key.values.insert(platform::Folders().executablePath, QStringLiteral("DE"));
    // The value is DE but Sondrel_DE.html does not exist yet, so this click falls back to
    // Sondrel.html. That is why this name appears twice in the list below.
    window->HelpContentsClick();
    Write(QStringLiteral("Sondrel_DE.html"), "Hilfe");
    window->HelpContentsClick();
    EXPECT_EQ(opener.opened,
              (QStringList{InFolder(QStringLiteral("Sondrel.html")), InFolder(QStringLiteral("Sondrel.html")),
                           InFolder(QStringLiteral("Sondrel_DE.html"))}));
    EXPECT_EQ(dialogs.Messages().size(), 1);
}

TEST_F(SondrelTest, TheLanguageChooserWritesTheValueWhenTheKeyExistsAndClosesTheWindow)
{
    for (bool keyExists : {true, false}) {
        key.values.clear();
        key.keyExists = keyExists;
        dialogs.Clear();
        Open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_FALSE(window->cmbLanguage->isVisible());
        window->cmbLanguage->setCurrentText(QStringLiteral("FR"));
        window->cmbLanguageChange();
        // Without the key nothing is stored and the lookup gives an empty string. The message and
        // the closing of the window are the same in both passes.
        EXPECT_EQ(key.values.value(platform::Folders().executablePath), keyExists ? "FR" : "") << keyExists;
        EXPECT_EQ(dialogs.Messages(),
                  QStringList{QStringLiteral("Language changed to FR. Please restart the application.")});
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(SondrelTest, ScreenshotOfTheMainWindowAfterStart)
{
    TIniFile logbook(platform::IniFilePath());
    Open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Lets pending layout and paint events finish before the window is grabbed. The picture is
    // only saved, not compared with anything.
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_main_window.png")));
    // The first click folds the properties panel to its title plus 4 pixels, and the second
    // restores the full height.
    window->panTitleClick();
    EXPECT_EQ(window->panDiveProperties->height(), window->panTitle->height() + 4);
    window->panTitleClick();
    EXPECT_EQ(window->panDiveProperties->height(), TfrmSimulator::DivePropertiesOpenHeight);
}

} // namespace
