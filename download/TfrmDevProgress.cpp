// Device progress window: the bar that never fills before the read ends, and the hand-over of the
// loading thread's notices to the main thread.
#include "TfrmDevProgress.h"

#include "Common/OS/FunctorMgr.h"
#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "Common/SDK/DiveComputer/Functor.h"
#include "GuardedCall.h"
#include "datastore/helpers/FixString.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <map>

namespace
{
// The windows alive, by address, with the serial each got when built, so that a functor posted for a
// window that is gone (or for an earlier window at the same address) finds nothing to call. Main thread
// only: windows are built and destroyed there, and the functors run there.
std::map<const TfrmDevProgress *, std::uint64_t> &LiveWindows()
{
    static std::map<const TfrmDevProgress *, std::uint64_t> s_windows;
    return s_windows;
}
std::uint64_t g_nextSerial = 1;
} // namespace

// The functor of one notice: TMemberFunctor2 bound to UpdateProgress, run only while its window lives.
class TfrmDevProgress::Functor : public Varvik::SwToolkit::TMemberFunctor2<TfrmDevProgress, void, int, bool>
{
public:
    Functor(TfrmDevProgress *window, std::uint64_t serial, int count, bool finished)
        : TMemberFunctor2(window, &TfrmDevProgress::UpdateProgress, count, finished), m_window(window),
          m_serial(serial)
    {
    }
    void run() override
    {
        auto found = LiveWindows().find(m_window);
        if (found == LiveWindows().end() || found->second != m_serial)
            return; // the progress bar no longer exists
        TMemberFunctor2::run();
    }

private:
    const TfrmDevProgress *m_window;
    std::uint64_t m_serial;
};

TfrmDevProgress::TfrmDevProgress(QWidget *owner, const QString &caption, Varvik::DiveComputer *computer)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_caption(caption), m_computer(computer),
      m_serial(g_nextSerial++)
{
    setObjectName(QStringLiteral("frmDevProgress"));
    setModal(true);
    setFixedSize(477, 73);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(palette);

    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setGeometry(8, 24, 465, 25);
    QFont captionFont(QStringLiteral("Verdana"));
    captionFont.setPixelSize(13);
    captionFont.setBold(true);
    lblCaption->setFont(captionFont);
    lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setGeometry(8, 52, 465, 8);
    progress->setTextVisible(false);
    progress->setMinimum(0);
    progress->setMaximum(50); // the design says 100; the doubling rule starts from 50
    progress->setValue(0);

    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(400, 8, 73, 25);
    btnClose->hide();
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    retranslateUi();

    LiveWindows()[this] = m_serial;
    Timer1.setInterval(TimerInterval);
    connect(&Timer1, &QTimer::timeout, this,
            [this] { GuardedCall("TfrmDevProgress::Timer1Timer -> ", [this] { Timer1Timer(); }); });
    Timer1.start();

    if (owner != nullptr)
        move(owner->window()->frameGeometry().center() - rect().center());

    // Last: from here on the loading thread may call Notify.
    m_loadingStarted = m_computer != nullptr && m_computer->startLoading(this);
}

TfrmDevProgress::TfrmDevProgress(QWidget *owner, int captionTextId, Varvik::DiveComputer *computer)
    : TfrmDevProgress(owner, FixString(captionTextId), computer)
{
    m_captionTextId = captionTextId;
}

void TfrmDevProgress::retranslateUi()
{
    if (m_captionTextId != 0)
        m_caption = FixString(m_captionTextId);
    btnClose->setText(tr("&Close"));
    ShowLine();
}

void TfrmDevProgress::ShowLine()
{
    if (m_count == -2)
        lblCaption->setText(QString());
    else if (m_count == -1)
        lblCaption->setText(m_caption);
    else
        lblCaption->setText(m_caption + QStringLiteral(" #") + QString::number(m_count));
}

void TfrmDevProgress::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

TfrmDevProgress::~TfrmDevProgress()
{
    LiveWindows().erase(this);
    // A read that was queued holds this observer until it ends; the window only closes after the
    // finished notice, so a read still running here is a caller's fault worth a line in the error log.
    VERIFY(!m_loadingStarted || m_finishedPosted.load());
}

void TfrmDevProgress::Notify(Varvik::ProgressManager::Data data)
{
    if (data.finished)
        m_finishedPosted.store(true);
    Varvik::FunctorMgr::instance()->post(new Functor(this, m_serial, data.count, data.finished));
}

void TfrmDevProgress::UpdateProgress(int count, bool finished)
{
    if (progress == nullptr)
        return;
    m_count = count;
    progress->setValue(progress->value() + 1);
    if (progress->value() == progress->maximum() - 25) {
        const int position = progress->value();
        progress->setMaximum(progress->maximum() * 2);
        progress->setValue(position * 2);
    }
    ShowLine();
    if (finished) {
        progress->setValue(progress->maximum());
        m_count = -2;
        ShowLine();
        m_finishedHandled = true;
        QCoreApplication::processEvents();
        btnCloseClick();
    }
}

void TfrmDevProgress::btnCloseClick()
{
    done(QDialog::Accepted);
}

void TfrmDevProgress::Timer1Timer()
{
    if (lblCaption->text().isEmpty() || !m_loadingStarted)
        btnCloseClick();
}

void TfrmDevProgress::keyPressEvent(QKeyEvent *event)
{
    event->ignore(); // no Escape, no Enter on the hidden button
}

void TfrmDevProgress::closeEvent(QCloseEvent *event)
{
    if (m_finishedHandled || !m_loadingStarted)
        event->accept();
    else
        event->ignore();
}
