// The run time's window: a dialog with its own event loop run modally on the calling thread, a repeating
// timer in hundredths of a second, and the opened, timer and closing events the legacy procedures handle.
// The caller's own windows stay responsive only through this loop (and the yielding pauses).
#pragma once

#include <QDialog>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <string_view>

namespace legacy
{

// The run time's windows need a QApplication. A program that calls a legacy library without one gets one
// created here (offscreen when the process has no display), which lives until the process ends. False when
// the process has a non-widget application object, in which case no window can be shown.
bool ensureApplication();

// A block text (8-bit, Windows ANSI code page) as a window text.
QString windowText(std::string_view ansi);

class RunWindow : public QDialog
{
public:
    explicit RunWindow(QWidget *parent = nullptr);
    ~RunWindow() override;

    // Runs the window's loop until close(); the opened event comes first. A hidden window is never shown
    // (its handle only binds serial ports).
    void run(bool hidden = false);
    // Ends the loop after the current event; the closing event runs once, here.
    void closeWindow();
    bool isClosing() const { return m_closing; }

    void startTimer(int hundredths); // repeating, at the clock's pace; restarts a running timer
    void stopTimer();
    bool timerRunning() const { return m_timer.isActive(); }

    // Waits while the event loop goes on; ends early when the window closes.
    void pauseYielding(int hundredths);
    void pauseTicksYielding(int ticks);
    // Handles the events that are waiting, once.
    static void yield();

    // Help file and keyword of the window (the caller's help system is not reached from here).
    void setHelp(const QString &file, const QString &keyword);
    const QString &helpFile() const { return m_helpFile; }
    const QString &helpKeyword() const { return m_helpKeyword; }
    // Moves the window; a coordinate of 0 keeps the layout's position on that axis.
    void moveTo(int x, int y);
    // Font of the window and every control. `style` is the run time's style value: a weight of 100 to 900
    // in the low 12 bits (0 is normal), 0x1000 italic, 0x2000 underlined, 0x4000 struck out. The character
    // set is not needed: texts reach the controls converted from the code page.
    void applyFont(const QString &name, int pointSize, int style, int charset);

protected:
    virtual void onOpened() {}
    virtual void onTimer() {}
    virtual void onClosing() {}
    // The user closed the window other than by its buttons (title bar, Escape); the default closes it.
    virtual void onCloseRequested() { closeWindow(); }

    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QEventLoop m_loop;
    QTimer m_timer;
    QString m_helpFile;
    QString m_helpKeyword;
    bool m_closing = false;
    bool m_running = false;
};

} // namespace legacy
