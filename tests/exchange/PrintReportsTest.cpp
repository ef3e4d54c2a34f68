// The dive index and the location, dive-kit and gear lists printed through the report output service on
// a fixture logbook, read back with poppler's tools: the rows each report chooses and their order, the
// texts in the user's units, the summary's starting, current and total values, the page set-up, the
// title, the answers 0 and -1, and the data sets the forms release.
#include "ExchangeTestSupport.h"

#include "Application.h"
#include "LogbookFixture.h"
#include "PdfText.h"
#include "exchange/PrintReports.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ReportOutput.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>

namespace
{
// Counts the previews and printouts without drawing them.
class CountingOutput : public platform::ReportOutput
{
public:
    int previews = 0, printouts = 0;
    void Preview(platform::TBandReport &, QWidget *, const QString &, bool) override { ++previews; }
    void Print(platform::TBandReport &, const QString &) override { ++printouts; }
};

// A report output that always fails, as a printer that cannot be opened.
class FailingOutput : public platform::ReportOutput
{
public:
    // Both ways out throw, so a report's answer of -1 shows that it caught the exception and did
    // not let it through to its caller.
    void Preview(platform::TBandReport &, QWidget *, const QString &, bool) override
    {
        throw std::runtime_error("no preview");
    }
    void Print(platform::TBandReport &, const QString &) override { throw std::runtime_error("no printer"); }
};

// The few values a row of the index shows, with site and computer filled in when a test leaves
// them out. The default site "Wall" is more than a convenience: IndexedNumbers() recognises the
// rows by it. Being in the unnamed namespace, this type is separate from the import tests'
// DiveRow.
struct DiveRow {
    int number;
    QString location;
    double seconds;
    double maxDepth;
    double avgDepth;
    QString site = QStringLiteral("Wall");
    QString computer = QStringLiteral("Nembo 9");
};

// Stores dives, gear and places for two users, prints one of the list reports to a PDF and
// compares its lines. Dive() and Item() add the rows, PrintIndex() or one of the other reports'
// own calls prints, and Lines(), IndexedNumbers() and SummaryLine() read the last PDF back. The
// second user exists so that a test can show whose items are left out. A test may put another
// report output in front of the PDF one for a while; the reading helpers then still look at the
// last PDF.
class PrintReportsTest : public ExchangeTest
{
protected:
    PrintReportsTest() : m_output(OutputFolder()), m_scoped(m_output)
    {
        m_savedTitle = Application.Title;
        Application.Title = QStringLiteral("Varvik Abyssor 2.0.0");
        m_other = logbook::AddUserWithTree(*m_data, QStringLiteral("Other"));
        // The summary's starting time comes from here, so it is set to zero and a test that wants
        // earlier diving time sets its own.
        m_data->PreviousDiveTime = 0;
    }
    ~PrintReportsTest() override { Application.Title = m_savedTitle; }

    QString OutputFolder()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("out"));
        return m_dir.filePath(QStringLiteral("out"));
    }
    // A parent of -2 means the folder of all dives, and a user of -1 the test's own user. The
    // row's values are put in last and therefore win over the same columns in the extra ones, so
    // those are for columns the row does not have.
    int Dive(const DiveRow &row, int parent = -2, const QVariantMap &more = {}, int type = ikDiveLog,
             int user = -1)
    {
        QVariantMap columns = more;
        columns.insert(QStringLiteral("I_CUSTOM11"), row.number);
        columns.insert(QStringLiteral("DISTANCE"), row.seconds);
        columns.insert(QStringLiteral("D_CUSTOM9"), row.maxDepth);
        columns.insert(QStringLiteral("D_CUSTOM10"), row.avgDepth);
        columns.insert(QStringLiteral("T_CUSTOM3"), row.location);
        columns.insert(QStringLiteral("T_CUSTOM4"), row.site);
        columns.insert(QStringLiteral("T_CUSTOM1"), row.computer);
        // The number also chooses the day in March 2007, so dive 2 is on the 3rd. The remainder
        // keeps the day between 1 and 28 for whatever number, and dive 28 falls on the 1st.
        columns.insert(QStringLiteral("STARTTIME"),
                       static_cast<double>(TDateTime::EncodeDate(2007, 3, row.number % 28 + 1) +
                                           TDateTime::EncodeTime(9, 5, 0, 0)));
        return logbook::AddItem(*m_data, type, QStringLiteral("Dive %1").arg(row.number),
                                parent == -2 ? m_data->AllDivesFolderId : parent, user < 0 ? m_userId : user,
                                columns);
    }
    int Item(int type, const QString &name, int parent, const QVariantMap &more = {}, int user = -1)
    {
        return logbook::AddItem(*m_data, type, name, parent, user < 0 ? m_userId : user, more);
    }
    QStringList Ids(std::initializer_list<int> ids)
    {
        QStringList texts;
        for (int id : ids)
            texts << QString::number(id);
        return texts;
    }
    // Makes a new form for each print and destroys it on return, so a test that calls this
    // repeatedly also tests that the form gives back what it took.
    int PrintIndex(const QStringList &ids, bool preview = true)
    {
        auto report = exchange::CreateDiveListReport();
        return report->PrintReport(preview, ids, m_data.get());
    }
    QString LastPdf() const { return m_output.LastPath(); }
    // The simplified lines of the last PDF.
    QStringList Lines(int page = 0) const
    {
        QStringList lines;
        for (const QString &line : pdftext::Lines(LastPdf(), page))
            lines << line.simplified();
        return lines;
    }
    // The dive numbers of the index rows, in print order (lines that start with a number and hold the
    // site column).
    std::vector<int> IndexedNumbers() const
    {
        std::vector<int> numbers;
        for (const QString &line : Lines()) {
            bool ok = false;
            const int number = line.section(QLatin1Char(' '), 0, 0).toInt(&ok);
            // Both conditions are needed: the headings and summary lines do not begin with a
            // number, and a line that does may still be something other than a row. A dive given
            // another site than "Wall" would be missed here.
            if (ok && line.contains(QLatin1String("Wall")))
                numbers.push_back(number);
        }
        return numbers;
    }
    // Gives the first line with that start, or an empty text if there is none, which then fails
    // the comparison in the test.
    QString SummaryLine(const QString &start) const
    {
        for (const QString &line : Lines())
            if (line.startsWith(start))
                return line;
        return QString();
    }
    // Looks through every slot of the data module, so a data set that stayed open is counted
    // wherever it was put.
    static int OpenSlots(TADOData &data)
    {
        int open = 0;
        for (int slot = 0; slot < TADOData::MaxDataSets; ++slot)
            if (data.GetDataSet(slot))
                ++open;
        return open;
    }
    // The first page as a picture beside the test program, to look at.
    void KeepPicture(const QString &name) const
    {
        const QString png = QStringLiteral(QZ_TEST_OUTPUT_DIR "/%1.png").arg(name);
        EXPECT_TRUE(pdftext::SavePagePng(LastPdf(), 1, png, 80));
    }

    // The output comes before the service that is built from it, so at the end the service is
    // taken back first, while the output still exists.
    platform::PdfReportOutput m_output;
    platform::ScopedService<platform::ReportOutput> m_scoped;
    logbook::UserTree m_other;
    QString m_savedTitle;
};
} // namespace

TEST_F(PrintReportsTest, DiveIndexListsTheColumnsInDiveNumberOrderInTheUsersUnits)
{
    struct Case {
        int depthUnit;
        QString row2; // the line of dive 2
    };
    // Dive 2 lasts 3661 seconds, which is 1 hour, 1 minute and 1 second. Its 12.34 m is shown with
    // one decimal as 12.3, or in feet as 40; its 8.1 m is 26.6 ft and rounds up to 27.
    const std::vector<Case> cases{
        {0, QStringLiteral("2 3.3.2007 9:05:00 01:01:01 12.3 m 8.1 m Reef Wall Nembo 9")},
        {1, QStringLiteral("2 3.3.2007 9:05:00 01:01:01 40 ft 27 ft Reef Wall Nembo 9")},
    };
    // The dives are stored in another order than their numbers, and the ids are passed in that
    // order too, so only sorting by dive number can give 1, 2, 3.
    const int third = Dive({3, QStringLiteral("Bay"), 2700, 30.04, 20});
    const int first = Dive({1, QStringLiteral("Cove"), 1800, 5, 3});
    const int second = Dive({2, QStringLiteral("Reef"), 3661, 12.34, 8.1});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depthUnit);
        m_data->DepthUnit = c.depthUnit;
        ASSERT_EQ(PrintIndex(Ids({third, first, second})), 0)
            << m_reports.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(IndexedNumbers(), (std::vector<int>{1, 2, 3}));
        const QStringList lines = Lines();
        EXPECT_TRUE(lines.contains(
            QStringLiteral("DiveNbr Date/Time Dive Time Max Depth Avg. Depth Location Site Dive Computer")))
            << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.contains(c.row2)) << lines.join(QLatin1Char('\n')).toStdString();
    }
    KeepPicture(QStringLiteral("dive_index"));
    double width = 0, height = 0;
    ASSERT_TRUE(pdftext::PageSize(LastPdf(), width, height));
    // PDF sizes are in points of 1/72 inch: the 297 mm of the long side make 841.9, and the 210 mm
    // of the short one 595.3.
    EXPECT_NEAR(width, 841.9, 1) << "A4 landscape";
    EXPECT_NEAR(height, 595.3, 1);
    // The dive time and depths stand right-aligned at their columns' right edges.
    const auto words = pdftext::Words(LastPdf());
    const auto *heading = pdftext::Find(words, QStringLiteral("Time"));
    const auto *value = pdftext::Find(words, QStringLiteral("01:01:01"));
    ASSERT_TRUE(heading && value);
    // Comparing the right edges shows the alignment, as the heading and the value differ in width.
    // "Time" as a word of its own belongs to the heading "Dive Time"; the column before it is the
    // single word "Date/Time".
    EXPECT_NEAR(heading->xMax, value->xMax, 1.5);
}

TEST_F(PrintReportsTest, DiveIndexTakesFoldersAndShortcutsAndListsEachDiveOnce)
{
    const int folder = Item(ikFolder, QStringLiteral("Red Sea"), m_data->AllDivesFolderId);
    const int inFolder = Dive({4, QStringLiteral("Reef"), 600, 10, 5}, folder);
    Dive({5, QStringLiteral("Reef"), 600, 10, 5}, folder, {{QStringLiteral("B_CUSTOM2"), 1}}); // ignored
    const int simulation = Dive({6, QStringLiteral("Reef"), 600, 10, 5}, folder, {}, ikSimulation);
    const int target = Dive({7, QStringLiteral("Reef"), 600, 10, 5});
    // Stored as -1, where the ignored dive above has 1: a value other than 0 in B_CUSTOM2 counts
    // as ignored, whatever its sign.
    const int ignoredTarget =
        Dive({8, QStringLiteral("Reef"), 600, 10, 5}, -2, {{QStringLiteral("B_CUSTOM2"), -1}});
    const int othersDive =
        Dive({9, QStringLiteral("Reef"), 600, 10, 5}, m_other.allDives, {}, ikDiveLog, m_other.user);
    const int direct = Dive({10, QStringLiteral("Reef"), 600, 10, 5});
    // A shortcut keeps the id of its target in I_CUSTOM24. The folder gets three of them, to a
    // dive that may be listed, to an ignored one and to another user's, and the fourth lies
    // outside it.
    const auto shortcut = [&](int to, int parent) {
        return Item(ikShortcut, QStringLiteral("link"), parent, {{QStringLiteral("I_CUSTOM24"), to}});
    };
    const int toTarget = shortcut(target, folder);
    const int toIgnored = shortcut(ignoredTarget, folder);
    const int toOthers = shortcut(othersDive, folder);
    const int toDirect = shortcut(direct, m_data->AllDivesFolderId);
    struct Case {
        const char *what;
        QStringList ids;
        std::vector<int> numbers;
    };
    // For the folder, 4 and 6 lie in it and 7 comes in through a shortcut, while 5 and 8 are
    // ignored and 9 is another user's. The same tests apply to ids given directly, so naming the
    // other user's dive does not get round them. A dive reached in two ways is listed once.
    const std::vector<Case> cases{
        {"a folder: its dives and simulations, the targets of its shortcuts, none ignored or another user's",
         Ids({folder}),
         {4, 6, 7}},
        {"a dive named directly and through its folder", Ids({inFolder, folder}), {4, 6, 7}},
        {"shortcuts: their targets that pass the dives' tests", Ids({toTarget, toIgnored, toOthers}), {7}},
        {"a dive and its shortcut", Ids({direct, toDirect}), {10}},
        {"another user's dive named directly", Ids({othersDive}), {}},
        {"a simulation", Ids({simulation}), {6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The answer is 0 even where no dive is left to list: an empty index is a printed report
        // and not a failure.
        ASSERT_EQ(PrintIndex(c.ids), 0);
        EXPECT_EQ(IndexedNumbers(), c.numbers);
    }
}

TEST_F(PrintReportsTest, DiveIndexSummaryAddsTheStartingValuesToTheCurrentOnes)
{
    {
        SCOPED_TRACE("first dive 1");
        const int a = Dive({1, QStringLiteral("Reef"), 3661, 10, 5});
        // With nothing set, the starting values are zero and the total equals the current sum:
        // 3661 seconds as 01:01:01 and one dive.
        ASSERT_EQ(PrintIndex(Ids({a})), 0);
        EXPECT_EQ(SummaryLine(QStringLiteral("Starting:")), QStringLiteral("Starting: 00:00:00 Starting: 0"));
        EXPECT_EQ(SummaryLine(QStringLiteral("Current:")), QStringLiteral("Current: 01:01:01 Current: 1"));
        EXPECT_EQ(SummaryLine(QStringLiteral("Total:")), QStringLiteral("Total: 01:01:01 Total: 1"));
    }
    {
        SCOPED_TRACE("a negative dive time shows as zero and still counts in the sum");
        Dive({2, QStringLiteral("Cove"), -39, 10, 5});
        TIniFile ini(platform::IniFilePath());
        // This is the number of the user's first dive in this logbook, so 11 means ten dives
        // before it, which is the starting count expected below. The total is those 10 plus the 2
        // stored dives.
        ini.WriteInteger(QStringLiteral("Settings"), QStringLiteral("STARTDIVE_%1").arg(m_userId), 11);
        m_data->PreviousDiveTime = 7200;
        // The folder holds the dive of the first block as well. The sum is 3661 less 39, or 3622
        // seconds, shown as 01:00:22; with the 7200 seconds set above it gives 10822, or 03:00:22.
        // If the negative time had been cut to zero before adding, the current sum would still
        // read 01:01:01.
        ASSERT_EQ(PrintIndex(Ids({m_data->AllDivesFolderId})), 0);
        bool zeroRow = false;
        for (const QString &line : Lines())
            zeroRow = zeroRow ||
                      (line.startsWith(QLatin1String("2 ")) && line.contains(QLatin1String(" 00:00:00 ")));
        EXPECT_TRUE(zeroRow) << Lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(SummaryLine(QStringLiteral("Starting:")),
                  QStringLiteral("Starting: 02:00:00 Starting: 10"));
        EXPECT_EQ(SummaryLine(QStringLiteral("Current:")), QStringLiteral("Current: 01:00:22 Current: 2"));
        EXPECT_EQ(SummaryLine(QStringLiteral("Total:")), QStringLiteral("Total: 03:00:22 Total: 12"));
    }
}

TEST_F(PrintReportsTest, EveryReportHeadsItsPagesWithTheUsersTitleOrTheApplicationsAndTheDate)
{
    const int dive = Dive({1, QStringLiteral("Reef"), 60, 10, 5});
    Item(ikLocation, QStringLiteral("Egypt"), m_data->AllDivesFolderId);
    // Each entry builds its own form when it is called, so the same checks run over four different
    // reports, and a further report needs only a line here.
    const std::vector<std::pair<const char *, std::function<int()>>> reports{
        {"dive index", [&] { return PrintIndex(Ids({dive})); }},
        {"locations", [&] { return exchange::CreateLocationsReport()->PrintReport(true, 0, m_data.get()); }},
        {"kits", [&] { return exchange::CreateDiveKitReport()->PrintReport(true, m_data.get(), ikDiveKit); }},
        {"gear", [&] { return exchange::CreateDiveGearReport()->PrintReport(true, m_data.get(), ikGear); }},
    };
    const QString today = QDate::currentDate().toString(platform::Regional().shortDateFormat);
    for (const auto &[what, print] : reports) {
        SCOPED_TRACE(what);
        TIniFile ini(platform::IniFilePath());
        // Removes the title that the round before has written. Without this, only the first report
        // would be tested with the application's title.
        ini.EraseSection(QStringLiteral("Print Settings"));
        ASSERT_EQ(print(), 0);
        EXPECT_TRUE(pdftext::LayoutText(LastPdf(), 1).contains(QLatin1String("Varvik Abyssor 2.0.0")));
        EXPECT_TRUE(pdftext::LayoutText(LastPdf(), 1).contains(today));
        // The title handed to the output is the application's, and it is checked before the user's
        // own one is set.
        EXPECT_EQ(m_output.Outputs().back().title, QStringLiteral("Varvik Abyssor 2.0.0"));
        ini.WriteString(QStringLiteral("Print Settings"), QStringLiteral("ReportTitle_%1").arg(m_userId),
                        QStringLiteral("Ann's Logbook"));
        // The other user's title sits under the same key with another id, so a report that read
        // the wrong id would print it.
        ini.WriteString(QStringLiteral("Print Settings"), QStringLiteral("ReportTitle_%1").arg(m_other.user),
                        QStringLiteral("Not mine"));
        ASSERT_EQ(print(), 0);
        const QString text = pdftext::LayoutText(LastPdf(), 1);
        EXPECT_TRUE(text.contains(QLatin1String("Ann's Logbook")));
        EXPECT_FALSE(text.contains(QLatin1String("Not mine")));
        const auto words = pdftext::Words(LastPdf());
        const auto *title = pdftext::Find(words, QStringLiteral("Ann's"));
        ASSERT_NE(title, nullptr);
        // The left margin is 36 points, which is half an inch. The user's title must start there
        // in each of the reports.
        EXPECT_NEAR(title->xMin, 36, 1.5) << "at the left margin";
    }
}

TEST_F(PrintReportsTest, ReportsPreviewOrPrintAsAskedAndAnswerMinusOneOnAnyFailure)
{
    const int dive = Dive({1, QStringLiteral("Reef"), 60, 10, 5});
    ASSERT_EQ(PrintIndex(Ids({dive}), false), 0);
    EXPECT_FALSE(m_output.Outputs().back().preview);
    ASSERT_EQ(exchange::CreateDiveGearReport()->PrintReport(false, m_data.get(), ikGear), 0);
    EXPECT_FALSE(m_output.Outputs().back().preview);
    // Kept to show below that the refused ids produced no output at all, and not merely the answer
    // -1.
    const size_t written = m_output.Outputs().size();
    // Ids that are no whole numbers never reach the query.
    EXPECT_EQ(PrintIndex({QStringLiteral("1) OR (1=1")}), -1);
    EXPECT_EQ(PrintIndex({QStringLiteral("")}), -1);
    EXPECT_EQ(m_output.Outputs().size(), written);
    FailingOutput failing;
    // Takes the place of the PDF output until the test ends. From here on each print reaches an
    // output that throws, both as a preview and as a printout.
    platform::ScopedService<platform::ReportOutput> scoped(failing);
    EXPECT_EQ(PrintIndex(Ids({dive})), -1);
    EXPECT_EQ(exchange::CreateLocationsReport()->PrintReport(true, 0, m_data.get()), -1);
    EXPECT_EQ(exchange::CreateDiveKitReport()->PrintReport(false, m_data.get(), ikDiveKit), -1);
    EXPECT_EQ(exchange::CreateDiveGearReport()->PrintReport(true, m_data.get(), ikGear), -1);
    // A missing logbook gives the same -1 and must not crash the report.
    EXPECT_EQ(exchange::CreateDiveGearReport()->PrintReport(true, nullptr, ikGear), -1);
    // The reports only answer with -1 and leave it to their caller to tell the user, so no dialog
    // may have been asked for.
    EXPECT_TRUE(m_dialogs.Calls().empty()) << "no message of the reports' own";
}

TEST_F(PrintReportsTest, PrintingFromNewFormsAgainAndAgainLeavesTheOpenDataSetsAsTheyWere)
{
    const int dive = Dive({1, QStringLiteral("Reef"), 60, 10, 5});
    const int location = Item(ikLocation, QStringLiteral("Egypt"), m_data->AllDivesFolderId);
    Item(ikSite, QStringLiteral("Ras"), location);
    const int kit = Item(ikDiveKit, QStringLiteral("Warm"), m_data->AllDivesFolderId);
    Item(ikGearLink, QStringLiteral("Fins"), kit);
    // Nothing is drawn or written, which keeps 1500 prints quick and leaves the data sets as the
    // only thing the test is about.
    CountingOutput counting;
    platform::ScopedService<platform::ReportOutput> scoped(counting);
    // Counted before the first print, so the queries of the very first form have to be given back
    // as well.
    const int before = OpenSlots(*m_data);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(PrintIndex(Ids({dive})), 0) << "print " << i;
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(exchange::CreateLocationsReport()->PrintReport(true, 0, m_data.get()), 0);
        ASSERT_EQ(exchange::CreateDiveKitReport()->PrintReport(true, m_data.get(), ikDiveKit), 0);
        ASSERT_EQ(exchange::CreateDiveGearReport()->PrintReport(true, m_data.get(), ikGear), 0);
    }
    // 600 prints of the index and 300 rounds of three other reports. The count shows that each one
    // really reached the output, so the equal number of open slots is not due to reports that gave
    // up early.
    EXPECT_EQ(counting.previews, 1500);
    EXPECT_EQ(OpenSlots(*m_data), before);
    // A form printing twice re-queries its own data sets instead of taking new ones.
    auto index = exchange::CreateDiveListReport();
    ASSERT_EQ(index->PrintReport(true, Ids({dive}), m_data.get()), 0);
    const int slot = index->DataSetNumber();
    ASSERT_EQ(index->PrintReport(true, Ids({dive}), m_data.get()), 0);
    EXPECT_EQ(index->DataSetNumber(), slot);
    // While the form lives it holds one slot, and the second print must not have taken another.
    // Destroying the form gives that slot back.
    EXPECT_EQ(OpenSlots(*m_data), before + 1);
    index.reset();
    EXPECT_EQ(OpenSlots(*m_data), before);
}

TEST_F(PrintReportsTest, LocationsListEveryLocationOfTheUserWithItsSites)
{
    const int egypt = Item(ikLocation, QStringLiteral("Egypt"), m_data->AllDivesFolderId,
                           {{QStringLiteral("MEMO"), QStringLiteral("Hot and dry")}});
    // Notes may be stored as rich text: \par starts a new line and \'e9 is the letter é, so this
    // prints as "Salt pier" and, under it, "Café". The markup and the font table must not appear.
    // The doubled backslashes are C++ escapes.
    const int bonaire =
        Item(ikLocation, QStringLiteral("Bonaire"), m_data->AllDivesFolderId,
             {{QStringLiteral("MEMO"), QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 "
                                                      "Salt pier\\par Caf\\'e9}")}});
    Item(ikLocation, QStringLiteral("Cyprus"), m_data->AllDivesFolderId); // no sites, no notes
    Item(ikSite, QStringLiteral("Ras Mohammed"), egypt);
    Item(ikSite, QStringLiteral("Thistlegorm"), egypt);
    Item(ikSite, QStringLiteral("Hilma Hooker"), bonaire);
    Item(ikLocation, QStringLiteral("Others place"), m_other.locations, {}, m_other.user);
    // This site belongs to the other user but lies under this user's location, so it is left out
    // only if the sites are filtered by user too and not just by their parent.
    Item(ikSite, QStringLiteral("Others site"), bonaire, {}, m_other.user);
    ASSERT_EQ(exchange::CreateLocationsReport()->PrintReport(true, 0, m_data.get()), 0)
        << m_reports.join(QLatin1Char('\n')).toStdString();
    KeepPicture(QStringLiteral("locations"));
    QStringList lines = Lines();
    lines.erase(lines.begin()); // the page header
    // The locations come in order of name, although Egypt was stored first. Each site has a line
    // of its own with "Sites:" repeated, and a location without sites, such as Cyprus, still gets
    // one such line with nothing after it.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Location Notes"), QStringLiteral("Bonaire Salt pier"),
                                  QStringLiteral("Café"), QStringLiteral("Sites: Hilma Hooker"),
                                  QStringLiteral("Cyprus"), QStringLiteral("Sites:"),
                                  QStringLiteral("Egypt Hot and dry"), QStringLiteral("Sites: Ras Mohammed"),
                                  QStringLiteral("Sites: Thistlegorm")}))
        << lines.join(QLatin1Char('\n')).toStdString();
    double width = 0, height = 0;
    ASSERT_TRUE(pdftext::PageSize(LastPdf(), width, height));
    EXPECT_NEAR(width, 595.3, 1) << "A4 portrait";
}

TEST_F(PrintReportsTest, DiveKitsListTheirContentsIndentedAndAKitWithoutContentsAlone)
{
    const int warm = Item(ikDiveKit, QStringLiteral("Warm water"), m_data->AllDivesFolderId,
                          {{QStringLiteral("MEMO"), QStringLiteral("For the tropics")}});
    Item(ikDiveKit, QStringLiteral("Cold water"), m_data->AllDivesFolderId);
    Item(ikGearLink, QStringLiteral("Fins"), warm, {{QStringLiteral("MEMO"), QStringLiteral("Open heel")}});
    Item(ikGearLink, QStringLiteral("Shorty"), warm);
    const int dive = Dive({1, QStringLiteral("Reef"), 60, 10, 5});
    // A gear link under a dive and not under a kit. It has the same type as a kit's contents, so
    // it shows that the report goes by the parent.
    Item(ikGearLink, QStringLiteral("Logged torch"), dive);
    Item(ikDiveKit, QStringLiteral("Others kit"), m_other.diveGear, {}, m_other.user);
    ASSERT_EQ(exchange::CreateDiveKitReport()->PrintReport(true, m_data.get(), ikDiveKit), 0);
    KeepPicture(QStringLiteral("dive_kits"));
    QStringList lines = Lines();
    lines.erase(lines.begin());
    // Sorted by name, so "Cold water" comes before "Warm water", which was stored first. The kit
    // without contents takes a single line and is not dropped.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Dive Kits"), QStringLiteral("Name"),
                                  QStringLiteral("Cold water"), QStringLiteral("Warm water For the tropics"),
                                  QStringLiteral("Fins Open heel"), QStringLiteral("Shorty")}))
        << lines.join(QLatin1Char('\n')).toStdString();
    const auto words = pdftext::Words(LastPdf());
    // The simplified lines have lost their leading blanks, so the indent is checked by position:
    // the contents start more than 10 points to the right of the kit's name.
    EXPECT_GT(pdftext::Find(words, QStringLiteral("Fins"))->xMin,
              pdftext::Find(words, QStringLiteral("Warm"))->xMin + 10)
        << "contents indented";
}

TEST_F(PrintReportsTest, GearListsNameManufacturerPurchaseAndNotesAndOnlyHeadingsWithoutGear)
{
    // With no gear stored the report still answers 0 and prints one page with the headings alone.
    ASSERT_EQ(exchange::CreateDiveGearReport()->PrintReport(true, m_data.get(), ikGear), 0);
    EXPECT_EQ(pdftext::PageCount(LastPdf()), 1);
    QStringList lines = Lines();
    lines.erase(lines.begin());
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Dive Gear"),
                                  QStringLiteral("Name Manufacturer Date purchased Notes")}));

    // For gear, T_CUSTOM2 holds the manufacturer and STARTTIME the date of purchase, which is
    // printed without a time of day.
    Item(ikGear, QStringLiteral("Regulator"), m_data->AllDivesFolderId,
         {{QStringLiteral("T_CUSTOM2"), QStringLiteral("Acme")},
          {QStringLiteral("STARTTIME"), static_cast<double>(TDateTime::EncodeDate(2006, 5, 4))},
          {QStringLiteral("MEMO"), QStringLiteral("Serviced yearly")}});
    Item(ikGear, QStringLiteral("Computer"), m_data->AllDivesFolderId,
         {{QStringLiteral("STARTTIME"), static_cast<double>(TDateTime::EncodeDate(2007, 1, 2))}});
    Item(ikGear, QStringLiteral("Others gear"), m_other.diveGear, {}, m_other.user);
    ASSERT_EQ(exchange::CreateDiveGearReport()->PrintReport(true, m_data.get(), ikGear), 0);
    KeepPicture(QStringLiteral("dive_gear"));
    lines = Lines();
    lines.erase(lines.begin());
    // The computer has neither manufacturer nor notes, so its line closes up to the name and date.
    // It was stored second and still comes first, by name.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Dive Gear"),
                                  QStringLiteral("Name Manufacturer Date purchased Notes"),
                                  QStringLiteral("Computer 2.1.2007"),
                                  QStringLiteral("Regulator Acme 4.5.2006 Serviced yearly")}))
        << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PrintReportsTest, TheScreenPreviewShowsTheDiveIndexModallyAndReturnsWhenClosed)
{
    for (int n = 1; n <= 30; ++n)
        Dive({n, QStringLiteral("Reef"), 600.0 * n, 10.0 + n, 5});
    platform::ScreenReportOutput screen;
    platform::ScopedService<platform::ReportOutput> scoped(screen);
    bool shown = false;
    // The timer has to be started before the print, because the preview is modal and PrintIndex
    // does not return until it is closed. The function therefore runs inside the dialog's own
    // event loop, where it finds the window, checks it and closes it.
    QTimer::singleShot(300, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<QPrintPreviewDialog *>(window);
                preview && preview->isVisible()) {
                shown = true;
                // The desktop print dialog offers the document name less its last ".suffix" as the file to
                // print to: the title's version must stay whole in it.
                const QRegularExpressionMatch suffix =
                    QRegularExpression(QStringLiteral("^(.*)\\.\\S+$")).match(preview->printer()->docName());
                // If the document name were just the title, the pattern would take ".0" for a
                // suffix and leave "Varvik Abyssor 2.0". A further ending after the title is taken
                // off instead, and the whole version remains.
                EXPECT_EQ(suffix.hasMatch() ? suffix.captured(1) : preview->printer()->docName(),
                          QStringLiteral("Varvik Abyssor 2.0.0"));
                preview->resize(1100, 800);
                // Lets the dialog lay itself out at its new size, since otherwise the picture
                // could show the old layout.
                QApplication::processEvents();
                EXPECT_TRUE(
                    preview->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/dive_index_preview.png")));
                // Ends the modal loop; without it the call of PrintIndex below would go on
                // waiting.
                preview->reject();
            }
    });
    EXPECT_EQ(PrintIndex(Ids({m_data->AllDivesFolderId})), 0);
    // The checks inside the timer run only if a preview was found, so this line fails the test
    // when the print came back without having shown one.
    EXPECT_TRUE(shown);
}
