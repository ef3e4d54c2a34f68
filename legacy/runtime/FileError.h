// Error numbers of the run time's file layer. Callers of the legacy libraries add them to a stage code
// (for example -(e + 3000)), so the numbers are part of what the logbook program shows to the user.
#pragma once

namespace legacy
{

enum class FileError : int {
    None = 0,
    NotFound = 2,       // the file, or the table inside a TopSpeed file, does not exist
    AccessDenied = 5,   // the file exists but may not be opened or created
    NoRecord = 33,      // there is no record to read (empty table, end of the table)
    InvalidFile = 36,   // not a TopSpeed file, or owner-encrypted and no (or a wrong) owner was given
    Corrupt = 46,       // truncated or damaged: a page, the page tree or a record does not hold together
    BadDefinition = 47, // a table definition is damaged or does not hold the fields its reader needs
    BadMemo = 57,       // a memo or blob has a missing segment or a wrong length
    ReadFailed = 90,    // the operating system failed to read the file
    WriteFailed = 91,   // the operating system failed to write or close a file
};

inline int code(FileError error)
{
    return static_cast<int>(error);
}

} // namespace legacy
