// Laying out a printed grid's columns as labels of the column header and detail bands.
#include "platform/GridReportColumns.h"

namespace platform
{

// Places each column twice, as a header label and as a data text at the same x and y, so captions
// stand above their values. Items are appended and the heights set afresh, so a second call on one
// report would double the labels.
void BuildGridReportColumns(TBandReport &report, int fontPixelHeight,
                            const std::vector<TGridReportColumn> &columns, const TGridReportSpacing &spacing)
{
    TReportBand &head = report.Band(TBandKind::ColumnHeader);
    TReportBand &detail = report.Band(TBandKind::Detail);
    head.height = fontPixelHeight + spacing.start;
    detail.height = fontPixelHeight + spacing.start + spacing.detailExtra;
    const int lineHeight = report.LineHeight();
    int x = 12, y = 6;
    for (const TGridReportColumn &column : columns) {
        // Only the caption's width decides the wrap, not the column's. Both bands grow together,
        // keeping the shared y inside each.
        if (report.TextWidth(column.caption) + x > report.BandWidth()) {
            x = 12;
            y += lineHeight + 6;
            head.height += lineHeight + 10;
            detail.height += lineHeight + 10;
        }
        TReportItem label =
            TReportItem::Label(column.caption, x, y, spacing.headerLikeColumn ? column.width : 0);
        label.font = report.Font();
        label.font.setBold(spacing.boldHeaders);
        label.background = head.color;
        if (spacing.headerLikeColumn) {
            label.alignment = column.alignment;
            label.autoSize = true;
            label.grows = true;
        }
        head.items.push_back(label);
        TReportItem data = TReportItem::Data(column.field, x, y, column.width);
        data.font = report.Font();
        data.background = detail.color;
        data.alignment = column.alignment;
        data.autoSize = true;
        data.grows = true;
        detail.items.push_back(data);
        // With the default steps, a column at x 12 with tag 100 puts the next at 152; with tag 0
        // and width 80, at 112.
        x += column.tag >= 1 ? column.tag + spacing.tagStep : column.width + spacing.widthStep;
    }
}

} // namespace platform
