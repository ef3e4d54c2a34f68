// A small banded report engine: page header, column header, one detail band per record of its source,
// a sub-detail band per record of a second source that follows the detail's current record, a summary
// band after the last record and a page footer, laid out in the report's own pixels (96 to the inch) on
// a page in millimetres, and drawn on a PDF (QPdfWriter), in the print preview or on the default printer.
// Every printed report of the programs is built on it.
//
// What callers rely on:
// - The records come through MReportRecords (ReportRecords.h), in their order; the report moves them
//   record by record while it draws, so the caller remembers and restores its own current record.
// - The page header prints on every page (the first too), the page footer at the foot of every page (the
//   last too); a report without records still prints one page with its headers, its summary and footer.
// - A band is as high as the builder makes it, and taller where an item that grows downwards needs more
//   room for its text; a band that does not fit above the page footer starts a new page. A memo item
//   (TReportItem::Memo) that does not fit even on a fresh page goes on at the top of the next pages.
// - A detail band that fills its page prints one record per page.
// - Before a band prints, its beforePrint callback may change its items (texts, visibility, places) or
//   keep the band from printing. An expression's onPrint callback runs before the other items of its
//   band are placed, so it may set their texts (through Item(name)); callbacks must not add or remove
//   items while the report runs.
// - Texts are measured for layout with MeasureFont() (a fixed font standing in for the form's canvas);
//   items draw with their own fonts, whose sizes are in pixels (report pixels).
// - Output goes through the ReportOutput service (ReportOutput.h), which tests replace so that a report
//   renders to a PDF without a screen.
//
// Using it:
//   TBandReport report;
//   report.Band(TBandKind::Detail).height = 30;
//   report.Band(TBandKind::Detail).items.push_back(TReportItem::Data("NAME", 12, 6, 100));
//   report.SetRecords(&records);
//   report.WritePdf(path);      // or report.Preview(parent), report.Print(title)
#pragma once

#include "platform/ReportRecords.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace platform
{

struct TReportItem {
    enum class Kind {
        Label,      // text
        Data,       // field of the band's source, as its display text
        Line,       // a filled horizontal line of the item's height
        PageNumber, // the page's number
        PrintDate,  // the date of printing in the regional short date form
        Expression, // the sum of a field or the count of the detail records printed so far
        Shape,      // rectangle, ellipse or a line along an edge of the item's rectangle
        Picture,    // an image scaled into the rectangle
        Painted     // drawn by its paint callback
    };
    enum class Aggregate { Sum, Count };
    enum class ShapeKind { Rectangle, Ellipse, HorizontalLine, VerticalLine };

    Kind kind = Kind::Label;
    QString name;                            // to find the item with TBandReport::Item
    QString text;                            // a label's text
    QString field;                           // a data text's field, an expression's summed field
    int x = 0, y = 0, width = 0, height = 0; // report pixels within the band
    QFont font;
    QColor color = Qt::black;      // the text's colour, a shape's pen
    QColor background = Qt::white; // behind the text, a shape's fill
    Qt::Alignment alignment = Qt::AlignLeft;
    bool visible = true;
    // As wide as its text, keeping the edge its alignment names (a word-wrapped item keeps its width).
    bool autoSize = false;
    bool wordWrap = false;  // lines broken at the item's width
    bool grows = false;     // grows downwards with its text, and its band with it
    bool continues = false; // a memo: lines that do not fit go on at the top of the next page

    Aggregate aggregate = Aggregate::Sum;
    // An expression's print event: the value, and the text to print (preset to the value as a whole
    // number or decimal), which it may replace.
    std::function<void(double value, QString &text)> onPrint;

    ShapeKind shape = ShapeKind::Rectangle;
    int penWidth = 1;

    QImage picture;
    // A painted item's drawing, in report pixels, clipped to the rectangle.
    std::function<void(QPainter &painter, const QRect &rect)> paint;

    static TReportItem Label(const QString &text, int x, int y, int width = 0);
    static TReportItem Data(const QString &field, int x, int y, int width);
    // A data text of several lines that grows downwards and continues on the next pages.
    static TReportItem Memo(const QString &field, int x, int y, int width);
    static TReportItem HorizontalLine(int x, int y, int width);
    static TReportItem PageNumber(int x, int y, int width);
    static TReportItem PrintDate(int x, int y, int width);
    static TReportItem Sum(const QString &field, int x, int y, int width);
    static TReportItem Count(int x, int y, int width);
    static TReportItem Shape(ShapeKind shape, int x, int y, int width, int height);
    static TReportItem Picture(const QImage &picture, int x, int y, int width, int height);
    static TReportItem Painted(std::function<void(QPainter &, const QRect &)> paint, int x, int y, int width,
                               int height);
};

// The first four kinds keep their places in the band list; the later ones came with the printed reports.
enum class TBandKind { PageHeader, ColumnHeader, Detail, PageFooter, SubDetail, Summary };

struct TReportBand {
    int height = 0;
    QColor color = Qt::white;
    std::vector<TReportItem> items;
    bool enabled = true; // a band switched off prints nothing
    // Called before the band prints; setting print to false leaves the band out this time.
    std::function<void(TReportBand &band, bool &print)> beforePrint = {};
    // Detail: one record per page.
    bool fillsPage = false;
    // Sub-detail: its own records, which follow the detail's current record (a detail data set of the
    // detail's source, or a source that the detail's beforePrint points at the current record).
    MReportRecords *records = nullptr;
    // Sub-detail: prints once with empty data texts when its source has no records for the current one.
    bool printIfEmpty = false;
};

class TBandReport
{
public:
    static constexpr double PixelsPerInch = 96.0;
    static constexpr int BandCount = 6;

    TBandReport();

    // Page size and margins in millimetres (A4 portrait with 12.7 mm margins by default).
    void SetPage(double widthMm, double heightMm, double marginMm);
    void SetMargins(double leftMm, double topMm, double rightMm, double bottomMm);
    // A4 in either orientation, keeping the margins.
    void SetA4(QPageLayout::Orientation orientation);
    // The default printer's paper in either orientation (A4 when the machine has no printer).
    void SetDefaultPaper(QPageLayout::Orientation orientation);
    double PageWidthMm() const { return m_pageWidthMm; }
    double PageHeightMm() const { return m_pageHeightMm; }
    int PageWidth() const; // report pixels, the whole page
    int PageHeight() const;
    int BandWidth() const; // report pixels between the left and right margins
    int ContentHeight() const;
    int Margin() const; // the left margin
    int TopMargin() const;

    TReportBand &Band(TBandKind kind) { return m_bands[static_cast<int>(kind)]; }
    const TReportBand &Band(TBandKind kind) const { return m_bands[static_cast<int>(kind)]; }
    // The first item of that name in any band; null when there is none.
    TReportItem *Item(const QString &name);
    void SetFont(const QFont &font) { m_font = font; } // the report's default font for new items
    const QFont &Font() const { return m_font; }
    // The font the reports print with where their forms name Arial, Tahoma or MS Sans Serif: the machine's
    // DejaVu Sans (from the package set), at a size in report pixels.
    static QFont ReportFont(int pixelSize, bool bold = false);

    // The measuring font and its metrics in report pixels; the line height is that of the text "A".
    static QFont MeasureFont();
    int TextWidth(const QString &text) const;
    int LineHeight() const;

    void SetRecords(MReportRecords *records) { m_records = records; }
    // Called at the start of every page with its number, before the page header prints.
    void SetOnStartPage(std::function<void(int page)> onStartPage) { m_onStartPage = std::move(onStartPage); }
    // Pictures and painted items in shades of grey.
    void SetMonochrome(bool monochrome) { m_monochrome = monochrome; }
    bool Monochrome() const { return m_monochrome; }

    // Lays out and draws every page; the number of pages drawn, 0 when the device cannot be painted on.
    // Throws what the records and callbacks throw.
    int Render(QPagedPaintDevice &device);
    // A PDF of the report; the number of pages, 0 when the file could not be written.
    int WritePdf(const QString &path, const QString &title = {});
    // Through the ReportOutput service: the print preview, run modally (returns when it closes), and the
    // printout on the default printer. Both throw when the report cannot be drawn or printed.
    void Preview(QWidget *parent, const QString &title = {}, bool maximised = false);
    void Print(const QString &title = {});

private:
    struct Placed;
    struct Run;
    int HeightOf(TReportBand &band, std::vector<Placed> &placed, MReportRecords *source);
    void Draw(QPainter &painter, const std::vector<Placed> &placed, int top, int pageNumber);
    void DrawPainted(QPainter &painter, const TReportItem &item, const QRect &rect);
    void PrintBand(Run &run, TReportBand &band, MReportRecords *source);

    std::array<TReportBand, BandCount> m_bands;
    QFont m_font;
    double m_pageWidthMm = 210, m_pageHeightMm = 297;
    double m_leftMm = 12.7, m_topMm = 12.7, m_rightMm = 12.7, m_bottomMm = 12.7;
    MReportRecords *m_records = nullptr;
    std::function<void(int)> m_onStartPage;
    bool m_monochrome = false;
    std::map<const TReportItem *, double> m_totals; // expressions' values during a run
};

} // namespace platform
