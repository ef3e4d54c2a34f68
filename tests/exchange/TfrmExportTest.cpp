// The export dialog offscreen: the filter and extension rules, the per-log names, the rows that are
// exported, the progress bar and exported list, and the export archive checked with Info-ZIP and xmllint
// and read back by the data module's import.
#include "ExchangeTestSupport.h"

#include "exchange/TfrmExport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace
{

// What a finished program gave back; an exitCode of -1 stands for a run that did not finish.
struct ToolRun {
    int exitCode;
    QString output;
};

// Waits up to 30 seconds. waitForFinished is also false when the program cannot be started, so a
// tool that is not installed gives -1 too and fails the check of its exit code instead of blocking
// the test.
ToolRun RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Error output joins the normal output, so that a failed check can print what the tool
    // complained about.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {-1, QStringLiteral("did not finish")};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

QStringList TopLevelTexts(QTreeWidget *tree, int column)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(column);
    return texts;
}

} // namespace

// Joins the dialog to the fixture's logbook and to scripted file dialogs. A test adds rows with
// AddLog, chooses path and format with Browse and then presses Export; the files and the dialog's
// widgets show the result.
class TfrmExportTest : public ExchangeTest
{
protected:
    TfrmExportTest() : m_zone("UTC")
    {
        FillUser();
        m_form.SetDB(m_data.get());
    }

    // The save dialog answered with the path and filter, then Browse pressed.
    void Browse(const QString &path, int filterIndex)
    {
        // The answer has to be queued before the click, because the click asks for it at once. The
        // filter index counts from 1: 1 is VKB, 2 CSV, 3 ZXL and 4 ZXU.
        m_dialogs.AnswerSaveFile(platform::FileSaveAnswer{path, filterIndex});
        m_form.btnBrowseClick();
    }

    // Declared before the form, so the time zone is set before the dialog is built and is put back
    // only after the dialog is gone.
    ScopedTimeZone m_zone;
    TfrmExport m_form;
};

TEST_F(TfrmExportTest, CsvWritesOneFilePerLogNamedAfterItsTitle)
{
    m_form.AddLog(StoreAirDive(), QStringLiteral("Dive 1"));
    m_form.AddLog(StoreNitroxDive(), QStringLiteral("Blue Hole: 2nd dive"));
    Browse(Path(QStringLiteral("trip")), 2);
    EXPECT_EQ(m_form.lblFormat->text(), QStringLiteral("CSV"));
    // The field keeps the path as chosen; the title and the extension are added when the files are
    // written.
    EXPECT_EQ(m_form.txtFilename->text(), Path(QStringLiteral("trip")));
    ASSERT_EQ(m_dialogs.Calls().size(), 1u);
    EXPECT_EQ(m_dialogs.Calls()[0].save.filter, TfrmExport::SaveFilter());
    // The name proposed in the save dialog as long as nothing else was chosen.
    EXPECT_EQ(m_dialogs.Calls()[0].save.fileName, QStringLiteral("Divelogs"));

    m_form.btnExportClick();
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("trip(Dive 1).CSV"))));
    // The colon of the title becomes a hyphen in the file name, while the exported list below
    // still shows the title unchanged.
    EXPECT_TRUE(ReadFile(Path(QStringLiteral("trip(Blue Hole- 2nd dive).CSV")))
                    .startsWith("SampleTime,Depth,Temperature,Pressure,Bookmark\r"));
    EXPECT_EQ(m_form.pagExportWizard->currentIndex(), 1);
    EXPECT_EQ(TopLevelTexts(m_form.dbtExportedLogs, 0),
              (QStringList{QStringLiteral("Dive 1"), QStringLiteral("Blue Hole: 2nd dive")}));
    // The bar runs over the number of logs and ends full; it is hidden after the run, but its
    // values can still be read.
    EXPECT_EQ(m_form.ProgressBarExportLogs->maximum(), 2);
    EXPECT_EQ(m_form.ProgressBarExportLogs->value(), 2);
    EXPECT_TRUE(m_form.ProgressBarExportLogs->isHidden());
    EXPECT_TRUE(m_form.btnClose->isEnabled());
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
}

TEST_F(TfrmExportTest, TheFilterDecidesTheFormatAndTheExtensionRuleTheName)
{
    const int id = StoreNitroxDive();
    m_form.AddLog(id, QStringLiteral("Reef (deep)"));

    // A name with its own three-character extension keeps it, whatever the filter.
    Browse(Path(QStringLiteral("trip.txt")), 4);
    EXPECT_EQ(m_form.lblFormat->text(), QStringLiteral("ZXU")) << "the label names the form written";
    m_form.btnExportClick();
    // The parentheses in the name enclose the title, so those within the title become blanks:
    // "Reef (deep)" gives "Reef", two blanks, "deep" and one more blank.
    const QByteArray zxu = ReadFile(Path(QStringLiteral("trip(Reef  deep ).txt")));
    EXPECT_TRUE(zxu.contains("|ZXU|")) << zxu.left(80).constData();

    // Three letters without a dot take the filter's extension.
    Browse(Path(QStringLiteral("abc")), 3);
    EXPECT_EQ(m_form.lblFormat->text(), QStringLiteral("ZXL"));
    m_form.btnExportClick();
    // A ZXL export goes to one file that bears no title, unlike CSV and ZXU, whose names carry the
    // log's title in parentheses.
    EXPECT_TRUE(ReadFile(Path(QStringLiteral("abc.ZXL"))).contains("|ZXL|"));
    // The list shows the stored title that the writer reports; the file name came from the row.
    EXPECT_EQ(TopLevelTexts(m_form.dbtExportedLogs, 0), QStringList{QStringLiteral("Blue Hole: 2nd dive")})
        << "every run empties the exported list first";
}

TEST_F(TfrmExportTest, TypeLabelFollowsEveryChosenFilter)
{
    // One form goes through all the choices, so the label also has to change back. The last two
    // pairs have no extension and a foreign one, where only the filter can give the format.
    const std::pair<const char *, int> choices[] = {{"trip.CSV", 2}, {"trip.ZXL", 3}, {"trip.ZXU", 4},
                                                    {"trip.VKB", 1}, {"trip", 2},     {"trip.txt", 3}};
    // Read with the same index as choices, so both arrays need the same length and order.
    const char *expected[] = {"CSV", "ZXL", "ZXU", "VKB", "CSV", "ZXL"};
    for (std::size_t i = 0; i < std::size(choices); ++i) {
        Browse(Path(QLatin1String(choices[i].first)), choices[i].second);
        EXPECT_EQ(m_form.lblFormat->text(), QLatin1String(expected[i])) << choices[i].first;
    }
}

TEST_F(TfrmExportTest, SelectedRowsAreExportedElseAllRows)
{
    // One dive stands in all five rows: the export works by row, so the same log may appear
    // several times.
    const int id = StoreAirDive();
    for (int i = 0; i < 5; ++i)
        m_form.AddLog(id, QStringLiteral("Log %1").arg(i));
    Browse(Path(QStringLiteral("sel.ZXL")), 3);
    m_form.dbtExportLogs->topLevelItem(1)->setSelected(true);
    m_form.dbtExportLogs->topLevelItem(3)->setSelected(true);
    // Has to exist before the export starts to catch its events. Each exported row gives one: two
    // for the selected rows, then five when nothing is selected.
    ProgressRecorder progress;
    m_form.btnExportClick();
    EXPECT_EQ(progress.m_events.size(), 2u);
    EXPECT_EQ(TopLevelTexts(m_form.dbtExportedLogs, 0).size(), 2);

    m_form.dbtExportLogs->clearSelection();
    // Without this the two events of the first run would be added to the five of the second.
    progress.m_events.clear();
    m_form.btnExportClick();
    EXPECT_EQ(progress.m_events.size(), 5u);
    // Ends the test here if the list is empty, since back() on an empty vector is undefined.
    ASSERT_FALSE(progress.m_events.empty());
    EXPECT_EQ(progress.m_events.back().count, 5);
}

TEST_F(TfrmExportTest, NoRowsDoesNothing)
{
    m_form.btnExportClick();
    // With no rows the wizard does not move on to its results page.
    EXPECT_EQ(m_form.pagExportWizard->currentIndex(), 0);
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.VKB")}).isEmpty());
}

TEST_F(TfrmExportTest, ArchiveHoldsOneValidMessagePerWrittenLogAndLeavesTheFolderAsItWas)
{
    const int first = StoreNitroxDive();
    const int third = StoreAirDive();
    m_form.AddLog(first, QStringLiteral("Blue Hole: 2nd dive"));
    // No dive has this id. The row is skipped but uses up its number, so the archive holds 0.xml
    // and 2.xml without a 1.xml, and the progress bar still counts to 3.
    m_form.AddLog(999999, QStringLiteral("Gone"));
    m_form.AddLog(third, QStringLiteral("Dive 1"));
    {
        // A file of the user under the name of the first entry. The inner block closes it before
        // the export, and its text is compared afterwards to show that it was not overwritten.
        QFile own(Path(QStringLiteral("0.xml")));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("my own notes");
    }
    Browse(Path(QStringLiteral("trip.VKB")), 1);
    // Hidden entries are listed too, so that a temporary file with a leading dot would be noticed
    // in the comparison.
    const QStringList before =
        QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    m_form.btnExportClick();

    const QString archive = Path(QStringLiteral("trip.VKB"));
    // The option -t reads every entry and checks it against its checksum; -Z1 below prints just
    // the names, one to a line.
    const ToolRun test = RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
    const ToolRun list = RunTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    EXPECT_EQ(list.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("0.xml"), QStringLiteral("2.xml")}));
    EXPECT_EQ(TopLevelTexts(m_form.dbtExportedLogs, 0),
              (QStringList{QStringLiteral("Blue Hole: 2nd dive"), QStringLiteral("Dive 1")}));
    EXPECT_EQ(m_form.ProgressBarExportLogs->value(), 3);

    EXPECT_EQ(ReadFile(Path(QStringLiteral("0.xml"))), QByteArray("my own notes"));
    QStringList added = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Taking away what was there before leaves what the run added, which has to be the archive
    // alone.
    for (const QString &name : before)
        added.removeAll(name);
    EXPECT_EQ(added, QStringList{QStringLiteral("trip.VKB")}) << "no temporary file of the run is left";

    // A folder of its own for unpacking, because the export folder already has a 0.xml with other
    // contents.
    QTemporaryDir out;
    ASSERT_EQ(
        RunTool(QStringLiteral("unzip"), {QStringLiteral("-q"), archive, QStringLiteral("-d"), out.path()})
            .exitCode,
        0);
    const int logs = Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33"));
    for (const QString &entry : {QStringLiteral("0.xml"), QStringLiteral("2.xml")}) {
        const ToolRun lint =
            RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), out.filePath(entry)});
        EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();
        // Both dives are still in the logbook, yet with false as the second argument each message
        // is stored once more, which gives the two additional items counted below.
        EXPECT_EQ(m_data->Import_DiveLogAsXML(out.filePath(entry), false), 0) << entry.toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = 33")), logs + 2);
}

TEST_F(TfrmExportTest, WithoutBrowsingTheArchiveIsDivelogsInTheCurrentFolder)
{
    // The current folder belongs to the whole process. It is put back before the checks, which
    // therefore name the archive by its full path, and later tests start from the usual folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    m_form.AddLog(StoreAirDive(), QStringLiteral("Dive 1"));
    m_form.btnExportClick();
    QDir::setCurrent(previous);
    EXPECT_EQ(RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), Path(QStringLiteral("Divelogs.VKB"))})
                  .exitCode,
              0);
}

TEST_F(TfrmExportTest, AnArchiveThatCannotBeWrittenIsShownAndAnEarlierOneStays)
{
    m_form.AddLog(StoreAirDive(), QStringLiteral("Dive 1"));
    // The folder "missing" does not exist, so the archive cannot be created there.
    Browse(Path(QStringLiteral("missing/trip.VKB")), 1);
    m_form.btnExportClick();
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_TRUE(m_dialogs.Messages()[0].contains(Path(QStringLiteral("missing/trip.VKB"))));

    // Nothing that loads: an earlier archive is not replaced by an empty one.
    {
        QFile earlier(Path(QStringLiteral("old.VKB")));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier archive");
    }
    // Leaves a single row whose dive cannot be loaded, so the run has nothing to put into an
    // archive.
    m_form.dbtExportLogs->clear();
    m_form.AddLog(999999, QStringLiteral("Gone"));
    Browse(Path(QStringLiteral("old.VKB")), 1);
    m_form.btnExportClick();
    EXPECT_EQ(ReadFile(Path(QStringLiteral("old.VKB"))), QByteArray("earlier archive"));
    // One message from the failed path above and one from this run, since the fixture collects
    // them over the whole test.
    EXPECT_EQ(m_dialogs.Messages().size(), 2);
}

TEST_F(TfrmExportTest, AFailedTextFileIsNamedInTheMessage)
{
    m_form.AddLog(StoreAirDive(), QStringLiteral("Dive 1"));
    // The same missing folder on the text road, where the message has to name the file as well.
    Browse(Path(QStringLiteral("missing/trip.ZXL")), 3);
    m_form.btnExportClick();
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_TRUE(m_dialogs.Messages()[0].contains(Path(QStringLiteral("missing/trip.ZXL"))));
}

// Both pages drawn offscreen on a logbook with dives; QZ_SCREENSHOT_DIR keeps the pictures for a look.
TEST_F(TfrmExportTest, BothPagesShowTheirRows)
{
    m_form.AddLog(StoreNitroxDive(), QStringLiteral("Blue Hole: 2nd dive"));
    m_form.AddLog(StoreAirDive(), QStringLiteral("Dive 1"));
    Browse(Path(QStringLiteral("trip")), 3);
    m_form.show();
    const QImage page0 = m_form.grab().toImage();
    m_form.btnExportClick();
    const QImage page1 = m_form.grab().toImage();
    // The results page differs from the first but keeps the size of the window.
    EXPECT_EQ(page0.size(), page1.size());
    EXPECT_NE(page0, page1);
    EXPECT_TRUE(m_form.dbtExportedLogs->isVisible());
    const QString folder = qEnvironmentVariable("QZ_SCREENSHOT_DIR");
    // With the variable unset or empty nothing is written, and the test checks just the drawing.
    if (!folder.isEmpty()) {
        page0.save(folder + QStringLiteral("/export-page0.png"));
        page1.save(folder + QStringLiteral("/export-page1.png"));
    }
}

TEST_F(TfrmExportTest, TheFactoryListsDiveLogsAndShortcutTargetsOnly)
{
    // The four lists belong together by position: ids, types, names and shortcut targets. Item 5
    // of type 33 is listed as it is, item 6 of type 3 is dropped, and item 7 of type 55 is listed
    // under its target 42 but keeps its own name "Link".
    const std::unique_ptr<TfrmExport> form = exchange::CreateExportDialog(
        nullptr, m_data.get(), {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")},
        {QStringLiteral("33"), QStringLiteral("3"), QStringLiteral("55")},
        {QStringLiteral("Log"), QStringLiteral("Folder"), QStringLiteral("Link")},
        {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("42")});
    EXPECT_EQ(TopLevelTexts(form->dbtExportLogs, 0),
              (QStringList{QStringLiteral("5"), QStringLiteral("42")}));
    EXPECT_EQ(TopLevelTexts(form->dbtExportLogs, 1),
              (QStringList{QStringLiteral("Log"), QStringLiteral("Link")}));
    EXPECT_EQ(form->pagExportWizard->currentIndex(), 0);
    EXPECT_EQ(form->txtFilename->text(), QStringLiteral("Divelogs"));
}
