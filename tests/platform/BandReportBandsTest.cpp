// The banded report's later bands and items, written to PDF and read back: sub-details per master record,
// the summary once at the end with its sums and counts, memos that go on over pages, detail bands that fill
// their page, pull sources, before-print events, the page set-up, monochrome drawing and the output service.
#include "platform/BandReport.h"
#include "platform/ReportOutput.h"
#include "platform/ScriptedDialogs.h"

#include "PdfText.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

using platform::TBandKind;
using platform::TBandReport;
using platform::TReportItem;

namespace
{
using Row = std::map<QString, QString>;

// Records held in memory; a master's records can hand a detail the rows of its current record.
class MemoryRecords : public platform::MReportRecords
{
public:
    // A row's place in this vector is the record number the report passes to MoveTo, so tests may
    // fill it after SetRecords and before writing.
    std::vector<Row> rows;
    // Stays -1 until the first MoveTo. FieldText converts it to an unsigned index, so a read
    // before any move throws out_of_range instead of giving some row's text.
    int current = -1;
    int RecordCount() override { return static_cast<int>(rows.size()); }
    void MoveTo(int index) override { current = index; }
    QString FieldText(const QString &field) override
    {
        const Row &row = rows.at(current);
        const auto it = row.find(field);
        // An unknown field throws and does not read as empty text, so a misspelt item name ends
        // the run instead of leaving a gap on paper.
        if (it == row.end())
            throw std::runtime_error("no field " + field.toStdString());
        return it->second;
    }
};

// The sub-detail rows of the master's current row (by its "ID").
class DetailRecords : public MemoryRecords
{
public:
    // Must be set, and standing on a record, before Rewind: the master's current "ID" picks the
    // rows.
    MemoryRecords *master = nullptr;
    std::multimap<QString, Row> byMaster;
    // Rebuilds rows for the record the master stands on. A master with no entries leaves rows
    // empty, so RecordCount answers 0. The position is not reset, so MoveTo has to come before the
    // next FieldText.
    void Rewind() override
    {
        rows.clear();
        const QString id = master->FieldText(QStringLiteral("ID"));
        // A multimap keeps equal keys in the order they were inserted, so the sites of "1" come
        // out as A1, then A2.
        for (auto [it, end] = byMaster.equal_range(id); it != end; ++it)
            rows.push_back(it->second);
    }
};

// Takes the item by value and returns it, so a factory call can be wrapped in place inside a
// band's item list.
TReportItem WithFont(TReportItem item)
{
    item.font = TBandReport::ReportFont(13);
    return item;
}

class BandReportBandsTest : public ::testing::Test
{
protected:
    BandReportBandsTest()
    {
        // The 60 pixels of header, 30 of detail and 30 of footer are what the page counts and
        // positions in the tests below rest on.
        m_report.Band(TBandKind::PageHeader) = {
            60,
            Qt::white,
            {WithFont(TReportItem::Label(QStringLiteral("HeaderText"), 0, 0)),
             WithFont(TReportItem::PageNumber(m_report.BandWidth() - 100, 0, 100))}};
        m_report.Band(TBandKind::Detail) = {
            30, Qt::white, {WithFont(TReportItem::Data(QStringLiteral("NAME"), 0, 6, 200))}};
        m_report.Band(TBandKind::PageFooter) = {
            30, Qt::white, {WithFont(TReportItem::Label(QStringLiteral("FooterText"), 0, 8))}};
        // The report reads the fixture's own object, so rows a test adds after this are the ones
        // printed.
        m_report.SetRecords(&m_records);
    }
    // Appends rows numbered from 1, so a test that writes several times must clear the rows first
    // or the IDs repeat. SECONDS is 100 times the number, and MEMO is present but empty, because
    // FieldText throws on a missing field.
    void AddRows(int count)
    {
        for (int i = 1; i <= count; ++i)
            m_records.rows.push_back({{QStringLiteral("ID"), QString::number(i)},
                                      {QStringLiteral("NAME"), QStringLiteral("Row%1").arg(i)},
                                      {QStringLiteral("SECONDS"), QString::number(i * 100)},
                                      {QStringLiteral("MEMO"), QString()}});
    }
    // One path for the whole test: a second WritePdf replaces the first report, so read a report
    // back before writing the next.
    QString Pdf() const { return m_dir.filePath(QStringLiteral("report.pdf")); }
    // The page on which a word stands, 0 when it is not printed.
    int PageOf(const QString &word) const
    {
        // The file is read again on each call, so the answer belongs to the latest WritePdf.
        const auto words = pdftext::Words(Pdf());
        const auto *w = pdftext::Find(words, word);
        // Pages count from 1, so 0 cannot be mistaken for a page.
        return w ? w->page : 0;
    }

    QTemporaryDir m_dir;
    TBandReport m_report;
    MemoryRecords m_records;
};
} // namespace

TEST_F(BandReportBandsTest, SubDetailPrintsTheRowsOfEachMasterRecordAndOnceWhenEmptyIfAsked)
{
    struct Case {
        bool printIfEmpty;
        QStringList expected; // the lines after the header, trimmed
    };
    // Record 2 has no sites. With printIfEmpty its band prints once, with the bare label "Site:";
    // without it Row3 follows Row2 directly.
    const std::vector<Case> cases{
        {true, {"Row1", "Site: A1", "Site: A2", "Row2", "Site:", "Row3", "Site: C1"}},
        {false, {"Row1", "Site: A1", "Site: A2", "Row2", "Row3", "Site: C1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printIfEmpty);
        // The fixture is shared by both cases; without this the second pass would print six
        // masters, with IDs 1 to 3 twice over.
        m_records.rows.clear();
        AddRows(3);
        // Lives for one pass only, so the band must be pointed at the new object before each
        // write.
        DetailRecords sites;
        sites.master = &m_records;
        sites.byMaster = {{"1", {{QStringLiteral("SITE"), QStringLiteral("A1")}}},
                          {"1", {{QStringLiteral("SITE"), QStringLiteral("A2")}}},
                          {"3", {{QStringLiteral("SITE"), QStringLiteral("C1")}}}};
        platform::TReportBand &sub = m_report.Band(TBandKind::SubDetail);
        // This assignment replaces the whole band, so records and printIfEmpty have to be set
        // after it.
        sub = {20,
               Qt::white,
               {WithFont(TReportItem::Label(QStringLiteral("Site:"), 20, 2)),
                WithFont(TReportItem::Data(QStringLiteral("SITE"), 80, 2, 200))}};
        sub.records = &sites;
        // For an empty master the data item has no row to read: FieldText would throw on the empty
        // vector. The band printed for Row2 must therefore leave SITE blank without asking for it.
        sub.printIfEmpty = c.printIfEmpty;
        ASSERT_EQ(m_report.WritePdf(Pdf()), 1);
        QStringList lines;
        for (const QString &line : pdftext::Lines(Pdf())) {
            // Collapses the gap between the label at x = 20 and the value at x = 80 to one space,
            // so that the line reads "Site: A1".
            const QString text = line.simplified();
            // The header line also carries the page number, so it is matched by its start; the
            // footer stands alone and is matched whole.
            if (!text.startsWith(QLatin1String("HeaderText")) && text != QLatin1String("FooterText"))
                lines << text;
        }
        // Compares the order too: the sites must stand under their own master, not gathered at the
        // end.
        EXPECT_EQ(lines, c.expected);
    }
}

TEST_F(BandReportBandsTest, SummaryPrintsOnceAfterTheLastRecordWithItsSumCountAndPrintEvents)
{
    AddRows(40); // over two pages
    platform::TReportBand &summary = m_report.Band(TBandKind::Summary);
    summary.height = 40;
    TReportItem sum = WithFont(TReportItem::Sum(QStringLiteral("SECONDS"), 0, 4, 200));
    TReportItem count = WithFont(TReportItem::Count(300, 4, 200));
    int sumEvents = 0;
    // The handler gets the computed sum and may replace the text that is about to print. It is set
    // before the item is copied into the band at the assignment below.
    sum.onPrint = [&](double value, QString &text) {
        ++sumEvents;
        text = QStringLiteral("Sum=%1").arg(value);
        // Changes another item of the same band while the band prints. The copy held by the report
        // is looked up by name, and the new text must still reach the page: 82000 + 5 gives
        // Total=82005.
        m_report.Item(QStringLiteral("total"))->text = QStringLiteral("Total=%1").arg(value + 5);
    };
    summary.items = {sum, count, WithFont(TReportItem::Label(QString(), 0, 20, 300))};
    // Named on the band's own copy, since that is the one Item has to find.
    summary.items.back().name = QStringLiteral("total");
    const int pages = m_report.WritePdf(Pdf());
    ASSERT_GE(pages, 2);
    // One event for the whole report, although it has several pages.
    EXPECT_EQ(sumEvents, 1);
    // 100 + 200 + ... + 4000
    EXPECT_EQ(PageOf(QStringLiteral("Sum=82000")), pages);
    EXPECT_EQ(PageOf(QStringLiteral("Total=82005")), pages);
    // The count has no handler, so it prints as the plain number of records.
    EXPECT_EQ(PageOf(QStringLiteral("40")), pages);
    const auto words = pdftext::Words(Pdf());
    // Vertical positions are per page and grow downwards, so this comparison needs both words on
    // one page. Of some 1,026 content pixels, 90 go to header and footer; 31 bands of 30 fit on
    // page 1 and the other 9, Row40 among them, share page 2 with the summary.
    EXPECT_GT(pdftext::Find(words, QStringLiteral("Sum=82000"))->yMin,
              pdftext::Find(words, QStringLiteral("Row40"))->yMax);
    // Counts over all pages, so a summary repeated on an earlier page would show here.
    EXPECT_EQ(pdftext::LayoutText(Pdf()).count(QLatin1String("Sum=")), 1);
}

TEST_F(BandReportBandsTest, AnEmptyReportPrintsOnePageWithHeaderSummaryAndFooter)
{
    m_report.Band(TBandKind::Summary) = {30, Qt::white, {WithFont(TReportItem::Count(0, 4, 200))}};
    ASSERT_EQ(m_report.WritePdf(Pdf()), 1);
    EXPECT_EQ(pdftext::PageCount(Pdf()), 1);
    const QStringList lines = pdftext::Lines(Pdf());
    // Exactly three lines: header label and page number share one, and no detail band, not even a
    // blank-valued one, may stand between header and summary.
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String("HeaderText")));
    // With no records the count prints as 0 and is not left blank.
    EXPECT_EQ(lines[1].trimmed(), QStringLiteral("0"));
    EXPECT_EQ(lines[2].trimmed(), QStringLiteral("FooterText"));
}

TEST_F(BandReportBandsTest, AMemoGoesOnAtTheTopOfTheNextPagesUnderThePageHeader)
{
    AddRows(3);
    m_report.Band(TBandKind::Detail)
        .items.push_back(WithFont(TReportItem::Memo(QStringLiteral("MEMO"), 250, 6, 300)));
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("line%1").arg(i);
    // Row2 is index 1. The other records keep their empty memo, so only this band runs over its
    // page.
    m_records.rows[1][QStringLiteral("MEMO")] = lines.join(QLatin1Char('\n'));
    const int pages = m_report.WritePdf(Pdf());
    ASSERT_GE(pages, 3);
    EXPECT_EQ(PageOf(QStringLiteral("Row1")), 1);
    EXPECT_EQ(PageOf(QStringLiteral("Row2")), 1) << "the record starts where there is room";
    EXPECT_EQ(PageOf(QStringLiteral("line1")), 1);
    const auto words = pdftext::Words(Pdf());
    // Entry i - 1 holds the page of line i; the searches below turn positions in this vector back
    // into line numbers.
    std::vector<int> pageOfLine;
    for (int i = 1; i <= 150; ++i) {
        const auto *w = pdftext::Find(words, QStringLiteral("line%1").arg(i));
        // Stops here on a lost line, because the page is read through this pointer next.
        ASSERT_NE(w, nullptr) << "line" << i << " is lost";
        pageOfLine.push_back(w->page);
    }
    // The pages never go back, so the first entry for a page is its topmost line and the last
    // entry its lowest.
    EXPECT_TRUE(std::is_sorted(pageOfLine.begin(), pageOfLine.end()));
    EXPECT_GT(pageOfLine.back(), 1);
    // Each continued page starts its memo lines right under the page header, above the footer.
    for (int page = 2; page <= pageOfLine.back(); ++page) {
        SCOPED_TRACE(page);
        const auto first = std::find(pageOfLine.begin(), pageOfLine.end(), page);
        ASSERT_NE(first, pageOfLine.end());
        // The distance from begin counts from 0 and the lines from 1: an entry at position 30 is
        // line31.
        const auto *w = pdftext::Find(words, QStringLiteral("line%1").arg(first - pageOfLine.begin() + 1));
        const auto *header = pdftext::Find(words, QStringLiteral("HeaderText"), page);
        const auto *footer = pdftext::Find(words, QStringLiteral("FooterText"), page);
        ASSERT_TRUE(header && footer);
        // HeaderText stands at the top of the 60 pixel header. The memo's own offset of 6 pixels
        // is 4.5 points, more than the tolerance of 2, so the continued part must start at the top
        // of the free area without that offset.
        EXPECT_NEAR(w->yMin - header->yMin, pdftext::PixelsToPoints(60), 2);
        // Searched from the back, so rend minus the hit is already the line number: a hit at
        // position 30 gives 31, with no 1 to add.
        const auto last = std::find(pageOfLine.rbegin(), pageOfLine.rend(), page);
        const auto *l = pdftext::Find(words, QStringLiteral("line%1").arg(pageOfLine.rend() - last));
        EXPECT_LT(l->yMax, footer->yMin);
    }
    // The next record follows the memo's end.
    const auto *row3 = pdftext::Find(words, QStringLiteral("Row3"));
    const auto *line150 = pdftext::Find(words, QStringLiteral("line150"));
    ASSERT_TRUE(row3 && line150);
    // Row3 may share the memo's last page or open a new one; either is right as long as it comes
    // after line150.
    EXPECT_TRUE(row3->page > line150->page || (row3->page == line150->page && row3->yMin > line150->yMax));
}

TEST_F(BandReportBandsTest, ADetailBandThatFillsItsPagePrintsOneRecordPerPage)
{
    AddRows(3);
    // Three bands of 30 pixels would share one page otherwise.
    m_report.Band(TBandKind::Detail).fillsPage = true;
    m_report.Band(TBandKind::Summary) = {
        30, Qt::white, {WithFont(TReportItem::Label(QStringLiteral("TheEnd"), 0, 4))}};
    const int pages = m_report.WritePdf(Pdf());
    // The third record's band has used up page 3, so the summary finds no room there and opens
    // page 4.
    ASSERT_EQ(pages, 4) << "three records and the summary on a page after them";
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(PageOf(QStringLiteral("Row%1").arg(i)), i);
    EXPECT_EQ(PageOf(QStringLiteral("TheEnd")), 4);
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(pdftext::LayoutText(Pdf(), page).contains(QLatin1String("HeaderText")));
}

TEST_F(BandReportBandsTest, PageNumbersCountThePagesAndTheStartOfPageEventSeesEach)
{
    // At 31 bands a page, 80 rows make pages of 31, 31 and 18.
    AddRows(80);
    std::vector<int> started;
    m_report.SetOnStartPage([&](int page) { started.push_back(page); });
    const int pages = m_report.WritePdf(Pdf());
    ASSERT_GE(pages, 3);
    std::vector<int> expected;
    const auto words = pdftext::Words(Pdf());
    for (int page = 1; page <= pages; ++page) {
        expected.push_back(page);
        // Looks only on the page itself, so page 2 cannot pass with a number printed elsewhere.
        const auto *number = pdftext::Find(words, QString::number(page), page);
        ASSERT_NE(number, nullptr) << page;
        // 595.3 points is the width of A4. The number's item is the last 100 pixels of the band,
        // so it has to stand in the right half.
        EXPECT_GT(number->xMin, 595.3 / 2);
    }
    // Equal vectors mean one event for each page, in page order.
    EXPECT_EQ(started, expected);
}

TEST_F(BandReportBandsTest, APullSourceGivesItsRowsUntilNoMoreDataAndStartsAgainForEachRun)
{
    int rewinds = 0;
    int current = -1;
    platform::TPullRecords pulled(
        [&](int index) {
            // Noted before the answer is given, so the reader below speaks of the row last asked
            // for. A report that asked for row 5 before reading row 4 would print NAME5 and miss
            // NAME4, which the checks catch.
            current = index;
            return index < 5;
        },
        [&](const QString &field) { return field + QString::number(current); }, [&] { ++rewinds; });
    // Takes the place of the fixture's records for this test.
    m_report.SetRecords(&pulled);
    m_report.Band(TBandKind::Summary) = {30, Qt::white, {WithFont(TReportItem::Count(0, 4, 200))}};
    m_report.Band(TBandKind::Summary).items[0].onPrint = [](double value, QString &text) {
        text = QStringLiteral("Rows=%1").arg(value);
    };
    // The same source and report run twice. A count carried over from the first run would read
    // Rows=10.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(m_report.WritePdf(Pdf()), 1);
        const QString text = pdftext::LayoutText(Pdf());
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(text.contains(QStringLiteral("NAME%1").arg(i)));
        EXPECT_FALSE(text.contains(QLatin1String("NAME5")));
        EXPECT_TRUE(text.contains(QLatin1String("Rows=5")));
        // One rewind for each WritePdf, no more.
        EXPECT_EQ(rewinds, run);
    }
}

TEST_F(BandReportBandsTest, BeforePrintFillsHidesOrLeavesOutABand)
{
    AddRows(4);
    TReportItem extra = WithFont(TReportItem::Label(QString(), 300, 6, 200));
    extra.name = QStringLiteral("extra");
    m_report.Band(TBandKind::Detail).items.push_back(extra);
    // The handler reads the records directly, so the report must already have moved to the record
    // when it calls.
    m_report.Band(TBandKind::Detail).beforePrint = [&](platform::TReportBand &band, bool &print) {
        const QString name = m_records.FieldText(QStringLiteral("NAME"));
        print = name != QLatin1String("Row3");
        // Item 0 is the fixture's NAME and item 1 the label added above.
        band.items[1].text = QStringLiteral("Extra") + name;
        // Set for each record, not only for Row2, so nothing depends on what the record before
        // left behind.
        band.items[0].visible = name != QLatin1String("Row2");
    };
    ASSERT_EQ(m_report.WritePdf(Pdf()), 1);
    const QString text = pdftext::LayoutText(Pdf());
    EXPECT_TRUE(text.contains(QLatin1String("Row1")));
    // The trailing space matters: a printed NAME is followed by the gap to the next column, while
    // "ExtraRow2" ends its line.
    EXPECT_FALSE(text.contains(QLatin1String("Row2 "))) << "hidden item";
    EXPECT_TRUE(text.contains(QLatin1String("ExtraRow2")));
    // Without the space this also rules out ExtraRow3.
    EXPECT_FALSE(text.contains(QLatin1String("Row3"))) << "band left out";
    EXPECT_TRUE(text.contains(QLatin1String("ExtraRow4")));
}

TEST_F(BandReportBandsTest, PageSetUpGivesTheSizeOrientationAndMargins)
{
    struct Case {
        QPageLayout::Orientation orientation;
        double width, height; // points
    };
    for (const Case &c :
         {Case{QPageLayout::Portrait, 595.3, 841.9}, Case{QPageLayout::Landscape, 841.9, 595.3}}) {
        SCOPED_TRACE(c.orientation);
        m_report.SetA4(c.orientation);
        // Millimetres. 8.8 / 25.4 * 72 is 24.9 points from the left and 10 gives 28.3 from the
        // top, in either orientation.
        m_report.SetMargins(8.8, 10.0, 8.8, 10.0);
        m_records.rows.clear();
        AddRows(1);
        ASSERT_EQ(m_report.WritePdf(Pdf()), 1);
        double width = 0, height = 0;
        ASSERT_TRUE(pdftext::PageSize(Pdf(), width, height));
        EXPECT_NEAR(width, c.width, 1);
        EXPECT_NEAR(height, c.height, 1);
        const auto words = pdftext::Words(Pdf());
        const auto *header = pdftext::Find(words, QStringLiteral("HeaderText"));
        ASSERT_NE(header, nullptr);
        EXPECT_NEAR(header->xMin, 8.8 / 25.4 * 72, 1.5);
        EXPECT_NEAR(header->yMin, 10.0 / 25.4 * 72, 3);
    }
}

TEST_F(BandReportBandsTest, PicturesAndPaintedItemsAreGreyInMonochromeAndColouredOtherwise)
{
    AddRows(1);
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    platform::TReportBand &detail = m_report.Band(TBandKind::Detail);
    detail.height = 200;
    detail.items.push_back(TReportItem::Picture(picture, 0, 30, 80, 80));
    // The callback draws with its own colour, so monochrome has to cover what it paints and not
    // just stored pictures.
    detail.items.push_back(TReportItem::Painted(
        [](QPainter &painter, const QRect &rect) { painter.fillRect(rect, Qt::red); }, 100, 30, 80, 80));
    // Writes the report, renders page 1 to an image and counts its clearly coloured pixels.
    const auto coloured = [&](bool monochrome) {
        m_report.SetMonochrome(monochrome);
        EXPECT_EQ(m_report.WritePdf(Pdf()), 1);
        const QString png =
            m_dir.filePath(monochrome ? QStringLiteral("mono.png") : QStringLiteral("colour.png"));
        EXPECT_TRUE(pdftext::SavePagePng(Pdf(), 1, png, 50));
        const QImage page(png);
        int count = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // Grey has equal channels and a spread of 0, pure red or blue one of 255. The
                // limit of 40 lets slight tints from rendering pass.
                if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40)
                    ++count;
            }
        return count;
    };
    // Colour is written first, so the second call also shows that the setting takes effect on a
    // report already used.
    EXPECT_GT(coloured(false), 100);
    EXPECT_EQ(coloured(true), 0);
}

TEST_F(BandReportBandsTest, TheOutputServiceTakesThePreviewAndThePrintout)
{
    AddRows(2);
    platform::PdfReportOutput output(m_dir.path());
    // Preview and Print go to this output while the object lives. It is declared after the output,
    // so it is destroyed first.
    platform::ScopedService<platform::ReportOutput> scoped(output);
    m_report.Preview(nullptr, QStringLiteral("Shown"), true);
    m_report.Print(QStringLiteral("Printed"));
    // Both calls are kept in order: the preview is entry 0, the printout entry 1.
    ASSERT_EQ(output.Outputs().size(), 2u);
    EXPECT_TRUE(output.Outputs()[0].preview);
    EXPECT_TRUE(output.Outputs()[0].maximised);
    EXPECT_EQ(output.Outputs()[0].title, QStringLiteral("Shown"));
    EXPECT_FALSE(output.Outputs()[1].preview);
    EXPECT_EQ(output.Outputs()[1].pages, 1);
    EXPECT_TRUE(pdftext::LayoutText(output.LastPath()).contains(QLatin1String("Row2")));
}

TEST_F(BandReportBandsTest, WithoutAPrinterThePrintoutGoesToThePdfFileTheUserNames)
{
    AddRows(2);
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scopedDialogs(dialogs);
    // The callback answers whether there is a printer; false sends the printout to the file
    // dialog.
    platform::ScreenReportOutput screen([] { return false; });
    platform::ScopedService<platform::ReportOutput> scoped(screen);
    const QString chosen = m_dir.filePath(QStringLiteral("printed.pdf"));
    // One answer is queued, so it serves the first Print only.
    dialogs.AnswerSaveFile(platform::FileSaveAnswer{chosen, 1});
    m_report.Print(QStringLiteral("Dive index"));
    // Only the file question is asked, with no message before or after it.
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_EQ(dialogs.Calls()[0].kind, platform::ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(dialogs.Calls()[0].save.defaultExtension, QStringLiteral("pdf"));
    EXPECT_EQ(pdftext::PageCount(chosen), 1);
    EXPECT_TRUE(pdftext::LayoutText(chosen).contains(QLatin1String("Row2")));
    // Cancelled: nothing is printed and nothing fails.
    QFile::remove(chosen);
    // No answer is left, which counts as cancelling. The file was removed first, so finding none
    // proves that this call wrote nothing.
    m_report.Print(QStringLiteral("Dive index"));
    EXPECT_FALSE(QFile::exists(chosen));
}
