// The profile grid's report: the bands, the column labels and the rows pulled from the grid.
#include "simulator/app/TfrmGridReport.h"

#include "platform/GridReportColumns.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QTableView>

#include <cstdlib>

using platform::TBandKind;
using platform::TReportItem;

namespace sondrel
{

namespace
{

// Arial 10 point in report pixels (96 to the inch).
QFont ReportFont(bool bold = false)
{
    // Points become pixels at 72 points to the inch: 10 * 96 / 72 is 13.33, rounded to 13.
    return platform::TBandReport::ReportFont(qRound(10 * platform::TBandReport::PixelsPerInch / 72.0), bold);
}

// The field's name is the label's number counted from 1, as text. PrintGrid's text lookup turns it
// back into an index by subtracting 1, so both must keep the same base.
QString FieldOf(int label)
{
    return QString::number(label);
}

} // namespace

// ResetBands lays its items out by GridRep.BandWidth(), so margins, page and font are set before
// it runs.
TfrmGridReport::TfrmGridReport(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("frmGridReport"));
    // Made for each print, so always in the language in force.
    setWindowTitle(tr("Print"));
    GridRep.SetMargins(12.7, 12.7, 12.7, 12.7);
    GridRep.SetA4(QPageLayout::Landscape);
    GridRep.SetFont(ReportFont());
    ResetBands();
}

// Replaces the four bands whole, so labels of an earlier print do not stay beside the new ones.
// PrintGrid therefore calls it before it sets the title and adds columns.
void TfrmGridReport::ResetBands()
{
    // The items share this width: with 900 the title takes 0 to 300, the date 300 to 600, and the
    // page number sits at 780 to 900.
    const int width = GridRep.BandWidth();
    platform::TReportBand &header = GridRep.Band(TBandKind::PageHeader);
    header = {};
    header.height = 89;
    TReportItem progName = TReportItem::Label(QString(), 0, 8, width / 3);
    progName.name = QStringLiteral("ProgName");
    progName.font = ReportFont(true);
    progName.autoSize = true;
    progName.wordWrap = true;
    progName.grows = true;
    TReportItem date = TReportItem::PrintDate(width / 3, 8, width / 3);
    date.name = QStringLiteral("QRSysData1");
    date.font = ReportFont();
    date.alignment = Qt::AlignHCenter;
    TReportItem page = TReportItem::PageNumber(width - 120, 8, 120);
    page.name = QStringLiteral("QRDate");
    page.font = ReportFont();
    page.alignment = Qt::AlignRight;
    header.items = {progName, date, page};
    // Both bands start without items; BuildGridReportColumns gets GridRep after this.
    GridRep.Band(TBandKind::ColumnHeader) = {40, Qt::white, {}};
    GridRep.Band(TBandKind::Detail) = {24, Qt::white, {}};
    platform::TReportBand &footer = GridRep.Band(TBandKind::PageFooter);
    footer = {};
    footer.height = 40;
    TReportItem line = TReportItem::HorizontalLine(0, 8, width);
    line.name = QStringLiteral("QRShape1");
    footer.items = {line};
}

void TfrmGridReport::PrintGrid(QTableView *grid, const QString &title)
{
    m_grid = grid;
    m_nextRow = 0;
    m_printedColumns.clear();
    ResetBands();
    // Found by the name ResetBands gave it and dereferenced at once, so the two names must stay
    // the same.
    GridRep.Item(QStringLiteral("ProgName"))->text = title;

    std::vector<platform::TGridReportColumn> columns;
    const QHeaderView *header = grid->horizontalHeader();
    // The column at the last position never prints, visible or not.
    const QAbstractItemModel &model = *grid->model();
    // Stops one short of the end: five columns give positions 0 to 3, and a table of one column
    // prints none.
    for (int position = 0; position + 1 < model.columnCount(); ++position) {
        // Positions are the order on screen; the header maps them to the model's columns, so
        // columns the user has moved print where they are seen.
        const int column = header->logicalIndex(position);
        if (grid->isColumnHidden(column))
            continue;
        platform::TGridReportColumn printed;
        printed.caption = model.headerData(column, Qt::Horizontal).toString();
        // Numbered by the columns taken so far, not by position: if the second of three is hidden,
        // the others still get "1" and "2".
        printed.field = FieldOf(static_cast<int>(m_printedColumns.size()) + 1);
        printed.width = grid->columnWidth(column);
        // The mask drops the vertical part: left with vertical centring becomes plain left. A
        // header without a horizontal part falls back to left below.
        printed.alignment =
            Qt::Alignment(model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
            Qt::AlignHorizontal_Mask;
        if (!printed.alignment)
            printed.alignment = Qt::AlignLeft;
        bool ok = false;
        // A tag that is empty or no whole number gives 0, which is below the 1 from which a tag
        // counts as a printed width.
        const int tag = model.headerData(column, Qt::Horizontal, Qt::UserRole).toString().toInt(&ok);
        printed.tag = ok ? tag : 0;
        columns.push_back(printed);
        // Pushed together with the column above, so entry n - 1 here stays the source of detail
        // label n.
        m_printedColumns.push_back(column);
    }
    platform::TGridReportSpacing spacing;
    spacing.start = 10;
    spacing.detailExtra = 0;
    spacing.boldHeaders = true;
    spacing.tagStep = 40;
    spacing.widthStep = 20;
    spacing.headerLikeColumn = true;
    // QFontInfo gives the pixel size of the font in use; QFont itself would answer -1 for a font
    // set in points.
    platform::BuildGridReportColumns(GridRep, std::abs(QFontInfo(grid->font()).pixelSize()), columns,
                                     spacing);

    platform::TPullRecords records([this](int) { return GridRepNeedData(); },
                                   [this](const QString &field) {
                                       // Field "3" reads text 2. A field that is no number
                                       // converts to 0, becomes -1 and gives an empty text.
                                       const int label = field.toInt() - 1;
                                       return label >= 0 && label < m_detailTexts.size()
                                                  ? m_detailTexts[label]
                                                  : QString();
                                   },
                                   [this] { m_nextRow = 0; });
    // GridRep is a member and outlives the local records, so the pointer is taken back on both
    // ways out, after the preview and on an exception.
    GridRep.SetRecords(&records);
    try {
        GridRep.Preview(this, title, true);
    } catch (...) {
        GridRep.SetRecords(nullptr);
        throw;
    }
    GridRep.SetRecords(nullptr);
}

// Loads the row at m_nextRow and then moves on, so two rows answer true, true, false. The third
// callback of the records sets m_nextRow back to 0 for another pass.
bool TfrmGridReport::GridRepNeedData()
{
    // Without a grid, as before the first PrintGrid, there are no records. The row count is asked
    // again at each call.
    if (!m_grid || m_nextRow >= m_grid->model()->rowCount())
        return false;
    m_detailTexts.clear();
    const QAbstractItemModel &model = *m_grid->model();
    // Texts are appended in the order of m_printedColumns, the order in which PrintGrid numbered
    // the fields.
    for (int column : m_printedColumns)
        m_detailTexts << model.data(model.index(m_nextRow, column)).toString();
    ++m_nextRow;
    return true;
}

} // namespace sondrel
