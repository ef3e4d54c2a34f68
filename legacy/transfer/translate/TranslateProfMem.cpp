// KVRTranslateProfMem and KVRTRPMI: a memory image of an older instrument translated into the dump the
// logbook imports, or into DL7. The logbook imports the dump whenever the result is 0, so every failure,
// an unknown layout or export mode included, returns a code and leaves no new file.
#include "TranslateProfMem.h"

#include "KvrTranslateExports.h"
#include "TranslateWindow.h"
#include "TranslationWriters.h"

#include "FileError.h"
#include "FixedText.h"
#include "RunFile.h"

#include <cstring>

namespace kvr
{

int32_t translateProfMem(const KVRTranslateBlock &block, TranslateQueues &queues, bool callerQueues)
{
    std::unique_ptr<DCTranslator> translator = DCTranslator::forLayout(block.DCTYPE);
    const bool writes = block.EXPORTMODE == ExportDl7 || block.EXPORTMODE == ExportAsciiDump;
    if (!translator || (!writes && !callerQueues))
        return NothingToTranslate;

    std::vector<uint8_t> image;
    if (const legacy::FileError error = legacy::RunFile::readAll(legacy::blockText(block.FILENAME), image);
        error != legacy::FileError::None)
        return ImageFileFailed + legacy::code(error);
    if (image.empty())
        return ImageEmpty;

    queues.clear();
    const auto corrupt = [&] {
        queues.clear();
        return ImageFileFailed + legacy::code(legacy::FileError::Corrupt);
    };
    if (!translator->begin(std::move(image), queues))
        return corrupt();

    const std::string path = legacy::blockText(block.EXPFILENAME);
    // The export is written only from a walk that read the image to its end without a refused read.
    const auto write = [&](const std::function<void(int)> &progress) -> int32_t {
        if (translator->corrupt())
            return corrupt();
        if (!writes)
            return 0;
        return block.EXPORTMODE == ExportDl7 ? writeDl7(queues, path, Dl7Moment::now(), progress)
                                             : writeAsciiDump(queues, path, progress);
    };

    int32_t result = 0;
    if (legacy::ensureApplication()) {
        TranslateWindow window(block);
        if (!window.run(*translator, write, result)) {
            queues.clear();
            return TranslateCancelled;
        }
    } else {
        // A host without a widget application gets the translation without its window.
        while (translator->step()) {
        }
        result = write({});
    }
    if (callerQueues && writes)
        queues.clear();
    return result;
}

} // namespace kvr

extern "C" int32_t KVRTranslateProfMem(const KVRTranslateBlock *block)
{
    if (!block)
        return kvr::NothingToTranslate;
    KVRTranslateBlock copy;
    std::memcpy(&copy, block, sizeof copy);
    kvr::TranslateQueues queues;
    return kvr::translateProfMem(copy, queues, false);
}

extern "C" int32_t KVRTRPMI(const KVRTranslateBlock *block, legacy::RecordQueue<KVRDeviceRecord> *DLHQ,
                            legacy::RecordQueue<KVRDiveRecord> *DHQ,
                            legacy::RecordQueue<KVRSampleRecord> *DPQ,
                            legacy::RecordQueue<KVREventRecord> *DAQ)
{
    if (!block || !DLHQ || !DHQ || !DPQ || !DAQ)
        return kvr::NothingToTranslate;
    KVRTranslateBlock copy;
    std::memcpy(&copy, block, sizeof copy);
    kvr::TranslateQueues queues;
    const int32_t result = kvr::translateProfMem(copy, queues, true);
    // The caller's queues hold this translation's records alone.
    DLHQ->free();
    DHQ->free();
    DPQ->free();
    DAQ->free();
    DLHQ->addAll(queues.DLHQ);
    DHQ->addAll(queues.DHQ);
    DPQ->addAll(queues.DPQ);
    DAQ->addAll(queues.DAQ);
    return result;
}
