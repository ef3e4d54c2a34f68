// The main window's Settings command, the callbacks it gives every language frame (so that a change of
// language also reaches the simulator and ends the program for a restart), the Help menu and the texts of
// transfer errors.
#include "Main.h"

#include "About.h"
#include "Application.h"
#include "Ask.h"
#include "ChangeLang.h"
#include "FraLogs.h"
#include "GuardedCall.h"
#include "Settings.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/HelpFile.h"
#include "platform/IniFile.h"
#include "platform/LocaleStore.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"
#include "platform/WebBrowser.h"

#include <QDir>

namespace
{

const QString kSettings = QStringLiteral("Settings");

// The web pages of the Help menu: keys of [Settings]. The maker's two pages have no address until one is
// set; an empty address opens nothing.
struct WebPage {
    const char *key;
    const char *defaultAddress;
};
const WebPage kFaqPage{"FAQAddress", ""};
const WebPage kDivingWorldPage{"DivingWorldAddress", ""};
const WebPage kDanPage{"DANAddress", "https://dan.org/"};

void OpenWebPage(const WebPage &page)
{
    const QString address =
        TIniFile(platform::IniFilePath())
            .ReadString(kSettings, QLatin1String(page.key), QLatin1String(page.defaultAddress))
            .trimmed();
    if (!address.isEmpty())
        platform::OpenBrowser(address);
}

} // namespace

void TfrmMain::mnuSettingsClick(QObject *)
{
    GuardedCall("TfrmMain::mnuSettingsClick -> ", [this] {
        // 1.
        const bool haveTree = DataModule != nullptr && DataModule->TreeSlot != -1;
        const QVariant itemId =
            haveTree ? DataModule->ReadField(DataModule->TreeSlot, QStringLiteral("ITEMID")) : QVariant();
        {
            // 2. The second user page with the data module and the cylinder list, and its language frame.
            TfrmSettings dialog(this);
            if (Frames.user.PlaceInSettings)
                Frames.user.PlaceInSettings(dialog);
            if (TfraChangeLang *language = dialog.LanguageFrame())
                WireLanguageFrame(language);
            // 3.
            dialog.exec();
        }
        // 4. The main window's own user page shows what the dialog changed.
        if (Frames.user.SetDB)
            Frames.user.SetDB(DataModule.get());
        // 5.
        if (haveTree && itemId.isValid() && !itemId.isNull()) {
            DataModule->LocateDataSetRecord(DataModule->TreeSlot, QStringLiteral("ITEMID"), itemId, false,
                                            false);
            fraLogs1->SelectFocusedNode();
        }
    });
}

void TfrmMain::WireLanguageFrame(TfraChangeLang *frame)
{
    if (frame == nullptr)
        return;
    frame->OnAfterLangChange = [this](TfraChangeLang *sender, platform::TLocaleId locale) {
        OnLanguageChanged(sender, locale);
    };
    frame->OnBeforeLangChange = [this](TfraChangeLang *sender, platform::TLocaleId locale) {
        OnLanguageSelected(sender, locale);
    };
    frame->SetRestartNeeded(true);
}

void TfrmMain::OnLanguageSelected(TfraChangeLang *sender, unsigned int locale)
{
    GuardedCall("TfrmMain::OnLanguageSelected -> ", [&] {
        // 1.
        if (RefreshHoldHook)
            RefreshHoldHook(true);
        else
            fraLogs1->RefreshHold = true;
        // 2.
        if (frmAsk->YesNo(FixString(865), FixString(922)) == TfrmAsk::mrYes) {
            // 3. The key is opened, never created: without it the simulator keeps its language.
            platform::LocaleStore &key = platform::LocaleKey();
            const QString abbreviation = platform::LocaleAbbreviation(locale);
            if (key.KeyExists() && !abbreviation.isEmpty())
                key.SetValue(platform::SimulatorProgramPath(), abbreviation);
            if (sender != nullptr)
                sender->SetApplyChange(true);
        } else {
            // 4. The frame drops the choice; no after-change callback follows, so the hold ends here.
            if (sender != nullptr)
                sender->SetApplyChange(false);
            if (RefreshHoldHook)
                RefreshHoldHook(false);
            else
                fraLogs1->RefreshHold = false;
        }
    });
}

void TfrmMain::OnLanguageChanged(TfraChangeLang *, unsigned int)
{
    // Every change that was not declined ends here, loaded or not: the hold set before it ends with it.
    GuardedCall("TfrmMain::OnLanguageChanged -> ", [this] {
        if (RefreshHoldHook)
            RefreshHoldHook(false);
        else
            fraLogs1->RefreshHold = false;
    });
}

void TfrmMain::AbyssorHelp1Click(QObject *)
{
    GuardedCall("TfrmMain::mnuHelpHelpClick :", [] {
        platform::OpenHelpFile(platform::ChooseHelpFile(QStringLiteral("QZ"), QStringLiteral("QZ_EN.html")));
    });
}

void TfrmMain::mnuFAQClick(QObject *)
{
    GuardedCall("TfrmMain::mnuFAQClick -> ", [] { OpenWebPage(kFaqPage); });
}

void TfrmMain::VarvikDivingWorld1Click(QObject *)
{
    GuardedCall("TfrmMain::VarvikDivingWorld1Click -> ", [] { OpenWebPage(kDivingWorldPage); });
}

void TfrmMain::DiversAlertNetwork1Click(QObject *)
{
    GuardedCall("TfrmMain::DiversAlertNetwork1Click -> ", [] { OpenWebPage(kDanPage); });
}

void TfrmMain::HelpAboutItemClick(QObject *)
{
    GuardedCall("TfrmMain::HelpAboutItemClick -> ", [this] {
        TAbout about(this);
        about.exec();
    });
}

void TfrmMain::GetTransferError(int code)
{
    GuardedCall("TfrmMain::GetTransferError -> ", [code] {
        // 1. Raw values keep their commas: "Port busy, try again" is one text.
        const QString text =
            TIniFile(QDir(platform::Folders().programFolder).filePath(QStringLiteral("errors.dat")))
                .ReadString(QStringLiteral("errors"), QString::number(code), tr("Unknown error"));
        // 2. The user cancelled the transfer.
        if (code == 102)
            return;
        // 3.
        platform::Dialogs().ShowMessage(text + QStringLiteral(" (") + QString::number(code) +
                                            QLatin1Char(')'),
                                        platform::MessageIcon::Information, Application.Title);
    });
}
