// The language frame and the main window's language callbacks: which language the combo offers and
// preselects, what a choice loads and stores, the questions before a change and after it, the simulator's
// locale value and the refresh hold around the change.
#include "ShellFixture.h"

#include "Ask.h"
#include "ChangeLang.h"
#include "FraLogs.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/LanguageResources.h"
#include "platform/LocaleStore.h"
#include "platform/ProgramFolders.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <stdexcept>

namespace
{

using platform::TLocaleId;

// The catalogues a test says are present; records what the frame asks of them.
class FakeResources : public TLanguageResources
{
public:
    QList<TLocaleId> Available(const QString &programPath) override
    {
        askedFor << programPath;
        return available;
    }
    // Records the attempt before deciding the result, so loaded also lists catalogues that were
    // refused.
    bool Load(TLocaleId lcid) override
    {
        loaded << lcid;
        return !failing.contains(lcid);
    }
    void ReinitializeForms() override { ++reinitialized; }

    QList<TLocaleId> available;
    QList<TLocaleId> failing;
    QList<TLocaleId> loaded;
    QStringList askedFor;
    int reinitialized = 0;
};

// Answers the resident question dialog from a script (No when it runs out) and records what it asked.
class AskAnswerer : public QObject
{
public:
    // Publishes its dialog through the global frmAsk, where the code under test finds it, and
    // watches its events from then on.
    AskAnswerer() : m_dialog(new TfrmAsk)
    {
        frmAsk = m_dialog;
        m_dialog->installEventFilter(this);
    }
    ~AskAnswerer() override { delete m_dialog; }
    std::deque<bool> answers; // true: Yes
    QStringList captions;
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The Show event marks the moment a question is put, with caption and text already set.
        // Since the dialog is resident, the same object passes here once for each question.
        if (watched == m_dialog && event->type() == QEvent::Show) {
            captions << m_dialog->windowTitle();
            texts << m_dialog->lblMessage->text();
            const bool yes = !answers.empty() && answers.front();
            if (!answers.empty())
                answers.pop_front();
            // The click is delayed by a zero timer so that it arrives once the dialog's event loop
            // is running. A click during the Show event would come before there is a loop to end.
            QTimer::singleShot(0, yes ? m_dialog->btnYes : m_dialog->btnNo, &QPushButton::click);
        }
        // Lets the event go on to the dialog, which still has to show itself.
        return false;
    }

private:
    TfrmAsk *m_dialog;
};

// Puts a default locale in force for the test's life.
class ScopedDefaultLocale
{
public:
    explicit ScopedDefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale copies the default in force. Members are initialised before
    // the constructor's body calls setDefault(), so this holds the old locale and not the new one.
    QLocale m_previous;
};

class LanguageTest : public ShellFixture
{
protected:
    // Clears the global that ShowLoggedIn() set, so that it does not point to this test's window
    // once the fixture has freed it.
    ~LanguageTest() override { frmMain = nullptr; }

    // The main window, shown with a remembered user so that no login dialog runs; the user's ITEMID.
    int ShowLoggedIn()
    {
        // The order matters: the window must exist before the global can point to it, and the user
        // must exist before the window is shown with that user remembered.
        CreateForms();
        frmMain = window.get();
        const int user = AddUser(QStringLiteral("Anna"), QString());
        ShowRemembering(user);
        return user;
    }

    // The user's default language for the frame's preselection.
    void UserLanguage(QLocale::Language language, QLocale::Territory territory)
    {
        // The one in force goes first, so that its restore does not undo the new one.
        userLocale.reset();
        userLocale = std::make_unique<ScopedDefaultLocale>(QLocale(language, territory));
    }
    // Chooses the entry of the locale in the combo as the user does.
    static void Choose(TfraChangeLang &frame, TLocaleId lcid)
    {
        // The lookup goes by the locale stored as item data, not by the visible name, which keeps
        // the tests free of language names.
        const int index = frame.cmbLang->findData(QVariant::fromValue(lcid));
        ASSERT_GE(index, 0) << std::hex << lcid;
        frame.cmbLang->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt sends when a user picks an entry,
        // so the signal is sent by hand.
        emit frame.cmbLang->activated(index);
    }
    // Turns an absent selection into 0, the value the tables below use for it.
    static TLocaleId Shown(const TfraChangeLang &frame) { return frame.SelectedLocale().value_or(0); }
    // Gives an empty string when nothing is stored under the program's path.
    QString Stored() const { return key.values.value(platform::Folders().executablePath); }
    QString SimulatorValue() const { return key.values.value(platform::SimulatorProgramPath()); }

    // The scoped objects point to the fakes declared just before them. Members are destroyed in
    // reverse order, so each override is lifted before its fake goes away; keep the pairs in this
    // order.
    FakeResources resources;
    TScopedLanguageResources scopedResources{resources};
    platform::MemoryLocaleStore key;
    platform::ScopedLocaleStore scopedKey{key};
    // Fixes the user's language at US English, so the preselection does not depend on the machine
    // that runs the tests. Cases that need another language replace it through UserLanguage().
    std::unique_ptr<ScopedDefaultLocale> userLocale =
        std::make_unique<ScopedDefaultLocale>(QLocale(QLocale::English, QLocale::UnitedStates));
    AskAnswerer asks;
};

TEST_F(LanguageTest, WithoutACatalogueTheComboShowsALoneDisabledEnglishThatAppliesNothing)
{
    TfraChangeLang frame;
    EXPECT_EQ(frame.size(), QSize(245, 48));
    EXPECT_EQ(frame.lblLangTitle->text(), QStringLiteral("Language"));
    EXPECT_EQ(frame.cmbLang->geometry().topLeft(), QPoint(103, 8));
    EXPECT_EQ(frame.cmbLang->width(), 106);
    // Building the frame asks for the catalogues exactly once, with the program's path.
    EXPECT_EQ(resources.askedFor, QStringList{platform::Folders().executablePath});
    ASSERT_EQ(frame.cmbLang->count(), 1);
    EXPECT_EQ(frame.cmbLang->itemText(0), QStringLiteral("English"));
    EXPECT_FALSE(frame.cmbLang->isEnabled());
    EXPECT_TRUE(frame.ApplyChange());
    EXPECT_FALSE(frame.RestartNeeded());

    int callbacks = 0;
    frame.OnBeforeLangChange = [&](TfraChangeLang *, TLocaleId) { ++callbacks; };
    frame.OnAfterLangChange = [&](TfraChangeLang *, TLocaleId) { ++callbacks; };
    // The handler is called directly, since a user cannot choose from a disabled combo. It has to
    // return before either callback and before any load.
    frame.cmbLangChange(frame.cmbLang);
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(resources.loaded.isEmpty());
}

TEST_F(LanguageTest, TheComboPreselectsTheStoredLocaleThenTheUsersLanguageThenItsPrimaryThenEnglish)
{
    struct Case {
        const char *label;
        QList<TLocaleId> available;
        const char *stored; // null: nothing stored
        QLocale::Language language;
        QLocale::Territory territory;
        TLocaleId expected; // 0: no selection
    };
    // In a locale id the low ten bits are the primary language: 0x0C0C and 0x040C both give 0x0C,
    // so a French user gets the Canadian entry when no other French is there. In the same way
    // 0x0809 and 0x0409 both give 0x09, which makes British English the last resort of the
    // Japanese user.
    const Case cases[] = {
        {"French user, French catalogue",
         {0x0409, 0x040C},
         nullptr,
         QLocale::French,
         QLocale::France,
         0x040C},
        {"French user, English only", {0x0409}, nullptr, QLocale::French, QLocale::France, 0x0409},
        {"stored German wins", {0x0409, 0x0407, 0x040C}, "DEU", QLocale::French, QLocale::France, 0x0407},
        {"stored locale not present", {0x0409, 0x040C}, "DEU", QLocale::French, QLocale::France, 0x040C},
        {"primary language", {0x0409, 0x0C0C}, nullptr, QLocale::French, QLocale::France, 0x0C0C},
        {"English by its primary", {0x0407, 0x0809}, nullptr, QLocale::Japanese, QLocale::Japan, 0x0809},
        {"none fits", {0x0407, 0x040C}, nullptr, QLocale::Japanese, QLocale::Japan, 0},
    };
    for (const Case &c : cases) {
        resources.available = c.available;
        // The store is shared by the cases of the loop, so a value left by one would decide the
        // next.
        key.values.clear();
        if (c.stored != nullptr)
            key.values.insert(platform::Folders().executablePath, QString::fromLatin1(c.stored));
        // Both the stored value and the user's language have to be set before the frame is built,
        // because the preselection happens in its constructor.
        UserLanguage(c.language, c.territory);
        TfraChangeLang frame;
        EXPECT_TRUE(frame.cmbLang->isEnabled()) << c.label;
        EXPECT_EQ(frame.cmbLang->count(), c.available.size()) << c.label;
        EXPECT_EQ(Shown(frame), c.expected) << c.label;
        // With no match the combo stays at index -1 instead of showing a wrong first entry: a
        // Japanese user with German and French available selects nothing.
        EXPECT_EQ(frame.cmbLang->currentIndex() < 0, c.expected == 0) << c.label;
    }
}

TEST_F(LanguageTest, WithApplyChangeOffAChoiceRefillsTheComboAndLoadsNothing)
{
    resources.available = {0x0409, 0x0407};
    TfraChangeLang frame;
    ASSERT_EQ(Shown(frame), 0x0409u);
    QList<TLocaleId> before;
    int after = 0;
    frame.OnBeforeLangChange = [&](TfraChangeLang *sender, TLocaleId locale) {
        before << locale;
        // The callback can veto the choice: the flag is read after it returns, and the change is
        // then dropped.
        sender->SetApplyChange(false);
    };
    frame.OnAfterLangChange = [&](TfraChangeLang *, TLocaleId) { ++after; };
    Choose(frame, 0x0407);
    EXPECT_EQ(before, QList<TLocaleId>{0x0407});
    // The refill starts from the preselection rules again. Nothing is stored, so the user's US
    // English comes back in place of the German just picked.
    EXPECT_EQ(Shown(frame), 0x0409u);
    EXPECT_TRUE(resources.loaded.isEmpty());
    // A vetoed choice does not reach the after callback, unlike a failed load or an error, which
    // do.
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(key.values.isEmpty());
    EXPECT_TRUE(asks.texts.isEmpty());
}

TEST_F(LanguageTest, WithoutRestartTheFormsTakeTheNewTextsAndTheLocaleIsStored)
{
    resources.available = {0x0409, 0x0407};
    TfraChangeLang frame;
    QList<TLocaleId> after;
    frame.OnAfterLangChange = [&](TfraChangeLang *, TLocaleId locale) { after << locale; };
    Choose(frame, 0x0407);
    EXPECT_EQ(resources.loaded, QList<TLocaleId>{0x0407});
    // With no restart needed the open forms are told to refresh, and no question is asked.
    EXPECT_EQ(resources.reinitialized, 1);
    EXPECT_EQ(Stored(), QStringLiteral("DEU"));
    EXPECT_EQ(Shown(frame), 0x0407u); // refilled: the stored locale comes first
    EXPECT_EQ(after, QList<TLocaleId>{0x0407});
    EXPECT_TRUE(asks.texts.isEmpty());
}

TEST_F(LanguageTest, WithRestartNeededNoKeepsTheProgramRunningButTheNewLocaleIsStoredAlready)
{
    // The Yes answer further down closes the main window, so there has to be a visible one.
    ShowLoggedIn();
    resources.available = {0x0409, 0x0407};
    TfraChangeLang frame;
    // Chooses the path that asks about shutting down in place of refreshing the forms.
    frame.SetRestartNeeded(true);
    int after = 0;
    frame.OnAfterLangChange = [&](TfraChangeLang *, TLocaleId) { ++after; };

    asks.answers = {false};
    Choose(frame, 0x0407);
    EXPECT_EQ(asks.captions, QStringList{FixString(865)});
    EXPECT_EQ(asks.texts,
              QStringList{QStringLiteral("Program will shutdown after selecting language.\nDo you "
                                         "want to proceed?")});
    // The locale is written even though the answer was No, so the next start would use German.
    EXPECT_EQ(Stored(), QStringLiteral("DEU"));
    // The running forms keep their old texts; the new ones are left to the next start.
    EXPECT_EQ(resources.reinitialized, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(after, 1);

    asks.answers = {true};
    Choose(frame, 0x0409);
    EXPECT_EQ(Stored(), QStringLiteral("ENU"));
    // Yes closes the main window, and the after callback still arrives, which makes two calls in
    // total.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(after, 2);
}

TEST_F(LanguageTest, ACatalogueThatFailsToLoadChangesNothingButStillReachesTheAfterCallback)
{
    resources.available = {0x0409, 0x0407, 0x040C};
    resources.failing = {0x040C};
    // A stored German differs from the user's US English, so the combo's return to 0x0407 can be
    // told from a fall back to the user's language.
    key.values.insert(platform::Folders().executablePath, QStringLiteral("DEU"));
    TfraChangeLang frame;
    frame.SetRestartNeeded(true);
    QList<TLocaleId> after;
    frame.OnAfterLangChange = [&](TfraChangeLang *, TLocaleId locale) { after << locale; };
    Choose(frame, 0x040C);
    EXPECT_EQ(resources.loaded, QList<TLocaleId>{0x040C});
    EXPECT_EQ(Stored(), QStringLiteral("DEU"));
    // The question depends on a successful load: a restart is flagged as needed here, yet nobody
    // is asked.
    EXPECT_TRUE(asks.texts.isEmpty());
    // The French entry the user picked does not stay on display; the refill selects the locale
    // that is still stored.
    EXPECT_EQ(Shown(frame), 0x0407u);
    EXPECT_EQ(after, QList<TLocaleId>{0x040C});
}

TEST_F(LanguageTest, AnErrorOnTheWayIsLoggedWithThePrefixAndTheAfterCallbackStillRuns)
{
    resources.available = {0x0409, 0x0407};
    TfraChangeLang frame;
    frame.OnBeforeLangChange = [](TfraChangeLang *, TLocaleId) { throw std::runtime_error("no disk"); };
    int after = 0;
    frame.OnAfterLangChange = [&](TfraChangeLang *, TLocaleId) { ++after; };
    Choose(frame, 0x0407);
    // The message is the handler's prefix, ending in a colon, followed directly by the exception's
    // text.
    EXPECT_EQ(dialogs.Messages(), QStringList{QStringLiteral("TfraChangeLang::cmbLangChange:no disk")});
    // The before callback comes ahead of the load, so its exception stops the change before
    // anything is loaded.
    EXPECT_TRUE(resources.loaded.isEmpty());
    EXPECT_EQ(after, 1);
}

// The main window's callbacks on a frame that it wired.
class MainLanguageTest : public LanguageTest
{
protected:
    void SetUp() override
    {
        // The steps depend on each other: the window has to exist before it can be hooked, the
        // catalogues have to be listed before the frame's constructor fills its combo, and the
        // frame has to exist before the window can wire it. The list holds 0x0007, German without
        // a region, beside 0x0407.
        ShowLoggedIn();
        window->RefreshHoldHook = [this](bool hold) { holds << hold; };
        resources.available = {0x0409, 0x0007, 0x0407};
        frame = std::make_unique<TfraChangeLang>();
        window->WireLanguageFrame(frame.get());
    }
    // Frees the frame while the window that its callbacks lead to is still there.
    void TearDown() override { frame.reset(); }

    std::unique_ptr<TfraChangeLang> frame;
    QList<bool> holds;
};

TEST_F(MainLanguageTest, NoToTheFirstQuestionKeepsTheLanguageAndTheSimulatorsValueAndReleasesTheHold)
{
    // A value is put there first, so that "not written" can be told from "written with the same
    // result as before": choosing German would turn ENU into DEU.
    key.values.insert(platform::SimulatorProgramPath(), QStringLiteral("ENU"));
    asks.answers = {false};
    Choose(*frame, 0x0407);
    // One question means the change ended at the first No; the later one about shutting down was
    // not reached.
    EXPECT_EQ(asks.texts.size(), 1);
    EXPECT_EQ(asks.captions, QStringList{QStringLiteral("Program will shut down.")});
    EXPECT_EQ(Shown(*frame), 0x0409u);
    EXPECT_TRUE(resources.loaded.isEmpty());
    EXPECT_EQ(SimulatorValue(), QStringLiteral("ENU"));
    // The hold is taken before the question and given back although the change was refused;
    // otherwise the refresh would stay blocked.
    EXPECT_EQ(holds, (QList<bool>{true, false}));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainLanguageTest, YesWritesTheSimulatorsAbbreviationUnderItsPathAndTheHoldEndsAfterTheChange)
{
    struct Case {
        TLocaleId locale;
        const char *written;
    };
    // US English is preselected already, but choosing it again still runs the whole change,
    // because the signal is sent whatever the index was. The second case shows that a locale
    // without a region is written with two letters, DE.
    for (const Case &c : {Case{0x0409, "ENU"}, Case{0x0007, "DE"}}) {
        holds.clear();
        asks.answers = {true, false}; // change; keep running
        Choose(*frame, c.locale);
        EXPECT_EQ(asks.texts.size(), 2);
        // The simulator and the program get the same abbreviation, each under its own path.
        EXPECT_EQ(SimulatorValue(), QLatin1String(c.written));
        EXPECT_EQ(Stored(), QLatin1String(c.written));
        EXPECT_EQ(resources.loaded.last(), c.locale);
        // Two entries even though two questions were asked: the hold spans the whole change and is
        // not taken again for the second question.
        EXPECT_EQ(holds, (QList<bool>{true, false}));
        // Emptied so that the count of two questions holds for the next pass as well.
        asks.texts.clear();
    }
    // The simulator's value is one value under its encoded path in the native settings as well.
    EXPECT_EQ(key.values.size(), 2);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainLanguageTest, WithoutTheLocaleKeyTheSimulatorsValueIsNotWrittenAndTheLanguageStillChanges)
{
    // The missing key stops the simulator's value alone: the program's own locale is still stored,
    // and no message appears.
    key.keyExists = false;
    asks.answers = {true, false};
    Choose(*frame, 0x0407);
    EXPECT_FALSE(key.values.contains(platform::SimulatorProgramPath()));
    EXPECT_EQ(resources.loaded, QList<TLocaleId>{0x0407});
    EXPECT_EQ(Stored(), QStringLiteral("DEU"));
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST_F(MainLanguageTest, WithoutAHookTheHoldIsTheTreePanelsFlagAndEndsEitherWay)
{
    window->RefreshHoldHook = nullptr;
    bool heldDuringQuestion = false;
    // Replaces the callback that the wiring installed, so it has to call the window's handler
    // itself; the flag can then be read between the handler and the rest of the change.
    frame->OnBeforeLangChange = [&](TfraChangeLang *sender, TLocaleId locale) {
        window->OnLanguageSelected(sender, locale);
        heldDuringQuestion = window->fraLogs1->RefreshHold;
    };
    // A refusal uses one answer, a full change two: Yes to the change, then No to the shutdown.
    // The number of answers serves as the label.
    for (const std::deque<bool> &answers : {std::deque<bool>{false}, std::deque<bool>{true, false}}) {
        asks.answers = answers;
        Choose(*frame, 0x0407);
        EXPECT_FALSE(window->fraLogs1->RefreshHold) << answers.size();
    }
    // Each pass overwrites the variable, so the value checked is that of the last one, where the
    // change was accepted and the hold had to outlast the handler.
    EXPECT_TRUE(heldDuringQuestion);
}

TEST_F(MainLanguageTest, TheLanguageFrameOnItsHostLooksComplete)
{
    QWidget host;
    host.setObjectName(QStringLiteral("UserPageStandIn"));
    host.resize(300, 70);
    // The host owns this frame and deletes it. It is separate from the fixture's wired one but
    // lists the same three catalogues.
    auto *lang = new TfraChangeLang(&host);
    lang->move(10, 10);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QImage shot = host.grab().toImage();
    ASSERT_TRUE(shot.save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/language_frame.png")));
    EXPECT_EQ(lang->cmbLang->count(), 3);
    // QRect::right() is left + width - 1, so a label squeezed to width 0 would have its right edge
    // before its left one.
    EXPECT_GE(lang->lblLangTitle->geometry().right(), lang->lblLangTitle->geometry().left());
    // The title ends before the combo starts.
    EXPECT_LT(lang->lblLangTitle->geometry().right(), lang->cmbLang->geometry().left());
}

} // namespace

namespace
{

// Counts the language changes that reach a widget.
class LanguageChangeCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++count;
        // Watches without consuming, so the widget still handles the change itself.
        return false;
    }
};

TEST(ReinitializeForms, EveryOpenWindowAndTheWidgetsInItAreToldToSetTheirTextsAgain)
{
    QWidget window;
    auto *child = new QLabel(QStringLiteral("Language"), &window);
    window.show();
    LanguageChangeCounter onWindow, onChild;
    window.installEventFilter(&onWindow);
    child->installEventFilter(&onChild);
    TCatalogueResources().ReinitializeForms();
    // Waits instead of checking at once, so the event may be delivered directly or through the
    // queue. More than one delivery is accepted here; the exact number is tested further down.
    EXPECT_TRUE(QTest::qWaitFor([&] { return onWindow.count > 0 && onChild.count > 0; }));
}

// The translation file beside the program: a language with it puts its form texts in force with its
// catalogue, in one language change. The build's pseudo-language file stands in for a translator's file
// (every text wrapped as «text», Qt's button texts among them).
class TranslationFileTest : public testing::Test
{
protected:
    // folders is built from the path of folder, which works because folder is declared first.
    // Swapping the two members would use a directory object that is not constructed yet.
    TranslationFileTest() : folders(platform::ProgramFolders::InFolder(folder.path(), QStringLiteral("QZ"))) {}
    // Translators and catalogue texts apply to the whole process, so English is loaded again to
    // keep later tests from seeing what this one loaded.
    ~TranslationFileTest() override { resources.Load(platform::EnglishUnitedStates); }
    // The content is the same whatever name is given; the name alone decides which language the
    // copy counts for.
    void CopyPseudo(const QString &name)
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(QZ_PSEUDO_FOLDER "/QZ.DEU.qm"), QDir(folder.path()).filePath(name)));
    }
    void Write(const QString &name, const QByteArray &content)
    {
        QFile file(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // translate() returns the source text when no translator has an entry, so a plain OK means
    // that no translation file is in force.
    static QString FormText() { return QCoreApplication::translate("QPlatformTheme", "OK"); }

    QTemporaryDir folder;
    platform::ScopedFolders folders;
    TCatalogueResources resources;
};

TEST_F(TranslationFileTest, ALanguageWithOnlyATranslationFileIsListedAndKeepsTheEnglishCatalogue)
{
    // Read before the load, to prove later that a language without a catalogue of its own leaves
    // these texts as they were.
    const QString english = FixString(865);
    CopyPseudo(QStringLiteral("QZ.FRA.qm"));
    // US English is listed although the folder holds no file for it, and FRA in the file name
    // becomes 0x040C.
    EXPECT_EQ(resources.Available(platform::Folders().executablePath),
              (QList<platform::TLocaleId>{platform::EnglishUnitedStates, 0x040C}));
    ASSERT_TRUE(resources.Load(0x040C));
    EXPECT_EQ(FormText(), QStringLiteral("\u00ABOK\u00BB"));
    EXPECT_EQ(FixString(865), english);
    ASSERT_TRUE(resources.Load(platform::EnglishUnitedStates));
    // Loading English takes the translator away again, so the guillemets are gone.
    EXPECT_EQ(FormText(), QStringLiteral("OK"));
}

TEST_F(TranslationFileTest, OneTranslatorIsInForceAndAFileThatCannotBeReadChangesNothing)
{
    // The files cover four situations: FRA has a catalogue and a translation file, ITA a catalogue
    // alone, DEU a good catalogue beside an unreadable translation file, and FIN an empty
    // translation file alone. A catalogue line is a number, a tab and the text.
    CopyPseudo(QStringLiteral("QZ.FRA.qm"));
    Write(QStringLiteral("QZ.FRA"), "865\tLe programme va s'arreter.\n");
    Write(QStringLiteral("QZ.ITA"), "865\tIl programma si chiude.\n");
    Write(QStringLiteral("QZ.DEU"), "865\tDas Programm wird beendet.\n");
    Write(QStringLiteral("QZ.DEU.qm"), "not a translation file");
    Write(QStringLiteral("QZ.FIN.qm"), "");
    ASSERT_TRUE(resources.Load(0x040C));
    EXPECT_EQ(FixString(865), QStringLiteral("Le programme va s'arreter."));
    EXPECT_EQ(FormText(), QStringLiteral("\u00ABOK\u00BB"));
    // 0x0407 is the DEU pair and 0x040B the FIN file. German is the harder case: its catalogue
    // could be read, yet its text must not appear, so both sources have to be accepted before
    // either is put in force.
    for (platform::TLocaleId broken : {0x0407u, 0x040Bu}) {
        EXPECT_FALSE(resources.Load(broken)) << broken;
        EXPECT_EQ(FixString(865), QStringLiteral("Le programme va s'arreter.")) << broken;
        EXPECT_EQ(FormText(), QStringLiteral("\u00ABOK\u00BB")) << broken;
    }
    // A language with a catalogue alone takes the previous language's translator away.
    ASSERT_TRUE(resources.Load(0x0410));
    EXPECT_EQ(FixString(865), QStringLiteral("Il programma si chiude."));
    EXPECT_EQ(FormText(), QStringLiteral("OK"));
}

// Records the texts both sources give at each language change a window receives.
class ChangeRecorder : public QObject
{
public:
    QStringList seen;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Reads both sources while the event is being delivered, as a form would. A change sent
        // between the two updates would therefore be recorded with one old and one new text.
        if (event->type() == QEvent::LanguageChange)
            seen << FixString(865) + QLatin1Char('|') + QCoreApplication::translate("QPlatformTheme", "OK");
        return false;
    }
};

TEST_F(TranslationFileTest, TheFormsGetOneChangeAndReadBothNewSourcesInIt)
{
    CopyPseudo(QStringLiteral("QZ.FRA.qm"));
    Write(QStringLiteral("QZ.FRA"), "865\tLe programme va s'arreter.\n");
    QWidget window;
    window.show();
    // Clears the events caused by showing the window before the recorder is attached, so that they
    // cannot be counted.
    QCoreApplication::processEvents();
    ChangeRecorder recorder;
    window.installEventFilter(&recorder);
    // Loading alone does not refresh the forms; the pair of calls is made in the order a language
    // change needs, new texts first and then the notice.
    ASSERT_TRUE(LoadNewResourceDll(0x040C));
    ReinitializeForms();
    // Installing a translator makes Qt send a language change of its own to the windows. The pause
    // gives such an extra event time to arrive, and it would then show as a second entry in the
    // list.
    QTest::qWait(50);
    EXPECT_EQ(recorder.seen, QStringList{QStringLiteral("Le programme va s'arreter.|\u00ABOK\u00BB")});
}

} // namespace
