// The dive list page's menu commands: copy, customize columns, delete a gear link, print.
#include "CustomizeColumns.h"
#include "DataAwareModel.h"
#include "DiveList.h"
#include "GridReport.h"
#include "GuardedCall.h"
#include "datastore/TNembo9Data.h"
#include "platform/Clipboard.h"

#include <QAction>
#include <QItemSelectionModel>

#include <algorithm>
#include <memory>

void TfraDiveList::Copy1Click()
{
    GuardedCall("TfraDiveList::Copy1Click -> ", [&] {
        TDataAwareModel *model = m_grid->Model();
        // Fewer than two selected rows copy the whole list, otherwise the selected rows; in the grid's
        // order, its visible columns in their places. The icon and the empty annotations carry no text.
        QModelIndexList rows = m_grid->selectionModel()->selectedRows();
        if (rows.size() < 2) {
            rows.clear();
            for (int r = 0; r < model->rowCount(); ++r)
                rows.push_back(model->index(r, 0));
        }
        std::sort(rows.begin(), rows.end(),
                  [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
        std::vector<int> columns;
        for (int position = 0; position < m_grid->ColumnCount(); ++position) {
            const int column = m_grid->ColumnAt(position);
            if (m_grid->IsVisible(column) && !m_grid->Field(column).isEmpty())
                columns.push_back(column);
        }
        QStringList lines;
        QStringList header;
        for (int column : columns)
            header << m_grid->Caption(column);
        lines << header.join(QLatin1Char('\t'));
        for (const QModelIndex &row : rows) {
            const int recNo = model->RecNoOf(row);
            QStringList cells;
            for (int column : columns) {
                QString text =
                    gridItemsCustomDrawCell(column, recNo, model->CellText(recNo, column)).trimmed();
                // A cell's own tabs and line breaks would split it into further cells and rows.
                text.replace(QLatin1Char('\t'), QLatin1Char(' '));
                text.replace(QLatin1String("\r\n"), QLatin1String(" "));
                text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                text.replace(QLatin1Char('\r'), QLatin1Char(' '));
                cells << text;
            }
            lines << cells.join(QLatin1Char('\t'));
        }
        platform::SystemClipboard().SetText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    });
}

void TfraDiveList::Customizecolumns1Click()
{
    GuardedCall("TfraDiveList::Customizecolumns1Click -> ", [&] {
        std::unique_ptr<TfrmCustomizeColumns> own;
        TfrmCustomizeColumns *dialog = frmCustomizeColumns;
        if (dialog == nullptr) {
            own = std::make_unique<TfrmCustomizeColumns>(this);
            dialog = own.get();
        }
        dialog->SetGrid(m_grid);
        dialog->exec();
    });
}

void TfraDiveList::Delete1Click()
{
    GuardedCall("TfraDiveList::Delete1Click -> ", [&] {
        TADODataSet *list = m_listSlot >= 0 && m_data != nullptr ? m_data->GetDataSet(m_listSlot) : nullptr;
        if (list == nullptr || !list->Active() || list->RecNo() <= 0)
            return;
        // Only a gear link goes without asking; the command is offered for nothing else.
        if (list->FieldByName(QStringLiteral("TYPE"))->AsInteger() != ikGearLink)
            return;
        const int id = list->FieldByName(QStringLiteral("ITEMID"))->AsInteger();
        m_data->ExecQuery(QStringLiteral("DELETE FROM ITEMS WHERE ITEMID = ?"), {id});
        m_data->RefreshDataSet1(m_listSlot);
        m_delete->setVisible(false);
    });
}

void TfraDiveList::Print1Click()
{
    GuardedCall("TfraDiveList::Print1Click -> ", [&] {
        auto report = std::make_unique<TfrmGridReport>(this);
        if (!m_printPdf.isEmpty())
            report->SetPdfOutput(m_printPdf);
        report->PrintTreeList(m_grid);
    });
}
