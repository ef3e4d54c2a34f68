// Drag and drop on the logbook tree: which selections may be dragged, which kind of item may be dropped
// on which, and what a drop does. Within the logbook most items move to the node they are dropped on;
// dive logs are linked by shortcuts and gear is linked into dive kits through the drop menu. Logs of the
// device tree become shortcuts to their stored copies; logs of the community tree are downloaded by the
// main window through the community panel (notification 0).
#include "FraLogs.h"

#include "DataAwareModel.h"
#include "GuardedCall.h"
#include "WaitCursor.h"

#include "datastore/Nembo9Log.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/ZyloMath.h"
#include "download/NodeData.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSet>

#include <algorithm>

namespace
{
constexpr int kGearLinkIcon = 5;
constexpr int kSimulationIcon = 4;
// The community tree's own kinds that reach the logbook tree.
constexpr int kCommunityTravelReport = 32;
constexpr int kCommunityDiveLog = 1112;
} // namespace

void TfraLogs::BuildDropMenu()
{
    // Shortcuts, gear links and the download catch and show their own failures; a failure of the copy as
    // a simulation ends here, at the menu's boundary, with its message alone.
    // The captions are set by retranslateUi.
    auto add = [this](void (TfraLogs::*command)()) {
        QAction *action = popDropOptions->addAction(QString());
        action->setVisible(false);
        if (command != nullptr)
            connect(action, &QAction::triggered, this,
                    [this, command] { GuardedCall("", [&] { (this->*command)(); }); });
        return action;
    };
    mnuCreateShortCut = add(&TfraLogs::mnuCreateShortCutClick);
    mnuDownload = add(&TfraLogs::mnuDownloadClick);
    mnuCopyAsNewSimu = add(&TfraLogs::mnuCopyAsNewSimuClick);
    mnuCopyHere = add(&TfraLogs::mnuCopyHereClick);
    mnuMoveHere = add(nullptr);
    RunDropMenu = [](QMenu *menu, const QPoint &globalPos) { menu->exec(globalPos); };
}

// ------------------------------------------------------------------------------------- permissions

bool TfraLogs::CanDropOn(int draggedType, int targetType, bool fromOtherTree)
{
    auto among = [targetType](std::initializer_list<int> types) {
        return std::find(types.begin(), types.end(), targetType) != types.end();
    };
    if (fromOtherTree) {
        switch (targetType) {
        case ikFolder:
        case ikFolder44:
            return draggedType == ikDiveLog || draggedType == kCommunityTravelReport;
        case ikAllDivesFolder:
            return draggedType == ikDiveLog || draggedType == kCommunityDiveLog;
        default:
            return false;
        }
    }
    switch (draggedType) {
    case ikFolder:
    case ikShortcut:
        return among({ikUser, ikFolder});
    case ikPicture:
    case ikVideoOrSound:
    case ikDiveKit:
        return among({ikUser, ikFolder, ikFolder44, ikFolder45, ikShortcut});
    case ikDiveLog:
    case ikSimulation:
        return among({ikUser, ikFolder, ikFolder44});
    case ikGear:
        return among({ikUser, ikFolder, ikFolder44, ikFolder45, ikShortcut, ikDiveKit});
    case ikSite:
        return among({ikUser, ikFolder, ikLocation, ikFolder45, ikShortcut});
    case ikLocation:
        return among({ikUser, ikFolder, ikFolder45, ikShortcut});
    default:
        return false;
    }
}

void TfraLogs::CanDrag(TTreeDataList &records, bool &allow)
{
    for (const TTreeData *record : records)
        if (record->Type == ikUser || record->Type == ikAllDivesFolder)
            allow = false;
}

bool TfraLogs::IsAtOrBelow(const TTreeData *target, const QList<int> &itemIds)
{
    if (target == nullptr)
        return false;
    if (itemIds.contains(target->ItemId))
        return true;
    // Up the PARENT links of the tree's rows; a row that is not in the tree ends the walk, and a loop
    // already in the data ends it too.
    QSet<int> seen{target->ItemId};
    int parent = target->ParentId;
    while (!seen.contains(parent)) {
        if (itemIds.contains(parent))
            return true;
        seen.insert(parent);
        const QModelIndex node = LogbookTree->Model()->IndexOfKey(parent);
        if (!node.isValid())
            return false;
        const TTreeData *record = LogbookTree->FilledRecord(node);
        if (record == nullptr)
            return false;
        parent = record->ParentId;
    }
    return false;
}

void TfraLogs::DragOver(QObject *source, TTreeDataList &records, TTreeData *target, bool &accept)
{
    const int dragged = records.empty() ? -1 : records.back()->Type;
    const int type = target != nullptr ? target->Type : -1;
    const QString name = source != nullptr ? source->objectName() : QString();
    if (name == TreeName::LocalData) {
        accept = CanDropOn(dragged, type, false);
        if (accept) {
            // Nothing goes onto itself or into its own subtree: the moved rows would hang under
            // each other and leave the user's tree for good.
            QList<int> ids;
            for (const TTreeData *record : records)
                ids << record->ItemId;
            accept = !IsAtOrBelow(target, ids);
        }
    } else if (name == TreeName::DeviceTree && type == ikAllDivesFolder) {
        accept = false;
    } else {
        accept = CanDropOn(dragged, type, true);
    }
}

// ---------------------------------------------------------------------------------------- dropping

void TfraLogs::RequeryAndSelect(int itemId)
{
    m_data->RefreshDataSet1(m_data->TreeSlot);
    m_data->LocateDataSetRecord(m_data->TreeSlot, QStringLiteral("ITEMID"), itemId, false, false);
    LogbookTree->SelectFocused(true);
}

void TfraLogs::OpenDropMenu(int targetId, int targetType)
{
    DropTargetId = targetId;
    DropTargetType = targetType;
    const QList<QAction *> actions = popDropOptions->actions();
    if (std::none_of(actions.begin(), actions.end(), [](QAction *a) { return a->isVisible(); }))
        return; // nothing to offer: the drop changes nothing
    if (!RunDropMenu)
        return;
    // The drop's hourglass is not the menu's: the diver chooses with the arrow.
    struct ArrowWhileChoosing {
        ArrowWhileChoosing() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
        ~ArrowWhileChoosing() { QApplication::restoreOverrideCursor(); }
    } arrow;
    RunDropMenu(popDropOptions, QCursor::pos());
}

void TfraLogs::DragDrop(QObject *source, QObject *, TTreeDataList &records, TTreeData *target)
{
    // A failure ends the drop where it happened and reaches the tree's event boundary; the cursor
    // returns in any case.
    TWaitCursor wait;
    const int targetId = target != nullptr ? target->ItemId : -1;
    const int targetType = target != nullptr ? target->Type : -1;
    const int targetParent = target != nullptr ? target->ParentId : -1;

    // The records belong to the tree, which makes them again when its data set changes: the lists are
    // the copies every step below reads.
    DraggedIds.clear();
    DraggedTypes.clear();
    DraggedTitles.clear();
    std::vector<const nodedata *> deviceLogs;
    for (const TTreeData *record : records) {
        DraggedIds << QString::number(record->ItemId);
        DraggedTypes << QString::number(record->Type);
        DraggedTitles << record->Title;
        deviceLogs.push_back(static_cast<const nodedata *>(record->Data));
    }
    const int lastType = records.empty() ? -1 : records.back()->Type;
    for (QAction *action : popDropOptions->actions())
        action->setVisible(false);

    const QString name = source != nullptr ? source->objectName() : QString();
    if (name == TreeName::VSTree) {
        mnuDownload->setVisible(true);
        OpenDropMenu(targetId, targetType);
    } else if (name == TreeName::DeviceTree) {
        if (m_data == nullptr)
            return;
        const int parent = targetType == ikFolder || targetType == ikUser ? targetId : targetParent;
        int last = -1;
        bool linked = false;
        for (int i = 0; i < DraggedIds.size(); ++i) {
            // Only a stored dive has a row to point to; the device's own nodes carry no record.
            const nodedata *log = deviceLogs[static_cast<size_t>(i)];
            if (log == nullptr || log->ItemId <= 0)
                continue;
            last = m_data->AddDiveLog(DraggedTitles[i], log->ItemId, parent, true);
            linked = true;
        }
        if (linked)
            RequeryAndSelect(last);
    } else if (name == TreeName::LocalData) {
        if (lastType == ikDiveLog) {
            if (targetType == ikFolder || targetType == ikUser)
                mnuCreateShortCut->setVisible(true);
            OpenDropMenu(targetId, targetType);
        } else if (lastType == ikGear) {
            if (targetType == ikDiveKit)
                mnuCopyHere->setVisible(true);
            OpenDropMenu(targetId, targetType);
        } else if (m_data != nullptr) {
            // Decided before anything moves: an item dropped on itself or below itself stays.
            QList<int> moving;
            for (const QString &id : DraggedIds)
                if (!IsAtOrBelow(target, {id.toInt()}))
                    moving << id.toInt();
            if (moving.isEmpty())
                return;
            for (int i = 0; i < DraggedIds.size(); ++i)
                if (moving.contains(DraggedIds[i].toInt()))
                    m_data->MoveItemTo(DraggedIds[i].toInt(), targetId, DraggedTypes[i].toInt());
            RequeryAndSelect(moving.last());
        }
    }
}

void TfraLogs::SortDraggedById(QStringList &types, QStringList &ids, QStringList &titles)
{
    if (types.size() != ids.size() || ids.size() != titles.size())
        return;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (qsizetype i = 0; i + 1 < ids.size(); ++i) {
            if (MakeDouble(ids[i], true) > MakeDouble(ids[i + 1], true)) {
                types.swapItemsAt(i, i + 1);
                ids.swapItemsAt(i, i + 1);
                titles.swapItemsAt(i, i + 1);
                swapped = true;
            }
        }
    }
}

// ------------------------------------------------------------------------------ the drop commands

void TfraLogs::mnuCreateShortCutClick()
{
    GuardedCall("TfrmMain::CreateShortCutNotify -> ", [&] {
        if (DraggedIds.isEmpty() || m_data == nullptr)
            return;
        SortDraggedById(DraggedTypes, DraggedIds, DraggedTitles);
        int last = -1;
        for (int i = 0; i < DraggedIds.size(); ++i)
            last = m_data->AddDiveLog(DraggedTitles[i], DraggedIds[i].toInt(), DropTargetId, false);
        RequeryAndSelect(last);
    });
}

void TfraLogs::mnuCopyHereClick()
{
    GuardedCall("TfrmMain::CreateShortCutNotify -> ", [&] {
        if (DraggedIds.isEmpty() || m_data == nullptr)
            return;
        SortDraggedById(DraggedTypes, DraggedIds, DraggedTitles);
        for (int i = 0; i < DraggedIds.size(); ++i) {
            const int link = m_data->AddItem(ikGearLink, kGearLinkIcon, DraggedTitles[i], QString(),
                                             DropTargetId, true, true);
            // Gear links are no rows of the tree data set: the new row is written by its id. The dive kit
            // page finds the gear a link copies by these two columns.
            if (link > 0)
                m_data->ExecQuery(
                    QStringLiteral("UPDATE ITEMS SET I_CUSTOM24 = ?, I_CUSTOM25 = ? WHERE ITEMID = ?"),
                    {DraggedIds[i].toInt(), int(ikGear), link});
        }
        m_data->LocateDataSetRecord(m_data->TreeSlot, QStringLiteral("ITEMID"), DropTargetId, false, false);
        LogbookTree->SelectFocused(true);
    });
}

void TfraLogs::mnuDownloadClick()
{
    GuardedCall("TfraLogs::mnuDownloadClick -> ",
                [&] { Notify(NotifyCode::DownloadDroppedItems, DropTargetId, DropTargetType); });
}

void TfraLogs::mnuCopyAsNewSimuClick()
{
    if (DraggedIds.isEmpty() || m_data == nullptr)
        return;
    TWaitCursor wait;
    int last = -1;
    for (const QString &text : DraggedIds) {
        const int id = text.toInt();
        const int copy = m_data->CopyItemTo(m_data->TreeSlot, id, DropTargetId, ikSimulation, kSimulationIcon,
                                            false, false);
        if (copy <= 0)
            continue;
        last = copy;
        Nembo9Log log;
        std::vector<Nembo9Sample> samples;
        if (m_data->LoadLog(id, log, false, samples) == 0)
            m_data->AddDiveSamples(copy, log.sampleInterval, samples);
    }
    RequeryAndSelect(last);
}
