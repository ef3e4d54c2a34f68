// The main window's menu MainMenu2 and the commands of its File, View and Actions menus: change of user,
// print, import, export, Send to DAN, search, pick lists, free-dive history, the download wizard, the
// simulator and the backup and restore of the database. The dialogs of other parts of the program come
// through Commands (MainCommands.h).
#include "Main.h"

#include "Ask.h"
#include "FraLogs.h"
#include "GuardedCall.h"
#include "Login.h"
#include "QZActionData.h"
#include "Search.h"
#include "TfraDiveChart.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/ClassLibraryColour.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/SimulatorLauncher.h"
#include "platform/UserDialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QStyle>

std::function<void(TfrmMain &)> TfrmMain::CommandInstaller;

namespace
{

const QString kSettings = QStringLiteral("Settings");

// Calling an empty std::function throws std::bad_function_call, and the operations in Frames and
// Commands may be left uninstalled. An empty one is skipped without a message, and a result is
// dropped, so this suits only calls whose answer does not matter.
template <class F, class... Args> void CallIfHeld(const F &operation, Args &&...args)
{
    if (operation)
        operation(std::forward<Args>(args)...);
}

// The palette is copied from the dialog and only its Window role is changed, so the other colours
// stay those of the current style.
void Colour(QWidget *dialog)
{
    QPalette colours = dialog->palette();
    colours.setColor(QPalette::Window, platform::ClassLibraryColour(15461355));
    dialog->setPalette(colours);
    dialog->setAutoFillBackground(true);
}

// Texts that are not whole numbers are dropped, so the result can be shorter than the input and
// its positions need not match: "12", "", "x7", "30" gives 12 and 30.
QList<int> ToInts(const QStringList &texts)
{
    QList<int> values;
    for (const QString &text : texts) {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (ok)
            values.append(value);
    }
    return values;
}

// An hourglass for the length of a scope.
struct TWaitCursor {
    // Qt keeps override cursors on a stack, so each one set must be restored exactly once. Leaving
    // that to the destructor covers early returns and exceptions too.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// With the year first and zero-padded months and days, backups sort by name in order of time as
// long as text 13423 stays the same. An invalid date formats as an empty string, which leaves only
// the text and the extension.
QString TfrmMain::BackupFileName(const QDate &date)
{
    return FixString(13423) + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".bak");
}

// The actions mnuPrint, mnuImportExport, mnuSendToDAN and mnuSearch must exist before this runs,
// since it only places them. retranslateUi must come after it, because it writes to every menu and
// action made here.
void TfrmMain::BuildMenu()
{
    MainMenu2 = new QMenuBar(this);
    MainMenu2->setObjectName(QStringLiteral("MainMenu2"));
    setMenuBar(MainMenu2);
    // The captions, hints and tool tips are set by retranslateUi.
    auto menu = [this](const char *name) {
        QMenu *m = MainMenu2->addMenu(QString());
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // Makes an action owned by the window and passes the action itself to the handler as the
    // sender. The window is also the context of the connection, so the handler cannot run after
    // the window is gone.
    auto item = [this](QMenu *m, const char *name, void (TfrmMain::*handler)(QObject *),
                       const QKeySequence &shortcut = QKeySequence()) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        if (handler != nullptr)
            connect(action, &QAction::triggered, this, [this, action, handler] { (this->*handler)(action); });
        m->addAction(action);
        return action;
    };
    // For actions that already exist when the menu is built: it connects and adds them but leaves
    // their name, shortcut and state alone.
    auto place = [this](QMenu *m, QAction *action, void (TfrmMain::*handler)(QObject *)) {
        if (handler != nullptr)
            connect(action, &QAction::triggered, this, [this, action, handler] { (this->*handler)(action); });
        m->addAction(action);
    };
    auto separator = [](QMenu *m, const char *name) {
        m->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    MenuItem1 = menu("MenuItem1");
    mnuLogIn = item(MenuItem1, "mnuLogIn", &TfrmMain::mnuLogInClick);
    separator(MenuItem1, "N2");
    mnuPrinterSetup = item(MenuItem1, "mnuPrinterSetup", &TfrmMain::mnuPrinterSetupClick);
    mnuPrinterSetup->setVisible(false);
    place(MenuItem1, mnuPrint, &TfrmMain::mnuPrintClick);
    separator(MenuItem1, "N1");
    Import1 = item(MenuItem1, "Import1", &TfrmMain::Import1Click);
    place(MenuItem1, mnuImportExport, &TfrmMain::mnuImportExportClick);
    // Its picture: a letter going out.
    mnuSendToDAN->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    place(MenuItem1, mnuSendToDAN, &TfrmMain::mnuSendToDANClick);
    separator(MenuItem1, "N6");
    FileExitItem = item(MenuItem1, "FileExitItem", &TfrmMain::FileExitItemClick);

    MenuItem3 = menu("MenuItem3");
    mnuSearch_new =
        item(MenuItem3, "mnuSearch_new", &TfrmMain::mnuSearch_newClick, QKeySequence(Qt::CTRL | Qt::Key_F));
    auto *searchGroup = new QActionGroup(this);
    searchGroup->addAction(mnuSearch);
    // The null handler means that no command is connected here; the action is only put into the
    // menu.
    place(MenuItem3, mnuSearch, nullptr);
    mnuLists = item(MenuItem3, "mnuLists", &TfrmMain::mnuListsClick);
    FreeDiveHistory1 = item(MenuItem3, "FreeDiveHistory1", &TfrmMain::FreeDiveHistory1Click);

    Actions1 = menu("Actions1");
    DownloadWizard1 =
        item(Actions1, "DownloadWizard1", &TfrmMain::DownloadWizard1Click, QKeySequence(Qt::Key_F10));
    separator(Actions1, "N7");
    mnuSondrel = item(Actions1, "mnuSondrel", &TfrmMain::mnuSondrelClick, QKeySequence(Qt::Key_F11));
    separator(Actions1, "N4");
    mnuBackupDB = item(Actions1, "mnuBackupDB", &TfrmMain::mnuBackupDBClick);
    mnuRestoreDB = item(Actions1, "mnuRestoreDB", &TfrmMain::mnuRestoreDBClick);

    Tools1 = menu("Tools1");
    mnuSettings = item(Tools1, "mnuSettings", &TfrmMain::mnuSettingsClick);

    MenuItem4 = menu("MenuItem4");
    AbyssorHelp1 = item(MenuItem4, "AbyssorHelp1", &TfrmMain::AbyssorHelp1Click, QKeySequence(Qt::Key_F1));
    separator(MenuItem4, "N5");
    mnuFAQ = item(MenuItem4, "mnuFAQ", &TfrmMain::mnuFAQClick);
    VarvikDivingWorld1 = item(MenuItem4, "VarvikDivingWorld1", &TfrmMain::VarvikDivingWorld1Click);
    DiversAlertNetwork1 = item(MenuItem4, "DiversAlertNetwork1", &TfrmMain::DiversAlertNetwork1Click);
    separator(MenuItem4, "N3");
    // The two web pages have no address unless the INI file names one ([Settings] FAQAddress and
    // DivingWorldAddress): an item that would do nothing is not shown.
    connect(MenuItem4, &QMenu::aboutToShow, this, [this] {
        // The INI file is read each time the menu opens, so an address added while the program
        // runs shows its item without a restart. Trimming matches OpenWebPage, which treats an
        // address of blanks as empty.
        const TIniFile ini(platform::IniFilePath());
        for (const auto &[action, key] :
             {std::pair{mnuFAQ, "FAQAddress"}, {VarvikDivingWorld1, "DivingWorldAddress"}})
            action->setVisible(!ini.ReadString(kSettings, QLatin1String(key), QString()).trimmed().isEmpty());
    });
    HelpAboutItem = item(MenuItem4, "HelpAboutItem", &TfrmMain::HelpAboutItemClick);

    // Notifications 10 and 14 run the same commands as the menu.
    ImportCommand = [this] { Import1Click(this); };
    // The window stands in as the sender because no menu action was triggered; both handlers
    // ignore that argument.
    PrintCommand = [this] { mnuPrintClick(this); };
}

// Only texts are set here, never enabled or visible states, so it can run again at each change of
// language without undoing what EnableCommands or the selection decided.
void TfrmMain::retranslateUi()
{
    // The menus: a hint is a status tip and a tool tip alike.
    const auto caption = [](QMenu *menu, const QString &text, const QString &hint = QString()) {
        // Without a hint, as for the View menu, the status tip is cleared and Qt uses the action's
        // text as its tool tip.
        menu->setTitle(text);
        menu->menuAction()->setStatusTip(hint);
        menu->menuAction()->setToolTip(hint);
    };
    caption(MenuItem1, tr("&File"), tr("File related commands"));
    mnuLogIn->setText(tr("&Change user..."));
    mnuPrinterSetup->setText(tr("Printer setup..."));
    mnuPrint->setText(tr("&Print..."));
    Import1->setText(tr("Import..."));
    mnuImportExport->setText(tr("Export..."));
    mnuSendToDAN->setText(tr("Send to DAN..."));
    FileExitItem->setText(tr("Exit"));
    caption(MenuItem3, tr("&View"));
    mnuSearch_new->setText(tr("Search"));
    mnuSearch->setText(tr("&Search"));
    mnuLists->setText(tr("Lists..."));
    FreeDiveHistory1->setText(tr("Free Dive History..."));
    caption(Actions1, tr("&Actions"));
    DownloadWizard1->setText(tr("Download &Wizard..."));
    mnuSondrel->setText(tr("Dive &Simulator..."));
    mnuBackupDB->setText(tr("&Backup database..."));
    mnuRestoreDB->setText(tr("&Restore database..."));
    caption(Tools1, tr("&Tools"));
    mnuSettings->setText(tr("&Settings..."));
    caption(MenuItem4, tr("&Help"), tr("Help topics"));
    AbyssorHelp1->setText(tr("Abyssor Help"));
    // The doubled ampersand shows as one "&" in the menu; a single one would mark the next
    // character as the access key.
    mnuFAQ->setText(tr("&Varvik FAQ && Helpdesk..."));
    VarvikDivingWorld1->setText(tr("Varvik Diving World..."));
    DiversAlertNetwork1->setText(tr("Divers Alert Network..."));
    HelpAboutItem->setText(tr("&About Abyssor..."));

    // The form: the chart's caption, the bottom panel, the sheets' captions and the status bar.
    Panel1->setText(tr("No log selected"));
    btnBack->setText(tr("Back"));
    tabActivePicture->setWindowTitle(tr("Active Picture"));
    tabActiveMovie->setWindowTitle(tr("Active movie"));
    tabDiveKit->setWindowTitle(tr("DiveKit"));
    // The stored function is called again here, so whatever it captured must still be valid
    // whenever the language changes. Before the first title is set the label is empty.
    lblBottomTitle->setText(m_bottomTitle ? m_bottomTitle() : QString());
    // A status reported by the device panel is shown as it was received; only the fallback text is
    // translated here.
    StatusPanels[1]->setText(m_deviceStatus ? *m_deviceStatus : tr("Not connected"));
}

void TfrmMain::EnableCommands()
{
    // A command whose dialog this program does not have stays disabled.
    Import1->setEnabled(static_cast<bool>(Commands.Import));
    // These tests need Commands to be filled already, or the items would be disabled although
    // their dialogs exist. Export and Send to DAN are not handled here because their state follows
    // the selected item; their handlers test for the dialog themselves.
    mnuLists->setEnabled(static_cast<bool>(Commands.EditLists));
    FreeDiveHistory1->setEnabled(static_cast<bool>(Commands.FreeDiveHistory));
    DownloadWizard1->setEnabled(static_cast<bool>(Commands.DownloadWizard));
}

// Changes the user in a fixed order: detach the views and empty the chart, create the new user's
// items, refresh the panels, then attach the views and select the user's node. The chart and the
// tree must let go of the old items before CreateItems replaces them.
void TfrmMain::mnuLogInClick(QObject *)
{
    GuardedCall("TfraMain::mnuLogInClick -> ", [this] {
        if (frmLogin == nullptr)
            return;
        // 1.
        Colour(frmLogin);
        // When the INI file names no remembered user, the list gets -1.
        frmLogin->GetUserList(
            TIniFile(platform::IniFilePath()).ReadInteger(kSettings, QStringLiteral("UserToRemember"), -1));
        // Nothing of the current logbook has been touched up to here, so cancelling leaves user,
        // tree and chart as they were.
        if (frmLogin->exec() != TfrmLogin::mrOk)
            return;
        const int userId = frmLogin->SelectedUserId;
        TNembo9Data *data = DataModule.get();
        // 2.
        TADODataSet *tree = data->TreeSlot >= 0 ? data->GetDataSet(data->TreeSlot) : nullptr;
        // A negative TreeSlot means that there is no tree data set. This pointer must not be used
        // after CreateItems; step 7 fetches it again.
        if (tree != nullptr) {
            tree->DisableControls();
            data->LocateDataSetRecord(data->TreeSlot, QStringLiteral("ITEMID"), userId, false, false);
        }
        // 3.
        fraDiveChart1->SetEmptyChart();
        // The dive list's count of drawn dives has to agree with the chart that was just emptied.
        CallIfHeld(Frames.chart.SetDrawnCount, 0);
        // 4.
        if (data->CreateItems(userId) == -1)
            platform::ShowMessage(FixString(885));
        // 5.
        fraDiveChart1->ResetAll();
        // The hold keeps the page selection still while the user node is selected and the user
        // page gets its data. It has to be released before SelectFocusedNode at the end. A failed
        // CreateItems has only shown a message, so these steps run in that case too.
        fraLogs1->RefreshHold = true;
        fraLogs1->SelectUserNode();
        // A change of user replaces items, media and places together, so all three flags are
        // raised; the download wizard raises only the first two.
        data->ItemsChanged = true;
        data->MediaChanged = true;
        data->PlacesChanged = true;
        CallIfHeld(Frames.user.SetDB, data);
        fraLogs1->RefreshHold = false;
        // 6.
        CallIfHeld(Frames.community.ResetAllValuesFromTree);
        // The list is cleared before the device tree is loaded, so that no device of the previous
        // user stays in it. The 0 stands where the download wizard passes the serial number of the
        // device it read.
        CallIfHeld(Frames.device.ClearList);
        CallIfHeld(Frames.device.LoadDeviceTree, 0);
        // 7. The tree data set was made again by CreateItems; the one held before is gone with it.
        tree = data->TreeSlot >= 0 ? data->GetDataSet(data->TreeSlot) : nullptr;
        if (tree != nullptr) {
            tree->EnableControls();
            data->LocateDataSetRecord(data->TreeSlot, QStringLiteral("ITEMID"), userId, false, false);
        }
        // This works from the record located just above, so it has to follow that step.
        fraLogs1->SelectFocusedNode();
        fraLogs1->ExpandRoot();
    });
}

void TfrmMain::mnuPrinterSetupClick(QObject *)
{
    QPrinter printer;
    QPageSetupDialog dlgPrinterSetup(&printer, this);
    dlgPrinterSetup.exec();
}

// The type of the first selected item decides the way. Gear, sites, locations and dive kits go
// straight to their own report as a preview. Any other type asks for scope and method, collects
// dive ids and hands them to the index report or the dive report. Notification 14 runs this as
// well, so it reads the selection itself instead of relying on the menu.
void TfrmMain::mnuPrintClick(QObject *)
{
    GuardedCall("TfrmMain::PrintSelectedItem :", [this] {
        fraLogs1->GetSelectedItems(SelectedIds, SelectedTypes, SelectedLinkIds, SelectedTitles);
        if (SelectedTypes.isEmpty())
            return;
        // In a mixed selection only the first type counts. A text that is not a number gives 0.
        const int type = SelectedTypes.first().toInt();
        // A report that answered -1 showed nothing: the diver is told.
        const auto failed = [this] {
            platform::ShowMessage(Commands.ReportFailedText ? Commands.ReportFailedText()
                                                            : tr("The report could not be shown."));
        };
        // A report that is not installed counts as nothing to do, not as a failure, so no message
        // appears for it.
        auto report = [&failed](const std::function<int(bool)> &print, bool preview) {
            if (print && print(preview) == -1)
                failed();
        };
        switch (type) {
        case ikGear:
            report(Commands.PrintGear, true);
            return;
        case ikSite:
        case ikLocation:
            report(Commands.PrintLocations, true);
            return;
        case ikDiveKit:
            report(Commands.PrintDiveKit, true);
            return;
        default:
            break;
        }
        // An absent choice dialog and a dialog closed without an answer both end the command
        // silently.
        if (!Commands.PrintChoice)
            return;
        const std::optional<TPrintChoice> choice = Commands.PrintChoice();
        if (!choice)
            return;
        QStringList ids;
        // A copy, because a selected folder overrides the method chosen in the dialog.
        int method = choice->method;
        // Scope 1 ignores the selection and takes the current user's dives from the database; any
        // other scope works from the selected items.
        if (choice->scope == 1) {
            TNembo9Data *data = DataModule.get();
            if (data->QuerySlot < 0)
                return;
            // The values are bound in the order of the question marks, type first and then user.
            // The separate IS NULL test is needed because in SQL a null is never equal to 0;
            // without it, dives whose B_CUSTOM2 was never set would be missing. The ids are
            // printed in the order of I_CUSTOM11.
            data->RefreshDataSet2(data->QuerySlot,
                                  QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = ? AND USERID = ? AND "
                                                 "(B_CUSTOM2 IS NULL OR B_CUSTOM2 = 0) ORDER BY I_CUSTOM11"),
                                  {int(ikDiveLog), data->CurrentUserId});
            // QuerySlot is shared with other queries, such as the one for the DAN id, so the ids
            // are copied out before anything else can reuse it.
            for (data->FirstDataSetRecord(data->QuerySlot); !data->GetDataSet(data->QuerySlot)->Eof();
                 data->NextDataSetRecord(data->QuerySlot))
                ids.append(data->ReadFieldAsString(data->QuerySlot, QStringLiteral("ITEMID")));
        } else {
            switch (type) {
            case ikFolder:
            case ikAllDivesFolder: {
                // Without the dive list's operation the result is the same as with no rows
                // selected.
                const QList<TDiveListRow> rows =
                    Frames.diveList.SelectedRows ? Frames.diveList.SelectedRows() : QList<TDiveListRow>();
                if (rows.isEmpty()) {
                    // With no rows selected in the dive list, the folder's own id goes to the
                    // index report, whatever method was chosen.
                    ids = SelectedIds;
                    method = 1;
                } else {
                    // Rows selected in the list win over the folder, and they are printed as
                    // dives: three rows and method 1 from the dialog still end in PrintDives with
                    // three ids.
                    for (const TDiveListRow &row : rows)
                        ids.append(row.itemId);
                    method = 0;
                }
                break;
            }
            case ikDiveLog:
            case ikSimulation:
                ids = SelectedIds;
                break;
            case ikShortcut:
                // The shortcuts' own ids are not printed; they only serve to look up the ids that
                // are.
                DataModule->GetIDsForShortCuts(ToInts(SelectedIds), ids);
                break;
            default:
                // Types that hold no dives get a message here, while an empty list of ids below
                // ends without one.
                platform::ShowMessage(FixString(12394));
                return;
            }
        }
        if (ids.isEmpty())
            return;
        // Starts at 0 so that a report that is not installed does not count as failed; only -1
        // brings up the message.
        int result = 0;
        if (method == 1) {
            if (Commands.PrintDiveIndex)
                result = Commands.PrintDiveIndex(choice->preview, ids);
        } else if (Commands.PrintDives) {
            // The arguments are in the opposite order to those of PrintDiveIndex.
            result = Commands.PrintDives(ids, choice->preview);
        }
        if (result == -1)
            failed();
    });
}

// Runs in two guarded parts, the wizard and then the refresh, so that an early end of the first
// does not skip the second.
void TfrmMain::Import1Click(QObject *)
{
    if (!Commands.Import)
        return;
    TNembo9Data *data = DataModule.get();
    GuardedCall("TfrmMain::Import1Click -> ", [&] {
        // With no tree or an empty one the wizard gets -1 for all three values. A null field of an
        // existing record reads as 0 instead, because QVariant turns a null into 0.
        int parentId = -1, itemId = -1, itemType = -1;
        if (data->TreeSlot >= 0 && !data->GetDataSet(data->TreeSlot)->IsEmpty()) {
            parentId = data->ReadField(data->TreeSlot, QStringLiteral("PARENT")).toInt();
            itemId = data->ReadField(data->TreeSlot, QStringLiteral("ITEMID")).toInt();
            itemType = data->ReadField(data->TreeSlot, QStringLiteral("TYPE")).toInt();
        }
        Commands.Import(parentId, itemId, itemType);
    });
    // Whatever the wizard did, the logbook may hold new dives.
    GuardedCall("TfrmMain::Import1Click -> ", [&] {
        // The order matters: dives are numbered and named first, then the tree's data set is
        // refreshed, then the dive details and the chart, so that these do not show the old
        // numbers.
        data->ReOrderDiveNumbers();
        data->ApplyDefaultLogNames(0, false);
        if (data->TreeSlot >= 0)
            data->RefreshDataSet1(data->TreeSlot);
        CallIfHeld(Frames.logDetails.RefreshQueries);
        fraDiveChart1->RefreshDataSets();
        // The change is announced last, so that whoever listens finds the data sets already
        // refreshed.
        TQZActionData action{QZAction::LogbookChanged};
        GetActionPublisherLock();
        GetActionPublisher()->update(TQZActionEvent(action));
    });
}

void TfrmMain::mnuImportExportClick(QObject *)
{
    GuardedCall("TfrmMain::mnuImportExportClick -> ", [this] {
        if (!Commands.Export)
            return;
        fraLogs1->GetSelectedItems(SelectedIds, SelectedTypes, SelectedLinkIds, SelectedTitles);
        // Titles come before link ids here, unlike in GetSelectedItems. All four lists have the
        // same type, so the compiler would not notice a swap.
        Commands.Export(SelectedIds, SelectedTypes, SelectedTitles, SelectedLinkIds);
    });
}

void TfrmMain::mnuSendToDANClick(QObject *)
{
    GuardedCall("TfrmMain::mnuSendToDANClick -> ", [this] {
        if (!Commands.SendToDAN)
            return;
        fraLogs1->GetSelectedItems(SelectedIds, SelectedTypes, SelectedLinkIds, SelectedTitles);
        // The DAN id as the user page shows it: the user's own row.
        TNembo9Data *data = DataModule.get();
        // Stays empty when there is no query slot or the query returns no row; the command is then
        // run with an empty id.
        QString danId;
        if (data->QuerySlot >= 0 &&
            data->RefreshDataSet2(data->QuerySlot,
                                  QStringLiteral("SELECT T_CUSTOM14 FROM ITEMS WHERE ITEMID = ?"),
                                  {data->CurrentUserId}) > 0)
            danId = data->ReadFieldAsString(data->QuerySlot, QStringLiteral("T_CUSTOM14")).trimmed();
        Commands.SendToDAN(SelectedIds, SelectedTypes, SelectedLinkIds, danId);
    });
}

void TfrmMain::FileExitItemClick(QObject *)
{
    // Closing the window instead of quitting the application takes the same path as its close
    // button, so the layout is still written back.
    close();
}

void TfrmMain::mnuSearch_newClick(QObject *)
{
    GuardedCall("TfrmMain::mnuSearch_newClick -> ", [this] {
        if (frmSearch == nullptr)
            return;
        // The dialog is one object used again for each search, so its images, data module and
        // dates are set anew every time. It gets only a pointer to the images, which stay part of
        // the logbook tree panel.
        frmSearch->SetStateImages(&fraLogs1->imgItemTypes);
        frmSearch->SetDB(DataModule.get(), this);
        // The day is read once so that both ends agree even around midnight. The range covers
        // eight calendar days counting both ends: on the 19th it runs from the 12th to the 19th.
        const QDate today = QDate::currentDate();
        frmSearch->dteDateTo->setDate(today);
        frmSearch->dteDateFrom->setDate(today.addDays(-7));
        frmSearch->exec();
    });
}

void TfrmMain::mnuListsClick(QObject *)
{
    GuardedCall("TfrmMain::mnuListsClick -> ", [this] {
        if (!Commands.EditLists)
            return;
        Commands.EditLists();
        // The page is shown again because it may display entries of the lists that were just
        // edited.
        ShowSelectedNode();
    });
}

void TfrmMain::FreeDiveHistory1Click(QObject *)
{
    GuardedCall("TfrmMain::FreeDiveHistory1Click -> ", [this] { CallIfHeld(Commands.FreeDiveHistory); });
}

// Stores the start-up choice, brings the logbook up to date with the downloaded dives, and then
// shows either the device settings or the folder that received them.
void TfrmMain::DownloadWizard1Click(QObject *)
{
    GuardedCall("TfrmMain::DownloadWizard1Click -> ", [this] {
        if (!Commands.DownloadWizard)
            return;
        // 1 to 3.
        const TDownloadOutcome outcome = Commands.DownloadWizard();
        // Written before the test for cancelling, so the choice about start-up is kept even when
        // the download is given up.
        TIniFile(platform::IniFilePath())
            .WriteBool(QStringLiteral("DownloadWizard"), QStringLiteral("ShowWizardOnStartup"),
                       outcome.showOnStartup);
        // 4.
        if (outcome.cancelled)
            return;
        // 5.
        TWaitCursor wait;
        TNembo9Data *data = DataModule.get();
        // Numbers and names are settled before the data set is refreshed, as after an import.
        data->ReOrderDiveNumbers();
        data->ApplyDefaultLogNames(0, false);
        if (data->TreeSlot >= 0)
            data->RefreshDataSet1(data->TreeSlot);
        data->ItemsChanged = true;
        data->MediaChanged = true;
        // A serial text that is not a number becomes 0, the value a change of user passes here.
        CallIfHeld(Frames.device.LoadDeviceTree, outcome.serialText.toInt());
        TQZActionData action{QZAction::LogbookChanged};
        GetActionPublisherLock();
        GetActionPublisher()->update(TQZActionEvent(action));
        // The model is set after the device tree has been loaded, so that the loading cannot
        // replace it.
        CallIfHeld(Frames.device.SetDeviceModel, outcome.modelName);
        // 6.
        if (outcome.targetFolderId == -1 || outcome.targetFolderId == data->GetAllDivesFolderID()) {
            // With no target folder, or with the folder of all dives as target, there is no
            // particular folder to open. Code 301 then shows the device settings page together
            // with its title.
            Notify(this, NotifyCode::ShowDeviceSettings, 301, 0);
        } else if (data->TreeSlot >= 0) {
            data->LocateDataSetRecord(data->TreeSlot, QStringLiteral("ITEMID"), outcome.targetFolderId, false,
                                      false);
            // First the located record becomes the selected node, then the page of that node is
            // shown; the other way round, the page would belong to the node selected before.
            fraLogs1->SelectFocusedNode();
            ShowSelectedNode();
            fraLogs1->ExpandRoot();
        }
    });
}

void TfrmMain::mnuSondrelClick(QObject *)
{
    // The result is not looked at: the two programs share nothing while they run.
    platform::StartSimulator(DataModule->CurrentUserId);
}

void TfrmMain::mnuBackupDBClick(QObject *)
{
    GuardedCall("TfrmMain::mnuBackupDBClick -> ", [this] {
        platform::FileSaveRequest dlgBackup;
        dlgBackup.title = tr("Backup database (logbooks)");
        dlgBackup.defaultExtension = QStringLiteral(".bak");
        dlgBackup.fileName = BackupFileName(QDate::currentDate());
        dlgBackup.filter = FixString(13424);
        const std::optional<platform::FileSaveAnswer> answer = platform::Dialogs().SaveFileName(dlgBackup);
        // No answer means that the user cancelled, which needs no message.
        if (!answer)
            return;
        QString error;
        // The failure text fills both places with one arg call: a path that itself contains "%2"
        // is then not taken for a placeholder, as it could be with two calls in a row.
        if (DataModule->BackupDatabase(answer->fileName, &error))
            platform::ShowMessage(FixString(13422) + answer->fileName);
        else
            platform::ShowMessage(tr("The backup to %1 failed: %2").arg(answer->fileName, error));
    });
}

void TfrmMain::mnuRestoreDBClick(QObject *)
{
    GuardedCall("TfrmMain::mnuRestoreDBClick -> ", [this] {
        // The question comes before the file is chosen, and any answer but yes leaves the database
        // alone.
        if (frmAsk->YesNo(FixString(865), FixString(12396)) != TfrmAsk::mrYes)
            return;
        platform::FileOpenRequest dlgRestore;
        dlgRestore.title = tr("Restore database (logbooks)");
        dlgRestore.defaultExtension = QStringLiteral(".bak");
        dlgRestore.filter = tr("(*.bak)  VJB backup file|*.bak");
        const std::optional<QString> file = platform::Dialogs().OpenFileName(dlgRestore);
        if (!file)
            return;
        QString error;
        // Pending edits of the open logbook reach it before its content is replaced; after that nothing
        // of the old logbook is written, and the window closes so that the next start opens the restored one.
        if (!DataModule->RestoreDatabase(*file, &error)) {
            platform::ShowMessage(tr("The database was not restored: %1").arg(error));
            // After a failed restore the window stays open; only a successful one goes on to close
            // it.
            return;
        }
        close();
    });
}
