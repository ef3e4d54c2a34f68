// A diver's day through the real logbook program, one case per step, each a run of the program on the
// day's data folder as the steps before it left it: the first start, downloads from emulated instruments,
// the chart, editing, export and import, reports, the community, the simulator and a killed program.
#include "DayFixture.h"

#include "FraLogs.h"
#include "FraTree.h"
#include "Main.h"
#include "OldImageBuilder.h"
#include "OldInstruments.h"
#include "TfraDiveChart.h"
#include "TfraLogDetails.h"
#include "TfraNembo9.h"
#include "TfrmDownloadWizard.h"
#include "TreeFrameBase.h"
#include "datastore/TNembo9Data.h"
#include "platform/IniFile.h"
#include "shell/ButtonPageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <csignal>
#include <sys/types.h>

using namespace day;

namespace
{

TIniFile Ini()
{
    return TIniFile(DataFolder() + QStringLiteral("/data/QZ.ini"));
}

// The node of the tree frame whose text is the name, clicked as the diver clicks it; false when missing.
bool ClickNode(TTreeFrameBase &frame, const QString &name)
{
    TTreeList *list = frame.GetTreeList();
    const QModelIndex node = FindNode(*list, name);
    if (!node.isValid())
        ADD_FAILURE() << "no node " << name.toStdString();
    return ClickOn(frame, node) && list->currentIndex().data().toString() == name;
}

// Answers the next input box with the text.
std::shared_ptr<bool> AnswerInput(const QString &text)
{
    return WhenShownOf<QInputDialog>([text](QInputDialog *box) {
        auto *edit = box->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        TypeText(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// The labels of page 6 of the wizard: downloaded, already there, ignored.
QStringList PageSixCounts(QWidget *wizard)
{
    QStringList counts;
    for (const char *name : {"lblDiveLogsDownloaded", "lblDiveLogsAlreadyExists", "lblDiveLogsIgnored"})
        if (auto *label = Child<QLabel>(wizard, QString::fromLatin1(name)))
            counts << label->text();
    return counts;
}

// The dive nodes of the wizard's page 2 with their stored marks (0 new, 1 in the logbook).
QList<int> OfferedMarks(TfrmDownloadWizard &wizard)
{
    QList<int> marks;
    QStandardItemModel *model = wizard.treeLogs->Model();
    for (int r = 0; r < model->rowCount(); ++r)
        if (const TTreeData *record = TfraTree::RecordOfItem(model->item(r)))
            marks << record->ImageIndex;
    return marks;
}

// Page 1 of the wizard: the instrument's model and its port chosen from the lists; the search runs.
void FindInstrument(QWidget *wizard, const QString &model, int port)
{
    auto *models = Child<QComboBox>(wizard, QStringLiteral("cmbDCModel"));
    auto *ports = Child<QComboBox>(wizard, QStringLiteral("cmbComPort"));
    ASSERT_TRUE(models && ports);
    const int modelIndex = models->findText(model);
    ASSERT_GE(modelIndex, 0) << model.toStdString();
    models->setCurrentIndex(modelIndex);
    int portIndex = -1;
    QStringList listed;
    for (int i = 0; i < ports->count(); ++i) {
        listed << ports->itemText(i);
        if (ports->itemText(i).startsWith(QStringLiteral("COM%1 ").arg(port)) ||
            ports->itemText(i) == QStringLiteral("COM%1").arg(port))
            portIndex = i;
    }
    ASSERT_GE(portIndex, 0) << "COM" << port << " is not listed: " << listed.join(" | ").toStdString();
    ports->setCurrentIndex(portIndex);
    Click(wizard, QStringLiteral("btnNext"));
    ASSERT_TRUE(WaitFor([wizard] { return Child<QStackedWidget>(wizard, "pcPages")->currentIndex() == 1; }))
        << "the instrument was not found";
}

int Page(QWidget *wizard)
{
    return Child<QStackedWidget>(wizard, QStringLiteral("pcPages"))->currentIndex() + 1;
}

// The serial number the newer instrument's dives carry.
const QString kNemboSerial = QStringLiteral("1020304");

// The dives of the diver in the logbook (of the instrument with that serial number), read after the
// program's run.
int StoredDives(const QString &serial = {})
{
    auto db = OpenLogbook();
    const int user = UserId(*db, kDiver);
    return Value(*db,
                 QStringLiteral("SELECT COUNT(*) FROM ITEMS WHERE TYPE = 33 AND USERID = ? AND (? = '' OR "
                                "T_CUSTOM5 = ?)"),
                 {user, serial, serial})
        .toInt();
}

} // namespace

// 1. A first start on an empty data folder: the diver creates a user with a password and logs in; the
// wizard that a first start opens is closed with its start-up box cleared; the tree shows her folders.
TEST(DiverDay, Step01FirstStartCreatesTheDiverAndShowsHerFolders)
{
    QDir(DataFolder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(DataFolder() + QStringLiteral("/data")));
    QDir().mkpath(ArtifactPath(QString()));

    bool loginSeen = false;
    const auto wizardAtStart = WhenShown(QStringLiteral("frmDownloadWizard"), [](QWidget *wizard) {
        EXPECT_EQ(Page(wizard), 1);
        auto *autoStart = Child<QCheckBox>(wizard, QStringLiteral("cbAutoStart"));
        ASSERT_NE(autoStart, nullptr);
        EXPECT_TRUE(autoStart->isChecked());
        autoStart->click();
        Click(wizard, QStringLiteral("btnCancel"));
    });
    Program program;
    QStringList tree;
    const int status = program.Run(
        [&loginSeen](QWidget *login) {
            loginSeen = true;
            auto *users = Child<QComboBox>(login, QStringLiteral("dxUserName"));
            ASSERT_NE(users, nullptr);
            Click(login, QStringLiteral("btnNewUser"));
            Type(login, QStringLiteral("txtNewUser"), kDiver);
            Type(login, QStringLiteral("txtNewPassword"), kDiverPassword);
            Click(login, QStringLiteral("btnCreate"));
            EXPECT_GE(users->findText(kDiver), 0);
            // A wrong password keeps the dialog open with its message; the right one logs in.
            const auto refused = WhenShownOf<QMessageBox>([](QMessageBox *box) { box->accept(); });
            Type(login, QStringLiteral("txtPassword"), QStringLiteral("wrong"));
            Click(login, QStringLiteral("btnLogin"));
            EXPECT_TRUE(WaitFor([refused] { return *refused; }, 5000));
            EXPECT_TRUE(login->isVisible());
            LogIn(login, kDiver, kDiverPassword);
        },
        [&tree](TfrmMain &window) {
            tree = TreeTexts(window.fraLogs1->LogbookTree->GetTreeList());
            window.grab().save(ArtifactPath(QStringLiteral("step01_first_start.png")));
        },
        wizardAtStart);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(loginSeen);
    EXPECT_TRUE(*wizardAtStart) << "the first activation opened no download wizard";
    EXPECT_FALSE(
        Ini().ReadBool(QStringLiteral("DownloadWizard"), QStringLiteral("ShowWizardOnStartup"), true));
    ASSERT_FALSE(tree.isEmpty());
    EXPECT_EQ(tree.front(), kDiver);
    for (const char *folder : {"  All dives", "  My dives", "  Locations", "  Dive gear", "  Simulations"})
        EXPECT_TRUE(tree.contains(QString::fromLatin1(folder))) << folder << " in\n"
                                                                << tree.join('\n').toStdString();

    auto db = OpenLogbook();
    const int user = UserId(*db, kDiver);
    ASSERT_GT(user, 0);
    EXPECT_TRUE(db->IsValidPassword(user, kDiverPassword));
    EXPECT_FALSE(db->IsValidPassword(user, QStringLiteral("wrong")));
}

namespace
{

// The download wizard from the menu on the newer instrument: found, its dives listed with progress,
// every new dive chosen, stored under "My dives" at the place (a new location and site when the names
// are new). Returns what page 6 said.
struct Download {
    QList<int> offered; // the stored marks of page 2
    int progressPeak = 0;
    QStringList counts; // page 6
};

Download DownloadAll(TfrmMain &window, const QString &location, const QString &site, bool newPlace)
{
    Download result;
    devtest::TimeScale fast(devtest::kFast);
    Modal(
        QStringLiteral("frmDownloadWizard"),
        [&window] { Trigger(&window, QStringLiteral("DownloadWizard1")); },
        [&](QWidget *widget) {
            auto &wizard = *qobject_cast<TfrmDownloadWizard *>(widget);
            auto *progress = Child<QProgressBar>(widget, QStringLiteral("Progress"));
            QObject::connect(progress, &QProgressBar::valueChanged, widget, [&result](int value) {
                result.progressPeak = std::max(result.progressPeak, value);
            });
            FindInstrument(widget, QStringLiteral("Varvik Nembo9"), kPort);
            EXPECT_EQ(Page(widget), 2);
            result.offered = OfferedMarks(wizard);
            Click(widget, QStringLiteral("cbSelectAllLogs"));
            Click(widget, QStringLiteral("btnNext"));
            EXPECT_EQ(Page(widget), 3);
            ClickNode(*wizard.treeShortcuts, QStringLiteral("My dives"));
            Click(widget, QStringLiteral("btnNext"));
            EXPECT_EQ(Page(widget), 4);
            if (newPlace) {
                AnswerInput(location);
                Click(widget, QStringLiteral("btnAddLocation"));
                AnswerInput(site);
                Click(widget, QStringLiteral("btnAddSite"));
            } else {
                ClickNode(*wizard.treeLocations, site);
            }
            Click(widget, QStringLiteral("btnNext"));
            EXPECT_EQ(Page(widget), 5);
            EXPECT_EQ(Child<QLabel>(widget, QStringLiteral("lblSelectedSiteName"))->text(), site);
            widget->grab().save(ArtifactPath(QStringLiteral("step02_wizard_page5.png")));
            Click(widget, QStringLiteral("btnStart"));
            EXPECT_TRUE(WaitFor([widget] { return Page(widget) == 6; }));
            result.counts = PageSixCounts(widget);
            widget->grab().save(ArtifactPath(QStringLiteral("step02_wizard_page6.png")));
            Click(widget, QStringLiteral("btnFinish"));
        });
    return result;
}

int DiveNodes(TfrmMain &window, const QString &folder)
{
    TTreeList *list = window.fraLogs1->LogbookTree->GetTreeList();
    list->expandAll();
    const QModelIndex node = FindNode(*list, folder);
    return node.isValid() ? list->model()->rowCount(node) : -1;
}

} // namespace

// 2. The newer instrument with 20 dives on a pseudo-terminal at COM7: the wizard from the menu lists the
// port, finds the instrument, reads the dive list with progress; all 20 stored under "My dives" with a
// new location and site; the tree shows them.
TEST(DiverDay, Step02DownloadWizardStoresTwentyDives)
{
    NemboInstrument nembo(14, DayDives(20));
    Program program;
    Download download;
    int nodes = -1;
    const int status = program.Run([&](TfrmMain &window) {
        download = DownloadAll(window, QStringLiteral("Lofoten"), QStringLiteral("Henningsvær wall"), true);
        nodes = DiveNodes(window, QStringLiteral("My dives"));
        window.grab().save(ArtifactPath(QStringLiteral("step02_tree.png")));
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(download.offered, QList<int>(20, 0));
    EXPECT_GT(download.progressPeak, 0) << "the dive list came without progress";
    EXPECT_EQ(download.counts.join(" | "),
              QStringLiteral("20/20 Dive logs downloaded. | - 0 Dive logs already "
                             "exists. | - 0 Dive logs ignored."));
    EXPECT_EQ(nodes, 20);

    auto db = OpenLogbook();
    const int user = UserId(*db, kDiver);
    const QList<QVariantList> dives =
        Rows(*db,
             QStringLiteral("SELECT d.ITEMID, (SELECT COUNT(*) FROM TRACKPOINTS s WHERE s.LOGID = d.ITEMID), "
                            "d.T_CUSTOM4, d.T_CUSTOM3 FROM ITEMS d WHERE d.TYPE = 33 AND d.USERID = ?"),
             {user});
    ASSERT_EQ(dives.size(), 20);
    for (const QVariantList &dive : dives) {
        EXPECT_GT(dive[1].toInt(), 50) << "dive " << dive[0].toInt() << " has too few samples";
        EXPECT_EQ(dive[2].toString(), QStringLiteral("Henningsvær wall"));
        EXPECT_EQ(dive[3].toString(), QStringLiteral("Lofoten"));
    }
}

// 3. The same instrument again: every dive is marked as stored and none is stored twice; with one new dive
// on the instrument, that dive is the only one offered and stored.
TEST(DiverDay, Step03TheSameInstrumentOffersOnlyItsNewDive)
{
    {
        NemboInstrument nembo(14, DayDives(20));
        Program program;
        Download again;
        const int status = program.Run([&](TfrmMain &window) {
            again = DownloadAll(window, QString(), QStringLiteral("Henningsvær wall"), false);
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(again.offered, QList<int>(20, 1));
        EXPECT_EQ(again.counts.join(" | "),
                  QStringLiteral("0/20 Dive logs downloaded. | - 20 Dive logs already "
                                 "exists. | - 0 Dive logs ignored."));
        EXPECT_EQ(StoredDives(), 20);
    }
    NemboInstrument nembo(14, DayDives(21));
    Program program;
    Download one;
    const int status = program.Run([&](TfrmMain &window) {
        one = DownloadAll(window, QString(), QStringLiteral("Henningsvær wall"), false);
    });
    EXPECT_EQ(status, 0);
    QList<int> expected(20, 1);
    expected.append(0);
    EXPECT_EQ(one.offered, expected);
    EXPECT_EQ(one.counts.join(" | "), QStringLiteral("1/21 Dive logs downloaded. | - 20 Dive logs already "
                                                     "exists. | - 0 Dive logs ignored."));
    EXPECT_EQ(StoredDives(), 21);
}

namespace
{

// The first node of the logbook tree whose text starts with the prefix, clicked; its text.
QString ClickNodeStartingWith(TTreeFrameBase &frame, const QString &prefix)
{
    TTreeList *list = frame.GetTreeList();
    list->expandAll();
    const QModelIndex node = FindNode(*list, prefix, Qt::MatchStartsWith);
    if (!node.isValid()) {
        ADD_FAILURE() << "no node " << prefix.toStdString();
        return {};
    }
    const QString name = node.data().toString();
    return ClickNode(frame, name) ? name : QString();
}

// Pixels of the image region that differ clearly from the region's most common colour (its background).
int ForegroundPixels(const QImage &image, const QRect &region)
{
    QHash<QRgb, int> counts;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    int foreground = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                    std::abs(qBlue(p) - qBlue(background)) >
                60)
                ++foreground;
        }
    return foreground;
}

// What the instrument display and the tissue chart show.
QString DisplayText(TfraDiveChart &chart)
{
    QStringList texts;
    for (QLabel *label : chart.fraDiveComputer1->findChildren<QLabel *>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->objectName() + QLatin1Char('=') + label->text();
    texts.sort();
    return texts.join(QLatin1Char(' '));
}
std::vector<double> TissueBars(TfraDiveChart &chart)
{
    std::vector<double> bars;
    platform::BarSeries *n100 = chart.fraTissue1->BarSeries1;
    for (int i = 0; i < n100->Count(); ++i)
        bars.push_back(n100->YValue(i));
    return bars;
}

} // namespace

// 5. The check-out dive opened: the chart draws its depth, temperature, pressure and bookmarks; the
// instrument display and the tissue chart follow the cursor; the replay runs to the end; the window's
// picture with the chart is kept and the chart's area is drawn.
TEST(DiverDay, Step05TheChartDrawsTheDiveAndFollowsTheCursor)
{
    Program program;
    const int status = program.Run([](TfrmMain &window) {
        window.resize(1280, 900);
        QTest::qWait(100);
        const QString name = ClickNodeStartingWith(*window.fraLogs1->LogbookTree, QStringLiteral("21. "));
        ASSERT_FALSE(name.isEmpty());
        TfraDiveChart &chart = *window.fraDiveChart1;
        ASSERT_TRUE(WaitFor([&chart] { return chart.DrawnDives().size() == 1; }, 10000));
        const TfraDiveChart::DrawnDive &dive = chart.DrawnDives().front();
        EXPECT_GE(dive.Dive->Count(), 40) << "depth";
        EXPECT_GE(dive.Temperature()->Count(), 40) << "temperature";
        EXPECT_GE(dive.Air()->Count(), 40) << "pressure";
        EXPECT_GE(dive.Bookmarks()->Count(), 1) << "bookmarks";
        double deepest = 0;
        for (int i = 0; i < dive.Dive->Count(); ++i)
            deepest = std::max(deepest, std::abs(dive.Dive->YValue(i)));
        EXPECT_NEAR(deepest, 18.0, 0.5);

        // The cursor stepped along the dive with the arrow key: the display and the tissues show each
        // place's values.
        QWidget *plot = chart.ChartDiveLog;
        QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(plot->width() / 2, plot->height() - 5));
        const auto cursorAt = [&](double share) {
            chart.btnToBeginning->click();
            for (int i = 0; i < int(dive.Dive->Count() * share); ++i)
                QTest::keyClick(plot, Qt::Key_Right);
            QTest::qWait(50);
            return std::make_pair(DisplayText(chart), TissueBars(chart));
        };
        const auto early = cursorAt(0.3);
        const auto late = cursorAt(0.7);
        EXPECT_NE(early.first, late.first) << early.first.toStdString();
        EXPECT_FALSE(late.second.empty());
        EXPECT_NE(early.second, late.second);

        // The replay at the fastest speed runs to the last sample and stops there.
        chart.cmbPlayerSpeed->setCurrentIndex(chart.cmbPlayerSpeed->count() - 1);
        chart.btnToBeginning->click();
        chart.btnPlay->click();
        EXPECT_TRUE(chart.btnPause->isVisible());
        EXPECT_TRUE(WaitFor([&chart] { return chart.btnPlay->isVisible(); }, 60000))
            << "the replay never ended";
        EXPECT_EQ(chart.CursorIndex, dive.Dive->Count() - 1);

        const QImage shot = window.grab().toImage();
        EXPECT_TRUE(shot.save(ArtifactPath(QStringLiteral("step05_main_window_chart.png"))));
        const QRect area(plot->mapTo(&window, QPoint(0, 0)), plot->size());
        const int drawn = ForegroundPixels(shot, area);
        EXPECT_GT(drawn, area.width() * area.height() / 50) << "the chart's area is nearly empty";
    });
    EXPECT_EQ(status, 0);
}

namespace
{

const QString kNotes = QStringLiteral("Ærø – 水: kelp forest, dive buddy 00123");
const QString kBookmarkText = QStringLiteral("Cod under the kelp");
const QString kNewSite = QStringLiteral("Svolvær reef");

TfraLogDetails &DetailsPage(TfrmMain &window)
{
    auto *page = window.findChild<TfraLogDetails *>(QStringLiteral("fraLogDetails1"));
    EXPECT_NE(page, nullptr);
    return *page;
}

// The page's tab with the caption brought to the front by its button.
void ShowTab(TfraLogDetails &page, const QString &caption)
{
    for (QAbstractButton *button : page.PageControlDiveInfo->findChildren<QAbstractButton *>())
        if (button->text().remove(QLatin1Char('&')) == caption) {
            button->click();
            QCoreApplication::processEvents();
            return;
        }
    ADD_FAILURE() << "no tab " << caption.toStdString();
}

// Focus to another control, which posts the editor the diver leaves.
void Leave(QWidget *next)
{
    Focus(next);
    QCoreApplication::processEvents();
}

// A sample row in the middle of the profile grid with no annotation; -1 without.
int QuietSampleRow(TfraLogDetails &page)
{
    QAbstractItemModel *grid = page.dxdbGrid->model();
    for (int row = grid->rowCount() / 2; row < grid->rowCount(); ++row)
        if (grid->index(row, TfraLogDetails::colAnnotations).data().toString().isEmpty())
            return row;
    return -1;
}

struct LogPage {
    QString site, notes, cylinderStart;
    QStringList bookmarks; // the annotation column's texts
};

LogPage ReadPage(TfraLogDetails &page)
{
    LogPage shown;
    ShowTab(page, QStringLiteral("Dive details"));
    shown.site = page.dxSite->currentText();
    ShowTab(page, QStringLiteral("Notes"));
    shown.notes = page.DBRE_Notes->toPlainText();
    ShowTab(page, QStringLiteral("Air consumption"));
    shown.cylinderStart = page.dxCylStartPres->text();
    ShowTab(page, QStringLiteral("Profile"));
    QAbstractItemModel *grid = page.dxdbGrid->model();
    for (int row = 0; row < grid->rowCount(); ++row)
        shown.bookmarks << grid->index(row, TfraLogDetails::colAnnotations).data().toString();
    shown.bookmarks.removeAll(QString());
    return shown;
}

} // namespace

// 6. The log details page: the first dive's site (a new one), its notes, its cylinder's start pressure and
// a bookmark of her own on its profile, typed as the diver types them; after a restart every change is
// there.
TEST(DiverDay, Step06EditsOnTheLogPageOutliveARestart)
{
    Program program;
    LogPage before;
    const int status = program.Run([&before](TfrmMain &window) {
        window.activateWindow();
        WaitFor([&window] { return window.isActiveWindow(); }, 5000);
        ASSERT_FALSE(ClickNodeStartingWith(*window.fraLogs1->LogbookTree, QStringLiteral("1. ")).isEmpty());
        TfraLogDetails &page = DetailsPage(window);
        before = ReadPage(page);

        ShowTab(page, QStringLiteral("Dive details"));
        AnswerInput(kNewSite);
        Click(&page, QStringLiteral("btnAddSite"));
        EXPECT_EQ(page.dxSite->currentText(), kNewSite);

        ShowTab(page, QStringLiteral("Notes"));
        Focus(page.DBRE_Notes);
        TypeText(page.DBRE_Notes, kNotes);
        ShowTab(page, QStringLiteral("Air consumption"));
        Leave(page.dxCylStartPres);

        page.dxCylStartPres->selectAll();
        QTest::keyClicks(page.dxCylStartPres, QStringLiteral("195"));
        Leave(page.dxMinutes);

        ShowTab(page, QStringLiteral("Profile"));
        // An annotation typed on a sample row of the profile becomes the diver's bookmark there.
        const int row = QuietSampleRow(page);
        ASSERT_GE(row, 0) << "the dive shows no profile";
        QTableView *grid = page.dxdbGrid;
        Focus(grid);
        const QModelIndex cell = grid->model()->index(row, TfraLogDetails::colAnnotations);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto *editor = grid->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        TypeText(editor, kBookmarkText);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        window.grab().save(ArtifactPath(QStringLiteral("step06_log_page.png")));
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(before.site, QStringLiteral("Henningsvær wall"));
    EXPECT_EQ(before.cylinderStart, QStringLiteral("210 bar"));
    EXPECT_FALSE(before.bookmarks.isEmpty());

    Program again;
    LogPage after;
    const int restarted = again.Run([&after](TfrmMain &window) {
        ASSERT_FALSE(ClickNodeStartingWith(*window.fraLogs1->LogbookTree, QStringLiteral("1. ")).isEmpty());
        after = ReadPage(DetailsPage(window));
    });
    EXPECT_EQ(restarted, 0);
    EXPECT_EQ(after.site, kNewSite);
    EXPECT_EQ(after.notes, kNotes);
    EXPECT_EQ(after.cylinderStart, QStringLiteral("195 bar"));
    EXPECT_EQ(after.bookmarks.size(), before.bookmarks.size() + 1)
        << before.bookmarks.join(" | ").toStdString() << "\n"
        << after.bookmarks.join(" | ").toStdString();
    EXPECT_TRUE(after.bookmarks.contains(kBookmarkText)) << after.bookmarks.join(" | ").toStdString();

    // The stored rows say the same, read through the data module.
    auto db = OpenLogbook();
    const QVariant dive =
        Value(*db, QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 33 AND I_CUSTOM11 = 1"));
    ASSERT_TRUE(dive.isValid());
    EXPECT_EQ(Value(*db, QStringLiteral("SELECT T_CUSTOM4 FROM ITEMS WHERE ITEMID = ?"), {dive}).toString(),
              kNewSite);
    EXPECT_EQ(Value(*db, QStringLiteral("SELECT MEMO FROM ITEMS WHERE ITEMID = ?"), {dive}).toString(),
              kNotes);
    EXPECT_EQ(
        Value(*db, QStringLiteral("SELECT StartPressure FROM GasChanges WHERE LOGID = ?"), {dive}).toInt(),
        195000);
    EXPECT_EQ(
        Value(*db,
              QStringLiteral("SELECT COUNT(*) FROM Bookmarks WHERE LogID = ? AND Name = ? AND Type = 150"),
              {dive, kBookmarkText})
            .toInt(),
        1);
}

namespace
{

// The newer instrument's dives of the diver with their sample and bookmark counts, by start time.
QList<QVariantList> DiveShapes()
{
    auto db = OpenLogbook();
    return Rows(
        *db,
        QStringLiteral(
            "SELECT d.ITEMID, d.STARTTIME, (SELECT COUNT(*) FROM TRACKPOINTS s WHERE s.LOGID = "
            "d.ITEMID), (SELECT COUNT(*) FROM Bookmarks b WHERE b.LogID = d.ITEMID), d.I_CUSTOM4 "
            "FROM ITEMS d WHERE d.TYPE = 33 AND d.USERID = ? AND d.T_CUSTOM5 = ? ORDER BY d.STARTTIME"),
        {UserId(*db, kDiver), kNemboSerial});
}

} // namespace

// 11. The real QZ program (its own binary, driven by a diver played through its windows) is killed with
// SIGKILL in the middle of storing ten new dives; at the restart the logbook opens, every dive stored is
// whole, and a new download stores the rest.
TEST(DiverDay, Step11AKillInTheMiddleOfStoringLosesNoStoredDive)
{
    const int before = StoredDives(kNemboSerial);
    ASSERT_GE(before, 21);
    const int total = before + 10;
    NemboInstrument nembo(14, DayDives(static_cast<std::size_t>(total)));

    QProcess qz;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto &[name, value] : ProgramEnvironment())
        env.insert(name, value);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QZ_STORE_KILL_DRIVER));
    env.insert(QStringLiteral("E2E_USER"), kDiver);
    env.insert(QStringLiteral("E2E_PASSWORD"), kDiverPassword);
    env.insert(QStringLiteral("E2E_MODEL"), QStringLiteral("Varvik Nembo9"));
    env.insert(QStringLiteral("E2E_PORT"), QString::number(kPort));
    env.insert(QStringLiteral("E2E_HOLD_AT"), QStringLiteral("5"));
    qz.setProcessEnvironment(env);
    qz.setProcessChannelMode(QProcess::SeparateChannels);
    qz.start(QStringLiteral(QZ_PROGRAM), {});
    ASSERT_TRUE(qz.waitForStarted(10000));
    QStringList said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains(QStringLiteral("half")) && !said.contains(QStringLiteral("stored")) &&
           waited.elapsed() < 150000 && qz.state() == QProcess::Running) {
        qz.waitForReadyRead(200);
        while (qz.canReadLine())
            said << QString::fromUtf8(qz.readLine()).trimmed();
    }
    const bool halfway = said.contains(QStringLiteral("half"));
    if (qz.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(qz.processId()), SIGKILL);
    ASSERT_TRUE(qz.waitForFinished(10000));
    ASSERT_TRUE(halfway) << "the program never got halfway through storing; it said: "
                         << said.join(' ').toStdString() << "\n"
                         << qz.readAllStandardError().toStdString();
    EXPECT_EQ(qz.exitStatus(), QProcess::CrashExit);

    // Every dive in the logbook after the kill is whole: its samples and bookmarks are all there.
    const QList<QVariantList> killed = DiveShapes();
    EXPECT_GT(killed.size(), before) << "nothing of the new dives was stored before the kill";
    EXPECT_LT(killed.size(), total);
    for (const QVariantList &dive : killed) {
        const int samples = dive[2].toInt();
        EXPECT_TRUE(samples >= 60 || (samples >= 40 && dive[4].toInt() == 2))
            << "dive " << dive[0].toInt() << " has " << samples << " samples";
        EXPECT_GE(dive[3].toInt(), 1) << "dive " << dive[0].toInt() << " lost its bookmarks";
    }

    // The restart: the logbook opens; the stored dives are marked, the rest are stored now.
    Program program;
    Download rest;
    const int status = program.Run([&](TfrmMain &window) {
        rest = DownloadAll(window, QString(), QStringLiteral("Henningsvær wall"), false);
    });
    EXPECT_EQ(status, 0);
    const int storedBefore = static_cast<int>(killed.size());
    QList<int> marks(storedBefore, 1);
    marks.append(QList<int>(total - storedBefore, 0));
    EXPECT_EQ(rest.offered, marks);
    EXPECT_EQ(rest.counts.value(0),
              QStringLiteral("%1/%2 Dive logs downloaded.").arg(total - storedBefore).arg(total));
    const QList<QVariantList> after = DiveShapes();
    EXPECT_EQ(after.size(), total);
    QSet<double> starts;
    for (const QVariantList &dive : after)
        starts.insert(dive[1].toDouble());
    EXPECT_EQ(starts.size(), total) << "a dive was stored twice";
}

namespace
{

// The logbook tree nodes whose texts start with the prefixes, chosen together as with Ctrl and the mouse.
void ChooseNodes(TTreeFrameBase &frame, const QStringList &prefixes)
{
    TTreeList *list = frame.GetTreeList();
    list->expandAll();
    bool first = true;
    for (const QString &prefix : prefixes) {
        const QModelIndex node = FindNode(*list, prefix, Qt::MatchStartsWith);
        ASSERT_TRUE(node.isValid()) << prefix.toStdString();
        list->scrollTo(node);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                          list->visualRect(node).center());
        first = false;
    }
    WaitFor([&frame] { return !frame.SelectionTimer().isActive(); }, 5000);
    QCoreApplication::processEvents();
}

struct ToolRun {
    int status = -1;
    QString output;
};
ToolRun RunTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    ToolRun run;
    if (!tool.waitForFinished(60000))
        return run;
    run.status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.output = QString::fromUtf8(tool.readAll());
    return run;
}

const QStringList kExported = {QStringLiteral("1. "), QStringLiteral("2. "), QStringLiteral("3. ")};

// Exports the chosen logs through File, Import/Export into the file of that save filter.
void ExportChosen(TfrmMain &window, const QString &path, int filterIndex)
{
    ChooseNodes(*window.fraLogs1->LogbookTree, kExported);
    Modal(
        QStringLiteral("frmExport"), [&window] { Trigger(&window, QStringLiteral("mnuImportExport")); },
        [path, filterIndex](QWidget *dialog) {
            auto *logs = Child<QTreeWidget>(dialog, QStringLiteral("dbtExportLogs"));
            EXPECT_EQ(logs->topLevelItemCount(), 3);
            const auto answered = AnswerFile(path, filterIndex);
            Click(dialog, QStringLiteral("btnBrowse"));
            EXPECT_TRUE(*answered);
            Click(dialog, QStringLiteral("btnFinish"));
            EXPECT_TRUE(WaitFor([dialog] { return Child<QPushButton>(dialog, "btnClose")->isEnabled(); }));
            EXPECT_EQ(Child<QTreeWidget>(dialog, QStringLiteral("dbtExportedLogs"))->topLevelItemCount(), 3);
            dialog->grab().save(ArtifactPath(QStringLiteral("step07_export_%1.png").arg(filterIndex)));
            Click(dialog, QStringLiteral("btnClose"));
        });
}

// A value as the export's messages carry it: numbers with a fraction to two decimals.
QString Carried(const QVariant &value)
{
    bool number = false;
    const double x = value.toString().toDouble(&number);
    if (number && value.toString().contains(QLatin1Char('.')))
        return QString::number(std::round(x * 100) / 100, 'f', 2);
    return value.toString();
}

// A dive as the data module holds it: its row without the columns that belong to the user's logbook (keys,
// folder, owner, number and name in the user's own series) and the decompression model's carry-over that
// only the download keeps (the dive-log message has no field for it), its samples and its bookmarks.
QStringList DiveFields(TNembo9Data &db, int dive)
{
    static const QSet<QString> own = {
        QStringLiteral("ITEMID"),     QStringLiteral("PARENT"),    QStringLiteral("USERID"),
        QStringLiteral("I_CUSTOM11"), QStringLiteral("NAME"),      QStringLiteral("CREATED"),
        QStringLiteral("MODIFIED"),   QStringLiteral("SORTORDER"), QStringLiteral("I_CUSTOM17")};
    QStringList fields;
    const int slot = db.CreateDataSet(QStringLiteral("SELECT * FROM ITEMS WHERE ITEMID = ?"), nullptr, {}, {},
                                      clUseClient, ltReadOnly, 1000, ctStatic, {dive});
    db.OpenDataSet(slot);
    TADODataSet *row = db.GetDataSet(slot);
    for (int c = 0; c < row->FieldCount(); ++c) {
        const QString name = row->Fields(c)->FieldName().toUpper();
        if (!own.contains(name))
            fields << name + QLatin1Char('=') + Carried(row->Fields(c)->Value());
    }
    db.KillDataSet(slot);
    for (const QVariantList &sample :
         Rows(db,
              QStringLiteral("SELECT SAMPLETIME, ALTITUDE, TEMPERATURE, D_CUSTOM3 FROM TRACKPOINTS WHERE "
                             "LOGID = ? ORDER BY SAMPLETIME"),
              {dive}))
        fields << QStringLiteral("sample %1 %2 %3 %4")
                      .arg(Carried(sample[0]), Carried(sample[1]), Carried(sample[2]), Carried(sample[3]));
    for (const QVariantList &mark : Rows(db,
                                         QStringLiteral("SELECT Sampletime, Type, Name FROM Bookmarks WHERE "
                                                        "LogID = ? ORDER BY Sampletime, Type, Name"),
                                         {dive}))
        fields << QStringLiteral("bookmark %1 %2 %3")
                      .arg(mark[0].toString(), mark[1].toString(), mark[2].toString());
    return fields;
}

QList<int> DivesOf(TNembo9Data &db, const QString &user)
{
    QList<int> dives;
    for (const QVariantList &row :
         Rows(db,
              QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 33 AND USERID = ? "
                             "ORDER BY STARTTIME"),
              {UserId(db, user)}))
        dives << row[0].toInt();
    return dives;
}

} // namespace

// 7. Three logs exported as an export archive and as a DL7 file; the archive passes Info-ZIP's test and
// holds one message per log, the DL7 file has its segments; the archive imported into a second user gives
// the same three logs, field by field.
TEST(DiverDay, Step07ExportedLogsComeBackWholeInASecondUser)
{
    const QString archive = ArtifactPath(QStringLiteral("day_export.VKB"));
    const QString dl7 = ArtifactPath(QStringLiteral("day_export.ZXL"));
    QFile::remove(archive);
    QFile::remove(dl7);
    Program program;
    const int status = program.Run([&](TfrmMain &window) {
        ExportChosen(window, archive, 1);
        ExportChosen(window, dl7, 3);
    });
    EXPECT_EQ(status, 0);

    // The export archive carries no password; unzip -t -P passes it with any, and lists three messages.
    const ToolRun test = RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), QStringLiteral("-P"),
                                                           QStringLiteral("any"), archive});
    EXPECT_EQ(test.status, 0) << test.output.toStdString();
    EXPECT_TRUE(test.output.contains(QStringLiteral("No errors detected"))) << test.output.toStdString();
    const ToolRun list = RunTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    QStringList entries = list.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    entries.sort();
    EXPECT_EQ(entries, (QStringList{"0.xml", "1.xml", "2.xml"}));

    QFile zxl(dl7);
    ASSERT_TRUE(zxl.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(zxl.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("FSH|"))) << text.left(80).toStdString();
    EXPECT_EQ(text.count(QStringLiteral("ZRH|")), 1);
    EXPECT_EQ(text.count(QStringLiteral("\rZDH|")), 3);
    EXPECT_EQ(text.count(QStringLiteral("ZDP{")), 3);
    EXPECT_EQ(text.count(QStringLiteral("ZDP}")), 3);
    EXPECT_EQ(text.count(QStringLiteral("\rZDT|")), 3);

    // The second user: created at the login, the archive imported through File, Import.
    Program second;
    const int imported = second.Run(
        [](QWidget *login) {
            Click(login, QStringLiteral("btnNewUser"));
            Type(login, QStringLiteral("txtNewUser"), kSecondUser);
            Type(login, QStringLiteral("txtNewPassword"), kSecondPassword);
            Click(login, QStringLiteral("btnCreate"));
            LogIn(login, kSecondUser, kSecondPassword);
        },
        [&archive](TfrmMain &window) {
            Modal(
                QStringLiteral("frmImport"), [&window] { Trigger(&window, QStringLiteral("Import1")); },
                [&archive](QWidget *wizard) {
                    for (QRadioButton *choice : wizard->findChildren<QRadioButton *>())
                        if (choice->text().contains(QStringLiteral(".VKB")))
                            choice->click();
                    Click(wizard, QStringLiteral("btnNext1"));
                    Type(wizard, QStringLiteral("txtFilename"), archive);
                    Click(wizard, QStringLiteral("btnNext2"));
                    EXPECT_TRUE(WaitFor([wizard] {
                        return Child<QStackedWidget>(wizard, "pagImportWizard")->currentIndex() == 2;
                    }));
                    wizard->grab().save(ArtifactPath(QStringLiteral("step07_import_done.png")));
                    Click(wizard, QStringLiteral("btnFinish"));
                });
        });
    EXPECT_EQ(imported, 0);

    auto db = OpenLogbook();
    const QList<int> mine = DivesOf(*db, kDiver);
    const QList<int> his = DivesOf(*db, kSecondUser);
    ASSERT_EQ(his.size(), 3);
    ASSERT_GE(mine.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QStringList imported = DiveFields(*db, his[i]), original = DiveFields(*db, mine[i]);
        QStringList differences;
        for (int f = 0; f < std::max(imported.size(), original.size()); ++f)
            if (imported.value(f) != original.value(f))
                differences << original.value(f) + QStringLiteral(" became ") + imported.value(f);
        EXPECT_TRUE(differences.isEmpty()) << "dive " << i + 1 << ":\n"
                                           << differences.join('\n').toStdString();
    }
}

namespace
{

// File, Print on the chosen logs: the method and the dives chosen in the print selection, Print, and the
// PDF file named in the save dialog that comes for a machine without a printer.
void PrintToPdf(TfrmMain &window, const QString &method, const QString &dives, const QString &pdf)
{
    ChooseNodes(*window.fraLogs1->LogbookTree, kExported);
    const auto saved = AnswerFile(pdf, 1);
    Modal(
        QStringLiteral("frmPrintSelection"), [&window] { Trigger(&window, QStringLiteral("mnuPrint")); },
        [method, dives](QWidget *dialog) {
            for (QRadioButton *choice : dialog->findChildren<QRadioButton *>())
                if (choice->text() == method || choice->text() == dives)
                    choice->click();
            Click(dialog, QStringLiteral("btnPrint"));
        });
    EXPECT_TRUE(WaitFor([saved] { return *saved; }, 10000)) << "no save dialog for " << pdf.toStdString();
    EXPECT_TRUE(WaitFor([pdf] { return QFileInfo(pdf).size() > 0; }, 20000));
    QTest::qWait(200);
}

QString PdfText(const QString &pdf)
{
    const ToolRun text =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_EQ(text.status, 0) << text.output.toStdString();
    return text.output;
}

} // namespace

// 8. The dive report of three dives and the dive index of all printed to PDF files; pdftotext finds their
// numbers, dates, site names and the notes typed earlier, and pdftoppm renders the report's first page with
// the profile drawn.
TEST(DiverDay, Step08ReportsPrintedToPdf)
{
    const QString report = ArtifactPath(QStringLiteral("day_dive_report.pdf"));
    const QString index = ArtifactPath(QStringLiteral("day_dive_index.pdf"));
    QFile::remove(report);
    QFile::remove(index);
    Program program;
    const int status = program.Run([&](TfrmMain &window) {
        PrintToPdf(window, QStringLiteral("Logbooks"), QStringLiteral("Selected dive(s)"), report);
        PrintToPdf(window, QStringLiteral("Dive Index"), QStringLiteral("All dives"), index);
    });
    EXPECT_EQ(status, 0);

    const QString reportText = PdfText(report);
    for (const QString &wanted :
         {QStringLiteral("Svolvær reef"), QStringLiteral("Henningsvær wall"), QStringLiteral("1 Jun 2026"),
          QStringLiteral("2 Jun 2026"), QStringLiteral("3 Jun 2026"), QStringLiteral("Lofoten"),
          QStringLiteral("00123"), QStringLiteral("Ærø")})
        EXPECT_TRUE(reportText.contains(wanted)) << wanted.toStdString() << " not in the dive report:\n"
                                                 << reportText.left(3000).toStdString();
    const QString indexText = PdfText(index);
    for (const QString &wanted : {QStringLiteral("Svolvær reef"), QStringLiteral("Henningsvær wall"),
                                  QStringLiteral("1 Jun 2026"), QStringLiteral("21 Jun 2026")})
        EXPECT_TRUE(indexText.contains(wanted)) << wanted.toStdString() << " not in the dive index:\n"
                                                << indexText.left(3000).toStdString();
    for (const int number : {1, 2, 3, 20, 21})
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)").arg(number)).match(indexText).hasMatch())
            << "dive number " << number << " not in the dive index";

    // The first page of the report, rendered: the profile's filled depth area gives it a body of colour.
    const QString page = ArtifactPath(QStringLiteral("day_dive_report_page"));
    const ToolRun render = RunTool(QStringLiteral("pdftoppm"),
                                   {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                                    QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                    QStringLiteral("-png"), QStringLiteral("-singlefile"), report, page});
    ASSERT_EQ(render.status, 0) << render.output.toStdString();
    const QImage rendered(page + QStringLiteral(".png"));
    ASSERT_FALSE(rendered.isNull());
    int coloured = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x) {
            const QColor c = rendered.pixelColor(x, y);
            if (c.saturation() > 60 && c.value() > 60)
                ++coloured;
        }
    EXPECT_GT(coloured, rendered.width() * rendered.height() / 200) << "the report's page shows no profile";
}

// 4. An older instrument of model code 12, family 3, on a pseudo-terminal at COM8: the diver connects it
// through the dive-computer panel's model menu; the transfer window runs, the dive is read and stored and
// the panel's device tree shows it.
TEST(DiverDay, Step04AnOlderInstrumentThroughTheDevicePanel)
{
    constexpr int kOldPort = 8;
    const int before = StoredDives();
    oldimages::Device device;
    device.serial = {4, 3, 2, 1};
    device.personal = "Mira Sandvik";
    std::vector<oldimages::Dive> dives(1);
    dives[0].number = 1;
    dives[0].year = 2026;
    dives[0].month = 7;
    dives[0].day = 2;
    dives[0].hour = 11;
    dives[0].samples = {{12, {}}, {40, {}}, {55, {}}, {48, {}}, {20, {}}};
    oldfamilies::PacketInstrument instrument(kOldPort, 3);
    instrument.loadImage(oldimages::buildFamilyImage(3, device, dives));
    // The family's image builder takes its own model; the diver's instrument is a model 12.
    instrument.setModel(12);
    RegisterPort(kOldPort, instrument.line().link().devicePath());
    // The port the diver's cable was found at (the panel's cable test remembers it).
    Ini().WriteInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), kOldPort);

    Program program;
    QString transferTitle;
    QStringList deviceNodes;
    const int status = program.Run([&](TfrmMain &window) {
        auto *panel = window.findChild<TfraNembo9 *>();
        ASSERT_NE(panel, nullptr);
        QAction *brontel = nullptr;
        for (QAction *action : panel->findChildren<QAction *>())
            if (action->text().remove(QLatin1Char('&')).contains(QStringLiteral("Brontel")))
                brontel = action;
        ASSERT_NE(brontel, nullptr) << "no Brontel entry in the panel's model menu";
        // The transfer window of the transfer library: its Start pressed as the diver presses it.
        const auto transfer = WhenShown(QStringLiteral("TRANSFERWINDOW"), [&transferTitle](QWidget *w) {
            transferTitle = w->windowTitle();
            Click(w, QStringLiteral("startButton"));
        });
        brontel->trigger();
        EXPECT_TRUE(WaitFor([panel] { return !panel->FBusy; }, 120000));
        EXPECT_TRUE(*transfer) << "no transfer window";
        panel->FTree->GetTreeList()->expandAll();
        deviceNodes = TreeTexts(panel->FTree->GetTreeList());
        window.grab().save(ArtifactPath(QStringLiteral("step04_device_panel.png")));
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(transferTitle.contains(QStringLiteral("Brontel"))) << transferTitle.toStdString();
    EXPECT_EQ(StoredDives(), before + 1);
    // The panel's tree shows the older instrument beside the newer one, with its dive below it.
    const qsizetype older = deviceNodes.indexOf(QRegularExpression(QStringLiteral("Brontel \\(\\d+\\)")));
    ASSERT_GE(older, 0) << deviceNodes.join('\n').toStdString();
    EXPECT_TRUE(deviceNodes.value(older + 1).startsWith(QStringLiteral("  "))) << "no dive under it";
    auto db = OpenLogbook();
    const QVariant dive = Value(*db,
                                QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = 33 AND USERID = ? "
                                               "ORDER BY ITEMID DESC"),
                                {UserId(*db, kDiver)});
    EXPECT_EQ(Value(*db, QStringLiteral("SELECT COUNT(*) FROM TRACKPOINTS WHERE LOGID = ?"), {dive}).toInt(),
              5);
}
