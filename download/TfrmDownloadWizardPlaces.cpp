// Download wizard: the folder tree of page 3 and the location tree of page 4, loaded from the current
// user's items.
#include "TfrmDownloadWizard.h"

#include "FraTree.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"

#include <QCheckBox>
#include <QTreeView>

void TfrmDownloadWizard::LoadFolders()
{
    if (FData == nullptr)
        return;
    const int slot =
        FData->CreateDataSet(QStringLiteral("SELECT ITEMID, TYPE, PARENT, ICONID, NAME FROM ITEMS WHERE "
                                            "(USERID = ? OR ITEMID = ?) AND TYPE IN (3, 0, 36, 37)"),
                             nullptr, QString(), QString(), clUseClient, ltReadOnly, 1000, ctStatic,
                             {FData->CurrentUserId, FData->CurrentUserId});
    if (slot < 0)
        return;
    FData->OpenDataSet(slot);
    if (FData->GetDataSetRecordCount(slot) <= 0) {
        FData->KillDataSet(slot);
        return;
    }
    const TDateTime now = TDateTime::Now();
    const QString notSelected = FixString(12403);
    treeShortcuts->BeginUpdate();
    treeLocations->BeginUpdate();
    treeShortcuts->AddNode(-1, -1, -1, notSelected, now, -1, nullptr);
    treeLocations->AddNode(-1, -1, -1, notSelected, now, -1, nullptr);
    for (FData->FirstDataSetRecord(slot); !FData->GetDataSet(slot)->Eof(); FData->NextDataSetRecord(slot)) {
        const int type = FData->ReadField(slot, QStringLiteral("TYPE")).toInt();
        TfraTree *tree = type == 3 || type == 0 ? treeShortcuts.get() : treeLocations.get();
        tree->AddNode(FData->ReadField(slot, QStringLiteral("ITEMID")).toInt(), type,
                      FData->ReadField(slot, QStringLiteral("PARENT")).toInt(),
                      FData->ReadFieldAsString(slot, QStringLiteral("NAME")), now,
                      FData->ReadField(slot, QStringLiteral("ICONID")).toInt(), nullptr);
    }
    FData->KillDataSet(slot);
    for (TfraTree *tree : {treeShortcuts.get(), treeLocations.get()}) {
        tree->EndUpdate();
        tree->GetTreeList()->clearSelection();
        const QModelIndex first = tree->GetTreeList()->model()->index(0, 0);
        tree->GetTreeList()->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    }
    cbNoShortCuts->setChecked(true);
}
