// The memory-image file. The handle is opened on first use and kept; the path is looked up each time the
// file is opened, so that a changed data folder takes effect after persFileDelete.
#include "persFile.h"

#include "persMemory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Varvik
{
namespace NemboSeries
{

namespace
{

struct PersFile {
    std::FILE *handle = nullptr;
    std::uint16_t fileSize = PERS_FILE_SIZE;
    long position = 0;
};

PersFile g_file;
PersFile *pFile = &g_file;

// Opens an existing file; with create set, makes it (empty) when missing.
bool open(bool create)
{
    if (pFile->handle != nullptr)
        return true;
    const std::string path = persFilePath();
    pFile->handle = std::fopen(path.c_str(), "rb+");
    if (pFile->handle == nullptr && create) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        pFile->handle = std::fopen(path.c_str(), "wb+");
    }
    return pFile->handle != nullptr;
}

} // namespace

std::string persFilePath()
{
    const char *data = std::getenv("XDG_DATA_HOME");
    std::filesystem::path folder;
    if (data != nullptr && *data != '\0') {
        folder = data;
    } else {
        const char *home = std::getenv("HOME");
        folder = std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share";
    }
    return (folder / "Varvik" / "Abyssor" / "Nembo9Eeprom.dat").string();
}

bool persFileSeek(std::uint16_t offset, std::uint16_t n)
{
    if (!PERS_CHECK(pFile != NULL) || !PERS_CHECK((offset + n) <= (uint16_t)pFile->fileSize))
        return false;
    pFile->position = offset;
    return true;
}

bool persFileRead(std::uint8_t *destination, std::uint16_t n)
{
    if (!open(false) || std::fseek(pFile->handle, pFile->position, SEEK_SET) != 0)
        return false;
    return std::fread(destination, 1, n, pFile->handle) == n;
}

bool persFileWrite(const std::uint8_t *source, std::uint16_t n)
{
    if (!open(true) || std::fseek(pFile->handle, pFile->position, SEEK_SET) != 0)
        return false;
    const bool written = std::fwrite(source, 1, n, pFile->handle) == n;
    return std::fflush(pFile->handle) == 0 && written;
}

void persFileDelete()
{
    if (pFile->handle != nullptr) {
        std::fclose(pFile->handle);
        pFile->handle = nullptr;
    }
    std::error_code ignored;
    std::filesystem::remove(persFilePath(), ignored);
}

} // namespace NemboSeries
} // namespace Varvik
