// The grid report written to PDF and read back with poppler's tools: table lines that wrap, the tree
// list's last column, cards, empty lists, long lists over several pages, the program title, and the data
// set's current record and controls after printing and after a failed build.
#include "GridReport.h"

#include "Application.h"
#include "PagesFixture.h"
#include "PdfText.h"

#include "datastore/TADODataSet.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QFontInfo>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

using pdftext::PixelsToPoints;

namespace
{
// 12.7 mm is half an inch, and a point is 1/72 inch, which gives 36.
constexpr double LeftMargin = 36.0; // 12.7 mm in points
constexpr double Tolerance = 1.5;   // points

// The tests add dives, open them as a column list, print that to a PDF and read the words back
// with their positions. Positions are in points from the top left of the page, with y growing
// downwards, while the report lays out in pixels, so expected values go through PixelsToPoints.
class GridReportTest : public PagesTest
{
protected:
    GridReportTest()
    {
        // Application is shared by the whole test program, so its title is kept here and restored
        // in the destructor. The fixed title makes the printed heading predictable.
        m_savedTitle = Application.Title;
        Application.Title = QStringLiteral("Varvik Abyssor 2.0.0");
    }
    ~GridReportTest() override { Application.Title = m_savedTitle; }
    void AddDives(int count)
    {
        // The number is part of each dive's texts, so a word such as "Dive2" or "Notes2" points to
        // exactly one record.
        for (int n = 1; n <= count; ++n)
            AddDive(n, QStringLiteral("Notes%1").arg(n));
    }
    std::unique_ptr<TDBColumnList> List()
    {
        // Opens the items at the moment of the call, so the tests add their dives first.
        m_slot = OpenItems();
        return MakeList(m_slot);
    }
    QString Pdf() const { return Path(QStringLiteral("report.pdf")); }
    // Page 0 searches all pages. The result refers into the given vector, which must therefore
    // outlive it.
    const pdftext::Word &Word(const std::vector<pdftext::Word> &words, const QString &text, int page = 0)
    {
        const pdftext::Word *w = pdftext::Find(words, text, page);
        if (!w) {
            // ASSERT macros need a function returning void, so the failure is recorded and a word
            // at -100 is returned. Position checks then fail in the caller instead of following a
            // null pointer.
            ADD_FAILURE() << "no word " << text.toStdString();
            static const pdftext::Word none{0, {}, -100, -100, -100, -100};
            return none;
        }
        return *w;
    }

    // The first page as a picture in the build folder, to look at.
    void SavePicture(const QString &name) const
    {
        // pdftoppm adds the .png ending to the name itself. Its exit code is ignored, since the
        // picture is not part of the test.
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                       QStringLiteral("60"), QStringLiteral("-singlefile"),
                                                       Pdf(), QStringLiteral(QZ_TEST_OUTPUT_DIR "/") + name});
    }

    int m_slot = -1;
    QString m_savedTitle;
};
} // namespace

TEST_F(GridReportTest, TableWrapsHeadersThatDoNotFitAndPrintsEachValueOnItsHeadersLine)
{
    AddDives(3);
    auto list = List();
    // Buddy is hidden by default and is needed here as a second column on the wrapped line.
    list->SetVisible(9, true); // Buddy
    for (int column = 4; column < list->ColumnCount(); ++column)
        list->SetWidth(column, 150);
    TfrmGridReport report;
    report.SetPdfOutput(Pdf());
    report.PrintGrid(list.get(), TfrmGridReport::TableLayout, QStringLiteral("Dives"));
    SavePicture(QStringLiteral("grid_report_wrapped"));
    ASSERT_EQ(report.LastPageCount(), 1);
    // The report's own page count is compared with the one poppler reads from the file.
    EXPECT_EQ(pdftext::PageCount(Pdf()), 1);

    // 12 + (24 + 30) + 4 x (150 + 30) reaches 786 past the band's 698: "Dive no." starts a second line.
    const QStringList lines = pdftext::Lines(Pdf());
    const auto lineOf = [&](const QString &text) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text))
                return i;
        // Two missing texts would both give -1 and compare equal, so the order check below and the
        // word lookups matter too.
        return -1;
    };
    EXPECT_EQ(lineOf(QStringLiteral("Location")), lineOf(QStringLiteral("Max. depth")));
    EXPECT_EQ(lineOf(QStringLiteral("Dive no.")), lineOf(QStringLiteral("Buddy")));
    EXPECT_GT(lineOf(QStringLiteral("Dive no.")), lineOf(QStringLiteral("Location")));

    const auto words = pdftext::Words(Pdf());
    // The distance between the two lines of one record: line height plus 6 pixels.
    const double step = PixelsToPoints(report.Report().LineHeight() + 6);
    struct Case {
        const char *header;
        const char *value;
        int line; // 0 or 1
    };
    // Values are measured from the first record's top line, so the test does not depend on the
    // height of the title and headers above it.
    const double firstLine = Word(words, QStringLiteral("Dive1")).yMin;
    for (const Case &c : std::vector<Case>{{"Name", "Dive1", 0},
                                           {"Location", "Loc1", 0},
                                           {"Site", "Site1", 0},
                                           {"Buddy", "Buddy1", 1},
                                           {"Notes", "Notes1", 1}}) {
        SCOPED_TRACE(c.header);
        const auto &header = Word(words, QString::fromLatin1(c.header));
        const auto &value = Word(words, QString::fromLatin1(c.value));
        EXPECT_NEAR(value.xMin, header.xMin, Tolerance) << "the value stands under its header";
        EXPECT_NEAR(value.yMin, firstLine + c.line * step, Tolerance);
    }
    EXPECT_NEAR(Word(words, QStringLiteral("Buddy")).yMin - Word(words, QStringLiteral("Name")).yMin, step,
                Tolerance);
    // Each wrap made the detail band taller by line height + 10.
    const int fontHeight = QFontInfo(list->font()).pixelSize();
    // The unwrapped band is font height + 10 + 20. With a font of 13 and a line height of 16, for
    // example, one wrap gives 13 + 30 + 16 + 10 = 69 pixels from one record to the next. The band
    // grows by 10 beyond the line height although the text moves down by only 6 beyond it.
    const double detail = PixelsToPoints(fontHeight + 10 + 20 + report.Report().LineHeight() + 10);
    EXPECT_NEAR(Word(words, QStringLiteral("Dive2")).yMin - firstLine, detail, Tolerance);
    EXPECT_TRUE(pdftext::LayoutText(Pdf()).contains(QLatin1String("Dives")));
}

TEST_F(GridReportTest, TreeListNeverPrintsTheColumnAtTheLastPosition)
{
    AddDives(2);
    auto list = List();
    // Made visible first, so that its absence from the print can only come from its position.
    list->SetVisible(9, true);
    list->MoveColumn(9, list->ColumnCount() - 1); // Buddy, visible, to the end
    TfrmGridReport report;
    report.SetPdfOutput(Pdf());
    report.PrintTreeList(list.get());
    const QString text = pdftext::LayoutText(Pdf());
    EXPECT_FALSE(text.contains(QLatin1String("Buddy")));
    for (const char *shown : {"Name", "Notes", "Notes2", "Dive2", "List"})
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown;
    // Its own spacing: x grows by the width + 70 (State 24 wide at 12, Name at 106).
    const auto words = pdftext::Words(Pdf());
    // The table layout adds 30 after a column, which would put Name at 12 + 24 + 30 = 66 instead
    // of 106.
    EXPECT_NEAR(Word(words, QStringLiteral("Name")).xMin, LeftMargin + PixelsToPoints(12 + 24 + 70),
                Tolerance);
    EXPECT_NEAR(Word(words, QStringLiteral("Dive1")).xMin, LeftMargin + PixelsToPoints(12 + 24 + 70),
                Tolerance);
}

TEST_F(GridReportTest, CardsPutHeadersLeftAndValuesFrom200WithNotesWordWrapped)
{
    AddDive(1, QStringLiteral("Short"));
    QStringList notes;
    // The words w0 to w79 are all different, so the first and last can be located separately, and
    // together they are too long for one line.
    for (int i = 0; i < 80; ++i)
        notes << QStringLiteral("w%1").arg(i);
    AddDive(2, notes.join(QLatin1Char(' ')));
    auto list = List();
    TfrmGridReport report;
    report.SetPdfOutput(Pdf());
    report.PrintGrid(list.get(), TfrmGridReport::CardLayout, QStringLiteral("Dive gear"));
    SavePicture(QStringLiteral("grid_report_cards"));
    const auto words = pdftext::Words(Pdf());
    EXPECT_TRUE(pdftext::LayoutText(Pdf()).contains(QLatin1String("Dive gear")));
    const auto &header = Word(words, QStringLiteral("Location"));
    const auto &value = Word(words, QStringLiteral("Loc1"));
    EXPECT_NEAR(header.xMin, LeftMargin + PixelsToPoints(12), Tolerance);
    // Values start at a fixed 200 pixels, however long the caption on the left is.
    EXPECT_NEAR(value.xMin, LeftMargin + PixelsToPoints(200), Tolerance);
    EXPECT_NEAR(value.yMin, header.yMin, Tolerance);
    const auto &first = Word(words, QStringLiteral("w0"));
    const auto &last = Word(words, QStringLiteral("w79"));
    EXPECT_NEAR(first.xMin, LeftMargin + PixelsToPoints(200), Tolerance);
    EXPECT_GT(last.yMin, first.yMax) << "the notes wrap onto further lines";
    // The text must end 20 pixels before the band does: a band of 698 pixels gives 678.
    const double right = LeftMargin + PixelsToPoints(report.Report().BandWidth() - 20);
    for (const auto &w : words) {
        if (w.text.startsWith(QLatin1Char('w'))) {
            EXPECT_LE(w.xMax, right + Tolerance) << w.text.toStdString();
        }
    }
    // One card per record, the second below the first one's notes.
    EXPECT_GT(Word(words, QStringLiteral("Dive2")).yMin, Word(words, QStringLiteral("Short")).yMax);
}

TEST_F(GridReportTest, EmptyListPrintsOnePageWithItsHeaders)
{
    // No dives were added, so the header line and the page itself must not depend on a first
    // record.
    auto list = List();
    TfrmGridReport report;
    report.SetPdfOutput(Pdf());
    report.PrintTreeList(list.get());
    EXPECT_EQ(report.LastPageCount(), 1);
    EXPECT_EQ(pdftext::PageCount(Pdf()), 1);
    const QString text = pdftext::LayoutText(Pdf());
    for (const char *header : {"State", "Name", "Location", "Max. depth"})
        EXPECT_TRUE(text.contains(QLatin1String(header))) << header;
}

TEST_F(GridReportTest, LongListRunsOverNumberedPages)
{
    // One transaction for all 200 inserts avoids a commit per row. It is committed before the list
    // is opened.
    m_db->BeginTransaction();
    AddDives(200);
    m_db->CommitTransaction();
    auto list = List();
    TfrmGridReport report;
    report.SetPdfOutput(Pdf());
    report.PrintTreeList(list.get());
    const int pages = pdftext::PageCount(Pdf());
    EXPECT_GT(pages, 2);
    EXPECT_EQ(report.LastPageCount(), pages);
    const auto words = pdftext::Words(Pdf());
    double pageWidth = 0, pageHeight = 0;
    ASSERT_TRUE(pdftext::PageSize(Pdf(), pageWidth, pageHeight));
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        // Each number is searched on its own page only, so a skipped or repeated page number is
        // noticed.
        const auto &number = Word(words, QString::number(page), page);
        // The left margin stands in for the top margin here, so the number has to begin within 20
        // pixels below it.
        EXPECT_LT(number.yMin, LeftMargin + PixelsToPoints(20)) << "in the page header";
        EXPECT_NEAR(number.xMax, pageWidth - LeftMargin, 3) << "at the right";
        EXPECT_NE(pdftext::Find(words, QStringLiteral("Name"), page), nullptr) << "headers on every page";
    }
    int printed = 0;
    // The pattern needs digits after "Dive", so the word from the "Dive no." header, which repeats
    // on each page, is not counted.
    for (const auto &w : words)
        printed += QRegularExpression(QStringLiteral("^Dive\\d+$")).match(w.text).hasMatch() ? 1 : 0;
    EXPECT_EQ(printed, 200);
    // The last record is on the last page, so no page of headers alone follows it.
    EXPECT_EQ(Word(words, QStringLiteral("Dive200")).page, pages);
}

TEST_F(GridReportTest, ProgramTitleFromTheIniKeyOrTheApplicationsTitle)
{
    struct Case {
        const char *stored; // null: no key
        const char *shown;
    };
    AddDives(1);
    auto list = List();
    // The case without a key has to run first, because the second case writes the key and it stays
    // in the file.
    for (const Case &c :
         std::vector<Case>{{nullptr, "Varvik Abyssor 2.0.0"}, {"Harbour Divers Log", "Harbour Divers Log"}}) {
        SCOPED_TRACE(c.shown);
        TIniFile ini(platform::IniFilePath());
        if (c.stored)
            ini.WriteString(QStringLiteral("Print Settings"), QStringLiteral("ReportTitle"),
                            QString::fromLatin1(c.stored));
        // The per-user key of the user page is not this one.
        ini.WriteString(QStringLiteral("Print Settings"), QStringLiteral("ReportTitle_1"),
                        QStringLiteral("Per user"));
        TfrmGridReport report;
        // Read right after construction and again from the PDF below, so both the value and its
        // use in print are checked.
        EXPECT_EQ(report.ProgramTitle(), QString::fromLatin1(c.shown));
        report.SetPdfOutput(Pdf());
        report.PrintGrid(list.get(), TfrmGridReport::TableLayout, QString());
        const QString text = pdftext::LayoutText(Pdf());
        EXPECT_TRUE(text.contains(QLatin1String(c.shown)));
        // The per-user key exists in both cases, so it must not step in when the general one is
        // absent either.
        EXPECT_FALSE(text.contains(QLatin1String("Per user")));
    }
}

TEST_F(GridReportTest, CurrentRecordAndControlsComeBackAfterPrintingAndAfterAFailure)
{
    AddDives(5);
    struct Case {
        const char *name;
        bool failing;
    };
    for (const Case &c : std::vector<Case>{{"printed", false}, {"failed", true}}) {
        SCOPED_TRACE(c.name);
        auto list = List();
        if (c.failing) {
            // The tree list leaves out the column at the last position. The broken column is
            // therefore followed by a valid one; at the end itself it would be skipped and nothing
            // would throw.
            QList<TDBListColumn> columns = DiveColumns();
            columns.push_back(
                {QStringLiteral("NO_SUCH_FIELD"), QStringLiteral("Broken"), 80, Qt::AlignLeft, true, 0});
            columns.push_back({QStringLiteral("NAME"), QStringLiteral("Last"), 80, Qt::AlignLeft, true, 0});
            list->SetColumns(columns);
        }
        TADODataSet *dataSet = list->DataSet();
        ASSERT_NE(dataSet, nullptr);
        // Record 3 of 5 is neither the first nor the last, so a data set left at either end after
        // printing is noticed.
        dataSet->SetRecNo(3);
        TfrmGridReport report;
        report.SetPdfOutput(Pdf());
        // Building the report has to let the error through to the caller, and still put the data
        // set back on the way out.
        if (c.failing)
            EXPECT_ANY_THROW(report.PrintTreeList(list.get()));
        else
            report.PrintTreeList(list.get());
        EXPECT_EQ(dataSet->RecNo(), 3);
        // Controls left disabled would keep bound views from updating long after the report is
        // gone.
        EXPECT_FALSE(dataSet->ControlsDisabled());
    }
}

TEST_F(GridReportTest, PreviewRunsModallyAndIsLookedAt)
{
    AddDives(12);
    auto list = List();
    list->DataSet()->SetRecNo(2);
    // No PDF path is set on this report yet, so the first print opens the preview.
    TfrmGridReport report;
    bool seen = false;
    // Scheduled before printing, because the print call does not return until the preview is
    // closed. The timer fires inside the preview's own event loop.
    QTimer::singleShot(300, [&] {
        QWidget *preview = QApplication::activeModalWidget();
        seen = qobject_cast<QPrintPreviewDialog *>(preview) != nullptr;
        // Without a modal window there is nothing to picture, and seen stays false, which fails
        // the test below.
        if (!preview)
            return;
        preview->resize(900, 1000);
        // Lets the new size take effect and the page be laid out before the picture is taken.
        QApplication::processEvents();
        preview->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/grid_report_preview.png"));
        // Ends the modal loop. If the preview stayed open, the print call would never return and
        // the test would hang.
        preview->close();
    });
    report.PrintTreeList(list.get());
    EXPECT_TRUE(seen);
    // The preview path must restore the current record just as printing to a file does.
    EXPECT_EQ(list->DataSet()->RecNo(), 2);
    // The same report as a PDF page picture, to look at beside the preview.
    report.SetPdfOutput(Pdf());
    report.PrintTreeList(list.get());
    SavePicture(QStringLiteral("grid_report_page"));
}
