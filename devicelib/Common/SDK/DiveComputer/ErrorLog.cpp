// Error log: the process-wide ErrorFile, its file handling and the line formats that readers of the log
// (and the support staff reading it) rely on.
#include "Common/SDK/DiveComputer/ErrorLog.h"
#include "Common/SDK/DiveComputer/ErrorFile.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdarg>
#include <ctime>

namespace Varvik
{

namespace
{

using Lock = SwToolkit::TLock<Os::TMutex>;

std::chrono::steady_clock::time_point startTick()
{
    // Fixed by whichever call comes first: the initialisation of g_startTick below or a line
    // logged by another static object's constructor. Later calls return the same tick.
    static const std::chrono::steady_clock::time_point s_start = std::chrono::steady_clock::now();
    return s_start;
}

// Takes the start tick while the program starts, before its own code runs.
const std::chrono::steady_clock::time_point g_startTick = startTick();

std::uint32_t elapsedSinceStart()
{
    const auto elapsed = std::chrono::steady_clock::now() - startTick();
    // The count is cut to 32 bits, so after 2^32 ms, about 49.7 days, the stamps start again from
    // zero.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::string printfText(const char *format, ...) __attribute__((format(printf, 1, 2)));

std::string printfText(const char *format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length of the whole text even when the buffer cut it short, so this
    // value decides whether a second pass is needed.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0)
        return std::string();
    // A text of 511 characters still fits with its terminator; one of 512 does not and takes the
    // second pass.
    if (static_cast<std::size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(length));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    // The first pass used up the argument list, so it has to be started again. The extra byte in
    // text takes the terminator and is dropped by the resize.
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The local time as asctime writes it, without its line end: "Sat Dec 20 01:24:33 2025".
std::string localTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64] = {};
    if (!asctime_r(&local, buffer))
        return std::string();
    std::string text(buffer);
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

// Compares device and inode numbers of the open files, not their names. If either fstat fails, the
// answer is false and copyInto goes ahead.
bool sameFile(std::FILE *a, std::FILE *b)
{
    struct stat sa {
    };
    struct stat sb {
    };
    return fstat(fileno(a), &sa) == 0 && fstat(fileno(b), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

// Without a clock the time since program start is used, because calling an empty std::function
// would throw.
ErrorFile::ErrorFile(std::string fileName, Clock clock)
    : m_fileName(std::move(fileName)), m_clock(clock ? std::move(clock) : Clock(&elapsedSinceStart))
{
}

ErrorFile::~ErrorFile()
{
    if (m_stream)
        std::fclose(m_stream);
}

ErrorFile &ErrorFile::instance()
{
    // Never destroyed: threads may still log while the process ends.
    static ErrorFile *const s_instance = new ErrorFile();
    return *s_instance;
}

std::string ErrorFile::timeStamp(std::uint32_t elapsedMs)
{
    // The padding keeps the fraction readable as milliseconds: 61005 gives "[61.005]", not
    // "[61.5]".
    return printfText("[%u.%03u]", elapsedMs / 1000u, elapsedMs % 1000u);
}

const char *ErrorFile::baseName(const char *path)
{
    // Without a separator this start value is returned unchanged; a path that ends in a separator
    // yields an empty string.
    const char *name = path;
    for (const char *p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    return name;
}

bool ErrorFile::verifyFailed(const char *expression, const char *filePath, int line)
{
    // Null arguments become empty strings here, because baseName reads its argument unchecked and
    // %s must not get a null pointer.
    writeStamped(printfText(" VERIFY(%s) failed: file: %s, line: %d\n", expression ? expression : "",
                            baseName(filePath ? filePath : ""), line));
    return false;
}

void ErrorFile::trace(const char *text)
{
    if (text)
        writeStamped(std::string(" ") + text);
}

void ErrorFile::writeStamped(const std::string &text)
{
    // Held from opening the file to the flush, so lines of different threads do not mix and each
    // stamp is taken in the order of writing.
    Lock lock(m_mutex);
    std::FILE *out = stream();
    if (!out)
        return;
    const std::string line = timeStamp(m_clock()) + text;
    std::fputs(line.c_str(), out);
    // Flushed line by line, so that what was logged is in the file even if the program then ends
    // abnormally.
    std::fflush(out);
}

// Takes no lock itself: the caller must hold m_mutex.
std::FILE *ErrorFile::stream()
{
    if (m_stream)
        return m_stream;
    m_stream = std::fopen(m_fileName.c_str(), "a");
    if (m_stream) {
        std::fprintf(m_stream, "------------------- Error Log %s -------------------\n",
                     localTimeText().c_str());
        std::fflush(m_stream);
    }
    return m_stream;
}

void ErrorFile::setFileName(const char *name)
{
    if (!name)
        return;
    Lock lock(m_mutex);
    if (m_fileName == name)
        return;
    // Copied before the assignment, because both copyInto and the change line still need the old
    // name.
    const std::string oldName = m_fileName;
    m_fileName = name;
    if (!m_stream)
        return; // nothing logged yet: the header goes to the new file with its first line

    std::fclose(m_stream);
    m_stream = std::fopen(m_fileName.c_str(), "a");
    // m_stream is null now, so the next logged line makes stream() try the new name again.
    if (!m_stream)
        return;
    copyInto(m_stream, oldName);
    // Written directly, since writeStamped would lock m_mutex a second time.
    std::fputs((timeStamp(m_clock()) +
                printfText(" ErrorLogFile changed '%s' -> '%s'\n", oldName.c_str(), m_fileName.c_str()))
                   .c_str(),
               m_stream);
    std::fflush(m_stream);
}

void ErrorFile::copyInto(std::FILE *target, const std::string &sourceName)
{
    std::FILE *source = std::fopen(sourceName.c_str(), "r");
    if (!source)
        return;
    // Two names of one file (a link, "./x" and "x"): copying would append the file to itself for ever.
    if (!sameFile(source, target)) {
        char buffer[1000];
        // A line longer than 999 characters arrives in pieces; fputs adds no line end, so they
        // join up unchanged.
        while (std::fgets(buffer, sizeof buffer, source))
            std::fputs(buffer, target);
    }
    std::fclose(source);
}

bool verifyFailed(const char *expression, const char *filePath, int line)
{
    return ErrorFile::instance().verifyFailed(expression, filePath, line);
}

void writeTrace(const char *text)
{
    ErrorFile::instance().trace(text);
}

void setErrorLogFile(const char *name)
{
    ErrorFile::instance().setFileName(name);
}

DebugTrace::~DebugTrace()
{
    // The stream base is destroyed only after this body, so the collected text can still be read
    // here.
    writeTrace(str().c_str());
}

} // namespace Varvik
