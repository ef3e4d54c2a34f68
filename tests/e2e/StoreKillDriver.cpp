// A driver that the diver's day loads into the real QZ program (LD_PRELOAD) to play a diver who starts a
// download and loses the program halfway through storing: it logs in, opens the download wizard from the
// menu, finds the instrument, takes every new dive and starts storing; when E2E_HOLD_AT of them are stored
// it says "half" on standard output and holds the program there, in the middle of its store, until the
// test kills it. It knows the program only by its windows' object names, as the test does.
//
// Environment: E2E_USER, E2E_PASSWORD, E2E_MODEL (the model list's text), E2E_PORT (the COM number),
// E2E_HOLD_AT (the dives stored before the program is held).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{

void Say(const char *what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

QWidget *Shown(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

template <class T> T *Part(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}

// Polls until the condition holds, running the events; false after the limit.
template <class C> bool Await(C condition, int milliseconds = 120000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int Page(QWidget *wizard)
{
    return Part<QStackedWidget>(wizard, "pcPages")->currentIndex() + 1;
}

void DriveWizard(QWidget *wizard)
{
    Say("wizard");
    auto *models = Part<QComboBox>(wizard, "cmbDCModel");
    auto *ports = Part<QComboBox>(wizard, "cmbComPort");
    models->setCurrentIndex(models->findText(qEnvironmentVariable("E2E_MODEL")));
    const QString port = QStringLiteral("COM") + qEnvironmentVariable("E2E_PORT");
    for (int i = 0; i < ports->count(); ++i)
        if (ports->itemText(i) == port || ports->itemText(i).startsWith(port + QLatin1Char(' ')))
            ports->setCurrentIndex(i);
    Part<QAbstractButton>(wizard, "btnNext")->click();
    if (!Await([wizard] { return Page(wizard) == 2; })) {
        Say("not found");
        return;
    }
    Say("found");
    Part<QAbstractButton>(wizard, "cbSelectAllLogs")->click();
    Part<QAbstractButton>(wizard, "btnNext")->click();
    Await([wizard] { return Page(wizard) == 3; });
    Part<QAbstractButton>(wizard, "btnNext")->click();
    Await([wizard] { return Page(wizard) == 4; });
    Part<QAbstractButton>(wizard, "btnNext")->click();
    Await([wizard] { return Page(wizard) == 5; });
    auto *progress = Part<QProgressBar>(wizard, "Progress");
    // The bar counts the dives stored; the dives already in the logbook are passed over without a step.
    const int holdAt = qEnvironmentVariableIntValue("E2E_HOLD_AT");
    QObject::connect(progress, &QProgressBar::valueChanged, progress, [holdAt](int value) {
        if (value < holdAt)
            return;
        // Halfway: the program stays inside its store until the test kills it.
        Say("half");
        for (int waited = 0; waited < 120; ++waited)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        std::_Exit(4); // the test is gone
    });
    Say("storing");
    Part<QAbstractButton>(wizard, "btnStart")->click();
    Say("stored"); // only when the kill never came
}

void Start()
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        static bool loggedIn = false;
        if (QWidget *login = Shown("frmLogin"); login != nullptr && !loggedIn) {
            loggedIn = true;
            auto *users = Part<QComboBox>(login, "dxUserName");
            users->setCurrentIndex(users->findText(qEnvironmentVariable("E2E_USER")));
            Part<QLineEdit>(login, "txtPassword")->setText(qEnvironmentVariable("E2E_PASSWORD"));
            Say("login");
            Part<QAbstractButton>(login, "btnLogin")->click();
            return;
        }
        QWidget *main = Shown("frmMain");
        if (main == nullptr || QApplication::activeModalWidget() != nullptr)
            return;
        poll->stop();
        QTimer::singleShot(300, main, [main] {
            auto *wizardPoll = new QTimer(qApp);
            wizardPoll->setInterval(20);
            QObject::connect(wizardPoll, &QTimer::timeout, wizardPoll, [wizardPoll] {
                if (QWidget *wizard = Shown("frmDownloadWizard")) {
                    wizardPoll->stop();
                    DriveWizard(wizard);
                }
            });
            wizardPoll->start();
            Say("menu");
            for (QAction *action : main->findChildren<QAction *>())
                if (action->objectName() == QLatin1String("DownloadWizard1"))
                    action->trigger();
        });
    });
    poll->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
