// The shared progress window and the dive-title test of the download code's tree cell drawing.
#include "DownloadWidgets.h"

#include "FraTree.h"
#include "Progress.h"

#include <QStandardItemModel>

TTreeData *UnselectedDiveTitleRecord(const QModelIndex &index, const QStyleOptionViewItem &option)
{
    const QAbstractItemModel *model = index.model();
    if (model == nullptr || model->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString() !=
                                QStringLiteral("TITLE"))
        return nullptr;
    if (option.state & QStyle::State_Selected)
        return nullptr;
    const auto *items = qobject_cast<const QStandardItemModel *>(model);
    TTreeData *record = items != nullptr ? TfraTree::RecordOfItem(items->itemFromIndex(index)) : nullptr;
    return record != nullptr && record->Type == 33 ? record : nullptr;
}

TfrmProgress &SharedProgress()
{
    if (frmProgress == nullptr)
        frmProgress = new TfrmProgress();
    return *frmProgress;
}

void HideSharedProgress()
{
    if (frmProgress != nullptr)
        frmProgress->hide();
}
