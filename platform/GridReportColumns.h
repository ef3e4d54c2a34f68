// The column labels of a printed grid: one header label on the column header band and one data text on
// the detail band per printed column, side by side from x 12, y 6, wrapping onto a further line (both
// bands growing) where a caption no longer fits the band's width. The logbook's list report and the
// simulator's profile grid report both lay their columns out with it, each with its own spacing.
#pragma once

#include "platform/BandReport.h"

#include <QString>
#include <vector>

namespace platform
{

struct TGridReportColumn {
    QString caption;
    QString field; // the detail text's field in the report's records
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    int tag = 0; // 1 or more: the column's printed width instead of its own
};

struct TGridReportSpacing {
    int start = 10;      // both bands' heights over the grid font's height
    int detailExtra = 0; // the detail band's further height
    bool boldHeaders = true;
    int tagStep = 40;   // x grows by tag + this when the tag is at least 1
    int widthStep = 20; // else by width + this
    // The header label takes the column's alignment and width and sizes itself as the data text does;
    // otherwise it is a plain left-aligned label as wide as its caption.
    bool headerLikeColumn = false;
};

// Sets both bands' heights from the grid font's pixel height and appends the labels of the columns, in
// order, to the report's column header and detail bands.
void BuildGridReportColumns(TBandReport &report, int fontPixelHeight,
                            const std::vector<TGridReportColumn> &columns, const TGridReportSpacing &spacing);

} // namespace platform
