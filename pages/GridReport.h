// The grid report: the visible columns of a data-bound list printed as a banded report over every record
// of the list's data set, in its order, as a table (one line per record) or a card (one block per
// record), shown in the print preview. Callers make one per print or use the resident frmGridReport.
//
// While a report is built and previewed the data set's bound controls are suspended and its current
// record is remembered; both come back when the preview closes and when building fails (the exception
// then passes on to the caller).
#pragma once

#include "platform/BandReport.h"
#include "platform/GridReportColumns.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class TDBColumnList;

class TfrmGridReport : public QWidget
{
    Q_OBJECT
public:
    enum Layout { TableLayout = 1, CardLayout = 2 };

    // The program title from [Print Settings] ReportTitle of the program's INI file, else the
    // application's title.
    explicit TfrmGridReport(QWidget *owner = nullptr);

    void PrintGrid(TDBColumnList *grid, int layout, const QString &title);
    void PrintTreeList(TDBColumnList *treeList);

    // Where the report goes: the print preview (empty, the default) or a PDF file. The page count of the
    // last PDF written, 0 when it could not be written.
    void SetPdfOutput(const QString &path) { m_pdfPath = path; }
    int LastPageCount() const { return m_lastPages; }

    QString ProgramTitle() const { return m_programTitle; }
    QString TitleText() const { return m_title; }
    platform::TBandReport &Report() { return m_report; }

private:
    void ResetBands();
    void BuildTable(TDBColumnList &grid, const std::vector<int> &columns,
                    const platform::TGridReportSpacing &spacing);
    void BuildCards(TDBColumnList &grid, const std::vector<int> &columns);
    void Run(TDBColumnList &grid);

    platform::TBandReport m_report;
    QString m_programTitle;
    QString m_title;
    QString m_pdfPath;
    int m_lastPages = 0;
};

extern QPointer<TfrmGridReport> frmGridReport;
