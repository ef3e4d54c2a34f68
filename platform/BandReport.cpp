// The banded report's layout and drawing: bands placed down the page in report pixels, scaled to the
// device's resolution when drawn, and the report outputs behind the ReportOutput service.
#include "BandReport.h"

#include "ReportOutput.h"
#include "platform/RegionalSettings.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace platform
{

namespace
{
// Rounds to the nearest report pixel, so 25.4 mm gives exactly PixelsPerInch. The page size and
// margins are each converted separately, and sums are then made in whole pixels.
int MmToPixels(double mm)
{
    return static_cast<int>(std::lround(mm / 25.4 * TBandReport::PixelsPerInch));
}

// Side of the square that text is measured in, 1048576 report pixels, so that the measuring
// rectangle itself does not limit the text.
constexpr int Unbounded = 1 << 20;

// Common start of the factories below. The height keeps the type's default, so a factory for an
// item with a height of its own sets it afterwards.
TReportItem At(TReportItem::Kind kind, int x, int y, int width)
{
    TReportItem item;
    item.kind = kind;
    item.x = x;
    item.y = y;
    item.width = width;
    return item;
}

// The kinds whose rectangle HeightOf sizes from a font. The others keep the rectangle they were
// given.
bool IsText(TReportItem::Kind kind)
{
    using K = TReportItem::Kind;
    return kind == K::Label || kind == K::Data || kind == K::PageNumber || kind == K::PrintDate ||
           kind == K::Expression;
}

// An expression's value as the class library printed it: whole numbers without decimals.
QString ValueText(double value)
{
    // The 1e15 limit keeps the cast within qint64 and sends infinity to the other branch, as NaN
    // goes there by failing the first comparison. Fifteen significant digits hide binary rounding:
    // 0.1 + 0.2 prints as 0.3.
    return value == std::floor(value) && std::fabs(value) < 1e15 ? QString::number(qint64(value))
                                                                 : QString::number(value, 'g', 15);
}

// The lines of a memo laid out at its width, as (start, length, height) in report pixels.
struct MemoLine {
    // Positions count in the text after LayoutLines has changed its line breaks, not in the
    // field's own text.
    int start, length;
    double height;
};
// HeightOf sums these heights to size a memo, and PrintBand and Draw use the same lines to split
// it, so measuring and drawing agree on where lines break.
std::vector<MemoLine> LayoutLines(const QString &text, const QFont &font, int width)
{
    std::vector<MemoLine> lines;
    QString laidOut = text;
    // QTextLayout breaks at the line separator and not at a newline. Draw repeats these two
    // replacements before using a line's start and length, so both places must change together.
    laidOut.remove(QLatin1Char('\r'));
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    // A word wider than the memo is broken inside rather than running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's length and height are read, since it decides how
        // much text the line takes. The minimum of 1 covers a memo without a width.
        line.setLineWidth(std::max(1, width));
        lines.push_back({line.textStart(), line.textLength(), line.height()});
    }
    layout.endLayout();
    return lines;
}
} // namespace

TReportItem TReportItem::Label(const QString &text, int x, int y, int width)
{
    TReportItem item = At(Kind::Label, x, y, width);
    item.text = text;
    // Without a positive width the label takes its width from its text when the band is placed.
    item.autoSize = width <= 0;
    return item;
}

TReportItem TReportItem::Data(const QString &field, int x, int y, int width)
{
    // Just the field's name is kept here. Its text is read from the current record each time the
    // band is placed.
    TReportItem item = At(Kind::Data, x, y, width);
    item.field = field;
    return item;
}

TReportItem TReportItem::Memo(const QString &field, int x, int y, int width)
{
    // A data item with three switches: it wraps at its width, makes its band taller, and may go on
    // over the next pages. HeightOf tests continues before grows, so the line-by-line layout is
    // the one used for its height.
    TReportItem item = Data(field, x, y, width);
    item.wordWrap = true;
    item.grows = true;
    item.continues = true;
    return item;
}

TReportItem TReportItem::HorizontalLine(int x, int y, int width)
{
    // Drawn as a filled rectangle, so its height is the line's thickness.
    TReportItem item = At(Kind::Line, x, y, width);
    item.height = 1;
    return item;
}

TReportItem TReportItem::PageNumber(int x, int y, int width)
{
    // The number is filled in by Draw, because the page is not known yet when the band is
    // measured.
    TReportItem item = At(Kind::PageNumber, x, y, width);
    item.alignment = Qt::AlignRight;
    return item;
}

TReportItem TReportItem::PrintDate(int x, int y, int width)
{
    // The date is read when the band is placed, in the short format of the regional settings.
    return At(Kind::PrintDate, x, y, width);
}

TReportItem TReportItem::Sum(const QString &field, int x, int y, int width)
{
    // Render adds this field's number for each record of the report's main source. Sub-detail
    // records do not enter the sum.
    TReportItem item = At(Kind::Expression, x, y, width);
    item.field = field;
    item.aggregate = Aggregate::Sum;
    return item;
}

TReportItem TReportItem::Count(int x, int y, int width)
{
    // Needs no field, as Render adds 1 for each main record.
    TReportItem item = At(Kind::Expression, x, y, width);
    item.aggregate = Aggregate::Count;
    return item;
}

TReportItem TReportItem::Shape(ShapeKind shape, int x, int y, int width, int height)
{
    TReportItem item = At(Kind::Shape, x, y, width);
    item.shape = shape;
    item.height = height;
    // Just the outline shows, and what lies beneath stays visible, unless the caller sets a
    // background later.
    item.background = Qt::transparent;
    return item;
}

TReportItem TReportItem::Picture(const QImage &picture, int x, int y, int width, int height)
{
    // The size given is a frame: Draw fits the picture into it with its proportions kept.
    TReportItem item = At(Kind::Picture, x, y, width);
    item.picture = picture;
    item.height = height;
    return item;
}

TReportItem TReportItem::Painted(std::function<void(QPainter &, const QRect &)> paint, int x, int y,
                                 int width, int height)
{
    // The callback paints in report pixels and gets the item's rectangle on the page, clipped to
    // it.
    TReportItem item = At(Kind::Painted, x, y, width);
    item.paint = std::move(paint);
    item.height = height;
    return item;
}

// One item as it lands in a band: its text and its rectangle after sizing; a memo split over pages
// carries the range of its lines drawn here.
struct TBandReport::Placed {
    // Points into the band's items, so none may be added or removed between HeightOf and Draw.
    const TReportItem *item;
    QString text;
    // Relative to the band's top left corner. Draw moves it down to the band's place on the page.
    QRect rect;
    int firstLine = -1, lineCount = 0; // lines of a continued memo, -1 when drawn whole
    std::vector<MemoLine> lines;
};

// The state of one run over the pages.
struct TBandReport::Run {
    // Kept beside the painter because a new page is asked of the device, not of the painter.
    QPagedPaintDevice *device;
    QPainter *painter;
    int page = 0;
    // Where the next band starts, in report pixels below the top margin.
    int y = 0;
    int bodyTop = 0; // y below the page's headers
    // The first row of the page footer and the end of the body. It is set once in Render and holds
    // for the whole run.
    int footerTop = 0;
};

TBandReport::TBandReport()
{
    m_font = QFont(QStringLiteral("Arial"));
    // In pixels rather than points, so that the painter's scale alone decides the size on the
    // device, whatever its resolution.
    m_font.setPixelSize(13);
}

void TBandReport::SetPage(double widthMm, double heightMm, double marginMm)
{
    m_pageWidthMm = widthMm;
    m_pageHeightMm = heightMm;
    // One margin for all four sides. This replaces what an earlier SetMargins has set.
    m_leftMm = m_topMm = m_rightMm = m_bottomMm = marginMm;
}

void TBandReport::SetMargins(double leftMm, double topMm, double rightMm, double bottomMm)
{
    m_leftMm = leftMm;
    m_topMm = topMm;
    m_rightMm = rightMm;
    m_bottomMm = bottomMm;
}

void TBandReport::SetA4(QPageLayout::Orientation orientation)
{
    // Changes the paper alone and leaves the margins as they are.
    const bool landscape = orientation == QPageLayout::Landscape;
    m_pageWidthMm = landscape ? 297 : 210;
    m_pageHeightMm = landscape ? 210 : 297;
}

void TBandReport::SetDefaultPaper(QPageLayout::Orientation orientation)
{
    // Without a usable default printer the size is not valid and A4 is taken instead.
    QPageSize size = QPrinterInfo::defaultPrinter().defaultPageSize();
    if (!size.isValid())
        size = QPageSize(QPageSize::A4);
    QSizeF mm = size.size(QPageSize::Millimeter);
    // The printer may name its paper either way round, so the sides are swapped just when their
    // shape differs from the wanted one: 210 x 297 becomes 297 x 210 for landscape and stays for
    // portrait.
    if ((orientation == QPageLayout::Landscape) != (mm.width() > mm.height()))
        mm.transpose();
    m_pageWidthMm = mm.width();
    m_pageHeightMm = mm.height();
}

int TBandReport::PageWidth() const
{
    return MmToPixels(m_pageWidthMm);
}
int TBandReport::PageHeight() const
{
    return MmToPixels(m_pageHeightMm);
}
int TBandReport::Margin() const
{
    // The left margin, which is also the x offset Render gives the painter.
    return MmToPixels(m_leftMm);
}
int TBandReport::TopMargin() const
{
    return MmToPixels(m_topMm);
}
int TBandReport::BandWidth() const
{
    // The width between the side margins: item positions count from the left margin, so an item
    // reaching past this width enters the right one.
    return PageWidth() - MmToPixels(m_leftMm) - MmToPixels(m_rightMm);
}
int TBandReport::ContentHeight() const
{
    // Includes the page footer, whose height Render takes off to find where the body ends.
    return PageHeight() - MmToPixels(m_topMm) - MmToPixels(m_bottomMm);
}

TReportItem *TBandReport::Item(const QString &name)
{
    // With a name used twice the first item in band order is found. The pointer lasts until that
    // band's list of items changes.
    for (TReportBand &band : m_bands)
        for (TReportItem &item : band.items)
            if (item.name == name)
                return &item;
    return nullptr;
}

QFont TBandReport::ReportFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Guides the choice of a substitute where the named font is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont TBandReport::MeasureFont()
{
    // TextWidth and LineHeight both measure with this font, whatever fonts the items themselves
    // use.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(11);
    return font;
}

int TBandReport::TextWidth(const QString &text) const
{
    // Rounded up, so that a column of this width holds the whole text.
    return static_cast<int>(std::ceil(QFontMetricsF(MeasureFont()).horizontalAdvance(text)));
}

int TBandReport::LineHeight() const
{
    return static_cast<int>(std::ceil(QFontMetricsF(MeasureFont()).height()));
}

// The band's height for the source's current record (none: empty data texts) and its items placed in it.
// Expressions run their print events first, so that they can set the texts of the band's other items.
int TBandReport::HeightOf(TReportBand &band, std::vector<Placed> &placed, MReportRecords *source)
{
    // Callers pass the same list for one band after another.
    placed.clear();
    std::map<const TReportItem *, QString> expressionTexts;
    // A pass of its own before any item is placed: onPrint may change the text or visibility of
    // items that stand earlier in the band.
    for (TReportItem &item : band.items) {
        if (item.kind != TReportItem::Kind::Expression || !item.visible)
            continue;
        // An expression with no total yet reads as 0, for example in the headers of the first
        // page, which print before any record is fetched.
        const double value = m_totals[&item];
        QString text = ValueText(value);
        if (item.onPrint)
            item.onPrint(value, text);
        // Kept in a map rather than in the item, so a replaced text does not remain for the next
        // print.
        expressionTexts[&item] = text;
    }
    // The designed height is the least. Growing text can raise it, and nothing lowers it.
    int height = band.height;
    for (const TReportItem &item : band.items) {
        if (!item.visible)
            continue;
        Placed p{&item, item.text, QRect(item.x, item.y, item.width, item.height), -1, 0, {}};
        if (item.kind == TReportItem::Kind::Data)
            p.text = source ? source->FieldText(item.field) : QString();
        else if (item.kind == TReportItem::Kind::Expression)
            p.text = expressionTexts[&item];
        else if (item.kind == TReportItem::Kind::PrintDate)
            p.text = QDate::currentDate().toString(Regional().shortDateFormat);
        if (IsText(item.kind)) {
            const QFontMetricsF metrics(item.font);
            const int lineHeight = static_cast<int>(std::ceil(metrics.height()));
            if (item.autoSize && !item.wordWrap) {
                const QRectF bounds = metrics.boundingRect(QRectF(0, 0, Unbounded, Unbounded), 0, p.text);
                // Sized to its text, an item keeps the edge its alignment names (right or centre).
                const int width = std::max(1, static_cast<int>(std::ceil(bounds.width())));
                // For x 100, width 80 and a text 50 wide, the left edge moves to 130 when aligned
                // right and to 115 when centred. With no width there is no edge to keep, and x
                // stays.
                if (item.width > 0 && (item.alignment & Qt::AlignRight))
                    p.rect.moveLeft(item.x + item.width - width);
                else if (item.width > 0 && (item.alignment & Qt::AlignHCenter))
                    p.rect.moveLeft(item.x + (item.width - width) / 2);
                p.rect.setWidth(width);
            }
            // A text item without a height of its own is one line of its font high.
            if (p.rect.height() <= 0)
                p.rect.setHeight(lineHeight);
            if (item.continues) {
                // The lines are kept with the placed item, so PrintBand can share them out over
                // pages without laying the text out again.
                p.lines = LayoutLines(p.text, item.font, p.rect.width());
                double total = 0;
                for (const MemoLine &line : p.lines)
                    total += line.height;
                p.rect.setHeight(std::max(p.rect.height(), static_cast<int>(std::ceil(total))));
            } else if (item.grows) {
                // Without word wrap, just the text's own line breaks make the item taller.
                const int flags = item.wordWrap ? int(Qt::TextWordWrap) : 0;
                const QRectF bounds =
                    metrics.boundingRect(QRectF(0, 0, std::max(1, p.rect.width()), Unbounded), flags, p.text);
                p.rect.setHeight(std::max(p.rect.height(), static_cast<int>(std::ceil(bounds.height()))));
            }
            if (item.grows)
                height = std::max(height, p.rect.bottom() + 1);
        }
        placed.push_back(std::move(p));
    }
    return height;
}

void TBandReport::DrawPainted(QPainter &painter, const TReportItem &item, const QRect &rect)
{
    if (!item.paint || rect.isEmpty())
        return;
    if (!m_monochrome) {
        // Whatever pen, clip or transform the callback sets is undone before the next item is
        // drawn.
        painter.save();
        painter.setClipRect(rect);
        item.paint(painter, rect);
        painter.restore();
        return;
    }
    // Drawn at three times the report's resolution into a picture that is then turned grey.
    constexpr int Oversample = 3;
    QImage image(rect.size() * Oversample, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the grey format has no transparency, so parts the
    // callback leaves unpainted come out as white paper.
    image.fill(Qt::white);
    {
        // Lives in its own block so that painting has ended before the image is converted.
        QPainter picture(&image);
        picture.setRenderHint(QPainter::Antialiasing);
        // Scale and shift let the callback use the same page coordinates as when it paints
        // directly: a rectangle of 100 x 40 is painted into 300 x 120 pixels, and its top left
        // corner lands at 0, 0.
        picture.scale(Oversample, Oversample);
        picture.translate(-rect.topLeft());
        picture.setClipRect(rect);
        item.paint(picture, rect);
    }
    // The target is the original rectangle, which brings the enlarged image back to its size on
    // the page.
    painter.drawImage(QRectF(rect), image.convertToFormat(QImage::Format_Grayscale8));
}

void TBandReport::Draw(QPainter &painter, const std::vector<Placed> &placed, int top, int pageNumber)
{
    using K = TReportItem::Kind;
    for (const Placed &p : placed) {
        const TReportItem &item = *p.item;
        // The painter already works in report pixels from the margins' corner, so moving down by
        // the band's top is all that is needed.
        const QRect rect = p.rect.translated(0, top);
        switch (item.kind) {
        case K::Line:
            painter.fillRect(rect, item.color);
            continue;
        case K::Shape: {
            painter.save();
            painter.setPen(QPen(item.color, item.penWidth));
            painter.setBrush(item.background);
            if (item.shape == TReportItem::ShapeKind::Rectangle)
                painter.drawRect(rect);
            else if (item.shape == TReportItem::ShapeKind::Ellipse)
                painter.drawEllipse(rect);
            else if (item.shape == TReportItem::ShapeKind::HorizontalLine)
                painter.drawLine(rect.left(), rect.center().y(), rect.right(), rect.center().y());
            else
                painter.drawLine(rect.center().x(), rect.top(), rect.center().x(), rect.bottom());
            painter.restore();
            continue;
        }
        case K::Picture: {
            if (item.picture.isNull())
                continue;
            QImage image =
                m_monochrome ? item.picture.convertToFormat(QImage::Format_Grayscale8) : item.picture;
            // A 400 x 200 picture in a 100 x 100 frame becomes 100 x 50, with 25 free above and
            // below once centred.
            QSizeF size = QSizeF(image.size()).scaled(QSizeF(rect.size()), Qt::KeepAspectRatio);
            QRectF target(QPointF(), size);
            target.moveCenter(QRectF(rect).center());
            painter.drawImage(target, image);
            continue;
        }
        case K::Painted:
            DrawPainted(painter, item, rect);
            continue;
        default:
            break;
        }
        const QString text = item.kind == K::PageNumber ? QString::number(pageNumber) : p.text;
        painter.setFont(item.font);
        painter.setPen(item.color);
        if (p.firstLine >= 0) {
            // A piece of a memo continued over pages: its lines one by one, as laid out.
            double lineTop = rect.top();
            double piece = 0;
            for (int i = p.firstLine; i < p.firstLine + p.lineCount; ++i)
                piece += p.lines[i].height;
            // The background covers just this piece's lines, since the rectangle still has the
            // height of the whole memo.
            painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), piece), item.background);
            for (int i = p.firstLine; i < p.firstLine + p.lineCount; ++i) {
                const MemoLine &line = p.lines[i];
                // The same replacements as in LayoutLines, without which the line's start and
                // length would point at other characters.
                QString lineText = p.text;
                lineText.remove(QLatin1Char('\r'));
                lineText.replace(QLatin1Char('\n'), QChar::LineSeparator);
                lineText = lineText.mid(line.start, line.length);
                // A separator within the line's range would make drawText break the line again.
                lineText.remove(QChar::LineSeparator);
                painter.drawText(QRectF(rect.left(), lineTop, rect.width(), line.height),
                                 int(item.alignment) | Qt::AlignTop, lineText);
                lineTop += line.height;
            }
            continue;
        }
        painter.fillRect(rect, item.background);
        int flags = int(item.alignment) | Qt::AlignTop;
        if (item.wordWrap)
            flags |= Qt::TextWordWrap;
        painter.drawText(rect, flags, text);
    }
}

// One band at the run's place: on the next page when it does not fit (unless the page holds nothing
// else), a memo continued over as many pages as it needs.
void TBandReport::PrintBand(Run &run, TReportBand &band, MReportRecords *source)
{
    if (!band.enabled)
        return;
    // The event runs before the band is measured, so changes it makes to the items count for the
    // height and the page break. It can also cancel the band, which then takes no space.
    bool print = true;
    if (band.beforePrint)
        band.beforePrint(band, print);
    if (!print)
        return;
    const auto beginPage = [&]() {
        // The page footer of the page just filled, then the next page's headers.
        std::vector<Placed> placed;
        // Data items in footers and headers get no record and stay empty, while expressions show
        // the totals reached so far.
        HeightOf(Band(TBandKind::PageFooter), placed, nullptr);
        if (Band(TBandKind::PageFooter).enabled)
            Draw(*run.painter, placed, run.footerTop, run.page);
        run.device->newPage();
        ++run.page;
        // Called with the new page number before the headers are placed, so it can still change
        // them.
        if (m_onStartPage)
            m_onStartPage(run.page);
        // Back to no transform first, or each page's scale would multiply with that of the page
        // before.
        run.painter->resetTransform();
        const double scale = run.device->logicalDpiX() / PixelsPerInch;
        run.painter->scale(scale, scale);
        // After the scale, so that the margins count in report pixels too.
        run.painter->translate(Margin(), TopMargin());
        run.y = 0;
        for (TBandKind kind : {TBandKind::PageHeader, TBandKind::ColumnHeader}) {
            TReportBand &header = Band(kind);
            if (!header.enabled)
                continue;
            bool printHeader = true;
            if (header.beforePrint)
                header.beforePrint(header, printHeader);
            if (!printHeader)
                continue;
            const int height = HeightOf(header, placed, nullptr);
            Draw(*run.painter, placed, run.y, run.page);
            run.y += height;
        }
        run.bodyTop = run.y;
    };

    std::vector<Placed> placed;
    // Measured once, before any page change. The list beginPage fills is its own, so this one
    // survives the change.
    int height = HeightOf(band, placed, source);
    // Such a band starts on a fresh page, unless nothing but headers stands on this one.
    if (band.fillsPage && run.y > run.bodyTop)
        beginPage();
    // A band taller than a whole page prints where it starts rather than forever opening pages. A band
    // with a memo that goes on over pages starts where its own height fits.
    const bool continued = std::any_of(placed.begin(), placed.end(),
                                       [](const Placed &p) { return p.item->continues && !p.lines.empty(); });
    // A band designed 20 high whose memo has grown it to 900 needs just 20 to start here. The rest
    // of the memo flows on.
    const int needed = continued ? std::min(height, band.height) : height;
    // With the footer at 900, a band 30 high at y 870 ends exactly there and stays, while at y 880
    // it moves on.
    if (run.y + needed > run.footerTop && run.y > run.bodyTop)
        beginPage();
    // Done after a possible page change, so that the band reaches from its final place down to the
    // footer.
    if (band.fillsPage)
        height = std::max(height, run.footerTop - run.y);

    // A memo that still does not fit goes on at the top of the next pages, line by line.
    auto memo = std::find_if(placed.begin(), placed.end(),
                             [](const Placed &p) { return p.item->continues && !p.lines.empty(); });
    // The bottom is the memo's last row, so it must lie above the footer's first row. In that
    // case, or without such a memo, the band is drawn in one go.
    if (memo == placed.end() || run.y + memo->rect.bottom() < run.footerTop) {
        Draw(*run.painter, placed, run.y, run.page);
        run.y += height;
        return;
    }
    // Taken out of the list so that the remaining items can be drawn once, on the page where the
    // band starts.
    Placed whole = std::move(*memo);
    placed.erase(memo);
    const int total = static_cast<int>(whole.lines.size());
    int next = 0;
    int top = whole.rect.top(); // within the band on the first page, at the body's top later
    bool first = true;
    while (next < total) {
        double room = run.footerTop - run.y - top;
        Placed piece{whole.item, whole.text, whole.rect, next, 0, whole.lines};
        while (next < total && (whole.lines[next].height <= room || piece.lineCount == 0)) {
            // After a page change the memo starts at the body's top and this break cannot happen.
            // Each new page therefore takes at least one line, and the loop ends.
            if (whole.lines[next].height > room && run.y + top > run.bodyTop)
                break; // not even one line fits below what this page holds
            room -= whole.lines[next].height;
            ++piece.lineCount;
            ++next;
        }
        piece.rect.moveTop(top);
        // The band's other items stay on the first page even when no line of the memo fits there.
        if (first)
            Draw(*run.painter, placed, run.y, run.page);
        if (piece.lineCount > 0) {
            std::vector<Placed> one;
            one.push_back(piece);
            Draw(*run.painter, one, run.y, run.page);
        }
        double used = 0;
        for (int i = piece.firstLine; i < piece.firstLine + piece.lineCount; ++i)
            used += whole.lines[i].height;
        if (next < total) {
            beginPage();
            top = 0;
            first = false;
        } else {
            const int memoBottom = top + static_cast<int>(std::ceil(used));
            // Ending on the first page, the band gives back the height its memo did not use: with
            // height 120, the memo's frame ending at 110 and its lines at 90, it takes 100. On a
            // later page it ends with the memo.
            run.y +=
                first ? std::max(height - (whole.rect.bottom() + 1 - memoBottom), memoBottom) : memoBottom;
        }
    }
}

// Returns the number of pages, or 0 when painting on the device could not start, which callers
// treat as failure. A report can be rendered repeatedly, as the preview does.
int TBandReport::Render(QPagedPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    // A line one report pixel high is thinner than a screen pixel in a scaled-down preview; antialiasing
    // keeps it visible there.
    painter.setRenderHint(QPainter::Antialiasing);
    Run run{&device, &painter};
    const TReportBand &footer = Band(TBandKind::PageFooter);
    // Uses the footer's designed height, and a disabled footer leaves its space to the body.
    run.footerTop = ContentHeight() - (footer.enabled ? footer.height : 0);
    // Each run sums afresh, otherwise a second rendering would add to the totals of the first.
    m_totals.clear();
    std::vector<TReportItem *> expressions;
    for (TReportBand &band : m_bands)
        for (TReportItem &item : band.items)
            if (item.kind == TReportItem::Kind::Expression)
                expressions.push_back(&item);
    try {
        // The first page as PrintBand opens the following ones, without the footer of a page before it.
        run.page = 1;
        if (m_onStartPage)
            m_onStartPage(run.page);
        const double scale = device.logicalDpiX() / PixelsPerInch;
        painter.scale(scale, scale);
        painter.translate(Margin(), TopMargin());
        std::vector<Placed> placed;
        for (TBandKind kind : {TBandKind::PageHeader, TBandKind::ColumnHeader}) {
            TReportBand &header = Band(kind);
            if (!header.enabled)
                continue;
            bool print = true;
            if (header.beforePrint)
                header.beforePrint(header, print);
            if (!print)
                continue;
            const int height = HeightOf(header, placed, nullptr);
            Draw(painter, placed, run.y, run.page);
            run.y += height;
        }
        run.bodyTop = run.y;

        // An earlier run has left the records at their end.
        if (m_records)
            m_records->Rewind();
        TReportBand &subDetail = Band(TBandKind::SubDetail);
        // Records are asked for by number from 0 until one is missing. Without a source the loop
        // does not run, and the summary still prints.
        for (int i = 0; m_records && m_records->Fetch(i); ++i) {
            // Added before the detail band prints, so an expression there shows a running total
            // with its own record included: values 10, 5 and 7 give 10, 15 and 22.
            for (TReportItem *item : expressions)
                m_totals[item] += item->aggregate == TReportItem::Aggregate::Count
                                      ? 1.0
                                      : m_records->FieldNumber(item->field);
            PrintBand(run, Band(TBandKind::Detail), m_records);
            if (subDetail.enabled && subDetail.records) {
                // The sub-detail source is read from its start for each main record.
                subDetail.records->Rewind();
                int j = 0;
                for (; subDetail.records->Fetch(j); ++j)
                    PrintBand(run, subDetail, subDetail.records);
                if (j == 0 && subDetail.printIfEmpty)
                    PrintBand(run, subDetail, nullptr);
            }
        }
        // Comes after the last record, so its expressions show the final totals.
        PrintBand(run, Band(TBandKind::Summary), nullptr);
        // The earlier pages got their footers in beginPage. The last one has no page change after
        // it and is finished here.
        if (footer.enabled) {
            HeightOf(Band(TBandKind::PageFooter), placed, nullptr);
            Draw(painter, placed, run.footerTop, run.page);
        }
    } catch (...) {
        painter.end();
        throw;
    }
    painter.end();
    return run.page;
}

int TBandReport::WritePdf(const QString &path, const QString &title)
{
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setPageSize(QPageSize(QSizeF(m_pageWidthMm, m_pageHeightMm), QPageSize::Millimeter));
    // Render moves the painter by the report's margins itself, so margins on the writer would
    // count twice.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    return Render(writer);
}

void TBandReport::Preview(QWidget *parent, const QString &title, bool maximised)
{
    // The service's current output decides what a preview is: a dialog on screen, or a PDF in a
    // folder.
    SlotOf<ReportOutput>().Current().Preview(*this, parent, title, maximised);
}

void TBandReport::Print(const QString &title)
{
    SlotOf<ReportOutput>().Current().Print(*this, title);
}

// ------------------------------------------------------------------------------------------------ outputs

template <> ServiceSlot<ReportOutput> &SlotOf<ReportOutput>()
{
    return SlotWithDefault<ReportOutput, ScreenReportOutput>();
}

namespace
{
void SetUpPrinter(QPrinter &printer, const TBandReport &report, const QString &title)
{
    const bool landscape = report.PageWidthMm() > report.PageHeightMm();
    // The printer takes the paper upright with the orientation beside it: a report of 297 x 210 is
    // passed as 210 x 297 and Landscape.
    QSizeF portrait(report.PageWidthMm(), report.PageHeightMm());
    if (landscape)
        portrait.transpose();
    printer.setPageSize(QPageSize(portrait, QPageSize::Millimeter));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Puts the origin at the paper's corner, because Render adds the margins.
    printer.setFullPage(true);
    // The desktop's print dialog offers the document name with its last ".suffix" cut off as the file
    // name to print to: the title's own version dots ("... 2.3") must not be taken for a suffix.
    printer.setDocName(title.isEmpty() ? title : title + QStringLiteral(".pdf"));
}

std::string NotWritten(const QString &path)
{
    return QCoreApplication::translate("TBandReport", "The report could not be written to %1")
        .arg(path)
        .toStdString();
}
} // namespace

void ScreenReportOutput::Preview(TBandReport &report, QWidget *parent, const QString &title, bool maximised)
{
    // Declared before the dialog, which keeps a pointer to it and so must be destroyed first.
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, report, title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title.isEmpty() ? QCoreApplication::translate("TBandReport", "Print") : title);
    if (maximised)
        dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // An exception must not cross Qt's event loop: the first one closes the preview and reaches the caller.
    std::exception_ptr failure;
    // The dialog may ask for painting more than once, and each time the whole report runs again
    // with its events and records. The captured locals stay valid because the dialog does not
    // outlive this method.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        // Once a run has failed, later requests paint nothing, so the first exception is the one
        // kept.
        if (failure)
            return;
        try {
            report.Render(*target);
        } catch (...) {
            failure = std::current_exception();
            dialog.reject();
        }
    });
    dialog.exec();
    if (failure)
        std::rethrow_exception(failure);
}

void ScreenReportOutput::Print(TBandReport &report, const QString &title)
{
    // A set m_hasPrinter answers in place of the system's list of printers.
    const bool hasPrinter = m_hasPrinter ? m_hasPrinter() : !QPrinterInfo::availablePrinterNames().isEmpty();
    if (!hasPrinter) {
        FileSaveRequest request;
        request.title = title.isEmpty() ? QCoreApplication::translate("TBandReport", "Print") : title;
        request.initialFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        request.fileName = QStringLiteral("Report.pdf");
        request.filter =
            QCoreApplication::translate("TBandReport", "PDF document (.pdf)") + QStringLiteral("|*.pdf");
        request.filterIndex = 1;
        request.defaultExtension = QStringLiteral("pdf");
        const std::optional<FileSaveAnswer> answer = Dialogs().SaveFileName(request);
        // Cancelling the dialog is not an error, and nothing is written.
        if (!answer)
            return;
        if (report.WritePdf(answer->fileName, title) == 0)
            throw std::runtime_error(NotWritten(answer->fileName));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, report, title);
    // An invalid printer is not rendered to at all. Both cases reach the caller as the same
    // exception.
    if (!printer.isValid() || report.Render(printer) == 0)
        throw std::runtime_error(
            QCoreApplication::translate("TBandReport", "The printer could not be opened.").toStdString());
}

void PdfReportOutput::Write(TBandReport &report, bool preview, const QString &title, bool maximised)
{
    // Numbered after the outputs already recorded, so the first is report1.pdf. A failed write is
    // not recorded, and the next one uses its number again.
    const QString path =
        QDir(m_folder).filePath(QStringLiteral("report%1.pdf").arg(static_cast<int>(m_outputs.size()) + 1));
    const int pages = report.WritePdf(path, title);
    if (pages == 0)
        throw std::runtime_error(NotWritten(path));
    // Recorded after the file is written, so an entry stands for a finished report with at least
    // one page.
    m_outputs.push_back({preview, title, maximised, path, pages});
}

void PdfReportOutput::Preview(TBandReport &report, QWidget *, const QString &title, bool maximised)
{
    // No window is opened, so the parent goes unused. The wish for a maximised one is just
    // recorded.
    Write(report, true, title, maximised);
}

void PdfReportOutput::Print(TBandReport &report, const QString &title)
{
    Write(report, false, title, false);
}

} // namespace platform
