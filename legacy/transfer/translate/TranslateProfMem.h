// One call of the translation: the copied block, the memory image read, the walk dive by dive and the
// export written. The translation window drives the walk; without one the walk runs to its end at once.
#pragma once

#include "ProfileTranslator.h"
#include "TranslateBlocks.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace kvr
{

constexpr int32_t TranslateCancelled = 102;
constexpr int32_t NothingToTranslate = 103; // unknown layout or export mode
constexpr int32_t ImageFileFailed = 900;    // plus the file error code
constexpr int32_t ImageEmpty = 999;

// A text field of a block: without trailing blanks and ending at a first NUL.
template <size_t N> std::string blockText(const char (&field)[N])
{
    std::string s(field, strnlen(field, N));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// What the translation window gives the walk: its progress bar and its cancel button.
class TranslateWindow
{
public:
    virtual ~TranslateWindow() = default;
    virtual void showProgress(int percent) = 0;
    virtual bool cancelled() = 0;
};

// Runs a translation of the block into the queues. With exportToFile false (the caller keeps the
// queues) any export mode is accepted and a mode other than 1 or 2 writes nothing.
int32_t translateProfMem(const KVRTranslateBlock &block, TranslateQueues &queues, bool callerQueues,
                         TranslateWindow *window);

} // namespace kvr
