// KVRTranslateProfMem and KVRTRPMI: a memory image of an older instrument translated into the dump the
// logbook imports, or into DL7. The logbook imports the dump whenever the result is 0, so every failure,
// an unknown layout or export mode included, returns a code and leaves no new file.
#include "TranslateProfMem.h"

#include "KvrTranslateExports.h"
#include "TranslationWriters.h"

#include "FileError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kvr
{
namespace
{

legacy::FileError readImage(const std::string &path, std::vector<uint8_t> &image)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? legacy::FileError::AccessDenied
                                                 : legacy::FileError::NotFound;
    legacy::FileError result = legacy::FileError::None;
    uint8_t buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = legacy::FileError::ReadFailed;
            break;
        }
        if (n == 0)
            break;
        image.insert(image.end(), buffer, buffer + n);
    }
    ::close(fd);
    return result;
}

} // namespace

int32_t translateProfMem(const KVRTranslateBlock &block, TranslateQueues &queues, bool callerQueues,
                         TranslateWindow *window)
{
    std::unique_ptr<DCTranslator> translator = DCTranslator::forLayout(block.DCTYPE);
    const bool writes = block.EXPORTMODE == ExportDl7 || block.EXPORTMODE == ExportAsciiDump;
    if (!translator || (!writes && !callerQueues))
        return NothingToTranslate;

    std::vector<uint8_t> image;
    if (const legacy::FileError error = readImage(blockText(block.FILENAME), image);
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
    // One dive per tick of the window's timer.
    while (translator->step()) {
        if (window) {
            window->showProgress(translator->percentDone());
            if (window->cancelled()) {
                queues.clear();
                return TranslateCancelled;
            }
        }
    }
    if (translator->corrupt())
        return corrupt();
    if (window)
        window->showProgress(100);

    if (!writes)
        return 0;
    const std::string path = blockText(block.EXPFILENAME);
    const int32_t result = block.EXPORTMODE == ExportDl7 ? writeDl7(queues, path, Dl7Moment::now())
                                                         : writeAsciiDump(queues, path);
    if (callerQueues)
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
    return kvr::translateProfMem(copy, queues, false, nullptr);
}

extern "C" int32_t KVRTRPMI(const KVRTranslateBlock *block, std::vector<KVRDeviceRecord> *DLHQ,
                            std::vector<KVRDiveRecord> *DHQ, std::vector<KVRSampleRecord> *DPQ,
                            std::vector<KVREventRecord> *DAQ)
{
    if (!block || !DLHQ || !DHQ || !DPQ || !DAQ)
        return kvr::NothingToTranslate;
    KVRTranslateBlock copy;
    std::memcpy(&copy, block, sizeof copy);
    kvr::TranslateQueues queues;
    const int32_t result = kvr::translateProfMem(copy, queues, true, nullptr);
    *DLHQ = std::move(queues.DLHQ);
    *DHQ = std::move(queues.DHQ);
    *DPQ = std::move(queues.DPQ);
    *DAQ = std::move(queues.DAQ);
    return result;
}
