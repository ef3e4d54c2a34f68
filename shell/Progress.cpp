// The progress window (see the header).
#include "Progress.h"

#include "FormPlacement.h"
#include "GuardedCall.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>

// Shows a message and a bar during work that occupies the main thread, so the message and bar
// updates repaint at once instead of waiting for the event loop. SetMessage brings the window up
// and starts the timer, SetProgress turns a value of the current step into a bar position, and
// hiding the window stops the timer again. Reset puts the step counters back and belongs before
// each new run, because a completed step leaves them advanced.
TfrmProgress *frmProgress = nullptr;

TfrmProgress::TfrmProgress(QWidget *owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setFont(QFont(QStringLiteral("Verdana"), 8));
    setCursor(Qt::WaitCursor);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(192, 192, 192)); // silver
    setPalette(colours);
    setAutoFillBackground(true);
    resize(484, 73);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(rect());
    // The frame and the message label both cover the whole window, so they let mouse events
    // through to it.
    Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    QFont message(QStringLiteral("Verdana"), 10);
    message.setBold(true);
    lblMessage->setFont(message);
    lblMessage->setAlignment(Qt::AlignCenter);
    lblMessage->setGeometry(rect());
    lblMessage->setAttribute(Qt::WA_TransparentForMouseEvents);

    pbar = new QProgressBar(this);
    pbar->setObjectName(QStringLiteral("pbar"));
    pbar->setGeometry(16, 52, 453, 8);
    pbar->setTextVisible(false);
    pbar->setRange(0, 1000);
    pbar->hide();

    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(392, 24, 73, 20);
    btnCancel->hide();
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    timToFrontPerkele = new QTimer(this);
    timToFrontPerkele->setObjectName(QStringLiteral("timToFrontPerkele"));
    timToFrontPerkele->setInterval(500);
    connect(timToFrontPerkele, &QTimer::timeout, this, [this] { timToFrontPerkeleTimer(); });

    OnCancel = nullptr;
    Reset();
    retranslateUi();
}

void TfrmProgress::retranslateUi()
{
    // The design's message stays until a caller gives its own.
    if (lblMessage->text() == m_designMessage) {
        // On the constructor's call both texts are still empty and so equal, which is how the
        // first message gets in.
        m_designMessage = tr("wait while doing something...");
        lblMessage->setText(m_designMessage);
    }
    btnCancel->setText(tr("Cancel"));
}

void TfrmProgress::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void TfrmProgress::Reset()
{
    GuardedCall("TfrmProgress::Reset -> ", [this] {
        pbar->setMaximum(1000);
        m_stepMax = 100;
        m_stepCount = 1;
        m_currentStep = 1;
        pbar->setValue(0);
        timToFrontPerkele->stop();
    });
}

void TfrmProgress::SetMessage(const QString &text)
{
    GuardedCall("TfrmProgress::SetMessage -> ", [&] {
        lblMessage->setText(text);
        if (!isVisible()) {
            // Only a hidden window is centred, so a new message does not move one that is already
            // on screen.
            CentreOnOwner(this);
            show();
        }
        repaint();
        timToFrontPerkele->start();
    });
}

void TfrmProgress::SetProgress(int value)
{
    GuardedCall("TfrmProgress::SetProgress -> ", [&] {
        // With the counters as Reset leaves them the share is 1000 / 1 = 1000, and value 25 of
        // step maximum 100 gives 1000 * 0 + 1000 * 0.25 = 250.
        const int share = pbar->maximum() / m_stepCount;
        // Truncated toward zero and compared in floating point, so that a target out of any int range
        // (or no number at all) simply leaves the bar where it is.
        const double target =
            std::trunc(double(share) * (m_currentStep - 1) + share * (double(value) / m_stepMax));
        pbar->show();
        if (target >= pbar->minimum() && target <= pbar->maximum())
            pbar->setValue(int(target));
        if (value == m_stepMax) {
            // A second run without Reset starts at current step 2: value 25 then gives 1000 + 250
            // = 1250, beyond the maximum, and the bar does not move.
            ++m_currentStep;
            // A step maximum holds for one step only, so a caller with another one sets it again
            // for the next step.
            m_stepMax = 100;
            if (m_currentStep >= m_stepCount)
                pbar->hide();
        }
        repaint();
    });
}

void TfrmProgress::SetStepMax(int n)
{
    GuardedCall("TfrmProgress::SetStepMax -> ", [&] { m_stepMax = n; });
}

int TfrmProgress::GetPosition() const
{
    return pbar->value();
}

void TfrmProgress::ShowCancelButton(bool visible)
{
    GuardedCall("TfrmProgress::ShowCancelButton -> ", [&] { btnCancel->setVisible(visible); });
}

void TfrmProgress::btnCancelClick()
{
    GuardedCall("TfrmProgress::btnCancelClick -> ", [this] {
        // Calling an empty std::function would throw, so a click without a handler does nothing.
        if (OnCancel)
            OnCancel(btnCancel);
    });
}

void TfrmProgress::timToFrontPerkeleTimer()
{
    GuardedCall("TfrmProgress::timToFrontPerkeleTimer -> ", [this] {
        // Hiding the window stops the timer, so a tick does not reopen a window that the caller
        // has closed.
        show();
        raise();
    });
}

void TfrmProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    FormHide();
}

// Closing hides the window too, so this stops the timer for both.
void TfrmProgress::FormHide()
{
    GuardedCall("TfrmProgress::FormHide -> ", [this] { timToFrontPerkele->stop(); });
}
