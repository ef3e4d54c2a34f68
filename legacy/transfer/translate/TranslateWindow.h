// TRANSLATEWINDOW: the translation's window with a progress bar and a Cancel button. Its timer translates
// one dive per tick; the writers show their progress on its bar before it closes.
#pragma once

#include "ProfileTranslator.h"
#include "RunWindow.h"
#include "TranslateBlocks.h"

#include <QProgressBar>
#include <QPushButton>

#include <functional>

namespace kvr
{

class TranslateWindow : public legacy::RunWindow
{
public:
    // Caption, Cancel text, help and fonts from the block; the window stays hidden until it runs.
    explicit TranslateWindow(const KVRTranslateBlock &block);

    // Runs the walk dive by dive on the window's timer, then the export (given the window's progress
    // bar), and closes. False when the user cancelled: then nothing was written.
    bool run(DCTranslator &translator, const std::function<int32_t(const std::function<void(int)> &)> &write,
             int32_t &writeResult);

    void showProgress(int percent);

protected:
    void onTimer() override;
    void onCloseRequested() override;

private:
    void finishWalk();

    QProgressBar *m_progress;
    QPushButton *m_cancel;
    DCTranslator *m_translator = nullptr;
    std::function<int32_t(const std::function<void(int)> &)> m_write;
    int32_t m_writeResult = 0;
    bool m_cancelled = false;
};

} // namespace kvr
