// The banded report engine written to PDF and read back: bands on every page, page breaks before a
// detail band that does not fit, bands that grow with their text, and failures that reach the caller.
#include "platform/BandReport.h"

#include "PdfText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using platform::TBandKind;
using platform::TBandReport;
using platform::TReportItem;

namespace
{
// Records of one or more named fields held in memory.
class VectorRecords : public platform::MReportRecords
{
public:
    // Filled by the tests after the report has been given this object; the index is the record
    // number passed to MoveTo.
    std::vector<std::map<QString, QString>> rows;
    int current = -1;
    int RecordCount() override { return static_cast<int>(rows.size()); }
    void MoveTo(int index) override { current = index; }
    QString FieldText(const QString &field) override
    {
        // The checked access throws while current is still -1, just as the lookup below throws for
        // an unknown field.
        const auto &row = rows.at(current);
        const auto it = row.find(field);
        if (it == row.end())
            throw std::runtime_error("no field " + field.toStdString());
        return it->second;
    }
};

class BandReportTest : public ::testing::Test
{
protected:
    BandReportTest()
    {
        // The heights matter to the page breaks below: 73 and 30 of headers, 100 for a record and
        // 40 of footer.
        TReportBand &header = m_report.Band(TBandKind::PageHeader);
        header.height = 73;
        // The number's 100 pixel item starts 100 short of the band's width, so it ends at the
        // right margin.
        header.items = {TReportItem::Label(QStringLiteral("HeaderText"), 0, 0),
                        TReportItem::PageNumber(m_report.BandWidth() - 100, 0, 100)};
        m_report.Band(TBandKind::ColumnHeader) = {
            30, Qt::white, {TReportItem::Label(QStringLiteral("Caption"), 12, 6)}};
        m_report.Band(TBandKind::Detail) = {
            100, Qt::white, {TReportItem::Data(QStringLiteral("NAME"), 12, 6, 200)}};
        m_report.Band(TBandKind::PageFooter) = {
            40, Qt::white, {TReportItem::Label(QStringLiteral("FooterText"), 0, 12)}};
        // Runs after the bands are filled, as it changes the items they hold. An item that a test
        // adds later misses this loop and has its font set by the test.
        for (TReportBand *band :
             {&m_report.Band(TBandKind::PageHeader), &m_report.Band(TBandKind::ColumnHeader),
              &m_report.Band(TBandKind::Detail), &m_report.Band(TBandKind::PageFooter)})
            for (TReportItem &item : band->items)
                item.font = m_report.Font();
        m_report.SetRecords(&m_records);
    }
    using TReportBand = platform::TReportBand;
    void AddRows(int count)
    {
        for (int i = 1; i <= count; ++i)
            m_records.rows.push_back({{QStringLiteral("NAME"), QStringLiteral("Row%1").arg(i)},
                                      {QStringLiteral("MEMO"), QString()}});
    }
    QString Pdf() const { return m_dir.filePath(QStringLiteral("report.pdf")); }
    // The first record's number printed on each page, "Row<n>".
    std::vector<int> FirstRowPerPage(int pages) const
    {
        std::vector<int> first;
        const auto words = pdftext::Words(Pdf());
        for (int page = 1; page <= pages; ++page) {
            // 0 stands for a page without rows, which is safe because the rows count from 1.
            int lowest = 0;
            for (const auto &w : words)
                if (w.page == page && w.text.startsWith(QLatin1String("Row"))) {
                    // Drops the three letters of "Row", so Row17 gives 17. Numbers are compared
                    // and not texts, as "Row10" would sort before "Row9".
                    const int n = w.text.mid(3).toInt();
                    lowest = lowest == 0 ? n : std::min(lowest, n);
                }
            first.push_back(lowest);
        }
        return first;
    }

    QTemporaryDir m_dir;
    TBandReport m_report;
    VectorRecords m_records;
};
} // namespace

TEST_F(BandReportTest, A4PageWithMarginsInReportPixels)
{
    // 210 mm at 96 pixels to the inch is 793.7, rounded to 794. The margin of 12.7 mm is half an
    // inch, 48 pixels, and two of them leave 698 for the bands.
    EXPECT_EQ(m_report.PageWidth(), 794);
    EXPECT_EQ(m_report.Margin(), 48);
    EXPECT_EQ(m_report.BandWidth(), 794 - 96);
    AddRows(1);
    ASSERT_EQ(m_report.WritePdf(Pdf()), 1);
    double width = 0, height = 0;
    ASSERT_TRUE(pdftext::PageSize(Pdf(), width, height));
    EXPECT_NEAR(width, 595.3, 1);
    EXPECT_NEAR(height, 841.9, 1);
    // The band's item at x = 12 within the left margin of 12.7 mm (36 pt).
    const auto words = pdftext::Words(Pdf());
    const auto *row = pdftext::Find(words, QStringLiteral("Row1"));
    ASSERT_NE(row, nullptr);
    // 12 pixels are 9 points, so the text starts at 36 + 9 = 45.
    EXPECT_NEAR(row->xMin, 36 + pdftext::PixelsToPoints(12), 1.5);
}

TEST_F(BandReportTest, DetailsBreakBeforeTheFooterAndEveryPageHasHeaderAndFooter)
{
    // 1,026 content pixels less 73 + 30 of headers and 40 of footer leave room for 8 bands of 100.
    AddRows(26);
    const int pages = m_report.WritePdf(Pdf());
    // 1,026 - 143 leaves 883 pixels: eight bands, with 83 unused because a band is not split. 26
    // rows make 8 + 8 + 8 + 2.
    ASSERT_EQ(pages, 4);
    EXPECT_EQ(pdftext::PageCount(Pdf()), 4);
    EXPECT_EQ(FirstRowPerPage(4), (std::vector<int>{1, 9, 17, 25}));
    const auto words = pdftext::Words(Pdf());
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const auto *header = pdftext::Find(words, QStringLiteral("HeaderText"), page);
        const auto *caption = pdftext::Find(words, QStringLiteral("Caption"), page);
        // The footer band ends at the bottom margin and its label starts 12 pixels below the
        // band's top, so 28 pixels, or 21 points, lie under the label's top: 841.9 - 36 - 21 =
        // 784.9.
        const auto *footer = pdftext::Find(words, QStringLiteral("FooterText"), page);
        const auto *number = pdftext::Find(words, QString::number(page), page);
        // Checked together before the positions are read through these pointers.
        ASSERT_TRUE(header && caption && footer && number);
        // The footer stands at the foot of the page, also on the last page with only two bands.
        EXPECT_NEAR(footer->yMin, 841.9 - 36 - pdftext::PixelsToPoints(40 - 12), 3);
        EXPECT_GT(number->xMin, 595.3 / 2) << "page number at the right";
        EXPECT_LT(header->yMin, caption->yMin);
    }
}

TEST_F(BandReportTest, NoRecordsStillPrintsOnePageWithItsBands)
{
    // The page is opened even though no detail band asks for room.
    ASSERT_EQ(m_report.WritePdf(Pdf()), 1);
    const QString text = pdftext::LayoutText(Pdf());
    EXPECT_TRUE(text.contains(QLatin1String("HeaderText")));
    EXPECT_TRUE(text.contains(QLatin1String("Caption")));
    EXPECT_TRUE(text.contains(QLatin1String("FooterText")));
}

TEST_F(BandReportTest, WordWrappedItemGrowsItsBandAndPushesTheNextPage)
{
    TReportItem memo = TReportItem::Data(QStringLiteral("MEMO"), 300, 6, 150);
    memo.font = m_report.Font();
    // Both settings are needed here: wrapping breaks the text at 150 pixels, and growing lets the
    // lines run on past the band's 100.
    memo.wordWrap = true;
    memo.grows = true;
    m_report.Band(TBandKind::Detail).items.push_back(memo);
    AddRows(9);
    QStringList words;
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("word%1").arg(i);
    // The second record's notes need far more than the band's 100 pixels.
    m_records.rows[1][QStringLiteral("MEMO")] = words.join(QLatin1Char(' '));
    const int pages = m_report.WritePdf(Pdf());
    // Two pages would come out without any growth too, since only eight of the nine bands fit on
    // one. The last check of this test is the one that tells the difference.
    ASSERT_EQ(pages, 2);
    const auto all = pdftext::Words(Pdf());
    const auto *first = pdftext::Find(all, QStringLiteral("word0"));
    const auto *last = pdftext::Find(all, QStringLiteral("word59"));
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->page, 1);
    // 100 pixels are 75 points, the full height of the band as it was set.
    EXPECT_GT(last->yMin, first->yMin + pdftext::PixelsToPoints(100))
        << "the notes run below the band's height";
    // The item ends at 450 pixels: 36 + 337.5 points, and 1 for rounding.
    EXPECT_LE(last->xMax, 36 + pdftext::PixelsToPoints(300 + 150) + 1) << "wrapped at the item's width";
    // The third record starts below the grown band, not inside it.
    const auto *third = pdftext::Find(all, QStringLiteral("Row3"));
    ASSERT_NE(third, nullptr);
    EXPECT_GT(third->yMin, last->yMax);
    // Without growth page 2 would start with Row9; a smaller number shows that the tall band
    // pushed rows over.
    EXPECT_LT(FirstRowPerPage(2)[1], 9) << "fewer bands fit on the first page";
}

TEST_F(BandReportTest, AFailingRecordReachesTheCaller)
{
    AddRows(3);
    m_report.Band(TBandKind::Detail)
        .items.push_back(TReportItem::Data(QStringLiteral("MISSING"), 300, 6, 100));
    // The runtime_error thrown in FieldText must come out of WritePdf with its type kept, not be
    // swallowed or turned into a page count.
    EXPECT_THROW(m_report.WritePdf(Pdf()), std::runtime_error);
}

TEST_F(BandReportTest, TextSizedToItsContentKeepsTheEdgeOfItsAlignment)
{
    struct Case {
        Qt::Alignment alignment;
        const char *field;
    };
    const std::vector<Case> cases{{Qt::AlignLeft, "L"}, {Qt::AlignRight, "R"}, {Qt::AlignHCenter, "C"}};
    std::map<QString, QString> row;
    auto &detail = m_report.Band(TBandKind::Detail);
    // The row built below has no NAME, so the fixture's item would throw if it stayed.
    detail.items.clear();
    int y = 6;
    for (const Case &c : cases) {
        // Each item has the same box from x = 100 to 400; only the alignment differs.
        TReportItem item = TReportItem::Data(QString::fromLatin1(c.field), 100, y, 300);
        item.font = m_report.Font();
        item.alignment = c.alignment;
        // The box shrinks to the text, so the alignment decides which edge stays in place: the
        // left one at 100, the right one at 400, or the middle at 250.
        item.autoSize = true;
        detail.items.push_back(item);
        row[QString::fromLatin1(c.field)] = QStringLiteral("Value%1").arg(QLatin1String(c.field));
        // 20 pixels keep the three texts on lines of their own, the last at 46, within the 100
        // pixel band.
        y += 20;
    }
    m_records.rows.push_back(row);
    ASSERT_EQ(m_report.WritePdf(Pdf()), 1);
    const auto words = pdftext::Words(Pdf());
    // 36 + 75 = 111 and 36 + 300 = 336 points, which puts the middle at 223.5.
    const double left = 36 + pdftext::PixelsToPoints(100), right = 36 + pdftext::PixelsToPoints(400);
    const auto *l = pdftext::Find(words, QStringLiteral("ValueL"));
    const auto *r = pdftext::Find(words, QStringLiteral("ValueR"));
    const auto *c = pdftext::Find(words, QStringLiteral("ValueC"));
    ASSERT_TRUE(l && r && c);
    EXPECT_NEAR(l->xMin, left, 1.5);
    EXPECT_NEAR(r->xMax, right, 1.5);
    EXPECT_NEAR((c->xMin + c->xMax) / 2, (left + right) / 2, 1.5);
}

TEST_F(BandReportTest, ABandTallerThanAPagePrintsWhereItStartsInsteadOfOpeningPagesForEver)
{
    TReportItem memo = TReportItem::Data(QStringLiteral("MEMO"), 12, 30, 100);
    memo.font = m_report.Font();
    memo.wordWrap = true;
    // A growing item keeps its band in one piece, unlike a Memo item, which goes on over pages.
    memo.grows = true;
    m_report.Band(TBandKind::Detail).items.push_back(memo);
    AddRows(3);
    QStringList words;
    for (int i = 0; i < 2000; ++i)
        words << QStringLiteral("w%1").arg(i);
    m_records.rows[1][QStringLiteral("MEMO")] = words.join(QLatin1Char(' '));
    // The first record on page 1, the giant second on a page of its own, the third after it.
    EXPECT_EQ(m_report.WritePdf(Pdf()), 3);
    // The second band does not fit under the first, so it moves to page 2. It does not fit there
    // either, but a further page would give no more room, so it prints where it is. It leaves no
    // space for the third, which opens page 3.
    EXPECT_EQ(FirstRowPerPage(3), (std::vector<int>{1, 2, 3}));
}
