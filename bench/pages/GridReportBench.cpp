// A grid report of 2,000 dive rows written to PDF through the report engine, beside drawing the same
// texts at the same places with a QPainter on a QPdfWriter directly; prints the ratio of the two.
#include "RatioReporter.h"

#include "DBColumnList.h"
#include "GridReport.h"

#include "datastore/TADOData.h"
#include "datastore/TADODataSet.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <memory>

namespace
{
constexpr int Rows = 2000;

// The order of the members matters: dir gives the path for the folders and the database file, and
// list takes its data source from db, so it is destroyed before db.
struct Fixture {
    QTemporaryDir dir;
    platform::ScopedFolders folders{platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))};
    platform::ScopedRegional regional{platform::RegionalSettings{}};
    TADOData db;
    std::unique_ptr<TDBColumnList> list;
    std::vector<QStringList> texts; // the rows' texts in column order, for the direct drawing

    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("nembo9.mdb"));
        TADOData::CreateDatabaseFile(path);
        db.OpenDataBase(path, QString(), false);
        db.ExecQuery(
            QStringLiteral("CREATE TABLE ITEMS (ITEMID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT, "
                           "T_CUSTOM3 TEXT, T_CUSTOM4 TEXT, F_CUSTOM1 INTEGER, MEMO TEXT)"));
        db.BeginTransaction();
        // For n = 40 the row is "Dive 40", "Location 3", "Site 40", 20 and "Notes of dive 40", so
        // locations repeat after 37 rows and depths after 30.
        for (int n = 1; n <= Rows; ++n)
            db.ExecQuery(QStringLiteral("INSERT INTO ITEMS (NAME, T_CUSTOM3, T_CUSTOM4, F_CUSTOM1, MEMO) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {QStringLiteral("Dive %1").arg(n), QStringLiteral("Location %1").arg(n % 37),
                          QStringLiteral("Site %1").arg(n % 91), 10 + n % 30,
                          QStringLiteral("Notes of dive %1").arg(n)});
        db.CommitTransaction();
        const int slot = db.CreateDataSet(QStringLiteral("SELECT * FROM ITEMS ORDER BY ITEMID"));
        db.OpenDataSet(slot);
        list = std::make_unique<TDBColumnList>();
        // The order here is also the order of the texts in each entry of texts, which
        // PainterDirect later matches with the report's detail items by index.
        list->SetColumns(
            {{QStringLiteral("ITEMID"), QStringLiteral("Id"), 40, Qt::AlignLeft, true, 0},
             {QStringLiteral("NAME"), QStringLiteral("Name"), 120, Qt::AlignLeft, true, 0},
             {QStringLiteral("T_CUSTOM3"), QStringLiteral("Location"), 110, Qt::AlignLeft, true, 0},
             {QStringLiteral("T_CUSTOM4"), QStringLiteral("Site"), 100, Qt::AlignLeft, true, 0},
             {QStringLiteral("F_CUSTOM1"), QStringLiteral("Max. depth"), 70, Qt::AlignRight, true, 0},
             {QStringLiteral("MEMO"), QStringLiteral("Notes"), 150, Qt::AlignLeft, true, 0}});
        // The source comes before the DataSet call below, which gets the data set through the
        // list.
        list->SetDataSource(db.GetDataSetSource(slot));
        TADODataSet *dataSet = list->DataSet();
        // Record numbers run from 1 to RecordCount inclusive. Taking DisplayText once here means
        // the direct drawing gets finished strings and spends no timed work on reading or
        // formatting fields.
        for (int recNo = 1; recNo <= dataSet->RecordCount(); ++recNo) {
            dataSet->SetRecNo(recNo);
            QStringList row;
            for (int column = 0; column < list->ColumnCount(); ++column)
                row << dataSet->FieldByName(list->Field(column))->DisplayText();
            texts.push_back(row);
        }
    }
};

Fixture &Data()
{
    // Made on the first call, ahead of the timed loop of whichever benchmark runs first, and
    // shared by both, so they print the same rows.
    static Fixture fixture;
    return fixture;
}

void ThroughTheEngine(benchmark::State &state)
{
    Fixture &f = Data();
    const QString pdf = f.dir.filePath(QStringLiteral("engine.pdf"));
    int pages = 0;
    // The report object is new in every pass, so its construction and destruction are timed with
    // the printing. The page count is copied out before the object goes.
    for (auto _ : state) {
        TfrmGridReport report;
        report.SetPdfOutput(pdf);
        report.PrintTreeList(f.list.get());
        pages = report.LastPageCount();
    }
    state.counters["pages"] = pages;
}

void PainterDirect(benchmark::State &state)
{
    Fixture &f = Data();
    const QString pdf = f.dir.filePath(QStringLiteral("direct.pdf"));
    // The places the engine uses: the bands and items of a report built once.
    TfrmGridReport built;
    // This printing only serves to get the layout and stays outside the timed loop. The object has
    // to live until the end of the function, because the bands used below are taken from its
    // report.
    built.SetPdfOutput(f.dir.filePath(QStringLiteral("layout.pdf")));
    built.PrintTreeList(f.list.get());
    const platform::TBandReport &layout = built.Report();
    const auto &heads = layout.Band(platform::TBandKind::ColumnHeader);
    const auto &details = layout.Band(platform::TBandKind::Detail);
    // Both limits are in layout pixels measured from the top margin: rows start below the page
    // header and the column heads, and have to end above the page footer.
    const int top = layout.Band(platform::TBandKind::PageHeader).height + heads.height;
    const int footerTop = layout.ContentHeight() - layout.Band(platform::TBandKind::PageFooter).height;
    const int columns = static_cast<int>(details.items.size());
    int pages = 0;
    for (auto _ : state) {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The writer's own margins are zero because startPage moves the origin by the layout's
        // margin. Size and margins are set before the painter starts, so that they hold for the
        // first page.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // Turns layout pixels into the writer's dots, so that the coordinates below can be taken
        // from the layout unchanged.
        const double scale = writer.logicalDpiX() / platform::TBandReport::PixelsPerInch;
        painter.setFont(layout.Font());
        pages = 1;
        int y = top;
        // The reset stops scale and margin from adding up page after page. Scaling comes before
        // the translation so that the margin counts in layout pixels. The lambda reads pages by
        // reference, so the caller has to raise the number first.
        const auto startPage = [&] {
            painter.resetTransform();
            painter.scale(scale, scale);
            painter.translate(layout.Margin(), layout.Margin());
            painter.drawText(QPoint(layout.BandWidth() - 20, 12), QString::number(pages));
            for (const auto &item : heads.items)
                painter.drawText(
                    QRect(item.x, layout.Band(platform::TBandKind::PageHeader).height + item.y, 400, 20),
                    Qt::AlignLeft | Qt::AlignTop, item.text);
        };
        startPage();
        for (const QStringList &row : f.texts) {
            // A row that ends exactly at footerTop still fits. With an assumed top of 60, row
            // height of 20 and footerTop of 1000, 47 rows go on a page, and the next one would end
            // at 1020 and moves on. Testing before drawing means no empty page follows the last
            // row.
            if (y + details.height > footerTop) {
                writer.newPage();
                ++pages;
                y = top;
                startPage();
            }
            for (int c = 0; c < columns; ++c) {
                // Item c has to belong to column c of texts, and there may be no more items than
                // texts in a row, as row.at(c) needs a valid index.
                const auto &item = details.items[c];
                painter.drawText(QRect(item.x, y + item.y, 400, 20), Qt::AlignLeft | Qt::AlignTop, row.at(c));
            }
            y += details.height;
        }
        // Ending the painter finishes the PDF, so this cost is inside the measured pass as well.
        painter.end();
    }
    state.counters["pages"] = pages;
}

BENCHMARK(ThroughTheEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(PainterDirect)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when the QApplication is constructed, so the default has to be
    // set before that; a value given by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first two strings repeat the registered function names and have to change with them.
    return RunBenchmarksAndPrintRatio(argc, argv, "ThroughTheEngine", "PainterDirect",
                                      "engine time / direct painter time");
}
