// Download wizard: the folder tree of page 3 and the location tree of page 4, loaded from the current
// user's items.
#include "TfrmDownloadWizard.h"

#include "FraTree.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/CheckedFormat.h"
#include "datastore/helpers/FixString.h"
#include "platform/UserDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

#include <functional>

// Fills the folder tree and the location tree from one query, lets the user add or pick entries in
// them, and stores the downloaded dives under the places chosen. The type numbers in the tree
// records steer most decisions: 3 and 0 belong to the folder tree, 37 is a location and 36 a site.
// TakePlaces and PrepareSummary turn the focused rows into ids and names in member fields, with -1
// for no choice. SaveSelectedLogs works from those fields, so they have to be set before it runs.
// The ignore commands change the records that LogIndex points to.
void TfrmDownloadWizard::LoadFolders()
{
    if (FData == nullptr)
        return;
    const int slot =
        FData->CreateDataSet(QStringLiteral("SELECT ITEMID, TYPE, PARENT, ICONID, NAME FROM ITEMS WHERE "
                                            "(USERID = ? OR ITEMID = ?) AND TYPE IN (3, 0, 36, 37)"),
                             nullptr, QString(), QString(), clUseClient, ltReadOnly, 1000, ctStatic,
                             {FData->CurrentUserId, FData->CurrentUserId});
    // A negative slot is taken as no data set. Past this check, both ways out release the slot
    // with KillDataSet.
    if (slot < 0)
        return;
    FData->OpenDataSet(slot);
    // An empty result leaves before BeginUpdate, so both trees stay as they were, without even the
    // "not selected" row, and no update is left open.
    if (FData->GetDataSetRecordCount(slot) <= 0) {
        FData->KillDataSet(slot);
        return;
    }
    const TDateTime now = TDateTime::Now();
    const QString notSelected = FixString(12403);
    treeShortcuts->BeginUpdate();
    treeLocations->BeginUpdate();
    // Id, type and parent are all -1. In TakePlaces such a row passes neither branch, so both
    // place ids stay -1; as a target folder, SaveSelectedLogs reads -1 as no shortcut wanted.
    treeShortcuts->AddNode(-1, -1, -1, notSelected, now, -1, nullptr);
    treeLocations->AddNode(-1, -1, -1, notSelected, now, -1, nullptr);
    for (FData->FirstDataSetRecord(slot); !FData->GetDataSet(slot)->Eof(); FData->NextDataSetRecord(slot)) {
        const int type = FData->ReadField(slot, QStringLiteral("TYPE")).toInt();
        // Of the four types queried, this leaves 36 and 37 for the location tree.
        TfraTree *tree = type == 3 || type == 0 ? treeShortcuts.get() : treeLocations.get();
        const int itemId = FData->ReadField(slot, QStringLiteral("ITEMID")).toInt();
        // "[Not selected]" carries the id -1, which is no folder: an item without a parent stays at the top
        // rather than hanging under it.
        int parent = FData->ReadField(slot, QStringLiteral("PARENT")).toInt();
        if (parent == -1)
            parent = itemId;
        tree->AddNode(itemId, type, parent, FData->ReadFieldAsString(slot, QStringLiteral("NAME")), now,
                      FData->ReadField(slot, QStringLiteral("ICONID")).toInt(), nullptr);
    }
    FData->KillDataSet(slot);
    for (TfraTree *tree : {treeShortcuts.get(), treeLocations.get()}) {
        tree->EndUpdate();
        tree->GetTreeList()->clearSelection();
        const QModelIndex first = tree->GetTreeList()->model()->index(0, 0);
        // NoUpdate makes the first row current without selecting it, so neither tree starts with a
        // selected row.
        tree->GetTreeList()->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    }
    cbNoShortCuts->setChecked(true);
}

// Searches depth first and makes the first node with this id both current and selected; without a
// match it returns false and leaves the selection alone. The add commands call it right after
// AddNode, so the new entry becomes the choice that PrepareSummary or TakePlaces reads.
bool TfrmDownloadWizard::SelectNode(TfraTree &tree, int itemId)
{
    // The type is spelled out because the lambda calls itself; with auto, the name could not be
    // used inside its own initializer.
    std::function<QStandardItem *(QStandardItem *)> find = [&](QStandardItem *parent) -> QStandardItem * {
        for (int r = 0; r < parent->rowCount(); ++r) {
            QStandardItem *child = parent->child(r);
            const TTreeData *record = TfraTree::RecordOfItem(child);
            // An item without a record cannot match, but its children are still searched.
            if (record != nullptr && record->ItemId == itemId)
                return child;
            if (QStandardItem *deeper = find(child))
                return deeper;
        }
        return nullptr;
    };
    QStandardItem *item = find(tree.Model()->invisibleRootItem());
    if (item == nullptr)
        return false;
    TTreeList *list = tree.GetTreeList();
    list->selectionModel()->clearSelection();
    list->scrollTo(item->index());
    list->selectionModel()->setCurrentIndex(item->index(), QItemSelectionModel::ClearAndSelect);
    return true;
}

// Next follows the selection that results, not the box: checking the box on an empty tree selects
// nothing and leaves the button disabled.
void TfrmDownloadWizard::cbSelectAllLogsClick()
{
    TTreeList *list = treeLogs->GetTreeList();
    if (cbSelectAllLogs->isChecked()) {
        list->setFocus();
        list->selectionModel()->clearSelection();
        const QModelIndex first = list->model()->index(0, 0);
        if (first.isValid()) {
            // The first node sets the kind of node the selection takes; the others join it.
            list->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
            list->selectAll();
        }
    } else {
        list->selectionModel()->clearSelection();
    }
    btnNext->setEnabled(list->selectionModel()->hasSelection());
}

// Decides which ignore commands the menu shows. Type 33 marks a dive, and a single other node in
// the selection hides both commands. Several dives show both, since their flags may differ; one
// dive shows just the command that would change its flag.
void TfrmDownloadWizard::popLogsMenuPopup()
{
    bool allDives = true;
    const TTreeData *lastDive = nullptr;
    int entries = 0;
    for (const TTreeData *record : treeLogs->GetSelectedData()) {
        ++entries;
        if (record->Type != 33)
            allDives = false;
        else
            lastDive = record;
    }
    const int selected = treeLogs->GetTreeList()->selectionModel()->selectedRows().size();
    if (entries == 0 || !allDives) {
        mnuIgnore->setVisible(false);
        mnuUnignore->setVisible(false);
        return;
    }
    if (selected > 1) {
        mnuIgnore->setVisible(true);
        mnuUnignore->setVisible(true);
        return;
    }
    // A dive without an entry in LogIndex counts as not ignored, so the menu offers to ignore it.
    auto found = lastDive != nullptr ? LogIndex.find(lastDive->ItemId) : LogIndex.end();
    const bool ignored = found != LogIndex.end() && found->second->Ignored;
    mnuIgnore->setVisible(!ignored);
    mnuUnignore->setVisible(ignored);
}

void TfrmDownloadWizard::mnuIgnoreClick()
{
    SetIgnored(true);
}

void TfrmDownloadWizard::mnuUnignoreClick()
{
    SetIgnored(false);
}

// Every dive of the selection gets the flag: a dive the logbook holds is marked there too, one it does
// not hold yet is stored with the flag. Only a duplicate test that fails stops the loop (the data store
// has said why); what was changed before it stays changed.
void TfrmDownloadWizard::SetIgnored(bool ignored)
{
    // The ids are collected before anything is changed, so the loop below holds no pointers into
    // the tree's records.
    std::vector<int> dives;
    for (const TTreeData *record : treeLogs->GetSelectedData())
        if (record->Type == 33)
            dives.push_back(record->ItemId);
    bool changed = false;
    for (int index : dives) {
        auto found = LogIndex.find(index);
        if (found == LogIndex.end())
            continue;
        nodedata &dive = *found->second;
        // The record in memory is changed before the data store is asked, so it keeps the new flag
        // even when there is no data store or the duplicate test fails.
        dive.Ignored = ignored ? 1 : 0;
        changed = true;
        if (FData == nullptr)
            continue;
        int itemId = -1;
        bool storedIgnored = false;
        const TNembo9Data::LogExistence existence =
            FData->LogAlReadyExists(dive.DiveId, dive.Serial, itemId, storedIgnored, dive.StartTime);
        if (existence == TNembo9Data::LogExistence::CouldNotTell)
            break;
        if (existence == TNembo9Data::LogExistence::Exists && itemId != -1) {
            dive.ItemId = itemId;
            FData->IgnoreLog(itemId, ignored);
        }
    }
    if (!changed)
        return;
    // Runs once for the whole selection, and also after a loop cut short, as long as one record
    // was changed.
    if (FData != nullptr) {
        FData->ReOrderDiveNumbers();
        FData->ApplyDefaultLogNames(0, false);
    }
    mnuIgnore->setVisible(!ignored);
    mnuUnignore->setVisible(ignored);
    treeLogs->GetTreeList()->viewport()->update();
}

// Adds a folder under the focused node of the folder tree; without a focused node there is no
// parent id and nothing happens. The data store comes first, and the tree gets its node only when
// a valid id came back, so the tree shows no folder that was not stored.
void TfrmDownloadWizard::mnuAddFolderClick()
{
    if (FData == nullptr)
        return;
    const QModelIndex focused = treeShortcuts->GetTreeList()->currentIndex();
    // The focus may sit in any column, so the record is looked up through the item in the row's
    // first column.
    const TTreeData *parent =
        focused.isValid()
            ? TfraTree::RecordOfItem(treeShortcuts->Model()->itemFromIndex(focused.siblingAtColumn(0)))
            : nullptr;
    if (parent == nullptr)
        return;
    const int parentId = parent->ItemId;
    const std::optional<QString> name =
        platform::Dialogs().InputText(tr("Add new folder"), tr("Folder name"), FixString(235), false);
    if (!name)
        return;
    const int id = FData->AddLogFolder(*name, parentId);
    if (id < 0)
        return;
    treeShortcuts->AddNode(id, 3, parentId, *name, TDateTime::Now(), 2, nullptr);
    SelectNode(*treeShortcuts, id);
}

// Adds a site under the focused location. With the focus on a site, on the "not selected" row or
// nowhere, the parent is SitesFolderId, so a new site does not land beside the focused one. As
// with folders, the tree is changed only after the data store has returned an id.
void TfrmDownloadWizard::btnAddSiteClick()
{
    if (FData == nullptr)
        return;
    int parentId = FData->SitesFolderId;
    const QModelIndex focused = treeLocations->GetTreeList()->currentIndex();
    if (focused.isValid()) {
        const TTreeData *record =
            TfraTree::RecordOfItem(treeLocations->Model()->itemFromIndex(focused.siblingAtColumn(0)));
        if (record != nullptr && record->Type == 37)
            parentId = record->ItemId;
    }
    const std::optional<QString> name =
        platform::Dialogs().InputText(FixString(13388), FixString(13389), FixString(12160), false);
    if (!name)
        return;
    const int id = FData->AddItem(36, 8, *name, QString(), parentId, true, true);
    if (id < 0)
        return;
    treeLocations->AddNode(id, 36, parentId, *name, TDateTime::Now(), 8, nullptr);
    SelectNode(*treeLocations, id);
}

// Unlike a new site, a new location ignores the focus and goes under LocationFolderId.
void TfrmDownloadWizard::btnAddLocationClick()
{
    if (FData == nullptr)
        return;
    const int parentId = FData->LocationFolderId;
    const std::optional<QString> name =
        platform::Dialogs().InputText(FixString(13391), FixString(13392), FixString(12093), false);
    if (!name)
        return;
    const int id = FData->AddItem(37, 9, *name, QString(), parentId, true, true);
    if (id < 0)
        return;
    treeLocations->AddNode(id, 37, parentId, *name, TDateTime::Now(), 9, nullptr);
    // Sorting comes before SelectNode, so that the view scrolls to the row's final position.
    treeLocations->Resort();
    SelectNode(*treeLocations, id);
}

// Shows either the chosen name or the "not selected" text, and notes in the "showsData" property
// which of the two it is. The closure handed to m_texts holds its own copy of the name and fetches
// the fallback text whenever it runs, not when it is made.
void TfrmDownloadWizard::ShowChosen(QLabel *label, bool chosen, const QString &name)
{
    label->setProperty("showsData", chosen);
    m_texts.Keep(label, [label, chosen, name] { label->setText(chosen ? name : FixString(12403)); });
}

void TfrmDownloadWizard::PrepareSummary()
{
    const int count = static_cast<int>(FDownloadedLogs.size());
    m_texts.Keep(lblSelectedLogsCount, [this, count] {
        lblSelectedLogsCount->setText(FormatChecked(FLogsCountFormat, {FormatArg(count)}));
    });
    // The label starts from "not selected" and is overwritten below only when a folder counts as
    // chosen.
    ShowChosen(lblSelectedShortcutTarget, false, QString());
    TTreeList *list = treeShortcuts->GetTreeList();
    const QModelIndex focused = list->currentIndex();
    // Focus alone is no choice, because LoadFolders leaves the first row current but unselected.
    // The box has to be off and the current row selected as well.
    if (!cbNoShortCuts->isChecked() && focused.isValid() && list->selectionModel()->isSelected(focused)) {
        const TTreeData *record =
            TfraTree::RecordOfItem(treeShortcuts->Model()->itemFromIndex(focused.siblingAtColumn(0)));
        if (record != nullptr) {
            FTargetFolderId = record->ItemId;
            ShowChosen(lblSelectedShortcutTarget, true, record->Title);
        }
    }
}

// Looks for a node that has this id and is also a location. Without a match the location fields
// keep what TakePlaces put there, -1 and the "not selected" text.
void TfrmDownloadWizard::SelectLocationOfSite(int itemId)
{
    std::function<bool(QStandardItem *)> walk = [&](QStandardItem *parent) {
        for (int r = 0; r < parent->rowCount(); ++r) {
            QStandardItem *child = parent->child(r);
            const TTreeData *record = TfraTree::RecordOfItem(child);
            if (record != nullptr && record->ItemId == itemId && record->Type == 37) {
                FLocationId = record->ItemId;
                FLocationName = record->Title;
                return true;
            }
            // True is handed up through every level, so the whole walk ends at the first match.
            if (walk(child))
                return true;
        }
        return false;
    };
    walk(treeLocations->Model()->invisibleRootItem());
}

void TfrmDownloadWizard::TakePlaces()
{
    // Reset before the tree is read, so a place taken earlier does not linger when the focus no
    // longer names one.
    FSiteName = FixString(12403);
    FLocationName = FixString(12403);
    FSiteId = -1;
    FLocationId = -1;
    const QModelIndex focused = treeLocations->GetTreeList()->currentIndex();
    const TTreeData *record =
        focused.isValid()
            ? TfraTree::RecordOfItem(treeLocations->Model()->itemFromIndex(focused.siblingAtColumn(0)))
            : nullptr;
    if (record != nullptr) {
        // A node that is no location but has a parent is taken as a site, and its parent supplies
        // the location. Focus on site 52 under location 40 gives site 52 and location 40; focus on
        // location 40 itself gives location 40 and leaves the site at -1.
        if (record->Type != 37 && record->ParentId != -1) {
            SelectLocationOfSite(record->ParentId);
            FSiteId = record->ItemId;
            FSiteName = record->Title;
        } else if (record->Type == 37 && record->ItemId != -1) {
            FLocationId = record->ItemId;
            FLocationName = record->Title;
        }
    }
    ShowChosen(lblSelectedLocationName, FLocationId != -1, FLocationName);
    ShowChosen(lblSelectedSiteName, FSiteId != -1, FSiteName);
}

// Writes the places into every downloaded record, stores the new dives one by one and then sets
// the result texts. StoredMark alone decides: 0 is stored, 1 is counted as already existing, and
// other values are passed over. A dive that fails does not stop those after it.
void TfrmDownloadWizard::SaveSelectedLogs()
{
    // Without a chosen id the name is left empty, so the "not selected" text does not end up in a
    // dive as a place name.
    const QString site = FSiteId > 0 ? FSiteName : QString();
    const QString location = FLocationId > 0 ? FLocationName : QString();
    int ignoredCount = 0, existingCount = 0;
    m_downloaded = 0;
    Progress->setRange(0, static_cast<int>(FDownloadedLogs.size()));
    Progress->setValue(0);
    // A shortcut is added only for a real target folder other than AllDivesFolderId.
    const bool shortcuts =
        FData != nullptr && FTargetFolderId != -1 && FTargetFolderId != FData->AllDivesFolderId;
    for (const std::unique_ptr<TDownloadedDiveLogs> &record : FDownloadedLogs) {
        record->Log.site = site;
        record->Log.location = location;
        // The flag is only counted here; it does not keep a dive from being stored below.
        if (record->Ignored)
            ++ignoredCount;
        if (record->StoredMark == 1)
            ++existingCount;
        // Mark 2: the duplicate test could not tell; storing it could make a second copy of a dive.
        if (record->StoredMark != 0 || FData == nullptr)
            continue;
        // Header, samples, bookmarks and shortcut are stored together or not at all.
        const bool inTransaction = FData->BeginTransaction();
        int newItemId = -1;
        // The new id is needed by each later step. From here on the stored flag chains the steps:
        // the first failure skips the rest and leads to the rollback.
        bool stored = FData->SaveLogHeader(record->Log, newItemId) == 0 && newItemId > 0;
        if (stored && !record->Samples.empty())
            stored = FData->SaveLogSamples(record->Samples, newItemId);
        if (stored && !record->Bookmarks.empty())
            stored = FData->SaveLogBookmarks(record->Bookmarks, newItemId);
        if (stored && shortcuts) {
            FData->RefreshDataSet1(FData->TreeSlot);
            stored = FData->AddDiveLog(record->Log.title, newItemId, FTargetFolderId, false) > 0;
        }
        // A failed commit clears the flag too, so such a dive is not counted as downloaded.
        if (inTransaction) {
            if (stored)
                stored = FData->CommitTransaction();
            else
                FData->RollbackTransaction();
        }
        if (stored)
            ++m_downloaded;
        Progress->setValue(Progress->value() + 1);
    }
    // Out of every chosen dive: those whose profile could not be read are counted apart.
    const int chosen = std::max(m_chosenCount, static_cast<int>(FDownloadedLogs.size()));
    // The closures below capture these copies and so keep this run's numbers. With 10 dives
    // chosen, 8 of them read and 7 stored, the text gets 7 and 10.
    const int downloaded = m_downloaded;
    const int notRead = m_notReadCount;
    m_texts.Keep(lblDiveLogsDownloaded, [this, downloaded, chosen] {
        lblDiveLogsDownloaded->setText(
            FormatChecked(m_downloadedFormat, {FormatArg(downloaded), FormatArg(chosen)}));
    });
    m_texts.Keep(lblDiveLogsNotRead, [this, notRead] {
        lblDiveLogsNotRead->setText(FormatChecked(m_notReadFormat, {FormatArg(notRead)}));
    });
    lblDiveLogsNotRead->setVisible(m_notReadCount > 0);
    m_texts.Keep(lblDiveLogsAlreadyExists, [this, existingCount] {
        lblDiveLogsAlreadyExists->setText(FormatChecked(m_existsFormat, {FormatArg(existingCount)}));
    });
    m_texts.Keep(lblDiveLogsIgnored, [this, ignoredCount] {
        lblDiveLogsIgnored->setText(FormatChecked(m_ignoredFormat, {FormatArg(ignoredCount)}));
    });
    if (FData != nullptr)
        FData->RefreshDataSet1(FData->TreeSlot);
}
