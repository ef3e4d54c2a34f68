// The run time's window on a Qt dialog and a private event loop.
#include "RunWindow.h"

#include "CodePage.h"
#include "RunClock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QWidget>

#include <cstdlib>

namespace legacy
{

// Runs a dialog in its own event loop and passes its events to virtual handlers. run() blocks in
// m_loop until closeWindow() quits it, with onOpened as a queued first event and onClosing called
// before the quit. m_running and m_closing tell the handlers, the timer and the pauses which phase
// the window is in; run() resets them, so a window can be run again.
bool ensureApplication()
{
    if (QCoreApplication *existing = QCoreApplication::instance())
        return qobject_cast<QApplication *>(existing) != nullptr;
    // Must happen before the QApplication is constructed, since Qt chooses its platform plugin
    // there.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "KVRTRN32";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives until the process ends, as the caller's own would
    return true;
}

QString windowText(std::string_view ansi)
{
    CodePage codePage;
    return QString::fromStdString(codePage.toUtf8(ansi));
}

RunWindow::RunWindow(QWidget *parent) : QDialog(parent)
{
    m_timer.setSingleShot(false);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_closing)
            onTimer();
    });
}

RunWindow::~RunWindow() = default;

void RunWindow::run(bool hidden)
{
    m_closing = false;
    m_running = true;
    // Queued so that onOpened runs inside m_loop: a closeWindow() called there can then end the
    // loop, while a quit before exec() would have no effect.
    QTimer::singleShot(0, this, [this] {
        if (!m_closing)
            onOpened();
    });
    if (!hidden) {
        setWindowModality(Qt::ApplicationModal);
        show();
    }
    m_loop.exec();
    m_running = false;
    m_timer.stop();
    hide();
}

void RunWindow::closeWindow()
{
    if (m_closing)
        return;
    // Set before onClosing, so a handler that calls closeWindow() again returns at once and cannot
    // restart the timer.
    m_closing = true;
    m_timer.stop();
    onClosing();
    m_loop.quit();
}

void RunWindow::startTimer(int hundredths)
{
    if (m_closing)
        return;
    // Values below 1 become 1, as a QTimer with interval 0 would fire on every pass of the loop.
    m_timer.start(wallMilliseconds(hundredths < 1 ? 1 : hundredths));
}

void RunWindow::stopTimer()
{
    m_timer.stop();
}

void RunWindow::pauseYielding(int hundredths)
{
    const std::int32_t until = clockHundredths() + hundredths;
    // Handlers run inside yield(), so the window may close during the wait; the flag is tested
    // each round.
    while (!m_closing && clockHundredths() < until) {
        yield();
        pauseHundredths(1);
    }
}

// Rounds a half up: 3 ticks are 16.5 hundredths, and (33 + 1) / 2 waits 17.
void RunWindow::pauseTicksYielding(int ticks)
{
    // 5.5 hundredths to the tick.
    pauseYielding((ticks * 11 + 1) / 2);
}

void RunWindow::yield()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void RunWindow::setHelp(const QString &file, const QString &keyword)
{
    m_helpFile = file;
    m_helpKeyword = keyword;
}

void RunWindow::moveTo(int x, int y)
{
    if (x == 0 && y == 0)
        return;
    move(x != 0 ? x : pos().x(), y != 0 ? y : pos().y());
}

void RunWindow::applyFont(const QString &name, int pointSize, int style, int /*charset*/)
{
    QFont font(name);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    // A style of 0x12BC, for example, is weight 0x2BC = 700 plus italic.
    const int weight = style & 0xFFF;
    if (weight > 0)
        font.setWeight(static_cast<QFont::Weight>(weight < 100 ? 100 : (weight > 900 ? 900 : weight)));
    font.setItalic((style & 0x1000) != 0);
    font.setUnderline((style & 0x2000) != 0);
    font.setStrikeOut((style & 0x4000) != 0);
    setFont(font);
    for (QWidget *child : findChildren<QWidget *>())
        child->setFont(font);
}

void RunWindow::closeEvent(QCloseEvent *event)
{
    // While the loop runs, Qt must not close the window itself; the handler decides, and
    // closeWindow() ends the loop.
    if (m_closing || !m_running) {
        event->accept();
        return;
    }
    event->ignore();
    onCloseRequested();
}

void RunWindow::reject()
{
    // QDialog::reject is not called, so Escape does not hide the dialog by itself while run() is
    // still waiting.
    if (!m_closing && m_running)
        onCloseRequested();
}

} // namespace legacy
