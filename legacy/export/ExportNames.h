// The names QZEXPORT works with: text fields of the parameter blocks, the ten file names of the CSV set,
// and the version text of a database.
#pragma once

#include "TopSpeedFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qzexport
{

constexpr size_t CsvFileCount = 10;
constexpr size_t MaxFileNameLength = 256;

// A fixed-width block field without its trailing blanks, ending at a first NUL; never read past width.
std::string blockText(const char *field, size_t width);

// B + ".CSV", B + "$PRO.CSV", ... B + "$KIT2.CSV", where B is the export name before the first "." of its
// last path component (the whole name when there is none), so every file lies in the folder of the export
// name. nullopt when the main name would exceed 256 characters.
std::optional<std::array<std::string, CsvFileCount>> csvSetNames(const std::string &exportName);

bool fileExists(const std::string &path);

struct VersionText {
    legacy::FileError openError = legacy::FileError::None; // opening VKVERSION
    legacy::FileError readError = legacy::FileError::None; // reading its first record
    std::string text;                                      // VJBVERSIONSTR as stored
};
VersionText readVersionText(const legacy::TopSpeedFile &database);

// Runs an export for the C interface: no exception reaches the caller (onFailure is answered instead),
// and a null block is answered as a missing database (-20).
template <typename Block, typename Run> int32_t guardedCall(const Block *block, Run run, int32_t onFailure)
{
    if (!block)
        return -20;
    try {
        return run(*block);
    } catch (...) {
        return onFailure;
    }
}

} // namespace qzexport
