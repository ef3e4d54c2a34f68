// The diver's day: the program's runs, the window drivers and the readers of results (see the header).
#include "DayFixture.h"

#include "Main.h"
#include "QZProgram.h"
#include "TreeFrameBase.h"
#include "datastore/TNembo9Data.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>

namespace day
{

// Drives whole runs of the program inside the test process. Program::Run sets the environment,
// arms polling timers on the event loop and then blocks in RunQZProgram, while the timers'
// callbacks log in, do the work and trigger the exit. Because a driver is a timer callback, it
// also fires inside a modal dialog's own loop, and so has to be armed before the command that
// opens the dialog. The data folder carries state from one run to the next; OpenLogbook, Rows and
// Value read it between runs. A lookup through Child that fails records a test failure and returns
// null, and its caller then skips the step.
QString DataFolder()
{
    return QStringLiteral(QZ_E2E_DIR "/day");
}

// Resolves against the parent of DataFolder, so pictures and exports stay outside the tree that a
// search through the day's own files walks.
QString ArtifactPath(const QString &name)
{
    return QDir(QStringLiteral(QZ_E2E_DIR)).filePath(name);
}

// Closed dialogs can linger among the top-level widgets until they are deleted, hence the
// visibility test. The list is read afresh on each call, so nothing here holds a window pointer
// between polls.
QWidget *Shown(const QString &objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == objectName)
            return w;
    return nullptr;
}

bool WaitFor(const std::function<bool()> &condition, int milliseconds)
{
    return QTest::qWaitFor(condition, milliseconds);
}

// The flag is shared between the caller and the timer's closure, so either may go first. The timer
// belongs to the application object and needs a running event loop to tick.
std::shared_ptr<bool> WhenShown(const QString &objectName, std::function<void(QWidget *)> driver)
{
    auto ran = std::make_shared<bool>(false);
    auto *poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, objectName, driver, ran] {
        if (QWidget *window = Shown(objectName)) {
            // Stopped before the driver runs: a driver that spins the event loop would otherwise
            // let the next tick find the same window and start the driver again. The timer is
            // inside its own signal here, so it is deleted later rather than at once.
            poll->stop();
            poll->deleteLater();
            *ran = true;
            driver(window);
        }
    });
    poll->start();
    return ran;
}

// The command normally blocks until the dialog closes, so the driver has to close it. A command
// that returns without having run the event loop counts as a failure, even if its window turns up
// later.
bool Modal(const QString &objectName, const std::function<void()> &command,
           const std::function<void(QWidget *)> &driver)
{
    const std::shared_ptr<bool> ran = WhenShown(objectName, driver);
    command();
    if (!*ran)
        ADD_FAILURE() << objectName.toStdString() << " was not shown";
    return *ran;
}

void Click(QObject *parent, const QString &name)
{
    if (auto *button = Child<QAbstractButton>(parent, name)) {
        // A disabled button is reported but does not end the call; click() then has no effect on
        // it.
        EXPECT_TRUE(button->isEnabled()) << name.toStdString() << " is disabled";
        button->click();
    }
}

void TypeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        // For example 'a' (97) takes the keyClick path, while 'é' (233) comes here, where the text
        // in the event, not the key code, says what was typed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
}

void Type(QObject *parent, const QString &name, const QString &text)
{
    if (auto *edit = Child<QLineEdit>(parent, name)) {
        edit->setFocus();
        // With everything selected, the single Delete empties the field, so the new text replaces
        // the old instead of being joined to it.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        TypeText(edit, text);
    }
}

void Trigger(QWidget *mainWindow, const QString &actionName)
{
    if (auto *action = Child<QAction>(mainWindow, actionName)) {
        EXPECT_TRUE(action->isEnabled()) << actionName.toStdString() << " is disabled";
        // The connected slots run before trigger() returns, so a command that opens a modal dialog
        // holds the caller here until a driver armed earlier closes it.
        action->trigger();
    }
}

QStringList OpenMessageTexts()
{
    QStringList texts;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box != nullptr && box->isVisible())
            texts << box->text();
    return texts;
}

void GrabWindows(const QString &prefix)
{
    // Counts visible windows only and keeps those with equal or empty names apart: prefix "x" and
    // a first window frmMain give "x-0-frmMain.png".
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->grab().save(
                ArtifactPath(QStringLiteral("%1-%2-%3.png").arg(prefix).arg(n++).arg(w->objectName())));
}

void LogIn(QWidget *login, const QString &user, const QString &password)
{
    auto *users = Child<QComboBox>(login, QStringLiteral("dxUserName"));
    if (users == nullptr)
        return;
    const int index = users->findText(user);
    // The assertion returns from this function only: for an unknown user Login is not pressed and
    // the dialog stays open.
    ASSERT_GE(index, 0) << user.toStdString() << " is not in the login list";
    users->setCurrentIndex(index);
    Type(login, QStringLiteral("txtPassword"), password);
    Click(login, QStringLiteral("btnLogin"));
}

// Armed for the lifetime of the object; destroying it stops the timer. It fires from the event
// loop, so it catches a wait in an open window, not code that never gets back to the loop.
Watchdog::Watchdog(int seconds)
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [] {
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name = QString::fromLatin1(info ? info->name() : "step");
        std::fprintf(stderr, "%s hangs; open windows:\n", qPrintable(name));
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                std::fprintf(stderr, "  %s (%s) \"%s\"\n", qPrintable(w->objectName()),
                             w->metaObject()->className(), qPrintable(w->windowTitle()));
        for (const QString &text : OpenMessageTexts())
            std::fprintf(stderr, "  message: %s\n", qPrintable(text));
        GrabWindows(name + QStringLiteral("-hang"));
        std::fflush(stderr);
        // Ends the process without destructors or exit handlers, which could themselves wait on
        // the stuck window. Stream buffers are not flushed on this path either, hence the explicit
        // flush before it.
        std::_Exit(3);
    });
    m_timer.start(seconds * 1000);
}

QList<std::pair<QString, QString>> ProgramEnvironment()
{
    const QString folder = DataFolder();
    // Existing folders are left alone, so repeated calls keep what earlier runs stored under home.
    QDir().mkpath(folder + QStringLiteral("/home"));
    return {{QStringLiteral("QZ_DATA_FOLDER"), folder + QStringLiteral("/data")},
            {QStringLiteral("HOME"), folder + QStringLiteral("/home")},
            {QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/home/.local/share")},
            {QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/home/.config")}};
}

// Blocks until the program has exited. The environment is set first, since the start-up runs in
// this same process, and both pollers are armed before RunQZProgram takes over the event loop.
int Program::Run(const Login &login, const Work &work, const std::shared_ptr<bool> &after)
{
    for (const auto &[name, value] : ProgramEnvironment())
        qputenv(name.toLatin1().constData(), QFile::encodeName(value));

    Watchdog watchdog(120);
    WhenShown(QStringLiteral("frmLogin"), login);
    bool worked = false;
    auto *poll = new QTimer(qApp);
    poll->setInterval(20);
    QElapsedTimer waited;
    waited.start();
    // The flag and the clock are captured by reference, which holds because this function stays on
    // the stack until the timer is gone.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, work, after, &worked, &waited] {
        auto *window = qobject_cast<TfrmMain *>(Shown(QStringLiteral("frmMain")));
        // A tick that comes too early just returns, and the next one 20 ms later looks again. An
        // open modal dialog, the login included, holds the work back as well.
        if (window == nullptr || window->FirstActivation || QApplication::activeModalWidget() != nullptr)
            return;
        // A window the start opens by itself is built while the events run: the work waits for its driver
        // (a while at most, so that a window that never comes fails the step instead of hanging it).
        if (after && !*after && waited.elapsed() < 20000)
            return;
        poll->stop();
        poll->deleteLater();
        worked = true;
        work(*window);
        // Settle what the work left queued, then File, Exit.
        QTest::qWait(50);
        // Reached even when the work stopped at a failed assertion, since that returns from the
        // work's lambda only; the program is still closed and Run can return.
        Trigger(window, QStringLiteral("FileExitItem"));
    });
    poll->start();
    const int status = RunQZProgram();
    if (!worked) {
        // The timer is still ticking here. The deferred deletions are sent before the events are
        // processed below, so it is gone before a further tick could start the work.
        poll->deleteLater();
        ADD_FAILURE() << "the main window never came up";
    }
    // The program's pending deletions and queued functors end with its run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return status;
}

int Program::Run(const Work &work)
{
    return Run([](QWidget *login) { LogIn(login, kDiver, kDiverPassword); }, work);
}

std::unique_ptr<TNembo9Data> OpenLogbook()
{
    platform::ProgramFolders folders =
        platform::ProgramFolders::InFolder(DataFolder() + QStringLiteral("/data"), QStringLiteral("QZ"));
    // Set before the data module is built, because its constructor is given no path. Release the
    // module before the next run, as the steps do.
    platform::SetFolders(folders);
    return std::make_unique<TNembo9Data>();
}

QList<QVariantList> Rows(TNembo9Data &db, const QString &sql, const QVariantList &params)
{
    QList<QVariantList> rows;
    const int slot = db.CreateDataSet(sql, nullptr, {}, {}, clUseClient, ltReadOnly, 1000, ctStatic, params);
    // A query that cannot be prepared records a failure and yields no rows, so an empty list alone
    // does not tell it from a query without matches.
    EXPECT_GE(slot, 0) << sql.toStdString();
    if (slot < 0)
        return rows;
    db.OpenDataSet(slot);
    TADODataSet *set = db.GetDataSet(slot);
    for (db.FirstDataSetRecord(slot); !set->Eof(); db.NextDataSetRecord(slot)) {
        QVariantList row;
        for (int c = 0; c < set->FieldCount(); ++c)
            row << set->Fields(c)->Value();
        rows << row;
    }
    db.KillDataSet(slot);
    return rows;
}

QVariant Value(TNembo9Data &db, const QString &sql, const QVariantList &params)
{
    const QList<QVariantList> rows = Rows(db, sql, params);
    // No row gives an invalid QVariant, which reads as 0 or an empty string; check isValid() where
    // that differs from a stored value, as UserId does.
    return rows.isEmpty() || rows.front().isEmpty() ? QVariant() : rows.front().front();
}

int UserId(TNembo9Data &db, const QString &name)
{
    const QVariant id = Value(db, QStringLiteral("SELECT ITEMID FROM ITEMS WHERE TYPE = ? AND NAME = ?"),
                              {int(ikUser), name});
    return id.isValid() ? id.toInt() : -1;
}

// The members are built in their declared order, each from the one before: log, emulator,
// instrument. The port is registered last because the device path comes from the finished
// instrument.
NemboInstrument::NemboInstrument(std::uint8_t model, const std::vector<devtest::NemboDive> &dives, int port)
    : log(devtest::nemboLog(model, dives)), emulator(model, log.image()), instrument(emulator, port)
{
    instrument.link().setFriendlyName("USB Serial Port");
    RegisterPort(port, instrument.link().devicePath());
}

std::vector<devtest::NemboDive> DayDives(std::size_t count, std::size_t first)
{
    std::vector<devtest::NemboDive> dives(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t n = first + k;
        devtest::NemboDive &dive = dives[k];
        dive.year = 2026;
        // Months of 28 days keep every date valid while n stays below 196. n = 20 gives 21 June at
        // 15:00, series 3; n = 28 gives 1 July at 12:00, series 2.
        dive.month = static_cast<std::uint8_t>(6 + n / 28);
        dive.day = static_cast<std::uint8_t>(1 + n % 28);
        dive.hour = static_cast<std::uint8_t>(9 + n % 3 * 3);
        dive.series = static_cast<std::uint8_t>(1 + n % 3);
        // The twenty-first is a short check-out dive at 2 s, which the replay runs through quickly.
        const bool checkOut = n == 20;
        dive.interval = checkOut ? 2 : 20;
        const std::size_t samples = checkOut ? 40 : 60; // 20 minutes at 20 s
        // Duration is in seconds, diveTime in whole minutes, rounded down: 1200 and 20 for an
        // ordinary dive, 80 and 1 for the check-out dive.
        dive.duration = static_cast<std::uint16_t>(samples * dive.interval);
        dive.diveTime = static_cast<std::uint16_t>(samples * dive.interval / 60);
        std::uint16_t deepest = 0;
        for (std::size_t s = 0; s < samples; ++s) {
            // Down in three minutes, a wall at 18 to 24 m, up with a stop at 5 m.
            const double t = static_cast<double>(s) / samples;
            // The product is taken before the remainder, so the bottom starts at 1800 to 2370 cm
            // in steps of 30, then rises slowly. For n = 0, sample 30 of 60 has t = 0.5 and lies
            // at 1800 - 0.35 * 1500 = 1275 cm.
            const double depth = t < 0.15   ? t / 0.15 * (1800 + 30 * n % 600)
                                 : t < 0.8  ? 1800 + 30 * n % 600 - (t - 0.15) * 1500
                                 : t < 0.95 ? 500
                                            : (1 - t) / 0.05 * 500;
            const auto cm = static_cast<std::uint16_t>(depth);
            // Taken from the rounded-down sample, so the dive's maximum equals a depth that is in
            // its profile.
            deepest = std::max(deepest, cm);
            // Over 60 samples the second figure falls from 840 to 486 and the third from 24 to 19,
            // one step every ten samples. The subtractions are unsigned, so a much longer profile
            // would need other slopes.
            dive.samples.push_back(NemboTest::Sample{cm, static_cast<std::uint16_t>(840 - s * 6),
                                                     static_cast<std::int8_t>(24 - s / 10)});
        }
        dive.maxDepthCm = deepest;
    }
    return dives;
}

// Port 7 writes the key COM7, replacing an earlier path. The INI file is addressed through
// DataFolder, so this works before the program's folders have been set.
void RegisterPort(int port, const std::string &devicePath)
{
    TIniFile(DataFolder() + QStringLiteral("/data/QZ.ini"))
        .WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(port),
                     QString::fromStdString(devicePath));
}

QStringList TreeTexts(QWidget *tree)
{
    QStringList texts;
    auto *view = qobject_cast<QTreeView *>(tree);
    if (view == nullptr || view->model() == nullptr)
        return texts;
    // Walks the model, not the view, so collapsed nodes are listed too. A std::function is used
    // because the lambda has to call itself.
    std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int level) {
        for (int r = 0; r < view->model()->rowCount(parent); ++r) {
            const QModelIndex index = view->model()->index(r, 0, parent);
            texts << QString(level * 2, QLatin1Char(' ')) + index.data().toString();
            walk(index, level + 1);
        }
    };
    walk(QModelIndex(), 0);
    return texts;
}

// Without a case flag, a match by start ignores case. The index returned is not persistent: look
// the node up again after the tree has changed.
QModelIndex FindNode(TTreeList &list, const QString &text, Qt::MatchFlag how)
{
    const QModelIndexList found =
        list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, text, 1, how | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.front();
}

bool ClickOn(TTreeFrameBase &frame, const QModelIndex &node)
{
    TTreeList &list = *frame.GetTreeList();
    if (!node.isValid()) {
        ADD_FAILURE() << "no such node in\n" << TreeTexts(&list).join('\n').toStdString();
        return false;
    }
    // Has to come before visualRect, which is empty for a node that is not laid out; the click
    // needs a point inside the viewport.
    list.scrollTo(node);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(node).center());
    // The frame reports a selection after a delay; while its timer is active, the click has not
    // yet taken full effect.
    WaitFor([&frame] { return !frame.SelectionTimer().isActive(); }, 5000);
    QCoreApplication::processEvents();
    return list.currentIndex() == node;
}

void Focus(QWidget *control)
{
    // A control has the focus only while its window is active, so the window comes first. Steps
    // also call this to leave a field, by focusing another control.
    control->window()->activateWindow();
    WaitFor([control] { return control->window()->isActiveWindow(); }, 5000);
    control->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(WaitFor([control] { return control->hasFocus(); }, 5000))
        << control->objectName().toStdString() << " takes no focus";
}

// Finds its way by the child names of Qt's own file dialog, so a native platform dialog is not
// answered.
std::shared_ptr<bool> AnswerFile(const QString &path, int filterIndex)
{
    return WhenShownOf<QFileDialog>([path, filterIndex](QFileDialog *dialog) {
        if (auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
            // Index 1 becomes combo row 0, and 0 becomes -1, which leaves the dialog's choice. For
            // kTypeOfPath, "dives.csv" looks for "*.csv"; if no filter names it, the result is -1
            // as well.
            int type = filterIndex - 1;
            if (filterIndex == kTypeOfPath)
                type = types->findText(QStringLiteral("*.") + QFileInfo(path).suffix(), Qt::MatchContains);
            // The combo's choice reaches the dialog as the diver's pick does.
            if (type >= 0 && type != types->currentIndex()) {
                types->setCurrentIndex(type);
                emit types->activated(type);
            }
        } else {
            EXPECT_LE(filterIndex, 0) << "the file dialog has no file types to choose from";
        }
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        // The name is put in whole: typed letter by letter, the dialog's completer pops up and takes the
        // Enter that should accept it. An open dialog enables its button only for a name that its listing
        // of the folder has found, and looks again when the name changes: the name is given again until
        // the listing has come.
        for (QAbstractButton *button : buttons->buttons())
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                EXPECT_TRUE(WaitFor(
                    [button, name, path] {
                        // Setting the same text twice signals no change, so the field is emptied
                        // first to make every round count as a new name.
                        name->clear();
                        name->setText(path);
                        return button->isEnabled();
                    },
                    10000))
                    << "the file dialog does not take " << path.toStdString();
                button->click();
            }
    });
}

} // namespace day
