// The main window's Settings command, Help menu and transfer error texts.
#include "ShellFixture.h"

#include "About.h"
#include "Application.h"
#include "DataAwareModel.h"
#include "FraDBTree.h"
#include "FraLogs.h"
#include "LogbookFixture.h"
#include "Settings.h"
#include "datastore/TNembo9Data.h"
#include "platform/FileOpener.h"
#include "platform/HelpFile.h"
#include "platform/LocaleStore.h"
#include "platform/WebBrowser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

// Tests call the main window's handlers directly and look at what they leave behind: the tree's
// focus, the files and addresses handed to recorders, or the message boxes caught by dialogs. A
// handler that opens a modal dialog does not return until that dialog closes, so WhenShown is
// called first and answers from inside the dialog's event loop. Help pages and errors.dat are put
// by Write into the fixture's folder, where the handlers look for them.
class MainHelpTest : public ShellFixture
{
protected:
    // frmMain points at the window the fixture owns; clearing it keeps a later test from reaching
    // a destroyed window.
    ~MainHelpTest() override { frmMain = nullptr; }

    // The main window with a remembered user whose logbook holds the dives; shown, without a login.
    std::vector<int> ShowWithDives(const QStringList &titles)
    {
        CreateForms();
        frmMain = window.get();
        const int user = AddUser(QStringLiteral("Anna"), QString());
        std::vector<int> ids;
        // Ids come back in the order of the titles and the start times rise with them: the second
        // title gets 45001.
        for (int i = 0; i < titles.size(); ++i)
            ids.push_back(logbook::AddItem(
                *window->DataModule, ikDiveLog, titles[i], window->DataModule->NewUserAllDivesFolderId, user,
                {{QStringLiteral("ICONID"), 3}, {QStringLiteral("STARTTIME"), 45000 + i}}));
        ShowRemembering(user);
        return ids;
    }
    // Reads the data module's current record, not the tree, so a test can see that both agree.
    int CurrentItem() const
    {
        return window->DataModule->ReadField(window->DataModule->TreeSlot, QStringLiteral("ITEMID")).toInt();
    }
    // Whether the tree's focused node is the item's.
    bool Focused(int itemId) const
    {
        TfraDBTree *tree = window->fraLogs1->LogbookTree;
        // The focus may sit in another column of the row, so it is moved to column 0 before the
        // comparison with the item's index.
        return tree->GetTreeList()->currentIndex().siblingAtColumn(0) == tree->Model()->IndexOfKey(itemId);
    }
    void Write(const QString &name, const QByteArray &content)
    {
        // Opening for writing empties an existing file. A failed ASSERT leaves Write but not the
        // calling test.
        QFile file(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Runs the answer on the modal dialog of the class once it is shown.
    template <class Dialog> void WhenShown(std::function<void(Dialog &)> answer)
    {
        // The function reschedules itself, so it refers to itself weakly; a strong pointer would
        // form a cycle and never be freed. Between attempts the pending timer's lambda owns it,
        // and once the dialog is answered no timer is set and it is freed.
        auto poll = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = poll;
        *poll = [answer, self, this] {
            if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget()))
                answer(*dialog);
            else if (auto next = self.lock())
                QTimer::singleShot(5, answers.get(), [next] { (*next)(); });
        };
        // The timer is tied to answers, so destroying that object drops an attempt that is still
        // pending.
        QTimer::singleShot(0, answers.get(), [poll] { (*poll)(); });
    }
};

TEST_F(MainHelpTest, TheSettingsDialogOpensAndClosesAndTheNodeSelectedBeforeIsSelectedAgain)
{
    const std::vector<int> logs = ShowWithDives({QStringLiteral("Blue Hole"), QStringLiteral("Canyon")});
    window->DataModule->LocateDataSetRecord(window->DataModule->TreeSlot, QStringLiteral("ITEMID"), logs[1],
                                            false, false);
    window->fraLogs1->SelectFocusedNode();
    ASSERT_TRUE(Focused(logs[1]));
    // Proves that the answer ran: expectations inside the lambda are silent when the dialog never
    // appears.
    bool shown = false;
    WhenShown<TfrmSettings>([&](TfrmSettings &dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Settings"));
        EXPECT_EQ(dialog.size(), QSize(663, 463));
        EXPECT_EQ(dialog.panBottom->height(), 38);
        EXPECT_EQ(dialog.Button1->text(), QStringLiteral("&Close"));
        const QImage shot = dialog.grab().toImage();
        EXPECT_TRUE(shot.save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/settings_dialog.png")));
        // What the user page does meanwhile moves the current item elsewhere.
        window->DataModule->LocateDataSetRecord(window->DataModule->TreeSlot, QStringLiteral("ITEMID"),
                                                logs[0], false, false);
        window->fraLogs1->SelectFocusedNode();
        EXPECT_TRUE(Focused(logs[0]));
        // Closing ends the modal loop, which lets mnuSettingsClick go on and restore the
        // selection.
        dialog.Button1->click();
    });
    window->mnuSettingsClick(nullptr);
    EXPECT_TRUE(shown);
    // The lambda left Blue Hole selected, so finding Canyon here means the handler put the old
    // node back.
    EXPECT_EQ(CurrentItem(), logs[1]);
    EXPECT_TRUE(Focused(logs[1]));
    EXPECT_TRUE(window->fraLogs1->IsFocusedSelected());
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
}

TEST_F(MainHelpTest, HelpOpensThePageOfTheLogbooksLanguageElseTheEnglishOneAndNeverTheProgram)
{
    CreateForms();
    platform::MemoryLocaleStore key;
    platform::ScopedLocaleStore scopedKey(key);
    platform::RecordingFileOpener opener;
    platform::ScopedFileOpener scopedOpener(opener);
    const QDir dir(folder.path());
    // A fresh machine: no locale key and the program itself beside its help.
    Write(QStringLiteral("QZ"), "\x7f"
                                "ELF");
    key.keyExists = false;
    Write(QStringLiteral("QZ_EN.html"), "help");
    window->AbyssorHelp1Click(nullptr);
    // The key exists but has no entry for the program, which asks for QZ.html; that page is not
    // written yet, so the English one opens again.
    key.keyExists = true;
    window->AbyssorHelp1Click(nullptr);
    Write(QStringLiteral("QZ.html"), "help");
    window->AbyssorHelp1Click(nullptr);
    // A language code becomes part of the name, QZ_DEU.html. While that page is absent the English
    // one opens, not QZ.html, though it exists.
    key.values.insert(platform::Folders().executablePath, QStringLiteral("DEU"));
    window->AbyssorHelp1Click(nullptr);
    Write(QStringLiteral("QZ_DEU.html"), "Hilfe");
    window->AbyssorHelp1Click(nullptr);
    EXPECT_EQ(
        opener.opened,
        (QStringList{dir.filePath(QStringLiteral("QZ_EN.html")), dir.filePath(QStringLiteral("QZ_EN.html")),
                     dir.filePath(QStringLiteral("QZ.html")), dir.filePath(QStringLiteral("QZ_EN.html")),
                     dir.filePath(QStringLiteral("QZ_DEU.html"))}));
    EXPECT_TRUE(dialogs.Messages().isEmpty());

    // Without any help page the missing English one is named and nothing is opened.
    for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files))
        QFile::remove(dir.filePath(name));
    key.keyExists = false;
    window->AbyssorHelp1Click(nullptr);
    // The five earlier openings are still in the list; a sixth would mean that a missing page was
    // opened.
    EXPECT_EQ(opener.opened.size(), 5);
    EXPECT_EQ(dialogs.Messages(),
              QStringList{platform::MissingHelpFileText(dir.filePath(QStringLiteral("QZ_EN.html")))});
}

TEST_F(MainHelpTest, TheWebPagesOpenTheirAddressesAndAnEmptyAddressOpensNothing)
{
    CreateForms();
    platform::RecordingBrowser browser;
    platform::ScopedWebBrowser scoped(browser);
    window->mnuFAQClick(nullptr);
    window->VarvikDivingWorld1Click(nullptr);
    window->DiversAlertNetwork1Click(nullptr);
    // No address has been written to the INI file yet: two pages have none and stay closed, the
    // third has a built-in one.
    EXPECT_EQ(browser.opened, QStringList{QStringLiteral("https://dan.org/")});

    TIniFile ini = Ini();
    ini.WriteString(QStringLiteral("Settings"), QStringLiteral("FAQAddress"),
                    QStringLiteral("https://help.test/faq"));
    ini.WriteString(QStringLiteral("Settings"), QStringLiteral("DivingWorldAddress"),
                    QStringLiteral("https://diving.test/"));
    // An empty value that is present overrides the built-in address, so this page now opens
    // nothing.
    ini.WriteString(QStringLiteral("Settings"), QStringLiteral("DANAddress"), QString());
    browser.opened.clear();
    window->mnuFAQClick(nullptr);
    window->VarvikDivingWorld1Click(nullptr);
    window->DiversAlertNetwork1Click(nullptr);
    EXPECT_EQ(browser.opened,
              (QStringList{QStringLiteral("https://help.test/faq"), QStringLiteral("https://diving.test/")}));
}

TEST_F(MainHelpTest, TheAboutBoxRunsModallyAndIsFreedAfterwards)
{
    CreateForms();
    // A QPointer turns null when its object is destroyed, so the box can be checked for deletion
    // without touching freed memory.
    QPointer<TAbout> seen;
    WhenShown<TAbout>([&](TAbout &about) {
        seen = &about;
        about.btnClose->click();
    });
    window->HelpAboutItemClick(nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen.isNull()); // shown, then freed
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.isNull(); }));
}

TEST_F(MainHelpTest, ATransferErrorShowsItsTextAndCodeFromTheErrorsFile)
{
    CreateForms();
    Application.Title = QStringLiteral("Varvik Abyssor test");
    struct Case {
        const char *label;
        const char *file; // null: no errors.dat
        int code;
        const char *shown; // null: nothing shown
    };
    // The number is the key and also ends the shown text: code 5 finds Port busy and shows "Port
    // busy (5)". The comma in entry 6 must not cut the text, and 102 has a text that is not shown.
    const char *errors = "[errors]\n5=Port busy\n6=Port busy, try again\n-3=Cable not found\n102=Cancelled\n";
    const Case cases[] = {
        {"a text", errors, 5, "Port busy (5)"},
        {"a text with commas", errors, 6, "Port busy, try again (6)"},
        {"a negative code", errors, -3, "Cable not found (-3)"},
        {"the user's cancel", errors, 102, nullptr},
        {"no key", errors, 7, "Unknown error (7)"},
        {"no section", "[other]\n5=Port busy\n", 5, "Unknown error (5)"},
        {"no file", nullptr, 5, "Unknown error (5)"},
    };
    for (const Case &c : cases) {
        // The file of the previous case must go, or the case without a file would still find its
        // texts.
        QFile::remove(QDir(folder.path()).filePath(QStringLiteral("errors.dat")));
        if (c.file != nullptr)
            Write(QStringLiteral("errors.dat"), c.file);
        dialogs.Clear();
        window->GetTransferError(c.code);
        if (c.shown == nullptr) {
            EXPECT_TRUE(dialogs.Calls().empty()) << c.label;
            continue;
        }
        ASSERT_EQ(dialogs.Calls().size(), 1u) << c.label;
        EXPECT_EQ(dialogs.Calls()[0].text, QString::fromUtf8(c.shown)) << c.label;
        EXPECT_EQ(dialogs.Calls()[0].icon, platform::MessageIcon::Information) << c.label;
        EXPECT_EQ(dialogs.Calls()[0].caption, Application.Title) << c.label;
    }
}

} // namespace
