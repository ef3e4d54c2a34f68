// The grid report's bands built from a list's columns, and the records of the list's data set.
#include "GridReport.h"

#include "Application.h"
#include "DBColumnList.h"
#include "datastore/TADODataSet.h"
#include "datastore/TDataSetRecords.h"
#include "platform/GridReportColumns.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

#include <QFontInfo>
#include <cstdlib>

using platform::TBandKind;
using platform::TReportItem;

// Collects the visible columns of a list, lays them out as report bands and runs the report over
// the list's data set, into the preview or a PDF file. A print call resets the bands of m_report,
// lets BuildTable or BuildCards fill them, and ends in Run, which lends the report a record source
// for the length of the call. The bands outlive a print, so ResetBands must come before either
// builder: BuildCards appends to the item lists and reads the footer height set there.
QPointer<TfrmGridReport> frmGridReport;

namespace
{
QFont PointFont(int points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    // A pixel size ties the text to the report's own resolution instead of the screen's. If
    // PixelsPerInch were 96, 10 points would give 13.33, rounded to 13.
    font.setPixelSize(qRound(points * platform::TBandReport::PixelsPerInch / 72.0));
    font.setBold(bold);
    return font;
}
} // namespace

TfrmGridReport::TfrmGridReport(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("frmGridReport"));
    setWindowTitle(tr("Print"));
    // The report's caption when the caller gives none; set here, as it is printed in the language of the day.
    m_title = tr("List");
    m_report.SetPage(210, 297, 12.7);
    const TIniFile ini(platform::IniFilePath());
    m_programTitle =
        ini.ReadString(QStringLiteral("Print Settings"), QStringLiteral("ReportTitle"), Application.Title);
    // Comes last because it reads both titles and the band width.
    ResetBands();
}

// Puts the four bands back to their empty layout and builds the header from the titles as they are
// now, so a new m_title shows only after another call.
void TfrmGridReport::ResetBands()
{
    const int width = m_report.BandWidth();
    platform::TReportBand &header = m_report.Band(TBandKind::PageHeader);
    header = {};
    header.height = 73;
    // The number takes the last 120 units of the band and the program title stops 10 units before
    // it: at a width of 700 the title ends at 570 and the number starts at 580.
    TReportItem number = TReportItem::PageNumber(width - 120, 0, 120);
    number.font = PointFont(10);
    TReportItem program = TReportItem::Label(m_programTitle, 0, 0, width - 130);
    program.font = PointFont(10, true);
    program.autoSize = true;
    program.wordWrap = true;
    program.grows = true;
    TReportItem title = TReportItem::Label(m_title, 0, 40);
    title.font = PointFont(10);
    header.items = {number, program, title};
    // Assigning whole bands also drops the column items left by an earlier print.
    m_report.Band(TBandKind::ColumnHeader) = {40, Qt::white, {}};
    m_report.Band(TBandKind::Detail) = {48, Qt::white, {}};
    platform::TReportBand &footer = m_report.Band(TBandKind::PageFooter);
    footer = {40, Qt::white, {TReportItem::HorizontalLine(0, 8, width)}};
}

void TfrmGridReport::BuildTable(TDBColumnList &grid, const std::vector<int> &columns,
                                const platform::TGridReportSpacing &spacing)
{
    std::vector<platform::TGridReportColumn> printed;
    for (int column : columns)
        printed.push_back({grid.Caption(column), grid.Field(column), grid.Width(column),
                           grid.Alignment(column), grid.Tag(column)});
    // QFontInfo reports the pixel size really in use; QFont::pixelSize() would be -1 for a font
    // set in points.
    platform::BuildGridReportColumns(m_report, std::abs(QFontInfo(grid.font()).pixelSize()), printed,
                                     spacing);
}

// Stacks one caption and value pair per column inside the detail band. With a line height of 16, y
// starts at 10 and three columns land at 32, 54 and 76; a footer of height 40 then gets its
// closing line at 39. Without columns that line stays at 10.
void TfrmGridReport::BuildCards(TDBColumnList &grid, const std::vector<int> &columns)
{
    platform::TReportBand &head = m_report.Band(TBandKind::ColumnHeader);
    platform::TReportBand &detail = m_report.Band(TBandKind::Detail);
    const int fontHeight = std::abs(QFontInfo(grid.font()).pixelSize());
    head.height = fontHeight + 10;
    detail.height = fontHeight + 10 + 50;
    const int lineHeight = m_report.LineHeight();
    const int width = m_report.BandWidth();
    detail.items.push_back(TReportItem::HorizontalLine(12, 6, width));
    int y = 10;
    for (int column : columns) {
        y += lineHeight + 6;
        TReportItem label = TReportItem::Label(grid.Caption(column), 12, y, 188);
        label.font = m_report.Font();
        label.font.setBold(true);
        label.background = head.color;
        detail.items.push_back(label);
        // The caption covers 12 to 200, so the value starts right at its end and leaves 20 units
        // free on the right.
        TReportItem data = TReportItem::Data(grid.Field(column), 200, y, width - 220);
        data.font = m_report.Font();
        data.background = detail.color;
        data.alignment = grid.Alignment(column);
        if (grid.Field(column).compare(QLatin1String("MEMO"), Qt::CaseInsensitive) == 0) {
            data.wordWrap = true;
            data.grows = true;
        } else {
            data.autoSize = true;
        }
        detail.items.push_back(data);
        detail.height += lineHeight;
    }
    // The closing line goes to the page footer at the height the last card line reached; it is kept
    // inside the footer so that it never lands below the page.
    platform::TReportBand &footer = m_report.Band(TBandKind::PageFooter);
    footer.items.push_back(TReportItem::HorizontalLine(12, std::min(y, footer.height - 1), width));
}

void TfrmGridReport::Run(TDBColumnList &grid)
{
    // The report holds only a pointer to this local object, so the pointer is cleared on the
    // normal and the failing path before the object goes out of scope.
    TDataSetRecords records(grid.DataSet(), TDataSetRecords::Controls::Suspend);
    m_report.SetRecords(&records);
    try {
        if (m_pdfPath.isEmpty()) {
            m_report.Preview(this, windowTitle());
        } else {
            m_lastPages = m_report.WritePdf(m_pdfPath, windowTitle());
        }
    } catch (...) {
        m_report.SetRecords(nullptr);
        throw;
    }
    m_report.SetRecords(nullptr);
}

void TfrmGridReport::PrintGrid(TDBColumnList *grid, int layout, const QString &title)
{
    // Must precede ResetBands, which puts the title into the header.
    m_title = title;
    ResetBands();
    std::vector<int> columns;
    for (int position = 0; position < grid->ColumnCount(); ++position) {
        // Positions give the printed order; the other calls take the column number found there.
        const int column = grid->ColumnAt(position);
        if (grid->IsVisible(column))
            columns.push_back(column);
    }
    if (layout == CardLayout)
        BuildCards(*grid, columns);
    else
        BuildTable(*grid, columns, {10, 20, true, 30, 30, false});
    Run(*grid);
}

// Prints a table under whatever title m_title already holds. With four columns positions 0 to 2
// are considered; with one or none the table gets no columns.
void TfrmGridReport::PrintTreeList(TDBColumnList *treeList)
{
    ResetBands();
    std::vector<int> columns;
    // The column at the last position is never printed, visible or not.
    for (int position = 0; position + 1 < treeList->ColumnCount(); ++position) {
        const int column = treeList->ColumnAt(position);
        if (treeList->IsVisible(column))
            columns.push_back(column);
    }
    BuildTable(*treeList, columns, {10, 0, false, 40, 70, false});
    Run(*treeList);
}
