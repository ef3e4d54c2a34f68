// The device library's error log: failed checks (VERIFY) and trace lines (DebugTrace) go to one text
// file instead of exceptions. Every line starts with the time since program start, "[s.mmm]". The file
// is "ErrorLog.txt" in the current directory until setErrorLogFile names another; it is opened for
// appending, because another log (the program log) may share it.
#pragma once

#include <sstream>

namespace Varvik
{

// Writes "[s.mmm] VERIFY(<expression>) failed: file: <file name>, line: <line>\n"; always false.
bool verifyFailed(const char *expression, const char *filePath, int line);

// Writes "[s.mmm] <text>" (the text brings its own line end); a null text writes nothing.
void writeTrace(const char *text);

// Moves the log to another file. Lines already written are copied to the new file, followed by an
// "ErrorLogFile changed" line; the old file stays. A null name or the current name changes nothing.
void setErrorLogFile(const char *name);

// Collects one trace entry with the stream operators and hands it to the log when destroyed:
//     Varvik::DebugTrace() << "Open port " << portNumber << "\n";
class DebugTrace : public std::ostringstream
{
public:
    DebugTrace() = default;
    ~DebugTrace() override;
};

} // namespace Varvik

// The library's assertion, active in the shipped program: yields true when the expression holds;
// otherwise logs the failed check and yields false, so the caller takes its failure path. It never stops
// or throws.
#define VERIFY(expression)                                                                                   \
    (static_cast<bool>(expression) ? true : ::Varvik::verifyFailed(#expression, __FILE__, __LINE__))
