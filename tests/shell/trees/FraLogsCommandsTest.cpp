// The logbook tree's commands on dive logs and files: drawing logs together, the clipboard report,
// combining logs, opening a video, the link to a dive plan and the simulator's depth file.
#include "DepthExport.h"
#include "FraLogsFixture.h"

#include "platform/Clipboard.h"
#include "platform/FileOpener.h"

#include <QAction>
#include <QFile>
#include <QMenu>

#include <csignal>
#include <sys/resource.h>

namespace
{
// A file that is missing and one that is empty both give an empty array, so tests about absence
// ask QFile::exists instead.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines 'from', 'from + step', ... up to and including 'to'.
QStringList Steps(int from, int to, int step)
{
    QStringList lines;
    // The sign of the step picks the direction. The end is included only if a step hits it: from
    // 143 by -7 the eighteenth step gives exactly 17. A step of 0 would never end.
    for (int v = from; step > 0 ? v <= to : v >= to; v += step)
        lines << QString::number(v);
    return lines;
}

// Keeps the process's files below a size for a scope: a write beyond it fails as on a full disk.
class FileSizeLimit
{
public:
    // The limit holds for the whole process, the test program's own output files included, so the
    // scope should hold nothing but the write under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write return an error that the program can report.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the old values so that the hard limit stays as it is; a process without
        // privileges could not raise that again.
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes first and the handler second. The other way round, a write in between
        // could still kill the process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};
} // namespace

TEST(DepthExportTest, TheLinesDescendFollowTheSamplesAndRiseWithTruncatedSteps)
{
    struct Case {
        const char *what;
        std::vector<DepthSample> samples;
        QStringList expected;
    };
    // Depths are written in centimetres, one line a second. The first stretch climbs 100 in 20 s,
    // so 5 a line with 19 lines between the samples. From 200 to 150 it is -50 / 20 = -2.5, cut to
    // -2, which ends at 162 before the sample sets it to 150. The way up is -150 / 20 = -7.5, cut
    // to -7, ending at 17 before the final 0.
    const QStringList threeSamples = QStringList{"0"} + Steps(5, 95, 5) + QStringList{"100"} +
                                     Steps(105, 195, 5) + QStringList{"200"} + Steps(198, 162, -2) +
                                     QStringList{"150"} + Steps(143, 17, -7) + QStringList{"0"};
    // One sample has no second one to take a step from, so it gives its depth and 0 with no
    // leading 0. Two samples at the same time give a step of 0 s and no lines between them. In the
    // last case the first two samples are 2 s apart, so each stretch gets one line in between,
    // even the one of 8 s: 20, 25, 30.
    const std::vector<Case> cases{
        {"three samples 20 s apart", {{20, 1.0}, {40, 2.0}, {60, 1.5}}, threeSamples},
        {"one sample", {{20, 1.234}}, {"123", "0"}},
        {"no samples", {}, {}},
        {"two samples at one time", {{20, 1.0}, {20, 2.0}}, {"0", "100", "200", "0"}},
        {"halves round away from zero", {{1, 0.125}, {2, 0.135}}, {"0", "13", "14", "0"}},
        {"the step of the first two samples for every stretch",
         {{10, 0.1}, {12, 0.2}, {20, 0.3}},
         {"0", "5", "10", "15", "20", "25", "30", "15", "0"}},
    };
    for (const Case &c : cases) {
        const QStringList lines = DepthExportLines(c.samples);
        EXPECT_EQ(lines, c.expected) << c.what << ": " << lines.join(QLatin1Char(',')).toStdString();
    }
    // Five sample or end lines and four stretches of 19. The export test counts the same number of
    // line ends.
    EXPECT_EQ(threeSamples.size(), 81);
}

class FraLogsCommandsTest : public FraLogsTest
{
protected:
    // The list must not be empty, since its first id becomes the current row. The tree's own
    // selection is started from that row, and the others are added to it without clearing.
    void Select(const std::vector<int> &ids)
    {
        ASSERT_TRUE(
            m_db->LocateDataSetRecord(m_db->TreeSlot, QStringLiteral("ITEMID"), ids.front(), false, false));
        m_panel->SelectFocusedNode();
        for (int id : ids)
            Tree().selectionModel()->select(Node(id),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void Popup(const std::vector<int> &ids)
    {
        // The selection has to stand before the popup handler runs, because the handler decides
        // from it which commands are shown.
        Select(ids);
        m_panel->mnuDBTreePopup();
    }
    int ShortcutIn(int folder, const QString &title)
    {
        // The id of the shortcut's own row, not of the log it points to. The title is searched
        // below the given folder.
        return m_panel->LogbookTree->FilledRecord(Node(title, Node(folder)))->ItemId;
    }
    int Count(const QString &condition, const QVariantList &params = {})
    {
        // Counts in the database, so rows that the tree hides are included.
        return logbook::CountRows(*m_db, QStringLiteral("ITEMS"), condition, params);
    }
    QString Export(int logId, const QString &target)
    {
        Select({logId});
        platform::FileSaveAnswer answer;
        answer.fileName = target;
        // The answer must be waiting before the command runs, because the dialog is asked for
        // inside trigger().
        m_dialogs.AnswerSaveFile(answer);
        m_panel->mnuExportToSimulator->trigger();
        return target;
    }
};

TEST_F(FraLogsCommandsTest, CompareLogsAndRemoveFromChartSwapUntilTheNextPopup)
{
    Popup({m_log1, m_log2});
    EXPECT_TRUE(m_panel->mnuDraw->isVisible());
    EXPECT_FALSE(m_panel->mnuRemoveFromChart->isVisible());
    // Selecting and opening the popup may notify the owner too; the check is about the command
    // alone.
    m_owner.calls.clear();
    m_panel->mnuDraw->trigger();
    EXPECT_EQ(m_owner.calls, (std::vector<Notified>{{NotifyCode::DrawSelectedLogs, -1, -1}}));
    EXPECT_FALSE(m_panel->mnuDraw->isVisible());
    EXPECT_TRUE(m_panel->mnuRemoveFromChart->isVisible());
    m_owner.calls.clear();
    m_panel->mnuRemoveFromChart->trigger();
    // Both commands send the same code without an id; what they differ in is which of the two
    // entries is visible afterwards.
    EXPECT_EQ(m_owner.calls, (std::vector<Notified>{{NotifyCode::DrawSelectedLogs, -1, -1}}));
    EXPECT_TRUE(m_panel->mnuDraw->isVisible());
    EXPECT_FALSE(m_panel->mnuRemoveFromChart->isVisible());

    m_panel->mnuDraw->trigger();
    // The state left by the last command is the swapped one, so the popup itself has to bring
    // Compare back.
    Popup({m_log1, m_log2});
    EXPECT_TRUE(m_panel->mnuDraw->isVisible());
    EXPECT_FALSE(m_panel->mnuRemoveFromChart->isVisible());
}

TEST_F(FraLogsCommandsTest, ImportAndPrintAreHandedToTheMainWindow)
{
    Select({m_user.user});
    m_owner.calls.clear();
    m_panel->mnuImport->trigger();
    m_panel->mnuPrint->trigger();
    EXPECT_EQ(m_owner.calls,
              (std::vector<Notified>{{NotifyCode::RunImport, -1, -1}, {NotifyCode::RunPrint, -1, -1}}));
}

TEST_F(FraLogsCommandsTest, CopyToClipboardOnAShortcutCopiesTheLogItPointsTo)
{
    platform::MemoryClipboard clipboard;
    // Takes the place of the system clipboard for this test. It is declared after the clipboard it
    // refers to and so is gone before it.
    platform::ScopedClipboard installed(clipboard);
    logbook::AddSample(*m_db, m_log1, 10, 12.5);
    Select({ShortcutIn(m_trip, QStringLiteral("Blue Hole"))});
    m_panel->mnuCopyToClipboard->trigger();
    EXPECT_TRUE(clipboard.Text().contains(QStringLiteral("Blue Hole"))) << clipboard.Text().toStdString();
    // Canyon is the other log of the trip; its text here would mean that more than the chosen log
    // was copied.
    EXPECT_FALSE(clipboard.Text().contains(QStringLiteral("Canyon")));
    EXPECT_EQ(m_dialogs.Messages(),
              QStringList{QStringLiteral("Log summary and samples have been copied to clipboard.\n"
                                         "Open Excel, Word or another text editor and select\n"
                                         "Edit-Paste or press CTRL+V.")});
    m_dialogs.Clear();
}

TEST_F(FraLogsCommandsTest, CombiningAsksAndPutsOneNewLogInPlaceOfTheSelectedOnes)
{
    for (int log : {m_log1, m_log2, m_log3})
        for (int t : {10, 20})
            logbook::AddSample(*m_db, log, t, 5);
    // Remembered to show that Cancel leaves the folder exactly as it was.
    const QString before = Children(m_user.allDives);
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Cancel);
    Select({m_log1, m_log2, m_log3});
    m_panel->mnuCombine->trigger();
    ASSERT_EQ(m_dialogs.Calls().size(), 1u);
    EXPECT_EQ(m_dialogs.Calls()[0].text, QStringLiteral("Confirm"));
    EXPECT_EQ(Children(m_user.allDives), before);
    // One log of this user is marked already before anything is combined, so the three combined
    // ones later bring the count to 4, not 3.
    EXPECT_EQ(Count(QStringLiteral("TYPE = 33 AND USERID = ? AND B_CUSTOM2 = 1"), {m_user.user}), 1);

    m_dialogs.Clear();
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
    Select({m_log1, m_log2, m_log3});
    // The same selection as before, this time confirmed. The old logs stay in the database and are
    // only marked.
    m_panel->mnuCombine->trigger();
    // The three are marked ignored and leave the tree; the new one is the only log left there.
    EXPECT_EQ(Count(QStringLiteral("TYPE = 33 AND USERID = ? AND B_CUSTOM2 = 1"), {m_user.user}), 4);
    const QModelIndex allDives = Node(m_user.allDives);
    EXPECT_EQ(Model().rowCount(allDives), 1) << Children(m_user.allDives).toStdString();
    for (int log : {m_log1, m_log2, m_log3})
        EXPECT_FALSE(Node(log).isValid());
    m_dialogs.Clear();
}

TEST_F(FraLogsCommandsTest, OpeningAVideoRefusesWhatIsNotAnExistingMediaFile)
{
    // Records the paths instead of starting a program.
    platform::RecordingFileOpener opener;
    platform::ScopedFileOpener installed(opener);
    const QString script = m_dir.path() + QStringLiteral("/run.sh");
    const QString movie = m_dir.path() + QStringLiteral("/dive.avi");
    // Both files exist and are empty, so the script cannot be refused for being missing or for its
    // content. The missing file has a media name, which shows that a good name alone is not enough
    // either.
    for (const QString &path : {script, movie})
        QFile(path).open(QIODevice::WriteOnly);
    struct Case {
        const char *what;
        QString notes;
        bool opened;
    };
    const std::vector<Case> cases{
        {"a deleted file", m_dir.path() + QStringLiteral("/gone.avi"), false},
        {"a script", script, false},
        {"a movie", movie, true},
    };
    for (const Case &c : cases) {
        opener.opened.clear();
        m_dialogs.Clear();
        const int video =
            logbook::AddItem(*m_db, ikVideoOrSound, QStringLiteral("Clip"), m_log2, m_user.user,
                             {{QStringLiteral("ICONID"), 6}, {QStringLiteral("NOTES"), c.notes}});
        // The new row is in the database only; the tree has no node to select until its data set
        // is read again.
        m_db->RefreshDataSet1(m_db->TreeSlot);
        Select({video});
        m_panel->mnuViewVideo->trigger();
        // The refused cases must stop before the opener is called, not just show the message as
        // well.
        EXPECT_EQ(opener.opened.size(), c.opened ? 1 : 0) << c.what;
        EXPECT_EQ(m_dialogs.Messages(),
                  c.opened ? QStringList{} : QStringList{QStringLiteral("Could not open file!")})
            << c.what;
    }
    m_dialogs.Clear();
}

TEST_F(FraLogsCommandsTest, LinkToPlanStoresThePlanOfTheLogAndRemembersItsFolder)
{
    QDir(m_dir.path()).mkdir(QStringLiteral("plans"));
    const QString plan = m_dir.path() + QStringLiteral("/plans/deep.vqb");
    QFile(plan).open(QIODevice::WriteOnly);
    // A shortcut is selected, but the plan must be stored under m_log2, the log behind it, or it
    // would be lost with the shortcut.
    Select({ShortcutIn(m_trip, QStringLiteral("Canyon"))});
    m_dialogs.AnswerOpenFile(plan);
    m_panel->mnuLinkToPlan->trigger();
    ASSERT_EQ(m_dialogs.Calls().size(), 1u);
    EXPECT_EQ(m_dialogs.Calls()[0].file.title, QStringLiteral("Link to Plan"));
    EXPECT_EQ(m_dialogs.Calls()[0].file.filter, QStringLiteral("Dive Simulation (*.vqb)|*.vqb"));
    EXPECT_EQ(m_dialogs.Calls()[0].file.initialFolder, platform::Folders().programFolder);
    EXPECT_EQ(logbook::CountRows(*m_db, QStringLiteral("DivePlans"),
                                 QStringLiteral("LogID = ? AND PlanID = 1 AND FileName = ?"), {m_log2, plan}),
              1);
    // A new TIniFile reads the setting from the file, so it has really been written. What is kept
    // is the folder, without the name of the plan.
    EXPECT_EQ(TIniFile(platform::IniFilePath())
                  .ReadString(QStringLiteral("Settings"), QStringLiteral("LastDivePlanFolder"), QString()),
              m_dir.path() + QStringLiteral("/plans"));
}

TEST_F(FraLogsCommandsTest, ExportToSimulatorWritesTheDepthFileWithCrLf)
{
    // The samples go in as 40, 20, 60 s, so the export has to order them by time. Ordered, they
    // are the three samples of DepthExportTest and must give the same 81 lines.
    for (auto [t, depth] : {std::pair{40, 2.0}, std::pair{20, 1.0}, std::pair{60, 1.5}})
        logbook::AddSample(*m_db, m_log1, t, depth);
    const QString target = Export(m_log1, m_dir.path() + QStringLiteral("/SimulatorData.txt"));
    ASSERT_EQ(m_dialogs.Calls().size(), 1u);
    EXPECT_EQ(m_dialogs.Calls()[0].save.fileName, QStringLiteral("SimulatorData.txt"));
    EXPECT_EQ(m_dialogs.Calls()[0].save.filter, QStringLiteral("All files|*.*"));
    EXPECT_EQ(m_dialogs.Calls()[0].save.defaultExtension, QStringLiteral("txt"));
    const QByteArray bytes = ReadAll(target);
    // Equal counts of CR LF and of LF mean that no line ends in a bare LF and none has been
    // converted twice.
    EXPECT_EQ(bytes.count("\r\n"), 81);
    EXPECT_EQ(bytes.count('\n'), 81);
    EXPECT_TRUE(bytes.startsWith("0\r\n5\r\n10\r\n"));
    // The last stretch: 150 - 18 * 7 = 24, 150 - 19 * 7 = 17, then the closing 0.
    EXPECT_TRUE(bytes.endsWith("\r\n24\r\n17\r\n0\r\n"));

    // A dive without samples creates no file; a cancelled dialog writes nothing.
    const QString none = Export(m_log2, m_dir.path() + QStringLiteral("/none.txt"));
    EXPECT_FALSE(QFile::exists(none));
    m_dialogs.Clear();
    Select({m_log1});
    m_panel->mnuExportToSimulator->trigger();
    // No answer was prepared this time, and the dialog then counts as cancelled; the 1 shows that
    // it was really asked for.
    EXPECT_EQ(m_dialogs.Unanswered(), 1);
}

TEST_F(FraLogsCommandsTest, AFailedExportIsReportedAndLeavesTheOldFileWhole)
{
    for (int t = 10; t <= 300; t += 10)
        logbook::AddSample(*m_db, m_log1, t, 30);
    const QString target = m_dir.path() + QStringLiteral("/old.txt");
    {
        // The inner block closes the file, so its content is on the disk before the export starts.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content\r\n");
    }
    {
        // The limit ends with this block, before the results are read and any failure is printed.
        FileSizeLimit limit(256);
        Export(m_log1, target);
    }
    // The target keeps its content only if the new lines are written somewhere else first and take
    // its place after the last write succeeded.
    EXPECT_EQ(ReadAll(target), QByteArray("old content\r\n"));
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_TRUE(m_dialogs.Messages()[0].contains(target)) << m_dialogs.Messages()[0].toStdString();
    // The pattern also finds names that begin with old.txt, so a temporary file left beside the
    // target would show up here.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("old.txt*")}, QDir::Files),
              QStringList{QStringLiteral("old.txt")});

    m_dialogs.Clear();
    // Here the file cannot even be created, where before it was the writing that failed; both end
    // in one message.
    const QString nowhere = Export(m_log1, m_dir.path() + QStringLiteral("/no/such/folder/x.txt"));
    EXPECT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_FALSE(QFile::exists(nowhere));
    m_dialogs.Clear();
}
