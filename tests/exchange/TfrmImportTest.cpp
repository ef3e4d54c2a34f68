// The import wizard offscreen: the page flow, the browse dialogs, the run of both roads with its texts and
// summary, the state restored however a run ends, the archive road on archives of the export dialog, of
// Info-ZIP and of hostile writers, and one run end to end through the export library on a logbook of the
// previous version.
#include "ImportTestSupport.h"

#include "DateTimeSerial.h"
#include "LegacyLogbookBuilder.h"
#include "datastore/helpers/FixString.h"
#include "exchange/ImportArchive.h"
#include "exchange/TImportMessages.h"
#include "exchange/TfrmExport.h"
#include "exchange/TfrmImport.h"
#include "platform/ZipArchive.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace
{

// One entry for WriteArchive: the name goes into the archive unchanged, also when it holds folder
// parts or leads out of a folder.
struct Entry {
    QString name;
    QByteArray bytes;
};

// An archive written entry by entry under the names given, deflated or stored.
void WriteArchive(const QString &path, const std::vector<Entry> &entries, bool deflate = true)
{
    QuaZip zip(path);
    // An ASSERT leaves this function only, not the calling test, and compiles here because the
    // function returns void.
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const Entry &e : entries) {
        QuaZipFile file(&zip);
        // The last two arguments are the method and the level. Method 0 stores the bytes as they
        // are, so a test can find and change them in the finished file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(e.name), nullptr, 0,
                              deflate ? Z_DEFLATED : 0, deflate ? Z_DEFAULT_COMPRESSION : 0));
        file.write(e.bytes);
        file.close();
    }
    zip.close();
    // Closing writes the archive's directory, so the error can be judged only after it.
    ASSERT_EQ(zip.getZipError(), ZIP_OK);
}

// Sorted by name and with hidden entries, so that two lists taken before and after a run can be
// compared directly.
QStringList FolderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs the tool with the folder as its working directory, which lets zip store names relative to
// it. A tool that cannot start or takes longer than 30 seconds gives -1.
int RunTool(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return -1;
    return process.exitCode();
}

} // namespace

// Drives the wizard through its buttons on the logbook of the base fixture. On the
// previous-version road the conversion is replaced by a function that records the call, lets the
// test write the CSV set and returns a chosen code; the archive road runs unchanged.
class TfrmImportTest : public ImportTest
{
protected:
    TfrmImportTest()
    {
        m_form.SetDB(m_data.get());
        // The function reads m_writeSet and m_exportResult when the wizard calls it, so a test can
        // set them after construction and right before Run. The folder handed to m_writeSet ends
        // in a slash.
        m_form.ExportLog = [this](const QString &exportName, const QString &oldDatabase) {
            m_exportName = exportName;
            m_oldDatabase = oldDatabase;
            ++m_exportCalls;
            if (m_writeSet)
                m_writeSet(QFileInfo(exportName).absolutePath() + QLatin1Char('/'));
            return m_exportResult;
        };
    }

    // A dive of the logbook with its own dive computer number and day; its ITEMID.
    int StoreDive(int dcNumber, int day)
    {
        FixtureDive dive = MakeFixtureDive(30, 20);
        // The number of the dive computer and the day differ from dive to dive, while the serial
        // number is shared; this gives each stored dive an identity by which the import can know
        // it again.
        dive.log.dcDiveNumber = dcNumber;
        dive.log.serialNumber = 4242;
        dive.log.startTime =
            TDateTime::EncodeDate(2020, 1, day).Val() + TDateTime::EncodeTime(10, 0, 0, 0).Val();
        // Date values count in days, so 0.02 is a dive of 28.8 minutes.
        dive.log.endTime = dive.log.startTime.Val() + 0.02;
        dive.log.parentId = m_data->AllDivesFolderId;
        return SaveDive(dive);
    }
    // The dive as the XML message that the archives hold. The dive has to be in the logbook at
    // this moment, so tests build their archives first and delete the dives afterwards. The file
    // is removed again and does not appear in later folder lists.
    QByteArray Message(int logId)
    {
        const QString file = Path(QStringLiteral("message-%1.xml").arg(logId));
        EXPECT_EQ(m_data->Export_DiveLogAsXML(logId, file), 0);
        QByteArray bytes = ReadFile(file);
        QFile::remove(file);
        return bytes;
    }
    int Dives() { return Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = ?"), {int(ikDiveLog)}); }
    // Removes the row in ITEMS, after which the dive counts as not stored and can be imported
    // again.
    void DeleteDive(int id) { Exec(QStringLiteral("DELETE FROM ITEMS WHERE ITEMID = ?"), {id}); }

    // Page 2 with the file and the action, then Next.
    void Run(int action, const QString &file)
    {
        m_form.SetAction(action);
        m_form.btnNext1Click();
        m_form.txtFilename->setText(file);
        // The whole import runs inside this click, so the summary and the logbook can be checked
        // as soon as Run returns.
        m_form.btnNext2Click();
    }
    QString Summary() const { return m_form.txtItems->text(); }
    QWidget *Page() const { return m_form.pagImportWizard->currentWidget(); }
    // Whether the run left the wizard and the tree as they must be after any end.
    void ExpectRestored()
    {
        EXPECT_TRUE(m_form.btnFinish->isEnabled());
        // The override cursors form a stack; nullptr means that each one set by the run was taken
        // off again.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(m_data->GetDataSet(m_data->TreeSlot)->ControlsDisabled());
        // The name is empty when no conversion was started, as on the archive road; then there is
        // no CSV folder to look for.
        if (!m_exportName.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_exportName).absolutePath()))
                << "the CSV set is removed";
        }
    }
    // A file that exists and is no logbook. This is enough where the conversion is replaced, since
    // the wizard itself checks for the file before it calls it, and it serves as a damaged file
    // where the real library runs.
    QString OldLogbook()
    {
        const QString path = Path(QStringLiteral("old.kvr"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("previous version");
        return path;
    }

    TfrmImport m_form;
    // 0 is success; a negative value makes the wizard stop before it reads a CSV file.
    int m_exportResult = 0;
    int m_exportCalls = 0;
    QString m_exportName, m_oldDatabase;
    // Left empty, it gives a run whose conversion writes no files.
    std::function<void(const QString &folder)> m_writeSet;
};

// ------------------------------------------------------------------------------------------ page flow

TEST_F(TfrmImportTest, PagesFollowTheButtonsAndTheItemsGroupKeepsItsMarks)
{
    EXPECT_EQ(Page(), m_form.Import1);
    EXPECT_EQ(m_form.Action(), 0);
    EXPECT_FALSE(m_form.btnBack->isEnabled());
    EXPECT_TRUE(m_form.chkDiveLogs->isChecked());
    // These boxes are not offered but still exist and take effect: other tests check the one for
    // boats by code and get boats imported.
    for (QCheckBox *hidden : {m_form.chkSimulations, m_form.chkBoats, m_form.chkBuddies,
                              m_form.chkDiveMasters, m_form.chkWeather})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    m_form.btnNext1Click();
    EXPECT_EQ(Page(), m_form.Import2);
    m_form.btnBack2Click();
    EXPECT_EQ(Page(), m_form.Import1);

    // Set before the action changes. The group is hidden for action 1 and comes back for action 0
    // with this mark and the one for the dive logs unchanged.
    m_form.chkSites->setChecked(true);
    m_form.SetAction(1);
    EXPECT_EQ(m_form.lblChoiseDesc->text(), FixString(13408));
    // isHidden asks for the widget's own state; isVisible would be false here in any case, as the
    // form was never shown.
    EXPECT_TRUE(m_form.grpItems->isHidden());
    m_form.SetAction(0);
    EXPECT_EQ(m_form.lblChoiseDesc->text(), FixString(13407));
    EXPECT_FALSE(m_form.grpItems->isHidden());
    EXPECT_TRUE(m_form.chkSites->isChecked());
    EXPECT_TRUE(m_form.chkDiveLogs->isChecked());
}

TEST_F(TfrmImportTest, BrowseOffersTheFilterOfTheAction)
{
    // A home of the test's own: with no Documents folder in it the dialog starts at home, since the file
    // dialog would take the missing folder's name for a file name.
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    const QString testHome = Path(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(testHome));
    qputenv("HOME", QFile::encodeName(testHome));
    // Without this variable Qt looks for the user folders' settings under HOME, which now is the
    // test's own folder; otherwise the real settings could still name another Documents folder.
    qunsetenv("XDG_CONFIG_HOME");
    // The destructor puts the environment back even when an ASSERT leaves the test early. An empty
    // config is taken as a variable that was not set, and is removed again.
    struct Restore {
        QByteArray home, config;
        ~Restore()
        {
            qputenv("HOME", home);
            if (config.isEmpty())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", config);
        }
    } restore{home, config};
    // Asked after HOME was changed, so the path lies in the test's home, where nothing has been
    // created yet.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(QFileInfo::exists(documents));
    struct Case {
        int action;
        QString filter;
        bool documentsExist;
    };
    // The order matters: the first case needs the folder to be absent, and the second creates it
    // and does not remove it.
    const Case cases[] = {{0, TfrmImport::KvrFilter(), false}, {1, TfrmImport::VkbFilter(), true}};
    for (const auto &[action, filter, documentsExist] : cases) {
        if (documentsExist) {
            ASSERT_TRUE(QDir().mkpath(documents));
        }
        m_form.SetAction(action);
        m_dialogs.AnswerOpenFile(Path(QStringLiteral("logbook%1").arg(action)));
        m_form.btnBrowseClick();
        ASSERT_FALSE(m_dialogs.Calls().empty());
        EXPECT_EQ(m_dialogs.Calls().back().file.filter, filter);
        EXPECT_EQ(m_dialogs.Calls().back().file.initialFolder, documentsExist ? documents : testHome)
            << action;
        EXPECT_TRUE(QFileInfo(m_dialogs.Calls().back().file.initialFolder).isDir());
        EXPECT_EQ(m_form.txtFilename->text(), Path(QStringLiteral("logbook%1").arg(action)));
    }
    // Cancel keeps the name.
    m_form.btnBrowseClick();
    // No answer was queued for the last click, so the dialog ends as cancelled and the name chosen
    // for action 1 stays.
    EXPECT_EQ(m_form.txtFilename->text(), Path(QStringLiteral("logbook1")));
    EXPECT_EQ(TfrmImport::KvrFilter(), QStringLiteral("Dive logs|*.kvr"));
    EXPECT_EQ(TfrmImport::VkbFilter(), QStringLiteral("Varvik Dive Export file (.VKB)|*.VKB"));
}

TEST_F(TfrmImportTest, AMissingFileIsNamedAndTheWizardStaysOnItsPage)
{
    const QString missing = Path(QStringLiteral("none.kvr"));
    // The file is checked before anything else: the message names it, page 2 stays open for a
    // correction, and the conversion is not called.
    Run(0, missing);
    EXPECT_EQ(Messages(),
              QStringList{QStringLiteral("File %1 does not exists, please check file name.").arg(missing)});
    EXPECT_EQ(Page(), m_form.Import2);
    EXPECT_EQ(m_exportCalls, 0);
}

// ------------------------------------------------------------------------------ previous-version road

TEST_F(TfrmImportTest, ANegativeExportResultIsShownAndNothingElseHappens)
{
    // A code with a known meaning. It appears with its number in the message box, and without it
    // on the results page.
    m_exportResult = -20;
    Run(0, OldLogbook());
    EXPECT_EQ(m_exportCalls, 1);
    EXPECT_EQ(m_oldDatabase, Path(QStringLiteral("old.kvr")));
    EXPECT_EQ(QFileInfo(m_exportName).fileName(), QStringLiteral("export.csv"));
    // The two blanks on each side of the number belong to the message.
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Import error (retcode=  -20  )\n\n"
                                                     "The logbook file was not found.")});
    EXPECT_EQ(Page(), m_form.Import3);
    EXPECT_EQ(Summary(), QStringLiteral("The import failed.\n\nThe logbook file was not found."));
    EXPECT_EQ(Dives(), 0);
    ExpectRestored();
}

// A result code, what could be learned from the old file, and the text expected for both. Facts
// left as {} stand for a file of which neither the version nor a missing table is known.
struct ConversionCase {
    int code;
    exchange::OldLogbookFacts facts;
    const char *meaning;
};

// Shows the code together with the facts, since the same code occurs with different facts and then
// has another text.
void PrintTo(const ConversionCase &c, std::ostream *os)
{
    *os << c.code << " (version " << c.facts.version << ", missing '" << c.facts.missingTable.toStdString()
        << "')";
}

class ConversionMessages : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(ConversionMessages, SayWhatTheCodeMeans)
{
    EXPECT_EQ(exchange::ConversionFailureText(GetParam().code, GetParam().facts),
              QString::fromUtf8(GetParam().meaning));
}

// Shared by the cases of several codes, because different read errors mean the same to the user.
const char *const Damaged = "The file is damaged or is not a logbook of the previous version.";

// The version is held as tens and units, so 12 is shown as 1.2 and 30 as 3.0; without one the text
// leaves it out. From -101 to -110 the code names the file by its place in the set: -104 is the
// fourth, export$NOT.CSV, and -110 the tenth, export$KIT2.CSV. The same ending can differ by
// group: -2002 is a damaged file, -3002 a missing table. A code without a rule, such as -7, gets
// the general text.
INSTANTIATE_TEST_SUITE_P(
    EveryCode, ConversionMessages,
    ::testing::Values(ConversionCase{-1, {}, "The conversion of the logbook could not be started."},
                      ConversionCase{-10, {}, "The name of the converted files is too long."},
                      ConversionCase{-20, {}, "The logbook file was not found."},
                      ConversionCase{-101, {}, "The converted file export.CSV could not be written."},
                      ConversionCase{-104, {}, "The converted file export$NOT.CSV could not be written."},
                      ConversionCase{-110, {}, "The converted file export$KIT2.CSV could not be written."},
                      ConversionCase{-1000, {12, {}}, "This logbook's version (1.2) cannot be imported."},
                      ConversionCase{-1000, {30, {}}, "This logbook's version (3.0) cannot be imported."},
                      ConversionCase{-1000, {}, "This logbook's version cannot be imported."},
                      ConversionCase{-2002, {}, Damaged}, ConversionCase{-2036, {}, Damaged},
                      ConversionCase{-2046, {}, Damaged}, ConversionCase{-2047, {}, Damaged},
                      ConversionCase{-2005, {}, "The file may not be read."},
                      ConversionCase{-2090, {}, "The file could not be read from the disk."},
                      ConversionCase{-3033, {}, Damaged}, ConversionCase{-3046, {}, Damaged},
                      ConversionCase{-3057, {}, Damaged},
                      ConversionCase{-3002, {14, QStringLiteral("PROFILE")}, "The table PROFILE is missing."},
                      ConversionCase{-3002, {14, {}}, "A table of the logbook is missing."},
                      ConversionCase{-4046, {}, "The dive kits of the logbook are damaged."},
                      ConversionCase{-5002, {14, QStringLiteral("GEARBAG")}, "The table GEARBAG is missing."},
                      ConversionCase{-5046, {}, Damaged},
                      ConversionCase{-8091, {}, "The file could not be read from the disk."},
                      ConversionCase{-7, {}, "The logbook could not be converted."}));

TEST_F(TfrmImportTest, AFailedConversionSaysWhyAndTheResultsPageThatItFailed)
{
    // A logbook of a version the library refuses, converted by the library itself.
    tpstest::LegacyLogbookBuilder old("1.2");
    const QString tooOld = Path(QStringLiteral("old12.kvr"));
    old.save(tooOld.toStdString());
    // A file of the run time that lacks the profile table.
    tpstest::TopSpeedWriter writer;
    // The version table says 1.4, so the version alone does not rule the file out; with DIVES
    // present, PROFILE is the table reported as missing.
    writer.addTable("VKVERSION", "VER").text("VJBVERSIONSTR", 20).addRow().setText("VJBVERSIONSTR", "1.4");
    writer.addTable("DIVES", "DIV").field("DIVESYSID", tpstest::TpsType::Long).addRow().set("DIVESYSID", 1);
    const QString noProfile = Path(QStringLiteral("noprofile.kvr"));
    writer.save(noProfile.toStdString());
    EXPECT_EQ(exchange::ExamineOldLogbook(noProfile).missingTable, QStringLiteral("PROFILE"));
    EXPECT_EQ(exchange::ExamineOldLogbook(noProfile).version, 14);
    // A file that is no logbook gives a negative version, so no number is mistaken for a real one.
    EXPECT_LT(exchange::ExamineOldLogbook(OldLogbook()).version, 0);

    // With library set, the file goes through the wizard's own conversion and code is what that
    // returns; otherwise code is handed in, and only the text is made from the real file.
    struct Case {
        QString file;
        bool library;
        int code;
        QString meaning;
    };
    const Case cases[] = {
        {tooOld, true, -1000, QStringLiteral("This logbook's version (1.2) cannot be imported.")},
        {noProfile, false, -3002, QStringLiteral("The table PROFILE is missing.")},
        {OldLogbook(), true, -2036, QString::fromLatin1(Damaged)},
    };
    const TfrmImport::ExportLogCall standIn = m_form.ExportLog;
    for (const Case &c : cases) {
        // A new wizard for each case still has its own ExportLog; the form of the fixture has had
        // it replaced.
        TfrmImport wizard;
        wizard.SetDB(m_data.get());
        if (!c.library)
            wizard.ExportLog = [&c](const QString &, const QString &) { return c.code; };
        wizard.btnNext1Click();
        wizard.txtFilename->setText(c.file);
        // The calls add up over the cases, so the number before the click is needed to show that
        // one dialog, and not more, was added.
        const size_t before = m_dialogs.Calls().size();
        wizard.btnNext2Click();
        ASSERT_EQ(m_dialogs.Calls().size(), before + 1) << c.code;
        EXPECT_EQ(m_dialogs.Calls().back().text,
                  QStringLiteral("Import error (retcode=  %1  )\n\n").arg(c.code) + c.meaning);
        EXPECT_EQ(wizard.txtItems->text(), QStringLiteral("The import failed.\n\n") + c.meaning);
        EXPECT_TRUE(wizard.btnFinish->isEnabled());
    }
    EXPECT_EQ(Dives(), 0);
}

TEST_F(TfrmImportTest, DivesLeftOutAreNamedWithTheirReasonInTheSummary)
{
    // Field 6 of the second row is 4294967295, which is larger than a signed 32-bit integer can
    // hold, so this dive cannot be read. The rows around it are complete and show that reading
    // goes on. Field 5 differs in each row to keep the dives apart.
    m_writeSet = [](const QString &f) {
        WriteLines(f + QStringLiteral("export.CSV"),
                   {DiveRow(1).Set(5, QStringLiteral("1")).Line(),
                    DiveRow(2).Set(5, QStringLiteral("2")).Set(6, QStringLiteral("4294967295")).Line(),
                    DiveRow(3).Set(5, QStringLiteral("3")).Line()});
    };
    Run(0, OldLogbook());
    // The dive is named by the number in its row and by its line in the file; the 12 is therefore
    // not the key 2 given to DiveRow. Two dives are stored and one is left out.
    EXPECT_EQ(Summary(),
              QStringLiteral("\nDive logs:\t2\nDives left out:\t1\nDive 12 (line 2): '4294967295' is "
                             "not a valid integer value\n\nImport finished."));
    // Dives left out are told in the summary alone; no message box interrupts the run.
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(Dives(), 2);
    ExpectRestored();
}

TEST_F(TfrmImportTest, EscapeDuringTheImportStopsItAndSaysWhatWasStored)
{
    // Five dives lie between one location and one boat, so the run has a reader before and a
    // reader after the point where it is stopped.
    m_writeSet = [](const QString &f) {
        QStringList dives;
        for (int d = 1; d <= 5; ++d)
            dives << DiveRow(d).Set(5, QString::number(d)).Line();
        WriteLines(f + QStringLiteral("export.CSV"), dives);
        WriteLines(f + QStringLiteral("export$LOC.CSV"), {CsvLine({"5", "Red Sea"})});
        WriteLines(f + QStringLiteral("export$BOAT.CSV"), {CsvLine({"1", "Sea Star", "555", "Big"})});
    };
    m_form.chkLocations->setChecked(true);
    m_form.chkBoats->setChecked(true);
    m_form.show();
    // Escape pressed while the third dive is read; it reaches the wizard through the event queue.
    QObject::connect(m_form.ProgressBarImportLogs, &QProgressBar::valueChanged, &m_form, [this](int value) {
        // The maximum of 5 singles out the dives' reader, since the other two files have one line
        // each. The event is posted and not sent: it waits in the queue until the import handles
        // events, as a real key press would. The queue takes ownership and deletes it.
        if (m_form.ProgressBarImportLogs->maximum() == 5 && value == 3)
            QCoreApplication::postEvent(&m_form,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    Run(0, OldLogbook());
    // The third dive is not stored any more, so the count is 2. The location read before stays,
    // and the boats have no line because their reader did not start.
    EXPECT_EQ(Summary(), QStringLiteral("\nLocations:\t1\nDive logs:\t2\n\nImport cancelled. What is listed "
                                        "above was stored until then."));
    EXPECT_EQ(Dives(), 2);
    EXPECT_EQ(ItemId(ikBoat, QStringLiteral("Sea Star")), 0) << "the readers after the dives do not run";
    EXPECT_TRUE(m_form.isVisible()) << "Escape during the run does not close the wizard";
    EXPECT_EQ(Page(), m_form.Import3);
    ExpectRestored();
    // After the run Escape closes it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent directly, so it is handled before the call returns, and the event may live on the
    // stack.
    QCoreApplication::sendEvent(&m_form, &escape);
    EXPECT_FALSE(m_form.isVisible());
    EXPECT_EQ(m_form.result(), QDialog::Rejected);
}

TEST_F(TfrmImportTest, NoItemCheckedStillExportsAndRefillsThePickLists)
{
    FixtureDive dive = MakeFixtureDive(3, 20);
    dive.log.partner = QStringLiteral("Ann Buddy");
    dive.log.parentId = m_data->AllDivesFolderId;
    SaveDive(dive);
    // Emptied, so that rows found in it after the run can only come from the refill. The buddy of
    // the dive stored above is there to be picked up.
    Exec(QStringLiteral("DELETE FROM Lists"));
    m_form.chkDiveLogs->setChecked(false);
    QString folder;
    // Keeps the folder's name for the check after the run. The captured variables are still alive
    // then, because the function is called from within Run. All ten files of the set are written,
    // each without a line.
    m_writeSet = [&](const QString &f) {
        folder = f;
        for (const char *name :
             {"export.CSV", "export$PRO.CSV", "export$DGE.CSV", "export$NOT.CSV", "export$BOAT.CSV",
              "export$LOC.CSV", "export$SITE.CSV", "export$BUD.CSV", "export$KIT.CSV", "export$KIT2.CSV"})
            WriteLines(f + QLatin1String(name), {});
    };
    Run(0, OldLogbook());
    EXPECT_EQ(m_exportCalls, 1);
    // Readers that are switched off leave no line, not even one with a 0.
    EXPECT_EQ(Summary(), QStringLiteral("\n\nImport finished."));
    // The condition "1" is true for each row, so this counts the whole table.
    EXPECT_GT(Count(QStringLiteral("Lists"), QStringLiteral("1")), 0);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(m_form.ProgramFolder().isEmpty());
    ExpectRestored();
}

TEST_F(TfrmImportTest, TheSummaryListsEveryReaderInItsOrder)
{
    // One row for each reader and two profile points for the dive. Fields 18 and 19 of the dive
    // row name the location and the site that come from the other files.
    m_writeSet = [](const QString &f) {
        WriteLines(f + QStringLiteral("export$KIT.CSV"), {CsvLine({"1", "Kit A"})});
        WriteLines(f + QStringLiteral("export$LOC.CSV"), {CsvLine({"5", "Red Sea"})});
        WriteLines(f + QStringLiteral("export$SITE.CSV"), {CsvLine({"9", "5", "Blue Hole", "Wall", "Sand"})});
        WriteLines(
            f + QStringLiteral("export.CSV"),
            {DiveRow(7).Set(18, QStringLiteral("Red Sea")).Set(19, QStringLiteral("Blue Hole")).Line()});
        WriteLines(f + QStringLiteral("export$PRO.CSV"),
                   {ProfileRow(7, 1, 30).Line(), ProfileRow(7, 2, 20).Line()});
        WriteLines(f + QStringLiteral("export$BOAT.CSV"), {CsvLine({"1", "Sea Star", "555", "Big"})});
    };
    for (QCheckBox *box : {m_form.chkDiveGear, m_form.chkLocations, m_form.chkSites, m_form.chkBoats})
        box->setChecked(true);
    Run(0, OldLogbook());
    // The kits come first and the boats after the dives. Locations and sites are stored before the
    // dives, whose rows refer to them by name.
    EXPECT_EQ(Summary(),
              QStringLiteral("\nDive Kits:\t\t1\nLocations:\t1\nSites:\t\t1\nDive logs:\t1\nBoats:\t\t1\n\n"
                             "Import finished."));
    EXPECT_EQ(m_form.ProgressBarImportLogs->maximum(), 1) << "the boats, the last reader, had one line";
    const int site = ItemId(ikSite, QStringLiteral("Blue Hole"));
    // The site ends up under the location that its row gives by the number 5 and the dive row by
    // name.
    EXPECT_EQ(logbook::ItemValue(*m_data, site, QStringLiteral("PARENT")).toInt(),
              ItemId(ikLocation, QStringLiteral("Red Sea")));
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS")), 2);
    ExpectRestored();
}

TEST_F(TfrmImportTest, TheSiteReadersFailureEndsTheRunAndRestoresTheWizard)
{
    m_writeSet = [](const QString &f) {
        WriteLines(f + QStringLiteral("export$LOC.CSV"), {CsvLine({"5", "Red Sea"})});
        // Two columns are too few for a site, so AddSites throws. The wizard has to catch this,
        // show it and still clean up.
        WriteLines(f + QStringLiteral("export$SITE.CSV"), {CsvLine({"9", "5"})});
        WriteLines(f + QStringLiteral("export.CSV"), {DiveRow(7).Line()});
    };
    m_form.chkLocations->setChecked(true);
    m_form.chkSites->setChecked(true);
    Run(0, OldLogbook());
    ASSERT_EQ(Messages().size(), 1);
    // The summary holds what was done up to the failure and has no closing line, so it does not
    // look like a finished import.
    EXPECT_EQ(Summary(), QStringLiteral("\nLocations:\t1"));
    EXPECT_EQ(Dives(), 0) << "the later readers do not run";
    EXPECT_GT(ItemId(ikLocation, QStringLiteral("Red Sea")), 0) << "the earlier readers' items stay";
    ExpectRestored();
}

TEST_F(TfrmImportTest, ANameTooLongForTheExportLibraryIsRefusedBeforeTheCall)
{
    // Each part has 90 letters, which file systems accept, but three of them with their slashes
    // add 273 characters and take the whole path beyond 255.
    QString folder = m_dir.path();
    for (int i = 0; i < 3; ++i)
        folder += QLatin1Char('/') + QString(90, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/old.kvr");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file has to exist, or the run would end at the check for a missing file and not at the
    // length of the name.
    file.close();
    Run(0, path);
    EXPECT_EQ(m_exportCalls, 0);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("255"))) << Messages()[0].toStdString();
    // The text of the message box is repeated on the results page, so the reason is still there
    // after the box is closed.
    EXPECT_EQ(Summary(), QStringLiteral("The import failed.\n\n") + Messages()[0]);
    ExpectRestored();
}

// ------------------------------------------------------------------------------------------ archive road

TEST_F(TfrmImportTest, AnArchiveOfTheExportDialogStoresTheDivesNotYetStored)
{
    // All three have to be stored for the export; two are deleted afterwards, so the archive holds
    // one known dive and two that the logbook no longer has.
    const int a = StoreDive(1, 1), b = StoreDive(2, 2), c = StoreDive(3, 3);
    TfrmExport exporter;
    exporter.SetDB(m_data.get());
    for (int id : {a, b, c})
        exporter.AddLog(id, QStringLiteral("Dive %1").arg(id));
    m_dialogs.AnswerSaveFile(platform::FileSaveAnswer{Path(QStringLiteral("trip.VKB")), 1});
    exporter.btnBrowseClick();
    exporter.btnExportClick();
    const QString archive = Path(QStringLiteral("trip.VKB"));
    ASSERT_TRUE(QFileInfo::exists(archive));
    DeleteDive(b);
    DeleteDive(c);
    // Taken after the export, so that the archive itself belongs to the state to be kept.
    const QStringList before = FolderEntries(m_dir.path());

    Run(1, archive);
    EXPECT_EQ(Summary(), QStringLiteral("\nDive logs:\t2\n\nImport finished."));
    EXPECT_EQ(Dives(), 3);
    // The bar counts the entries looked at, here 3, while the summary counts the 2 that were
    // stored.
    EXPECT_EQ(m_form.ProgressBarImportLogs->value(), 3);
    EXPECT_EQ(FolderEntries(m_dir.path()), before) << "nothing is written or left beside the archive";
    ExpectRestored();

    // With this box checked the dives already stored are added again: 3 more make 6.
    m_form.chkImportDuplicated->setChecked(true);
    Run(1, archive);
    EXPECT_EQ(Summary(), QStringLiteral("\nDive logs:\t3\n\nImport finished."));
    EXPECT_EQ(Dives(), 6);
    EXPECT_EQ(FolderEntries(m_dir.path()), before);
}

TEST_F(TfrmImportTest, EntryNamesNeverBecomePaths)
{
    const int a = StoreDive(1, 1), b = StoreDive(2, 2), c = StoreDive(3, 3);
    // The archive lies one folder below the test's own, so "../escape.xml" would land in a folder
    // that this test watches. Qt replaces the X letters with characters that make the name unique.
    QTemporaryDir inner(m_dir.path() + QStringLiteral("/inner-XXXXXX"));
    const QString archive = inner.filePath(QStringLiteral("hostile.VKB"));
    // The names lead upwards, into subfolders and to the root. They label the entries only: all
    // three messages are read and nothing is unpacked under these names.
    WriteArchive(archive, {{QStringLiteral("../escape.xml"), Message(a)},
                           {QStringLiteral("sub/folder/inner.xml"), Message(b)},
                           {QStringLiteral("/absolute.xml"), Message(c)}});
    // Deleted only now, since Message needs the dives in the logbook.
    for (int id : {a, b, c})
        DeleteDive(id);
    // A file of the user's under an entry's name stays as it was.
    {
        QFile own(Path(QStringLiteral("escape.xml")));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("mine");
    }
    // Both folders are listed after the last file was written by the test, so any difference later
    // comes from the import.
    const QStringList outer = FolderEntries(m_dir.path()), beside = FolderEntries(inner.path());
    Run(1, archive);
    EXPECT_EQ(Summary(), QStringLiteral("\nDive logs:\t3\n\nImport finished."));
    EXPECT_EQ(FolderEntries(m_dir.path()), outer);
    EXPECT_EQ(FolderEntries(inner.path()), beside);
    EXPECT_EQ(ReadFile(Path(QStringLiteral("escape.xml"))), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/absolute.xml")));
}

TEST_F(TfrmImportTest, AnArchiveOfInfoZipWithAFolderPartIsImported)
{
    const int a = StoreDive(1, 1), b = StoreDive(2, 2);
    QTemporaryDir source;
    ASSERT_TRUE(QDir(source.path()).mkpath(QStringLiteral("logs/2020")));
    for (const auto &[name, id] :
         {std::pair{QStringLiteral("logs/1.xml"), a}, std::pair{QStringLiteral("logs/2020/2.xml"), b}}) {
        QFile file(source.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Message(id));
    }
    const QString archive = Path(QStringLiteral("zipped.vkb"));
    // Run within the source folder, so the names in the archive begin with "logs/". With -r zip
    // also adds entries for the folders themselves; they are no dives and must neither count nor
    // cause an error.
    ASSERT_EQ(RunTool(QStringLiteral("zip"), {QStringLiteral("-qr"), archive, QStringLiteral("logs")},
                      source.path()),
              0);
    DeleteDive(a);
    DeleteDive(b);
    Run(1, archive);
    EXPECT_EQ(Summary(), QStringLiteral("\nDive logs:\t2\n\nImport finished."));
    EXPECT_EQ(Dives(), 2);
}

TEST_F(TfrmImportTest, UnreadableEntriesAreReportedAndTheOthersImported)
{
    const int a = StoreDive(1, 1), b = StoreDive(2, 2), c = StoreDive(3, 3);
    const QString archive = Path(QStringLiteral("damaged.VKB"));
    // Stored without compression, so that a byte of the middle entry's message can be changed.
    WriteArchive(archive,
                 {{QStringLiteral("0.xml"), Message(a)},
                  {QStringLiteral("1.xml"), Message(b)},
                  {QStringLiteral("2.xml"), Message(c)}},
                 false);
    for (int id : {a, b, c})
        DeleteDive(id);
    QByteArray bytes = ReadFile(archive);
    // The first place where the name occurs is the entry's own header, which stands right before
    // its data; the directory at the end of the archive repeats it later.
    const qsizetype middle = bytes.indexOf("1.xml");
    ASSERT_GT(middle, 0);
    // 200 bytes on lies within the message. Flipping one bit changes the byte but no length, so
    // the archive still opens and only the checksum of this entry fails.
    bytes[middle + 200] = static_cast<char>(bytes[middle + 200] ^ 0x20);
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    Run(1, archive);
    EXPECT_EQ(Summary(), QStringLiteral("\nDive logs:\t2\n\nImport finished."));
    // One message for the one damaged entry; the entries before and after it are imported.
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("1.xml"))) << Messages()[0].toStdString();
    EXPECT_EQ(Dives(), 2);
}

TEST_F(TfrmImportTest, AnEntryAboveTheLimitIsRefusedUnread)
{
    const int a = StoreDive(1, 1);
    const QString archive = Path(QStringLiteral("large.VKB"));
    // One byte above the limit is enough to be refused. Blanks compress well, so the archive stays
    // small even though the entry is large when unpacked.
    WriteArchive(archive, {{QStringLiteral("big.xml"), QByteArray(exchange::MaxArchiveEntryBytes + 1, ' ')},
                           {QStringLiteral("0.xml"), Message(a)}});
    DeleteDive(a);
    Run(1, archive);
    EXPECT_EQ(Summary(), QStringLiteral("\nDive logs:\t1\n\nImport finished."));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("big.xml"))) << Messages()[0].toStdString();

    // The limit holds for what inflates, whatever the directory claims: a small limit here.
    DeleteDive(OnlyDiveId());
    // With a limit of 100 bytes both entries are too large, also the real message that was
    // accepted a moment ago: none is imported and two are listed as unreadable.
    const exchange::ArchiveImportResult small = exchange::ImportArchive(*m_data, archive, true, {}, 100);
    EXPECT_EQ(small.imported, 0);
    EXPECT_EQ(small.unreadable.size(), 2);
}

TEST_F(TfrmImportTest, AFileThatIsNoArchiveIsReportedAsSuch)
{
    // The file exists and has the right extension, so the run gets past the check for the file and
    // fails when it is opened as an archive.
    const QString path = Path(QStringLiteral("notes.VKB"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these are no zipped dive logs");
    file.close();
    Run(1, path);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("cannot be read"))) << Messages()[0].toStdString();
    EXPECT_FALSE(Summary().contains(FixString(13403)));
    ExpectRestored();
}

TEST(ZipReader, GivesTheEntriesInArchiveOrderAndRefusesPasswords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    {
        QuaZip zip(path);
        ASSERT_TRUE(zip.open(QuaZip::mdCreate));
        // The names are added against the alphabet, so a reader that sorts them would be noticed.
        // Each entry holds its own name, which shows later which one was read.
        for (const char *name : {"b.xml", "a.xml"}) {
            QuaZipFile file(&zip);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(QLatin1String(name))));
            file.write(name);
            file.close();
        }
        QuaZipFile secret(&zip);
        // The password makes this an encrypted entry. It is still counted and listed, and is
        // refused only when it is read.
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("c.xml")), "pw", 0));
        secret.write("hidden");
        secret.close();
        zip.close();
    }
    platform::ZipReader reader;
    ASSERT_TRUE(reader.Open(path));
    ASSERT_EQ(reader.EntryCount(), 3);
    EXPECT_EQ(reader.EntryName(0), QStringLiteral("b.xml"));
    EXPECT_EQ(reader.EntryName(1), QStringLiteral("a.xml"));
    QByteArray bytes;
    // Read backwards, forwards and again: the reader finds each entry.
    EXPECT_TRUE(reader.ReadEntry(1, 100, bytes));
    EXPECT_EQ(bytes, QByteArray("a.xml"));
    EXPECT_TRUE(reader.ReadEntry(0, 100, bytes));
    EXPECT_EQ(bytes, QByteArray("b.xml"));
    QString reason;
    // The contents are far below the limit of 100 bytes, so the refusal comes from the password,
    // which the reason has to name.
    EXPECT_FALSE(reader.ReadEntry(2, 100, bytes, &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("password")));
    // Three entries have the indexes 0 to 2; the first index past the end gives false.
    EXPECT_FALSE(reader.ReadEntry(3, 100, bytes));
    EXPECT_FALSE(reader.Open(dir.filePath(QStringLiteral("none.zip")), &reason));
}

// ------------------------------------------------------------------------------- through QZEXPORT

TEST_F(TfrmImportTest, APreviousVersionLogbookComesInThroughTheExportLibrary)
{
    tpstest::LegacyLogbookBuilder b("1.4");
    // The tables refer to one another by number: the site to location 5, and the kit to gear 20
    // through KITSTOGB. The import has to turn these numbers into parents and links in the new
    // logbook.
    b.table("LOCATIONLU").addRow().set("LOCATIONLUSYSID", 5).setText("LOCATION", "Red Sea");
    b.table("SITELU")
        .addRow()
        .set("SITELUSYSID", 9)
        .set("LOCATIONSYSID", 5)
        .setText("SITE", "Blue Hole")
        .setText("DIVETYPE", "Wall")
        .setText("BOTTOMCOND", "Sand");
    b.table("BOATLU")
        .addRow()
        .set("BOATLUSYSID", 1)
        .setText("BOATNAME", "Sea Star")
        .setText("PHONENUMBER", "555");
    b.table("KITS").addRow().set("KITSYSID", 1).setText("KITNAME", "Kit A");
    b.table("KITSTOGB").addRow().set("KITTOGBSYSID", 1).set("KITSYSID", 1).set("GEARBAGSYSID", 20);
    b.table("GEARBAG").addRow().set("GEARBAGSYSID", 20).setText("DESCRIPTION", "Regulator");
    auto &d = b.dive(7);
    d.set("SERIESSYSID", 1).set("SERIES", 3).set("DIVENUMBER", 12).set("DCSERIALNUMBER", 123456);
    d.set("DCDIVENUMBER", 44).set("DCDEVICEMODEL", 5).set("DCSAMPLERATESEC", 20);
    // The third of April. The day and the month differ, so the name "12. 03/04/2001" expected
    // below shows that the day comes first.
    d.set("DIVEDATE", legacy::serialFromDate({2001, 4, 3}))
        .set("TIMEOFDAY", legacy::serialFromTime({9, 5, 30, 0}));
    d.setText("LOCATION", "Red Sea").setText("SITE", "Blue Hole").setText("BUDDY", "Ann");
    d.set("WATERTEMPF", 79).set("DIVETIMESEC", 2700);
    d.setDecimal("CYLINDERSIZE", "80").set("CYLINDERUNITS", 2);
    d.setDecimal("CYLINDERWORKPRESSUREPSI", "3000").setDecimal("CYLINDERSTARTPRESSUREPSI", "3000");
    d.setDecimal("CYLINDERENDPRESSUREPSI", "600")
        .setDecimal("MAXDEPTHFEET", "66")
        .setDecimal("MEANDEPTHFEET", "40");
    d.set("O2PCT", 21).setDecimal("PO2MAX", "1.4");
    b.setNotes(d, "Saw a turtle");
    // Three points for dive 7, of which the middle one is the deepest: 66 feet, or 20.1168 metres
    // after the conversion. It equals the maximum depth given for the dive itself.
    for (int segment = 1; segment <= 3; ++segment)
        b.profile(100 + segment, 7, segment)
            .setDecimal("DEPTHFEET", segment == 2 ? "66" : "30")
            .set("ALARMS", 0);
    b.gear(1, 7, "Wetsuit", 1);
    const QString old = Path(QStringLiteral("logbook.kvr"));
    b.save(old.toStdString());

    // A wizard of its own, because the fixture's form has its conversion replaced; this one calls
    // the real library on the file just saved.
    TfrmImport wizard;
    wizard.SetDB(m_data.get());
    for (QCheckBox *box : {wizard.chkDiveGear, wizard.chkLocations, wizard.chkSites, wizard.chkBoats})
        box->setChecked(true);
    wizard.btnNext1Click();
    wizard.txtFilename->setText(old);
    wizard.btnNext2Click();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    // The same text as a full run with a prepared CSV set gives, here reached from the old file
    // itself.
    EXPECT_EQ(
        wizard.txtItems->text(),
        QStringLiteral(
            "\nDive Kits:\t\t1\nLocations:\t1\nSites:\t\t1\nDive logs:\t1\nBoats:\t\t1\n\nImport finished."));

    const int dive = OnlyDiveId();
    EXPECT_EQ(logbook::ItemValue(*m_data, dive, QStringLiteral("NAME")).toString(),
              QStringLiteral("12. 03/04/2001"));
    EXPECT_EQ(logbook::ItemValue(*m_data, dive, QStringLiteral("MEMO")).toString(),
              QStringLiteral("Saw a turtle"));
    // 44 is the number in the dive computer, not the dive number 12 that stands in the name.
    EXPECT_EQ(logbook::ItemValue(*m_data, dive, QStringLiteral("I_CUSTOM23")).toInt(), 44);
    EXPECT_EQ(logbook::ItemValue(*m_data, dive, QStringLiteral("T_CUSTOM8")).toString(),
              QStringLiteral("Ann"));
    // Depths are stored in metres, so the 66 feet of the old logbook are multiplied by 0.3048.
    EXPECT_NEAR(logbook::ItemValue(*m_data, dive, QStringLiteral("D_CUSTOM9")).toDouble(), 66 * 0.3048, 1e-9);
    EXPECT_EQ(Count(QStringLiteral("TRACKPOINTS"), QStringLiteral("LOGID = ?"), {dive}), 3);
    EXPECT_NEAR(
        Scalar(QStringLiteral("SELECT MAX(ALTITUDE) FROM TRACKPOINTS WHERE LOGID = ?"), {dive}).toDouble(),
        66 * 0.3048, 1e-9);
    // The one link is the wetsuit of the dive. The regulator belongs to the kit and is found under
    // that further below.
    EXPECT_EQ(
        Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = ? AND PARENT = ?"), {int(ikGearLink), dive}),
        1);
    EXPECT_EQ(
        logbook::ItemValue(*m_data, ItemId(ikSite, QStringLiteral("Blue Hole")), QStringLiteral("PARENT"))
            .toInt(),
        ItemId(ikLocation, QStringLiteral("Red Sea")));
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = ? AND PARENT = ?"),
                    {int(ikGearLink), ItemId(ikDiveKit, QStringLiteral("Kit A"))}),
              1);
    EXPECT_GT(ItemId(ikBoat, QStringLiteral("Sea Star")), 0);
}

TEST_F(TfrmImportTest, NotesWithBlanksAtTheCutsComeBackWhole)
{
    struct Case {
        const char *what;
        std::string notes;
        QString memo;
    };
    // Five characters are added until 600 are reached, so the text has 120 words and ends in a
    // blank.
    const std::string words = [] {
        std::string text;
        while (text.size() < 600)
            text += "word ";
        return text;
    }();
    // The notes are cut into pieces of 255 characters. With 254 letters the blank is the last
    // character of the first piece, with 255 it is the first of the second; in both cases it must
    // survive. In the third case CR ends one piece and LF starts the next, and they come back as a
    // single line break. 600 characters need three pieces. Only blanks at the end of the whole
    // text are dropped.
    const Case cases[] = {
        {"a blank ends the first piece", std::string(254, 'a') + " b",
         QString(254, 'a') + QStringLiteral(" b")},
        {"a blank starts the second piece", std::string(255, 'a') + " b",
         QString(255, 'a') + QStringLiteral(" b")},
        {"a line break across the cut", std::string(254, 'a') + "\r\nnext line",
         QString(254, 'a') + QStringLiteral("\nnext line")},
        {"words over three pieces", words, QString::fromStdString(words).trimmed()},
        {"one short piece", "Saw a turtle   ", QStringLiteral("Saw a turtle")},
    };
    tpstest::LegacyLogbookBuilder b("1.4");
    int id = 0;
    for (const Case &c : cases) {
        ++id;
        auto &d = b.dive(id);
        // The running number serves as dive number, computer number and series, and below as the
        // day of the month. It keeps the dives distinct and leads back from a stored dive to its
        // case.
        d.set("DIVENUMBER", id).set("DCDIVENUMBER", id).set("DCSERIALNUMBER", 99).set("SERIES", id);
        d.set("DIVEDATE", legacy::serialFromDate({2001, 4, id}))
            .set("TIMEOFDAY", legacy::serialFromTime({9, 5, 0, 0}));
        b.setNotes(d, c.notes);
    }
    const QString old = Path(QStringLiteral("notes.kvr"));
    b.save(old.toStdString());
    TfrmImport wizard;
    wizard.SetDB(m_data.get());
    wizard.btnNext1Click();
    wizard.txtFilename->setText(old);
    wizard.btnNext2Click();
    // All the dives have to be there before the texts are compared; otherwise a missing dive would
    // look like an empty note.
    ASSERT_EQ(Dives(), id) << wizard.txtItems->text().toStdString();
    id = 0;
    for (const Case &c : cases) {
        ++id;
        // I_CUSTOM23 holds the computer number set above, so each memo is compared with its own
        // case whatever the order of the stored dives.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT MEMO FROM ITEMS WHERE TYPE = ? AND I_CUSTOM23 = ?"),
                         {int(ikDiveLog), id})
                      .toString(),
                  c.memo)
            << c.what;
    }
}

// -------------------------------------------------------------------------------------------- pictures

// The three pages drawn offscreen on a logbook with dives; QZ_SCREENSHOT_DIR keeps the pictures for a look.
TEST_F(TfrmImportTest, ThePagesDrawWithTheirControls)
{
    StoreDive(1, 1);
    // The factory gives back the wizard on its first page and with the type of the selected item
    // already set.
    auto wizard = exchange::CreateImportDialog(nullptr, m_data.get(), m_userId, m_data->AllDivesFolderId,
                                               ikAllDivesFolder);
    EXPECT_EQ(wizard->pagImportWizard->currentWidget(), wizard->Import1);
    EXPECT_EQ(wizard->SelectedItemType, int(ikAllDivesFolder));
    wizard->show();
    const QImage page1 = wizard->grab().toImage();
    wizard->btnNext1Click();
    wizard->txtFilename->setText(Path(QStringLiteral("logbook.kvr")));
    const QImage page2 = wizard->grab().toImage();
    wizard->SetAction(1);
    const QImage page2Archive = wizard->grab().toImage();
    EXPECT_TRUE(wizard->grpItems->isHidden());
    wizard->SetAction(0);
    // Replaces the conversion, so the logbook file may be empty: one dive row is written and
    // success returned.
    wizard->ExportLog = [](const QString &name, const QString &) {
        WriteLines(QFileInfo(name).absolutePath() + QStringLiteral("/export.CSV"), {DiveRow(7).Line()});
        return 0;
    };
    // Creates an empty file, without which Next would only report that it is missing. The
    // temporary object closes it at the end of the statement.
    QFile(Path(QStringLiteral("logbook.kvr"))).open(QIODevice::WriteOnly);
    wizard->btnNext2Click();
    const QImage page3 = wizard->grab().toImage();
    // The picture is measured in device pixels, so the size of 437 by 303 is multiplied by the
    // ratio of the screen.
    EXPECT_EQ(page1.size(), QSize(437, 303) * page1.devicePixelRatio());
    EXPECT_EQ(wizard->txtItems->text(), QStringLiteral("\nDive logs:\t1\n\nImport finished."));
    // The results of a run that left dives out, and of a conversion that failed.
    wizard->ExportLog = [](const QString &name, const QString &) {
        QStringList dives;
        // Odd numbers get a value too large for an integer and even ones 60, so six of the twelve
        // dives are left out. Field 1 gives each dive its own number for the list in the summary.
        for (int d = 1; d <= 12; ++d)
            dives << DiveRow(d)
                         .Set(5, QString::number(d))
                         .Set(1, QString::number(d))
                         .Set(6, QLatin1String(d % 2 ? "4294967295" : "60"))
                         .Line();
        WriteLines(QFileInfo(name).absolutePath() + QStringLiteral("/export.CSV"), dives);
        return 0;
    };
    // The run is started again while the results page is showing; the summary has to be replaced
    // and not continued.
    wizard->btnNext2Click();
    // Lets waiting layout and paint events finish, so that the picture shows the new text.
    QCoreApplication::processEvents();
    const QImage leftOut = wizard->grab().toImage();
    EXPECT_TRUE(wizard->txtItems->text().contains(QStringLiteral("Dives left out:\t6")));
    // One of the codes for a damaged file. It fills the results page with its failure text and is
    // drawn as the last picture.
    wizard->ExportLog = [](const QString &, const QString &) { return -2046; };
    wizard->btnNext2Click();
    const QImage failed = wizard->grab().toImage();
    EXPECT_TRUE(wizard->txtItems->text().startsWith(QStringLiteral("The import failed.")));
    const QString folder = qEnvironmentVariable("QZ_SCREENSHOT_DIR");
    // The pictures are kept only when the variable names a folder; the checks above do not depend
    // on it.
    if (!folder.isEmpty()) {
        page1.save(folder + QStringLiteral("/import-page1.png"));
        page2.save(folder + QStringLiteral("/import-page2.png"));
        page2Archive.save(folder + QStringLiteral("/import-page2-archive.png"));
        page3.save(folder + QStringLiteral("/import-page3.png"));
        leftOut.save(folder + QStringLiteral("/import-page3-left-out.png"));
        failed.save(folder + QStringLiteral("/import-page3-failed.png"));
    }
}
