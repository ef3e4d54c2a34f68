// The transfer window: its controls, its events and the memory-image file.
#include "TransferWindow.h"

#include "DCTransfer.h"
#include "RunClock.h"
#include "RunFile.h"
#include "kvrcom32/kvrcom32.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace kvrtrn32
{

// Builds the fixed layout with empty texts; runTransfer fills them from the transfer object. Each
// widget has this window as its parent, so Qt deletes them with it and the raw pointers need no
// cleanup.
TransferWindow::TransferWindow()
{
    setObjectName("TRANSFERWINDOW");
    setWindowTitle("Transfer");
    auto *layout = new QVBoxLayout(this);

    auto *pictures = new QHBoxLayout;
    m_instrument = new QLabel(this);
    m_instrument->setObjectName("instrumentPicture");
    pictures->addWidget(m_instrument);
    for (std::size_t i = 0; i < m_arrows.size(); ++i) {
        m_arrows[i] = new QLabel(this);
        // Object names count from 1 while the array counts from 0: arrow1 is m_arrows[0], the one
        // next to the instrument picture.
        m_arrows[i]->setObjectName(QString("arrow%1").arg(i + 1));
        m_arrows[i]->setFixedSize(32, 32);
        pictures->addWidget(m_arrows[i]);
    }
    m_pc = new QLabel(this);
    m_pc->setObjectName("pcPicture");
    m_pc->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    pictures->addWidget(m_pc);
    layout->addLayout(pictures);

    m_fileName = new QLabel(this);
    m_fileName->setObjectName("fileNameText");
    layout->addWidget(m_fileName);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        m_lines[i] = new QLabel(this);
        m_lines[i]->setObjectName(QString("line%1").arg(i + 1));
        layout->addWidget(m_lines[i]);
    }

    m_start = new QPushButton(this);
    m_start->setObjectName("startButton");
    m_start->setDefault(true);
    layout->addWidget(m_start);

    auto *progress = new QHBoxLayout;
    m_progressLabel = new QLabel(this);
    m_progressLabel->setObjectName("progressText");
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("progressBar");
    m_progress->setRange(0, 100);
    // The bar's own text is off because m_percent shows the number with the caller's percentage
    // sign.
    m_progress->setTextVisible(false);
    m_percent = new QLabel(this);
    m_percent->setObjectName("percentText");
    progress->addWidget(m_progressLabel);
    progress->addWidget(m_progress, 1);
    progress->addWidget(m_percent);
    layout->addLayout(progress);

    m_cancel = new QPushButton(this);
    m_cancel->setObjectName("cancelButton");
    layout->addWidget(m_cancel);

    QObject::connect(m_start, &QPushButton::clicked, this, [this] { startPressed(); });
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { cancelPressed(); });
    applyFont("MS Sans Serif", 8, 0, 0);
}

// The transfer object stays the caller's and must outlive this call. Texts come first, then Setup,
// then the counters, then the loop; the image is written only after the loop has ended.
std::int32_t TransferWindow::runTransfer(DCTransfer &transfer)
{
    m_transfer = &transfer;
    m_result = 0;
    m_complete = false;
    transfer.attach(this);

    setWindowTitle(legacy::windowText(transfer.TITLE));
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setText(legacy::windowText(i == 0   ? transfer.LINE1
                                               : i == 1 ? transfer.LINE2
                                                        : transfer.LINE3));
    m_start->setText(legacy::windowText(transfer.STARTBUTTONTEXT));
    m_cancel->setText(legacy::windowText(transfer.CANCELBUTTONTEXT));
    m_progressLabel->setText(legacy::windowText(transfer.PROGRESSTEXT));
    setPercentText(legacy::windowText(transfer.PCTMESSAGETEXT));
    m_fileName->setText(legacy::windowText(transfer.PROFILENAME));

    // A Setup error ends the call here, before the message loop runs and thus before the port is
    // opened.
    transfer.Setup();
    if (transfer.LASTERRORCODE != 0)
        return transfer.LASTERRORCODE;
    // Read again after Setup, which settles the percentage sign; the text shown before it may have
    // been blank.
    m_percentSign = legacy::windowText(transfer.PCTMESSAGETEXT);
    setPercentText(m_percentSign);

    setInstrumentPicture(legacy::windowText(transfer.DCICONFILENAME));
    setDirection(Direction::ToPc);
    transfer.DCMEMORYSIZE = 0;
    transfer.DCBYTESREAD = 0;
    transfer.DEVICEMODELCHECKED = 0;
    run();

    // May replace a result of 0 with a file error, so m_result is returned only afterwards.
    writeImage();
    m_transfer = nullptr;
    return m_result;
}

// Opens the port, then sets up the line, and only then lets the family's exchange begin. Either
// failure closes the window with its code as the result.
void TransferWindow::onOpened()
{
    DCTransfer &t = *m_transfer;
    if (std::int16_t code = kvrcom32::SetPortEx(t.COMPORTNUMBER, this, t.COMRXBUFFER, 128, 0, 0, 0)) {
        finish(code);
        return;
    }
    if (std::int16_t code =
            kvrcom32::InitPort(t.COMPORTNUMBER, t.COMBAUDRATE, t.COMPARITY, t.COMDATABITS, t.COMSTOPBITS)) {
        // The offset keeps these codes apart from those of SetPortEx: an InitPort code of 1 is
        // returned as 8.
        finish(code + InitPortOffset);
        return;
    }
    // Bytes that arrived before the line was set up must not be taken for part of the first reply.
    kvrcom32::ClrBuf(t.COMPORTNUMBER);
    t.OnPortOpen();
}

void TransferWindow::startPressed()
{
    if (!m_start->isEnabled() || isClosing())
        return;
    // Disabled before Start runs, so that a further click meets the check above and cannot start
    // the exchange twice.
    m_start->setEnabled(false);
    m_transfer->Start();
}

void TransferWindow::cancelPressed()
{
    if (m_complete || isClosing())
        return;
    finish(Cancelled);
}

// Closing the window by its title bar or Escape before the exchange completed is a cancel: the image
// collected so far is incomplete and must not pass for a download.
void TransferWindow::onCloseRequested()
{
    cancelPressed();
}

// One step of the exchange per timer event: moves the arrows, polls the family and turns its
// result into an end or a new progress display.
void TransferWindow::onTimer()
{
    // A poll that yields to the loop must not be entered again by the next timer event.
    if (m_inPoll || m_complete)
        return;
    m_inPoll = true;
    advanceArrows();
    const std::int32_t result = m_transfer->Poll();
    m_inPoll = false;
    // Cancel may have been handled while Poll yielded. Its result is already stored, and a late
    // Complete must not overwrite it with 0.
    if (isClosing())
        return;
    if (result == Complete) {
        // Set before the delay below, so that neither a timer event nor Cancel can act on the
        // finished exchange.
        m_complete = true;
        m_cancel->setEnabled(false);
        m_percent->setText("100" + m_percentSign);
        m_progress->setValue(100);
        stopTimer();
        kvrcom32::ComDelay(this, 27);
        // Complete is internal to Poll; the caller gets 0 for success.
        finish(0);
    } else if (result == TimedOut || result == ChecksumError || result == WrongInstrument) {
        finish(result);
    } else {
        showProgress();
    }
}

// Stores the result before closing, since runTransfer reads it once the loop has ended. Any
// failure also drops the bytes collected so far.
void TransferWindow::finish(std::int32_t result)
{
    m_result = result;
    if (result != 0)
        m_transfer->PROFILEQ.free();
    closeWindow();
}

void TransferWindow::onClosing()
{
    // The transfer is still attached here, because runTransfer clears m_transfer only after run
    // has returned.
    kvrcom32::ResetPort(m_transfer->COMPORTNUMBER, this);
}

void TransferWindow::showProgress()
{
    const DCTransfer &t = *m_transfer;
    // Computed in 64 bits because bytes times 100 can exceed 32. With 500 bytes of 2000 this gives
    // 25; while PERCENTSIZE is 0 it stays 0, avoiding a division by zero.
    int percent = t.PERCENTSIZE > 0 ? static_cast<int>(std::int64_t{t.DCBYTESREAD} * 100 / t.PERCENTSIZE) : 0;
    if (percent > 100)
        percent = 100;
    m_progress->setValue(percent);
    // The label changes only with the number; m_lastPercent starts at -1, so even the first 0 is
    // shown.
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        m_percent->setText(QString::number(percent) + m_percentSign);
    }
}

// Only a completed exchange leaves bytes in the image; a failed write leaves the file empty.
void TransferWindow::writeImage()
{
    DCTransfer &t = *m_transfer;
    if (m_result != 0)
        t.PROFILEQ.free();
    if (t.PROFILEQ.empty())
        return;
    legacy::BinaryFile file;
    legacy::FileError error = file.openAppend(t.PROFILENAME.str());
    for (std::size_t i = 0; error == legacy::FileError::None && i < t.PROFILEQ.records(); ++i)
        error = file.append(t.PROFILEQ.get(i));
    // Closing can fail too, so its error counts as a write error.
    if (error == legacy::FileError::None)
        error = file.close();
    if (error != legacy::FileError::None) {
        m_result = ImageFileError + legacy::code(error);
        file.close();
        // Creates the file anew to discard records already appended. If that fails as well, the
        // first error remains the result.
        legacy::BinaryFile empty;
        if (empty.create(t.PROFILENAME.str()) == legacy::FileError::None)
            empty.close();
    }
}

void TransferWindow::advanceArrows()
{
    const std::int32_t now = legacy::clockHundredths();
    if (m_arrowStep >= 0 && now - m_arrowShownAt < 45)
        return;
    // Steps run 0, 1, 2, 3 and back to 0; from -1 the first is 0, shown without waiting. Step 3
    // shows no arrow.
    m_arrowStep = (m_arrowStep + 1) % 4;
    for (QLabel *arrow : m_arrows)
        arrow->setVisible(false);
    if (m_arrowStep < 3) {
        // Towards the instrument the positions are mirrored: steps 0, 1, 2 light arrows 2, 1, 0.
        const std::size_t position = m_direction == Direction::ToPc ? m_arrowStep : 2 - m_arrowStep;
        m_arrows[position]->setVisible(true);
    }
    // Restarted on the hidden step too, so the gap lasts at least as long as an arrow.
    m_arrowShownAt = now;
}

void TransferWindow::setDirection(Direction direction)
{
    m_direction = direction;
    const QPixmap picture =
        style()
            ->standardIcon(direction == Direction::ToPc ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft)
            .pixmap(32, 32);
    for (QLabel *arrow : m_arrows) {
        arrow->setPixmap(picture);
        arrow->setVisible(false);
    }
    // Makes the next advanceArrows start the new direction at once from its first arrow.
    m_arrowStep = -1;
}

void TransferWindow::showFirstArrowOnly()
{
    for (QLabel *arrow : m_arrows)
        arrow->setVisible(false);
    // Counts as step 0 just shown, so the animation goes on with the second arrow after the usual
    // wait.
    m_arrowStep = 0;
    m_arrows[m_direction == Direction::ToPc ? 0 : 2]->setVisible(true);
    m_arrowShownAt = legacy::clockHundredths();
}

void TransferWindow::setPercentText(const QString &text)
{
    // Leaves m_percentSign alone; the next change of percentage replaces this text.
    m_percent->setText(text);
}

// The pictures are drawn from the style; a blank name shows no instrument picture.
void TransferWindow::setInstrumentPicture(const QString &fileName)
{
    // The name is not loaded as a picture: it serves as the tooltip, and any name that is not
    // blank gets the same icon.
    m_instrument->setToolTip(fileName);
    if (fileName.isEmpty())
        m_instrument->clear();
    else
        m_instrument->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
}

} // namespace kvrtrn32
