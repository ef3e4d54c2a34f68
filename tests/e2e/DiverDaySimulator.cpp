// The diver's day, step 10: the simulator started from the logbook, its plan linked to a stored dive.
#include "DayFixture.h"

#include "FraDBTree.h"
#include "FraLogs.h"
#include "Main.h"
#include "WidgetDialogs.h"
#include "datastore/TNembo9Data.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "simulator/app/ProfileGridModel.h"
#include "simulator/app/SimulatorStart.h"
#include "simulator/app/TfrmSimulator.h"
#include "simulator/widgets/SimulatorDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

using namespace day;

namespace
{

// Clicks the logbook tree's first node whose text starts with the prefix and returns the item id of the
// record it shows; -1 when there is no such node.
int ClickDive(TfrmMain &window, const QString &prefix)
{
    TfraDBTree *frame = window.fraLogs1->LogbookTree;
    TTreeList *list = frame->GetTreeList();
    list->expandAll();
    if (!ClickOn(*frame, FindNode(*list, prefix, Qt::MatchStartsWith)))
        return -1;
    const TTreeDataList &selected = frame->GetSelectedData();
    return selected.empty() ? -1 : selected.back()->ItemId;
}

// The logbook tree's popup as the right mouse button opens it on the chosen node: the commands it offers.
QList<QAction *> PopupOffers(TfrmMain &window)
{
    QMenu *menu = window.fraLogs1->mnuDBTree;
    menu->popup(window.fraLogs1->mapToGlobal(QPoint(20, 20)));
    WaitFor([menu] { return menu->isVisible(); }, 5000);
    QList<QAction *> offered;
    for (QAction *action : menu->actions())
        if (action->isVisible())
            offered << action;
    menu->close();
    return offered;
}

QAction *Offered(const QList<QAction *> &offers, const QString &text)
{
    for (QAction *action : offers)
        if (action->text() == text)
            return action;
    return nullptr;
}

// Types into a line edit of a dialog as the diver does: what was there selected and replaced.
void Retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeText(edit, text);
}

// A command line as a program received it: its working folder, then one argument a line.
QStringList ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// The deepest sample of the dive in the logbook, in metres.
double Deepest(TNembo9Data &db, int dive)
{
    return Value(db, QStringLiteral("SELECT MAX(ALTITUDE) FROM TRACKPOINTS WHERE LOGID = ?"), {dive})
        .toDouble();
}

// Sondrel's start-up as its entry point runs it (the folders found as the logbook finds them, the dialogs
// on screen), with the command line the logbook gave it, and the work on its main window once it shows;
// the work ends by returning and the window is closed with File, Exit.
int RunSondrel(const QStringList &arguments, const std::function<void(sondrel::TfrmSimulator &)> &work)
{
    for (const auto &[name, value] : ProgramEnvironment())
        qputenv(name.toLatin1().constData(), QFile::encodeName(value));
    platform::SetFolders(platform::ProgramFolders::ForThisRun());
    TWidgetDialogs dialogs;
    platform::ScopedDialogs onScreen(dialogs);
    Watchdog watchdog(120);
    bool worked = false;
    auto *poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, work, &worked] {
        auto *window = ShownOf<sondrel::TfrmSimulator>();
        if (window == nullptr || QApplication::activeModalWidget() != nullptr)
            return;
        poll->stop();
        poll->deleteLater();
        worked = true;
        work(*window);
        QTest::qWait(50);
        window->Exit1->trigger();
    });
    poll->start();
    const int status = sondrel::RunSimulator(arguments);
    if (!worked) {
        poll->deleteLater();
        ADD_FAILURE() << "the simulator's window never came up";
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return status;
}

} // namespace

// 10. Sondrel from the logbook's menu: a 30 m / 20 min plan run and saved, linked to a stored dive with
// the link-to-plan command; a logbook dive exported to the simulator opens there with its profile.
TEST(DiverDay, Step10SimulatorPlanLinkedToADive)
{
    const QString plan = DataFolder() + QStringLiteral("/day_plan.vqb");
    const QString depths = ArtifactPath(QStringLiteral("day_simulator_depths.txt"));
    const QString archive = ArtifactPath(QStringLiteral("day_export.VKB"));
    ASSERT_TRUE(QFileInfo::exists(archive)) << "the export step left no archive";
    QFile::remove(plan);
    QFile::remove(depths);

    // The logbook starts the program named Sondrel in its own folder. In this test that folder is the test's:
    // a stand-in there notes the folder it was started in and its command line, which Sondrel's start-up
    // below then runs with.
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString standIn = programFolder + QStringLiteral("/Sondrel");
    const QString started = ArtifactPath(QStringLiteral("day_simulator_started.txt"));
    QFile::remove(started);
    {
        QFile script(standIn);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } "
                                    "> '%1.part' && mv '%1.part' '%1'\n")
                         .arg(started)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const auto removeStandIn = qScopeGuard([standIn] { QFile::remove(standIn); });
    // The simulator keeps its own settings beside the program, in a file named after it (here the test's):
    // the day's simulator starts without any.
    QFile::remove(programFolder + QLatin1Char('/') +
                  QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                  QStringLiteral(".INI"));

    // "Export to simulator" is offered on a dive in administrator mode only, a setting of the INI file.
    TIniFile(DataFolder() + QStringLiteral("/data/QZ.ini"))
        .WriteBool(QStringLiteral("Settings"), QStringLiteral("AdminMode"), true);
    const auto endAdminMode = qScopeGuard([] {
        TIniFile(DataFolder() + QStringLiteral("/data/QZ.ini"))
            .DeleteKey(QStringLiteral("Settings"), QStringLiteral("AdminMode"));
    });

    const QString countDives = QStringLiteral("SELECT COUNT(*) FROM ITEMS WHERE TYPE = 33");
    const int divesBefore = Value(*OpenLogbook(), countDives).toInt();
    ASSERT_GT(divesBefore, 0);

    int dive = -1;
    Program program;
    EXPECT_EQ(program.Run([&](TfrmMain &window) {
        Trigger(&window, QStringLiteral("mnuSondrel"));
        EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(started); }, 20000))
            << "the menu command started no simulator";

        dive = ClickDive(window, QStringLiteral("1. "));
        ASSERT_GE(dive, 0);
        const QList<QAction *> offers = PopupOffers(window);
        QAction *exportCommand = Offered(offers, QStringLiteral("Export to simulator"));
        ASSERT_NE(exportCommand, nullptr) << "a dive's popup offers no export to the simulator";
        const auto answered = AnswerFile(depths, kTypeOfPath);
        exportCommand->trigger();
        EXPECT_TRUE(*answered);
    }),
              0);

    std::unique_ptr<TNembo9Data> db = OpenLogbook();
    const int diver = UserId(*db, kDiver);
    // The simulator got the diver's item id as its one argument and the program's folder to run in.
    const QStringList commandLine = ReadLines(started);
    ASSERT_EQ(commandLine.size(), 2) << commandLine.join('|').toStdString();
    EXPECT_EQ(QFileInfo(commandLine[0]).canonicalFilePath(), QFileInfo(programFolder).canonicalFilePath());
    EXPECT_EQ(commandLine[1], QString::number(diver));

    // The depth file: whole centimetres a line, from the surface down to the dive's deepest and back.
    ASSERT_GE(dive, 0);
    const double deepest = Deepest(*db, dive);
    const QStringList values = ReadLines(depths);
    ASSERT_GT(values.size(), 10);
    EXPECT_EQ(values.front(), QStringLiteral("0"));
    EXPECT_EQ(values.back(), QStringLiteral("0"));
    int deepestValue = 0;
    for (const QString &value : values) {
        bool number = false;
        deepestValue = std::max(deepestValue, value.toInt(&number));
        EXPECT_TRUE(number) << value.toStdString();
    }
    EXPECT_EQ(deepestValue, static_cast<int>(std::lround(deepest * 100)));
    db.reset();

    // Sondrel: a 30 m dive of 20 minutes from the descent dialog, the ascent, saved as a simulation file;
    // then the logbook's export archive opened, its first dive chosen.
    std::vector<std::pair<int, double>> planned;
    int plannedTime = 0;
    std::vector<std::pair<int, double>> imported;
    QString importedTitle;
    const int sondrelStatus = RunSondrel(commandLine.mid(1), [&](sondrel::TfrmSimulator &window) {
        window.resize(1100, 750);
        auto points = [&window] {
            std::vector<std::pair<int, double>> all;
            for (const auto &p : window.Plan().plan)
                all.emplace_back(p.time, p.depth);
            return all;
        };
        const auto described = WhenShownOf<sondrel::TfrmDescent>([](sondrel::TfrmDescent *dialog) {
            Retype(dialog->txtMaxDepth, QStringLiteral("30"));
            Retype(dialog->txtBottomTime, QStringLiteral("20"));
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(window.tbSimuDescent, Qt::LeftButton);
        EXPECT_TRUE(
            WaitFor([&] { return *described && QApplication::activeModalWidget() == nullptr; }, 10000));
        ASSERT_TRUE(window.tbSimuAscent->isEnabled()) << "the descent made no plan";
        QTest::mouseClick(window.tbSimuAscent, Qt::LeftButton);
        QCoreApplication::processEvents();
        planned = points();
        plannedTime = window.Plan().GetDiveTime();
        // The run: 16 minutes at 30 m on air are past the no-stop time; the grid shows the obligation.
        bool decoShown = false;
        for (int row = 0; row < window.ProfileModel().rowCount(); ++row)
            for (int column = 0; column < window.ProfileModel().columnCount(); ++column)
                decoShown = decoShown || window.ProfileModel().Text(row, column) == QStringLiteral("DECO");
        EXPECT_TRUE(decoShown) << "the run shows no decompression obligation";
        window.grab().save(ArtifactPath(QStringLiteral("step10_sondrel_plan.png")));

        // Save of the untitled plan asks for a file.
        const auto saved = AnswerFile(plan, kTypeOfPath);
        QTest::mouseClick(window.tbSave, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return *saved && QApplication::activeModalWidget() == nullptr; }, 10000));
        EXPECT_FALSE(window.Plan().GetModified());
        // The file holds the plan: opened again, it gives the same points.
        const auto reopened = AnswerFile(plan, kTypeOfPath);
        QTest::mouseClick(window.tbOpen, Qt::LeftButton);
        EXPECT_TRUE(
            WaitFor([&] { return *reopened && QApplication::activeModalWidget() == nullptr; }, 10000));
        EXPECT_EQ(points(), planned);

        const auto opened = AnswerFile(archive, kTypeOfPath);
        auto listed = std::make_shared<int>(-1);
        const auto chosen = WhenShownOf<sondrel::TfrmSelectDive>([listed](sondrel::TfrmSelectDive *chooser) {
            *listed = chooser->lstDives->topLevelItemCount();
            ASSERT_GT(*listed, 0);
            chooser->lstDives->setCurrentItem(chooser->lstDives->topLevelItem(0));
            chooser->lstDives->topLevelItem(0)->setSelected(true);
            QTest::mouseClick(chooser->btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(window.tbOpen, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return *chosen && QApplication::activeModalWidget() == nullptr; }, 10000));
        EXPECT_TRUE(*opened);
        EXPECT_EQ(*listed, 3) << "the archive of three logs lists another count of dives";
        imported = points();
        importedTitle = window.windowTitle();
        EXPECT_TRUE(window.Plan().GetReadOnly());
        window.grab().save(ArtifactPath(QStringLiteral("step10_sondrel_imported.png")));
        EXPECT_TRUE(OpenMessageTexts().isEmpty()) << OpenMessageTexts().join('\n').toStdString();
    });
    EXPECT_EQ(sondrelStatus, 0);

    // The plan: down to 30 m, the bottom until 20 minutes, up to the surface with a stop on the way.
    ASSERT_GE(planned.size(), 4u);
    EXPECT_EQ(planned.front(), (std::pair<int, double>{0, 0}));
    EXPECT_EQ(std::max_element(planned.begin(), planned.end(),
                               [](const auto &a, const auto &b) { return a.second < b.second; })
                  ->second,
              30);
    EXPECT_NE(std::find(planned.begin(), planned.end(), std::pair<int, double>{1200, 30}), planned.end());
    EXPECT_EQ(planned.back().second, 0);
    EXPECT_GT(plannedTime, 1200);
    bool stopped = false;
    for (std::size_t k = 1; k < planned.size(); ++k)
        stopped = stopped || (planned[k].second == planned[k - 1].second && planned[k].second > 0 &&
                              planned[k].second < 30 && planned[k].first > planned[k - 1].first);
    EXPECT_TRUE(stopped) << "the ascent makes no stop";
    ASSERT_TRUE(QFileInfo(plan).size() > 0) << "no simulation file was saved";

    // The imported dive: its corners from the surface to its deepest and back, under the archive's name.
    ASSERT_GE(imported.size(), 3u);
    const double importedDeepest =
        std::max_element(imported.begin(), imported.end(), [](const auto &a, const auto &b) {
            return a.second < b.second;
        })->second;
    db = OpenLogbook();
    EXPECT_NEAR(importedDeepest, Deepest(*db, dive), 0.05);
    EXPECT_EQ(imported.back().second, 0);
    // Every corner but the last surfacing one is a sample of the dive.
    QMap<int, double> samples;
    for (const QVariantList &sample :
         Rows(*db, QStringLiteral("SELECT SAMPLETIME, ALTITUDE FROM TRACKPOINTS WHERE LOGID = ?"), {dive}))
        samples.insert(sample[0].toInt(), sample[1].toDouble());
    for (std::size_t k = 0; k + 1 < imported.size(); ++k) {
        const auto [time, depth] = imported[k];
        if (time == 0 && depth == 0)
            continue; // the plan starts at the surface
        ASSERT_TRUE(samples.contains(time)) << "no sample at " << time << " s";
        EXPECT_NEAR(depth, samples.value(time), 0.05) << "at " << time << " s";
    }
    EXPECT_TRUE(importedTitle.contains(QStringLiteral("day_export.VKB"))) << importedTitle.toStdString();
    db.reset();

    // Back in the logbook: the plan linked to the dive. The tree's popup never offers "Link to Plan...";
    // the command is run as the popup's own action, on the dive chosen in the tree.
    EXPECT_EQ(program.Run([&](TfrmMain &window) {
        EXPECT_EQ(ClickDive(window, QStringLiteral("1. ")), dive);
        EXPECT_EQ(Offered(PopupOffers(window), QStringLiteral("Link to Plan...")), nullptr);
        const auto answered = AnswerFile(plan, kTypeOfPath);
        window.fraLogs1->mnuLinkToPlan->trigger();
        EXPECT_TRUE(*answered);
        EXPECT_TRUE(OpenMessageTexts().isEmpty()) << OpenMessageTexts().join('\n').toStdString();
    }),
              0);

    db = OpenLogbook();
    const QList<QVariantList> links =
        Rows(*db, QStringLiteral("SELECT LogID, UserId, PlanID, FileName FROM DivePlans"));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0][0].toInt(), dive);
    EXPECT_EQ(links[0][1].toInt(), diver);
    EXPECT_EQ(links[0][2].toInt(), 1);
    EXPECT_EQ(QFileInfo(links[0][3].toString()).canonicalFilePath(), QFileInfo(plan).canonicalFilePath());
    EXPECT_EQ(TIniFile(DataFolder() + QStringLiteral("/data/QZ.ini"))
                  .ReadString(QStringLiteral("Settings"), QStringLiteral("LastDivePlanFolder"), QString()),
              QFileInfo(plan).absolutePath());
    // A plan is no dive: the logbook's dives are as many as before.
    EXPECT_EQ(Value(*db, countDives).toInt(), divesBefore);
}
