// One call of the translation: the copied block, the memory image read, the walk dive by dive in the
// translation window and the export written.
#pragma once

#include "ProfileTranslator.h"
#include "TranslateBlocks.h"

#include <cstdint>

namespace kvr
{

constexpr int32_t TranslateCancelled = 102;
constexpr int32_t NothingToTranslate = 103; // unknown layout or export mode
constexpr int32_t ImageFileFailed = 900;    // plus the file error code
constexpr int32_t ImageEmpty = 999;

// Runs a translation of the block into the queues, in the translation window. With callerQueues (the
// caller keeps the queues) any export mode is accepted and a mode other than 1 or 2 writes nothing.
int32_t translateProfMem(const KVRTranslateBlock &block, TranslateQueues &queues, bool callerQueues);

} // namespace kvr
