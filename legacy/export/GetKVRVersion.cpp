// GetKVRVersion: the version of a previous-version database as a number.
#include "ExportNames.h"
#include "QzExport.h"

#include <cstring>

namespace qzexport
{
namespace
{

// Each failure stage returns its own range of results: the missing file first, then the database,
// the version table and its record. Opening the database and opening the version table share the
// factor -6000, so the number alone doesn't tell these two stages apart.
int32_t getVersion(const GetKVRVersionBlock &callerBlock)
{
    GetKVRVersionBlock block;
    std::memcpy(&block, &callerBlock, sizeof block);
    const std::string importName = blockText(block.IMPORTFILENAME, sizeof block.IMPORTFILENAME);
    if (!fileExists(importName))
        return -20;
    legacy::TopSpeedFile database;
    if (legacy::FileError e = database.open(importName); e != legacy::FileError::None)
        return legacy::code(e) * -6000;
    VersionText version = readVersionText(database);
    if (version.openError != legacy::FileError::None)
        return legacy::code(version.openError) * -6000;
    if (version.readError != legacy::FileError::None)
        return legacy::code(version.readError) * -7000;
    // The first and third characters as a number: "1.4" gives 14, "2.0" gives 20.
    std::string digits;
    // Characters that are absent or not digits are skipped, not rejected: "1." gives 1, and so
    // does "10.2", whose third character is the point.
    for (size_t i : {size_t{0}, size_t{2}})
        if (i < version.text.size() && version.text[i] >= '0' && version.text[i] <= '9')
            digits.push_back(version.text[i]);
    // At most two digits are collected, so std::stoi can't overflow, and the empty case that would
    // make it throw returns 0 first.
    return digits.empty() ? 0 : std::stoi(digits);
}

} // namespace
} // namespace qzexport

extern "C" int32_t GetKVRVersion(const GetKVRVersionBlock *block)
{
    return qzexport::guardedCall(block, qzexport::getVersion,
                                 legacy::code(legacy::FileError::ReadFailed) * -7000);
}
