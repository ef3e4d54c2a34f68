// TRANSFERWINDOW: the transfer and settings window with the instrument picture, three travelling arrows,
// the PC picture, the file name, three instruction lines, start and cancel buttons and a progress bar. Its
// procedure opens the port, runs the family's exchange on the timer and writes the memory-image file.
#pragma once

#include "RunWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <array>
#include <cstdint>

namespace kvrtrn32
{

class DCTransfer;

class TransferWindow : public legacy::RunWindow
{
public:
    enum class Direction { ToPc, ToInstrument };

    TransferWindow();

    // The window procedure: texts, Setup, the message loop with the port open, then the memory-image file.
    // Returns the call's result.
    std::int32_t runTransfer(DCTransfer &transfer);

    // The arrow animation: one arrow travels across the three positions, one per step, then all three
    // are hidden for one step; a step comes no sooner than 0.45 s after the last arrow appeared.
    void advanceArrows();
    void setDirection(Direction direction);
    void showFirstArrowOnly();

    void setPercentText(const QString &text);
    void setInstrumentPicture(const QString &fileName);

protected:
    void onOpened() override;
    void onTimer() override;
    void onClosing() override;
    void onCloseRequested() override;

private:
    void startPressed();
    void cancelPressed();
    void finish(std::int32_t result);
    void showProgress();
    void writeImage();

    DCTransfer *m_transfer = nullptr;
    std::int32_t m_result = 0;
    bool m_complete = false; // the exchange has finished: Cancel no longer changes the result
    bool m_inPoll = false;

    QLabel *m_instrument;
    std::array<QLabel *, 3> m_arrows;
    QLabel *m_pc;
    QLabel *m_fileName;
    std::array<QLabel *, 3> m_lines;
    QPushButton *m_start;
    QLabel *m_progressLabel;
    QProgressBar *m_progress;
    QLabel *m_percent;
    QPushButton *m_cancel;
    QString m_percentSign;
    int m_lastPercent = -1;

    Direction m_direction = Direction::ToPc;
    int m_arrowStep = -1; // position of the arrow shown, 3 = all hidden
    std::int32_t m_arrowShownAt = 0;
};

} // namespace kvrtrn32
