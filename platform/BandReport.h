// A small banded report over the records of a data set: page header, column header, one detail band per
// record and page footer, laid out in the report's own pixels (96 to the inch) on a page in millimetres,
// and drawn on a QPrinter through the print preview or on a PDF through QPdfWriter.
//
// What callers rely on:
// - The records come through MReportRecords, in its order; the report moves it record by record while it
//   draws, so the caller remembers and restores its own current record.
// - The page header prints on every page (the first too), the page footer at the foot of every page (the
//   last too); a report without records still prints one page with its headers.
// - A band is as high as the builder makes it, and taller where an item that grows downwards needs more
//   room for its text; a detail band that does not fit above the page footer starts a new page.
// - Texts are measured for layout with MeasureFont() (a fixed font standing in for the form's canvas);
//   items draw with their own fonts.
//
// Using it:
//   TBandReport report;
//   report.Band(TBandKind::Detail).height = 30;
//   report.Band(TBandKind::Detail).items.push_back(TReportItem::Data("NAME", 12, 6, 100));
//   report.SetRecords(&records);
//   report.WritePdf(path);      // or report.Preview(parent)
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace platform
{

// The records a report prints, in their order.
class MReportRecords
{
public:
    virtual ~MReportRecords() = default;
    virtual int RecordCount() = 0;
    virtual void MoveTo(int index) = 0;                  // 0-based; the report visits 0 to count-1
    virtual QString FieldText(const QString &field) = 0; // of the record moved to last; throws on a bad field
};

struct TReportItem {
    enum class Kind { Label, Data, Line, PageNumber };
    Kind kind = Kind::Label;
    QString text;                            // a label's text
    QString field;                           // a data text's field
    int x = 0, y = 0, width = 0, height = 0; // report pixels within the band
    QFont font;
    QColor color = Qt::black;      // the text's colour
    QColor background = Qt::white; // behind the text
    Qt::Alignment alignment = Qt::AlignLeft;
    // As wide as its text, keeping the edge its alignment names (a word-wrapped item keeps its width).
    bool autoSize = false;
    bool wordWrap = false; // lines broken at the item's width
    bool grows = false;    // grows downwards with its text, and its band with it

    static TReportItem Label(const QString &text, int x, int y, int width = 0);
    static TReportItem Data(const QString &field, int x, int y, int width);
    static TReportItem HorizontalLine(int x, int y, int width);
    static TReportItem PageNumber(int x, int y, int width);
};

enum class TBandKind { PageHeader, ColumnHeader, Detail, PageFooter };

struct TReportBand {
    int height = 0;
    QColor color = Qt::white;
    std::vector<TReportItem> items;
};

class TBandReport
{
public:
    static constexpr double PixelsPerInch = 96.0;

    TBandReport();

    // Page size and margins in millimetres (A4 portrait with 12.7 mm margins by default).
    void SetPage(double widthMm, double heightMm, double marginMm);
    int PageWidth() const; // report pixels, the whole page
    int PageHeight() const;
    int BandWidth() const; // report pixels between the left and right margins
    int ContentHeight() const;
    int Margin() const;

    TReportBand &Band(TBandKind kind) { return m_bands[static_cast<int>(kind)]; }
    const TReportBand &Band(TBandKind kind) const { return m_bands[static_cast<int>(kind)]; }
    void SetFont(const QFont &font) { m_font = font; } // the report's default font for new items
    const QFont &Font() const { return m_font; }

    // The measuring font and its metrics in report pixels; the line height is that of the text "A".
    static QFont MeasureFont();
    int TextWidth(const QString &text) const;
    int LineHeight() const;

    void SetRecords(MReportRecords *records) { m_records = records; }

    // Lays out and draws every page; the number of pages drawn. Throws what the records throw.
    int Render(QPagedPaintDevice &device);
    // A PDF of the report; the number of pages, 0 when the file could not be written.
    int WritePdf(const QString &path, const QString &title = {});
    // Runs the print preview modally and returns when it closes.
    void Preview(QWidget *parent, const QString &title = {});

private:
    struct Placed;
    int HeightOf(const TReportBand &band, std::vector<Placed> &placed, bool withData);
    void Draw(QPainter &painter, const std::vector<Placed> &placed, int top, int pageNumber);

    std::array<TReportBand, 4> m_bands;
    QFont m_font;
    double m_pageWidthMm = 210, m_pageHeightMm = 297, m_marginMm = 12.7;
    MReportRecords *m_records = nullptr;
};

} // namespace platform
