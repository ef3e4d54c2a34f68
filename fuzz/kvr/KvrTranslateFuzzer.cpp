// Fuzz target: KVRTranslateProfMem over a memory image from the fuzzer. The first byte picks the layout
// (0 to 4) and the export (DL7 or the comma-separated dump), the rest is the image file. The call runs as
// in a host without a widget application, so without its window; a translation that reports success
// must have written its export.
#include "ScratchFolder.h"

#include "KvrTranslateExports.h"
#include "TranslateTestSupport.h"

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int layout = data[0] % 5;
    const int mode = (data[0] / 5) % 2 + 1;
    const std::filesystem::path image = qzfuzz::scratchFolder() / "PROFILE.IMG";
    const std::filesystem::path out = qzfuzz::scratchFolder() / "export.txt";
    qzfuzz::writeFile(image, data + 1, size - 1);
    std::error_code ec;
    std::filesystem::remove(out, ec);

    const KVRTranslateBlock block = translate_test::blockFor(layout, mode, image, out);
    const std::int32_t result = KVRTranslateProfMem(&block);
    if (result == 0 && !std::filesystem::exists(out))
        std::abort(); // success reported without the export the caller then imports
    if (result != 0 && std::filesystem::exists(out))
        std::abort(); // a failure that left an export behind for the caller to take
    return 0;
}
