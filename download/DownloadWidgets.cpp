// The shared progress window, the port list fill and the dive-title test of the download code's tree
// cell drawing.
#include "DownloadWidgets.h"

#include "Common/Communication/Serial/WIN32CommPort/PortInfo.h"
#include "Common/Include/Communication/Serial/PortTable.h"
#include "FraTree.h"
#include "PortSettings.h"
#include "Progress.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QStandardItemModel>

// The list is rebuilt from a fresh port search on each call, and the selection is set last, from
// the port number remembered in the INI file. The other functions stand apart from it: one walks
// from a cell's model to its tree record, and two work on the one global progress window, which is
// made on first use and only hidden afterwards.
void FillPortList(QComboBox *list, const TIniFile &ini, bool withDevicePath)
{
    const int lastGoodPort =
        ini.ReadInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), -1);
    list->clear();
    const std::vector<Varvik::Communication::PortInfo> ports = PortSettings::PresentPorts(ini);
    int selected = -1;
    for (const Varvik::Communication::PortInfo &port : ports) {
        const QString name = QString::fromStdString(port.m_name);
        if (IsBluetoothPort(name))
            continue;
        QString text = QStringLiteral("COM%1 %2").arg(port.m_portNumber).arg(name);
        // The device path beside the name tells one adapter from another.
        Varvik::Communication::PortEntry entry;
        // The table is asked only when the path is wanted, and entry is read only after a
        // successful find.
        if (withDevicePath && Varvik::Communication::PortTable::instance().find(port.m_portNumber, entry) &&
            !name.contains(QString::fromStdString(entry.path)))
            text += QStringLiteral(" (%1)").arg(QString::fromStdString(entry.path));
        list->addItem(text);
        // The row comes from the list, not from a loop counter, because skipped Bluetooth ports
        // take no row: with the second of three ports skipped, the third is row 1.
        if (port.m_portNumber == lastGoodPort)
            selected = list->count() - 1;
    }
    // Needed even for -1, since a combo box selects its first item by itself when it is filled
    // from empty.
    list->setCurrentIndex(selected);
}

TTreeData *UnselectedDiveTitleRecord(const QModelIndex &index, const QStyleOptionViewItem &option)
{
    // An invalid index has no model.
    const QAbstractItemModel *model = index.model();
    if (model == nullptr || model->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString() !=
                                QStringLiteral("TITLE"))
        return nullptr;
    if (option.state & QStyle::State_Selected)
        return nullptr;
    // The cast gives null for another kind of model, such as a proxy, and the cell then counts as
    // having no record.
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
