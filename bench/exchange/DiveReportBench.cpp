// The per-dive report of 100 dives of 3,600 samples written to PDF through the report engine, beside the
// chart layer drawing the same three charts per dive into a QPdfWriter alone; prints the ratio of the two.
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

#include <cmath>
#include <memory>

namespace
{
constexpr int Dives = 100;
// Serves both as the number of samples per dive and as the dive's stored DISTANCE, with sample
// times running from 1 to 3600.
constexpr int Samples = 3600;

// The data module is created in the constructor body, after the temporary folder and both scopes
// are in place, and is destroyed before them.
struct Fixture {
    QTemporaryDir dir;
    platform::ScopedFolders folders{platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))};
    platform::ScopedRegional regional{platform::RegionalSettings{}};
    std::unique_ptr<TNembo9Data> data;
    logbook::UserTree user;
    QStringList ids;

    Fixture()
    {
        data = std::make_unique<TNembo9Data>();
        user = logbook::AddUserWithTree(*data, QStringLiteral("Diver"));
        logbook::OpenUserTree(*data, user.user);
        // A single transaction covers 100 dives and their 360,000 sample rows.
        data->BeginTransaction();
        for (int n = 1; n <= Dives; ++n) {
            const int id =
                logbook::AddItem(*data, ikDiveLog, QStringLiteral("Dive %1").arg(n), user.allDives, user.user,
                                 {{QStringLiteral("I_CUSTOM11"), n},
                                  {QStringLiteral("DISTANCE"), Samples},
                                  {QStringLiteral("I_CUSTOM4"), 1},
                                  {QStringLiteral("D_CUSTOM13"), 200000},
                                  {QStringLiteral("D_CUSTOM14"), 50000},
                                  {QStringLiteral("D_CUSTOM11"), 12.0},
                                  {QStringLiteral("I_CUSTOM23"), 1}});
            // The ids are kept as text because PrintReport takes them as a string list; the number
            // itself links the samples below to their dive.
            ids << QString::number(id);
            // ALTITUDE swings between 10 and 30 along a sine, with its first peak near t = 471.
            // D_CUSTOM3 falls by 40 a sample, from 199,960 at t = 1 to 56,000 at t = 3600, so it
            // stays above zero to the end.
            for (int t = 1; t <= Samples; ++t)
                data->ExecQuery(
                    QStringLiteral("INSERT INTO TRACKPOINTS (LOGID, SAMPLETIME, ALTITUDE, TEMPERATURE, "
                                   "D_CUSTOM3, D_CUSTOM2) VALUES (?, ?, ?, ?, ?, ?)"),
                    {id, t, 20 + 10 * std::sin(t / 300.0), 20 + (t % 7) / 10.0, 200000 - t * 40, 15.0});
        }
        data->CommitTransaction();
    }
};

// Built on first use, before the timed loop of whichever benchmark runs first, and shared by both.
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
        // The report is made anew in each iteration, so its construction is measured too.
        auto report = exchange::CreateDiveReport();
        // All 100 dives go into one call, and a result other than 0 marks the run as failed.
        if (report->PrintReport(f.data.get(), f.ids, true) != 0)
            state.SkipWithError("the report failed");
    }
    state.counters["pages"] = output.Outputs().empty() ? 0 : output.Outputs().back().pages;
}

// The three charts of every dive, set up by the report once and drawn page by page into a PDF alone.
void ChartsAlone(benchmark::State &state)
{
    Fixture &f = Data();
    platform::PdfReportOutput output(f.dir.path());
    platform::ScopedService<platform::ReportOutput> scoped(output);
    // The report has to outlive the loop below, which draws through pointers to its charts.
    auto report = exchange::CreateDiveReport();
    // This print is outside the timed loop, so reading the dive and setting up its charts are not
    // counted.
    report->PrintReport(f.data.get(), {f.ids.front()},
                        true); // the charts of one dive, as every page has them
    const QString pdf = f.dir.filePath(QStringLiteral("charts.pdf"));
    for (auto _ : state) {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        const double scale = writer.logicalDpiX() / platform::TBandReport::PixelsPerInch;
        // The same dive's charts are drawn once per dive of the full report, so both sides draw
        // 100 sets of three.
        for (int page = 0; page < Dives; ++page) {
            // A QPdfWriter starts with its first page open; calling newPage for page 0 as well
            // would leave a blank page in front.
            if (page > 0)
                writer.newPage();
            // The transform is cleared before scaling, since otherwise the scale would multiply
            // with every page.
            painter.resetTransform();
            painter.scale(scale, scale);
            // The rectangles are in the report's pixels, which the painter's scale turns into
            // writer units. The charts are held by address, so none is copied.
            for (auto [chart, rect] : {std::pair{&report->ProfileChart(), QRect(38, 420, 470, 330)},
                                       std::pair{&report->StartTissueChart(), QRect(510, 438, 238, 147)},
                                       std::pair{&report->EndTissueChart(), QRect(510, 603, 238, 147)}}) {
                // Synchronised for every page, not just once, so this work counts in the baseline
                // for each dive as well.
                chart->SyncSeries();
                painter.drawPixmap(rect, chart->toPixmap(rect.width(), rect.height(), 3.0));
            }
        }
        // Finishing the PDF belongs to the measured time.
        painter.end();
    }
}

BENCHMARK(ThroughTheEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(ChartsAlone)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform plugin from this variable. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The names have to equal the registered function names; the first is divided by the second.
    return RunBenchmarksAndPrintRatio(argc, argv, "ThroughTheEngine", "ChartsAlone",
                                      "report time / charts alone time");
}
