// The dive index of 5,000 dives written to PDF through the report engine, beside drawing the same texts in
// the same table with a QPainter on a QPdfWriter directly; prints the ratio of the two.
#include "RatioReporter.h"

#include "LogbookFixture.h"
#include "exchange/PrintReports.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ReportOutput.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <memory>

namespace
{
constexpr int Dives = 5000;

// Members are built in the order they stand and destroyed in reverse: the folder comes first, then
// the scopes that point the program at it and fix the regional settings, and only then the data
// module, which the constructor body creates. Moving data above the scopes would change what it is
// destroyed under.
struct Fixture {
    QTemporaryDir dir;
    platform::ScopedFolders folders{platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))};
    platform::ScopedRegional regional{platform::RegionalSettings{}};
    std::unique_ptr<TNembo9Data> data;
    logbook::UserTree user;
    std::vector<QStringList> texts; // each row's eight texts, for the direct drawing
    platform::TBandReport layout;   // the bands of a dive index built once

    Fixture()
    {
        data = std::make_unique<TNembo9Data>();
        user = logbook::AddUserWithTree(*data, QStringLiteral("Diver"));
        logbook::OpenUserTree(*data, user.user);
        data->BeginTransaction();
        // One transaction holds all 5,000 inserts, so they are not committed row by row. The
        // values vary with n: the start moves on by a third of a day, so n = 3 gives 39001.0, and
        // DISTANCE runs from 1800 to 3599. Locations repeat after 37 dives and sites after 91.
        for (int n = 1; n <= Dives; ++n)
            data->ExecQuery(
                QStringLiteral("INSERT INTO ITEMS (TYPE, NAME, PARENT, USERID, I_CUSTOM11, STARTTIME, "
                               "DISTANCE, D_CUSTOM9, D_CUSTOM10, T_CUSTOM3, T_CUSTOM4, T_CUSTOM1) "
                               "VALUES (33, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("Dive %1").arg(n), user.allDives, user.user, n, 39000.0 + n / 3.0,
                 1800 + n % 1800, 10.0 + n % 30, 6.0 + n % 10, QStringLiteral("Location %1").arg(n % 37),
                 QStringLiteral("Site %1").arg(n % 91), QStringLiteral("Nembo 9")});
        data->CommitTransaction();
        // The texts as the report prints them, read through a report once.
        auto report = exchange::CreateDiveListReport();
        // This output serves only the constructor's own report; ThroughTheEngine sets up another
        // for its runs.
        platform::PdfReportOutput output(dir.path());
        platform::ScopedService<platform::ReportOutput> scoped(output);
        // The print comes first because the rows and bands below are taken from the report and its
        // data set afterwards.
        report->PrintReport(true, {QString::number(user.allDives)}, data.get());
        TADODataSet *rows = data->GetDataSet(report->DataSetNumber());
        const auto &detail = report->Report().Band(platform::TBandKind::Detail);
        // Record numbers start at 1, so the loop includes RecordCount itself.
        for (int recNo = 1; recNo <= rows->RecordCount(); ++recNo) {
            rows->SetRecNo(recNo);
            QStringList row;
            // Texts are gathered in the order of the detail band's items. PainterDirect pairs text
            // c with item c, so this order must stay the same in both places.
            for (const auto &item : detail.items)
                row << rows->FieldByName(item.field)->DisplayText();
            texts.push_back(row);
        }
        // The bands are assigned into the fixture's own layout because the report is destroyed
        // when the constructor ends.
        for (int band = 0; band < platform::TBandReport::BandCount; ++band)
            layout.Band(platform::TBandKind(band)) = report->Report().Band(platform::TBandKind(band));
        // PainterDirect takes margins, band width and content height from this layout and opens a
        // page of 297 by 210 mm, so the orientation here and the page size there must agree.
        layout.SetA4(QPageLayout::Landscape);
    }
};

// The fixture is built on the first call, which comes from a benchmark body before its timed loop
// and after main has made the QApplication. Later calls get the same object.
Fixture &Data()
{
    static Fixture fixture;
    return fixture;
}

void ThroughTheEngine(benchmark::State &state)
{
    Fixture &f = Data();
    platform::PdfReportOutput output(f.dir.path());
    platform::ScopedService<platform::ReportOutput> scoped(output);
    for (auto _ : state) {
        // A new report for each iteration puts its construction in the measured time along with
        // the printing.
        auto report = exchange::CreateDiveListReport();
        // Any result other than 0 marks the run as failed.
        if (report->PrintReport(true, {QString::number(f.user.allDives)}, f.data.get()) != 0)
            state.SkipWithError("the dive index failed");
    }
    // The page count of the last output, or 0 if there is none; it can be compared with the count
    // from PainterDirect.
    state.counters["pages"] = output.Outputs().empty() ? 0 : output.Outputs().back().pages;
}

void PainterDirect(benchmark::State &state)
{
    Fixture &f = Data();
    const QString pdf = f.dir.filePath(QStringLiteral("direct.pdf"));
    const platform::TBandReport &layout = f.layout;
    const auto &header = layout.Band(platform::TBandKind::PageHeader);
    const auto &heads = layout.Band(platform::TBandKind::ColumnHeader);
    const auto &details = layout.Band(platform::TBandKind::Detail);
    // Rows start below the page header and the column heads, and may reach down to footerTop.
    const int top = header.height + heads.height;
    const int footerTop = layout.ContentHeight();
    // The header's last item supplies the logo if it is a picture; otherwise the form's standard
    // logo is used. The header must have at least one item for back() to be valid.
    const QImage logo = header.items.back().kind == platform::TReportItem::Kind::Picture
                            ? header.items.back().picture
                            : TReportForm::Logo();
    int pages = 0;
    for (auto _ : state) {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QSizeF(297, 210), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // With this scale on the painter, the layout's pixel coordinates can be used unchanged on
        // the writer's finer grid.
        const double scale = writer.logicalDpiX() / platform::TBandReport::PixelsPerInch;
        pages = 1;
        int y = top;
        const auto startPage = [&] {
            // Without the reset, the scale and margins of each new page would be applied on top of
            // those of the page before.
            painter.resetTransform();
            painter.scale(scale, scale);
            painter.translate(layout.Margin(), layout.TopMargin());
            painter.setFont(platform::TBandReport::ReportFont(16, true));
            painter.drawText(QRect(0, 0, 300, 40), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("Varvik Abyssor"));
            // The logo is centred in the band: a band 1,000 wide would put it at x = 400.
            painter.drawImage(QRect((layout.BandWidth() - 200) / 2, 0, 200, 56), logo);
            painter.setFont(platform::TBandReport::ReportFont(13));
            painter.drawText(QRect(layout.BandWidth() - 150, 0, 150, 20), Qt::AlignRight | Qt::AlignTop,
                             QString::number(pages));
            for (const auto &item : heads.items) {
                painter.setFont(item.font);
                painter.drawText(QRect(item.x, header.height + item.y, item.width, 20), int(item.alignment),
                                 item.text);
            }
        };
        startPage();
        for (const QStringList &row : f.texts) {
            // The test comes before the row is drawn, so no row crosses the limit. With rows 20
            // high and a limit of 700, a row at y = 680 still fits and one at 700 goes to the next
            // page.
            if (y + details.height > footerTop) {
                writer.newPage();
                // The count is raised before startPage, which prints it as the page number.
                ++pages;
                y = top;
                startPage();
            }
            for (int c = 0; c < row.size(); ++c) {
                const auto &item = details.items[c];
                painter.setFont(item.font);
                painter.drawText(QRect(item.x, y + item.y, item.width, 20),
                                 int(item.alignment) | Qt::AlignTop, row.at(c));
            }
            y += details.height;
        }
        // Ending the painter finishes the PDF within the timed iteration.
        painter.end();
    }
    state.counters["pages"] = pages;
}

BENCHMARK(ThroughTheEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(PainterDirect)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable when the application object is made, so it is set before that, and
    // only if the caller left it empty.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The two names must match the functions registered with BENCHMARK, since the ratio is looked
    // up by them.
    return RunBenchmarksAndPrintRatio(argc, argv, "ThroughTheEngine", "PainterDirect",
                                      "engine time / direct painter time");
}
