// Block fields, CSV set names and the version record of the previous version's database.
#include "ExportNames.h"

#include "SourceTable.h"

#include <sys/stat.h>

namespace qzexport
{

// Prepares what exportLog needs before it opens its tables: names taken from the parameter block,
// the ten target names and the database's version. Failures come back as values (nullopt, false or
// the error fields of VersionText), and exportLog turns them into result codes.
std::string blockText(const char *field, size_t width)
{
    size_t length = 0;
    while (length < width && field[length] != '\0')
        ++length;
    while (length > 0 && field[length - 1] == ' ')
        --length;
    return std::string(field, length);
}

std::optional<std::array<std::string, CsvFileCount>> csvSetNames(const std::string &exportName)
{
    static const char *const suffixes[CsvFileCount] = {".CSV",      "$PRO.CSV", "$DGE.CSV",  "$NOT.CSV",
                                                       "$BOAT.CSV", "$LOC.CSV", "$SITE.CSV", "$BUD.CSV",
                                                       "$KIT.CSV",  "$KIT2.CSV"};
    // A "." in a folder name must not cut the name there: the files would land outside that folder.
    size_t slash = exportName.rfind('/');
    // For "/logs.old/dive.dat" the search for a dot starts at "dive.dat", so the base is
    // "/logs.old/dive" and the second file "/logs.old/dive$PRO.CSV".
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = exportName.find('.', nameStart);
    std::string base = dot == std::string::npos ? exportName : exportName.substr(0, dot);
    // The 4 is the length of ".CSV": a base of 252 characters still fits, one of 253 does not.
    if (base.size() + 4 > MaxFileNameLength)
        return std::nullopt;
    std::array<std::string, CsvFileCount> names;
    for (size_t i = 0; i < CsvFileCount; ++i)
        names[i] = base + suffixes[i];
    return names;
}

bool fileExists(const std::string &path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

VersionText readVersionText(const legacy::TopSpeedFile &database)
{
    static const WantedField wanted[] = {{"VJBVERSIONSTR", WantedField::Text, true}};
    VersionText result;
    SourceTable version;
    if ((result.openError = version.open(database, "VKVERSION", wanted)) != legacy::FileError::None)
        return result;
    // front() needs a record, so an empty table is answered as a read error first.
    if (version.records().empty()) {
        result.readError = legacy::FileError::NoRecord;
        return result;
    }
    result.text = version.text(version.records().front(), "VJBVERSIONSTR", 20);
    result.readError = version.error();
    return result;
}

} // namespace qzexport
