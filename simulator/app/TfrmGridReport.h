// The simulator's printed profile grid: one printed line per grid row and one printed column per visible
// grid column (the last column never), in the grid's column order with its captions, widths and
// alignments, on A4 landscape. The Print command makes one per print, owned by the main window.
//
// A column's tag, read as a whole number from its header's Qt::UserRole data, is its printed width when
// it is 1 or more.
#pragma once

#include "platform/BandReport.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QTableView;

namespace sondrel
{

class TfrmGridReport : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmGridReport(QWidget *owner = nullptr);

    // Builds the column labels and shows the preview modally (maximised); returns when it closes.
    void PrintGrid(QTableView *grid, const QString &title);
    // The report's request for the next record: false once every row has printed, else the row's texts
    // go to the detail labels and the next row comes up.
    bool GridRepNeedData();

    platform::TBandReport GridRep;

private:
    void ResetBands();

    QTableView *m_grid = nullptr;      // not owned
    std::vector<int> m_printedColumns; // the grid's columns behind detail labels 1, 2, ...
    QStringList m_detailTexts;         // the current row's texts, by detail label
    int m_nextRow = 0;
};

} // namespace sondrel
