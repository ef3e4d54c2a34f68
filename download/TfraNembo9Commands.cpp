// The device tree's popup: which entries it offers for the node right-clicked, ignoring and un-ignoring a
// downloaded dive, deleting every dive of a device from the logbook, and numbering the dives by device.
#include "TfraNembo9.h"

#include "FraTree.h"
#include "GuardedCall.h"
#include "datastore/helpers/FixString.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QStandardItemModel>

#include <cmath>

namespace
{
// The model texts of the newer family (models 14, 15, 18, 16, 19, 17, 20): their nodes offer no
// older-model connect.
bool IsNewerFamilyTitle(const QString &title)
{
    // Titles begin with the model's text, as in text 14018 for code 18, and go on with the serial
    // in brackets, so a prefix test is enough.
    for (int code : {14, 15, 18, 16, 19, 17, 20})
        if (title.startsWith(FixString(14000 + code)))
            return true;
    return false;
}

// The dives of a serial, with the pictures and media items hung below them, are deleted in one
// transaction; then the old bookmark items and shortcuts that lost their item. Values go in as
// parameters: the user, the item kinds and the serial text.
int DeleteDivesOfSerial(TNembo9Data &db, const QString &serial)
{
    const int user = db.CurrentUserId;
    // The result is kept because commit and rollback below are called only when a transaction was
    // begun here.
    const bool inTransaction = db.BeginTransaction();
    int deleted = 0;
    // Pictures and media go first: the subquery finds them through their parent dives, so once the
    // dives were gone it would match nothing. A negative result means failure, while 0 is fine for
    // dives without pictures.
    bool ok =
        db.ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE USERID = ? AND TYPE IN (?, ?) AND PARENT IN "
                                    "(SELECT ITEMID FROM ITEMS WHERE USERID = ? AND TYPE = ? AND "
                                    "T_CUSTOM5 = ?)"),
                     {user, int(ikPicture), int(ikVideoOrSound), user, int(ikDiveLog), serial}) >= 0;
    if (ok) {
        // The count handed back comes from this statement alone, so pictures and media removed
        // above are not part of the number the user sees.
        deleted =
            db.ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE USERID = ? AND TYPE = ? AND T_CUSTOM5 = ?"),
                         {user, int(ikDiveLog), serial});
        ok = deleted >= 0;
    }
    // Old bookmarks and shortcuts whose item is gone.
    if (ok)
        ok = db.RemoveOrphanedItems();
    // A failed commit also clears ok, which makes the function return 0 just as a rollback does.
    if (inTransaction) {
        if (ok)
            ok = db.CommitTransaction();
        else
            db.RollbackTransaction();
    }
    return ok ? deleted : 0;
}
} // namespace

// The digits are read as decimal, so "Corvane3 (01020304)" gives 1020304 without its leading zero.
// A number too large for an int, such as 99999999999, makes toInt fail and the result is false.
bool TfraNembo9::SerialOfTitle(const QString &title, int &serial)
{
    // The end anchor picks the last bracket pair: in "X (2) (01020304)" the 2 is passed over.
    // Spaces after the closing bracket are allowed.
    static const QRegularExpression lastNumberInBrackets(QStringLiteral("\\((\\d+)\\)\\s*$"));
    const QRegularExpressionMatch match = lastNumberInBrackets.match(title);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    serial = match.captured(1).toInt(&ok);
    return ok;
}

void TfraNembo9::popUploadPopup(QObject *)
{
    TTreeDataList &selected = FTree->GetSelectedData();
    int lastType = -1;
    // An empty selection starts as false, so that neither ignore entry is offered when nothing is
    // selected.
    bool allDives = !selected.empty();
    bool lastIgnored = false;
    QString lastTitle;
    // The last record decides the type, the title and the ignored state. With an ignored dive
    // followed by one that is not ignored, the popup offers Ignore and hides Un-ignore.
    for (const TTreeData *record : selected) {
        lastType = record->Type;
        lastTitle = record->Title;
        if (record->Type != 33)
            allDives = false;
        else if (record->Data != nullptr)
            lastIgnored = static_cast<const nodedata *>(record->Data)->Ignored != 0;
    }
    mnuUpload->setVisible(false);
    mnuIgnoreLog->setVisible(allDives && !lastIgnored);
    mnuUnIgnoreLog->setVisible(allDives && lastIgnored);
    // The device entries are hidden first, because their visibility would otherwise linger from
    // the previous popup when a dive is clicked next.
    for (QAction *action : {mnuReadHistory, mnuConnectNembo9, mnuConnect->menuAction(), mnuDeleteLogs})
        action->setVisible(false);
    if (!selected.empty() && lastType != 33) {
        mnuDeleteLogs->setVisible(true);
        mnuReadHistory->setVisible(true);
        mnuConnectNembo9->setVisible(true);
        mnuConnect->menuAction()->setVisible(!IsNewerFamilyTitle(lastTitle));
    }
    NumberingByDevice1->setVisible(true);
}

// Works on the focused node, not on the whole selection. The dive is looked up in the logbook by
// its identity, changed there, and then its node record is brought into line without reloading the
// tree.
void TfraNembo9::SetFocusedDiveIgnored(bool ignore)
{
    if (FDataModule == nullptr)
        return;
    TTreeList *list = FTree->GetTreeList();
    const QModelIndex current = list->currentIndex();
    if (!current.isValid())
        return;
    // The focused cell may lie in another column, so the row's first column is used to reach the
    // record.
    const TTreeData *record =
        TfraTree::RecordOfItem(FTree->Model()->itemFromIndex(current.siblingAtColumn(0)));
    if (record == nullptr || record->Type != 33 || record->Data == nullptr)
        return;
    auto *dive = static_cast<nodedata *>(record->Data);
    TNembo9Data &db = *FDataModule;
    // Start times are days held as floating point, so both sides are rounded to whole seconds
    // before they are compared: half a day becomes 43200. User, dive number and serial narrow the
    // match further.
    db.RefreshDataSet2(
        db.QuerySlot,
        QStringLiteral("SELECT ITEMID FROM ITEMS WHERE USERID = ? AND TYPE = ? AND I_CUSTOM23 = ? "
                       "AND ROUND(STARTTIME * 86400) = ? AND T_CUSTOM5 = ?"),
        {db.CurrentUserId, int(ikDiveLog), dive->DiveId,
         static_cast<qint64>(std::llround(dive->StartTime.Val() * 86400.0)), QString::number(dive->Serial)});
    // No match, or several, leaves the logbook and the node unchanged, since the dive meant cannot
    // be told.
    if (db.GetDataSetRecordCount(db.QuerySlot) != 1)
        return;
    db.FirstDataSetRecord(db.QuerySlot);
    const int itemId = db.ReadField(db.QuerySlot, QStringLiteral("ITEMID")).toInt();
    if (itemId == -1)
        return;
    // The flag is written before the renumbering and the default names, so that both work on the
    // new state.
    db.IgnoreLog(itemId, ignore);
    db.ReOrderDiveNumbers();
    db.ApplyDefaultLogNames(0, false);
    // The record behind the node is updated by hand because the tree is only refreshed here, not
    // rebuilt from the logbook.
    dive->Ignored = ignore ? 1 : 0;
    mnuIgnoreLog->setVisible(!ignore);
    mnuUnIgnoreLog->setVisible(ignore);
    FTree->RefreshTree();
    // With no current node left, a repeated call returns at the validity test until the user
    // focuses a node again.
    list->selectionModel()->clearCurrentIndex();
}

void TfraNembo9::mnuIgnoreLogClick(QObject *)
{
    GuardedCall("TfraNembo9::mnuIgnoreLogClick :", [this] { SetFocusedDiveIgnored(true); });
}

void TfraNembo9::mnuUnIgnoreLogClick(QObject *)
{
    GuardedCall("TfraNembo9::mnuUnIgnoreLogClick :", [this] { SetFocusedDiveIgnored(false); });
}

void TfraNembo9::mnuDeleteLogsClick(QObject *)
{
    if (platform::Dialogs().AskQuestion(FixString(331), platform::DialogButtons::OkCancel,
                                        platform::MessageIcon::Question,
                                        QString()) != platform::DialogAnswer::Ok)
        return;
    int serial = 0;
    // Without a serial in the focused title nothing is deleted, even though the question has been
    // answered with OK.
    if (FDataModule == nullptr || !SerialOfTitle(FocusedTitle(), serial))
        return;
    TNembo9Data &db = *FDataModule;
    // Turning the number back into text drops leading zeros, so "(01020304)" searches for
    // "1020304". That is the form the download puts into serialText, and both must stay alike for
    // the deletion to match.
    const int deleted = DeleteDivesOfSerial(db, QString::number(serial));
    db.ReOrderDiveNumbers();
    db.ApplyDefaultLogNames(0, false);
    // The tree's data set is queried again only if it has a slot, and before the device tree is
    // rebuilt; serial 0 then selects no device.
    if (db.TreeSlot >= 0)
        db.RefreshDataSet1(db.TreeSlot);
    LoadDeviceTree(0);
    platform::ShowMessage(tr("%1 dive log(s) deleted").arg(deleted));
}

void TfraNembo9::NumberingByDevice1Click(QObject *)
{
    if (FDataModule == nullptr)
        return;
    // The check entry has toggled its mark when it was triggered: the mark is the new state.
    const bool on = NumberingByDevice1->isChecked();
    // The setting is kept per user: user 7 has the key NumberingByDevice7.
    TIniFile(platform::IniFilePath())
        .WriteInteger(QStringLiteral("Settings"),
                      QStringLiteral("NumberingByDevice%1").arg(FDataModule->CurrentUserId), on ? 1 : 0);
    LoadDeviceTree(0);
}
