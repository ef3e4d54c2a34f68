// The small borderless window shown while the device library reads a dive computer's log on its loading
// thread: building it starts the read, each progress notice advances its bar, and the read's finished
// notice closes it. The download wizard and the dive-computer panel show it modally right after they
// found an instrument; afterwards the instrument's dive list comes from the library's cache.
//
//   auto window = std::make_shared<TfrmDevProgress>(this, 13272, device);
//   window->exec();   // returns when the read has ended (or at once when no read could start)
//
// Threads: Notify runs on the loading thread and only posts a functor through FunctorMgr; everything else
// runs on the main thread, where the posted functor calls UpdateProgress. A functor whose window is gone
// does nothing. The caller keeps the dive computer alive and must not touch it until exec returned.
#pragma once

#include "Common/SDK/DiveComputer/DiveComputer.h"
#include "Common/SDK/DiveComputer/ProgressManager.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmDevProgress : public QDialog, public Varvik::ProgressManager::IObserver
{
    Q_OBJECT
public:
    static constexpr int TimerInterval = 500;

    // Keeps the caption and the computer (not owned), sets the bar to 0 of 50, shows the caption and
    // starts the background read of the computer's log.
    TfrmDevProgress(QWidget *owner, const QString &caption, Varvik::DiveComputer *computer);
    // The same with the catalogue text of that number as the caption, which follows the language.
    TfrmDevProgress(QWidget *owner, int captionTextId, Varvik::DiveComputer *computer);
    ~TfrmDevProgress() override;

    // The observer operation, called on the loading thread: hands the notice to the main thread.
    void update(Varvik::ProgressManager::Data data) override { Notify(data); }
    void Notify(Varvik::ProgressManager::Data data);
    // One notice, on the main thread.
    void UpdateProgress(int count, bool finished);

    void btnCloseClick();
    // Closes the window once the finished notice was handled (also one handled before the modal loop
    // began) or when no read was started.
    void Timer1Timer();

    // Whether the constructor's startLoading queued a read; when it did not, no notice will ever come.
    bool LoadingStarted() const { return m_loadingStarted; }

    QLabel *lblCaption;
    QProgressBar *progress;
    QPushButton *btnClose;
    QTimer Timer1;

protected:
    // The user cannot close the window: it ends with the read.
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override {}
    void changeEvent(QEvent *event) override;

private:
    class Functor;

    // The button's and the caption's texts in the language in force.
    void retranslateUi();
    // The caption line as the last notice left it.
    void ShowLine();

    QString m_caption;
    int m_captionTextId = 0;
    // The count of the last notice; -1 before any, -2 once finished (no line).
    int m_count = -1;
    Varvik::DiveComputer *m_computer;
    bool m_loadingStarted = false;
    bool m_finishedHandled = false;
    // Set on the loading thread by the finished notice; read by the destructor's check.
    std::atomic<bool> m_finishedPosted{false};
    std::uint64_t m_serial;
};
