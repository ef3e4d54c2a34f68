// The resident progress window: a message line, a bar of 1000 units filled step by step, an optional
// Cancel button that calls the caller's OnCancel, and a 500 ms timer that keeps the window shown and in
// front while the work runs on the main thread. Callers end the display with close().
#pragma once

#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TfrmProgress : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget *owner = nullptr);

    // Bar maximum 1000, step maximum 100, one step, current step 1, bar at 0, timer stopped.
    void Reset();
    // Shows the text at once, shows the window and starts the bring-to-front timer.
    void SetMessage(const QString &text);
    // Places the bar for a progress value of the current step; the value that equals the step maximum
    // completes the step (and hides the bar after the last one).
    void SetProgress(int value);
    // The progress value that completes the current step; it must be greater than 0.
    void SetStepMax(int n);
    int GetPosition() const;
    void ShowCancelButton(bool visible);
    // The design's message (until a caller sets one) and the button in the language in force.
    void retranslateUi();

    // Called with the Cancel button as sender; the window stays open.
    std::function<void(QObject *sender)> OnCancel;

    QLabel *lblMessage;
    QFrame *Bevel1;
    QProgressBar *pbar;
    QPushButton *btnCancel;
    QTimer *timToFrontPerkele;

protected:
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void btnCancelClick();
    void timToFrontPerkeleTimer();
    void FormHide();

private:
    QString m_designMessage;
    int m_currentStep = 1;
    int m_stepCount = 1;
    int m_stepMax = 100;
};

// The resident progress window, created at start-up.
extern TfrmProgress *frmProgress;
