// The logbook tree's popup menu: the items it offers on each kind of node, the commands that add items
// under the focused node, deletion with its confirmations and clean-up, and renaming a node in place.
// The rows are written by the data module; the panel decides what goes where and keeps the tree's
// focus and selection in step with the data set.
#include "FraLogs.h"

#include "GuardedCall.h"
#include "WaitCursor.h"

#include "datastore/TADODataSet.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/TDateTime.h"
#include "platform/UserDialogs.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

// ----------------------------------------------------------------------------------------- the menu

void TfraLogs::BuildPopupMenu()
{
    // The captions are set by retranslateUi.
    auto add = [this](int image, void (TfraLogs::*command)()) {
        QAction *action = mnuDBTree->addAction(imgItemTypes.Icon(image), QString());
        // A command's failure ends at the menu's boundary, in the exception display.
        connect(action, &QAction::triggered, this,
                [this, command] { GuardedCall("TfraLogs::mnuDBTree -> ", [&] { (this->*command)(); }); });
        // An entry starts hidden and appears only when SetEditorsByActiveNode lists it for the
        // selected kind, so a new command also needs a place in one of the cases there.
        action->setVisible(false);
        return action;
    };
    // addAction appends, so the order of these calls is the order of the entries in the menu. The
    // number picks the picture from imgItemTypes; for sites, locations, boats, dive kits and gear
    // it is the same number that AddNamedItem stores with the new row.
    mnuAddFolder = add(1, &TfraLogs::AddFolder);
    mnuAddDive = add(3, &TfraLogs::AddDiveLog);
    mnuAddSite = add(8, &TfraLogs::mnuAddSiteClick);
    mnuAddLocation = add(9, &TfraLogs::mnuAddLocationClick);
    mnuAddSimulation = add(4, &TfraLogs::AddDiveSimulation);
    mnuAddMultimedia = add(6, &TfraLogs::AddMMedia);
    mnuAddboat = add(10, &TfraLogs::mnuAddboatClick);
    mnuAddDiveKit = add(18, &TfraLogs::mnuAddDiveKitClick);
    mnuAddItem = add(5, &TfraLogs::mnuAddItemClick);
    mnuCopyToClipboard = add(-1, &TfraLogs::mnuCopyToClipboardClick);
    mnuImport = add(-1, &TfraLogs::mnuImportClick);
    mnuDraw = add(20, &TfraLogs::DrawItem);
    mnuCombine = add(-1, &TfraLogs::mnuCombineClick);
    mnuRemoveFromChart = add(5, &TfraLogs::HideItem);
    mnuExportToSimulator = add(-1, &TfraLogs::mnuExportToSimulatorClick);
    mnuPrint = add(-1, &TfraLogs::mnuPrintClick);
    mnuViewVideo = add(-1, &TfraLogs::mnuViewVideoClick);
    mnuDelete = add(12, &TfraLogs::DeleteItem);
    mnuLinkToPlan = add(-1, &TfraLogs::mnuLinkToPlanClick);
    // aboutToShow comes before the menu is displayed, so the visible entries are worked out afresh
    // from the selection on each opening.
    connect(mnuDBTree, &QMenu::aboutToShow, this, [this] { mnuDBTreePopup(); });
}

// The last record of the selection decides the menu. With a dive log selected first and a folder
// last, the entries are those of a folder, narrowed by SeveralSelected. With nothing selected all
// three values stay -1.
void TfraLogs::mnuDBTreePopup()
{
    // Set before SetEditorsByActiveNode is called, because that method reads this field for most
    // of its decisions instead of counting again.
    SeveralSelected = LogbookTree->GetSelectedCount() > 1;
    int id = -1, type = -1, parent = -1;
    const TTreeDataList &selected = LogbookTree->GetSelectedData();
    if (!selected.empty()) {
        id = selected.back()->ItemId;
        type = selected.back()->Type;
        parent = selected.back()->ParentId;
    }
    SetEditorsByActiveNode(id, type, parent);
}

// Counts at the moment of the call, while SeveralSelected keeps the count from the last time the
// menu opened.
bool TfraLogs::HasSeveralSelected()
{
    return LogbookTree->GetSelectedCount() >= 2;
}

void TfraLogs::SetEditorsByActiveNode(int itemId, int type, int)
{
    // While the hold is on, the entries keep the visibility they had from the previous call.
    if (RefreshHold)
        return;
    GuardedCall("TfraLogs::SetEditorsByActiveNode -> ", [&] {
        // The cases below only switch entries on. Without this reset, entries of the previously
        // clicked kind would stay in the menu.
        for (QAction *action : mnuDBTree->actions())
            action->setVisible(false);
        const bool several = SeveralSelected;
        auto show = [](std::initializer_list<QAction *> actions) {
            for (QAction *action : actions)
                action->setVisible(true);
        };
        switch (type) {
        case ikUser:
            show({mnuAddFolder, mnuAddSite, mnuAddLocation, mnuAddMultimedia, mnuAddboat, mnuAddDiveKit,
                  mnuAddItem, mnuImport, mnuDelete});
            break;
        case ikBoat:
        case ikPicture:
        case ikGear:
        case ikSite:
        case ikDiveKit:
            show({mnuDelete});
            break;
        case ikFolder:
            show({mnuPrint, mnuDelete});
            // The add commands put the new item under the one focused node, so they are offered
            // only when a single folder is selected; printing and deleting also work on several.
            if (!several)
                show({mnuAddFolder, mnuAddDive, mnuAddSite, mnuAddLocation, mnuAddMultimedia, mnuAddboat,
                      mnuAddDiveKit, mnuAddItem, mnuImport});
            break;
        case ikVideoOrSound:
            show({mnuViewVideo, mnuDelete});
            break;
        case ikDiveLog:
            // Combining needs at least two logs. Drawing is offered from here for several logs,
            // while attaching media and copying to the clipboard are for one.
            if (HasSeveralSelected())
                show({mnuCombine});
            if (several)
                show({mnuDraw});
            else {
                show({mnuAddMultimedia, mnuCopyToClipboard});
                // Read on each popup, so that switching it on in the file needs no restart.
                TIniFile ini(platform::IniFilePath());
                if (ini.ReadBool(QStringLiteral("Settings"), QStringLiteral("AdminMode"), false))
                    show({mnuExportToSimulator});
            }
            show({mnuDelete, mnuPrint});
            break;
        case ikSimulation:
            show({mnuDelete, mnuPrint});
            if (!several)
                show({mnuAddItem, mnuAddDiveKit});
            break;
        case ikLocation:
            show({mnuPrint, mnuDelete});
            if (!several)
                show({mnuAddSite});
            break;
        // Deletion is left out for this node, in line with DeleteFromTree, which refuses a
        // selection that contains it.
        case ikAllDivesFolder:
            show({mnuPrint, mnuAddDive});
            break;
        case ikShortcut:
            if (several)
                show({mnuDraw});
            else
                show({mnuAddMultimedia, mnuCopyToClipboard});
            show({mnuDelete, mnuPrint});
            break;
        case ikOldBookmark:
            // The kind alone is not enough for an old bookmark: the data module is asked for its
            // bookmark type, and for any type but 150 the menu has no entry.
            if (m_data != nullptr && m_data->GetBookmarkType(itemId) == 150)
                show({mnuDelete});
            break;
        default:
            break;
        }
    });
}

// ---------------------------------------------------------------------------------------- adding

TTreeData *TfraLogs::FocusedRecord()
{
    // The focus may be on any column of the row, so the record is looked up through column 0. The
    // result is null without a focus, and the pointer belongs to the tree: copy what is needed
    // from it before changing data.
    const QModelIndex focused = LogbookTree->GetTreeList()->currentIndex();
    return focused.isValid() ? LogbookTree->FilledRecord(focused.siblingAtColumn(0)) : nullptr;
}

// Resolves a shortcut to the item it stands for. A shortcut with ItemId 40 and LinkId 12 gives 12,
// a plain item 40 gives 40, and no focus gives -1.
int TfraLogs::FocusedTarget()
{
    const TTreeData *focused = FocusedRecord();
    if (focused == nullptr)
        return -1;
    return focused->Type == ikShortcut ? focused->LinkId : focused->ItemId;
}

// Shared by the site, location, boat, dive kit and gear commands. The new row hangs under the
// focused node itself, and its first title is the text that FixString returns for textId. A
// negative result from AddItem leaves the focus and selection alone.
void TfraLogs::AddNamedItem(int kind, int icon, int textId, const QString &notes)
{
    const TTreeData *focused = FocusedRecord();
    if (focused == nullptr || m_data == nullptr)
        return;
    const int parent = focused->ItemId;
    if (m_data->AddItem(kind, icon, FixString(textId), notes, parent, true, true) >= 0)
        LogbookTree->SelectFocused(true);
}

void TfraLogs::AddFolder()
{
    GuardedCall("TfraLogs::AddFolder -> ", [&] {
        const TTreeData *focused = FocusedRecord();
        if (focused == nullptr || m_data == nullptr)
            return;
        if (m_data->AddLogFolder(FixString(235), focused->ItemId) >= 0)
            LogbookTree->SelectFocused(true);
    });
}

void TfraLogs::AddDiveLog()
{
    GuardedCall("TfraLogs::AddDiveLog -> ", [&] {
        const TTreeData *focused = FocusedRecord();
        if (focused == nullptr || m_data == nullptr)
            return;
        // Parent and kind are copied before the first insert, since the tree makes its records
        // again when its data set changes.
        const int folder = focused->ItemId;
        const bool inFolder = focused->Type != ikAllDivesFolder;
        const QString name = FixString(12150);
        // Every dive log lives under "All dives"; a folder holds a shortcut to it.
        const int log = m_data->AddDiveLog(name, m_data->AllDivesFolderId);
        if (log < 0)
            return;
        // A dive the diver adds by hand starts now, not on the day count's day 0 (30.12.1899).
        m_data->ExecQuery(QStringLiteral("UPDATE ITEMS SET STARTTIME = ? WHERE ITEMID = ?"),
                          {TDateTime::Now().Val(), log});
        // The second call passes the id of the new log as the item to point to. For log 57 added
        // in folder 9 it creates a shortcut to 57 under 9. Under "All dives" the condition stops
        // at inFolder and no shortcut is made.
        if (inFolder && m_data->AddDiveLog(name, log, folder, true) < 0)
            return;
        LogbookTree->SelectFocused(true);
    });
}

void TfraLogs::AddDiveSimulation()
{
    GuardedCall("TfraLogs::AddDiveSimulation -> ", [&] {
        const TTreeData *focused = FocusedRecord();
        if (focused == nullptr || m_data == nullptr)
            return;
        if (m_data->AddDiveSimulation(FixString(12092), focused->ItemId) >= 0)
            LogbookTree->SelectFocused(true);
    });
}

void TfraLogs::mnuAddSiteClick()
{
    GuardedCall("TfraLogs::mnuAddSiteClick :", [&] { AddNamedItem(ikSite, 8, 12160, QString()); });
}

void TfraLogs::mnuAddLocationClick()
{
    GuardedCall("TfraLogs::mnuAddLocationClick :", [&] { AddNamedItem(ikLocation, 9, 12093, QString()); });
}

void TfraLogs::mnuAddboatClick()
{
    GuardedCall("TfraLogs::mnuAddItemClick :", [&] { AddNamedItem(ikBoat, 10, 240, QString()); });
}

void TfraLogs::mnuAddDiveKitClick()
{
    GuardedCall("TfraLogs::mnuAddDiveKitClick :", [&] {
        AddNamedItem(ikDiveKit, 18, 12098, QString());
        // Raised after AddNamedItem has returned, whether or not it added a row, so the flag says
        // that gear may have changed.
        if (m_data != nullptr)
            m_data->GearChanged = true;
    });
}

void TfraLogs::mnuAddItemClick()
{
    GuardedCall("TfraLogs::mnuAddItemClick :", [&] {
        AddNamedItem(ikGear, 5, 12097, QStringLiteral(" "));
        if (m_data != nullptr)
            m_data->GearChanged = true;
    });
}

void TfraLogs::AddMMedia()
{
    GuardedCall("TfraLogs::AddMMedia :", [&] {
        const TTreeData *focused = FocusedRecord();
        if (focused == nullptr || m_data == nullptr)
            return;
        TIniFile ini(platform::IniFilePath());
        // Two ids are kept on purpose: the media goes to the item behind a shortcut, but
        // afterwards the data set returns to the row the diver was on, which is the shortcut
        // itself.
        const int target = FocusedTarget();
        const int focusedId = focused->ItemId;
        platform::FileOpenRequest request;
        request.title = FixString(12080);
        request.initialFolder = ini.ReadString(QStringLiteral("Settings"), QStringLiteral("LastMediaFolder"),
                                               platform::Folders().programFolder);
        // The filter alternates captions and patterns, separated by bars. Each list is used twice,
        // once in the caption and once as the pattern, and arg fills both places.
        request.filter =
            tr("Picture files (%1)|%1|Movie files(%2)|%2|Audio files(%3)|%3")
                .arg(TNembo9Data::PictureFileList, TNembo9Data::VideoFileList, TNembo9Data::SoundFileList);
        const std::optional<QString> path = platform::Dialogs().OpenFileName(request);
        // A cancelled dialog ends here, before the controls are disabled, so there is nothing to
        // restore.
        if (!path || path->isEmpty())
            return;
        TADODataSet *ds = m_data->GetDataSet(m_data->TreeSlot);
        // Must be matched by EnableControls on every way out. The catch block does that for a
        // failure and then passes it on to GuardedCall; the normal path does it before the
        // selection is renewed.
        ds->DisableControls();
        try {
            // A path that does not exist adds nothing and leaves the remembered folder as it was;
            // the row is still located again below.
            if (QFileInfo::exists(*path)) {
                m_data->AddMMedia(*path, target);
                ini.WriteString(QStringLiteral("Settings"), QStringLiteral("LastMediaFolder"),
                                QFileInfo(*path).absolutePath());
            }
            m_data->LocateDataSetRecord(m_data->TreeSlot, QStringLiteral("ITEMID"), focusedId, false, false);
        } catch (...) {
            ds->EnableControls();
            throw;
        }
        ds->EnableControls();
        LogbookTree->SelectFocused(true);
    });
}

// -------------------------------------------------------------------------------------- deleting

void TfraLogs::DeleteItem()
{
    DeleteFromTree(false);
}

void TfraLogs::DeleteNodes(QObject *, TTreeDataList &, bool &confirmed)
{
    // The panel deletes and cleans up itself; the tree frame deletes nothing more.
    confirmed = false;
    DeleteFromTree(true);
}

// The common path of the menu command and the Delete key. All checks and the question come before
// the first change, so leaving early changes nothing. The focused node's kind chooses the question
// and the clean-up; the kinds of the selected nodes serve only to refuse.
void TfraLogs::DeleteFromTree(bool byKey)
{
    if (m_data == nullptr)
        return;
    // The Delete key belongs to an open title editor.
    if (byKey && LogbookTree->GetTreeList()->IsEditing())
        return;
    const TTreeData *focused = FocusedRecord();
    if (focused == nullptr)
        return;
    const int type = focused->Type;
    // Tested apart from the selection below, because the focused node need not be one of the
    // selected ones.
    if (byKey && type == ikAllDivesFolder)
        return;
    // Copied: asking and deleting make the tree's records again.
    std::vector<int> selectedTypes;
    for (const TTreeData *record : LogbookTree->GetSelectedData())
        selectedTypes.push_back(record->Type);
    // One "All dives" node in the selection stops the whole deletion, including the other selected
    // items.
    if (std::find(selectedTypes.begin(), selectedTypes.end(), int(ikAllDivesFolder)) != selectedTypes.end())
        return;
    if (m_data->GetDataSetRecordCount(m_data->TreeSlot) <= 0)
        return;
    if (!ConfirmDelete(type, LogbookTree->GetSelectedCount() > 1))
        return;
    if (type == ikUser) {
        // The main window deletes the user and logs in again.
        Notify(NotifyCode::UserDeleted);
        return;
    }
    // Starts only after the question is answered, so the dialog is not shown under the hourglass.
    TWaitCursor wait;
    DeleteSelected(type);
}

// Several selected nodes get one common question whatever their kinds; otherwise the kind picks
// the text. Deleting a user asks Yes or No with a warning icon, the rest OK or Cancel. Any answer
// other than Ok or Yes counts as a refusal.
bool TfraLogs::ConfirmDelete(int type, bool several)
{
    using platform::DialogAnswer;
    using platform::DialogButtons;
    using platform::MessageIcon;
    auto ask = [](const QString &text) {
        return platform::Dialogs().AskQuestion(text, DialogButtons::OkCancel, MessageIcon::Question,
                                               QString()) == DialogAnswer::Ok;
    };
    if (several)
        return ask(FixString(320));
    switch (type) {
    case ikUser:
        return platform::Dialogs().AskQuestion(FixString(13378), DialogButtons::YesNo, MessageIcon::Warning,
                                               QString()) == DialogAnswer::Yes;
    case ikFolder:
        return ask(FixString(331));
    case ikDiveLog:
    case ikShortcut:
        return ask(FixString(430));
    default:
        return ask(FixString(211));
    }
}

// The order matters: rows go first, then the main window is told, then numbers and names are
// brought up to date and orphans removed. The requery comes after all of these so that the tree
// shows their result.
void TfraLogs::DeleteSelected(int type)
{
    // The tree deletes each selected node's row and the rows below it in the tree data set.
    LogbookTree->DeleteSelection();
    Notify(NotifyCode::ItemsDeleted);
    // The kind is passed in by the caller, which read it before the deletion; the record it came
    // from may no longer exist here.
    if (type == ikDiveLog) {
        m_data->ReOrderDiveNumbers();
        m_data->ApplyDefaultLogNames(0, false);
    }
    // Old bookmarks and shortcuts that lost their item; the tree data set leaves both out, so the tree's
    // deletion cannot reach them.
    m_data->RemoveOrphanedItems();
    m_data->RefreshDataSet1(m_data->TreeSlot);
    // The focused row has just been deleted, so the focus needs a node that is still there.
    SelectUserNode();
}

// -------------------------------------------------------------------------------------- renaming

void TfraLogs::OnTitleEdited(const QModelIndex &node, const QString &text)
{
    if (m_data == nullptr || !node.isValid())
        return;
    const TTreeData *record = LogbookTree->FilledRecord(node);
    if (record == nullptr)
        return;
    // Copied because the requery makes the tree's records again, while the id is still needed to
    // find the row afterwards.
    const int id = record->ItemId;
    const int type = record->Type;
    TADODataSet *ds = m_data->GetDataSet(m_data->TreeSlot);
    const QString title = text.trimmed();
    // Refreshing alone need not leave the data set on the renamed row, so it is located again by
    // its id.
    auto requery = [&] {
        m_data->RefreshDataSet1(m_data->TreeSlot);
        m_data->LocateDataSetRecord(m_data->TreeSlot, QStringLiteral("ITEMID"), id, false, false);
    };
    // Spaces alone count as empty after trimming. An emptied dive log gets its default name back,
    // for this id only; any other kind simply keeps its old title.
    if (title.isEmpty()) {
        if (ds->State() != dsBrowse)
            ds->Cancel(); // the old title stays
        if (type == ikDiveLog) {
            m_data->ApplyDefaultLogNames(id, true);
            requery();
        }
        return;
    }
    // The title is written by the field edit further down, so an edit that is still open is
    // dropped first.
    if (ds->State() == dsEdit)
        ds->Cancel();
    // Leaving the editor with the title as it was shown is no rename: marking it as typed would stop the
    // default naming from following the log's date and time.
    if (title == record->Title.trimmed())
        return;
    // EditDataSetField is given no id and writes to the current row, so the data set must stand on
    // the renamed item first. "Reef" typed on a dive log is stored as "Reef ~", on a folder as
    // "Reef".
    m_data->LocateDataSetRecord(m_data->TreeSlot, QStringLiteral("ITEMID"), id, false, false);
    // " ~" marks a log name the diver chose: the automatic default names leave it alone.
    m_data->EditDataSetField(m_data->TreeSlot, QStringLiteral("NAME"),
                             type == ikDiveLog ? title + QStringLiteral(" ~") : title);
    // Posted before the requery, which reads the rows again and has to find the new title stored.
    ds->Post();
    requery();
}

// Lets through the digits 0 to 9 and character 8, the backspace; anything else is replaced by
// character 0. So "7" stays, while a minus sign or a decimal point does not.
void TfraLogs::edtAcceptOnlyNumbersKeyPress(QObject *, QChar &key)
{
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    if (!digit && key != QChar(8))
        key = QChar(0);
}
