// The object behind the error log. The library uses one process-wide instance through the functions of
// ErrorLog.h; a separate instance with its own clock serves the tests.
#pragma once

#include "Common/OS/Mutex.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace Varvik
{

class ErrorFile : SwToolkit::NoCopy
{
public:
    // Milliseconds since program start, in unsigned 32-bit arithmetic.
    using Clock = std::function<std::uint32_t()>;

    explicit ErrorFile(std::string fileName = "ErrorLog.txt", Clock clock = {});
    // Closes the stream; the process-wide instance is never destroyed, so it stays usable until exit.
    ~ErrorFile();

    // The one instance of the process, created on first use.
    static ErrorFile &instance();

    bool verifyFailed(const char *expression, const char *filePath, int line);
    void trace(const char *text);
    void setFileName(const char *name);

    const std::string &fileName() const { return m_fileName; }

    // "[s.mmm]" for a time since program start.
    static std::string timeStamp(std::uint32_t elapsedMs);
    // The part of a source path after its last separator ('\' or '/'), or the whole path.
    static const char *baseName(const char *path);

private:
    // The open stream, opening the file (for appending) and writing its header when needed; null when
    // the file cannot be opened, so the line is lost and the next one tries again.
    std::FILE *stream();
    void writeStamped(const std::string &text);
    void copyInto(std::FILE *target, const std::string &sourceName);

    // Every thread of the library writes lines: the name and the stream only under m_mutex (fileName()
    // reads the name without it, for the thread that set it). The clock is set once by the constructor.
    std::string m_fileName;
    std::FILE *m_stream = nullptr;
    Clock m_clock;
    Os::TMutex m_mutex;
};

} // namespace Varvik
