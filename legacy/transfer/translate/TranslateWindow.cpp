// The translation window: hidden while it is set up, shown when it runs, one dive per timer tick.
#include "TranslateWindow.h"

#include "FixedText.h"

#include <QVBoxLayout>

namespace kvr
{

// Drives the walk from timer ticks, so a Cancel click can arrive between two dives. Each tick
// advances the translator by one step; when no more follow, the write callback runs and the window
// closes. The cancelled flag and the Cancel button's enabled state decide whether closing still
// abandons the export.
TranslateWindow::TranslateWindow(const KVRTranslateBlock &block)
{
    setWindowTitle("Translating Profile");
    auto *layout = new QVBoxLayout(this);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setObjectName("cancelButton");
    layout->addWidget(m_progress);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { onCloseRequested(); });

    const std::string help = legacy::blockText(block.HELPFILENAME);
    if (!help.empty())
        setHelp(legacy::windowText(help),
                "~" + legacy::windowText(legacy::blockText(block.HELPCONTEXTSTRING)));
    const std::string font = legacy::blockText(block.FONTNAME);
    // Only the low byte of the character set counts: -1 becomes 255.
    applyFont(font.empty() ? QString("System") : legacy::windowText(font), block.FONTSIZE, block.FONTSTYLE,
              block.FONTCHARSET & 0xFF);
    setWindowTitle(legacy::windowText(legacy::blockText(block.TITLE)));
    const std::string cancel = legacy::blockText(block.CANCELBUTTONTEXT);
    if (!cancel.empty())
        m_cancel->setText(legacy::windowText(cancel));
}

bool TranslateWindow::run(DCTranslator &translator,
                          const std::function<int32_t(const std::function<void(int)> &)> &write,
                          int32_t &writeResult)
{
    // Only the pointer is kept, so the translator must outlive this call.
    m_translator = &translator;
    m_write = write;
    startTimer(1);
    RunWindow::run();
    writeResult = m_writeResult;
    return !m_cancelled;
}

void TranslateWindow::showProgress(int percent)
{
    m_progress->setValue(percent);
}

void TranslateWindow::onTimer()
{
    if (isClosing() || m_cancelled)
        return;
    // False also comes from a corrupt image; the write callback then reports that.
    const bool more = m_translator->step();
    showProgress(m_translator->percentDone());
    if (!more)
        finishWalk();
}

void TranslateWindow::finishWalk()
{
    // Stopped before the pause, or a further tick could enter here again and write twice.
    stopTimer();
    showProgress(100);
    pauseYielding(20);
    // A cancel during the pause has already closed the window.
    if (m_cancelled)
        return;
    m_cancel->setEnabled(false); // the export is being written: it runs to its end
    if (m_write) {
        m_writeResult = m_write([this](int percent) { showProgress(percent); });
        pauseYielding(50);
    }
    closeWindow();
}

void TranslateWindow::onCloseRequested()
{
    // Cancel, or the window closed by the user, before the export is written: nothing is written.
    if (isClosing() || !m_cancel->isEnabled())
        return;
    // Set before closing, because run() derives its result from it.
    m_cancelled = true;
    stopTimer();
    closeWindow();
}

} // namespace kvr
