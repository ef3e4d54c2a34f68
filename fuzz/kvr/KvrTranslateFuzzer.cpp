// Fuzz target: KVRTranslateProfMem over a memory image from the fuzzer. The first byte picks the layout
// (0 to 4) and the export (DL7 or the comma-separated dump), the rest is the image file. The call runs as
// in a host without a widget application, so without its window; a translation that reports success
// must have written its export.
#include "FixedText.h"
#include "KvrTranslateExports.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

std::filesystem::path s_folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    char pattern[] = "/tmp/qz-fuzz-kvr-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        std::abort();
    s_folder = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(s_folder, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int layout = data[0] % 5;
    const int mode = (data[0] / 5) % 2 + 1;
    const std::filesystem::path image = s_folder / "PROFILE.IMG";
    const std::filesystem::path out = s_folder / "export.txt";
    {
        std::ofstream file(image, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char *>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    std::error_code ec;
    std::filesystem::remove(out, ec);

    KVRTranslateBlock block;
    std::memset(&block, ' ', sizeof block);
    block.DCTYPE = layout;
    block.EXPORTMODE = mode;
    block.FONTSIZE = 8;
    block.FONTSTYLE = 0;
    block.FONTCHARSET = 0;
    legacy::putBlockText(block.FILENAME, image.string());
    legacy::putBlockText(block.EXPFILENAME, out.string());
    const std::int32_t result = KVRTranslateProfMem(&block);
    if (result == 0 && !std::filesystem::exists(out))
        std::abort(); // success reported without the export the caller then imports
    if (result != 0 && std::filesystem::exists(out))
        std::abort(); // a failure that left an export behind for the caller to take
    return 0;
}
