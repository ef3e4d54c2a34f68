// The conversion's result codes turned into what they mean for the diver.
#include "exchange/TImportMessages.h"

#include "QzExport.h"
#include "TopSpeedFile.h"
#include "legacy/client/LegacyBlockText.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <string>

namespace exchange
{
namespace
{

// The tables the conversion opens and cannot do without, in the order it opens them.
const char *const RequiredTables[] = {"VKVERSION",  "DIVES",  "PROFILE", "DIVEGEAR", "BOATLU",
                                      "LOCATIONLU", "SITELU", "BUDDYLU", "GEARBAG"};

// The ten files of the CSV set in the order of the codes -101 to -110.
const char *const CsvSetFiles[] = {"export.CSV",      "export$PRO.CSV", "export$DGE.CSV",  "export$NOT.CSV",
                                   "export$BOAT.CSV", "export$LOC.CSV", "export$SITE.CSV", "export$BUD.CSV",
                                   "export$KIT.CSV",  "export$KIT2.CSV"};

// The run time's file errors (the e of the stage codes).
constexpr int ErrorNotFound = 2;
constexpr int ErrorAccessDenied = 5;
constexpr int ErrorReadFailed = 90;
constexpr int ErrorWriteFailed = 91;

// Takes the error part of a stage code, not the whole code. Whatever is not 5, 90 or 91 falls to
// the default, so a remainder of 0, or a 2 from a stage that does not name tables, is told as a
// damaged or foreign file.
QString FileErrorText(int error)
{
    switch (error) {
    case ErrorAccessDenied:
        return QCoreApplication::translate("TImportMessages", "The file may not be read.");
    case ErrorReadFailed:
    case ErrorWriteFailed:
        return QCoreApplication::translate("TImportMessages", "The file could not be read from the disk.");
    default:
        return QCoreApplication::translate(
            "TImportMessages", "The file is damaged or is not a logbook of the previous version.");
    }
}

// The name is empty when the file could not be opened for the look and also when every required
// table was found, so the text without a name serves both cases.
QString MissingTableText(const OldLogbookFacts &facts)
{
    if (facts.missingTable.isEmpty())
        return QCoreApplication::translate("TImportMessages", "A table of the logbook is missing.");
    return QCoreApplication::translate("TImportMessages", "The table %1 is missing.").arg(facts.missingTable);
}

} // namespace

// Two separate probes fill the result: the library is asked for the version, then the file is
// opened here for its table names. Either can fail without spoiling the other, since each sets its
// own field and the defaults mean unknown.
OldLogbookFacts ExamineOldLogbook(const QString &path)
{
    OldLogbookFacts facts;
    GetKVRVersionBlock block;
    // Blanks, not zeros, so that whatever PutFileName leaves untouched in the block holds spaces.
    // If it refuses the path, the library is not called and the version stays -1.
    std::memset(&block, ' ', sizeof block);
    if (download::PutFileName(block.IMPORTFILENAME, path))
        facts.version = ::GetKVRVersion(&block);

    legacy::TopSpeedFile file;
    if (file.open(QFile::encodeName(path).toStdString()) != legacy::FileError::None)
        return facts;
    std::vector<std::string> names = file.tableNames();
    // The required names are in capitals and std::find compares exactly, so "Dives" has to become
    // "DIVES" first. The lambda takes an unsigned char because toupper is undefined for negative
    // values other than EOF.
    for (std::string &name : names)
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::toupper(c); });
    // The break keeps the first gap in the order of RequiredTables; later gaps are not collected.
    for (const char *table : RequiredTables)
        if (std::find(names.begin(), names.end(), table) == names.end()) {
            facts.missingTable = QLatin1String(table);
            break;
        }
    return facts;
}

// Single codes are matched first and the split into thousands handles the rest. The order matters
// for -1000, which would otherwise become stage 1000 and get the general text without a version.
QString ConversionFailureText(int code, const OldLogbookFacts &facts)
{
    if (code == -1)
        return QCoreApplication::translate("TImportMessages",
                                           "The conversion of the logbook could not be started.");
    if (code == -10)
        return QCoreApplication::translate("TImportMessages", "The name of the converted files is too long.");
    if (code == -20)
        return QCoreApplication::translate("TImportMessages", "The logbook file was not found.");
    // -101 gives index 0 and -110 gives index 9, the two ends of CsvSetFiles, so this range and
    // that array must change together.
    if (code <= -101 && code >= -110)
        return QCoreApplication::translate("TImportMessages", "The converted file %1 could not be written.")
            .arg(QLatin1String(CsvSetFiles[-101 - code]));
    if (code == -1000) {
        if (facts.version < 0)
            return QCoreApplication::translate("TImportMessages",
                                               "This logbook's version cannot be imported.");
        return QCoreApplication::translate("TImportMessages",
                                           "This logbook's version (%1.%2) cannot be imported.")
            .arg(facts.version / 10)
            .arg(facts.version % 10);
    }
    // Integer division drops the last three digits: -3002 gives stage 3000 and error 2. A code
    // such as -50 gives stage 0 and reaches the default.
    const int stage = -code / 1000 * 1000;
    const int error = -code - stage;
    switch (stage) {
    case 2000: // the version table
    case 8000:
        return FileErrorText(error);
    case 3000: // the version's record, or the dive tables
    case 5000: // the gear bag
        return error == ErrorNotFound ? MissingTableText(facts) : FileErrorText(error);
    case 4000:
        return QCoreApplication::translate("TImportMessages", "The dive kits of the logbook are damaged.");
    default:
        return QCoreApplication::translate("TImportMessages", "The logbook could not be converted.");
    }
}

} // namespace exchange
