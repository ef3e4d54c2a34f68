// What a failed conversion of a previous-version logbook means, in a diver's words: the export library
// answers only a number, so the wizard keeps the number in its message and adds what went wrong, looking
// into the old file for the version or the missing table where the number alone cannot tell.
#pragma once

#include <QString>

namespace exchange
{

// What the wizard found in the old logbook after the conversion failed.
struct OldLogbookFacts {
    int version = -1;     // as the export library's GetKVRVersion answers it (12 for "1.2"); below 0 unknown
    QString missingTable; // the first table the conversion needs that the file lacks; empty for none
};

// Reads the version and looks for the tables the conversion needs; what cannot be read stays unknown.
OldLogbookFacts ExamineOldLogbook(const QString &path);

// The meaning of a conversion result below 0 (ExportLog's codes, and -1 for a call that failed).
QString ConversionFailureText(int code, const OldLogbookFacts &facts);

} // namespace exchange
