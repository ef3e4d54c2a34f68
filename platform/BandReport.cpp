// The banded report's layout and drawing: bands placed down the page in report pixels, scaled to the
// device's resolution when drawn.
#include "BandReport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cmath>
#include <exception>

namespace platform
{

namespace
{
int MmToPixels(double mm)
{
    return static_cast<int>(std::lround(mm / 25.4 * TBandReport::PixelsPerInch));
}

constexpr int Unbounded = 1 << 20;
} // namespace

namespace
{
TReportItem At(TReportItem::Kind kind, int x, int y, int width)
{
    TReportItem item;
    item.kind = kind;
    item.x = x;
    item.y = y;
    item.width = width;
    return item;
}
} // namespace

TReportItem TReportItem::Label(const QString &text, int x, int y, int width)
{
    TReportItem item = At(Kind::Label, x, y, width);
    item.text = text;
    item.autoSize = width <= 0;
    return item;
}

TReportItem TReportItem::Data(const QString &field, int x, int y, int width)
{
    TReportItem item = At(Kind::Data, x, y, width);
    item.field = field;
    return item;
}

TReportItem TReportItem::HorizontalLine(int x, int y, int width)
{
    TReportItem item = At(Kind::Line, x, y, width);
    item.height = 1;
    return item;
}

TReportItem TReportItem::PageNumber(int x, int y, int width)
{
    TReportItem item = At(Kind::PageNumber, x, y, width);
    item.alignment = Qt::AlignRight;
    return item;
}

// One item as it lands in a band: its text and its rectangle after sizing.
struct TBandReport::Placed {
    const TReportItem *item;
    QString text;
    QRect rect;
};

TBandReport::TBandReport()
{
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPixelSize(13);
}

void TBandReport::SetPage(double widthMm, double heightMm, double marginMm)
{
    m_pageWidthMm = widthMm;
    m_pageHeightMm = heightMm;
    m_marginMm = marginMm;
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
    return MmToPixels(m_marginMm);
}
int TBandReport::BandWidth() const
{
    return PageWidth() - 2 * Margin();
}
int TBandReport::ContentHeight() const
{
    return PageHeight() - 2 * Margin();
}

QFont TBandReport::MeasureFont()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(11);
    return font;
}

int TBandReport::TextWidth(const QString &text) const
{
    return static_cast<int>(std::ceil(QFontMetricsF(MeasureFont()).horizontalAdvance(text)));
}

int TBandReport::LineHeight() const
{
    return static_cast<int>(std::ceil(QFontMetricsF(MeasureFont()).height()));
}

// The band's height for the record moved to last (withData) and its items placed in it.
int TBandReport::HeightOf(const TReportBand &band, std::vector<Placed> &placed, bool withData)
{
    placed.clear();
    int height = band.height;
    for (const TReportItem &item : band.items) {
        Placed p{&item, item.text, QRect(item.x, item.y, item.width, item.height)};
        if (item.kind == TReportItem::Kind::Data)
            p.text = withData ? m_records->FieldText(item.field) : QString();
        if (item.kind != TReportItem::Kind::Line) {
            const QFontMetricsF metrics(item.font);
            const int lineHeight = static_cast<int>(std::ceil(metrics.height()));
            if (item.autoSize && !item.wordWrap) {
                const QRectF bounds = metrics.boundingRect(QRectF(0, 0, Unbounded, Unbounded), 0, p.text);
                // Sized to its text, an item keeps the edge its alignment names (right or centre).
                const int width = std::max(1, static_cast<int>(std::ceil(bounds.width())));
                if (item.width > 0 && (item.alignment & Qt::AlignRight))
                    p.rect.moveLeft(item.x + item.width - width);
                else if (item.width > 0 && (item.alignment & Qt::AlignHCenter))
                    p.rect.moveLeft(item.x + (item.width - width) / 2);
                p.rect.setWidth(width);
            }
            if (p.rect.height() <= 0)
                p.rect.setHeight(lineHeight);
            if (item.grows) {
                const int flags = item.wordWrap ? int(Qt::TextWordWrap) : 0;
                const QRectF bounds =
                    metrics.boundingRect(QRectF(0, 0, std::max(1, p.rect.width()), Unbounded), flags, p.text);
                p.rect.setHeight(std::max(p.rect.height(), static_cast<int>(std::ceil(bounds.height()))));
            }
            if (item.grows)
                height = std::max(height, p.rect.bottom() + 1);
        }
        placed.push_back(p);
    }
    return height;
}

void TBandReport::Draw(QPainter &painter, const std::vector<Placed> &placed, int top, int pageNumber)
{
    for (const Placed &p : placed) {
        const TReportItem &item = *p.item;
        const QRect rect = p.rect.translated(0, top);
        if (item.kind == TReportItem::Kind::Line) {
            painter.fillRect(rect, item.color);
            continue;
        }
        const QString text =
            item.kind == TReportItem::Kind::PageNumber ? QString::number(pageNumber) : p.text;
        painter.fillRect(rect, item.background);
        painter.setFont(item.font);
        painter.setPen(item.color);
        int flags = int(item.alignment) | Qt::AlignTop;
        if (item.wordWrap)
            flags |= Qt::TextWordWrap;
        painter.drawText(rect, flags, text);
    }
}

int TBandReport::Render(QPagedPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    // A line one report pixel high is thinner than a screen pixel in a scaled-down preview; antialiasing
    // keeps it visible there.
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = device.logicalDpiX() / PixelsPerInch;
    // The device's origin lies at the page's corner when its own margins are 0, which both outputs set.
    const auto startPage = [&]() {
        painter.resetTransform();
        painter.scale(scale, scale);
        painter.translate(Margin(), Margin());
    };
    const int footerTop = ContentHeight() - Band(TBandKind::PageFooter).height;
    std::vector<Placed> placed;
    int page = 0;
    int y = 0;
    const auto finishPage = [&]() {
        HeightOf(Band(TBandKind::PageFooter), placed, false);
        Draw(painter, placed, footerTop, page);
    };
    const auto beginPage = [&]() {
        if (page > 0) {
            finishPage();
            device.newPage();
        }
        ++page;
        startPage();
        y = 0;
        for (TBandKind kind : {TBandKind::PageHeader, TBandKind::ColumnHeader}) {
            const int height = HeightOf(Band(kind), placed, false);
            Draw(painter, placed, y, page);
            y += height;
        }
    };
    try {
        beginPage();
        const int count = m_records ? m_records->RecordCount() : 0;
        for (int i = 0; i < count; ++i) {
            m_records->MoveTo(i);
            const int height = HeightOf(Band(TBandKind::Detail), placed, true);
            // A band taller than a whole page prints where it starts rather than forever opening pages.
            const bool pageHasDetails =
                y > Band(TBandKind::PageHeader).height + Band(TBandKind::ColumnHeader).height;
            if (y + height > footerTop && pageHasDetails) {
                std::vector<Placed> detail = std::move(placed);
                beginPage();
                placed = std::move(detail);
            }
            Draw(painter, placed, y, page);
            y += height;
        }
        finishPage();
    } catch (...) {
        painter.end();
        throw;
    }
    painter.end();
    return page;
}

int TBandReport::WritePdf(const QString &path, const QString &title)
{
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setPageSize(QPageSize(QSizeF(m_pageWidthMm, m_pageHeightMm), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    return Render(writer);
}

void TBandReport::Preview(QWidget *parent, const QString &title)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("Print") : title);
    // An exception must not cross Qt's event loop: the first one closes the preview and reaches the caller.
    std::exception_ptr failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        if (failure)
            return;
        try {
            Render(*target);
        } catch (...) {
            failure = std::current_exception();
            dialog.reject();
        }
    });
    dialog.exec();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace platform
